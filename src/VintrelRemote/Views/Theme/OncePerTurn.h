#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace vintrel {

// Runs `work` once in the next turn of the event loop however often it was
// asked for in this one: a fleet publishes readings by the hundred per turn,
// and a screen that reads the whole fleet rebuilds once for all of them.
class OncePerTurn {
public:
    OncePerTurn(QObject* owner, std::function<void()> work) : owner_(owner), work_(std::move(work)) {}

    void request() {
        if (std::exchange(queued_, true)) return;
        QMetaObject::invokeMethod(owner_, [this] { runNow(); }, Qt::QueuedConnection);
    }
    // Runs at once; a request still queued then finds nothing to do.
    void runNow() {
        queued_ = false;
        work_();
    }

private:
    QObject* owner_;
    std::function<void()> work_;
    bool queued_ = false;
};

}  // namespace vintrel
