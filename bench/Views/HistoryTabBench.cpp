// The history tab of a Mac with thirty days of history, on screen and
// focused, while a reading arrives every second: each iteration is one
// reading (a live sample and new vitals) followed by the frame that shows
// it. Offscreen with the software renderer, as the pictures are drawn.
//
//   HistoryTab/<range>   iteration time: main-thread CPU time per reading
//                        counters: busy_share (that time over the second
//                        between readings) and p99_frame_ms (99th percentile
//                        of reading-to-frame time)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "DemoFleet.h"
#include "VintrelRemote/Views/QmlModules.h"
#include "VintrelRemote/Views/RootView/RootModel.h"
#include "VintrelRemote/Views/Theme/EngineSetup.h"
#include "VintrelRemote/Views/Theme/Theme.h"
#include "Platform/EventLoop/MainEventLoop.h"

namespace {

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const char* const ranges[] = {"Live", "24H", "1M"};

void HistoryTab(benchmark::State& state) {
    vintrel::Theme::shared()->setReduceMotion(true);
    // The fleet outlives the window that shows it.
    vintrel::DemoFleet fleet;
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    vintrel::prepareEngine(*view.engine());
    view.engine()->rootContext()->setContextProperty(QStringLiteral("demo"), &fleet);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{QStringLiteral("look"), QStringLiteral("history")}});
    view.setSource(QUrl::fromLocalFile(QStringLiteral(VINTREL_SHOTS_DIR "/MacShot.qml")));
    if (view.status() != QQuickView::Ready) throw std::runtime_error("the history tab did not load");
    view.resize(1240, 1700);
    view.show();
    auto* root = view.rootObject()->property("demoRoot").value<vintrel::RootModel*>();
    fleet.chooseHistoryRange(QString::fromLatin1(ranges[state.range(0)]));

    bool framed = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { framed = true; });
    auto settle = [&] {
        framed = false;
        QElapsedTimer bound;
        bound.start();
        while (!framed && bound.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    std::vector<double> frames;
    double busy = 0;
    for (auto _ : state) {
        const double cpu = threadSeconds();
        QElapsedTimer wall;
        wall.start();
        fleet.nextReading(root, 2);
        view.update();
        settle();
        frames.push_back(static_cast<double>(wall.nsecsElapsed()) * 1e-6);
        const double spent = threadSeconds() - cpu;
        busy += spent;
        state.SetIterationTime(spent);
    }
    std::sort(frames.begin(), frames.end());
    const auto p99 = frames[std::min(frames.size() - 1, static_cast<std::size_t>(0.99 * static_cast<double>(frames.size())))];
    state.counters["busy_share"] = busy / static_cast<double>(frames.size());  // of the second between readings
    state.counters["p99_frame_ms"] = p99;
}

}  // namespace

BENCHMARK(HistoryTab)->DenseRange(0, 2)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    vintrel::installMainEventLoop();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
