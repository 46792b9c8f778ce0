/*
 * Stands between QML's loose values and the plain functions that decide how indicators and
 * controls look. Fractions pass through Theme::fractionOf, so a missing reading arrives as an
 * empty optional and not as 0, and palette roles leave as text through roleText. Nothing is kept
 * between calls: the live dot and the spinner are worked out from the system clock each time, so
 * QML has to call again for every step of the movement.
 */
#include "QmlIndicators.h"

#include "ColorThemes.h"
#include "ControlRules.h"
#include "Indicators.h"
#include "Theme.h"
#include "VintrelCore/Utilities/RawValues.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

namespace {

// The view carries its own length, so the text is built from pointer and size and does not count
// on a closing zero.
QString roleText(PaletteRole role) {
    const std::string_view name = roleName(role);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

double QmlIndicators::barFill(const QVariant& fraction, double height, double width) const {
    return usageBarFillWidth(Theme::fractionOf(fraction), height, width);
}

double QmlIndicators::ringFraction(const QVariant& fraction) const { return drawnFraction(Theme::fractionOf(fraction)); }

QVariantList QmlIndicators::segmentWidths(const QVariantList& values, double total, double width) const {
    std::vector<double> numbers;
    numbers.reserve(static_cast<std::size_t>(values.size()));
    // A value that is not a number converts to 0 and keeps its place, so the numbers still match
    // the given values by index.
    for (const QVariant& value : values) numbers.push_back(value.toDouble());
    QVariantList widths;
    // The bare name would find the member itself, so the free function needs its namespace here.
    for (double each : vintrel::segmentWidths(numbers, total, width)) widths.append(each);
    return widths;
}

QString QmlIndicators::levelRole(const QVariant& fraction) const {
    return roleText(vintrel::levelRole(Theme::fractionOf(fraction)));
}

QString QmlIndicators::percentRole(const QVariant& fraction, bool colored) const {
    const auto role = percentLabelRole(Theme::fractionOf(fraction), colored);
    return role ? roleText(*role) : QStringLiteral("label");
}

QString QmlIndicators::metricRole(const QString& metric) const {
    const auto found = fromRawValue<HistoryMetric>(metric.toStdString());
    // An unknown metric name falls back to the accent colour and does not fail.
    return roleText(found ? vintrel::metricRole(*found) : PaletteRole::accent);
}

QVariantMap QmlIndicators::statusDot(const QString& kind, const QString& reason, const QString& route) const {
    // Built as offline first because that is the form that takes a reason; the real kind is set
    // next. The reason is then dropped for the other kinds, so ("online", "asleep", "") ends up
    // with none. An empty reason counts as no reason, not as an empty text.
    SessionStatus status = SessionStatus::offline(reason.isEmpty() ? std::nullopt : std::optional(reason.toStdString()));
    status.kind = statusKindNamed(kind.toStdString());
    if (status.kind != SessionStatus::Kind::offline) status.reason.reset();
    const StatusDotLook look = statusDotLook(status, connectionRoute(route.toStdString()));
    return {{QStringLiteral("role"), roleText(look.role)},
            {QStringLiteral("halo"), look.halo},
            {QStringLiteral("text"), QString::fromStdString(look.text)}};
}

QVariantMap QmlIndicators::statusLabel(const QString& kind) const {
    const SessionStatus status{statusKindNamed(kind.toStdString()), std::nullopt};
    return {{QStringLiteral("word"), QString::fromStdString(statusWord(status))},
            {QStringLiteral("role"), roleText(statusWordColor(status))}};
}

double QmlIndicators::liveDotPhase() const {
    // Reading one shared clock, and not a start time for each dot, is what keeps the dots in step.
    const double now = Clock::system().now().secondsSince2001;
    return liveDotShownPhase(vintrel::liveDotPhase(now, Theme::shared()->reduceMotion()));
}

double QmlIndicators::screenLength(double points) const { return vintrel::screenLength(points); }

double QmlIndicators::screenOpacity(double opacity) const { return vintrel::screenOpacity(opacity); }

double QmlIndicators::screenArc(double fraction, double radius) const { return vintrel::screenArc(fraction, radius); }

double QmlIndicators::spinnerAngle() const { return vintrel::spinnerAngle(Clock::system().now().secondsSince2001); }

double QmlIndicators::buttonOpacity(bool primary, bool enabled, bool pressed) const {
    return vintrel::buttonOpacity(primary ? ButtonKind::primary : ButtonKind::secondary, enabled, pressed);
}

QString QmlIndicators::confirmRole(bool destructive) const { return roleText(vintrel::confirmTint(destructive)); }

bool QmlIndicators::returnConfirms(bool destructive) const { return vintrel::returnConfirms(destructive); }

}  // namespace vintrel
