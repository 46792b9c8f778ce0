/*
 * Checks which parts of an issue report leave the console and in what form. The first test gives
 * the log cut plain strings; the others send reports to the fixture's service and read back the
 * stored JSON and the request headers. Each send is awaited first, so the last stored report and
 * the last request belong to the call under test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSysInfo>

#include <nlohmann/json.hpp>

#include <string>

#include "CloudServiceFixture.h"
#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/App/Account/IssueReport.h"
#include "VintrelRemote/App/Console/ConsoleLog.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {
namespace {

// Takes a piece of text instead of a single char so that letters of several bytes can be repeated:
// "ü" three times is three letters but six bytes in UTF-8.
std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

TEST(IssueReportExtrasTest, TheLogTailKeepsTheNewestFifteenThousandCharacters) {
    // 3 + 19997 makes 20000 characters, so 5000 must go. The "old" at the front would show up in
    // the result if the wrong end were cut.
    const std::string longLog = "old" + repeated("n", 19997);
    EXPECT_EQ(IssueReportExtras::diagnosticsFrom(longLog, true), repeated("n", 15000));
    EXPECT_EQ(IssueReportExtras::diagnosticsFrom(repeated("s", 3000), true), repeated("s", 3000));
    EXPECT_EQ(IssueReportExtras::diagnosticsFrom("", true), "");
    // Leaving the log out gives no value at all, which differs from the empty string an empty log
    // gives above.
    EXPECT_EQ(IssueReportExtras::diagnosticsFrom(longLog, false), std::nullopt);
    // Characters, not bytes: two-byte letters and a letter with its accent stay whole.
    EXPECT_EQ(IssueReportExtras::diagnosticsFrom(repeated("ü", 20000), true), repeated("ü", 15000));
    const std::string accented = "e\xCC\x81";
    // The input is 15001 visible characters but 15002 code points. A cut that counted code points
    // would keep the accent and lose its "e".
    EXPECT_EQ(IssueReportExtras::diagnosticsFrom("x" + accented + repeated("a", 14999), true),
              accented + repeated("a", 14999));
}

class IssueReportTest : public testing::CloudServiceFixture {
protected:
    nlohmann::json sentReport() {
        // Gives null JSON when the service has stored no report, otherwise the newest one.
        const auto& reports = service.reports();
        if (reports.empty()) return {};
        return nlohmann::json::parse(reports.back());
    }

    // Must stay declared before the log, which is constructed with it.
    VirtualClock clock;
    ConsoleLog log{clock, [](LogLevel, const std::string&, const std::string&) {}};
};

TEST_F(IssueReportTest, SignedInReportCarriesTheAccountAndTheLogTail) {
    // The messages alone come to 9790 characters; the rest of each log line has to lift the text
    // over 15000, which the assertion below confirms, or nothing would be cut.
    for (int i = 0; i < 300; ++i) log.add(LogLevel::info, "Account", "Live updates connected, line " + std::to_string(i) + ".");
    const std::string logText = log.text();
    ASSERT_GT(logText.size(), 15000u);
    // The outer spaces and the blank line are deliberate: the message must arrive untrimmed.
    const std::string message = "  The Mac list is empty.\n\nSince Tuesday.  ";
    testing::wait(sendIssueReport(signedIn(), "bug", message, "anna@example.com", true, log));

    const auto report = sentReport();
    EXPECT_EQ(report["category"], "bug");
    EXPECT_EQ(report["message"], message);
    EXPECT_EQ(report["email"], "anna@example.com");
    EXPECT_EQ(report["appVersion"], ConsoleModel::appVersion());
    // The project's own version, not a placeholder of an unversioned build.
    EXPECT_THAT(ConsoleModel::appVersion(), ::testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+"));
    EXPECT_EQ(report["system"], QSysInfo::prettyProductName().toStdString());
    // substr counts bytes, which equals the cut by characters only while the log text is plain
    // ASCII.
    EXPECT_EQ(report["diagnostics"], logText.substr(logText.size() - 15000));
    const auto& request = service.requests().back();
    EXPECT_EQ(request.route, "POST /support/report");
    EXPECT_EQ(request.headers.at("authorization"), "Bearer " + token);
    EXPECT_EQ(request.headers.at("x-device-id"), deviceID);
}

TEST_F(IssueReportTest, SignedOutReportCarriesNoCredentialsAndLeavesOutWhatIsMissing) {
    // With a line in the log, the missing diagnostics below can only come from the false flag and
    // not from an empty log.
    log.add(LogLevel::warning, "Account", "Live updates could not connect.");
    testing::wait(sendIssueReport(signedOut(), "question", "How do I add a Mac?", std::nullopt, false, log));
    const auto report = sentReport();
    EXPECT_EQ(report["message"], "How do I add a Mac?");
    EXPECT_FALSE(report.contains("diagnostics"));
    EXPECT_FALSE(report.contains("email"));
    const auto& headers = service.requests().back().headers;
    EXPECT_FALSE(headers.contains("authorization"));
    EXPECT_FALSE(headers.contains("x-device-id"));
}

TEST_F(IssueReportTest, ARefusalReachesTheCaller) {
    service.setFault("POST /support/report", {.status = 503});
    // The refusal has to come out of the awaited task as a CloudError, so that the caller can tell
    // the user.
    EXPECT_TRUE(failure<CloudError>(sendIssueReport(signedOut(), "bug", "x", std::nullopt, false, log)));
    EXPECT_TRUE(service.reports().empty());
}

}  // namespace
}  // namespace vintrel
