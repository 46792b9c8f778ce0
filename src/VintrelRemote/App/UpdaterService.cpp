#include "VintrelRemote/App/UpdaterService.h"

#include "Platform/Preferences/Preferences.h"

namespace vintrel {

std::optional<AppearanceMode> appearanceMode(std::string_view rawValue) {
    if (rawValue == "system") return AppearanceMode::system;
    if (rawValue == "light") return AppearanceMode::light;
    if (rawValue == "dark") return AppearanceMode::dark;
    return std::nullopt;
}

std::string_view rawValue(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::system: return "system";
        case AppearanceMode::light: return "light";
        case AppearanceMode::dark: return "dark";
    }
    return "system";
}

UpdaterService::UpdaterService(Preferences* preferences, QObject* parent) : QObject(parent), preferences_(preferences) {
    if (preferences_) receivesPreviewBuilds_ = preferences_->value(QStringLiteral("receivePreviewBuilds")).toBool();
}

void UpdaterService::setAutomaticallyChecks(bool value) {
    if (automaticallyChecks_ == value) return;
    automaticallyChecks_ = value;
    emit automaticallyChecksChanged();
}

void UpdaterService::leavePreviewBuilds() {
    if (preferences_) preferences_->remove(QStringLiteral("receivePreviewBuilds"));
    if (!receivesPreviewBuilds_) return;
    receivesPreviewBuilds_ = false;
    emit receivesPreviewBuildsChanged();
}

}  // namespace vintrel
