#include "WindowShown.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace vintrel {

WindowShown::WindowShown(QQuickItem* item) {
    connect(item, &QQuickItem::windowChanged, this, &WindowShown::follow);
    follow(item->window());
}

void WindowShown::follow(QQuickWindow* window) {
    if (window_) {
        disconnect(window_, nullptr, this, nullptr);
        window_->removeEventFilter(this);
    }
    window_ = window;
    if (window_) {
        connect(window_, &QWindow::visibilityChanged, this, &WindowShown::update);
        // Exposure has no signal of its own: it comes as an event.
        window_->installEventFilter(this);
    }
    update();
}

bool WindowShown::eventFilter(QObject* watched, QEvent* event) {
    // The window's exposure is already updated when its event is delivered.
    if (watched == window_ && event->type() == QEvent::Expose) update();
    return QObject::eventFilter(watched, event);
}

void WindowShown::update() {
    const bool shown = window_ && window_->isVisible() && window_->visibility() != QWindow::Minimized &&
                       window_->visibility() != QWindow::Hidden && window_->isExposed();
    if (shown == shown_) return;
    shown_ = shown;
    emit changed();
}

}  // namespace vintrel
