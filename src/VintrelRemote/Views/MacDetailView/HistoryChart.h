#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QStaticText>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

#include "HistoryModel.h"

namespace vintrel {

// One metric chart of the history tab, drawn by hand: grid, value axis on
// the leading side, time axis, an area under a single series, the lines,
// and while hovered a rule; the label above the plot with every series'
// nearest value is the card's, from `hoverLabel`.
class HistoryChart : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vintrel::HistoryModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int chart READ chart WRITE setChart NOTIFY modelChanged)
    // Unix seconds under the pointer, or NaN.
    Q_PROPERTY(double hoverTime READ hoverTime WRITE setHoverTime NOTIFY hoverChanged)
    // Where the rule stands, in the item's coordinates, and the plot's top.
    Q_PROPERTY(double hoverX READ hoverX NOTIFY hoverChanged)
    Q_PROPERTY(double plotTop READ plotTop CONSTANT)
    // {date, rows: [{metric, text}]} while hovered, else empty.
    Q_PROPERTY(QVariantMap hoverLabel READ hoverLabel NOTIFY hoverChanged)

public:
    explicit HistoryChart(QQuickItem* parent = nullptr);

    HistoryModel* model() const { return model_; }
    void setModel(HistoryModel* model);
    int chart() const { return chart_; }
    void setChart(int chart);
    double hoverTime() const { return hoverTime_; }
    void setHoverTime(double time);
    double hoverX() const;
    static double plotTop();
    QVariantMap hoverLabel() const;

    void paint(QPainter* painter) override;

    // The plot's rectangle inside an item of this size: room for the value
    // labels on the left and the time labels below.
    static QRectF plotArea(QSizeF size);
    // The x of each time mark inside an item of this size, to the pixel.
    static std::vector<int> markPixels(const HistoryChartFigures& figures, QSizeF size);

signals:
    void modelChanged();
    void hoverChanged();

protected:
    // A new size, window or pixel ratio gives the item a fresh, empty
    // picture: the next paint must be whole.
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void releaseResources() override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    // A new reading: only the plot when the labels around it stay the same.
    void redraw();
    // Everything: the labels, the grid and the plot.
    void redrawAll();
    void updateWhole();
    void paintPlot(QPainter* painter, const HistoryChartFigures* figures, bool withLabels);
    void paintLabels(QPainter* painter, const HistoryChartFigures* figures, double top);
    void paintRule(QPainter* painter, const HistoryChartFigures* figures);
    void drawLabel(QPainter& painter, const QRectF& box, Qt::Alignment align, const QString& text);

    // The labels the last full paint drew: while the next figures keep them,
    // a redraw repaints the plot's rectangle and leaves them where they are.
    struct Frame {
        std::vector<HistoryRules::TimeMark> timeMarks;
        // Where each mark stands, to the pixel: the window moves with every
        // reading, and its labels with it once a mark reaches the next pixel.
        std::vector<int> markPixels;
        HistoryRules::ChartUnit unit = HistoryRules::ChartUnit::fraction;
        double top = 0;
        friend bool operator==(const Frame&, const Frame&) = default;
    };
    std::optional<Frame> frame_;
    // The area's shade, kept between paints: a fresh one of this size every
    // second went to and from the system each time.
    QImage areaImage_;

    QPointer<HistoryModel> model_;
    int chart_ = 0;
    double hoverTime_;
    // The plot as last drawn, without the hover label.
    QImage plotImage_;
    bool stale_ = true;
    // The axis labels laid out, in the font they were laid out in: the same
    // few texts come back on every redraw.
    QHash<QString, QStaticText> labels_;
    QFont labelFont_;
};

}  // namespace vintrel
