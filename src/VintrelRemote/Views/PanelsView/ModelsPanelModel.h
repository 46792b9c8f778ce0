#pragma once

#include <QVariantList>
#include <QVariantMap>

#include <optional>

#include "VintrelLive/CancelToken.h"
#include "VintrelRemote/Views/PanelsView/PanelModels.h"

namespace vintrel {

// The models panel: the Mac's local LLM runners, asked for again 3 s after
// each answer while the panel is shown.
class ModelsPanelModel : public PanelHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString loadLook READ loadLook NOTIFY contentChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY contentChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY contentChanged)
    // Empty unless the Mac runs no runner at all.
    Q_PROPERTY(QVariantMap headline READ headline NOTIFY contentChanged)
    // {id, title, note, models: [{name, value}], runnerNote}, in the Mac's order.
    Q_PROPERTY(QVariantList runners READ runners NOTIFY contentChanged)
public:
    using PanelHost::PanelHost;
    ~ModelsPanelModel() override;
    bool active() const { return loop_.has_value(); }
    void setActive(bool active);
    QString loadLook() const;
    QString loadError() const;
    bool hasSnapshot() const;
    QVariantMap headline() const;
    QVariantList runners() const;
    // "Try again": one more request, beside the poll.
    Q_INVOKABLE void retry();
signals:
    void activeChanged();
    void contentChanged();

protected:
    void follow(MacSession* session) override;

private:
    void startPolling();
    std::optional<CancelToken> loop_;
};

}  // namespace vintrel
