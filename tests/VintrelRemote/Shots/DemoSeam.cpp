/*
 * Writes given values into live sessions, accounts, tunnel lists and sheets and has the matching
 * change signals sent, so that screens bound to them follow. Session readings go through the
 * session's `publish`, which takes the field, the new value and the signal that belongs to it;
 * other state goes through the object's own setter, or is assigned and followed by an explicit
 * emit. Functions that take several values publish them one after another, not as one change.
 */
#include "DemoSeam.h"

#include "VintrelRemote/App/Account/AccountJoins.h"

namespace vintrel {

void DemoSeam::publishStatus(MacSession& session, SessionStatus status) { session.setStatus(std::move(status)); }

void DemoSeam::publishCapabilities(MacSession& session, std::optional<Capabilities> capabilities) {
    session.publish(&MacSession::capabilities_, std::move(capabilities), &MacSession::capabilitiesChanged);
}

void DemoSeam::publishTunnel(TunnelManager& manager, Tunnel tunnel) {
    // Appends without looking for an equal entry, so calling twice with the same tunnel lists it
    // twice.
    manager.tunnels_.push_back(std::move(tunnel));
    emit manager.tunnelsChanged();
}

void DemoSeam::showSSHStep(SSHSheetModel& sheet, SSHStep step) {
    ++sheet.generation_;  // whatever flow runs stops where it is
    // Set only after the count has moved on, so that a flow started earlier does not go on from
    // this step.
    sheet.setStep(std::move(step));
}

void DemoSeam::publishVitals(MacSession& session, std::optional<MacVitals> vitals) {
    session.publish(&MacSession::vitals_, std::move(vitals), &MacSession::vitalsChanged);
}

void DemoSeam::publishHistory(MacSession& session, MacHistory history) {
    // Assigned and signalled by hand, without comparing: listeners hear of it even when the new
    // history equals the old.
    session.history_ = std::move(history);
    emit session.historyChanged();
}

void DemoSeam::publishTopology(MacSession& session, std::optional<CPUTopology> topology) {
    session.publish(&MacSession::topology_, std::move(topology), &MacSession::topologyChanged);
}

// Route and latency are independent: an empty optional for one does not affect what is set for the
// other.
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

// Replaces the reading alone. The GPU and Neural Engine histories stay as they were, so use the
// overload with trails when the set of GPUs changes.
void DemoSeam::publishGPU(MacSession& session, MacSession::GPULoad gpu) {
    session.publish(&MacSession::gpu_, std::move(gpu), &MacSession::gpuChanged);
}

void DemoSeam::publishInspection(MacSession& session, MacSession::ProcessOriginLoad origin,
                                 MacSession::OpenFilesLoad openFiles) {
    session.publish(&MacSession::processOrigin_, std::move(origin), &MacSession::processOriginChanged);
    session.publish(&MacSession::openFiles_, std::move(openFiles), &MacSession::openFilesChanged);
}

void DemoSeam::publishGPU(MacSession& session, MacSession::GPULoad gpu, MacSession::Trails busy,
                          MacSession::Trail neuralEngine) {
    // The reading goes out before its histories, so a listener to the first signal may still find
    // the trails of the previous reading.
    publishGPU(session, std::move(gpu));
    session.publish(&MacSession::gpuHistory_, std::move(busy), &MacSession::gpuHistoryChanged);
    session.publish(&MacSession::neuralEngineHistory_, std::move(neuralEngine), &MacSession::neuralEngineHistoryChanged);
}

void DemoSeam::publishModels(MacSession& session, MacSession::ModelsLoad models) {
    session.publish(&MacSession::models_, std::move(models), &MacSession::modelsChanged);
}

void DemoSeam::publishBluetooth(MacSession& session, MacSession::BluetoothLoad bluetooth) {
    session.publish(&MacSession::bluetooth_, std::move(bluetooth), &MacSession::bluetoothChanged);
}

void DemoSeam::publishNetwork(MacSession& session, MacSession::NetworkLoad network, MacSession::NetworkExtrasLoad extras) {
    session.publish(&MacSession::network_, std::move(network), &MacSession::networkChanged);
    session.publish(&MacSession::networkExtras_, std::move(extras), &MacSession::networkExtrasChanged);
}

// The probes are taken as given, not matched against the configuration; the caller has to key them
// by the servers it lists.
void DemoSeam::publishDNS(MacSession& session, MacSession::DNSLoad dns, MacSession::DNSOverridesLoad overrides,
                          MacSession::DNSProbes probes) {
    session.publish(&MacSession::dns_, std::move(dns), &MacSession::dnsChanged);
    session.publish(&MacSession::dnsOverrides_, std::move(overrides), &MacSession::dnsOverridesChanged);
    session.publish(&MacSession::dnsProbes_, std::move(probes), &MacSession::dnsProbesChanged);
}

void DemoSeam::publishSleep(MacSession& session, MacSession::SleepLoad sleep) {
    session.publish(&MacSession::sleep_, std::move(sleep), &MacSession::sleepChanged);
}

void DemoSeam::publishContainers(MacSession& session, MacSession::ContainersLoad containers) {
    session.publish(&MacSession::containers_, std::move(containers), &MacSession::containersChanged);
}

void DemoSeam::publishImages(MacSession& session, MacSession::ImagesLoad images) {
    session.publish(&MacSession::images_, std::move(images), &MacSession::imagesChanged);
}

// Both marks are written on each call: passing only a container takes away an earlier image mark,
// and two empty optionals mean nothing is in flight.
void DemoSeam::publishBusy(MacSession& session, std::optional<std::string> container, std::optional<std::string> image) {
    session.publish(&MacSession::busyContainerID_, std::move(container), &MacSession::busyContainerIDChanged);
    session.publish(&MacSession::busyImageID_, std::move(image), &MacSession::busyImageIDChanged);
}

void DemoSeam::publishAlertHistory(ConsoleModel& console, AlertHistory history) {
    console.setAlertHistory(std::move(history));
}

void DemoSeam::publishAccount(AccountController& account, AccountPhase phase, std::optional<std::string> name) {
    // Email and name are set together, so the current email is handed back to change only the
    // name. `publishEmail` does the reverse.
    account.setIdentity(account.email_, std::move(name));
    account.setPhase(std::move(phase));
}

void DemoSeam::publishBusy(AccountController& account, bool busy) {
    // `running_` is a count, but only whether it is above zero matters here. With three actions
    // counted, asking for busy changes nothing; asking for idle drops the count straight to 0 and
    // signals once.
    if ((account.running_ > 0) == busy) return;
    account.running_ = busy ? 1 : 0;
    emit account.busyChanged();
}

void DemoSeam::publishWaiting(AccountController& account) {
    // Only raises the mark; this function cannot lower it again.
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
    // Notice and problem are both written each time, so a call with only a notice also replaces an
    // earlier problem with an empty one.
    account.setNotice(std::move(notice));
    account.setProblem(std::move(problem));
}

void DemoSeam::publishJoins(AccountController& account, std::vector<CloudMacJoin> pending,
                            std::optional<CloudMacJoin> prompt) {
    // The prompt is not looked up among the pending joins. A caller that wants the prompted Mac in
    // the list too has to pass it in both arguments.
    account.joins_->setPending(std::move(pending));
    account.joins_->setPrompt(std::move(prompt));
}

}  // namespace vintrel
