/*
 * Fills a ConsoleEnvironment with the desktop's real services, so that the model reaches the
 * system through plain values and callbacks. The watch callbacks are handed the model and attach
 * platform objects to it, turning their signals into calls on the model.
 */
#include <QStandardPaths>
#include <QSysInfo>

#include "Platform/Activity/ActivityWatcher.h"
#include "Platform/Network/NetworkPathMonitor.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

std::string ConsoleEnvironment::dataFolder() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vintrel Remote"))
        .toStdString();
}

ConsoleEnvironment ConsoleEnvironment::desktop(std::string folder, SecretStore& secrets, Preferences& preferences,
                                               Notifier& notifier) {
    ConsoleEnvironment environment;
    environment.folder = std::move(folder);
    // Secrets, preferences and, in the lambdas below, the notifier are kept by address and not
    // owned here, so they have to outlive the environment and its copies.
    environment.secrets = &secrets;
    environment.preferences = &preferences;
    environment.refreshInterval = RefreshRate::following(preferences);
    environment.computerName = [] {
        const std::string name = QSysInfo::machineHostName().toStdString();
        // An empty host name becomes nothing, so callers need not treat an empty string as a name.
        return name.empty() ? std::nullopt : std::optional<std::string>(name);
    };
    environment.prepareNotifications = [&notifier] { notifier.prepare(); };
    environment.postNotification = [&notifier](const FleetAlert& alert) { notifier.post(alertNotification(alert)); };
    environment.makeBrowser = [](NearbyMacBrowser::ChangeHandler onChange, NearbyMacBrowser::ProblemHandler onProblem) {
        return std::make_unique<NearbyMacBrowser>(std::move(onChange), std::move(onProblem));
    };
    environment.watchActivity = [](ConsoleModel& model) {
        // The model is the watcher's parent, so the watcher is deleted with it. The current state
        // is set straight away because the signal connected below tells only of changes.
        auto* watcher = new ActivityWatcher(&model);
        model.setAppActive(ActivityWatcher::applicationIsActive());
        QObject::connect(watcher, &ActivityWatcher::input, &model, [&model] { model.userInput(); });
        QObject::connect(watcher, &ActivityWatcher::activeChanged, &model, [&model](bool active) { model.setAppActive(active); });
    };
    environment.watchNetwork = [](ConsoleModel& model) {
        auto* monitor = new NetworkPathMonitor(&model);
        QObject::connect(monitor, &NetworkPathMonitor::pathChanged, &model,
                         [&model](const NetworkPath& path) { model.pathReported(path); });
        // Started after the connection is made, so that a path reported during start() is not
        // missed.
        monitor->start();
    };
    return environment;
}

}  // namespace vintrel
