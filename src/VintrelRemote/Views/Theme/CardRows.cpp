/*
 * Flattens cards into list rows that know their place in the card, and hands the fields of those
 * rows to QML by role.
 */
#include "CardRows.h"

namespace vintrel {

void appendCard(std::vector<CardRow>& rows, double gap, double inset, std::vector<CardPart> parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool first = i == 0;
        const bool last = i + 1 == parts.size();
        // A lone part is first and last at once, so that case is tested before the others.
        const QString card = first && last ? QStringLiteral("single")
                             : first       ? QStringLiteral("top")
                             : last        ? QStringLiteral("bottom")
                                           : QStringLiteral("middle");
        // The first part's own spacing is dropped in favour of the gap: gap 16 with spacings 8, 4
        // and 6 gives 16, 4 and 6.
        rows.push_back(CardRow{std::move(parts[i].kind), card, first ? gap : parts[i].spacing, inset, std::move(parts[i].fields)});
    }
}

QVariant CardRows::data(const QModelIndex& index, int role) const {
    const CardRow* row = rowAt(index);
    if (!row) return {};
    switch (role) {
        case KindRole: return row->kind;
        case CardRole: return row->card;
        case GapRole: return row->gap;
        case InsetRole: return row->inset;
        case FieldsRole: return row->fields;
        default: return {};
    }
}

QHash<int, QByteArray> CardRows::roleNames() const {
    // Delegates reach the values by these names, so renaming one breaks the QML that uses it.
    return {{KindRole, "kind"}, {CardRole, "card"}, {GapRole, "gap"}, {InsetRole, "inset"}, {FieldsRole, "fields"}};
}

}  // namespace vintrel
