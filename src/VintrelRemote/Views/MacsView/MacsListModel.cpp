/*
 * Turns the console's Macs into one flat list of rows and keeps an object of figures for each Mac
 * that a row has shown. Signals from the console, its sessions and the preferences only set flags
 * and queue one refresh(), which filters, sorts, splits into sections and builds a new set of
 * rows. If the new rows have the old shape they are told in place, otherwise the model is reset.
 * Figures take a path of their own: a session that signals puts its Mac in published_, and
 * updateMacs() then updates that Mac's object. The flags are cleared only at the end of refresh(),
 * once both paths have read them.
 */
#include "MacsListModel.h"

#include <QQmlEngine>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <map>

#include "Platform/Preferences/Preferences.h"
#include "VintrelCore/Utilities/Uuid.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/Theme/FoldedKeys.h"
#include "VintrelRemote/Views/Theme/Indicators.h"

namespace vintrel {

namespace {

// No value becomes an invalid QVariant, which QML reads as undefined, so a missing reading stays
// apart from a reading of 0.
QVariant optionalNumber(std::optional<double> value) { return value ? QVariant(*value) : QVariant(); }

QVariantList numbers(const std::vector<double>& values) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(values.size()));
    for (double value : values) list.push_back(value);
    return list;
}

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// width_ is declared before columns_, so it already holds its 0 when columnsAt() reads it here.
// Swapping the two declarations would break this.
MacsListModel::MacsListModel(QObject* parent) : QAbstractListModel(parent), columns_(columnsAt(width_)) {}

// Handlers of the old console are cut off before the pointer changes, and a null console is
// accepted: refresh() then leaves an empty list with "noMacs".
void MacsListModel::setConsole(ConsoleModel* console) {
    if (console_ == console) return;
    if (console_) disconnect(console_, nullptr, this, nullptr);
    console_ = console;
    if (console_) {
        // The loop works because these signals all have the same member function type.
        // sessionsChanged is kept out of it since it needs its own handler.
        for (auto signal : {&ConsoleModel::pairedChanged, &ConsoleModel::groupsChanged,
                            &ConsoleModel::macsFilterChanged, &ConsoleModel::alertsChanged}) {
            connect(console_, signal, this, &MacsListModel::changedAll);
        }
        // New sessions have to be connected before the rows are worked out, or their later
        // readings would never reach the list.
        connect(console_, &ConsoleModel::sessionsChanged, this, [this] {
            watchSessions();
            changedAll();
        });
        watchSessions();
    }
    // Worked out at once and not queued, so that whoever handles consoleChanged already reads the
    // new console's rows, subtitle and content.
    refresh();
    emit consoleChanged();
}

// Defined here because the header only forward-declares Preferences, and QPointer needs the full
// type to hand out the object.
QObject* MacsListModel::preferences() const { return preferences_.data(); }

void MacsListModel::setPreferences(QObject* preferences) {
    // An object of another type casts to null and is treated like no Preferences at all: the
    // choices then come from memory.
    auto* typed = qobject_cast<Preferences*>(preferences);
    if (preferences_ == typed) return;
    if (preferences_) disconnect(preferences_, nullptr, this, nullptr);
    preferences_ = typed;
    if (preferences_) {
        connect(preferences_, &Preferences::changed, this, [this](const QString& key) {
            // Other keys are ignored. A new layout also changes the layout property, while folding
            // a group changes only the rows.
            if (key == QLatin1String(layoutKey)) {
                emit layoutChanged();
                changedAll();
            } else if (key == QLatin1String(collapsedKey)) {
                changedAll();
            }
        });
    }
    emit preferencesChanged();
    // The stored layout may differ between the old and the new source, so it is announced without
    // comparing. The choices held in memory are not carried over.
    emit layoutChanged();
    changedAll();
}

// Knows just two keys: in memory, anything other than layoutKey reads the folded groups. A third
// key would need a field of its own here and in store().
QString MacsListModel::stored(const char* key) const {
    if (preferences_) return preferences_->value(QString::fromLatin1(key)).toString();
    return QLatin1String(key) == QLatin1String(layoutKey) ? layoutInMemory_ : collapsedInMemory_;
}

void MacsListModel::store(const char* key, const QString& value) {
    if (preferences_) {
        preferences_->setValue(QString::fromLatin1(key), value);  // its change signal refreshes
        return;
    }
    (QLatin1String(key) == QLatin1String(layoutKey) ? layoutInMemory_ : collapsedInMemory_) = value;
    // Without Preferences no change signal comes back, so the same announcements are made here by
    // hand.
    if (QLatin1String(key) == QLatin1String(layoutKey)) emit layoutChanged();
    changedAll();
}

QString MacsListModel::layout() const { return qs(rawValue(macsLayoutOf(stored(layoutKey).toStdString()))); }

void MacsListModel::setLayout(const QString& layout) {
    // Unknown names are dropped, so only a readable layout is ever stored. The comparison is with
    // the layout in effect, so choosing the default while nothing readable is stored writes
    // nothing.
    if (!fromRawValue<MacsLayout>(layout.toStdString()) || layout == this->layout()) return;
    store(layoutKey, layout);
}

QString MacsListModel::sortKey() const { return qs(rawValue(sort_)); }

void MacsListModel::setWidth(double width) {
    if (width == width_) return;
    // Read before width_ changes, as gridColumns() works from it. Only a new number of cards per
    // row alters the rows: going from 600 to 700 stays at 2 columns and queues nothing, while 808
    // gives 3 and does.
    const int columns = gridColumns();
    width_ = width;
    // Kept: every row's cells read it, each read a copy of the map.
    columns_ = columnsAt(width_);
    emit widthChanged();
    if (columns != gridColumns()) changedAll();
}

QVariantMap MacsListModel::columnsAt(double width) {
    // The rows and the header draw their cells 16 points inside their edges.
    const TableColumns widths = tableColumns(width - 32);
    return {{QStringLiteral("name"), widths.name},
            {QStringLiteral("metric"), widths.metric},
            {QStringLiteral("network"), widths.network},
            {QStringLiteral("status"), widths.status}};
}

// May be called as often as the sessions change: watched_ lets each session through once, so no
// signal is connected twice.
void MacsListModel::watchSessions() {
    if (!console_) return;
    // Only what the rows, the filter and the sort read.
    for (const auto& [id, session] : console_->sessions()) {
        if (!watched_.insert(session).second) continue;
        // The address has to be forgotten, since a later session could be allocated at the same
        // place and would then be taken for one already connected. The pointer serves only as a
        // key; by this time the session's own part is destroyed.
        connect(session, &QObject::destroyed, this, [this](QObject* gone) { watched_.erase(gone); });
        for (auto signal : {&MacSession::statusChanged, &MacSession::vitalsChanged, &MacSession::macChanged,
                            &MacSession::portsChanged, &MacSession::capabilitiesChanged, &MacSession::routeChanged,
                            &MacSession::historyChanged, &MacSession::lastSeenChanged}) {
            // The handler keeps a copy of the Mac's ID rather than the session. It leaves
            // allChanged_ alone: the rows are worked out again, as a reading can change filter,
            // order and counts, but only this Mac's object takes new figures.
            connect(session, signal, this, [this, macID = id] {
                published_.insert(macID);
                refreshSoon();
            });
        }
    }
}

// The flag stands until the refresh has run, so sessions that publish in the same turn cannot
// narrow it to their own Macs.
void MacsListModel::changedAll() {
    allChanged_ = true;
    refreshSoon();
}

void MacsListModel::refreshSoon() {
    // Many signals in one turn end in one refresh: the first sets queued_ and posts the call, the
    // others find it set and return.
    if (std::exchange(queued_, true)) return;
    // The test inside the call matters when refresh() ran directly in between: it cleared queued_,
    // and the posted call then has nothing left to do.
    QMetaObject::invokeMethod(
        this, [this] { if (queued_) refresh(); }, Qt::QueuedConnection);
}

void MacsListModel::refresh() {
    queued_ = false;
    std::vector<Row> rows;
    // These two values stand when there is no console.
    QString subtitle = qs(macsSubtitle(0, 0));
    QString content = QStringLiteral("noMacs");
    if (console_) {
        const MacGroups& groups = console_->groups();
        const MacGroupOwners owners(groups);
        const FleetQuery query(console_->macsFilter());
        std::vector<MacsEntry> entries;
        const std::vector<MacSession*> sessions = console_->orderedSessions();
        entries.reserve(sessions.size());
        for (MacSession* session : sessions) {
            // Finding the owner hashes the Mac's key: not without groups.
            const MacGroup* group = groups.isEmpty() ? nullptr : owners.groupFor(session->id());
            MacsEntry entry{session->id(), session->querySubject(group ? std::optional(group->name) : std::nullopt),
                            std::nullopt, group};
            // Without network figures download stays empty, which the sort ranks below every real
            // rate.
            if (session->vitals() && session->vitals()->network) {
                entry.download = session->vitals()->network->inBytesPerSecond();
            }
            entries.push_back(std::move(entry));
        }
        // Counted from the console and not from the filtered entries, so typing a filter leaves
        // the subtitle as it is.
        subtitle = qs(macsSubtitle(console_->onlineCount(), console_->paired().macs().size()));
        // Noted before the filter takes the entries, to tell a console without Macs ("noMacs")
        // from a filter that nothing passes ("noMatch").
        const bool anyMac = !entries.empty();
        entries = filteredMacs(std::move(entries), query);
        sortMacs(entries, sort_, ascending_);
        if (!anyMac) {
            content = QStringLiteral("noMacs");
        } else if (entries.empty()) {
            content = QStringLiteral("noMatch");
        } else {
            content = QStringLiteral("list");
            std::map<Bytes, int> alerts;
            for (const FleetAlert& alert : console_->alerts()) ++alerts[alert.macID];
            const std::vector<std::string> folded = foldedGroupIDs(stored(collapsedKey).toStdString());
            // Without groups there is a single section and no header to unfold it with, so
            // sectionCollapsed() never folds it.
            const bool hasHeader = !groups.isEmpty();
            const MacsLayout layout = macsLayoutOf(stored(layoutKey).toStdString());
            const int columns = gridColumns();
            bool firstSection = true;
            for (const MacsSection& section : macsSections(entries, groups, console_->macsFilter())) {
                const bool collapsed = sectionCollapsed(section, hasHeader, folded);
                // The gap above the next row. In a second section with a header, the header gets
                // 22 and the first row below it 10. Further rows get 0 in a table, 14 between card
                // rows and 8 between compact rows.
                double space = firstSection ? 0 : 22;
                firstSection = false;
                const std::string groupID = section.group ? section.group->id : std::string();
                if (hasHeader) {
                    Row header{Row::Kind::section, section.key(), groupID,
                               section.group ? section.group->name : std::string("Ungrouped")};
                    header.hasHeader = true;
                    header.collapsed = collapsed;
                    header.spaceBefore = space;
                    // Total, online and alerts count the section's members after the filter. They
                    // are counted for a folded section too, as its header still shows.
                    header.total = section.members.size();
                    for (std::size_t index : section.members) {
                        if (entries[index].subject.isOnline) ++header.online;
                        // contains() comes first because operator[] would add an entry for each
                        // Mac without alerts.
                        header.alerts += alerts.contains(entries[index].id) ? alerts[entries[index].id] : 0;
                    }
                    rows.push_back(std::move(header));
                    space = 10;
                }
                if (collapsed) continue;
                // Uses up the pending space and sets it to 0, so the grid and compact branches set
                // theirs again after each call. It refers to this turn's section and space and
                // must not outlive the turn.
                auto add = [&](Row::Kind kind, std::vector<Bytes> macs) {
                    Row row{kind, section.key(), groupID, {}};
                    row.macs = std::move(macs);
                    row.spaceBefore = space;
                    space = 0;
                    rows.push_back(std::move(row));
                };
                // Reached only for a group without Macs while no filter is set, since
                // macsSections() drops empty groups when filtering.
                if (section.members.empty()) {
                    add(Row::Kind::emptyGroup, {});
                    continue;
                }
                switch (layout) {
                    case MacsLayout::table:
                        add(Row::Kind::tableHeader, {});
                        for (std::size_t index : section.members) add(Row::Kind::tableRow, {entries[index].id});
                        // The section has members here, so the last row added is a Mac row and not
                        // the table's header.
                        rows.back().last = true;
                        break;
                    case MacsLayout::grid:
                        // gridColumns() gives at least 1, so the step always advances. Seven Macs
                        // in 3 columns make rows of 3, 3 and 1.
                        for (std::size_t start = 0; start < section.members.size(); start += columns) {
                            std::vector<Bytes> line;
                            for (std::size_t index = start;
                                 index < std::min(section.members.size(), start + static_cast<std::size_t>(columns));
                                 ++index) {
                                line.push_back(entries[section.members[index]].id);
                            }
                            add(Row::Kind::cards, std::move(line));
                            space = 14;
                        }
                        break;
                    case MacsLayout::compact:
                        for (std::size_t index : section.members) {
                            add(Row::Kind::compact, {entries[index].id});
                            space = 8;
                        }
                        break;
                }
            }
        }
    }
    // Lists of different length count as unequal. Sorting a table anew keeps each row's shape and
    // lands in the first branch, while folding a section or changing the layout resets the model.
    if (std::equal(rows.begin(), rows.end(), rows_.begin(), rows_.end(),
                   [](const Row& a, const Row& b) { return a.sameShape(b); })) {
        // Uptimes and "Seen …" texts follow the clock: every row redraws
        // after a while, as each did on any reading before.
        const Date now = console_ ? console_->clock().now() : Date{};
        // The absolute value also catches a clock that was set back, which would otherwise hold
        // the texts until it caught up.
        if (!textsShownAt_ || !(std::abs(now.since(*textsShownAt_)) < textsLifetime)) allChanged_ = true;
        if (allChanged_) textsShownAt_ = now;
        const std::vector<Row> before = std::exchange(rows_, std::move(rows));
        // A row told to redraw re-reads all it shows: tell only the rows that
        // show other Macs or figures. A Mac that published updates its own
        // object below.
        const int count = static_cast<int>(rows_.size());
        int first = -1;
        // Joins neighbouring changed rows into one signal. The extra turn at row == count closes a
        // run that reaches the end: with 4 rows of which 1 to 3 changed, row 4 emits the range 1
        // to 3.
        for (int row = 0; row <= count; ++row) {
            const bool changed = row < count && (allChanged_ || !rows_[static_cast<std::size_t>(row)].sameContent(
                                                                    before[static_cast<std::size_t>(row)]));
            if (changed && first < 0) first = row;
            if (!changed && first >= 0) {
                emit dataChanged(index(first), index(row - 1));
                first = -1;
            }
        }
    } else {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    // Runs after the rows were told and before the flags are cleared, because it reads allChanged_
    // and published_ to choose which objects to update.
    updateMacs();
    published_.clear();
    allChanged_ = false;
    const bool changed = subtitle != subtitle_ || content != content_;
    subtitle_ = subtitle;
    content_ = content;
    if (changed) emit listChanged();
}

void MacsListModel::updateMacs() {
    // Erasing invalidates the iterator, so the loop steps by hand: erase() returns the next entry
    // and the kept ones advance at the end.
    for (auto it = macs_.begin(); it != macs_.end();) {
        const MacSession* session = sessionOf(it->first);
        if (!session) {
            // A delegate may still hold it until the rows are made anew.
            it->second.release()->deleteLater();
            it = macs_.erase(it);
            continue;
        }
        if (allChanged_ || published_.contains(it->first)) it->second->update(macValues(*session));
        ++it;
    }
}

int MacsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// The one lookup that copes with a missing console: it gives null for that as well as for an
// unknown Mac.
MacSession* MacsListModel::sessionOf(const Bytes& id) const {
    if (!console_) return nullptr;
    const auto found = console_->sessions().find(id);
    return found == console_->sessions().end() ? nullptr : found->second;
}

// Needs a console, which it reads without a check. Both callers got the session from sessionOf(),
// which finds none without one.
MacsListMac::Values MacsListModel::macValues(const MacSession& session) const {
    const Date now = console_->clock().now();
    const bool online = session.status().isOnline();
    // The group is left out because only the cpu, memory and disk figures are taken from the
    // subject.
    const FleetQuery::Subject subject = session.querySubject(std::nullopt);
    const auto& vitals = session.vitals();
    const std::optional<NetworkThroughput> network = vitals ? vitals->network : std::nullopt;
    std::optional<Date> bootTime;
    if (session.capabilities()) bootTime = session.capabilities()->device.bootTime;
    // The session's own time wins; the one kept with the Mac fills in when the session has none.
    const std::optional<Date> lastSeen = session.lastSeen() ? session.lastSeen() : session.mac().lastConnected;
    // Designated initializers must follow the order of the fields in Values, so a new field goes
    // at the same place in both.
    return MacsListMac::Values{
        .name = qs(session.mac().name()),
        .subtitle = qs(session.subtitle(now)),
        .statusLine = qs(macStatusLine(online, bootTime, lastSeen, now)),
        .status = qs(statusKindName(session.status().kind)),
        .reason = qs(session.status().reason.value_or(std::string())),
        .route = session.route() ? qs(rawValue(*session.route())) : QString(),
        .online = online,
        .cpu = optionalNumber(subject.cpu),
        .cpuTrail = numbers(session.cpuTrail()),
        .memory = optionalNumber(subject.memory),
        .memoryTrail = numbers(session.memoryTrail()),
        .disk = optionalNumber(subject.disk),
        .download = qs(rateText(online, network ? std::optional(network->inBytesPerSecond()) : std::nullopt)),
        .upload = qs(rateText(online, network ? std::optional(network->outBytesPerSecond()) : std::nullopt)),
    };
}

// Called from data(), hence const with a mutable macs_. An object is made with current figures on
// the first read and reused afterwards, so bindings keep their object across refreshes.
MacsListMac* MacsListModel::macObject(const Bytes& id) const {
    if (const auto found = macs_.find(id); found != macs_.end()) return found->second.get();
    const MacSession* session = sessionOf(id);
    if (!session) return nullptr;
    // The ID goes to QML as base64 text, the form openMac() decodes again.
    auto mac = std::make_unique<MacsListMac>(qs(base64::encode(id)), macValues(*session));
    // The list owns it, not the delegate that first reads it.
    QQmlEngine::setObjectOwnership(mac.get(), QQmlEngine::CppOwnership);
    return macs_.emplace(id, std::move(mac)).first->second.get();
}

QVariant MacsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case KindRole: {
            // Indexed by the value of Row::Kind, so the names must keep that enum's order and
            // number.
            static constexpr const char* kinds[] = {"section", "tableHeader", "tableRow", "cards", "compact", "emptyGroup"};
            return QString::fromLatin1(kinds[static_cast<int>(row.kind)]);
        }
        case SectionKeyRole: return qs(row.sectionKey);
        case GroupIDRole: return qs(row.groupID);
        case TitleRole: return qs(row.title);
        case CountRole: return qs(sectionCountText(row.online, row.total));
        case AlertsRole: return row.alerts;
        case CollapsedRole: return row.collapsed;
        case MacRole: {
            // For a row of cards this is just the first Mac; MacsRole gives them all. Headers and
            // empty groups have none and yield undefined.
            MacsListMac* mac = row.macs.empty() ? nullptr : macObject(row.macs.front());
            return mac ? QVariant::fromValue<QObject*>(mac) : QVariant();
        }
        case MacsRole: {
            QVariantList macs;
            for (const Bytes& id : row.macs) {
                // A Mac whose session is gone is left out, so the list can be shorter than the
                // row's IDs.
                if (MacsListMac* mac = macObject(id)) macs.push_back(QVariant::fromValue<QObject*>(mac));
            }
            return macs;
        }
        case LastRole: return row.last;
        case SpaceBeforeRole: return row.spaceBefore;
    }
    return {};
}

QHash<int, QByteArray> MacsListModel::roleNames() const {
    return {{KindRole, "kind"},       {SectionKeyRole, "sectionKey"}, {GroupIDRole, "groupID"},
            {TitleRole, "title"},     {CountRole, "count"},           {AlertsRole, "alerts"},
            {CollapsedRole, "collapsed"}, {MacRole, "mac"},           {MacsRole, "macs"},
            {LastRole, "last"},             {SpaceBeforeRole, "spaceBefore"}};
}

void MacsListModel::clickHeader(const QString& key) {
    const auto clicked = fromRawValue<MacsSortKey>(key.toStdString());
    if (!clicked) return;
    // clickedSort() takes both current values by copy before the tie writes them back. The refresh
    // then runs at once, and rows that now show another Mac are told through sameContent().
    std::tie(sort_, ascending_) = clickedSort(sort_, ascending_, *clicked);
    emit sortChanged();
    refresh();
}

void MacsListModel::toggleSection(const QString& key) {
    // Nothing is refreshed here: store() leads to changedAll(), through the change signal of the
    // Preferences or directly.
    store(collapsedKey, qs(toggledFoldedGroups(stored(collapsedKey).toStdString(), key.toStdString())));
}

void MacsListModel::openMac(const QString& macID) {
    if (!console_) return;
    const auto id = base64::decode(macID.toStdString());
    // Text that is not base64 is ignored and the console stays where it is.
    if (!id) return;
    console_->setRoute(Route::mac(*id));
    console_->setDetailTab(DetailTab::dashboard);
}

void MacsListModel::newGroup() {
    if (console_) console_->setGroupEditor(GroupEditor{Uuid::random(), GroupEditor::Create{}});
}

void MacsListModel::addMac() {
    if (console_) console_->setShowingAddMac(true);
}

QString MacsListModel::headerTitle(const QString& key) const {
    static const std::map<QString, QString> titles{
        {QStringLiteral("name"), QStringLiteral("MAC")},       {QStringLiteral("cpu"), QStringLiteral("CPU")},
        {QStringLiteral("memory"), QStringLiteral("MEMORY")}, {QStringLiteral("disk"), QStringLiteral("DISK")},
        {QStringLiteral("network"), QStringLiteral("NETWORK")}, {QStringLiteral("status"), QStringLiteral("STATUS")}};
    const auto found = titles.find(key);
    return found == titles.end() ? QString() : found->second;
}

QString MacsListModel::headerArrow(const QString& key) const {
    // Only the sorting column has an arrow; the others get an empty string.
    if (key != sortKey()) return {};
    return ascending_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
}

ConsoleModel* MacsListModel::console() const { return console_; }

QString MacsListModel::groupMenuHelp() const { return qs(GroupTexts::menuHelp()); }

}  // namespace vintrel
