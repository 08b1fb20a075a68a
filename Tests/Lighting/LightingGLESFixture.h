/*
 * Gives each test a freshly created GLES device whose colour and depth surfaces are already bound,
 * so a test body can draw at once. SetUp checks the shared headless context first, then sets up
 * the object model, then the device and its surfaces, and TearDown undoes this in reverse. A test
 * draws through the device, copies the result out with ReadTarget and checks the middle pixel with
 * ExpectCentre.
 */
#pragma once
// The GLES device on the test's headless context, drawing into a 64 x 64 colour and depth
// target that the tests read back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"

class LightingGLESTest : public ObjectModelTest
{
protected:
    static constexpr int kTargetSize = 64;

    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\" (EGL surfaceless platform on Mesa): "
                                     << context.error;
        ObjectModelTest::SetUp();
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        color = device->CreateRenderColorSurface(device->CreateTextureID(), kTargetSize, kTargetSize, 1, 1, kTexDim2D, 0, 0);
        depth = device->CreateRenderDepthSurface(0, kTargetSize, kTargetSize, 1, kTexDim2D, 2, 0);
        RenderSurfaceSetup setup;
        // Zeroed first, so the fields not assigned below hold zero instead of stack contents.
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        device->SetRenderTargets(setup);
        device->SetViewport(RectInt{0, 0, kTargetSize, kTargetSize});
    }
    void TearDown() override
    {
        // Shaders and meshes free their device objects, so every object goes before the device.
        std::vector<int32_t> ids;
        CollectAllLiveInstanceIDs(ids);
        for (int32_t id : ids)
            DestroyObjectLowLevel(Object::IDToPointer(id));
        // A fatal failure in SetUp skips the test body but not TearDown, so the device can still
        // be null here.
        if (device != nullptr)
        {
            device->DestroyRenderSurface(color);
            device->DestroyRenderSurface(depth);
        }
        DestroyTestDeviceGLES(device);
        ObjectModelTest::TearDown();
    }
    // The target's RGBA rows as drawn so far.
    std::vector<uint8_t> ReadTarget()
    {
        device->BeforeDrawCall();
        // The 0xCD fill makes a capture that wrote nothing read as 205 in each channel, which a
        // test expecting black would not accept.
        std::vector<uint8_t> pixels(static_cast<size_t>(kTargetSize) * kTargetSize * 4, 0xCD);
        device->CaptureScreenshot(0, 0, kTargetSize, kTargetSize, pixels.data());
        return pixels;
    }
    static void ExpectCentre(const std::vector<uint8_t>& pixels, int r, int g, int b, int tolerance, const char* what)
    {
        // Row 32, column 32: (32 * 64 + 32) * 4 = byte 8320, the red byte of that pixel.
        const uint8_t* p = &pixels[(static_cast<size_t>(kTargetSize / 2) * kTargetSize + kTargetSize / 2) * 4];
        EXPECT_NEAR(p[0], r, tolerance) << what;
        EXPECT_NEAR(p[1], g, tolerance) << what;
        EXPECT_NEAR(p[2], b, tolerance) << what;
    }

    GfxDeviceGLES* device = nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
};
