#pragma once

#include <cstdint>

#include "Runtime/Core/CallbackArray.h"

// The C-level service native plug-ins talk to: they ask a registry for an interface by a 128-bit
// GUID and get a table of functions.
struct PluginInterfaceGUID
{
    uint64_t high;  // compared first
    uint64_t low;
};

// What plug-ins receive: the registry's two functions.
struct IPluginInterfaceRegistry
{
    void* (*GetInterface)(const PluginInterfaceGUID* guid);  // null when none is registered
    void (*RegisterInterface)(const PluginInterfaceGUID* guid, void* ptr);  // a GUID keeps its first interface
};

typedef void (*GfxDeviceEventCallback)(int eventType);

// The graphics interface: the renderer kind and device-event callbacks.
struct IGraphicsPluginInterface
{
    int32_t (*GetRenderer)();
    void (*RegisterDeviceEventCallback)(GfxDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(GfxDeviceEventCallback callback);
};

constexpr PluginInterfaceGUID kGraphicsPluginInterfaceGUID = {0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};

// The registry's public face (exists from start-up; the graphics interface is registered in it).
IPluginInterfaceRegistry* GetPluginInterfaceRegistry();
void* PluginInterfaceRegistryGetInterface(const PluginInterfaceGUID* guid);
void PluginInterfaceRegistryRegisterInterface(const PluginInterfaceGUID* guid, void* ptr);

// The device-event callbacks plug-ins registered through the graphics interface.
CallbackArray<GfxDeviceEventCallback>& GetGfxDeviceEventCallbacks();

// Three fixed lists other modules fill at start-up (text rendering the first two, the canvas the
// third); nothing walks them.
typedef void (*GfxDeviceLevelCallback)();
struct GfxDeviceLevelCallbacks
{
    CallbackArray<GfxDeviceLevelCallback> lists[3];
};
GfxDeviceLevelCallbacks& GetGfxDeviceLevelCallbacks();

// The engine core's delivery of render events to loaded plug-ins; GfxDevice::IssuePluginEvent
// calls it (set by the plug-in registry when it is linked in).
typedef void (*PluginRenderEventSender)(int eventID);
void SetPluginRenderEventSender(PluginRenderEventSender sender);
