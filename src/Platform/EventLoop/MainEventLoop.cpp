#include "Platform/EventLoop/MainEventLoop.h"

#include <QCoreApplication>

#include "Platform/EventLoop/EpollEventDispatcher.h"

namespace vintrel {

void installMainEventLoop() {
    // Asks the X11 plug-in for the dispatcher that can run inside this loop
    // (its GLib one runs only as the thread's own). Set now, while the
    // program has no other thread to read the environment as it changes; the
    // loop takes it away again once the plug-in has made its dispatcher.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
        EpollEventDispatcher::setUnsetsNoGlib();
    }
    QCoreApplication::setEventDispatcher(new EpollEventDispatcher);
}

}  // namespace vintrel
