/*
 * Covers groups of Macs in the console model, together with renaming and removing a Mac, which
 * reach into the same stored state. The fixture pairs three Macs: two shown under one name, and a
 * third that belongs to a workspace. Tests act on the model, then compare its groups, filter,
 * sessions and route with the files on disk. Two hooks record what the model reports to the
 * outside: settings changes and the removal of a workspace's Mac.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "ConsoleHarness.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"

namespace vintrel {
namespace {

struct GroupsHarness : ConsoleHarness {
    PairedMac a;
    PairedMac b;
    PairedMac c;
    int settingsChanges = 0;
    std::vector<PairedMac> removedHook;

    // The shared name is given after addAgent, so the harness still knows the two agents by
    // different names, but before writePaired, so the model loads two Macs called "Studio". The
    // hooks are set last because they need the model that make() builds.
    GroupsHarness() {
        a = addAgent("Studio");
        b = addAgent("Studio-2");
        c = addAgent("Attic", "ws-1");
        b.identity.name = "Studio";  // two Macs shown under the same name
        writePaired({a, b, c});
        make();
        model->onSettingsChanged = [this] { ++settingsChanges; };
        model->onRemoveMac = [this](const PairedMac& mac) { removedHook.push_back(mac); };
    }
    // Group ids are made by the model, so tests look them up by name; the first match is enough
    // since a name can be used only once. An unknown name gives an empty id.
    std::string groupID(const std::string& name) const {
        for (const auto& group : model->groups().groups()) {
            if (group.name == name) return group.id;
        }
        return {};
    }
};

TEST(ConsoleGroups, CreatingRenamingAndDeletingKeepTheFilterOnTheGroup) {
    GroupsHarness h;
    ASSERT_TRUE(h.start());
    // The group calls return an error message, or nothing when they succeed, so EXPECT_FALSE here
    // means success. The blanks around the name are trimmed.
    EXPECT_FALSE(h.model->createGroup("  Home  ", {h.a.id()}));
    EXPECT_EQ(h.model->groups().groups()[0].name, "Home");
    // Names are compared without regard to case, so "home" collides with "Home".
    EXPECT_EQ(h.model->createGroup("home", {}), "There is already a group with that name.");
    EXPECT_EQ(h.model->createGroup("", {}), "Give the group a name.");
    EXPECT_EQ(h.model->groups().groups().size(), 1u);
    // Only the successful call counts as a change; the two refused ones report nothing.
    EXPECT_EQ(h.settingsChanges, 1);

    // A Mac already in Home moves with the others into the new group.
    EXPECT_FALSE(h.model->createGroup("Office", {h.a.id(), h.b.id(), h.c.id()}));
    EXPECT_TRUE(h.model->groups().group(h.groupID("Home"))->members.empty());
    EXPECT_EQ(h.model->groups().groupFor(h.a.id())->name, "Office");

    // The filter follows a rename only while it consists of this group's term alone, and it then
    // takes the trimmed new name.
    h.model->setMacsFilter("group:\"Office\"");
    EXPECT_FALSE(h.model->renameGroup(h.groupID("Office"), " Work "));
    EXPECT_EQ(h.model->macsFilter(), "group:\"Work\"");
    h.model->setMacsFilter("group:\"Work\", cpu > 50");
    EXPECT_FALSE(h.model->renameGroup(h.groupID("Work"), "Lab"));
    EXPECT_EQ(h.model->macsFilter(), "group:\"Work\", cpu > 50") << "a filter with more terms is left alone";
    EXPECT_EQ(h.model->renameGroup("group-missing", "X"), "That group no longer exists.");

    h.model->setMacsFilter("group:\"Home\"");
    // Deleting a group clears the filter only if the filter names that group: removing Lab leaves
    // the one for Home, and removing Home empties it.
    h.model->deleteGroup(h.groupID("Lab"));
    EXPECT_EQ(h.model->macsFilter(), "group:\"Home\"");
    h.model->deleteGroup(h.groupID("Home"));
    EXPECT_EQ(h.model->macsFilter(), "");
    EXPECT_TRUE(h.model->groups().isEmpty());

    // The groups are on disk as they are in memory.
    EXPECT_FALSE(h.model->createGroup("Den", {}));
    h.model->waitForSaves();
    const auto stored = DataFile<MacGroups>(h.dataFolder(), "mac-groups.json").load(h.clock.now());
    EXPECT_EQ(stored.value, h.model->groups());
    const int changes = h.settingsChanges;
    h.model->setGroups(h.model->groups());
    EXPECT_EQ(h.settingsChanges, changes) << "the same groups again change nothing";
}

TEST(ConsoleGroups, TheMoveMenuListsMacsOutsideTheGroupWithTellingLabels) {
    GroupsHarness h;
    ASSERT_TRUE(h.start());
    ASSERT_FALSE(h.model->createGroup("Home", {h.a.id()}));
    ASSERT_FALSE(h.model->createGroup("Attic room", {h.c.id()}));
    const MacGroup home = *h.model->groups().group(h.groupID("Home"));
    const auto choices = h.model->macChoices(home);
    // Builds the expected label suffix from the first three bytes of the id, two lower-case digits
    // for each: a byte of 0x4f gives digits 4 and 15, so "4f".
    const auto hex = [](const Bytes& id) {
        static const char* digits = "0123456789abcdef";
        std::string text;
        for (int i = 0; i < 3; ++i) text += std::string{digits[id[i] >> 4], digits[id[i] & 15]};
        return text;
    };
    ASSERT_EQ(choices.size(), 2u);
    // The second Studio gets a piece of its id even though the first, being in Home already, is
    // not offered here. The Attic Mac has a name of its own, and its label tells which group it
    // would leave.
    EXPECT_EQ(choices[0], (MacMenuChoice{h.b.id(), "Studio · " + hex(h.b.id())}));
    EXPECT_EQ(choices[1], (MacMenuChoice{h.c.id(), "Attic — from Attic room"}));

    h.model->move(h.c.id(), std::nullopt);
    EXPECT_FALSE(h.model->groups().groupFor(h.c.id()));
    // Moving to a group id that does not exist leaves the Mac without a group.
    h.model->move(h.c.id(), "group-gone");
    EXPECT_FALSE(h.model->groups().groupFor(h.c.id()));
    const auto ungrouped = h.model->macSessions(std::nullopt);
    ASSERT_EQ(ungrouped.size(), 2u);
    // Studio comes before Attic, so the sessions follow the order of pairing and not the alphabet.
    EXPECT_EQ(ungrouped[0]->id(), h.b.id());
    EXPECT_EQ(ungrouped[1]->id(), h.c.id());
}

TEST(ConsoleGroups, RenamingAMacReachesItsSessionAndABlankNameRestoresItsOwn) {
    GroupsHarness h;
    ASSERT_TRUE(h.start());
    h.model->rename(h.a.id(), "  Den ");
    EXPECT_EQ(h.model->session(h.a).mac().name(), "Den");
    // A connection may have written the list just before: the rename's write
    // then comes when that second is over.
    h.clock.advance(ConsoleModel::pairedWriteInterval);
    h.model->waitForSaves();
    EXPECT_EQ(FilePairedMacStore(h.dataFolder()).load()[0].nickname, "Den");
    // A name of blanks only removes the nickname, and the name from the Mac's identity shows
    // again.
    h.model->rename(h.a.id(), "   ");
    EXPECT_EQ(h.model->session(h.a).mac().name(), "Studio");
    EXPECT_EQ(h.settingsChanges, 2);
}

TEST(ConsoleGroups, RemovingAMacRemovesEverythingStoredAboutIt) {
    GroupsHarness h;
    // With no port to reach, Attic stays offline from the start, which raises the alert that the
    // removal later has to clear.
    h.localPorts["Attic"] = 0;
    AlertRules rules = h.model->rules();
    rules.offlineMinutes = 1;
    h.model->setRules(rules);
    ASSERT_TRUE(h.start());
    ASSERT_FALSE(h.model->createGroup("Home", {h.c.id(), h.a.id()}));
    // Attic's own page is open, so removing the Mac must also lead away from it.
    h.model->setRoute(Route::mac(h.c.id()));
    // An offline alert for Attic, and every history has had its turn to be saved.
    h.runFor(ConsoleModel::historySaveInterval * ConsoleModel::historyWriteRounds + 10);
    ASSERT_EQ(h.model->alerts().size(), 1u);
    h.model->waitForSaves();
    const QString historyPath = QString::fromStdString(HistoryStore(h.dataFolder() + "/History").path(h.c.id()));
    // The file has to exist first, or its absence after the removal would prove nothing.
    ASSERT_TRUE(QFile::exists(historyPath));
    // The group created above counted as a change, so the counter starts again for the removal
    // alone.
    h.settingsChanges = 0;

    h.model->remove(h.c.id());
    h.model->waitForSaves();
    ASSERT_EQ(h.removedHook.size(), 1u) << "a Mac of a workspace tells the account side first";
    EXPECT_EQ(h.removedHook[0].id(), h.c.id());
    EXPECT_FALSE(h.model->paired().mac(h.c.id()));
    EXPECT_FALSE(h.model->sessions().contains(h.c.id()));
    EXPECT_FALSE(QFile::exists(historyPath));
    EXPECT_FALSE(h.model->groups().groupFor(h.c.id()));
    EXPECT_TRUE(h.model->alerts().empty());
    EXPECT_TRUE(h.model->alertHistory().recordsFor(h.c.id()).empty());
    EXPECT_EQ(h.model->route(), Route::of(Route::Kind::macs));
    EXPECT_EQ(FilePairedMacStore(h.dataFolder()).load().size(), 2u);
    const auto alertFile = DataFile<AlertHistory>(h.dataFolder(), "alert-history.json").load(h.clock.now());
    ASSERT_TRUE(alertFile.value);
    EXPECT_TRUE(alertFile.value->recordsFor(h.c.id()).empty());
    // Removing touches the paired list and the groups alike, so the test asks for at least one
    // report and not for an exact number.
    EXPECT_GE(h.settingsChanges, 1);

    // Later saves never bring the removed Mac's history back.
    h.runFor(70);
    // Both ways a history could be written again are tried: the regular saves during the 70
    // seconds and a full save.
    h.model->saveAll();
    EXPECT_FALSE(QFile::exists(historyPath));

    h.model->remove(h.a.id());  // a local Mac: no account hook
    EXPECT_EQ(h.removedHook.size(), 1u);
}

}  // namespace
}  // namespace vintrel
