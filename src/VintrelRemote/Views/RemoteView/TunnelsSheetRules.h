#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PortVeskKit/Models/PortInfo.h"
#include "RemoteProtocol/Messages/TunnelPolicy.h"
#include "VintrelRemote/App/Sessions/TunnelManager.h"

namespace vintrel {

// The ports a tunnel may be opened to: TCP listeners the policy allows, each
// port once, as its listener with the lowest process id, by port.
std::vector<PortInfo> tunnelListeningPorts(const std::vector<PortInfo>& ports, const TunnelPolicy& policy);
// Those whose port begins with the trimmed filter, or whose process name
// holds it regardless of case; all of them for an empty filter.
std::vector<PortInfo> tunnelFilteredPorts(const std::vector<PortInfo>& ports, const QString& filter);

// What the sheet shows for the Mac as it stands.
enum class TunnelsContent { notConnected, noPolicy, turnedOff, form };
TunnelsContent tunnelsContent(bool online, const std::optional<TunnelPolicy>& policy);
// The sentence that stands in for the form, or "" with the form.
std::string tunnelsContentText(TunnelsContent content, const std::string& macName);

// The text of the port table when it shows no rows.
std::string tunnelPortsEmptyText(bool portsRead, bool anyListening);

// Whether the typed text is a whole decimal number as the field takes it:
// no blanks, an optional sign, digits, within 64 bits.
bool isWholePortText(const QString& text);
// The port the typed text names (blanks around it allowed), or nothing when
// it is no number from 1 to 65535.
std::optional<std::int64_t> typedPort(const QString& text);

inline constexpr const char* typePortProblem = "Type a port number from 1 to 65535.";
std::string tunnelRefusal(const std::string& macName, std::int64_t port);

// The second line of a tunnel's row: its problem, or its route, clients and
// traffic, each of these three wrapping only as a whole.
std::string tunnelDetail(const Tunnel& tunnel);
std::string tunnelTitle(const Tunnel& tunnel);

}  // namespace vintrel
