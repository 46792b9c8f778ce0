#include "DiskVeskKit/Storage/SystemVolumeReaders.h"

#include <limits>
#include <map>

#include "VintrelCore/Process/ProcFiles.h"
#include "VintrelCore/System/SystemFiles.h"
#include "VintrelCore/Utilities/CommandRunning.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

// mountinfo writes blanks, tabs, line breaks and backslashes as \ooo.
std::string decodedMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const auto digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string_view::npos) {
                out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return text::repairedUtf8(out);
}

std::int64_t saturatedProduct(std::uint64_t count, std::uint64_t unit) {
    constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (unit != 0 && count > limit / unit) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(count * unit);
}

// The kernel's name of the block device behind a mount source: /dev/vda1 is
// vda1, /dev/mapper/root is whatever dm-N it links to.
std::string deviceName(const std::string& source) {
    std::error_code error;
    const auto resolved = std::filesystem::canonical(source, error);
    return lastPathComponent(error ? source : resolved.string());
}

// The whole disk a block device belongs to: itself, or a partition's parent.
std::string wholeDisk(const std::filesystem::path& sysRoot, const std::string& device) {
    const auto entry = sysRoot / "class/block" / device;
    std::error_code error;
    if (!std::filesystem::exists(entry / "partition", error)) return device;
    const auto resolved = std::filesystem::canonical(entry, error);
    if (error) return device;
    return resolved.parent_path().filename().string();
}

}  // namespace

bool MountEntry::counts() const {
    return source.rfind("/dev/", 0) == 0 && root == "/" && (mountPoint == "/" || !readOnly);
}

namespace MountParser {

std::vector<MountEntry> mountInfo(std::string_view text) {
    std::vector<MountEntry> out;
    for (const auto& line : toolText::split(text, '\n')) {
        const auto fields = toolText::splitAtBlanks(line);
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-") ++separator;
        if (fields.size() < 6 || separator + 2 >= fields.size()) continue;
        MountEntry entry;
        entry.root = decodedMountField(fields[3]);
        entry.mountPoint = decodedMountField(fields[4]);
        for (const auto& option : toolText::split(fields[5], ',')) {
            if (option == "ro") entry.readOnly = true;
        }
        entry.fileSystem = fields[separator + 1];
        entry.source = decodedMountField(fields[separator + 2]);
        out.push_back(std::move(entry));
    }
    return out;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> blockStat(std::string_view text) {
    const auto fields = toolText::splitAtBlanks(text::trimmed(text));
    if (fields.size() < 7) return std::nullopt;
    const auto read = procfs::unsignedNumber(fields[2]);
    const auto written = procfs::unsignedNumber(fields[6]);
    if (!read || !written || *read > UINT64_MAX / 512 || *written > UINT64_MAX / 512) return std::nullopt;
    return std::pair{*read * 512, *written * 512};
}

}  // namespace MountParser

std::vector<MountEntry> VolumeSources::mounts() const {
    const auto text = systemFiles::read(mountInfo, 4 << 20);
    auto entries = text ? MountParser::mountInfo(*text) : std::vector<MountEntry>{};
    if (entries.empty()) throw DiskReadError::unavailable("Linux did not list any mounted drives.");
    return entries;
}

std::vector<VolumeCapacity> SystemVolumeCapacityReader::read() const {
    std::vector<MountEntry> mounts;
    std::vector<std::string> mountPoints;
    for (auto& mount : sources_.mounts()) {
        if (!mount.counts()) continue;
        mountPoints.push_back(mount.mountPoint);
        mounts.push_back(std::move(mount));
    }
    const auto sizes = stats_.sizes(mountPoints);
    std::vector<VolumeCapacity> volumes;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        const auto& mount = mounts[i];
        const auto& size = sizes[i];
        if (!size) continue;
        VolumeCapacity volume;
        volume.path = mount.mountPoint;
        volume.isRoot = mount.mountPoint == "/";
        volume.totalBytes = saturatedProduct(size->blocks, size->fragmentSize);
        if (volume.totalBytes <= 0) continue;
        volume.strictlyFreeBytes = saturatedProduct(size->availableBlocks, size->fragmentSize);
        volume.name = volume.isRoot ? "Startup disk" : lastPathComponent(mount.mountPoint);
        const auto disk = wholeDisk(sources_.sysRoot, deviceName(mount.source));
        if (const auto removable = systemFiles::readUnsigned(sources_.sysRoot / "class/block" / disk / "removable")) {
            volume.isRemovable = *removable != 0;
        }
        volumes.push_back(std::move(volume));
    }
    return VolumeCapacity::ordered(std::move(volumes));
}

std::vector<VolumeIOCounters> SystemVolumeIOReader::read() const {
    std::map<std::string, std::optional<std::pair<std::uint64_t, std::uint64_t>>> disks;
    std::vector<VolumeIOCounters> out;
    for (const auto& mount : sources_.mounts()) {
        if (!mount.counts()) continue;
        const auto disk = wholeDisk(sources_.sysRoot, deviceName(mount.source));
        auto found = disks.find(disk);
        if (found == disks.end()) {
            const auto text = systemFiles::read(sources_.sysRoot / "class/block" / disk / "stat");
            found = disks.emplace(disk, text ? MountParser::blockStat(*text) : std::nullopt).first;
        }
        if (found->second) out.push_back(VolumeIOCounters{mount.mountPoint, disk, found->second->first, found->second->second});
    }
    return out;
}

}  // namespace vintrel
