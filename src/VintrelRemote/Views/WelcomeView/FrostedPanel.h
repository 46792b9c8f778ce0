#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "WelcomeBackdrop.h"
#include "VintrelRemote/Views/Theme/PropertyChange.h"

namespace vintrel {

// A rounded panel of thin frosted glass over the welcome backdrop: the part
// of the backdrop it covers, strongly blurred, under a light `tint`, so text
// on it stays clear of the lines behind. Redraws as the backdrop's scene
// changes: every other frame while it moves.
class FrostedPanel : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vintrel::WelcomeBackdrop* backdrop READ backdrop WRITE setBackdrop NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
public:
    explicit FrostedPanel(QQuickItem* parent = nullptr);

    WelcomeBackdrop* backdrop() const { return backdrop_; }
    void setBackdrop(WelcomeBackdrop* backdrop);
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint) { if (changeValue(tint_, tint)) emit changed(); }
    qreal radius() const { return radius_; }
    void setRadius(qreal radius) { if (changeValue(radius_, radius)) emit changed(); }
    Q_SIGNAL void changed();

    void paint(QPainter* painter) override;

private:
    QPointer<WelcomeBackdrop> backdrop_;
    QColor tint_ = Qt::transparent;
    qreal radius_ = 16;
};

}  // namespace vintrel
