#include "OverviewBackdrop.h"

#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "SkyFrames.h"
#include "VintrelLive/Clock.h"
#include "VintrelRemote/Views/Theme/Theme.h"

namespace vintrel {

namespace {

constexpr const char* periodNames[] = {"morning", "afternoon", "evening", "lateNight"};
constexpr const char* healthNames[] = {"none", "healthy", "attention"};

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

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

double frameTime() { return Clock::system().now().secondsSince2001; }

// A change made before the item is first shown is no change: nothing fades in.
template <class Value>
bool settle(Value& current, Value& previous, Value next, bool& set) {
    if (set && current == next) return false;
    previous = set ? current : next;
    current = next;
    const bool fades = set;
    set = true;
    return fades;
}

}  // namespace

double OverviewBackdrop::Fade::progress() const {
    if (!started.isValid()) return 1;
    return SkyFrames::fadeProgress(static_cast<double>(started.elapsed()) / 1000, seconds);
}

OverviewBackdrop::OverviewBackdrop(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    frames_.setInterval(50);
    connect(&frames_, &QTimer::timeout, this, [this] {
        update();
        restartFrames();
    });
    connect(this, &OverviewBackdrop::changed, this, [this] { update(); });
    connect(Theme::shared(), &Theme::paletteChanged, this, [this] { update(); });
}

QString OverviewBackdrop::period() const { return QLatin1String(periodNames[static_cast<int>(period_)]); }

void OverviewBackdrop::setPeriod(const QString& period) {
    const auto next = named<Greeting::Period>(period, periodNames);
    if (!next || (periodSet_ && *next == period_)) return;
    if (settle(period_, previousPeriod_, *next, periodSet_)) {
        periodFade_.seconds = SkyFrames::periodFadeSeconds;
        periodFade_.started.start();
    }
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

void OverviewBackdrop::setReduceMotion(bool reduce) {
    if (reduce == reduceMotion_) return;
    reduceMotion_ = reduce;
    restartFrames();
    emit changed();
}

void OverviewBackdrop::setWindowActive(bool active) {
    if (active == windowActive_) return;
    windowActive_ = active;
    restartFrames();
    emit changed();
}

// Frames are asked for only while something moves: the motion itself, or a fade.
void OverviewBackdrop::restartFrames() {
    const bool moving = animating() || periodFade_.running() || healthFade_.running();
    if (moving && !frames_.isActive()) frames_.start();
    if (!moving) frames_.stop();
}

void OverviewBackdrop::paintSky(QPainter& painter, Greeting::Period period, bool dark, double w, double h) const {
    const auto stops = SkyPalette::stops(period, dark);
    QLinearGradient sky(QPointF(0, 0), QPointF(0, h));
    for (std::size_t i = 0; i < stops.size(); ++i) {
        sky.setColorAt(SkyFrames::stopLocations[i], withOpacity(skyColor(stops[i].role), stops[i].opacity));
    }
    painter.fillRect(QRectF(0, 0, w, h), sky);
    if (period != Greeting::Period::lateNight) return;
    const QColor starColor = dark ? QColor(Qt::white) : Theme::shared()->color(PaletteRole::accent);
    const double t = frameTime();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < SkyFrames::starCount; ++i) {
        const SkyFrames::Star star = SkyFrames::star(i, w, t, animating());
        painter.setBrush(withOpacity(starColor, star.alpha));
        painter.drawEllipse(QRectF(star.x, star.y, star.diameter, star.diameter));
    }
}

void OverviewBackdrop::paintWash(QPainter& painter, FleetHealth health, bool dark, double t, double w, double h) const {
    if (health == FleetHealth::none) return;
    const QColor color = Theme::shared()->color(health == FleetHealth::healthy ? PaletteRole::accent : PaletteRole::warning);
    QRadialGradient wash(QPointF(SkyFrames::washCentreX * w, SkyFrames::washCentreY * h), SkyFrames::washRadius);
    wash.setColorAt(0, color);
    wash.setColorAt(1, withOpacity(color, 0));
    const double opacity = painter.opacity();
    painter.setOpacity(opacity * SkyFrames::washOpacity(t, animating(), dark));
    painter.fillRect(QRectF(0, 0, w, h), wash);
    painter.setOpacity(opacity);
}

void OverviewBackdrop::paint(QPainter* painter) {
    const double w = width();
    const double h = std::min(height(), SkyFrames::bandHeight);
    const QSize size(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
    if (size.isEmpty()) return;
    const bool dark = Theme::shared()->dark();
    const double t = frameTime();

    QImage band(size, QImage::Format_ARGB32_Premultiplied);
    band.fill(Qt::transparent);
    QPainter layer(&band);
    layer.setRenderHint(QPainter::Antialiasing);
    const double periodShown = periodFade_.progress();
    if (periodShown < 1) {
        layer.setOpacity(1 - periodShown);
        paintSky(layer, previousPeriod_, dark, w, SkyFrames::bandHeight);
    }
    layer.setOpacity(periodShown);
    paintSky(layer, period_, dark, w, SkyFrames::bandHeight);
    const double healthShown = healthFade_.progress();
    if (healthShown < 1) {
        layer.setOpacity(1 - healthShown);
        paintWash(layer, previousHealth_, dark, t, w, SkyFrames::bandHeight);
    }
    layer.setOpacity(healthShown);
    paintWash(layer, health_, dark, t, w, SkyFrames::bandHeight);

    // The band fades out below its upper part (composition, not a shader:
    // the software renderer runs none).
    layer.setOpacity(1);
    layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(QPointF(0, 0), QPointF(0, SkyFrames::bandHeight));
    fade.setColorAt(0, Qt::black);
    fade.setColorAt(SkyFrames::solidFraction, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    layer.fillRect(QRectF(0, 0, w, h), fade);
    layer.end();
    painter->drawImage(QPointF(0, 0), band);
}

}  // namespace vintrel
