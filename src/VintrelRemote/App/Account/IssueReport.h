#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <qcoro/qcorotask.h>

namespace vintrel {

class CloudClient;
class ConsoleLog;

// What an issue report carries besides what the user typed.
struct IssueReportExtras {
    // The newest part of the connection log sent with a report.
    static constexpr std::size_t logTailCharacters = 15000;

    std::string appVersion;
    std::string system;
    std::optional<std::string> diagnostics;

    // The log's last characters (the cut may fall inside a line), or nothing
    // when the user did not agree to send it.
    static std::optional<std::string> diagnosticsFrom(std::string_view logText, bool includeLog);
    // This console's version, the system's own version text and the log tail.
    static IssueReportExtras current(const ConsoleLog& log, bool includeLog);

    friend bool operator==(const IssueReportExtras&, const IssueReportExtras&) = default;
};

// Sends one issue report through `client` (signed in: with the account's
// credentials; signed out: without any). The message goes as it was given.
// Returning means the service took it; its failure is passed on as it came.
QCoro::Task<> sendIssueReport(const CloudClient& client, std::string category, std::string message,
                              std::optional<std::string> email, bool includeLog, const ConsoleLog& log);

}  // namespace vintrel
