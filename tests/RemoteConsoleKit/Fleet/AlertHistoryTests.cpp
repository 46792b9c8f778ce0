#include <gtest/gtest.h>

#include "RemoteConsoleKit/Fleet/AlertHistory.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

using Kind = FleetAlert::Kind;

const Date t0{736'000'000};

FleetAlert alert(std::uint8_t mac, Kind kind, Date since = t0) {
    return FleetAlert{.macID = Bytes(32, mac), .macName = "Mac " + std::to_string(mac), .kind = kind, .message = "m", .since = since};
}

AlertRecord ended(std::uint8_t mac, Date end, std::string kind = "cpu") {
    return AlertRecord{.id = Uuid::random(), .macID = Bytes(32, mac), .macName = "x", .kind = std::move(kind), .message = "m",
                       .started = end.adding(-60), .ended = end};
}

TEST(AlertHistory, OneOpenRecordPerActiveAlert) {
    AlertHistory history;
    const std::vector<FleetAlert> active{alert(1, Kind::cpu), alert(2, Kind::offline)};
    EXPECT_TRUE(history.update(active, t0.adding(5)));
    ASSERT_EQ(history.records().size(), 2u);
    EXPECT_EQ(history.records()[0].key(), active[0].id());
    EXPECT_EQ(history.records()[0].started, t0);
    const AlertHistory before = history;
    EXPECT_FALSE(history.update(active, t0.adding(10)));
    EXPECT_EQ(history, before);

    // The cpu alert clears, then comes back: a second record with a new id.
    EXPECT_TRUE(history.update({active[1]}, t0.adding(15)));
    EXPECT_EQ(history.records()[0].ended, t0.adding(15));
    EXPECT_FALSE(history.records()[0].endNote);
    EXPECT_TRUE(history.update(std::vector<FleetAlert>{alert(1, Kind::cpu, t0.adding(20)), active[1]}, t0.adding(20)));
    ASSERT_EQ(history.records().size(), 3u);
    EXPECT_NE(history.records()[2].id, history.records()[0].id);
    EXPECT_EQ(history.records()[2].started, t0.adding(20));
    EXPECT_TRUE(history.records()[2].isActive());

    EXPECT_TRUE(history.update({}, t0.adding(30)));
    EXPECT_FALSE(history.update({}, t0.adding(35)));
    EXPECT_TRUE(history.past().size() == 3);
}

TEST(AlertHistory, UnknownKindsEndAndAreNotCritical) {
    AlertRecord gpu{.id = Uuid::random(), .macID = Bytes(32, 1), .macName = "a", .kind = "gpu", .message = "m", .started = t0};
    AlertHistory history({gpu});
    EXPECT_FALSE(gpu.alertKind());
    EXPECT_FALSE(gpu.isCritical());
    EXPECT_TRUE(history.update({alert(1, Kind::cpu)}, t0.adding(60)));
    EXPECT_EQ(history.records()[0].ended, t0.adding(60));
    EXPECT_TRUE(history.records()[1].isActive());
}

TEST(AlertHistory, PrunesByAgeAtExactlyThirtyDays) {
    const Date now = t0.adding(40 * 86400.0);
    AlertHistory history({ended(1, now.adding(-AlertHistory::retention)), ended(2, now.adding(-AlertHistory::retention - 0.001))});
    EXPECT_TRUE(history.prune(now));
    ASSERT_EQ(history.records().size(), 1u);
    EXPECT_EQ(history.records()[0].macID, Bytes(32, 1));
    EXPECT_FALSE(history.prune(now)) << "nothing more to drop";
}

TEST(AlertHistory, CapDropsEndedRecordsBeforeOpenOnes) {
    // 501 records: the first is open and its alert still active.
    std::vector<AlertRecord> records;
    records.push_back(AlertRecord{.id = Uuid::random(), .macID = Bytes(32, 0), .macName = "a", .kind = "cpu", .message = "m", .started = t0});
    for (int i = 0; i < 500; ++i) records.push_back(ended(1, t0.adding(i)));
    AlertHistory history = AlertHistory::fromStoredRecords(records);
    EXPECT_TRUE(history.prune(t0.adding(600)));
    ASSERT_EQ(history.records().size(), 500u);
    EXPECT_EQ(history.records()[0].id, records[0].id);
    EXPECT_EQ(history.records()[1].id, records[2].id);
}

TEST(AlertHistory, MoreActiveAlertsThanTheCapKeepTheirRecords) {
    std::vector<FleetAlert> active;
    for (int mac = 0; mac < 130; ++mac) {
        for (const auto kind : {Kind::cpu, Kind::memory, Kind::disk, Kind::offline}) active.push_back(alert(static_cast<std::uint8_t>(mac), kind));
    }
    AlertHistory history;
    EXPECT_TRUE(history.update(active, t0));
    EXPECT_EQ(history.records().size(), 520u);
    const AlertHistory before = history;
    // Nothing changes while the same alerts stay active: no record is dropped
    // and opened again under a new id.
    EXPECT_FALSE(history.update(active, t0.adding(5)));
    EXPECT_FALSE(history.prune(t0.adding(5))) << "over the cap with every record open, nothing is dropped";
    EXPECT_EQ(history, before);
}

TEST(AlertHistory, InitKeepsTheLastFiveHundred) {
    std::vector<AlertRecord> records;
    for (int i = 0; i < 600; ++i) records.push_back(ended(1, t0.adding(i)));
    const AlertHistory kept(records);
    ASSERT_EQ(kept.records().size(), 500u);
    EXPECT_EQ(kept.records().front().id, records[100].id);

    const std::string file = encodeJson(AlertHistory::fromStoredRecords(records));
    EXPECT_EQ(decodeJson<AlertHistory>(file).records().size(), 600u);
}

TEST(AlertHistory, DurationsCloseOpenRemoveAndPast) {
    AlertRecord open{.id = Uuid::random(), .macID = Bytes(32, 1), .macName = "a", .kind = "memory", .message = "m", .started = t0};
    EXPECT_EQ(open.duration(t0.adding(90)), 90);
    EXPECT_TRUE(open.isCritical());
    const AlertRecord done = ended(2, t0.adding(500));
    EXPECT_EQ(done.duration(t0.adding(99999)), 60);

    AlertHistory history({ended(2, t0.adding(30)), open, ended(3, t0.adding(10)), open, ended(2, t0.adding(30))});
    history.closeOpen(t0.adding(100), "Vintrel Remote quit while this was active");
    const auto past = history.past();
    ASSERT_EQ(past.size(), 5u);
    EXPECT_EQ(past[0].endNote, "Vintrel Remote quit while this was active");
    EXPECT_EQ(past[1].endNote, "Vintrel Remote quit while this was active");
    EXPECT_EQ(past[2].id, history.records()[0].id);  // equal ends keep their stored order
    EXPECT_EQ(past[3].id, history.records()[4].id);
    EXPECT_FALSE(history.records()[0].endNote);

    history.remove(Bytes(32, 2));
    EXPECT_EQ(history.records().size(), 3u);
    EXPECT_EQ(history.recordsFor(Bytes(32, 1)).size(), 2u);
    EXPECT_TRUE(history.recordsFor(Bytes(31, 1)).empty());
}

TEST(AlertHistory, ClearThenUpdateReopensActiveAlerts) {
    AlertHistory history;
    const std::vector<FleetAlert> active{alert(1, Kind::disk, t0.adding(-300))};
    history.update(active, t0);
    history.clear();
    EXPECT_TRUE(history.update(active, t0.adding(5)));
    ASSERT_EQ(history.records().size(), 1u);
    EXPECT_EQ(history.records()[0].started, t0.adding(-300));
}

TEST(AlertHistory, FileForm) {
    AlertRecord record{.id = *Uuid::parse("0A1B2C3D-0000-4000-8000-000000000001"), .macID = {1, 2, 3}, .macName = "Studio",
                       .kind = "gpu", .message = "CPU above 90% for 5 min", .started = Date{1.5}};
    AlertHistory history({record});
    EXPECT_EQ(encodeJson(history),
              R"({"records":[{"id":"0A1B2C3D-0000-4000-8000-000000000001","kind":"gpu","macID":"AQID","macName":"Studio",)"
              R"("message":"CPU above 90% for 5 min","started":1.5}]})");
    record.ended = Date{9.25};
    record.endNote = "note";
    history = AlertHistory({record});
    EXPECT_EQ(decodeJson<AlertHistory>(encodeJson(history)), history);

    EXPECT_THROW(decodeJson<AlertHistory>("{}"), DecodingError);
    EXPECT_THROW(decodeJson<AlertHistory>(R"({"records":[{"id":"0A1B2C3D-0000-4000-8000-000000000001","macID":"AQID",)"
                                          R"("macName":"a","kind":"cpu","started":1}]})"),
                 DecodingError);
    const auto nullOptionals = decodeJson<AlertHistory>(R"({"records":[{"id":"0A1B2C3D-0000-4000-8000-000000000001",)"
                                                        R"("macID":"AQID","macName":"a","kind":"cpu","message":"m",)"
                                                        R"("started":1,"ended":null,"endNote":null,"other":3}]})");
    EXPECT_TRUE(nullOptionals.records()[0].isActive());
}

}  // namespace
}  // namespace vintrel
