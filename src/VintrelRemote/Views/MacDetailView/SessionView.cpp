/*
 * Resolves a console and a Base64 Mac id to a live session. The two setters may run in either
 * order, as each one resolves again. Subclasses then wire their signals before QML is told to
 * read.
 */
#include "SessionView.h"

#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

void SessionView::setConsole(ConsoleModel* console) {
    if (console_ == console) return;
    console_ = console;
    attach();
}

void SessionView::setMacID(const QString& macID) {
    if (macID_ == macID) return;
    macID_ = macID;
    attach();
}

void SessionView::attach() {
    if (session_) QObject::disconnect(session_, nullptr, this, nullptr);
    session_ = nullptr;
    if (console_) {
        // An id that doesn't decode or names no paired Mac leaves the session null, which
        // subclasses must expect.
        if (auto id = base64::decode(macID_.toStdString())) {
            if (auto mac = console_->paired().mac(*id)) session_ = &console_->session(*mac);
        }
    }
    if (session_) watch(*session_);
    // Runs even without a session, so a subclass can let go of the previous one.
    attached();
    emit sessionChanged();
    emit changed();
}

ConsoleModel* SessionView::console() const { return console_; }

MacSession* SessionView::session() const { return session_; }

}  // namespace vintrel
