#include "VintrelCore/System/SystemFiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "VintrelCore/Process/ProcFiles.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel::systemFiles {

std::optional<std::string> read(const std::filesystem::path& path, std::size_t limit, int* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error != nullptr) *error = errno;
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    while (text.size() < limit) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            if (error != nullptr) *error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

std::optional<std::uint64_t> readUnsigned(const std::filesystem::path& path, int* error) {
    const auto text = read(path, 256, error);
    if (!text) return std::nullopt;
    return procfs::unsignedNumber(text::trimmed(*text));
}

std::vector<std::filesystem::path> list(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    const std::filesystem::directory_iterator end;
    while (!error && it != end) {
        entries.push_back(it->path());
        it.increment(error);
    }
    return entries;
}

}  // namespace vintrel::systemFiles
