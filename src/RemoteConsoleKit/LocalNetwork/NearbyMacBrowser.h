#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Discovery/ServiceBrowser.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

// One Mac seen on the local network: the service name its agent advertises.
struct NearbyMac {
    std::string serviceName;

    const std::string& id() const { return serviceName; }
    friend bool operator==(const NearbyMac&, const NearbyMac&) = default;
};

// Watches the local network for agents and reports the sorted list of their
// service names after every change. A failed browse is reported, and 3 s later
// the list is emptied and browsing begins again while it is still wanted. A
// problem is reported once: again only when its sentence changes or after
// browsing has delivered results in between.
// Main thread only; the callbacks run on the event loop.
class NearbyMacBrowser {
public:
    static constexpr std::string_view serviceType = "_vintrel._tcp";
    static constexpr double restartDelay = 3;

    using ChangeHandler = std::function<void(const std::vector<NearbyMac>&)>;
    using ProblemHandler = std::function<void(const std::string&)>;

    // Browsing does not begin until start().
    NearbyMacBrowser(ChangeHandler onChange, ProblemHandler onProblem, Clock& clock = Clock::system(),
                     ServiceBrowserFactory makeBrowser = defaultBrowserFactory());
    ~NearbyMacBrowser();
    NearbyMacBrowser(const NearbyMacBrowser&) = delete;
    NearbyMacBrowser& operator=(const NearbyMacBrowser&) = delete;

    void start();
    void stop();
    // Replaces the running browser (after a change of network path); does
    // nothing while stopped.
    void restart();

    // One entry per service name, in the order of file listings.
    static std::vector<NearbyMac> nearbyMacs(const std::vector<BrowsedService>& results);
    static std::string failureSentence(std::string_view description);
    static std::string waitingSentence(std::string_view description);

    static ServiceBrowserFactory defaultBrowserFactory();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vintrel

template <>
struct std::hash<vintrel::NearbyMac> {
    std::size_t operator()(const vintrel::NearbyMac& mac) const noexcept {
        return std::hash<std::string>{}(mac.serviceName);
    }
};
