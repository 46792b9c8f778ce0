/*
 * Turns a user's request to quit a process, free a port or change containers and images into one
 * call on the session's client, then into a banner and an activity log entry. The public methods
 * check that the request may go out, build the event text and start a static coroutine without
 * waiting for it. That coroutine awaits the client's answer, reports the outcome or the failure,
 * and after an answer reloads the lists the action may have changed. Container actions and image
 * actions each hold a busy ID from before the request until the coroutine ends, which keeps a
 * second one from starting.
 */
#include "RemoteConsoleKit/ErrorText/ErrorText.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "RemoteConsoleKit/RemoteClient/RemoteClient.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/App/Sessions/SessionTexts.h"

namespace vintrel {

namespace {

// One action request's result, or the failure it ended with.
template <class T>
struct Answer {
    // Empty exactly when the request threw; the coroutines test this, not `failure`, to choose
    // their path.
    std::optional<T> result;
    std::exception_ptr failure;
};

// Turns a thrown error into a value. The action coroutines run with nobody awaiting them, so an
// exception that escaped one would reach neither the banner nor the log.
template <class T>
QCoro::Task<Answer<T>> answerOf(QCoro::Task<T> asking) {
    Answer<T> answer;
    try {
        answer.result = co_await std::move(asking);
    } catch (...) {
        answer.failure = std::current_exception();
    }
    co_return answer;
}

}  // namespace

// On false the caller must stop: the refusal has already been shown and logged as an error, in two
// different texts.
bool MacSession::requireSupport(const Operation& operation, const std::string& event) {
    if (supports(operation)) return true;
    setActionMessage(ActionMessage::make(std::string(SessionTexts::updateToDo), true));
    if (onAction_) onAction_(mac_.id(), event, std::string(SessionTexts::notSentUpdate), true);
    return false;
}

// Also used for answers that arrived but were not a success; `isError` tells them apart.
void MacSession::report(const std::string& event, const std::string& outcome, bool isError) {
    setActionMessage(ActionMessage::make(outcome, isError));
    if (onAction_) onAction_(mac_.id(), event, outcome, isError);
}

// Leaves the banner as it is, unlike `report`.
void MacSession::recordAction(const std::string& event, const std::string& outcome, bool isError) {
    if (onAction_) onAction_(mac_.id(), event, outcome, isError);
}

// The banner shows the bare sentence while the log entry gets a prefix: "No answer" is logged as
// "Failed: No answer".
void MacSession::fail(const std::string& event, const std::exception_ptr& error) {
    const std::string sentence = ErrorText::describe(error);
    setActionMessage(ActionMessage::make(sentence, true));
    if (onAction_) onAction_(mac_.id(), event, "Failed: " + sentence, true);
}

void MacSession::quit(ProcessEntry process, bool force) {
    // Without a client the request is dropped silently, with no banner and no log entry.
    if (!client_) return;
    // Built before the call below, which moves `process` away.
    std::string event = SessionTexts::quitEvent(process, force);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on to its end
    // without its handle.
    terminate(QPointer<MacSession>(this), client_, std::move(process), force, std::move(event));
}

void MacSession::freePort(PortInfo port, bool force) {
    if (!client_) return;
    std::string event = SessionTexts::freePortEvent(port, force);
    releasePort(QPointer<MacSession>(this), client_, std::move(port), force, std::move(event));
}

void MacSession::perform(ContainerAction action, ContainerInfo container, ContainerEngineKind engine) {
    // A second request while one is under way is ignored, even for another container.
    if (!client_ || busyContainerID_) return;
    std::string event = SessionTexts::containerEvent(action, container, engine);
    publish(&MacSession::busyContainerID_, OptionalText(container.id), &MacSession::busyContainerIDChanged);
    changeContainer(QPointer<MacSession>(this), client_, action, std::move(container), engine, std::move(event));
}

void MacSession::removeImage(ImageInfo image) {
    if (!client_ || busyImageID_) return;
    std::string event = SessionTexts::removeImageEvent(image);
    // Checked before the busy ID is set, so a refusal leaves nothing to clear.
    if (!requireSupport(Operation::imageRemove, event)) return;
    publish(&MacSession::busyImageID_, OptionalText(image.id()), &MacSession::busyImageIDChanged);
    deleteImage(QPointer<MacSession>(this), client_, std::move(image), std::move(event));
}

void MacSession::runContainer(ImageInfo image, ContainerRunOptions options) {
    // Shares the busy ID with `removeImage`, so a removal and a run exclude each other.
    if (!client_ || busyImageID_) return;
    std::string event = SessionTexts::runContainerEvent(image);
    if (!requireSupport(Operation::containerRun, event)) return;
    publish(&MacSession::busyImageID_, OptionalText(image.id()), &MacSession::busyImageIDChanged);
    startContainer(QPointer<MacSession>(this), client_, std::move(image), std::move(options), std::move(event));
}

QCoro::Task<> MacSession::terminate(QPointer<MacSession> self, std::shared_ptr<RemoteClient> client,
                                    ProcessEntry process, bool force, std::string event) {
    // The coroutine's own shared pointer keeps the client alive across the wait, even if the
    // session lets go of it or is destroyed.
    auto asking = answerOf(client->quitProcess(process, force));
    auto [result, failure] = co_await std::move(asking);
    if (!self) co_return;
    if (!result) {
        self->fail(event, failure);
        co_return;
    }
    // The list is reloaded even when the answer is not a success.
    self->report(event, SessionTexts::describe(*result, process.name()), !result->isSuccess());
    auto reloading = self->loadProcesses();
    co_await std::move(reloading);
}

QCoro::Task<> MacSession::releasePort(QPointer<MacSession> self, std::shared_ptr<RemoteClient> client, PortInfo port,
                                      bool force, std::string event) {
    auto asking = answerOf(client->freePort(port, force));
    auto [result, failure] = co_await std::move(asking);
    if (!self) co_return;
    if (!result) {
        self->fail(event, failure);
        co_return;
    }
    self->report(event, SessionTexts::describe(*result, "Port " + decimalText(port.port)), !result->isSuccess());
    // Stays empty if the request below fails, which keeps the old list and the action's banner. A
    // reply with no ports is still a value and does empty the list.
    std::optional<std::vector<PortInfo>> ports;
    try {
        auto asking = client->ports();
        ports = co_await std::move(asking);
    } catch (...) {
    }
    // The session may have gone during this second wait, so it is tested again.
    if (self && ports) self->publish(&MacSession::ports_, std::move(*ports), &MacSession::portsChanged);
}

QCoro::Task<> MacSession::changeContainer(QPointer<MacSession> self, std::shared_ptr<RemoteClient> client,
                                          ContainerAction action, ContainerInfo container, ContainerEngineKind engine,
                                          std::string event) {
    auto asking = answerOf(client->containerAction(action, container, engine));
    auto [result, failure] = co_await std::move(asking);
    if (!self) co_return;
    if (result) {
        self->report(event, result->message(action, container.name), !result->isSuccess());
        auto reloading = self->loadContainers();
        co_await std::move(reloading);
        if (!self) co_return;
    } else {
        self->fail(event, failure);
    }
    // Reached after success and failure alike; otherwise `perform` would ignore every later
    // request. After an answer it waits for the reload, so the container stays busy until then.
    self->publish(&MacSession::busyContainerID_, OptionalText(), &MacSession::busyContainerIDChanged);
}

QCoro::Task<> MacSession::deleteImage(QPointer<MacSession> self, std::shared_ptr<RemoteClient> client, ImageInfo image,
                                      std::string event) {
    auto asking = answerOf(client->removeImage(image));
    auto [result, failure] = co_await std::move(asking);
    // Left empty on failure, which sends `finishImageAction` down its error path.
    std::optional<ActionMessage> outcome;
    if (result) outcome = ActionMessage::make(result->messageRemovingImage(image.displayName()), !result->isSuccess());
    auto finishing = finishImageAction(self, std::move(event), std::move(outcome), failure);
    co_await std::move(finishing);
}

QCoro::Task<> MacSession::startContainer(QPointer<MacSession> self, std::shared_ptr<RemoteClient> client,
                                         ImageInfo image, ContainerRunOptions options, std::string event) {
    auto asking = answerOf(client->runContainer(image, options));
    auto [result, failure] = co_await std::move(asking);
    std::optional<ActionMessage> outcome;
    if (result) outcome = ActionMessage::make(result->message(image.displayName()), !result->isSuccess());
    auto finishing = finishImageAction(self, std::move(event), std::move(outcome), failure);
    co_await std::move(finishing);
}

// An image removal or a container run changes both lists: images first, then containers.
QCoro::Task<> MacSession::finishImageAction(QPointer<MacSession> self, std::string event,
                                            std::optional<ActionMessage> outcome, std::exception_ptr failure) {
    if (!self) co_return;
    if (outcome) {
        self->report(event, outcome->text, outcome->isError);
        auto images = self->loadImages();
        co_await std::move(images);
        if (!self) co_return;
        auto containers = self->loadContainers();
        co_await std::move(containers);
        if (!self) co_return;
    } else {
        self->fail(event, failure);
    }
    // Cleared last, once both reloads are over or the failure is shown, so no new image action
    // starts in between.
    self->publish(&MacSession::busyImageID_, OptionalText(), &MacSession::busyImageIDChanged);
}

}  // namespace vintrel
