#pragma once

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Preferences/Preferences.h"
#include "Platform/Secrets/SecretServiceStore.h"
#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "agent/TestAgent.h"
#include "relay/TestRelay.h"

namespace vintrel {

// Reads the console's virtual time but runs its timers in real time, so the
// agents' own time-outs never fire when a test moves the console's clock.
class AgentClock final : public Clock {
public:
    explicit AgentClock(const Clock& leader) : leader_(leader) {}
    Date now() const override { return leader_.now(); }
    std::shared_ptr<ScheduledCall> schedule(double seconds, std::function<void()> fire) override {
        return Clock::system().schedule(seconds, std::move(fire));
    }

private:
    const Clock& leader_;
};

// A console model on a virtual clock in a folder of its own, with test
// agents on loopback as its Macs (the local network leads to each agent by
// its service name), a test relay bridged to the first agent, the secret
// store of the private session bus, and its notifications recorded.
struct ConsoleHarness {
    // Outlives the model, so that sessions close their sockets first.
    TestRelay relay;
    VirtualClock clock{Date{800'000'000}};
    AgentClock agentClock{clock};
    QTemporaryDir folder;
    SecretServiceStore secrets;
    std::unique_ptr<Preferences> preferences;
    ConsoleLog log{clock, nullptr};
    std::vector<FleetAlert> notified;
    std::vector<std::unique_ptr<testing::TestAgent>> agents;
    std::map<std::string, std::uint16_t> localPorts;  // by service name; absent or 0: refused
    std::vector<std::string> localAttempts;
    std::unique_ptr<ConsoleModel> model;

    ConsoleHarness();
    ~ConsoleHarness();

    std::string dataFolder() const { return folder.path().toStdString(); }
    ConsoleEnvironment environment();
    // A new agent reachable on the local network under `name`.
    PairedMac addAgent(const std::string& name, std::optional<std::string> workspaceID = std::nullopt);
    void writePaired(const std::vector<PairedMac>& macs);
    ConsoleModel& make();
    ConsoleModel& make(ConsoleEnvironment environment);
    // start() and wait until the identity is there or start-up failed.
    bool start();

    RelayAccess relayAccess();
    WorkspaceCredentials credentials(const std::string& workspaceID) const;

    bool runUntil(const std::function<bool()>& condition, double virtualSeconds = 900);
    void runFor(double seconds);
    std::size_t logCount(const std::string& fragment) const;
};

}  // namespace vintrel
