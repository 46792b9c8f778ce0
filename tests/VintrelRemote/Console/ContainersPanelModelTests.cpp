/*
 * Runs the containers and images panel models against a test agent and checks what the Mac is
 * sent, what the banner says and what the activity log keeps. A choice goes from the panel through
 * an optional confirmation to the session, which sends one request and stays busy until the reply.
 * The banner text comes from the session, the log entry from the model. Tests wait for a first
 * snapshot before choosing, because the choices depend on the listed rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "PanelHarness.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/Views/PanelsView/ContainersPanelModel.h"
#include "VintrelRemote/Views/PanelsView/ImagesPaneModel.h"

namespace vintrel {
namespace {

// The agent's container list: web runs, db has exited.
nlohmann::json twoContainers() {
    return nlohmann::json::parse(R"json({"engines":[{"kind":"docker","executable":"/usr/local/bin/docker",
      "status":{"running":{}},"containers":[
        {"id":"3f2a9c1b7d4e","name":"web","image":"nginx:1.27","state":{"running":{}},"status":"Up 2 hours","ports":[]},
        {"id":"77aa01bc23de","name":"db","image":"postgres:16","state":{"exited":{}},"status":"Exited (0)","ports":[]}]}],
      "virtualMachines":[],"vmProcesses":[],"notes":[]})json");
}

// The panel harness with two containers listed and actions allowed.
struct ContainersHarness : PanelHarness {
    // The container list is set before `prepare` runs, so a test can replace it or add faults and
    // delays, and both happen before the console connects. The final `true` waits until the Mac
    // allows actions, without which no choice could be carried out.
    explicit ContainersHarness(const std::function<void(testing::TestAgent&)>& prepare = {})
        : PanelHarness(
              [&](testing::TestAgent& agent) {
                  agent.fixtures().set("containers.snapshot", twoContainers());
                  if (prepare) prepare(agent);
              },
              true) {}
    // Those of `wanted` in the order the agent received them.
    std::vector<std::string> order(const std::vector<std::string>& wanted) {
        std::vector<std::string> names;
        for (const auto& request : agent().requests())
            if (std::find(wanted.begin(), wanted.end(), request.operation) != wanted.end())
                names.push_back(request.operation);
        return names;
    }
    // Reads the action name from the body of the newest action request. It is empty when none was
    // sent; a body without the field throws and fails the test.
    std::string lastActionSent() {
        const auto actions = requests("containers.action");
        if (actions.empty()) return {};
        const auto body = nlohmann::json::parse(actions.back().body->begin(), actions.back().body->end());
        return body.at("action").get<std::string>();
    }
    // Null while the log is empty. The pointer goes into the log's own list, so the tests fetch it
    // anew after each action and do not keep it.
    const ConsoleActivity* lastEntry() const {
        const auto& entries = model->activity().entries();
        return entries.empty() ? nullptr : &entries.back();
    }
};

TEST(ContainersPanelEndToEnd, StopRestartAndRemoveAskFirstWhileStartPauseAndResumeActAtOnce) {
    ContainersHarness h;
    auto panel = h.panel<ContainersPanelModel>();
    panel->setActive(true);
    ASSERT_TRUE(h.runUntil([&] { return panel->hasSnapshot(); }));

    // The title and the destructive flag count only where `asks` is true; the other rows open no
    // dialog to compare.
    struct Case {
        const char* container;
        const char* action;
        bool asks;
        const char* title;
        bool destructive;
    };
    // web takes the actions of a running container and db those of an exited one. Remove is the
    // one action marked destructive.
    const Case cases[] = {
        {"3f2a9c1b7d4e", "pause", false, "", false},
        {"3f2a9c1b7d4e", "stop", true, "Stop web on Studio?", false},
        {"3f2a9c1b7d4e", "restart", true, "Restart web on Studio?", false},
        {"77aa01bc23de", "start", false, "", false},
        {"77aa01bc23de", "remove", true, "Remove db on Studio?", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Requests pile up over the loop, so each case counts from its own start: the first goes
        // from 0 to 1, the fifth from 4 to 5.
        const auto before = h.requests("containers.action").size();
        panel->choose("docker", c.container, c.action);
        EXPECT_EQ(panel->confirming(), c.asks);
        if (c.asks) {
            EXPECT_EQ(h.requests("containers.action").size(), before) << "nothing is sent before the confirmation";
            EXPECT_EQ(panel->dialog()["title"].toString(), c.title);
            EXPECT_EQ(panel->dialog()["destructive"].toBool(), c.destructive);
            EXPECT_EQ(panel->dialog()["icon"].toString(), c.destructive ? "trash" : "shippingbox");
            panel->confirm();
            EXPECT_FALSE(panel->confirming());
        }
        // An action holds the session busy until its reply, and the next case can be chosen only
        // after that.
        ASSERT_TRUE(h.runUntil([&] { return !h.session->busyContainerID(); }));
        ASSERT_EQ(h.requests("containers.action").size(), before + 1);
        EXPECT_EQ(h.lastActionSent(), c.action);
    }

    // A choice the row does not offer, and a cancelled confirmation, send nothing.
    const auto sent = h.requests("containers.action").size();
    // web is running, so its row offers neither start nor remove. Both calls are dropped without
    // opening a dialog.
    panel->choose("docker", "3f2a9c1b7d4e", "start");
    panel->choose("docker", "3f2a9c1b7d4e", "remove");
    EXPECT_FALSE(panel->confirming());
    panel->choose("docker", "3f2a9c1b7d4e", "stop");
    panel->cancel();
    EXPECT_FALSE(panel->confirming());
    // Leaves time for a stray request to arrive before the count is compared.
    h.runFor(2);
    EXPECT_EQ(h.requests("containers.action").size(), sent);
}

TEST(ContainersPanelEndToEnd, EveryManageMenuIsClosedWhileOneActionRuns) {
    // The delayed reply keeps the action in flight while the rows are inspected; an instant reply
    // could end it first.
    ContainersHarness h([](testing::TestAgent& agent) { agent.config().behaviours["containers.action"].delay = 0.2; });
    auto panel = h.panel<ContainersPanelModel>();
    panel->setActive(true);
    ASSERT_TRUE(h.runUntil([&] { return panel->hasSnapshot(); }));
    panel->choose("docker", "3f2a9c1b7d4e", "pause");
    // The session is busy as soon as choose() returns, with no wait, so a second click cannot slip
    // in between.
    ASSERT_TRUE(h.session->busyContainerID());
    const ContainerRows* rows = panel->engines()->containers("docker");
    ASSERT_NE(rows, nullptr);
    // The block covers db as well as web, the container being paused.
    for (const auto& row : rows->rows()) EXPECT_FALSE(row.manageEnabled) << row.name.toStdString();
    // Remove would normally ask first. While another action runs the choice is ignored, so not
    // even the dialog opens.
    panel->choose("docker", "77aa01bc23de", "remove");
    EXPECT_FALSE(panel->confirming());
    ASSERT_TRUE(h.runUntil([&] { return !h.session->busyContainerID(); }))
        << (h.session->actionMessage() ? h.session->actionMessage()->text : "no banner");
    EXPECT_EQ(h.requests("containers.action").size(), 1u);
    // The same rows object is read again: index 1 is db, which can be managed once the pause has
    // finished.
    EXPECT_TRUE(rows->rows()[1].manageEnabled);
}

// The log keeps the banner's kind: a refusal in the agent's own words never
// reads as a success there.
TEST(ContainersPanelEndToEnd, ActivityEntriesKeepWhetherTheActionSucceeded) {
    ContainersHarness h;
    auto panel = h.panel<ContainersPanelModel>();
    panel->setActive(true);
    ASSERT_TRUE(h.runUntil([&] { return panel->hasSnapshot(); }));

    panel->choose("docker", "3f2a9c1b7d4e", "pause");
    // Waits for the entry and for the end of the action, so that the second choice below is not
    // refused as busy.
    ASSERT_TRUE(h.runUntil([&] { return h.lastEntry() != nullptr && !h.session->busyContainerID(); }));
    EXPECT_EQ(h.lastEntry()->event, "Pause container web (Docker)");
    EXPECT_EQ(h.lastEntry()->isError, false);
    EXPECT_TRUE(succeeded(*h.lastEntry()));

    // The Mac no longer lists db when the confirmed removal reaches it.
    auto gone = twoContainers();
    // Index 1 is db. Only the agent's list changes; the panel still shows the older snapshot, so
    // it goes on offering the removal.
    gone["engines"][0]["containers"].erase(1);
    h.agent().fixtures().set("containers.snapshot", gone);
    panel->choose("docker", "77aa01bc23de", "remove");
    panel->confirm();
    ASSERT_TRUE(h.runUntil([&] { return h.model->activity().entries().size() == 2; }));
    EXPECT_EQ(h.lastEntry()->event, "Remove container db (Docker)");
    // The reason follows a fixed opening saying that nothing was done, and the entry counts as an
    // error even though the container is gone as wanted.
    EXPECT_EQ(h.lastEntry()->outcome, "Nothing done: The container is gone.");
    EXPECT_EQ(h.lastEntry()->isError, true);
    EXPECT_FALSE(succeeded(*h.lastEntry()));
    EXPECT_TRUE(h.session->actionMessage()->isError);
}

TEST(ContainersPanelEndToEnd, AConfirmationAnsweredAfterTheConnectionWentDoesNothingAndSaysNothing) {
    ContainersHarness h;
    auto panel = h.panel<ContainersPanelModel>();
    auto images = h.panel<ImagesPaneModel>();
    panel->setActive(true);
    images->setActive(true);
    ASSERT_TRUE(h.runUntil([&] { return panel->hasSnapshot() && images->hasSnapshot(); }));
    panel->choose("docker", "3f2a9c1b7d4e", "stop");
    const auto image = images->card()["rows"].toList()[0].toMap()["id"].toString();
    images->askDelete(image);
    // Both dialogs must be open before the connection goes, or the confirmations below would prove
    // nothing.
    ASSERT_TRUE(panel->confirming() && images->deleting());

    h.session->disconnect(true);
    ASSERT_TRUE(h.runUntil([&] { return !h.session->status().isOnline(); }));
    // The dialogs were opened while the Mac was online, so each confirmation has to check the
    // connection again when it is answered.
    panel->confirm();
    images->confirmDelete();
    h.runFor(3);
    EXPECT_TRUE(h.requests("containers.action").empty());
    EXPECT_TRUE(h.requests("images.remove").empty());
    // No banner and no log entry either: the late answer is dropped, not reported as a failed
    // action.
    EXPECT_FALSE(h.session->actionMessage());
    EXPECT_TRUE(h.model->activity().entries().empty());
}

TEST(ContainersPanelEndToEnd, ADeletedImageGivesABannerThenTheImagesThenTheContainers) {
    ContainersHarness h;
    auto panel = h.panel<ContainersPanelModel>();
    auto images = h.panel<ImagesPaneModel>();
    // The images pane is the one on show, while the containers panel itself stays active.
    panel->setPane("Images");
    panel->setActive(true);
    images->setActive(true);
    ASSERT_TRUE(h.runUntil([&] { return images->hasSnapshot(); }));
    EXPECT_EQ(h.requests("containers.images").size(), 1u);
    const auto card = images->card();
    EXPECT_EQ(card["note"].toString(), "2 images \u00b7 1 in use");
    const auto rows = card["rows"].toList();
    ASSERT_EQ(rows.size(), 2);

    // Asking, cancelling and asking for another row shows that the dialog follows the latest
    // choice: row 1 is the untagged image, row 0 is nginx:1.27.
    images->askDelete(rows[1].toMap()["id"].toString());
    EXPECT_EQ(images->deleteDialog()["title"].toString(), "Delete untagged on Studio?");
    images->cancelDelete();
    images->askDelete(rows[0].toMap()["id"].toString());
    EXPECT_EQ(images->deleteDialog()["title"].toString(), "Delete nginx:1.27 on Studio?");
    // Lets requests already under way reach the agent, so they fall before the index taken next
    // and stay out of the compared order.
    h.runFor(1);
    const auto before = h.agent().requests().size();
    images->confirmDelete();
    EXPECT_FALSE(images->deleting());
    EXPECT_FALSE(images->buttonsEnabled()) << "one image operation at a time";
    ASSERT_TRUE(h.runUntil([&] { return !h.session->busyImageID(); }));
    EXPECT_EQ(h.session->actionMessage()->text, "Deleted nginx:1.27.");
    EXPECT_FALSE(h.session->actionMessage()->isError);
    std::vector<std::string> after;
    for (std::size_t i = before; i < h.agent().requests().size(); ++i) {
        const auto& operation = h.agent().requests()[i].operation;
        // The console sends other requests in the background; keeping these two prefixes leaves
        // what the deletion caused.
        if (operation.starts_with("containers.") || operation.starts_with("images.")) after.push_back(operation);
    }
    // The image list is read again before the containers. A poll by the pane in the same span
    // would add a second containers.images and break the equality.
    const std::vector<std::string> expected{"images.remove", "containers.images", "containers.snapshot"};
    EXPECT_EQ(after, expected) << "the images pane's poll stays quiet meanwhile";
    // The log entry may come later than the end of the busy state, so it gets a wait of its own.
    ASSERT_TRUE(h.runUntil([&] { return h.lastEntry() != nullptr; }));
    EXPECT_EQ(h.lastEntry()->event, "Delete image nginx:1.27");
    EXPECT_EQ(h.lastEntry()->isError, false);
}

TEST(ContainersPanelEndToEnd, TheRunSheetHandsOverTheTypedFormAndARefusalIsLoggedAsOne) {
    ContainersHarness h([](testing::TestAgent& agent) {
        // The agent answers the run with this error, so the request does reach it and the refusal
        // comes back in its words.
        auto& refusal = agent.config().behaviours["containers.run"];
        refusal.fault = testing::ReplyFault::errorReply;
        refusal.error = RemoteError{RemoteError::Code::notPermitted, "Port 8080 is in use on this Mac."};
    });
    auto images = h.panel<ImagesPaneModel>();
    images->setActive(true);
    ASSERT_TRUE(h.runUntil([&] { return images->hasSnapshot(); }));
    images->askRun(images->card()["rows"].toList()[0].toMap()["id"].toString());
    auto* sheet = images->runSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "Run nginx:1.27");
    EXPECT_TRUE(sheet->canRun()) << "an empty form runs the image as it is";
    sheet->addPort();
    // A new port row starts empty and blocks the run, although the form with no rows at all was
    // accepted.
    EXPECT_EQ(sheet->problem(), "Enter a number for every port, or remove the row.");
    EXPECT_FALSE(sheet->canRun());
    // Port rows are addressed by key and not by position, so the key is read from the row just
    // added.
    const int key = sheet->ports()[0].toMap()["key"].toInt();
    sheet->setHost(key, " 8080 ");
    sheet->setContainer(key, "80");
    sheet->setName("  web ");
    ASSERT_TRUE(sheet->canRun()) << sheet->problem().toStdString();

    sheet->run();
    // run() closes the sheet, so the `sheet` pointer is not used after this call.
    EXPECT_FALSE(images->runSheet()) << "the sheet closes at once";
    ASSERT_TRUE(h.runUntil([&] { return h.lastEntry() != nullptr; }));
    const auto sent = h.requests("containers.run");
    ASSERT_EQ(sent.size(), 1u);
    const auto body = nlohmann::json::parse(sent[0].body->begin(), sent[0].body->end());
    // The quotes around the name matter: "  web " was typed, so finding "web" directly between
    // quotes shows that the spaces were cut off.
    EXPECT_NE(body.dump().find("\"web\""), std::string::npos);
    EXPECT_NE(body.dump().find("8080"), std::string::npos);
    // The banner is searched and not compared whole, since it may put words of its own around the
    // agent's.
    EXPECT_NE(h.session->actionMessage()->text.find("Port 8080 is in use on this Mac."), std::string::npos);
    EXPECT_EQ(h.lastEntry()->event, "Run container from nginx:1.27");
    EXPECT_EQ(h.lastEntry()->isError, true);
}

TEST(ContainersPanelEndToEnd, TheSwitchAppearsOnlyWhenTheMacListsItsImages) {
    ContainersHarness h([](testing::TestAgent& agent) {
        std::vector<Operation> operations;
        // The agent announces what it can answer. Leaving out this one operation makes it a Mac
        // that cannot list images.
        for (const Operation& operation : testing::AgentFixtures::knownOperations())
            if (operation != Operation::images) operations.push_back(operation);
        agent.config().operations = operations;
    });
    auto panel = h.panel<ContainersPanelModel>();
    EXPECT_TRUE(panel->panes().isEmpty());
    panel->setPane("Images");
    EXPECT_FALSE(panel->showsImages()) << "the containers pane stays";
    panel->setActive(true);
    // The first request comes from opening the panel; a second one shows that the poll repeats.
    ASSERT_TRUE(h.runUntil([&] { return h.requests("containers.snapshot").size() >= 2; }))
        << "and keeps asking every 5 s";
}

}  // namespace
}  // namespace vintrel
