// The CPU, memory and network replies are read straight from their text.
// Whatever that reads, or refuses and how, must be what the general reader
// gives: the same value to the bit, or the same error.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BodyFixtures.h"
#include "CPUVeskKit/Models/CPUSnapshot.h"
#include "MemoryVeskKit/Models/MemoryStats.h"
#include "NetVeskKit/Models/InterfaceCounters.h"

namespace vintrel {
namespace {

using fixtures::fixtureText;

// A text with `from` (which must occur) replaced by `to` at its first place.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::logic_error("no \"" + from + "\" in the text");
    return text.replace(at, from.size(), to);
}

// Texts that any reply is held to, around the reply's own text.
std::vector<std::string> aroundEveryReply(const std::string& reply) {
    return {
        reply,
        reply + " x",
        reply.substr(0, reply.size() / 2),
        "\xef\xbb\xbf" + reply,
        "null",
        "\"text\"",
        "{}",
        "[]",
        std::string(100, '[') + std::string(100, ']'),
        "[" + reply + "]",
    };
}

// Returns how many texts decoded, so a table cannot pass by failing throughout.
template <class Reply>
int expectTheSameReading(const std::vector<std::string>& texts) {
    int decoded = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::optional<Reply> direct, general;
        std::string directError, generalError;
        try {
            direct = decodeJson<Reply>(text);
        } catch (const DecodingError& error) {
            directError = error.what();
        }
        try {
            general = coding::decodeGenerally<Reply>(text);
        } catch (const DecodingError& error) {
            generalError = error.what();
        }
        EXPECT_EQ(direct, general);
        EXPECT_EQ(directError, generalError);
        // Equal numbers may still differ in their bits (a zero's sign).
        if (direct && general) {
            EXPECT_EQ(encodeJson(*direct), encodeJson(*general));
        }
        decoded += direct.has_value();
    }
    return decoded;
}

TEST(DirectReading, CPUSnapshotReadsAsTheGeneralReaderReadsIt) {
    const std::string reply = fixtureText("cpu.snapshot.reply.json");
    std::vector<std::string> texts = aroundEveryReply(reply);
    const auto user = [&](const std::string& value) { return replaced(reply, "4294967295", value); };
    const auto loads = [&](const std::string& values) { return replaced(reply, "[1.5, 1.25, 0.75]", values); };
    const auto thermal = [&](const std::string& value) { return replaced(reply, "\"fair\"", value); };
    for (const char* value : {"4294967296", "-1", "0", "7.0", "1e3", "4294967295.5", "-0", "true", "null", "\"5\"",
                              "18446744073709551616", "1, \"user\": 3", "1, \"user\": null", "1, \"extra\": [[{}]]"}) {
        texts.push_back(user(value));
    }
    for (const char* values : {"[]", "[0]", "[-0]", "[0.0]", "[-0.0]", "[3, -2.5, 1e-320]", "[1e308, 1e309]",
                               "[18446744073709551615, 18446744073709551616, -9223372036854775809]",
                               "[0.1, 0.30000000000000004, 123456789012345678901234567890]", "[null]", "[\"1\"]",
                               "[true]", "{}", "null"}) {
        texts.push_back(loads(values));
    }
    for (const char* value : {"null", "\"nominal\"", "\"critical\"", "\"hot\"", "\"Fair\"", "3", "{}"}) {
        texts.push_back(thermal(value));
    }
    texts.push_back(replaced(reply, ", \"nice\": 0", ""));
    texts.push_back(replaced(reply, ",\n  \"thermal\": \"fair\"", ""));
    texts.push_back(replaced(reply, "\"cores\": [", "\"cores\": null, \"cores\": ["));
    texts.push_back(replaced(reply, "\"cores\": [{", "\"cores\": [7, {"));
    texts.push_back(replaced(reply, "\"cores\": [{", "\"cores\": [], \"cores\": [{"));
    texts.push_back(replaced(reply, "{\n", "{\"deep\": " + std::string(30, '[') + std::string(30, ']') + ",\n"));
    texts.push_back(replaced(reply, "{\n", "{\"deep\": " + std::string(70, '[') + std::string(70, ']') + ",\n"));
    texts.push_back(replaced(reply, "\"thermal\"", "\"th\\u0065rmal\""));
    EXPECT_GE(expectTheSameReading<CPUSnapshot>(texts), 20);
}

TEST(DirectReading, MemoryStatsReadsAsTheGeneralReaderReadsIt) {
    const std::string reply = fixtureText("memory.stats.reply.json");
    std::vector<std::string> texts = aroundEveryReply(reply);
    const auto physical = [&](const std::string& value) { return replaced(reply, "34359738368", value); };
    const auto swapUsed = [&](const std::string& value) { return replaced(reply, "1073741824", value); };
    const auto pressure = [&](const std::string& value) { return replaced(reply, "\"Warning\"", value); };
    for (const char* value : {"18446744073709551615", "18446744073709551616", "-1", "0", "-0", "2.0", "2.5", "1e3",
                              "null", "true", "\"1\""}) {
        texts.push_back(physical(value));
        texts.push_back(swapUsed(value));
    }
    for (const char* value : {"null", "\"Normal\"", "\"Critical\"", "\"warning\"", "\"\"", "1"}) {
        texts.push_back(pressure(value));
    }
    texts.push_back(replaced(reply, "\"wiredPages\": 200000, ", ""));
    texts.push_back(replaced(reply, ", \"swapTotalBytes\": 2147483648", ""));
    texts.push_back(replaced(reply, "\"swapUsedBytes\": 1073741824, ", ""));
    texts.push_back(replaced(reply, "\"pageSize\": 16384", "\"pageSize\": 16384, \"pageSize\": 4096"));
    texts.push_back(replaced(reply, "\"pageSize\": 16384", "\"pageSize\": 16384, \"pageSize\": -1"));
    texts.push_back(replaced(reply, "\"swapUsedBytes\": 1073741824", "\"swapUsedBytes\": 1, \"swapUsedBytes\": null"));
    texts.push_back(replaced(reply, "\"pressure\"", "\"Pressure\""));
    EXPECT_GE(expectTheSameReading<MemoryStats>(texts), 15);
}

TEST(DirectReading, InterfaceCountersReadAsTheGeneralReaderReadsThem) {
    const std::string reply = fixtureText("network.counters.reply.json");
    std::vector<std::string> texts = aroundEveryReply(reply);
    const auto bytesIn = [&](const std::string& value) { return replaced(reply, "4294967295", value); };
    const auto name = [&](const std::string& value) { return replaced(reply, "\"en0\"", value); };
    for (const char* value : {"18446744073709551615", "18446744073709551616", "-1", "-0", "12.0", "0.5", "1E2", "null",
                              "false"}) {
        texts.push_back(bytesIn(value));
    }
    for (const char* value : {"\"\"", "\"\\u00e9n\\u0000 \\\"0\\\"\"", "\"\\ud83d\\ude00\"", "\"\\ud800\"", "null", "0",
                              "[\"en0\"]"}) {
        texts.push_back(name(value));
    }
    texts.push_back("[]");
    texts.push_back("{\"name\": \"en0\", \"bytesIn\": 1, \"bytesOut\": 2}");
    texts.push_back(replaced(reply, "\"bytesOut\": 12", "\"bytesOut\": 12, \"mtu\": 1500"));
    texts.push_back(replaced(reply, ", \"bytesOut\": 12", ""));
    texts.push_back(replaced(reply, "\"name\": \"en0\", ", ""));
    texts.push_back(replaced(reply, "[\n", "[null,\n"));
    texts.push_back(replaced(reply, "[\n", "[[],\n"));
    EXPECT_GE(expectTheSameReading<std::vector<InterfaceCounters>>(texts), 8);
}

}  // namespace
}  // namespace vintrel
