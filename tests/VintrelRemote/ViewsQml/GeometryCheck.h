#pragma once

#include <QObject>
#include <QRectF>
#include <QStringList>

#include <optional>

class QQuickItem;

namespace vintrel {

// Walks the items under one item the way a person looks at a screen and
// lists what is plainly broken: a visible text or control that lies outside
// its card, its sheet or the window (or, in a scrolling page, beside it), a
// sheet that leaves the window, and the rows of a layout, or two texts or
// controls side by side, drawn over each other. It waits for the window's
// pending layout first. An empty list is a screen that holds together.
class GeometryCheck final : public QObject {
    Q_OBJECT

public:
    // `screen`: a window (its page and the sheets over it) or one item.
    Q_INVOKABLE QStringList faults(QObject* screen) const;

private:
    struct Frames {
        std::optional<QRectF> card;
        std::optional<QRectF> sheet;
        // The window, or the scrolling area the item is in: what that holds
        // may lie beyond it only in the directions it scrolls.
        QRectF area;
        bool scrollsDown = false;
        bool scrollsSideways = false;
    };
    QRectF visit(QQuickItem* item, Frames frames, QStringList& faults) const;
    static void place(QQuickItem* item, const QRectF& rect, const Frames& frames, QStringList& faults);
};

}  // namespace vintrel
