#include "RemoteConsoleKit/Relay/WebSocketFrames.h"

#include <algorithm>

#include <openssl/evp.h>

#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel::websocket {

namespace {

std::string asciiLowercased(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lowered;
}

std::string_view trimmedSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Whether a comma-separated header value lists `token`, ignoring case.
bool listsToken(std::string_view value, std::string_view token) {
    while (!value.empty()) {
        const auto comma = value.find(',');
        if (asciiLowercased(trimmedSpaces(value.substr(0, comma))) == token) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

// "HTTP/1.1 101 Switching Protocols" → 101.
std::optional<int> statusOf(std::string_view line) {
    if (!line.starts_with("HTTP/1.") || line.size() < 12 || line[8] != ' ') return std::nullopt;
    int status = 0;
    for (std::size_t i = 9; i < 12; ++i) {
        if (line[i] < '0' || line[i] > '9') return std::nullopt;
        status = status * 10 + (line[i] - '0');
    }
    if (line.size() > 12 && line[12] != ' ') return std::nullopt;
    return status;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 when there is none.
std::size_t sequenceLength(std::span<const std::uint8_t> bytes, std::size_t at) {
    const std::uint8_t lead = bytes[at];
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() - at < length) return 0;
    if (bytes[at + 1] < low || bytes[at + 1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((bytes[at + i] & 0xC0) != 0x80) return 0;
    }
    return length;
}

std::string repairedUTF8(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        if (const std::size_t length = sequenceLength(bytes, at); length > 0) {
            text.append(reinterpret_cast<const char*>(bytes.data() + at), length);
            at += length;
        } else {
            text += "\xEF\xBF\xBD";
            ++at;
        }
    }
    return text;
}

bool isKnown(std::uint8_t opcode) {
    switch (static_cast<Opcode>(opcode)) {
    case Opcode::continuation:
    case Opcode::text:
    case Opcode::binary:
    case Opcode::close:
    case Opcode::ping:
    case Opcode::pong:
        return true;
    }
    return false;
}

}  // namespace

Bytes encodeFrame(Opcode opcode, std::span<const std::uint8_t> payload, std::optional<MaskKey> mask) {
    Bytes frame;
    frame.reserve(payload.size() + 14);
    frame.push_back(static_cast<std::uint8_t>(0x80 | static_cast<std::uint8_t>(opcode)));
    const std::uint8_t maskBit = mask ? 0x80 : 0x00;
    const std::uint64_t length = payload.size();
    if (length < 126) {
        frame.push_back(static_cast<std::uint8_t>(maskBit | length));
    } else if (length <= 0xFFFF) {
        frame.push_back(maskBit | 126);
        frame.push_back(static_cast<std::uint8_t>(length >> 8));
        frame.push_back(static_cast<std::uint8_t>(length));
    } else {
        frame.push_back(maskBit | 127);
        for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    if (!mask) {
        frame.insert(frame.end(), payload.begin(), payload.end());
        return frame;
    }
    frame.insert(frame.end(), mask->begin(), mask->end());
    for (std::size_t i = 0; i < payload.size(); ++i) frame.push_back(payload[i] ^ (*mask)[i % 4]);
    return frame;
}

Bytes closePayload(std::uint16_t code, std::string_view reason) {
    std::size_t cut = std::min(reason.size(), maximumControlPayload - 2);
    while (cut > 0 && cut < reason.size() && (static_cast<std::uint8_t>(reason[cut]) & 0xC0) == 0x80) --cut;
    Bytes payload{static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
    payload.insert(payload.end(), reason.begin(), reason.begin() + static_cast<std::ptrdiff_t>(cut));
    return payload;
}

std::string acceptKey(std::string_view key) {
    const std::string input = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(input.data(), input.size(), digest.data(), &size, EVP_sha1(), nullptr) != 1) {
        throw std::runtime_error("SHA-1 is not available.");
    }
    return base64::encode(std::span(digest.data(), size));
}

bool isValidUTF8(std::span<const std::uint8_t> bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

MessageReader::MessageReader(std::size_t maximumMessageSize) : maximumMessageSize_(maximumMessageSize) {}

void MessageReader::append(std::span<const std::uint8_t> bytes) {
    if (offset_ > 0 && (offset_ == buffer_.size() || offset_ >= 65536)) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(offset_));
        offset_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<MessageReader::Event> MessageReader::next() {
    for (;;) {
        const std::size_t available = buffer_.size() - offset_;
        if (available < 2) return std::nullopt;
        const std::uint8_t* frame = buffer_.data() + offset_;
        const bool final = (frame[0] & 0x80) != 0;
        const std::uint8_t opcode = frame[0] & 0x0F;
        if ((frame[0] & 0x70) != 0) throw ProtocolViolation(closeCode::protocolError, "The server set reserved bits.");
        if ((frame[1] & 0x80) != 0) throw ProtocolViolation(closeCode::protocolError, "The server masked a frame.");
        if (!isKnown(opcode)) throw ProtocolViolation(closeCode::protocolError, "The server sent an unknown frame.");

        std::uint64_t length = frame[1] & 0x7F;
        std::size_t header = 2;
        if (length == 126) {
            if (available < 4) return std::nullopt;
            length = (std::uint64_t(frame[2]) << 8) | frame[3];
            header = 4;
        } else if (length == 127) {
            if (available < 10) return std::nullopt;
            length = 0;
            for (int i = 2; i < 10; ++i) length = (length << 8) | frame[i];
            header = 10;
        }

        const bool control = opcode >= 0x8;
        if (control) {
            if (!final) throw ProtocolViolation(closeCode::protocolError, "The server fragmented a control frame.");
            if (length > maximumControlPayload) {
                throw ProtocolViolation(closeCode::protocolError, "The server sent an oversized control frame.");
            }
        } else {
            const bool continues = static_cast<Opcode>(opcode) == Opcode::continuation;
            if (continues != messageOpcode_.has_value()) {
                throw ProtocolViolation(closeCode::protocolError, "The server interleaved message fragments.");
            }
            // Checked before the bytes are awaited, so a declared length alone
            // never makes the buffer grow past the limit.
            const std::uint64_t sofar = message_.size();
            if (length > maximumMessageSize_ - sofar) {
                throw ProtocolViolation(closeCode::tooBig, "The server sent a message larger than " +
                                                               decimalText(std::uint64_t(maximumMessageSize_)) +
                                                               " bytes.");
            }
        }
        if (available - header < length) return std::nullopt;

        const auto* payload = frame + header;
        const auto payloadEnd = payload + static_cast<std::ptrdiff_t>(length);
        offset_ += header + static_cast<std::size_t>(length);
        if (control) return Event{static_cast<Opcode>(opcode), Bytes(payload, payloadEnd)};

        if (!messageOpcode_) messageOpcode_ = static_cast<Opcode>(opcode);
        message_.insert(message_.end(), payload, payloadEnd);
        if (!final) continue;

        Event whole{*messageOpcode_, std::move(message_)};
        message_ = Bytes();
        messageOpcode_.reset();
        if (whole.opcode == Opcode::text && !isValidUTF8(whole.payload)) {
            throw ProtocolViolation(closeCode::invalidData, "The server sent text that is not UTF-8.");
        }
        return whole;
    }
}

CloseFrame MessageReader::parseClose(std::span<const std::uint8_t> payload) {
    if (payload.empty()) return {};
    if (payload.size() == 1) throw ProtocolViolation(closeCode::protocolError, "The server sent a broken close frame.");
    const auto code = static_cast<std::uint16_t>((payload[0] << 8) | payload[1]);
    return {code, repairedUTF8(payload.subspan(2))};
}

UpgradeResponse readUpgradeResponse(std::string_view head, std::string_view expectedAccept) {
    UpgradeResponse response;
    const auto lineEnd = head.find("\r\n");
    const auto status = statusOf(head.substr(0, lineEnd));
    if (!status) {
        response.failure = "The server's answer is not an HTTP response.";
        return response;
    }
    response.status = *status;
    if (response.status != 101) {
        response.failure = "HTTP " + decimalText(response.status);
        return response;
    }
    bool upgradeNamed = false;
    bool connectionNamed = false;
    bool accepted = false;
    bool extras = false;
    std::string_view lines = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
    while (!lines.empty()) {
        const auto next = lines.find("\r\n");
        const std::string_view line = lines.substr(0, next);
        lines = next == std::string_view::npos ? std::string_view() : lines.substr(next + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = asciiLowercased(trimmedSpaces(line.substr(0, colon)));
        const std::string_view value = trimmedSpaces(line.substr(colon + 1));
        if (name == "upgrade") upgradeNamed = upgradeNamed || asciiLowercased(value) == "websocket";
        if (name == "connection") connectionNamed = connectionNamed || listsToken(value, "upgrade");
        if (name == "sec-websocket-accept") accepted = value == expectedAccept;
        // Nothing was offered, so nothing may be chosen.
        if (name == "sec-websocket-extensions" || name == "sec-websocket-protocol") extras = true;
    }
    if (!upgradeNamed || !connectionNamed || !accepted || extras) {
        response.failure = "The server did not complete the WebSocket upgrade.";
    }
    return response;
}

}  // namespace vintrel::websocket
