/*
 * Finds out what draws OpenGL on this computer by making a short-lived context and reading its
 * renderer's name, then looks for a known processor rasteriser in that name. Only a match switches
 * Qt Quick to its software renderer and starts the pacing made for it. A missing context or an
 * unknown name leaves Qt's own choice in place.
 */
#include "SceneGraphBackend.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include <array>
#include <optional>
#include <string>

#include "RestPacing.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {

// Mesa's rasterisers on the processor, under the names their drivers give.
constexpr std::array<std::string_view, 4> softwareRasterisers{"llvmpipe", "softpipe", "swrast", "software rasterizer"};

// The name of the renderer behind the platform's OpenGL; none where the
// platform gives no OpenGL context.
std::optional<std::string> openGLRenderer() {
    QOpenGLContext context;
    if (!context.create()) return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return std::nullopt;
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // The string belongs to the driver, so it is copied while the context is still current.
    std::optional<std::string> renderer = name ? std::optional<std::string>(name) : std::nullopt;
    context.doneCurrent();
    return renderer;
}

}  // namespace

bool isSoftwareRasteriser(std::string_view renderer) {
    // The list is in lower case, and a part is enough: "Mesa LLVMpipe" folds to "mesa llvmpipe"
    // and matches.
    const std::string folded = text::lowercased(renderer);
    for (std::string_view name : softwareRasterisers) {
        if (folded.find(name) != std::string::npos) return true;
    }
    return false;
}

void chooseSceneGraphBackend() {
    for (const char* chosen : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QMLSCENE_DEVICE"}) {
        // A variable that is set but empty does not count as a choice.
        if (!qEnvironmentVariableIsEmpty(chosen)) return;
    }
    const std::optional<std::string> renderer = openGLRenderer();
    if (!renderer || !isSoftwareRasteriser(*renderer)) return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    paceWindowsAtRest();
}

}  // namespace vintrel
