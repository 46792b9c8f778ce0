#include "CPUVeskKit/Reading/SystemCPUReader.h"

#include <unistd.h>

#include "VintrelCore/Process/ProcFiles.h"
#include "VintrelCore/System/SystemFiles.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace ProcCPUParser {

std::vector<CoreTicks> cores(std::string_view procStat) {
    std::vector<CoreTicks> out;
    for (const auto& line : toolText::lines(procStat)) {
        const auto fields = toolText::splitAtBlanks(line);
        // "cpu" alone is the sum over all processors.
        if (fields.size() < 5 || fields[0].rfind("cpu", 0) != 0 || !procfs::unsignedNumber(std::string_view(fields[0]).substr(3))) continue;
        std::uint64_t values[7] = {};
        bool readable = true;
        for (std::size_t i = 0; i < 7; ++i) {
            if (i + 1 >= fields.size()) break;  // older kernels print fewer columns
            const auto value = procfs::unsignedNumber(fields[i + 1]);
            if (!value) readable = false;
            values[i] = value.value_or(0);
        }
        if (!readable) continue;
        // user nice system idle iowait irq softirq
        const auto wrap = [](std::uint64_t v) { return static_cast<std::uint32_t>(v & 0xFFFFFFFFu); };
        out.push_back(CoreTicks{wrap(values[0]), wrap(values[2] + values[5] + values[6]), wrap(values[3] + values[4]), wrap(values[1])});
    }
    return out;
}

std::vector<double> loadAverage(std::string_view procLoadavg) {
    const auto fields = toolText::splitAtBlanks(text::trimmed(procLoadavg));
    std::vector<double> out;
    for (std::size_t i = 0; i < 3 && i < fields.size(); ++i) {
        double value = 0;
        if (!parseDouble(fields[i], value)) return {};
        out.push_back(value);
    }
    return out;
}

std::optional<std::string> chip(std::string_view cpuinfo) {
    for (const auto& line : toolText::lines(cpuinfo)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || text::trimmed(line.substr(0, colon)) != "model name") continue;
        auto name = text::trimmed(line.substr(colon + 1));
        if (name.empty()) return std::nullopt;
        return name;
    }
    return std::nullopt;
}

std::optional<std::int64_t> cpuListCount(std::string_view list) {
    std::int64_t count = 0;
    for (const auto& range : toolText::split(text::trimmed(list), ',')) {
        const auto dash = range.find('-');
        const auto first = procfs::unsignedNumber(std::string_view(range).substr(0, dash));
        const auto last = dash == std::string::npos ? first : procfs::unsignedNumber(std::string_view(range).substr(dash + 1));
        if (!first || !last || *last < *first || *last - *first > 65536) return std::nullopt;
        count += static_cast<std::int64_t>(*last - *first + 1);
    }
    if (count == 0) return std::nullopt;
    return count;
}

}  // namespace ProcCPUParser

CPUSnapshot SystemCPUReader::snapshot() const {
    const auto stat = systemFiles::read(procRoot_ / "stat", 1 << 20);
    auto cores = stat ? ProcCPUParser::cores(*stat) : std::vector<CoreTicks>{};
    if (cores.empty()) throw CPUReadError::unavailable("Linux did not report CPU load (/proc/stat could not be read).");
    CPUSnapshot snapshot;
    snapshot.cores = std::move(cores);
    if (const auto load = systemFiles::read(procRoot_ / "loadavg")) snapshot.loadAverage = ProcCPUParser::loadAverage(*load);
    return snapshot;
}

CPUTopology SystemCPUReader::topology() const {
    CPUTopology topology;
    const auto online = systemFiles::read(sysRoot_ / "devices/system/cpu/online");
    const auto counted = online ? ProcCPUParser::cpuListCount(*online) : std::nullopt;
    const long active = ::sysconf(_SC_NPROCESSORS_ONLN);
    topology.logicalCores = counted.value_or(active > 0 ? active : 1);
    // Hybrid processors list their performance and efficiency cores apart.
    const std::pair<const char*, const char*> levels[] = {{"cpu_core", "Performance"}, {"cpu_atom", "Efficiency"}};
    for (const auto& [folder, name] : levels) {
        const auto list = systemFiles::read(sysRoot_ / "devices" / folder / "cpus");
        const auto count = list ? ProcCPUParser::cpuListCount(*list) : std::nullopt;
        if (count && *count > 0) topology.groups.push_back({name, *count});
    }
    if (topology.groups.size() < 2) topology.groups.clear();
    if (const auto cpuinfo = systemFiles::read(procRoot_ / "cpuinfo", 4 << 20)) topology.chip = ProcCPUParser::chip(*cpuinfo);
    return topology;
}

}  // namespace vintrel
