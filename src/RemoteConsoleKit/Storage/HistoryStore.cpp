#include "RemoteConsoleKit/Storage/HistoryStore.h"

#include <algorithm>

#include "RemoteConsoleKit/Storage/HistoryFileCoding.h"
#include "RemoteConsoleKit/Storage/PrivateFile.h"

namespace vintrel {

std::string HistoryStore::path(const Bytes& macID) const {
    const std::size_t count = std::min<std::size_t>(macID.size(), 16);
    return privateFile::joined(directory_, base16::encode(std::span(macID).first(count)) + ".json");
}

HistoryStore::Loaded HistoryStore::load(const Bytes& macID, Date now) const {
    Loaded loaded;
    loaded.unreadable =
        guard_->load(path(macID), now, [&](std::string_view text) { loaded.history = historyFile::decode(text); });
    loaded.history.prune(now);
    return loaded;
}

UnreadableFile HistoryStore::holdInPlace(const Bytes& macID, const std::string& reason) const {
    UnreadableFile file{.path = path(macID), .reason = reason, .undecodable = false};
    guard_->hold(file);
    return file;
}

void HistoryStore::save(const MacHistory& history, const Bytes& macID) const {
    privateFile::createDirectories(directory_);
    // Kept per thread: a month's text is megabytes, made afresh every minute
    // for every Mac, and a buffer that already has the room takes no page
    // faults and no growing.
    thread_local std::string text;
    historyFile::encode(history, text);
    guard_->save(path(macID), text);
}

void HistoryStore::remove(const Bytes& macID) const { privateFile::removeIgnoringErrors(path(macID)); }

}  // namespace vintrel
