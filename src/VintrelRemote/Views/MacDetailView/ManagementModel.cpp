/*
 * Backs the management tab with values read afresh from the session and the console, and passes
 * the tab's buttons on to them. Names and connection state come from the session, while alerts,
 * activity, renaming and removal go through the console by the session's id. Signals from both
 * sides are merged into changed, so one event makes QML read the whole tab again. Actions without
 * the session or console they need do nothing.
 */
#include "ManagementModel.h"

#include "DetailRules.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

void ManagementModel::watch(MacSession& session) {
    for (auto signal : {&MacSession::macChanged, &MacSession::statusChanged})
        connect(&session, signal, this, &SessionView::changed);
}

void ManagementModel::attached() {
    if (!console()) return;
    // Called after a change of either console or Mac, so earlier links to this console are cut
    // first; otherwise each new Mac would add another set and repeat changed.
    console()->disconnect(this);
    for (auto signal : {&ConsoleModel::alertsChanged, &ConsoleModel::activityChanged, &ConsoleModel::pairedChanged})
        connect(console(), signal, this, &SessionView::changed);
}

QString ManagementModel::ownName() const { return session() ? qtext(session()->mac().identity.name) : QString(); }
// Empty when no nickname is set. The Mac's own name is not filled in here; nameNote() shows it
// instead.
QString ManagementModel::nickname() const {
    return session() && session()->mac().nickname ? qtext(*session()->mac().nickname) : QString();
}
QString ManagementModel::nameNote() const {
    return QStringLiteral("Shown in this console only. Leave empty to use \u201C%1\u201D.").arg(ownName());
}
bool ManagementModel::paused() const { return session() && session()->isPaused(); }
QString ManagementModel::connectionText() const { return qtext(DetailRules::connectionText(paused())); }

QVariantList ManagementModel::alerts() const {
    QVariantList list;
    if (!session() || !console()) return list;
    for (const FleetAlert& alert : console()->alertsFor(session()->id())) list.append(alertRowMap(alert, dates_, false));
    return list;
}

QVariantList ManagementModel::actions() const {
    QVariantList list;
    if (!session() || !console()) return list;
    // Only this Mac's entries are handed on, with 30 as the limit, so the rows are built from a
    // list already sorted and cut.
    for (const ConsoleActivity& entry : newestFirst(console()->activity().entriesFor(session()->id()), 30))
        list.append(activityRowMap(entry, dates_, false));
    return list;
}

QString ManagementModel::forgetTitle() const { return session() ? qtext("Forget " + session()->mac().name() + "?") : QString(); }
QString ManagementModel::forgetMessage() const {
    // Without a session this asks for the wording for a Mac with no workspace, so the text is
    // never empty for want of a session.
    return qtext(DetailRules::forgetMessage(session() && session()->mac().workspaceID.has_value()));
}
QString ManagementModel::clearTitle() const {
    return session() ? qtext("Clear the history of " + session()->mac().name() + "?") : QString();
}

void ManagementModel::rename(const QString& name) {
    if (session() && console()) console()->rename(session()->id(), name.toStdString());
}

void ManagementModel::connectMac() {
    if (session()) session()->connect();
}

void ManagementModel::reconnect() {
    if (!session()) return;
    // The argument tells whether the user asked for the disconnection: false here, true in
    // disconnectMac(). Passing true here would mark the Mac as disconnected by the user.
    session()->disconnect(false);
    session()->connect();
}

void ManagementModel::disconnectMac() {
    if (session()) session()->disconnect(true);
}

void ManagementModel::clearHistory() {
    if (session() && console()) console()->clearHistory(session()->id());
}

void ManagementModel::forget() {
    if (session() && console()) console()->remove(session()->id());
}

void ManagementModel::openTab(const QString& tab) {
    if (session() && console()) openMacPage(*console(), macID(), tab);
}

void ManagementModel::openAlertSettings() {
    if (console()) console()->setRoute(Route::of(Route::Kind::settings));
}

}  // namespace vintrel
