/*
 * Sends its D-Bus calls without blocking and learns the outcome of a post later, from the event
 * loop. post() looks up the service's id for the identifier, sends it along, and stores the id
 * that comes back for the next post. The ids live only in this object, so a new notifier replaces
 * nothing posted by an earlier one.
 */
#include "Platform/Notifications/Notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace vintrel {

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notificationsInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

Notifier::Notifier(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

void Notifier::prepare() {
    if (!isAvailable()) return;
    const QDBusMessage call = QDBusMessage::createMethodCall(notificationsService, notificationsPath,
                                                             notificationsInterface, QStringLiteral("GetCapabilities"));
    bus_.asyncCall(call);
}

void Notifier::post(const DesktopNotification& notification) {
    if (!isAvailable()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(notificationsService, notificationsPath, notificationsInterface,
                                                       QStringLiteral("Notify"));
    const auto known = serverIDs_.find(notification.identifier);
    // Zero asks the service for a new notification instead of a replacement.
    const std::uint32_t replacing = known == serverIDs_.end() ? 0 : known->second;
    QVariantMap hints;
    if (notification.withSound) {
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    } else {
        hints.insert(QStringLiteral("suppress-sound"), true);
    }
    // Notify fixes the order and types of these arguments, hence the cast to uint. The closing -1
    // leaves the display time to the service.
    call << QStringLiteral("Vintrel Remote") << static_cast<uint>(replacing) << QString()
         << QString::fromStdString(notification.title) << QString::fromStdString(notification.body) << QStringList()
         << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // Copied for the lambda, since the caller's notification may be gone when the answer arrives.
    const QString identifier = QString::fromStdString(notification.identifier);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher* finished) {
        // The watcher is still emitting its signal here, so it is deleted later.
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        // After an error the id stored earlier, if there is one, stays in use.
        if (reply.isError()) return;
        serverIDs_[identifier.toStdString()] = reply.value();
        emit posted(identifier, reply.value());
    });
}

}  // namespace vintrel
