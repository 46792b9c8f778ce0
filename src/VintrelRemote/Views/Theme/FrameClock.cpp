/*
 * Keeps one shared timer running while its member list is non-empty, and puts decorations on it
 * only while they have something to show. FrameTicks sends each change of its running flag,
 * visibility and window through reconsider(), which joins or leaves the clock; the clock's tick
 * then comes out as the item's own signal.
 */
#include "FrameClock.h"

namespace vintrel {

FrameClock& FrameClock::shared() {
    // Never destroyed: items may outlive any owner it could have.
    static auto* clock = new FrameClock;
    return *clock;
}

FrameClock::FrameClock() {
    timer_.setInterval(intervalMilliseconds);
    // Steps that take a whole number of ticks keep an even pace.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FrameClock::ticked);
}

void FrameClock::join(QObject* member) {
    // A member is listed once however often it joins, so a single leave() is enough to let the
    // timer stop.
    if (!members_.contains(member)) members_.append(member);
    if (!timer_.isActive()) timer_.start();
}

void FrameClock::leave(QObject* member) {
    members_.removeAll(member);
    if (members_.isEmpty()) timer_.stop();
}

FrameTicks::FrameTicks(QQuickItem* parent) : QQuickItem(parent) {
    connect(&shown_, &WindowShown::changed, this, &FrameTicks::reconsider);
}

// The list holds bare pointers: an item destroyed without leaving would stay in it and keep the
// timer running.
FrameTicks::~FrameTicks() { FrameClock::shared().leave(this); }

void FrameTicks::setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    emit runningChanged();
    reconsider();
}

void FrameTicks::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemVisibleHasChanged) reconsider();
}

void FrameTicks::reconsider() {
    const bool ticking = running_ && isVisible() && shown_.shown();
    // Several causes can change without changing the outcome, such as a hidden item being set
    // running; the clock and QML hear only of a real switch.
    if (ticking == ticking_) return;
    ticking_ = ticking;
    FrameClock::shared().follow(this, &FrameTicks::ticked, ticking_);
    emit tickingChanged();
}

}  // namespace vintrel
