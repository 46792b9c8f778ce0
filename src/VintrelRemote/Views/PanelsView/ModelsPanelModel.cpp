/*
 * Polls the session for local LLM runners while the panel is active and maps the latest snapshot
 * for QML. The cancel token in loop_ is both the poll's handle and the active flag: it exists
 * exactly while the panel is active, even before there is a session to ask. Each start cancels the
 * former token first, and modelsChanged from the session leads QML to read the getters again.
 */
#include "VintrelRemote/Views/PanelsView/ModelsPanelModel.h"

#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/Views/PanelsView/ModelsPanelRules.h"
#include "VintrelRemote/Views/PanelsView/PanelLoads.h"
#include "VintrelRemote/Views/PanelsView/PanelLooks.h"

namespace vintrel {

using panels::qtext;

ModelsPanelModel::~ModelsPanelModel() {
    // The poll is handed the token, not this object, so it has to be cancelled here to end with
    // the panel.
    if (loop_) loop_->cancel();
}

void ModelsPanelModel::follow(MacSession* session) {
    if (session) connect(session, &MacSession::modelsChanged, this, &ModelsPanelModel::contentChanged);
    emit contentChanged();
    // A panel shown before its session was found starts asking now.
    if (loop_) startPolling();
}

void ModelsPanelModel::setActive(bool active) {
    // Past this test the state really changes, so in the else branch loop_ is known to hold a
    // token.
    if (active == this->active()) return;
    if (active) {
        startPolling();
    } else {
        loop_->cancel();
        loop_.reset();
    }
    emit activeChanged();
}

void ModelsPanelModel::startPolling() {
    if (loop_) loop_->cancel();
    // A new token is needed because the old one stays cancelled. It is set even without a session
    // or console, which keeps the panel active until follow can start the poll.
    loop_ = CancelToken();
    if (session() && console()) panels::pollModels(session(), console()->clock(), *loop_);
}

QString ModelsPanelModel::loadLook() const { return panels::loadLookOf(session(), &MacSession::models); }

QString ModelsPanelModel::loadError() const { return panels::loadErrorOf(session(), &MacSession::models); }

bool ModelsPanelModel::hasSnapshot() const {
    const auto* s = session();
    return s && s->models().value().has_value();
}

QVariantMap ModelsPanelModel::headline() const {
    const auto* s = session();
    // The conditional yields a temporary optional, which the reference keeps alive to the end of
    // the function, so this is a copy of the snapshot.
    const auto& snapshot = s ? s->models().value() : std::nullopt;
    // No snapshot yet and a snapshot with runners both give an empty map; the headline is for a
    // known absence of runners.
    if (!snapshot || !snapshot->runners.empty()) return {};
    return panels::headlineLook(panels::Tone::neutral, panels::noRunnerHeadline(s->mac().name()),
                                {std::string(panels::modelsDetail)});
}

QVariantList ModelsPanelModel::runners() const {
    const auto* s = session();
    const auto& snapshot = s ? s->models().value() : std::nullopt;
    QVariantList list;
    if (!snapshot) return list;
    for (const auto& runner : snapshot->runners) {
        QVariantList models;
        for (const auto& model : runner.models)
            models.append(QVariantMap{{"name", qtext(model.name)}, {"value", qtext(panels::modelDetails(model))}});
        list.append(QVariantMap{{"id", qtext(runner.id())},
                                {"title", qtext(displayName(runner.kind))},
                                {"note", qtext(panels::runnerUsageNote(runner))},
                                {"models", models},
                                {"runnerNote", qtext(runner.note.value_or(""))}});
    }
    return list;
}

// Leaves loop_ alone, so the running poll keeps its own rhythm.
void ModelsPanelModel::retry() {
    if (auto* s = session()) s->loadModels();
}

}  // namespace vintrel
