// Start-up of the console window, headless (offscreen platform, software
// drawing), the way the program starts it: the console model over a data
// folder, the root model, the window, then the model's start.
//
//   FirstFrame/0      an empty data folder: creation to the window's first frame
//   FirstFrame/1000   1,000 (and 2,000) paired Macs, each with a full 30-day history on disk:
//                     creation to the first frame (the iteration time), and as
//                     counters the first frame that shows the fleet, the time
//                     until every history is in memory, and the longest the
//                     main thread went without turning its event loop meanwhile,
//                     and the most processor time the main thread spent in one
//                     turn (which other processes' load does not stretch)
//   ResidentMemory/1000   the process's resident memory with that window up,
//                     and what the window over the fleet added to it
//   CardsFrame        the frame that first shows a screen of cards: three rows
//                     of four Mac cards made and drawn in a shown window, in the
//                     main thread's processor time (steady under other load)
//
// Each run starts warm (page cache, the console's key already in the store);
// the very first start of a run is reported as the counter "cold_first_frame_ms".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Notifications/Notifier.h"
#include "Platform/Preferences/Preferences.h"
#include "Platform/Secrets/SecretServiceStore.h"
#include "RemoteConsoleKit/Storage/FilePairedMacStore.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"
#include "RemoteCrypto/Identity.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/App/Console/UpdaterService.h"
#include "VintrelRemote/Views/RootView/RootModel.h"
#include "VintrelRemote/Views/Theme/EngineSetup.h"
#include "VintrelRemote/Views/WelcomeView/WelcomeModel.h"
#include "VintrelRemote/Views/QmlModules.h"
#include "../Support/WindowBenchMain.h"

namespace {

using namespace vintrel;
namespace fs = std::filesystem;

Date wallNow() { return Date::fromUnix(static_cast<double>(std::time(nullptr))); }

HistoryPoint startupPoint(Date time, std::optional<double> span, int i) {
    return HistoryPoint{.time = time, .span = span, .onlineSeconds = span.value_or(30), .offlineSeconds = 0,
                        .isOnline = true, .cpu = 0.1 + (i % 80) * 0.01, .cpuPeak = 0.95, .gpu = 0.07,
                        .memory = 0.61234, .swapBytes = 1.5e9, .disk = 0.456, .networkIn = 123456.789,
                        .networkOut = 9876.5, .diskRead = 4096.25, .diskWrite = 65536};
}

// 29 days of 5-minute points and a day of 30-second points: about 11,200.
MacHistory fullStartupHistory(Date now) {
    std::vector<HistoryPoint> points;
    int i = 0;
    for (Date t = now.adding(-MacHistory::retention + 600); t < now.adding(-MacHistory::detailedRetention);
         t = t.adding(300)) {
        points.push_back(startupPoint(t, 300.0, i++));
    }
    for (Date t = now.adding(-MacHistory::detailedRetention); t < now; t = t.adding(30)) {
        points.push_back(startupPoint(t, std::nullopt, i++));
    }
    return MacHistory(std::move(points));
}

std::string temporaryFolder(const char* name) {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

// A data folder with `macs` paired Macs and, for each, the same full history
// (hard links of one file: the console reads 1,000 files all the same).
struct FleetFolder {
    std::string path;
    explicit FleetFolder(int macs) : path(temporaryFolder("startup-bench")) {
        if (macs == 0) return;
        std::vector<PairedMac> paired;
        for (int i = 0; i < macs; ++i) {
            PairedMac mac;
            mac.identity = DeviceIdentity("Mac " + std::to_string(i + 1)).publicIdentity();
            mac.serviceName = mac.identity.name;
            mac.pairedAt = wallNow().adding(-40 * 86400.0);
            paired.push_back(std::move(mac));
        }
        FilePairedMacStore(path).save(paired);
        const HistoryStore histories(path + "/History");
        histories.save(fullStartupHistory(wallNow()), paired.front().id());
        const std::string first = histories.path(paired.front().id());
        for (std::size_t i = 1; i < paired.size(); ++i) fs::create_hard_link(first, histories.path(paired[i].id()));
    }
    ~FleetFolder() { fs::remove_all(path); }
};

qint64 threadCpuNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// Whether the console has its `macs` sessions, each with its history in memory.
bool everyHistoryIn(ConsoleModel& console, std::size_t macs) {
    const auto sessions = console.orderedSessions();
    if (sessions.size() != macs) return false;
    for (const MacSession* session : sessions) {
        if (session->history().points().empty()) return false;
    }
    return true;
}

// One start of the console window, as the program makes it.
struct ConsoleStart {
    double firstFrame = 0;      // seconds from creation
    double fleetFrame = 0;      // first frame after the paired list was in
    double histories = 0;       // every history in memory
    double longestStall = 0;    // seconds between two turns of the event loop
    double longestTurnCpu = 0;  // the main thread's processor seconds in one turn
    long residentAfter = 0;     // kB, with the window up and every history in

    ConsoleStart(const std::string& folder, SecretStore& secrets, std::size_t macs, double settle = 0) {
        QElapsedTimer clock;
        clock.start();
        auto preferences = std::make_unique<Preferences>();
        auto notifier = std::make_unique<Notifier>();
        auto console = std::make_unique<ConsoleModel>(ConsoleEnvironment::desktop(folder, secrets, *preferences, *notifier));
        auto updater = std::make_unique<UpdaterService>(preferences.get());
        auto root = std::make_unique<RootModel>(*console, preferences.get(), updater.get());
        // Signed in, as the account controller makes it once it has restored
        // a ready account: the window shows the console, not the welcome screen.
        root->setSignedOut(false);
        auto welcome = std::make_unique<WelcomeModel>();
        auto engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        prepareEngine(*engine);
        engine->setInitialProperties({{QStringLiteral("root"), QVariant::fromValue(root.get())},
                                      {QStringLiteral("welcome"), QVariant::fromValue(welcome.get())}});
        engine->load(QUrl(QStringLiteral("qrc:/qt/qml/VintrelRemote/RootView/ConsoleWindow.qml")));
        auto* window = engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        if (!window) throw std::runtime_error("the console window did not load");
        window->show();

        bool framed = false;
        bool fleetFramed = macs == 0;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            const double at = double(clock.nsecsElapsed()) / 1e9;
            if (!framed) {
                framed = true;
                firstFrame = at;
            }
            if (!fleetFramed && console->paired().macs().size() == macs) {
                fleetFramed = true;
                fleetFrame = at;
            }
        });
        console->start();

        const auto loaded = [&] { return everyHistoryIn(*console, macs); };
        // Turns the event loop and notes the longest time between two turns.
        qint64 lastTurn = clock.nsecsElapsed();
        qint64 longest = 0;
        qint64 lastTurnCpu = threadCpuNanoseconds();
        qint64 longestCpu = 0;
        const auto turn = [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const qint64 at = clock.nsecsElapsed();
            longest = std::max(longest, at - lastTurn);
            lastTurn = at;
            const qint64 cpu = threadCpuNanoseconds();
            longestCpu = std::max(longestCpu, cpu - lastTurnCpu);
            lastTurnCpu = cpu;
        };
        const qint64 bound = 600'000'000'000;
        while (!(framed && fleetFramed && loaded()) && clock.nsecsElapsed() < bound) turn();
        if (!(framed && fleetFramed && loaded())) throw std::runtime_error("the console did not finish starting");
        histories = double(clock.nsecsElapsed()) / 1e9;
        longestStall = double(longest) / 1e9;
        longestTurnCpu = double(longestCpu) / 1e9;
        if (settle > 0) {
            const qint64 until = clock.nsecsElapsed() + qint64(settle * 1e9);
            while (clock.nsecsElapsed() < until) turn();
            residentAfter = residentKilobytes();
        }

        engine.reset();
        root.reset();
        welcome.reset();
        console.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

SecretServiceStore& secretStore() {
    static SecretServiceStore store;
    return store;
}

void FirstFrame(benchmark::State& state) {
    const auto macs = static_cast<std::size_t>(state.range(0));
    FleetFolder folder(static_cast<int>(macs));
    const ConsoleStart cold(folder.path, secretStore(), macs);
    double fleetFrame = 0, histories = 0, stall = 0, turnCpu = 0;
    for (auto _ : state) {
        const ConsoleStart start(folder.path, secretStore(), macs);
        state.SetIterationTime(start.firstFrame);
        fleetFrame = std::max(fleetFrame, start.fleetFrame);
        histories = std::max(histories, start.histories);
        stall = std::max(stall, start.longestStall);
        turnCpu = std::max(turnCpu, start.longestTurnCpu);
    }
    state.counters["cold_first_frame_ms"] = cold.firstFrame * 1000;
    if (macs > 0) {
        // The worst of the iterations.
        state.counters["fleet_frame_ms"] = fleetFrame * 1000;
        state.counters["histories_loaded_ms"] = histories * 1000;
        state.counters["longest_stall_ms"] = stall * 1000;
        state.counters["longest_turn_cpu_ms"] = turnCpu * 1000;
    }
}

void ResidentMemory(benchmark::State& state) {
    const auto macs = static_cast<std::size_t>(state.range(0));
    FleetFolder folder(static_cast<int>(macs));
    for (auto _ : state) {
        const long before = residentKilobytes();
        const ConsoleStart start(folder.path, secretStore(), macs, 1.0);
        state.counters["resident_MB"] = double(start.residentAfter) / 1024;
        state.counters["window_added_MB"] = double(start.residentAfter - before) / 1024;
    }
}

// Three rows of four cards, as the overview's list makes them.
constexpr const char* cardRowsQml = R"(
import QtQuick
import VintrelRemote.OverviewView
Column {
    id: grid
    required property QtObject fleet
    required property var rows
    spacing: 16
    Repeater {
        model: grid.rows
        CardRow {
            required property var modelData
            width: 1264
            console: grid.fleet
            macIDs: modelData
            columns: 4
            cellWidth: 304
        }
    }
}
)";

void CardsFrame(benchmark::State& state) {
    constexpr std::size_t macs = 12;
    FleetFolder folder(static_cast<int>(macs));
    auto preferences = std::make_unique<Preferences>();
    auto notifier = std::make_unique<Notifier>();
    auto console = std::make_unique<ConsoleModel>(ConsoleEnvironment::desktop(folder.path, secretStore(), *preferences, *notifier));
    console->start();
    QElapsedTimer clock;
    clock.start();
    // Every history in first, so that no loading shares the measured frames.
    while (!everyHistoryIn(*console, macs) && clock.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!everyHistoryIn(*console, macs)) throw std::runtime_error("the console did not finish starting");
    QVariantList rows;
    const auto sessions = console->orderedSessions();
    for (std::size_t row = 0; row < sessions.size() / 4; ++row) {
        QStringList ids;
        for (std::size_t i = row * 4; i < row * 4 + 4; ++i) ids.append(QString::fromStdString(base64::encode(sessions[i]->id())));
        rows.append(ids);
    }
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    prepareEngine(engine);
    QQmlComponent component(&engine);
    component.setData(cardRowsQml, QUrl());
    QQuickWindow window;
    window.resize(1320, 900);
    window.show();
    bool swapped = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { swapped = true; });
    // Waits without spinning: the processor time is the frame's alone.
    const auto drawn = [&] {
        swapped = false;
        window.contentItem()->update();
        while (!swapped) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    };
    QVariantMap properties;
    properties.insert(QStringLiteral("fleet"), QVariant::fromValue(static_cast<QObject*>(console.get())));
    properties.insert(QStringLiteral("rows"), rows);
    // Made, drawn and taken away again; the first time, untimed, also loads the types.
    const auto show = [&] {
        const qint64 start = threadCpuNanoseconds();
        std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        if (!item) throw std::runtime_error(component.errorString().toStdString());
        item->setParentItem(window.contentItem());
        drawn();
        const qint64 spent = threadCpuNanoseconds() - start;
        object.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drawn();
        return double(spent) / 1e9;
    };
    drawn();
    show();
    for (auto _ : state) state.SetIterationTime(show());
}

}  // namespace

// In a fresh process the resident figure is not swollen by earlier runs.
BENCHMARK(ResidentMemory)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CardsFrame)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FirstFrame)->Arg(0)->Arg(1000)->Arg(2000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return vintrel::bench::runWindowBenchmarks(VINTREL_PRIVATE_SESSION, argc, argv); }
