#pragma once

#include <QObject>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "WindowShown.h"

namespace vintrel {

// The one tick every continuous decoration of the window steps on: the live
// dots' pulse, the overview's sky, stars and health rings, the welcome
// backdrop and the progress wheels, 15 times a second, within the cap of
// each (30 for the dots and the welcome backdrop, 20 for the sky and the
// rings, 15 for the stars). None of them moves far enough in a fifteenth of
// a second to need more. With a timer each they stepped apart, and the
// window drew a frame for each; on one tick it draws them all in one. It
// runs while anybody has joined it.
class FrameClock : public QObject {
    Q_OBJECT
public:
    static constexpr int ticksPerSecond = 15;
    static constexpr int intervalMilliseconds = 1000 / ticksPerSecond;

    static FrameClock& shared();
    void join(QObject* member);
    void leave(QObject* member);
    Q_SIGNAL void ticked();

    // Puts `member` on the clock with `step` called on every tick, or takes
    // it off.
    template <class Member>
    void follow(Member* member, void (Member::*step)(), bool on) {
        if (on) {
            join(member);
            connect(this, &FrameClock::ticked, member, step, Qt::UniqueConnection);
        } else {
            leave(member);
            disconnect(this, &FrameClock::ticked, member, step);
        }
    }

private:
    FrameClock();

    QTimer timer_;
    QList<QObject*> members_;
};

// A decoration's steps on the frame clock, for QML: `ticked` on each tick
// while `running`, the item visible and its window seen (see WindowShown).
class FrameTicks : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
public:
    explicit FrameTicks(QQuickItem* parent = nullptr);
    ~FrameTicks() override;

    bool running() const { return running_; }
    void setRunning(bool running);
    Q_SIGNAL void runningChanged();
    bool ticking() const { return ticking_; }
    Q_SIGNAL void tickingChanged();
    Q_SIGNAL void ticked();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void reconsider();

    WindowShown shown_{this};
    bool running_ = false;
    bool ticking_ = false;
};

}  // namespace vintrel
