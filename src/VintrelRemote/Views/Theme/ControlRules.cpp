/*
 * Maps a control's kind and state, a question's severity or the window's darkness to fixed
 * opacities, tints and confirmation rules, keeping no state, so equal inputs give equal answers.
 */
#include "ControlRules.h"

namespace vintrel {

double buttonOpacity(ButtonKind kind, bool enabled, bool pressed) {
    if (kind == ButtonKind::primary) {
        if (!enabled) return 0.4;
        return pressed ? 0.8 : 1.0;
    }
    return enabled ? 1.0 : 0.45;
}

PaletteRole confirmTint(bool destructive) { return destructive ? PaletteRole::critical : PaletteRole::accent; }

bool returnConfirms(bool destructive) { return !destructive; }

SheetBackdrop sheetBackdrop(bool dark) { return dark ? SheetBackdrop{0.5, 0.6} : SheetBackdrop{0.18, 0.22}; }

double thinMaterialOpacity(bool dark) { return dark ? 0.4 : 0.5; }

}  // namespace vintrel
