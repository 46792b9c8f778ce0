/*
 * Numbers calls from one atomic, relaxed because only uniqueness matters here.
 */
#include "VintrelCore/Utilities/RunStamp.h"

#include <atomic>

namespace vintrel {

std::uint64_t nextRunStamp() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace vintrel
