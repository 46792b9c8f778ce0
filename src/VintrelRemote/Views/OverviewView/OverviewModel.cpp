/*
 * Turns the console's state into what the page binds to: a map of texts, colours and column
 * counts, and a flat list of rows. Signals from the console, its sessions and the theme, like most
 * setters, mark what is stale and request one shared rebuild; a new console and the page clock run
 * it directly. The rebuild makes the map afresh but the rows only when they are stale, and a mere
 * status change patches the section counts. For a console without an identity the model also holds
 * its sliced work, until a frame is drawn after the fleet's rows were built, the console is
 * replaced or the model is destroyed.
 */
#include "OverviewModel.h"

#include <QDateTime>
#include <QTimeZone>

#include <utility>

#include "MacCardModel.h"
#include "OverviewRules.h"
#include "RemoteConsoleKit/Fleet/FleetSummary.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/Theme/Theme.h"

namespace vintrel {

namespace {

// Distances above rows, passed on as each row's gap. A group title gets 12 + 6 = 18, so it stands
// further from the cards above it than from its own cards, which follow at 12.
constexpr double pageGap = 24;
constexpr double sectionGap = 12;
constexpr double groupTitleGap = sectionGap + 6;
// Equal to the column spacing given to adaptiveColumns for the same grids, 16 for cards and 12 for
// nearby cells, so rows and columns stand equally far apart.
constexpr double cardRowGap = 16;
constexpr double nearbyRowGap = 12;

// An empty role means the theme's plain label colour. The map receives finished colours, which is
// why a palette change has to rebuild the page.
QColor colorOf(const TextRole& role) {
    const Theme& theme = *Theme::shared();
    return role ? theme.color(*role) : theme.label();
}

// The local zone's offset at the instant: the calendar of the desktop.
int localOffset(Date at) {
    // Date counts from 2001 and Qt from 1970, so the difference is added first; the cast drops the
    // fraction of a second.
    const auto unix = static_cast<qint64>(at.secondsSince2001 + Date::unixOffset);
    // Asked for the instant itself, so a zone with daylight saving gives the offset in force then,
    // such as 3600 in winter and 7200 in summer.
    return QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::fromSecsSinceEpoch(unix, QTimeZone::utc()));
}

// These are the words OverviewBackdrop takes as its period, so both must change together. The
// return after the switch serves a value outside the enum.
QString periodName(Greeting::Period period) {
    switch (period) {
        case Greeting::Period::morning: return QStringLiteral("morning");
        case Greeting::Period::afternoon: return QStringLiteral("afternoon");
        case Greeting::Period::evening: return QStringLiteral("evening");
        case Greeting::Period::lateNight: return QStringLiteral("lateNight");
    }
    return QStringLiteral("morning");
}

// The same agreement holds here with the backdrop's health property.
QString healthName(FleetHealth health) {
    switch (health) {
        case FleetHealth::none: return QStringLiteral("none");
        case FleetHealth::healthy: return QStringLiteral("healthy");
        case FleetHealth::attention: return QStringLiteral("attention");
    }
    return QStringLiteral("none");
}

QVariantMap pillMap(const PillLook& look) {
    // Indexed by the enum's number: the order must follow PillLook::Dot, and an enumerator without
    // an entry would read past the end.
    static const char* const dots[] = {"none", "still", "live"};
    // Without rings, ringColor is an invalid colour, so hasRings has to be checked first. Both
    // borders are worked out ahead, so the page can switch between them on hover.
    return {{QStringLiteral("text"), QString::fromStdString(look.text)},
            {QStringLiteral("dot"), QLatin1String(dots[static_cast<int>(look.dot)])},
            {QStringLiteral("warningIcons"), look.warningIcons},
            {QStringLiteral("color"), colorOf(look.color)},
            {QStringLiteral("opensAlerts"), look.opensAlerts},
            {QStringLiteral("help"), look.opensAlerts ? QString::fromLatin1(pillHelp) : QString()},
            {QStringLiteral("accessibleName"), QString::fromStdString(look.text)},
            {QStringLiteral("hasRings"), look.rings.has_value()},
            {QStringLiteral("ringColor"), look.rings ? colorOf(*look.rings) : QColor()},
            {QStringLiteral("border"), colorOf(pillBorder(look, false))},
            {QStringLiteral("hoverBorder"), colorOf(pillBorder(look, true))}};
}

// The trail comes separately because a TileLook carries just its colour. hasTrail follows that
// colour and not the samples: a CPU tile with no samples yet still has it set, with an empty list.
QVariantMap tileMap(const TileLook& tile, const std::vector<double>& trail) {
    return {{QStringLiteral("icon"), QString::fromStdString(tile.icon)},
            {QStringLiteral("label"), QString::fromStdString(tile.label)},
            {QStringLiteral("value"), QString::fromStdString(tile.value)},
            {QStringLiteral("valueColor"), colorOf(tile.valueColor)},
            {QStringLiteral("footer"), QString::fromStdString(tile.footer)},
            {QStringLiteral("footerColor"), colorOf(tile.footerColor)},
            {QStringLiteral("footerExtra"), QString::fromStdString(tile.footerExtra)},
            {QStringLiteral("hasTrail"), tile.trailColor.has_value()},
            {QStringLiteral("trail"), numberList(trail)},
            {QStringLiteral("trailColor"), tile.trailColor ? colorOf(*tile.trailColor) : QColor()},
            {QStringLiteral("opensAlerts"), tile.opensAlerts},
            {QStringLiteral("help"), tile.opensAlerts ? QString::fromLatin1(pillHelp) : QString()}};
}

// The member pointer chooses which trail is read, so CPU and memory share one path. Offline Macs
// are skipped and do not weigh on the average. The collected pointers refer to the sessions' own
// vectors, so they must not outlive this call.
std::vector<double> fleetTrailOf(const std::vector<MacSession*>& sessions,
                                 const std::vector<double>& (MacSession::*trail)() const) {
    std::vector<const std::vector<double>*> trails;
    trails.reserve(sessions.size());
    for (const MacSession* session : sessions) {
        if (!session->status().isOnline()) continue;
        if (const auto& values = (session->*trail)(); !values.empty()) trails.push_back(&values);
    }
    return fleetTrail(trails);
}

// A grid's rows of up to `columns` items each, the first `firstGap` below
// what comes before, the others `gap` apart.
void appendGrid(std::vector<OverviewRow>& rows, OverviewRow::Kind kind, const QStringList& items, int columns,
                double firstGap, double gap) {
    // Seven items in 3 columns give rows of 3, 3 and 1, as mid stops at the end of the list; an
    // empty list adds no row. Columns must be at least 1 or the loop would not advance, and
    // adaptiveColumns sees to that.
    for (qsizetype at = 0; at < items.size(); at += columns) {
        rows.push_back(OverviewRow{.kind = kind, .gap = at == 0 ? firstGap : gap, .items = items.mid(at, columns)});
    }
}

QStringList idsOf(const std::vector<MacSession*>& sessions) {
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(sessions.size()));
    // The items carry Base64 text, so they cannot be compared with session->id() directly. The
    // order of the sessions becomes the order of the cards.
    for (const MacSession* session : sessions) ids.append(QString::fromStdString(base64::encode(session->id())));
    return ids;
}

std::int64_t onlineCount(const std::vector<MacSession*>& sessions) {
    return std::count_if(sessions.begin(), sessions.end(), [](const MacSession* s) { return s->status().isOnline(); });
}

QVariantMap fixedTexts() {
    QVariantMap texts;
    for (const FixedText& text : overviewTexts) texts.insert(QLatin1String(text.key), QString::fromUtf8(text.text));
    return texts;
}

QVariantList stepList() {
    QVariantList steps;
    for (const GettingStartedStep& step : gettingStartedSteps) {
        steps.append(QVariantMap{{QStringLiteral("number"), QString::number(step.number)},
                                 {QStringLiteral("title"), QString::fromUtf8(step.title)},
                                 {QStringLiteral("text"), QString::fromUtf8(step.text)}});
    }
    return steps;
}

}  // namespace

// The clock's callback uses rebuildSoon_, so that member must stay declared before pageClock_:
// members are destroyed in reverse order, and the clock has to go first.
OverviewModel::OverviewModel(QObject* parent)
    : QObject(parent), rebuildSoon_(this, [this] { rebuild(); }), pageClock_(refreshSeconds, [this] { rebuildSoon_.runNow(); }) {
    // Rows hold no colours, so a new palette needs a new page but leaves the rows as they are.
    connect(Theme::shared(), &Theme::paletteChanged, this, [this] { rebuildSoon_.request(); });
}

// A model destroyed before its fleet was drawn would otherwise leave the console's sliced work on
// hold.
OverviewModel::~OverviewModel() { releaseWork(); }

void OverviewModel::setConsole(ConsoleModel* console) {
    if (console == console_) return;
    // Must precede the assignment below: releaseWork acts on console_, and the hold was taken on
    // the old console.
    releaseWork();
    if (console_) disconnect(console_, nullptr, this, nullptr);
    console_ = console;
    // Before the start, the fleet's rows are yet to come.
    if (console_ && !console_->identity()) {
        console_->holdSlicedWork();
        holding_ = true;
        // May still be true from the former console, in which case the next drawn frame would end
        // the new hold too early.
        fleetRowsBuilt_ = false;
        emit holdingWorkChanged();
    }
    watch();
    rowsStale_ = true;
    // Run directly, so that page and rows come from the new console before consoleChanged is
    // emitted.
    rebuildSoon_.runNow();
    pageClock_.follow(console_ ? &console_->clock() : nullptr);
    emit consoleChanged();
}

void OverviewModel::setFirstName(const QString& name) {
    if (name == firstName_) return;
    firstName_ = name;
    emit firstNameChanged();
    // Only the greeting uses the name, so the rows are not marked stale.
    rebuildSoon_.request();
}

void OverviewModel::setPendingJoins(int count) {
    if (count == pendingJoins_) return;
    pendingJoins_ = count;
    emit pendingJoinsChanged();
    // A row tells that joins are waiting, not how many: going from 2 to 3 yields equal rows, going
    // from 0 to 1 adds one.
    rowsChanged();
}

void OverviewModel::setContentWidth(double width) {
    if (width == contentWidth_) return;
    contentWidth_ = width;
    emit contentWidthChanged();
    // The width decides how many items share a row, and at 0 there are no rows at all.
    rowsChanged();
}

void OverviewModel::watch() {
    if (!console_) return;
    for (auto signal : {&ConsoleModel::pairedChanged, &ConsoleModel::groupsChanged, &ConsoleModel::alertsChanged,
                        &ConsoleModel::nearbyChanged}) {
        connect(console_, signal, this, &OverviewModel::rowsChanged);
    }
    connect(console_, &ConsoleModel::sessionsChanged, this, [this] {
        // New sessions are connected first, or later status changes of a Mac just added would not
        // reach this model.
        watchSessions();
        rowsChanged();
    });
    // Sessions that exist already will not be announced again, so they are connected here.
    watchSessions();
}

void OverviewModel::watchSessions() {
    // The page reads statuses (also the sections' counts), vitals (the
    // summary) and the live samples of histories (the fleet trails); each
    // card watches the rest of its own Mac.
    QHash<const MacSession*, std::uint64_t> seen;
    for (const auto& [id, session] : console_->sessions()) {
        // This runs again whenever the sessions change, and UniqueConnection keeps a session from
        // being connected twice. Qt supports it for member functions but not for lambdas, so these
        // slots must stay members.
        connect(session, &MacSession::statusChanged, this, &OverviewModel::countsChanged, Qt::UniqueConnection);
        connect(session, &MacSession::vitalsChanged, this, &OverviewModel::sessionChanged, Qt::UniqueConnection);
        connect(session, &MacSession::historyChanged, this, &OverviewModel::historyChanged, Qt::UniqueConnection);
        // A known session keeps its last seen stamp; a new one starts at its present stamp, so
        // older points loaded afterwards cause no rebuild. Building a fresh map drops the sessions
        // that are gone.
        seen.insert(session, liveSeen_.value(session, session->history().liveStamp()));
    }
    liveSeen_ = std::move(seen);
}

void OverviewModel::sessionChanged() { rebuildSoon_.request(); }

void OverviewModel::historyChanged() {
    // A fleet's start hands over thousands of histories read from disk:
    // earlier points leave the live samples, and so the trails, as they are.
    const auto* session = qobject_cast<const MacSession*>(sender());
    // Without a session there is no stamp to compare, so the rebuild is requested to be sure.
    if (!session) return rebuildSoon_.request();
    const std::uint64_t stamp = session->history().liveStamp();
    // A reference, so the assignment below updates the map. A session not yet in it is inserted
    // with stamp 0.
    std::uint64_t& seen = liveSeen_[session];
    if (seen == stamp) return;
    seen = stamp;
    rebuildSoon_.request();
}

void OverviewModel::rowsChanged() {
    rowsStale_ = true;
    rebuildSoon_.request();
}

void OverviewModel::countsChanged() {
    countsStale_ = true;
    rebuildSoon_.request();
}

void OverviewModel::rebuild() {
    // The stale flags stay set, so the next console gets its rows built.
    if (!console_) return;
    QVariantMap page = buildPage();
    // Readings arrive by the thousand; only statuses, the lists and the width
    // change the rows.
    if (std::exchange(rowsStale_, false)) {
        // The flag was cleared before building, so a change reported meanwhile marks the rows
        // stale again and is not lost.
        rows_.replace(buildRows());
        // Without an identity the fleet is yet to come, and at width 0 buildRows returns nothing,
        // so a frame drawn then must not end the hold.
        if (console_->identity() && contentWidth_ > 0) fleetRowsBuilt_ = true;
    }
    else if (countsStale_) recount();
    // Rows built afresh already carry current counts, so the flag is cleared on either path.
    countsStale_ = false;
    // Many rebuilds change nothing visible, such as a clock tick within the same period, and an
    // equal page must not make the bindings run again.
    if (page == page_) return;
    page_ = std::move(page);
    emit pageChanged();
}

void OverviewModel::drawn() {
    // Called for frame after frame; once nothing is held, releaseWork returns at its first check.
    if (fleetRowsBuilt_) releaseWork();
}

void OverviewModel::releaseWork() {
    if (!holding_) return;
    // Cleared before the console is called, so a call that comes back here meanwhile returns early
    // and each hold is released once.
    holding_ = false;
    if (console_) console_->releaseSlicedWork();
    emit holdingWorkChanged();
}

QVariantMap OverviewModel::buildPage() {
    ConsoleModel& console = *console_;
    // One instant serves the offset, the greeting and the period, so they cannot disagree when the
    // hour turns during the build.
    const Date now = console.clock().now();
    const std::vector<MacSession*> sessions = console.orderedSessions();
    const FleetSummary summary(console.fleetMembers(), console.alerts());
    const PillLook pill = pillLook(summary);
    const int offset = localOffset(now);
    const std::optional<std::string> name =
        firstName_.isEmpty() ? std::nullopt : std::optional(firstName_.toStdString());

    const auto tiles = tileLooks(summary, console.alerts().size());
    const std::vector<double> noTrail;
    const std::vector<double> cpuTrail = fleetTrailOf(sessions, &MacSession::cpuTrail);
    const std::vector<double> memoryTrail = fleetTrailOf(sessions, &MacSession::memoryTrail);
    // Paired by position with the order tileLooks fills: Macs, attention, CPU, memory. Moving a
    // tile there means moving its trail here.
    QVariantList tileList{tileMap(tiles[0], noTrail), tileMap(tiles[1], noTrail), tileMap(tiles[2], cpuTrail),
                          tileMap(tiles[3], memoryTrail)};

    // At a width of 1100 five tiles would fit, floor(1116 / 216), but there are four, so the count
    // is capped below.
    const GridColumns tileColumns = adaptiveColumns(contentWidth_, 200, std::nullopt, 16);
    // The numbers for cards and nearby cells must match those in buildRows; otherwise a row would
    // hold more or fewer items than the page has columns.
    const GridColumns cards = adaptiveColumns(contentWidth_, 300, 520, 16);
    const GridColumns nearby = adaptiveColumns(contentWidth_, 240, std::nullopt, 12);
    // Built once from constant tables and shared by all models.
    static const QVariantMap texts = fixedTexts();
    static const QVariantList steps = stepList();
    return {{QStringLiteral("texts"), texts},
            {QStringLiteral("steps"), steps},
            {QStringLiteral("greeting"), QString::fromStdString(Greeting::text(now, name, offset))},
            {QStringLiteral("period"), periodName(Greeting::period(now, offset))},
            {QStringLiteral("health"), healthName(pill.health)},
            {QStringLiteral("pill"), pillMap(pill)},
            {QStringLiteral("tiles"), tileList},
            {QStringLiteral("tileColumns"), std::min(tileColumns.count, 4)},
            {QStringLiteral("cardColumns"), cards.count},
            {QStringLiteral("cardWidth"), cards.cellWidth},
            {QStringLiteral("nearbyColumns"), nearby.count},
            {QStringLiteral("nearbyWidth"), nearby.cellWidth}};
}

void OverviewModel::recount() {
    const auto& shown = rows_.rows();
    const auto titled = [](const OverviewRow& row) { return row.kind == OverviewRow::Kind::groupTitle; };
    // A fleet without groups shows no counts, so the list need not be copied.
    if (std::none_of(shown.begin(), shown.end(), titled)) return;
    ConsoleModel& console = *console_;
    std::vector<OverviewRow> rows = shown;
    for (OverviewRow& row : rows) {
        if (!titled(row)) continue;
        // An empty id stands for the ungrouped section and becomes nullopt, which is also what
        // buildRows passes for it.
        const auto group = row.groupID.isEmpty() ? std::nullopt : console.groups().group(row.groupID.toStdString());
        // A group gone since the rows were made: they are made again.
        if (!row.groupID.isEmpty() && !group) return rows_.replace(buildRows());
        const std::vector<MacSession*> members = console.macSessions(group);
        row.detail = QString::fromStdString(groupCountText(onlineCount(members), static_cast<std::int64_t>(members.size())));
    }
    rows_.replace(std::move(rows));
}

std::vector<OverviewRow> OverviewModel::buildRows() {
    // Until the page knows its width every grid would have one column; the
    // list, given the real rows later, kept its place among the many it had
    // and opened the page part-way down.
    if (contentWidth_ <= 0) return {};
    ConsoleModel& console = *console_;
    std::vector<OverviewRow> rows{OverviewRow{.kind = OverviewRow::Kind::header}};
    if (pendingJoins_ > 0) rows.push_back(OverviewRow{.kind = OverviewRow::Kind::joins, .gap = pageGap});
    // With no paired Mac the steps take the place of the tiles and the grids; nearby Macs are
    // listed below in either case.
    if (console.paired().macs().empty()) {
        rows.push_back(OverviewRow{.kind = OverviewRow::Kind::gettingStarted, .gap = pageGap});
    } else {
        rows.push_back(OverviewRow{.kind = OverviewRow::Kind::tiles, .gap = pageGap});
        rows.push_back(OverviewRow{.kind = OverviewRow::Kind::macsHeader, .gap = pageGap});
        const int columns = adaptiveColumns(contentWidth_, 300, 520, 16).count;
        // A title row followed by its cards. The detail must be worded as in recount, which later
        // replaces it alone.
        const auto section = [&](const QString& title, const QString& groupID, const std::vector<MacSession*>& members) {
            const auto total = static_cast<std::int64_t>(members.size());
            rows.push_back(OverviewRow{.kind = OverviewRow::Kind::groupTitle,
                                       .gap = groupTitleGap,
                                       .title = title,
                                       .detail = QString::fromStdString(groupCountText(onlineCount(members), total)),
                                       .groupID = groupID});
            appendGrid(rows, OverviewRow::Kind::cards, idsOf(members), columns, sectionGap, cardRowGap);
        };
        if (console.groups().isEmpty()) {
            appendGrid(rows, OverviewRow::Kind::cards, idsOf(console.orderedSessions()), columns, sectionGap, cardRowGap);
        } else {
            for (const MacGroup& group : console.groups().groups()) {
                const std::vector<MacSession*> members = console.macSessions(group);
                // A group without sessions gets no title, so no heading stands over nothing.
                if (!members.empty()) section(QString::fromStdString(group.name), QString::fromStdString(group.id), members);
            }
            const std::vector<MacSession*> ungrouped = console.macSessions(std::nullopt);
            if (!ungrouped.empty()) section(QString::fromUtf8(ungroupedTitle), QString(), ungrouped);
        }
    }
    const std::vector<NearbyMac> nearby = console.unpairedNearby();
    if (!nearby.empty()) {
        rows.push_back(OverviewRow{.kind = OverviewRow::Kind::nearbyTitle, .gap = pageGap});
        QStringList names;
        // These items are service names and not ids, as a nearby Mac here is not paired.
        for (const NearbyMac& mac : nearby) names.append(QString::fromStdString(mac.serviceName));
        appendGrid(rows, OverviewRow::Kind::nearby, names, adaptiveColumns(contentWidth_, 240, std::nullopt, 12).count,
                   sectionGap, nearbyRowGap);
    }
    return rows;
}

// Defined here because QPointer needs the complete type to give its pointer, and the header only
// declares ConsoleModel.
ConsoleModel* OverviewModel::console() const { return console_; }

}  // namespace vintrel
