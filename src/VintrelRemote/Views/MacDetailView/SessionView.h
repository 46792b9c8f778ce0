#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vintrel {

class ConsoleModel;
class MacSession;

// A view model over one Mac's live session: the page and its tabs set the
// console and the Mac's Base64 id, and redraw on `changed`, which follows
// the session signals the view reads (see watch()).
class SessionView : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY sessionChanged)
    Q_PROPERTY(QString macID READ macID WRITE setMacID NOTIFY sessionChanged)

public:
    using QObject::QObject;

    ConsoleModel* console() const;
    void setConsole(ConsoleModel* console);
    QString macID() const { return macID_; }
    void setMacID(const QString& macID);
    MacSession* session() const;

signals:
    void sessionChanged();
    void changed();

protected:
    // Connects the session's signals this view reads to `changed`.
    virtual void watch(MacSession&) {}
    virtual void attached() {}

private:
    void attach();

    QPointer<ConsoleModel> console_;
    QString macID_;
    QPointer<MacSession> session_;
};

// Optional figures as QML sees them: undefined for none.
inline QVariant optionalValue(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); }
inline QString qtext(const std::string& value) { return QString::fromStdString(value); }

}  // namespace vintrel
