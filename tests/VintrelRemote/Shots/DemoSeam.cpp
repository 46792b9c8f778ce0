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

void DemoSeam::publishProcesses(MacSession& session, MacSession::ProcessesLoad processes) {
    session.publish(&MacSession::processes_, std::move(processes), &MacSession::processesChanged);
}

void DemoSeam::publishPorts(MacSession& session, MacSession::Ports ports) {
    session.publish(&MacSession::ports_, std::move(ports), &MacSession::portsChanged);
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

}  // namespace vintrel
