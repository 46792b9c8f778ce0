#pragma once

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

#include "HistoryRules.h"
#include "SessionView.h"

namespace vintrel {

// One chart of the history tab as drawn: its series' points over the window.
struct HistoryChartSeries {
    HistoryMetric metric;
    std::vector<HistoryRules::ChartPoint> points;
};
struct HistoryChartFigures {
    HistoryRules::ChartUnit unit = HistoryRules::ChartUnit::fraction;
    HistoryRules::Bounds domain;
    std::vector<HistoryChartSeries> series;
    // The time axis's marks, left to right: every chart of one window shares
    // them, so they are worked out once per window.
    std::vector<HistoryRules::TimeMark> timeMarks;
};

// The history tab: the chosen range (shared by every Mac's page and kept
// across launches), the connectivity strip and the metric charts of the
// window, the custom range editor's rules and the CSV export.
class HistoryModel : public SessionView {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString range READ range NOTIFY changed)
    // These three change on their own signals, and only when their figures
    // do: handed to QML, each becomes script objects afresh, which a reading
    // that leaves them as they were should not cost.
    Q_PROPERTY(QVariantList ranges READ ranges NOTIFY rangesChanged)
    Q_PROPERTY(QString recordedNote READ recordedNote NOTIFY changed)
    Q_PROPERTY(QVariantMap connectivity READ connectivity NOTIFY connectivityChanged)
    // The strip's stretches, apart from its percentage and labels: they move
    // with every reading, the rest hardly ever.
    Q_PROPERTY(QVariantList segments READ segments NOTIFY segmentsChanged)
    Q_PROPERTY(QVariantList charts READ charts NOTIFY chartsChanged)
    Q_PROPERTY(double customStart READ customStart NOTIFY changed)
    Q_PROPERTY(double customEnd READ customEnd NOTIFY changed)
    Q_PROPERTY(double now READ nowSeconds NOTIFY changed)

public:
    // Asks the user where to save; none when the user cancels. The app shows
    // the desktop's save dialog; tests answer themselves.
    using SaveChooser = std::function<std::optional<QString>(const QString& proposedName)>;
    static void setSaveChooser(SaveChooser chooser);

    explicit HistoryModel(QObject* parent = nullptr);

    QString range() const;
    QVariantList ranges() const;
    QString recordedNote() const;
    QVariantMap connectivity() const;
    QVariantList segments() const;
    QVariantList charts() const;
    double customStart() const;
    double customEnd() const;
    double nowSeconds() const;
    const HistoryChartFigures* figures(int chart) const;

    // Any range but Custom, at once.
    Q_INVOKABLE void choose(const QString& range);
    // The editor's "Show": Unix seconds, an end of 0 for "until now".
    Q_INVOKABLE void applyCustom(double start, double end);
    // The editor's starting values: {from, to, untilNow}.
    Q_INVOKABLE QVariantMap editorStart() const;
    // Empty when the editor may apply, else the problem to show.
    Q_INVOKABLE QString editorProblem(double from, double to, bool untilNow) const;
    Q_INVOKABLE QString dateTimeText(double unixSeconds) const;
    // The words of a connectivity segment's tooltip, asked when it shows.
    Q_INVOKABLE QString segmentTooltip(const QVariantMap& segment) const;
    // Saves the shown window as CSV where the user chooses; a failure
    // becomes the page's banner.
    Q_INVOKABLE void exportCsv();

signals:
    void rangesChanged();
    void connectivityChanged();
    void segmentsChanged();
    void chartsChanged();

protected:
    void watch(MacSession& session) override;

private:
    struct Evaluation {
        HistoryRules::Bounds bounds;
        std::vector<HistoryChartFigures> charts;
        // What QML reads of them, made once: each of the six cards asks.
        mutable std::optional<QVariantList> chartList;
        // The range picker's segments, made once: each segment asks.
        mutable std::optional<QVariantList> rangeList;
        // The connectivity strip: its figures and its stretches.
        mutable std::optional<std::pair<QVariantMap, QVariantList>> strip;
    };
    const std::pair<QVariantMap, QVariantList>& strip() const;
    const Evaluation& evaluation() const;
    HistoryRange chosenRange() const;
    double stored(const char* key) const;
    void store(const char* key, const QVariant& value);
    Date now() const;

    // Emits the signals of the lists whose figures differ from those last shown.
    void publishLists();

    mutable std::optional<Evaluation> evaluation_;
    QVariantList shownRanges_;
    QVariantMap shownConnectivity_;
    QVariantList shownSegments_;
    QVariantList shownCharts_;
};

}  // namespace vintrel
