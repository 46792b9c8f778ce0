#include <gtest/gtest.h>

#include <string_view>

#include "VintrelRemote/Views/Theme/SceneGraphBackend.h"

namespace vintrel {
namespace {

TEST(SceneGraphBackend, TellsSoftwareRasterisersFromGraphicsChips) {
    const struct {
        std::string_view renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        // LLVM compiles the shaders of real chips too.
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        // A virtual machine's window onto its host's graphics chip.
        {"virgl (AMD Radeon RX 6600)", false},
        {"SVGA3D; build: RELEASE;  LLVM;", false},
        {"", false},
    };
    for (const auto& each : cases) EXPECT_EQ(isSoftwareRasteriser(each.renderer), each.software) << each.renderer;
}

}  // namespace
}  // namespace vintrel
