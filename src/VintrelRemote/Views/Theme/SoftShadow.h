#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "PropertyChange.h"

namespace vintrel {

// A soft coloured shadow of a rounded rectangle, offset by (offsetX,
// offsetY) and blurred by about `blur` points. A painted item cannot draw
// past its bounds, so the item reaches `spill` points beyond the shape on
// every side: place it with `anchors.fill: shape; anchors.margins: -spill`.
// It takes no input. While hidden it is not painted: a card's shadow waits
// for the pointer, and a fleet's first frame makes dozens of cards.
class SoftShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY changed)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY changed)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY changed)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(qreal spill READ spill NOTIFY changed)
public:
    explicit SoftShadow(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color) { if (changeValue(color_, color)) emit changed(); }
    qreal blur() const { return blur_; }
    void setBlur(qreal blur) { if (changeValue(blur_, blur)) emit changed(); }
    qreal offsetX() const { return offsetX_; }
    void setOffsetX(qreal offset) { if (changeValue(offsetX_, offset)) emit changed(); }
    qreal offsetY() const { return offsetY_; }
    void setOffsetY(qreal offset) { if (changeValue(offsetY_, offset)) emit changed(); }
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius) { if (changeValue(cornerRadius_, radius)) emit changed(); }
    qreal spill() const;
    Q_SIGNAL void changed();

    void paint(QPainter* painter) override;

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:

    QColor color_ = Qt::black;
    qreal blur_ = 12;
    qreal offsetX_ = 0;
    qreal offsetY_ = 0;
    qreal cornerRadius_ = 8;
};

}  // namespace vintrel
