/*
 * Finds GPUs in sysfs and their clients in procfs. snapshot calls gpus, then clients, and passes
 * both lists to assembleGPUReading with the caller's previous client list and the power sampler.
 * gpus scans the DRM directory for cards, while clients walks the descriptors of each process and
 * parses the fdinfo of those that link into /dev/dri/. Entries that cannot be read are passed
 * over, so the result may be partial. The reader itself keeps no client list between calls.
 */
#include "GPUVeskKit/Reading/DrmGPUReader.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "GPUVeskKit/Parsing/DrmFdinfoParser.h"
#include "GPUVeskKit/Reading/SystemGPUReader.h"
#include "VintrelCore/Process/ProcFiles.h"
#include "VintrelCore/System/SystemFiles.h"
#include "VintrelCore/Utilities/CommandAttempt.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

namespace fs = std::filesystem;

// "card0" and "card12" pass; plain "card" and connector entries such as "card0-HDMI-A-1" do not.
bool isCardName(const std::string& name) {
    if (!name.starts_with("card") || name.size() == 4) return false;
    return std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<GPUInfo> readCard(const fs::path& card) {
    const fs::path device = card / "device";
    const auto uevent = systemFiles::read(device / "uevent");
    // The uevent file decides whether the card is listed at all; everything read after it is
    // optional.
    if (!uevent) return std::nullopt;
    std::string driver;
    std::string pciID;
    for (const std::string& line : toolText::lines(*uevent)) {
        // Both prefixes are seven characters long, hence the shared offset. If a key repeats, its
        // last line wins.
        if (line.starts_with("DRIVER=")) driver = line.substr(7);
        if (line.starts_with("PCI_ID=")) pciID = line.substr(7);
    }
    GPUInfo info;
    info.registryClass = driver.empty() ? "GPU" : driver;
    info.name = pciID.empty() ? info.registryClass : info.registryClass + " (" + pciID + ")";
    if (const auto busy = systemFiles::readUnsigned(device / "gpu_busy_percent")) {
        info.deviceUtilization = static_cast<double>(std::min<std::uint64_t>(*busy, 100));
    }
    info.vramTotalBytes = systemFiles::readUnsigned(device / "mem_info_vram_total");
    // Read only when a total exists, so a used figure never appears without its total.
    if (info.vramTotalBytes) info.vramUsedBytes = systemFiles::readUnsigned(device / "mem_info_vram_used");
    // Without VRAM of its own the GPU works in system memory.
    info.unifiedMemory = !info.vramTotalBytes;
    return info;
}

}  // namespace

DrmGPUReader::DrmGPUReader(std::shared_ptr<PowerSampling> power, DrmRoots roots)
    : power_(std::move(power)), roots_(std::move(roots)) {}

std::vector<GPUInfo> DrmGPUReader::gpus(std::stop_token cancel) const {
    throwIfCancelled(cancel);
    std::vector<std::pair<std::string, GPUInfo>> found;
    for (const fs::path& entry : systemFiles::list(roots_.drm)) {
        const std::string name = entry.filename().string();
        if (!isCardName(name)) continue;
        if (auto info = readCard(entry)) found.emplace_back(name, std::move(*info));
    }
    // The directory name is kept beside each record only for this ordering and is dropped in the
    // loop below.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return text::compareLikeFileNames(a.first, b.first) < 0;
    });
    std::vector<GPUInfo> out;
    for (auto& [name, info] : found) out.push_back(std::move(info));
    return out;
}

std::vector<GPUClient> DrmGPUReader::clients(std::stop_token cancel) const {
    std::vector<GPUClient> out;
    for (const std::int64_t pid : procfs::listPIDs(roots_.proc)) {
        throwIfCancelled(cancel);
        const fs::path dir = fs::path(roots_.proc) / std::to_string(pid);
        // One client may sit behind several descriptors (dup, fork): count it once.
        std::set<std::uint64_t> seen;
        std::vector<GPUClient> own;
        for (const fs::path& fd : systemFiles::list(dir / "fd")) {
            std::error_code linkError;
            const fs::path target = fs::read_symlink(fd, linkError);
            // Testing the link target first avoids reading fdinfo for unrelated files. A
            // descriptor may close between the listing and this call; the link error then skips
            // it.
            if (linkError || !target.string().starts_with("/dev/dri/")) continue;
            const auto info = systemFiles::read(dir / "fdinfo" / fd.filename());
            if (!info) continue;
            const auto client = DrmFdinfoParser::parse(*info);
            if (!client) continue;
            // A client without an id cannot be matched to another descriptor, so each such
            // descriptor counts. The set is made anew for each pid, so a client shared by two
            // processes is listed under both.
            if (client->clientID && !seen.insert(*client->clientID).second) continue;
            own.push_back(GPUClient{pid, {}, client->engineNanoseconds});
        }
        // The process name is read only once a client has been found, which spares that read for
        // all other processes. If it cannot be read the name is empty and the clients are still
        // reported.
        if (own.empty()) continue;
        const std::string name = text::trimmed(systemFiles::read(dir / "comm").value_or(""));
        for (GPUClient& client : own) {
            client.processName = name;
            out.push_back(std::move(client));
        }
    }
    return out;
}

GPUReading::Reading DrmGPUReader::snapshot(const std::optional<std::vector<GPUClient>>& previousClients, double interval,
                                           std::stop_token cancel) const {
    auto found = gpus(cancel);
    auto current = clients(cancel);
    // This reader reports no neural engine and has no source of device facts.
    return assembleGPUReading(std::move(found), std::move(current), previousClients, interval, power_.get(), false, nullptr);
}

}  // namespace vintrel
