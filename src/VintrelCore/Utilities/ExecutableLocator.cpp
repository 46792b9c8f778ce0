#include "VintrelCore/Utilities/ExecutableLocator.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vintrel {

namespace {

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

}  // namespace

ExecutableLocator ExecutableLocator::standard(const std::string& name, const std::vector<std::string>& extra) {
    ExecutableLocator locator;
    locator.candidates = {"/opt/homebrew/bin/" + name, "/usr/local/bin/" + name};
    for (const auto& path : extra) locator.candidates.push_back(expandingHome(path));
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"}) locator.candidates.push_back(folder + name);
    return locator;
}

std::optional<std::string> ExecutableLocator::locate() const {
    for (const auto& candidate : candidates) {
        if (isExecutable && isExecutable(candidate)) return candidate;
    }
    return std::nullopt;
}

bool ExecutableLocator::isExecutableFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return ::access(path.c_str(), X_OK) == 0;
}

std::string ExecutableLocator::expandingHome(const std::string& path) {
    if (path.rfind("~/", 0) != 0) return path;
    return homeFolder() + path.substr(1);
}

}  // namespace vintrel
