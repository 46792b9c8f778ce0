#include "DiskVeskKit/Reading/SystemDiskIOReader.h"

namespace vintrel {

DiskReadResult SystemDiskIOReader::read(std::stop_token cancel) const {
    ProcessUsageSnapshot snapshot;
    try {
        snapshot = usage_->read(std::move(cancel));
    } catch (const ProcessUsageError& error) {
        throw DiskReadError::unavailable(error.message());
    }
    DiskReadResult result;
    result.unreadable = snapshot.unreadable;
    result.counters.reserve(snapshot.usages.size());
    for (const auto& usage : snapshot.usages) {
        result.counters.push_back(
            DiskCounters{usage.pid, usage.name, usage.diskBytesRead, usage.diskBytesWritten, usage.generation, usage.ageNanoseconds});
    }
    return result;
}

}  // namespace vintrel
