#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CPUVeskKit/Models/CPUTopology.h"
#include "GPUVeskKit/Models/GPUSnapshot.h"
#include "RemoteConsoleKit/Fleet/MacVitals.h"
#include "RemoteConsoleKit/Fleet/PairedMac.h"
#include "RemoteConsoleKit/Relay/ConnectionRoute.h"
#include "RemoteProtocol/Messages/Capabilities.h"
#include "VintrelRemote/App/Sessions/SessionState.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"

// The device tab's four cards of read-only facts about one Mac, decided from
// what its session already holds. A missing fact is the em dash alone.
namespace vintrel::DeviceRules {

struct Row {
    std::string label;
    std::string value;
    bool mono = false;
    // A status dot before the value.
    std::optional<PaletteRole> dot;
    friend bool operator==(const Row&, const Row&) = default;
};

// The friendly model name and the identifier, joined by " · ", each once.
std::string modelText(const std::optional<Capabilities>& capabilities);
// Each GPU's name, with its core count when known, joined by ", ".
std::string gpuLabel(const std::optional<GPUSnapshot>& snapshot);
// The route and its latency; without a connection, the routes the Mac can
// be reached by (either one when a workspace claims it).
std::string routeText(std::optional<ConnectionRoute> route, std::optional<double> latency, bool claimedByWorkspace);

std::vector<Row> systemRows(const std::optional<Capabilities>& capabilities, Date now);
std::vector<Row> hardwareRows(const std::optional<CPUTopology>& topology, const std::optional<MacVitals>& vitals,
                              const std::optional<GPUSnapshot>& gpu);

// What the connection card reads of the session.
struct Connection {
    SessionStatus status;
    std::optional<ConnectionRoute> route;
    std::optional<double> latency;
    bool actionsAllowed = false;
    std::optional<std::string> agentVersion;
    std::optional<Date> lastSeen;
};
std::vector<Row> connectionRows(const Connection& connection, const PairedMac& mac, Date now);
std::vector<Row> pairingRows(const PairedMac& mac, const std::optional<Capabilities>& capabilities);

// The tab's one request of its own: a GPU snapshot, only while none is held
// and the Mac answers for one.
bool needsGPU(const std::optional<GPUSnapshot>& held, bool supportsGPU);

}  // namespace vintrel::DeviceRules
