/*
 * Paints a band of sky for the time of day with a coloured glow for the fleet's health on top. The
 * sky gradients and the glow are rendered once into cached layers, and paint blends these at the
 * current opacities; the late-night stars are drawn live. Changing the period or the health keeps
 * the previous value and starts a timer, and paint shows both values until that fade is complete.
 * The two fades run independently of each other.
 */
#include "OverviewBackdrop.h"

#include <cmath>
#include <functional>

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "SkyFrames.h"
#include "VintrelRemote/Views/Theme/Theme.h"

namespace vintrel {

namespace {

// The order of both arrays must match the enumerators: the code indexes them by enum value, and
// `named` casts an index back. "afternoon" at index 1 becomes the period with value 1.
constexpr const char* periodNames[] = {"morning", "afternoon", "evening", "lateNight"};
constexpr const char* healthNames[] = {"none", "healthy", "attention"};

// Looks a text up by exact match, with N deduced from the array. An unknown text gives nullopt, on
// which the setters leave everything as it was.
template <class Enum, std::size_t N>
std::optional<Enum> named(const QString& text, const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i])) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

QColor skyColor(SkyPalette::Role role) {
    const Theme& theme = *Theme::shared();
    switch (role) {
        case SkyPalette::Role::accent: return theme.color(PaletteRole::accent);
        case SkyPalette::Role::violet: return theme.color(PaletteRole::violet);
        case SkyPalette::Role::teal: return theme.color(PaletteRole::teal);
        case SkyPalette::Role::amber: return theme.color(PaletteRole::warning);
    }
    return theme.color(PaletteRole::accent);
}

// Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with opacity
// 0.4 ends at 0.2.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

// A change made before the item is first shown is no change: nothing fades in.
template <class Value>
bool settle(Value& current, Value& previous, Value next, bool& set) {
    if (set && current == next) return false;
    // The first value is stored as both current and previous and returns false, so no fade starts.
    // From then on the old current value moves to previous: going from morning to evening leaves
    // morning as the one to fade out.
    previous = set ? current : next;
    current = next;
    const bool fades = set;
    set = true;
    return fades;
}

}  // namespace

double OverviewBackdrop::Fade::progress() const {
    // A timer that was never started means no fade took place, which counts as complete. Otherwise
    // the elapsed milliseconds become seconds, 450 being 0.45.
    if (!started.isValid()) return 1;
    return SkyFrames::fadeProgress(static_cast<double>(started.elapsed()) / 1000, seconds);
}

OverviewBackdrop::OverviewBackdrop(QQuickItem* parent) : MotionItem(parent) {
    connect(this, &OverviewBackdrop::changed, this, [this] { update(); });
    connect(Theme::shared(), &Theme::paletteChanged, this, [this] { update(); });
}

QString OverviewBackdrop::period() const { return QLatin1String(periodNames[static_cast<int>(period_)]); }

void OverviewBackdrop::setPeriod(const QString& period) {
    const auto next = named<Greeting::Period>(period, periodNames);
    // The set flag lets the first value through even if it equals the member's initial one;
    // otherwise the flag would stay false and the next real change wouldn't fade.
    if (!next || (periodSet_ && *next == period_)) return;
    if (settle(period_, previousPeriod_, *next, periodSet_)) {
        periodFade_.seconds = SkyFrames::periodFadeSeconds;
        // A change during a running fade starts over from the value that was fading in, now shown
        // in full, and the one before it is dropped.
        periodFade_.started.start();
    }
    // Comes after the timer's start because restartFrames asks whether a fade is under way.
    restartFrames();
    emit changed();
}

QString OverviewBackdrop::health() const { return QLatin1String(healthNames[static_cast<int>(health_)]); }

void OverviewBackdrop::setHealth(const QString& health) {
    const auto next = named<FleetHealth>(health, healthNames);
    if (!next || (healthSet_ && *next == health_)) return;
    if (settle(health_, previousHealth_, *next, healthSet_)) {
        healthFade_.seconds = SkyFrames::healthFadeSeconds;
        healthFade_.started.start();
    }
    restartFrames();
    emit changed();
}

// The key must name whatever `draw` depends on besides the size, the colour theme and the dark
// setting, or one drawing would be returned for another. The returned reference points into
// layers_ and is good only until a new size or palette clears them.
const QImage& OverviewBackdrop::stillLayer(const QString& key, QSize size, const std::function<void(QPainter&)>& draw) {
    // Drawn and faded out once per size, appearance and palette; a frame only
    // blends the layers.
    const QString palette = Theme::shared()->colorTheme() + (Theme::shared()->dark() ? QStringLiteral(":dark") : QStringLiteral(":light"));
    if (layersSize_ != size || layersPalette_ != palette) {
        layers_.clear();
        layersSize_ = size;
        layersPalette_ = palette;
    }
    if (const auto found = layers_.find(key); found != layers_.end()) return found->second;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn before the fade, which then works on the finished picture: DestinationIn keeps the
    // pixels already there and multiplies them by the gradient's alpha. Black stands for full
    // alpha only, its colour isn't seen.
    draw(painter);
    // The band fades out below its upper part (composition, not a shader:
    // the software renderer runs none).
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(QPointF(0, 0), QPointF(0, SkyFrames::bandHeight));
    fade.setColorAt(0, Qt::black);
    fade.setColorAt(SkyFrames::solidFraction, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), fade);
    // The painter must let go of the image before the image is moved into the cache.
    painter.end();
    return layers_.emplace(key, std::move(image)).first->second;
}

// Draws at the opacity the caller has set on the painter, so the stars fade in and out together
// with their sky. `dark` has to be the theme's current setting, since that is what the layer is
// cached under.
void OverviewBackdrop::paintSky(QPainter& painter, Greeting::Period period, bool dark, QSize size) {
    const double w = size.width();
    const QImage& sky = stillLayer(QStringLiteral("sky:") + QLatin1String(periodNames[static_cast<int>(period)]), size,
                                   [&](QPainter& layer) {
        const auto stops = SkyPalette::stops(period, dark);
        QLinearGradient gradient(QPointF(0, 0), QPointF(0, SkyFrames::bandHeight));
        // Stop i takes its place from stopLocations[i], so the two must stay in step.
        for (std::size_t i = 0; i < stops.size(); ++i) {
            gradient.setColorAt(SkyFrames::stopLocations[i], withOpacity(skyColor(stops[i].role), stops[i].opacity));
        }
        layer.fillRect(QRectF(0, 0, w, SkyFrames::bandHeight), gradient);
    });
    painter.drawImage(QPointF(0, 0), sky);
    if (period != Greeting::Period::lateNight) return;
    const QColor starColor = dark ? QColor(Qt::white) : Theme::shared()->color(PaletteRole::accent);
    // The stars move on at most 15 times a second, the wash at the frame rate.
    const double t = std::floor(frameTime() * SkyFrames::starFrames) / SkyFrames::starFrames;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < SkyFrames::starCount; ++i) {
        const SkyFrames::Star star = SkyFrames::star(i, w, t, animating());
        // The stars aren't part of the cached layer and so miss its fade. Each one is dimmed by
        // the band's alpha at the height of its own centre instead.
        const double faded = star.alpha * SkyFrames::bandAlpha(star.y + star.diameter / 2);
        painter.setBrush(withOpacity(starColor, faded));
        painter.drawEllipse(QRectF(star.x, star.y, star.diameter, star.diameter));
    }
}

void OverviewBackdrop::paintWash(QPainter& painter, FleetHealth health, bool dark, double t, QSize size) {
    // With no health to show nothing is drawn, so a fade from or to `none` is simply the other
    // glow fading in or out.
    if (health == FleetHealth::none) return;
    const QImage& wash = stillLayer(QLatin1String(healthNames[static_cast<int>(health)]), size, [&](QPainter& layer) {
        const QColor color =
            Theme::shared()->color(health == FleetHealth::healthy ? PaletteRole::accent : PaletteRole::warning);
        QRadialGradient glow(QPointF(SkyFrames::washCentreX * size.width(), SkyFrames::washCentreY * SkyFrames::bandHeight),
                             SkyFrames::washRadius);
        glow.setColorAt(0, color);
        glow.setColorAt(1, withOpacity(color, 0));
        layer.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), glow);
    });
    // Beyond its radius the glow is clear: a frame blends only its square,
    // about a third of the band.
    const QPointF centre(SkyFrames::washCentreX * size.width(), SkyFrames::washCentreY * SkyFrames::bandHeight);
    // Rounded outwards to whole pixels and cut to the layer's bounds. The same rectangle serves as
    // source and target below, so the pixels are copied without scaling.
    const QRect glow = QRectF(centre.x() - SkyFrames::washRadius, centre.y() - SkyFrames::washRadius,
                              2 * SkyFrames::washRadius, 2 * SkyFrames::washRadius)
                           .toAlignedRect() &
                       QRect(QPoint(0, 0), size);
    const double opacity = painter.opacity();
    // Multiplied with the caller's opacity so that a fade and the glow's own swing combine:
    // halfway through a fade, a wash of 0.2 is drawn at 0.1. The caller's value is put back
    // afterwards.
    painter.setOpacity(opacity * SkyFrames::washOpacity(t, animating(), dark));
    painter.drawImage(glow, wash, glow);
    painter.setOpacity(opacity);
}

std::uint64_t OverviewBackdrop::look(double t) const {
    // The glow's strength in levels of a colour channel: its 9-second swing
    // moves it by one level a few times a second, not on every tick.
    const auto wash = health_ == FleetHealth::none
                          ? 0
                          : static_cast<std::uint64_t>(std::lround(255 * SkyFrames::washOpacity(t, animating(), Theme::shared()->dark())));
    // Counts whole star frames, the same rounding paintSky uses, so the look changes just when the
    // stars move. Still stars count as 0 and cause no redraw.
    const auto stars = period_ == Greeting::Period::lateNight && animating()
                           ? static_cast<std::uint64_t>(std::floor(t * SkyFrames::starFrames))
                           : 0;
    // The wash level, at most 255 for an opacity up to 1, stays below bit 16, so the two never
    // overlap. The star count has room above it: some 800 million seconds times 15 is about 2^34,
    // and 2^50 once shifted.
    return wash | stars << 16;
}

void OverviewBackdrop::paint(QPainter* painter) {
    // An item taller than the band is painted only in its upper part, and the layers are no larger
    // than that. Rounding up covers a fractional edge: a width of 320.4 gives 321 pixels.
    const double h = std::min(height(), SkyFrames::bandHeight);
    const QSize size(static_cast<int>(std::ceil(width())), static_cast<int>(std::ceil(h)));
    if (size.isEmpty()) return;
    const bool dark = Theme::shared()->dark();
    const double t = frameTime();
    painter->setRenderHint(QPainter::Antialiasing);
    const double periodShown = periodFade_.progress();
    // At a progress of 0.25 the old sky is drawn at 0.75 and the new one over it at 0.25. Once the
    // fade is complete the old sky is skipped, which saves its blend on every later frame.
    if (periodShown < 1) {
        painter->setOpacity(1 - periodShown);
        paintSky(*painter, previousPeriod_, dark, size);
    }
    painter->setOpacity(periodShown);
    paintSky(*painter, period_, dark, size);
    // Drawn after the sky so that the glow lies over the gradient and the stars.
    const double healthShown = healthFade_.progress();
    if (healthShown < 1) {
        painter->setOpacity(1 - healthShown);
        paintWash(*painter, previousHealth_, dark, t, size);
    }
    painter->setOpacity(healthShown);
    paintWash(*painter, health_, dark, t, size);
    painter->setOpacity(1);
}

}  // namespace vintrel
