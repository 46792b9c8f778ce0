#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "ContainerVeskKit/Models/ImageModels.h"
#include "RunContainerSheetRules.h"

namespace vintrel {

class MacSession;

// The run-container form for one image of one Mac: what the user typed, the
// first problem with it, and the hand-over to the session. Each opening of
// the sheet gets a new one, so nothing is remembered from the last.
class RunContainerSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The images pane makes one for each opening of the sheet.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY formChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(bool exposeToNetwork READ exposeToNetwork WRITE setExposeToNetwork NOTIFY formChanged)
    Q_PROPERTY(QString exposureCaption READ exposureCaption NOTIFY formChanged)
    // One {key, host, container, proto} per row; redrawn only when a row comes or goes.
    Q_PROPERTY(QVariantList ports READ ports NOTIFY rowsChanged)
    Q_PROPERTY(bool canAddPort READ canAddPort NOTIFY rowsChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY formChanged)
    Q_PROPERTY(bool canRun READ canRun NOTIFY formChanged)
public:
    RunContainerSheetModel(MacSession* session, ImageInfo image, QObject* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QString name() const { return name_; }
    void setName(const QString& name);
    bool exposeToNetwork() const { return expose_; }
    void setExposeToNetwork(bool expose);
    QString exposureCaption() const;
    QVariantList ports() const;
    bool canAddPort() const { return panels::canAddPort(rows_.size()); }
    QString problem() const;
    bool canRun() const;

    Q_INVOKABLE void addPort();
    Q_INVOKABLE void removePort(int key);
    Q_INVOKABLE void setHost(int key, const QString& text);
    Q_INVOKABLE void setContainer(int key, const QString& text);
    Q_INVOKABLE void setProto(int key, const QString& proto);
    // Hands valid options to the session and asks for the sheet to close; an
    // invalid form, or one that may not run now, does nothing.
    Q_INVOKABLE void run();

    const ImageInfo& image() const { return image_; }

signals:
    void formChanged();
    void rowsChanged();
    void finished();

private:
    struct Row {
        int key = 0;
        panels::PortDraft draft;
    };
    panels::RunSheetResult result() const;
    std::string macName() const;
    panels::PortDraft* draft(int key);

    QPointer<MacSession> session_;
    ImageInfo image_;
    QString name_;
    bool expose_ = false;
    std::vector<Row> rows_;
    int nextKey_ = 1;
};

}  // namespace vintrel
