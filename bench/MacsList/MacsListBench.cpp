// The Macs list over 1,000 online Macs, each publishing a new reading every
// second (spread over the second in ten batches, as independent sessions
// do), at 1240 × 800, sorted by CPU so that every batch can reorder the list:
// headless in the software renderer, or on the display QT_QPA_PLATFORM names
// with the renderer the program would choose there:
//
//   tests/support/on-x-server.sh MacsListBench
//
//   main_busy_percent  the main thread's CPU time over real time, in percent
//                      of one core (target: under 50)
//   p99_frame_ms       99th percentile, over every batch, of the main
//                      thread's CPU time from publishing the batch to the
//                      first frame drawn after it: the work of that frame,
//                      without the wait for the render loop's next tick or
//                      for a core on a busy machine (target: under 16)
//   p99_latency_ms     the same span in real time
//   p99_publish_ms     of that work, what publishing the batch itself took
//                      (the sessions' signals and every other listener)
//   frames             frames drawn per second
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "DemoSeam.h"
#include "VintrelLive/VirtualClock.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/MacsView/MacsListModel.h"
#include "VintrelRemote/Views/QmlModules.h"
#include "VintrelRemote/Views/RootView/RootModel.h"
#include "VintrelRemote/Views/Theme/EngineSetup.h"
#include "VintrelRemote/Views/Theme/SceneGraphBackend.h"
#include "VintrelRemote/Views/Theme/Theme.h"
#include "Platform/EventLoop/MainEventLoop.h"

namespace {

using namespace vintrel;

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

const char* const page = R"(
import QtQuick
import VintrelRemote.MacsView
MacsListView { root: benchRoot }
)";

MacVitals reading(int mac, int round, Date at) {
    const double cpu = 0.5 + 0.45 * std::sin(0.7 * round + 1.3 * mac);
    MacVitals vitals = MacVitals::empty(at);
    vitals.cpu = CPUUsage{.total = cpu, .user = cpu * 0.7, .system = cpu * 0.3, .perCore = {}};
    vitals.memory = GaugeReading(0.4 + 0.3 * std::sin(0.3 * round + mac), "", false);
    VolumeCapacity disk;
    disk.name = "Macintosh HD";
    disk.path = "/";
    disk.isRoot = true;
    disk.totalBytes = 500'000'000'000;
    disk.strictlyFreeBytes = 200'000'000'000;
    vitals.disk = disk;
    vitals.network = NetworkThroughput{
        .interfaces = {InterfaceThroughput{.name = "en0", .inBytesPerSecond = 1000.0 * (mac + round % 7),
                                           .outBytesPerSecond = 500.0 * mac}},
        .intervalSeconds = 1};
    return vitals;
}

void MacsList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    VirtualClock clock{Date{800271600}};
    ConsoleLog log;
    ConsoleEnvironment environment;
    environment.folder = folder.path().toStdString();
    environment.clock = &clock;
    environment.log = &log;
    ConsoleModel model(std::move(environment));
    ConsoleSyncSnapshot snapshot = model.syncSnapshot();
    for (int index = 0; index < count; ++index) {
        PairedMac mac;
        mac.identity.signingKey = Bytes(32, 0);
        mac.identity.signingKey[0] = static_cast<std::uint8_t>(index & 0xff);
        mac.identity.signingKey[1] = static_cast<std::uint8_t>(index >> 8);
        mac.identity.name = "Mac " + std::to_string(index + 1);
        mac.serviceName = mac.identity.name;
        mac.pairedAt = Date{800000000};
        snapshot.macs.push_back(mac);
    }
    model.applySynced(snapshot);
    const std::vector<MacSession*> sessions = model.orderedSessions();
    for (std::size_t index = 0; index < sessions.size(); ++index) {
        DemoSeam::publishVitals(*sessions[index], reading(static_cast<int>(index), 0, clock.now()));
        DemoSeam::publishStatus(*sessions[index], SessionStatus::online());
    }
    model.setMacsFilter("");
    RootModel root(model, nullptr);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    prepareEngine(*view.engine());
    view.rootContext()->setContextProperty(QStringLiteral("benchRoot"), &root);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData(QByteArray(page), QUrl(QStringLiteral("qrc:/bench/MacsList.qml")));
    auto* screen = qobject_cast<QQuickItem*>(component.create());
    if (!screen) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        state.SkipWithError("the Macs list did not load");
        return;
    }
    view.setContent(QUrl(), &component, screen);
    view.resize(1240, 800);
    view.show();
    // The busiest first: every batch can move rows.
    auto* list = screen->findChild<MacsListModel*>();
    if (!list) {
        state.SkipWithError("the Macs list has no model");
        return;
    }
    list->clickHeader(QStringLiteral("cpu"));

    std::vector<double> latencies;
    std::vector<double> costs;
    std::vector<double> publishing;
    QElapsedTimer sincePublish;
    double publishedAt = 0;
    bool waiting = false;
    int frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] {
        ++frames;
        if (waiting) {
            latencies.push_back(static_cast<double>(sincePublish.nsecsElapsed()) / 1e6);
            costs.push_back((threadSeconds() - publishedAt) * 1e3);
            waiting = false;
        }
    });
    int round = 0;
    int batch = 0;
    constexpr int batches = 10;
    QTimer publisher;
    publisher.setInterval(1000 / batches);
    QObject::connect(&publisher, &QTimer::timeout, [&] {
        publishedAt = threadSeconds();
        const std::size_t per = sessions.size() / batches;
        for (std::size_t index = batch * per; index < (batch + 1) * per && index < sessions.size(); ++index) {
            DemoSeam::publishVitals(*sessions[index], reading(static_cast<int>(index), round, clock.now()));
        }
        publishing.push_back((threadSeconds() - publishedAt) * 1e3);
        if (++batch == batches) {
            batch = 0;
            ++round;
        }
        sincePublish.start();
        waiting = true;
    });
    {
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
    }
    publisher.start();

    double busy = 0;
    double wall = 0;
    int counted = 0;
    latencies.clear();
    costs.clear();
    publishing.clear();
    for (auto _ : state) {
        frames = 0;
        const double before = threadSeconds();
        QElapsedTimer elapsed;
        elapsed.start();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        wall += static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
        busy += threadSeconds() - before;
        counted += frames;
    }
    publisher.stop();
    auto p99 = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[std::min(values.size() - 1, values.size() * 99 / 100)];
    };
    state.counters["main_busy_percent"] = 100 * busy / wall;
    state.counters["p99_frame_ms"] = p99(costs);
    state.counters["p99_latency_ms"] = p99(latencies);
    state.counters["p99_publish_ms"] = p99(publishing);
    state.counters["frames"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(MacsList)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Headless in software unless a platform is named; on a display (such as
    // QT_QPA_PLATFORM=xcb on an X server) the program's own choice of renderer.
    const bool headless = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    benchmark::Initialize(&argc, argv);
    vintrel::installMainEventLoop();
    QApplication app(argc, argv);
    if (!headless) vintrel::chooseSceneGraphBackend();
    vintrel::Theme::shared()->setReduceMotion(true);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
