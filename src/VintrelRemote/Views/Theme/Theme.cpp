/*
 * Holds the one theme that C++ and QML share. The colour theme's name and the dark flag are its
 * state, and colours are worked out from them at each read, so paletteChanged is enough to refresh
 * readers. The flag comes from resolve, which weighs the chosen appearance, the desktop's colour
 * scheme and the window palette, and runs again when one of these changes.
 */
#include "Theme.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>
#include <QScreen>

#include "ControlRules.h"
#include "DesktopSettings.h"
#include "Indicators.h"
#include "VintrelCore/Utilities/RawValues.h"

namespace vintrel {

namespace {

// qGuiApp only casts: under a plain QCoreApplication (the C++ tests) it is not
// a QGuiApplication and has no palette.
QGuiApplication* guiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

}  // namespace

// The first call must come after the application exists: the theme takes it as parent and filters
// its events. It goes with the application and is not made anew.
Theme* Theme::shared() {
    static Theme* theme = new Theme(QCoreApplication::instance());
    return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
    Theme* theme = shared();
    // Without this the QML engine would take ownership and could delete an object that C++ still
    // uses.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

Theme::Theme(QObject* parent)
    : QObject(parent), colorTheme_(QString::fromUtf8(colorThemeNames.front().data(), colorThemeNames.front().size())) {
    desktop_ = new DesktopSettings(QDBusConnection::sessionBus(), this);
    connect(desktop_, &DesktopSettings::colorSchemeChanged, this, &Theme::resolve);
    connect(desktop_, &DesktopSettings::reducesMotionChanged, this, [this] {
        // Once setReduceMotion has been called, the desktop's setting no longer counts.
        if (reduceMotionSet_ || reduceMotion_ == desktop_->reducesMotion()) return;
        reduceMotion_ = desktop_->reducesMotion();
        emit reduceMotionChanged();
    });
    if (QGuiApplication* app = guiApplication()) app->installEventFilter(this);
    resolve();
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application sees the events of its other objects too; only the one sent to
    // the application itself matters here.
    if (watched == guiApplication() && event->type() == QEvent::ApplicationPaletteChange) resolve();
    return QObject::eventFilter(watched, event);
}

void Theme::resolve() {
    // Lightness runs from 0 to 255, so a window colour of 30 looks dark and 240 light. Without a
    // GUI application it counts as light.
    const bool paletteLooksDark = guiApplication() && QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    const bool dark = resolvesDark(appearance_.toStdString(), desktop_->colorScheme(), paletteLooksDark);
    if (dark == dark_) return;
    dark_ = dark;
    emit paletteChanged();
}

void Theme::use(const QString& name) {
    const std::string_view known = knownColorThemeName(name.toStdString());
    const QString theme = QString::fromUtf8(known.data(), static_cast<qsizetype>(known.size()));
    // Compared after the lookup, so a name that leads to the current theme signals nothing.
    if (theme == colorTheme_) return;
    colorTheme_ = theme;
    emit paletteChanged();
}

void Theme::setAppearance(const QString& appearance) {
    if (appearance == appearance_) return;
    appearance_ = appearance;
    // Sent before resolve, so colours read in its handler may still be the old ones;
    // paletteChanged follows if dark and light swap.
    emit appearanceChanged();
    resolve();
}

void Theme::setReduceMotion(bool on) {
    // Set even when the value stays the same: choosing the current value also ends following the
    // desktop.
    reduceMotionSet_ = true;
    if (on == reduceMotion_) return;
    reduceMotion_ = on;
    emit reduceMotionChanged();
}

QStringList Theme::colorThemes() const {
    QStringList names;
    for (std::string_view name : colorThemeNames) names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    return names;
}

QColor Theme::fixed(const ColorPair& pair, bool dark) {
    QColor color = QColor::fromRgb(static_cast<QRgb>(pair.side(dark)));
    // The packed value gives an opaque colour, so the pair's own alpha is set afterwards.
    color.setAlphaF(static_cast<float>(pair.alpha));
    return color;
}

QColor Theme::color(PaletteRole role) const {
    return fixed(colorThemeSpec(colorTheme_.toStdString()).pair(role), dark_);
}

QColor Theme::label() const {
    QColor color = dark_ ? QColor(Qt::white) : QColor(Qt::black);
    color.setAlphaF(0.85f);
    return color;
}

QColor Theme::sheetDimming() const { return QColor::fromRgbF(0, 0, 0, static_cast<float>(sheetBackdrop(dark_).dimming)); }

QColor Theme::sheetShadow() const { return QColor::fromRgbF(0, 0, 0, static_cast<float>(sheetBackdrop(dark_).shadow)); }

QColor Theme::thinMaterial() const {
    QColor tint = surface();
    tint.setAlphaF(static_cast<float>(thinMaterialOpacity(dark_)));
    return tint;
}

QString Theme::roundedFamily() { return QStringLiteral("Quicksand"); }

double Theme::points(double size) const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96;
    // Turns logical pixels into points: 16 at 96 dpi gives 16 * 72 / 96 = 12. Without a screen, or
    // with a dpi of 0 or less, 96 is used.
    return size * 72 / (dpi > 0 ? dpi : 96);
}

QColor Theme::withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

std::optional<double> Theme::fractionOf(const QVariant& value) {
    // Keeps no reading apart from zero: 0 gives 0.0, while undefined, null and text such as "abc"
    // give none.
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

}  // namespace vintrel
