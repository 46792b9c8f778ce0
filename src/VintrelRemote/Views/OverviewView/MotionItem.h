#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

#include "VintrelRemote/Views/Theme/WindowShown.h"

namespace vintrel {

// A painted decoration on the window's frame clock (see FrameClock): it
// steps while its motion runs — motion not reduced and the window active —
// or while a fade it started is under way, as long as the window can be
// seen, and not at all otherwise. A step whose frame would look as the last
// one drawn draws nothing. It takes no pointer input.
class MotionItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY motionChanged)
    Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY motionChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY motionChanged)
    // Whether it is on the frame clock now.
    Q_PROPERTY(bool stepping READ stepping NOTIFY steppingChanged)
public:
    explicit MotionItem(QQuickItem* parent = nullptr);
    ~MotionItem() override;

    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);
    bool windowActive() const { return windowActive_; }
    void setWindowActive(bool active);
    bool animating() const { return !reduceMotion_ && windowActive_; }
    Q_SIGNAL void motionChanged();
    bool stepping() const { return stepping_; }
    Q_SIGNAL void steppingChanged();

protected:
    // True while a fade needs frames whatever the motion setting.
    virtual bool fading() const { return false; }
    // What a frame at `t` shows of the moving parts, in steps the eye can
    // tell apart (a level of a colour channel, say): equal looks draw alike.
    virtual std::uint64_t look(double t) const = 0;
    void restartFrames();
    // The frame's time: seconds since 2001.
    static double frameTime();
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void step();
    // Draws the next frame whatever it looks like.
    void redraw();

    WindowShown shown_{this};
    bool reduceMotion_ = false;
    bool windowActive_ = false;
    bool stepping_ = false;
    bool drawn_ = false;
    bool fadedLastStep_ = false;
    std::uint64_t lastLook_ = 0;
};

}  // namespace vintrel
