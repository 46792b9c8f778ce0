#pragma once

#include <QVariantList>

#include "SessionView.h"

namespace vintrel {

// The Mac page's header, tab bar, action banner and offline notice. While
// the page shows, its session is focused (read more often).
class MacDetailModel : public SessionView {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY changed)
    Q_PROPERTY(QString statusReason READ statusReason NOTIFY changed)
    Q_PROPERTY(QString routeName READ routeName NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QVariantMap routePill READ routePill NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString uptimeText READ uptimeText NOTIFY changed)
    Q_PROPERTY(QString sshHelp READ sshHelp NOTIFY changed)
    Q_PROPERTY(QString tunnelsHelp READ tunnelsHelp NOTIFY changed)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY changed)
    Q_PROPERTY(bool liveVisible READ liveVisible NOTIFY changed)
    Q_PROPERTY(QString liveText READ liveText NOTIFY changed)
    Q_PROPERTY(bool hasBanner READ hasBanner NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(bool bannerIsError READ bannerIsError NOTIFY changed)
    Q_PROPERTY(QVariantMap notice READ notice NOTIFY changed)
    Q_PROPERTY(bool hasVitals READ hasVitals NOTIFY changed)

public:
    using SessionView::SessionView;
    ~MacDetailModel() override;

    QString name() const;
    QString symbol() const;
    QString statusKind() const;
    QString statusReason() const;
    QString routeName() const;
    bool online() const;
    bool paused() const;
    QVariantMap routePill() const;
    QString subtitle() const;
    QString uptimeText() const;
    QString sshHelp() const;
    QString tunnelsHelp() const;
    QVariantList chips() const;
    QVariantList tabs() const;
    QString tab() const;
    void setTab(const QString& tab);
    bool liveVisible() const;
    QString liveText() const;
    bool hasBanner() const;
    QString bannerText() const;
    bool bannerIsError() const;
    QVariantMap notice() const;
    bool hasVitals() const;

    Q_INVOKABLE void dismissBanner();
    // The notice's button: "Try now" drops any attempt and starts afresh,
    // "Connect" ends the user's disconnection.
    Q_INVOKABLE void connectNow();
    // Opens a diagnostic panel of this Mac: the panel first, then the tab.
    Q_INVOKABLE void openVesk(const QString& kind);

protected:
    void watch(MacSession& session) override;
    void attached() override;

private:
    QPointer<MacSession> focused_;
};

}  // namespace vintrel
