#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "RemoteConsoleKit/Fleet/MacHistory.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"

namespace vintrel {

// Writes the Macs' histories, and the console's other files, on one worker
// thread, so that saving a large fleet never stalls the window. Jobs run one after another in the order
// they were handed in, so saves of one Mac never overtake each other. A Mac
// has at most one save waiting: a newer snapshot takes the place of the one
// not yet written, so a disk slower than the minute's saves never lets the
// queue grow. Forgetting a Mac drops its saves still waiting and deletes its
// file after any save already running, so a removed Mac is never written back.
class HistorySaver {
public:
    explicit HistorySaver(HistoryStore store);
    // Finishes every job handed in before it returns.
    ~HistorySaver();
    HistorySaver(const HistorySaver&) = delete;
    HistorySaver& operator=(const HistorySaver&) = delete;

    const HistoryStore& store() const { return store_; }

    // Saves this snapshot, in place of the Mac's save still waiting; a write
    // error is ignored (the next save tries again).
    void save(const Bytes& macID, MacHistory snapshot);
    // Runs `write`, which writes the file `key` names (its path, say), on
    // the worker too, in turn with the histories: its flush to disk could
    // hold the window for tens of milliseconds. It takes the place of that
    // file's write still waiting; what it throws is ignored (the next write
    // tries again).
    void write(const std::string& key, std::function<void()> write);
    // How many jobs wait (not counting one being written).
    std::size_t waiting();
    // Drops the Mac's waiting saves and deletes its file, in turn.
    void forget(const Bytes& macID);
    // Waits until every job handed in so far is done (at quit).
    void waitUntilIdle();

private:
    struct Job {
        Bytes macID;
        std::uint64_t generation = 0;
        std::optional<MacHistory> snapshot;  // none deletes the file
        std::function<void()> write;         // another file's write instead
        std::string key;                     // of that file
    };
    void run();

    HistoryStore store_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::map<Bytes, std::uint64_t> generations_;  // bumped by forget()
    // Each Mac's save not yet started; a deque keeps its elements in place
    // while others join at the back or leave at the front.
    std::map<Bytes, Job*> waitingSaves_;
    std::map<std::string, Job*> waitingWrites_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace vintrel
