#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "CPUVeskKit/Models/CPUTopology.h"
#include "ContainerVeskKit/Models/ContainerSnapshot.h"
#include "ContainerVeskKit/Models/ImageModels.h"
#include "DNSVeskKit/Models/DNSConfiguration.h"
#include "DNSVeskKit/Overrides/DNSOverrides.h"
#include "GPUVeskKit/Models/GPUSnapshot.h"
#include "ModelVeskKit/Models/ModelModels.h"
#include "NetVeskKit/Models/NetExtras.h"
#include "NetVeskKit/Models/NetSnapshot.h"
#include "PortVeskKit/Models/PortInfo.h"
#include "ProcessVeskKit/Models/OpenFilesReport.h"
#include "ProcessVeskKit/Models/ProcessSnapshot.h"
#include "RemoteConsoleKit/Fleet/FleetQuery.h"
#include "RemoteConsoleKit/Fleet/MacHistory.h"
#include "RemoteConsoleKit/Fleet/MacVitals.h"
#include "RemoteConsoleKit/Fleet/PairedMac.h"
#include "RemoteConsoleKit/Relay/ConnectionRoute.h"
#include "RemoteConsoleKit/Relay/RelayAccess.h"
#include "RemoteCrypto/Identity.h"
#include "RemoteCrypto/MacClaim.h"
#include "RemoteCrypto/RevocationList.h"
#include "RemoteCrypto/WorkspaceChain.h"
#include "RemoteProtocol/Messages/Capabilities.h"
#include "RemoteProtocol/Messages/ProcessPayloads.h"
#include "RemoteProtocol/Messages/TunnelPolicy.h"
#include "SleepVeskKit/Models/SleepSnapshot.h"
#include "USBVeskKit/Discovery/Bluetooth.h"
#include "VintrelLive/CancelToken.h"
#include "VintrelLive/Clock.h"
#include "VintrelRemote/App/Sessions/MacConnector.h"
#include "VintrelRemote/App/Sessions/SessionSchedule.h"
#include "VintrelRemote/App/Sessions/SessionState.h"

namespace vintrel {

class FramedConnection;
class RemoteClient;
class TunnelSession;

// The account workspace a console presents to Macs that a workspace claims:
// its id, the console's device identity in it and the chain that vouches for
// that identity.
struct SessionWorkspace {
    std::string workspaceID;
    DeviceIdentity identity;
    WorkspaceChain chain;
};

// What a session needs from its surroundings beyond its Mac: time, the way
// to the Mac, the connection log and the refresh interval. Tests pass a
// virtual clock and loopback peers.
struct SessionEnvironment {
    Clock* clock = &Clock::system();
    MacConnector connector = MacConnector::system();
    ConnectionLogSink log = systemConnectionLog();
    std::function<double()> refreshInterval = [] { return RefreshRate::interval(std::nullopt); };
};

// The live connection to one paired Mac: its status, route and latency, what
// its agent offers, its live vitals and history, the data of each panel and
// the banner of the last action. A connection loop keeps the Mac connected
// (retrying with back-off), a poll loop keeps its readings current, panels
// load on demand and guarded actions go out on request.
//
// Main thread only. Every loop holds the session weakly and re-checks it,
// with its cancel token, after each suspension.
class MacSession final : public QObject {
    Q_OBJECT
    Q_PROPERTY(vintrel::PairedMac mac READ mac WRITE setMac NOTIFY macChanged)
    Q_PROPERTY(vintrel::SessionStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(OptionalCapabilities capabilities READ capabilities NOTIFY capabilitiesChanged)
    Q_PROPERTY(OptionalTopology topology READ topology NOTIFY topologyChanged)
    Q_PROPERTY(OptionalVitals vitals READ vitals NOTIFY vitalsChanged)
    Q_PROPERTY(Ports ports READ ports NOTIFY portsChanged)
    Q_PROPERTY(vintrel::MacHistory history READ history NOTIFY historyChanged)
    Q_PROPERTY(OptionalDate lastSeen READ lastSeen NOTIFY lastSeenChanged)
    Q_PROPERTY(OptionalActionMessage actionMessage READ actionMessage WRITE setActionMessage NOTIFY actionMessageChanged)
    Q_PROPERTY(ProcessesLoad processes READ processes NOTIFY processesChanged)
    Q_PROPERTY(SleepLoad sleep READ sleep NOTIFY sleepChanged)
    Q_PROPERTY(NetworkLoad network READ network NOTIFY networkChanged)
    Q_PROPERTY(DNSLoad dns READ dns NOTIFY dnsChanged)
    Q_PROPERTY(DNSProbes dnsProbes READ dnsProbes NOTIFY dnsProbesChanged)
    Q_PROPERTY(NetworkExtrasLoad networkExtras READ networkExtras NOTIFY networkExtrasChanged)
    Q_PROPERTY(DNSOverridesLoad dnsOverrides READ dnsOverrides NOTIFY dnsOverridesChanged)
    Q_PROPERTY(BluetoothLoad bluetooth READ bluetooth NOTIFY bluetoothChanged)
    Q_PROPERTY(ContainersLoad containers READ containers NOTIFY containersChanged)
    Q_PROPERTY(GPULoad gpu READ gpu NOTIFY gpuChanged)
    Q_PROPERTY(ModelsLoad models READ models NOTIFY modelsChanged)
    Q_PROPERTY(Trails gpuHistory READ gpuHistory NOTIFY gpuHistoryChanged)
    Q_PROPERTY(Trail neuralEngineHistory READ neuralEngineHistory NOTIFY neuralEngineHistoryChanged)
    Q_PROPERTY(ProcessOriginLoad processOrigin READ processOrigin NOTIFY processOriginChanged)
    Q_PROPERTY(OpenFilesLoad openFiles READ openFiles NOTIFY openFilesChanged)
    Q_PROPERTY(OptionalText busyContainerID READ busyContainerID NOTIFY busyContainerIDChanged)
    Q_PROPERTY(ImagesLoad images READ images NOTIFY imagesChanged)
    Q_PROPERTY(OptionalText busyImageID READ busyImageID NOTIFY busyImageIDChanged)
    Q_PROPERTY(OptionalRoute route READ route NOTIFY routeChanged)
    Q_PROPERTY(OptionalSeconds latency READ latency NOTIFY latencyChanged)

public:
    using OptionalCapabilities = std::optional<Capabilities>;
    using OptionalTopology = std::optional<CPUTopology>;
    using OptionalVitals = std::optional<MacVitals>;
    using Ports = std::vector<PortInfo>;
    using OptionalDate = std::optional<Date>;
    using OptionalActionMessage = std::optional<ActionMessage>;
    using OptionalText = std::optional<std::string>;
    using OptionalRoute = std::optional<ConnectionRoute>;
    using OptionalSeconds = std::optional<double>;
    using Trail = std::vector<double>;
    using Trails = std::map<std::string, Trail>;
    using DNSProbes = std::map<std::string, DNSProbeState>;
    using ProcessesLoad = PanelLoad<ProcessSnapshot>;
    using SleepLoad = PanelLoad<SleepSnapshot>;
    using NetworkLoad = PanelLoad<NetSnapshot>;
    using DNSLoad = PanelLoad<DNSConfiguration>;
    using NetworkExtrasLoad = PanelLoad<NetExtras>;
    using DNSOverridesLoad = PanelLoad<DNSOverrides>;
    using BluetoothLoad = PanelLoad<BluetoothReport>;
    using ContainersLoad = PanelLoad<ContainerSnapshot>;
    using ImagesLoad = PanelLoad<ImageSnapshot>;
    using GPULoad = PanelLoad<GPUSnapshot>;
    using ModelsLoad = PanelLoad<ModelSnapshot>;
    using ProcessOriginLoad = PanelLoad<ProcessOriginReport>;
    using OpenFilesLoad = PanelLoad<OpenFilesReport>;

    using OnConnected = std::function<void(const Bytes& macID)>;
    using OnClaim = std::function<void(const MacClaim&)>;
    using OnAction =
        std::function<void(const Bytes& macID, const std::string& event, const std::string& outcome, bool isError)>;

    MacSession(PairedMac mac, std::optional<DeviceIdentity> identity, MacHistory history, OnConnected onConnected,
               OnClaim onClaim, OnAction onAction, SessionEnvironment environment = {}, QObject* parent = nullptr);
    ~MacSession() override;

    // ---- State

    const Bytes& id() const { return id_; }
    // No other session of this run has had it: a reader that saw this one
    // before knows it again without comparing ids.
    std::uint64_t serial() const { return serial_; }
    const PairedMac& mac() const { return mac_; }
    void setMac(PairedMac mac);
    const SessionStatus& status() const { return status_; }
    const OptionalCapabilities& capabilities() const { return capabilities_; }
    const OptionalTopology& topology() const { return topology_; }
    const OptionalVitals& vitals() const { return vitals_; }
    const Ports& ports() const { return ports_; }
    const MacHistory& history() const { return history_; }
    // The console model records offline time into the history and closes it at quit.
    template <typename Change>
    void updateHistory(Change&& change) {
        change(history_);
        emit historyChanged();
    }
    // Asks for what a tick reads and writes of this session to be fetched
    // into the cache, ahead of its turn: a large fleet's tick otherwise
    // waits on memory for each session in turn.
    void prefetchForTick() const;
    const OptionalDate& lastSeen() const { return lastSeen_; }
    const OptionalActionMessage& actionMessage() const { return actionMessage_; }
    void setActionMessage(OptionalActionMessage message);
    const ProcessesLoad& processes() const { return processes_; }
    const SleepLoad& sleep() const { return sleep_; }
    const NetworkLoad& network() const { return network_; }
    const DNSLoad& dns() const { return dns_; }
    const DNSProbes& dnsProbes() const { return dnsProbes_; }
    const NetworkExtrasLoad& networkExtras() const { return networkExtras_; }
    const DNSOverridesLoad& dnsOverrides() const { return dnsOverrides_; }
    const BluetoothLoad& bluetooth() const { return bluetooth_; }
    const ContainersLoad& containers() const { return containers_; }
    const GPULoad& gpu() const { return gpu_; }
    const ModelsLoad& models() const { return models_; }
    const Trails& gpuHistory() const { return gpuHistory_; }
    const Trail& neuralEngineHistory() const { return neuralEngineHistory_; }
    const ProcessOriginLoad& processOrigin() const { return processOrigin_; }
    const OpenFilesLoad& openFiles() const { return openFiles_; }
    const OptionalText& busyContainerID() const { return busyContainerID_; }
    const ImagesLoad& images() const { return images_; }
    const OptionalText& busyImageID() const { return busyImageID_; }
    const OptionalRoute& route() const { return route_; }
    const OptionalSeconds& latency() const { return latency_; }

    // True while the Mac's page is on screen.
    bool isFocused() const { return isFocused_; }
    void setFocused(bool focused) { isFocused_ = focused; }
    // True after the user disconnected the Mac.
    bool isPaused() const { return isPaused_; }

    // Set by the console model.
    void setWorkspace(std::optional<SessionWorkspace> workspace) { workspace_ = std::move(workspace); }
    const std::optional<SessionWorkspace>& workspace() const { return workspace_; }
    void setRevocations(std::optional<RevocationList> revocations) { revocations_ = std::move(revocations); }
    void setRelay(std::optional<RelayAccess> relay) { relay_ = std::move(relay); }
    void setIsNearby(std::function<bool()> test) { isNearby_ = std::move(test); }
    void setAwaitNearby(std::function<QCoro::Task<>()> wait) { awaitNearby_ = std::move(wait); }
    void setIsLive(std::function<bool()> test) { isLive_ = std::move(test); }

    // ---- Derived

    // "MacBook Pro · macOS 14.5", or "Paired …" before any capabilities.
    std::string subtitle(Date now) const;
    // The last minutes of CPU and memory figures, oldest first; kept until
    // the live samples change, since every list of the fleet reads them on
    // each redraw.
    const std::vector<double>& cpuTrail() const;
    const std::vector<double>& memoryTrail() const;
    // The Mac as the fleet query sees it, from the last vitals whatever the
    // status; `group` is the name of the Mac's group.
    FleetQuery::Subject querySubject(std::optional<std::string> group) const;
    bool actionsAllowed() const;
    bool supports(const Operation& operation) const;
    // The Mac's tunnel permission; none when it offers no tunnels.
    std::optional<TunnelPolicy> tunnelPolicy() const;
    // The last banner asked for the harsher variant.
    bool lastActionNeedsForce() const;

    // ---- Connection

    // Starts the connection loop unless one runs. `reusing` is a connection
    // already open to this Mac, used by the first attempt only.
    void connect(std::shared_ptr<FramedConnection> reusing = nullptr);
    void disconnect(bool byUser);
    void reconnect(std::optional<std::string> reason);
    // Brings the Mac's copy of the workspace's revocation list up to date.
    void deliverRevocations();
    QCoro::Task<> refreshCapabilities();

    // ---- Panels (every outcome lands in the published state)

    QCoro::Task<> loadProcesses();
    QCoro::Task<> loadSleep();
    QCoro::Task<> loadNetwork();
    QCoro::Task<> loadDNS();
    QCoro::Task<> loadNetworkExtras();
    QCoro::Task<> loadDNSOverrides();
    QCoro::Task<> loadBluetooth();
    QCoro::Task<> loadContainers();
    QCoro::Task<> loadImages();
    QCoro::Task<> loadGPU();
    QCoro::Task<> loadModels();
    QCoro::Task<> inspect(ProcessEntry entry);
    QCoro::Task<> loadOpenFiles(ProcessEntry entry);
    QCoro::Task<> probeDNS(std::string server, std::string name);
    // Empties the busy and Neural Engine trails, so that a chart opened now
    // starts from its opening rather than from what the poll gathered before.
    void clearGPUHistory();

    // ---- Guarded actions (each returns at once; the outcome becomes the banner)

    void quit(ProcessEntry process, bool force);
    void freePort(PortInfo port, bool force);
    void perform(ContainerAction action, ContainerInfo container, ContainerEngineKind engine);
    void removeImage(ImageInfo image);
    void runContainer(ImageInfo image, ContainerRunOptions options);

    // ---- Tunnels

    // A new end-to-end connection to the Mac dedicated to one port, and the
    // route it went over. Independent of the session's own connection.
    QCoro::Task<std::pair<std::shared_ptr<TunnelSession>, ConnectionRoute>> openTunnel(std::int64_t port);
    // Hands an action taken for this Mac elsewhere (a tunnel opened) to the activity log.
    void recordAction(const std::string& event, const std::string& outcome, bool isError);

signals:
    void macChanged();
    void statusChanged();
    void capabilitiesChanged();
    void topologyChanged();
    void vitalsChanged();
    void portsChanged();
    void historyChanged();
    void lastSeenChanged();
    void actionMessageChanged();
    void processesChanged();
    void sleepChanged();
    void networkChanged();
    void dnsChanged();
    void dnsProbesChanged();
    void networkExtrasChanged();
    void dnsOverridesChanged();
    void bluetoothChanged();
    void containersChanged();
    void gpuChanged();
    void modelsChanged();
    void gpuHistoryChanged();
    void neuralEngineHistoryChanged();
    void processOriginChanged();
    void openFilesChanged();
    void busyContainerIDChanged();
    void imagesChanged();
    void busyImageIDChanged();
    void routeChanged();
    void latencyChanged();

private:
    // The screen tests and pictures publish fixed readings through it;
    // nothing in the app uses it.
    friend class DemoSeam;

    struct Opened;
    struct Attempt;
    struct Inspected {
        std::int64_t pid = 0;
        std::optional<Date> start;
    };

    // Publishes `value` into `member` and tells observers, unless nothing changed.
    template <class T>
    void publish(T MacSession::*member, T value, void (MacSession::*changed)()) {
        if (this->*member == value) return;
        this->*member = std::move(value);
        emit(this->*changed)();
    }
    void setStatus(SessionStatus status) { publish(&MacSession::status_, std::move(status), &MacSession::statusChanged); }
    void setRoute(OptionalRoute route) { publish(&MacSession::route_, route, &MacSession::routeChanged); }
    void setLatency(OptionalSeconds latency) { publish(&MacSession::latency_, latency, &MacSession::latencyChanged); }
    void log(LogLevel level, const std::string& message) const;
    Date now() const { return environment_.clock->now(); }

    static QCoro::Task<> connectionLoop(QPointer<MacSession> self, DeviceIdentity consoleIdentity,
                                        std::shared_ptr<FramedConnection> reusing, int generation, CancelToken token);
    static QCoro::Task<AttemptOutcome> run(QPointer<MacSession> self, DeviceIdentity consoleIdentity,
                                           std::shared_ptr<FramedConnection> reusing, CancelToken token);
    static QCoro::Task<Opened> open(QPointer<MacSession> self, bool viaAccount, CancelToken token);
    static QCoro::Task<> poll(QPointer<MacSession> self, std::shared_ptr<RemoteClient> client, CancelToken token);
    void received(const GPUSnapshot& snapshot, Date at);

    // True when this load's value was published.
    template <class T, class Request>
    QCoro::Task<bool> load(PanelLoad<T> MacSession::*state, void (MacSession::*changed)(), Operation operation,
                           std::function<bool()> isCurrent, Request request);
    // Requests for one panel's state are numbered in the order they are made.
    // An outcome is published only when no newer request's outcome has been:
    // a late reply or failure never replaces newer data. A failure waits for
    // the newest request that reports its failures, so that it never hides
    // data still to come; the poll's readings fail silently, so a failure
    // never waits for one of them.
    struct LoadTickets {
        std::uint64_t issued = 0;
        std::uint64_t reporting = 0;  // the newest request that shows its failure
        std::uint64_t shown = 0;
    };
    std::uint64_t takeTicket(const void* state, bool reportsFailure = true) {
        LoadTickets& tickets = loadTickets_[state];
        ++tickets.issued;
        if (reportsFailure) tickets.reporting = tickets.issued;
        return tickets.issued;
    }
    // Whether an outcome of request `ticket` may be published; if so, it is
    // noted as the one shown.
    bool mayShow(const void* state, std::uint64_t ticket, bool succeeded);
    bool isInspecting(const ProcessEntry& entry) const;

    bool requireSupport(const Operation& operation, const std::string& event);
    void report(const std::string& event, const std::string& outcome, bool isError);
    void fail(const std::string& event, const std::exception_ptr& error);
    static QCoro::Task<> terminate(QPointer<MacSession> self, std::shared_ptr<RemoteClient> client, ProcessEntry process,
                                   bool force, std::string event);
    static QCoro::Task<> releasePort(QPointer<MacSession> self, std::shared_ptr<RemoteClient> client, PortInfo port,
                                     bool force, std::string event);
    static QCoro::Task<> changeContainer(QPointer<MacSession> self, std::shared_ptr<RemoteClient> client,
                                         ContainerAction action, ContainerInfo container, ContainerEngineKind engine,
                                         std::string event);
    static QCoro::Task<> deleteImage(QPointer<MacSession> self, std::shared_ptr<RemoteClient> client, ImageInfo image,
                                     std::string event);
    static QCoro::Task<> startContainer(QPointer<MacSession> self, std::shared_ptr<RemoteClient> client,
                                        ImageInfo image, ContainerRunOptions options, std::string event);
    static QCoro::Task<> finishImageAction(QPointer<MacSession> self, std::string event,
                                           std::optional<ActionMessage> outcome, std::exception_ptr failure);

    Bytes id_;
    std::uint64_t serial_;
    PairedMac mac_;
    SessionStatus status_ = SessionStatus::offline();
    OptionalCapabilities capabilities_;
    OptionalTopology topology_;
    OptionalVitals vitals_;
    Ports ports_;
    MacHistory history_;
    struct LiveTrails {
        // Live stamps start at 1.
        std::uint64_t stamp = 0;
        std::vector<double> cpu;
        std::vector<double> memory;
    };
    mutable LiveTrails trails_;
    const LiveTrails& trails() const;
    OptionalDate lastSeen_;
    OptionalActionMessage actionMessage_;
    ProcessesLoad processes_;
    SleepLoad sleep_;
    NetworkLoad network_;
    DNSLoad dns_;
    DNSProbes dnsProbes_;
    NetworkExtrasLoad networkExtras_;
    DNSOverridesLoad dnsOverrides_;
    BluetoothLoad bluetooth_;
    ContainersLoad containers_;
    GPULoad gpu_;
    ModelsLoad models_;
    Trails gpuHistory_;
    Trail neuralEngineHistory_;
    ProcessOriginLoad processOrigin_;
    OpenFilesLoad openFiles_;
    OptionalText busyContainerID_;
    ImagesLoad images_;
    OptionalText busyImageID_;
    bool isFocused_ = false;
    std::optional<DeviceIdentity> identity_;
    std::optional<SessionWorkspace> workspace_;
    std::optional<RevocationList> revocations_;
    std::optional<RelayAccess> relay_;
    std::function<bool()> isNearby_ = [] { return false; };
    std::function<QCoro::Task<>()> awaitNearby_;
    std::function<bool()> isLive_ = [] { return true; };
    OptionalRoute route_;
    OptionalSeconds latency_;
    bool viaWorkspace_ = false;
    std::int64_t macRevocationSequence_ = 0;
    OnConnected onConnected_;
    OnClaim onClaim_;
    OnAction onAction_;
    std::shared_ptr<RemoteClient> client_;
    std::optional<CancelToken> work_;
    int generation_ = 0;
    VitalsSampler sampler_;
    bool isPaused_ = false;
    std::optional<Inspected> inspected_;
    // Requests made per panel state (see LoadTickets).
    std::map<const void*, LoadTickets> loadTickets_;
    SessionEnvironment environment_;
};

}  // namespace vintrel
