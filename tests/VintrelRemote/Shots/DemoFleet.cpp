/*
 * Builds whole consoles with invented Macs, readings, alerts and account states for the
 * application's screens, with no real Mac behind them. make() creates a console with its own
 * folder and virtual clock and hands out its RootModel; the methods that take this pointer find
 * the console again through consoleOf() and do nothing if it is unknown. DemoSeam puts values
 * straight into sessions and accounts, past the connection that would bring them. The figures
 * depend on a Mac's index and the virtual clock, not on chance, so a picture can be repeated.
 */
#include "DemoFleet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QFile>
#include <QQmlEngine>

#include <cmath>

#include "DemoGPUModelsBluetooth.h"
#include "DemoSeam.h"
#include "NetworkPanelsDemo.h"
#include "RemoteConsoleKit/Account/CloudMacJoin.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"
#include "RemoteConsoleKit/Storage/PrivateFile.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/RawValues.h"
#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/MacDetailView/HistoryModel.h"
#include "VintrelRemote/Views/RemoteView/SSHSheetModel.h"
#include "VintrelRemote/Views/RootView/RootModel.h"

namespace vintrel {

// Members are destroyed from the last to the first, so the root goes before the account and the
// model it uses, and those go before the log, clock and folder they were given.
struct DemoFleet::Console {
    QTemporaryDir folder;
    VirtualClock clock{DemoFleet::start};
    ConsoleLog log{clock, nullptr};
    std::unique_ptr<ConsoleModel> model;
    std::unique_ptr<AccountController> account;
    std::unique_ptr<RootModel> root;
};

namespace {

// The first five Macs have names of their own. After that the kind repeats every five and the
// number grows, so no two are alike: index 5 is "Build Agent 2" and index 12 is "Test Rig 3".
std::string macName(int index) {
    static const char* const names[] = {"Studio Mac Pro", "Render Node", "Design MacBook", "Lab Mini", "Kitchen iMac"};
    if (index < 5) return names[index];
    static const char* const kinds[] = {"Build Agent", "Edit Bay", "Test Rig", "Office iMac", "Kiosk Mini"};
    return std::string(kinds[index % 5]) + " " + std::to_string(index / 5 + 1);
}

// A reading between 0.05 and 0.95 that moves with the sample and differs per Mac.
double wave(int mac, int sample, double base) {
    // The two sines move the value by at most 0.24 around the base: 0.45 stays between 0.21 and
    // 0.69, while 0.9 could reach 1.14 and is cut to 0.95. The Mac's index shifts the phase, so
    // two Macs do not rise and fall together.
    const double value = base + 0.18 * std::sin(0.21 * sample + 1.3 * mac) + 0.06 * std::sin(0.9 * sample + mac);
    return std::clamp(value, 0.05, 0.95);
}

// A live sample of the Mac whose page the pictures show.
HistorySample detailSample(int index, int step, Date at) {
    // Each figure uses the wave of another index, so the curves of one Mac differ. With a base of
    // 0.4 the incoming traffic lies between 64,000 and 256,000.
    return HistorySample{.time = at,
                         .cpu = wave(index, step, 0.45),
                         .gpu = wave(index + 2, step, 0.3),
                         .memory = wave(index + 3, step, 0.6),
                         .networkIn = 400'000 * wave(index + 4, step, 0.4),
                         .networkOut = 90'000 * wave(index + 5, step, 0.3)};
}

// A fixed pseudo-random figure in 0...1 for a Mac and a step.
double jitter(int mac, int step, int salt) {
    // The fraction of a strongly enlarged sine jumps from step to step, yet is the same for the
    // same arguments. The salt keeps the figures of one moment apart from each other.
    const double x = std::sin(12.9898 * step + 78.233 * mac + 37.719 * salt) * 43758.5453;
    // Rounding down, and not towards zero, keeps the result from 0 upwards for negative values
    // too: -2.3 gives 0.7.
    return x - std::floor(x);
}

// How busy a working day is at this moment: quiet at night, a rise in the
// morning, a dip at lunch, winding down in the evening; weekends are calm.
double workload(Date at) {
    // Hours are counted in UTC, whatever the time zone of the computer, so the curve is the same
    // everywhere.
    const double hours = std::fmod(at.unixTime() / 3'600, 24.0);
    // Unix time began on a Thursday, so day 0 gives 4 and day 3, the first Sunday, gives 0.
    const int weekday = static_cast<int>(std::floor(at.unixTime() / 86'400 + 4)) % 7;  // 0: Sunday
    // Half a sine wave from 8 to 20 o'clock with its peak of 1 at 14. At 11 it is about 0.71; at
    // 12:30 it is about 0.92, which the lunch factor halves to 0.46. On a weekend a quarter of
    // that is left.
    const double day = hours < 8 || hours > 20 ? 0 : std::sin((hours - 8) / 12 * 3.14159265);
    const double lunch = std::abs(hours - 12.5) < 0.75 ? 0.5 : 1;
    return day * lunch * (weekday == 0 || weekday == 6 ? 0.25 : 1);
}

// Thirty days in five-minute points, ending ten minutes before `now`, with a
// night offline in the second week and the console not running for a while
// three days ago.
MacHistory storedHistory(int index, Date now) {
    std::vector<HistoryPoint> points;
    // The age counts down, so the points come out oldest first. The last ten minutes stay free for
    // the live samples that showDetail() records.
    for (double age = MacHistory::retention; age > 600; age -= MacHistory::compactInterval) {
        const int step = static_cast<int>(age / MacHistory::compactInterval);
        // From 72 to 77 hours ago there are no points at all, which is how time without a running
        // console looks in the file.
        if (age > 3 * 86'400 && age < 3 * 86'400 + 5 * 3'600) continue;
        // From 240 to 249 hours ago the points exist, but all of their time counts as offline and
        // they carry no measured figures.
        const bool offline = age > 10 * 86'400 && age < 10 * 86'400 + 9 * 3'600;
        HistoryPoint point{.time = now.adding(-age), .span = MacHistory::compactInterval};
        point.isOnline = !offline;
        point.onlineSeconds = offline ? 0 : MacHistory::compactInterval;
        point.offlineSeconds = offline ? MacHistory::compactInterval : 0;
        if (!offline) {
            const double busy = workload(point.time);
            // Now and then a build or an export keeps it busy for a while.
            const double burst = jitter(index, step / 6, 1) > 0.93 ? 0.35 : 0;
            // At a workload of 0.5 with no burst and a jitter of 0.5 this is 0.06 + 0.21 + 0.05 =
            // 0.32.
            point.cpu = std::clamp(0.06 + 0.42 * busy + burst + 0.1 * jitter(index, step, 2), 0.02, 0.98);
            // Built on the average after its clamping, so the peak cannot lie below it.
            point.cpuPeak = std::min(1.0, *point.cpu + 0.15 * jitter(index, step, 3));
            point.gpu = std::clamp(0.03 + 0.3 * busy * jitter(index, step, 4) + burst / 2, 0.0, 1.0);
            point.memory = std::clamp(0.5 + 0.14 * busy + 0.05 * std::sin(age / 400'000) + 0.03 * jitter(index, step, 5),
                                      0.0, 1.0);
            // The disk fills slowly, from 0.70 at the oldest point to just under 0.73 at the
            // newest.
            point.disk = 0.7 + 0.03 * (MacHistory::retention - age) / MacHistory::retention;
            // Squaring or cubing the jitter makes small values common and large ones rare, so
            // traffic and disk activity come in spikes and not as an even band.
            point.networkIn = 15'000 + 420'000 * busy * std::pow(jitter(index, step, 6), 2) + 900'000 * burst;
            point.networkOut = 4'000 + 90'000 * busy * jitter(index, step, 7);
            point.diskRead = 40'000 + 900'000 * busy * std::pow(jitter(index, step, 8), 3) + 1'500'000 * burst;
            point.diskWrite = 25'000 + 350'000 * busy * std::pow(jitter(index, step, 9), 2) + 600'000 * burst;
        }
        points.push_back(point);
    }
    return MacHistory(std::move(points));
}

MacVitals vitalsOf(int index, double cpu, double memory, Date at) {
    // Starts from empty vitals, so what is not set here stays absent. showDetail() adds the rest
    // for the page of a single Mac.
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
    // The same volume stands for the startup disk and in the list, so a summary and a list of
    // volumes agree.
    vitals.disk = disk;
    vitals.volumes = {disk};
    vitals.network = NetworkThroughput{
        .interfaces = {InterfaceThroughput{.name = "en0",
                                           .inBytesPerSecond = 180'000.0 * (1 + index % 4),
                                           .outBytesPerSecond = 24'000.0 * (1 + index % 3)}},
        .intervalSeconds = 1};
    return vitals;
}

// No operations are listed here. A caller that wants panels with data or actions adds the ones it
// needs.
Capabilities capabilitiesOf(int index, Date now) {
    static const char* const models[] = {"MacPro7,1", "Mac14,13", "MacBookPro18,3", "Macmini9,1", "iMac21,1"};
    Capabilities capabilities;
    capabilities.protocolVersion = 1;
    capabilities.agentVersion = "1.4.0";
    capabilities.device.computerName = macName(index);
    capabilities.device.localHostName = "mac-" + std::to_string(index + 1);
    // The models stand in the order of the first five names, so "Studio Mac Pro" is a MacPro7,1.
    capabilities.device.modelIdentifier = models[index % 5];
    capabilities.device.macOSVersion = index % 3 == 0 ? "14.5" : "15.1";
    // Index 0 started 3 days and 4 hours ago, and each further Mac 7,919 seconds earlier: for
    // index 2 that makes 273,600 + 15,838 = 289,438 seconds.
    capabilities.device.bootTime = now.adding(-(3 * 86'400 + 4 * 3'600) - 7'919.0 * index);
    return capabilities;
}

}  // namespace

DemoFleet::DemoFleet() = default;

DemoFleet::~DemoFleet() {
    // The function installed by answerSaveWith() refers to this fleet and is kept outside it, so
    // it has to be removed before the fleet is gone.
    HistoryModel::setSaveChooser(nullptr);
    for (auto& console : consoles_) {
        console->root.reset();
        console->account.reset();
        console->model.reset();
    }
}

// The returned root belongs to the fleet and is valid as long as the fleet. The count of Macs is
// brought into the range from 0 to maximumMacs, so a number outside it is no error.
RootModel* DemoFleet::make(int macCount, bool grouped, bool nearby, bool signedIn) {
    auto console = std::make_unique<Console>();
    std::vector<PairedMac> macs;
    for (int index = 0; index < std::clamp(macCount, 0, maximumMacs); ++index) {
        PairedMac mac;
        // One repeated byte, index + 1, makes a key that is the same in every run and differs
        // between Macs for up to 256 of them.
        mac.identity.signingKey = Bytes(32, static_cast<std::uint8_t>(index + 1));
        mac.identity.name = macName(index);
        mac.serviceName = mac.identity.name;
        mac.pairedAt = Date{800000000};
        macs.push_back(mac);
    }
    const std::string folder = console->folder.path().toStdString();
    // The Mac whose page the pictures show has thirty days on file, read as
    // the console starts, the way a console that has run for a month finds it.
    // The month is the same for every console made: made once, its copies
    // share its points.
    static const MacHistory month = storedHistory(detailMac, start);
    // Has to be on disk before the ConsoleModel is made below. A fleet too small to contain that
    // Mac gets no file.
    if (macs.size() > detailMac) HistoryStore(privateFile::joined(folder, "History")).save(month, macs[detailMac].id());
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
    // The groups name the Macs at 0, 1 and 3, so four are needed. The one at 2 and those after 3
    // stay outside any group.
    if (grouped && macs.size() >= 4) {
        snapshot.groups = MacGroups({MacGroup("group-studio", "Studio", 0,
                                              {MacGroups::memberID(macs[0].id()), MacGroups::memberID(macs[1].id())}),
                                     MacGroup("group-lab", "Lab", 1, {MacGroups::memberID(macs[3].id())})});
    }
    model.applySynced(snapshot);
    // Asking for each session once makes sure it exists before the loading is waited for. After
    // the wait the stored month is in place, and showReadings() and showDetail() build on it.
    for (const PairedMac& mac : model.paired().macs()) model.session(mac);
    model.waitForHistoryLoads();
    if (nearby) model.setNearby({NearbyMac{"Garage Mac mini"}, NearbyMac{"Guest MacBook"}});
    console->root = std::make_unique<RootModel>(model, nullptr);
    RootModel* root = console->root.get();
    // A fleet with Macs has an account even when signedIn is false; only an empty one can show the
    // signed-out look from here.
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
    // Only the owning pointer moves. The Console stays where it is, so the addresses of its clock
    // and log handed out above remain valid, as does the root returned here.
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
        // Takes the Macs at 6, 15, 24 and so on. This test comes before the one for connecting, so
        // an index that meets both is offline; neither kind gets readings.
        if (mac % 9 == 6) {
            DemoSeam::publishStatus(*session, SessionStatus::offline());
            continue;
        }
        // Takes the Macs at 9, 22, 35 and so on.
        if (mac % 13 == 9) {
            DemoSeam::publishStatus(*session, SessionStatus::connecting());
            continue;
        }
        // The second Mac swings around 0.9, the others around 0.15 to 0.55, so it stands out in
        // the curves as well as in the current reading.
        const double cpuBase = mac == 1 ? 0.9 : 0.15 + 0.1 * (mac % 5);
        const double memoryBase = 0.35 + 0.08 * (mac % 6);
        // Recent readings join what the history file brought.
        MacHistory history = session->history();
        constexpr int samples = 60;
        for (int sample = 0; sample < samples; ++sample) {
            // Sixty samples ten seconds apart: the first is 590 seconds old and the last is taken
            // now.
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

// The two signed-out looks return before an e-mail address is published. A look that is not known
// publishes the address and changes nothing else.
void DemoFleet::showAccount(RootModel* root, const QString& look) {
    Console* console = consoleOf(root);
    if (!console || !console->account) return;
    AccountController& account = *console->account;
    // Devices and joins carry their times in milliseconds since 1970, so the virtual clock's
    // seconds are multiplied by 1,000.
    const std::int64_t now = static_cast<std::int64_t>(console->clock.now().unixTime() * 1000);
    // The same words are used for the computer that waits for approval and for the pending device
    // in the list of another, so the two pictures match as a person would compare them.
    const std::vector<std::string> words{"maple", "orbit", "candle", "harbor"};
    if (look == QLatin1String("signedOut") || look == QLatin1String("waiting")) {
        DemoSeam::publishAccount(account, AccountPhase::signedOut(), std::nullopt);
        if (look == QLatin1String("waiting")) DemoSeam::publishWaiting(account);
        return;
    }
    DemoSeam::publishEmail(account, "dana@whitfield.example");
    if (look == QLatin1String("createVault")) {
        DemoSeam::publishAccount(account, AccountPhase::setupWith({CloudAccount::Setup::Kind::createVault, {}}), "Dana Whitfield");
    } else if (look == QLatin1String("approveOrRecover")) {
        DemoSeam::publishAccount(account, AccountPhase::setupWith({CloudAccount::Setup::Kind::approveOrRecover, words}),
                                 "Dana Whitfield");
        DemoSeam::publishOutcome(account, std::nullopt,
                                 "Not approved yet. On a computer that already syncs, open Settings ▸ Account and approve this one.");
    } else if (look == QLatin1String("recoveryKey")) {
        DemoSeam::publishAccount(account, AccountPhase::showing("7K2M-Q9XD-4HTR-BW3N-ZP6C-1VJE-8FGS-MA5Y"), "Dana Whitfield");
    } else if (look == QLatin1String("ready")) {
        // The age is given in hours and may be a fraction: 0.1 puts the last visit 360,000
        // milliseconds, or six minutes, before now.
        auto device = [now](std::string id, std::string name, std::string status, bool current, double hoursAgo) {
            CloudDevice device;
            device.id = std::move(id);
            device.name = std::move(name);
            device.status = std::move(status);
            device.current = current;
            device.lastSeenAt = now - static_cast<std::int64_t>(hoursAgo * 3'600'000);
            return device;
        };
        // One device for each case the list has to tell apart: the current one, another active
        // one, one that is pending with its words, and one that is revoked.
        DemoSeam::publishDevices(account, {{device("d1", "Dana's workstation", "active", true, 0), {}},
                                           {device("d2", "Studio laptop", "active", false, 26), {}},
                                           {device("d3", "New office console", "pending", false, 0.1), words},
                                           {device("d4", "Old desktop", "revoked", false, 900), {}}});
        DemoSeam::publishSync(account, console->clock.now().adding(-300));
        DemoSeam::publishOutcome(account, "Synced just now.", std::nullopt);
    } else if (look == QLatin1String("joins")) {
        auto join = [now](std::string id, std::string name, double minutesAgo, std::string key) {
            CloudMacJoin join;
            join.id = std::move(id);
            join.name = std::move(name);
            join.createdAt = now - static_cast<std::int64_t>(minutesAgo * 60'000);
            // Expiry is counted from now and not from the creation, so every join has a full day
            // left however old it is.
            join.expiresAt = now + 86'400'000;
            join.macKey = std::move(key);
            return join;
        };
        const CloudMacJoin first = join("j1", "Edit Bay 4", 2, "q83vEjRZv6XFLnRp0G3U1HqMzWgK8mBfJ9rA2tNc7xY=");
        // The second join has a name long enough to strain the layout and a key that is not
        // Base64, next to an ordinary one.
        DemoSeam::publishJoins(account, {first, join("j2", "Reception iMac with a rather long name", 40, "not a key")}, first);
    }
}

QString DemoFleet::clipboardText() const { return QGuiApplication::clipboard()->text(); }

void DemoFleet::setClipboardText(const QString& text) const { QGuiApplication::clipboard()->setText(text); }

// The KDE desktop uses this type to mark copied passwords, so that clipboard histories can leave
// them out. Content of any other value, or no clipboard data, counts as unmarked.
bool DemoFleet::clipboardMarkedSecret() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret";
}

void DemoFleet::setAccountBusy(RootModel* root, bool busy) {
    Console* console = consoleOf(root);
    if (console && console->account) DemoSeam::publishBusy(*console->account, busy);
}

// Fills everything the page of one Mac shows. It needs nothing but a valid index, and gives the
// same picture whether or not showReadings() ran before.
void DemoFleet::showDetail(RootModel* root, int index) {
    Console* console = consoleOf(root);
    if (!console || index < 0 || index >= static_cast<int>(console->model->paired().macs().size())) return;
    ConsoleModel& model = *console->model;
    MacSession& session = model.session(model.paired().macs()[static_cast<std::size_t>(index)]);
    const Date now = console->clock.now();

    Capabilities capabilities = capabilitiesOf(index, now);
    capabilities.operations = {Operation::gpu, Operation::diskIO};
    // The thirty days came from the history file when the console started;
    // the last ten minutes are this Mac's own samples, each second, even
    // where the whole fleet's readings were shown first.
    MacHistory history(session.history().points(Date{}, now.adding(-600), 0));
    for (int sample = 0; sample < 600; ++sample) {
        // Sample 0 is 599 seconds old and sample 599 is taken now.
        const Date at = now.adding(-1.0 * (599 - sample));
        history.record(detailSample(index, sample, at), at.adding(1));
    }
    // A copy, because the history is moved into the session further down.
    const HistorySample last = history.live().back();

    MacVitals vitals = vitalsOf(index, *last.cpu, *last.memory, now.adding(-4));
    // The CPU, disk and network readings are used without a test from here on, since vitalsOf()
    // sets all three.
    for (int core = 0; core < 10; ++core) vitals.cpu->perCore.push_back(wave(index + core, core * 7, 0.4));
    vitals.loadAverage = {3.42, 2.9, 2.15};
    vitals.thermal = ThermalLevel::serious;
    vitals.memoryPressure = MemoryPressure::warning;
    constexpr std::uint64_t page = 16'384;
    // The counts are in pages of 16,384 bytes: 190,000 wired pages are about 3.1 GB and 980,000
    // internal ones about 16 GB.
    vitals.memoryStats = MemoryStats{.physicalBytes = 32ull << 30, .pageSize = page, .wiredPages = 190'000,
                                     .compressorPages = 120'000, .purgeablePages = 40'000,
                                     .externalPages = 260'000, .internalPages = 980'000,
                                     .swapUsedBytes = 1ull << 30};
    constexpr std::int64_t gigabyte = 1'000'000'000;
    VolumeCapacity data{.name = "Data", .path = "/System/Volumes/Data", .totalBytes = 994 * gigabyte,
                        .strictlyFreeBytes = 402 * gigabyte, .availableForImportantUsageBytes = 431 * gigabyte};
    VolumeCapacity backup{.name = "Backup", .path = "/Volumes/Backup", .totalBytes = 2000 * gigabyte,
                          .strictlyFreeBytes = 1210 * gigabyte, .isInternal = false};
    vitals.volumes = {*vitals.disk, data, backup};
    // Each entry is keyed by the path of its volume. The startup volume and Data name the same
    // disk and the same rates; Backup lies on another disk and is only written to.
    vitals.volumeIO = {{"/", {"/", "disk3", 2'400'000, 860'000}},
                       {data.path, {data.path, "disk3", 2'400'000, 860'000}},
                       {backup.path, {backup.path, "disk6", 0, 12'000}}};
    vitals.network->interfaces.push_back({"en1", 0, 0, false});
    vitals.network->interfaces.push_back({"utun4", 30'000, 4'000, true});
    vitals.network->interfaces.push_back({"bridge0", 12'000, 3'100, false});
    GPUInfo gpu{.name = "Apple M2 Max", .coreCount = 38, .deviceUtilization = 37, .memoryInUseBytes = 3ull << 30,
                .unifiedMemory = true};
    vitals.gpu = GPUSnapshot{.gpus = {gpu}, .power = PowerReading{.gpuWatts = 4.12, .neuralEngineWatts = 0.046},
                             .hasNeuralEngine = true};
    // Busiest first, as the sampler hands them over.
    vitals.topCPU = {{812, "Xcode", 187.5}, {1204, "clang", 98.0}, {90, "WindowServer", 42.1},
                     {311, "Safari", 12.4}, {77, "mds_stores", 6.2}, {5, "kernel_task", 3.0}};
    vitals.topMemory = {{812, "Xcode", 6ull << 30}, {311, "Safari", 2ull << 30}, {1204, "clang", 1ull << 30},
                        {90, "WindowServer", 900ull << 20}, {77, "mds_stores", 310ull << 20}};

    DemoSeam::publishCapabilities(session, std::move(capabilities));
    DemoSeam::publishTopology(session, CPUTopology{.chip = "Apple M2 Max", .logicalCores = 12,
                                                   .groups = {{"Performance", 8}, {"Efficiency", 4}}});
    DemoSeam::publishHistory(session, std::move(history));
    // Reads the GPU part out of the vitals, so it has to come before the next line moves them
    // away.
    DemoSeam::publishGPU(session, MacSession::GPULoad::loaded(*vitals.gpu, now.adding(-2)));
    DemoSeam::publishVitals(session, std::move(vitals));
    DemoSeam::publishRoute(session, ConnectionRoute::localNetwork, 0.0125);
    DemoSeam::publishStatus(session, SessionStatus::online());
}

// Null for an unknown root as well as for an index outside the paired Macs, so a caller needs one
// test only. The session belongs to the console.
MacSession* DemoFleet::sessionAt(RootModel* root, int index) const {
    Console* console = consoleOf(root);
    if (!console || index < 0 || index >= static_cast<int>(console->model->paired().macs().size())) return nullptr;
    return &console->model->session(console->model->paired().macs()[static_cast<std::size_t>(index)]);
}

void DemoFleet::showBanner(RootModel* root, int index, const QString& text, bool isError) {
    if (MacSession* session = sessionAt(root, index))
        session->setActionMessage(ActionMessage::make(text.toStdString(), isError));
}

// The readings are dropped before the status changes, so no old figures remain beside it.
// takeOffline() does the same and adds a reason.
void DemoFleet::connectMac(RootModel* root, int index) {
    if (MacSession* session = sessionAt(root, index)) {
        DemoSeam::publishVitals(*session, std::nullopt);
        DemoSeam::publishStatus(*session, SessionStatus::connecting());
    }
}

void DemoFleet::takeOffline(RootModel* root, int index, const QString& reason) {
    if (MacSession* session = sessionAt(root, index)) {
        DemoSeam::publishVitals(*session, std::nullopt);
        DemoSeam::publishStatus(*session, SessionStatus::offline(reason.toStdString()));
    }
}

// Takes the place of the save dialog: the function keeps the proposed name for a later look and
// answers with the path. An empty path stands for a dialog that was cancelled. The choice holds
// until the next call or the end of the fleet.
void DemoFleet::answerSaveWith(const QString& path) {
    HistoryModel::setSaveChooser([this, path](const QString& proposed) -> std::optional<QString> {
        proposedSaveName_ = proposed;
        if (path.isEmpty()) return std::nullopt;
        return path;
    });
}

QString DemoFleet::temporaryPath(const QString& name) const { return files_.filePath(name); }

// A file that cannot be opened gives an empty text, the same as a file without content.
QString DemoFleet::fileText(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void DemoFleet::nextReading(RootModel* root, int index) {
    Console* console = consoleOf(root);
    MacSession* session = sessionAt(root, index);
    // Works only on a Mac that already has vitals; after connectMac() or takeOffline() it does
    // nothing, and the clock stands still.
    if (!console || !session || !session->vitals()) return;
    console->clock.advance(1);
    const Date now = console->clock.now();
    // Follows the clock, so every call moves the curves on by one step. The remainder keeps it
    // below 10,000: second 800,000,123 becomes step 123.
    const int step = static_cast<int>(now.secondsSince2001) % 10'000;
    MacHistory history = session->history();
    history.record(detailSample(index, step, now), now.adding(1));
    MacVitals vitals = *session->vitals();
    // The same wave and base that detailSample() uses for the CPU, so the current reading equals
    // the newest point of the graph. The other vitals keep their values.
    vitals.cpu->total = wave(index, step, 0.45);
    vitals.takenAt = now;
    DemoSeam::publishHistory(*session, std::move(history));
    DemoSeam::publishVitals(*session, std::move(vitals));
}

void DemoFleet::chooseHistoryRange(const QString& range) {
    // This model ends with the call, so the choice matters only through what choose() keeps
    // outside the object.
    HistoryModel probe;
    probe.choose(range);
}

void DemoFleet::advance(RootModel* root, double seconds) {
    if (Console* console = consoleOf(root)) console->clock.advance(seconds);
}

// Compares addresses and does not look into the root, so a null pointer or a root from elsewhere
// simply finds nothing.
DemoFleet::Console* DemoFleet::consoleOf(const RootModel* root) const {
    for (const auto& console : consoles_) {
        if (console->root.get() == root) return console.get();
    }
    return nullptr;
}

void DemoFleet::failStart(RootModel* root) {
    // make() applies a snapshot and does not call start(). Here it runs in the same environment,
    // which has no secret store.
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
    // The level is given as its raw text. One that is not known gives no value, and the entry is
    // then left out.
    const auto parsed = fromRawValue<LogLevel>(level.toStdString());
    if (console && parsed) console->log.add(*parsed, source.toStdString(), message.toStdString());
}

QString DemoFleet::macID(RootModel* root, int index) const {
    const Console* console = consoleOf(root);
    if (!console || index < 0 || index >= static_cast<int>(console->model->paired().macs().size())) return {};
    return QString::fromStdString(base64::encode(console->model->paired().macs()[static_cast<std::size_t>(index)].id()));
}

QObject* DemoFleet::find(QObject* within, const QString& name) const {
    // Looks through the whole tree below the object, not just its direct children, and gives null
    // if the name is not there.
    return within ? within->findChild<QObject*>(name) : nullptr;
}

QString DemoFleet::macsFilter(RootModel* root) const {
    const Console* console = consoleOf(root);
    return console ? console->model->macsFilterText() : QString();
}

QString DemoFleet::detailTab(RootModel* root) const {
    const Console* console = consoleOf(root);
    // The temporary string lives until the end of the whole expression, long enough for its
    // characters to be copied.
    return console ? QString::fromUtf8(std::string(rawValue(console->model->detailTab())).c_str()) : QString();
}

// Gives the fleet active alerts through the console's own rules, then puts the wanted number of
// past ones in front of them. The order counts: readings first, then the two ticks, then the
// history.
void DemoFleet::showAlerts(RootModel* root, int cleared) {
    Console* console = consoleOf(root);
    if (!console) return;
    ConsoleModel& model = *console->model;
    showReadings(root);
    // The evaluations the console's own tick would run, eleven minutes apart:
    // long enough for the CPU and offline rules.
    model.tick();
    console->clock.advance(11 * 60);
    model.tick();
    const Date now = console->clock.now();
    // Published after the last tick, so this Mac has a high CPU reading that no rule has judged
    // yet.
    if (MacSession* third = sessionAt(root, 2)) DemoSeam::publishVitals(*third, vitalsOf(2, 0.93, 0.5, now));

    struct Past {
        int mac;
        const char* kind;
        const char* message;
        double startHoursAgo;
        double lastedSeconds;
        const char* endNote;
    };
    // The durations run from under a second to more than a day, to try the texts that name them.
    // Each alert ends before now: the longest began 30 hours ago and lasted 26 hours and 5
    // minutes.
    static const Past pasts[] = {
        {3, "cpu", "CPU above 90% for 5 min", 0.9, 38 * 60 + 12, nullptr},
        {0, "offline", "Offline for more than 10 min", 11.4, 8 * 3600 + 50 * 60, "Back online"},
        {2, "memory", "Memory pressure is critical", 2.2, 0.4, nullptr},
        {4, "disk", "Macintosh HD is 93% full", 67.5, 2.5 * 3600, nullptr},
        {1, "gpu", "GPU is running hot", 30, 26 * 3600 + 5 * 60, "Closed when Vintrel Remote quit"},
    };
    const std::size_t macs = model.paired().macs().size();
    std::vector<AlertRecord> records;
    // Testing for Macs here keeps the remainder below from dividing by zero.
    for (int index = 0; index < cleared && macs > 0; ++index) {
        const Past& past = pasts[index % 5];
        // The remainder brings the wanted Mac into a small fleet: with three Macs, number 4
        // becomes number 1.
        const PairedMac& mac = model.paired().macs()[static_cast<std::size_t>(past.mac) % macs];
        // Every further round of five lies three hours earlier. Index 7 repeats the third entry,
        // so it began 2.2 + 3 = 5.2 hours ago.
        const Date started = now.adding(-3600 * (past.startHoursAgo + 3 * (index / 5)));
        records.push_back(AlertRecord{.id = Uuid::random(),
                                      .macID = mac.id(),
                                      .macName = mac.name(),
                                      .kind = past.kind,
                                      .message = past.message,
                                      .started = started,
                                      .ended = started.adding(past.lastedSeconds),
                                      .endNote = past.endNote ? std::optional<std::string>(past.endNote) : std::nullopt});
    }
    // The records of the alerts still active stay, as the console keeps them.
    for (const AlertRecord& record : model.alertHistory().records()) {
        if (record.isActive()) records.push_back(record);
    }
    // Replaces the history as a whole, so an active alert that was not copied into the list before
    // would vanish.
    DemoSeam::publishAlertHistory(model, AlertHistory::fromStoredRecords(std::move(records)));
}

void DemoFleet::showActivity(RootModel* root) {
    Console* console = consoleOf(root);
    if (!console) return;
    ConsoleModel& model = *console->model;
    struct Action {
        int mac;
        const char* event;
        const char* outcome;
        bool isError;
    };
    static const Action actions[] = {
        {0, "Quit \u201Cnode\u201D (PID 4120)", "Quit.", false},
        {1, "Freed port 3000", "Run failed: the Mac does not allow actions from this console", true},
        {3, "Stopped container web", "Nothing done: the container had already stopped", true},
        {2, "Opened SSH", "ssh dana@192.168.1.24", false},
        {0, "Quit \u201CXcode\u201D (PID 812)", "Failed: the process is still running", true},
    };
    const auto& macs = model.paired().macs();
    for (const Action& action : actions) {
        // An action on a Mac that a small fleet does not have is left out, and the clock does not
        // move for it.
        if (static_cast<std::size_t>(action.mac) >= macs.size()) continue;
        model.logAction(macs[static_cast<std::size_t>(action.mac)].id(), action.event, action.outcome, action.isError);
        // Puts five minutes between the entries. After all five actions the console's clock is 25
        // minutes further on, which later calls will see.
        console->clock.advance(5 * 60);
    }
}

}  // namespace vintrel

namespace vintrel {
namespace {

ProcessEntry demoProcess(std::int64_t pid, std::int64_t ppid, std::string executable, std::string user, double cpu,
                         std::int64_t residentKB, std::string elapsed) {
    ProcessEntry entry;
    entry.pid = pid;
    entry.ppid = ppid;
    entry.user = std::move(user);
    entry.executable = std::move(executable);
    entry.cpuPercent = cpu;
    entry.residentKB = residentKB;
    entry.elapsed = std::move(elapsed);
    return entry;
}

// The parents make small trees: 977 belongs to 412, 1204 to 238 and 5121 to 5120. These numbers
// also appear in panelVitals(), in the ports of showPanels() and in its inspection, so a change
// here has to be made there too.
std::vector<ProcessEntry> demoProcesses() {
    return {
        demoProcess(1, 1, "/sbin/launchd", "root", 0.4, 21'504, "3-04:12:09"),
        demoProcess(412, 1, "/Applications/Xcode.app/Contents/MacOS/Xcode", "dana", 96.3, 2'411'520, "02:13:44"),
        demoProcess(977, 412, "/Applications/Xcode.app/Contents/Developer/usr/bin/swift-frontend", "dana", 182.4,
                    1'204'224, "00:42"),
        demoProcess(238, 1, "/Applications/Safari.app/Contents/MacOS/Safari", "dana", 12.8, 884'736, "1-02:00:01"),
        demoProcess(5120, 1, "/opt/homebrew/bin/node", "dana", 4.1, 312'320, "18:09"),
        demoProcess(5121, 5120, "/opt/homebrew/bin/node", "dana", 0.0, 98'304, "18:07"),
        demoProcess(301, 1, "/usr/libexec/mds_stores", "root", 7.6, 148'480, "3-04:11:40"),
        demoProcess(642, 1, "/usr/sbin/sshd", "root", 0.0, 6'144, "05:07"),
        demoProcess(880, 1, "/opt/homebrew/opt/postgresql@16/bin/postgres", "_postgres", 0.7, 54'272, "2-11:03:55"),
        demoProcess(1204, 238, "/System/Library/Frameworks/WebKit.framework/Versions/A/XPCServices/"
                               "com.apple.WebKit.WebContent.xpc/Contents/MacOS/com.apple.WebKit.WebContent",
                    "dana", 22.5, 655'360, "01:10:12"),
    };
}

// Fixed figures, unlike those of vitalsOf(), because they have to agree with the process list: the
// CPU shares are the ones in demoProcesses().
MacVitals panelVitals(Date at) {
    MacVitals vitals = MacVitals::empty(at);
    vitals.cpu = CPUUsage{.total = 0.92, .user = 0.7, .system = 0.22,
                          .perCore = {0.98, 0.95, 0.91, 0.74, 0.66, 0.41, 0.12, 0.02}};
    vitals.thermal = ThermalLevel::nominal;
    vitals.topCPU = {{977, "swift-frontend", 182.4}, {412, "Xcode", 96.3}, {1204, "com.apple.WebKit.WebContent", 22.5},
                     {238, "Safari", 12.8}, {301, "mds_stores", 7.6}, {5120, "node", 4.1}, {880, "postgres", 0.7}};
    constexpr std::uint64_t page = 16'384, gib = 1ull << 30;
    MemoryStats stats;
    stats.physicalBytes = 32 * gib;
    stats.pageSize = page;
    // Sizes in GiB are turned into pages: 4 GiB divided by 16 KiB gives 262,144.
    stats.wiredPages = 4 * gib / page;
    stats.compressorPages = 6 * gib / page;
    stats.purgeablePages = gib / page;
    stats.externalPages = 5 * gib / page;
    stats.internalPages = 15 * gib / page;
    // Multiplying before dividing gives 1.5 GiB in whole numbers.
    stats.swapUsedBytes = 3 * gib / 2;
    stats.swapTotalBytes = 4 * gib;
    stats.pressure = MemoryPressure::warning;
    vitals.memoryStats = stats;
    // The resident sizes of demoProcesses() in bytes: 2,411,520 KB times 1,024 is 2,469,396,480
    // for Xcode.
    vitals.topMemory = {{412, "Xcode", 2'469'396'480}, {977, "swift-frontend", 1'233'125'376},
                        {238, "Safari", 905'969'664}, {1204, "com.apple.WebKit.WebContent", 671'088'640},
                        {5120, "node", 319'815'680}};
    constexpr std::int64_t gigabyte = 1'000'000'000;
    // The startup disk has 100 GB strictly free but 180 GB available for important use. The other
    // two volumes have no such second figure, so both forms are shown.
    VolumeCapacity root{.name = "Macintosh HD", .path = "/", .totalBytes = 500 * gigabyte,
                        .strictlyFreeBytes = 100 * gigabyte, .availableForImportantUsageBytes = 180 * gigabyte,
                        .isRoot = true, .isInternal = true, .isRemovable = false};
    VolumeCapacity media{.name = "Media", .path = "/Volumes/Media", .totalBytes = 2'000 * gigabyte,
                         .strictlyFreeBytes = 150 * gigabyte, .availableForImportantUsageBytes = std::nullopt,
                         .isRoot = false, .isInternal = false, .isRemovable = false};
    VolumeCapacity stick{.name = "Install Stick", .path = "/Volumes/Install Stick", .totalBytes = 64 * gigabyte,
                         .strictlyFreeBytes = 40 * gigabyte, .availableForImportantUsageBytes = std::nullopt,
                         .isRoot = false, .isInternal = false, .isRemovable = true};
    vitals.volumes = {root, media, stick};
    vitals.disk = root;
    // The stick has no entry here, which leaves one volume without any rates. The reading figure
    // of the startup disk is exactly 12 MiB per second.
    vitals.volumeIO["/"] = VolumeIORate{"/", "disk3s1s1", 12'582'912, 3'355'443};
    vitals.volumeIO["/Volumes/Media"] = VolumeIORate{"/Volumes/Media", "disk5s2", 0, 524'288};
    vitals.diskActivity = {{977, "swift-frontend", 8'388'608, 2'097'152, 0, 0}, {301, "mds_stores", 3'145'728, 0, 0, 0},
                           {5120, "node", 0, 1'048'576, 0, 0}, {238, "Safari", 0, 0, 4096, 4096}};
    // The totals are the sums over the processes above: 8,388,608 + 3,145,728 read and 2,097,152 +
    // 1,048,576 written. They have to be changed together.
    vitals.diskReadPerSecond = 11'534'336;
    vitals.diskWritePerSecond = 3'145'728;
    return vitals;
}

}  // namespace

void DemoFleet::showRemote(RootModel* root, int index, const QString& policy, bool tunnel) {
    Console* console = consoleOf(root);
    if (!console || index < 0 || index >= static_cast<int>(console->model->paired().macs().size())) return;
    // Publishes the capabilities that are read without a test two lines below, so it has to come
    // first. It also supplies the ports that the tunnels refer to.
    showPanels(root, index);
    MacSession& session = console->model->session(console->model->paired().macs()[static_cast<std::size_t>(index)]);
    Capabilities capabilities = *session.capabilities();
    capabilities.device.userName = "dana";
    capabilities.operations.push_back(Operation::tunnelOpen);
    const auto mode = fromRawValue<TunnelPolicy::Mode>(policy.toStdString());
    // A policy text that names no mode leaves the Mac without a tunnel policy. The two ports are
    // passed along with every mode; both are among the TCP ports from showPanels().
    capabilities.tunnels = mode ? std::optional(TunnelPolicy(*mode, {3000, 5432})) : std::nullopt;
    DemoSeam::publishCapabilities(session, std::move(capabilities));
    if (!tunnel) return;
    // A filled-in record: the local port and the byte counts are fixed figures, not the result of
    // traffic.
    Tunnel open;
    open.id = Uuid::random();
    open.macID = session.id();
    open.macName = session.mac().name();
    open.remotePort = 3000;
    open.localPort = 51234;
    open.route = ConnectionRoute::localNetwork;
    open.bytesIn = 48'213;
    open.bytesOut = 3'904;
    open.open = 1;
    open.openedAt = console->clock.now();
    DemoSeam::publishTunnel(console->model->tunnels(), std::move(open));
}

void DemoFleet::showSSHStep(QObject* sheetModel, const QString& look) {
    // Null when QML passes another kind of object or none. A look that is not in the list leaves
    // the sheet as it is.
    auto* sheet = qobject_cast<SSHSheetModel*>(sheetModel);
    if (!sheet) return;
    if (look == QLatin1String("opened")) DemoSeam::showSSHStep(*sheet, SSHStep::opened("ssh dana@192.168.1.20", true));
    // A launch that failed is still the opened step, with the flag turned off, as the real sheet
    // does it.
    if (look == QLatin1String("failedLaunch")) DemoSeam::showSSHStep(*sheet, SSHStep::opened("ssh dana@192.168.1.20", false));
    if (look == QLatin1String("noAnswer")) {
        DemoSeam::showSSHStep(*sheet, SSHStep::noAnswer({"Studio-Mac-Pro.local", "192.168.1.20", "10.0.0.7"}, false));
    }
    if (look == QLatin1String("unsafeUser")) DemoSeam::showSSHStep(*sheet, SSHStep::failed(unsafeUserSentence, false));
}

void DemoFleet::showPanels(RootModel* root, int index, bool inspected) {
    Console* console = consoleOf(root);
    if (!console || index < 0 || index >= static_cast<int>(console->model->paired().macs().size())) return;
    const Date now = console->clock.now();
    MacSession& session = console->model->session(console->model->paired().macs()[static_cast<std::size_t>(index)]);
    Capabilities capabilities = capabilitiesOf(index, now);
    // The first call replaces whatever was listed and the second adds to it, so reading and acting
    // operations are both there.
    capabilities.operations.assign(Operation::reads.begin(), Operation::reads.end());
    capabilities.operations.insert(capabilities.operations.end(), Operation::actions.begin(), Operation::actions.end());
    capabilities.actionsAllowed = true;
    DemoSeam::publishCapabilities(session, capabilities);
    DemoSeam::publishVitals(session, panelVitals(now));
    // Port 3000 is listed for TCP and again for UDP, so the number alone does not identify a row.
    // The UDP entries have no state, and the database listens on loopback only.
    DemoSeam::publishPorts(session, {
        PortInfo(5432, PortProtocol::tcp, "127.0.0.1", "postgres", 880, "_postgres", PortState::listen(), std::nullopt),
        PortInfo(3000, PortProtocol::tcp, "*", "node", 5120, "dana", PortState::listen(), std::nullopt),
        PortInfo(22, PortProtocol::tcp, "*", "sshd", 642, "root", PortState::listen(), std::nullopt),
        PortInfo(5353, PortProtocol::udp, "*", "mDNSResponder", 190, "_mdnsresponder", std::nullopt, std::nullopt),
        PortInfo(3000, PortProtocol::udp, "*", "node", 5120, "dana", std::nullopt, std::nullopt),
    });
    DemoSeam::publishProcesses(session, MacSession::ProcessesLoad::loaded(ProcessSnapshot(demoProcesses()), now.adding(-3)));
    showGPUModelsBluetooth(session, now);
    showNetworkPanels(session, now);
    DemoSeam::publishStatus(session, SessionStatus::online());
    // The rest is the inspection of a single process and is wanted only for pictures of that view.
    if (!inspected) return;
    ProcessOrigin origin;
    origin.kind = ProcessOrigin::Kind::descendant;
    // The process inspected is 977, and 412 is its parent in demoProcesses() as well as the
    // process of the job below, so the origin fits the list.
    origin.viaPID = 412;
    origin.job = LaunchdJob{.label = "application.com.apple.dt.Xcode.12345.67890", .pid = 412, .lastExitStatus = 0};
    origin.details = LaunchdJobDetails{.plistPath = "/Users/dana/Library/LaunchAgents/com.example.helper.plist",
                                       .keepAlive = false, .runAtLoad = true};
    KillAdvice advice;
    advice.level = KillAdvice::Level::caution;
    advice.reasons = {"It has unsaved documents open.", "Other processes it started will end with it."};
    OpenFilesReport files;
    files.pid = 977;
    files.files = {{"cwd", "DIR", "/Users/dana/Projects/Vintrel"},
                   {"txt", "REG", "/Applications/Xcode.app/Contents/Developer/usr/bin/swift-frontend"},
                   {"12u", "REG", "/Users/dana/Projects/Vintrel/Vintrel.xcodeproj/project.pbxproj"},
                   {"31u", "IPv4", "127.0.0.1:52144->127.0.0.1:5432"}};
    // Written by hand, so its numbers have to follow the four files listed above.
    files.note = "Showing the first 4 of 4 open files.";
    DemoSeam::publishInspection(session, MacSession::ProcessOriginLoad::loaded({origin, advice}, now),
                                MacSession::OpenFilesLoad::loaded(files, now));
}

void DemoFleet::moveProcesses(RootModel* root, int index) {
    MacSession* session = sessionAt(root, index);
    if (!session || !session->processes().value()) return;
    std::vector<ProcessEntry> entries = session->processes().value()->entries;
    // Each process takes the share of the next one plus 0.1, so the ranking changes while the
    // processes stay the same. Shares of 0.4, 96.3 and 182.4 turn the first two into 96.4 and
    // 182.5; the last entry keeps its own. Going upwards reads each share before it is
    // overwritten, and writing i + 1 keeps an empty list from underflowing.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) entries[i].cpuPercent = entries[i + 1].cpuPercent + 0.1;
    // Needs no test for null: sessionAt() gives a session only when consoleOf() finds the console.
    const Date now = consoleOf(root)->clock.now();
    DemoSeam::publishProcesses(*session, MacSession::ProcessesLoad::loaded(ProcessSnapshot(std::move(entries)), now));
}

void DemoFleet::replaceProcess(RootModel* root, int index, int pid) {
    MacSession* session = sessionAt(root, index);
    if (!session || !session->processes().value()) return;
    std::vector<ProcessEntry> entries = session->processes().value()->entries;
    const Date now = consoleOf(root)->clock.now();
    for (ProcessEntry& entry : entries) {
        if (entry.pid != pid) continue;
        // The same number now stands for another program, as when the system hands out a process
        // number again. The start time of now is set apart, since demoProcess() does not take one.
        // If no entry has the number, the list is published unchanged.
        entry = demoProcess(pid, 1, "/usr/bin/caffeinate", "dana", 0.1, 1'024, "00:01");
        entry.startTime = now;
    }
    DemoSeam::publishProcesses(*session, MacSession::ProcessesLoad::loaded(ProcessSnapshot(std::move(entries)), now));
}

void DemoFleet::showDevicePanels(RootModel* root, int index, const QString& look) {
    if (MacSession* session = sessionAt(root, index)) showGPUModelsBluetooth(*session, consoleOf(root)->clock.now(), look.toStdString());
}

void DemoFleet::showContainers(RootModel* root, int index, bool busy) {
    Console* console = consoleOf(root);
    MacSession* session = sessionAt(root, index);
    if (!console || !session) return;
    const Date now = console->clock.now();
    // The delimiter after R" is needed: texts such as "Exited (0)" contain a bracket followed by a
    // quote, which would end a plain raw string. The data covers a running, a paused and an exited
    // container, one with no statistics, and an engine that is not running.
    const auto containers = decodeJson<ContainerSnapshot>(R"json({"engines":[
      {"kind":"docker","executable":"/usr/local/bin/docker","context":"desktop-linux","status":{"running":{}},"containers":[
        {"id":"3f2a9c1b7d4e","name":"shop-web-1","image":"nginx:1.27","state":{"running":{}},"status":"Up 2 hours",
         "ports":[{"hostIP":"0.0.0.0","hostPort":8080,"containerPort":80,"protocolName":"tcp"},
                  {"hostIP":"0.0.0.0","hostPort":8443,"containerPort":443,"protocolName":"tcp"}],
         "composeProject":"shop","stats":{"cpuPercent":2.4,"memoryUsedBytes":52428800}},
        {"id":"8d1e4f2a6b3c","name":"shop-db-1","image":"postgres:16","state":{"paused":{}},"status":"Up 2 hours (Paused)",
         "ports":[],"composeProject":"shop","stats":{"memoryUsedBytes":268435456}},
        {"id":"5c6d7e8f9a0b","name":"nightly-import","image":"python:3.12-slim","state":{"exited":{}},"status":"Exited (0)",
         "ports":[]}]},
      {"kind":"podman","executable":"/opt/homebrew/bin/podman","status":{"notRunning":{"_0":"The podman machine is stopped."}},
       "containers":[]}],
      "virtualMachines":[
        {"source":"colima","name":"default","state":"Running","isRunning":true,"cpus":4,"memoryBytes":8589934592},
        {"source":"tart","name":"sequoia-base","state":"not running","isRunning":false}],
      "vmProcesses":[{"pid":777,"name":"qemu-system-aarch64","kind":"colima","cpuPercent":6.5,
                      "memoryFootprintBytes":2147483648}],"notes":[]})json");
    // Two images are in use and two are not, and the last has neither a repository nor a tag, so
    // the list has to name it by other means.
    const auto images = decodeJson<ImageSnapshot>(R"json({"executable":"/usr/local/bin/docker","context":"desktop-linux",
      "status":{"running":{}},"images":[
        {"imageID":"sha256:0a1b2c3d4e5f6a7b","repository":"nginx","tag":"1.27","sizeText":"192MB",
         "createdSince":"3 weeks ago","usedBy":["shop-web-1"]},
        {"imageID":"sha256:9e8d7c6b5a4f3e2d","repository":"postgres","tag":"16","sizeText":"438MB",
         "createdSince":"5 weeks ago","usedBy":["shop-db-1"]},
        {"imageID":"sha256:1f2e3d4c5b6a7988","repository":"redis","tag":"7","sizeText":"117MB",
         "createdSince":"2 months ago","usedBy":[]},
        {"imageID":"sha256:77aa66bb55cc44dd","sizeText":"5MB","usedBy":[]}]})json");
    DemoSeam::publishContainers(*session, MacSession::ContainersLoad::loaded(containers, now.adding(-2)));
    DemoSeam::publishImages(*session, MacSession::ImagesLoad::loaded(images, now.adding(-2)));
    // The busy container is the first one above. Index 2 is the redis image, the first that no
    // container uses; both choices depend on the order of the JSON.
    DemoSeam::publishBusy(*session, busy ? std::optional<std::string>("3f2a9c1b7d4e") : std::nullopt,
                          busy ? std::optional<std::string>(images.images[2].id()) : std::nullopt);
}

void DemoFleet::moveContainerFigures(RootModel* root, int index) {
    MacSession* session = sessionAt(root, index);
    if (!session || !session->containers().value()) return;
    ContainerSnapshot containers = *session->containers().value();
    for (ContainerEngineReport& engine : containers.engines) {
        for (ContainerInfo& container : engine.containers) {
            if (!container.stats) continue;
            // Only figures that are there move. The web container goes from 2.4 to 3.7 percent and
            // from 50 to 54 MiB, the paused database has no CPU share and gains only memory, and
            // the exited container stays as it is.
            if (container.stats->cpuPercent) *container.stats->cpuPercent += 1.3;
            if (container.stats->memoryUsedBytes) *container.stats->memoryUsedBytes += 4 * 1024 * 1024;
        }
    }
    const Date now = consoleOf(root)->clock.now();
    DemoSeam::publishContainers(*session, MacSession::ContainersLoad::loaded(std::move(containers), now));
}

}  // namespace vintrel
