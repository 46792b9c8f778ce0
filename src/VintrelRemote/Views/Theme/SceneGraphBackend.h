#pragma once

#include <string_view>

namespace vintrel {

// Whether an OpenGL renderer, by the name its driver gives (GL_RENDERER), is
// a rasteriser on the processor rather than a graphics chip.
bool isSoftwareRasteriser(std::string_view renderer);

// Chooses how Qt Quick draws this process's windows: once the application
// exists, before its first window. Where OpenGL itself is drawn on the
// processor (a virtual machine or a remote desktop without a GPU), Qt
// Quick's software renderer draws instead: it repaints only the parts of the
// window that changed, where OpenGL redraws the whole window for every
// frame, a small pulsing dot included. A renderer chosen in the environment
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left as it is.
void chooseSceneGraphBackend();

}  // namespace vintrel
