#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vintrel {

// What a row of the Macs list shows of one Mac. The list keeps one per Mac
// and updates it in place: a binding reads one property, and only the
// bindings whose figures changed run again, where a rebuilt map of every
// figure made each row re-read all of them on any reading.
class MacsListMac : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY textsChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY statusChanged)
    Q_PROPERTY(QString route READ route NOTIFY statusChanged)
    Q_PROPERTY(bool online READ online NOTIFY statusChanged)
    // A share from 0 to 1, or undefined without a reading.
    Q_PROPERTY(QVariant cpu READ cpu NOTIFY cpuChanged)
    Q_PROPERTY(QVariantList cpuTrail READ cpuTrail NOTIFY cpuChanged)
    Q_PROPERTY(QVariant memory READ memory NOTIFY memoryChanged)
    Q_PROPERTY(QVariantList memoryTrail READ memoryTrail NOTIFY memoryChanged)
    Q_PROPERTY(QVariant disk READ disk NOTIFY diskChanged)
    Q_PROPERTY(QString download READ download NOTIFY ratesChanged)
    Q_PROPERTY(QString upload READ upload NOTIFY ratesChanged)

public:
    struct Values {
        QString name;
        QString subtitle;
        QString statusLine;
        QString status;
        QString reason;
        QString route;
        bool online = false;
        QVariant cpu;
        QVariantList cpuTrail;
        QVariant memory;
        QVariantList memoryTrail;
        QVariant disk;
        QString download;
        QString upload;
    };

    MacsListMac(QString id, Values values);

    QString id() const { return id_; }
    QString name() const { return values_.name; }
    QString subtitle() const { return values_.subtitle; }
    QString statusLine() const { return values_.statusLine; }
    QString status() const { return values_.status; }
    QString reason() const { return values_.reason; }
    QString route() const { return values_.route; }
    bool online() const { return values_.online; }
    QVariant cpu() const { return values_.cpu; }
    QVariantList cpuTrail() const { return values_.cpuTrail; }
    QVariant memory() const { return values_.memory; }
    QVariantList memoryTrail() const { return values_.memoryTrail; }
    QVariant disk() const { return values_.disk; }
    QString download() const { return values_.download; }
    QString upload() const { return values_.upload; }

    // Takes the new figures and tells only the properties that changed.
    void update(Values values);

signals:
    void nameChanged();
    void textsChanged();
    void statusChanged();
    void cpuChanged();
    void memoryChanged();
    void diskChanged();
    void ratesChanged();

private:
    QString id_;
    Values values_;
};

}  // namespace vintrel
