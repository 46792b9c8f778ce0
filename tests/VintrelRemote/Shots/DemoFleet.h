#pragma once

#include <QObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

class ConsoleModel;
class RootModel;

// Small consoles over paired Macs in temporary data folders, for the QML
// tests and the pictures: no network, no secret store, and a virtual clock
// that stands still at a fixed morning until a test moves it.
class DemoFleet final : public QObject {
    Q_OBJECT

public:
    // 09:40 UTC on a Tuesday.
    static constexpr Date start{800271600};
    static constexpr int maximumMacs = 60;

    DemoFleet();
    ~DemoFleet() override;

    // `macCount` Macs (at most 60) that never connect; grouped puts the first
    // two in Studio and the fourth in Lab. Nearby adds two unpaired Macs seen
    // nearby. A console with Macs, or one made `signedIn`, is signed in to an
    // account of Dana Whitfield; one without either shows the welcome screen.
    Q_INVOKABLE vintrel::RootModel* make(int macCount, bool grouped, bool nearby = false, bool signedIn = false);
    // Fixed statuses, readings and recent history for every Mac: most online
    // and busy to a different degree, some connecting, offline or in trouble;
    // the same picture on every run.
    Q_INVOKABLE void showReadings(vintrel::RootModel* root);
    // Moves the console's clock on, firing what falls due.
    Q_INVOKABLE void advance(vintrel::RootModel* root, double seconds);
    // Starts the console without a secret store: its key cannot be loaded.
    Q_INVOKABLE void failStart(vintrel::RootModel* root);
    Q_INVOKABLE void disconnectMac(vintrel::RootModel* root, int index);
    // An entry in the console's connection log at its clock's time; the
    // level is "info", "warning" or "error".
    Q_INVOKABLE void addLog(vintrel::RootModel* root, const QString& level, const QString& source,
                            const QString& message);
    // The Base64 id of the paired Mac at `index`.
    Q_INVOKABLE QString macID(vintrel::RootModel* root, int index) const;
    Q_INVOKABLE QString macsFilter(vintrel::RootModel* root) const;
    Q_INVOKABLE QString detailTab(vintrel::RootModel* root) const;

private:
    struct Console;
    Console* consoleOf(const RootModel* root) const;
    std::vector<std::unique_ptr<Console>> consoles_;
};

}  // namespace vintrel
