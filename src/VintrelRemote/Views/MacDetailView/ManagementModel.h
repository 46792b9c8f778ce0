#pragma once

#include <QVariantList>

#include "SessionView.h"
#include "VintrelRemote/Views/Theme/FleetRows.h"

namespace vintrel {

// The management tab: the Mac's name in this console, its connection, its
// active alerts, the actions sent to it, and clearing or forgetting it.
class ManagementModel : public SessionView {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString ownName READ ownName NOTIFY changed)
    Q_PROPERTY(QString nickname READ nickname NOTIFY changed)
    Q_PROPERTY(QString nameNote READ nameNote NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY changed)
    Q_PROPERTY(QVariantList alerts READ alerts NOTIFY changed)
    Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
    Q_PROPERTY(QString forgetTitle READ forgetTitle NOTIFY changed)
    Q_PROPERTY(QString forgetMessage READ forgetMessage NOTIFY changed)
    Q_PROPERTY(QString clearTitle READ clearTitle NOTIFY changed)

public:
    using SessionView::SessionView;

    QString ownName() const;
    QString nickname() const;
    QString nameNote() const;
    bool paused() const;
    QString connectionText() const;
    QVariantList alerts() const;
    QVariantList actions() const;
    QString forgetTitle() const;
    QString forgetMessage() const;
    QString clearTitle() const;

    Q_INVOKABLE void rename(const QString& name);
    Q_INVOKABLE void connectMac();
    // Drops the connection and opens it again, without marking the Mac as
    // disconnected by the user.
    Q_INVOKABLE void reconnect();
    Q_INVOKABLE void disconnectMac();
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void forget();
    Q_INVOKABLE void openAlertSettings();
    // An alert row's click: this Mac's page on the alert's tab.
    Q_INVOKABLE void openTab(const QString& tab);

protected:
    void watch(MacSession& session) override;
    void attached() override;

private:
    LocalDates dates_;
};

}  // namespace vintrel
