#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "VintrelCore/Utilities/Base64.h"

// The WebSocket wire format (RFC 6455) as plain byte work: frames out, frames
// in, the opening handshake's key and the close frame's payload.
namespace vintrel::websocket {

enum class Opcode : std::uint8_t {
    continuation = 0x0,
    text = 0x1,
    binary = 0x2,
    close = 0x8,
    ping = 0x9,
    pong = 0xA,
};

namespace closeCode {
inline constexpr std::uint16_t normal = 1000;
inline constexpr std::uint16_t protocolError = 1002;
inline constexpr std::uint16_t noStatus = 1005;
inline constexpr std::uint16_t abnormal = 1006;
inline constexpr std::uint16_t invalidData = 1007;
inline constexpr std::uint16_t tooBig = 1009;
}  // namespace closeCode

// The most a control frame (close, ping, pong) may carry.
inline constexpr std::size_t maximumControlPayload = 125;

using MaskKey = std::array<std::uint8_t, 4>;

// One final (unfragmented) frame. A client masks every frame it sends.
Bytes encodeFrame(Opcode opcode, std::span<const std::uint8_t> payload, std::optional<MaskKey> mask);

// The payload of a close frame: the code, then the reason cut to what fits a
// control frame (never inside a UTF-8 sequence).
Bytes closePayload(std::uint16_t code, std::string_view reason);

struct CloseFrame {
    // Absent when the frame carried no code.
    std::optional<std::uint16_t> code;
    // UTF-8; invalid sequences are repaired.
    std::string reason;
};

// The Sec-WebSocket-Accept value the server must answer for a key.
std::string acceptKey(std::string_view key);

bool isValidUTF8(std::span<const std::uint8_t> bytes);

// What the server's answer to the upgrade request says.
struct UpgradeResponse {
    // The HTTP status; 0 when the head is not an HTTP response.
    int status = 0;
    // Why the upgrade failed (for the log), or none when it succeeded.
    std::optional<std::string> failure;
};

// Reads the head of the answer to the upgrade (the status line and the
// headers, without the blank line that ends them). The upgrade succeeded
// only with status 101, "Upgrade: websocket", a Connection header listing
// "upgrade", the expected accept key, and no extension or subprotocol.
UpgradeResponse readUpgradeResponse(std::string_view head, std::string_view expectedAccept);

// The peer broke the protocol; the connection is failed with this close code.
class ProtocolViolation : public std::runtime_error {
public:
    ProtocolViolation(std::uint16_t code, const std::string& description)
        : std::runtime_error(description), code_(code) {}
    std::uint16_t code() const { return code_; }

private:
    std::uint16_t code_;
};

// Cuts a server's byte stream into whole messages and control frames:
// fragments are joined, a message larger than the limit is refused before its
// bytes are buffered, text must be UTF-8, and anything a server may not send
// (masked frames, reserved bits, unknown opcodes, stray continuations, long or
// fragmented control frames) is a ProtocolViolation.
class MessageReader {
public:
    struct Event {
        // text or binary for a whole message, else a control frame.
        Opcode opcode;
        Bytes payload;
    };

    explicit MessageReader(std::size_t maximumMessageSize);

    void append(std::span<const std::uint8_t> bytes);
    // The next whole message or control frame, once its bytes are all in.
    std::optional<Event> next();
    // Bytes appended but not yet read as events.
    std::size_t bufferedBytes() const { return buffer_.size() - offset_; }

    static CloseFrame parseClose(std::span<const std::uint8_t> payload);

private:
    std::size_t maximumMessageSize_;
    Bytes buffer_;
    std::size_t offset_ = 0;
    std::optional<Opcode> messageOpcode_;
    Bytes message_;
};

}  // namespace vintrel::websocket
