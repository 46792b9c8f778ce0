#include "DiskVeskKit/Storage/BoundedFileSystemStats.h"

#include <sys/statvfs.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace vintrel {

std::optional<FileSystemSize> systemFileSystemStat(const std::string& mountPoint) {
    struct statvfs stats {};
    if (::statvfs(mountPoint.c_str(), &stats) != 0) return std::nullopt;
    return FileSystemSize{stats.f_blocks, stats.f_bavail, stats.f_frsize};
}

struct BoundedFileSystemStats::Shared {
    FileSystemStat stat;
    std::chrono::milliseconds timeout;
    std::mutex mutex;
    std::condition_variable answered;
    std::set<std::string> callsOut;
};

namespace {

// The answers of one reading. A call that comes back after the reading gave
// up on it still writes here, through its own reference.
struct Batch {
    std::vector<std::optional<FileSystemSize>> sizes;
    std::size_t pending = 0;
};

}  // namespace

BoundedFileSystemStats::BoundedFileSystemStats(FileSystemStat stat, std::chrono::milliseconds timeout)
    : shared_(std::make_shared<Shared>()) {
    shared_->stat = std::move(stat);
    shared_->timeout = timeout;
}

std::vector<std::optional<FileSystemSize>> BoundedFileSystemStats::sizes(const std::vector<std::string>& mountPoints) const {
    const auto deadline = std::chrono::steady_clock::now() + shared_->timeout;
    auto batch = std::make_shared<Batch>();
    batch->sizes.resize(mountPoints.size());
    std::unique_lock lock(shared_->mutex);
    for (std::size_t i = 0; i < mountPoints.size(); ++i) {
        const auto& mountPoint = mountPoints[i];
        if (!shared_->callsOut.insert(mountPoint).second) continue;
        ++batch->pending;
        try {
            std::thread([shared = shared_, batch, mountPoint, i] {
                std::optional<FileSystemSize> size;
                try {
                    size = shared->stat(mountPoint);
                } catch (...) {
                }
                const std::lock_guard guard(shared->mutex);
                batch->sizes[i] = size;
                --batch->pending;
                shared->callsOut.erase(mountPoint);
                shared->answered.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            --batch->pending;
            shared_->callsOut.erase(mountPoint);
        }
    }
    shared_->answered.wait_until(lock, deadline, [&] { return batch->pending == 0; });
    return batch->sizes;
}

std::size_t BoundedFileSystemStats::callsOut() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->callsOut.size();
}

}  // namespace vintrel
