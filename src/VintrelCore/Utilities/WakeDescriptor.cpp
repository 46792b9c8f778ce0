#include "VintrelCore/Utilities/WakeDescriptor.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace vintrel {

WakeDescriptor::WakeDescriptor() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeDescriptor::~WakeDescriptor() {
    if (valid()) ::close(descriptor_);
}

void WakeDescriptor::wake() const {
    const std::uint64_t one = 1;
    // A counter at its limit refuses the write, but is readable anyway.
    while (::write(descriptor_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WakeDescriptor::drain() const {
    std::uint64_t count = 0;
    while (::read(descriptor_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

}  // namespace vintrel
