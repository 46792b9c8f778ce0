#include "RemoteConsoleKit/Storage/PrivateFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RemoteConsoleKit/Fleet/DateText.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Uuid.h"

namespace vintrel::privateFile {

namespace {

// Closes a descriptor on every path out; errors of close itself are checked
// where they matter (after writing).
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool exists(const std::string& path) {
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string notAFile(mode_t mode) {
    const char* kind = S_ISLNK(mode)                      ? "a symbolic link"
                       : S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                   ? "a pipe"
                       : S_ISSOCK(mode)                   ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode)   ? "a device"
                                                          : "something else";
    return std::string("It is ") + kind + ", not a file.";
}

[[noreturn]] void refuseAsTooLarge(const std::string& path) {
    throw RefusedFile(path, EFBIG, "It is larger than " + decimalText(std::uint64_t{readLimit / (1024 * 1024)}) + " MiB.");
}

void syncFolder(const std::string& folder) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Best effort: the rename is already done; a folder that cannot be
    // flushed does not make the write a failure.
    if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

FileError::FileError(std::string action, std::string path, int errorNumber)
    : std::runtime_error(action + " \"" + path + "\": " + std::strerror(errorNumber)), path_(std::move(path)), errorNumber_(errorNumber) {}

FileError::FileError(std::string path, int errorNumber, const std::string& message)
    : std::runtime_error(message), path_(std::move(path)), errorNumber_(errorNumber) {}

RefusedFile::RefusedFile(std::string path, int errorNumber, std::string reason)
    : FileError(path, errorNumber, "Refused \"" + path + "\": " + reason), reason_(std::move(reason)) {}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

void createDirectories(const std::string& path) {
    if (path.empty()) return;
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return;
        throw FileError("Could not create the folder", path, ENOTDIR);
    }
    const std::string parent = folderOf(path);
    if (parent != path) createDirectories(parent);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) throw FileError("Could not create the folder", path, errno);
}

void write(const std::string& path, std::string_view bytes) {
    const std::string folder = folderOf(path);
    createDirectories(folder);

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = path + ".tmp-" + Uuid::random().text();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST) throw FileError("Could not create a temporary file for", path, errno);
    }
    if (fd < 0) throw FileError("Could not create a temporary file for", path, EEXIST);
    Descriptor file(fd);

    const auto fail = [&](const char* action) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw FileError(action, path, error);
    };
    // The process umask could have narrowed the mode further, never widened it;
    // make it exactly owner read and write.
    if (::fchmod(file.get(), 0600) != 0) fail("Could not set the permissions of");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Could not write");
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(file.get()) != 0) fail("Could not flush");
    if (::close(file.release()) != 0) fail("Could not write");
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail("Could not replace");
    syncFolder(folder);
}

std::optional<std::string> read(const std::string& path) {
    // Without blocking: a pipe in the file's place would hold the reader
    // until someone writes to it.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) {
        const int error = errno;
        if (error == ENOENT) return std::nullopt;
        // A link (ELOOP), a socket (ENXIO) or a device on a mount without
        // devices is refused for what it is; a plain file that cannot be
        // opened may be perfectly good.
        struct stat info{};
        if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) throw RefusedFile(path, error, notAFile(info.st_mode));
        throw FileError("Could not open", path, error);
    }
    struct stat info{};
    if (::fstat(file.get(), &info) != 0) throw FileError("Could not read", path, errno);
    if (!S_ISREG(info.st_mode)) throw RefusedFile(path, EINVAL, notAFile(info.st_mode));
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > readLimit) refuseAsTooLarge(path);
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError("Could not read", path, errno);
        }
        if (n == 0) break;
        // A file that grows while it is read ends here too.
        if (content.size() + static_cast<std::size_t>(n) > readLimit) refuseAsTooLarge(path);
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

std::string setAside(const std::string& path, Date now) {
    std::string stamp;
    for (const char c : internetDateTime(now)) {
        if (c != '-' && c != ':') stamp += c;
    }
    const std::string base = path + ".unreadable-" + stamp;
    for (std::uint64_t n = 1; n < 1000; ++n) {
        const std::string target = n == 1 ? base : base + "-" + decimalText(n);
        // Never replaces an earlier unreadable copy.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) throw FileError("Could not move aside", path, errno);
        // A file system without no-replace renames: check, then rename.
        if (exists(target)) continue;
        if (::rename(path.c_str(), target.c_str()) != 0) throw FileError("Could not move aside", path, errno);
        return target;
    }
    throw FileError("Could not move aside", path, EEXIST);
}

void removeIgnoringErrors(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace vintrel::privateFile
