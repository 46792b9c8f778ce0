#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Reading the small files of /proc and /sys. Nothing here throws: a file that
// vanished or cannot be read is absent, a folder that cannot be listed is empty.
namespace vintrel::systemFiles {

// At most `limit` bytes of the file; `error` receives errno on failure.
std::optional<std::string> read(const std::filesystem::path& path, std::size_t limit = 64 * 1024, int* error = nullptr);
// The file as a decimal number once trimmed of white space.
std::optional<std::uint64_t> readUnsigned(const std::filesystem::path& path, int* error = nullptr);
// The entries of a folder, in no particular order; entries that fail to list are skipped.
std::vector<std::filesystem::path> list(const std::filesystem::path& folder);

}  // namespace vintrel::systemFiles
