// Feeds reply bodies through every record the console decodes from a Mac's
// answers, and the error a Mac may answer instead. Besides the sanitizers it
// checks that whatever decodes encodes back to an equal value.
//
// Input: the first byte picks the record, the rest is the reply's JSON.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "RemoteConsoleKit/RemoteClient/RemoteReplies.h"
#include "RemoteProtocol/Messages/RemoteError.h"

namespace {

using namespace vintrel;
using fuzz::roundTrips;

using Decoder = bool (*)(std::string_view);

// The hot replies (process usage, CPU, memory, network) are read straight
// from their text: whatever that gives, the general reader must give too, to
// the bit, and it must survive the round trip.
template <class Reply>
bool readsAsGenerally(std::string_view text) {
    std::optional<Reply> general;
    try {
        general = coding::decodeGenerally<Reply>(text);
    } catch (const DecodingError&) {
    }
    const auto direct = fuzz::decodedRoundTrip<Reply>(text);
    fuzz::check(direct == general);
    if (direct && general) fuzz::check(encodeJson(*direct) == encodeJson(*general));
    return direct.has_value();
}

// One decoder per reply record of the typed operations.
constexpr Decoder decoders[] = {
    roundTrips<Capabilities>,
    roundTrips<DeviceInfo>,
    roundTrips<CPUTopology>,
    readsAsGenerally<CPUSnapshot>,
    readsAsGenerally<MemoryStats>,
    roundTrips<std::vector<VolumeCapacity>>,
    roundTrips<std::vector<VolumeIOCounters>>,
    roundTrips<std::vector<PortInfo>>,
    roundTrips<ProcessSnapshot>,
    readsAsGenerally<ProcessUsageSnapshot>,
    readsAsGenerally<std::vector<InterfaceCounters>>,
    roundTrips<NetSnapshot>,
    roundTrips<SleepSnapshot>,
    roundTrips<DNSConfiguration>,
    roundTrips<NetExtras>,
    roundTrips<DNSOverrides>,
    roundTrips<BluetoothReport>,
    roundTrips<ContainerSnapshot>,
    roundTrips<ImageSnapshot>,
    roundTrips<ContainerActionResult>,
    roundTrips<ContainerRunResult>,
    roundTrips<GPUSnapshot>,
    roundTrips<ModelSnapshot>,
    roundTrips<ProcessOriginReport>,
    roundTrips<OpenFilesReport>,
    roundTrips<WorkspaceStatus>,
    roundTrips<ServerProbe>,
    roundTrips<TerminationResult>,
    roundTrips<RemoteError>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    decoders[data[0] % std::size(decoders)](text);
    return 0;
}
