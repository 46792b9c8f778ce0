#include "VintrelCore/System/SystemDeviceInfoReader.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "VintrelCore/Process/ProcFiles.h"
#include "VintrelCore/System/SystemFiles.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

std::optional<std::string> presentText(std::string_view raw) {
    auto trimmed = text::trimmed(text::repairedUtf8(raw));
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

}  // namespace

namespace DeviceInfoParser {

std::optional<std::string> kernelVersion(std::string_view release) {
    std::int64_t parts[3] = {0, 0, 0};
    std::size_t at = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto start = at;
        while (at < release.size() && release[at] >= '0' && release[at] <= '9') ++at;
        const auto number = procfs::unsignedNumber(release.substr(start, at - start));
        if (!number || *number > 1'000'000) {
            if (i < 2) return std::nullopt;
            break;
        }
        parts[i] = static_cast<std::int64_t>(*number);
        if (at >= release.size() || release[at] != '.') break;
        ++at;
    }
    return DeviceInfo::versionLabel(parts[0], parts[1], parts[2]);
}

std::optional<std::string> shellVariable(std::string_view text, std::string_view key) {
    for (const auto& line : toolText::lines(text)) {
        const auto trimmed = text::trimmed(line);
        if (trimmed.size() <= key.size() || trimmed.compare(0, key.size(), key) != 0 || trimmed[key.size()] != '=') continue;
        std::string value = trimmed.substr(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return presentText(value);
    }
    return std::nullopt;
}

}  // namespace DeviceInfoParser

DeviceInfo SystemDeviceInfoReader::read() const {
    DeviceInfo info;
    char host[256] = {};
    std::optional<std::string> hostName;
    if (::gethostname(host, sizeof host - 1) == 0) hostName = presentText(host);
    if (const auto machine = systemFiles::read(root_ / "etc/machine-info")) {
        info.computerName = DeviceInfoParser::shellVariable(*machine, "PRETTY_HOSTNAME");
    }
    if (!info.computerName) info.computerName = hostName;
    info.localHostName = hostName;
    if (const auto product = systemFiles::read(root_ / "sys/devices/virtual/dmi/id/product_name")) {
        info.modelIdentifier = presentText(*product);
    }
    utsname system{};
    if (::uname(&system) == 0) info.macOSVersion = DeviceInfoParser::kernelVersion(system.release).value_or("");
    if (const auto boot = procfs::readBootTime(root_ / "proc"); boot && *boot > 0) {
        info.bootTime = Date::fromUnix(static_cast<double>(*boot));
    }
    passwd entry{};
    passwd* user = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &user) == 0 && user && user->pw_name) {
        info.userName = presentText(user->pw_name);
    }
    return info;
}

}  // namespace vintrel
