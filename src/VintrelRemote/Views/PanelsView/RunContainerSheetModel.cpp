/*
 * Holds the typed state of the run-container form and derives the rest from it on demand. Setters
 * store raw text and emit formChanged; the problem line and the run button then ask result()
 * afresh, which passes the drafts to the rules in panels. Port rows are addressed by key, not by
 * place. rowsChanged marks a row coming or going, while an edit inside a row emits formChanged
 * alone. run() checks the form once more before the session gets the options.
 */
#include "RunContainerSheetModel.h"

#include <algorithm>

#include "ContainersPanelText.h"
#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel {

using panels::qtext;

RunContainerSheetModel::RunContainerSheetModel(MacSession* session, ImageInfo image, QObject* parent)
    : QObject(parent), session_(session), image_(std::move(image)) {
    // The subtitle, the exposure caption and canRun read the session, so its changes are passed on
    // as changes of the form. Without a session the form can still be filled in, but canRun stays
    // false.
    if (session_) {
        connect(session_, &MacSession::statusChanged, this, &RunContainerSheetModel::formChanged);
        connect(session_, &MacSession::capabilitiesChanged, this, &RunContainerSheetModel::formChanged);
        connect(session_, &MacSession::busyImageIDChanged, this, &RunContainerSheetModel::formChanged);
        connect(session_, &MacSession::macChanged, this, &RunContainerSheetModel::formChanged);
    }
}

std::string RunContainerSheetModel::macName() const { return session_ ? session_->mac().name() : std::string(); }

QString RunContainerSheetModel::title() const { return qtext(panels::runSheetTitle(image_)); }

QString RunContainerSheetModel::subtitle() const { return qtext(panels::runSheetSubtitle(macName())); }

void RunContainerSheetModel::setName(const QString& name) {
    // An unchanged value emits nothing, which keeps a two-way binding from going round in circles.
    if (name_ == name) return;
    name_ = name;
    emit formChanged();
}

void RunContainerSheetModel::setExposeToNetwork(bool expose) {
    if (expose_ == expose) return;
    expose_ = expose;
    emit formChanged();
}

QString RunContainerSheetModel::exposureCaption() const {
    return qtext(panels::exposureCaption(expose_, macName()));
}

QVariantList RunContainerSheetModel::ports() const {
    QVariantList list;
    for (const auto& row : rows_) {
        // The key travels with the row so that QML can hand it back to setHost, setContainer,
        // setProto or removePort.
        list.append(QVariantMap{{"key", row.key},
                                {"host", qtext(row.draft.host)},
                                {"container", qtext(row.draft.container)},
                                {"proto", qtext(row.draft.proto)}});
    }
    return list;
}

// Computed anew at each call and not stored, so problem() and canRun() judge the same fields by
// the same rules.
panels::RunSheetResult RunContainerSheetModel::result() const {
    std::vector<panels::PortDraft> drafts;
    drafts.reserve(rows_.size());
    for (const auto& row : rows_) drafts.push_back(row.draft);
    return panels::runSheetResult(name_.toStdString(), drafts, expose_);
}

QString RunContainerSheetModel::problem() const { return qtext(result().problem.value_or("")); }

bool RunContainerSheetModel::canRun() const {
    return session_ && panels::canRun(result(), session_->actionsAllowed(), session_->busyImageID().has_value());
}

// Null for a key whose row is gone. The pointer leads into rows_, so it must not be kept across
// addPort or removePort, which can move the elements.
panels::PortDraft* RunContainerSheetModel::draft(int key) {
    const auto found = std::find_if(rows_.begin(), rows_.end(), [key](const Row& row) { return row.key == key; });
    return found == rows_.end() ? nullptr : &found->draft;
}

void RunContainerSheetModel::addPort() {
    if (!canAddPort()) return;
    // Keys are not used twice: with rows 1, 2 and 3, removing 2 leaves 1 and 3, and the next row
    // gets 4. The new draft has empty port fields, so the form reports a number problem until they
    // are filled in or the row is removed.
    rows_.push_back({nextKey_++, {}});
    emit rowsChanged();
    // canAddPort is notified by rowsChanged, problem and canRun by formChanged, so both signals
    // are needed here and in removePort.
    emit formChanged();
}

void RunContainerSheetModel::removePort(int key) {
    const auto found = std::find_if(rows_.begin(), rows_.end(), [key](const Row& row) { return row.key == key; });
    if (found == rows_.end()) return;
    rows_.erase(found);
    emit rowsChanged();
    emit formChanged();
}

void RunContainerSheetModel::setHost(int key, const QString& text) {
    auto* row = draft(key);
    // A late edit for a removed row ends here quietly, as does text that is already stored.
    if (!row || row->host == text.toStdString()) return;
    row->host = text.toStdString();
    emit formChanged();
}

void RunContainerSheetModel::setContainer(int key, const QString& text) {
    auto* row = draft(key);
    if (!row || row->container == text.toStdString()) return;
    row->container = text.toStdString();
    emit formChanged();
}

void RunContainerSheetModel::setProto(int key, const QString& proto) {
    auto* row = draft(key);
    // Only the exact lower-case words pass, so a draft's protocol is either "tcp" or "udp"; "TCP"
    // is ignored.
    if (!row || (proto != QStringLiteral("tcp") && proto != QStringLiteral("udp")) || row->proto == proto.toStdString()) {
        return;
    }
    row->proto = proto.toStdString();
    emit formChanged();
}

void RunContainerSheetModel::run() {
    const auto form = result();
    // Checked here again because the session may have gone, become busy or lost its permission
    // since the button was drawn. canRun also guarantees that form.options is present, which the
    // dereference below relies on.
    if (!session_ || !panels::canRun(form, session_->actionsAllowed(), session_->busyImageID().has_value())) return;
    session_->runContainer(image_, *form.options);
    // Emitted right after the hand-over; the outcome of the container's start is not awaited here.
    emit finished();
}

}  // namespace vintrel
