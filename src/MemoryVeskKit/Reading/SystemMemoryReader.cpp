#include "MemoryVeskKit/Reading/SystemMemoryReader.h"

#include <unistd.h>

#include <array>

#include "VintrelCore/Process/ProcFiles.h"
#include "VintrelCore/System/SystemFiles.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace ProcMemoryParser {

namespace {

enum MemInfoKey : std::size_t {
    memTotal, cached, buffers, shmem, anonPages, sReclaimable, sUnreclaim, kernelStack, pageTables, zswap, swapTotal, swapFree,
    keyCount
};
constexpr std::array<std::string_view, keyCount> memInfoKeys = {"MemTotal",     "Cached",      "Buffers",     "Shmem",
                                                                "AnonPages",    "SReclaimable", "SUnreclaim", "KernelStack",
                                                                "PageTables",   "Zswap",       "SwapTotal",   "SwapFree"};

std::uint64_t saturatingKilobytes(std::optional<std::uint64_t> kilobytes) {
    const auto value = kilobytes.value_or(0);
    return value > UINT64_MAX / 1024 ? UINT64_MAX : value * 1024;
}

}  // namespace

std::optional<MemoryStats> stats(std::string_view meminfo, std::uint64_t pageSize) {
    const auto values = procfs::keyedNumbers(meminfo, memInfoKeys);
    if (!values[memTotal] || *values[memTotal] == 0 || pageSize == 0) return std::nullopt;
    const auto bytes = [&](MemInfoKey key) { return saturatingKilobytes(values[key]); };
    const auto pages = [&](std::uint64_t b) { return b / pageSize; };
    MemoryStats stats;
    stats.physicalBytes = bytes(memTotal);
    stats.pageSize = pageSize;
    stats.wiredPages = pages(bytes(sUnreclaim) + bytes(kernelStack) + bytes(pageTables));
    stats.compressorPages = pages(bytes(zswap));
    stats.purgeablePages = pages(bytes(sReclaimable));
    const auto fileCache = bytes(cached) + bytes(buffers);
    stats.externalPages = pages(fileCache > bytes(shmem) ? fileCache - bytes(shmem) : 0);
    stats.internalPages = pages(bytes(anonPages) + bytes(shmem));
    if (values[swapTotal] && values[swapFree]) {
        stats.swapTotalBytes = bytes(swapTotal);
        stats.swapUsedBytes = bytes(swapTotal) > bytes(swapFree) ? bytes(swapTotal) - bytes(swapFree) : 0;
    }
    return stats;
}

std::optional<MemoryPressure> pressure(std::string_view psi) {
    std::optional<double> some, full;
    for (const auto& line : toolText::lines(psi)) {
        const auto fields = toolText::splitAtBlanks(line);
        if (fields.size() < 2 || fields[1].rfind("avg10=", 0) != 0) continue;
        double value = 0;
        if (!parseDouble(fields[1].substr(6), value)) continue;
        if (fields[0] == "some") some = value;
        if (fields[0] == "full") full = value;
    }
    if (!some) return std::nullopt;
    if (full && *full >= 10) return MemoryPressure::critical;
    if (*some >= 10) return MemoryPressure::warning;
    return MemoryPressure::normal;
}

}  // namespace ProcMemoryParser

MemoryStats SystemMemoryReader::read() const {
    const long page = ::sysconf(_SC_PAGESIZE);
    const auto meminfo = systemFiles::read(procRoot_ / "meminfo");
    auto stats = meminfo ? ProcMemoryParser::stats(*meminfo, page > 0 ? static_cast<std::uint64_t>(page) : 4096) : std::nullopt;
    if (!stats) throw MemoryReadError::unavailable("Linux did not report the amount of memory.");
    if (const auto psi = systemFiles::read(procRoot_ / "pressure/memory")) stats->pressure = ProcMemoryParser::pressure(*psi);
    return *stats;
}

}  // namespace vintrel
