#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Connection/FramedConnection.h"
#include "RemoteConsoleKit/RemoteClient/RemoteReplies.h"
#include "RemoteCrypto/Identity.h"
#include "RemoteCrypto/SecureChannel.h"
#include "RemoteCrypto/WorkspaceChain.h"
#include "RemoteProtocol/Messages/Envelope.h"
#include "VintrelLive/Clock.h"
#include "VintrelLive/OneShotGate.h"

namespace vintrel {

// The console's authenticated link to one Mac: the handshake, then sealed
// request envelopes matched to the Mac's replies by id. Requests are
// pipelined; replies may come in any order. A request without a reply within
// the request time-out ends the whole client, and so does any failure of the
// connection, an unreadable or unexpected message from the Mac, or close().
// An ended client never reopens: every later request fails at once with the
// error that ended it.
//
// Main thread only. The client lives in a shared_ptr (connect() makes it);
// each pending request keeps it alive. Letting the last reference go closes
// the connection.
class RemoteClient : public std::enable_shared_from_this<RemoteClient> {
public:
    static constexpr double defaultRequestTimeout = 30;

    // Runs the console's half of the handshake over a new framed connection
    // and accepts the Mac only when it presents the paired signing key (its
    // name may have changed). Each wait for the Mac is bounded by
    // `requestTimeout`. On any failure the connection is closed and the
    // failure passed on: ConnectionError::refused with the Mac's text,
    // ::closed, ::unexpectedMessage, ::timedOut, the handshake's SessionError,
    // the transport's own error. A time-out that is negative or not finite
    // fails with std::invalid_argument.
    static QCoro::Task<std::shared_ptr<RemoteClient>> connect(std::shared_ptr<FramedConnection> connection,
                                                              DeviceIdentity identity, PublicIdentity mac,
                                                              std::optional<WorkspaceChain> chain,
                                                              double requestTimeout = defaultRequestTimeout,
                                                              Clock& clock = Clock::system());

    ~RemoteClient();
    RemoteClient(const RemoteClient&) = delete;
    RemoteClient& operator=(const RemoteClient&) = delete;

    // The Mac's identity as it presented itself in the handshake.
    const PublicIdentity& mac() const { return mac_; }
    bool isOpen() const { return !ended_; }

    // One request and its reply. A reply of kind error fails with the Mac's
    // RemoteError (invalidPayload when it described none) and leaves the
    // client open; so does an envelope that cannot be encoded or sealed, or an
    // id that is already waiting (std::invalid_argument).
    QCoro::Task<Envelope> send(Envelope request);
    // Ends the client with ConnectionError::closed; a second call does nothing.
    void close();
    // Requests sent while writes are held wait, and go out together in one
    // write at the release (holds nest).
    void holdWrites();
    void releaseWrites();

    // ---- Typed operations: one request each, with no retries, caching or
    // capability checks. A missing or undecodable reply body fails the call
    // with RemoteError invalidPayload and leaves the client open. ----
    QCoro::Task<Capabilities> capabilities();
    QCoro::Task<DeviceInfo> deviceInfo();
    QCoro::Task<CPUTopology> cpuTopology();
    QCoro::Task<CPUSnapshot> cpuSnapshot();
    QCoro::Task<MemoryStats> memoryStats();
    QCoro::Task<std::vector<VolumeCapacity>> volumes();
    QCoro::Task<std::vector<VolumeIOCounters>> volumeIO();
    QCoro::Task<std::vector<PortInfo>> ports();
    QCoro::Task<ProcessSnapshot> processes();
    QCoro::Task<ProcessUsageSnapshot> processUsage();
    QCoro::Task<std::vector<InterfaceCounters>> networkCounters();
    QCoro::Task<NetSnapshot> networkSnapshot();
    QCoro::Task<SleepSnapshot> sleep();
    QCoro::Task<DNSConfiguration> dnsConfiguration();
    QCoro::Task<NetExtras> networkExtras();
    QCoro::Task<DNSOverrides> dnsOverrides();
    QCoro::Task<BluetoothReport> bluetooth();
    QCoro::Task<ContainerSnapshot> containers();
    QCoro::Task<ImageSnapshot> images();
    QCoro::Task<ContainerActionResult> removeImage(ImageInfo image);
    QCoro::Task<ContainerRunResult> runContainer(ImageInfo image, ContainerRunOptions options);
    QCoro::Task<GPUSnapshot> gpu();
    QCoro::Task<ModelSnapshot> models();
    QCoro::Task<ProcessOriginReport> processOrigin(ProcessEntry process);
    QCoro::Task<OpenFilesReport> openFiles(ProcessEntry process);
    QCoro::Task<ContainerActionResult> containerAction(ContainerAction action, ContainerInfo container,
                                                       ContainerEngineKind engine);
    QCoro::Task<WorkspaceStatus> workspaceStatus();
    // Sends the list itself as the body; the Mac answers with its status.
    QCoro::Task<WorkspaceStatus> deliver(RevocationList list);
    QCoro::Task<ServerProbe> dnsProbe(std::string server, std::string name);
    QCoro::Task<TerminationResult> freePort(PortInfo port, bool force);
    QCoro::Task<TerminationResult> quitProcess(ProcessEntry process, bool force);

private:
    using Outcome = std::variant<Envelope, std::exception_ptr>;
    struct Outbox;

    RemoteClient(PublicIdentity mac, std::shared_ptr<FramedConnection> connection, SecureChannel channel,
                 double requestTimeout, Clock& clock);

    static QCoro::Task<> readLoop(std::weak_ptr<RemoteClient> client, std::shared_ptr<FramedConnection> connection);
    static QCoro::Task<> writeLoop(std::weak_ptr<RemoteClient> client, std::shared_ptr<FramedConnection> connection,
                                   std::shared_ptr<Outbox> outbox);

    void startWriting();
    void handle(const WireMessage& message);
    void requestTimedOut(const std::string& id);
    void end(std::exception_ptr error);

    template <class Reply>
    QCoro::Task<Reply> call(Operation operation);
    template <class Reply, class Body>
    QCoro::Task<Reply> call(Operation operation, const Body& body);

    PublicIdentity mac_;
    double requestTimeout_;
    Clock& clock_;
    std::shared_ptr<FramedConnection> connection_;
    SecureChannel channel_;
    std::map<std::string, OneShotGate<Outcome>> waiting_;
    std::map<std::string, std::shared_ptr<ScheduledCall>> timers_;
    std::shared_ptr<Outbox> outbox_;
    std::exception_ptr ended_;
};

}  // namespace vintrel
