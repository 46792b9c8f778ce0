#include "RemoteConsoleKit/Storage/DataFile.h"

#include "RemoteConsoleKit/Fleet/AlertHistory.h"
#include "RemoteConsoleKit/Fleet/AlertRules.h"
#include "RemoteConsoleKit/Fleet/ConsoleActivity.h"
#include "RemoteConsoleKit/Fleet/MacGroups.h"
#include "RemoteConsoleKit/Storage/PrivateFile.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {
std::string unreadableReason(std::string text) {
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}
}  // namespace

std::string UnreadableFile::description() const {
    std::string text = "Could not read \"" + path + "\": " + reason;
    if (setAsidePath) {
        text += " It was kept as \"" + *setAsidePath + "\".";
    } else if (readFailed) {
        text += " It was left as it is.";
    } else {
        text += " It could not be moved aside.";
    }
    return text;
}

std::optional<UnreadableFile> readSettingAside(const std::string& path, Date now,
                                               const std::function<void(std::string_view)>& decode, bool& found) {
    found = false;
    std::string reason;
    std::optional<std::string> text;
    try {
        text = privateFile::read(path);
    } catch (const privateFile::FileError& error) {
        found = true;
        return UnreadableFile{.path = path, .reason = unreadableReason(error.what()), .readFailed = true};
    }
    if (!text) return std::nullopt;
    found = true;
    try {
        decode(*text);
        return std::nullopt;
    } catch (const std::exception& error) {
        reason = error.what();
    }
    UnreadableFile unreadable{.path = path, .reason = unreadableReason(reason)};
    try {
        unreadable.setAsidePath = privateFile::setAside(path, now);
    } catch (const privateFile::FileError&) {
        // Reported through the missing set-aside path.
    }
    return unreadable;
}

template <class T>
DataFile<T>::DataFile(const std::string& directory, std::string_view name)
    : path_(privateFile::joined(directory, name)) {}

template <class T>
LoadedFile<T> DataFile<T>::load(Date now) const {
    LoadedFile<T> loaded;
    bool found = false;
    loaded.unreadable = readSettingAside(path_, now, [&](std::string_view text) { loaded.value = decodeJson<T>(text); }, found);
    return loaded;
}

template <class T>
void DataFile<T>::save(const T& value) const {
    privateFile::write(path_, encodeJson(value));
}

template class DataFile<AlertRules>;
template class DataFile<AlertHistory>;
template class DataFile<ConsoleActivityLog>;
template class DataFile<MacGroups>;

}  // namespace vintrel
