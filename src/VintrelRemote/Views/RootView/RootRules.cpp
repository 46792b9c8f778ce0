/*
 * Turns the console's state into what the root view shows: a page, its key and heading, and the
 * short texts of the status bar. pageFor picks the page from the start-up error, the route and the
 * paired list; pageKey and pageTitle then name that page. routeKey and routeKind translate between
 * route kinds and text through one shared table. The functions keep no state, and the string views
 * they return point at literals, so they stay valid for the whole run.
 */
#include "RootRules.h"

#include <array>
#include <utility>

namespace vintrel {

namespace {

// Read in both directions, so each kind and each key may appear only once; the first match would
// hide a second one.
constexpr std::array<std::pair<Route::Kind, std::string_view>, 8> routeKeys{{
    {Route::Kind::overview, "overview"},
    {Route::Kind::macs, "macs"},
    {Route::Kind::mac, "mac"},
    {Route::Kind::alerts, "alerts"},
    {Route::Kind::activity, "activity"},
    {Route::Kind::logs, "logs"},
    {Route::Kind::account, "account"},
    {Route::Kind::settings, "settings"},
}};

// The plural is a plain "s": 1 gives "1 alert" and 3 gives "3 alerts". A noun with an irregular
// plural would come out wrong.
std::string countWithNoun(std::size_t count, std::string_view noun) {
    std::string text = std::to_string(count);
    text += ' ';
    text += noun;
    if (count != 1) text += 's';
    return text;
}

}  // namespace

Page pageFor(const std::optional<std::string>& startupError, const std::optional<Route>& route,
             const PairedMacList& paired) {
    if (startupError) return Page::startupError;
    if (!route) return Page::overview;
    switch (route->kind) {
        case Route::Kind::overview: return Page::overview;
        case Route::Kind::macs: return Page::macs;
        // The Mac is looked up on each call, so unpairing it changes the page while the route
        // still holds its id.
        case Route::Kind::mac: return paired.mac(route->macID) ? Page::mac : Page::macs;
        case Route::Kind::alerts: return Page::alerts;
        case Route::Kind::activity: return Page::activity;
        case Route::Kind::logs: return Page::logs;
        case Route::Kind::account: return Page::account;
        case Route::Kind::settings: return Page::settings;
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new kind is not handled above.
    return Page::overview;
}

std::string_view pageKey(Page page) {
    switch (page) {
        case Page::startupError: return "startupError";
        case Page::overview: return "overview";
        case Page::macs: return "macs";
        case Page::mac: return "mac";
        case Page::alerts: return "alerts";
        case Page::activity: return "activity";
        case Page::logs: return "logs";
        case Page::account: return "account";
        case Page::settings: return "settings";
    }
    return "overview";
}

std::string_view pageTitle(Page page) {
    switch (page) {
        case Page::startupError: return "Vintrel Remote could not start";
        case Page::overview: return "Overview";
        case Page::macs: return "Macs";
        case Page::mac: return "Mac";
        case Page::alerts: return "Alerts";
        case Page::activity: return "Activity";
        case Page::logs: return "Logs";
        case Page::account: return "Account";
        case Page::settings: return "Settings";
    }
    return "Overview";
}

// Falls back to "overview" for a kind that the table lacks, so a new kind needs its entry there.
std::string_view routeKey(Route::Kind kind) {
    for (const auto& [each, key] : routeKeys) {
        if (each == kind) return key;
    }
    return "overview";
}

// The match is exact and case-sensitive. An unknown key gives nullopt, not the overview, so the
// caller can tell it from a real route.
std::optional<Route::Kind> routeKind(std::string_view key) {
    for (const auto& [kind, each] : routeKeys) {
        if (each == key) return kind;
    }
    return std::nullopt;
}

std::string onlineText(std::size_t online, std::size_t paired) {
    return std::to_string(online) + "/" + std::to_string(paired) + " online";
}

std::string alertsText(std::size_t alerts) { return alerts == 0 ? std::string("No alerts") : countWithNoun(alerts, "alert"); }

// With neither flag set the last line answers, the same as for the local network alone.
std::string reachText(bool localNetwork, bool relay) {
    if (relay && localNetwork) return "Local network and relay · end-to-end encrypted";
    if (relay) return "Relay · end-to-end encrypted";
    return "Local network · end-to-end encrypted";
}

std::string versionText(std::string_view version) { return "v" + std::string(version); }

}  // namespace vintrel
