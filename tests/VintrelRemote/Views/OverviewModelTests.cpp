/*
 * Drives the overview page's model and its Mac cards with a demo fleet and checks what they would
 * show. Tests publish statuses, vitals or histories into a session, or set something on the
 * console or the model, then let the event loop turn and read the result. That turn matters
 * because the model gathers changes and rebuilds later, not inside the publishing call. Rows are
 * compared as short strings, the rest as values looked up in the page's map.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <cstdlib>
#include <ctime>
#include <tuple>

#include "../Shots/DemoFleet.h"
#include "../Shots/DemoSeam.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/OverviewView/MacCardModel.h"
#include "VintrelRemote/Views/OverviewView/OverviewModel.h"
#include "VintrelRemote/Views/OverviewView/OverviewRules.h"
#include "VintrelRemote/Views/RootView/RootModel.h"

namespace vintrel {
namespace {

// The demo fleet's consoles: paired Macs that never connect, on a virtual
// clock standing at 09:40 UTC; the desktop's zone is UTC here.
class OverviewModelTest : public ::testing::Test {
protected:
    // Greetings depend on the local hour, so the zone is fixed before the first test of the suite
    // runs. The 1 overwrites a TZ already set, and tzset makes the C library read it again.
    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // Width and name are set before the console, so the first page the tests see already has them.
    // Call this before session() or rows(), since root_ is null until then.
    void open(RootModel* root) {
        root_ = root;
        model_.setContentWidth(1000);
        model_.setFirstName(QStringLiteral("Dana"));
        model_.setConsole(root->console());
        settle();
    }
    // One turn may queue work for the next, so a few are run before a test reads anything.
    static void settle() {
        for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    }
    // The index is not checked; it must be below the number of Macs the fleet was made with.
    MacSession& session(int index) { return *root_->console()->orderedSessions()[static_cast<std::size_t>(index)]; }
    // A missing key gives an empty string and no failure, so a mistyped one shows up as a mismatch
    // with "".
    QString text(const char* key) const {
        return model_.page().value(QStringLiteral("pill")).toMap().value(QLatin1String(key)).toString();
    }
    // The rows as "kind" or "kind:title:detail:action", cards as "cards:N".
    std::vector<std::string> rows() {
        std::vector<std::string> list;
        for (const OverviewRow& row : model_.rows()->rows()) {
            std::string line = OverviewRows::kindName(row.kind).toStdString();
            // Only a title with a group ID gets ":action", so Studio's ends in it while
            // Ungrouped's stops after its count.
            if (row.kind == OverviewRow::Kind::groupTitle) {
                line += ":" + row.title.toStdString() + ":" + row.detail.toStdString() + (row.groupID.isEmpty() ? "" : ":action");
            }
            if (row.kind == OverviewRow::Kind::cards || row.kind == OverviewRow::Kind::nearby) {
                line += ":" + std::to_string(row.items.size());
            }
            list.push_back(line);
        }
        return list;
    }

    // Members are destroyed in reverse order, so model_ goes before fleet_, which made the console
    // the model reads.
    DemoFleet fleet_;
    RootModel* root_ = nullptr;
    OverviewModel model_;
};

using Rows = std::vector<std::string>;

TEST_F(OverviewModelTest, SectionsFollowTheGroups) {
    open(fleet_.make(5, true, true));
    fleet_.showReadings(root_);
    // Mac 2 is connecting and so not online, which makes Studio's title "1 of 2 online".
    DemoSeam::publishStatus(session(1), SessionStatus::connecting());
    settle();
    // Studio holds Macs 1 and 2, Lab Mac 4; Macs 3 and 5 are in no group. At
    // 1000 points three cards share a row; two nearby cells a row of four.
    EXPECT_EQ(rows(), (Rows{"header", "tiles", "macsHeader", "groupTitle:Studio:1 of 2 online:action", "cards:2",
                            "groupTitle:Lab:1 of 1 online:action", "cards:1", "groupTitle:Ungrouped:2 of 2 online",
                            "cards:2", "nearbyTitle", "nearby:2"}));

    ConsoleModel& console = *root_->console();
    MacGroups groups = console.groups();
    // The empty group goes between Studio and Lab. Had it a title, Lab would move from row 5 to
    // row 6 and the count would pass 11.
    groups = MacGroups({groups.groups()[0], MacGroup("group-empty", "Empty", 2, {}), groups.groups()[1]});
    console.setGroups(groups);
    settle();
    EXPECT_EQ(rows()[5], "groupTitle:Lab:1 of 1 online:action") << "a group without Macs shows nothing";
    EXPECT_EQ(rows().size(), 11u);

    // With just an empty group left, all five Macs are ungrouped. The Ungrouped title stays
    // because a group exists, and five cards at three a row split into 3 and 2.
    console.setGroups(MacGroups({MacGroup("group-empty", "Empty", 0, {})}));
    settle();
    EXPECT_EQ(rows(), (Rows{"header", "tiles", "macsHeader", "groupTitle:Ungrouped:4 of 5 online", "cards:3", "cards:2",
                            "nearbyTitle", "nearby:2"}));

    // Clearing the nearby list drops its title along with its cells.
    console.setGroups(MacGroups());
    console.setNearby({});
    model_.setContentWidth(500);
    settle();
    EXPECT_EQ(rows(), (Rows{"header", "tiles", "macsHeader", "cards:1", "cards:1", "cards:1", "cards:1", "cards:1"}))
        << "no titles without groups; one card a row when two do not fit";
}

TEST_F(OverviewModelTest, NoMacYet) {
    open(fleet_.make(0, false, true, true));
    EXPECT_EQ(rows(), (Rows{"header", "gettingStarted", "nearbyTitle", "nearby:2"}));
    EXPECT_EQ(text("text"), "No Macs yet");
    EXPECT_EQ(model_.page().value(QStringLiteral("health")).toString(), "none");
    // The joins row takes index 1, where gettingStarted stood before.
    model_.setPendingJoins(1);
    settle();
    EXPECT_EQ(rows()[1], "joins") << "the joins' place opens under the header while some wait";
}

TEST_F(OverviewModelTest, EveryMacDisconnectedCountsNone) {
    open(fleet_.make(3, false));
    fleet_.showReadings(root_);
    // The Macs stay paired but no longer count, so the tiles row remains while the pill reads as
    // if there were none.
    for (int index = 0; index < 3; ++index) fleet_.disconnectMac(root_, index);
    settle();
    EXPECT_EQ(rows()[1], "tiles") << "the paired list is not empty";
    EXPECT_EQ(text("text"), "No Macs yet");
    const QVariantList tiles = model_.page().value(QStringLiteral("tiles")).toList();
    EXPECT_EQ(tiles[0].toMap().value(QStringLiteral("value")).toString(), "0");
    EXPECT_EQ(tiles[2].toMap().value(QStringLiteral("value")).toString(), "—");
    EXPECT_TRUE(tiles[2].toMap().value(QStringLiteral("trail")).toList().isEmpty());
}

TEST_F(OverviewModelTest, HealthAndTrailsFollowTheReadings) {
    open(fleet_.make(3, false));
    fleet_.showReadings(root_);
    settle();
    // Mac 2 runs at 90 % CPU: an issue, so one Mac needs attention.
    EXPECT_EQ(text("text"), "1 needs attention");
    EXPECT_EQ(model_.page().value(QStringLiteral("health")).toString(), "attention");
    const QVariantList tiles = model_.page().value(QStringLiteral("tiles")).toList();
    EXPECT_EQ(tiles[2].toMap().value(QStringLiteral("trail")).toList().size(), 60);

    // The spy starts after the page has settled, so the rebuilds of the setup are not counted.
    QSignalSpy rebuilt(&model_, &OverviewModel::pageChanged);
    for (int index = 0; index < 3; ++index) DemoSeam::publishStatus(session(index), SessionStatus::offline());
    // This must be read before settle(): it shows that the three publishes only marked the page
    // for a rebuild.
    EXPECT_EQ(rebuilt.count(), 0) << "nothing is rebuilt within the turn";
    settle();
    EXPECT_EQ(rebuilt.count(), 1) << "three changes, one rebuild";
    EXPECT_EQ(text("text"), "No Macs online");
    EXPECT_EQ(model_.page().value(QStringLiteral("health")).toString(), "none");
}

TEST_F(OverviewModelTest, FleetTrailFollowsALiveSampleThatComesWithoutNewVitals) {
    open(fleet_.make(3, false));
    fleet_.showReadings(root_);
    settle();
    // The third tile carries the CPU trail. The lambda reads the page anew on each call, so before
    // and after can differ.
    const auto cpuTrail = [&] {
        return model_.page().value(QStringLiteral("tiles")).toList()[2].toMap().value(QStringLiteral("trail")).toList();
    };
    const QVariantList before = cpuTrail();
    ASSERT_FALSE(before.isEmpty());
    // This is a copy, so the new sample reaches the session only through publishHistory. The time
    // is taken before record() adds to the samples it is read from.
    MacHistory history = session(0).history();
    const Date at = history.live().back().time.adding(10);
    history.record(HistorySample{.time = at, .cpu = 1.0, .memory = 0.5}, at.adding(10));
    // No vitals are published here, so a trail that was rebuilt on new vitals alone would stay as
    // it was.
    DemoSeam::publishHistory(session(0), std::move(history));
    settle();
    EXPECT_NE(cpuTrail(), before) << "the history's live samples are the trail's";
}

TEST_F(OverviewModelTest, PageClockTurnsGreetingAndSkyAtNoon) {
    open(fleet_.make(2, false));
    const auto period = [&] { return model_.page().value(QStringLiteral("period")).toString(); };
    EXPECT_EQ(model_.greeting(), "Good morning, Dana");
    // 09:40 plus 8340 s is 11:59, the last minute that still counts as morning.
    fleet_.advance(root_, 2 * 3600 + 19 * 60);  // 11:59
    EXPECT_EQ(model_.greeting(), "Good morning, Dana");
    // One refresh interval is enough to cross noon. Nothing is published in between, so the page's
    // own clock has to bring the change.
    fleet_.advance(root_, OverviewModel::refreshSeconds);
    EXPECT_EQ(model_.greeting(), "Good afternoon, Dana") << "within 300 s of noon, with nothing else changing";
    EXPECT_EQ(period(), "afternoon");
    // Without a name the comma goes too.
    model_.setFirstName(QString());
    settle();
    EXPECT_EQ(model_.greeting(), "Good afternoon");
}

TEST_F(OverviewModelTest, CardsWatchOnlyTheirOwnMac) {
    open(fleet_.make(2, false));
    MacCardModel first;
    MacCardModel second;
    first.setConsole(root_->console());
    first.setMacID(fleet_.macID(root_, 0));
    second.setConsole(root_->console());
    second.setMacID(fleet_.macID(root_, 1));
    EXPECT_EQ(first.look().footer, "Offline");
    EXPECT_EQ(first.look().statusWord, "Offline");
    EXPECT_TRUE(first.look().subtitle.startsWith("Paired"));

    // The spies come after both cards have their console and Mac, so the signals of that setup are
    // left out.
    QSignalSpy firstChanged(&first, &MacCardModel::metricsChanged);
    QSignalSpy secondHeader(&second, &MacCardModel::headerChanged);
    QSignalSpy secondMetrics(&second, &MacCardModel::metricsChanged);
    QSignalSpy secondTrail(&second, &MacCardModel::trailChanged);
    QSignalSpy secondFooter(&second, &MacCardModel::footerChanged);
    MacVitals vitals = MacVitals::empty(DemoFleet::start);
    // A load of 0.95 is high enough to raise an issue; the footer check below dereferences issue()
    // and relies on that.
    vitals.cpu = CPUUsage{.total = 0.95};
    // The incoming rate is negative on purpose: the card must show it as rateText(0), not as a
    // minus figure.
    vitals.network = NetworkThroughput{.interfaces = {InterfaceThroughput{.name = "en0", .inBytesPerSecond = -500,
                                                                          .outBytesPerSecond = 2048}},
                                       .intervalSeconds = 1};
    DemoSeam::publishVitals(session(1), vitals);
    // Vitals and status are published within one turn, so a card that signalled at each publish
    // would count 2 where 1 is expected.
    DemoSeam::publishStatus(session(1), SessionStatus::online());
    settle();
    EXPECT_EQ(firstChanged.count(), 0);
    const MacCardLook& card = second.look();
    EXPECT_EQ(card.footer.toStdString(), *vitals.issue());
    EXPECT_TRUE(card.footerIssue);
    EXPECT_EQ(card.rateIn.toStdString(), rateText(0));
    EXPECT_EQ(card.statusWord, "Online");
    EXPECT_EQ(second.cpu().toDouble(), 0.95);
    // The trail stays at 0 because no history was published, while header, metrics and footer each
    // changed.
    EXPECT_EQ(std::tuple(secondHeader.count(), secondMetrics.count(), secondTrail.count(), secondFooter.count()),
              std::tuple(1, 1, 0, 1))
        << "a part of the card signals once, and only when it changed";

    // The footer carries an ellipsis and the status word does not, so the two texts are checked
    // apart.
    DemoSeam::publishStatus(session(0), SessionStatus::connecting());
    settle();
    EXPECT_EQ(first.look().footer, "Connecting…");
    EXPECT_EQ(first.look().statusWord, "Connecting");
}

}  // namespace
}  // namespace vintrel
