#include "HealthRings.h"

#include <QPainter>

#include <cmath>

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

std::uint64_t HealthRings::look(double t) const {
    std::uint64_t levels = 0;
    for (int ring = 1; ring <= 3; ++ring) {
        const double alpha = color_.alphaF() * SkyFrames::ringOpacity(ring, t, animating());
        levels = levels << 8 | static_cast<std::uint64_t>(std::lround(255 * alpha));
    }
    return levels;
}

const QImage& HealthRings::ring(int ring, QSize size) {
    // Each ring is drawn once per size and colour; a frame only blends the
    // three at their levels. Stroking the capsules anew for every frame was
    // most of the overview's cost at rest.
    if (ringsSize_ != size || ringsColor_ != color_) {
        for (QImage& image : rings_) image = QImage();
        ringsSize_ = size;
        ringsColor_ = color_;
    }
    QImage& image = rings_[static_cast<std::size_t>(ring - 1)];
    if (!image.isNull()) return image;
    image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    constexpr double line = 1.5;
    // Stroked inside the capsule: the pen's middle runs half a line in.
    const double dx = ringMarginX - 9 * ring + line / 2;
    const double dy = ringMarginY - 8 * ring + line / 2;
    const QRectF shape = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(dx, dy, -dx, -dy);
    if (!shape.isEmpty()) {
        QColor opaque = color_;
        opaque.setAlphaF(1);
        painter.setPen(QPen(opaque, line));
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    }
    return image;
}

void HealthRings::paint(QPainter* painter) {
    const QSize size(static_cast<int>(std::ceil(width())), static_cast<int>(std::ceil(height())));
    if (size.isEmpty()) return;
    const double t = frameTime();
    for (int ring = 1; ring <= 3; ++ring) {
        painter->setOpacity(color_.alphaF() * SkyFrames::ringOpacity(ring, t, animating()));
        painter->drawImage(QPointF(0, 0), this->ring(ring, size));
    }
    painter->setOpacity(1);
}

}  // namespace vintrel
