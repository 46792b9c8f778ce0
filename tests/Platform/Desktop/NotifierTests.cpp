#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include "Platform/Notifications/Notifier.h"
#include "agent/EventLoopWait.h"

namespace vintrel {
namespace {

// A notification service of the test's own, on its own connection to the
// private bus: it records each Notify call and answers with a new id unless
// the call replaces one.
class RecordingNotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received {
        uint replacesID;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    std::vector<Received> received;

public slots:
    uint Notify(const QString&, uint replacesID, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int) {
        received.push_back({replacesID, summary, body, hints});
        return replacesID != 0 ? replacesID : ++lastID_;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    uint lastID_ = 40;
};

TEST(Notifier, ALaterNotificationOfTheSameIdentifierReplacesTheEarlierOne) {
    QDBusConnection serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "notification-server");
    ASSERT_TRUE(serverBus.isConnected());
    RecordingNotificationService service;
    ASSERT_TRUE(serverBus.registerObject("/org/freedesktop/Notifications", &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverBus.registerService("org.freedesktop.Notifications"));

    Notifier notifier;
    ASSERT_TRUE(notifier.isAvailable());
    std::vector<std::pair<QString, uint>> answered;
    QObject::connect(&notifier, &Notifier::posted, [&](const QString& identifier, uint id) { answered.emplace_back(identifier, id); });
    notifier.prepare();
    notifier.post({.identifier = "AQI=/offline", .title = "Studio", .body = "Offline for 10 minutes.", .withSound = true});
    ASSERT_TRUE(testing::processUntil([&] { return answered.size() == 1; }));
    notifier.post({.identifier = "AQI=/cpu", .title = "Studio", .body = "CPU above 90%.", .withSound = false});
    ASSERT_TRUE(testing::processUntil([&] { return answered.size() == 2; }));
    notifier.post({.identifier = "AQI=/offline", .title = "Studio", .body = "Offline again.", .withSound = true});
    ASSERT_TRUE(testing::processUntil([&] { return answered.size() == 3; }));

    ASSERT_EQ(service.received.size(), 3u);
    EXPECT_EQ(service.received[0].replacesID, 0u);
    EXPECT_EQ(service.received[0].summary, "Studio");
    EXPECT_EQ(service.received[0].body, "Offline for 10 minutes.");
    EXPECT_TRUE(service.received[0].hints.contains("sound-name"));
    EXPECT_EQ(service.received[1].replacesID, 0u);
    EXPECT_TRUE(service.received[1].hints.value("suppress-sound").toBool());
    // The offline alert's second notification takes the first one's place.
    EXPECT_EQ(service.received[2].replacesID, answered[0].second);
    EXPECT_NE(answered[0].second, answered[1].second);

    serverBus.unregisterService("org.freedesktop.Notifications");
    serverBus.unregisterObject("/org/freedesktop/Notifications");
    QDBusConnection::disconnectFromBus("notification-server");
}

}  // namespace
}  // namespace vintrel

#include "NotifierTests.moc"
