#include "VintrelRemote/App/Console/UpdaterService.h"

#include "Platform/Preferences/Preferences.h"

namespace vintrel {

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
