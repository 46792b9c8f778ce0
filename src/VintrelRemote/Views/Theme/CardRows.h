#pragma once

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "VintrelRemote/Views/Theme/FlatRows.h"

namespace vintrel {

// One row of a page of cards flattened into a single list: a card is a run
// of rows, each drawing its own slice of the card's box.
struct CardRow {
    QString kind;         // what the page draws in the row
    QString card;         // the row's place in its card: "top", "middle", "bottom", "single"; "" outside a card
    double gap = 0;       // points above the row: before the card for the first row, else inside it
    double inset = 0;     // the card's padding
    QVariantMap fields;   // what the row shows
    friend bool operator==(const CardRow&, const CardRow&) = default;
};

// One part of a card, with the space above it inside the card.
struct CardPart {
    QString kind;
    QVariantMap fields;
    double spacing = 0;
};

// Adds one card of the given parts, `gap` below what comes before it.
void appendCard(std::vector<CardRow>& rows, double gap, double inset, std::vector<CardPart> parts);

class CardRows : public FlatRows<CardRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Roles { KindRole = Qt::UserRole + 1, CardRole, GapRole, InsetRole, FieldsRole };
    Q_ENUM(Roles)

    using FlatRows::FlatRows;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

}  // namespace vintrel
