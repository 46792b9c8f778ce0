/*
 * Keeps the palette's rows in step with the console and carries out the entry that is chosen.
 * Signals from the console and its sessions pass through rebuildSoon, which gathers them into one
 * delayed rebuild, while new text or a new console rebuilds at once. A rebuild asks paletteEntries
 * for the list, hands it to KeyedRows as rows and mirrors it in `entries_`, so one row number,
 * such as `highlighted_`, fits both. Running an entry first closes the palette and then performs
 * its action on the console.
 */
#include "VintrelRemote/Views/PaletteView/PaletteModel.h"

#include <QTimer>

#include "VintrelCore/Utilities/Base64.h"

namespace vintrel {

namespace {

// The keys must match the routes that paletteEntries puts into its screen entries; an unknown key
// gives none, and perform then leaves the route alone.
std::optional<Route::Kind> routeKind(std::string_view key) {
    static constexpr std::pair<std::string_view, Route::Kind> kinds[] = {
        {"overview", Route::Kind::overview}, {"macs", Route::Kind::macs},         {"alerts", Route::Kind::alerts},
        {"activity", Route::Kind::activity}, {"logs", Route::Kind::logs},         {"account", Route::Kind::account},
        {"settings", Route::Kind::settings},
    };
    for (const auto& [name, kind] : kinds) {
        if (name == key) return kind;
    }
    return std::nullopt;
}

// `session` may be null: the Mac is then still listed with its name, group and alerts, and keeps
// the default status, offline.
PaletteMac paletteMacOf(const PairedMac& paired, const MacSession* session, const MacGroups& groups,
                        const std::vector<FleetAlert>& alerts) {
    PaletteMac mac;
    mac.id = paired.id();
    mac.name = paired.name();
    mac.subject.name = mac.name;
    if (const auto group = groups.groupFor(mac.id)) mac.subject.group = group->name;
    for (const FleetAlert& alert : alerts) mac.subject.hasIssue = mac.subject.hasIssue || alert.macID == mac.id;
    if (!session) return mac;
    mac.status = session->status().kind;
    mac.subject.isOnline = session->status().isOnline();
    if (session->capabilities()) mac.modelIdentifier = session->capabilities()->device.modelIdentifier;
    if (const auto& vitals = session->vitals()) {
        if (vitals->cpu) mac.subject.cpu = vitals->cpu->total;
        if (vitals->memory) mac.subject.memory = vitals->memory->fraction;
        if (vitals->disk) mac.subject.disk = vitals->disk->usedFraction();
    }
    for (const PortInfo& port : session->ports()) {
        // A port reported without a state is kept; only a state known to be something other than
        // listening drops it.
        if (port.state && !port.state->isListen()) continue;
        // Clamped while still 64 bits wide, so the narrowing cannot wrap: 70000 becomes 65535.
        const int number = static_cast<int>(std::clamp<std::int64_t>(port.port, 0, 65535));
        // The number is stored twice: the subject's ports are there for the query to test, while
        // `listening` also has the process name that paletteMacDetail shows.
        mac.subject.ports.push_back(number);
        mac.listening.push_back({number, port.processName});
    }
    return mac;
}

}  // namespace

// Builds a new snapshot on each call, in paired order, which is also the order of the Mac entries.
PaletteInput paletteInput(ConsoleModel& console) {
    PaletteInput input;
    input.groups = console.groups();
    input.route = console.route();
    for (const PairedMac& mac : console.paired().macs()) {
        const auto found = console.sessions().find(mac.id());
        input.macs.push_back(paletteMacOf(mac, found == console.sessions().end() ? nullptr : found->second,
                                          input.groups, console.alerts()));
    }
    return input;
}

PaletteModel::PaletteModel(QObject* parent) : KeyedRows(parent) {}

void PaletteModel::setConsole(ConsoleModel* console) {
    if (console_ == console) return;
    console_ = console;
    // Replaces the connections to the previous console and its sessions before the rows are built
    // from the new one.
    follow();
    emit consoleChanged();
    rebuild();
}

void PaletteModel::follow() {
    // Every old connection is dropped first, so following again never leaves a signal connected
    // twice, which would call its slot twice per change.
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    if (console_) {
        // Sessions come and go with the paired list: follow the ones there are then.
        for (auto signal : {&ConsoleModel::pairedChanged, &ConsoleModel::sessionsChanged}) {
            connections_.push_back(connect(console_, signal, this, [this] {
                follow();
                rebuildSoon();
            }));
        }
        // These change what the rows say but not which sessions there are, so the connections can
        // stay as they are.
        for (auto signal : {&ConsoleModel::groupsChanged, &ConsoleModel::routeChanged, &ConsoleModel::alertsChanged}) {
            connections_.push_back(connect(console_, signal, this, &PaletteModel::rebuildSoon));
        }
        for (const auto& [id, session] : console_->sessions()) {
            for (auto signal : {&MacSession::statusChanged, &MacSession::vitalsChanged, &MacSession::portsChanged,
                                &MacSession::capabilitiesChanged, &MacSession::macChanged}) {
                connections_.push_back(connect(session, signal, this, &PaletteModel::rebuildSoon));
            }
        }
    }
}

void PaletteModel::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    emit textChanged();
    // The order matters: rebuild carries the highlight along with its entry, and only then is it
    // put on the first result. The other way round, it would follow the old first entry to
    // wherever the new text moves it.
    rebuild();
    setHighlighted(0);
}

QString PaletteModel::emptyText() const { return tr("Nothing matches “%1”.").arg(text_); }

void PaletteModel::setHighlighted(int highlighted) {
    if (highlighted_ == highlighted) return;
    const int before = highlighted_;
    highlighted_ = highlighted;
    emit highlightedChanged();
    // Both the row that loses the highlight and the one that gains it must be redrawn. The old
    // number may lie past the end of a list that has since become shorter, hence the range check.
    for (const int row : {before, highlighted}) {
        if (row >= 0 && row < count()) emit dataChanged(index(row), index(row), {highlightedRole});
    }
}

void PaletteModel::move(int step) { setHighlighted(paletteStep(highlighted_, count(), step)); }

void PaletteModel::rebuildSoon() {
    // A thousand Macs report their vitals spread over every second: their
    // changes are gathered for a moment so the list is rebuilt a few times a
    // second, not once per Mac.
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    QTimer::singleShot(rebuildDelayMilliseconds, this, [this] {
        // A direct rebuild in the meantime clears the flag and has already taken in the changes,
        // so there is nothing left to do.
        if (rebuildQueued_) rebuild(true);
    });
}

void PaletteModel::rebuild(bool inPlace) {
    rebuildQueued_ = false;
    // The id has to be read before `entries_` is refilled, since the row number alone says nothing
    // about the new list.
    const bool highlightListed = highlighted_ >= 0 && highlighted_ < count();
    const std::string highlightedID = highlightListed ? entries_[static_cast<std::size_t>(highlighted_)].id : std::string();
    const auto entries = console_ ? paletteEntries(paletteInput(*console_), text_.toStdString())
                                  : std::vector<PaletteEntry>();
    std::vector<PaletteRowEntry> rows;
    rows.reserve(entries.size());
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const PaletteEntry& entry = entries[row];
        // A heading goes on the first row of each run of equal sections: two Macs and a group give
        // "MACS", none, "GROUPS". This relies on paletteEntries keeping each section's entries
        // together.
        const bool opensSection = row == 0 || entries[row - 1].section != entry.section;
        rows.push_back({QString::fromStdString(entry.id), entry,
                        opensSection ? QString::fromStdString(entry.section).toUpper() : QString(), row == 0});
    }
    if (inPlace) replace(std::move(rows));
    else reset(std::move(rows));
    entries_.clear();
    // Refilled from the model's own rows, since the local `rows` has been moved from; `this->`
    // reaches the method that the local hides.
    for (const PaletteRowEntry& row : this->rows()) entries_.push_back(row.entry);
    // The highlight stays on the entry it was on, wherever that now lies.
    const int before = highlighted_;
    // If the entry is gone, the number stays as it was and may now lie past the end, so whoever
    // uses it as an index must check it against count() first.
    if (highlightListed) {
        if (const auto found = paletteEntryToRun(entries_, highlightedID)) highlighted_ = static_cast<int>(*found);
    }
    if (highlighted_ != before) emit highlightedChanged();
    // The highlight is no part of the stored rows, so views are told to read that role again for
    // all of them.
    if (count() > 0) emit dataChanged(index(0), index(count() - 1), {highlightedRole});
    emit entriesChanged();
}

bool PaletteModel::runHighlighted() {
    if (highlighted_ < 0 || highlighted_ >= count() || !console_) return false;
    const std::string seen = entries_[static_cast<std::size_t>(highlighted_)].id;
    // The listed rows can lag behind the console by the rebuild delay, so the entry is looked up
    // in a list built now. If it is no longer there, say because a Mac stopped matching the
    // filter, nothing runs and the palette stays open.
    const auto fresh = paletteEntries(paletteInput(*console_), text_.toStdString());
    const auto found = paletteEntryToRun(fresh, seen);
    if (!found) return false;
    const PaletteEntry entry = fresh[*found];
    close();
    perform(entry);
    return true;
}

void PaletteModel::run(int row) {
    if (row < 0 || row >= count() || !console_) return;
    // Copied, because a reference into `entries_` would not outlast a rebuild.
    const PaletteEntry entry = entries_[static_cast<std::size_t>(row)];
    close();
    perform(entry);
}

void PaletteModel::close() {
    if (console_) console_->setShowingPalette(false);
}

void PaletteModel::perform(const PaletteEntry& entry) {
    if (!console_) return;
    ConsoleModel& console = *console_;
    const PaletteAction& action = entry.action;
    // Decoded ahead of the switch for every kind, but only the cases that act on a Mac look at it;
    // they do nothing if it fails to decode.
    const auto macID = base64::decode(action.macID);
    switch (action.kind) {
        case PaletteAction::Kind::openMac:
            if (!macID) return;
            console.setRoute(Route::mac(*macID));
            console.setDetailTab(DetailTab::dashboard);
            return;
        case PaletteAction::Kind::showGroup:
            // The group is looked up again by its id, so the filter gets its present name, as in
            // group:"Home", and a group that no longer exists changes nothing.
            if (const auto group = console.groups().group(action.argument)) {
                console.setMacsFilter("group:\"" + group->name + "\"");
                console.setRoute(Route::of(Route::Kind::macs));
            }
            return;
        case PaletteAction::Kind::go:
            if (const auto kind = routeKind(action.argument)) console.setRoute(Route::of(*kind));
            return;
        case PaletteAction::Kind::openVesk:
            if (!macID) return;
            console.setRoute(Route::mac(*macID));
            console.setDetailTab(DetailTab::vesks);
            if (const auto kind = fromRawValue<VeskKind>(action.argument)) console.setVesk(*kind);
            return;
        case PaletteAction::Kind::openTab:
            if (!macID) return;
            console.setRoute(Route::mac(*macID));
            if (const auto tab = fromRawValue<DetailTab>(action.argument)) console.setDetailTab(*tab);
            return;
        case PaletteAction::Kind::ssh:
            // The random id makes each request distinct, even two in a row for the same Mac.
            if (macID) console.setSSHRequest(SSHRequest{Uuid::random(), *macID});
            return;
        case PaletteAction::Kind::command: break;
    }
    // These literals must equal the titles in the `commands` table of PaletteEntries.cpp, down to
    // the "…" character; a title without a branch here does nothing.
    if (action.argument == "Add a Mac…") console.setShowingAddMac(true);
    else if (action.argument == "New Group…") console.setGroupEditor(GroupEditor{Uuid::random(), GroupEditor::Create{}});
    else if (action.argument == "Report an issue…") console.setShowingReportIssue(true);
    else if (action.argument == "Account…") console.setRoute(Route::of(Route::Kind::account));
    else if (action.argument == "Settings…") console.setRoute(Route::of(Route::Kind::settings));
}

QVariant PaletteModel::data(const QModelIndex& index, int role) const {
    const PaletteRowEntry* row = rowAt(index);
    if (!row) return {};
    const PaletteEntry& entry = row->entry;
    switch (role) {
        case entryIDRole: return row->key;
        case iconRole: return QString::fromStdString(entry.icon);
        case titleRole: return QString::fromStdString(entry.title);
        case detailRole: return QString::fromStdString(entry.detail);
        case headingRole: return row->heading;
        case firstHeadingRole: return row->first;
        // Compared at the time of reading, so a change of `highlighted_` shows only after
        // dataChanged for the rows concerned.
        case highlightedRole: return index.row() == highlighted_;
        default: return {};
    }
}

QHash<int, QByteArray> PaletteModel::roleNames() const {
    return {{entryIDRole, "entryID"}, {iconRole, "icon"},       {titleRole, "title"},           {detailRole, "detail"},
            {headingRole, "heading"}, {firstHeadingRole, "firstHeading"}, {highlightedRole, "highlighted"}};
}

}  // namespace vintrel
