#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace vintrel {

// Three pulsing capsules around the fleet health pill, a ripple moving
// outwards. The item spans the pill plus `ringMarginX` and `ringMarginY` on
// each side; ring i keeps 9·i points beside the pill and 8·i above and below.
// Still (at 0.82 of each ring's level) while motion is reduced or the window
// is inactive.
class HealthRings : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
    Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY changed)
    Q_PROPERTY(double marginX READ marginX CONSTANT)
    Q_PROPERTY(double marginY READ marginY CONSTANT)
public:
    static constexpr double ringMarginX = 27;
    static constexpr double ringMarginY = 24;

    explicit HealthRings(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);
    bool windowActive() const { return windowActive_; }
    void setWindowActive(bool active);
    double marginX() const { return ringMarginX; }
    double marginY() const { return ringMarginY; }
    Q_SIGNAL void changed();

    void paint(QPainter* painter) override;

private:
    bool animating() const { return !reduceMotion_ && windowActive_; }
    void restartFrames();

    QTimer frames_;
    QColor color_;
    bool reduceMotion_ = false;
    bool windowActive_ = false;
};

}  // namespace vintrel
