#include "DemoSeam.h"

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

void DemoSeam::publishAccount(AccountController& account, AccountPhase phase, std::optional<std::string> name) {
    account.setIdentity(account.email_, std::move(name));
    account.setPhase(std::move(phase));
}

}  // namespace vintrel
