/*
 * Puts a painted item on the shared frame clock and takes it off again as its motion, fade and
 * visibility change. Each input ends in restartFrames, which works out whether frames are needed
 * and acts only when the answer changes. While on the clock, step compares the subclass's look
 * with the last one and repaints only on a difference.
 */
#include "MotionItem.h"

#include "VintrelLive/Clock.h"
#include "VintrelRemote/Views/Theme/FrameClock.h"

namespace vintrel {

MotionItem::MotionItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &MotionItem::motionChanged, this, [this] {
        restartFrames();
        redraw();
    });
    connect(&shown_, &WindowShown::changed, this, &MotionItem::restartFrames);
}

// The clock was given a pointer to this item, so the item has to leave before it is gone.
MotionItem::~MotionItem() { FrameClock::shared().leave(this); }

void MotionItem::redraw() {
    drawn_ = false;
    update();
}

void MotionItem::step() {
    const bool fades = fading();
    const std::uint64_t next = look(frameTime());
    // A fade's last step draws too, however little it moved.
    const bool unchanged = drawn_ && next == lastLook_ && !fades && !fadedLastStep_;
    fadedLastStep_ = fades;
    lastLook_ = next;
    drawn_ = true;
    if (!unchanged) update();
    // Checked after each step because a fade ends by time alone, with no setter called that would
    // take the item off the clock.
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

void MotionItem::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemVisibleHasChanged) restartFrames();
}

void MotionItem::restartFrames() {
    const bool stepping = (animating() || fading()) && isVisible() && shown_.shown();
    // Keeps repeated calls from joining the clock twice or emitting steppingChanged without a
    // change.
    if (stepping == stepping_) return;
    stepping_ = stepping;
    FrameClock::shared().follow(this, &MotionItem::step, stepping_);
    // Whatever was drawn while nobody could see it is stale.
    if (stepping_) redraw();
    emit steppingChanged();
}

double MotionItem::frameTime() { return Clock::system().now().secondsSince2001; }

}  // namespace vintrel
