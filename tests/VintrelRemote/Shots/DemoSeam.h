#pragma once

#include <optional>
#include <string>

#include "RemoteConsoleKit/Fleet/MacHistory.h"
#include "RemoteConsoleKit/Fleet/MacVitals.h"
#include "RemoteProtocol/Messages/Capabilities.h"
#include "VintrelRemote/App/Account/AccountController.h"
#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel {

// The one way the pictures and screen tests put fixed readings into a live
// session or account, as if a Mac or the account service had sent them: each
// call publishes through the object's own signal, so the screens redraw
// exactly as they do for real data. Later screens add their panels here.
class DemoSeam {
public:
    static void publishStatus(MacSession& session, SessionStatus status);
    static void publishCapabilities(MacSession& session, std::optional<Capabilities> capabilities);
    static void publishVitals(MacSession& session, std::optional<MacVitals> vitals);
    static void publishHistory(MacSession& session, MacHistory history);
    static void publishTopology(MacSession& session, std::optional<CPUTopology> topology);
    static void publishRoute(MacSession& session, std::optional<ConnectionRoute> route, std::optional<double> latency);
    static void publishProcesses(MacSession& session, MacSession::ProcessesLoad processes);
    static void publishPorts(MacSession& session, MacSession::Ports ports);
    static void publishGPU(MacSession& session, MacSession::GPULoad gpu);
    // The process inspector's two loads, as if the Mac had answered them.
    static void publishInspection(MacSession& session, MacSession::ProcessOriginLoad origin,
                                  MacSession::OpenFilesLoad openFiles);
    static void publishAccount(AccountController& account, AccountPhase phase, std::optional<std::string> name);
    // An account action running, or none.
    static void publishBusy(AccountController& account, bool busy);
    // A browser sign-in under way.
    static void publishWaiting(AccountController& account);
    static void publishEmail(AccountController& account, std::optional<std::string> email);
    static void publishDevices(AccountController& account, std::vector<CloudDeviceEntry> devices);
    static void publishSync(AccountController& account, std::optional<Date> lastSync);
    static void publishOutcome(AccountController& account, std::optional<std::string> notice,
                               std::optional<std::string> problem);
    // The joins waiting and the one raised as the prompt.
    static void publishJoins(AccountController& account, std::vector<CloudMacJoin> pending,
                             std::optional<CloudMacJoin> prompt);
};

}  // namespace vintrel
