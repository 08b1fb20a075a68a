/*
 * Maps 128-bit GUIDs to interface pointers and gives plug-ins the two functions that read and
 * extend that map. The graphics interface is one such entry; device-event callbacks registered
 * through it collect in a static array that GetGfxDeviceEventCallbacks exposes. Render events go
 * the other way, from GfxDevice::IssuePluginEvent to a sender that has to be installed first.
 */
#include "Runtime/Graphics/PluginInterface.h"

#include <map>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDevice.h"

namespace
{
// Orders by high and looks at low only on a tie, so {1, 9} comes before {2, 0}.
struct GUIDLess
{
    bool operator()(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b) const
    {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
};

struct PluginInterfaceRegistry
{
    std::map<PluginInterfaceGUID, void*, GUIDLess> interfaces;
};

// The registry comes before the graphics interface registered in it.
StaticObject<PluginInterfaceRegistry> s_Registry("PluginInterfaceRegistry", "", kMemPermanent, 16, kStaticObjectCreateOnDemand, -1);

IPluginInterfaceRegistry s_RegistryFace = {&PluginInterfaceRegistryGetInterface, &PluginInterfaceRegistryRegisterInterface};

CallbackArray<GfxDeviceEventCallback> s_DeviceEventCallbacks;
GfxDeviceLevelCallbacks s_DeviceLevelCallbacks;
PluginRenderEventSender s_RenderEventSender;

int32_t GetRendererForPlugins()
{
    return GetCurrentRendererKind();
}

void RegisterDeviceEventCallback(GfxDeviceEventCallback callback)
{
    s_DeviceEventCallbacks.Register(callback);
}

void UnregisterDeviceEventCallback(GfxDeviceEventCallback callback)
{
    s_DeviceEventCallbacks.Unregister(callback);
}

IGraphicsPluginInterface s_GraphicsInterface = {&GetRendererForPlugins, &RegisterDeviceEventCallback, &UnregisterDeviceEventCallback};

// May run twice, at start-up and from GetPluginInterfaceRegistry; the second run changes nothing
// because registration keeps an existing entry.
void RegisterGraphicsInterface(void*)
{
    PluginInterfaceRegistryRegisterInterface(&kGraphicsPluginInterfaceGUID, &s_GraphicsInterface);
}

InitCleanupRegistrar s_GraphicsInterfaceRegistration(&RegisterGraphicsInterface, nullptr, 0);
}

IPluginInterfaceRegistry* GetPluginInterfaceRegistry()
{
    // Plug-ins may be registered before engine start-up has run: the graphics interface is there
    // from the registry's first use.
    if (s_Registry.Peek() == nullptr)
        RegisterGraphicsInterface(nullptr);
    return &s_RegistryFace;
}

void* PluginInterfaceRegistryGetInterface(const PluginInterfaceGUID* guid)
{
    if (guid == nullptr)
        return nullptr;
    PluginInterfaceRegistry& registry = *s_Registry.Get();
    auto found = registry.interfaces.find(*guid);
    return found != registry.interfaces.end() ? found->second : nullptr;
}

// Stores the pointer itself, so the interface table must outlive its use by plug-ins. emplace
// leaves a GUID that is already present untouched, and a null GUID is ignored.
void PluginInterfaceRegistryRegisterInterface(const PluginInterfaceGUID* guid, void* ptr)
{
    if (guid == nullptr)
        return;
    s_Registry.Get()->interfaces.emplace(*guid, ptr);
}

CallbackArray<GfxDeviceEventCallback>& GetGfxDeviceEventCallbacks()
{
    return s_DeviceEventCallbacks;
}

GfxDeviceLevelCallbacks& GetGfxDeviceLevelCallbacks()
{
    return s_DeviceLevelCallbacks;
}

void SetPluginRenderEventSender(PluginRenderEventSender sender)
{
    s_RenderEventSender = sender;
}

// Without an installed sender the event is dropped silently.
void GfxDevice::IssuePluginEvent(int eventID)
{
    if (s_RenderEventSender != nullptr)
        s_RenderEventSender(eventID);
}
