#include "SparklineDrawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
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

QColor withAlpha(QColor color, float alpha) {
    color.setAlphaF(alpha);
    return color;
}

}  // namespace

SparklineDrawing::SparklineDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
}

void SparklineDrawing::setValues(const QVariantList& values) {
    std::vector<double> numbers;
    numbers.reserve(static_cast<std::size_t>(values.size()));
    for (const QVariant& value : values) numbers.push_back(value.toDouble());
    values_ = values;
    if (numbers == numbers_) return;
    numbers_ = std::move(numbers);
    emit valuesChanged();
    redraw();
}

void SparklineDrawing::setMaximum(const QVariant& maximum) {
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
    if (newGeometry.size() != oldGeometry.size()) redraw();
}

void SparklineDrawing::redraw() {
    const int count = static_cast<int>(sparklinePoints(numbers_, Theme::fractionOf(maximum_), width(), height()).size());
    if (changeValue(pointCount_, count)) emit pointCountChanged();
    update();
}

void SparklineDrawing::paint(QPainter* painter) {
    const std::vector<SparkPoint> points = sparklinePoints(numbers_, Theme::fractionOf(maximum_), width(), height());
    if (points.size() < 2) return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (filled_) {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, withAlpha(color_, 0.28F));
        gradient.setColorAt(1, withAlpha(color_, 0.02F));
        painter->setPen(Qt::NoPen);
        painter->setBrush(gradient);
        painter->drawPolygon(polygon(sparklineArea(points, height())));
    }
    QPen pen(color_, lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(polygon(points));
}

}  // namespace vintrel
