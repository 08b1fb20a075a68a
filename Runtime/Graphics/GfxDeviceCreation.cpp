/*
 * Turns the API the application selected into a renderer kind, builds a device for it and sets up
 * the state that goes with a device. Real devices come from factory slots filled through the
 * setters, so the slot for the chosen renderer has to be filled before CreateGfxDevice runs.
 * CreateGfxDevice records its result in s_CreatedDevice, and DestroyGfxDevice uses that record to
 * take down the same device along with the texture maps.
 */
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/Threaded/GfxDeviceClient.h"

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/TextureIds.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
CreateGLESGfxDeviceFunc s_GLESFactory;
CreateMetalGfxDeviceFunc s_MetalFactory;
GfxDeviceCreatedFunc s_DeviceCreated;
int s_ThreadingModeSetting;
// The device CreateGfxDevice built: the one graphics shutdown destroys.
GfxDevice* s_CreatedDevice;

// The level that asks the GLES device to take its level from the selected API.
constexpr int kGLESLevelFromSelectedAPI = 4;

int32_t SelectedRenderingAPI()
{
    ApplicationHooks& hooks = GetApplicationHooks();
    // Without a hook the result maps to kRendererNull, for which CreateRealGfxDevice makes no
    // device.
    return hooks.selectedRenderingAPI != nullptr ? hooks.selectedRenderingAPI() : kSelectedAPINone;
}
}

void SetGLESGfxDeviceFactory(CreateGLESGfxDeviceFunc factory) { s_GLESFactory = factory; }
void SetMetalGfxDeviceFactory(CreateMetalGfxDeviceFunc factory) { s_MetalFactory = factory; }
void SetGfxDeviceCreatedCallback(GfxDeviceCreatedFunc callback) { s_DeviceCreated = callback; }

GfxDevice* CreateGLESGfxDevice(int level)
{
    return s_GLESFactory != nullptr ? s_GLESFactory(level) : nullptr;
}

GfxDevice* CreateMetalGfxDevice()
{
    return s_MetalFactory != nullptr ? s_MetalFactory() : nullptr;
}

int32_t RendererFromSelectedAPI(int32_t api)
{
    switch (api)
    {
        case kSelectedAPIOpenGLES2: return kRendererOpenGLES2;
        case kSelectedAPIOpenGLES3: return kRendererOpenGLES3;
        case kSelectedAPIMetal: return kRendererMetal;
        default: return kRendererNull;
    }
}

bool RendererSupportsClient(int32_t renderer)
{
    // Bit n stands for renderer kind n. The kinds RendererFromSelectedAPI returns (4, 8, 11 and
    // 16) have no bit here, so they give false. The range check comes first because shifting by a
    // negative or too large count is undefined.
    constexpr uint32_t kClientRenderers = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 6) | (1u << 12) | (1u << 13) | (1u << 14) | (1u << 18) | (1u << 20);
    return renderer >= 0 && renderer < 21 && ((kClientRenderers >> renderer) & 1u) != 0;
}

GfxDevice* CreateRealGfxDevice(int32_t renderer, uint32_t)
{
    switch (renderer)
    {
        case kRendererOpenGLES2:
        case kRendererOpenGLES3:
        // The GL kinds share one factory and one level, so the kind itself does not reach the
        // device.
        case kRendererOpenGLCore: return CreateGLESGfxDevice(kGLESLevelFromSelectedAPI);
        case kRendererMetal: return CreateMetalGfxDevice();
        default: return nullptr;
    }
}

GfxDevice* CreateClientGfxDevice(int32_t renderer, uint32_t flags)
{
    return CreateThreadedClientGfxDevice(renderer, flags);
}

GfxDevice* CreateGfxDevice(uint32_t flags)
{
    // Runs before anything is built, so listeners are called even when creation then fails.
    GetGlobalCallbacks().beforeGfxDeviceCreation.Invoke();
    s_ThreadingModeSetting = 0;
    bool threaded;
    if (s_ThreadingModeSetting == 1)
        threaded = true;
    else if (s_ThreadingModeSetting == 2)
        threaded = false;
    else
        threaded = PalvoGetProcessorCount() > 1 && IsInteractiveRun();
    const int32_t renderer = RendererFromSelectedAPI(SelectedRenderingAPI());
    uint32_t createFlags = threaded ? kGfxCreateThreaded : 0u;
    if (!RendererSupportsClient(renderer) || s_ThreadingModeSetting == 0)
        createFlags |= kGfxCreateDirect;
    // Caller flags are only ORed in: they can add bits but cannot clear the ones chosen above.
    createFlags |= flags;

    GfxDevice* device = CreateClientGfxDevice(renderer, createFlags);
    // Failure leaves the recorded device, the current device and the texture maps as they were.
    if (device == nullptr)
        return nullptr;
    s_CreatedDevice = device;
    // With kGfxCreateKeepCurrent the new device is still recorded for shutdown, but the current
    // one stays in place.
    if ((createFlags & kGfxCreateKeepCurrent) == 0)
        SetGfxDevice(device);
    GetActiveColorSpace();
    FinishGraphicsCapsInit(GetGraphicsCaps());
    CreateGfxTextureMap();
    InitNativeTextureObjectMap();
    if (s_DeviceCreated != nullptr)
        s_DeviceCreated();
    return device;
}

void DestroyGfxDevice()
{
    if (s_CreatedDevice != nullptr)
    {
        GfxDevice* device = s_CreatedDevice;
        // Cleared first, so a repeated call skips the device and only runs the map cleanup below.
        s_CreatedDevice = nullptr;
        // Detached before it is destroyed, so the current-device pointer is not left on freed
        // memory.
        if (GetGfxDevicePtr() == device)
            SetGfxDevice(nullptr);
        if (GetRealGfxDevicePtr() == device)
            DestroyRealGfxDevice();
        else
            PALVO_DELETE(device, kMemGfxDevice);
    }
    DestroyGfxTextureMap();
    CleanupNativeTextureObjectMap();
}

int GetGfxThreadingModeSetting()
{
    return s_ThreadingModeSetting;
}
