// The overview page over 1,000 Macs that publish their readings every second
// (test agents in a child process, over loopback), in the console window
// drawn offscreen by the software renderer:
//
//   Overview/0   the backdrop and the health rings still (motion reduced)
//   Overview/1   both moving (motion on, the window active)
//   Overview/2   another page shown: what the fleet costs without the overview
//   Overview/3   the overview still, while a tunnel to one Mac, opened by the
//                console's tunnel manager, carries iperf3 at full speed from
//                the Mac to a local client (one stream)
//   Overview/4   the same with the stream going the other way, from the local
//                client to the Mac
//
// Counters: the main thread's busy share (its CPU time over the wall time, in
// percent of one core), the 99th percentile and the longest frame time (from
// the start of a frame's animation step to its buffer swap), frames per
// second, the Macs online and whether the backdrop was animating; with the
// tunnel, iperf3's received rate over the whole transfer (which spans the
// measured time).
//
//   VINTREL_BENCH_SECONDS=20 VINTREL_BENCH_MACS=1000 OverviewBench
//   VINTREL_BENCH_SECONDS=10 OverviewBench --benchmark_filter='Overview/[03]'
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../Support/ChildAgents.h"
#include "../Support/Iperf.h"
#include "../Support/WindowBenchMain.h"
#include "Platform/Secrets/SecretServiceStore.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/App/Sessions/TunnelManager.h"
#include "VintrelRemote/Views/OverviewView/OverviewModel.h"
#include "VintrelRemote/Views/QmlModules.h"
#include "VintrelRemote/Views/RootView/RootModel.h"
#include "VintrelRemote/Views/Theme/EngineSetup.h"
#include "VintrelRemote/Views/Theme/Theme.h"
#include "VintrelRemote/Views/WelcomeView/WelcomeModel.h"
#include "agent/EventLoopWait.h"

namespace {

using namespace vintrel;

double mainThreadSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double environmentNumber(const char* name, double fallback) {
    const char* value = std::getenv(name);
    return value ? std::atof(value) : fallback;
}

// The agents live for the whole run: starting 1,000 takes a while.
const std::vector<bench::AgentPeer>& agents(int count) {
    static bench::ServedAgents served(count);
    return served.peers;
}

// An item of the window by its object name, through the visual tree (a
// Loader's page is not a QObject child of the window).
QQuickItem* itemNamed(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = itemNamed(child, name)) return found;
    }
    return nullptr;
}

// iperf3 from a Mac's target through a console tunnel to a local client,
// running in the background while the window is measured.
struct TunnelTransfer {
    std::uint16_t serverPort = 0;
    std::unique_ptr<QProcess> server;
    QProcess client;
    std::string problem;

    // Opens the tunnel the way the Tunnels sheet does and starts the client,
    // sending for a little longer than the measurement lasts.
    TunnelTransfer(ConsoleModel& console, double seconds, bool download) {
        server = bench::startIperfServer(serverPort);
        if (!server) {
            problem = "iperf3 did not start (scripts/setup installs it)";
            return;
        }
        std::int64_t localPort = 0;
        try {
            MacSession* mac = console.orderedSessions().front();
            localPort = testing::wait(console.tunnels().open(mac, serverPort), 15000).localPort;
        } catch (const std::exception& error) {
            problem = std::string("the tunnel did not open: ") + error.what();
            return;
        }
        // The tunnel's probe connection counts as a test with the server,
        // which says it is busy until it has let go of it.
        const bool ran = bench::runIperfClient(client, static_cast<std::uint16_t>(localPort),
                                               static_cast<int>(seconds) + 3, 1, download, [] { bench::turnFor(1); });
        if (!ran || client.state() != QProcess::Running) problem = "iperf3 could not start a test through the tunnel";
    }

    // Waits for the client's end: its received rate in bytes per second.
    std::optional<double> finish() {
        if (!testing::processUntil([&] { return client.state() == QProcess::NotRunning; }, 30000)) return std::nullopt;
        bool busy = false;
        const std::optional<double> bits = bench::iperfReceivedRate(client, busy);
        return bits ? std::optional(*bits / 8) : std::nullopt;
    }

    ~TunnelTransfer() {
        for (QProcess* process : {&client, server.get()}) {
            if (process == nullptr) continue;
            process->terminate();
            process->waitForFinished(5000);
        }
    }
};

void Overview(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const int count = static_cast<int>(environmentNumber("VINTREL_BENCH_MACS", 1000));
    const double seconds = environmentNumber("VINTREL_BENCH_SECONDS", 20);
    const auto& peers = agents(count);
    if (peers.empty()) {
        state.SkipWithError("the agents did not start");
        return;
    }
    for (auto _ : state) {
        bench::PairedFolder folder(peers);
        SecretServiceStore secrets;
        ConsoleEnvironment environment;
        environment.folder = folder.path;
        environment.secrets = &secrets;
        environment.connector.local = bench::loopbackOpener();
        environment.refreshInterval = [] { return 1.0; };
        auto console = std::make_unique<ConsoleModel>(std::move(environment));
        auto root = std::make_unique<RootModel>(*console, nullptr);
        root->setSignedOut(false);
        Theme::shared()->setReduceMotion(mode != 1);
        WelcomeModel welcome;
        auto engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        prepareEngine(*engine);
        engine->setInitialProperties({{QStringLiteral("root"), QVariant::fromValue(root.get())},
                                      {QStringLiteral("welcome"), QVariant::fromValue(&welcome)}});
        engine->load(QUrl(QStringLiteral("qrc:/qt/qml/VintrelRemote/RootView/ConsoleWindow.qml")));
        auto* window = engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        if (!window) {
            state.SkipWithError("the console window did not load");
            return;
        }
        window->resize(1440, 900);
        window->show();

        if (mode == 2) root->go(QStringLiteral("alerts"));
        console->start();

        // Every Mac online (or a minute gone), then a few seconds to settle.
        const auto online = [&] {
            int n = 0;
            for (const MacSession* session : console->orderedSessions()) n += session->status().isOnline();
            return n;
        };
        QElapsedTimer waiting;
        waiting.start();
        while (online() < count && waiting.elapsed() < 60'000) bench::turnFor(0.5);
        if (console->startupError()) {
            state.SkipWithError("the console could not load its key");
            return;
        }
        bench::turnFor(3);
        std::optional<TunnelTransfer> transfer;
        if (mode == 3 || mode == 4) {
            transfer.emplace(*console, seconds, mode == 3);
            if (!transfer->problem.empty()) {
                state.SkipWithError(transfer->problem.c_str());
                return;
            }
        }
        // The offscreen platform never makes a window active: the moving
        // decorations are told so themselves.
        if (mode == 1) {
            for (const char* name : {"overviewBackdrop", "healthRings"}) {
                if (QQuickItem* item = itemNamed(window->contentItem(), QLatin1String(name))) {
                    item->setProperty("windowActive", true);
                }
            }
        }

        std::vector<double> frames;
        QElapsedTimer clock;
        clock.start();
        qint64 frameStart = -1;
        QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] { frameStart = clock.nsecsElapsed(); });
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (frameStart >= 0) frames.push_back(static_cast<double>(clock.nsecsElapsed() - frameStart) / 1e6);
            frameStart = -1;
        });
        // How often the page's figures were rebuilt and published.
        int rebuilds = 0;
        if (QQuickItem* page = itemNamed(window->contentItem(), QStringLiteral("overviewPage"))) {
            if (auto* model = page->findChild<OverviewModel*>(QStringLiteral("overviewModel"))) {
                QObject::connect(model, &OverviewModel::pageChanged, window, [&rebuilds] { ++rebuilds; });
            }
        }
        const double cpuBefore = mainThreadSeconds();
        const qint64 wallBefore = clock.nsecsElapsed();
        bench::turnFor(seconds);
        const double wall = static_cast<double>(clock.nsecsElapsed() - wallBefore) / 1e9;
        const double cpu = mainThreadSeconds() - cpuBefore;

        if (transfer) {
            const std::optional<double> rate = transfer->finish();
            if (!rate) {
                state.SkipWithError("iperf3 did not finish through the tunnel");
                return;
            }
            state.counters["tunnel_GB_per_s"] = *rate / 1e9;
            transfer.reset();
        }

        std::sort(frames.begin(), frames.end());
        const auto percentile = [&](double p) {
            return frames.empty() ? 0.0 : frames[std::min(frames.size() - 1, static_cast<std::size_t>(p * frames.size()))];
        };
        const QQuickItem* backdrop = itemNamed(window->contentItem(), QStringLiteral("overviewBackdrop"));
        state.counters["main_thread_busy_percent"] = 100 * cpu / wall;
        state.counters["p99_frame_ms"] = percentile(0.99);
        state.counters["max_frame_ms"] = frames.empty() ? 0.0 : frames.back();
        state.counters["frames_per_second"] = static_cast<double>(frames.size()) / wall;
        state.counters["macs_online"] = online();
        state.counters["page_rebuilds_per_second"] = rebuilds / wall;
        state.counters["backdrop_animating"] = backdrop && backdrop->property("animating").toBool();
        state.SetIterationTime(wall);

        QObject::disconnect(window, nullptr, nullptr, nullptr);
        engine.reset();
        root.reset();
        console.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bench::turnFor(2);
    }
}

BENCHMARK(Overview)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (const auto child = vintrel::bench::serveAgentsIfAsked(argc, argv)) return *child;
    return vintrel::bench::runWindowBenchmarks(VINTREL_PRIVATE_SESSION, argc, argv);
}
