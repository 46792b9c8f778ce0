#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "RemoteConsoleKit/Fleet/PairedMac.h"
#include "VintrelRemote/App/Console/ConsoleNavigation.h"

namespace vintrel {

// The page the console window shows beside the sidebar.
enum class Page { startupError, overview, macs, mac, alerts, activity, logs, account, settings };

// A start-up error wins over every route; a route to a Mac that is no longer
// paired shows the Macs list (the route itself stays).
Page pageFor(const std::optional<std::string>& startupError, const std::optional<Route>& route,
             const PairedMacList& paired);
std::string_view pageKey(Page page);
// The heading of the page.
std::string_view pageTitle(Page page);

// "overview", "macs", "mac", …: the route's kind as QML names it.
std::string_view routeKey(Route::Kind kind);
std::optional<Route::Kind> routeKind(std::string_view key);

// The status bar's texts.
std::string onlineText(std::size_t online, std::size_t paired);
std::string alertsText(std::size_t alerts);
// How the console reaches its Macs: the routes of the Macs online now. With
// none online, the local network, which the console always tries first.
std::string reachText(bool localNetwork, bool relay);
std::string versionText(std::string_view version);

}  // namespace vintrel
