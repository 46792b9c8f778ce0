#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vintrel {

// A file system's size as statvfs(3) gives it, in fragments.
struct FileSystemSize {
    std::uint64_t blocks = 0;
    std::uint64_t availableBlocks = 0;
    std::uint64_t fragmentSize = 0;
    friend bool operator==(const FileSystemSize&, const FileSystemSize&) = default;
};

// The size of the file system mounted at a path; absent when it cannot be read.
using FileSystemStat = std::function<std::optional<FileSystemSize>(const std::string& mountPoint)>;
std::optional<FileSystemSize> systemFileSystemStat(const std::string& mountPoint);

// A mounted file system that does not answer (a FUSE mount, a block device
// that stopped) blocks statvfs for ever, and such a call cannot be cancelled.
// Each call therefore runs on a thread of its own, and the reading waits for
// them only until its time-out. A mount whose earlier call is still out is
// not asked again, so a stuck mount holds one thread at most.
class BoundedFileSystemStats {
public:
    BoundedFileSystemStats(FileSystemStat stat, std::chrono::milliseconds timeout);

    // One entry per mount point, in order: the size, or absent for a mount
    // that did not answer in time, whose earlier call is still out, or that
    // could not be read.
    std::vector<std::optional<FileSystemSize>> sizes(const std::vector<std::string>& mountPoints) const;
    // How many calls are still out (each on its own thread).
    std::size_t callsOut() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace vintrel
