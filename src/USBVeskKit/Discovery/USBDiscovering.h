#pragma once

#include <stdexcept>
#include <stop_token>
#include <string>

#include "USBVeskKit/Models/USBModels.h"

namespace vintrel {

// The USB kit's failure (also the Bluetooth reader's); the description is the sentence.
class USBError : public std::runtime_error {
public:
    static USBError commandFailed(const std::string& message) { return USBError(message); }
    std::string description() const { return what(); }
    friend bool operator==(const USBError& a, const USBError& b) { return a.description() == b.description(); }

private:
    explicit USBError(const std::string& message) : std::runtime_error(message) {}
};

// What is attached to the machine's USB buses, and its Thunderbolt / USB4 ports.
class USBDiscovering {
public:
    virtual ~USBDiscovering() = default;
    virtual USBSnapshot snapshot(std::stop_token cancel = {}) const = 0;
};

}  // namespace vintrel
