#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ConsoleHarness.h"
#include "RemoteProtocol/Messages/PortPayloads.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelRemote/Views/PanelsView/PanelModels.h"

namespace vintrel {
namespace {

// A started console with one Mac online, and a panel model of kind T on it.
struct PanelHarness : ConsoleHarness {
    PairedMac studio;
    MacSession* session = nullptr;

    PanelHarness() {
        studio = addAgent("Studio");
        writePaired({studio});
        make();
        EXPECT_TRUE(start());
        session = &model->session(studio);
        EXPECT_TRUE(runUntil([&] { return session->status().isOnline() && session->vitals().has_value(); }));
    }
    testing::TestAgent& agent() { return *agents.front(); }
    template <class T>
    std::unique_ptr<T> panel() {
        auto made = std::make_unique<T>();
        made->setConsole(model.get());
        made->setMacID(QString::fromStdString(base64::encode(studio.id())));
        return made;
    }
    std::vector<testing::LoggedRequest> requests(const std::string& operation) {
        std::vector<testing::LoggedRequest> matching;
        for (const auto& request : agent().requests())
            if (request.operation == operation) matching.push_back(request);
        return matching;
    }
    std::size_t sent(const std::string& operation) { return requests(operation).size(); }
};

TEST(PortsPanelEndToEnd, AHolderThatOutlivesAGentleFreeIsForcedFromTheOffer) {
    PanelHarness h;
    auto ports = h.panel<PortsPanelModel>();
    ASSERT_TRUE(h.runUntil([&] { return !ports->shown().empty(); }));
    ASSERT_EQ(ports->shown().front().port, 3000);
    h.agent().fixtures().holdStubbornly(3000);

    ports->askToFree(0);
    EXPECT_EQ(ports->dialog()["title"].toString(), "Free port 3000 on Studio?");
    ports->confirm();
    EXPECT_FALSE(ports->confirming());
    ASSERT_TRUE(h.runUntil([&] { return h.session->lastActionNeedsForce(); }));
    EXPECT_EQ(h.session->actionMessage()->text, "It is still running. You can force quit it.");
    EXPECT_EQ(ports->forceOffer(), "Force free port 3000\u2026");

    ports->askToForce();
    EXPECT_EQ(ports->dialog()["confirm"].toString(), "Force free port 3000");
    EXPECT_TRUE(ports->dialog()["destructive"].toBool());
    ports->confirm();
    ASSERT_TRUE(h.runUntil([&] { return !h.session->lastActionNeedsForce(); }));
    const auto requests = h.requests("ports.free");
    ASSERT_EQ(requests.size(), 2u);
    const auto forced = decodeJson<FreePortRequest>(std::string(requests[1].body->begin(), requests[1].body->end()));
    EXPECT_TRUE(forced.force);
    EXPECT_EQ(forced.port.port, 3000);
    ASSERT_TRUE(h.runUntil([&] { return ports->shown().size() == 1; })) << "the port list is read again";
    EXPECT_EQ(ports->forceOffer(), "");

    // A following "Free…" asks gently again.
    ports->askToFree(0);
    EXPECT_FALSE(ports->dialog()["destructive"].toBool());
    ports->cancel();
    EXPECT_FALSE(ports->confirming());
}

TEST(ProcessesPanelEndToEnd, AsksFiveSecondsAfterEachReplyOnlyWhileShown) {
    PanelHarness h;
    auto processes = h.panel<ProcessesPanelModel>();
    const std::size_t before = h.sent("processes.list");
    processes->setActive(true);
    ASSERT_TRUE(h.runUntil([&] { return processes->hasList(); }));
    EXPECT_EQ(processes->countText(), "3 processes");
    ASSERT_TRUE(h.runUntil([&] { return h.sent("processes.list") >= before + 3; }));
    const auto requests = h.requests("processes.list");
    for (std::size_t i = before + 1; i < before + 3; ++i)
        EXPECT_NEAR(requests[i].time.since(requests[i - 1].time), 5, 0.5);

    processes->setActive(false);
    h.runFor(2);
    const std::size_t stopped = h.sent("processes.list");
    h.runFor(30);
    EXPECT_EQ(h.sent("processes.list"), stopped) << "a panel off screen asks nothing";
}

TEST(QuitFlowEndToEnd, QuitThenBannerAndReloadAndAVanishedPid) {
    PanelHarness h;
    auto vitals = h.panel<VitalsPanelModel>();
    vitals->quitByPID(99999);
    ASSERT_TRUE(h.runUntil([&] { return h.session->actionMessage().has_value(); }));
    EXPECT_EQ(h.session->actionMessage()->text, "That process has already quit.");
    EXPECT_FALSE(h.session->actionMessage()->isError);
    EXPECT_FALSE(vitals->quitting());

    vitals->quitByPID(4242);
    ASSERT_TRUE(h.runUntil([&] { return vitals->quitting(); }));
    EXPECT_EQ(vitals->quitDialog()["title"].toString(), "Quit node on Studio?");
    const std::size_t lists = h.sent("processes.list");
    vitals->confirmQuit();
    EXPECT_FALSE(vitals->quitting());
    ASSERT_TRUE(h.runUntil([&] { return h.sent("processes.list") > lists; })) << "the list is read again";
    ASSERT_TRUE(h.runUntil([&] { return h.session->processes().value() && !h.session->processes().value()->entry(4242); }));
    EXPECT_EQ(h.session->actionMessage()->text, "node was stopped.");
    EXPECT_EQ(h.sent("processes.quit"), 1u);
}

TEST(ProcessesPanelEndToEnd, FilterSortAndInspectorFollowTheSession) {
    PanelHarness h;
    auto processes = h.panel<ProcessesPanelModel>();
    processes->setActive(true);
    ASSERT_TRUE(h.runUntil([&] { return processes->hasList(); }));
    processes->setSort("Name");
    ASSERT_EQ(processes->shown().size(), 3u);
    EXPECT_EQ(processes->shown().front().name(), "launchd");
    processes->setFilter(" 88 ");
    ASSERT_EQ(processes->shown().size(), 1u);

    processes->inspectRow(0);
    EXPECT_TRUE(processes->inspecting());
    ASSERT_TRUE(h.runUntil([&] { return h.session->processOrigin().value().has_value(); }));
    EXPECT_EQ(processes->inspector()["chain"].toString(), "launchd (1)");
    EXPECT_FALSE(processes->inspector()["summary"].toString().isEmpty());
    processes->closeInspector();
    EXPECT_FALSE(processes->inspecting());
}

}  // namespace
}  // namespace vintrel
