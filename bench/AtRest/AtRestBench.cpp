// What the console costs with nothing to do, drawn on a real X server as on
// a desktop (Qt's X11 platform; Mesa draws OpenGL in software where there is
// no GPU): one console with 8 Macs publishing their readings every second
// (test agents in a child process, over loopback, each Mac's processor load
// wandering so that its figures move), its window 1240 × 800 and active,
// each page and sheet shown in turn and left alone:
//
//   AtRest/<scene>/motion    the desktop's animations on
//   AtRest/<scene>/reduced   the desktop's reduced motion on, as its settings
//                            portal publishes it (org.freedesktop.portal.Settings,
//                            served here on the private session bus)
//
// Counters:
//   cpu_percent          the process's CPU time (every thread: the window's,
//                        the renderer's, Mesa's) over real time, in percent
//                        of one core
//   main_thread_percent  the main thread's share alone
//   frames_per_second    frames the window drew
//   window_active        whether the window was the active one throughout
//
// The sheets are shown over the Macs list. Each scene first settles (pages
// load, fades end) for VINTREL_BENCH_SETTLE seconds (default 5), then is
// measured for VINTREL_BENCH_SECONDS (default 60).
//
//   AtRestBench                                  on an X server of its own
//   VINTREL_BENCH_SECONDS=10 AtRestBench --benchmark_filter='dashboard|overview'
//   QSG_RHI_BACKEND=opengl AtRestBench           OpenGL, whatever draws it
//   QT_QUICK_BACKEND=software AtRestBench        Qt Quick's software renderer
#include <benchmark/benchmark.h>

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <ctime>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../Support/ChildAgents.h"
#include "../Support/WindowBenchMain.h"
#include "Platform/Secrets/SecretServiceStore.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/QmlModules.h"
#include "VintrelRemote/Views/RootView/RootModel.h"
#include "VintrelRemote/Views/Theme/EngineSetup.h"
#include "VintrelRemote/Views/Theme/Theme.h"
#include "VintrelRemote/Views/WelcomeView/WelcomeModel.h"
#include "agent/EventLoopWait.h"
#include "portal/TestSettingsPortal.h"

namespace {

using namespace vintrel;

constexpr int macCount = 8;

double environmentNumber(const char* name, double fallback) {
    const char* value = std::getenv(name);
    return value ? std::atof(value) : fallback;
}

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The desktop's settings portal on the session bus, over a connection of its
// own; the console reads it as it reads a desktop's.
std::unique_ptr<testing::TestSettingsPortal> portal;

void servePortal() {
    portal = std::make_unique<testing::TestSettingsPortal>();
    portal->values["org.gnome.desktop.interface/enable-animations"] = true;
    if (!portal->serve(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("bench-portal")))) {
        portal.reset();
    }
}

// The console, its window and its Macs, for the whole run.
struct RestingConsole {
    bench::ServedAgents agents{macCount, true};
    std::unique_ptr<bench::PairedFolder> folder;
    SecretServiceStore secrets;
    std::unique_ptr<ConsoleModel> console;
    std::unique_ptr<RootModel> root;
    WelcomeModel welcome;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    std::string problem;

    RestingConsole() {
        if (agents.peers.size() != macCount) {
            problem = "the agents did not start";
            return;
        }
        folder = std::make_unique<bench::PairedFolder>(agents.peers);
        ConsoleEnvironment environment;
        environment.folder = folder->path;
        environment.secrets = &secrets;
        environment.connector.local = bench::loopbackOpener();
        environment.refreshInterval = [] { return 1.0; };
        console = std::make_unique<ConsoleModel>(std::move(environment));
        root = std::make_unique<RootModel>(*console, nullptr);
        root->setSignedOut(false);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        prepareEngine(*engine);
        engine->setInitialProperties({{QStringLiteral("root"), QVariant::fromValue(root.get())},
                                      {QStringLiteral("welcome"), QVariant::fromValue(&welcome)}});
        engine->load(QUrl(QStringLiteral("qrc:/qt/qml/VintrelRemote/RootView/ConsoleWindow.qml")));
        window = engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        if (!window) {
            problem = "the console window did not load";
            return;
        }
        window->resize(1240, 800);
        window->show();
        window->requestActivate();
        console->start();
        if (!testing::processUntil([&] { return online() == macCount; }, 60'000)) {
            problem = console->startupError() ? "the console could not load its key" : "the Macs did not all come online";
        }
    }

    ~RestingConsole() {
        engine.reset();
        root.reset();
        console.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int online() const {
        int count = 0;
        for (const MacSession* session : console->orderedSessions()) count += session->status().isOnline();
        return count;
    }

    QString firstMac() const { return QString::fromStdString(base64::encode(console->orderedSessions().front()->id())); }

    void openMac(const char* tab) {
        root->openMac(firstMac());
        root->setDetailTab(QLatin1String(tab));
    }
};

std::unique_ptr<RestingConsole> resting;

struct Scene {
    const char* name;
    std::function<void(RestingConsole&)> show;
    std::function<void(RestingConsole&)> leave = [](RestingConsole&) {};
};

std::function<void(RestingConsole&)> page(const char* route) {
    return [route](RestingConsole& c) { c.root->go(QLatin1String(route)); };
}

std::function<void(RestingConsole&)> macTab(const char* tab) {
    return [tab](RestingConsole& c) { c.openMac(tab); };
}

// A sheet over the Macs list, opened by `open` and closed by its name.
Scene sheet(const char* name, const char* dismissed, std::function<void(RestingConsole&)> open) {
    return Scene{name,
                 [open](RestingConsole& c) {
                     c.root->go(QStringLiteral("macs"));
                     open(c);
                 },
                 [dismissed](RestingConsole& c) { c.root->dismiss(QLatin1String(dismissed)); }};
}

const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all{
        {"overview", page("overview")},
        {"dashboard", macTab("Dashboard")},
        {"processes",
         [](RestingConsole& c) {
             c.openMac("Vesks");
             c.root->setVesk(QStringLiteral("Processes"));
         }},
        {"history", macTab("History")},
        {"device", macTab("Device")},
        {"management", macTab("Management")},
        {"macs", page("macs")},
        {"alerts", page("alerts")},
        {"activity", page("activity")},
        {"logs", page("logs")},
        {"settings", page("settings")},
        {"account", page("account")},
        {"welcome", [](RestingConsole& c) { c.root->setSignedOut(true); },
         [](RestingConsole& c) { c.root->setSignedOut(false); }},
        sheet("sheet-palette", "palette", [](RestingConsole& c) { c.root->setShowingPalette(true); }),
        sheet("sheet-addMac", "addMac", [](RestingConsole& c) { c.root->setShowingAddMac(true); }),
        sheet("sheet-reportIssue", "reportIssue", [](RestingConsole& c) { c.root->setShowingReportIssue(true); }),
        sheet("sheet-newGroup", "group",
              [](RestingConsole& c) { c.root->runMacMenu(c.firstMac(), QStringLiteral("newGroup"), QString()); }),
        sheet("sheet-ssh", "ssh", [](RestingConsole& c) { c.root->runMacMenu(c.firstMac(), QStringLiteral("ssh"), QString()); }),
        sheet("sheet-tunnels", "tunnels",
              [](RestingConsole& c) { c.root->runMacMenu(c.firstMac(), QStringLiteral("tunnels"), QString()); }),
    };
    return all;
}

// Turns the desktop's animations on or off through the portal and waits
// until the console has followed.
bool useMotion(bool motion) {
    portal->change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), motion);
    return testing::processUntil([motion] { return Theme::shared()->reduceMotion() != motion; }, 10'000);
}

void AtRest(benchmark::State& state, const Scene& scene, bool motion) {
    if (!portal) {
        state.SkipWithError("the settings portal could not take its name on the session bus");
        return;
    }
    if (!resting) resting = std::make_unique<RestingConsole>();
    RestingConsole& c = *resting;
    if (!c.problem.empty()) {
        state.SkipWithError(c.problem.c_str());
        return;
    }
    if (!useMotion(motion)) {
        state.SkipWithError("the console did not follow the portal's animation setting");
        return;
    }
    const double seconds = environmentNumber("VINTREL_BENCH_SECONDS", 60);
    for (auto _ : state) {
        scene.show(c);
        bench::turnFor(environmentNumber("VINTREL_BENCH_SETTLE", 5));

        int frames = 0;
        bool activeThroughout = c.window->isActive();
        QObject::connect(c.window, &QQuickWindow::frameSwapped, c.window, [&frames] { ++frames; });
        QObject::connect(c.window, &QWindow::activeChanged, c.window, [&] { activeThroughout = false; });
        const double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double threadBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        QElapsedTimer clock;
        clock.start();
        bench::turnFor(seconds);
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        const double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore;
        QObject::disconnect(c.window, &QQuickWindow::frameSwapped, c.window, nullptr);
        QObject::disconnect(c.window, &QWindow::activeChanged, c.window, nullptr);

        state.counters["cpu_percent"] = 100 * process / wall;
        state.counters["main_thread_percent"] = 100 * thread / wall;
        state.counters["frames_per_second"] = frames / wall;
        state.counters["window_active"] = activeThroughout;
        state.counters["macs_online"] = c.online();
        state.SetIterationTime(wall);
        scene.leave(c);
        bench::turnFor(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto child = vintrel::bench::serveAgentsIfAsked(argc, argv)) return *child;
    for (const bool motion : {true, false}) {
        for (const Scene& scene : scenes()) {
            const std::string name = std::string("AtRest/") + scene.name + (motion ? "/motion" : "/reduced");
            benchmark::RegisterBenchmark(name.c_str(), [&scene, motion](benchmark::State& state) { AtRest(state, scene, motion); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
        }
    }
    return vintrel::bench::runWindowBenchmarks({.session = VINTREL_PRIVATE_SESSION,
                                                .xServer = VINTREL_X_SERVER,
                                                .prepare = servePortal,
                                                .finish =
                                                    [] {
                                                        resting.reset();
                                                        portal.reset();
                                                    }},
                                               argc, argv);
}
