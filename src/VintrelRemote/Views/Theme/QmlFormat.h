#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vintrel {

// The shared formats as QML sees them: `Format.percent(0.42)`.
class QmlFormat : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Format)
    QML_SINGLETON
public:
    using QObject::QObject;

    // undefined and null are no value.
    Q_INVOKABLE QString percent(const QVariant& fraction) const;
    // `date` is a date, or undefined or null for never.
    Q_INVOKABLE QString relative(const QVariant& date, const QDateTime& now) const;
};

}  // namespace vintrel
