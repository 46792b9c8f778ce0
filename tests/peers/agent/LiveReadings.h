#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

#include "RemoteProtocol/Messages/Operation.h"
#include "RemoteProtocol/Messages/RemoteError.h"
#include "VintrelCore/Utilities/Base64.h"

namespace vintrel::testing {

// The test agent's live mode: read operations answered by this machine's real
// readers. Only reads: actions stay with the fixtures, so the agent can never
// end a real process or touch a real container. Reads without a reader here
// yet stay on their fixtures too. Safe to use from several threads.
class LiveReadings {
public:
    using Reply = std::variant<nlohmann::json, RemoteError>;

    LiveReadings();
    ~LiveReadings();
    LiveReadings(const LiveReadings&) = delete;
    LiveReadings& operator=(const LiveReadings&) = delete;

    bool serves(const Operation& operation) const;

    // Blocks while the reader runs; a reader's failure becomes the refusal
    // "unavailable" with the reader's sentence.
    Reply read(const Operation& operation, const std::optional<Bytes>& body, std::stop_token cancel = {});

    // The same on one of a few worker threads, resuming the caller on the
    // main thread. Readings beyond the workers wait in the order they were
    // asked; once `cancel` is requested (the asking connection ended), a
    // waiting reading is dropped and a running one is cancelled, and either
    // resumes the caller with an "unavailable" refusal.
    static QCoro::Task<Reply> readInBackground(std::shared_ptr<LiveReadings> live, Operation operation,
                                               std::optional<Bytes> body, std::stop_token cancel = {});

    static constexpr std::size_t workerCount = 4;

    // What the workers did so far, for tests.
    struct WorkFigures {
        std::size_t asked = 0;
        std::size_t started = 0;
        std::size_t running = 0;
        std::size_t peakRunning = 0;
        std::size_t dropped = 0;                 // cancelled before a worker took them
        std::size_t cancelledWhileRunning = 0;   // cancelled after a worker took them
        std::vector<std::size_t> startOrder;     // the order of asking, for each reading started
    };
    WorkFigures workFigures() const;

    static constexpr const char* onlyLoopbackText = "This test agent only probes DNS servers on the loopback address.";

private:
    struct State;
    class Workers;
    std::unique_ptr<State> state_;
    std::unique_ptr<Workers> workers_;
};

}  // namespace vintrel::testing
