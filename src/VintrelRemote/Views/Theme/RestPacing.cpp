#include "RestPacing.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <utility>

#include "FrameClock.h"

namespace vintrel {

namespace {

// How long after the last input the window counts as at rest.
constexpr int restAfterMilliseconds = 500;
// The animations' pace while the user works the window: every frame of a
// 60 Hz screen.
constexpr int busyIntervalMilliseconds = 16;

bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletMove:
        case QEvent::NativeGesture:
        case QEvent::Resize:
            return true;
        default:
            return false;
    }
}

class RestPacer : public QAnimationDriver {
public:
    RestPacer() {
        busy_.setInterval(busyIntervalMilliseconds);
        connect(&busy_, &QTimer::timeout, this, &QAnimationDriver::advance);
        // Back at rest a moment after the last input.
        settle_.setSingleShot(true);
        settle_.setInterval(restAfterMilliseconds);
        connect(&settle_, &QTimer::timeout, this, [this] {
            resting_ = true;
            follow();
        });
        connect(&FrameClock::shared(), &FrameClock::ticked, this, &RestPacer::tick);
        QCoreApplication::instance()->installEventFilter(this);
        install();
    }

protected:
    void start() override {
        QAnimationDriver::start();
        follow();
    }
    void stop() override {
        QAnimationDriver::stop();
        follow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (isInput(event->type())) {
            settle_.start();
            if (std::exchange(resting_, false)) follow();
        } else if (event->type() == QEvent::UpdateRequest && watched->isWindowType() && resting()) {
            // A window draws once between two ticks at most; a second draw
            // waits for the next tick.
            auto* window = static_cast<QWindow*>(watched);
            if (!drawn_.contains(window)) {
                drawn_.append(window);
            } else {
                if (!held_.contains(window)) held_.append(window);
                follow();
                return true;
            }
        }
        return QAnimationDriver::eventFilter(watched, event);
    }

private:
    bool resting() const { return resting_; }

    void tick() {
        drawn_.clear();
        if (isRunning() && resting()) advance();
        // Asked again, the draws that waited come through now.
        const QList<QPointer<QWindow>> held = std::exchange(held_, {});
        for (const QPointer<QWindow>& window : held) {
            if (window) window->requestUpdate();
        }
        follow();
    }

    // On the clock while animations run at rest or draws wait; on the busy
    // timer while animations run during input.
    void follow() {
        // Qt's raster engine hands every fill of more than about a hundred
        // rows to the global thread pool and waits for it. A frame at rest
        // repaints a few small parts, where waking several threads for each
        // fill cost more than the fills themselves (a third of the welcome
        // screen's share); while the user works, a frame may repaint the
        // whole window and every core helps.
        const int threads = resting() ? 1 : busyThreads_;
        if (QThreadPool::globalInstance()->maxThreadCount() != threads) QThreadPool::globalInstance()->setMaxThreadCount(threads);
        const bool busy = isRunning() && !resting();
        if (busy && !busy_.isActive()) busy_.start();
        if (!busy) busy_.stop();
        if ((isRunning() && !busy) || !held_.isEmpty()) FrameClock::shared().join(this);
        else FrameClock::shared().leave(this);
    }

    QTimer busy_;
    QTimer settle_;
    const int busyThreads_ = QThreadPool::globalInstance()->maxThreadCount();
    bool resting_ = true;
    // The windows that drew since the last tick, and those waiting to.
    QList<QPointer<QWindow>> drawn_;
    QList<QPointer<QWindow>> held_;
};

}  // namespace

void paceWindowsAtRest() {
    static auto* pacer = new RestPacer;
    Q_UNUSED(pacer)
}

}  // namespace vintrel
