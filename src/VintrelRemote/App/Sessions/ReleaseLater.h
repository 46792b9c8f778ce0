#pragma once

#include <QCoreApplication>

#include <memory>

namespace vintrel {

// Keeps a connection object alive until the event loop's next turn. A
// transport may resume its waiters from inside its own socket signal, and
// the last reference must not go away while that signal is still running.
template <class T>
void releaseLater(std::shared_ptr<T> object) {
    if (!object) return;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [kept = std::move(object)] {}, Qt::QueuedConnection);
}

}  // namespace vintrel
