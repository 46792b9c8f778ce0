#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "ProcessFixtures.h"
#include "ProcessVeskKit/Models/ProcessSnapshot.h"
#include "ProcessVeskKit/Models/TextPieces.h"
#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

using fixtures::row;

TEST(ProcessEntry, NameStateAndWarning) {
    const std::pair<const char*, const char*> names[] = {
        {"/usr/libexec/logd", "logd"}, {"/usr/bin/", "bin"}, {"/a//b", "b"}, {"Finder", "Finder"}, {"", ""}, {"/", "/"}, {"///", "///"},
    };
    for (const auto& [executable, name] : names) EXPECT_EQ(row(1, 0, executable).name(), name) << executable;

    const std::pair<const char*, const char*> states[] = {
        {"Ss", "Sleeping"}, {"R+", "Running"}, {"I", "Idle"}, {"U", "Waiting on I/O"}, {"T", "Stopped"},
        {"Z", "Zombie"},   {"s", "s"},        {"", ""},      {"X+", "X+"},
    };
    for (const auto& [state, label] : states) EXPECT_EQ(row(1, 0, "x", 501, state).stateLabel(), label) << state;

    EXPECT_EQ(row(90, 1, "/System/Library/CoreServices/loginwindow.app/Contents/MacOS/loginwindow").sessionWarning(),
              "Ending loginwindow logs you out and closes all your apps.");
    EXPECT_EQ(row(1, 0, "/sbin/launchd", 0).sessionWarning(),
              "Ending your user launchd ends your whole session and closes all your apps.");
    EXPECT_EQ(row(90, 1, "/x/LoginWindow").sessionWarning(), std::nullopt);
    EXPECT_EQ(row(90, 1, "/x/Safari").sessionWarning(), std::nullopt);

    EXPECT_TRUE(row(5, 1, "x", 501).isOwned(501));
    EXPECT_FALSE(row(5, 1, "x", 0).isOwned(501));
    const auto withIdentity = row(5, 1, "x").withIdentity(718916645.25);
    EXPECT_EQ(withIdentity.identityStartTime, 718916645.25);
    EXPECT_EQ(withIdentity.withIdentity(std::nullopt), row(5, 1, "x"));
}

TEST(ProcessEntry, ElapsedLabel) {
    const std::pair<const char*, const char*> cases[] = {
        {"3-01:02:03", "3d 1h"}, {"2-05:07", "2d 0h"}, {"02:03:04", "2h 3m"}, {"00:03:04", "3m 4s"}, {"05:12", "5m 12s"},
        {"00:07", "7s"},         {"00:00:00", "0s"},   {"", ""},              {"abc", "abc"},       {"1:2:3:4", "1:2:3:4"},
        {"00:59", "59s"},        {"01:00", "1m 0s"},   {"1-00:00:00", "1d 0h"}, {"-05:00", "5m 0s"}, {"x-01:00", "1m 0s"},
        {"+7", "7s"},            {"1:x:5", "1m 5s"},   {"0-00:00:09", "9s"},  {"9223372036854775808", "9223372036854775808"},
        {"+-5", "5s"},  // "+" is no day count
        {"::", "::"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ElapsedTime::label(in), out) << in;
    auto entry = row(1, 0, "x");
    entry.elapsed = "3-01:02:03";
    EXPECT_EQ(entry.elapsedLabel(), "3d 1h");
}

TEST(TextPieces, WholeNumberTakesOneOptionalSign) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"5", 5},           {"+5", 5},           {"-5", -5},          {"007", 7},
        {"+-5", std::nullopt}, {"-+5", std::nullopt}, {"++5", std::nullopt}, {"--5", std::nullopt},
        {"+", std::nullopt}, {"-", std::nullopt},  {"", std::nullopt},   {" 5", std::nullopt},
        {"5 ", std::nullopt}, {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(TextPieces::wholeNumber(text), number) << text;
}

TEST(ProcessEntry, MemoryLabel) {
    const std::pair<std::int64_t, std::uint64_t> cases[] = {
        {-5, 0},
        {0, 0},
        {1024, 1024 * 1024},
        {(std::int64_t{1} << 53) - 1, ((std::uint64_t{1} << 53) - 1) * 1024},
        {std::int64_t{1} << 54, static_cast<std::uint64_t>(INT64_MAX)},  // would overflow: saturates
        {INT64_MAX, static_cast<std::uint64_t>(INT64_MAX)},
    };
    for (const auto& [kb, bytes] : cases) {
        EXPECT_EQ(ByteCountLabel::kilobytes(kb), ByteCountText::memory(bytes)) << kb;
        auto entry = row(1, 0, "x");
        entry.residentKB = kb;
        EXPECT_EQ(entry.memoryLabel(), ByteCountText::memory(bytes)) << kb;
    }
}

TEST(ProcessSnapshot, FamilyQuestions) {
    const ProcessSnapshot snapshot({
        row(0, 0, "kernel_task", 0),
        row(1, 0, "/sbin/launchd", 0),
        row(7, 1, "/first"),
        row(40, 1, "/forty"),
        row(7, 1, "/second"),
        row(10, 11, "/ten"),
        row(11, 10, "/eleven"),
        row(50, 40, "/fifty"),
        row(60, 999, "/orphan"),
    });
    EXPECT_EQ(snapshot.entry(7)->executable, "/first");
    EXPECT_EQ(snapshot.entry(8), std::nullopt);
    EXPECT_EQ(snapshot.entries.size(), 9u);

    const auto ofLaunchd = snapshot.children(1);
    ASSERT_EQ(ofLaunchd.size(), 3u);
    EXPECT_EQ(ofLaunchd[0].executable, "/first");
    EXPECT_EQ(ofLaunchd[1].executable, "/second");
    EXPECT_EQ(ofLaunchd[2].pid, 40);
    const auto ofKernel = snapshot.children(0);
    ASSERT_EQ(ofKernel.size(), 1u);
    EXPECT_EQ(ofKernel[0].pid, 1);

    EXPECT_EQ(snapshot.parent(*snapshot.entry(0)), std::nullopt);
    EXPECT_TRUE(snapshot.ancestors(*snapshot.entry(0)).empty());
    EXPECT_EQ(snapshot.parent(*snapshot.entry(50))->pid, 40);
    EXPECT_EQ(snapshot.parent(*snapshot.entry(60)), std::nullopt);

    const auto chain = snapshot.ancestors(*snapshot.entry(50));
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0].pid, 40);
    EXPECT_EQ(chain[1].pid, 1);
    EXPECT_EQ(chain[2].pid, 0);  // pid 0 is its own parent and ends the chain after it

    const auto cycle = snapshot.ancestors(*snapshot.entry(10));
    ASSERT_EQ(cycle.size(), 1u);
    EXPECT_EQ(cycle[0].pid, 11);
}

TEST(ProcessSnapshot, Json) {
    ProcessEntry full = row(812, 1, "/Applications/Editor.app/Contents/MacOS/Editor", 501, "S", 12.5, 204800);
    full.startTime = Date{718916645.000001};
    full.identityStartTime = 1697223845.123456;
    const ProcessSnapshot snapshot({full, row(7, 1, "/a"), row(7, 1, "/b")});
    const std::string text = encodeJson(snapshot);
    const auto back = decodeJson<ProcessSnapshot>(text);
    EXPECT_EQ(back, snapshot);
    EXPECT_EQ(back.byPID.at(7).executable, "/a");
    const Json json = coding::parse(text);
    EXPECT_TRUE(json["byPID"].contains("812"));
    EXPECT_EQ(json["entries"][0]["startTime"], 718916645.000001);
    EXPECT_FALSE(json["entries"][1].contains("startTime"));
    EXPECT_FALSE(json["entries"][1].contains("identityStartTime"));

    // Both epochs travel as sent, to the last bit.
    const double identity = *back.entries[0].identityStartTime;
    const double sent = 1697223845.123456;
    EXPECT_EQ(std::memcmp(&identity, &sent, sizeof sent), 0);
    const double started = back.entries[0].startTime->secondsSince2001;
    const double startSent = 718916645.000001;
    EXPECT_EQ(std::memcmp(&started, &startSent, sizeof startSent), 0);

    // The index travels as it is; decoding does not rebuild it.
    Json edited = json;
    edited["byPID"].erase("7");
    EXPECT_EQ(coding::decode<ProcessSnapshot>(edited).entry(7), std::nullopt);

    Json noElapsed = json;
    noElapsed["entries"][1].erase("elapsed");
    EXPECT_THROW(coding::decode<ProcessSnapshot>(noElapsed), DecodingError);
    const char* const requiredKeys[] = {"pid", "ppid", "uid", "user", "state", "elapsed", "cpuPercent", "residentKB", "executable"};
    for (const char* key : requiredKeys) {
        Json missing = json["entries"][0];
        missing.erase(key);
        EXPECT_THROW(coding::decode<ProcessEntry>(missing), DecodingError) << key;
    }
    Json fractional = json["entries"][0];
    fractional["residentKB"] = 1.5;
    EXPECT_THROW(coding::decode<ProcessEntry>(fractional), DecodingError);
    Json badKey = json;
    badKey["byPID"]["seven"] = json["entries"][1];
    EXPECT_THROW(coding::decode<ProcessSnapshot>(badKey), DecodingError);
    EXPECT_THROW(decodeJson<ProcessSnapshot>(R"({"entries":[]})"), DecodingError);
}

}  // namespace
}  // namespace vintrel
