#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <unordered_set>

#include "AppMenus.h"
#include "MenuModel.h"
#include "SidebarModel.h"

namespace vintrel {

class AccountController;
class ConsoleModel;
class MacSession;
class Preferences;
class UpdaterService;

// What the console window shows, decided from the console model's published
// state: the page of the route, the sheets it asks for, the sidebar's rows,
// the status bar's texts, the menus and the context menus. The window binds
// to it and writes back through it; every rule lives in the C++ functions
// it calls.
//
// Signed out shows the welcome screen: the account's phase decides, unless
// setSignedOut() fixed it (screens rendered without an account).
class RootModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app makes the root model.")
    Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")
    Q_MOC_INCLUDE("VintrelRemote/App/Account/AccountController.h")
    Q_MOC_INCLUDE("VintrelRemote/App/Console/UpdaterService.h")
    Q_MOC_INCLUDE("Platform/Preferences/Preferences.h")
    // What the pages read: a page's own model takes the console from here.
    Q_PROPERTY(vintrel::ConsoleModel* console READ console CONSTANT)
    // The signed-in user's first name, and the Macs waiting to join the
    // account ({id, name, fingerprint, createdAt, expiresAt}); without an
    // account, none.
    Q_PROPERTY(QString accountFirstName READ accountFirstName NOTIFY accountChanged)
    Q_PROPERTY(QVariantList pendingJoins READ pendingJoins NOTIFY accountChanged)
    // What the account and settings pages work on beside the console.
    Q_PROPERTY(vintrel::AccountController* accountController READ accountController NOTIFY accountControllerChanged)
    Q_PROPERTY(vintrel::Preferences* preferences READ preferences CONSTANT)
    Q_PROPERTY(vintrel::UpdaterService* updater READ updater CONSTANT)
    // The keyboard shortcuts of the menus, as the settings page lists them:
    // {keys, meaning}.
    Q_PROPERTY(QVariantList shortcutTable READ shortcutTable CONSTANT)
    Q_PROPERTY(bool signedOut READ signedOut WRITE setSignedOut NOTIFY signedOutChanged)
    Q_PROPERTY(QString page READ page NOTIFY pageChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageChanged)
    Q_PROPERTY(QString pageMacID READ pageMacID NOTIFY pageChanged)
    Q_PROPERTY(QString startupError READ startupError NOTIFY pageChanged)
    Q_PROPERTY(QString route READ route NOTIFY pageChanged)
    // The tab of a Mac's page and the panel of its panels tab, by raw value
    // ("Dashboard", "CPU"); shared by every Mac's page.
    Q_PROPERTY(QString detailTab READ detailTab WRITE setDetailTab NOTIFY detailTabChanged)
    Q_PROPERTY(QString vesk READ vesk WRITE setVesk NOTIFY veskChanged)
    Q_PROPERTY(bool showingPalette READ showingPalette WRITE setShowingPalette NOTIFY sheetsChanged)
    Q_PROPERTY(bool showingAddMac READ showingAddMac WRITE setShowingAddMac NOTIFY sheetsChanged)
    Q_PROPERTY(bool showingReportIssue READ showingReportIssue WRITE setShowingReportIssue NOTIFY sheetsChanged)
    // "newGroup", "renameGroup" or "" when no group sheet is asked for.
    Q_PROPERTY(QString groupSheet READ groupSheet NOTIFY sheetsChanged)
    Q_PROPERTY(QString groupToDelete READ groupToDelete NOTIFY sheetsChanged)
    // The name of the Mac of a pending SSH or tunnels request, or "".
    Q_PROPERTY(QString sshMac READ sshMac NOTIFY sheetsChanged)
    Q_PROPERTY(QString tunnelsMac READ tunnelsMac NOTIFY sheetsChanged)
    // Whether a Mac's join request is raised as the sheet: never while the
    // Add-a-Mac sheet is open, so a join never covers it. A Mac may ask with
    // an empty name, so this is not the name's presence.
    Q_PROPERTY(bool showingJoin READ showingJoin NOTIFY sheetsChanged)
    Q_PROPERTY(QString onlineText READ onlineText NOTIFY statusChanged)
    Q_PROPERTY(bool anyOnline READ anyOnline NOTIFY statusChanged)
    Q_PROPERTY(QString reachText READ reachText NOTIFY statusChanged)
    Q_PROPERTY(QString alertsText READ alertsText NOTIFY statusChanged)
    Q_PROPERTY(int alertCount READ alertCount NOTIFY statusChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(bool sidebarCollapsed READ sidebarCollapsed WRITE setSidebarCollapsed NOTIFY sidebarCollapsedChanged)
    Q_PROPERTY(QString sidebarToggleTip READ sidebarToggleTip NOTIFY sidebarCollapsedChanged)
    Q_PROPERTY(vintrel::SidebarModel* sidebar READ sidebar CONSTANT)
    Q_PROPERTY(vintrel::SidebarModel* commands READ commands CONSTANT)
    // The menu bar's menus, and every command that has a shortcut: the window
    // binds those keys once, the menus only show them.
    Q_PROPERTY(vintrel::MenuModel* menuBar READ menuBar CONSTANT)
    Q_PROPERTY(vintrel::MenuModel* shortcuts READ shortcuts CONSTANT)

public:
    // Without preferences the sidebar's state lives in memory only.
    RootModel(ConsoleModel& console, Preferences* preferences, UpdaterService* updater = nullptr,
              QObject* parent = nullptr);

    // The account whose phase and join prompt the window follows.
    void setAccount(AccountController* account);

    ConsoleModel* console() const { return &console_; }
    QString accountFirstName() const;
    QVariantList pendingJoins() const;
    AccountController* accountController() const;
    Preferences* preferences() const;
    UpdaterService* updater() const;
    QVariantList shortcutTable() const;
    bool signedOut() const;
    void setSignedOut(bool signedOut);
    QString page() const;
    QString pageTitle() const;
    QString pageMacID() const;
    QString startupError() const;
    QString route() const;
    QString detailTab() const;
    void setDetailTab(const QString& tab);
    QString vesk() const;
    void setVesk(const QString& vesk);
    bool showingPalette() const;
    void setShowingPalette(bool value);
    bool showingAddMac() const;
    void setShowingAddMac(bool value);
    bool showingReportIssue() const;
    void setShowingReportIssue(bool value);
    QString groupSheet() const;
    QString groupToDelete() const;
    QString sshMac() const;
    QString tunnelsMac() const;
    bool showingJoin() const;
    QString onlineText() const;
    bool anyOnline() const;
    QString reachText() const;
    QString alertsText() const;
    int alertCount() const;
    QString versionText() const;
    bool sidebarCollapsed() const;
    void setSidebarCollapsed(bool collapsed);
    QString sidebarToggleTip() const;
    SidebarModel* sidebar() { return &sidebar_; }
    SidebarModel* commands() { return &commands_; }
    MenuModel* menuBar() { return &menuBar_; }
    MenuModel* shortcuts() { return &shortcuts_; }

    // A screen by its route key ("overview", "macs", …); a Mac by the Base64 of its id.
    Q_INVOKABLE void go(const QString& routeKey);
    Q_INVOKABLE void openMac(const QString& macID);
    // A sidebar command: "search", "addMac", "reportIssue", "account", "settings".
    Q_INVOKABLE void runCommand(const QString& command);
    // What clicking a sidebar row does, by the row's key.
    Q_INVOKABLE void activate(const QString& rowKey);
    Q_INVOKABLE void toggleSidebar() { setSidebarCollapsed(!sidebarCollapsed()); }
    Q_INVOKABLE void toggleFolded(const QString& groupID);
    // The group's row: the Macs screen filtered to the group.
    Q_INVOKABLE void showGroup(const QString& groupID);
    // Closing a sheet writes its state back: "palette", "addMac",
    // "reportIssue", "group", "deleteGroup", "ssh", "tunnels"; closing the
    // join sheet dismisses the join without deciding it.
    Q_INVOKABLE void dismiss(const QString& sheet);
    // Context menus as lists of maps {title, action, argument, checked,
    // destructive, inert, separator, submenu}, and what choosing an entry does.
    Q_INVOKABLE QVariantList macMenu(const QString& macID);
    Q_INVOKABLE void runMacMenu(const QString& macID, const QString& action, const QString& argument);
    Q_INVOKABLE QVariantList groupMenu(const QString& groupID);
    // The same entries into the model a context menu is built from.
    Q_INVOKABLE void fillMacMenu(vintrel::MenuModel* menu, const QString& macID);
    Q_INVOKABLE void fillGroupMenu(vintrel::MenuModel* menu, const QString& groupID);
    Q_INVOKABLE void runGroupMenu(const QString& groupID, const QString& action, const QString& argument);
    // A menu-bar command's action (see MenuCommand); disabled ones do nothing.
    Q_INVOKABLE void runMenu(const QString& action);

signals:
    void signedOutChanged();
    void pageChanged();
    void detailTabChanged();
    void veskChanged();
    void sheetsChanged();
    void statusChanged();
    void sidebarCollapsedChanged();
    void accountChanged();
    void quitRequested();
    void accountControllerChanged();

private:
    void refreshSidebar();
    // Sessions change their status by the hundred while a fleet connects:
    // the rows of the sessions that changed are redrawn once per turn of the
    // event loop, and the rest of the list is left alone.
    void showSessionSoon(MacSession* session);
    void showSessions();
    void statusChangedSoon();
    void emitStatus();
    QStringList statusTexts() const;
    void watchSessions();
    void applyAppearance();
    QString preference(const char* key) const;
    QString foldedGroups() const;
    MenuState menuState() const;
    void refreshMenus();
    std::vector<MenuEntry> macMenuEntriesOf(const QString& macID);
    std::vector<MenuEntry> groupMenuEntriesOf(const QString& groupID) const;
    void noteSignedOut();
    MacSession* sessionOf(const QString& macID);
    void dropStaleRequests();

    ConsoleModel& console_;
    QPointer<Preferences> preferences_;
    QPointer<UpdaterService> updater_;
    QPointer<AccountController> account_;
    std::optional<bool> signedOut_;
    bool shownSignedOut_ = true;
    bool collapsedInMemory_ = false;
    QString foldedInMemory_;
    std::unordered_set<MacSession*> sessionsToShow_;
    bool statusQueued_ = false;
    // The status bar's texts as last published: a turn in which none of
    // them changed publishes nothing.
    QStringList statusShown_;
    // The sessions whose signals reach this model.
    std::unordered_set<const QObject*> watched_;
    SidebarModel sidebar_;
    SidebarModel commands_;
    MenuModel menuBar_;
    MenuModel shortcuts_;
};

}  // namespace vintrel
