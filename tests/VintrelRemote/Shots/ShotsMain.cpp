// Renders every screen built so far in each colour theme, light and dark, to
// PNG files: VintrelRemoteShots <folder>. Motion is reduced, so each picture
// is the still frame and the same on every run.
#include <QApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>

#include <cstdio>

#include "DemoFleet.h"
#include "Platform/EventLoop/MainEventLoop.h"
#include "VintrelRemote/Views/Theme/EngineSetup.h"
#include "VintrelRemote/Views/Theme/Theme.h"
#include "VintrelRemote/Views/QmlModules.h"

namespace {

// One picture to take: which QML file to load, how large, and in which look. Rows differ mostly in
// look, so one file can serve many pictures.
struct Screen {
    // Starts the PNG's file name and is what the second argument is matched against. It must be
    // unique, since two rows with one name would write to the same path and the later picture
    // would replace the earlier.
    const char* name;
    // Relative to VINTREL_SHOTS_DIR.
    const char* file;
    // The size given to the view, which the root object then follows.
    QSize size;
    // The look the file is asked for (the welcome screen's "idle", "busy" or
    // "waiting"; the console's, the window's and each page's own).
    const char* look;
    // False: the website theme alone, light and dark.
    bool everyTheme = true;
};

// Rows render in this order within each theme and appearance. A row that leaves out the last value
// keeps everyTheme true. The look must be one the named file understands, as it is passed on
// unchecked.
const Screen screens[] = {
    {"gallery", "Gallery.qml", {1180, 1180}, ""},
    {"welcome-idle", "WelcomeShot.qml", {1100, 820}, "idle"},
    {"welcome-busy", "WelcomeShot.qml", {1100, 820}, "busy"},
    {"welcome-waiting", "WelcomeShot.qml", {1100, 820}, "waiting"},
    {"console", "ConsoleShot.qml", {1240, 800}, "grouped"},
    {"console-rail", "ConsoleShot.qml", {1240, 800}, "rail"},
    {"console-error", "ConsoleShot.qml", {1240, 800}, "error"},
    {"console-sheet", "ConsoleShot.qml", {1240, 800}, "sheet"},
    {"macs-table-grouped", "MacsShot.qml", {1240, 800}, "table-grouped"},
    {"macs-table-flat", "MacsShot.qml", {1240, 800}, "table-flat"},
    {"macs-grid-grouped", "MacsShot.qml", {1240, 800}, "grid-grouped"},
    {"macs-grid-flat", "MacsShot.qml", {1240, 800}, "grid-flat"},
    {"macs-compact-grouped", "MacsShot.qml", {1240, 800}, "compact-grouped"},
    {"macs-compact-flat", "MacsShot.qml", {1240, 800}, "compact-flat"},
    {"logs", "ConsoleShot.qml", {1240, 800}, "logs"},
    {"logs-empty", "ConsoleShot.qml", {1240, 800}, "logsEmpty"},
    {"palette", "ConsoleShot.qml", {1240, 800}, "palette"},
    {"palette-filter", "ConsoleShot.qml", {1240, 800}, "paletteFilter"},
    {"palette-nothing", "ConsoleShot.qml", {1240, 800}, "paletteNothing"},
    {"alerts", "AlertsShot.qml", {1240, 1240}, "alerts"},
    {"alerts-empty", "AlertsShot.qml", {1240, 900}, "alertsEmpty"},
    {"activity", "AlertsShot.qml", {1240, 800}, "activity"},
    {"activity-empty", "AlertsShot.qml", {1240, 800}, "activityEmpty"},
    {"ssh-found", "RemoteShot.qml", {1240, 800}, "sshFound", false},
    {"ssh-not-found", "RemoteShot.qml", {1240, 800}, "sshNotFound", false},
    {"ssh-failed-launch", "RemoteShot.qml", {1240, 800}, "sshFailedLaunch", false},
    {"ssh-unsafe-user", "RemoteShot.qml", {1240, 800}, "sshUnsafeUser", false},
    {"tunnels", "RemoteShot.qml", {1240, 800}, "tunnels", false},
    {"welcome-smallest", "WelcomeShot.qml", {1040, 652}, "idle"},
    {"window-smallest", "WindowShot.qml", {1040, 680}, "plain"},
    {"window-menu", "WindowShot.qml", {1040, 680}, "menu"},
    {"window-context", "WindowShot.qml", {1040, 680}, "context"},
    {"overview-smallest", "OverviewShot.qml", {1040, 680}, "sixty", false},
    {"macs-smallest", "MacsShot.qml", {1040, 680}, "table-grouped", false},
    {"mac-dashboard-smallest", "MacShot.qml", {1040, 680}, "dashboard", false},
    {"mac-history-smallest", "MacShot.qml", {1040, 680}, "history-24H", false},
    {"overview-0", "OverviewShot.qml", {1240, 800}, "none"},
    {"overview-3", "OverviewShot.qml", {1240, 800}, "three"},
    {"overview-60", "OverviewShot.qml", {1240, 1400}, "sixty"},
    {"settings", "SettingsShot.qml", {1240, 2580}, "settings"},
    {"account-signed-out", "AccountShot.qml", {1240, 640}, "signedOut", false},
    {"account-waiting", "AccountShot.qml", {1240, 640}, "waiting", false},
    {"account-create-vault", "AccountShot.qml", {1240, 640}, "createVault", false},
    {"account-approve", "AccountShot.qml", {1240, 640}, "approveOrRecover", false},
    {"account-recovery-key", "AccountShot.qml", {1240, 640}, "recoveryKey", false},
    {"account-ready", "AccountShot.qml", {1240, 800}, "ready", false},
    {"joins", "AccountShot.qml", {1240, 800}, "joins", false},
    {"report", "AccountShot.qml", {1240, 900}, "report", false},
    {"mac-dashboard", "MacShot.qml", {1240, 1500}, "dashboard"},
    {"mac-banner", "MacShot.qml", {1240, 800}, "banner"},
    {"mac-history-live", "MacShot.qml", {1240, 1700}, "history-Live"},
    {"mac-history-day", "MacShot.qml", {1240, 1700}, "history-24H"},
    {"mac-history-month", "MacShot.qml", {1240, 1700}, "history-1M"},
    {"mac-history-editor", "MacShot.qml", {1240, 800}, "history-editor"},
    {"mac-history-hover", "MacShot.qml", {1240, 1000}, "history-hover", false},
    {"mac-device", "MacShot.qml", {1240, 800}, "device"},
    {"mac-management", "MacShot.qml", {1240, 1000}, "management"},
    {"mac-offline", "MacShot.qml", {1240, 800}, "offline"},
    {"mac-reading", "MacShot.qml", {1240, 800}, "reading"},
    {"panels-cpu", "PanelsShot.qml", {1000, 860}, "CPU"},
    {"panels-memory", "PanelsShot.qml", {1000, 860}, "Memory"},
    {"panels-disk", "PanelsShot.qml", {1000, 860}, "Disk"},
    {"panels-ports", "PanelsShot.qml", {1000, 600}, "Ports"},
    {"panels-processes", "PanelsShot.qml", {1000, 760}, "Processes"},
    {"panels-inspector", "PanelsShot.qml", {1000, 760}, "inspector"},
    {"panels-gpu", "PanelsShot.qml", {1000, 1420}, "GPU"},
    {"panels-models", "PanelsShot.qml", {1000, 760}, "Models"},
    {"panels-bluetooth", "PanelsShot.qml", {1000, 560}, "Bluetooth"},
    {"panels-network", "PanelsShot.qml", {1000, 1180}, "Network"},
    {"panels-dns", "PanelsShot.qml", {1000, 1000}, "DNS"},
    {"panels-sleep", "PanelsShot.qml", {1000, 960}, "Sleep"},
    {"panels-containers", "PanelsShot.qml", {1000, 820}, "Containers"},
    {"panels-containers-confirm", "PanelsShot.qml", {1000, 820}, "containerConfirm"},
    {"panels-images", "PanelsShot.qml", {1000, 600}, "images"},
    {"panels-run", "PanelsShot.qml", {1000, 760}, "run"},
    {"panels-network-failed", "PanelsShot.qml", {1000, 500}, "Network failed"},
    {"panels-dns-failed", "PanelsShot.qml", {1000, 500}, "DNS failed"},
    {"panels-offline", "PanelsShot.qml", {1000, 500}, "offline"},
};

// Loads one screen into the shared view, lets it settle, then grabs and saves it. Returns false if
// the QML doesn't load, the grab is empty or the file can't be written; the caller counts these
// and goes on to the next screen.
bool render(QQuickView& view, const Screen& screen, const QString& path) {
    // Initial properties take effect when the root object is created, so they must be set before
    // the source. Set afterwards, the look would miss this screen.
    view.setInitialProperties({{QStringLiteral("look"), QString::fromLatin1(screen.look)}});
    // The macro is joined to the slash at compile time, so it must expand to a string literal. A
    // local file is loaded at once, which is why the status can be checked right below without
    // waiting.
    view.setSource(QUrl::fromLocalFile(QStringLiteral(VINTREL_SHOTS_DIR "/") + QString::fromLatin1(screen.file)));
    if (view.status() != QQuickView::Ready) {
        // QML errors go to stderr with their file and position, before the caller adds the line
        // naming the picture.
        for (const auto& error : view.errors()) std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return false;
    }
    // The root object takes this size too, through the resize mode set in main.
    view.resize(screen.size);
    view.show();
    // Images load and layouts settle over a few turns of the event loop.
    for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The image is a copy of the pixels, so it outlives the scene that is unloaded next.
    const QImage image = view.grabWindow();
    // An empty source deletes the root object, so no timers or bindings of this screen run on
    // while the theme changes for later ones.
    view.setSource({});
    // The null check comes first, so an empty grab is never saved. The format follows from the
    // path's .png ending.
    return !image.isNull() && image.save(path);
}

}  // namespace

// Prepares the environment and one view, then renders each chosen screen in each theme and
// appearance. The steps before the QApplication must stay before it, since Qt reads its platform
// when the application is built. Takes the folder first, "shots" if none is given, and returns 1
// if any picture failed.
int main(int argc, char** argv) {
    // Offscreen needs no display. A platform the caller has already set is kept, for instance to
    // watch the screens on a desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The demo fleet's clock stands at 09:40 UTC: the same greeting and sky
    // wherever the pictures are made.
    qputenv("TZ", "UTC");
    // Qt wants the graphics API chosen before the first window exists. The software renderer needs
    // no GPU, so pictures don't vary with the graphics driver.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    vintrel::installMainEventLoop();
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
    // Missing parent folders are made too, and a folder that already exists is fine.
    QDir().mkpath(folder);
    // An optional second argument renders only the screens whose name starts with it.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    vintrel::Theme& theme = *vintrel::Theme::shared();
    theme.setReduceMotion(true);
    QQuickView view;
    // The import path and the engine's setup have to be in place before the first source is
    // loaded, or the screens' imports would not resolve.
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    vintrel::prepareEngine(*view.engine());
    vintrel::DemoFleet fleet;
    // Screens reach the fleet by the name demo. The context doesn't own it; it lives in main as
    // long as the loop runs.
    view.engine()->rootContext()->setContextProperty(QStringLiteral("demo"), &fleet);
    view.setResizeMode(QQuickView::SizeRootObjectToView);

    // A failure doesn't stop the run, so one broken screen still leaves the other pictures.
    int failures = 0;
    for (const QString& colorTheme : theme.colorThemes()) {
        for (const char* appearance : {"light", "dark"}) {
            // Theme and appearance are set before the inner loop, so each screen is created with
            // its final colours rather than changing after it has loaded.
            theme.use(colorTheme);
            theme.setAppearance(QString::fromLatin1(appearance));
            for (const Screen& screen : screens) {
                // Such a screen gives two pictures in all, light and dark, instead of two for each
                // colour theme.
                if (!screen.everyTheme && colorTheme != QLatin1String("website")) continue;
                // Without a second argument the prefix is empty and matches each name. It is
                // case-sensitive and can match more than one row: "panels-dns" also takes
                // "panels-dns-failed".
                if (!QString::fromLatin1(screen.name).startsWith(only)) continue;
                // For example, "shots/tunnels-website-dark.png". All four parts are filled in one
                // pass, so a percent sign in the folder's name is not taken for a placeholder.
                const QString path = QStringLiteral("%1/%2-%3-%4.png").arg(folder, QString::fromLatin1(screen.name), colorTheme,
                                                                          QString::fromLatin1(appearance));
                if (render(view, screen, path)) {
                    // Only written files are listed on stdout; failures go to stderr, so the list
                    // can be piped on.
                    std::printf("%s\n", qPrintable(path));
                } else {
                    std::fprintf(stderr, "could not render %s\n", qPrintable(path));
                    ++failures;
                }
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
