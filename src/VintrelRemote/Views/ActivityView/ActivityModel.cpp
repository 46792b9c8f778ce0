/*
 * Builds the activity page's rows from the console's log. A change of console or of its log leads
 * to rebuild(), which makes the whole list anew through activityRows() and hands it to the row
 * model that QML shows.
 */
#include "ActivityModel.h"

#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

std::vector<CardRow> activityRows(const std::vector<ConsoleActivity>& entries, const LocalDates& dates) {
    std::vector<CardRow> rows{CardRow{.kind = QStringLiteral("header")}};
    constexpr double blockGap = 20;
    // An empty log still gives the header, followed by a card with a single "empty" part.
    if (entries.empty()) {
        appendCard(rows, blockGap, 18, {{QStringLiteral("empty"), {}}});
        return rows;
    }
    std::vector<CardPart> parts;
    parts.reserve(entries.size());
    // The log appends, so the reverse of its order is newest first whatever
    // dates the entries carry.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        parts.push_back({QStringLiteral("entry"), {{QStringLiteral("entry"), activityRowMap(*entry, dates, true)}}, 4});
    appendCard(rows, blockGap, 10, std::move(parts));
    return rows;
}

void ActivityModel::setConsole(ConsoleModel* console) {
    if (console_ == console) return;
    // Otherwise the former console's log would keep triggering rebuilds.
    if (console_) disconnect(console_, nullptr, this, nullptr);
    console_ = console;
    if (console_) connect(console_, &ConsoleModel::activityChanged, this, &ActivityModel::rebuild);
    emit consoleChanged();
    rebuild();
}

void ActivityModel::rebuild() {
    // Without a console the list is truly empty, without even the header.
    rows_.replace(console_ ? activityRows(console_->activity().entries(), dates_) : std::vector<CardRow>{});
}

ConsoleModel* ActivityModel::console() const { return console_; }

}  // namespace vintrel
