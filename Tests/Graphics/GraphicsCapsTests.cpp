// The start-up checks: which deferred paths a device gets, and which drivers stop graphics.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Graphics/GraphicsCaps.h"

namespace
{
const char* const kES31 = "OpenGL ES 3.1 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL ";
const char* const kES30 = "OpenGL ES 3.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL ";
const char* const kES20 = "OpenGL ES 2.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL ";

std::string Expected(const char* prefix, const char* version)
{
    return std::string(prefix) + version;
}
}  // namespace

TEST(GraphicsStartupChecks, DriverVersionsAgainstTheRequestedLevel)
{
    // Renderer kinds: 8 the ES 2.0 device, 11 the ES 3.x device, 16 Metal, 17 desktop core.
    struct Row
    {
        int kind, level, major, minor;
        std::string expected;
    };
    const Row rows[] = {
        // Level 1 (ES 2.0): above 1.9.
        {8, 1, 1, 9, Expected(kES20, "1.9")},
        {8, 1, 2, 0, ""},
        {8, 1, 2, 9, ""},
        {8, 1, 3, 0, ""},
        {8, 1, 3, 1, ""},
        {8, 1, 0, 0, Expected(kES20, "0.0")},
        // Level 2 (ES 3.0): above 2.9; nothing reported is its own message.
        {11, 2, 1, 9, Expected(kES30, "1.9")},
        {11, 2, 2, 0, Expected(kES30, "2.0")},
        {11, 2, 2, 9, Expected(kES30, "2.9")},
        {11, 2, 3, 0, ""},
        {11, 2, 3, 1, ""},
        {11, 2, 0, 0, "Your GPU (Test GPU) or driver doesn't support OpenGL ES 3"},
        // Levels 3 and 4 (ES 3.1): above 3.0.
        {11, 3, 1, 9, Expected(kES31, "1.9")},
        {11, 3, 2, 0, Expected(kES31, "2.0")},
        {11, 3, 2, 9, Expected(kES31, "2.9")},
        {11, 3, 3, 0, Expected(kES31, "3.0")},
        {11, 3, 3, 1, ""},
        {11, 3, 0, 0, Expected(kES31, "0.0")},
        {11, 4, 1, 9, Expected(kES31, "1.9")},
        {11, 4, 2, 0, Expected(kES31, "2.0")},
        {11, 4, 2, 9, Expected(kES31, "2.9")},
        {11, 4, 3, 0, Expected(kES31, "3.0")},
        {11, 4, 3, 1, ""},
        {11, 4, 0, 0, Expected(kES31, "0.0")},
        // The level decides, not the device kind: an ES 2.0 device asked for level 3.
        {8, 3, 3, 0, Expected(kES31, "3.0")},
        // Any other level asks nothing.
        {11, 0, 0, 0, ""},
        {11, 5, 1, 0, ""},
        // Desktop core: 3.2 or more, whatever the level.
        {17, 6, 3, 1, "OpenGL 3.2 is required. Your GPU (Test GPU) or OpenGL drivers only supports OpenGL 3.1"},
        {17, 6, 3, 2, ""},
        {17, 13, 4, 5, ""},
        // Metal and every other device are never refused here.
        {16, 3, 0, 0, ""},
        {16, 0, 1, 0, ""},
        {4, 1, 0, 0, ""},
    };
    for (const Row& row : rows)
    {
        GraphicsCapabilities caps;
        caps.rendererString = "Test GPU";
        caps.requestedAPILevel = row.level;
        caps.driverMajorVersion = row.major;
        caps.driverMinorVersion = row.minor;
        EXPECT_EQ(CheckGraphicsAPIRequirements(caps, row.kind), row.expected)
            << "kind " << row.kind << " level " << row.level << " version " << row.major << "." << row.minor;
    }
}

TEST(GraphicsStartupChecks, LegacyDeferredNeedsEveryFeatureAndEnoughMemory)
{
    enum Missing
    {
        kNothing,
        kShaderLevel,
        kRenderTextures,
        kDepthFormat,
        kStencil,
        kTwoSidedStencil
    };
    struct Row
    {
        Missing missing;
        int shaderLevel;
        int memoryMB;
        bool expected;
    };
    const Row rows[] = {
        {kNothing, 30, 450, true},
        {kNothing, 50, 2048, true},
        {kNothing, 30, 449, false},
        {kNothing, 30, 256, false},
        {kNothing, 30, 0, true},  // memory unknown does not block it
        {kShaderLevel, 25, 1024, false},
        {kRenderTextures, 30, 1024, false},
        {kDepthFormat, 30, 1024, false},
        {kStencil, 30, 1024, false},
        {kTwoSidedStencil, 30, 1024, false},
    };
    for (const Row& row : rows)
    {
        GraphicsCapabilities caps;
        caps.shaderLevel = row.shaderLevel;
        caps.hasRenderToTexture = row.missing != kRenderTextures;
        caps.supportsRenderTextureFormat[1] = row.missing != kDepthFormat;
        caps.hasStencil = row.missing != kStencil;
        caps.hasTwoSidedStencil = row.missing != kTwoSidedStencil;
        caps.hasPrePassRenderLoop = !row.expected;
        caps.hasDeferredShading = true;
        CheckDeferredSupport(caps, row.memoryMB);
        EXPECT_EQ(caps.hasPrePassRenderLoop, row.expected) << "case " << row.missing << " memory " << row.memoryMB;
        EXPECT_FALSE(caps.hasDeferredShading) << "deferred shading is never offered";
    }
}
