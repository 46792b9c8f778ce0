#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ColorThemes.h"
#include "RemoteConsoleKit/Relay/ConnectionRoute.h"
#include "VintrelRemote/App/Sessions/SessionState.h"

namespace vintrel {

// The level colour of a fraction, the same everywhere: nothing is tertiary
// text, 0.9 and up critical, 0.7 and up warning, anything else (NaN and
// negatives too) the accent.
PaletteRole levelRole(std::optional<double> fraction);

// The colour of a percent label; nothing stands for the primary label colour.
std::optional<PaletteRole> percentLabelRole(std::optional<double> fraction, bool colored);

// A fraction clamped to 0...1 for drawing; nothing and NaN are 0.
double drawnFraction(std::optional<double> fraction);

// The filled width of a usage bar `width` wide and `height` high: nothing
// fills nothing; any reading, even 0 or NaN, shows at least a round dot.
double usageBarFillWidth(std::optional<double> fraction, double height, double width);

struct SparkPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const SparkPoint&, const SparkPoint&) = default;
};

// The points of a sparkline in a `width` by `height` box, first value at the
// leading edge; values at or above the top sit 1 point below the top edge and
// values at or below 0 1 point above the bottom. Fewer than two values draw
// nothing; more values than pixel columns draw one point per column, the
// highest of its values.
std::vector<SparkPoint> sparklinePoints(const std::vector<double>& values, std::optional<double> maximum,
                                        double width, double height);

// The closed area under the points, down to the bottom edge.
std::vector<SparkPoint> sparklineArea(const std::vector<SparkPoint>& points, double height);

// The widths of a split bar's parts in a bar `width` wide: each its share of
// `total` of the width, less the 2-point gap that follows it, never below 0.
// A total of 0 or less gives every part no width.
std::vector<double> segmentWidths(const std::vector<double>& values, double total, double width);

// A status kind as screens name it: "offline", "connecting", "online"; any
// other name is offline.
std::string_view statusKindName(SessionStatus::Kind kind);
SessionStatus::Kind statusKindNamed(std::string_view name);

// The word of a status label, "Online", "Connecting" or "Offline" (a reason
// is not shown beside the dot), in good while online, else secondary text.
std::string statusWord(const SessionStatus& status);
PaletteRole statusWordColor(const SessionStatus& status);

// How a Mac's connection status dot looks and what its help text says.
struct StatusDotLook {
    PaletteRole role = PaletteRole::textTertiary;
    bool halo = false;
    std::string text;
    friend bool operator==(const StatusDotLook&, const StatusDotLook&) = default;
};

// An online Mac names the route it is on; with no route known it says
// "Connected".
StatusDotLook statusDotLook(const SessionStatus& status, std::optional<ConnectionRoute> route);

// The pulse of a live dot at a moment (seconds since 2001): 0 to 1 over
// 1.6 s, eased out; 1 (a still dot) while motion is reduced.
double liveDotPhase(double seconds, bool reduceMotion);
// The phase as a live dot draws it: in steps of 1/16 of the pulse. A step
// moves the 12-point ring's edge by about a fifth of a point and its faint
// colour by a few levels, which nobody sees in a dot that size; a tick whose
// step is the last one's draws nothing, so the slow end of each pulse costs
// no frames.
double liveDotShownPhase(double phase);

// What the screen shows of a transition under way: lengths to the nearest
// half point, opacities in 64 steps, a ring's fraction to the nearest half
// point of its arc of `radius` points. The tail of an eased transition moves
// a bar, a figure or an arc by less; equal steps change nothing on screen,
// so the window draws nothing for them.
double screenLength(double points);
double screenOpacity(double opacity);
double screenArc(double fraction, double radius);

// The turn of a progress wheel of eight bars at a moment (seconds since
// 2001), in degrees: it moves on by one bar, 45 degrees clockwise, every
// 2/15 of a second (every other tick of the frame clock), and stands still
// between: a turn in a little over a second.
double spinnerAngle(double seconds);

}  // namespace vintrel
