#include "HistoryChart.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QVector>
#include <QQuickWindow>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <vector>
#include <limits>

#include "VintrelRemote/Views/Theme/ColorThemes.h"
#include "VintrelRemote/Views/Theme/Format.h"
#include "VintrelRemote/Views/Theme/Theme.h"

namespace vintrel {

namespace {

constexpr double leftMargin = 58;
constexpr double bottomMargin = 20;
constexpr double topMargin = 6;

QColor role(PaletteRole role) { return Theme::shared()->color(role); }

// The area between a line whose x only grows and `bottom`, one column of
// pixels at a time, each up to the highest the line reaches in it, shaded
// from `color` at `top` to nearly clear at `bottom`. The line covers the
// area's top edge. Filled as a polygon, a month's jagged line took the
// rasteriser longer than all the rest of the chart, and a gradient brush
// over a thousand one-pixel rectangles still did: the shade is written
// straight into an image and blended once.
void fillUnder(QPainter& painter, QImage& area, const QPolygonF& line, double top, double bottom, const QColor& color) {
    if (line.size() < 2 || !(bottom > top)) return;
    const double left = std::floor(line.front().x());
    const int columns = static_cast<int>(std::ceil(line.back().x()) - left);
    if (columns <= 0) return;
    std::vector<double> tops(static_cast<std::size_t>(columns), bottom);
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1];
        const QPointF b = line[i];
        const double run = b.x() - a.x();
        auto yAt = [&](double x) { return run > 0 ? a.y() + (b.y() - a.y()) * (x - a.x()) / run : std::min(a.y(), b.y()); };
        const int first = std::clamp(static_cast<int>(std::floor(a.x() - left)), 0, columns - 1);
        const int last = std::clamp(static_cast<int>(std::ceil(b.x() - left)) - 1, first, columns - 1);
        for (int column = first; column <= last; ++column) {
            const double from = std::max(a.x(), left + column);
            const double to = std::min(b.x(), left + column + 1);
            double& highest = tops[static_cast<std::size_t>(column)];
            highest = std::min({highest, yAt(from), yAt(to)});
        }
    }
    const int firstRow = static_cast<int>(std::floor(top));
    const int rows = static_cast<int>(std::ceil(bottom)) - firstRow;
    std::vector<QRgb> shade(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const double t = std::clamp((firstRow + row + 0.5 - top) / (bottom - top), 0.0, 1.0);
        const double alpha = 0.3 + (0.02 - 0.3) * t;
        shade[static_cast<std::size_t>(row)] =
            qPremultiply(qRgba(color.red(), color.green(), color.blue(), static_cast<int>(std::lround(alpha * 255))));
    }
    std::vector<int> startRow(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column)
        startRow[static_cast<std::size_t>(column)] =
            std::clamp(static_cast<int>(std::lround(tops[static_cast<std::size_t>(column)])) - firstRow, 0, rows);
    if (area.width() < columns || area.height() < rows)
        area = QImage(std::max(columns, area.width()), std::max(rows, area.height()), QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < rows; ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(area.scanLine(row));
        const QRgb tint = shade[static_cast<std::size_t>(row)];
        for (int column = 0; column < columns; ++column)
            pixels[column] = startRow[static_cast<std::size_t>(column)] <= row ? tint : 0;
    }
    // The raster engine hands a large image to worker threads and waits for
    // them: on a busy machine that wait, not the blend, set the frame time.
    // Bands of under 64K pixels stay on this thread.
    const int band = std::max(1, 65'536 / columns);
    for (int row = 0; row < rows; row += band)
        painter.drawImage(QPointF(left, firstRow + row), area, QRectF(0, row, columns, std::min(band, rows - row)));
}

// The value axis's top: every series of the chart counts.
double topOf(const HistoryChartFigures& figures) {
    std::vector<std::vector<HistoryRules::ChartPoint>> all;
    all.reserve(figures.series.size());
    for (const auto& series : figures.series) all.push_back(series.points);
    return HistoryRules::yMaximum(figures.unit, all);
}

}  // namespace

HistoryChart::HistoryChart(QQuickItem* parent)
    : QQuickPaintedItem(parent), hoverTime_(std::numeric_limits<double>::quiet_NaN()) {
    setAcceptHoverEvents(true);
    setAntialiasing(true);
    connect(Theme::shared(), &Theme::paletteChanged, this, [this] { redrawAll(); });
}

void HistoryChart::redrawAll() {
    frame_.reset();
    redraw();
}

void HistoryChart::redraw() {
    stale_ = true;
    const HistoryChartFigures* figures = model_ ? model_->figures(chart_) : nullptr;
    std::optional<Frame> frame;
    if (figures) frame = Frame{figures->timeMarks, markPixels(*figures, size()), figures->unit, topOf(*figures)};
    // A hovered chart paints from its kept picture, which wants the whole item.
    const bool same = frame && frame == frame_ && std::isnan(hoverTime_);
    frame_ = std::move(frame);
    if (same) update(plotArea(size()).toAlignedRect());
    else updateWhole();
    // The label's values follow the reading.
    if (!std::isnan(hoverTime_)) emit hoverChanged();
}

void HistoryChart::updateWhole() {
    // Not update(): its empty rectangle stands for the whole item only while
    // nothing else is asked, and joined with the plot's it becomes the plot.
    update(QRectF(QPointF(0, 0), size()).toAlignedRect());
}

void HistoryChart::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) redrawAll();
}

void HistoryChart::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged || change == ItemDevicePixelRatioHasChanged)
        redrawAll();
}

void HistoryChart::releaseResources() {
    QQuickPaintedItem::releaseResources();
    frame_.reset();
}

void HistoryChart::setModel(HistoryModel* model) {
    if (model_ == model) return;
    if (model_) model_->disconnect(this);
    model_ = model;
    if (model_) connect(model_, &SessionView::changed, this, &HistoryChart::redraw);
    emit modelChanged();
    redrawAll();
}

void HistoryChart::setChart(int chart) {
    if (chart_ == chart) return;
    chart_ = chart;
    emit modelChanged();
    redrawAll();
}

void HistoryChart::setHoverTime(double time) {
    if (time == hoverTime_ || (std::isnan(time) && std::isnan(hoverTime_))) return;
    hoverTime_ = time;
    emit hoverChanged();
    frame_.reset();
    updateWhole();
}

QRectF HistoryChart::plotArea(QSizeF size) {
    return {leftMargin, topMargin, std::max(0.0, size.width() - leftMargin),
            std::max(0.0, size.height() - topMargin - bottomMargin)};
}

std::vector<int> HistoryChart::markPixels(const HistoryChartFigures& figures, QSizeF size) {
    const QRectF plot = plotArea(size);
    const double since = figures.domain.since.unixTime();
    const double span = std::max(1.0, figures.domain.until.unixTime() - since);
    std::vector<int> pixels;
    pixels.reserve(figures.timeMarks.size());
    for (const HistoryRules::TimeMark& mark : figures.timeMarks)
        pixels.push_back(static_cast<int>(std::lround(plot.left() + (mark.time.unixTime() - since) / span * plot.width())));
    return pixels;
}

double HistoryChart::plotTop() { return topMargin; }

double HistoryChart::hoverX() const {
    const HistoryChartFigures* figures = model_ ? model_->figures(chart_) : nullptr;
    if (!figures || std::isnan(hoverTime_)) return 0;
    const QRectF plot = plotArea(size());
    const double since = figures->domain.since.unixTime();
    const double span = std::max(1.0, figures->domain.until.unixTime() - since);
    return plot.left() + (hoverTime_ - since) / span * plot.width();
}

QVariantMap HistoryChart::hoverLabel() const {
    const HistoryChartFigures* figures = model_ ? model_->figures(chart_) : nullptr;
    if (!figures || std::isnan(hoverTime_)) return {};
    const Date at = Date::fromUnix(hoverTime_);
    const bool dated = HistoryRules::labelsCarryDate(figures->domain.until.since(figures->domain.since));
    QVariantList rows;
    for (const HistoryChartSeries& series : figures->series)
        if (auto point = HistoryRules::nearest(series.points, at))
            rows.append(QVariantMap{
                {QStringLiteral("metric"), QString::fromStdString(std::string(rawValue(series.metric)))},
                {QStringLiteral("text"), QString::fromStdString(std::string(historyMetric::title(series.metric)) + " " +
                                                                HistoryRules::valueText(figures->unit, point->value))}});
    return {{QStringLiteral("date"), QString::fromStdString(dated ? Format::dateTime(at) : Format::timeWithSeconds(at))},
            {QStringLiteral("rows"), rows}};
}

void HistoryChart::hoverMoveEvent(QHoverEvent* event) {
    const HistoryChartFigures* figures = model_ ? model_->figures(chart_) : nullptr;
    const QRectF plot = plotArea(size());
    if (!figures || plot.width() <= 0) return;
    const double x = std::clamp((event->position().x() - plot.left()) / plot.width(), 0.0, 1.0);
    const double since = figures->domain.since.unixTime();
    setHoverTime(since + x * (figures->domain.until.unixTime() - since));
}

void HistoryChart::hoverLeaveEvent(QHoverEvent*) { setHoverTime(std::numeric_limits<double>::quiet_NaN()); }

void HistoryChart::paintPlot(QPainter* painter, const HistoryChartFigures* figures, bool withLabels) {
    const QRectF plot = plotArea(size());
    const double since = figures->domain.since.unixTime();
    const double span = std::max(1.0, figures->domain.until.unixTime() - since);
    // Worked out with the frame when the figures came: every series is read for it.
    const double top = frame_ ? frame_->top : topOf(*figures);
    auto xOf = [&](Date time) { return plot.left() + (time.unixTime() - since) / span * plot.width(); };
    auto yOf = [&](double value) { return plot.bottom() - value / top * plot.height(); };

    QFont font = painter->font();
    font.setPixelSize(10);
    painter->setFont(font);
    // Level and upright grid lines are crisp on whole pixels; smoothing
    // them only blurred them and sent them through the slow path. All of
    // them go in one call, and then every label, so the pen changes twice
    // rather than at every mark. Drawn again over themselves they stay as
    // they were, so a paint of the plot alone draws them all.
    painter->setRenderHint(QPainter::Antialiasing, false);
    QVector<QLineF> gridLines;
    for (double value : HistoryRules::valueMarks(figures->unit, top)) {
        const double y = yOf(value);
        gridLines.append(QLineF(plot.left(), y, plot.right(), y));
    }
    for (int x : frame_ ? frame_->markPixels : markPixels(*figures, size()))
        gridLines.append(QLineF(x, plot.top(), x, plot.bottom()));
    painter->setPen(QPen(role(PaletteRole::divider), 1));
    painter->drawLines(gridLines);

    // A paint of the plot alone is clipped to it: the labels around it stay
    // as they were, and laying them out again would be work for nothing.
    if (withLabels) paintLabels(painter, figures, top);

    painter->save();
    painter->setClipRect(plot, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (const HistoryChartSeries& series : figures->series) {
        if (series.points.empty()) continue;
        const QColor color = role(metricRole(series.metric));
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(series.points.size()) + 2);
        for (const HistoryRules::ChartPoint& point : series.points) line.append(QPointF(xOf(point.time), yOf(point.value)));
        if (figures->series.size() == 1) fillUnder(*painter, areaImage_, line, plot.top(), plot.bottom(), color);
        // Two smoothed hairlines 0.6 px apart read as the 1.6-px line. A
        // wide stroke of a month's jagged line went through the general
        // stroker and filler: most of a second for six charts in software.
        QPen hairline(color, 1);
        hairline.setCosmetic(true);
        painter->setPen(hairline);
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(line);
        painter->drawPolyline(line.translated(0, 0.6));
    }
    painter->restore();
}

void HistoryChart::paintLabels(QPainter* painter, const HistoryChartFigures* figures, double top) {
    const QRectF plot = plotArea(size());
    auto yOf = [&](double value) { return plot.bottom() - value / top * plot.height(); };
    painter->setPen(role(PaletteRole::textTertiary));
    for (double value : HistoryRules::valueMarks(figures->unit, top))
        drawLabel(*painter, QRectF(0, yOf(value) - 7, leftMargin - 6, 14), Qt::AlignRight | Qt::AlignVCenter,
                  QString::fromStdString(HistoryRules::valueText(figures->unit, value)));
    // Each time label centred under its mark, moved in where it would pass
    // the plot's edge or run under the value axis's lowest label.
    const QFontMetricsF metrics(painter->font());
    const std::vector<int> pixels = frame_ ? frame_->markPixels : markPixels(*figures, size());
    for (std::size_t i = 0; i < figures->timeMarks.size() && i < pixels.size(); ++i) {
        const QString text = QString::fromStdString(figures->timeMarks[i].label);
        const double width = metrics.horizontalAdvance(text) + 2;
        const double x = pixels[i];
        const double left = std::clamp(x - width / 2, plot.left(), std::max(plot.left(), plot.right() - width));
        drawLabel(*painter, QRectF(left, plot.bottom() + 4, width, 14), Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

void HistoryChart::drawLabel(QPainter& painter, const QRectF& box, Qt::Alignment align, const QString& text) {
    if (painter.font() != labelFont_ || labels_.size() > 256) {
        labels_.clear();
        labelFont_ = painter.font();
    }
    auto found = labels_.find(text);
    if (found == labels_.end()) {
        QStaticText label(text);
        label.setTextFormat(Qt::PlainText);
        label.prepare(QTransform(), labelFont_);
        found = labels_.insert(text, label);
    }
    const QSizeF size = found->size();
    double x = box.left();
    if (align & Qt::AlignRight) x = box.right() - size.width();
    else if (align & Qt::AlignHCenter) x = box.center().x() - size.width() / 2;
    const double y = (align & Qt::AlignVCenter) ? box.center().y() - size.height() / 2 : box.top();
    painter.drawStaticText(QPointF(x, y), *found);
}

void HistoryChart::paint(QPainter* painter) {
    const HistoryChartFigures* figures = model_ ? model_->figures(chart_) : nullptr;
    if (!figures) return;
    // While the pointer is elsewhere the plot goes straight onto the item:
    // every reading changes it anyway. While it hovers, the plot is kept as
    // a picture, drawn again only when its figures, size or colours change,
    // so moving the pointer draws that picture and the hover label.
    if (std::isnan(hoverTime_)) {
        plotImage_ = QImage();
        stale_ = true;
        // A repaint of the plot alone comes clipped to it (see redraw()).
        const bool plotOnly = painter->hasClipping() &&
                              plotArea(size()).toAlignedRect().contains(painter->clipBoundingRect().toAlignedRect());
        paintPlot(painter, figures, !plotOnly);
        return;
    }
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    if (stale_ || plotImage_.size() != pixels || plotImage_.devicePixelRatio() != ratio) {
        plotImage_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        plotImage_.setDevicePixelRatio(ratio);
        plotImage_.fill(Qt::transparent);
        QPainter plot(&plotImage_);
        plot.setRenderHint(QPainter::Antialiasing, true);
        plot.setFont(painter->font());
        paintPlot(&plot, figures, true);
        stale_ = false;
    }
    painter->drawImage(QPointF(0, 0), plotImage_);
    paintRule(painter, figures);
}

void HistoryChart::paintRule(QPainter* painter, const HistoryChartFigures*) {
    if (std::isnan(hoverTime_)) return;
    const QRectF plot = plotArea(size());
    const double x = hoverX();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(Theme::withAlpha(role(PaletteRole::textSecondary), 0.5), 1));
    painter->drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
}

}  // namespace vintrel
