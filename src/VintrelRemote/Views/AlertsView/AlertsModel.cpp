/*
 * Assembles the alerts page from the console: early issues, active alerts, cleared alerts and a
 * summary of the rules. Signals from the console and its sessions ask for a rebuild through
 * rebuildSoon_, which merges bursts into one per turn, while user actions and the minute clock run
 * it at once. Each rebuild replaces the whole list, but the history card is cached and built again
 * only when historyStale_ is set. Code that changes something the card shows must therefore set
 * that flag before it asks for a rebuild.
 */
#include "AlertsModel.h"

#include <utility>

#include "AlertsRules.h"
#include "RemoteConsoleKit/Fleet/FleetSummary.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

namespace {

constexpr double blockGap = 20;

QString text(const std::string& value) { return QString::fromStdString(value); }

// One history record as QML reads it. The span and the duration depend on the passed time, which
// is why the card goes stale with the clock as well as with the log. A record without an end has a
// tooltip that stops after its start.
QVariantMap recordMap(const AlertRecord& record, const LocalDates& dates, Date now) {
    const AlertKindLook look = alertKindLook(record.kind);
    std::string tooltip = "Started " + dates.dateTime(record.started);
    if (record.ended) tooltip += ", cleared " + dates.dateTime(*record.ended);
    return {{QStringLiteral("id"), text(record.id.text())},
            {QStringLiteral("macID"), text(base64::encode(record.macID))},
            {QStringLiteral("macName"), text(record.macName)},
            {QStringLiteral("message"), text(record.message)},
            {QStringLiteral("endNote"), text(record.endNote.value_or(""))},
            {QStringLiteral("span"), text(alertSpan(dates, record.started, record.ended, now))},
            {QStringLiteral("lasted"), text("lasted " + dates.duration(record.duration(now)))},
            {QStringLiteral("tooltip"), text(tooltip)},
            {QStringLiteral("icon"), text(std::string(look.icon))},
            {QStringLiteral("tint"), text(std::string(alertTint(record.isCritical())))},
            {QStringLiteral("tab"), text(std::string(rawValue(clearedAlertTab(record.kind))))}};
}

// A Mac that needs a look, drawn as an alert row: the warning's symbol and
// tint, and "right now" where an alert says since when.
QVariantMap issueMap(const EarlyIssue& issue) {
    // Encoded the same way as in recordMap(), so openMac() receives one form of id from both kinds
    // of row.
    const QString macID = text(base64::encode(issue.macID));
    return {{QStringLiteral("id"), macID},
            {QStringLiteral("macID"), macID},
            {QStringLiteral("macName"), text(issue.macName)},
            {QStringLiteral("message"), text(issue.issue)},
            {QStringLiteral("since"), QStringLiteral("right now")},
            {QStringLiteral("icon"), QStringLiteral("exclamationmark.triangle")},
            {QStringLiteral("tint"), text(std::string(alertTint(false)))},
            {QStringLiteral("tab"), text(std::string(rawValue(DetailTab::dashboard)))},
            {QStringLiteral("showMac"), true}};
}

}  // namespace

AlertsModel::AlertsModel(QObject* parent)
    : QObject(parent), rebuildSoon_(this, [this] { rebuild(); }), clock_(clockSeconds, [this] {
          // Passing time alters the history's wording without any change in the log, so a tick has
          // to discard the cached card.
          historyStale_ = true;
          rebuildSoon_.runNow();
      }) {}

void AlertsModel::setConsole(ConsoleModel* console) {
    if (console_ == console) return;
    if (console_) disconnect(console_, nullptr, this, nullptr);
    console_ = console;
    // The cached card belongs to the previous console and must not appear under the new one.
    historyStale_ = true;
    watch();
    clock_.follow(console_ ? &console_->clock() : nullptr);
    emit consoleChanged();
    rebuildSoon_.runNow();
}

void AlertsModel::setShowingAll(bool showingAll) {
    if (showingAll_ == showingAll) return;
    showingAll_ = showingAll;
    // The switch decides how many records the card holds, so the cached one no longer fits.
    historyStale_ = true;
    emit showingAllChanged();
    rebuildSoon_.runNow();
}

// Alerts, rules and pairings go to sessionChanged(), which leaves the history card alone; the
// history's own signal goes to historyChanged(), which marks it stale. setConsole() drops the old
// connections first.
void AlertsModel::watch() {
    if (!console_) return;
    for (auto signal : {&ConsoleModel::alertsChanged, &ConsoleModel::rulesChanged, &ConsoleModel::pairedChanged})
        connect(console_, signal, this, &AlertsModel::sessionChanged);
    connect(console_, &ConsoleModel::alertHistoryChanged, this, &AlertsModel::historyChanged);
    connect(console_, &ConsoleModel::sessionsChanged, this, [this] {
        // Sessions that have just been added are not connected yet; without this their readings
        // would not refresh the page.
        watchSessions();
        rebuildSoon_.request();
    });
    watchSessions();
}

// The early issues read each Mac's status and vitals.
void AlertsModel::watchSessions() {
    for (const auto& [id, session] : console_->sessions()) {
        for (auto signal : {&MacSession::statusChanged, &MacSession::vitalsChanged})
            connect(session, signal, this, &AlertsModel::sessionChanged, Qt::UniqueConnection);
    }
}

void AlertsModel::sessionChanged() { rebuildSoon_.request(); }

void AlertsModel::historyChanged() {
    historyStale_ = true;
    rebuildSoon_.request();
}

void AlertsModel::rebuild() { rows_.replace(console_ ? buildRows() : std::vector<CardRow>{}); }

// Needs a console. The title part is always there, with clearing offered only if there are
// records. The records follow in the order past() gives them, and a toggle closes the card when
// the list is long enough to be shortened.
std::vector<CardRow> AlertsModel::historyCard(Date now) const {
    const std::vector<AlertRecord> past = console_->alertHistory().past();
    std::vector<CardPart> history{{QStringLiteral("historyTitle"),
                                   {{QStringLiteral("note"), text(AlertsRules::historyNote(past.size()))},
                                    {QStringLiteral("canClear"), !past.empty()}}}};
    if (past.empty()) history.push_back({QStringLiteral("historyEmpty"), {}, 6});
    // Never more than past.size(), so the index below stays in range.
    const std::size_t shown = AlertsRules::shownRecords(past.size(), showingAll_);
    for (std::size_t i = 0; i < shown; ++i)
        history.push_back({QStringLiteral("record"), {{QStringLiteral("record"), recordMap(past[i], dates_, now)}}, i == 0 ? 6.0 : 4.0});
    if (const auto toggle = AlertsRules::historyToggle(past.size(), showingAll_))
        history.push_back({QStringLiteral("historyToggle"), {{QStringLiteral("title"), text(*toggle)}}, 6});
    std::vector<CardRow> card;
    appendCard(card, blockGap, 10, std::move(history));
    return card;
}

std::vector<CardRow> AlertsModel::buildRows() {
    ConsoleModel& console = *console_;
    // One reading of the time serves the whole history card.
    const Date now = console.clock().now();
    std::vector<CardRow> rows{CardRow{.kind = QStringLiteral("header")}};

    const std::vector<FleetAlert>& alerts = console.alerts();
    const std::vector<EarlyIssue> issues = FleetSummary::earlyIssues(console.fleetMembers(), alerts);
    // "All clear" needs both lists empty: an early issue alone is enough to suppress it, even with
    // no active alert.
    if (alerts.empty() && issues.empty()) appendCard(rows, blockGap, 18, {{QStringLiteral("allClear"), {}}});
    if (!issues.empty()) {
        std::vector<CardPart> parts{{QStringLiteral("issuesTitle"), {}}};
        for (const EarlyIssue& issue : issues) {
            parts.push_back({QStringLiteral("issue"), {{QStringLiteral("alert"), issueMap(issue)}}, 6});
        }
        appendCard(rows, blockGap, 10, std::move(parts));
    }
    if (!alerts.empty()) {
        std::vector<CardPart> parts;
        for (const FleetAlert& alert : alerts)
            parts.push_back({QStringLiteral("alert"), {{QStringLiteral("alert"), alertRowMap(alert, dates_, true)}}, 8});
        appendCard(rows, blockGap, 10, std::move(parts));
    }

    // Reads the flag and resets it in one step. A rebuild caused by new vitals finds it false and
    // reuses the card; one after historyChanged() builds it first.
    if (std::exchange(historyStale_, false)) historyCard_ = historyCard(now);
    // Copied, not moved, because the next rebuild may need the cached card again.
    rows.insert(rows.end(), historyCard_.begin(), historyCard_.end());

    std::vector<CardPart> summary{{QStringLiteral("rulesTitle"), {}}};
    // The first line has no divider, since the title stands directly above it.
    bool first = true;
    for (const AlertsRules::SummaryLine& line : AlertsRules::rulesSummary(console.rules())) {
        // The title stands 6 points above the lines; dividers part the lines.
        summary.push_back({QStringLiteral("rule"),
                           {{QStringLiteral("label"), text(line.label)},
                            {QStringLiteral("value"), text(line.value)},
                            {QStringLiteral("divided"), !first}},
                           first ? 6.0 : 0.0});
        first = false;
    }
    appendCard(rows, blockGap, 18, std::move(summary));
    return rows;
}

void AlertsModel::openMac(const QString& macID, const QString& tab) {
    if (console_) openMacPage(*console_, macID, tab);
}

void AlertsModel::openSettings() {
    if (console_) console_->setRoute(Route::of(Route::Kind::settings));
}

// The rows are not touched here; they follow when the console reports that its history changed.
void AlertsModel::clearHistory() {
    if (console_) console_->clearAlertHistory();
}

ConsoleModel* AlertsModel::console() const { return console_; }

}  // namespace vintrel
