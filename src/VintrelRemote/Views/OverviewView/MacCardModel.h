#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "VintrelRemote/Views/Theme/OncePerTurn.h"

namespace vintrel {

class ConsoleModel;
class MacSession;

// A sparkline's values as QML takes them.
QVariantList numberList(const std::vector<double>& values);

// What one Mac's card shows.
struct MacCardLook {
    // The header: model symbol, name over its one-line description, status.
    QString name;
    QString subtitle;
    QString symbol;
    QString statusKind;  // "online", "connecting" or "offline"
    QString statusWord;
    bool online = false;
    // The three metrics (fractions, or invalid without a reading) and the
    // colour of the CPU trail.
    QVariant cpu;
    QVariant memory;
    QVariant disk;
    QColor trailColor;
    QVariantList trail;
    // The footer: a problem (in warning, with a triangle) or the uptime or
    // why it is offline, and the network rates while online.
    QString footer;
    bool footerIssue = false;
    QColor footerColor;
    bool showRates = false;
    QString rateIn;
    QString rateOut;
};

// One Mac's card, watching only that Mac's session. The time it reads
// ("Up 3d 4h", "Paired …") is the console clock's when the card is rebuilt,
// which happens at most once per turn after the session published a change.
// Each part of the card signals apart and only when it changed: every second
// brings a Mac's metrics, trail and rates, seldom anything else, and a card
// redoes only what shows them.
class MacCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    // The Base64 of the Mac's id.
    Q_PROPERTY(QString macID READ macID WRITE setMacID NOTIFY macIDChanged)
    Q_PROPERTY(QStringList metricLabels READ metricLabels CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY headerChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY headerChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY headerChanged)
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY headerChanged)
    Q_PROPERTY(QString statusWord READ statusWord NOTIFY headerChanged)
    Q_PROPERTY(bool online READ online NOTIFY headerChanged)
    Q_PROPERTY(QVariant cpu READ cpu NOTIFY metricsChanged)
    Q_PROPERTY(QVariant memory READ memory NOTIFY metricsChanged)
    Q_PROPERTY(QVariant disk READ disk NOTIFY metricsChanged)
    Q_PROPERTY(QColor trailColor READ trailColor NOTIFY metricsChanged)
    Q_PROPERTY(QVariantList trail READ trail NOTIFY trailChanged)
    Q_PROPERTY(QString footer READ footer NOTIFY footerChanged)
    Q_PROPERTY(bool footerIssue READ footerIssue NOTIFY footerChanged)
    Q_PROPERTY(QColor footerColor READ footerColor NOTIFY footerChanged)
    Q_PROPERTY(bool showRates READ showRates NOTIFY footerChanged)
    Q_PROPERTY(QString rateIn READ rateIn NOTIFY footerChanged)
    Q_PROPERTY(QString rateOut READ rateOut NOTIFY footerChanged)

public:
    explicit MacCardModel(QObject* parent = nullptr);

    ConsoleModel* console() const;
    void setConsole(ConsoleModel* console);
    QString macID() const { return macID_; }
    void setMacID(const QString& macID);

    const MacCardLook& look() const { return look_; }
    static QStringList metricLabels();
    QString name() const { return look_.name; }
    QString subtitle() const { return look_.subtitle; }
    QString symbol() const { return look_.symbol; }
    QString statusKind() const { return look_.statusKind; }
    QString statusWord() const { return look_.statusWord; }
    bool online() const { return look_.online; }
    QVariant cpu() const { return look_.cpu; }
    QVariant memory() const { return look_.memory; }
    QVariant disk() const { return look_.disk; }
    QColor trailColor() const { return look_.trailColor; }
    QVariantList trail() const { return look_.trail; }
    QString footer() const { return look_.footer; }
    bool footerIssue() const { return look_.footerIssue; }
    QColor footerColor() const { return look_.footerColor; }
    bool showRates() const { return look_.showRates; }
    QString rateIn() const { return look_.rateIn; }
    QString rateOut() const { return look_.rateOut; }

    // The card's look of a session at `now` (also for tests).
    static MacCardLook lookOf(const MacSession& session, double now);

signals:
    void consoleChanged();
    void macIDChanged();
    void headerChanged();
    void metricsChanged();
    void trailChanged();
    void footerChanged();

private:
    void attach();
    void rebuild();

    QPointer<ConsoleModel> console_;
    QString macID_;
    QPointer<MacSession> session_;
    MacCardLook look_;
    OncePerTurn rebuildSoon_;
};

}  // namespace vintrel
