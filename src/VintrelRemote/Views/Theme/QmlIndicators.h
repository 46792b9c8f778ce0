#pragma once

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vintrel {

// The decisions of the level and status indicators and the control styles,
// as QML calls them; each is a plain function of Indicators.h or ControlRules.h.
// A colour comes back as the name of its palette role, which QML reads as
// `Theme[role]`, so that it follows a change of palette.
class QmlIndicators : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Indicators)
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE double barFill(const QVariant& fraction, double height, double width) const;
    Q_INVOKABLE double ringFraction(const QVariant& fraction) const;
    Q_INVOKABLE QVariantList segmentWidths(const QVariantList& values, double total, double width) const;
    // The level's role of a fraction; undefined or null is no reading.
    Q_INVOKABLE QString levelRole(const QVariant& fraction) const;
    // A percent label's role: by level when `colored`, else "label" (the
    // primary label colour), and tertiary text for no reading either way.
    Q_INVOKABLE QString percentRole(const QVariant& fraction, bool colored) const;
    // The chart colour's role of a history metric by its raw name.
    Q_INVOKABLE QString metricRole(const QString& metric) const;
    // kind: "offline", "connecting" or "online"; route: "localNetwork", "relay" or empty.
    // Gives {role, halo, text}.
    Q_INVOKABLE QVariantMap statusDot(const QString& kind, const QString& reason, const QString& route) const;
    // A status label's {word, role}: its word and the palette role name of its colour.
    Q_INVOKABLE QVariantMap statusLabel(const QString& kind) const;
    // The pulse phase of every live dot now, in step across the window, in
    // the steps it is drawn in.
    Q_INVOKABLE double liveDotPhase() const;
    // What the screen shows of a transition under way (see Indicators.h).
    Q_INVOKABLE double screenLength(double points) const;
    Q_INVOKABLE double screenOpacity(double opacity) const;
    Q_INVOKABLE double screenArc(double fraction, double radius) const;
    // The turn of every progress wheel now, in degrees.
    Q_INVOKABLE double spinnerAngle() const;

    Q_INVOKABLE double buttonOpacity(bool primary, bool enabled, bool pressed) const;
    Q_INVOKABLE QString confirmRole(bool destructive) const;
    Q_INVOKABLE bool returnConfirms(bool destructive) const;
};

}  // namespace vintrel
