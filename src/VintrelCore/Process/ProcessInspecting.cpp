/*
 * Supplies the default way to hold a process: an object that remembers the pid and passes each
 * question to the inspector that made it, polling to wait for an exit.
 */
#include "VintrelCore/Process/ProcessInspecting.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vintrel {

namespace {

class HeldByPID : public HeldProcess {
public:
    // A pause of 5 s is cut to 1 s; zero, negative or NaN becomes 0, which polls without sleeping.
    HeldByPID(const ProcessInspecting& inspector, std::int64_t pid, double pollSeconds)
        : inspector_(inspector), pid_(pid), pollSeconds_(pollSeconds > 0 ? std::min(pollSeconds, 1.0) : 0.0) {}

    std::optional<double> startTime() const override { return inspector_.startTime(pid_); }
    int signal(int signalNumber) override { return inspector_.signal(pid_, signalNumber); }
    bool waitForExit(double timeoutSeconds) override {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
        while (true) {
            // Looking before checking the deadline gives even a zero timeout one look.
            if (!inspector_.isAlive(pid_)) return true;
            if (Clock::now() >= deadline) return false;
            if (pollSeconds_ > 0) std::this_thread::sleep_for(std::chrono::duration<double>(pollSeconds_));
        }
    }

private:
    // Not owned: the inspector must outlive this holder.
    const ProcessInspecting& inspector_;
    std::int64_t pid_;
    double pollSeconds_;
};

}  // namespace

std::unique_ptr<HeldProcess> ProcessInspecting::hold(std::int64_t pid, double pollSeconds, int& error) const {
    error = 0;
    return std::make_unique<HeldByPID>(*this, pid, pollSeconds);
}

}  // namespace vintrel
