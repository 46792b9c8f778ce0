#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vintrel {

// A painted decoration on the decorations' one frame clock: it asks for
// frames (20 a second) while its motion runs — motion not reduced and the
// window active — or while a fade it started is under way, and for none
// otherwise. Every decoration steps on the same tick, so the window draws
// them in one frame. It takes no pointer input.
class MotionItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY motionChanged)
    Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY motionChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY motionChanged)
public:
    explicit MotionItem(QQuickItem* parent = nullptr);
    ~MotionItem() override;

    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);
    bool windowActive() const { return windowActive_; }
    void setWindowActive(bool active);
    bool animating() const { return !reduceMotion_ && windowActive_; }
    Q_SIGNAL void motionChanged();

protected:
    // True while a fade needs frames whatever the motion setting.
    virtual bool fading() const { return false; }
    void restartFrames();
    // The frame's time: seconds since 2001.
    static double frameTime();

private:
    friend class FrameClock;
    void step();

    bool reduceMotion_ = false;
    bool windowActive_ = false;
};

}  // namespace vintrel
