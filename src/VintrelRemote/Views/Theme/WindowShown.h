#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

namespace vintrel {

// Whether an item's window can be seen at all: shown, neither minimised nor
// hidden, and exposed. Platforms take exposure from a window they have
// unmapped, and some from one that other windows cover completely. What
// moves for the eye alone stops while this is false. Follows the item from
// window to window; the item's own visibility is the item's to check.
class WindowShown : public QObject {
    Q_OBJECT
public:
    explicit WindowShown(QQuickItem* item);

    bool shown() const { return shown_; }
    Q_SIGNAL void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QQuickWindow* window);
    void update();

    QPointer<QQuickWindow> window_;
    bool shown_ = false;
};

}  // namespace vintrel
