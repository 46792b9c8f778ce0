#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vintrel {

// This process's hold on a data folder: "console.lock" in it, locked with
// flock for as long as the object lives. Two consoles on one folder would
// each rewrite the other's files from their own memory. The system lets go
// when the process ends however it ends, so a crash leaves no stale lock.
class FolderLock {
public:
    static constexpr std::string_view fileName = "console.lock";

    // None when another process holds the folder; the lock file is then
    // opened but neither created nor changed. A missing folder is created
    // (owner-only). Throws privateFile::FileError when the folder or the
    // file cannot be opened.
    static std::optional<FolderLock> take(const std::string& folder);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

}  // namespace vintrel
