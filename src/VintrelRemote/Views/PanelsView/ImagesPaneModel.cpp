/*
 * Feeds the images pane from the followed session's image list and carries out its Run and Delete
 * actions. Session signals are gathered into listChanged, after which QML reads the getters again;
 * these work from the session's current list and keep no copy. The first load waits until the pane
 * is active and a session exists, whichever comes last. Delete takes two steps, askDelete and then
 * confirmDelete or cancelDelete, with the chosen image held in between, while Run opens a sheet
 * model that this object owns until closeRun.
 */
#include "ImagesPaneModel.h"

#include "ContainersPanelText.h"
#include "ImagesPaneRules.h"
#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel {

using panels::qtext;

void ImagesPaneModel::follow(MacSession* session) {
    // The unique flag matters because follow can run again for another session: the link lies
    // within this object, and a second one would emit updatedChanged twice per change.
    connect(this, &ImagesPaneModel::listChanged, this, &PanelHost::updatedChanged, Qt::UniqueConnection);
    if (session) {
        connect(session, &MacSession::imagesChanged, this, &ImagesPaneModel::listChanged);
        connect(session, &MacSession::busyImageIDChanged, this, &ImagesPaneModel::listChanged);
        connect(session, &MacSession::statusChanged, this, &ImagesPaneModel::listChanged);
        connect(session, &MacSession::capabilitiesChanged, this, &ImagesPaneModel::listChanged);
    }
    // The getters already answer for the new session, or for none, so QML has to read them again
    // even before anything is loaded.
    emit listChanged();
    // Must come before loadOnce, which would otherwise return early because the former session had
    // been asked.
    asked_ = false;
    loadOnce();
}

void ImagesPaneModel::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    emit activeChanged();
    loadOnce();
}

// Once per showing: the list changes after that only on Refresh, "Try again",
// or the session's own reload after a delete or a run.
void ImagesPaneModel::loadOnce() {
    auto* s = session();
    // An early return leaves asked_ unset, so the later of the two events, activation or a
    // session, still triggers the load.
    if (!active_ || asked_ || !s) return;
    asked_ = true;
    s->loadImages();
}

QVariantMap ImagesPaneModel::load() const {
    const auto* s = session();
    if (!s) return {{"look", QStringLiteral("asking")}};
    return panels::loadChrome(s->images());
}

QString ImagesPaneModel::updated() const {
    const auto* s = session();
    return s ? panels::updatedChrome(s->images(), now()) : QString();
}

bool ImagesPaneModel::hasSnapshot() const {
    const auto* s = session();
    return s && s->images().value().has_value();
}

QVariantMap ImagesPaneModel::card() const {
    const auto* s = session();
    if (!s || !s->images().value()) return {};
    const auto& snapshot = *s->images().value();
    // Rows are listed only while the engine runs. Otherwise the status text takes their place and
    // "empty" stays false, so a stopped engine isn't shown as one without images.
    const bool running = snapshot.status.kind == EngineStatus::Kind::running;
    QVariantList rows;
    if (running) {
        for (const auto& image : snapshot.images) {
            rows.append(QVariantMap{{"id", qtext(image.id())},
                                    {"name", qtext(image.displayName())},
                                    {"subtitle", qtext(panels::imageSubtitle(image))},
                                    {"size", qtext(image.sizeText)},
                                    {"inUse", image.isInUse()}});
        }
    }
    return {{"title", qtext(panels::imagesTitle(snapshot))},
            {"note", qtext(panels::imagesNote(snapshot))},
            {"statusText", qtext(running ? std::string() : snapshot.status.text)},
            {"empty", running && snapshot.images.empty()},
            {"rows", rows}};
}

bool ImagesPaneModel::buttonsEnabled() const {
    const auto* s = session();
    return s && panels::imageButtonsEnabled(s->actionsAllowed(), s->busyImageID().has_value());
}

QString ImagesPaneModel::runHelp() const { return qtext(panels::runHelp(actionsAllowed(), macName().toStdString())); }

QString ImagesPaneModel::deleteHelp() const {
    return qtext(panels::deleteHelp(actionsAllowed(), macName().toStdString()));
}

QVariantMap ImagesPaneModel::deleteDialog() const {
    if (!deleting_) return {};
    const auto mac = macName().toStdString();
    return {{"title", qtext(panels::deleteImageTitle(*deleting_, mac))},
            {"message", qtext(panels::deleteImageMessage(mac))}};
}

// Compares ids as QString, the form in which card handed them to QML. Returns a copy, which
// outlives a reload of the list; none means the id has left the list since the row was drawn.
std::optional<ImageInfo> ImagesPaneModel::shownImage(const QString& id) const {
    const auto* s = session();
    if (!s || !s->images().value()) return std::nullopt;
    for (const auto& image : s->images().value()->images)
        if (qtext(image.id()) == id) return image;
    return std::nullopt;
}

void ImagesPaneModel::askDelete(const QString& id) {
    if (!buttonsEnabled()) return;
    auto image = shownImage(id);
    if (!image) return;
    // The held copy keeps the dialog on the image that was clicked, even if the list reloads while
    // it is open.
    deleting_ = std::move(image);
    emit deletingChanged();
}

void ImagesPaneModel::confirmDelete() {
    if (!deleting_) return;
    // The image is moved out and the dialog state cleared before the removal starts, so a second
    // confirm finds nothing and returns.
    ImageInfo image = std::move(*deleting_);
    deleting_.reset();
    emit deletingChanged();
    if (auto* s = session()) s->removeImage(std::move(image));
}

void ImagesPaneModel::cancelDelete() {
    if (!deleting_) return;
    deleting_.reset();
    emit deletingChanged();
}

void ImagesPaneModel::askRun(const QString& id) {
    if (!buttonsEnabled()) return;
    auto image = shownImage(id);
    if (!image) return;
    // Drops a sheet that is still open, so at most one is current; the new sheet takes this object
    // as its parent.
    closeRun();
    runSheet_ = new RunContainerSheetModel(session(), std::move(*image), this);
    connect(runSheet_, &RunContainerSheetModel::finished, this, &ImagesPaneModel::closeRun);
    emit runSheetChanged();
}

void ImagesPaneModel::closeRun() {
    if (!runSheet_) return;
    // The sheet's own signal may be what closes it.
    runSheet_->disconnect(this);
    // Deletion waits for the event loop, since an immediate delete could destroy the sheet in the
    // middle of its own finished signal.
    runSheet_->deleteLater();
    // Cleared before the signal, so QML reads null and not a sheet about to be deleted.
    runSheet_ = nullptr;
    emit runSheetChanged();
}

// Goes past asked_, so it can ask again as often as it is called.
void ImagesPaneModel::refresh() {
    if (auto* s = session()) s->loadImages();
}

}  // namespace vintrel
