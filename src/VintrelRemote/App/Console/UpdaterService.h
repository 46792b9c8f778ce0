#pragma once

#include <QObject>

namespace vintrel {

class Preferences;

// Software updates. This build has no signed update feed to check against,
// so the service is the unavailable one: it never checks, the menus show no
// "Check for Updates…", and the automatic-check switch only keeps its value.
class UpdaterService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAvailable READ isAvailable CONSTANT)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates CONSTANT)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY automaticallyChecksChanged)
    Q_PROPERTY(bool receivesPreviewBuilds READ receivesPreviewBuilds NOTIFY receivesPreviewBuildsChanged)

public:
    explicit UpdaterService(Preferences* preferences = nullptr, QObject* parent = nullptr);

    bool isAvailable() const { return false; }
    bool canCheckForUpdates() const { return false; }
    bool automaticallyChecks() const { return automaticallyChecks_; }
    void setAutomaticallyChecks(bool value);
    bool receivesPreviewBuilds() const { return receivesPreviewBuilds_; }
    // Leaving the preview channel: the stored choice goes.
    Q_INVOKABLE void leavePreviewBuilds();
    // Nothing to check against.
    Q_INVOKABLE void checkNow() {}

signals:
    void automaticallyChecksChanged();
    void receivesPreviewBuildsChanged();

private:
    Preferences* preferences_;
    bool automaticallyChecks_ = false;
    bool receivesPreviewBuilds_ = false;
};

}  // namespace vintrel
