/*
 * Checks how process usage travels as JSON, from single records and whole snapshots to the
 * failures that decoding reports. One fixed record text feeds the tests, which decode it as it
 * stands, erase or replace its fields, or splice it into larger replies. Decoding has two routes,
 * a direct read of the text and a general one through parsed JSON, and they must agree on values
 * and on error messages. A record that can't be decoded makes the whole snapshot fail.
 */
#include <gtest/gtest.h>

#include "VintrelCore/Process/ProcessUsage.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {
namespace {

// The generation is the largest unsigned 64-bit number, so a reader that passes it through a
// signed integer or a double loses it. The text must keep ending in its closing brace, because a
// later test cuts that brace off to append members.
const char* const usageText =
    R"({"pid":412,"name":"Safari","generation":18446744073709551615,"ageNanoseconds":5000000000,)"
    R"("cpuTimeNanoseconds":123,"memoryFootprintBytes":4096,"diskBytesRead":7,"diskBytesWritten":8})";

TEST(ProcessUsage, DecodesAndRoundTrips) {
    const auto usage = decodeJson<ProcessUsage>(usageText);
    EXPECT_EQ(usage, (ProcessUsage{412, "Safari", UINT64_MAX, 5000000000u, 123, 4096, 7, 8}));
    EXPECT_EQ(decodeJson<ProcessUsage>(encodeJson(usage)), usage);

    // One record has an age and the other has none, so the round trip covers both forms inside a
    // list.
    const ProcessUsageSnapshot snapshot{{usage, ProcessUsage{1, "launchd", 2, std::nullopt, 3, 4, 5, 6}}, 17};
    EXPECT_EQ(decodeJson<ProcessUsageSnapshot>(encodeJson(snapshot)), snapshot);
}

// The age is the one optional member: absence reads as nullopt, and encoding leaves the key out
// instead of writing null.
TEST(ProcessUsage, AbsentAgeIsLeftOutAndMissingAgeReadsAsAbsent) {
    Json json = coding::parse(usageText);
    json.erase("ageNanoseconds");
    const auto usage = coding::decode<ProcessUsage>(json);
    EXPECT_EQ(usage.ageNanoseconds, std::nullopt);
    EXPECT_FALSE(coding::encode(usage).contains("ageNanoseconds"));
}

TEST(ProcessUsage, BadFieldsRejectTheWholeReply) {
    struct Case {
        const char* key;
        const char* value;  // nullptr removes the key
    };
    // The first seven rows remove one required member each. The others keep the key but give it a
    // wrong type, a sign or fraction that the field can't hold, or a number one past the unsigned
    // 64-bit maximum. The optional age may be missing, yet a negative age is still an error.
    const Case cases[] = {
        {"pid", nullptr},
        {"name", nullptr},
        {"generation", nullptr},
        {"cpuTimeNanoseconds", nullptr},
        {"memoryFootprintBytes", nullptr},
        {"diskBytesRead", nullptr},
        {"diskBytesWritten", nullptr},
        {"pid", "\"412\""},
        {"name", "7"},
        {"generation", "-1"},
        {"cpuTimeNanoseconds", "1.5"},
        {"memoryFootprintBytes", "true"},
        {"diskBytesRead", "18446744073709551616"},
        {"ageNanoseconds", "-5"},
    };
    for (const auto& c : cases) {
        Json usage = coding::parse(usageText);
        if (c.value == nullptr) {
            usage.erase(c.key);
        } else {
            // The value is parsed as JSON text, so "\"412\"" becomes a string while "7" becomes a
            // number.
            usage[c.key] = coding::parse(c.value);
        }
        // The intact record comes first and the damaged one second, so a decoder that stopped
        // early or skipped bad entries would not throw.
        Json reply = {{"usages", Json::array({coding::parse(usageText), usage})}, {"unreadable", 0}};
        EXPECT_THROW(coding::decode<ProcessUsageSnapshot>(reply), DecodingError) << c.key << " " << (c.value ? c.value : "missing");
    }
    EXPECT_THROW(decodeJson<ProcessUsageSnapshot>(R"({"usages":[]})"), DecodingError);
    EXPECT_THROW(decodeJson<ProcessUsageSnapshot>(R"({"unreadable":0})"), DecodingError);
    EXPECT_THROW(decodeJson<ProcessUsageSnapshot>(R"({"usages":{},"unreadable":0})"), DecodingError);
}

// The reply's text is read directly; whatever it reads, or refuses and how,
// must be what the general reader gives.
TEST(ProcessUsage, ReadingTheTextDirectlyGivesWhatTheGeneralReaderGives) {
    const std::string usage = usageText;
    const std::string other = R"({"pid":-3,"name":"k\u00e9rnel \"task\"","generation":0,"cpuTimeNanoseconds":0,)"
                              R"("memoryFootprintBytes":0,"diskBytesRead":0,"diskBytesWritten":0})";
    // The second parameter replaces what follows the list, so a case can repeat or spoil top-level
    // members. With the default, reply("") gives {"usages":[],"unreadable":2}.
    const auto reply = [](const std::string& usages, const std::string& rest = R"("unreadable":2)") {
        return R"({"usages":[)" + usages + "]," + rest + "}";
    };
    // Drops the closing brace and appends members after the existing ones, which makes duplicates:
    // adding "pid":5,"pid":6 leaves three pids, 412, 5 and 6, in one object.
    const auto with = [&](const std::string& extra) { return usage.substr(0, usage.size() - 1) + "," + extra + "}"; };
    // The cases mix replies that decode with ones that don't. The cut to 40 characters ends inside
    // the key "generation", right after its first letter.
    const std::string texts[] = {
        reply(usage + "," + other),
        reply(""),
        reply(usage, R"("unreadable":-7,"usages":[],"unreadable":1)"),
        reply(with(R"("pid":5,"pid":6)")),
        reply(with(R"("ageNanoseconds":null)")),
        reply(with(R"("ageNanoseconds":3.0)")),
        reply(with(R"("cpuTimeNanoseconds":1e3)")),
        reply(with(R"("extra":{"nested":[1,2,{"x":null}]},"more":true)")),
        reply(with(R"("pid":null)")),
        reply(with(R"("name":null)")),
        reply(with(R"("generation":-1)")),
        reply(with(R"("memoryFootprintBytes":true)")),
        reply(with(R"("diskBytesRead":18446744073709551616)")),
        reply(with(R"("diskBytesWritten":1.5)")),
        reply(with(R"("pid":9223372036854775808)")),
        reply(with(R"("pid":-9223372036854775808)")),
        reply(usage, R"("unreadable":null)"),
        reply(usage, R"("unreadable":1.0)"),
        R"({"usages":null,"unreadable":0})",
        R"({"usages":[1],"unreadable":0})",
        R"([])",
        reply(usage) + " x",
        reply(usage).substr(0, 40),
        "\xef\xbb\xbf" + reply(usage),
        std::string(100, '[') + std::string(100, ']'),
        reply(with(R"("deep":)" + std::string(30, '[') + std::string(30, ']'))),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // A failed read leaves its snapshot empty and a successful one leaves its message empty.
        // Comparing both pairs therefore checks the outcome, the value and the wording together.
        // Other exception types are not caught and fail the test.
        std::optional<ProcessUsageSnapshot> direct, general;
        std::string directError, generalError;
        try {
            direct = decodeJson<ProcessUsageSnapshot>(text);
        } catch (const DecodingError& error) {
            directError = error.what();
        }
        try {
            general = coding::decodeGenerally<ProcessUsageSnapshot>(text);
        } catch (const DecodingError& error) {
            generalError = error.what();
        }
        EXPECT_EQ(direct, general);
        EXPECT_EQ(directError, generalError);
    }
    // Agreement alone would also hold if both readers were wrong in the same way, so the escaped
    // name is checked against a fixed result.
    EXPECT_EQ(decodeJson<ProcessUsageSnapshot>(reply(usage + "," + other)).usages.at(1).name, "k\u00e9rnel \"task\"");
}

TEST(ProcessUsage, ErrorDescriptionIsItsMessage) {
    const auto error = ProcessUsageError::unavailable("macOS did not list the processes.");
    EXPECT_EQ(error.description(), "macOS did not list the processes.");
    EXPECT_STREQ(error.what(), "macOS did not list the processes.");
    // Equality goes by content: two errors built separately from the same message are equal.
    EXPECT_EQ(error, ProcessUsageError::unavailable("macOS did not list the processes."));
    EXPECT_FALSE(error == ProcessUsageError::unavailable("Other."));
}

}  // namespace
}  // namespace vintrel
