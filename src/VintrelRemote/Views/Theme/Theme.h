#pragma once

#include <optional>

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "ColorThemes.h"

class QQmlEngine;
class QJSEngine;

namespace vintrel {

class DesktopSettings;

// The live palette: the colour of each role in the current colour theme,
// resolved light or dark. Screens bind to the role properties, so a change of
// theme or of light and dark recolours every binding at once. A role handed
// over by name is read as `Theme[name]`: a property read, which the binding
// follows; a method's answer would be kept until the method's arguments change.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString colorTheme READ colorTheme WRITE use NOTIFY paletteChanged)
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY paletteChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QStringList colorThemes READ colorThemes CONSTANT)
    // The rounded face of figures, keycaps and matching words, installed
    // with the app's other packages; the default face stands in without it.
    Q_PROPERTY(QString roundedFamily READ roundedFamily CONSTANT)
    // The primary label colour of the platform: near-black or near-white text.
    Q_PROPERTY(QColor label READ label NOTIFY paletteChanged)
    Q_PROPERTY(QColor background READ background NOTIFY paletteChanged)
    Q_PROPERTY(QColor sidebar READ sidebar NOTIFY paletteChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY paletteChanged)
    Q_PROPERTY(QColor surfaceAlt READ surfaceAlt NOTIFY paletteChanged)
    Q_PROPERTY(QColor hover READ hover NOTIFY paletteChanged)
    Q_PROPERTY(QColor selection READ selection NOTIFY paletteChanged)
    Q_PROPERTY(QColor border READ border NOTIFY paletteChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY paletteChanged)
    Q_PROPERTY(QColor track READ track NOTIFY paletteChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY paletteChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY paletteChanged)
    Q_PROPERTY(QColor violet READ violet NOTIFY paletteChanged)
    Q_PROPERTY(QColor teal READ teal NOTIFY paletteChanged)
    Q_PROPERTY(QColor good READ good NOTIFY paletteChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY paletteChanged)
    Q_PROPERTY(QColor critical READ critical NOTIFY paletteChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentSoft READ accentSoft NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentStrong READ accentStrong NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentEnd READ accentEnd NOTIFY paletteChanged)
    // Laid over the window behind a sheet, and the sheet's shadow.
    Q_PROPERTY(QColor sheetDimming READ sheetDimming NOTIFY paletteChanged)
    Q_PROPERTY(QColor sheetShadow READ sheetShadow NOTIFY paletteChanged)
    // The tint of thin frosted glass.
    Q_PROPERTY(QColor thinMaterial READ thinMaterial NOTIFY paletteChanged)

public:
    // The one palette of the process; QML's singleton is the same object.
    static Theme* shared();
    static Theme* create(QQmlEngine*, QJSEngine*);

    // The stored theme name; an unknown name uses "website".
    QString colorTheme() const { return colorTheme_; }
    void use(const QString& name);
    Q_SIGNAL void paletteChanged();

    QString appearance() const { return appearance_; }
    void setAppearance(const QString& appearance);
    Q_SIGNAL void appearanceChanged();

    bool dark() const { return dark_; }

    // Follows the desktop until set; the frame clocks of every animation stop while on.
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool on);
    Q_SIGNAL void reduceMotionChanged();

    QStringList colorThemes() const;
    static QString roundedFamily();

    QColor background() const { return color(PaletteRole::background); }
    QColor sidebar() const { return color(PaletteRole::sidebar); }
    QColor surface() const { return color(PaletteRole::surface); }
    QColor surfaceAlt() const { return color(PaletteRole::surfaceAlt); }
    QColor hover() const { return color(PaletteRole::hover); }
    QColor selection() const { return color(PaletteRole::selection); }
    QColor border() const { return color(PaletteRole::border); }
    QColor divider() const { return color(PaletteRole::divider); }
    QColor track() const { return color(PaletteRole::track); }
    QColor textSecondary() const { return color(PaletteRole::textSecondary); }
    QColor textTertiary() const { return color(PaletteRole::textTertiary); }
    QColor accent() const { return color(PaletteRole::accent); }
    QColor violet() const { return color(PaletteRole::violet); }
    QColor teal() const { return color(PaletteRole::teal); }
    QColor good() const { return color(PaletteRole::good); }
    QColor warning() const { return color(PaletteRole::warning); }
    QColor critical() const { return color(PaletteRole::critical); }
    QColor onAccent() const { return color(PaletteRole::onAccent); }
    QColor accentSoft() const { return color(PaletteRole::accentSoft); }
    QColor accentStrong() const { return color(PaletteRole::accentStrong); }
    QColor accentEnd() const { return color(PaletteRole::accentEnd); }

    QColor label() const;
    QColor sheetDimming() const;
    QColor sheetShadow() const;
    QColor thinMaterial() const;
    QColor color(PaletteRole role) const;
    // One side of a theme's pair, outside the live palette (the welcome backdrop).
    static QColor fixed(const ColorPair& pair, bool dark);

    // The font point size that draws `size` pixels: sizes such as 12.5 keep
    // their half, which a font's whole pixel size would drop.
    Q_INVOKABLE double points(double size) const;

    // A fraction from QML: a number, or nothing for undefined and null.
    static std::optional<double> fractionOf(const QVariant& value);
    // The colour at an alpha of `alpha`, whatever its own.
    static QColor withAlpha(QColor color, double alpha);

private:
    explicit Theme(QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resolve();

    DesktopSettings* desktop_ = nullptr;
    QString colorTheme_;
    QString appearance_ = QStringLiteral("system");
    bool dark_ = false;
    bool reduceMotion_ = false;
    bool reduceMotionSet_ = false;
};

}  // namespace vintrel
