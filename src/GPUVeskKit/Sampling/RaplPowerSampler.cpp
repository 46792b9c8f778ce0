/*
 * Derives CPU and GPU power from the energy counters of the Linux powercap tree. The constructor
 * finds the zones and tries each counter once; it ends either with zones to read or with a reason,
 * and once a reason is set sample gives nothing. Later samples compare fresh counters with the
 * stored baseline, hand the differences to EnergyMath::reading and then replace the baseline.
 * Baseline energies match zones_ by index, so the two must keep the same order and length.
 */
#include "GPUVeskKit/Sampling/RaplPowerSampler.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>

#include "GPUVeskKit/Sampling/EnergyMath.h"
#include "VintrelCore/System/SystemFiles.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {

namespace fs = std::filesystem;

// A monotonic clock, so setting the system time cannot distort an interval.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The zones "<type>:<n>" directly under the root (packages) and their
// "<type>:<n>:<m>" subzones, each with its name.
struct FoundZone {
    fs::path path;
    std::string name;
};

std::vector<FoundZone> childZones(const fs::path& dir, const std::string& prefix) {
    std::vector<FoundZone> zones;
    for (const fs::path& entry : systemFiles::list(dir)) {
        const std::string file = entry.filename().string();
        if (!file.starts_with(prefix)) continue;
        // A package is "intel-rapl:0"; its subzones add one more ":<n>".
        const std::string rest = file.substr(prefix.size());
        if (rest.empty() || rest.find(':') != std::string::npos) continue;
        if (const auto name = systemFiles::read(entry / "name", 256)) zones.push_back({entry, text::trimmed(*name)});
    }
    // Sorting makes the zone order independent of the order in which the directory is listed.
    std::sort(zones.begin(), zones.end(), [](const FoundZone& a, const FoundZone& b) { return a.path < b.path; });
    return zones;
}

}  // namespace

RaplPowerSampler::RaplPowerSampler(std::string root, std::function<double()> now)
    : now_(now ? std::move(now) : std::function<double()>(steadySeconds)) {
    std::vector<FoundZone> packages;
    for (const fs::path& control : systemFiles::list(root)) {
        const std::string type = control.filename().string();
        // Control types ("intel-rapl") hold no colon; their zones do.
        if (type.find(':') != std::string::npos) continue;
        for (auto& zone : childZones(root, type + ":")) {
            // Top-level zones with any other name are left out.
            if (zone.name.starts_with("package")) packages.push_back(std::move(zone));
        }
    }
    for (const FoundZone& package : packages) {
        // For the package "intel-rapl:0" this gives "intel-rapl:0:", which matches its subzone
        // "intel-rapl:0:1".
        const std::string packagePrefix = package.path.filename().string() + ":";
        std::optional<fs::path> core;
        std::optional<fs::path> uncore;
        for (const FoundZone& sub : childZones(package.path, packagePrefix)) {
            if (sub.name == "core") core = sub.path;
            if (sub.name == "uncore") uncore = sub.path;
        }
        auto add = [&](const std::string& channel, const fs::path& zone) {
            // A range of 0 marks an unknown limit; sample then cannot resolve a wrapped counter.
            zones_.push_back({channel, (zone / "energy_uj").string(), systemFiles::readUnsigned(zone / "max_energy_range_uj").value_or(0)});
        };
        // Without a "core" subzone the counter of the whole package stands in for the CPU. Several
        // packages add channels of the same name, which EnergyMath::reading sums.
        add("CPU Energy", core.value_or(package.path));
        if (uncore) add("GPU Energy", *uncore);
    }
    if (zones_.empty()) {
        reason_ = noCountersText;
        return;
    }
    int failure = 0;
    for (const Zone& zone : zones_) {
        // A single unreadable counter turns the whole sampler off, and the error number selects
        // between the permission text and the general one.
        if (!systemFiles::readUnsigned(zone.energyPath, &failure)) {
            reason_ = failure == EACCES || failure == EPERM ? needsRootText : unreadableText;
            zones_.clear();
            return;
        }
    }
}

std::optional<std::vector<std::uint64_t>> RaplPowerSampler::readEnergies() const {
    std::vector<std::uint64_t> energies;
    energies.reserve(zones_.size());
    for (const Zone& zone : zones_) {
        const auto value = systemFiles::readUnsigned(zone.energyPath);
        // All or nothing: leaving out one value would shift the later ones against zones_.
        if (!value) return std::nullopt;
        energies.push_back(*value);
    }
    return energies;
}

std::optional<PowerReading> RaplPowerSampler::sample() {
    const std::lock_guard guard(lock_);
    if (reason_) return std::nullopt;
    auto energies = readEnergies();
    // The baseline is left as it was, so the next successful sample covers the longer interval.
    if (!energies) return std::nullopt;
    const double time = now_();
    if (!last_) {
        last_ = Baseline{std::move(*energies), time};
        return std::nullopt;
    }
    std::vector<EnergyMath::Channel> channels;
    for (std::size_t i = 0; i < zones_.size(); ++i) {
        const std::uint64_t before = last_->energies[i];
        const std::uint64_t after = (*energies)[i];
        std::uint64_t spent = after - before;
        if (after < before) {
            // The counter wrapped; without a known range the interval says nothing.
            if (zones_[i].range == 0 || before > zones_[i].range) continue;
            // With a range of 1000, going from 990 to 15 means 10 up to the limit and 15 after it:
            // 1000 - 990 + 15 = 25.
            spent = zones_[i].range - before + after;
        }
        // The channel value is signed, so a difference that does not fit is dropped for this
        // interval.
        if (spent > static_cast<std::uint64_t>(INT64_MAX)) continue;
        channels.push_back({zones_[i].channel, static_cast<std::int64_t>(spent), "uJ"});
    }
    const double interval = time - last_->time;
    // Replaced after the loop, which still needs the old energies. This happens even if channels
    // were skipped or the reading turns out absent, so the next sample starts from these values.
    last_ = Baseline{std::move(*energies), time};
    return EnergyMath::reading(channels, interval);
}

}  // namespace vintrel
