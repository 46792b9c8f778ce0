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

// The same layer before it is scaled back up: `draw` still works in the
// coordinates of `size`, and the smaller image stands for the whole of it.
// Drawing it scaled where it is needed saves a full-size image a frame.
QImage blurredSmallLayer(QSize size, double radius, const std::function<void(QPainter&)>& draw);

// Softens an image in place as by a blur of about `reach` pixels (three box passes).
void boxBlur(QImage& image, int reach);

}  // namespace vintrel
