#pragma once

#include <QAbstractItemModel>
#include <QVariantMap>

namespace vintrel {

// One row of a list model as a map from its role names to its values, as QML
// sees the row (tests and menus read rows so).
inline QVariantMap modelRow(const QAbstractItemModel& model, int row) {
    QVariantMap map;
    if (row < 0 || row >= model.rowCount()) return map;
    const QHash<int, QByteArray> names = model.roleNames();
    for (auto it = names.begin(); it != names.end(); ++it) {
        map.insert(QString::fromLatin1(it.value()), model.data(model.index(row, 0), it.key()));
    }
    return map;
}

}  // namespace vintrel
