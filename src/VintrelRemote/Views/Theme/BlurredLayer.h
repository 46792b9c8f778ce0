#pragma once

#include <functional>

#include <QImage>
#include <QSize>

class QPainter;

namespace vintrel {

// What `draw` paints into a transparent layer of `size`, softened as by a
// blur of about `radius` points: drawn small, box-blurred, scaled back up.
// Cheap enough to run every frame for a window-sized layer.
QImage blurredLayer(QSize size, double radius, const std::function<void(QPainter&)>& draw);

}  // namespace vintrel
