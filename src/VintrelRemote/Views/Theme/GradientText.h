/*
 * Declares a QML text item whose four properties share one change signal. A setter stores its
 * value through changeValue() and emits only when that reports a change, and the constructor's
 * connection then measures and repaints.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "PropertyChange.h"

namespace vintrel {

// One line of plain text painted with a leading-to-trailing gradient.
class GradientText : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY changed)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY changed)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY changed)
public:
    explicit GradientText(QQuickItem* parent = nullptr);

    QString text() const { return text_; }
    // Setting the same text again emits nothing, so a binding that re-evaluates to an equal value
    // costs neither a measurement nor a repaint.
    void setText(const QString& text) { if (changeValue(text_, text)) emit changed(); }
    QFont font() const { return font_; }
    void setFont(const QFont& font) { if (changeValue(font_, font)) emit changed(); }
    QColor startColor() const { return startColor_; }
    void setStartColor(const QColor& color) { if (changeValue(startColor_, color)) emit changed(); }
    QColor endColor() const { return endColor_; }
    void setEndColor(const QColor& color) { if (changeValue(endColor_, color)) emit changed(); }
    // Being the notifier of all four properties, it also makes bindings to the three that did not
    // change evaluate again.
    Q_SIGNAL void changed();

    void paint(QPainter* painter) override;

private:
    // Sets the implicit size only; a width or height given in QML still wins.
    void measure();

    QString text_;
    QFont font_;
    QColor startColor_ = Qt::black;
    QColor endColor_ = Qt::black;
};

}  // namespace vintrel
