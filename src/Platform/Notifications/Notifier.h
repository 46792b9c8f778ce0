#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <string>

namespace vintrel {

// One desktop notification: an identifier of the caller's choosing (a later
// notification with the same identifier replaces the earlier one on screen),
// a title, a body and whether it should sound.
struct DesktopNotification {
    std::string identifier;
    std::string title;
    std::string body;
    bool withSound = false;
};

// Posts notifications to the desktop's notification service
// (org.freedesktop.Notifications). The service gives each notification an
// id; the notifier keeps the id per identifier and passes it as replaces_id,
// so a newer notification of the same identifier takes the older one's place.
// Without a service on the bus nothing is posted. Main thread only.
class Notifier final : public QObject {
    Q_OBJECT

public:
    explicit Notifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Whether the bus is there at all; checked once, nothing is asked.
    bool isAvailable() const { return bus_.isConnected(); }
    // Asks the service what it can do, so it starts before the first alert;
    // the answer is not used (the desktop asks for no permission).
    void prepare();
    // Sends the notification without waiting; a failure is not observed.
    void post(const DesktopNotification& notification);

signals:
    // The service answered a post with its id (tests wait on this).
    void posted(const QString& identifier, uint id);

private:
    QDBusConnection bus_;
    std::map<std::string, std::uint32_t> serverIDs_;
};

}  // namespace vintrel
