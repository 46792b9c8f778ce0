#include "Platform/Activity/ActivityWatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>

namespace vintrel {

ActivityWatcher::ActivityWatcher(QObject* parent) : QObject(parent) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        if (auto* gui = qobject_cast<QGuiApplication*>(application)) {
            connect(gui, &QGuiApplication::applicationStateChanged, this, &ActivityWatcher::applicationStateChanged);
        }
    }
}

ActivityWatcher::~ActivityWatcher() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

bool ActivityWatcher::applicationIsActive() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool ActivityWatcher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            if (button == Qt::LeftButton || button == Qt::RightButton) emit input();
            break;
        }
        case QEvent::KeyPress:
        case QEvent::Wheel: emit input(); break;
        default: break;
    }
    return QObject::eventFilter(watched, event);  // passed on unchanged
}

void ActivityWatcher::applicationStateChanged(Qt::ApplicationState state) {
    emit activeChanged(state == Qt::ApplicationActive);
}

}  // namespace vintrel
