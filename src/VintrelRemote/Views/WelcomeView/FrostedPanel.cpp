#include "FrostedPanel.h"

#include <cmath>

#include <QPainter>

#include "VintrelRemote/Views/Theme/BlurredLayer.h"

namespace vintrel {

namespace {

// The backdrop is drawn at a quarter of its size and blurred there: a blur
// of about 30 points costs a few small passes instead of full-size ones.
constexpr double frostScale = 0.25;
constexpr int frostReach = 4;
// Room around the panel, in small pixels, so its edges blur over what lies
// beside them rather than fading into nothing.
constexpr int frostMargin = 3 * frostReach;

}  // namespace

FrostedPanel::FrostedPanel(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
    connect(this, &FrostedPanel::changed, this, [this] { update(); });
}

void FrostedPanel::setBackdrop(WelcomeBackdrop* backdrop) {
    if (backdrop_ == backdrop) return;
    if (backdrop_) disconnect(backdrop_, nullptr, this, nullptr);
    backdrop_ = backdrop;
    if (backdrop_) connect(backdrop_, &WelcomeBackdrop::sceneChanged, this, [this] { update(); });
    emit changed();
}

void FrostedPanel::paint(QPainter* painter) {
    const QRectF bounds(0, 0, width(), height());
    if (bounds.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (backdrop_) {
        const QRectF region = mapRectToItem(backdrop_, bounds);
        const double margin = frostMargin / frostScale;
        QImage frost(static_cast<int>(std::ceil(region.width() * frostScale)) + 2 * frostMargin,
                     static_cast<int>(std::ceil(region.height() * frostScale)) + 2 * frostMargin,
                     QImage::Format_ARGB32_Premultiplied);
        frost.fill(Qt::transparent);
        {
            QPainter small(&frost);
            small.setRenderHint(QPainter::Antialiasing);
            small.translate(frostMargin, frostMargin);
            small.scale(frostScale, frostScale);
            small.translate(-region.topLeft());
            backdrop_->paintScene(small, region.adjusted(-margin, -margin, margin, margin));
        }
        boxBlur(frost, frostReach);
        QBrush glass(frost);
        QTransform toItem;
        toItem.scale(1 / frostScale, 1 / frostScale);
        toItem.translate(-frostMargin, -frostMargin);
        glass.setTransform(toItem);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setBrush(glass);
        painter->drawRoundedRect(bounds, radius_, radius_);
    }
    painter->setBrush(tint_);
    painter->drawRoundedRect(bounds, radius_, radius_);
}

}  // namespace vintrel
