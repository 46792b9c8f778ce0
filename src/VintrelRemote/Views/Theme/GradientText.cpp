/*
 * Draws the text as a filled glyph outline, so that one gradient brush runs across all its
 * letters, and takes the item's implicit size from the font's metrics. Any property change arrives
 * as one signal, which measures again before asking for a repaint.
 */
#include "GradientText.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vintrel {

GradientText::GradientText(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
    connect(this, &GradientText::changed, this, [this] {
        measure();
        update();
    });
    measure();
}

void GradientText::measure() {
    const QFontMetricsF metrics(font_);
    setImplicitWidth(metrics.horizontalAdvance(text_));
    setImplicitHeight(metrics.height());
}

void GradientText::paint(QPainter* painter) {
    const QFontMetricsF metrics(font_);
    QPainterPath path;
    // addText() takes the baseline, so the ascent puts the top of the line at y 0.
    path.addText(QPointF(0, metrics.ascent()), font_, text_);
    // The gradient spans the item's width, not the text's: an item stretched to twice its text
    // shows only the first half of the blend.
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), 0));
    gradient.setColorAt(0, startColor_);
    gradient.setColorAt(1, endColor_);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, gradient);
}

}  // namespace vintrel
