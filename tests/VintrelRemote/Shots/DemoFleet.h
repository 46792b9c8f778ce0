#pragma once

#include <QObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vintrel {

class ConsoleModel;
class RootModel;

// Small consoles over paired Macs in temporary data folders, for the QML
// tests and the pictures: no network, no secret store.
class DemoFleet final : public QObject {
    Q_OBJECT

public:
    DemoFleet();
    ~DemoFleet() override;

    // `macCount` Macs (at most five); grouped puts the first two in Studio
    // and the fourth in Lab. Nearby adds two unpaired Macs seen nearby.
    Q_INVOKABLE vintrel::RootModel* make(int macCount, bool grouped, bool nearby = false);
    // Starts the console without a secret store: its key cannot be loaded.
    Q_INVOKABLE void failStart(vintrel::RootModel* root);
    Q_INVOKABLE void disconnectMac(vintrel::RootModel* root, int index);
    // The Base64 id of the paired Mac at `index`.
    Q_INVOKABLE QString macID(vintrel::RootModel* root, int index) const;
    Q_INVOKABLE QString macsFilter(vintrel::RootModel* root) const;
    Q_INVOKABLE QString detailTab(vintrel::RootModel* root) const;

private:
    struct Console;
    ConsoleModel* consoleOf(const RootModel* root) const;
    std::vector<std::unique_ptr<Console>> consoles_;
};

}  // namespace vintrel
