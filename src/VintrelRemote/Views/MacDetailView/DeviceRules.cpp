/*
 * Builds the text of each row on the device tab from values passed in, with no state of its own.
 * The four *Rows functions each return one card in display order, and modelText, gpuLabel and
 * routeText work out the values that take more than a lookup. Each optional input is tested before
 * it is read, so a card keeps all its rows, and their order, however little is known. The current
 * time comes in as an argument, which makes the results depend on the inputs alone.
 */
#include "DeviceRules.h"

#include <algorithm>

#include "DetailRules.h"
#include "VintrelCore/System/UptimeText.h"
#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/Views/Theme/Format.h"
#include "VintrelRemote/Views/Theme/Indicators.h"

namespace vintrel::DeviceRules {

namespace {

const std::string dash = DetailRules::dash;
const char* const dot = " \u00B7 ";

// An empty string counts as missing, so a row never shows a blank value.
std::string orDash(const std::optional<std::string>& text) { return text && !text->empty() ? *text : dash; }

}  // namespace

std::string modelText(const std::optional<Capabilities>& capabilities) {
    if (!capabilities) return dash;
    const auto& identifier = capabilities->device.modelIdentifier;
    std::vector<std::string> kept;
    // The friendly name goes first. A candidate that is absent, empty or already kept is skipped:
    // "MacBook Pro" and "Mac15,3" give "MacBook Pro · Mac15,3", while two equal texts give just
    // one.
    for (const auto& candidate : {ModelName::friendly(identifier), identifier}) {
        if (candidate && !candidate->empty() && std::find(kept.begin(), kept.end(), *candidate) == kept.end())
            kept.push_back(*candidate);
    }
    std::string text;
    for (const auto& piece : kept) text += (text.empty() ? "" : dot) + piece;
    return text.empty() ? dash : text;
}

std::string gpuLabel(const std::optional<GPUSnapshot>& snapshot) {
    if (!snapshot || snapshot->gpus.empty()) return dash;
    std::string text;
    // Two GPUs, the first with 10 cores and the second with no known count, read "A · 10 cores,
    // B".
    for (const GPUInfo& gpu : snapshot->gpus) {
        if (!text.empty()) text += ", ";
        text += gpu.name;
        if (gpu.coreCount) text += dot + decimalText(*gpu.coreCount) + " cores";
    }
    return text;
}

std::string routeText(std::optional<ConnectionRoute> route, std::optional<double> latency, bool claimedByWorkspace) {
    if (!route) return claimedByWorkspace ? "Local network, or the relay from anywhere" : "Local network (Bonjour)";
    const std::string name = *route == ConnectionRoute::relay ? "Relay, from anywhere" : "Local network (Bonjour)";
    // latencyPart brings its own leading separator and is empty without a latency, so the two join
    // directly, as in "Relay, from anywhere · 12 ms".
    return name + DetailRules::latencyPart(latency);
}

std::vector<Row> systemRows(const std::optional<Capabilities>& capabilities, Date now) {
    // Points into the caller's capabilities, so it must not outlive this call; null stands for no
    // capabilities at all.
    const DeviceInfo* device = capabilities ? &capabilities->device : nullptr;
    const std::optional<Date> boot = device ? device->bootTime : std::nullopt;
    std::string hostname = dash;
    // The suffix is added only to a real name; otherwise a missing one would read ".local" rather
    // than the dash.
    if (device && device->localHostName && !device->localHostName->empty()) hostname = *device->localHostName + ".local";
    // Uptime is held at zero because the boot time is the Mac's and `now` is this side's clock: a
    // boot 5 seconds ahead of `now` gives 0, not -5.
    return {
        {"Computer name", device ? orDash(device->computerName) : dash},
        {"Model", modelText(capabilities)},
        {"macOS", device ? "macOS " + device->macOSVersion : dash},
        {"Local hostname", hostname, true},
        {"Uptime", boot ? UptimeText::label(std::max(0.0, now.since(*boot))) : dash},
        {"Started", boot ? Format::dateTime(*boot) : dash},
    };
}

std::vector<Row> hardwareRows(const std::optional<CPUTopology>& topology, const std::optional<MacVitals>& vitals,
                              const std::optional<GPUSnapshot>& gpu) {
    std::string memory = dash, startup = dash, volumes = dash;
    // Memory and startup disk fall back to the dash separately, but the volume count needs only
    // the vitals: an empty list shows "0", and the dash means no vitals have come.
    if (vitals) {
        if (vitals->memoryStats) memory = ByteCountText::memory(vitals->memoryStats->physicalBytes);
        if (vitals->disk) startup = vitals->disk->name + dot + ByteCountText::storage(vitals->disk->totalBytes);
        volumes = decimalText(static_cast<std::uint64_t>(vitals->volumes.size()));
    }
    return {
        {"Chip", topology ? orDash(topology->chip) : dash},
        {"Cores", topology ? topology->coresLabel() : dash},
        {"Memory", memory},
        {"Startup disk", startup},
        {"Volumes", volumes},
        {"GPU", gpuLabel(gpu)},
    };
}

std::vector<Row> connectionRows(const Connection& connection, const PairedMac& mac, Date now) {
    const bool online = connection.status.isOnline();
    std::optional<PaletteRole> routeDot;
    if (connection.route)
        routeDot = *connection.route == ConnectionRoute::relay ? PaletteRole::violet : PaletteRole::teal;
    // The session's own sighting wins over the time stored with the pairing. Neither is shown
    // while online, when the row says "Now".
    const std::optional<Date> seen = connection.lastSeen ? connection.lastSeen : mac.lastConnected;
    return {
        {"Status", statusWord(connection.status), false, online ? PaletteRole::good : PaletteRole::textTertiary},
        {"Route", routeText(connection.route, connection.latency, mac.workspaceID.has_value()), false, routeDot},
        {"Encryption", "End-to-end, ChaCha20-Poly1305"},
        {"Actions", connection.actionsAllowed ? "Allowed" : "Not allowed", false,
         connection.actionsAllowed ? PaletteRole::good : PaletteRole::textTertiary},
        {"Vintrel on the Mac", connection.agentVersion ? "v" + *connection.agentVersion : dash},
        {"Last seen", online ? "Now" : Format::relative(seen, now)},
    };
}

// All but the last row come from the pairing record, so they are filled even before the Mac has
// reported its capabilities.
std::vector<Row> pairingRows(const PairedMac& mac, const std::optional<Capabilities>& capabilities) {
    return {
        {"Named", mac.identity.name},
        {"Bonjour name", mac.serviceName},
        {"Added on", Format::dateTime(mac.pairedAt)},
        {"Key fingerprint", mac.identity.fingerprint(), true},
        {"Requests it answers",
         capabilities ? decimalText(static_cast<std::uint64_t>(capabilities->operations.size())) : dash},
    };
}

// A held snapshot that lists no GPUs still counts as held: the row shows the dash and no further
// request is made.
bool needsGPU(const std::optional<GPUSnapshot>& held, bool supportsGPU) { return !held && supportsGPU; }

}  // namespace vintrel::DeviceRules
