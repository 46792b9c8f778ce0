#pragma once

#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "SleepVeskKit/Models/SleepHistory.h"
#include "SleepVeskKit/Models/SleepSnapshot.h"

namespace vintrel {

// A sleep reading that could not be made; the description is the sentence.
class SleepError : public std::runtime_error {
public:
    static SleepError commandFailed(const std::string& message) { return SleepError(message); }
    std::string description() const { return what(); }
    friend bool operator==(const SleepError& a, const SleepError& b) { return a.description() == b.description(); }

private:
    explicit SleepError(const std::string& message) : std::runtime_error(message) {}
};

// What keeps the machine awake, and on request its recent sleeps and wakes.
// Reads only: nothing here changes a power setting or an assertion.
class SleepReading {
public:
    virtual ~SleepReading() = default;
    virtual SleepSnapshot snapshot(std::stop_token cancel = {}) const = 0;
    virtual SleepHistory history(std::int64_t limit, std::stop_token cancel = {}) const = 0;
};

}  // namespace vintrel
