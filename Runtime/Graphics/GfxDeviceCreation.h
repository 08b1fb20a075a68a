#pragma once

#include <cstdint>

class GfxDevice;

// Device creation. The real devices live in their own modules and register into the slots
// below when they are linked in (a file initialiser calls the setter); an empty slot makes no
// device, so creation fails.
typedef GfxDevice* (*CreateGLESGfxDeviceFunc)(int level);
typedef GfxDevice* (*CreateMetalGfxDeviceFunc)();
void SetGLESGfxDeviceFactory(CreateGLESGfxDeviceFunc factory);
void SetMetalGfxDeviceFactory(CreateMetalGfxDeviceFunc factory);
// Run last when CreateGfxDevice made a device: the render textures set the back buffer active
// (their file initialiser fills the slot).
typedef void (*GfxDeviceCreatedFunc)();
void SetGfxDeviceCreatedCallback(GfxDeviceCreatedFunc callback);
// The device made by a slot is allocated with PALVO_NEW under kMemGfxDevice.
GfxDevice* CreateGLESGfxDevice(int level);
GfxDevice* CreateMetalGfxDevice();

// Renderer kind for a selected rendering API (2 -> 8, 3 -> 11, 4 -> 16, else 4).
int32_t RendererFromSelectedAPI(int32_t api);
// Renderer kinds that may run behind a device client.
bool RendererSupportsClient(int32_t renderer);

// The real device for a renderer kind, or null. The second argument is ignored.
GfxDevice* CreateRealGfxDevice(int32_t renderer, uint32_t passThrough);
// The device for the flags: the real device at once with kGfxCreateDirect, else a device client
// (threaded with kGfxCreateThreaded; see GfxDeviceClient.h).
GfxDevice* CreateClientGfxDevice(int32_t renderer, uint32_t flags);
// Creates the device for the API the application selected and makes it current (unless
// kGfxCreateKeepCurrent); null when no device could be built.
GfxDevice* CreateGfxDevice(uint32_t flags);
// Graphics shutdown: destroys the current device (and the real device behind a client) and
// the texture maps made with it.
void DestroyGfxDevice();

// Process-wide setting: 0 default, 1 force threaded, 2 force single-threaded.
int GetGfxThreadingModeSetting();
