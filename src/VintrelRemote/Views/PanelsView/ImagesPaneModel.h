#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "ContainerVeskKit/Models/ImageModels.h"
#include "PanelModels.h"
#include "RunContainerSheetModel.h"

namespace vintrel {

// The images pane of the containers panel: the engine's images, asked for
// once when the pane is shown and again on Refresh, with Run (the run sheet)
// and Delete (after a confirmation) on each row.
class ImagesPaneModel : public PanelHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // look, error, loading
    Q_PROPERTY(QVariantMap load READ load NOTIFY listChanged)
    Q_PROPERTY(QString updated READ updated NOTIFY updatedChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY listChanged)
    // title, note, statusText, empty, rows
    Q_PROPERTY(QVariantMap card READ card NOTIFY listChanged)
    Q_PROPERTY(bool buttonsEnabled READ buttonsEnabled NOTIFY listChanged)
    Q_PROPERTY(QString runHelp READ runHelp NOTIFY changed)
    Q_PROPERTY(QString deleteHelp READ deleteHelp NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(QVariantMap deleteDialog READ deleteDialog NOTIFY deletingChanged)
    Q_PROPERTY(vintrel::RunContainerSheetModel* runSheet READ runSheet NOTIFY runSheetChanged)
public:
    using PanelHost::PanelHost;

    bool active() const { return active_; }
    void setActive(bool active);
    QVariantMap load() const;
    QString updated() const;
    bool hasSnapshot() const;
    QVariantMap card() const;
    bool buttonsEnabled() const;
    QString runHelp() const;
    QString deleteHelp() const;
    bool deleting() const { return deleting_.has_value(); }
    QVariantMap deleteDialog() const;
    RunContainerSheetModel* runSheet() const { return runSheet_.data(); }

    // Rows are found by the image's id in the list as shown.
    Q_INVOKABLE void askDelete(const QString& image);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void askRun(const QString& image);
    Q_INVOKABLE void closeRun();
    Q_INVOKABLE void refresh();

signals:
    void activeChanged();
    void listChanged();
    void deletingChanged();
    void runSheetChanged();

protected:
    void follow(MacSession* session) override;

private:
    std::optional<ImageInfo> shownImage(const QString& id) const;
    void loadOnce();

    bool active_ = false;
    bool asked_ = false;
    std::optional<ImageInfo> deleting_;
    QPointer<RunContainerSheetModel> runSheet_;
};

}  // namespace vintrel
