#include "HealthRings.h"

#include <QPainter>

#include "SkyFrames.h"

namespace vintrel {

HealthRings::HealthRings(QQuickItem* parent) : MotionItem(parent) {
    connect(this, &HealthRings::changed, this, [this] { update(); });
}

void HealthRings::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    emit changed();
}

void HealthRings::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    const double t = frameTime();
    constexpr double line = 1.5;
    for (int ring = 1; ring <= 3; ++ring) {
        // Stroked inside the capsule: the pen's middle runs half a line in.
        const double dx = ringMarginX - 9 * ring + line / 2;
        const double dy = ringMarginY - 8 * ring + line / 2;
        const QRectF shape = QRectF(0, 0, width(), height()).adjusted(dx, dy, -dx, -dy);
        if (shape.isEmpty()) continue;
        QColor color = color_;
        color.setAlphaF(static_cast<float>(color.alphaF() * SkyFrames::ringOpacity(ring, t, animating())));
        painter->setPen(QPen(color, line));
        painter->drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    }
}

}  // namespace vintrel
