#pragma once

#include <memory>
#include <optional>

#include "RemoteConsoleKit/Relay/WebSocketConnection.h"

namespace vintrel {

// Carries a relay socket's byte stream on a thread of its own, so that its
// TLS, its WebSocket framing and their copies never run on the main thread:
// the socket moves to one of a few bridge threads, and its stream comes and
// goes through one end of a local socket pair, which whoever takes the other
// end (a tunnel pump) drives like any plain connection.
//
// Each frame written to the pair goes out as the binary messages one send of
// that frame makes on the relay, exactly as from a framed connection on the
// main thread; the binary messages that arrive are written to the pair in
// order. Each way holds at most one frame or message on its way, so a side
// that does not read holds the other back.
//
// When the other end closes, what it wrote before still goes out, then the
// socket closes (at most five seconds later, should the relay stop taking
// it); when the socket ends, the pair's other end reads the end of its
// stream once every byte before it.
namespace RelayBridge {

// Moves the socket to a bridge thread and returns the descriptor of the
// pair's other end, now the caller's to close; nothing, with the socket left
// where it was, when it cannot move. Main thread, with no call outstanding
// on the socket.
std::optional<int> start(std::shared_ptr<WebSocketConnection>& socket);

}  // namespace RelayBridge

}  // namespace vintrel
