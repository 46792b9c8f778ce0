#pragma once

#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "account/TestAccountService.h"
#include "relay/TestRelay.h"

namespace vintrel::testing {
class TestAgent;
}

namespace vintrel::demo {

class SharedPort;

// Everything the demo console talks to, on loopback: the test account service
// and the test relay behind one port, and a fleet of test agents with varied
// names, models and loads. `start` seeds a ready account state (vault and
// member keys) into the secret store, where the console restores it at
// start-up, and pairs the fleet, as Macs of the account's workspace, in the
// console's data folder. Main thread only.
class DemoPeers {
public:
    static constexpr int smallestFleet = 5;
    static constexpr int largestFleet = 8;

    DemoPeers();
    ~DemoPeers();
    DemoPeers(const DemoPeers&) = delete;
    DemoPeers& operator=(const DemoPeers&) = delete;

    // `macCount` is kept within the fleet's bounds. Throws on any failure
    // (a port, the secret store, the account service).
    QCoro::Task<> start(int macCount, std::string dataFolder);

    // Where the console finds the account service (and, from it, the relay).
    std::string apiBaseURL() const;
    std::vector<std::string> macNames() const;

private:
    struct Mac;
    void setUpAgents(int macCount);
    void advanceLoads();

    TestAccountService service_;
    TestRelay relay_;
    std::unique_ptr<SharedPort> front_;
    std::vector<std::unique_ptr<Mac>> macs_;
    QTimer loads_;
    double elapsed_ = 0;
};

}  // namespace vintrel::demo
