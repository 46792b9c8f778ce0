#include "WelcomeBackdrop.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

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
#include "VintrelRemote/Views/Theme/FrameClock.h"
#include "VintrelRemote/Views/Theme/Theme.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

namespace {

// A frame on every tick of the frame clock, 15 a second: the picture drifts
// a few points a second, so more frames only cost. Only the waves move at
// that pace, though: the grid steps by whole pixels, 6 a second, and the
// glows are so soft that their colours change by less than a level in half
// a second. Each layer is made again only when it moves, and the renderer
// repaints only the parts of the window that changed: most frames repaint
// the band of the waves alone.
constexpr double auroraStep = 0.5;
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
    connect(&shown_, &WindowShown::changed, this, &WelcomeBackdrop::updateClock);
    connect(this, &WelcomeBackdrop::changed, this, [this] {
        lookStale_ = true;
        update();
        emit sceneChanged();
    });
}

WelcomeBackdrop::~WelcomeBackdrop() { FrameClock::shared().leave(this); }

void WelcomeBackdrop::setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    if (!running_) time_ = 0;
    updateClock();
    emit changed();
}

void WelcomeBackdrop::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemVisibleHasChanged) updateClock();
}

void WelcomeBackdrop::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) update();
}

void WelcomeBackdrop::updateClock() {
    const bool animating = running_ && isVisible() && shown_.shown();
    if (animating == animating_) return;
    animating_ = animating;
    FrameClock::shared().follow(this, &WelcomeBackdrop::tick, animating_);
    if (animating_) tick();
    emit animatingChanged();
}

void WelcomeBackdrop::tick() {
    time_ = backdropTime(Clock::system().now().secondsSince2001, !running_);
    emit timeChanged();
    update();
    // The glass over the backdrop blurs it some 30 points wide: what moves
    // under it moves a few blurred points between two of its frames, when it
    // follows every fourth of the backdrop's, and each panel costs a quarter.
    // The grid's faint lines do not show through it at all.
    if (++ticks_ % 4 == 0) emit sceneChanged();
}

void WelcomeBackdrop::prepareLayers() {
    const double w = width();
    const double h = height();
    const QSize size(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
    const bool fresh = lookStale_ || frameSize_ != QSizeF(w, h);
    const ColorThemeSpec& spec = colorThemeSpec(colorTheme_.toStdString());
    if (fresh) {
        lookStale_ = false;
        frameSize_ = QSizeF(w, h);
        base_ = Theme::fixed(spec.background, dark_);
    }
    if (size.isEmpty()) {
        if (fresh) {
            aurora_ = fills_ = band_ = QImage();
            grid_.clear();
            ++versions_.aurora;
            ++versions_.grid;
            ++versions_.fills;
            ++versions_.waves;
        }
        return;
    }

    const double auroraTime = std::floor(time_ / auroraStep) * auroraStep;
    if (fresh || auroraTime != times_.aurora) {
        times_.aurora = auroraTime;
        ++versions_.aurora;
        aurora_ = blurredSmallLayer(size, auroraBlur, [&](QPainter& p) { drawAurora(p, spec.glows, dark_, auroraTime, w, h); });
        auroraBottom_ = 0;
        for (int i = 0; i < auroraGlowCount; ++i) {
            const GlowCircle glow = auroraGlow(i, auroraTime, w, h);
            auroraBottom_ = std::max(auroraBottom_, glow.cy + glow.radius + auroraBlur);
        }
        auroraBottom_ = std::min(auroraBottom_, h);
    }

    const double gridTime = std::floor(time_ * gridDrift) / gridDrift;
    if (fresh || gridTime != times_.grid) {
        times_.grid = gridTime;
        ++versions_.grid;
        const QColor gridColor = dark_ ? QColor::fromRgbF(1, 1, 1, 0.05f) : QColor::fromRgbF(0, 0, 0, 0.055f);
        grid_ = gridStrips(gridLines(w, h, gridTime), QPointF(0.5 * w, 0.34 * h), w, h, gridColor);
    }

    bandTop_ = std::max(0.0, std::floor(waveBandTop(h) - lineWidth));
    const int bandHeight = std::max(1, size.height() - static_cast<int>(bandTop_));
    const std::array<QColor, waveCount> lineColors{Theme::fixed(spec.accent, dark_), Theme::fixed(spec.violet, dark_),
                                                  Theme::fixed(spec.teal, dark_)};
    // The fills are soft gradients: drawn at half size they look the same
    // and cost a quarter, and following the lines at half their pace they
    // lag them by a point or two of a gradient that shows at 12 %.
    const double fillsTime = std::floor(time_ * FrameClock::ticksPerSecond / 2) / (FrameClock::ticksPerSecond / 2.0);
    if (fresh || fillsTime != times_.fills) {
        times_.fills = fillsTime;
        ++versions_.fills;
        fills_ = QImage((size.width() + 1) / 2, (bandHeight + 1) / 2, QImage::Format_ARGB32_Premultiplied);
        fills_.fill(Qt::transparent);
        QPainter painter(&fills_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(0.5, 0.5);
        painter.translate(0, -bandTop_);
        drawWaveFills(painter, lineColors, waveLines(fillsTime, w, h), w, h);
        painter.end();
        fadeBandEnds(fills_);
    }

    if (!fresh && time_ == times_.waves) return;
    times_.waves = time_;
    ++versions_.waves;
    // The lines' own band ends where they do, above the fills' bottom: a frame
    // that moves only the lines repaints no more of the window than that.
    const int linesHeight =
        std::clamp(static_cast<int>(std::ceil(waveLinesBottom(h) + 2 * lineWidth - bandTop_)), 1, bandHeight);
    band_ = QImage(size.width(), linesHeight, QImage::Format_ARGB32_Premultiplied);
    band_.fill(Qt::transparent);
    {
        QPainter painter(&band_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(0, -bandTop_);
        drawWaveLines(painter, lineColors, waveLines(time_, w, h));
    }
    fadeBandEnds(band_);
}

void WelcomeBackdrop::paintScene(QPainter& painter, const QRectF& region) {
    prepareLayers();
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
    const QRectF fills = region & QRectF(0, bandTop_, 2.0 * fills_.width(), 2.0 * fills_.height());
    if (!fills.isEmpty()) {
        const QRectF half(fills.x() / 2, (fills.y() - bandTop_) / 2, fills.width() / 2, fills.height() / 2);
        painter.drawImage(fills, fills_, half);
    }
    const QRectF waves = region & QRectF(0, bandTop_, band_.width(), band_.height());
    if (!waves.isEmpty()) painter.drawImage(waves, band_, waves.translated(0, -bandTop_));
    painter.restore();
}

namespace {

// The backdrop's nodes, holding the textures of the layers they show and
// which versions of the layers those are: made on the render thread, they
// go with the node there.
class BackdropNode : public QSGNode {
public:
    QSGRectangleNode* base = nullptr;
    QSGImageNode* glows = nullptr;
    QSGNode* grid = nullptr;
    QSGImageNode* fills = nullptr;
    QSGImageNode* waves = nullptr;
    std::unique_ptr<QSGTexture> glowsTexture;
    std::vector<std::unique_ptr<QSGTexture>> gridTextures;
    std::unique_ptr<QSGTexture> fillsTexture;
    std::unique_ptr<QSGTexture> wavesTexture;
    std::optional<BackdropLayerVersions> shows;
};

// Shows `pixels` on `image` and keeps its texture in `kept`, letting the
// last one go once the node no longer shows it.
void showImage(QQuickWindow& window, QSGImageNode& image, std::unique_ptr<QSGTexture>& kept, const QImage& pixels,
               QSGTexture::Filtering filtering = QSGTexture::Linear) {
    auto texture = std::unique_ptr<QSGTexture>(window.createTextureFromImage(pixels));
    image.setTexture(texture.get());
    image.setFiltering(filtering);
    kept = std::move(texture);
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
    prepareLayers();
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
    // A layer that did not move keeps its node as it is, so the renderer
    // leaves its part of the window alone.
    const bool fresh = !node->shows;
    const BackdropLayerVersions was = node->shows.value_or(BackdropLayerVersions{});
    node->shows = versions_;
    if (node->base->rect() != boundingRect()) node->base->setRect(boundingRect());
    if (node->base->color() != base_) node->base->setColor(base_);

    const bool software = shown->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (fresh || was.aurora != versions_.aurora) {
        const QRectF glows(0, 0, width(), auroraBottom_);
        const QRectF glowSource(0, 0, aurora_.width(), auroraBottom_ * aurora_.height() / height());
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
            showImage(*shown, *node->glows, node->glowsTexture, quarter, QSGTexture::Nearest);
            node->glows->setSourceRect(QRectF(QPointF(0, 0), QSizeF(quarter.size())));
        } else {
            showImage(*shown, *node->glows, node->glowsTexture, aurora_);
            node->glows->setSourceRect(glowSource);
        }
        node->glows->setRect(glows);
    }

    if (fresh || was.grid != versions_.grid) {
        while (QSGNode* strip = node->grid->firstChild()) {
            node->grid->removeChildNode(strip);
            delete strip;
        }
        std::vector<std::unique_ptr<QSGTexture>> textures(grid_.size());
        for (std::size_t i = 0; i < grid_.size(); ++i) {
            const BackdropStrip& strip = grid_[i];
            QSGImageNode* line = shown->createImageNode();
            showImage(*shown, *line, textures[i], strip.pixels, QSGTexture::Nearest);
            line->setRect(QRectF(QPointF(std::round(strip.at.x()), std::round(strip.at.y())), QSizeF(strip.pixels.size())));
            node->grid->appendChildNode(line);
        }
        node->gridTextures = std::move(textures);
    }

    if (fresh || was.fills != versions_.fills) {
        showImage(*shown, *node->fills, node->fillsTexture, fills_, software ? QSGTexture::Nearest : QSGTexture::Linear);
        const double bandHeight = std::ceil(height()) - bandTop_;
        node->fills->setRect(QRectF(0, bandTop_, band_.width(), bandHeight));
        node->fills->setSourceRect(QRectF(0, 0, band_.width() / 2.0, bandHeight / 2.0));
    }
    if (fresh || was.waves != versions_.waves) {
        showImage(*shown, *node->waves, node->wavesTexture, band_);
        node->waves->setRect(QRectF(0, bandTop_, band_.width(), band_.height()));
    }
    return node;
}

}  // namespace vintrel
