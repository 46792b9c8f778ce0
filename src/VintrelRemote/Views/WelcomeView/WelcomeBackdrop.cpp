#include "WelcomeBackdrop.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGRectangleNode>
#include <QSGTexture>
#include <QRadialGradient>

#include "BackdropGeometry.h"
#include "VintrelRemote/Views/Theme/BlurredLayer.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"
#include "VintrelRemote/Views/Theme/Theme.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

namespace {

// 15 frames a second: the picture drifts a few points a second (the grid
// steps by whole pixels in software, 6 a second), so more frames only cost.
constexpr int frameInterval = 66;
constexpr double auroraBlur = 40;
constexpr double gridReach = 520;
constexpr double lineWidth = 1.5;
// Two hairlines at this opacity, overlapping by half, give about the 0.45 of
// the one line they stand for.
constexpr double hairlineOpacity = 0.3;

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

// The wave lines, in the order they are drawn.
std::array<QPolygonF, waveCount> waveLines(double t, double w, double h) {
    std::array<QPolygonF, waveCount> lines;
    for (int i = 0; i < waveCount; ++i) {
        QPolygonF& line = lines[static_cast<std::size_t>(i)];
        const auto points = wavePoints(i, t, w, h);
        line.reserve(static_cast<qsizetype>(points.size()) + 2);
        for (const BackdropPoint& point : points) line.append(QPointF(point.x, point.y));
    }
    return lines;
}

// The soft fill under each wave line, down to the bottom edge.
void drawWaveFills(QPainter& painter, const std::array<QColor, waveCount>& colors,
                   const std::array<QPolygonF, waveCount>& lines, double w, double h) {
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < waveCount; ++i) {
        const QColor& color = colors[static_cast<std::size_t>(i)];
        QPolygonF area = lines[static_cast<std::size_t>(i)];
        if (area.isEmpty()) return;
        area.append(QPointF(w + 8, h));
        area.append(QPointF(0, h));
        QLinearGradient fill(QPointF(0, waveFillTop(i, h)), QPointF(0, h));
        fill.setColorAt(0, withOpacity(color, 0.12));
        fill.setColorAt(1, withOpacity(color, 0));
        painter.setBrush(fill);
        painter.drawPolygon(area);
    }
}

// The lines over the fills. Each is drawn as two one-pixel hairlines half a
// pixel apart, which reads as the 1.5-point line and takes the rasteriser's
// fast path for thin lines; a wide stroke through the general path cost
// several milliseconds a frame.
void drawWaveLines(QPainter& painter, const std::array<QColor, waveCount>& colors,
                   const std::array<QPolygonF, waveCount>& lines) {
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < waveCount; ++i) {
        const QPolygonF& line = lines[static_cast<std::size_t>(i)];
        QPen hairline(withOpacity(colors[static_cast<std::size_t>(i)], hairlineOpacity), 1);
        hairline.setCosmetic(true);
        painter.setPen(hairline);
        painter.drawPolyline(line);
        painter.drawPolyline(line.translated(0, lineWidth - 1));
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

// How strongly the grid shows at a distance from its centre: full at the
// centre, 0.4 halfway out, nothing from the reach on.
double gridFade(double distance) {
    const double f = distance / gridReach;
    if (f >= 1) return 0;
    return f < 0.5 ? 1 - 1.2 * f : 0.8 * (1 - f);
}

// One grid line as a one-pixel strip of `length` pixels, each pixel the grid
// colour faded by its distance from the centre. Drawing strips costs a copy
// of their few pixels; a line stroked with a radial gradient went through
// the slow general path, some milliseconds a frame.
template <class DistanceAt>
QImage gridStrip(const QColor& color, bool vertical, int length, DistanceAt distanceAt) {
    QImage strip(vertical ? 1 : length, vertical ? length : 1, QImage::Format_ARGB32_Premultiplied);
    auto* pixels = reinterpret_cast<QRgb*>(strip.bits());
    for (int i = 0; i < length; ++i) {
        const double alpha = color.alphaF() * gridFade(distanceAt(i));
        const int a = static_cast<int>(std::lround(255 * alpha));
        pixels[i] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
    }
    return strip;
}

// The grid lines that show, as strips.
std::vector<BackdropStrip> gridStrips(const GridLines& lines, QPointF centre, double w, double h, const QColor& color) {
    std::vector<BackdropStrip> strips;
    for (double x : lines.xs) {
        const double dx = x - centre.x();
        if (std::abs(dx) >= gridReach) continue;
        const double reach = std::sqrt(gridReach * gridReach - dx * dx);
        const int top = static_cast<int>(std::max(0.0, std::floor(centre.y() - reach)));
        const int bottom = static_cast<int>(std::min(h, std::ceil(centre.y() + reach)));
        if (bottom <= top) continue;
        strips.push_back({QPointF(x - 0.5, top), gridStrip(color, true, bottom - top, [&](int i) {
                              const double dy = top + i + 0.5 - centre.y();
                              return std::sqrt(dx * dx + dy * dy);
                          })});
    }
    for (double y : lines.ys) {
        const double dy = y - centre.y();
        if (std::abs(dy) >= gridReach) continue;
        const double reach = std::sqrt(gridReach * gridReach - dy * dy);
        const int left = static_cast<int>(std::max(0.0, std::floor(centre.x() - reach)));
        const int right = static_cast<int>(std::min(w, std::ceil(centre.x() + reach)));
        if (right <= left) continue;
        strips.push_back({QPointF(left, y - 0.5), gridStrip(color, false, right - left, [&](int i) {
                              const double dx = left + i + 0.5 - centre.x();
                              return std::sqrt(dx * dx + dy * dy);
                          })});
    }
    return strips;
}

}  // namespace

WelcomeBackdrop::WelcomeBackdrop(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setFlag(ItemHasContents);
    frames_.setInterval(frameInterval);
    connect(&frames_, &QTimer::timeout, this, &WelcomeBackdrop::tick);
    connect(this, &WelcomeBackdrop::changed, this, [this] {
        framed_ = false;
        update();
        if (!glassSkipsFrame_) emit sceneChanged();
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
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) followWindow(data.window);
    if (change == ItemVisibleHasChanged) updateClock();
}

void WelcomeBackdrop::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        framed_ = false;
        update();
    }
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
    // The glass over the backdrop blurs it some 30 points wide: following
    // every other frame, it shows no lag, and each panel costs half.
    glassSkipsFrame_ = (++ticks_ % 2) != 0;
    emit changed();
    glassSkipsFrame_ = false;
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
        aurora_ = fills_ = band_ = QImage();
        grid_.clear();
        return;
    }

    aurora_ = blurredSmallLayer(size, auroraBlur, [&](QPainter& p) { drawAurora(p, spec.glows, dark_, time_, w, h); });
    auroraBottom_ = 0;
    for (int i = 0; i < auroraGlowCount; ++i) {
        const GlowCircle glow = auroraGlow(i, time_, w, h);
        auroraBottom_ = std::max(auroraBottom_, glow.cy + glow.radius + auroraBlur);
    }
    auroraBottom_ = std::min(auroraBottom_, h);

    const QColor gridColor = dark_ ? QColor::fromRgbF(1, 1, 1, 0.05f) : QColor::fromRgbF(0, 0, 0, 0.055f);
    grid_ = gridStrips(gridLines(w, h, time_), QPointF(0.5 * w, 0.34 * h), w, h, gridColor);

    bandTop_ = std::max(0.0, std::floor(waveBandTop(h) - lineWidth));
    const int bandHeight = std::max(1, size.height() - static_cast<int>(bandTop_));
    const std::array<QColor, waveCount> lineColors{Theme::fixed(spec.accent, dark_), Theme::fixed(spec.violet, dark_),
                                                  Theme::fixed(spec.teal, dark_)};
    const auto lines = waveLines(time_, w, h);
    // The fills are soft gradients: drawn at half size they look the same
    // and cost a quarter.
    fills_ = QImage((size.width() + 1) / 2, (bandHeight + 1) / 2, QImage::Format_ARGB32_Premultiplied);
    fills_.fill(Qt::transparent);
    {
        QPainter painter(&fills_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(0.5, 0.5);
        painter.translate(0, -bandTop_);
        drawWaveFills(painter, lineColors, lines, w, h);
    }
    fadeBandEnds(fills_);
    band_ = QImage(size.width(), bandHeight, QImage::Format_ARGB32_Premultiplied);
    band_.fill(Qt::transparent);
    {
        QPainter painter(&band_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(0, -bandTop_);
        drawWaveLines(painter, lineColors, lines);
    }
    fadeBandEnds(band_);
}

void WelcomeBackdrop::prepareIfStale() {
    if (!framed_ || frameSize_ != QSizeF(width(), height())) prepareFrame();
}

void WelcomeBackdrop::paintScene(QPainter& painter, const QRectF& region) {
    prepareIfStale();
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
    for (const BackdropStrip& strip : grid_) {
        if (region.intersects(QRectF(strip.at, QSizeF(strip.pixels.size())))) painter.drawImage(strip.at, strip.pixels);
    }
    const QRectF waves = region & QRectF(0, bandTop_, band_.width(), band_.height());
    if (!waves.isEmpty()) {
        const QRectF half(waves.x() / 2, (waves.y() - bandTop_) / 2, waves.width() / 2, waves.height() / 2);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(waves, fills_, half);
    }
    if (!waves.isEmpty()) painter.drawImage(waves, band_, waves.translated(0, -bandTop_));
    painter.restore();
}

namespace {

// The backdrop's nodes, holding the textures of the frame they show: made
// on the render thread, they go with the node there.
class BackdropNode : public QSGNode {
public:
    QSGRectangleNode* base = nullptr;
    QSGImageNode* glows = nullptr;
    QSGNode* grid = nullptr;
    QSGImageNode* fills = nullptr;
    QSGImageNode* waves = nullptr;
    std::vector<std::unique_ptr<QSGTexture>> textures;
};

// An image node showing `image`, its texture kept by `node`.
void showImage(QQuickWindow& window, BackdropNode& node, QSGImageNode& image, const QImage& pixels,
               QSGTexture::Filtering filtering = QSGTexture::Linear) {
    auto texture = std::unique_ptr<QSGTexture>(window.createTextureFromImage(pixels));
    image.setTexture(texture.get());
    image.setFiltering(filtering);
    node.textures.push_back(std::move(texture));
}

// Glows drawn in software: how many screen pixels one pixel of their image
// covers. Smoothing a picture up tenfold costs the software renderer a
// filtered read of every pixel it covers; a quarter-size image, itself
// smoothed up from the small one, is copied in blocks instead. The glows
// change by less than one colour step over four pixels, so the blocks do
// not show.
constexpr int softwareGlowBlock = 4;

}  // namespace

QSGNode* WelcomeBackdrop::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    QQuickWindow* shown = window();
    prepareIfStale();
    if (!shown || aurora_.isNull() || fills_.isNull() || band_.isNull()) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<BackdropNode*>(old);
    if (!node) {
        node = new BackdropNode;
        node->base = shown->createRectangleNode();
        node->glows = shown->createImageNode();
        node->grid = new QSGNode;
        node->fills = shown->createImageNode();
        node->waves = shown->createImageNode();
        node->appendChildNode(node->base);
        node->appendChildNode(node->glows);
        node->appendChildNode(node->grid);
        node->appendChildNode(node->fills);
        node->appendChildNode(node->waves);
    }
    // The textures of the last frame go once the nodes no longer show them.
    std::vector<std::unique_ptr<QSGTexture>> previous = std::move(node->textures);
    node->textures.clear();
    node->base->setRect(boundingRect());
    node->base->setColor(base_);

    const QRectF glows(0, 0, width(), auroraBottom_);
    const QRectF glowSource(0, 0, aurora_.width(), auroraBottom_ * aurora_.height() / height());
    const bool software = shown->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (software) {
        const QSize blocks(std::max(1, static_cast<int>(std::ceil(glows.width() / softwareGlowBlock))),
                           std::max(1, static_cast<int>(std::ceil(glows.height() / softwareGlowBlock))));
        // Laid on the base colour, the blocks are opaque: the renderer
        // copies them and skips the base beneath.
        QImage quarter(blocks, QImage::Format_RGB32);
        quarter.fill(base_);
        {
            QPainter painter(&quarter);
            painter.drawImage(QRect(QPoint(0, 0), blocks),
                              aurora_.copy(glowSource.toAlignedRect()).scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        showImage(*shown, *node, *node->glows, quarter, QSGTexture::Nearest);
        node->glows->setSourceRect(QRectF(QPointF(0, 0), QSizeF(quarter.size())));
    } else {
        showImage(*shown, *node, *node->glows, aurora_);
        node->glows->setSourceRect(glowSource);
    }
    node->glows->setRect(glows);

    while (QSGNode* strip = node->grid->firstChild()) {
        node->grid->removeChildNode(strip);
        delete strip;
    }
    for (const BackdropStrip& strip : grid_) {
        QSGImageNode* line = shown->createImageNode();
        showImage(*shown, *node, *line, strip.pixels, QSGTexture::Nearest);
        line->setRect(QRectF(QPointF(std::round(strip.at.x()), std::round(strip.at.y())), QSizeF(strip.pixels.size())));
        node->grid->appendChildNode(line);
    }

    showImage(*shown, *node, *node->fills, fills_, software ? QSGTexture::Nearest : QSGTexture::Linear);
    node->fills->setRect(QRectF(0, bandTop_, band_.width(), band_.height()));
    node->fills->setSourceRect(QRectF(0, 0, band_.width() / 2.0, band_.height() / 2.0));
    showImage(*shown, *node, *node->waves, band_);
    node->waves->setRect(QRectF(0, bandTop_, band_.width(), band_.height()));
    return node;
}

}  // namespace vintrel
