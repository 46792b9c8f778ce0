#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "RemoteConsoleKit/Storage/PrivateFile.h"

namespace vintrel::testing {

// Something that can stand where one of the console's data files should be
// without being one, for the tests of those files.
struct NoDataFile {
    const char* name;
    // Makes it at `path`; false (with errno EPERM) where this user may not.
    std::function<bool(const std::string& path)> make;
    // Words of the console's description of it.
    const char* reason;
};

// A pipe, a link to an endless device, such a device (only root may make
// one) and a file larger than any data file, sparse.
inline std::vector<NoDataFile> noDataFiles() {
    return {
        {"a pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }, "It is a pipe"},
        {"a link to an endless device", [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()) == 0; },
         "It is a symbolic link"},
        {"an endless device", [](const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0; },
         "It is a device"},
        {"a file larger than any data file",
         [](const std::string& path) {
             const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
             const bool made = fd >= 0 && ::ftruncate(fd, off_t(privateFile::readLimit) + 1) == 0;
             if (fd >= 0) ::close(fd);
             return made;
         },
         "It is larger than 64 MiB"},
    };
}

}  // namespace vintrel::testing
