/*
 * Runs DesktopSettings against a real but private D-Bus daemon, so the developer's own desktop
 * neither affects the tests nor is changed by them. A test portal on one connection publishes
 * values, and the settings object reads and follows them over a second. Portal values must be set
 * before the settings object is built, because its first reads start there. Those reads finish
 * later, through the event loop, so the tests wait for a change signal before looking at a value.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>

#include "VintrelRemote/Views/Theme/DesktopSettings.h"
#include "portal/TestSettingsPortal.h"

namespace vintrel {
namespace {

using testing::TestSettingsPortal;

// Gives each test its own daemon, with the portal already serving. A fatal failure in SetUp skips
// the test body, but TearDown still runs.
class PrivateSessionBus : public ::testing::Test {
protected:
    void SetUp() override {
        // Without forking the daemon stays this QProcess's child, so kill() reaches it. It prints
        // its address on standard output, the only way to learn where to connect.
        daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        ASSERT_TRUE(daemon_.waitForStarted(10000)) << "dbus-daemon is needed for this test";
        while (!daemon_.canReadLine()) ASSERT_TRUE(daemon_.waitForReadyRead(10000));
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        portalBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, "test-portal"));
        ASSERT_TRUE(portalBus_->isConnected());
        ASSERT_TRUE(portal_.serve(*portalBus_));
    }
    void TearDown() override {
        // Qt keeps connections by name, and connectToBus returns an existing one. Left open, these
        // names would hand the next test a connection to a dead daemon.
        QDBusConnection::disconnectFromBus("test-portal");
        QDBusConnection::disconnectFromBus("test-client");
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    QDBusConnection clientBus() { return QDBusConnection::connectToBus(address_, "test-client"); }

    // The client subscribes to the signal while its first reads are under
    // way, so a change sent at once may pass before the subscription holds:
    // send it again until it is seen, within a generous bound.
    bool changeUntilSeen(QSignalSpy& spy, const QString& group, const QString& key, const QVariant& value) {
        const int before = spy.count();
        for (int attempt = 0; attempt < 50; ++attempt) {
            portal_.change(group, key, value);
            // wait() reports only signals that arrive while it runs; the count also catches one
            // delivered before it. Fifty tries of 200 ms bound the wait at about ten seconds.
            if (spy.wait(200) || spy.count() > before) return true;
        }
        return false;
    }

    QProcess daemon_;
    QString address_;
    std::unique_ptr<QDBusConnection> portalBus_;
    TestSettingsPortal portal_;
};

TEST_F(PrivateSessionBus, ReadsAndFollowsTheColourScheme) {
    portal_.values["org.freedesktop.appearance/color-scheme"] = QVariant::fromValue(1u);
    DesktopSettings settings(clientBus());
    QSignalSpy changed(&settings, &DesktopSettings::colorSchemeChanged);
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(settings.colorScheme(), DesktopColorScheme::preferDark);
    EXPECT_FALSE(settings.reducesMotion()) << "no animation setting published";

    ASSERT_TRUE(changeUntilSeen(changed, "org.freedesktop.appearance", "color-scheme", QVariant::fromValue(2u)));
    EXPECT_EQ(settings.colorScheme(), DesktopColorScheme::preferLight);

    // Going from a known scheme to an unknown number must signal too, or listeners would keep
    // showing light.
    ASSERT_TRUE(changeUntilSeen(changed, "org.freedesktop.appearance", "color-scheme", QVariant::fromValue(7u)));
    EXPECT_EQ(settings.colorScheme(), std::nullopt);
}

TEST_F(PrivateSessionBus, AnimationsTurnedOffReduceMotion) {
    // Motion is not reduced by default, so starting with animations off guarantees a change to
    // wait for.
    portal_.values["org.gnome.desktop.interface/enable-animations"] = false;
    DesktopSettings settings(clientBus());
    QSignalSpy reduced(&settings, &DesktopSettings::reducesMotionChanged);
    ASSERT_TRUE(reduced.wait(10000));
    EXPECT_TRUE(settings.reducesMotion());
    EXPECT_EQ(settings.colorScheme(), std::nullopt);

    ASSERT_TRUE(changeUntilSeen(reduced, "org.gnome.desktop.interface", "enable-animations", true));
    EXPECT_FALSE(settings.reducesMotion());
}

TEST(DesktopSettingsWithoutBus, StaysUnknown) {
    DesktopSettings settings(QDBusConnection(QStringLiteral("not-connected")));
    EXPECT_EQ(settings.colorScheme(), std::nullopt);
    EXPECT_FALSE(settings.reducesMotion());
}

}  // namespace
}  // namespace vintrel

