#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DiskVeskKit/Models/DiskCounters.h"
#include "DiskVeskKit/Storage/BoundedFileSystemStats.h"
#include "DiskVeskKit/Models/VolumeCapacity.h"
#include "DiskVeskKit/Models/VolumeIO.h"

namespace vintrel {

class VolumeCapacityReading {
public:
    virtual ~VolumeCapacityReading() = default;
    // Fails with DiskReadError.
    virtual std::vector<VolumeCapacity> read() const = 0;
};

class VolumeIOReading {
public:
    virtual ~VolumeIOReading() = default;
    // Fails with DiskReadError.
    virtual std::vector<VolumeIOCounters> read() const = 0;
};

// One line of /proc/self/mountinfo.
struct MountEntry {
    std::string root;        // the folder of the file system mounted (not "/" for a bind mount)
    std::string mountPoint;  // escapes decoded
    std::string fileSystem;
    std::string source;
    bool readOnly = false;

    // A volume of its own on a block device (which rules out network shares,
    // memory and kernel file systems, and bind mounts), writable unless it is
    // the root.
    bool counts() const;
    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

namespace MountParser {
// Lines that do not read are skipped; the kernel's order is kept.
std::vector<MountEntry> mountInfo(std::string_view text);
// A block device's stat file: bytes read and written (sectors of 512 bytes).
std::optional<std::pair<std::uint64_t, std::uint64_t>> blockStat(std::string_view text);
}  // namespace MountParser

// Where the volume readers look: the mount table and the block devices.
struct VolumeSources {
    std::filesystem::path mountInfo = "/proc/self/mountinfo";
    std::filesystem::path sysRoot = "/sys";

    // Fails with DiskReadError when nothing is mounted or the table is unreadable.
    std::vector<MountEntry> mounts() const;
};

// Sizes from statvfs(3) in f_frsize units; a removable disk is said so by the
// kernel's block-device flag. A mount that does not answer within the
// time-out is left out of that reading.
class SystemVolumeCapacityReader : public VolumeCapacityReading {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{2000};

    explicit SystemVolumeCapacityReader(VolumeSources sources = {}, FileSystemStat stat = systemFileSystemStat,
                                        std::chrono::milliseconds timeout = defaultTimeout)
        : sources_(std::move(sources)), stats_(std::move(stat), timeout) {}
    std::vector<VolumeCapacity> read() const override;

private:
    VolumeSources sources_;
    BoundedFileSystemStats stats_;
};

// Each volume's counters are its whole disk's, from /sys/class/block; a
// partition is followed to its disk, and each disk is read once per call.
class SystemVolumeIOReader : public VolumeIOReading {
public:
    explicit SystemVolumeIOReader(VolumeSources sources = {}) : sources_(std::move(sources)) {}
    std::vector<VolumeIOCounters> read() const override;

private:
    VolumeSources sources_;
};

}  // namespace vintrel
