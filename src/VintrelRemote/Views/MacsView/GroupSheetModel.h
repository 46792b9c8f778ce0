#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vintrel {

class ConsoleModel;

// The group sheet (creating or renaming a group) and the delete
// confirmation, driven by the console model's group editor and group to
// delete. The sheet keeps the typed name and the last refusal; typing
// clears the refusal.
class GroupSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    // True while the console asks for the sheet.
    Q_PROPERTY(bool editing READ editing NOTIFY editorChanged)
    Q_PROPERTY(QString title READ title NOTIFY editorChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY editorChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY editorChanged)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY editorChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY nameChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY deletingChanged)

public:
    explicit GroupSheetModel(QObject* parent = nullptr);

    ConsoleModel* console() const;
    void setConsole(ConsoleModel* console);
    bool editing() const;
    QString title() const;
    QString icon() const;
    QString explanation() const;
    QString saveTitle() const;
    QString name() const { return name_; }
    void setName(const QString& name);
    bool canSave() const;
    QString problem() const { return problem_; }
    bool deleting() const;
    QString deleteTitle() const;
    QString deleteMessage() const;

    // Creates or renames; a refusal stays on the sheet, success closes it.
    Q_INVOKABLE bool save();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void confirmDelete();
    // However the confirmation closes.
    Q_INVOKABLE void closeDelete();

signals:
    void consoleChanged();
    void editorChanged();
    void nameChanged();
    void problemChanged();
    void deletingChanged();

private:
    void editorMayHaveChanged();
    void setProblem(const QString& problem);

    QPointer<ConsoleModel> console_;
    QString name_;
    QString problem_;
    QString editorID_;
};

}  // namespace vintrel
