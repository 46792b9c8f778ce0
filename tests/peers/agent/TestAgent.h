#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QTcpServer>

#include "RemoteCrypto/Identity.h"
#include "RemoteProtocol/Messages/Envelope.h"
#include "RemoteProtocol/Messages/RemoteError.h"
#include "RemoteProtocol/Messages/TunnelPolicy.h"
#include "RemoteProtocol/Messages/WireMessage.h"
#include "VintrelCore/Utilities/Date.h"
#include "VintrelLive/Clock.h"
#include "agent/AgentFixtures.h"
#include "agent/LiveReadings.h"

namespace vintrel::testing {

// How the agent misbehaves when asked for one operation.
enum class ReplyFault {
    silent,                // never answers
    errorReply,            // kind error carrying `error`
    errorWithoutPayload,   // kind error, nothing to say why
    missingPayload,        // kind response without a body
    malformedPayload,      // kind response with a body of another shape
    oversizedFrameHeader,  // a frame header declaring more than the frame limit
    unsealedMessage,       // `unsealed` in the clear instead of a sealed reply
    foreignIdFirst,        // a sealed reply to an id nobody asked, then the real one
    unopenableSeal,        // the reply sealed, then its tag damaged: it does not open
    sealedNonEnvelope,     // sealed properly, but what opens is not an envelope
};

// The agent's refusal of a console it does not trust, sent once the
// handshake's last message has arrived.
inline constexpr const char* notPairedText = "This console is not paired with this Mac.";

struct OperationBehaviour {
    double delay = 0;  // seconds of the agent's clock before the reply
    std::optional<ReplyFault> fault;
    RemoteError error{RemoteError::Code::notPermitted, "This console may not do that."};
    WireMessage unsealed = WireMessage::refused("Stray refusal.");
};

// How the console's side of a tunnel ended, as the agent saw it: with the
// sealed end of the stream, or cut off without one.
enum class TunnelEnd { finished, cut };

// One request as the agent received it.
struct LoggedRequest {
    Date time;
    int connection = 0;  // 1 for the first connection the agent accepted
    std::string operation;
    std::string id;
    std::optional<Bytes> body;
};

struct AgentConfig {
    std::string agentVersion = "2.4.0";
    std::optional<std::vector<Operation>> operations;  // every operation the agent knows when absent
    bool actionsAllowed = true;
    std::optional<TunnelPolicy> tunnels = TunnelPolicy{TunnelPolicy::Mode::anyPort, {}};
    // Tunnels to these Mac ports go to the given loopback port instead.
    std::map<std::int64_t, std::uint16_t> tunnelTargets;
    // Consoles allowed in; any console when empty.
    std::set<Bytes> trustedConsoles;
    // Refuses every hello with this reason.
    std::optional<std::string> refusal;
    // Answers the hello with this message instead of its reply.
    std::optional<WireMessage> handshakeAnswer;
    // Closes a connection when it receives its request number N + 1.
    std::optional<int> dropAfterRequests;
    std::map<std::string, OperationBehaviour> behaviours;
    // Bound on every wait for the console during the handshake.
    double handshakeTimeout = 30;
    // When set, the reads it serves come from this machine's readers instead
    // of the fixtures; actions stay simulated either way.
    std::shared_ptr<LiveReadings> live;
};

// The Mac's half of the protocol on 127.0.0.1: handshake, sealed requests
// served from fixtures whose counters advance between calls, guarded actions
// against its own process and port lists, tunnels bridged to loopback ports,
// switchable faults and a log of every request. Main thread only.
class TestAgent {
public:
    explicit TestAgent(DeviceIdentity identity, Clock& clock = Clock::system());
    ~TestAgent();

    TestAgent(const TestAgent&) = delete;
    TestAgent& operator=(const TestAgent&) = delete;

    // Listens on 127.0.0.1 (port 0: any free port).
    bool listen(std::uint16_t port = 0);
    std::uint16_t port() const;
    PublicIdentity identity() const;

    AgentConfig& config();
    AgentFixtures& fixtures();
    const std::vector<LoggedRequest>& requests() const;
    // The console side's end of every tunnel, in the order they ended.
    const std::vector<TunnelEnd>& tunnelEnds() const;
    // Connections accepted so far.
    int connectionCount() const;
    // Connections still open (handshaking, serving or tunnelling).
    int openConnections() const;
    // Drops every open connection at once, with a reset.
    void dropAll();

    struct Core;

private:
    void accept();

    std::shared_ptr<Core> core_;
    QTcpServer server_;
};

}  // namespace vintrel::testing
