/*
 * Drives the settings page's model against a real console and an INI preferences file, both inside
 * a temporary folder. Refresh rate and SSH choice go from the model to the preferences, while
 * alert rules and history clearing go to the console. The tests therefore act through the model
 * and then look at the store behind it, or write to the store and read the model back. Pure text
 * rules and the shortcut table are checked without the fixture.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "Platform/Preferences/Preferences.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"
#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/RootView/ShortcutTable.h"
#include "VintrelRemote/Views/SettingsView/SettingsModel.h"
#include "VintrelRemote/Views/SettingsView/SettingsRules.h"

namespace vintrel {
namespace {

// A console over `macCount` paired Macs in a folder of its own, with the
// settings page's model on it and a preferences file beside it.
struct SettingsFixture {
    // Members are destroyed in reverse order, so this order matters. The model goes first, then
    // the preferences and the console it points to, then the log and clock whose addresses the
    // console was given, and last the folder with the files.
    QTemporaryDir folder;
    // A fixed start time keeps recorded samples independent of the machine's clock.
    VirtualClock clock{Date{800'000'000}};
    ConsoleLog log{clock, nullptr};
    std::unique_ptr<ConsoleModel> console;
    std::unique_ptr<Preferences> preferences;
    SettingsModel settings;
    // Goes up once per onSettingsChanged call, which is how the tests see that the console asked
    // for a sync.
    int syncsAsked = 0;

    // The order of steps counts: the Macs are applied before onSettingsChanged is connected, so
    // whatever the setup triggers is not in syncsAsked. The callback captures this, so a fixture
    // has to stay where it was built.
    explicit SettingsFixture(int macCount = 0) {
        ConsoleEnvironment environment;
        environment.folder = folder.path().toStdString();
        environment.clock = &clock;
        environment.log = &log;
        console = std::make_unique<ConsoleModel>(std::move(environment));
        // Starting from the console's own snapshot leaves its other fields as they are; just the
        // Macs are added.
        ConsoleSyncSnapshot snapshot = console->syncSnapshot();
        for (int index = 0; index < macCount; ++index) {
            PairedMac mac;
            // The key is one byte repeated 32 times, 1 for the first Mac and 2 for the second,
            // which keeps the identities distinct. The byte wraps, so past 256 Macs keys would
            // repeat.
            mac.identity.signingKey = Bytes(32, static_cast<std::uint8_t>(index + 1));
            mac.identity.name = "Mac " + std::to_string(index + 1);
            mac.serviceName = mac.identity.name;
            snapshot.macs.push_back(mac);
        }
        console->applySynced(snapshot);
        console->onSettingsChanged = [this] { ++syncsAsked; };
        preferences = std::make_unique<Preferences>(folder.filePath(QStringLiteral("settings.ini")));
        settings.setConsole(console.get());
        settings.setPreferences(preferences.get());
    }

    // Writes behind the model's back, so a test can plant values the page itself would not store,
    // such as -4.0 or 500.0.
    void store(const QVariant& interval) { preferences->setValue(QStringLiteral("refreshInterval"), interval); }
    QVariant stored() const { return preferences->value(QStringLiteral("refreshInterval")); }
    // Reads the chips the way the page does, as a list of maps under the field's name. An unknown
    // field gives an empty list, so a misspelt name looks the same as no chip selected.
    QStringList selectedChips(const QString& field) const {
        QStringList titles;
        for (const QVariant& chip : settings.rules().value(field).toList()) {
            if (chip.toMap().value(QStringLiteral("selected")).toBool()) titles << chip.toMap().value(QStringLiteral("title")).toString();
        }
        return titles;
    }
};

// The last menu entry, after the six presets at 0 to 5.
constexpr int customEntry = 6;

TEST(SettingsRefresh, MenuShowsTheStoredRate) {
    struct Case {
        QVariant stored;
        int index;
        bool custom;
        int rate;
    };
    // A missing, zero or negative value falls back to one second. Others are rounded before the
    // presets are searched: 2.4 becomes 2, which is preset 1, but 2.5 becomes 3, which no preset
    // has, so Custom is shown. 500 is held to the upper limit of 300.
    const Case cases[] = {
        {QVariant(), 0, false, 1},   {0.0, 0, false, 1},       {-4.0, 0, false, 1},
        {2.4, 1, false, 2},          {2.5, customEntry, true, 3}, {60.0, 5, false, 60},
        {500.0, customEntry, true, 300},
    };
    for (const Case& item : cases) {
        // A new fixture for each case keeps one stored value from leaking into the next.
        SettingsFixture fixture;
        fixture.store(item.stored);
        SCOPED_TRACE(item.stored.toString().toStdString());
        EXPECT_EQ(fixture.settings.refreshIndex(), item.index);
        EXPECT_EQ(fixture.settings.showsCustom(), item.custom);
        EXPECT_EQ(fixture.settings.refreshRate(), item.rate);
        // Reading never rewrites what is stored.
        EXPECT_EQ(fixture.stored(), item.stored);
    }
    EXPECT_EQ(SettingsFixture().settings.refreshEntries(),
              (QStringList{"Every second (default)", "Every 2 seconds", "Every 5 seconds", "Every 10 seconds",
                           "Every 30 seconds", "Every minute", "Custom…"}));
}

TEST(SettingsRefresh, TypedAndSteppedRatesAreStoredInRange) {
    struct Case {
        QString typed;
        QVariant stored;
    };
    // Typed numbers are rounded to whole seconds and held to 1 to 300, so "2.5" is stored as 3 and
    // "-3" as 1. Text that is no number, the empty text included, leaves the stored 5 untouched.
    const Case cases[] = {{"0", 1.0}, {"1000", 300.0}, {"7", 7.0}, {"2.5", 3.0}, {"-3", 1.0}, {"not a number", 5.0}, {"", 5.0}};
    for (const Case& item : cases) {
        SettingsFixture fixture;
        fixture.store(5.0);
        fixture.settings.typeRefresh(item.typed);
        EXPECT_EQ(fixture.stored(), item.stored) << item.typed.toStdString();
    }
    SettingsFixture fixture;
    // The argument is the new rate, not a difference: 301 is cut to 300, and the following 0 gives
    // 1, where a step of zero would have left 300.
    fixture.settings.stepRefresh(301);
    EXPECT_EQ(fixture.stored(), 300.0);
    fixture.settings.stepRefresh(0);
    EXPECT_EQ(fixture.stored(), 1.0);
}

TEST(SettingsRefresh, CustomWithAPresetKeepsTheRateUntilAPresetIsChosen) {
    SettingsFixture fixture;
    fixture.store(5.0);
    // Choosing Custom is remembered in the model and writes nothing. The rate of 5 still matches
    // preset 2, yet the index stays on Custom so that the field remains open for typing.
    fixture.settings.chooseRefresh(customEntry);
    EXPECT_EQ(fixture.stored(), 5.0);
    EXPECT_TRUE(fixture.settings.showsCustom());
    EXPECT_EQ(fixture.settings.refreshIndex(), customEntry);
    EXPECT_EQ(fixture.settings.refreshRate(), 5);

    // A new page over the same preference forgets the custom request.
    SettingsModel reopened;
    // The refresh part works from the preferences alone; this model has no console.
    reopened.setPreferences(fixture.preferences.get());
    EXPECT_FALSE(reopened.showsCustom());
    EXPECT_EQ(reopened.refreshIndex(), 2);

    // Picking a preset both stores its rate, 60 seconds for entry 5, and drops the request for
    // Custom.
    fixture.settings.chooseRefresh(5);
    EXPECT_EQ(fixture.stored(), 60.0);
    EXPECT_FALSE(fixture.settings.showsCustom());
}

TEST(SettingsRules, ChipTextsAndNames) {
    EXPECT_EQ(SettingsRules::percentChip(0.95), "95%");
    EXPECT_EQ(SettingsRules::percentChip(0.85), "85%");
    // A negative fraction is shown as zero.
    EXPECT_EQ(SettingsRules::percentChip(-0.2), "0%");
    EXPECT_EQ(SettingsRules::minutesChip(15), "15 min");
    // An absent name and an empty one both fall back to the application's name.
    EXPECT_EQ(SettingsRules::consoleName(std::nullopt), "Vintrel Remote");
    EXPECT_EQ(SettingsRules::consoleName(""), "Vintrel Remote");
    EXPECT_EQ(SettingsRules::consoleName("studio"), "studio");
    // The home folder is shortened to "~" just where it ends at a path separator. A sibling folder
    // whose name merely begins the same stays whole, and so does any path when home is "/", which
    // would otherwise match every absolute path.
    EXPECT_EQ(SettingsRules::folderText("/home/dana/.local/share/Vintrel Remote", "/home/dana"),
              "~/.local/share/Vintrel Remote");
    EXPECT_EQ(SettingsRules::folderText("/home/danaX/data", "/home/dana"), "/home/danaX/data");
    EXPECT_EQ(SettingsRules::folderText("/tmp/console", "/"), "/tmp/console");
}

TEST(SettingsAlerts, ChipsFollowTheRulesAndWritesGoToTheConsole) {
    SettingsFixture fixture;
    EXPECT_TRUE(fixture.settings.rulesAreDefault());
    EXPECT_EQ(fixture.selectedChips("cpuThreshold"), QStringList{"90%"});
    EXPECT_EQ(fixture.selectedChips("offlineMinutes"), QStringList{"10 min"});

    // Chips are chosen by their place in the field's list; place 1 of the CPU list stands for 0.8.
    fixture.settings.chooseChip("cpuThreshold", 1);
    EXPECT_EQ(fixture.console->rules().cpuThreshold, 0.8);
    EXPECT_FALSE(fixture.settings.rulesAreDefault());
    EXPECT_EQ(fixture.syncsAsked, 1);

    // The chip already chosen writes the same rules: saved, but no sync.
    fixture.settings.chooseChip("cpuThreshold", 1);
    EXPECT_EQ(fixture.syncsAsked, 1);

    fixture.settings.setSwitch("notify", false);
    EXPECT_FALSE(fixture.console->rules().notify);
    fixture.settings.restoreDefaults();
    EXPECT_EQ(fixture.console->rules(), AlertRules::defaultRules);
    EXPECT_TRUE(fixture.settings.rulesAreDefault());
    // The first chip, the switch and the restore asked for one sync each; the repeated chip added
    // none.
    EXPECT_EQ(fixture.syncsAsked, 3);

    // Values from a file or a sync outside the lists select no chip.
    AlertRules odd = AlertRules::defaultRules;
    odd.cpuThreshold = 0.75;
    odd.offlineMinutes = 20;
    // Set on the console directly, so this also shows that the model reads the rules afresh. The
    // disk threshold keeps its default and its chip, so one odd field does not clear the others.
    fixture.console->setRules(odd);
    EXPECT_TRUE(fixture.selectedChips("cpuThreshold").isEmpty());
    EXPECT_TRUE(fixture.selectedChips("offlineMinutes").isEmpty());
    EXPECT_EQ(fixture.selectedChips("diskThreshold"), QStringList{"90%"});
    EXPECT_FALSE(fixture.settings.rulesAreDefault());
    // A chip can still be chosen from a field that shows none, and it replaces the odd value: 20
    // becomes 60.
    fixture.settings.chooseChip("offlineMinutes", 4);
    EXPECT_EQ(fixture.console->rules().offlineMinutes, 60);
}

TEST(SettingsData, ClearAllHistoryEmptiesEveryMacAndDeletesItsFile) {
    SettingsFixture fixture(2);
    ASSERT_EQ(fixture.settings.pairedCount(), 2);
    // Opened on the console's own History folder, so the files saved here are the ones that
    // clearing has to delete.
    const HistoryStore store(fixture.folder.filePath(QStringLiteral("History")).toStdString());
    for (const PairedMac& mac : fixture.console->paired().macs()) {
        MacSession& session = fixture.console->session(mac);
        // The session's history may still be loading from disk; waiting first keeps that load from
        // getting mixed up with the sample recorded next.
        fixture.console->waitForHistoryLoads();
        session.updateHistory([&](MacHistory& history) {
            history.record(HistorySample{.time = fixture.clock.now(), .cpu = 0.5, .memory = 0.4}, fixture.clock.now().adding(30));
        });
        store.save(session.history(), mac.id());
        // Without this check the later test for a missing file would also pass if nothing had been
        // saved.
        ASSERT_TRUE(std::filesystem::exists(store.path(mac.id())));
    }
    const std::size_t activityBefore = fixture.console->activity().entries().size();

    fixture.settings.clearAllHistory();
    // File work has to be finished before the disk is looked at.
    fixture.console->waitForSaves();

    for (const PairedMac& mac : fixture.console->paired().macs()) {
        EXPECT_TRUE(fixture.console->session(mac).history().live().empty());
        EXPECT_TRUE(fixture.console->session(mac).history().points().empty());
        EXPECT_FALSE(std::filesystem::exists(store.path(mac.id())));
    }
    EXPECT_EQ(fixture.settings.pairedCount(), 2);
    // Clearing history keeps the pairings and adds no entry to the activity list.
    EXPECT_EQ(fixture.console->activity().entries().size(), activityBefore);
}

TEST(SettingsData, ShowingTheFolderMakesItFirst) {
    QTemporaryDir root;
    // Neither of the two nested folders exists yet, so the parent has to be created as well.
    const QString folder = root.filePath(QStringLiteral("first run/Vintrel Remote"));
    ConsoleEnvironment environment;
    environment.folder = folder.toStdString();
    VirtualClock clock{Date{800'000'000}};
    ConsoleLog log{clock, nullptr};
    environment.clock = &clock;
    environment.log = &log;
    ConsoleModel console(std::move(environment));
    SettingsModel settings;
    settings.setConsole(&console);
    EXPECT_EQ(settings.folderText(), folder);
    settings.showDataFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(SettingsConsole, FingerprintWithoutIdentityAndTheSSHChoice) {
    SettingsFixture fixture;
    // With no identity in the environment the page shows a dash instead of a fingerprint.
    EXPECT_EQ(fixture.settings.fingerprint(), QStringLiteral("—"));
    EXPECT_EQ(fixture.settings.sshTitles().size(), 2);
    EXPECT_EQ(fixture.settings.sshIndex(), 0);
    fixture.settings.chooseSSH(1);
    // The choice is stored as a word, not as its index.
    EXPECT_EQ(fixture.preferences->value(QStringLiteral("sshTerminal")), QStringLiteral("terminal"));
    EXPECT_EQ(fixture.settings.sshIndex(), 1);
    // Stored words are compared exactly: the capital letter makes this one unknown, and the first
    // choice applies.
    fixture.preferences->setValue(QStringLiteral("sshTerminal"), QStringLiteral("Terminal"));
    EXPECT_EQ(fixture.settings.sshIndex(), 0);
}

// The table comes from the menus, so every shortcut they define is listed
// with the keys in force, including the two screens and Quit a fixed list
// would leave out.
TEST(SettingsShortcuts, TableListsEveryMenuShortcut) {
    const std::vector<MenuCommand> commands = menuCommands(MenuState{});
    const std::vector<ShortcutRow> rows = shortcutRows(commands);
    const std::vector<ShortcutRow> expected{
        {"Ctrl+K", "Search Macs, screens and Vesks"},
        {"Ctrl+Shift+N", "Add a Mac"},
        {"Ctrl+1", "Overview"},
        {"Ctrl+2", "Macs"},
        {"Ctrl+3", "Alerts"},
        {"Ctrl+4", "Activity"},
        {"Ctrl+5", "Logs"},
        {"Ctrl+Q", "Quit Vintrel Remote"},
        {"Ctrl+Alt+S", "Show or hide the sidebar"},
        {"Ctrl+,", "Settings"},
    };
    // Compares order as well as content, so a moved menu command changes this list too.
    EXPECT_EQ(rows, expected);
    // Ties the table back to the commands themselves: a shortcut added to a menu but missing from
    // the rows is reported by its title. Commands without keys have no row to look for.
    for (const MenuCommand& command : commands) {
        if (command.shortcut.empty()) continue;
        EXPECT_TRUE(std::ranges::any_of(rows, [&](const ShortcutRow& row) { return row.keys == command.shortcut; }))
            << command.title;
    }
}

}  // namespace
}  // namespace vintrel
