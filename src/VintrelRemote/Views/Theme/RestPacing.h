#pragma once

namespace vintrel {

// At rest, with no input for a moment, the windows draw on the frame clock
// (see FrameClock): Qt Quick's animations step on its ticks, and a window
// draws what changed at the next tick. The decorations, the transitions under
// way and the readings that arrived meanwhile then share one frame, at most
// 15 a second, where each would have drawn frames of its own, the
// transitions at every frame the screen could show. While the user works
// the window (pointer, wheel, keys, a resize), animations and frames run at
// the screen's pace again, and the raster engine's fills may use every core.
//
// For the software renderer, which draws on the main thread; a renderer with
// a thread of its own paces its animations itself. Installed once for the
// rest of the process, once the application exists.
void paceWindowsAtRest();

}  // namespace vintrel
