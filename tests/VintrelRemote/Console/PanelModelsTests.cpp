/*
 * Drives the panel models as the interface would, by opening, refreshing and confirming, and
 * compares the requests the test agent logs with what the panels then show. A panel passes its
 * questions to the Mac's session, which holds the loaded data and outlives the panel. Some panels
 * ask in two steps, the second after the first is answered, so the order and number of requests
 * matter as much as the texts. Counts are taken just before a step, because the agent's log also
 * holds earlier and unrelated requests.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "PanelHarness.h"
#include "RemoteProtocol/Messages/DNSProbeRequest.h"
#include "RemoteProtocol/Messages/PortPayloads.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelRemote/Views/PanelsView/DNSPanelModel.h"
#include "VintrelRemote/Views/PanelsView/NetworkPanelModel.h"
#include "VintrelRemote/Views/PanelsView/PanelModels.h"
#include "VintrelRemote/Views/PanelsView/SleepPanelModel.h"
#include "VintrelRemote/Views/MacDetailView/MacDetailModel.h"

namespace vintrel {
namespace {

// The offline notice's button, on the Mac page and on the panels tab:
// "Connect" ends the user's disconnection and "Try now" dials at once; either
// way the Mac comes back.
TEST(OfflineNoticeEndToEnd, ConnectAndTryNowBringTheMacBack) {
    PanelHarness h;
    auto page = h.panel<MacDetailModel>();
    auto tab = h.panel<PanelsTabModel>();

    // With `true` the disconnection counts as the user's own: the session is paused and the notice
    // offers to connect.
    h.session->disconnect(true);
    EXPECT_EQ(page->notice()["action"].toString(), "Connect");
    page->connectNow();
    // The pause ends within the call itself; the connection follows later.
    EXPECT_FALSE(h.session->isPaused());
    ASSERT_TRUE(h.runUntil([&] { return h.session->status().isOnline(); }));

    const int connections = h.agent().connectionCount();
    // With `false` the connection is lost without pausing the session, so the button offers a
    // retry instead.
    h.session->disconnect(false);
    EXPECT_EQ(page->notice()["action"].toString(), "Try now");
    tab->tryNow();
    ASSERT_TRUE(h.runUntil([&] { return h.session->status().isOnline(); }));
    // The count rises by exactly one. A scheduled retry running beside the button's dial would
    // make it two.
    EXPECT_EQ(h.agent().connectionCount(), connections + 1) << "dialled at once, once";
}

TEST(PortsPanelEndToEnd, AHolderThatOutlivesAGentleFreeIsForcedFromTheOffer) {
    PanelHarness h;
    auto ports = h.panel<PortsPanelModel>();
    ASSERT_TRUE(h.runUntil([&] { return !ports->shown().empty(); }));
    ASSERT_EQ(ports->shown().front().port, 3000);
    // The process holding the port now survives a request without force, which is what leads to
    // the offer below.
    h.agent().fixtures().holdStubbornly(3000);

    ports->askToFree(0);
    EXPECT_EQ(ports->dialog()["title"].toString(), "Free port 3000 on Studio?");
    ports->confirm();
    EXPECT_FALSE(ports->confirming());
    // The gentle request has been answered and the port is still held. The session remembers this,
    // and the panel builds its offer from it.
    ASSERT_TRUE(h.runUntil([&] { return h.session->lastActionNeedsForce(); }));
    EXPECT_EQ(h.session->actionMessage()->text, "It is still running. You can force quit it.");
    EXPECT_EQ(ports->forceOffer(), "Force free port 3000\u2026");

    ports->askToForce();
    EXPECT_EQ(ports->dialog()["confirm"].toString(), "Force free port 3000");
    EXPECT_TRUE(ports->dialog()["destructive"].toBool());
    ports->confirm();
    ASSERT_TRUE(h.runUntil([&] { return !h.session->lastActionNeedsForce(); }));
    const auto requests = h.requests("ports.free");
    // One gentle request and one forced, so index 1 is the forced one.
    ASSERT_EQ(requests.size(), 2u);
    const auto forced = decodeJson<FreePortRequest>(std::string(requests[1].body->begin(), requests[1].body->end()));
    EXPECT_TRUE(forced.force);
    EXPECT_EQ(forced.port.port, 3000);
    ASSERT_TRUE(h.runUntil([&] { return ports->shown().size() == 1; })) << "the port list is read again";
    EXPECT_EQ(ports->forceOffer(), "");

    // A following "Free…" asks gently again.
    ports->askToFree(0);
    // The earlier force does not carry over: the next dialog starts without the destructive mark.
    EXPECT_FALSE(ports->dialog()["destructive"].toBool());
    ports->cancel();
    EXPECT_FALSE(ports->confirming());
}

TEST(ProcessesPanelEndToEnd, AsksFiveSecondsAfterEachReplyOnlyWhileShown) {
    PanelHarness h;
    auto processes = h.panel<ProcessesPanelModel>();
    // The list may have been asked for before the panel was shown, so the count starts here and
    // not at zero.
    const std::size_t before = h.sent("processes.list");
    processes->setActive(true);
    ASSERT_TRUE(h.runUntil([&] { return processes->hasList(); }));
    EXPECT_EQ(processes->countText(), "3 processes");
    ASSERT_TRUE(h.runUntil([&] { return h.sent("processes.list") >= before + 3; }));
    const auto requests = h.requests("processes.list");
    // Three new requests sit at `before` to `before + 2` and give two gaps. The pause runs from
    // the reply, so a gap is 5 s plus the time of the answer, within the half second allowed.
    for (std::size_t i = before + 1; i < before + 3; ++i)
        EXPECT_NEAR(requests[i].time.since(requests[i - 1].time), 5, 0.5);

    processes->setActive(false);
    // A request sent just before the panel was hidden may still arrive; it is let in before the
    // count is fixed.
    h.runFor(2);
    const std::size_t stopped = h.sent("processes.list");
    h.runFor(30);
    EXPECT_EQ(h.sent("processes.list"), stopped) << "a panel off screen asks nothing";
}

TEST(QuitFlowEndToEnd, QuitThenBannerAndReloadAndAVanishedPid) {
    PanelHarness h;
    auto vitals = h.panel<VitalsPanelModel>();
    // No process has this number, so no dialog opens and the banner tells it as news, not as an
    // error.
    vitals->quitByPID(99999);
    ASSERT_TRUE(h.runUntil([&] { return h.session->actionMessage().has_value(); }));
    EXPECT_EQ(h.session->actionMessage()->text, "That process has already quit.");
    EXPECT_FALSE(h.session->actionMessage()->isError);
    EXPECT_FALSE(vitals->quitting());

    vitals->quitByPID(4242);
    // The dialog names the process, so it opens once the process is known and not within the call.
    ASSERT_TRUE(h.runUntil([&] { return vitals->quitting(); }));
    EXPECT_EQ(vitals->quitDialog()["title"].toString(), "Quit node on Studio?");
    const std::size_t lists = h.sent("processes.list");
    vitals->confirmQuit();
    EXPECT_FALSE(vitals->quitting());
    ASSERT_TRUE(h.runUntil([&] { return h.sent("processes.list") > lists; })) << "the list is read again";
    // Waits for a list that is loaded and lacks the process. Checking just for the missing entry
    // would fail to tell a list that is not there.
    ASSERT_TRUE(h.runUntil([&] { return h.session->processes().value() && !h.session->processes().value()->entry(4242); }));
    EXPECT_EQ(h.session->actionMessage()->text, "node was stopped.");
    // One request for two attempts: the vanished process never led to one.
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
    // Spaces around the filter text do not count, and one of the three processes matches.
    processes->setFilter(" 88 ");
    ASSERT_EQ(processes->shown().size(), 1u);

    // The row number refers to the filtered list on screen, not to the full one.
    processes->inspectRow(0);
    EXPECT_TRUE(processes->inspecting());
    // The origin is loaded separately from the process list, so the inspector is open before its
    // chain is known.
    ASSERT_TRUE(h.runUntil([&] { return h.session->processOrigin().value().has_value(); }));
    EXPECT_EQ(processes->inspector()["chain"].toString(), "launchd (1)");
    EXPECT_FALSE(processes->inspector()["summary"].toString().isEmpty());
    processes->closeInspector();
    EXPECT_FALSE(processes->inspecting());
}

// The operations of `wanted` in the order the agent received them.
std::vector<std::string> askedOf(PanelHarness& h, const std::vector<std::string>& wanted) {
    // Repeats are kept, so comparing the result with a list checks the order and the number of
    // requests at once.
    std::vector<std::string> names;
    for (const auto& request : h.agent().requests())
        if (std::find(wanted.begin(), wanted.end(), request.operation) != wanted.end()) names.push_back(request.operation);
    return names;
}

TEST(NetworkPanelEndToEnd, OpensWithTheSnapshotThenTheExtrasAndRefreshAsksForTheSnapshotOnly) {
    PanelHarness h;
    auto network = h.panel<NetworkPanelModel>();
    EXPECT_EQ(network->loadLook(), "asking");
    network->open();
    network->open();  // the panel asks once per opening, however often QML calls
    // The extras come last, so their card means that the snapshot is there too.
    ASSERT_TRUE(h.runUntil([&] { return network->extrasLook() == "card"; }));
    const std::vector<std::string> both{"network.snapshot", "network.extras"};
    // Two open() calls, yet one request of each kind, the snapshot first.
    EXPECT_EQ(askedOf(h, both), both);
    EXPECT_EQ(network->loadLook(), "nothing");
    EXPECT_EQ(network->headline()["text"].toString(), "Connected through Wi-Fi");
    EXPECT_EQ(network->primary()["icon"].toString(), "wifi");
    EXPECT_EQ(network->others().size(), 1);
    EXPECT_EQ(network->updated(), "Updated Just now");
    // The Mac's proxy and its one VPN, which is not connected.
    const auto lines = network->extrasLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1].toMap()["value"].toString(), "None connected");
    EXPECT_EQ(lines[1].toMap()["dot"].toString(), "");

    network->refresh();
    // The reload shows within the call, before any reply.
    EXPECT_TRUE(network->refreshing());
    EXPECT_EQ(network->updated(), "") << "no time while a reload runs";
    EXPECT_TRUE(network->hasSnapshot()) << "the snapshot stays on screen while it reloads";
    ASSERT_TRUE(h.runUntil([&] { return !network->refreshing(); }));
    // The refresh adds a snapshot at the end and no second request for the extras.
    EXPECT_EQ(askedOf(h, both), (std::vector<std::string>{"network.snapshot", "network.extras", "network.snapshot"}));
}

TEST(NetworkPanelEndToEnd, APanelClosedBeforeItsFirstAnswerAsksForNothingMore) {
    PanelHarness h;
    {
        auto network = h.panel<NetworkPanelModel>();
        auto dns = h.panel<DNSPanelModel>();
        // Both panels are destroyed at the end of this block, while their first questions are
        // still unanswered.
        network->open();
        dns->open();
    }
    // The session owns these loads, so they finish without the panels. The follow-up questions
    // come from the panels and must not be sent.
    ASSERT_TRUE(h.runUntil([&] {
        return h.session->network().kind() == MacSession::NetworkLoad::Kind::loaded &&
               h.session->dns().kind() == MacSession::DNSLoad::Kind::loaded;
    }));
    h.runFor(5);
    EXPECT_EQ(h.sent("network.extras"), 0u);
    EXPECT_EQ(h.sent("dns.overrides"), 0u);
}

TEST(DNSPanelEndToEnd, OverridesAfterTheConfigurationWithTheirOwnTryAgain) {
    PanelHarness h;
    // Just the second of the two questions fails, so the configuration can still be shown.
    h.agent().config().behaviours["dns.overrides"].fault = testing::ReplyFault::errorReply;
    auto dns = h.panel<DNSPanelModel>();
    dns->open();
    ASSERT_TRUE(h.runUntil([&] { return dns->overridesLook() == "failed"; }));
    const std::vector<std::string> both{"dns.configuration", "dns.overrides"};
    EXPECT_EQ(askedOf(h, both), both);
    EXPECT_TRUE(dns->hasConfiguration());
    // The message says which part failed, since the rest of the panel has loaded.
    EXPECT_TRUE(dns->overridesFailure().startsWith("Local overrides (/etc/hosts, /etc/resolver): "));

    // Refresh asks for the configuration and leaves the failed overrides as they are.
    dns->refresh();
    ASSERT_TRUE(h.runUntil([&] { return !dns->refreshing(); }));
    EXPECT_EQ(h.sent("dns.configuration"), 2u);
    EXPECT_EQ(h.sent("dns.overrides"), 1u);
    EXPECT_EQ(dns->overridesLook(), "failed");

    // Removing the entry returns the agent to its normal answer, so the retry can succeed.
    h.agent().config().behaviours.erase("dns.overrides");
    dns->retryOverrides();
    ASSERT_TRUE(h.runUntil([&] { return dns->overridesLook() == "card"; }));
    // The count stays at 2: the retry repeats the failed question alone.
    EXPECT_EQ(h.sent("dns.configuration"), 2u);
    EXPECT_EQ(dns->overridesNote(), "In effect");
}

TEST(DNSPanelEndToEnd, ExplanationsFollowTheTypedNameAndTestAllSendsItAsTyped) {
    PanelHarness h;
    auto dns = h.panel<DNSPanelModel>();
    dns->open();
    // The explanations are worked out from the loaded overrides, so these have to be there before
    // the names are tried.
    ASSERT_TRUE(h.runUntil([&] { return dns->overridesLook() == "card"; }));
    EXPECT_TRUE(dns->explanations().isEmpty()) << "the default name is not overridden";
    const std::size_t requests = h.agent().requests().size();
    struct Case {
        QString name;
        QString starts;  // the first explanation, empty for none
    };
    // Case, outer spaces and a final dot are ignored in the comparison. A resolver entry covers
    // names ending in its domain: build.corp.example matches corp.example, while corp.example.org
    // merely begins with it and does not.
    const std::vector<Case> cases{
        {"localhost", "/etc/hosts line 9 maps localhost to 127.0.0.1."},
        {" LocalHost. ", "/etc/hosts line 9 maps localhost to 127.0.0.1."},
        {"build.corp.example", "/etc/resolver/corp.example sends lookups for *.corp.example to 10.1.1.1."},
        {"corp.example.org", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        dns->setTestName(c.name);
        const auto lines = dns->explanations();
        if (c.starts.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << c.name.toStdString();
        } else {
            ASSERT_EQ(lines.size(), 1) << c.name.toStdString();
            EXPECT_TRUE(lines[0].toString().startsWith(c.starts)) << lines[0].toString().toStdString();
        }
    }
    EXPECT_EQ(h.agent().requests().size(), requests) << "the explanations ask the Mac nothing";

    // The explanations ignore case, spaces and the final dot, but the probe must carry the text
    // unchanged; this name has all three, so any tidying would show.
    dns->setTestName(" Example.COM. ");
    EXPECT_TRUE(dns->canTestAll());
    dns->testAll();
    // The row shows its running state at once, before the Mac has answered.
    EXPECT_EQ(dns->servers()[0].toMap()["probe"].toString(), "running");
    ASSERT_TRUE(h.runUntil([&] { return dns->servers()[0].toMap()["probe"].toString() == "line"; }));
    EXPECT_EQ(dns->servers()[0].toMap()["text"].toString(), "NOERROR \u00b7 2 answers \u00b7 12 ms");
    EXPECT_EQ(dns->servers()[0].toMap()["role"].toString(), "good");
    // This is a copy of the log, so the reference to its last entry stays valid while it is
    // examined.
    const auto probes = h.agent().requests();
    const auto& last = probes.back();
    ASSERT_EQ(last.operation, "dns.probe");
    const auto sent = decodeJson<DNSProbeRequest>(std::string(last.body->begin(), last.body->end()));
    EXPECT_EQ(sent.server, "192.168.1.1");
    EXPECT_EQ(sent.name, " Example.COM. ");
}

TEST(SleepPanelEndToEnd, LoadsOnOpeningAndNamesTheMac) {
    PanelHarness h;
    auto sleep = h.panel<SleepPanelModel>();
    sleep->open();
    ASSERT_TRUE(h.runUntil([&] { return sleep->hasSnapshot(); }));
    // One opening sends one request; the refresh below brings the count to 2.
    EXPECT_EQ(h.sent("sleep.snapshot"), 1u);
    EXPECT_EQ(sleep->headline()["text"].toString(), "Studio is awake because you are using it");
    EXPECT_EQ(sleep->headline()["tone"].toString(), "good");
    // The Mac is awake because it is in use, so no process is listed as keeping it awake.
    EXPECT_TRUE(sleep->blockers().isEmpty());
    EXPECT_EQ(sleep->sleepAfter(), "10 min");
    EXPECT_EQ(sleep->displaySleepsAfter(), "5 min");
    sleep->refresh();
    ASSERT_TRUE(h.runUntil([&] { return !sleep->refreshing(); }));
    EXPECT_EQ(h.sent("sleep.snapshot"), 2u);
}

}  // namespace
}  // namespace vintrel
