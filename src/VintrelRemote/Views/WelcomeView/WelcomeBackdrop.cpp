#include "WelcomeBackdrop.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "BackdropGeometry.h"
#include "VintrelRemote/Views/Theme/BlurredLayer.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"
#include "VintrelRemote/Views/Theme/Theme.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

namespace {

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

void drawAurora(QPainter& painter, const std::array<ColorPair, 4>& glows, bool dark, double t, double w, double h) {
    for (int i = 0; i < auroraGlowCount; ++i) {
        const QColor color = Theme::fixed(glows[static_cast<std::size_t>(i) % glows.size()], dark);
        const GlowCircle glow = auroraGlow(i, t, w, h);
        QRadialGradient gradient(QPointF(glow.cx, glow.cy), glow.radius);
        gradient.setColorAt(0, color);
        gradient.setColorAt(1, withOpacity(color, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QPointF(glow.cx, glow.cy), glow.radius, glow.radius);
    }
}

// Paints `draw` into a layer, then keeps it only where `mask` is opaque.
template <class Draw>
QImage maskedLayer(QSize size, const QBrush& mask, Draw draw) {
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(QRect(QPoint(0, 0), size), mask);
    return layer;
}

void drawGrid(QPainter& painter, const QColor& color, double t, double w, double h) {
    const GridLines lines = gridLines(w, h, t);
    QPainterPath path;
    for (double x : lines.xs) {
        path.moveTo(x, 0);
        path.lineTo(x, h);
    }
    for (double y : lines.ys) {
        path.moveTo(0, y);
        path.lineTo(w, y);
    }
    painter.strokePath(path, QPen(color, 1));
}

void drawLines(QPainter& painter, const std::array<QColor, waveCount>& colors, double t, double w, double h) {
    for (int i = 0; i < waveCount; ++i) {
        const QColor& color = colors[static_cast<std::size_t>(i)];
        const auto points = wavePoints(i, t, w, h);
        if (points.empty()) return;
        QPainterPath line;
        line.moveTo(points.front().x, points.front().y);
        for (std::size_t k = 1; k < points.size(); ++k) line.lineTo(points[k].x, points[k].y);
        QPainterPath area = line;
        area.lineTo(w + 8, h);
        area.lineTo(0, h);
        area.closeSubpath();
        QLinearGradient fill(QPointF(0, waveFillTop(i, h)), QPointF(0, h));
        fill.setColorAt(0, withOpacity(color, 0.12));
        fill.setColorAt(1, withOpacity(color, 0));
        painter.fillPath(area, fill);
        QPen pen(withOpacity(color, 0.45), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(line, pen);
    }
}

}  // namespace

WelcomeBackdrop::WelcomeBackdrop(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    frames_.setInterval(33);
    connect(&frames_, &QTimer::timeout, this, &WelcomeBackdrop::tick);
    connect(this, &WelcomeBackdrop::changed, this, [this] { update(); });
}

void WelcomeBackdrop::setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    if (running_) {
        frames_.start();
        tick();
    } else {
        frames_.stop();
        time_ = 0;
    }
    emit changed();
}

void WelcomeBackdrop::tick() {
    const double now = Clock::system().now().secondsSince2001;
    time_ = backdropTime(now, !running_);
    emit changed();
}

void WelcomeBackdrop::paint(QPainter* painter) {
    const ColorThemeSpec& spec = colorThemeSpec(colorTheme_.toStdString());
    const double w = width();
    const double h = height();
    const QSize size(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
    if (size.isEmpty()) return;
    painter->fillRect(QRectF(0, 0, w, h), Theme::fixed(spec.background, dark_));

    painter->drawImage(QPointF(0, 0), blurredLayer(size, 40, [&](QPainter& p) { drawAurora(p, spec.glows, dark_, time_, w, h); }));

    QRadialGradient gridMask(QPointF(0.5 * w, 0.34 * h), 520);
    gridMask.setColorAt(0, Qt::black);
    gridMask.setColorAt(0.5, QColor(0, 0, 0, 102));
    gridMask.setColorAt(1, Qt::transparent);
    const QColor gridColor = dark_ ? QColor::fromRgbF(1, 1, 1, 0.05f) : QColor::fromRgbF(0, 0, 0, 0.055f);
    painter->drawImage(QPointF(0, 0), maskedLayer(size, gridMask, [&](QPainter& p) { drawGrid(p, gridColor, time_, w, h); }));

    QLinearGradient lineMask(QPointF(0, 0), QPointF(w, 0));
    lineMask.setColorAt(0, Qt::transparent);
    lineMask.setColorAt(0.2, Qt::black);
    lineMask.setColorAt(0.8, Qt::black);
    lineMask.setColorAt(1, Qt::transparent);
    const std::array<QColor, waveCount> lineColors{Theme::fixed(spec.accent, dark_), Theme::fixed(spec.violet, dark_),
                                                  Theme::fixed(spec.teal, dark_)};
    painter->drawImage(QPointF(0, 0), maskedLayer(size, lineMask, [&](QPainter& p) { drawLines(p, lineColors, time_, w, h); }));
}

}  // namespace vintrel
