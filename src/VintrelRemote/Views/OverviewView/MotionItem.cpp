#include "MotionItem.h"

#include <QList>
#include <QTimer>

#include "VintrelLive/Clock.h"

namespace vintrel {

// The tick every moving decoration steps on. With a timer each, the backdrop
// and the rings asked for their frames apart and the window drew twice as
// many frames as either needed.
class FrameClock : public QObject {
public:
    static FrameClock& shared() {
        // Never destroyed: items may outlive any owner it could have.
        static auto* clock = new FrameClock;
        return *clock;
    }
    void join(MotionItem* item) {
        if (!items_.contains(item)) items_.append(item);
        if (!timer_.isActive()) timer_.start();
    }
    void leave(MotionItem* item) {
        items_.removeAll(item);
        if (items_.isEmpty()) timer_.stop();
    }

private:
    FrameClock() {
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // A step may make an item leave.
            const QList<MotionItem*> stepping = items_;
            for (MotionItem* item : stepping)
                if (items_.contains(item)) item->step();
        });
    }

    QTimer timer_;
    QList<MotionItem*> items_;
};

MotionItem::MotionItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &MotionItem::motionChanged, this, [this] {
        restartFrames();
        update();
    });
}

MotionItem::~MotionItem() { FrameClock::shared().leave(this); }

void MotionItem::step() {
    update();
    restartFrames();
}

void MotionItem::setReduceMotion(bool reduce) {
    if (reduce == reduceMotion_) return;
    reduceMotion_ = reduce;
    emit motionChanged();
}

void MotionItem::setWindowActive(bool active) {
    if (active == windowActive_) return;
    windowActive_ = active;
    emit motionChanged();
}

void MotionItem::restartFrames() {
    if (animating() || fading()) FrameClock::shared().join(this);
    else FrameClock::shared().leave(this);
}

double MotionItem::frameTime() { return Clock::system().now().secondsSince2001; }

}  // namespace vintrel
