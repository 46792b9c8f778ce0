#include "NetVeskKit/Models/InterfaceCounters.h"

#include <array>
#include <string_view>

#include "VintrelCore/Utilities/JsonDirect.h"

namespace vintrel {

namespace {
constexpr std::array<std::string_view, 13> virtualPrefixes = {
    "lo", "utun", "ipsec", "gif", "stf", "awdl", "llw", "bridge", "ap", "anpi", "vmenet", "docker", "veth",
};
}  // namespace

bool InterfaceCounters::isVirtual() const {
    for (const auto prefix : virtualPrefixes) {
        if (std::string_view(name).starts_with(prefix)) return true;
    }
    return false;
}

double NetworkThroughput::inBytesPerSecond() const {
    double total = 0;
    for (const auto& entry : interfaces) {
        if (!entry.isVirtual) total += entry.inBytesPerSecond;
    }
    return total;
}

double NetworkThroughput::outBytesPerSecond() const {
    double total = 0;
    for (const auto& entry : interfaces) {
        if (!entry.isVirtual) total += entry.outBytesPerSecond;
    }
    return total;
}

constexpr auto interfaceCountersFields = coding::fields(
    coding::member("name", &InterfaceCounters::name),
    coding::member("bytesIn", &InterfaceCounters::bytesIn),
    coding::member("bytesOut", &InterfaceCounters::bytesOut));

void to_json(Json& json, const InterfaceCounters& value) {
    coding::encodeFields(json, value, interfaceCountersFields);
}
void from_json(const Json& json, InterfaceCounters& value) {
    coding::decodeFields(json, value, interfaceCountersFields);
}

template <>
struct direct::Reader<InterfaceCounters> : direct::Fields<InterfaceCounters, interfaceCountersFields> {};

template <>
std::vector<InterfaceCounters> decodeJson<std::vector<InterfaceCounters>>(std::string_view text) {
    return direct::decode<std::vector<InterfaceCounters>>(text);
}

constexpr auto interfaceThroughputFields = coding::fields(
    coding::member("name", &InterfaceThroughput::name),
    coding::member("inBytesPerSecond", &InterfaceThroughput::inBytesPerSecond),
    coding::member("outBytesPerSecond", &InterfaceThroughput::outBytesPerSecond),
    coding::member("isVirtual", &InterfaceThroughput::isVirtual));

void to_json(Json& json, const InterfaceThroughput& value) {
    coding::encodeFields(json, value, interfaceThroughputFields);
}
void from_json(const Json& json, InterfaceThroughput& value) {
    coding::decodeFields(json, value, interfaceThroughputFields);
}

constexpr auto networkThroughputFields = coding::fields(
    coding::member("interfaces", &NetworkThroughput::interfaces),
    coding::member("intervalSeconds", &NetworkThroughput::intervalSeconds));

void to_json(Json& json, const NetworkThroughput& value) {
    coding::encodeFields(json, value, networkThroughputFields);
}
void from_json(const Json& json, NetworkThroughput& value) {
    coding::decodeFields(json, value, networkThroughputFields);
}

}  // namespace vintrel
