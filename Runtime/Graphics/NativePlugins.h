#pragma once

#include <cstdint>

struct IPluginInterfaceRegistry;

// Entry functions of a native plug-in; any may be null.
typedef void (*PluginDeviceEventFunc)(void* nativeDevice, int32_t deviceType, int32_t eventType);  // event 0: initialise
typedef void (*PluginRenderEventFunc)(int32_t eventID);
typedef int32_t (*PluginQueryAudioEffectsFunc)(void** definitions);
typedef void (*PluginLoadFunc)(IPluginInterfaceRegistry* registry);

struct NativePluginEntryPoints
{
    PluginDeviceEventFunc deviceEvent;
    PluginRenderEventFunc renderEvent;
    PluginQueryAudioEffectsFunc queryAudioEffects;
    PluginLoadFunc load;
    void* further;  // stored, never called
};

// A registered plug-in: its library handle (null when linked into the application) and entries.
struct NativePluginRecord
{
    void* handle;
    NativePluginEntryPoints entries;
};

// Appends the plug-in; gives its load entry the interface registry, and, when a graphics device
// exists, sends its device-event entry the initialise event at once (both while owning the device).
void RegisterNativePlugin(void* handle, const NativePluginEntryPoints& entries);
// The application layer's name for the same registration; answers 0.
int RegisterRenderingPlugin(void* handle, const NativePluginEntryPoints& entries);
// For each plug-in with a render entry, in registration order, on the real device:
// BeforePluginRender, the entry, AfterPluginRender. Nothing without a device.
void SendPluginRenderEvent(int32_t eventID);
uint32_t GetNativePluginCount();
const NativePluginRecord* GetNativePlugin(uint32_t index);
// 0 for an index out of range or a plug-in without the query, else what the query answers.
int32_t QueryPluginAudioEffects(uint32_t index, void** definitions);
