#include "GeometryCheck.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QVariant>

#include <utility>
#include <vector>

namespace vintrel {
namespace {

// Half a point either way is rounding, not a fault.
constexpr double slack = 0.5;

// Whether the item is of the QML type `name` (a file of ours) or derives from it.
bool isA(const QObject* object, QLatin1StringView name) {
    for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass()) {
        const QLatin1StringView className(meta->className());
        if (className == name) return true;
        if (className.startsWith(name) && className.sliced(name.size()).startsWith(QLatin1StringView("_QMLTYPE_"))) return true;
    }
    return false;
}

QString typeName(const QObject* object) {
    QString name = QString::fromLatin1(object->metaObject()->className());
    if (const qsizetype cut = name.indexOf(QLatin1StringView("_QMLTYPE_")); cut >= 0) name.truncate(cut);
    if (name.startsWith(QLatin1StringView("QQuick"))) name.remove(0, 6);
    return name;
}

QString describe(const QQuickItem* item) {
    QString text = typeName(item);
    if (!item->objectName().isEmpty()) text += QLatin1Char(' ') + item->objectName();
    const QVariant shown = item->property("text");
    if (shown.typeId() == QMetaType::QString && !shown.toString().isEmpty()) {
        text += QLatin1StringView(" \"") + shown.toString().left(40) + QLatin1Char('"');
    }
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->objectName().isEmpty()) return text + QLatin1StringView(" in ") + up->objectName();
    }
    return text;
}

QString rectText(const QRectF& rect) {
    return QStringLiteral("(%1, %2, %3×%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

bool within(const QRectF& inner, const QRectF& outer) {
    return inner.left() >= outer.left() - slack && inner.top() >= outer.top() - slack &&
           inner.right() <= outer.right() + slack && inner.bottom() <= outer.bottom() + slack;
}

// What a person reads or presses: texts, fields, buttons, pictures.
bool isLeaf(const QQuickItem* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickAbstractButton") || item->inherits("QQuickImage") || item->inherits("QQuickComboBox");
}

// A list makes rows ahead of need and may bring them up to date only once
// they come into view.
bool rowOfList(const QQuickItem* item) {
    const QQuickItem* holder = item->parentItem();
    const QQuickItem* view = holder ? holder->parentItem() : nullptr;
    return view && view->inherits("QQuickItemView") && view->property("contentItem").value<QQuickItem*>() == holder;
}

bool arranges(const QQuickItem* item) {
    return item->inherits("QQuickLayout") || item->inherits("QQuickBasePositioner");
}

// Where a text is drawn: its lines, placed in its box by its alignment and
// padding. A text that does not fit its box and is neither elided nor
// clipped spills out of it on the side its alignment leaves open. A field
// shows its whole box as well.
QRectF drawnRect(const QQuickItem* item) {
    const QRectF box(0, 0, item->width(), item->height());
    const bool text = item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
    if (!text || item->clip()) return item->mapRectToScene(box);
    if (item->property("text").toString().isEmpty()) return {};
    const auto number = [item](const char* name) { return item->property(name).toDouble(); };
    const double width = number("contentWidth");
    const double height = number("contentHeight");
    double x = number("leftPadding");
    const int across = item->property("effectiveHorizontalAlignment").toInt();
    if (across == Qt::AlignRight) x = box.width() - number("rightPadding") - width;
    else if (across == Qt::AlignHCenter) x = (box.width() - width) / 2;
    double y = number("topPadding");
    const int down = item->property("verticalAlignment").toInt();
    if (down == Qt::AlignBottom) y = box.height() - number("bottomPadding") - height;
    else if (down == Qt::AlignVCenter) y = (box.height() - height) / 2;
    QRectF lines(x, y, width, height);
    const bool field = item->inherits("QQuickTextInput") || (item->inherits("QQuickTextEdit") && !item->property("readOnly").toBool());
    if (field) lines = lines.united(box);
    return item->mapRectToScene(lines);
}

}  // namespace

QStringList GeometryCheck::faults(QObject* screen) const {
    QQuickItem* root = qobject_cast<QQuickItem*>(screen);
    // A window's sheets lie over its content, in an overlay beside it.
    if (auto* window = qobject_cast<QQuickWindow*>(screen)) {
        root = window->contentItem();
        while (root && root->parentItem()) root = root->parentItem();
    }
    if (!root || !root->window()) return {QStringLiteral("nothing on screen to check")};
    // What the window draws next: items just made are placed first.
    if (!QQuickTest::qWaitForPolish(root->window(), 2000)) return {QStringLiteral("the window never settled")};
    QStringList found;
    Frames frames;
    frames.area = QRectF(0, 0, root->window()->width(), root->window()->height());
    visit(root, frames, found);
    return found;
}

void GeometryCheck::place(QQuickItem* item, const QRectF& rect, const Frames& frames, QStringList& faults) {
    const auto outside = [&](const char* what, const QRectF& frame) {
        faults << describe(item) + QLatin1StringView(" lies outside its ") + QLatin1StringView(what) +
                      QLatin1StringView(": ") + rectText(rect) + QLatin1StringView(" in ") + rectText(frame);
    };
    if (frames.card && !within(rect, *frames.card)) outside("card", *frames.card);
    if (frames.sheet && !within(rect, *frames.sheet)) outside("sheet", *frames.sheet);
    if (frames.sheet && frames.area == *frames.sheet) return;
    QRectF area = frames.area;
    if (frames.scrollsDown) area = QRectF(area.left(), rect.top(), area.width(), rect.height());
    if (frames.scrollsSideways) area = QRectF(rect.left(), area.top(), rect.width(), area.height());
    if (!within(rect, area)) outside(frames.scrollsDown || frames.scrollsSideways ? "scrolling area" : "window", frames.area);
}

QRectF GeometryCheck::visit(QQuickItem* item, Frames frames, QStringList& faults) const {
    if (!item->isVisible() || item->opacity() <= 0.01) return {};
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // A list's row held ready beyond its view: nobody sees it yet.
    if (rowOfList(item) && !scene.intersects(frames.area)) return {};
    if (isLeaf(item)) {
        const QRectF drawn = drawnRect(item);
        if (drawn.isEmpty()) return {};
        place(item, drawn, frames, faults);
        return drawn;
    }
    if (item->inherits("QQuickPopupItem")) {
        place(item, scene, frames, faults);
        frames = Frames{.sheet = scene, .area = scene};
    } else if (item->inherits("QQuickFlickable")) {
        // The scrolling area lies in its card or sheet; what scrolls in it
        // need only lie in the area, in the directions it does not scroll.
        place(item, scene, frames, faults);
        frames.card.reset();
        frames.sheet.reset();
        frames.area = scene;
        frames.scrollsDown = item->property("contentHeight").toDouble() > item->height() + slack;
        frames.scrollsSideways = item->property("contentWidth").toDouble() > item->width() + slack;
        // A list's content size is an estimate from the rows it has made, so
        // a list that clips may hold rows past its edge whatever it says.
        if (item->inherits("QQuickItemView") && item->clip()) {
            const bool sideways = item->property("orientation").toInt() == Qt::Horizontal;
            (sideways ? frames.scrollsSideways : frames.scrollsDown) = true;
        }
    }
    if (isA(item, QLatin1StringView("Card")) || isA(item, QLatin1StringView("Headline"))) frames.card = scene;

    std::vector<std::pair<QQuickItem*, QRectF>> drawn;
    QRectF extent;
    for (QQuickItem* child : item->childItems()) {
        const QRectF part = visit(child, frames, faults);
        if (part.isEmpty()) continue;
        drawn.emplace_back(child, part);
        extent = extent.united(part);
    }
    // The rows of a layout never meet; neither do two texts or controls side by side.
    const bool rows = arranges(item);
    for (std::size_t first = 0; first < drawn.size(); ++first) {
        for (std::size_t second = first + 1; second < drawn.size(); ++second) {
            if (!rows && !(isLeaf(drawn[first].first) && isLeaf(drawn[second].first))) continue;
            const QRectF shared = drawn[first].second.intersected(drawn[second].second);
            if (shared.width() > 1 && shared.height() > 1) {
                faults << describe(drawn[second].first) + QLatin1StringView(" is drawn over ") +
                              describe(drawn[first].first) + QLatin1StringView(": ") + rectText(shared);
            }
        }
    }
    // What scrolls out of a page is out of sight: clipped, or under the
    // parts drawn after it.
    return item->clip() || item->inherits("QQuickFlickable") ? extent.intersected(scene) : extent;
}

}  // namespace vintrel
