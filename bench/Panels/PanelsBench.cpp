// What the processes panel costs with a busy Mac: 3,000 processes arriving
// every 5 s, each list sorted otherwise than the last, and the live vitals
// every second, drawn offscreen by the software renderer at 1100 × 800, over
// 20 s of real time. The table shows the top 200.
//
//   busy_percent   main-thread CPU time over real time, in percent of one core
//   frame_p99_ms   99th percentile of the frame times: from a frame's sync to
//                  its swap, and for the frame that shows a new process list,
//                  from the moment the list arrived
//   update_max_ms  the longest a new process list held the main thread while
//                  it was published (what the panel does at once)
//   list_max_ms    the longest from a new list's arrival to the swap of the
//                  frame that shows it: the publishing, the work it leaves for
//                  the next frame (layout, text) and that frame's drawing
//   list_busy_max_ms  the main thread's CPU time over that same span
//   open_ms        the same span for the first list, when the panel makes
//                  its 200 rows
//   frames         frames drawn
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTimer>

#include "DemoFleet.h"
#include "DemoSeam.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/QmlModules.h"
#include "VintrelRemote/Views/RootView/RootModel.h"
#include "VintrelRemote/Views/Theme/EngineSetup.h"
#include "VintrelRemote/Views/Theme/Theme.h"
#include "Platform/EventLoop/MainEventLoop.h"

namespace {

using namespace vintrel;

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

const char* const panelsScreen = R"(
import QtQuick
import VintrelRemote.PanelsView
PanelsTab {}
)";

// A process list of `count` entries whose CPU figures move with `round`, so
// that each list sorts differently from the last.
ProcessSnapshot processList(int count, int round) {
    std::vector<ProcessEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ProcessEntry entry;
        entry.pid = 100 + i;
        entry.ppid = i == 0 ? 1 : 100 + i / 10;
        entry.user = i % 3 == 0 ? "root" : "dana";
        entry.executable = "/Applications/Tool " + std::to_string(i % 97) + ".app/Contents/MacOS/worker" + std::to_string(i);
        entry.cpuPercent = static_cast<double>((i * 37 + round * 101) % 1000) / 10.0;
        entry.residentKB = 1024 * ((i * 13 + round) % 4000);
        entry.elapsed = "01:02:03";
        entries.push_back(std::move(entry));
    }
    return ProcessSnapshot(std::move(entries));
}

void turnFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

void ProcessesPanel(benchmark::State& state) {
    Theme::shared()->setReduceMotion(false);
    DemoFleet fleet;
    RootModel* root = fleet.make(2, false);
    fleet.showPanels(root, 1);
    // Chosen before the tab is made: the tab's own choice would reach the
    // console only once the tab has found it.
    root->setVesk(QStringLiteral("Processes"));
    ConsoleModel& console = *root->console();
    MacSession& session = console.session(console.paired().macs()[1]);
    const QString macID = QString::fromStdString(base64::encode(session.id()));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    prepareEngine(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData(QByteArray(panelsScreen), QUrl(QStringLiteral("qrc:/bench/Panels.qml")));
    auto* screen = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{QStringLiteral("root"), QVariant::fromValue(static_cast<QObject*>(root))}, {QStringLiteral("macID"), macID}}));
    if (!screen) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        state.SkipWithError("the panels tab did not load");
        return;
    }
    if (!screen->findChild<QObject*>(QStringLiteral("processesModel"))) {
        state.SkipWithError("the processes panel is not shown");
        return;
    }
    view.setContent(QUrl(), &component, screen);
    view.resize(1100, 800);
    view.show();

    std::vector<double> frames;
    QElapsedTimer frame;
    QElapsedTimer arrival;  // running while a new list waits for its frame
    double arrivalCpu = 0;
    double longestList = 0;
    double longestListBusy = 0;
    double open = 0;
    bool opened = false;
    QObject::connect(&view, &QQuickWindow::beforeSynchronizing, &view, [&frame] { frame.start(); }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const QElapsedTimer& from = arrival.isValid() ? arrival : frame;
        if (from.isValid()) frames.push_back(static_cast<double>(from.nsecsElapsed()) / 1e6);
        if (arrival.isValid()) {
            const double took = static_cast<double>(arrival.nsecsElapsed()) / 1e6;
            if (!opened) {
                open = took;
                opened = true;
            } else {
                longestList = std::max(longestList, took);
                longestListBusy = std::max(longestListBusy, (threadSeconds() - arrivalCpu) * 1000);
            }
        }
        arrival.invalidate();
    });
    int second = 0;
    double longestUpdate = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++second;
        MacVitals vitals = *session.vitals();
        vitals.takenAt = vitals.takenAt.adding(1);
        vitals.cpu->total = 0.5 + 0.4 * static_cast<double>(second % 5) / 5;
        DemoSeam::publishVitals(session, vitals);
        if (second % 5 != 0) return;
        auto list = MacSession::ProcessesLoad::loaded(processList(3000, second), vitals.takenAt);
        arrival.start();
        arrivalCpu = threadSeconds();
        DemoSeam::publishProcesses(session, std::move(list));
        longestUpdate = std::max(longestUpdate, static_cast<double>(arrival.nsecsElapsed()) / 1e6);
    });
    turnFor(std::chrono::milliseconds(500));  // settle: the empty panel, first frames
    arrival.start();
    DemoSeam::publishProcesses(session, MacSession::ProcessesLoad::loaded(processList(3000, 0), console.clock().now()));
    turnFor(std::chrono::milliseconds(500));  // the first list's rows, layouts, frames
    frames.clear();

    double busy = 0;
    double wall = 0;
    for (auto _ : state) {
        ticker.start(1000);
        const double cpuBefore = threadSeconds();
        QElapsedTimer clock;
        clock.start();
        turnFor(std::chrono::seconds(20));
        wall += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        busy += threadSeconds() - cpuBefore;
        ticker.stop();
    }
    std::sort(frames.begin(), frames.end());
    const double p99 = frames.empty() ? 0 : frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["busy_percent"] = 100 * busy / wall;
    state.counters["frame_p99_ms"] = p99;
    state.counters["update_max_ms"] = longestUpdate;
    state.counters["list_max_ms"] = longestList;
    state.counters["list_busy_max_ms"] = longestListBusy;
    state.counters["open_ms"] = open;
    state.counters["frames"] = static_cast<double>(frames.size());
}

}  // namespace

BENCHMARK(ProcessesPanel)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    benchmark::Initialize(&argc, argv);
    vintrel::installMainEventLoop();
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
