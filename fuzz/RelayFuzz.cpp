// Feeds what a relay sends through the console's WebSocket layer: the head of
// the answer to the upgrade, then the frames of the open socket, cut into
// pieces as the socket may deliver them, and the payload of every close
// frame. Besides the sanitizers it checks that the reader never hands out
// more than the message limit and that the close parser keeps to its form.
//
// Input: the first byte picks how the stream is cut; the bytes up to the
// first blank line are the upgrade answer's head, the rest the frames.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "RemoteConsoleKit/Relay/WebSocketFrames.h"

namespace {

namespace ws = vintrel::websocket;
using vintrel::fuzz::check;

// Small, so that the limit is met often.
constexpr std::size_t messageLimit = 4096;
const std::string expectedAccept = ws::acceptKey("dGhlIHNhbXBsZSBub25jZQ==");

void fuzzUpgrade(std::string_view head) {
    const ws::UpgradeResponse response = ws::readUpgradeResponse(head, expectedAccept);
    check(response.status >= 0 && response.status <= 999);
    if (!response.failure) check(response.status == 101);
}

void fuzzClose(std::span<const std::uint8_t> payload) {
    try {
        const ws::CloseFrame close = ws::MessageReader::parseClose(payload);
        check(ws::isValidUTF8(std::span(reinterpret_cast<const std::uint8_t*>(close.reason.data()), close.reason.size())));
        check(close.code.has_value() == (payload.size() >= 2));
    } catch (const ws::ProtocolViolation&) {
        check(payload.size() == 1);
    }
}

void fuzzFrames(std::uint8_t cut, std::span<const std::uint8_t> stream) {
    ws::MessageReader reader(messageLimit);
    std::size_t at = 0;
    std::size_t piece = cut % 32 + 1;
    try {
        while (at < stream.size()) {
            const std::size_t n = std::min(piece, stream.size() - at);
            reader.append(stream.subspan(at, n));
            at += n;
            piece = (piece * 5 + cut) % 97 + 1;
            while (auto event = reader.next()) {
                if (event->opcode == ws::Opcode::text || event->opcode == ws::Opcode::binary) {
                    check(event->payload.size() <= messageLimit);
                    if (event->opcode == ws::Opcode::text) check(ws::isValidUTF8(event->payload));
                } else {
                    check(event->payload.size() <= ws::maximumControlPayload);
                    if (event->opcode == ws::Opcode::close) fuzzClose(event->payload);
                }
            }
        }
    } catch (const ws::ProtocolViolation& violation) {
        check(violation.code() >= 1000 && violation.code() < 5000);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    const auto blank = text.find("\r\n\r\n");
    fuzzUpgrade(text.substr(0, blank));
    fuzzFrames(data[0], blank == std::string_view::npos ? rest : rest.subspan(blank + 4));
    fuzzClose(rest);
    return 0;
}
