#pragma once

#include <filesystem>
#include <string_view>

#include "VintrelCore/System/DeviceInfo.h"

namespace vintrel {

class DeviceInfoReading {
public:
    virtual ~DeviceInfoReading() = default;
    // Never fails: what cannot be read is absent.
    virtual DeviceInfo read() const = 0;
};

namespace DeviceInfoParser {
// The version label of a kernel release such as "6.1.0-18-amd64" ("6.1");
// absent when it does not start with numbers.
std::optional<std::string> kernelVersion(std::string_view release);
// A "KEY=value" file (/etc/machine-info, /etc/os-release): the value of `key`,
// without quotes; absent when missing or blank.
std::optional<std::string> shellVariable(std::string_view text, std::string_view key);
}  // namespace DeviceInfoParser

// The computer name is the pretty host name of /etc/machine-info, else the
// host name; the local host name is the host name; the model is the
// firmware's product name; the version is the kernel's; the boot time comes
// from /proc/stat.
class SystemDeviceInfoReader : public DeviceInfoReading {
public:
    explicit SystemDeviceInfoReader(std::filesystem::path root = "/") : root_(std::move(root)) {}
    DeviceInfo read() const override;

private:
    std::filesystem::path root_;
};

}  // namespace vintrel
