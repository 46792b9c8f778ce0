#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

namespace vintrel::testing {

// The desktop's settings portal (org.freedesktop.portal.Settings of
// xdg-desktop-portal) on a bus of the caller's: Read answers from a table,
// wrapping each value in one more variant as the portal does, and an unknown
// key fails with the portal's error; a change is stored and announced with
// SettingChanged.
class TestSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Values by "group/key".
    QMap<QString, QVariant> values;

    // Takes the portal's name and object path on `bus`; false when either
    // is taken already.
    bool serve(QDBusConnection bus);
    void change(const QString& group, const QString& key, const QVariant& value);

public slots:
    QDBusVariant Read(const QString& group, const QString& key);

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

}  // namespace vintrel::testing
