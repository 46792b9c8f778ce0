#pragma once

#include <optional>
#include <string>

#include "RemoteConsoleKit/Fleet/AlertHistory.h"
#include "RemoteConsoleKit/Fleet/MacHistory.h"
#include "RemoteConsoleKit/Fleet/MacVitals.h"
#include "RemoteProtocol/Messages/Capabilities.h"
#include "VintrelRemote/App/Account/AccountController.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/App/Sessions/TunnelManager.h"
#include "VintrelRemote/Views/RemoteView/SSHSheetModel.h"

namespace vintrel {

// The one way the pictures and screen tests put fixed readings into a live
// session, account or console, as if a Mac or the account service had sent them: each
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
    // The GPU reading with the busy history of each GPU and the Neural Engine's power history.
    static void publishGPU(MacSession& session, MacSession::GPULoad gpu, MacSession::Trails busy, MacSession::Trail neuralEngine);
    static void publishModels(MacSession& session, MacSession::ModelsLoad models);
    static void publishBluetooth(MacSession& session, MacSession::BluetoothLoad bluetooth);
    // The network panel's snapshot and extras.
    static void publishNetwork(MacSession& session, MacSession::NetworkLoad network, MacSession::NetworkExtrasLoad extras);
    // The DNS panel's configuration, overrides and server tests.
    static void publishDNS(MacSession& session, MacSession::DNSLoad dns, MacSession::DNSOverridesLoad overrides,
                           MacSession::DNSProbes probes);
    static void publishSleep(MacSession& session, MacSession::SleepLoad sleep);
    // The containers panel's two loads, and the marks of an action in flight.
    static void publishContainers(MacSession& session, MacSession::ContainersLoad containers);
    static void publishImages(MacSession& session, MacSession::ImagesLoad images);
    static void publishBusy(MacSession& session, std::optional<std::string> container, std::optional<std::string> image);
    static void publishAlertHistory(ConsoleModel& console, AlertHistory history);
    // A tunnel listed as if it had been opened, with its counts.
    static void publishTunnel(TunnelManager& manager, Tunnel tunnel);
    // The SSH sheet at a step, as if its flow had got there.
    static void showSSHStep(SSHSheetModel& sheet, SSHStep step);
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
