#pragma once

#include <string>
#include <string_view>

#include "ContainerVeskKit/Models/ContainerAction.h"
#include "ContainerVeskKit/Models/ContainerModels.h"
#include "ContainerVeskKit/Models/ImageModels.h"
#include "PortVeskKit/Models/PortInfo.h"
#include "ProcessVeskKit/Models/ProcessEntry.h"
#include "ProcessVeskKit/Termination/TerminationResult.h"
#include "RemoteConsoleKit/Relay/ConnectionRoute.h"
#include "VintrelCore/Utilities/Date.h"

#include <optional>

// The texts a Mac session writes into its banner, the activity log and the
// connection log.
namespace vintrel::SessionTexts {

inline constexpr std::string_view offline = "This Mac is offline.";
inline constexpr std::string_view updateToSee = "Update Vintrel on this Mac to see this here.";
inline constexpr std::string_view updateToDo = "Update Vintrel on this Mac to do this.";
inline constexpr std::string_view notSentUpdate = "Not sent: Update Vintrel on this Mac to do this.";
inline constexpr std::string_view disconnected = "Disconnected";
inline constexpr std::string_view signInToConnect =
    "This Mac trusts your Vintrel account. Sign in to it in Settings \u25B8 Account to connect.";

// Events: what an action asked for.
std::string quitEvent(const ProcessEntry& process, bool force);
std::string freePortEvent(const PortInfo& port, bool force);
std::string containerEvent(ContainerAction action, const ContainerInfo& container, ContainerEngineKind engine);
std::string removeImageEvent(const ImageInfo& image);
std::string runContainerEvent(const ImageInfo& image);

// The sentence for a termination outcome; `target` is the process name or
// "Port " and the number.
std::string describe(const TerminationResult& result, std::string_view target);

// "on the local network", "through the relay".
std::string_view routeText(ConnectionRoute route);
// Seconds as 12s, 4m 5s or 2h 3m.
std::string duration(double seconds);
// An error's description for a log line: at most 200 characters, then "…".
std::string clippedDescription(std::string_view description);

}  // namespace vintrel::SessionTexts

namespace vintrel::SessionTexts {
// "Never", "Just now" (under 10 s, or a date ahead of now), else a short
// relative phrase in the user's language ("5 min. ago").
std::string relative(std::optional<Date> date, Date now);
}  // namespace vintrel::SessionTexts
