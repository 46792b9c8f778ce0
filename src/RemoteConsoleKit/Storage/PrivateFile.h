#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "VintrelCore/Utilities/Date.h"

// The console's data files: owner-only folders and files, written atomically
// so that a reader (or a crash) finds either the old or the new content.
namespace vintrel::privateFile {

// A failed file-system call, with the path and the system's error number.
class FileError : public std::runtime_error {
public:
    FileError(std::string action, std::string path, int errorNumber);
    const std::string& path() const { return path_; }
    int errorNumber() const { return errorNumber_; }

protected:
    FileError(std::string path, int errorNumber, const std::string& message);

private:
    std::string path_;
    int errorNumber_;
};

// Something other than a data file of a sane size in a data file's place: a
// symbolic link, a pipe, a device, a folder, a socket, or more than
// `readLimit` bytes. Nothing of it was read: a pipe would hold the reader up
// and a device may never end.
class RefusedFile : public FileError {
public:
    RefusedFile(std::string path, int errorNumber, std::string reason);
    // A sentence that says what is in the file's place.
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// Far above any real data file (a month of one Mac's history is about 2 MB).
inline constexpr std::size_t readLimit = 64 * 1024 * 1024;

// Creates the folder and any missing parents with mode 0700; an existing
// folder is used as it is.
void createDirectories(const std::string& path);

// Writes through a new temporary file in the same folder (created 0600 with
// O_EXCL), flushed to disk and renamed over `path`; the folder is created
// first. The file ends with mode 0600 whatever mode an old one had.
void write(const std::string& path, std::string_view bytes);

// The whole file, or none when it does not exist. Throws RefusedFile for
// anything but a regular file of at most `readLimit` bytes (a link is never
// followed), and FileError when the file cannot be opened or read.
std::optional<std::string> read(const std::string& path);

// Moves a file that could not be read aside, to "<path>.unreadable-<time>"
// (with a counter when that name is taken), so that the next save does not
// replace it. Returns the new path.
std::string setAside(const std::string& path, Date now);

// Removes the file; a missing file or any other failure is ignored.
void removeIgnoringErrors(const std::string& path);

std::string folderOf(const std::string& path);
std::string joined(const std::string& folder, std::string_view name);

}  // namespace vintrel::privateFile
