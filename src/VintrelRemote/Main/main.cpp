// The console program: one window over the console model of the user's data
// folder. Closing the window quits; quitting writes every history first.
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

#include "Platform/Notifications/Notifier.h"
#include "Platform/Preferences/Preferences.h"
#include "Platform/Secrets/SecretServiceStore.h"
#include "VintrelRemote/App/ConsoleModel.h"
#include "VintrelRemote/App/UpdaterService.h"
#include "VintrelRemote/Views/RootView/RootModel.h"
#include "VintrelRemote/Views/Theme/EngineSetup.h"
#include "VintrelRemote/Views/WelcomeView/WelcomeModel.h"

Q_IMPORT_QML_PLUGIN(VintrelRemote_ThemePlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_WelcomeViewPlugin)
Q_IMPORT_QML_PLUGIN(VintrelRemote_RootViewPlugin)

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vintrel"));
    QApplication::setApplicationName(QStringLiteral("Vintrel Remote"));
    QApplication::setDesktopFileName(QStringLiteral("vintrel-remote"));

    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vintrel Remote");
    vintrel::Preferences preferences;
    vintrel::SecretServiceStore secrets;
    vintrel::Notifier notifier;
    vintrel::ConsoleModel console(
        vintrel::ConsoleEnvironment::desktop(folder.toStdString(), secrets, preferences, notifier));
    vintrel::UpdaterService updater(&preferences);
    vintrel::RootModel root(console, &preferences, &updater);
    // The account side answers the welcome screen's sign-in requests; the
    // report sheet opens from here.
    vintrel::WelcomeModel welcome;
    QObject::connect(&welcome, &vintrel::WelcomeModel::reportIssueRequested, &console,
                     [&console] { console.setShowingReportIssue(true); });

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    vintrel::prepareEngine(engine);
    engine.setInitialProperties({{QStringLiteral("root"), QVariant::fromValue(&root)},
                                 {QStringLiteral("welcome"), QVariant::fromValue(&welcome)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/VintrelRemote/RootView/ConsoleWindow.qml")));
    if (engine.rootObjects().isEmpty()) return 1;

    QObject::connect(&root, &vintrel::RootModel::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &console, [&console] {
        console.saveAll();
        console.waitForHistorySaves();
    });
    console.start();
    return app.exec();
}
