#include "MotionItem.h"

#include "VintrelLive/Clock.h"

namespace vintrel {

MotionItem::MotionItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    frames_.setInterval(50);
    connect(&frames_, &QTimer::timeout, this, [this] {
        update();
        restartFrames();
    });
    connect(this, &MotionItem::motionChanged, this, [this] {
        restartFrames();
        update();
    });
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
    const bool moving = animating() || fading();
    if (moving && !frames_.isActive()) frames_.start();
    if (!moving) frames_.stop();
}

double MotionItem::frameTime() { return Clock::system().now().secondsSince2001; }

}  // namespace vintrel
