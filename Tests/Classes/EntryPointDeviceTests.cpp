// The player entry points that reach the graphics device, on the recording device.
#include <gtest/gtest.h>

#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// Installs the recording device as both the current and the real device. TearDown runs the base
// teardown while the device is still set, then clears both globals before the member is destroyed.
class EntryPointDevice : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }
    RecordingGfxDevice device{kRendererOpenGLES3};
};

struct DeviceEvent
{
    void* device;
    int32_t type, event;
};
// Plugin callbacks are plain functions without a context pointer, so what they hear goes into a
// global that the test clears first.
std::vector<DeviceEvent> g_DeviceEvents;
void SetDevice(void* nativeDevice, int32_t deviceType, int32_t eventType)
{
    g_DeviceEvents.push_back(DeviceEvent{nativeDevice, deviceType, eventType});
}
void RenderEvent(int32_t) {}
}

TEST_F(EntryPointDevice, TheFirstSceneStartsTheRenderTimingOnce)
{
    PalvoLoadFirstScene();
    // Exactly one recorded call: a second would restart the timing.
    EXPECT_EQ(device.CallsOf(kGfxOpBeginRenderTiming).size(), 1u);
}

TEST_F(EntryPointDevice, ARenderingPluginHearsTheDeviceAtOnce)
{
    g_DeviceEvents.clear();
    EXPECT_EQ(PalvoRegisterRenderingPlugin(&SetDevice, &RenderEvent), 0);
    // The device already exists, so registering has to report it during the call itself.
    ASSERT_EQ(g_DeviceEvents.size(), 1u);
    EXPECT_EQ(g_DeviceEvents[0].event, 0);
    EXPECT_EQ(g_DeviceEvents[0].type, kRendererOpenGLES3);
    // The newest plugin is the last one. Registered by function pointers, it has neither a library
    // handle nor a load entry.
    const uint32_t last = GetNativePluginCount() - 1;
    EXPECT_EQ(GetNativePlugin(last)->handle, nullptr);
    EXPECT_EQ(GetNativePlugin(last)->entries.renderEvent, &RenderEvent);
    EXPECT_EQ(GetNativePlugin(last)->entries.load, nullptr);
}
