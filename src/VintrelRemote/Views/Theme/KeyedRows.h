#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vintrel {

// A short list of rows for a Repeater, each row a map known by one of its
// fields. A new list keeps the row of every key it still holds, moved to
// where it now stands and changed in place, so what QML drew for a row
// lives on (an open menu, the pointer's highlight); only rows of new keys
// are made and only rows of keys gone are dropped.
class KeyedRows final : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { RowRole = Qt::UserRole + 1 };
    Q_ENUM(Roles)

    explicit KeyedRows(QString key, QObject* parent = nullptr);

    int count() const { return static_cast<int>(rows_.size()); }
    // The row at `index` as QML sees it; an empty map past the end.
    Q_INVOKABLE QVariantMap get(int index) const;
    void replace(const QVariantList& rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    qsizetype find(const QVariant& key, qsizetype from) const;

    QString key_;
    QList<QVariantMap> rows_;
};

}  // namespace vintrel
