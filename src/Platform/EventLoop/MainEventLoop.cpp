#include "Platform/EventLoop/MainEventLoop.h"

#include <QCoreApplication>

#include "Platform/EventLoop/EpollEventDispatcher.h"

namespace vintrel {

void installMainEventLoop() { QCoreApplication::setEventDispatcher(new EpollEventDispatcher); }

}  // namespace vintrel
