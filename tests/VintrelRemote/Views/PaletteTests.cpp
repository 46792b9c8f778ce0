/*
 * Checks which entries the command palette lists for a given fleet, route and typed text, and how
 * the highlight moves through them. fleet() supplies the same three Macs and two groups to the
 * tests, which then change the route or remove Macs. Expected results are lists of entry ids, so a
 * comparison covers the content and the order at once. Filter terms such as "port:3000" list Macs
 * alone, while plain text narrows the sections one by one.
 */
#include <gtest/gtest.h>

#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/Views/PaletteView/PaletteEntries.h"

namespace vintrel {
namespace {

PaletteMac paletteMac(std::uint8_t seed, std::string name, SessionStatus::Kind status) {
    PaletteMac mac;
    // The id is 32 equal bytes, so macEntry and sshEntry can rebuild an entry's id from the seed
    // alone.
    mac.id = Bytes(32, seed);
    mac.name = std::move(name);
    mac.status = status;
    mac.subject.name = mac.name;
    // Derived from the status so that the online filter and the status cannot disagree in a test.
    mac.subject.isOnline = status == SessionStatus::Kind::online;
    return mac;
}

// Studio (online, busy, node on 3000 and python on 8080, in Home), Den
// (offline), Lab (online, no vitals yet). Home holds Studio; Empty holds none.
PaletteInput fleet() {
    PaletteInput input;
    PaletteMac studio = paletteMac(1, "Studio", SessionStatus::Kind::online);
    studio.modelIdentifier = "MacBookPro18,1";
    studio.subject.cpu = 0.915;
    studio.subject.memory = 0.48;
    studio.subject.disk = 0.71;
    studio.subject.ports = {3000, 8080};
    studio.subject.group = "Home";
    // Port 3000 appears twice on purpose: the first listener, node, must be the one named in the
    // details.
    studio.listening = {{3000, "node"}, {8080, "python"}, {3000, "other"}};
    input.macs.push_back(studio);
    input.macs.push_back(paletteMac(2, "Den", SessionStatus::Kind::offline));
    input.macs.push_back(paletteMac(3, "Lab", SessionStatus::Kind::online));
    // Studio's membership is stated twice, as the group name in its filter subject and as a member
    // id here. Change both together, or the group's count and the group filter describe different
    // fleets.
    input.groups = MacGroups({MacGroup("home", "Home", 0, {MacGroups::memberID(Bytes(32, 1))}), MacGroup("empty", "Empty", 1, {})});
    return input;
}

std::vector<std::string> ids(const std::vector<PaletteEntry>& entries) {
    std::vector<std::string> result;
    for (const PaletteEntry& entry : entries) result.push_back(entry.id);
    return result;
}

std::string macEntry(std::uint8_t seed) { return "mac-" + base64::encode(Bytes(32, seed)); }
std::string sshEntry(std::uint8_t seed) { return "ssh-" + base64::encode(Bytes(32, seed)); }

// Index 0 holds the screens and index 1 the commands. They are kept apart because a Mac's page
// puts its own entries between the two.
const std::vector<std::string> screensAndCommands[2] = {
    {"screen-Overview", "screen-Macs", "screen-Alerts", "screen-Activity", "screen-Logs"},
    {"command-Add a Mac…", "command-New Group…", "command-Report an issue…", "command-Account…", "command-Settings…"},
};

TEST(PaletteEntries, EmptyTextListsEverythingAndAMacPageAddsItsPanelsTabsAndSSH) {
    PaletteInput input = fleet();
    std::vector<std::string> expected{macEntry(1), macEntry(2), macEntry(3), "group-home", "group-empty"};
    expected.insert(expected.end(), screensAndCommands[0].begin(), screensAndCommands[0].end());
    expected.insert(expected.end(), screensAndCommands[1].begin(), screensAndCommands[1].end());
    auto entries = paletteEntries(input, "");
    EXPECT_EQ(ids(entries), expected);
    EXPECT_EQ(entries[0].section, "Macs");
    // The laptop icon comes from Studio's model identifier; Den has none and gets the desktop
    // icon.
    EXPECT_EQ(entries[0].icon, "laptopcomputer");
    EXPECT_EQ(entries[1].icon, "desktopcomputer");
    // Fractions become whole percents, rounded: 0.915 shows as 92%. An online Mac without vitals
    // gets dashes below, while an offline one shows only "Offline".
    EXPECT_EQ(entries[0].detail, "CPU 92% · RAM 48% · Disk 71%");
    EXPECT_EQ(entries[1].detail, "Offline");
    EXPECT_EQ(entries[2].detail, "CPU — · RAM — · Disk —");
    EXPECT_EQ(entries[3].detail, "1 Mac");
    EXPECT_EQ(entries[4].detail, "0 Macs");
    EXPECT_EQ(entries[5].detail, "Go to");
    EXPECT_EQ(entries[5].action, (PaletteAction{PaletteAction::Kind::go, "", "overview"}));

    // On an offline Mac's page: twelve panels, five tabs and its SSH entry.
    input.route = Route::mac(Bytes(32, 2));
    entries = paletteEntries(input, "");
    ASSERT_EQ(entries.size(), expected.size() + 12 + 5 + 1);
    // Three Macs, two groups and five screens fill 0 to 9. The panels then take 10 to 21, the tabs
    // 22 to 26 and SSH 27, so the commands start at 28.
    EXPECT_EQ(entries[10].id, "vesk-CPU");
    EXPECT_EQ(entries[10].detail, "on Den");
    EXPECT_EQ(entries[21].title, "USBVesk");
    EXPECT_EQ(entries[22].id, "tab-Dashboard");
    EXPECT_EQ(entries[27].id, sshEntry(2));
    EXPECT_EQ(entries[27].title, "Open SSH to Den");
    EXPECT_EQ(entries[27].detail, "In your terminal");
    EXPECT_EQ(entries[27].action, (PaletteAction{PaletteAction::Kind::ssh, base64::encode(Bytes(32, 2)), ""}));

    // A Mac the paired list does not know opens no panels.
    input.route = Route::mac(Bytes(32, 9));
    EXPECT_EQ(paletteEntries(input, "").size(), expected.size());
}

TEST(PaletteEntries, FiltersListOnlyMatchingMacs) {
    const PaletteInput input = fleet();
    // A Mac without a reading does not match a comparison, so "cpu>80" leaves out Lab. Group names
    // match in any case, and "port:9" finds nothing because no Mac listens on exactly that port.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"online", {macEntry(1), macEntry(3)}},
        {"offline", {macEntry(2)}},
        {"cpu>80", {macEntry(1)}},
        {"port:3000", {macEntry(1)}},
        {"group:home", {macEntry(1)}},
        {"ungrouped", {macEntry(2), macEntry(3)}},
        {"port:9", {}},
    };
    for (const auto& [text, expected] : cases) {
        const auto entries = paletteEntries(input, text);
        EXPECT_EQ(ids(entries), expected) << text;
        for (const PaletteEntry& entry : entries) EXPECT_EQ(entry.section, "Matching Macs") << text;
    }
    EXPECT_EQ(paletteEntries(input, "port:3000")[0].detail, "node on 3000 · CPU 92% · RAM 48% · Disk 71%");
    // Several terms must all hold, and the listener of the later port term stands first.
    EXPECT_EQ(paletteEntries(input, "port:3000 port:8080")[0].detail,
              "python on 8080 · node on 3000 · CPU 92% · RAM 48% · Disk 71%");
}

TEST(PaletteEntries, PlainTextNarrowsEachSection) {
    PaletteInput input = fleet();
    // "HOME" finds the group but not Studio inside it, so plain text is not matched against a
    // Mac's group. "stu" brings no SSH entry although its title would name Studio: those entries
    // appear only for text that holds "ssh".
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"  logs\t", {"screen-Logs"}},  // trimmed for the sections; "  logs\t" names no Mac
        {"stu", {macEntry(1)}},
        {"HOME", {"group-home"}},
        {"ssh", {sshEntry(1), sshEntry(3)}},  // online Macs only
        {"Open SSH to L", {sshEntry(1), sshEntry(3)}},  // holds "ssh": every online Mac
        {"zzz", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ids(paletteEntries(input, text)), expected) << text;

    input.route = Route::mac(Bytes(32, 3));
    // On Lab's page SSH is offered for Lab alone, no longer for each online Mac. "usb" and
    // "bluetooth" lead to the same panel.
    const std::pair<const char*, std::vector<std::string>> onAPage[] = {
        {"usb", {"vesk-Bluetooth"}},
        {"bluetooth", {"vesk-Bluetooth"}},
        {"mem", {"vesk-Memory"}},
        {"Open SSH to L", {sshEntry(3)}},
        {"ssh", {sshEntry(3)}},
        {"hist", {"tab-History"}},
    };
    for (const auto& [text, expected] : onAPage) EXPECT_EQ(ids(paletteEntries(input, text)), expected) << text;
}

TEST(PaletteKeys, ArrowsWrapAndReturnRunsTheEntryStillShown) {
    // Each row is highlighted, count, step, expected. A highlight left over from a longer list
    // wraps as well, (7 + 1) mod 5 = 3, and with no entries it stays where it was, avoiding a
    // modulo by zero.
    const std::tuple<int, int, int, int> steps[] = {
        {0, 5, -1, 4}, {4, 5, 1, 0}, {2, 5, 1, 3}, {2, 5, -1, 1}, {0, 0, -1, 0}, {3, 0, 1, 3}, {0, 1, 1, 0}, {7, 5, 1, 3},
    };
    for (const auto& [highlighted, count, step, expected] : steps) {
        EXPECT_EQ(paletteStep(highlighted, count, step), expected) << highlighted << " " << count << " " << step;
    }

    PaletteInput input = fleet();
    const auto before = paletteEntries(input, "");
    const std::string seen = before[2].id;  // Lab, highlighted
    input.macs.erase(input.macs.begin());   // Studio is forgotten meanwhile
    const auto after = paletteEntries(input, "");
    // The entry is found again by its id, not its position: Lab has moved from 2 to 1, and running
    // index 2 would have started something else.
    EXPECT_EQ(paletteEntryToRun(after, seen), std::optional<std::size_t>(1));
    input.macs.pop_back();
    // Lab itself is gone now, so nothing may run, not even the entry that took its place.
    EXPECT_EQ(paletteEntryToRun(paletteEntries(input, ""), seen), std::nullopt);
    EXPECT_EQ(paletteEntryToRun({}, ""), std::nullopt);
}

}  // namespace
}  // namespace vintrel
