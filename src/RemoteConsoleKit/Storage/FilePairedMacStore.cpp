#include "RemoteConsoleKit/Storage/FilePairedMacStore.h"

#include <chrono>

#include "RemoteConsoleKit/Storage/PrivateFile.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {
Date systemNow() {
    const auto since1970 = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch());
    return Date::fromUnix(since1970.count());
}
}  // namespace

FilePairedMacStore::FilePairedMacStore(const std::string& directory, std::function<Date()> now)
    : path_(privateFile::joined(directory, "paired-macs.json")), now_(now ? std::move(now) : systemNow) {}

std::vector<PairedMac> FilePairedMacStore::load() const {
    std::vector<PairedMac> macs;
    bool found = false;
    const auto unreadable =
        readSettingAside(path_, now_(), [&](std::string_view text) { macs = decodeJson<std::vector<PairedMac>>(text); }, found);
    guard_->noteLoad(path_, unreadable);
    if (unreadable) throw UnreadableFileError(*unreadable);
    return macs;
}

void FilePairedMacStore::save(const std::vector<PairedMac>& macs) const {
    guard_->check(path_);
    privateFile::write(path_, encodeJson(macs));
}

}  // namespace vintrel
