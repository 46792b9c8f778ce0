/*
 * Connects the containers panel to the current session: it keeps the cards up to date, polls while
 * the panel is active and passes on the user's actions. Session signals come together in
 * listChanged, which also runs updateCards(), so the cards and the properties follow the same
 * snapshot. The token in loop_ doubles as the active flag and is replaced whenever polling has to
 * start over. An action goes from choose() straight to the session, or waits in confirming_ until
 * confirm() or cancel() settles it.
 */
#include "ContainersPanelModel.h"

#include <algorithm>

#include "ContainersPanelRules.h"
#include "ContainersPanelText.h"
#include "PanelLoads.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel {

using panels::qtext;

ContainersPanelModel::~ContainersPanelModel() {
    // Stops the polling that was started with this token, so that it does not go on for a panel
    // that is gone.
    if (loop_) loop_->cancel();
}

void ContainersPanelModel::follow(MacSession* session) {
    // These two connect the object to itself, so they must be unique: follow() may be called
    // again, and each repeat would otherwise add another update of the cards per signal.
    connect(this, &ContainersPanelModel::listChanged, this, &PanelHost::updatedChanged, Qt::UniqueConnection);
    connect(this, &ContainersPanelModel::listChanged, this, &ContainersPanelModel::updateCards, Qt::UniqueConnection);
    if (session) {
        connect(session, &MacSession::containersChanged, this, &ContainersPanelModel::listChanged);
        connect(session, &MacSession::busyContainerIDChanged, this, &ContainersPanelModel::listChanged);
        connect(session, &MacSession::capabilitiesChanged, this, &ContainersPanelModel::paneChanged);
        connect(session, &MacSession::statusChanged, this, &ContainersPanelModel::listChanged);
        // Capabilities feed both signals: paneChanged for whether images are in effect,
        // listChanged for the cards, whose Manage state is worked out again.
        connect(session, &MacSession::capabilitiesChanged, this, &ContainersPanelModel::listChanged);
    }
    // Emitted without a session as well; updateCards() then clears the cards of the previous one.
    emit listChanged();
    emit paneChanged();
    // A panel shown before its session was found starts asking now.
    if (loop_) {
        loop_->cancel();
        // A fresh token, because the old one is now cancelled and would stop the new polling too.
        loop_ = CancelToken();
        startPolling();
    }
}

void ContainersPanelModel::setActive(bool active) {
    // Past this check the state really changes, so the branch that deactivates can rely on loop_
    // holding a token.
    if (active == this->active()) return;
    if (active) {
        loop_ = CancelToken();
        startPolling();
    } else {
        loop_->cancel();
        loop_.reset();
    }
    emit activeChanged();
}

void ContainersPanelModel::startPolling() {
    // Being active without a session or console is allowed: the token is kept, and follow() calls
    // this again when a session comes.
    if (!loop_ || !session() || !console()) return;
    // The callback is handed to the polling and may be called after the panel is destroyed; the
    // guarded pointer is then null and the answer is false.
    QPointer<ContainersPanelModel> self(this);
    panels::pollContainers(session(), console()->clock(), *loop_, [self] { return self && self->showsImages(); });
}

void ContainersPanelModel::setPane(const QString& pane) {
    // Any other name is ignored and leaves the pane as it was.
    if (pane != QStringLiteral("Images") && pane != QStringLiteral("Containers")) return;
    const bool images = pane == QStringLiteral("Images");
    if (images == images_) return;
    // Only records the choice, whether or not the session supports images; showsImages() combines
    // the two.
    images_ = images;
    emit paneChanged();
}

QVariantList ContainersPanelModel::panes() const {
    const auto* s = session();
    if (!s || !s->supports(Operation::images)) return {};
    return {QVariantMap{{"value", QStringLiteral("Containers")}, {"title", QStringLiteral("Containers")}},
            QVariantMap{{"value", QStringLiteral("Images")}, {"title", QStringLiteral("Images")}}};
}

bool ContainersPanelModel::showsImages() const {
    const auto* s = session();
    return images_ && s && s->supports(Operation::images);
}

QVariantMap ContainersPanelModel::load() const {
    const auto* s = session();
    // No session yet looks the same as waiting for a first answer.
    if (!s) return {{"look", QStringLiteral("asking")}};
    return panels::loadChrome(s->containers());
}

QString ContainersPanelModel::updated() const {
    const auto* s = session();
    return s ? panels::updatedChrome(s->containers(), now()) : QString();
}

bool ContainersPanelModel::hasSnapshot() const {
    const auto* s = session();
    return s && s->containers().value().has_value();
}

QVariantMap ContainersPanelModel::headline() const {
    const auto* s = session();
    if (!s || !s->containers().value()) return {};
    const auto text = panels::containersHeadline(*s->containers().value(), s->mac().name());
    if (!text) return {};
    return panels::headlineLook(panels::Tone::neutral, *text, {});
}

bool ContainersPanelModel::manageOpen() const {
    const auto* s = session();
    // One busy container closes the menu for all of them, not just its own row.
    return s && s->actionsAllowed() && !s->busyContainerID();
}

void ContainersPanelModel::updateCards() {
    const auto* s = session();
    if (!s || !s->containers().value()) {
        // An empty update removes all the cards, so none outlive the snapshot they came from.
        engines_.update({});
        return;
    }
    engines_.update(containerCards(*s->containers().value(), s->actionsAllowed(), s->busyContainerID().has_value()));
}

bool ContainersPanelModel::showsMachines() const {
    const auto* s = session();
    return s && s->containers().value() && panels::showsVirtualMachines(*s->containers().value());
}

QString ContainersPanelModel::machinesNote() const {
    const auto* s = session();
    if (!s || !s->containers().value()) return {};
    return qtext(panels::machinesNote(*s->containers().value()));
}

QVariantList ContainersPanelModel::machines() const {
    const auto* s = session();
    if (!s || !s->containers().value()) return {};
    QVariantList rows;
    for (const auto& row : panels::machineRows(*s->containers().value()))
        rows.append(QVariantMap{{"label", qtext(row.label)}, {"value", qtext(row.value)}, {"goodDot", row.goodDot}});
    return rows;
}

QString ContainersPanelModel::manageHelp() const {
    return qtext(panels::manageHelp(actionsAllowed(), macName().toStdString()));
}

QVariantMap ContainersPanelModel::dialog() const {
    if (!confirming_) return {};
    // Worded when read, from the stored copy of the container, so a newer snapshot does not change
    // which container the dialog names.
    const auto confirmation =
        panels::containerConfirmation(confirming_->action, confirming_->container, macName().toStdString());
    return {{"icon", qtext(confirmation.icon)},
            {"title", qtext(confirmation.title)},
            {"message", qtext(confirmation.message)},
            {"confirm", qtext(confirmation.confirm)},
            {"destructive", confirmation.destructive}};
}

void ContainersPanelModel::choose(const QString& engineID, const QString& containerID, const QString& actionKey) {
    auto* s = session();
    const auto action = fromRawValue<ContainerAction>(actionKey.toStdString());
    // Checked again here because the state may have changed between opening the menu and choosing;
    // an unknown action key ends here too.
    if (!s || !action || !manageOpen() || !s->containers().value()) return;
    for (const auto& engine : s->containers().value()->engines) {
        if (qtext(engine.id()) != engineID) continue;
        for (const auto& container : engine.containers) {
            if (qtext(container.id) != containerID) continue;
            const auto offered = container.availableActions();
            // The container's state may have moved on since the menu was drawn, so the action must
            // still be among those offered now.
            if (std::find(offered.begin(), offered.end(), *action) == offered.end()) return;
            if (needsConfirmation(*action)) {
                // Stores copies, since the snapshot being walked can be replaced while the dialog
                // is open.
                confirming_ = Pending{*action, container, engine.kind};
                emit confirmingChanged();
            } else {
                s->perform(*action, container, engine.kind);
            }
            return;
        }
    }
}

void ContainersPanelModel::confirm() {
    if (!confirming_) return;
    // Copied first because the reset destroys the stored value. Clearing before performing closes
    // the dialog first and makes a second confirm() do nothing.
    const Pending pending = *confirming_;
    confirming_.reset();
    emit confirmingChanged();
    if (auto* s = session()) s->perform(pending.action, pending.container, pending.engine);
}

void ContainersPanelModel::cancel() {
    if (!confirming_) return;
    confirming_.reset();
    emit confirmingChanged();
}

void ContainersPanelModel::refresh() {
    if (auto* s = session()) s->loadContainers();
}

}  // namespace vintrel
