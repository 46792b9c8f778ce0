#include "WelcomeBackdrop.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRadialGradient>

#include "BackdropGeometry.h"
#include "VintrelRemote/Views/Theme/BlurredLayer.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"
#include "VintrelRemote/Views/Theme/Theme.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

namespace {

constexpr double auroraBlur = 40;
constexpr double gridReach = 520;
constexpr double lineWidth = 1.5;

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
        QPen pen(withOpacity(color, 0.45), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(line, pen);
    }
}

// The waves fade out over the outer fifth of the width on either side. Only
// those two strips are touched; the middle stays as drawn.
void fadeBandEnds(QImage& band) {
    const double w = band.width();
    QPainter painter(&band);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient left(QPointF(0, 0), QPointF(0.2 * w, 0));
    left.setColorAt(0, Qt::transparent);
    left.setColorAt(1, Qt::black);
    painter.fillRect(QRectF(0, 0, 0.2 * w, band.height()), left);
    QLinearGradient right(QPointF(0.8 * w, 0), QPointF(w, 0));
    right.setColorAt(0, Qt::black);
    right.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(0.8 * w, 0, w - 0.8 * w, band.height()), right);
}

// The part of the grid that shows: each line cut to the circle beyond which
// the grid has faded out.
QVector<QLineF> gridSegments(const GridLines& lines, QPointF centre, double w, double h) {
    QVector<QLineF> segments;
    const double reach2 = gridReach * gridReach;
    for (double x : lines.xs) {
        const double dx = x - centre.x();
        if (dx * dx >= reach2) continue;
        const double dy = std::sqrt(reach2 - dx * dx);
        const double top = std::max(0.0, centre.y() - dy);
        const double bottom = std::min(h, centre.y() + dy);
        if (bottom > top) segments.append(QLineF(x, top, x, bottom));
    }
    for (double y : lines.ys) {
        const double dy = y - centre.y();
        if (dy * dy >= reach2) continue;
        const double dx = std::sqrt(reach2 - dy * dy);
        const double left = std::max(0.0, centre.x() - dx);
        const double right = std::min(w, centre.x() + dx);
        if (right > left) segments.append(QLineF(left, y, right, y));
    }
    return segments;
}

}  // namespace

WelcomeBackdrop::WelcomeBackdrop(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setOpaquePainting(true);
    frames_.setInterval(33);
    connect(&frames_, &QTimer::timeout, this, &WelcomeBackdrop::tick);
    connect(this, &WelcomeBackdrop::changed, this, [this] {
        framed_ = false;
        update();
        emit sceneChanged();
    });
}

void WelcomeBackdrop::setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    if (!running_) time_ = 0;
    updateClock();
    emit changed();
}

void WelcomeBackdrop::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemSceneChange) followWindow(data.window);
    if (change == ItemVisibleHasChanged) updateClock();
}

void WelcomeBackdrop::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) framed_ = false;
}

void WelcomeBackdrop::followWindow(QQuickWindow* window) {
    if (window_) disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (window_) connect(window_, &QWindow::visibilityChanged, this, &WelcomeBackdrop::updateClock);
    updateClock();
}

void WelcomeBackdrop::updateClock() {
    const bool seen = isVisible() && window_ && window_->isVisible() &&
                      window_->visibility() != QWindow::Minimized && window_->visibility() != QWindow::Hidden;
    const bool animating = running_ && seen;
    if (animating == animating_) return;
    animating_ = animating;
    if (animating_) {
        frames_.start();
        tick();
    } else {
        frames_.stop();
    }
    emit animatingChanged();
}

void WelcomeBackdrop::tick() {
    time_ = backdropTime(Clock::system().now().secondsSince2001, !running_);
    emit changed();
}

void WelcomeBackdrop::prepareFrame() {
    const ColorThemeSpec& spec = colorThemeSpec(colorTheme_.toStdString());
    const double w = width();
    const double h = height();
    framed_ = true;
    frameSize_ = QSizeF(w, h);
    base_ = Theme::fixed(spec.background, dark_);
    const QSize size(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
    if (size.isEmpty()) {
        aurora_ = band_ = QImage();
        gridSegments_.clear();
        return;
    }

    aurora_ = blurredSmallLayer(size, auroraBlur, [&](QPainter& p) { drawAurora(p, spec.glows, dark_, time_, w, h); });
    auroraBottom_ = 0;
    for (int i = 0; i < auroraGlowCount; ++i) {
        const GlowCircle glow = auroraGlow(i, time_, w, h);
        auroraBottom_ = std::max(auroraBottom_, glow.cy + glow.radius + auroraBlur);
    }
    auroraBottom_ = std::min(auroraBottom_, h);

    const QPointF centre(0.5 * w, 0.34 * h);
    const QColor gridColor = dark_ ? QColor::fromRgbF(1, 1, 1, 0.05f) : QColor::fromRgbF(0, 0, 0, 0.055f);
    QRadialGradient fade(centre, gridReach);
    fade.setColorAt(0, gridColor);
    fade.setColorAt(0.5, withOpacity(gridColor, 0.4));
    fade.setColorAt(1, withOpacity(gridColor, 0));
    gridPen_ = QPen(QBrush(fade), 1);
    gridSegments_ = gridSegments(gridLines(w, h, time_), centre, w, h);

    bandTop_ = std::max(0.0, std::floor(waveBandTop(h) - lineWidth));
    band_ = QImage(size.width(), std::max(1, size.height() - static_cast<int>(bandTop_)), QImage::Format_ARGB32_Premultiplied);
    band_.fill(Qt::transparent);
    {
        QPainter painter(&band_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(0, -bandTop_);
        const std::array<QColor, waveCount> lineColors{Theme::fixed(spec.accent, dark_), Theme::fixed(spec.violet, dark_),
                                                      Theme::fixed(spec.teal, dark_)};
        drawLines(painter, lineColors, time_, w, h);
    }
    fadeBandEnds(band_);
}

void WelcomeBackdrop::paintScene(QPainter& painter, const QRectF& region) {
    if (!framed_ || frameSize_ != QSizeF(width(), height())) prepareFrame();
    painter.fillRect(region, base_);
    if (aurora_.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF glows = region & QRectF(0, 0, width(), auroraBottom_);
    if (!glows.isEmpty()) {
        const double sx = aurora_.width() / width();
        const double sy = aurora_.height() / height();
        painter.drawImage(glows, aurora_, QRectF(glows.x() * sx, glows.y() * sy, glows.width() * sx, glows.height() * sy));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(gridPen_);
    painter.drawLines(gridSegments_);
    const QRectF waves = region & QRectF(0, bandTop_, band_.width(), band_.height());
    if (!waves.isEmpty()) painter.drawImage(waves, band_, waves.translated(0, -bandTop_));
    painter.restore();
}

void WelcomeBackdrop::paint(QPainter* painter) { paintScene(*painter, QRectF(0, 0, width(), height())); }

}  // namespace vintrel
