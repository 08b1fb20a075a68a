// The texture unit's graphics helpers on the recording device: the unit quad's corners and
// texture coordinates, flipped and not.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// (u, v, x, y) per corner, in emission order.
std::vector<std::vector<double>> Corners(const RecordingGfxDevice& device)
{
    std::vector<std::vector<double>> corners;
    double u = 0.0, v = 0.0;
    for (const GfxCall& call : device.calls)
    {
        if (call.slot == kGfxOpImmediateTexCoordAll)
        {
            u = call.Float(0);
            v = call.Float(1);
        }
        else if (call.slot == kGfxOpImmediateVertex)
        {
            EXPECT_FLOAT_EQ(static_cast<float>(call.Float(2)), 0.1f);
            corners.push_back({u, v, call.Float(0), call.Float(1)});
        }
    }
    return corners;
}
}

TEST(GraphicsHelper, UnitQuadWithAndWithoutVerticalFlip)
{
    RecordingGfxDevice device(kRendererOpenGLES3);
    DrawQuadImmediate(device, nullptr, false, 0.5f, 0.25f);
    EXPECT_EQ(Corners(device), (std::vector<std::vector<double>>{{0, 0, 0, 0}, {0, 0.25, 0, 1}, {0.5, 0.25, 1, 1}, {0.5, 0, 1, 0}}));
    device.calls.clear();
    DrawQuadImmediate(device, nullptr, true, 0.5f, 0.25f);
    EXPECT_EQ(Corners(device), (std::vector<std::vector<double>>{{0, 0.25, 0, 0}, {0, 0, 0, 1}, {0.5, 0, 1, 1}, {0.5, 0.25, 1, 0}}));
}
