#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <string>

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// A data file that exists but could not be read or decoded. One that did not
// decode has been moved aside (when that worked) so that the next save cannot
// replace it; one that could not be read at all (no permission, an I/O error)
// is left where it is, since its content may well be sound. Either way a file
// still in place must not be saved over; the caller logs `description()`.
struct UnreadableFile {
    std::string path;
    std::optional<std::string> setAsidePath;
    std::string reason;
    bool readFailed = false;  // the bytes could not be read, so they were not judged

    bool stillInPlace() const { return !setAsidePath.has_value(); }
    std::string description() const;
    friend bool operator==(const UnreadableFile&, const UnreadableFile&) = default;
};

template <class T>
struct LoadedFile {
    std::optional<T> value;                  // none when missing or unreadable
    std::optional<UnreadableFile> unreadable;
};

// One value kept as compact JSON in a private file (folder 0700, file 0600,
// written atomically). Instantiated in DataFile.cpp for the console's groups,
// alert rules, alert history and activity log; a further stored type adds
// its line there.
template <class T>
class DataFile {
public:
    explicit DataFile(std::string path) : path_(std::move(path)) {}
    // The file `name` in `directory`; nothing is touched on disk.
    DataFile(const std::string& directory, std::string_view name);
    const std::string& path() const { return path_; }

    // `now` names a file that has to be moved aside.
    LoadedFile<T> load(Date now) const;
    // Throws privateFile::FileError or EncodingError; the old file stays.
    void save(const T& value) const;

private:
    std::string path_;
};

// Reads the file at `path` and hands its text to `decode`, which throws when
// the text does not decode. A file that does not decode is set aside; one
// that cannot be read is left alone; both are described. `found` tells whether a file was there.
std::optional<UnreadableFile> readSettingAside(const std::string& path, Date now,
                                               const std::function<void(std::string_view)>& decode, bool& found);

}  // namespace vintrel
