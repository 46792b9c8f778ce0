#include <gtest/gtest.h>

#include "RemoteConsoleKit/Fleet/ConsoleActivity.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

ConsoleActivity entry(int n, Bytes mac = Bytes(32, 7)) {
    return ConsoleActivity{.id = Uuid::random(), .date = Date{1000.0 + n}, .macID = std::move(mac), .macName = "Studio",
                           .event = "Quit Safari", .outcome = "Quit Safari."};
}

std::vector<ConsoleActivity> entries(int count) {
    std::vector<ConsoleActivity> out;
    for (int i = 0; i < count; ++i) out.push_back(entry(i));
    return out;
}

TEST(ConsoleActivityLog, AppendKeepsTheNewestFiveHundred) {
    struct Case {
        int before;
        std::size_t after;
        int firstKept;  // index into the entries before the append
    };
    for (const Case c : {Case{499, 500, 0}, Case{500, 500, 1}, Case{700, 500, 201}}) {
        const auto existing = entries(c.before);
        ConsoleActivityLog log(existing);
        EXPECT_EQ(log.entries().size(), static_cast<std::size_t>(c.before));  // nothing trims before an append
        const ConsoleActivity added = entry(9999);
        log.append(added);
        ASSERT_EQ(log.entries().size(), c.after) << c.before;
        EXPECT_EQ(log.entries().front(), existing[static_cast<std::size_t>(c.firstKept)]) << c.before;
        EXPECT_EQ(log.entries().back(), added);
    }
}

TEST(ConsoleActivityLog, EntriesForMatchTheIdExactly) {
    Bytes other(32, 7);
    other[31] = 8;
    ConsoleActivityLog log({entry(1), entry(2, other), entry(3), entry(4, Bytes(31, 7))});
    const auto found = log.entriesFor(Bytes(32, 7));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].date, Date{1001});
    EXPECT_EQ(found[1].date, Date{1003});
    EXPECT_TRUE(log.entriesFor(Bytes(32, 9)).empty());
}

TEST(ConsoleActivity, SuccessIsTheKindWhenKnownAndTheWordsOtherwise) {
    struct Case {
        std::string outcome;
        std::optional<bool> isError;
        bool succeeded;
    };
    const Case cases[] = {
        // The kind decides whatever the words say.
        {"Nothing done: The container is gone.", true, false},
        {"Run failed: no such image.", true, false},
        {"Stop failed: permission denied.", true, false},
        {"Not sent: update Vintrel on this Mac to do this.", true, false},
        {"Failed: the Mac did not answer.", false, true},
        {"Safari was stopped.", false, true},
        // Older entries: the words alone, which let these refusals through.
        {"Nothing done: The container is gone.", std::nullopt, true},
        {"Run failed: no such image.", std::nullopt, true},
        {"Stop failed: permission denied.", std::nullopt, true},
        {"Not sent: update Vintrel on this Mac to do this.", std::nullopt, true},
        {"Safari was stopped.", std::nullopt, true},
        {"Failed: the Mac did not answer.", std::nullopt, false},
        {"failed quietly", std::nullopt, true},  // the match is case-sensitive
        {"The Mac was not allowed to stop that process.", std::nullopt, false},
        {"Nothing was done: the process changed since you looked.", std::nullopt, false},
        {"It is still running. You can force quit it.", std::nullopt, false},
        {"Failed: it is still running.", std::nullopt, false},
    };
    for (const Case& c : cases) {
        ConsoleActivity e = entry(1);
        e.outcome = c.outcome;
        e.isError = c.isError;
        EXPECT_EQ(succeeded(e), c.succeeded) << c.outcome << " kind " << (c.isError ? (*c.isError ? "error" : "success") : "none");
    }
}

TEST(ConsoleActivityLog, FileForm) {
    ConsoleActivityLog log({entry(1), entry(2)});
    EXPECT_EQ(decodeJson<ConsoleActivityLog>(encodeJson(log)), log);
    EXPECT_EQ(decodeJson<ConsoleActivityLog>(R"({"entries":[]})"), ConsoleActivityLog{});
    EXPECT_THROW(decodeJson<ConsoleActivityLog>("{}"), DecodingError);
    Json json = Json::parse(encodeJson(log));
    EXPECT_EQ(json["entries"][0].size(), 6u);
    json["entries"][1].erase("outcome");
    EXPECT_THROW(decodeJson<ConsoleActivityLog>(json.dump()), DecodingError);
}

TEST(ConsoleActivityLog, TheKindIsKeptAndOlderFilesLoadWithout) {
    ConsoleActivity failed = entry(1);
    failed.outcome = "Nothing done: The container is gone.";
    failed.isError = true;
    ConsoleActivity worked = entry(2);
    worked.isError = false;
    const ConsoleActivityLog log({failed, worked, entry(3)});
    const std::string text = encodeJson(log);
    EXPECT_EQ(decodeJson<ConsoleActivityLog>(text), log);
    const Json json = Json::parse(text);
    EXPECT_EQ(json["entries"][0]["isError"], true);
    EXPECT_EQ(json["entries"][1]["isError"], false);

    // A file from before the kind was kept.
    const auto older = decodeJson<ConsoleActivityLog>(
        R"json({"entries":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":1000,"macID":"AQI=","macName":"Studio",)json"
        R"json("event":"Stop container web (Docker)","outcome":"Nothing done: The container is gone."}]})json");
    ASSERT_EQ(older.entries().size(), 1u);
    EXPECT_EQ(older.entries()[0].isError, std::nullopt);
    EXPECT_TRUE(succeeded(older.entries()[0]));
    EXPECT_EQ(older.entries()[0].outcome, "Nothing done: The container is gone.");
}

}  // namespace
}  // namespace vintrel
