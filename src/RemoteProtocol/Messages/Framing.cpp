#include "RemoteProtocol/Messages/Framing.h"

#include <algorithm>
#include <limits>
#include <string>

#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel::Framing {

namespace {
constexpr std::size_t headerSize = 4;
// A reader's first room, and the most it keeps once empty after a large frame.
constexpr std::size_t initialCapacity = 64 * 1024;
constexpr std::size_t keptCapacity = 1024 * 1024;

std::uint32_t readLength(const std::uint8_t* header) {
    return (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) | (std::uint32_t{header[2]} << 8) |
           std::uint32_t{header[3]};
}
}  // namespace

Error::Error(Kind kind, std::uint32_t declaredLength)
    : std::runtime_error("frameTooLarge(" + decimalText(static_cast<std::uint64_t>(declaredLength)) + ")"),
      kind_(kind),
      declaredLength_(declaredLength) {}

Error Error::frameTooLarge(std::uint32_t declaredLength) { return Error(Kind::frameTooLarge, declaredLength); }

Bytes frame(std::span<const std::uint8_t> body) {
    if (body.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("A frame body of " + decimalText(static_cast<std::uint64_t>(body.size())) +
                                " bytes does not fit the 32-bit length field.");
    }
    const auto length = static_cast<std::uint32_t>(body.size());
    Bytes out;
    out.reserve(headerSize + body.size());
    out.push_back(static_cast<std::uint8_t>(length >> 24));
    out.push_back(static_cast<std::uint8_t>(length >> 16));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<Bytes> Reader::append(std::span<const std::uint8_t> bytes) {
    add(bytes);
    std::vector<Bytes> bodies;
    while (const auto body = next()) bodies.emplace_back(body->begin(), body->end());
    return bodies;
}

void Reader::add(std::span<const std::uint8_t> bytes) {
    const auto room = space(bytes.size());
    std::copy(bytes.begin(), bytes.end(), room.begin());
    received(bytes.size());
}

std::span<std::uint8_t> Reader::space(std::size_t minimum) {
    if (begin_ == end_) {
        begin_ = checked_ = end_ = 0;
        // A rare large frame does not pin its memory for the connection's life.
        if (storage_.size() > keptCapacity && minimum <= keptCapacity) storage_ = Bytes();
    }
    if (storage_.size() - end_ < minimum && begin_ > 0) {
        std::copy(storage_.begin() + static_cast<std::ptrdiff_t>(begin_), storage_.begin() + static_cast<std::ptrdiff_t>(end_),
                  storage_.begin());
        checked_ -= begin_;
        end_ -= begin_;
        begin_ = 0;
    }
    if (storage_.size() - end_ < minimum) {
        storage_.resize(std::max({end_ + minimum, storage_.size() + storage_.size() / 2, initialCapacity}));
    }
    return std::span<std::uint8_t>(storage_).subspan(end_);
}

void Reader::received(std::size_t count) {
    end_ += std::min(count, storage_.size() - end_);
    while (end_ - checked_ >= headerSize) {
        const std::uint32_t length = readLength(storage_.data() + checked_);
        if (length > limit_) {
            begin_ = checked_;
            throw Error::frameTooLarge(length);
        }
        if (end_ - checked_ - headerSize < length) break;
        checked_ += headerSize + length;
    }
}

std::optional<std::span<const std::uint8_t>> Reader::next() {
    if (begin_ == checked_) return std::nullopt;
    const std::uint32_t length = readLength(storage_.data() + begin_);
    const auto body = std::span<const std::uint8_t>(storage_).subspan(begin_ + headerSize, length);
    begin_ += headerSize + length;
    return body;
}

std::size_t Reader::missing() const {
    const std::size_t held = end_ - checked_;
    if (held < headerSize) return headerSize - held;
    const std::uint32_t length = readLength(storage_.data() + checked_);
    if (length > limit_) return 1;
    return headerSize + length - held;
}

std::span<const std::uint8_t> Reader::buffer() const {
    return std::span<const std::uint8_t>(storage_).subspan(begin_, end_ - begin_);
}

}  // namespace vintrel::Framing
