#include "DemoSeam.h"

#include "VintrelRemote/App/Account/AccountJoins.h"

namespace vintrel {

void DemoSeam::publishStatus(MacSession& session, SessionStatus status) { session.setStatus(std::move(status)); }

void DemoSeam::publishCapabilities(MacSession& session, std::optional<Capabilities> capabilities) {
    session.publish(&MacSession::capabilities_, std::move(capabilities), &MacSession::capabilitiesChanged);
}

void DemoSeam::publishVitals(MacSession& session, std::optional<MacVitals> vitals) {
    session.publish(&MacSession::vitals_, std::move(vitals), &MacSession::vitalsChanged);
}

void DemoSeam::publishHistory(MacSession& session, MacHistory history) {
    session.history_ = std::move(history);
    emit session.historyChanged();
}

void DemoSeam::publishTopology(MacSession& session, std::optional<CPUTopology> topology) {
    session.publish(&MacSession::topology_, std::move(topology), &MacSession::topologyChanged);
}

void DemoSeam::publishRoute(MacSession& session, std::optional<ConnectionRoute> route, std::optional<double> latency) {
    session.setRoute(route);
    session.setLatency(latency);
}

void DemoSeam::publishProcesses(MacSession& session, MacSession::ProcessesLoad processes) {
    session.publish(&MacSession::processes_, std::move(processes), &MacSession::processesChanged);
}

void DemoSeam::publishPorts(MacSession& session, MacSession::Ports ports) {
    session.publish(&MacSession::ports_, std::move(ports), &MacSession::portsChanged);
}

void DemoSeam::publishGPU(MacSession& session, MacSession::GPULoad gpu) {
    session.publish(&MacSession::gpu_, std::move(gpu), &MacSession::gpuChanged);
}

void DemoSeam::publishInspection(MacSession& session, MacSession::ProcessOriginLoad origin,
                                 MacSession::OpenFilesLoad openFiles) {
    session.publish(&MacSession::processOrigin_, std::move(origin), &MacSession::processOriginChanged);
    session.publish(&MacSession::openFiles_, std::move(openFiles), &MacSession::openFilesChanged);
}

void DemoSeam::publishAccount(AccountController& account, AccountPhase phase, std::optional<std::string> name) {
    account.setIdentity(account.email_, std::move(name));
    account.setPhase(std::move(phase));
}

void DemoSeam::publishBusy(AccountController& account, bool busy) {
    if ((account.running_ > 0) == busy) return;
    account.running_ = busy ? 1 : 0;
    emit account.busyChanged();
}

void DemoSeam::publishWaiting(AccountController& account) {
    account.waitingForBrowser_ = true;
    emit account.waitingForBrowserChanged();
}

void DemoSeam::publishEmail(AccountController& account, std::optional<std::string> email) {
    account.setIdentity(std::move(email), account.name_);
}

void DemoSeam::publishDevices(AccountController& account, std::vector<CloudDeviceEntry> devices) {
    account.setDevices(std::move(devices));
}

void DemoSeam::publishSync(AccountController& account, std::optional<Date> lastSync) { account.setLastSync(lastSync); }

void DemoSeam::publishOutcome(AccountController& account, std::optional<std::string> notice,
                              std::optional<std::string> problem) {
    account.setNotice(std::move(notice));
    account.setProblem(std::move(problem));
}

void DemoSeam::publishJoins(AccountController& account, std::vector<CloudMacJoin> pending,
                            std::optional<CloudMacJoin> prompt) {
    account.joins_->setPending(std::move(pending));
    account.joins_->setPrompt(std::move(prompt));
}

}  // namespace vintrel
