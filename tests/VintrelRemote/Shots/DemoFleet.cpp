#include "DemoFleet.h"

#include <QQmlEngine>

#include <cmath>

#include "DemoSeam.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/RawValues.h"
#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/App/ConsoleModel.h"
#include "VintrelRemote/Views/RootView/RootModel.h"

namespace vintrel {

struct DemoFleet::Console {
    QTemporaryDir folder;
    VirtualClock clock{DemoFleet::start};
    ConsoleLog log{clock, nullptr};
    std::unique_ptr<ConsoleModel> model;
    std::unique_ptr<AccountController> account;
    std::unique_ptr<RootModel> root;
};

namespace {

std::string macName(int index) {
    static const char* const names[] = {"Studio Mac Pro", "Render Node", "Design MacBook", "Lab Mini", "Kitchen iMac"};
    if (index < 5) return names[index];
    static const char* const kinds[] = {"Build Agent", "Edit Bay", "Test Rig", "Office iMac", "Kiosk Mini"};
    return std::string(kinds[index % 5]) + " " + std::to_string(index / 5 + 1);
}

// A reading between 0.05 and 0.95 that moves with the sample and differs per Mac.
double wave(int mac, int sample, double base) {
    const double value = base + 0.18 * std::sin(0.21 * sample + 1.3 * mac) + 0.06 * std::sin(0.9 * sample + mac);
    return std::clamp(value, 0.05, 0.95);
}

MacVitals vitalsOf(int index, double cpu, double memory, Date at) {
    MacVitals vitals = MacVitals::empty(at);
    vitals.cpu = CPUUsage{.total = cpu, .user = cpu * 0.7, .system = cpu * 0.3, .perCore = {}};
    vitals.memory = GaugeReading(memory, "", memory >= 0.9);
    constexpr std::int64_t gigabyte = 1'000'000'000;
    VolumeCapacity disk;
    disk.name = "Macintosh HD";
    disk.path = "/";
    disk.isRoot = true;
    disk.totalBytes = 500 * gigabyte;
    // One Mac in seventeen has a nearly full startup disk.
    disk.strictlyFreeBytes = (index % 17 == 12 ? 30 : 60 + 37 * (index % 7)) * gigabyte;
    vitals.disk = disk;
    vitals.volumes = {disk};
    vitals.network = NetworkThroughput{
        .interfaces = {InterfaceThroughput{.name = "en0",
                                           .inBytesPerSecond = 180'000.0 * (1 + index % 4),
                                           .outBytesPerSecond = 24'000.0 * (1 + index % 3)}},
        .intervalSeconds = 1};
    return vitals;
}

Capabilities capabilitiesOf(int index, Date now) {
    static const char* const models[] = {"MacPro7,1", "Mac14,13", "MacBookPro18,3", "Macmini9,1", "iMac21,1"};
    Capabilities capabilities;
    capabilities.protocolVersion = 1;
    capabilities.agentVersion = "1.4.0";
    capabilities.device.computerName = macName(index);
    capabilities.device.modelIdentifier = models[index % 5];
    capabilities.device.macOSVersion = index % 3 == 0 ? "14.5" : "15.1";
    capabilities.device.bootTime = now.adding(-(3 * 86'400 + 4 * 3'600) - 7'919.0 * index);
    return capabilities;
}

}  // namespace

DemoFleet::DemoFleet() = default;

DemoFleet::~DemoFleet() {
    for (auto& console : consoles_) {
        console->root.reset();
        console->account.reset();
        console->model.reset();
    }
}

RootModel* DemoFleet::make(int macCount, bool grouped, bool nearby, bool signedIn) {
    auto console = std::make_unique<Console>();
    std::vector<PairedMac> macs;
    for (int index = 0; index < std::clamp(macCount, 0, maximumMacs); ++index) {
        PairedMac mac;
        mac.identity.signingKey = Bytes(32, static_cast<std::uint8_t>(index + 1));
        mac.identity.name = macName(index);
        mac.serviceName = mac.identity.name;
        mac.pairedAt = Date{800000000};
        macs.push_back(mac);
    }
    const std::string folder = console->folder.path().toStdString();
    ConsoleEnvironment environment;
    environment.folder = folder;
    environment.clock = &console->clock;
    environment.log = &console->log;
    console->model = std::make_unique<ConsoleModel>(std::move(environment));
    ConsoleModel& model = *console->model;
    // The Macs arrive as a synced snapshot would bring them: without the
    // console's key (no secret store here) their sessions never connect.
    ConsoleSyncSnapshot snapshot = model.syncSnapshot();
    snapshot.macs = macs;
    if (grouped && macs.size() >= 4) {
        snapshot.groups = MacGroups({MacGroup("group-studio", "Studio", 0,
                                              {MacGroups::memberID(macs[0].id()), MacGroups::memberID(macs[1].id())}),
                                     MacGroup("group-lab", "Lab", 1, {MacGroups::memberID(macs[3].id())})});
    }
    model.applySynced(snapshot);
    for (const PairedMac& mac : model.paired().macs()) model.session(mac);
    if (nearby) model.setNearby({NearbyMac{"Garage Mac mini"}, NearbyMac{"Guest MacBook"}});
    console->root = std::make_unique<RootModel>(model, nullptr);
    RootModel* root = console->root.get();
    if (macCount > 0 || signedIn) {
        AccountEnvironment account;
        account.folder = folder;
        account.clock = &console->clock;
        account.log = &console->log;
        console->account = std::make_unique<AccountController>(std::move(account));
        DemoSeam::publishAccount(*console->account, AccountPhase::ready(), "Dana Whitfield");
        root->setAccount(console->account.get());
    } else {
        root->setSignedOut(true);
    }
    // Handed to QML without a parent, it would be QML's to collect; the fleet
    // owns it and deletes it itself.
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    consoles_.push_back(std::move(console));
    return root;
}

void DemoFleet::showReadings(RootModel* root) {
    Console* console = consoleOf(root);
    if (!console) return;
    const Date now = console->clock.now();
    int index = 0;
    for (MacSession* session : console->model->orderedSessions()) {
        const int mac = index++;
        if (mac % 9 == 6) {
            DemoSeam::publishStatus(*session, SessionStatus::offline());
            continue;
        }
        if (mac % 13 == 9) {
            DemoSeam::publishStatus(*session, SessionStatus::connecting());
            continue;
        }
        const double cpuBase = mac == 1 ? 0.9 : 0.15 + 0.1 * (mac % 5);
        const double memoryBase = 0.35 + 0.08 * (mac % 6);
        MacHistory history;
        constexpr int samples = 60;
        for (int sample = 0; sample < samples; ++sample) {
            const Date at = now.adding(-10.0 * (samples - 1 - sample));
            history.record(HistorySample{.time = at, .cpu = wave(mac, sample, cpuBase),
                                         .memory = wave(mac + 3, sample, memoryBase)},
                           at.adding(10));
        }
        const HistorySample& last = history.live().back();
        DemoSeam::publishCapabilities(*session, capabilitiesOf(mac, now));
        DemoSeam::publishHistory(*session, std::move(history));
        // The second Mac is busy right now: the fleet has one Mac to look at.
        DemoSeam::publishVitals(*session, vitalsOf(mac, mac == 1 ? 0.94 : *last.cpu, *last.memory, now));
        DemoSeam::publishStatus(*session, SessionStatus::online());
    }
}

void DemoFleet::advance(RootModel* root, double seconds) {
    if (Console* console = consoleOf(root)) console->clock.advance(seconds);
}

DemoFleet::Console* DemoFleet::consoleOf(const RootModel* root) const {
    for (const auto& console : consoles_) {
        if (console->root.get() == root) return console.get();
    }
    return nullptr;
}

void DemoFleet::failStart(RootModel* root) {
    if (Console* console = consoleOf(root)) console->model->start();
}

void DemoFleet::disconnectMac(RootModel* root, int index) {
    Console* console = consoleOf(root);
    if (!console || index < 0 || index >= static_cast<int>(console->model->paired().macs().size())) return;
    ConsoleModel& model = *console->model;
    model.session(model.paired().macs()[static_cast<std::size_t>(index)]).disconnect(true);
}

void DemoFleet::addLog(RootModel* root, const QString& level, const QString& source, const QString& message) {
    Console* console = consoleOf(root);
    const auto parsed = fromRawValue<LogLevel>(level.toStdString());
    if (console && parsed) console->log.add(*parsed, source.toStdString(), message.toStdString());
}

QString DemoFleet::macID(RootModel* root, int index) const {
    const Console* console = consoleOf(root);
    if (!console || index < 0 || index >= static_cast<int>(console->model->paired().macs().size())) return {};
    return QString::fromStdString(base64::encode(console->model->paired().macs()[static_cast<std::size_t>(index)].id()));
}

QString DemoFleet::macsFilter(RootModel* root) const {
    const Console* console = consoleOf(root);
    return console ? console->model->macsFilterText() : QString();
}

QString DemoFleet::detailTab(RootModel* root) const {
    const Console* console = consoleOf(root);
    return console ? QString::fromUtf8(std::string(rawValue(console->model->detailTab())).c_str()) : QString();
}

}  // namespace vintrel
