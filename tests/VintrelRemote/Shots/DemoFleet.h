#pragma once

#include <QObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

class ConsoleModel;
class MacSession;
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
    // The Mac whose page the pictures show: thirty days of history are on
    // file for it when its console starts.
    static constexpr std::size_t detailMac = 2;

    DemoFleet();
    ~DemoFleet() override;

    // `macCount` Macs (at most 60) that never connect; grouped puts the first
    // two in Studio and the fourth in Lab. Nearby adds two unpaired Macs seen
    // nearby. A console with Macs, or one made `signedIn`, is signed in to an
    // account of Dana Whitfield; one without either shows the welcome screen.
    // Every history on file has been read when it returns.
    Q_INVOKABLE vintrel::RootModel* make(int macCount, bool grouped, bool nearby = false, bool signedIn = false);
    // Fixed statuses, readings and recent history for every Mac: most online
    // and busy to a different degree, some connecting, offline or in trouble;
    // the same picture on every run.
    Q_INVOKABLE void showReadings(vintrel::RootModel* root);
    // The account in one of its looks: "signedOut", "waiting", "createVault",
    // "approveOrRecover", "recoveryKey", "ready" (devices, a sync, a notice
    // and a problem), "joins" (two Macs waiting, one raised as the prompt).
    Q_INVOKABLE void showAccount(vintrel::RootModel* root, const QString& look);
    // What the clipboard holds, and whether it is marked as a secret that
    // clipboard histories leave out.
    Q_INVOKABLE QString clipboardText() const;
    Q_INVOKABLE bool clipboardMarkedSecret() const;
    Q_INVOKABLE void setClipboardText(const QString& text) const;
    Q_INVOKABLE void setAccountBusy(vintrel::RootModel* root, bool busy);
    // Every diagnostic panel's data for the Mac at `index`, the same on every
    // run: busy cores, a tight memory, three volumes with their rates, the
    // listening ports and a process list; with `inspected`, the inspector's
    // answers for the first process too.
    Q_INVOKABLE void showPanels(vintrel::RootModel* root, int index, bool inspected = false);
    // The Mac's process list a reading later: every process passes its CPU
    // figure on to the one listed before it, so the busiest order is another.
    Q_INVOKABLE void moveProcesses(vintrel::RootModel* root, int index);
    // The Mac's process list a reading later: the process `pid` has quit and
    // a new process, started now, has its pid.
    Q_INVOKABLE void replaceProcess(vintrel::RootModel* root, int index, int pid);
    // The GPU, models and Bluetooth panels' data in another look (see DemoGPUModelsBluetooth.h).
    Q_INVOKABLE void showDevicePanels(vintrel::RootModel* root, int index, const QString& look);
    // The containers panel's data for the Mac at `index`: a Docker engine
    // with running, paused and stopped containers, a Podman engine that is
    // not running, two virtual machines and a host process, and four images.
    // With `busy`, an action on a container and a run from an image are in
    // flight. Call it after the panel or the images pane has appeared.
    Q_INVOKABLE void showContainers(vintrel::RootModel* root, int index, bool busy = false);
    // The containers a reading later: the figures of every container with
    // figures moved on; the same containers in the same states.
    Q_INVOKABLE void moveContainerFigures(vintrel::RootModel* root, int index);
    // Alerts as the console raises them from showReadings: the busy Mac's CPU
    // alert and, with seven Macs or more, the seventh offline; the third Mac
    // busy too, too briefly for an alert; and `cleared` alerts that cleared
    // over the last days, a few of each kind and one of a kind this console
    // does not know.
    Q_INVOKABLE void showAlerts(vintrel::RootModel* root, int cleared);
    // Five actions on the first Macs, some of them failed, five minutes apart.
    Q_INVOKABLE void showActivity(vintrel::RootModel* root);
    // Mac `index` online with its panels, reporting the user "dana" and a
    // tunnel policy ("off", "ssh", "sshAndPorts" or "anyPort"; "none": no
    // policy); with `tunnel`, one tunnel to its port 3000 is open.
    Q_INVOKABLE void showRemote(vintrel::RootModel* root, int index, const QString& policy, bool tunnel = false);
    // The SSH sheet (its model) at a step: "opened", "failedLaunch",
    // "noAnswer" or "unsafeUser".
    Q_INVOKABLE void showSSHStep(QObject* sheetModel, const QString& look);
    // Moves the console's clock on, firing what falls due.
    Q_INVOKABLE void advance(vintrel::RootModel* root, double seconds);
    // Starts the console without a secret store: its key cannot be loaded.
    // Every dashboard figure of the Mac at `index`, online over the local
    // network: topology, a GPU, memory statistics, three volumes, network
    // interfaces, the busiest processes and ten minutes of live samples.
    Q_INVOKABLE void showDetail(vintrel::RootModel* root, int index);
    // The result of an action on the Mac's page, as the session reports it.
    Q_INVOKABLE void showBanner(vintrel::RootModel* root, int index, const QString& text, bool isError);
    // Marks the Mac as connecting, with no readings yet.
    Q_INVOKABLE void connectMac(vintrel::RootModel* root, int index);
    // Marks the Mac as offline for `reason`, with no readings.
    Q_INVOKABLE void takeOffline(vintrel::RootModel* root, int index, const QString& reason);
    // The history export's save dialog answers with `path` from now on
    // (empty: the user cancels); `chosen` receives the proposed name.
    Q_INVOKABLE void answerSaveWith(const QString& path);
    Q_INVOKABLE QString proposedSaveName() const { return proposedSaveName_; }
    // A path inside a folder of the fleet's own, and a file's text.
    Q_INVOKABLE QString temporaryPath(const QString& name) const;
    Q_INVOKABLE QString fileText(const QString& path) const;
    // One more reading of the Mac at `index`, a second after the last: a
    // live sample into its history and vitals to match.
    Q_INVOKABLE void nextReading(vintrel::RootModel* root, int index);
    // The history tab's range, as the user would pick it.
    Q_INVOKABLE void chooseHistoryRange(const QString& range);
    Q_INVOKABLE void failStart(vintrel::RootModel* root);
    Q_INVOKABLE void disconnectMac(vintrel::RootModel* root, int index);
    // An entry in the console's connection log at its clock's time; the
    // level is "info", "warning" or "error".
    Q_INVOKABLE void addLog(vintrel::RootModel* root, const QString& level, const QString& source,
                            const QString& message);
    // The Base64 id of the paired Mac at `index`.
    Q_INVOKABLE QString macID(vintrel::RootModel* root, int index) const;
    // A shot's way to a view model inside a screen, by its object name.
    Q_INVOKABLE QObject* find(QObject* within, const QString& name) const;
    Q_INVOKABLE QString macsFilter(vintrel::RootModel* root) const;
    Q_INVOKABLE QString detailTab(vintrel::RootModel* root) const;

private:
    struct Console;
    Console* consoleOf(const RootModel* root) const;
    MacSession* sessionAt(RootModel* root, int index) const;
    std::vector<std::unique_ptr<Console>> consoles_;
    QTemporaryDir files_;
    QString proposedSaveName_;
};

}  // namespace vintrel
