#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vintrel {

// Finds a tool that may be installed in one of several places: the first
// candidate, in order of preference, that is an executable file.
struct ExecutableLocator {
    using Test = std::function<bool(const std::string& path)>;

    std::vector<std::string> candidates;
    // Callable from any thread.
    Test isExecutable = isExecutableFile;

    // The package-manager prefixes ("/opt/homebrew/bin/" and "/usr/local/bin/"
    // followed by `name`), then `extra` in its order, then the system's own
    // folders ("/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/" followed by
    // `name`), where a Linux distribution installs its tools. A candidate
    // starting with "~/" is taken from the user's home folder. Duplicates stay.
    static ExecutableLocator standard(const std::string& name, const std::vector<std::string>& extra = {});

    // Tested afresh on each call; absent when no candidate passes.
    std::optional<std::string> locate() const;

    // A regular file (following links) that this user may execute.
    static bool isExecutableFile(const std::string& path);
    // `path` with a leading "~/" replaced by the home folder; others unchanged.
    static std::string expandingHome(const std::string& path);
};

}  // namespace vintrel
