#include "WindowBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QQuickWindow>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/EventLoop/MainEventLoop.h"
#include "VintrelRemote/Views/Theme/SceneGraphBackend.h"

namespace vintrel::bench {

namespace {

// Runs this program again as the last of `wrappers`' arguments.
int runInside(const std::vector<const char*>& wrappers, int argc, char** argv) {
    std::vector<char*> arguments;
    for (const char* wrapper : wrappers) arguments.push_back(const_cast<char*>(wrapper));
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    arguments.push_back(self.data());
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::execv(arguments.front(), arguments.data());
    return 127;
}

}  // namespace

int runWindowBenchmarks(const WindowBenchSetup& setup, int argc, char** argv) {
    if (const char* inside = std::getenv("VINTREL_IN_PRIVATE_SESSION"); !inside || std::string(inside) != "1") {
        if (setup.xServer && qEnvironmentVariableIsEmpty("DISPLAY")) return runInside({setup.xServer, setup.session}, argc, argv);
        return runInside({setup.session}, argc, argv);
    }
    if (setup.xServer) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    // A line per Mac that cannot be reached would drown the table.
    QLoggingCategory::setFilterRules(QStringLiteral("com.vintrel.remote.connections=false"));
    benchmark::Initialize(&argc, argv);
    vintrel::installMainEventLoop();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vintrel"));
    QApplication::setApplicationName(QStringLiteral("Vintrel Remote"));
    // As the program chooses on a desktop.
    if (setup.xServer) vintrel::chooseSceneGraphBackend();
    if (setup.prepare) setup.prepare();
    benchmark::RunSpecifiedBenchmarks();
    if (setup.finish) setup.finish();
    benchmark::Shutdown();
    return 0;
}

}  // namespace vintrel::bench
