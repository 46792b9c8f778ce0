#include "TestSettingsPortal.h"

namespace vintrel::testing {

bool TestSettingsPortal::serve(QDBusConnection bus) {
    return bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

void TestSettingsPortal::change(const QString& group, const QString& key, const QVariant& value) {
    values[group + "/" + key] = value;
    emit SettingChanged(group, key, QDBusVariant(value));
}

QDBusVariant TestSettingsPortal::Read(const QString& group, const QString& key) {
    const auto found = values.find(group + "/" + key);
    if (found == values.end()) {
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
        return {};
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
}

}  // namespace vintrel::testing
