#pragma once

#include <filesystem>
#include <string_view>

#include "MemoryVeskKit/Models/MemoryStats.h"

namespace vintrel {

class MemoryReading {
public:
    virtual ~MemoryReading() = default;
    // Fails with MemoryReadError.
    virtual MemoryStats read() const = 0;
};

namespace ProcMemoryParser {
// /proc/meminfo to the page counts of the record, in pages of `pageSize`:
// wired = kernel memory that cannot be reclaimed (unreclaimable slab, kernel
// stacks, page tables), compressor = zswap's pool, purgeable = reclaimable
// slab, external = file cache and buffers without shared memory, internal =
// anonymous pages and shared memory. Absent when MemTotal is missing or 0.
std::optional<MemoryStats> stats(std::string_view meminfo, std::uint64_t pageSize);
// /proc/pressure/memory: critical when the 10-second average of "full" stalls
// reaches 10 %, warning when that of "some" does, else normal; absent when
// the text does not read.
std::optional<MemoryPressure> pressure(std::string_view psi);
}  // namespace ProcMemoryParser

// Reads /proc/meminfo and the pressure stall information; the pressure is
// absent where the kernel has no /proc/pressure.
class SystemMemoryReader : public MemoryReading {
public:
    explicit SystemMemoryReader(std::filesystem::path procRoot = "/proc") : procRoot_(std::move(procRoot)) {}
    MemoryStats read() const override;

private:
    std::filesystem::path procRoot_;
};

}  // namespace vintrel
