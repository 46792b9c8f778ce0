#pragma once

#include <optional>
#include <string>

#include "RemoteConsoleKit/Fleet/MacHistory.h"
#include "RemoteConsoleKit/Storage/DataFile.h"
#include "VintrelCore/Utilities/Base64.h"

namespace vintrel {

// Each Mac's history in a file of its own, named by the first 16 bytes of
// the Mac's id in hex. No cache: every call goes to the file system.
class HistoryStore {
public:
    struct Loaded {
        MacHistory history;
        // A file that could not be used: moved aside when it did not decode,
        // left in place (and then never saved over) when it could not be read.
        std::optional<UnreadableFile> unreadable;
    };

    explicit HistoryStore(std::string directory) : directory_(std::move(directory)) {}
    const std::string& directory() const { return directory_; }
    std::string path(const Bytes& macID) const;

    // A missing file gives an empty history; the loaded one is pruned at `now`.
    Loaded load(const Bytes& macID, Date now) const;
    // For a read that failed beyond the store's reach: the Mac's file stays
    // where it is and nothing is saved over it until a load succeeds.
    UnreadableFile holdInPlace(const Bytes& macID, const std::string& reason) const;
    // Throws privateFile::FileError or EncodingError, and UnreadableFileError
    // while an unusable file is in place; the old file stays.
    void save(const MacHistory& history, const Bytes& macID) const;
    // Errors (such as no file) are ignored.
    void remove(const Bytes& macID) const;

private:
    std::string directory_;
    std::shared_ptr<SaveGuard> guard_ = std::make_shared<SaveGuard>();
};

}  // namespace vintrel
