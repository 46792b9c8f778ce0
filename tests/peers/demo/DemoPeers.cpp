#include "DemoPeers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Platform/Secrets/SecretServiceStore.h"
#include "RemoteConsoleKit/Account/CloudAccount.h"
#include "RemoteConsoleKit/Account/KeychainAccountStore.h"
#include "RemoteConsoleKit/Account/NetworkCloudTransport.h"
#include "RemoteConsoleKit/Relay/RelayAccess.h"
#include "RemoteConsoleKit/Storage/FilePairedMacStore.h"
#include "SharedPort.h"
#include "agent/TestAgent.h"
#include "agent/WanderingLoad.h"

namespace vintrel::demo {

namespace {

using nlohmann::json;

// How one Mac of the fleet looks and how busy it is.
struct MacLook {
    const char* name;
    const char* model;
    const char* system;
    int cores;
    int memoryGB;
    double load;    // CPU share around which it wanders
    double memory;  // share of memory in use
};

constexpr std::array<MacLook, DemoPeers::largestFleet> fleet{{
    {"Studio Mac Pro", "Mac14,8", "14.5", 12, 64, 0.55, 0.48},
    {"Render Node", "Mac14,13", "15.1", 12, 96, 0.86, 0.74},
    {"Design MacBook", "Mac15,6", "14.6", 10, 36, 0.32, 0.61},
    {"Lab Mini", "Mac14,3", "13.6", 8, 16, 0.12, 0.35},
    {"Kitchen iMac", "iMac21,1", "14.4", 8, 16, 0.06, 0.28},
    {"Build Server", "Mac14,12", "15.0", 12, 32, 0.93, 0.91},
    {"Travel Air", "Mac14,2", "15.1", 8, 8, 0.22, 0.83},
    {"Office Mini", "Mac16,10", "15.2", 10, 24, 0.41, 0.52},
}};

constexpr std::int64_t pageSize = 16384;
constexpr int advanceMilliseconds = 500;

json memoryStats(const MacLook& look) {
    const std::int64_t pages = std::int64_t(look.memoryGB) * 1024 * 1024 * 1024 / pageSize;
    const auto share = [&](double part) { return std::int64_t(std::llround(double(pages) * part)); };
    return json{{"physicalBytes", pages * pageSize},
                {"pageSize", pageSize},
                {"wiredPages", share(look.memory * 0.25)},
                {"compressorPages", share(look.memory * 0.1)},
                {"purgeablePages", share(0.01)},
                {"externalPages", share(0.08)},
                {"internalPages", share(look.memory * 0.65)},
                {"swapUsedBytes", look.memory > 0.8 ? std::int64_t(2) << 30 : 0},
                {"swapTotalBytes", std::int64_t(4) << 30},
                {"pressure", look.memory > 0.88 ? "Warning" : "Normal"}};
}

json deviceInfo(const MacLook& look) {
    std::string host = look.name;
    std::replace(host.begin(), host.end(), ' ', '-');
    return json{{"computerName", look.name}, {"localHostName", host},  {"modelIdentifier", look.model},
                {"macOSVersion", look.system}, {"bootTime", 787000000}, {"userName", "demo"}};
}

}  // namespace

struct DemoPeers::Mac {
    MacLook look;
    testing::TestAgent agent;
    testing::WanderingLoad load;

    Mac(const MacLook& look, int index)
        : look(look), agent(DeviceIdentity(look.name)), load(look.cores, look.load, index) {}
};

DemoPeers::DemoPeers() {
    loads_.setInterval(advanceMilliseconds);
    QObject::connect(&loads_, &QTimer::timeout, [this] { advanceLoads(); });
}

DemoPeers::~DemoPeers() = default;

std::string DemoPeers::apiBaseURL() const { return front_ ? front_->baseURL() : std::string(); }

std::vector<std::string> DemoPeers::macNames() const {
    std::vector<std::string> names;
    for (const auto& mac : macs_) names.emplace_back(mac->look.name);
    return names;
}

QCoro::Task<> DemoPeers::start(int macCount, std::string dataFolder) {
    if (!service_.listen() || !relay_.listen()) throw std::runtime_error("cannot listen on 127.0.0.1");
    front_ = std::make_unique<SharedPort>(service_.port(), relay_.port());
    if (!front_->listen()) throw std::runtime_error("cannot listen on 127.0.0.1");

    // The account as a console that signed in and made the vault leaves it.
    const auto transport = std::make_shared<NetworkCloudTransport>(QString::fromStdString(apiBaseURL()));
    const TestAccountService::User user = service_.addUser("demo@example.com", "Demo");
    CloudAccount account =
        co_await CloudAccount::signIn(transport, service_.signIn(user.id), "Demo console", std::nullopt);
    co_await account.createVault();
    if (!account.state.isReady()) throw std::runtime_error("the seeded account has no vault");
    SecretServiceStore secrets;
    co_await KeychainAccountStore(secrets).save(account.state);

    relay_.settings().token = account.state.token;
    relay_.settings().deviceID = account.state.deviceID;
    setUpAgents(std::clamp(macCount, smallestFleet, largestFleet));

    std::vector<PairedMac> paired;
    for (const auto& mac : macs_) {
        const PublicIdentity identity = mac->agent.identity();
        relay_.settings().macBridges[RelayAccess::macID(identity)] = mac->agent.port();
        paired.push_back(PairedMac{.identity = identity,
                                   .serviceName = mac->look.name,
                                   .pairedAt = Date::fromUnix(double(CloudAccount::now()) / 1000),
                                   .workspaceID = account.state.workspaceID});
    }
    FilePairedMacStore(dataFolder).save(paired);
}

void DemoPeers::setUpAgents(int macCount) {
    for (int index = 0; index < macCount; ++index) {
        auto mac = std::make_unique<Mac>(fleet[std::size_t(index)], index);
        mac->agent.fixtures().set("device.info", deviceInfo(mac->look));
        mac->agent.fixtures().set("memory.stats", memoryStats(mac->look));
        if (!mac->agent.listen()) throw std::runtime_error("cannot listen on 127.0.0.1");
        macs_.push_back(std::move(mac));
    }
    advanceLoads();
    loads_.start();
}

void DemoPeers::advanceLoads() {
    elapsed_ += advanceMilliseconds / 1000.0;
    for (const auto& mac : macs_) mac->agent.fixtures().set("cpu.snapshot", mac->load.advance(elapsed_));
}

}  // namespace vintrel::demo
