/*
 * Turns the panel's list of server maps into keyed rows and serves them to QML by role. Each
 * address becomes the row's key and the whole map its look, and KeyedRows takes the complete new
 * list in one call.
 */
#include "DNSServerRows.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace vintrel {

void DNSServerRows::replaceWith(const QVariantList& servers) {
    std::vector<DNSServerRow> rows;
    rows.reserve(static_cast<std::size_t>(servers.size()));
    for (const QVariant& server : servers) {
        const QVariantMap look = server.toMap();
        rows.push_back({look.value(QStringLiteral("address")).toString(), look});
    }
    replace(std::move(rows));
}

QVariant DNSServerRows::data(const QModelIndex& index, int role) const {
    const DNSServerRow* row = rowAt(index);
    if (!row) return {};
    switch (role) {
        case AddressRole: return row->key;
        case LookRole: return row->look;
        default: return {};
    }
}

QHash<int, QByteArray> DNSServerRows::roleNames() const { return {{AddressRole, "address"}, {LookRole, "look"}}; }

}  // namespace vintrel
