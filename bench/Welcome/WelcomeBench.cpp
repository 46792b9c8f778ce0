// What the signed-out welcome screen costs while it animates: the share of
// one core the process uses to draw it, in the software renderer, at
// 1240 × 760, over a second of real time; and what it costs while its window
// is minimised (it should draw nothing then).
//
//   core_percent  process CPU time over real time, in percent of one core
//   frames        frames the window drew in that second
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include "VintrelRemote/Views/Theme/EngineSetup.h"
#include "VintrelRemote/Views/Theme/Theme.h"
#include "Platform/EventLoop/MainEventLoop.h"

Q_IMPORT_QML_PLUGIN(VintrelRemote_ThemePlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_WelcomeViewPlugin)

namespace {

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

const char* const welcomeScreen = R"(
import QtQuick
import VintrelRemote.WelcomeView
WelcomeView { model: WelcomeModel {} }
)";

// Runs the event loop for `span`, sleeping while it has nothing to do, as
// the app's own loop does.
void turnFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// range(0): 1 to show the window normally, 0 to minimise it.
void WelcomeScreen(benchmark::State& state) {
    vintrel::Theme::shared()->setReduceMotion(false);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    vintrel::prepareEngine(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData(QByteArray(welcomeScreen), QUrl(QStringLiteral("qrc:/bench/Welcome.qml")));
    auto* screen = qobject_cast<QQuickItem*>(component.create());
    if (!screen) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        state.SkipWithError("the welcome screen did not load");
        return;
    }
    view.setContent(QUrl(), &component, screen);
    view.resize(1240, 760);
    if (state.range(0) == 1) view.show();
    else view.showMinimized();
    int frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    turnFor(std::chrono::milliseconds(500));  // settle: images, layouts, first frames

    double cpu = 0;
    double wall = 0;
    int counted = 0;
    for (auto _ : state) {
        frames = 0;
        const double cpuBefore = processSeconds();
        QElapsedTimer clock;
        clock.start();
        turnFor(std::chrono::seconds(1));
        wall += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        cpu += processSeconds() - cpuBefore;
        counted += frames;
    }
    state.counters["core_percent"] = 100 * cpu / wall;
    state.counters["frames"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(WelcomeScreen)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    benchmark::Initialize(&argc, argv);
    vintrel::installMainEventLoop();
    QGuiApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
