/*
 * Fills a console log with five entries and checks what the logs view would list for a filter text
 * and a problems-only switch, then how a level is drawn. The entries go through shownLogEntries,
 * and messages() turns the returned pointers into text, so one comparison covers both the choice
 * and the order. The second test needs no log.
 */
#include <gtest/gtest.h>

#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/Views/LogsView/LogsModel.h"
#include "VintrelRemote/Views/Theme/SearchText.h"

namespace vintrel {
namespace {

// The pointers are followed here, so the log they came from must still be alive; the test keeps it
// until its last comparison.
std::vector<std::string> messages(const std::vector<const ConsoleLog::Entry*>& shown) {
    std::vector<std::string> result;
    for (const ConsoleLog::Entry* entry : shown) result.push_back(entry->message);
    return result;
}

// Entries are added oldest first, so the expected lists read from the last add upwards.
TEST(LogsShown, NewestFirstNarrowedByFilterAndProblemsOnly) {
    VirtualClock clock(Date::fromUnix(1772370309));
    ConsoleLog log(clock, nullptr);
    log.add(LogLevel::info, "Studio", "Connected.");
    log.add(LogLevel::warning, "Network", "Network is down.");
    log.add(LogLevel::error, "Studio", "Failed: timed out.");
    log.add(LogLevel::info, "Account", "Live updates connected.");
    log.add(LogLevel::info, "Ünter", "Straße gesperrt.");

    struct Case {
        const char* filter;
        bool problemsOnly;
        std::vector<std::string> shown;
    };
    // Filter and switch must both hold: "connected" matches two entries, but both are info, so
    // problems-only leaves none.
    const Case cases[] = {
        {"", false, {"Straße gesperrt.", "Live updates connected.", "Failed: timed out.", "Network is down.", "Connected."}},
        {"", true, {"Failed: timed out.", "Network is down."}},
        {"studio", false, {"Failed: timed out.", "Connected."}},              // the source matches
        {" \tCONNECTED\t ", false, {"Live updates connected.", "Connected."}},  // trimmed, any case
        {"connected", true, {}},
        {"ünter", false, {"Straße gesperrt."}},
        {"  ", true, {"Failed: timed out.", "Network is down."}},  // only blanks: no filter
        {"timed out ", false, {"Failed: timed out."}},
        {"down\n", false, {}},  // only spaces and tabs are trimmed
    };
    for (const Case& test : cases) {
        // fromUtf8 keeps the "ü" of the filter whole; it has to match "Ünter", so case is ignored
        // beyond ASCII too.
        EXPECT_EQ(messages(shownLogEntries(log.entries(), QString::fromUtf8(test.filter), test.problemsOnly)), test.shown)
            << test.filter << " " << test.problemsOnly;
    }
}

// Icons and roles are C strings, hence STREQ, which compares characters and not addresses.
TEST(LogsShown, LevelsReadAsTheirSymbolAndColour) {
    EXPECT_STREQ(logLevelLook(LogLevel::info).icon, "circle.fill");
    EXPECT_STREQ(logLevelLook(LogLevel::info).iconRole, "textTertiary");
    EXPECT_FALSE(logLevelLook(LogLevel::info).prominent);
    EXPECT_STREQ(logLevelLook(LogLevel::warning).icon, "exclamationmark.triangle.fill");
    EXPECT_STREQ(logLevelLook(LogLevel::warning).iconRole, "warning");
    EXPECT_TRUE(logLevelLook(LogLevel::warning).prominent);
    EXPECT_STREQ(logLevelLook(LogLevel::error).icon, "xmark.octagon.fill");
    EXPECT_STREQ(logLevelLook(LogLevel::error).iconRole, "critical");
    EXPECT_TRUE(logLevelLook(LogLevel::error).prominent);
}

}  // namespace
}  // namespace vintrel
