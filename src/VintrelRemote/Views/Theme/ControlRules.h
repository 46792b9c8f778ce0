#pragma once

#include "ColorThemes.h"

namespace vintrel {

enum class ButtonKind { primary, secondary };

// A disabled button is faded whether pressed or not; only a primary button
// shows a press in its opacity (a secondary one changes its fill instead).
double buttonOpacity(ButtonKind kind, bool enabled, bool pressed);

// A question that destroys something is tinted critical, and only its
// button confirms it: Return confirms a harmless question alone.
PaletteRole confirmTint(bool destructive);
bool returnConfirms(bool destructive);

// What a sheet does to the window behind it: black laid over the window at
// `dimming`, and the sheet's own soft shadow in black at `shadow`. A dark
// window takes more of both to set the sheet apart; a light one less, or it
// turns muddy.
struct SheetBackdrop {
    double dimming = 0;
    double shadow = 0;
};
SheetBackdrop sheetBackdrop(bool dark);

// The tint of thin frosted glass over a moving picture: the surface colour at
// this opacity over the blurred picture. Thin enough that the picture's
// colours show through, thick enough that small text on it reads.
double thinMaterialOpacity(bool dark);

}  // namespace vintrel
