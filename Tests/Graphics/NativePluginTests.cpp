/*
 * Exercises plug-in registration, the graphics interface offered to plug-ins and the events sent
 * to them, using both in-process functions and a real shared library. The recording device shows
 * the order of device calls around plug-in code, while the library's own log shows which entries
 * were called. Whether a device is current at registration decides if a plug-in gets its
 * initialise event at once. The registry, callback list and current device are process-wide, so
 * the fixture unwinds them after each test.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Graphics/PluginInterface.h"
#include "Runtime/Graphics/NativePlugins.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
class NativePluginTest : public ::testing::Test
{
protected:
    void SetUp() override { SetCurrentThreadAsMainThread(); }
    void TearDown() override
    {
        // The global pointer is cleared before the device it points to is destroyed.
        SetGfxDevice(nullptr);
        m_Device.reset();
        // The registry and the interfaces go at static clean-up, and the callbacks the test
        // registered with them: the next test starts with none.
        RunCleanupCallbacks();
        GetGfxDeviceEventCallbacks().Clear();
        // The library is closed last, because the registered entries point into its code and must
        // be gone from the registry before it is unmapped.
        if (m_Library != nullptr)
            dlclose(m_Library);
    }

    void StartDevice(int32_t renderer)
    {
        // The fixture owns the device; SetGfxDevice is given only the raw pointer.
        m_Device = std::make_unique<RecordingGfxDevice>(renderer);
        SetGfxDevice(m_Device.get());
    }

    // The test plug-in, opened as the player opens it.
    NativePluginEntryPoints OpenTestPlugin()
    {
        // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the
        // open rather than a later call. RTLD_LOCAL keeps its symbols out of other libraries'
        // lookups, so the entries are fetched by name below. dlsym gives null for an entry the
        // library lacks.
        m_Library = dlopen(PALVO_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(m_Library, nullptr) << dlerror();
        NativePluginEntryPoints entries = {};
        entries.load = reinterpret_cast<PluginLoadFunc>(dlsym(m_Library, "PalvoPluginLoad"));
        entries.deviceEvent = reinterpret_cast<PluginDeviceEventFunc>(dlsym(m_Library, "PalvoPluginDeviceEvent"));
        entries.renderEvent = reinterpret_cast<PluginRenderEventFunc>(dlsym(m_Library, "PalvoPluginRenderEvent"));
        m_Log = reinterpret_cast<const char* (*)()>(dlsym(m_Library, "PalvoTestPluginLog"));
        return entries;
    }

    std::string PluginLog() const { return m_Log != nullptr ? m_Log() : std::string(); }

    std::unique_ptr<RecordingGfxDevice> m_Device;
    void* m_Library = nullptr;
    const char* (*m_Log)() = nullptr;
};

// Plug-in entries are plain function pointers without a context argument, so they report through
// these globals. A test that reads the events clears the list and sets the observed device first.
std::vector<std::string> s_Events;
RecordingGfxDevice* s_Observed;

// Whether an in-process entry ran inside a BeforePluginRender / AfterPluginRender bracket.
void RecordRender(const char* who, int eventID)
{
    int open = 0;
    if (s_Observed != nullptr)
    {
        // Adds 1 for each opening and takes 1 off for each closing call so far. A second plug-in
        // sees 1 - 1 + 1 = 1, so the sum is 1 exactly when one bracket is open.
        for (int slot : s_Observed->Slots())
            open += slot == kGfxOpBeforePluginRender ? 1 : slot == kGfxOpAfterPluginRender ? -1 : 0;
    }
    s_Events.push_back(std::string(who) + " " + std::to_string(eventID) + (open == 1 ? " bracketed" : " unbracketed"));
}
void RenderA(int32_t eventID) { RecordRender("A", eventID); }
void RenderB(int32_t eventID) { RecordRender("B", eventID); }
void PluginCallback(int eventID) { RecordRender("callback", eventID); }
void DeviceEvent(int) {}
// Never registered, so that removing it tests an unknown callback.
void AbsentCallback(int) {}
void OtherDeviceEvent(int) {}
}

TEST_F(NativePluginTest, TheGraphicsInterfaceKeepsSixtyFourCallbacksInOrder)
{
    PluginInterfaceGUID graphicsGuid = kGraphicsPluginInterfaceGUID;
    IPluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    auto* graphics = static_cast<IGraphicsPluginInterface*>(registry->GetInterface(&graphicsGuid));
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->GetRenderer(), kRendererNull) << "no device";

    CallbackArray<GfxDeviceEventCallback>& callbacks = GetGfxDeviceEventCallbacks();
    GfxDeviceEventCallback three[3] = {&DeviceEvent, &OtherDeviceEvent, &PluginCallback};
    for (GfxDeviceEventCallback callback : three)
        graphics->RegisterDeviceEventCallback(callback);
    // Removal closes the gap and keeps the order of the rest. Removing a callback that is not in
    // the list changes nothing.
    graphics->UnregisterDeviceEventCallback(&OtherDeviceEvent);
    graphics->UnregisterDeviceEventCallback(&AbsentCallback);
    ASSERT_EQ(callbacks.count, 2u);
    EXPECT_EQ(callbacks.functions[0], &DeviceEvent);
    EXPECT_EQ(callbacks.functions[1], &PluginCallback) << "the later one moved down";
    // Duplicates are accepted: the same function goes in 62 more times to fill the list to 64. The
    // next registration is refused with a message and leaves the count alone.
    for (uint32_t i = callbacks.count; i < 64; ++i)
        graphics->RegisterDeviceEventCallback(&DeviceEvent);
    ConsoleCapture console;
    graphics->RegisterDeviceEventCallback(&OtherDeviceEvent);
    EXPECT_EQ(callbacks.count, 64u);
    EXPECT_NE(console.Text().find("Callback registration failed. Increase kMaxCallback."), std::string::npos);
}

TEST_F(NativePluginTest, AGUIDKeepsItsFirstInterfaceAndAnUnknownOneHasNone)
{
    IPluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    const PluginInterfaceGUID guid = {1, 2};
    // The same two numbers swapped, so a lookup that ignored their order would wrongly find the
    // interface.
    const PluginInterfaceGUID unknown = {2, 1};
    int first = 0, second = 0;
    registry->RegisterInterface(&guid, &first);
    registry->RegisterInterface(&guid, &second);
    EXPECT_EQ(registry->GetInterface(&guid), &first);
    EXPECT_EQ(registry->GetInterface(&unknown), nullptr);
}

TEST_F(NativePluginTest, APluginEventCallbackRunsBetweenTheDeviceStateBrackets)
{
    StartDevice(kRendererOpenGLES3);
    s_Observed = m_Device.get();
    s_Events.clear();
    m_Device->IssuePluginEventCallback(&PluginCallback, 5);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"callback 5 bracketed"}));
    // The issuing call is itself recorded first. The state is invalidated once inside the bracket
    // and once after it closes.
    EXPECT_EQ(m_Device->Slots(), (std::vector<int>{kGfxOpIssuePluginEventCallback, kGfxOpBeforePluginRender, kGfxOpInvalidateState,
                                                   kGfxOpAfterPluginRender, kGfxOpInvalidateState}));
}

TEST_F(NativePluginTest, APluginRegisteredBeforeTheDeviceGetsNoInitialiseEvent)
{
    const NativePluginEntryPoints entries = OpenTestPlugin();
    RegisterNativePlugin(m_Library, entries);
    // The 4 is what the graphics interface answers without a device, the null renderer. The load
    // entry has run, but no device event line follows it.
    EXPECT_EQ(PluginLog(), "test plugin: loaded, graphics interface found, renderer 4\n");
    EXPECT_EQ(GetNativePluginCount(), 1u);
    EXPECT_EQ(GetNativePlugin(0)->handle, m_Library);
    // Render events need a device.
    SendPluginRenderEvent(3);
    EXPECT_EQ(PluginLog(), "test plugin: loaded, graphics interface found, renderer 4\n");
}

TEST_F(NativePluginTest, APluginRegisteredWithADeviceIsInitialisedAtOnceAndRendersInOrder)
{
    StartDevice(kRendererOpenGLES3);
    s_Observed = m_Device.get();
    s_Events.clear();
    NativePluginEntryPoints first = {};
    first.renderEvent = &RenderA;
    RegisterNativePlugin(nullptr, first);
    // A plug-in may leave any of its entries null. This one has no render entry and should get no
    // bracket later on.
    NativePluginEntryPoints withoutRender = {};
    withoutRender.deviceEvent = [](void*, int32_t, int32_t) {};
    RegisterNativePlugin(nullptr, withoutRender);
    // Clears what the earlier steps recorded, so the first slot checked below comes from loading
    // the library.
    m_Device->ClearCalls();
    const NativePluginEntryPoints plugin = OpenTestPlugin();
    RegisterNativePlugin(m_Library, plugin);
    EXPECT_EQ(PluginLog(), "test plugin: loaded, graphics interface found, renderer 11\ntest plugin: device event 0, type 11\n");
    EXPECT_EQ(m_Device->Slots().front(), kGfxOpInvalidateState) << "a GL device's state is reset after a load entry";
    NativePluginEntryPoints last = {};
    last.renderEvent = &RenderB;
    RegisterNativePlugin(nullptr, last);

    m_Device->ClearCalls();
    m_Device->IssuePluginEvent(7);
    // The library sits between A and B in registration order but writes to its own log, so only
    // two entries appear here.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"A 7 bracketed", "B 7 bracketed"}));
    EXPECT_NE(PluginLog().find("test plugin: render event 7\n"), std::string::npos);
    std::vector<int> brackets;
    for (int slot : m_Device->Slots())
        if (slot == kGfxOpBeforePluginRender || slot == kGfxOpAfterPluginRender)
            brackets.push_back(slot);
    // 3 and 4 are the slots of the opening and closing calls. Each plug-in gets its own pair,
    // rather than one pair round them all.
    EXPECT_EQ(brackets, (std::vector<int>{3, 4, 3, 4, 3, 4})) << "three plug-ins with a render entry, the one without skipped";
}

TEST_F(NativePluginTest, AudioEffectsOfAnIndexOutOfRangeAreNone)
{
    NativePluginEntryPoints entries = {};
    entries.queryAudioEffects = [](void** definitions) {
        *definitions = nullptr;
        return 3;
    };
    RegisterNativePlugin(nullptr, entries);
    // Starts non-null, so the entry's own write of null goes through a valid pointer. The returned
    // 3 is passed on unchanged.
    void* definitions = &entries;
    EXPECT_EQ(QueryPluginAudioEffects(0, &definitions), 3);
    // One plug-in is registered, so index 1 is just past the end. The largest unsigned value,
    // which would be -1 if read as signed, must be refused as well.
    EXPECT_EQ(QueryPluginAudioEffects(1, &definitions), 0);
    EXPECT_EQ(QueryPluginAudioEffects(0xFFFFFFFFu, &definitions), 0);
}
