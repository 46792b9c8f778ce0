#include "VintrelCore/Utilities/Uuid.h"

#include <pthread.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>
#include <stdexcept>

namespace vintrel {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid uuid;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        uuid.bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return uuid;
}

namespace {

// Every request to a Mac takes a new id, and a call to the kernel costs more
// than the rest of making one: each thread draws its random bytes a batch at a
// time. A child made by fork() starts with an empty batch, so no two processes
// hand out the same bytes.
struct RandomBatch {
    std::array<std::uint8_t, 512> bytes{};
    std::size_t used = 512;

    RandomBatch() {
        static const int registered = pthread_atfork(nullptr, nullptr, [] { batch().used = 512; });
        (void)registered;
    }

    static RandomBatch& batch() {
        thread_local RandomBatch own;
        return own;
    }

    void take(std::span<std::uint8_t> out) {
        if (bytes.size() - used < out.size()) refill();
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(used), out.size(), out.begin());
        // Bytes handed out are not kept.
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(used), out.size(), 0);
        used += out.size();
    }

    void refill() {
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw std::runtime_error("The system's random source is unavailable.");
            }
            filled += static_cast<std::size_t>(n);
        }
        used = 0;
    }
};

}  // namespace

Uuid Uuid::random() {
    Uuid uuid;
    RandomBatch::batch().take(uuid.bytes);
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid;
}

std::string Uuid::text() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace vintrel
