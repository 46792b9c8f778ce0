/*
 * Paints the shadow as a blurred picture of the rounded shape, laid inside the item with room for
 * the blur. Property and size changes ask for an update, which updatePaintNode passes over while
 * the item is hidden; itemChange asks again once it shows.
 */
#include "SoftShadow.h"

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "BlurredLayer.h"

namespace vintrel {

SoftShadow::SoftShadow(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
    connect(this, &SoftShadow::changed, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

// One margin for all four sides, taken from the larger offset: blur 12 with offsets 0 and 4 gives
// 12 * 2 + 4 = 28.
qreal SoftShadow::spill() const { return blur_ * 2 + std::max(std::abs(offsetX_), std::abs(offsetY_)); }

QSGNode* SoftShadow::updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) {
    // The window updates the nodes of hidden items too; this one is painted
    // once it shows (see itemChange).
    if (!isVisible()) return node;
    return QQuickPaintedItem::updatePaintNode(node, data);
}

void SoftShadow::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue) update();
}

void SoftShadow::paint(QPainter* painter) {
    const qreal margin = spill();
    // With that margin of 28, an item 156 wide holds a shape 100 wide. An item no larger than
    // twice the margin leaves no shape, and nothing is drawn.
    const QRectF shape(margin + offsetX_, margin + offsetY_, width() - 2 * margin, height() - 2 * margin);
    if (shape.isEmpty()) return;
    const QSize layerSize(static_cast<int>(width()), static_cast<int>(height()));
    const QImage layer = blurredLayer(layerSize, blur_, [&](QPainter& p) {
        QPainterPath path;
        path.addRoundedRect(shape, cornerRadius_, cornerRadius_);
        p.fillPath(path, color_);
    });
    painter->drawImage(QPointF(0, 0), layer);
}

}  // namespace vintrel
