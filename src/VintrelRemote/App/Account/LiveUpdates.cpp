/*
 * Holds a WebSocket to the account service and turns its small JSON messages into Qt signals.
 * start() launches run(), a loop that asks for a target, connects, awaits the connected hook, then
 * stays in read() until the socket ends, and begins again after a wait. read() sends pings
 * alongside and passes decoded events to handle(), while ended() logs how an attempt finished. The
 * cancel token and the generation number tell a suspended loop that it has been replaced or
 * stopped, so both are checked after a suspension before members are touched.
 */
#include "VintrelRemote/App/Account/LiveUpdates.h"

#include <QPointer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include "RemoteConsoleKit/Account/CloudClient.h"
#include "RemoteConsoleKit/ErrorText/ErrorText.h"
#include "RemoteConsoleKit/Relay/RelayAccess.h"
#include "RemoteConsoleKit/Relay/RelayError.h"
#include "RemoteConsoleKit/Relay/WebSocketClient.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Console/ConsoleLog.h"

namespace vintrel {

namespace {

// One table serves both to_json and from_json, so the two directions cannot drift apart in their
// field names.
constexpr auto liveEventFields =
    coding::fields(coding::member("type", &LiveEvent::type), coding::member("deviceId", &LiveEvent::deviceId));

const std::string accountSource = "Account";

// Pings the socket until its token is cancelled; a failed ping is left to the
// receiving side, which sees the dead socket.
QCoro::Task<> keepLiveSocketAlive(Clock& clock, std::shared_ptr<WebSocketClient> socket, CancelToken token) {
    for (;;) {
        if (token.isCancelled()) co_return;
        co_await cancellableSleep(clock, token, LiveUpdates::pingInterval);
        // The token is checked again because it may have been cancelled during the sleep; without
        // this a ping would still go out on a socket that read() has finished with.
        if (token.isCancelled()) co_return;
        try {
            co_await socket->send(WebSocketMessage::text("ping"));
        } catch (...) {
        }
    }
}

}  // namespace

void to_json(Json& j, const LiveEvent& v) { coding::encodeFields(j, v, liveEventFields); }
void from_json(const Json& j, LiveEvent& v) { coding::decodeFields(j, v, liveEventFields); }

std::optional<LiveEvent> LiveEvent::decode(std::string_view text) {
    try {
        return decodeJson<LiveEvent>(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A type not named here maps to none, so an event kind this console does not know causes no work.
// handle() still reports it through eventReceived.
LiveEffect liveEffect(std::string_view type) {
    if (type == "joins") return LiveEffect::checkJoins;
    if (type == "session") return LiveEffect::probeSession;
    for (const std::string_view changed : {"records", "devices", "revocations", "macs", "keys", "vault"}) {
        if (type == changed) return LiveEffect::syncSoon;
    }
    return LiveEffect::none;
}

std::optional<std::string> liveURL(const std::string& apiBaseURL, const std::string& workspaceID) {
    QUrl url(QString::fromStdString(apiBaseURL), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    // QUrl keeps the scheme in lower case, so "HTTP" reads as plain http too.
    url.setScheme(url.scheme() == "http" ? "ws" : "wss");
    // The id is one path segment, whatever characters it holds, written as
    // the account client writes it.
    const QString segment = QString::fromStdString(CloudClient::pathSegment(workspaceID));
    // The segment can already hold percent escapes. Tolerant mode keeps them, whereas setPath's
    // default decoded mode would take "%" literally and write it as "%25". A path in the base is
    // dropped: "/api" with the id "w1" gives "/v1/workspaces/w1/live".
    url.setPath("/v1/workspaces/" + segment + "/live", QUrl::TolerantMode);
    url.setFragment(QString());
    if (!url.isValid()) return std::nullopt;
    return url.toString(QUrl::FullyEncoded).toStdString();
}

double liveRetryDelay(int failures) {
    if (failures < 0) failures = 0;
    // The cap is applied before the shift, so a long run of failures can never shift out of range.
    // Below it, 0 failures give 2 << 0 = 2 and 4 give 2 << 4 = 32.
    if (failures >= 5) return 60;
    return double(2 << failures);
}

LiveUpdates::LiveUpdates(Clock& clock, ConsoleLog& log, TargetSource source, QObject* parent)
    : QObject(parent), clock_(clock), log_(log), source_(std::move(source)) {}

// run() may still be suspended at this point. Cancelling makes its next check fail, and its
// QPointer covers the time after the object is gone.
LiveUpdates::~LiveUpdates() { token_.cancel(); }

void LiveUpdates::start() {
    token_.cancel();
    // A cancelled token is not reused: the old loop keeps its copy of it, while the new loop gets
    // a fresh one. This has to happen before run() is called, because a QCoro task starts
    // executing at once, up to its first suspension.
    token_ = CancelToken();
    setConnected(false);
    run(token_, ++generation_);
}

void LiveUpdates::stop() {
    token_.cancel();
    ++generation_;
    setConnected(false);
}

void LiveUpdates::setConnected(bool connected) {
    if (connected_ == connected) return;
    connected_ = connected;
    emit connectedChanged();
}

QCoro::Task<> LiveUpdates::run(CancelToken token, std::uint64_t generation) {
    QPointer<LiveUpdates> self(this);
    Clock& clock = clock_;
    // Tests self first, since the other conditions matter only while the object exists. The
    // generation catches a loop that start() or stop() has superseded.
    const auto current = [&] { return self && !token.isCancelled() && self->generation_ == generation; };
    int failures = 0;
    while (current()) {
        const auto target = self->source_ ? self->source_() : std::nullopt;
        const auto url = target ? liveURL(target->apiBaseURL, target->workspaceID) : std::nullopt;
        // Being signed out or having an unusable address is not counted as a failure; the loop
        // looks again later and the failure count stays as it was.
        if (!url) {
            co_await cancellableSleep(clock, token, idleRecheck);
            continue;
        }
        const Date started = clock.now();
        const RelayAccess access{target->apiBaseURL, target->token, target->deviceID};
        std::shared_ptr<WebSocketClient> socket;
        // C++ does not allow co_await inside a catch handler, so the exception is kept here and
        // the retry wait happens after the try block.
        std::exception_ptr failure;
        try {
            std::unique_ptr<WebSocketClient> opened =
                co_await WebSocketClient::connect(*url, access.headers(), connectTimeout, clock);
            socket = std::move(opened);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!current()) co_return;
        if (failure) {
            self->ended(started, &failure);
            // Computed before the count goes up: the first failure waits 2 seconds, the second 4.
            const double wait = liveRetryDelay(failures);
            co_await cancellableSleep(clock, token, wait);
            ++failures;
            continue;
        }

        self->setConnected(true);
        self->log_.add(LogLevel::info, accountSource, "Live updates connected.");
        if (self->connectedHook_) {
            // The hook is copied into this frame so that the function being awaited survives if
            // setConnectedHook replaces the member, or the object is destroyed, in the meantime.
            const ConnectedHook hook = self->connectedHook_;
            co_await hook();
            if (!current()) co_return;
        }
        try {
            co_await self->read(socket, token);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!current()) co_return;
        // read() returning normally is logged as a plain close; an exception from it is logged as
        // a drop with its reason.
        self->ended(started, failure ? &failure : nullptr);
        // A socket that was open is tried again soon; should that fail, the
        // wait grows from the second step on.
        failures = 1;
        co_await cancellableSleep(clock, token, reconnectDelay);
    }
}

QCoro::Task<> LiveUpdates::read(std::shared_ptr<WebSocketClient> socket, CancelToken token) {
    QPointer<LiveUpdates> self(this);
    // Ending the loop closes its socket at once rather than after the service's next word.
    const auto closing = token.onCancel([raw = socket.get()] { raw->close(); });
    // Separate from the loop's token: pings must stop when this socket ends, even though the loop
    // goes on to open another. The ping task is not awaited, so it runs beside the receive loop
    // and holds its own share of the socket.
    CancelToken pinging;
    keepLiveSocketAlive(clock_, socket, pinging);
    // Needed on both ways out of the loop. The cancel callback holds a raw socket pointer, so it
    // has to be removed before this coroutine gives up its share of the socket.
    const auto finish = [&] {
        token.removeCallback(closing);
        pinging.cancel();
    };
    for (;;) {
        std::optional<WebSocketMessage> message;
        try {
            message = co_await socket->receive();
        } catch (...) {
            finish();
            socket->close();
            throw;
        }
        // An empty result is the end of the stream, not an empty message.
        if (!message) break;
        if (!self || token.isCancelled()) continue;  // drain to the end; the socket is closing
        if (message->kind != WebSocketMessage::Kind::text) continue;
        if (const auto event = LiveEvent::decode(message->asText())) self->handle(*event);
    }
    // The report is read before this side closes, so it carries the service's code.
    const auto report = socket->closedWith();
    finish();
    socket->close();
    // Thrown only after the clean-up, so run() receives the service's code and reason as a
    // failure. Without a report the coroutine just returns.
    if (report) throw RelayError::closed(report->code, report->reason);
}

// The raw event is emitted before its effect, and for each decoded event, including those that
// lead to nothing. A missing device id arrives as an empty string.
void LiveUpdates::handle(const LiveEvent& event) {
    emit eventReceived(QString::fromStdString(event.type), QString::fromStdString(event.deviceId.value_or("")));
    switch (liveEffect(event.type)) {
    case LiveEffect::checkJoins: emit joinsChanged(); break;
    case LiveEffect::syncSoon: emit syncRequested(); break;
    case LiveEffect::probeSession: emit sessionCheckRequested(); break;
    case LiveEffect::none: break;
    }
}

// connected_ must still hold its old value while the message is chosen: it tells a dropped socket
// from one that never opened. That is why setConnected(false) comes last.
void LiveUpdates::ended(Date started, const std::exception_ptr* failure) {
    const std::string lasted = ConsoleLog::duration(clock_.now().since(started));
    if (!failure) {
        log_.add(LogLevel::info, accountSource, "Live updates closed after " + lasted + ".");
    } else if (connected_) {
        log_.add(LogLevel::warning, accountSource, "Live updates dropped after " + lasted + ": " + ErrorText::describe(*failure));
    } else {
        log_.add(LogLevel::warning, accountSource, "Live updates could not connect: " + ErrorText::describe(*failure));
    }
    setConnected(false);
}

}  // namespace vintrel
