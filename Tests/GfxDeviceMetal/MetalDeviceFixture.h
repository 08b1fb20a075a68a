// The Metal device on the real layer with the application layer stood in for by hooks: one layer
// device for the process, the main display's engine surfaces over a 64 x 32 "drawable".
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace metal_device_test
{
using namespace plat::mtl;

// Text captured so far. SetUp clears it just before it creates the device and leaves it alone
// afterwards, so a test can still read what device creation logged.
inline std::string s_Console;
// A message longer than 511 characters is cut by vsnprintf to fit the buffer with its terminator.
// The first argument is ignored, so messages of every kind end up in the same string.
inline int CaptureConsole(int, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    s_Console += text;
    return 0;
}

// The application layer's side: one layer device for the process, the main display's engine
// surfaces, and counters of the calls the device makes.
struct FakeApplication
{
    Device* device = nullptr;
    CommandQueue* queue = nullptr;
    bool offerDevice = true;
    int startFrames = 0;
    int presents = 0;
    RenderSurfaceBase* engineColor = nullptr;
    RenderSurfaceBase* engineDepth = nullptr;
};
inline FakeApplication s_App;

// The device and its queue are made on the first call and kept in s_App as raw pointers, so all
// tests share them. A failed creation leaves the pointer null and is tried again on the next call.
inline Device* LayerDevice()
{
    if (s_App.device == nullptr)
    {
        s_App.device = Device::CreateSystemDefaultDevice().detach();
        if (s_App.device != nullptr)
            s_App.queue = s_App.device->newCommandQueue().detach();
    }
    return s_App.device;
}

// The lambdas capture nothing and read s_App when they are called, so a test may change
// offerDevice or the surfaces after the hooks are set.
inline MetalApplicationHooks FakeHooks()
{
    MetalApplicationHooks hooks{};
    hooks.mainDisplaySize = [](uint32_t* w, uint32_t* h) { *w = 480, *h = 640; };
    hooks.metalDevice = []() -> Device* { return s_App.offerDevice ? LayerDevice() : nullptr; };
    // Hands out the queue as it stands and does not create it, so LayerDevice() must have run
    // first; SetUp sees to that.
    hooks.metalCommandQueue = []() { return s_App.queue; };
    hooks.startFrameRendering = []() { ++s_App.startFrames; };
    hooks.mainDisplayEngineColorBuffer = []() { return s_App.engineColor; };
    hooks.mainDisplayEngineDepthBuffer = []() { return s_App.engineDepth; };
    hooks.notifyPresent = [](const void*) { ++s_App.presents; };
    return hooks;
}

inline Ref<Texture> NewTexture(PixelFormat format, uint32_t w, uint32_t h, uint32_t samples = 1)
{
    TextureDescriptor d = TextureDescriptor::texture2DDescriptor(format, w, h, false);
    if (samples > 1)
    {
        d.textureType = TextureType2DMultisample;
        d.sampleCount = samples;
    }
    return LayerDevice()->newTextureWithDescriptor(d);
}

// Rows are packed at 4 bytes a pixel, so a 64 x 32 texture gives 8192 bytes in rows of 256.
// getBytes does not wait for the GPU: finish the frame before reading what it drew.
inline std::vector<uint8_t> ReadBGRA(Texture* texture)
{
    std::vector<uint8_t> bytes(texture->width() * texture->height() * 4);
    EXPECT_TRUE(texture->getBytes(bytes.data(), texture->width() * 4, Region::Make2D(0, 0, texture->width(), texture->height()), 0));
    return bytes;
}

// The pass is ended before the commit because Metal does not accept a command buffer with an open
// encoder. After the wait the textures hold the frame's result.
inline void FinishFrame()
{
    MetalEndRenderPass();
    Ref<CommandBuffer> buffer = MetalTakeFrameCommandBuffer();
    ASSERT_TRUE(buffer);
    buffer->commit();
    buffer->waitUntilCompleted();
}

class GfxDeviceMetalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, LayerDevice());
        s_App.offerDevice = true;
        s_App.startFrames = s_App.presents = 0;
        SetMetalApplicationHooks(FakeHooks());
        GetGraphicsCaps() = GraphicsCapabilities();
        CreateGfxTextureMap();
        s_Console.clear();
        SetConsoleLogCallback(&CaptureConsole);
        device = static_cast<GfxDeviceMetal*>(CreateMetalGfxDevice());
        SetConsoleLogCallback(nullptr);
        ASSERT_NE(nullptr, device);
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        // The main display's engine surfaces over a 64 x 32 "drawable".
        drawable = NewTexture(PixelFormatBGRA8Unorm, 64, 32);
        s_App.engineColor = MetalNewDummySurface(true, 64, 32, true);
        s_App.engineColor->flags = 0;
        MetalSetSurfaceTextures(s_App.engineColor, drawable.get(), nullptr);
        s_App.engineDepth = MetalNewDummySurface(false, 64, 32, true);
        s_App.engineDepth->flags = 0;
    }
    // A null device means SetUp stopped early. Otherwise the unfinished command buffer is taken
    // and dropped without a commit, and the surfaces give up their textures and are freed while
    // the device still exists.
    void TearDown() override
    {
        if (device == nullptr)
            return;
        MetalEndRenderPass();
        Ref<CommandBuffer> left = MetalTakeFrameCommandBuffer();
        for (RenderSurfaceBase* s : {s_App.engineColor, s_App.engineDepth})
        {
            MetalSetSurfaceTextures(s, nullptr, nullptr);
            device->DeallocRenderSurface(s);
        }
        s_App.engineColor = s_App.engineDepth = nullptr;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        PALVO_DELETE(device, kMemGfxDevice);
        DestroyGfxTextureMap();
    }
    // Frame start as the application layer drives it.
    void StartFrame()
    {
        MetalBeginSurfaceFrame(s_App.engineColor, s_App.engineDepth);
        device->BeginFrame();
    }
    GfxDeviceMetal* device = nullptr;
    Ref<Texture> drawable;
};
}  // namespace metal_device_test
