#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <qcoro/qcorotask.h>

#include "VintrelLive/CancelToken.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

class ConsoleLog;
class WebSocketClient;

// One message of the account's live-updates socket.
struct LiveEvent {
    std::string type;
    std::optional<std::string> deviceId;

    // A text that is not JSON, or a JSON object without a text "type", gives nothing.
    static std::optional<LiveEvent> decode(std::string_view text);

    friend bool operator==(const LiveEvent&, const LiveEvent&) = default;
};

// What the controller does about an event.
enum class LiveEffect { none, checkJoins, syncSoon, probeSession };
LiveEffect liveEffect(std::string_view type);

// The live-updates socket of a workspace: the base address with "ws" for an
// http base and "wss" for anything else, the path replaced, host, port and
// query kept. Nothing when the base does not parse or names no host.
std::optional<std::string> liveURL(const std::string& apiBaseURL, const std::string& workspaceID);

// Seconds to wait after `failures` failed attempts in a row before the next:
// 2, 4, 8, 16, 32, then 60 from the sixth on.
double liveRetryDelay(int failures);

// Keeps the account's live-updates socket open while the account is signed
// in and ready, and turns what the service sends into signals: the socket
// only says that something changed; the data is then fetched through the
// ordinary requests. Connects, closes and failures go to the connection log.
// Main thread only.
class LiveUpdates final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)

public:
    // Where and as whom to connect.
    struct Target {
        std::string apiBaseURL;
        std::string workspaceID;
        std::string token;
        std::string deviceID;

        friend bool operator==(const Target&, const Target&) = default;
    };
    // The target while signed in and ready; nothing otherwise (the loop then
    // looks again every 10 seconds).
    using TargetSource = std::function<std::optional<Target>()>;
    // Awaited once a socket is open, before its first event is read.
    using ConnectedHook = std::function<QCoro::Task<>()>;

    static constexpr double connectTimeout = 15;
    static constexpr double pingInterval = 30;
    static constexpr double idleRecheck = 10;
    static constexpr double reconnectDelay = 2;

    LiveUpdates(Clock& clock, ConsoleLog& log, TargetSource source, QObject* parent = nullptr);
    ~LiveUpdates() override;

    void setConnectedHook(ConnectedHook hook) { connectedHook_ = std::move(hook); }

    // Starts the loop, ending an earlier one and its socket.
    void start();
    // Ends the loop and closes its socket at once.
    void stop();
    bool connected() const { return connected_; }

signals:
    // When `connected` turns false the join checks fall back to their faster pace.
    void connectedChanged();
    void joinsChanged();
    void syncRequested();
    void sessionCheckRequested();
    void eventReceived(const QString& type, const QString& deviceId);

private:
    QCoro::Task<> run(CancelToken token, std::uint64_t generation);
    QCoro::Task<> read(std::shared_ptr<WebSocketClient> socket, CancelToken token);
    void setConnected(bool connected);
    void handle(const LiveEvent& event);
    void ended(Date started, const std::exception_ptr* failure);

    Clock& clock_;
    ConsoleLog& log_;
    TargetSource source_;
    ConnectedHook connectedHook_;
    CancelToken token_;
    std::uint64_t generation_ = 0;
    bool connected_ = false;
};

}  // namespace vintrel
