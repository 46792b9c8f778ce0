/*
 * Presents the settings page's state to the view and passes the user's choices on. Appearance is
 * read from the shared Theme, the refresh rate and SSH terminal from Preferences, and the alert
 * rules, paired Macs and identity from ConsoleModel. Getters read those sources on each call, so
 * the change signals matter: they say when to read again. setConsole and setPreferences attach the
 * sources and may come in either order; until then getters give defaults or placeholders and
 * writes do nothing. The only state kept here besides the two pointers is choosingCustom_ and
 * copied_.
 */
#include "SettingsModel.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QSysInfo>

#include <cmath>

#include "Platform/Desktop/DesktopLauncher.h"
#include "Platform/Desktop/SSHTerminal.h"
#include "Platform/Preferences/Preferences.h"
#include "SettingsRules.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/App/Sessions/SessionSchedule.h"
#include "VintrelRemote/Views/Theme/Theme.h"

namespace vintrel {

namespace {

// Passes the length along because a string_view need not end in a null character.
QString qText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Makes one map per choice, in array order, so a chip's position is the index that chooseChip
// expects back. The array, the chosen value and the title function must share one value type.
template <class Value, std::size_t count>
QVariantList chipsOf(const std::array<Value, count>& values, Value chosen, std::string (*title)(Value)) {
    QVariantList chips;
    for (const Value value : values) {
        // Exact equality: a value from a file or a sync that is not in the
        // list selects no chip.
        chips.push_back(QVariantMap{{QStringLiteral("title"), QString::fromStdString(title(value))},
                                    {QStringLiteral("selected"), value == chosen}});
    }
    return chips;
}

// An index outside the array leaves the field as it was. The sign is tested first, since -1 cast
// to std::size_t would be a huge number.
template <class Value, std::size_t count>
void choose(const std::array<Value, count>& values, int index, Value& field) {
    if (index >= 0 && static_cast<std::size_t>(index) < count) field = values[static_cast<std::size_t>(index)];
}

}  // namespace

SettingsModel::SettingsModel(QObject* parent) : QObject(parent) {
    Theme* theme = Theme::shared();
    // Theme's two signals both end in appearanceChanged, because the tiles for the mode and for
    // the colour theme are read again on that one signal.
    connect(theme, &Theme::paletteChanged, this, &SettingsModel::appearanceChanged);
    connect(theme, &Theme::appearanceChanged, this, &SettingsModel::appearanceChanged);
}

void SettingsModel::setConsole(ConsoleModel* console) {
    if (console_ == console) return;
    // Drops all connections from the old console to this object; otherwise its later changes would
    // still be announced here.
    if (console_) disconnect(console_, nullptr, this, nullptr);
    console_ = console;
    if (console_) {
        connect(console_, &ConsoleModel::rulesChanged, this, &SettingsModel::rulesChanged);
        connect(console_, &ConsoleModel::pairedChanged, this, &SettingsModel::pairedChanged);
    }
    // The new source may hold different rules and Macs, so everything read from it is announced at
    // once, also when the console was set to null.
    emit consoleChanged();
    emit rulesChanged();
    emit pairedChanged();
}

void SettingsModel::setPreferences(Preferences* preferences) {
    if (preferences_ == preferences) return;
    if (preferences_) disconnect(preferences_, nullptr, this, nullptr);
    preferences_ = preferences;
    if (preferences_) {
        // Preferences has one signal for all keys, so the key decides which setting is announced.
        // Giving this as the context object lets the disconnect above remove the lambda too.
        connect(preferences_, &Preferences::changed, this, [this](const QString& key) {
            if (key == qText(RefreshRate::preferenceKey)) emit refreshChanged();
            if (key == qText(sshTerminalPreferenceKey)) emit sshChanged();
        });
    }
    // Another store may hold other values without any changed signal, so both settings are
    // announced here.
    emit preferencesChanged();
    emit refreshChanged();
    emit sshChanged();
}

// ---- Appearance

QVariantList SettingsModel::appearanceTiles() const {
    // Each row holds the stored value, the title and the symbol. The first column is compared with
    // Theme's appearance, so it must match those names exactly.
    static const char* const modes[][3] = {{"system", "System", "circle.lefthalf.filled"},
                                           {"light", "Light", "sun.max.fill"},
                                           {"dark", "Dark", "moon.fill"}};
    const QString current = Theme::shared()->appearance();
    QVariantList tiles;
    for (const auto& mode : modes) {
        const bool selected = current == QLatin1String(mode[0]);
        // The chosen tile swaps its own symbol for a checkmark.
        tiles.push_back(QVariantMap{{QStringLiteral("value"), QLatin1String(mode[0])},
                                    {QStringLiteral("title"), QLatin1String(mode[1])},
                                    {QStringLiteral("symbol"), selected ? QStringLiteral("checkmark.circle.fill") : QLatin1String(mode[2])},
                                    {QStringLiteral("selected"), selected}});
    }
    return tiles;
}

QVariantList SettingsModel::themeTiles() const {
    // Matched to colorThemeNames by position: both need the same order, and each name needs a row
    // here. The suffix has its own column so that the title shows " (default)" while the
    // accessible name leaves it out.
    static const char* const texts[][3] = {{"Vintrel", " (default)", "Lime, as on the website"},
                                           {"Classic", "", "The original console"},
                                           {"Ocean", "", "Teal and blue"},
                                           {"Violet", "", "Violet and pink"}};
    const QString current = Theme::shared()->colorTheme();
    QVariantList tiles;
    for (std::size_t index = 0; index < colorThemeNames.size(); ++index) {
        const std::string_view name = colorThemeNames[index];
        const ColorThemeSpec& spec = colorThemeSpec(name);
        // The halves are drawn in the theme's own fixed colours, whatever
        // the theme and appearance in use.
        auto half = [&spec](bool dark) {
            // Called twice per tile, with false for the light half and true for the dark one.
            return QVariantMap{{QStringLiteral("background"), Theme::fixed(spec.background, dark)},
                               {QStringLiteral("accent"), Theme::fixed(spec.accent, dark)},
                               {QStringLiteral("violet"), Theme::fixed(spec.violet, dark)},
                               {QStringLiteral("teal"), Theme::fixed(spec.teal, dark)},
                               {QStringLiteral("accentEnd"), Theme::fixed(spec.accentEnd, dark)},
                               {QStringLiteral("track"), Theme::fixed(spec.track, dark)}};
        };
        const QString title = QLatin1String(texts[index][0]);
        tiles.push_back(QVariantMap{{QStringLiteral("value"), qText(name)},
                                    {QStringLiteral("title"), title + QLatin1String(texts[index][1])},
                                    {QStringLiteral("accessibleName"), title + QStringLiteral(" color theme")},
                                    {QStringLiteral("description"), QLatin1String(texts[index][2])},
                                    {QStringLiteral("selected"), current == qText(name)},
                                    {QStringLiteral("light"), half(false)},
                                    {QStringLiteral("dark"), half(true)}});
    }
    return tiles;
}

// ---- Live data

double SettingsModel::currentRate() const {
    // Without preferences, or without a stored number, nullopt goes to RefreshRate::interval,
    // which settles the rate. The other refresh getters build on this one.
    return RefreshRate::interval(preferences_ ? preferences_->number(qText(RefreshRate::preferenceKey)) : std::nullopt);
}

QStringList SettingsModel::refreshEntries() const {
    QStringList entries;
    for (const double preset : RefreshRate::presets) {
        entries << QString::fromStdString(SettingsRules::refreshTitle(preset)) + (preset == 1 ? QStringLiteral(" (default)") : QString());
    }
    // Custom comes last, so its index equals the number of presets; refreshIndex and chooseRefresh
    // rely on that.
    entries << QStringLiteral("Custom…");
    return entries;
}

int SettingsModel::refreshIndex() const {
    // The flag is needed because the stored rate may still be a preset right after the user picks
    // Custom; without it the selection would jump back to that preset.
    if (choosingCustom_) return static_cast<int>(RefreshRate::presets.size());
    return SettingsRules::presetIndex(currentRate()).value_or(static_cast<int>(RefreshRate::presets.size()));
}

// True while the user is choosing a custom rate, and also when the stored rate matches no preset,
// as after a restart with a custom value.
bool SettingsModel::showsCustom() const { return choosingCustom_ || !SettingsRules::presetIndex(currentRate()); }

// The cast cuts off any fraction, so a rate of 2.5 would show as 2.
int SettingsModel::refreshRate() const { return static_cast<int>(currentRate()); }

void SettingsModel::chooseRefresh(int index) {
    // One past the last preset is allowed, since that is the Custom entry.
    if (index < 0 || index > static_cast<int>(RefreshRate::presets.size())) return;
    if (index == static_cast<int>(RefreshRate::presets.size())) {
        // Only the choice is remembered; the stored rate stays until a number is typed or stepped.
        choosingCustom_ = true;
        emit refreshChanged();
        return;
    }
    // Cleared before storing, so that a refreshChanged sent during the store already finds the
    // preset selected.
    choosingCustom_ = false;
    storeRate(RefreshRate::presets[static_cast<std::size_t>(index)]);
    emit refreshChanged();
}

void SettingsModel::typeRefresh(const QString& text) {
    // Text that is no number stores nothing. A number passes through RefreshRate::interval first,
    // so the stored rate may differ from the typed one. The custom choice stays on even if the
    // result equals a preset.
    if (const auto typed = SettingsRules::typedRate(text.toStdString())) storeRate(RefreshRate::interval(*typed));
    // The field shows the stored rate again, also after text that was no number.
    emit refreshChanged();
}

// Sends no signal of its own; refreshChanged comes from the Preferences handler set up in
// setPreferences.
void SettingsModel::stepRefresh(double value) { storeRate(RefreshRate::interval(value)); }

// Without preferences the value is dropped, and the getters go on reporting the rate they had.
void SettingsModel::storeRate(double value) {
    if (preferences_) preferences_->setValue(qText(RefreshRate::preferenceKey), value);
}

// ---- Alerts

QVariantMap SettingsModel::rules() const {
    // Without a console the default rules are shown, which agrees with rulesAreDefault answering
    // true.
    const AlertRules rules = console_ ? console_->rules() : AlertRules::defaultRules;
    return {{QStringLiteral("cpuEnabled"), rules.cpuEnabled},
            {QStringLiteral("memoryEnabled"), rules.memoryEnabled},
            {QStringLiteral("diskEnabled"), rules.diskEnabled},
            {QStringLiteral("offlineEnabled"), rules.offlineEnabled},
            {QStringLiteral("notify"), rules.notify},
            {QStringLiteral("cpuThreshold"), chipsOf(SettingsRules::cpuThresholds, rules.cpuThreshold, &SettingsRules::percentChip)},
            {QStringLiteral("cpuMinutes"), chipsOf(SettingsRules::cpuMinuteChoices, rules.cpuMinutes, &SettingsRules::minutesChip)},
            {QStringLiteral("diskThreshold"), chipsOf(SettingsRules::diskThresholds, rules.diskThreshold, &SettingsRules::percentChip)},
            {QStringLiteral("offlineMinutes"),
             chipsOf(SettingsRules::offlineMinuteChoices, rules.offlineMinutes, &SettingsRules::minutesChip)}};
}

bool SettingsModel::rulesAreDefault() const { return !console_ || console_->rules() == AlertRules::defaultRules; }

// Copies the current rules, changes one field and writes the whole set back, so the other fields
// keep their values. An unknown field name returns before anything is written.
void SettingsModel::setSwitch(const QString& field, bool on) {
    if (!console_) return;
    AlertRules rules = console_->rules();
    if (field == QLatin1String("cpuEnabled")) rules.cpuEnabled = on;
    else if (field == QLatin1String("memoryEnabled")) rules.memoryEnabled = on;
    else if (field == QLatin1String("diskEnabled")) rules.diskEnabled = on;
    else if (field == QLatin1String("offlineEnabled")) rules.offlineEnabled = on;
    else if (field == QLatin1String("notify")) rules.notify = on;
    else return;
    writeRules(rules);
}

// Maps a chip's position back to its value, using the same arrays as rules(). An index out of
// range, such as -1, changes no field, yet the rules are still written.
void SettingsModel::chooseChip(const QString& field, int index) {
    if (!console_) return;
    AlertRules rules = console_->rules();
    if (field == QLatin1String("cpuThreshold")) choose(SettingsRules::cpuThresholds, index, rules.cpuThreshold);
    else if (field == QLatin1String("cpuMinutes")) choose(SettingsRules::cpuMinuteChoices, index, rules.cpuMinutes);
    else if (field == QLatin1String("diskThreshold")) choose(SettingsRules::diskThresholds, index, rules.diskThreshold);
    else if (field == QLatin1String("offlineMinutes")) choose(SettingsRules::offlineMinuteChoices, index, rules.offlineMinutes);
    else return;
    writeRules(rules);
}

// Replaces the whole set, so the notify switch returns to its default along with the thresholds
// and durations.
void SettingsModel::restoreDefaults() { writeRules(AlertRules::defaultRules); }

// Every write goes to the console, also one that changes nothing: the
// console saves and re-evaluates, and schedules a sync only for a change.
void SettingsModel::writeRules(const AlertRules& rules) {
    if (console_) console_->setRules(rules);
}

// ---- Data

int SettingsModel::pairedCount() const { return console_ ? static_cast<int>(console_->paired().macs().size()) : 0; }

QString SettingsModel::folderText() const {
    if (!console_) return {};
    return QString::fromStdString(SettingsRules::folderText(console_->folder(), QDir::homePath().toStdString()));
}

void SettingsModel::clearAllHistory() {
    if (console_) console_->clearAllHistory();
}

// The folder is made first because the file manager can open only one that exists. mkpath also
// creates missing parents and accepts a folder that is already there.
void SettingsModel::showDataFolder() {
    if (!console_) return;
    const QString folder = QString::fromStdString(console_->folder());
    // A failure to make it shows in the file manager's own answer.
    QDir().mkpath(folder);
    DesktopLauncher::shared().showFolder(folder);
}

// ---- This console

QString SettingsModel::consoleName() const {
    // Qt returns an empty string when it cannot determine the host name; that becomes nullopt, so
    // consoleName can tell a missing name from a real one.
    const QString host = QSysInfo::machineHostName();
    return QString::fromStdString(
        SettingsRules::consoleName(host.isEmpty() ? std::nullopt : std::optional<std::string>(host.toStdString())));
}

// A dash stands in until there is a console with an identity.
QString SettingsModel::fingerprint() const {
    if (!console_ || !console_->identity()) return QStringLiteral("—");
    return QString::fromStdString(console_->identity()->publicIdentity().fingerprint());
}

void SettingsModel::copyFingerprint() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(fingerprint());
    }
    // The signal goes out only when the flag turns from false to true; a further copy fills the
    // clipboard again without announcing it.
    if (!copied_) {
        copied_ = true;
        emit copiedChanged();
    }
}

// Asked of the class and not of console_, so it works before a console is set.
QString SettingsModel::version() const { return QString::fromStdString(ConsoleModel::appVersion()); }

QVariantMap SettingsModel::texts() const {
    return {{QStringLiteral("dataTitle"), qText(SettingsRules::dataSectionTitle)},
            {QStringLiteral("previewBuilds"), qText(SettingsRules::previewBuildsSubtitle)}};
}

// ---- SSH

QStringList SettingsModel::sshTitles() const {
    // The titles follow the order of allSSHTerminals, the list that sshIndex and chooseSSH count
    // in, so an index means the same terminal in all three.
    QStringList titles;
    for (const SSHTerminal terminal : allSSHTerminals()) titles << qText(title(terminal));
    return titles;
}

int SettingsModel::sshIndex() const {
    // A missing store or value goes in as nullopt, and sshTerminalPreference decides which
    // terminal that means.
    const SSHTerminal chosen =
        sshTerminalPreference(preferences_ ? preferences_->text(qText(sshTerminalPreferenceKey)) : std::nullopt);
    const auto& all = allSSHTerminals();
    // The distance from the start is the index; a terminal missing from the list would give the
    // list's length.
    return static_cast<int>(std::find(all.begin(), all.end(), chosen) - all.begin());
}

void SettingsModel::chooseSSH(int index) {
    const auto& all = allSSHTerminals();
    if (index < 0 || static_cast<std::size_t>(index) >= all.size() || !preferences_) return;
    // Stores the terminal's raw value and not its index, so reordering the list keeps the user's
    // choice. The sshChanged signal follows from the Preferences handler.
    preferences_->setValue(qText(sshTerminalPreferenceKey), qText(rawValue(all[static_cast<std::size_t>(index)])));
}

ConsoleModel* SettingsModel::console() const { return console_; }

Preferences* SettingsModel::preferences() const { return preferences_; }

}  // namespace vintrel
