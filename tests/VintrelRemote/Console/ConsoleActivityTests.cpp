#include <gtest/gtest.h>

#include "ConsoleHarness.h"
#include "RemoteConsoleKit/Storage/DataFile.h"

namespace vintrel {
namespace {

// The agent refuses with words the outcome rule alone would pass as a
// success: the entry, in memory and on disk, must still read as an error.
TEST(ConsoleActivity, ARefusedActionIsLoggedAsAnError) {
    ConsoleHarness h;
    const PairedMac studio = h.addAgent("Studio");
    h.writePaired({studio});
    h.make();
    ASSERT_TRUE(h.start());
    MacSession& session = h.model->session(studio);
    ASSERT_TRUE(h.runUntil([&] { return session.vitals().has_value(); }));

    ContainerInfo gone;
    gone.id = "no-such-container";
    gone.name = "web";
    session.perform(ContainerAction::stop, gone, ContainerEngineKind::docker);
    ASSERT_TRUE(h.runUntil([&] { return !h.model->activity().entries().empty(); }));
    ASSERT_TRUE(session.actionMessage());
    EXPECT_TRUE(session.actionMessage()->isError);

    const ConsoleActivity entry = h.model->activity().entries().back();
    EXPECT_EQ(entry.macID, studio.id());
    EXPECT_EQ(entry.event, "Stop container web (Docker)");
    EXPECT_EQ(entry.outcome, "Nothing done: The container is gone.");
    EXPECT_EQ(entry.isError, true);
    EXPECT_FALSE(succeeded(entry));

    h.model->saveAll();
    const auto stored = DataFile<ConsoleActivityLog>(h.dataFolder(), "activity-log.json").load(h.clock.now());
    ASSERT_TRUE(stored.value);
    ASSERT_EQ(stored.value->entries().size(), 1u);
    EXPECT_EQ(stored.value->entries()[0], entry);
}

}  // namespace
}  // namespace vintrel
