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

}  // namespace vintrel
