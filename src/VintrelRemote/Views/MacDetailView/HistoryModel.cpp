/*
 * Turns a Mac's recorded history and the stored range choice into the lists, texts and chart
 * figures of the history tab. The choice lives in the preferences rather than in the object; the
 * window and figures derived from it are built on first read by evaluation() and kept until the
 * session signals a change or another range is stored. A change therefore has a fixed order:
 * store, drop the cached evaluation, emit changed. That signal also runs publishLists(), which
 * compares the fresh lists with the last announced ones and signals just those that differ.
 */
#include "HistoryModel.h"

#include <QSaveFile>

#include <map>

#include "Platform/Preferences/Preferences.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/Theme/Format.h"

namespace vintrel {

namespace {

using namespace HistoryRules;

// The range is kept as its raw name, the two ends as Unix seconds. An end of the window that was
// not chosen reads as 0, so 0 cannot stand for a real moment.
const char* const rangeKey = "historyRange";
const char* const startKey = "historyCustomStart";
const char* const endKey = "historyCustomEnd";

HistoryModel::SaveChooser& saveChooser() {
    // Until a chooser is set, this one answers as if the user had cancelled, and exportCsv() then
    // writes nothing.
    static HistoryModel::SaveChooser chooser = [](const QString&) { return std::optional<QString>(); };
    return chooser;
}

// Screens rendered without a preferences store keep the choice for the run.
std::map<QString, QVariant>& memoryStore() {
    // One map for all models of the process, so a range chosen on one Mac's page also holds on the
    // next.
    static std::map<QString, QVariant> values;
    return values;
}

// The metrics must not be empty: charts() takes the first one for the average and peak and for the
// GPU note. Two or more metrics give the chart a legend.
struct ChartSpec {
    const char* title;
    const char* icon;
    ChartUnit unit;
    std::vector<HistoryMetric> metrics;
};

// The position in this list is the chart's number: evaluation() builds one set of figures per
// entry in this order, and charts() and figures() look them up by the same index.
const std::vector<ChartSpec>& chartSpecs() {
    static const std::vector<ChartSpec> specs{
        {"CPU", "cpu", ChartUnit::fraction, {HistoryMetric::cpu}},
        {"GPU", "cpu.fill", ChartUnit::fraction, {HistoryMetric::gpu}},
        {"Memory", "memorychip", ChartUnit::fraction, {HistoryMetric::memory}},
        {"Network", "network", ChartUnit::rate, {HistoryMetric::networkIn, HistoryMetric::networkOut}},
        {"Disk activity", "arrow.up.arrow.down", ChartUnit::rate, {HistoryMetric::diskRead, HistoryMetric::diskWrite}},
        {"Disk used", "internaldrive", ChartUnit::fraction, {HistoryMetric::disk}},
    };
    return specs;
}

QString shortDateTime(Date date) { return QString::fromStdString(Format::dateTime(date)); }

// Live's labels carry seconds; a window over a day and a minute carries the date.
QString stripLabel(Date date, HistoryRange range, double span) {
    if (range == HistoryRange::live) return QString::fromStdString(Format::timeWithSeconds(date));
    return QString::fromStdString(labelsCarryDate(span) ? Format::monthDayTime(date) : Format::time(date));
}

}  // namespace

void HistoryModel::setSaveChooser(SaveChooser chooser) {
    // An empty function puts the cancelling default back, since calling an empty std::function
    // throws.
    saveChooser() = chooser ? std::move(chooser) : [](const QString&) { return std::optional<QString>(); };
}

HistoryModel::HistoryModel(QObject* parent) : SessionView(parent) {
    // Both sources of changed, the session's signals and a new range, reach the list signals
    // through this one connection.
    connect(this, &SessionView::changed, this, &HistoryModel::publishLists);
}

void HistoryModel::publishLists() {
    // The new value is stored before the signal goes out, so a handler that leads back here
    // compares against what was just announced and does not announce it twice.
    auto publish = [this](auto& shown, auto now, void (HistoryModel::*signal)()) {
        if (now == shown) return;
        shown = std::move(now);
        emit(this->*signal)();
    };
    // These getters share one evaluation. The first call after a reset rebuilds it, so the history
    // is read once for all four lists.
    publish(shownRanges_, ranges(), &HistoryModel::rangesChanged);
    publish(shownConnectivity_, connectivity(), &HistoryModel::connectivityChanged);
    publish(shownSegments_, segments(), &HistoryModel::segmentsChanged);
    publish(shownCharts_, charts(), &HistoryModel::chartsChanged);
}

void HistoryModel::watch(MacSession& session) {
    // Figures cached before this call may come from another session.
    evaluation_.reset();
    // Every reading round publishes a new history; the vitals that come with
    // it change nothing here, and would only make the tab draw twice.
    for (auto signal : {&MacSession::macChanged, &MacSession::capabilitiesChanged, &MacSession::historyChanged})
        connect(&session, signal, this, [this] {
            // The reset has to come before the signal: listeners read the getters at once and
            // would otherwise get the old window and points.
            evaluation_.reset();
            emit changed();
        });
}

// Without a console there is no clock, and a default Date takes the place of the current time.
Date HistoryModel::now() const { return console() ? console()->clock().now() : Date{}; }
double HistoryModel::nowSeconds() const { return now().unixTime(); }

// A missing value, and in the memory store one that is no number, comes back as 0, which bounds(),
// ranges() and editorStart() take as "not set".
double HistoryModel::stored(const char* key) const {
    const QString name = QString::fromLatin1(key);
    Preferences* preferences = console() ? console()->preferences() : nullptr;
    if (preferences) return preferences->number(name).value_or(0);
    auto found = memoryStore().find(name);
    return found == memoryStore().end() ? 0 : found->second.toDouble();
}

void HistoryModel::store(const char* key, const QVariant& value) {
    const QString name = QString::fromLatin1(key);
    if (Preferences* preferences = console() ? console()->preferences() : nullptr) preferences->setValue(name, value);
    else memoryStore()[name] = value;
}

// A missing choice goes through rangeNamed() too, which answers with the day range for a name it
// does not know.
HistoryRange HistoryModel::chosenRange() const {
    const QString name = QString::fromLatin1(rangeKey);
    Preferences* preferences = console() ? console()->preferences() : nullptr;
    std::optional<std::string> text;
    if (preferences) text = preferences->text(name);
    else if (auto found = memoryStore().find(name); found != memoryStore().end()) text = found->second.toString().toStdString();
    return rangeNamed(text.value_or(""));
}

// The reference, and pointers into its charts, hold only until the next evaluation_.reset().
// Without a session the bounds are still worked out, but the charts stay empty.
const HistoryModel::Evaluation& HistoryModel::evaluation() const {
    if (evaluation_) return *evaluation_;
    Evaluation evaluation;
    const HistoryRange range = chosenRange();
    // The clock is read here once per evaluation, so charts, strip and export agree on the
    // window's ends however much later they are asked for.
    evaluation.bounds = bounds(range, stored(startKey), stored(endKey), now());
    if (session()) {
        const ChartData data(session()->history(), range, evaluation.bounds);
        const std::vector<TimeMark> marks = timeMarks(evaluation.bounds, &Format::utcOffset);
        for (const ChartSpec& spec : chartSpecs()) {
            HistoryChartFigures chart{spec.unit, evaluation.bounds, {}, marks};
            // A series is added even when it has no points, so that the first series exists for
            // each chart; charts() relies on that.
            for (HistoryMetric metric : spec.metrics) chart.series.push_back({metric, data.points(metric)});
            evaluation.charts.push_back(std::move(chart));
        }
    }
    evaluation_ = std::move(evaluation);
    return *evaluation_;
}

// Gives null for a number outside the list, which without a session is any number. The pointer
// reaches into the cached evaluation, so it must be fetched again after changed.
const HistoryChartFigures* HistoryModel::figures(int chart) const {
    const auto& charts = evaluation().charts;
    return chart >= 0 && chart < static_cast<int>(charts.size()) ? &charts[static_cast<std::size_t>(chart)] : nullptr;
}

QString HistoryModel::range() const { return qtext(std::string(rawValue(chosenRange()))); }

QVariantList HistoryModel::ranges() const {
    // The list is kept inside the evaluation, so one reset drops it together with the figures.
    if (evaluation().rangeList) return *evaluation().rangeList;
    QVariantList list;
    const HistoryRange chosen = chosenRange();
    for (HistoryRange each : allRanges) {
        QString title = qtext(std::string(rawValue(each)));
        // Only the selected Custom entry shows dates in place of its name. With neither end set it
        // reads as the day three days ago, a dash and "now". The dates are the stored ones, before
        // bounds() limits them.
        if (each == HistoryRange::custom && chosen == HistoryRange::custom) {
            const double start = stored(startKey);
            const double end = stored(endKey);
            const Date from = start > 0 ? Date::fromUnix(start) : now().adding(-threeDays);
            title = QString::fromStdString(Format::monthDay(from)) + QStringLiteral(" \u2013 ") +
                    (end > 0 ? QString::fromStdString(Format::monthDay(Date::fromUnix(end))) : QStringLiteral("now"));
        }
        list.append(QVariantMap{{QStringLiteral("key"), qtext(std::string(rawValue(each)))},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("help"), qtext(std::string(help(each)))},
                                {QStringLiteral("selected"), each == chosen}});
    }
    evaluation().rangeList = list;
    return list;
}

QString HistoryModel::recordedNote() const {
    const auto earliest = session() ? session()->history().earliest() : std::nullopt;
    if (!earliest) return QStringLiteral("Nothing recorded yet.");
    return QStringLiteral("Recorded here since %1.").arg(shortDateTime(*earliest));
}

QVariantMap HistoryModel::connectivity() const { return strip().first; }
QVariantList HistoryModel::segments() const { return strip().second; }

// Works out the strip's summary and its stretches in one pass over the connectivity, since both
// need the same segments.
const std::pair<QVariantMap, QVariantList>& HistoryModel::strip() const {
    if (evaluation().strip) return *evaluation().strip;
    // Filled before the session is checked, so that an empty strip is remembered as well.
    evaluation().strip.emplace();
    if (!session()) return *evaluation().strip;
    const Bounds window = evaluation().bounds;
    // Positions are fractions of the window. In a day of 86,400 seconds, a stretch that starts
    // 21,600 seconds in and lasts 43,200 gets x 0.25 and width 0.5. The floor of one second keeps
    // the division away from zero.
    const double total = std::max(1.0, window.until.since(window.since));
    QVariantList segments;
    const auto stretches = session()->history().connectivity(window.since, window.until);
    for (const ConnectivitySegment& segment : stretches) {
        const char* role = segment.state == ConnectivitySegment::State::online    ? "good"
                           : segment.state == ConnectivitySegment::State::offline ? "critical"
                                                                                   : "track";
        // The tooltip's words and times are written when it is shown: the
        // strip is made again with every reading, its tooltips hardly ever.
        segments.append(QVariantMap{{QStringLiteral("x"), segment.start.since(window.since) / total},
                                    {QStringLiteral("width"), segment.end.since(segment.start) / total},
                                    {QStringLiteral("role"), QString::fromLatin1(role)},
                                    {QStringLiteral("state"), static_cast<int>(segment.state)},
                                    {QStringLiteral("start"), segment.start.secondsSince2001},
                                    {QStringLiteral("end"), segment.end.secondsSince2001}});
    }
    QStringList labels;
    // Five labels, at the start, the quarters and the end: a six-hour window gets one for each 90
    // minutes.
    for (int i = 0; i <= 4; ++i)
        labels.append(stripLabel(window.since.adding(total * i * 0.25), chosenRange(), window.until.since(window.since)));
    const auto fraction = MacHistory::onlineShare(stretches);
    evaluation().strip->first = {{QStringLiteral("percent"), qtext(onlineText(fraction))},
                                 {QStringLiteral("role"), qtext(onlineRole(fraction))},
                                 {QStringLiteral("labels"), labels}};
    evaluation().strip->second = std::move(segments);
    return *evaluation().strip;
}

QVariantList HistoryModel::charts() const {
    if (evaluation().chartList) return *evaluation().chartList;
    QVariantList list;
    const auto& evaluated = evaluation().charts;
    for (std::size_t i = 0; i < evaluated.size(); ++i) {
        // Specs and figures pair up by index because evaluation() pushes exactly one chart per
        // spec, in order.
        const ChartSpec& spec = chartSpecs()[i];
        const HistoryChartFigures& chart = evaluated[i];
        bool empty = true;
        QVariantList legend;
        for (const HistoryChartSeries& series : chart.series) {
            empty = empty && series.points.empty();
            legend.append(QVariantMap{{QStringLiteral("metric"), qtext(std::string(rawValue(series.metric)))},
                                      {QStringLiteral("title"), qtext(std::string(historyMetric::title(series.metric)))}});
        }
        // Average and peak describe the first series alone: for Network that is networkIn, for
        // Disk activity diskRead. With no points there both texts stay empty, even if the second
        // series has some.
        const auto figures = summary(chart.unit, chart.series.front().points);
        QString emptyNote = QStringLiteral("Nothing recorded in this range yet.");
        // A Mac without the GPU operation has nothing to record here however long one waits, so
        // the note asks for an update instead.
        if (spec.metrics.front() == HistoryMetric::gpu && !(session() && session()->supports(Operation::gpu)))
            emptyNote = QStringLiteral("Update Vintrel on this Mac to record its GPU.");
        list.append(QVariantMap{{QStringLiteral("index"), static_cast<int>(i)},
                                {QStringLiteral("title"), QString::fromLatin1(spec.title)},
                                {QStringLiteral("icon"), QString::fromLatin1(spec.icon)},
                                {QStringLiteral("legend"), chart.series.size() >= 2 ? legend : QVariantList()},
                                {QStringLiteral("average"), figures ? qtext(figures->first) : QString()},
                                {QStringLiteral("peak"), figures ? qtext(figures->second) : QString()},
                                {QStringLiteral("empty"), empty},
                                {QStringLiteral("emptyNote"), emptyNote}});
    }
    evaluation().chartList = list;
    return list;
}

double HistoryModel::customStart() const { return stored(startKey); }
double HistoryModel::customEnd() const { return stored(endKey); }

// Unknown names are ignored. Custom is too, because it needs its two ends stored with it, which
// applyCustom() does.
void HistoryModel::choose(const QString& range) {
    const auto chosen = fromRawValue<HistoryRange>(range.toStdString());
    if (!chosen || *chosen == HistoryRange::custom) return;
    store(rangeKey, range);
    evaluation_.reset();
    emit changed();
}

// All three values are stored before the single changed, so no listener sees the new start with
// the old end. They are stored as given; bounds() limits them when the window is worked out.
void HistoryModel::applyCustom(double start, double end) {
    store(startKey, start);
    store(endKey, end);
    // This must stay the raw name of HistoryRange::custom, or rangeNamed() would fall back to the
    // day range.
    store(rangeKey, QStringLiteral("Custom"));
    evaluation_.reset();
    emit changed();
}

// Uses the same defaults as bounds(): three days back for an unset start, the present for an unset
// end.
QVariantMap HistoryModel::editorStart() const {
    const double start = stored(startKey);
    const double end = stored(endKey);
    const double current = nowSeconds();
    return {{QStringLiteral("from"), start > 0 ? start : current - threeDays},
            {QStringLiteral("to"), end > 0 ? end : current},
            {QStringLiteral("untilNow"), !(end > 0)},
            {QStringLiteral("earliest"), current - thirtyDays},
            {QStringLiteral("latest"), current}};
}

// Only the order is checked. Equal times count as a problem, and so does NaN, because the
// comparison is then false. The thirty-day limit is left to bounds().
QString HistoryModel::editorProblem(double from, double to, bool untilNow) const {
    const double end = untilNow ? nowSeconds() : to;
    return from < end ? QString() : QStringLiteral("The start must be before the end.");
}

QString HistoryModel::dateTimeText(double unixSeconds) const { return shortDateTime(Date::fromUnix(unixSeconds)); }

// Reads back the map strip() made for a stretch. Its start and end are seconds since 2001, not
// Unix seconds, hence Date{} and not Date::fromUnix(). A map without a start gives no text.
QString HistoryModel::segmentTooltip(const QVariantMap& segment) const {
    if (!segment.contains(QStringLiteral("start"))) return {};
    const auto state = static_cast<ConnectivitySegment::State>(segment.value(QStringLiteral("state")).toInt());
    return qtext(std::string(segmentWord(state))) + QStringLiteral(": ") +
           shortDateTime(Date{segment.value(QStringLiteral("start")).toDouble()}) + QStringLiteral(" \u2013 ") +
           shortDateTime(Date{segment.value(QStringLiteral("end")).toDouble()});
}

void HistoryModel::exportCsv() {
    if (!session()) return;
    // A copy, because the evaluation may be dropped while the chooser waits; the rows then still
    // cover the window the proposed name was made for.
    const Bounds window = evaluation().bounds;
    const QString proposed = qtext(proposedFileName(session()->mac().name(), chosenRange(), window));
    const auto path = saveChooser()(proposed);
    if (!path || path->isEmpty()) return;
    // The file gets the metrics of allCases, not just those with a chart.
    const std::vector<HistoryMetric> metrics(historyMetric::allCases.begin(), historyMetric::allCases.end());
    const std::string text = session()->history().csv(window.since, window.until, metrics);
    // QSaveFile writes to a temporary file and replaces the target only on commit(). If opening or
    // writing fails, or the write comes up short, commit() is not reached and an existing file
    // keeps its content.
    QSaveFile file(*path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
                         file.commit();
    if (!written)
        session()->setActionMessage(
            ActionMessage::make("Could not save the CSV: " + file.errorString().toStdString(), true));
}

}  // namespace vintrel
