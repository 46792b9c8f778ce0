/*
 * Keeps the chart's numbers apart from its drawn points. New values, a new maximum or a new size
 * go through redraw, which makes the line and its area again; colour, fill and line width only ask
 * for a repaint of the points already made. The paint method then just draws the stored polygons.
 */
#include "SparklineDrawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QPolygonF>

#include "Indicators.h"
#include "PropertyChange.h"
#include "Theme.h"

namespace vintrel {

namespace {

QPolygonF polygon(const std::vector<SparkPoint>& points) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const SparkPoint& point : points) polygon.append(QPointF(point.x, point.y));
    return polygon;
}

}  // namespace

SparklineDrawing::SparklineDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
}

QVariantList SparklineDrawing::values() const {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(numbers_.size()));
    for (double number : numbers_) values.append(number);
    return values;
}

void SparklineDrawing::setValues(const QVariantList& values) {
    std::vector<double> numbers;
    numbers.reserve(static_cast<std::size_t>(values.size()));
    for (const QVariant& value : values) numbers.push_back(value.toDouble());
    // An equal list ends here, so repeated readings cost neither a signal nor new points.
    if (numbers == numbers_) return;
    numbers_ = std::move(numbers);
    // Sent before redraw, so a handler that reads pointCount at this moment still gets the count
    // of the old line.
    emit valuesChanged();
    redraw();
}

void SparklineDrawing::setMaximum(const QVariant& maximum) {
    // Compared as numbers: undefined and null are the same, and so are 1 and 1.0. The given value
    // is stored even then, so the getter returns what was last set.
    const bool same = Theme::fractionOf(maximum) == Theme::fractionOf(maximum_);
    maximum_ = maximum;
    if (same) return;
    emit maximumChanged();
    redraw();
}

void SparklineDrawing::setColor(const QColor& color) {
    if (!changeValue(color_, color)) return;
    emit colorChanged();
    update();
}

void SparklineDrawing::setFilled(bool filled) {
    if (!changeValue(filled_, filled)) return;
    emit filledChanged();
    update();
}

void SparklineDrawing::setLineWidth(double width) {
    if (!changeValue(lineWidth_, width)) return;
    emit lineWidthChanged();
    update();
}

void SparklineDrawing::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A move alone changes no point, as they are relative to the item.
    if (newGeometry.size() != oldGeometry.size()) redraw();
}

void SparklineDrawing::redraw() {
    const std::vector<SparkPoint> points = sparklinePoints(numbers_, Theme::fractionOf(maximum_), width(), height());
    line_ = polygon(points);
    area_ = polygon(sparklineArea(points, height()));
    // Signalled after both polygons are in place, and only when the count differs.
    if (changeValue(pointCount_, static_cast<int>(line_.size()))) emit pointCountChanged();
    update();
}

void SparklineDrawing::paint(QPainter* painter) {
    if (line_.size() < 2) return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (filled_) {
        // The gradient spans the item's whole height, not just the area under the line, so a given
        // height has the same tint whatever the values are. The fill comes first so that the line
        // lies on top.
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, Theme::withAlpha(color_, 0.28));
        gradient.setColorAt(1, Theme::withAlpha(color_, 0.02));
        painter->setPen(Qt::NoPen);
        painter->setBrush(gradient);
        painter->drawPolygon(area_);
    }
    QPen pen(color_, lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // The fill may have switched the pen off, so it is set again for the line.
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(line_);
}

}  // namespace vintrel
