/*
 * Builds display-ready cards and rows from a container snapshot and feeds them to nested list
 * models, one list of containers inside each engine's card. containerCards() does the wording and
 * holds no state; EngineCards::update() then takes its result, reuses the row list of an engine
 * that stays and retires the lists of engines that left. Views reach a row list through the card's
 * ContainersRole, which looks it up by engine id, so the id map must be current before the cards
 * change.
 */
#include "ContainerCards.h"

#include <QVariantMap>

#include "ContainersPanelRules.h"
#include "PanelLooks.h"

namespace vintrel {

using panels::qtext;

std::vector<std::pair<EngineCard, std::vector<ContainerRow>>> containerCards(const ContainerSnapshot& snapshot,
                                                                            bool actionsAllowed, bool busy) {
    std::vector<std::pair<EngineCard, std::vector<ContainerRow>>> cards;
    for (const auto& engine : snapshot.engines) {
        std::vector<ContainerRow> rows;
        for (const auto& container : engine.containers) {
            QVariantList actions;
            // Each action carries its raw value as the key and its title for display. The key is
            // what comes back when the user chooses, so it has to stay convertible to a
            // ContainerAction.
            for (const auto action : container.availableActions())
                actions.append(QVariantMap{{"key", qtext(rawValue(action))}, {"title", qtext(title(action))}});
            rows.push_back({.key = qtext(container.id),
                            .name = qtext(container.name),
                            .subtitle = qtext(panels::containerSubtitle(container)),
                            .stats = qtext(panels::containerStatsText(container).value_or("")),
                            .state = qtext(container.state.label()),
                            .dot = qtext(roleName(panels::containerDot(container.state))),
                            .actions = actions,
                            .manageEnabled = panels::manageEnabled(container, actionsAllowed, busy)});
        }
        // A running engine has no status text and may be marked empty; one that is not running
        // shows its own words and is never marked empty, even with no containers listed. Running
        // with 0 containers therefore gives an empty text and empty = true.
        const bool running = engine.status.kind == EngineStatus::Kind::running;
        cards.emplace_back(EngineCard{.key = qtext(engine.id()),
                                      .title = qtext(panels::engineTitle(engine)),
                                      .note = qtext(panels::engineNote(engine)),
                                      .statusText = qtext(running ? std::string() : engine.status.text),
                                      .empty = running && engine.containers.empty()},
                           std::move(rows));
    }
    return cards;
}

QVariant ContainerRows::data(const QModelIndex& index, int role) const {
    const ContainerRow* row = rowAt(index);
    if (!row) return {};
    switch (role) {
        case ContainerIDRole: return row->key;
        case NameRole: return row->name;
        case SubtitleRole: return row->subtitle;
        case StatsRole: return row->stats;
        case StateRole: return row->state;
        case DotRole: return row->dot;
        case ActionsRole: return row->actions;
        case ManageEnabledRole: return row->manageEnabled;
        default: return {};
    }
}

QHash<int, QByteArray> ContainerRows::roleNames() const {
    return {{ContainerIDRole, "containerID"}, {NameRole, "name"}, {SubtitleRole, "subtitle"}, {StatsRole, "stats"},
            {StateRole, "stateLabel"},             {DotRole, "dot"},   {ActionsRole, "actions"},   {ManageEnabledRole, "manageEnabled"}};
}

// Compares field by field so that only the roles that differ are reported. The key is left out
// because it is the row's identity, not something that changes within a row. A field added to
// ContainerRow with a role of its own needs a line here too, or its changes go unreported.
QList<int> ContainerRows::changedRoles(const ContainerRow& before, const ContainerRow& after) const {
    QList<int> roles;
    const auto check = [&roles](bool differs, int role) {
        if (differs) roles.append(role);
    };
    check(before.name != after.name, NameRole);
    check(before.subtitle != after.subtitle, SubtitleRole);
    check(before.stats != after.stats, StatsRole);
    check(before.state != after.state, StateRole);
    check(before.dot != after.dot, DotRole);
    check(before.actions != after.actions, ActionsRole);
    check(before.manageEnabled != after.manageEnabled, ManageEnabledRole);
    return roles;
}

void EngineCards::update(std::vector<std::pair<EngineCard, std::vector<ContainerRow>>> cards) {
    // An engine's rows are in place before its card is, so a new card is
    // made with its rows.
    QHash<QString, ContainerRows*> kept;
    std::vector<EngineCard> heads;
    for (auto& [card, rows] : cards) {
        // Checked before the map is touched: the first entry has already taken the list out of
        // containers_, so a second one would create another list and overwrite the first in kept.
        if (kept.contains(card.key)) continue;  // an engine listed twice shows once
        // Taking the list out, not just reading it, leaves containers_ holding only the engines
        // that are gone. With A and B shown and B and C arriving, B's list is reused, C gets a new
        // one and A's stays behind.
        ContainerRows* list = containers_.take(card.key);
        if (!list) list = new ContainerRows(this);
        list->replace(std::move(rows));
        kept.insert(card.key, list);
        heads.push_back(std::move(card));
    }
    // The new map goes in before replace(), because views told of new cards may ask for
    // ContainersRole at once and data() looks the list up here.
    const QHash<QString, ContainerRows*> gone = std::exchange(containers_, kept);
    replace(std::move(heads));
    // After the cards that showed them have gone.
    for (ContainerRows* list : gone) list->deleteLater();
}

QVariant EngineCards::data(const QModelIndex& index, int role) const {
    const EngineCard* card = rowAt(index);
    if (!card) return {};
    switch (role) {
        case EngineIDRole: return card->key;
        case TitleRole: return card->title;
        case NoteRole: return card->note;
        case StatusTextRole: return card->statusText;
        case EmptyRole: return card->empty;
        // Handed out as a QObject pointer so QML can use it as a model. The list belongs to this
        // object, and the pointer stays the same for as long as the engine remains in the cards.
        case ContainersRole: return QVariant::fromValue<QObject*>(containers(card->key));
        default: return {};
    }
}

QHash<int, QByteArray> EngineCards::roleNames() const {
    return {{EngineIDRole, "engineID"}, {TitleRole, "title"}, {NoteRole, "note"},
            {StatusTextRole, "statusText"}, {EmptyRole, "empty"}, {ContainersRole, "containerRows"}};
}

}  // namespace vintrel
