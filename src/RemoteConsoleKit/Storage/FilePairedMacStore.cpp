#include "RemoteConsoleKit/Storage/FilePairedMacStore.h"

#include <chrono>
#include <utility>

namespace vintrel {

namespace {
Date systemNow() {
    const auto since1970 = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch());
    return Date::fromUnix(since1970.count());
}
}  // namespace

FilePairedMacStore::FilePairedMacStore(const std::string& directory, std::function<Date()> now)
    : file_(directory, "paired-macs.json"), now_(now ? std::move(now) : systemNow) {}

std::vector<PairedMac> FilePairedMacStore::load() const {
    auto loaded = file_.load(now_());
    if (loaded.unreadable) throw UnreadableFileError(*loaded.unreadable);
    return std::move(loaded.value).value_or(std::vector<PairedMac>{});
}

void FilePairedMacStore::save(const std::vector<PairedMac>& macs) const { file_.save(macs); }

}  // namespace vintrel
