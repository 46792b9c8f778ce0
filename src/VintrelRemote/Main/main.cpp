// The console program: one window over the console model of the user's data
// folder. Closing the window quits, and so do the signals of shutdown, logout
// and Ctrl+C; quitting writes every history first. Started while a console
// already runs on the folder, it hands that console its sign-in callback
// addresses, asks it to show its window and ends.
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSessionManager>
#include <QStandardPaths>
#include <QSysInfo>
#include <QWindow>

#include <cstdio>

#include "Platform/Application/QuitSignals.h"
#include "Platform/EventLoop/MainEventLoop.h"
#include "Platform/Notifications/Notifier.h"
#include "Platform/Preferences/Preferences.h"
#include "Platform/Secrets/SecretServiceStore.h"
#include "VintrelRemote/App/Account/AccountController.h"
#include "VintrelRemote/App/Account/CallbackAddresses.h"
#include "VintrelRemote/App/Console/ConsoleInstance.h"
#include "VintrelRemote/App/Console/ConsoleLog.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/App/Console/UpdaterService.h"
#include "VintrelRemote/Views/MacDetailView/HistoryModel.h"
#include "VintrelRemote/Views/RootView/RootModel.h"
#include "VintrelRemote/Views/Theme/EngineSetup.h"
#include "VintrelRemote/Views/Theme/SceneGraphBackend.h"
#include "VintrelRemote/Views/WelcomeView/WelcomeModel.h"
#include "VintrelRemote/Views/QmlModules.h"

int main(int argc, char** argv) {
    vintrel::installMainEventLoop();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vintrel"));
    QApplication::setApplicationName(QStringLiteral("Vintrel Remote"));
    // The desktop entry's id: the desktop finds the launcher, its icon and the
    // address handler by it.
    QApplication::setDesktopFileName(QStringLiteral("com.vintrel.remote"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/VintrelRemote/Theme/com.vintrel.remote.svg")));

    // One console per data folder: a later launch only passes its work on.
    const std::string folder = vintrel::ConsoleEnvironment::dataFolder();
    const QStringList addresses = vintrel::CallbackAddresses::addressesIn(QApplication::arguments());
    vintrel::FolderClaim claim = vintrel::claimDataFolder(folder, addresses);
    if (claim.outcome == vintrel::FolderClaim::Outcome::handedOver) return 0;
    if (claim.outcome == vintrel::FolderClaim::Outcome::refused) {
        std::fprintf(stderr, "%s\n", claim.refusal.c_str());
        return 1;
    }
    if (!claim.notice.empty()) {
        std::fprintf(stderr, "%s\n", claim.notice.c_str());
        vintrel::ConsoleLog::shared().add(vintrel::LogLevel::warning, "Vintrel Remote", claim.notice);
    }
    // Before the socket answers, so that whoever can reach the console can
    // also stop it cleanly.
    vintrel::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &vintrel::QuitSignals::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    vintrel::CallbackAddresses callbacks;
    callbacks.listen(vintrel::CallbackAddresses::serverNameFor(folder));
    // Held until the account controller is attached.
    for (const QString& address : addresses) callbacks.deliver(address);

    vintrel::Preferences preferences;
    vintrel::SecretServiceStore secrets;
    vintrel::Notifier notifier;
    vintrel::ConsoleModel console(vintrel::ConsoleEnvironment::desktop(folder, secrets, preferences, notifier));
    vintrel::AccountEnvironment accountEnvironment =
        vintrel::AccountEnvironment::desktop(console.folder(), secrets, preferences, vintrel::ConsoleLog::shared());
    accountEnvironment.hostName = [] { return std::optional<std::string>(QSysInfo::machineHostName().toStdString()); };
    accountEnvironment.openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    vintrel::AccountController account(std::move(accountEnvironment));
    vintrel::UpdaterService updater(&preferences);
    vintrel::RootModel root(console, &preferences, &updater);
    // The account side answers the welcome screen's sign-in requests; the
    // report sheet opens from here.
    vintrel::WelcomeModel welcome;
    // The history export asks where to save through the desktop's own dialog,
    // limited to comma-separated text.
    vintrel::HistoryModel::setSaveChooser([](const QString& proposed) -> std::optional<QString> {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString path = QFileDialog::getSaveFileName(nullptr, QString(), folder + QLatin1Char('/') + proposed,
                                                          QStringLiteral("Comma-separated text (*.csv)"));
        if (path.isEmpty()) return std::nullopt;
        return path;
    });
    QObject::connect(&welcome, &vintrel::WelcomeModel::reportIssueRequested, &console,
                     [&console] { console.setShowingReportIssue(true); });

    // The welcome screen's sign-in runs through the account, and shows its
    // state; the window follows the account's phase and its join prompt.
    welcome.follow(account);
    root.setAccount(&account);
    QObject::connect(&welcome, &vintrel::WelcomeModel::openUrlRequested, &account,
                     [](const QUrl& url) { QDesktopServices::openUrl(url); });
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &account, [&account](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) account.refreshIfStale();
    });

    // Before the first window: how the windows are drawn.
    vintrel::chooseSceneGraphBackend();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    vintrel::prepareEngine(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("account"), &account);
    engine.setInitialProperties({{QStringLiteral("root"), QVariant::fromValue(&root)},
                                 {QStringLiteral("welcome"), QVariant::fromValue(&welcome)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/VintrelRemote/RootView/ConsoleWindow.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    // The window is declared hidden (tests make windows of it); the program shows it.
    if (auto* window = qobject_cast<QWindow*>(engine.rootObjects().first())) window->show();

    QObject::connect(&root, &vintrel::RootModel::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &console, [&console] {
        console.saveAll();
        console.waitForSaves();
    });
    // The desktop session may still cancel its logout: open alerts stay open.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &console,
                     [&console](QSessionManager&) { console.saveWhileRunning(); });
    const auto showWindow = [&engine] {
        for (QObject* object : engine.rootObjects()) {
            if (auto* window = qobject_cast<QWindow*>(object)) {
                window->show();
                window->raise();
                window->requestActivate();
            }
        }
    };
    account.setBringToFront(showWindow);
    QObject::connect(&callbacks, &vintrel::CallbackAddresses::showRequested, &app, showWindow);
    console.start();
    account.start(console);
    callbacks.attach([&account](const QString& address) { account.handleCallback(address); });
    return app.exec();
}
