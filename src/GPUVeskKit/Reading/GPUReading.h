#pragma once

#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "GPUVeskKit/Models/GPUInfo.h"
#include "GPUVeskKit/Models/GPUSnapshot.h"

namespace vintrel {

// A GPU reading that could not be made.
class GPUError : public std::runtime_error {
public:
    enum class Kind { commandFailed, unreadable };

    static GPUError commandFailed(const std::string& message) { return GPUError(Kind::commandFailed, message); }
    static GPUError unreadable() {
        return GPUError(Kind::unreadable, "macOS described its GPUs in a format Vintrel does not understand.");
    }

    Kind kind() const { return kind_; }
    std::string description() const { return what(); }

    friend bool operator==(const GPUError& a, const GPUError& b) {
        return a.kind_ == b.kind_ && a.description() == b.description();
    }

private:
    GPUError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind_;
};

// Facts about each GPU device that do not change while the machine runs.
class GPUDeviceFactsReading {
public:
    virtual ~GPUDeviceFactsReading() = default;
    virtual std::vector<GPUDeviceFacts> facts() const = 0;
};

// The GPU figures of the machine the reader runs on. Each call reads afresh;
// the caller keeps the raw client list between snapshots.
class GPUReading {
public:
    virtual ~GPUReading() = default;

    struct Reading {
        GPUSnapshot snapshot;
        std::vector<GPUClient> clients;  // pass back as `previousClients` next time
    };

    // `interval` is the seconds since the call that gave `previousClients`.
    virtual Reading snapshot(const std::optional<std::vector<GPUClient>>& previousClients, double interval,
                             std::stop_token cancel = {}) const = 0;
    virtual std::vector<GPUClient> clients(std::stop_token cancel = {}) const = 0;
    virtual std::vector<GPUInfo> gpus(std::stop_token cancel = {}) const = 0;
};

}  // namespace vintrel
