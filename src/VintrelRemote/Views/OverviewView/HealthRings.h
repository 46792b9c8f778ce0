#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <cstdint>

#include "MotionItem.h"

namespace vintrel {

// Three pulsing capsules around the fleet health pill, a ripple moving
// outwards. The item spans the pill plus `ringMarginX` and `ringMarginY` on
// each side; ring i keeps 9·i points beside the pill and 8·i above and below.
// Still (at 0.82 of each ring's level) while motion is reduced or the window
// is inactive.
class HealthRings : public MotionItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(double marginX READ marginX CONSTANT)
    Q_PROPERTY(double marginY READ marginY CONSTANT)
public:
    static constexpr double ringMarginX = 27;
    static constexpr double ringMarginY = 24;

    explicit HealthRings(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double marginX() const { return ringMarginX; }
    double marginY() const { return ringMarginY; }
    Q_SIGNAL void changed();

    void paint(QPainter* painter) override;

protected:
    std::uint64_t look(double t) const override;

private:
    const QImage& ring(int ring, QSize size);

    QColor color_;
    std::array<QImage, 3> rings_;
    QSize ringsSize_;
    QColor ringsColor_;
};

}  // namespace vintrel
