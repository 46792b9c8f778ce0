/*
 * Builds one issue report and passes it to the account client. sendIssueReport is an ordinary
 * function that gathers the extras at the moment of the call, then hands them over by value to a
 * private coroutine that makes the request. The log tail goes along just when the caller passes
 * the user's consent.
 */
#include "VintrelRemote/App/Account/IssueReport.h"

#include <QSysInfo>

#include "RemoteConsoleKit/Account/CloudClient.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelRemote/App/Console/ConsoleLog.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

namespace {

// Each parameter is taken by value because a coroutine keeps its parameters in its own frame: they
// stay valid across the co_await even after the caller's variables are gone.
QCoro::Task<> sendPreparedReport(CloudClient client, std::string category, std::string message,
                                 std::optional<std::string> email, IssueReportExtras extras) {
    co_await client.reportIssue(std::move(category), std::move(message), std::move(email), std::move(extras.appVersion),
                                std::move(extras.system), std::move(extras.diagnostics));
}

}  // namespace

std::optional<std::string> IssueReportExtras::diagnosticsFrom(std::string_view logText, bool includeLog) {
    if (!includeLog) return std::nullopt;
    return text::graphemeSuffix(logText, logTailCharacters);
}

IssueReportExtras IssueReportExtras::current(const ConsoleLog& log, bool includeLog) {
    // The log is turned into text only with consent. The temporary string lives until the full
    // expression ends, so the view that diagnosticsFrom receives stays valid while the tail is
    // copied.
    return {ConsoleModel::appVersion(), QSysInfo::prettyProductName().toStdString(),
            diagnosticsFrom(includeLog ? log.text() : std::string(), includeLog)};
}

QCoro::Task<> sendIssueReport(const CloudClient& client, std::string category, std::string message,
                              std::optional<std::string> email, bool includeLog, const ConsoleLog& log) {
    // Everything is gathered before the request starts, so neither the
    // client nor the log has to outlive the call.
    return sendPreparedReport(client, std::move(category), std::move(message), std::move(email),
                              IssueReportExtras::current(log, includeLog));
}

}  // namespace vintrel
