#pragma once

#include <optional>

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include "Appearance.h"

class QDBusPendingCallWatcher;

namespace vintrel {

// The desktop's appearance settings as xdg-desktop-portal publishes them
// (org.freedesktop.portal.Settings): the colour scheme and, where the desktop
// exposes one, its animation setting. Each stays unknown until the portal
// answers; without a portal they stay unknown and callers fall back.
class DesktopSettings : public QObject {
    Q_OBJECT
public:
    explicit DesktopSettings(QDBusConnection bus, QObject* parent = nullptr);

    std::optional<DesktopColorScheme> colorScheme() const { return colorScheme_; }
    bool reducesMotion() const { return desktopReducesMotion(animationsEnabled_, animationFactor_); }

    // A portal value unwrapped from the variants it travels in (Read wraps
    // the value in one more variant than SettingChanged does).
    static QVariant unwrapped(const QVariant& value);

signals:
    void colorSchemeChanged();
    void reducesMotionChanged();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& group, const QString& key);
    void apply(const QString& group, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    std::optional<DesktopColorScheme> colorScheme_;
    std::optional<bool> animationsEnabled_;
    std::optional<double> animationFactor_;
};

}  // namespace vintrel
