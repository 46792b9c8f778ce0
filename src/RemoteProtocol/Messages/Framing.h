#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "VintrelCore/Utilities/Base64.h"

// Length-prefixed frames: a 4-byte big-endian body length, then the body.
// The frame layer never looks inside a body.
namespace vintrel::Framing {

// The largest body length a reader accepts (8 MiB); a sender applies no maximum.
inline constexpr std::uint32_t maximumFrameSize = 8388608;
// The largest body a console reads before the Mac has proved who it is: its
// handshake reply (two keys and a sealed identity) or its refusal text.
inline constexpr std::uint32_t maximumHandshakeFrameSize = 65536;

// A reader's refusal of a frame header. It is shown through the connection's
// error texts, so what() is a diagnostic, not a sentence for the user.
class Error : public std::runtime_error {
public:
    enum class Kind { frameTooLarge };

    static Error frameTooLarge(std::uint32_t declaredLength);

    Kind kind() const { return kind_; }
    // The body length the refused header declared.
    std::uint32_t declaredLength() const { return declaredLength_; }

    friend bool operator==(const Error& a, const Error& b) {
        return a.kind_ == b.kind_ && a.declaredLength_ == b.declaredLength_;
    }

private:
    Error(Kind kind, std::uint32_t declaredLength);
    Kind kind_;
    std::uint32_t declaredLength_;
};

// The body's length followed by the body. Throws std::length_error for a body
// of 2^32 bytes or more, which the length field cannot describe.
Bytes frame(std::span<const std::uint8_t> body);

// Reassembles frames from whatever pieces the transport delivers. One reader
// per connection; it is never reset.
//
// Bytes come in either by append(), which copies them and hands out copies of
// the bodies, or by writing straight into space() and calling received(),
// after which next() hands out the bodies where they lie: a connection that
// reads from the socket into the reader and decrypts each body from there
// copies nothing.
class Reader {
public:
    // Adds the received bytes and returns the bodies of every frame that is now
    // complete, in arrival order. Throws Error::frameTooLarge as soon as a header
    // declares more than the limit (maximumFrameSize unless set lower); that header then stays at the front,
    // so every later call fails again, and bodies completed earlier in the same
    // call are dropped with the failure.
    std::vector<Bytes> append(std::span<const std::uint8_t> bytes);

    // Adds the received bytes, copied, for next() to hand out.
    void add(std::span<const std::uint8_t> bytes);
    // Room for at least `minimum` more bytes after those already held (it may
    // be larger). Writing received bytes at its start and then calling
    // received() saves the copy that append() makes.
    std::span<std::uint8_t> space(std::size_t minimum);
    // Takes `count` bytes written at the start of space(). Fails like append():
    // the frames not yet taken are dropped and the oversized header stays.
    void received(std::size_t count);
    // The body of the next complete frame, or nothing. It stays where it lies,
    // valid until the next call of space() or append().
    std::optional<std::span<const std::uint8_t>> next();
    // How many more bytes the first incomplete frame needs (at least 1; 1 as
    // well when its header was refused, since the next bytes only fail again).
    std::size_t missing() const;

    // The received bytes not yet consumed as a complete frame.
    std::span<const std::uint8_t> buffer() const;

    // The largest body length accepted from now on (maximumFrameSize at
    // first). Headers already accepted stay accepted.
    void setLimit(std::uint32_t limit) { limit_ = limit; }

private:
    // storage_[begin_, end_) holds what is not yet taken; the frames in
    // [begin_, checked_) are complete and their headers were accepted. Taken
    // bytes are dropped by moving the rest to the front only when room is
    // needed, so the cost stays linear in what is received.
    Bytes storage_;
    std::size_t begin_ = 0;
    std::size_t checked_ = 0;
    std::size_t end_ = 0;
    std::uint32_t limit_ = maximumFrameSize;
};

}  // namespace vintrel::Framing
