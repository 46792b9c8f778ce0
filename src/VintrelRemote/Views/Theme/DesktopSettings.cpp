/*
 * Reads three desktop settings over D-Bus and keeps them current. The constructor subscribes to
 * changes and then sends one asynchronous read per key. Replies and change signals are both
 * unwrapped and handed to apply, which alone writes the cached values and emits this object's
 * signals. Replies arrive through the event loop, so the getters report the unknown state until it
 * has run.
 */
#include "DesktopSettings.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace vintrel {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeAnimationsKey = QStringLiteral("enable-animations");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeFactorKey = QStringLiteral("AnimationDurationFactor");

}  // namespace

DesktopSettings::DesktopSettings(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // The signal hook looks the slot's argument types up by name, and a
    // type nothing has registered yet fails it silently.
    qRegisterMetaType<QDBusVariant>();
    // Subscribed before the first reads are sent, so a change made while they are in flight still
    // arrives.
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString,QString,QDBusVariant)));
    read(appearanceGroup, colorSchemeKey);
    read(gnomeGroup, gnomeAnimationsKey);
    read(kdeGroup, kdeFactorKey);
}

QVariant DesktopSettings::unwrapped(const QVariant& value) {
    QVariant current = value;
    // Two levels at most are defined; a few more cost nothing and a deeper
    // nesting from a misbehaving peer ends here rather than looping.
    for (int depth = 0; depth < 4; ++depth) {
        if (current.canConvert<QDBusVariant>() && current.userType() == qMetaTypeId<QDBusVariant>()) {
            current = current.value<QDBusVariant>().variant();
        } else if (current.userType() == qMetaTypeId<QDBusArgument>()) {
            // A value still in wire form is opened only if it holds a variant; any other content
            // is returned as it is and left for apply to judge.
            const auto argument = current.value<QDBusArgument>();
            if (argument.currentType() != QDBusArgument::VariantType) break;
            current = qdbus_cast<QDBusVariant>(argument).variant();
        } else {
            break;
        }
    }
    return current;
}

void DesktopSettings::read(const QString& group, const QString& key) {
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << group << key;
    // The call gives up with an error after 5000 ms. The watcher is this object's child, so it
    // cannot outlive the object its handler writes to.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QVariant> reply = *done;
        // No portal, or a desktop that does not publish this key: stay unknown.
        if (reply.isError()) return;
        apply(group, key, unwrapped(reply.value()));
    });
}

void DesktopSettings::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    apply(group, key, unwrapped(value.variant()));
}

// Motion reduction is derived from two cached settings, so it is computed before and after the
// write and signalled only when the combined answer flips.
void DesktopSettings::apply(const QString& group, const QString& key, const QVariant& value) {
    const bool reducedBefore = reducesMotion();
    if (group == appearanceGroup && key == colorSchemeKey) {
        bool ok = false;
        const uint number = value.toUInt(&ok);
        // A value that is no number makes the scheme unknown again instead of keeping the previous
        // one.
        const auto scheme = ok ? desktopColorScheme(number) : std::nullopt;
        if (scheme != colorScheme_) {
            colorScheme_ = scheme;
            emit colorSchemeChanged();
        }
        return;
    }
    if (group == gnomeGroup && key == gnomeAnimationsKey) {
        // Only a real boolean counts. toBool would also accept text or numbers, which here leave
        // the setting unknown.
        animationsEnabled_ = value.typeId() == QMetaType::Bool ? std::optional<bool>(value.toBool()) : std::nullopt;
    } else if (group == kdeGroup && key == kdeFactorKey) {
        bool ok = false;
        const double factor = value.toDouble(&ok);
        animationFactor_ = ok ? std::optional<double>(factor) : std::nullopt;
    } else {
        return;
    }
    if (reducesMotion() != reducedBefore) emit reducesMotionChanged();
}

}  // namespace vintrel
