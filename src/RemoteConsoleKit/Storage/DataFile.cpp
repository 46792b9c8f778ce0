#include "RemoteConsoleKit/Storage/DataFile.h"

#include <vector>

#include "RemoteConsoleKit/Account/AccountState.h"
#include "RemoteConsoleKit/Fleet/AlertHistory.h"
#include "RemoteConsoleKit/Fleet/AlertRules.h"
#include "RemoteConsoleKit/Fleet/ConsoleActivity.h"
#include "RemoteConsoleKit/Fleet/MacGroups.h"
#include "RemoteConsoleKit/Fleet/PairedMac.h"
#include "RemoteConsoleKit/Storage/PrivateFile.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::string UnreadableFile::description() const {
    std::string text = "Could not read \"" + path + "\": " + reason;
    if (setAsidePath) {
        text += " It was kept as \"" + *setAsidePath + "\".";
    } else if (undecodable) {
        text += " It could not be moved aside, so nothing is saved over it.";
    } else {
        text += " It was left in place, and nothing is saved over it.";
    }
    return text;
}

namespace {

std::string unreadableReason(std::string text) {
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

std::optional<UnreadableFile> readSettingAside(const std::string& path, Date now,
                                               const std::function<void(std::string_view)>& decode) {
    std::optional<std::string> text;
    std::string reason;
    try {
        text = privateFile::read(path);
        if (!text) return std::nullopt;
    } catch (const privateFile::RefusedFile& error) {
        // Not a data file at all: kept aside unread, as one that does not decode is.
        reason = error.reason();
    } catch (const std::exception& error) {
        // The content is unknown, so the file may be fine: it stays.
        return UnreadableFile{.path = path, .reason = unreadableReason(error.what()), .undecodable = false};
    }
    if (text) {
        try {
            decode(*text);
            return std::nullopt;
        } catch (const std::exception& error) {
            reason = error.what();
        }
    }
    UnreadableFile unreadable{.path = path, .reason = unreadableReason(std::move(reason))};
    try {
        unreadable.setAsidePath = privateFile::setAside(path, now);
    } catch (const privateFile::FileError&) {
        // Reported through the missing set-aside path.
    }
    return unreadable;
}

}  // namespace

std::optional<UnreadableFile> SaveGuard::load(const std::string& path, Date now,
                                              const std::function<void(std::string_view)>& decode) {
    std::optional<UnreadableFile> unreadable;
    try {
        unreadable = readSettingAside(path, now, decode);
    } catch (const std::exception& error) {
        // Out of memory, say: whatever the file holds, it is where it was.
        unreadable = UnreadableFile{.path = path, .reason = unreadableReason(error.what()), .undecodable = false};
    }
    const std::lock_guard lock(mutex_);
    if (unreadable && unreadable->isInPlace()) {
        inPlace_.insert_or_assign(path, *unreadable);
    } else {
        inPlace_.erase(path);
    }
    return unreadable;
}

void SaveGuard::hold(const UnreadableFile& file) {
    const std::lock_guard lock(mutex_);
    inPlace_.insert_or_assign(file.path, file);
}

void SaveGuard::save(const std::string& path, const std::string& text) const {
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = inPlace_.find(path); found != inPlace_.end()) throw UnreadableFileError(found->second);
    }
    privateFile::write(path, text);
}

template <class T>
DataFile<T>::DataFile(const std::string& directory, std::string_view name)
    : path_(privateFile::joined(directory, name)) {}

template <class T>
LoadedFile<T> DataFile<T>::load(Date now) const {
    LoadedFile<T> loaded;
    loaded.unreadable = guard_->load(path_, now, [&](std::string_view text) { loaded.value = decodeJson<T>(text); });
    return loaded;
}

template <class T>
void DataFile<T>::save(const T& value) const {
    guard_->save(path_, encodeJson(value));
}

template class DataFile<AlertRules>;
template class DataFile<AlertHistory>;
template class DataFile<ConsoleActivityLog>;
template class DataFile<MacGroups>;
template class DataFile<std::vector<PairedMac>>;
template class DataFile<SyncStore>;

}  // namespace vintrel
