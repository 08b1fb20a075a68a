/*
 * Keeps the list of native plug-ins and calls their entry functions. Registration stores the
 * record, then runs the load and device-event entries while this thread owns the real device;
 * render events later walk the same list. A static object installs the render-event sender during
 * static initialisation, so a call to that sender ends in SendPluginRenderEvent.
 */
#include "Runtime/Graphics/NativePlugins.h"

#include <vector>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/PluginInterface.h"

namespace
{
typedef std::vector<NativePluginRecord> NativePluginList;
StaticObject<NativePluginList> s_Plugins("NativePlugins", "", kMemManager, 16, kStaticObjectCreateOnDemand, 0);

// Renderer kinds whose device state a plug-in may change behind the engine's back.
bool IsPluginGLRenderer(int32_t renderer)
{
    return renderer == kRendererOpenGLES2 || renderer == kRendererOpenGLES3 || renderer == kRendererOpenGLCore;
}

// Owns the device on this thread for the life of the bracket, when another thread owns it.
class DeviceOwnershipBracket
{
public:
    // The flag records whether this object took ownership, so a thread that already owned the
    // device keeps it when the bracket ends.
    DeviceOwnershipBracket() : m_Acquired(IsGfxDevice() && !IsRealGfxDeviceThreadOwner())
    {
        if (m_Acquired)
            GetRealGfxDevice().AcquireThreadOwnership();
    }
    ~DeviceOwnershipBracket()
    {
        if (m_Acquired)
            GetRealGfxDevice().ReleaseThreadOwnership();
    }
    // A copy would release the same ownership a second time.
    DeviceOwnershipBracket(const DeviceOwnershipBracket&) = delete;
    DeviceOwnershipBracket& operator=(const DeviceOwnershipBracket&) = delete;

private:
    bool m_Acquired;
};

void SendRenderEventToPlugins(int eventID)
{
    SendPluginRenderEvent(eventID);
}

struct RenderEventSenderRegistration
{
    RenderEventSenderRegistration() { SetPluginRenderEventSender(&SendRenderEventToPlugins); }
} s_RenderEventSenderRegistration;
}

void RegisterNativePlugin(void* handle, const NativePluginEntryPoints& entries)
{
    // Stored before any entry runs, so a load entry that looks through the list already finds its
    // own plug-in there.
    s_Plugins.Get()->push_back(NativePluginRecord{handle, entries});
    if (entries.load != nullptr)
    {
        DeviceOwnershipBracket bracket;
        entries.load(GetPluginInterfaceRegistry());
        // Without a device there is no state to reset.
        if (IsGfxDevice() && IsPluginGLRenderer(GetRealGfxDevice().GetRenderer()))
            GetRealGfxDevice().InvalidateState();
    }
    if (IsGfxDevice() && entries.deviceEvent != nullptr)
    {
        DeviceOwnershipBracket bracket;
        GfxDevice& device = GetRealGfxDevice();
        entries.deviceEvent(device.GetNativeGfxDevice(), device.GetRenderer(), 0);
    }
}

int RegisterRenderingPlugin(void* handle, const NativePluginEntryPoints& entries)
{
    RegisterNativePlugin(handle, entries);
    return 0;
}

void SendPluginRenderEvent(int32_t eventID)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetRealGfxDevice();
    NativePluginList& plugins = *s_Plugins.Get();
    // The count is read again after each call: an entry may register further plug-ins.
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        // The function pointer is copied out and the list is indexed rather than iterated, since a
        // registration made inside the call can reallocate the vector.
        const PluginRenderEventFunc render = plugins[i].entries.renderEvent;
        if (render == nullptr)
            continue;
        device.BeforePluginRender();
        render(eventID);
        device.AfterPluginRender();
    }
}

uint32_t GetNativePluginCount()
{
    return static_cast<uint32_t>(s_Plugins.Get()->size());
}

const NativePluginRecord* GetNativePlugin(uint32_t index)
{
    NativePluginList& plugins = *s_Plugins.Get();
    // The pointer leads into the vector, so a later registration may invalidate it; use it at once
    // and do not store it.
    return index < plugins.size() ? &plugins[index] : nullptr;
}

int32_t QueryPluginAudioEffects(uint32_t index, void** definitions)
{
    const NativePluginRecord* plugin = GetNativePlugin(index);
    if (plugin == nullptr || plugin->entries.queryAudioEffects == nullptr)
        return 0;
    return plugin->entries.queryAudioEffects(definitions);
}
