// Feeds peer-controlled bytes through the frame reader, wire-message decoding
// and envelope decoding. Besides the sanitizers it checks that the reader
// agrees with a plain reference reader however the stream is cut, and that
// whatever decodes encodes back to an equal value, and that the fast JSON
// reader agrees with nlohmann's.
//
// Input: the first byte picks how the rest is cut into transport pieces; the
// rest is the received stream, and is also tried whole as one frame body.
// In one input of four the rest is also read as a script of frame lengths
// (up to 192 KiB, beyond what one input holds) and short reads, for the
// in-place reader driven as the framed connection drives it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "RemoteProtocol/Messages/Capabilities.h"
#include "RemoteProtocol/Messages/EnvelopeBody.h"
#include "RemoteProtocol/Messages/Framing.h"
#include "RemoteProtocol/Messages/WireMessage.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace {

using vintrel::Bytes;
using vintrel::fuzz::check;

// What a reader must produce for the whole stream: the complete bodies, and
// the declared length of an oversized header if one comes before the stream ends.
struct Expected {
    std::vector<Bytes> bodies;
    std::optional<std::uint32_t> refused;
};

Expected referenceRead(std::span<const std::uint8_t> stream) {
    Expected out;
    std::size_t at = 0;
    while (stream.size() - at >= 4) {
        const std::uint32_t length = (std::uint32_t{stream[at]} << 24) | (std::uint32_t{stream[at + 1]} << 16) |
                                     (std::uint32_t{stream[at + 2]} << 8) | std::uint32_t{stream[at + 3]};
        if (length > vintrel::Framing::maximumFrameSize) {
            out.refused = length;
            break;
        }
        if (stream.size() - at - 4 < length) break;
        out.bodies.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                stream.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
        at += 4 + length;
    }
    return out;
}

void fuzzReader(std::uint8_t cut, std::span<const std::uint8_t> stream) {
    const Expected expected = referenceRead(stream);
    vintrel::Framing::Reader reader;
    std::vector<Bytes> bodies;
    std::optional<std::uint32_t> refused;
    std::size_t at = 0;
    std::size_t piece = cut % 16 + 1;
    while (at < stream.size()) {
        const std::size_t n = std::min(piece, stream.size() - at);
        try {
            for (auto& body : reader.append(stream.subspan(at, n))) bodies.push_back(std::move(body));
        } catch (const vintrel::Framing::Error& error) {
            refused = error.declaredLength();
            // The refused header stays, so the reader keeps failing.
            try {
                reader.append({});
                check(false);
            } catch (const vintrel::Framing::Error& again) {
                check(again == error);
            }
            break;
        }
        at += n;
        piece = (piece * 7 + cut) % 61 + 1;
    }
    check(refused == expected.refused);
    // Bodies completed in the failing call are dropped with the failure.
    if (!refused) check(bodies == expected.bodies);
    else check(bodies.size() <= expected.bodies.size() && std::equal(bodies.begin(), bodies.end(), expected.bodies.begin()));
}

// Frames of scripted lengths, written straight into the reader's space as
// received, in reads as short as the script says, in rooms that grow the way
// the framed connection grows them. A connection still in its handshake
// accepts only handshake-sized frames.
void fuzzInPlaceReader(std::span<const std::uint8_t> script) {
    constexpr std::size_t firstRoom = 16 * 1024;
    constexpr std::size_t largestRoom = 256 * 1024;
    constexpr std::uint32_t longestFrame = 192 * 1024;
    if (script.size() < 3) return;
    const bool handshake = (script[0] & 1) != 0;
    std::vector<std::uint32_t> lengths;
    std::vector<std::size_t> bodyAt;
    Bytes stream;
    for (std::size_t i = 1; i + 1 < script.size() && lengths.size() < 4; i += 2) {
        const std::uint32_t length =
            ((std::uint32_t{script[i]} << 10) | (std::uint32_t{script[i + 1]} << 2)) % (longestFrame + 1);
        lengths.push_back(length);
        for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<std::uint8_t>(length >> shift));
        bodyAt.push_back(stream.size());
        const std::size_t start = stream.size();
        stream.resize(start + length);
        for (std::size_t offset = 0; offset < length; ++offset) {
            stream[start + offset] = static_cast<std::uint8_t>((lengths.size() * 131 + offset * 7 + (offset >> 9)) & 0xFF);
        }
    }

    vintrel::Framing::Reader reader;
    if (handshake) reader.setLimit(vintrel::Framing::maximumHandshakeFrameSize);
    std::size_t room = firstRoom;
    std::size_t at = 0;
    std::size_t taken = 0;
    std::size_t step = 0;
    while (taken < lengths.size() && at < stream.size()) {
        const std::span<std::uint8_t> space = reader.space(std::max(reader.missing(), room));
        check(space.size() >= reader.missing());
        // Mostly whole reads; some short ones, down to a single byte.
        const std::uint8_t shortness = script[step++ % script.size()];
        std::size_t count = std::min(space.size(), stream.size() - at);
        if (shortness == 1) count = 1;
        else if (shortness < 64) count = std::min<std::size_t>(count, std::size_t{shortness} * 1021 + 3);
        // The Mac sends nothing after its handshake answer until the console
        // has finished, so that answer arrives on its own.
        if (handshake && taken == 0) count = std::min(count, bodyAt[0] + lengths[0] - at);
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), count, space.begin());
        at += count;
        if (count == space.size()) room = std::min(room * 2, largestRoom);
        try {
            reader.received(count);
        } catch (const vintrel::Framing::Error& error) {
            check(handshake && taken == 0 && error.declaredLength() == lengths[0] &&
                  lengths[0] > vintrel::Framing::maximumHandshakeFrameSize);
            return;
        }
        while (const auto body = reader.next()) {
            check(body->size() == lengths[taken]);
            check(std::equal(body->begin(), body->end(), stream.begin() + static_cast<std::ptrdiff_t>(bodyAt[taken])));
            ++taken;
            // The handshake is over once its answer has been read.
            if (handshake && taken == 1) reader.setLimit(vintrel::Framing::maximumFrameSize);
        }
    }
    check(taken == lengths.size());
    check(!handshake || lengths[0] <= vintrel::Framing::maximumHandshakeFrameSize);
}

void fuzzWireMessage(std::span<const std::uint8_t> body) {
    vintrel::WireMessage message;
    try {
        message = vintrel::WireMessage::decoded(body);
    } catch (const vintrel::DecodingError&) {
        return;
    }
    check(vintrel::WireMessage::decoded(message.encoded()) == message);
}

void fuzzEnvelope(std::span<const std::uint8_t> body) {
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    const auto decoded = vintrel::fuzz::decodedRoundTrip<vintrel::Envelope>(text);
    if (!decoded) return;
    const vintrel::Envelope& envelope = *decoded;
    // Bodies decode or fail with the one invalid-payload error.
    try {
        const auto error = envelope.body<vintrel::RemoteError>();
        check(envelope.failure(error).body<vintrel::RemoteError>() == error);
    } catch (const vintrel::RemoteError& error) {
        check(error == envelope.invalidPayloadError());
    }
    try {
        const auto capabilities = envelope.body<vintrel::Capabilities>();
        check(envelope.response(capabilities).body<vintrel::Capabilities>() == capabilities);
    } catch (const vintrel::RemoteError& error) {
        check(error == envelope.invalidPayloadError());
    }
}

}  // namespace

// The fast JSON reader every body goes through must agree with nlohmann's
// parser within the coding layer's bounds on depth and size: the same value,
// or a failure where nlohmann fails.
void fuzzJsonText(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    try {
        vintrel::coding::checkLimits(text);
    } catch (const vintrel::DecodingError&) {
        bool refused = false;
        try {
            vintrel::coding::parse(text);
        } catch (const vintrel::DecodingError&) {
            refused = true;
        }
        check(refused);
        return;
    }
    std::optional<vintrel::Json> expected;
    try {
        expected = vintrel::Json::parse(text);
    } catch (const vintrel::Json::exception&) {
    }
    try {
        const vintrel::Json parsed = vintrel::coding::parse(text);
        check(expected.has_value() && parsed == *expected && parsed.dump() == expected->dump());
    } catch (const vintrel::DecodingError&) {
        check(!expected.has_value());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    fuzzReader(data[0], rest);
    // Large frames cost far more per input than the rest: one input in four.
    if ((data[0] & 3) == 0) fuzzInPlaceReader(rest);
    fuzzWireMessage(rest);
    fuzzEnvelope(rest);
    fuzzJsonText(rest);
    return 0;
}
