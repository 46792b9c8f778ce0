#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "VintrelRemote/Views/Theme/KeyedRows.h"

namespace vintrel {

// One server in use, keyed by its address, with its last test's look.
struct DNSServerRow {
    QString key;
    QVariantMap look;  // probe, icon, text, role
    friend bool operator==(const DNSServerRow&, const DNSServerRow&) = default;
};

// The servers' rows on screen: a server keeps its row while it stays in
// use, so a new answer changes that row and no other.
class DNSServerRows : public KeyedRows<DNSServerRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Roles { AddressRole = Qt::UserRole + 1, LookRole };
    Q_ENUM(Roles)

    using KeyedRows::KeyedRows;

    // From the panel's list of servers, each a map with its address.
    void replaceWith(const QVariantList& servers);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

}  // namespace vintrel
