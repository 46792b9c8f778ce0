#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <string>

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// A data file that exists but could not be used; the caller logs
// `description()`. A file whose content does not decode is unreadable and is
// moved aside, so that the next save cannot replace it; so, unread, is
// anything that is no data file at all (a link, a pipe, a device, a folder,
// a file far too large). A file that could not be read at all (no
// permission, no free descriptor, an I/O error) may be perfectly good: it is
// left where it is. Either way, while the file is still at `path` its store
// refuses to save over it.
struct UnreadableFile {
    std::string path;
    std::optional<std::string> setAsidePath;
    std::string reason;
    // False when reading failed, true when the content did not decode or
    // was refused unread.
    bool undecodable = true;

    // Still at `path`: not read, or not moved aside.
    bool isInPlace() const { return !setAsidePath; }
    std::string description() const;
    friend bool operator==(const UnreadableFile&, const UnreadableFile&) = default;
};

// A file that could not be used and is still in place: thrown by a load that
// cannot go on without it, and by a save that would replace it.
class UnreadableFileError : public std::runtime_error {
public:
    explicit UnreadableFileError(UnreadableFile file) : std::runtime_error(file.description()), file_(std::move(file)) {}
    const UnreadableFile& file() const { return file_; }

private:
    UnreadableFile file_;
};

// Reads and writes a store's files, and remembers which of them a load left
// unusable in place, so that no save replaces one. Shared by the copies of a
// store; safe to use from several threads.
class SaveGuard {
public:
    // Reads `path` and hands its text to `decode`, which throws when the text
    // does not decode. A file that does not decode, or is refused unread, is
    // set aside; one that cannot be read is left in place; either is
    // described. None when the file is missing or decoded. Never throws.
    std::optional<UnreadableFile> load(const std::string& path, Date now,
                                       const std::function<void(std::string_view)>& decode);
    // Writes `text` to `path`. Throws privateFile::FileError, and
    // UnreadableFileError while the last load of `path` left an unusable file
    // there; the old file stays.
    void save(const std::string& path, const std::string& text) const;
    // From now on nothing is saved over `file` (left in place) until a load
    // of its path succeeds.
    void hold(const UnreadableFile& file);

private:
    mutable std::mutex mutex_;
    std::map<std::string, UnreadableFile> inPlace_;
};

template <class T>
struct LoadedFile {
    std::optional<T> value;                  // none when missing or unreadable
    std::optional<UnreadableFile> unreadable;
};

// One value kept as compact JSON in a private file. Instantiated for the
// console's groups, alert rules, alert history, activity log and paired Macs.
template <class T>
class DataFile {
public:
    explicit DataFile(std::string path) : path_(std::move(path)) {}
    // The file `name` in `directory`; nothing is touched on disk.
    DataFile(const std::string& directory, std::string_view name);
    const std::string& path() const { return path_; }

    // `now` names a file that has to be moved aside.
    LoadedFile<T> load(Date now) const;
    // Throws privateFile::FileError or EncodingError, and UnreadableFileError
    // while an unusable file is in place; the old file stays.
    void save(const T& value) const;

private:
    std::string path_;
    std::shared_ptr<SaveGuard> guard_ = std::make_shared<SaveGuard>();
};

}  // namespace vintrel
