#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "VintrelRemote/Views/Theme/OncePerTurn.h"

namespace vintrel {

class ConsoleModel;
class MacSession;

// A sparkline's values as QML takes them.
QVariantList numberList(const std::vector<double>& values);

// One Mac's card, watching only that Mac's session: `card` holds its name,
// subtitle, model symbol, status word and colour, the three metrics, the CPU
// trail and its colour, the footer and the network rates. The time it reads
// ("Up 3d 4h", "Paired …") is the console clock's when the card is rebuilt,
// which happens at most once per turn after the session published a change.
class MacCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    // The Base64 of the Mac's id.
    Q_PROPERTY(QString macID READ macID WRITE setMacID NOTIFY macIDChanged)
    Q_PROPERTY(QVariantMap card READ card NOTIFY cardChanged)

public:
    explicit MacCardModel(QObject* parent = nullptr);

    ConsoleModel* console() const;
    void setConsole(ConsoleModel* console);
    QString macID() const { return macID_; }
    void setMacID(const QString& macID);
    QVariantMap card() const { return card_; }

    // The card's look of a session at `now` (also for tests).
    static QVariantMap lookOf(const MacSession& session, double now);

signals:
    // Apart, so that a card's look can read both, see MacCard.qml.
    void consoleChanged();
    void macIDChanged();
    void cardChanged();

private:
    void attach();
    void rebuild();

    QPointer<ConsoleModel> console_;
    QString macID_;
    QPointer<MacSession> session_;
    QVariantMap card_;
    OncePerTurn rebuildSoon_;
};

}  // namespace vintrel
