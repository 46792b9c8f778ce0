#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "RemoteConsoleKit/Fleet/AlertRules.h"

namespace vintrel {

class ConsoleModel;
class Preferences;
class UpdaterService;

// What the settings page shows and what its controls write. The page hands
// in the console, the preferences and the update service; every card reads
// its values here and writes through here, at once, without a save step.
// The view state of the page (a custom rate asked for, the fingerprint
// copied) lives here too and starts afresh with each page.
class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")
    Q_MOC_INCLUDE("VintrelRemote/App/Console/UpdaterService.h")
    Q_MOC_INCLUDE("Platform/Preferences/Preferences.h")
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    Q_PROPERTY(vintrel::Preferences* preferences READ preferences WRITE setPreferences NOTIFY preferencesChanged)

    // Appearance: the tiles with their selection and preview colours.
    Q_PROPERTY(QVariantList appearanceTiles READ appearanceTiles NOTIFY appearanceChanged)
    Q_PROPERTY(QVariantList themeTiles READ themeTiles NOTIFY appearanceChanged)

    // Live data.
    Q_PROPERTY(QStringList refreshEntries READ refreshEntries CONSTANT)
    Q_PROPERTY(int refreshIndex READ refreshIndex NOTIFY refreshChanged)
    Q_PROPERTY(bool showsCustom READ showsCustom NOTIFY refreshChanged)
    Q_PROPERTY(int refreshRate READ refreshRate NOTIFY refreshChanged)

    // Alerts: the switches as booleans and the chip rows as {title, selected} lists.
    Q_PROPERTY(QVariantMap rules READ rules NOTIFY rulesChanged)
    Q_PROPERTY(bool rulesAreDefault READ rulesAreDefault NOTIFY rulesChanged)

    // Data.
    Q_PROPERTY(int pairedCount READ pairedCount NOTIFY pairedChanged)
    Q_PROPERTY(QString folderText READ folderText NOTIFY consoleChanged)

    // This console.
    Q_PROPERTY(QString consoleName READ consoleName CONSTANT)
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY consoleChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    // The fixed texts that name this computer, by key.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

    // SSH.
    Q_PROPERTY(QStringList sshTitles READ sshTitles CONSTANT)
    Q_PROPERTY(int sshIndex READ sshIndex NOTIFY sshChanged)

public:
    explicit SettingsModel(QObject* parent = nullptr);

    ConsoleModel* console() const;
    void setConsole(ConsoleModel* console);
    Preferences* preferences() const;
    void setPreferences(Preferences* preferences);

    QVariantList appearanceTiles() const;
    QVariantList themeTiles() const;

    QStringList refreshEntries() const;
    int refreshIndex() const;
    bool showsCustom() const;
    int refreshRate() const;
    // An entry of the menu: a preset stores its rate, "Custom…" (the last)
    // shows the custom line and stores nothing.
    Q_INVOKABLE void chooseRefresh(int index);
    // The number field's committed text; text that is no number changes nothing.
    Q_INVOKABLE void typeRefresh(const QString& text);
    // The stepper's new value.
    Q_INVOKABLE void stepRefresh(double value);

    QVariantMap rules() const;
    bool rulesAreDefault() const;
    // A rule's switch: "cpuEnabled", "memoryEnabled", "diskEnabled",
    // "offlineEnabled", "notify".
    Q_INVOKABLE void setSwitch(const QString& field, bool on);
    // A chip of a row: "cpuThreshold", "cpuMinutes", "diskThreshold", "offlineMinutes".
    Q_INVOKABLE void chooseChip(const QString& field, int index);
    Q_INVOKABLE void restoreDefaults();

    int pairedCount() const;
    QString folderText() const;
    Q_INVOKABLE void clearAllHistory();
    // Makes the data folder when it is missing and shows it in the file manager.
    Q_INVOKABLE void showDataFolder();

    QString consoleName() const;
    QString fingerprint() const;
    bool copied() const { return copied_; }
    Q_INVOKABLE void copyFingerprint();
    QString version() const;
    QVariantMap texts() const;

    QStringList sshTitles() const;
    int sshIndex() const;
    Q_INVOKABLE void chooseSSH(int index);

signals:
    void consoleChanged();
    void preferencesChanged();
    void appearanceChanged();
    void refreshChanged();
    void rulesChanged();
    void pairedChanged();
    void copiedChanged();
    void sshChanged();

private:
    double currentRate() const;
    void storeRate(double value);
    void writeRules(const AlertRules& rules);

    QPointer<ConsoleModel> console_;
    QPointer<Preferences> preferences_;
    bool choosingCustom_ = false;
    bool copied_ = false;
};

}  // namespace vintrel
