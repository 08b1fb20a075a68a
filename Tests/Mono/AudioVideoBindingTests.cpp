// The audio and video module's internal calls through the generated wrappers: their registration,
// webcam textures made by `new`, the device list, audio sources, and the module's lookup cache.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "Platform/Capture/PlatformCapture.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/AudioVideoBindings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Textures/VideoTexture.h"
#include "Tests/Mono/EngineCallTable.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/vm/TranslatedCode.h"

using kovra::vm::translated::MethodOf;
namespace ids = kovra::ids;

namespace
{
// Fixture that starts each test with both assemblies loaded, the capture layer reset and an empty
// log. Tests call the generated wrappers directly, passing the method record that MethodOf finds
// for the id, and then check the result on the native object.
class AudioVideoBindings : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        PalvoCaptureReset();
        // Cleared last, so that lines logged while the runtime starts and the assemblies load
        // don't count: AudioSourcePlayAndClip checks exact line counts.
        LoggedLines().clear();
    }
    void TearDown() override
    {
        ScriptingHostTest::TearDown();
        // Device lists and the capture mode outlive a test body: DeviceListsAsManagedRecords ends
        // with mode "none", which the next test must not inherit.
        PalvoCaptureReset();
    }
    ScriptingClass* Class(const char* name)
    {
        // The image is taken from PalvoEngine.Object, a class the runtime already holds, so the
        // name is looked up in the assembly that defines that class.
        return ScriptingClassFromName(ScriptingClassGetImage(GetCommonScriptingClasses().Class("PalvoEngine", "Object")), "PalvoEngine", name);
    }
    std::vector<std::pair<std::string, int>> Devices()
    {
        // Goes through the managed getter rather than the capture layer, so the test sees the
        // records as a script would.
        auto* array = reinterpret_cast<ScriptingArray*>(PalvoEngine_WebCamTexture_get_devices(MethodOf(ids::kMethod_PalvoEngine_WebCamTexture_get_devices)));
        std::vector<std::pair<std::string, int>> out;
        for (int32_t i = 0; i < GetScriptingArraySize(array); ++i)
        {
            // The array holds the records themselves, not references to them, so an element is
            // found by its address with the record size as stride: element 1 starts one
            // PalvoEngine_WebCamDevice after element 0.
            auto* device = static_cast<PalvoEngine_WebCamDevice*>(ScriptingArrayElementAddress(array, i, sizeof(PalvoEngine_WebCamDevice)));
            out.emplace_back(ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(device->m_Name)), device->m_Flags);
        }
        return out;
    }
};
}

TEST_F(AudioVideoBindings, TheTwelveCallsAreDeclaredAndRegistered)
{
    ExpectEngineCallsDeclaredAndRegistered({
        "PalvoEngine.AudioSource::set_clip",
        "PalvoEngine.AudioSource::Play",
        "PalvoEngine.WebCamTexture::Internal_CreateWebCamTexture",
        "PalvoEngine.WebCamTexture::INTERNAL_CALL_Play",
        "PalvoEngine.WebCamTexture::INTERNAL_CALL_Stop",
        "PalvoEngine.WebCamTexture::get_isPlaying",
        "PalvoEngine.WebCamTexture::set_deviceName",
        "PalvoEngine.WebCamTexture::set_requestedFPS",
        "PalvoEngine.WebCamTexture::set_requestedWidth",
        "PalvoEngine.WebCamTexture::set_requestedHeight",
        "PalvoEngine.WebCamTexture::get_devices",
        "PalvoEngine.WebCamTexture::get_didUpdateThisFrame",
    });
}

TEST_F(AudioVideoBindings, NewWebCamTextureAsksForTheDefaultDevice)
{
    auto* managed = reinterpret_cast<PalvoEngine_WebCamTexture*>(ScriptingObjectNew(Class("WebCamTexture")));
    // The constructor is run by hand on the allocated object. The native texture is read from the
    // cached pointer only afterwards.
    PalvoEngine_WebCamTexture__ctor_0(managed, MethodOf(ids::kMethod_PalvoEngine_WebCamTexture__ctor_0));
    auto* texture = static_cast<WebCamTexture*>(ScriptingObjectGetCachedPtr(managed));
    // An assertion rather than an expectation, because every later check dereferences the pointer.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetRequestedWidth(), 0);
    EXPECT_EQ(texture->GetRequestedHeight(), 0);
    EXPECT_EQ(texture->GetRequestedFPS(), 0.0f);
    EXPECT_EQ(texture->GetDeviceName(), "Synthetic Camera");  // the empty name takes the first device

    // Set through the managed wrapper and read from the native texture, which shows that both
    // sides share one object.
    PalvoEngine_WebCamTexture_set_requestedWidth(managed, 320, MethodOf(ids::kMethod_PalvoEngine_WebCamTexture_set_requestedWidth));
    PalvoEngine_WebCamTexture_set_requestedFPS(managed, 30.0f, MethodOf(ids::kMethod_PalvoEngine_WebCamTexture_set_requestedFPS));
    EXPECT_EQ(texture->GetRequestedWidth(), 320);
    EXPECT_EQ(texture->GetRequestedFPS(), 30.0f);
    PalvoEngine_WebCamTexture_Play(managed, MethodOf(ids::kMethod_PalvoEngine_WebCamTexture_Play));
    EXPECT_TRUE(PalvoEngine_WebCamTexture_get_isPlaying(managed, MethodOf(ids::kMethod_PalvoEngine_WebCamTexture_get_isPlaying)));
    // Play must also have created the texture itself, not just set the playing state.
    EXPECT_TRUE(texture->IsCreated());
    PalvoEngine_WebCamTexture_Stop(managed, MethodOf(ids::kMethod_PalvoEngine_WebCamTexture_Stop));
    EXPECT_FALSE(texture->IsPlaying());
}

TEST_F(AudioVideoBindings, DeviceListsAsManagedRecords)
{
    EXPECT_EQ(Devices(), (std::vector<std::pair<std::string, int>>{{"Synthetic Camera", 0}}));
    // Two devices share a name, so the second is listed as "Cam 1" while the first stays "Cam".
    // The flags 1 and 0 show that order and flags are kept.
    PalvoCaptureSetDevices({{"Cam", 1, ""}, {"Cam", 0, ""}});
    EXPECT_EQ(Devices(), (std::vector<std::pair<std::string, int>>{{"Cam", 1}, {"Cam 1", 0}}));
    // The two devices set above are not listed in this mode: the getter gives an empty array.
    PalvoCaptureSelectMode("none");
    EXPECT_TRUE(Devices().empty());
}

// Without a sound system a play starts nothing: the calls store the clip and say what they must.
TEST_F(AudioVideoBindings, AudioSourcePlayAndClip)
{
    AudioSource* source = NewObjectWithInstanceID<AudioSource>(kMemBaseObject);
    AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
    // The native objects come first here, and their managed wrappers are made from them, the
    // reverse of the webcam test.
    auto* managedSource = reinterpret_cast<PalvoEngine_AudioSource*>(GetOrCreateManagedWrapper(source));
    auto* managedClip = reinterpret_cast<PalvoEngine_AudioClip*>(GetOrCreateManagedWrapper(clip));

    PalvoEngine_AudioSource_set_clip(managedSource, managedClip, MethodOf(ids::kMethod_PalvoEngine_AudioSource_set_clip));
    EXPECT_EQ(source->GetAudioClip(), clip);
    // A delay of 0 is not a delayed play, so nothing may be logged.
    PalvoEngine_AudioSource_Play_UInt64(managedSource, 0, MethodOf(ids::kMethod_PalvoEngine_AudioSource_Play_UInt64));
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(LoggedLines().empty());
    // A null clip is accepted and clears the stored one, so the delayed play below runs without a
    // clip.
    PalvoEngine_AudioSource_set_clip(managedSource, nullptr, MethodOf(ids::kMethod_PalvoEngine_AudioSource_set_clip));
    EXPECT_EQ(source->GetAudioClip(), nullptr);

    PalvoEngine_AudioSource_Play_UInt64(managedSource, 44100, MethodOf(ids::kMethod_PalvoEngine_AudioSource_Play_UInt64));
    // Must stop the test on failure, since the next lines index element 0.
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].message, "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
    // The warning carries the source's instance ID, which ties it to the object that was played.
    EXPECT_EQ(LoggedLines()[0].instanceID, source->GetInstanceID());

    // Play() is Play(0): no second warning.
    PalvoEngine_AudioSource_Play_0(managedSource, MethodOf(ids::kMethod_PalvoEngine_AudioSource_Play_0));
    // The log was not cleared after the delayed play, so a count still at 1 means this call added
    // nothing.
    EXPECT_EQ(LoggedLines().size(), 1u);
}

// The cached methods belong to the runtime that was running: one started again is asked afresh.
TEST_F(AudioVideoBindings, ARuntimeStartedAgainBuildsTheLookupCacheAgain)
{
    GetAudioScriptingClasses();
    // Read after the first lookup, so the cache is certainly built. Later checks are relative to
    // this count, since earlier tests may have built it too.
    const int built = GetAudioScriptingClassBuildCount();
    CleanupScriptingRuntime();
    const char* argv[] = {""};
    ASSERT_TRUE(InitializeScriptingRuntime(PALVO_PRODUCT_DATA, PALVO_PRODUCT_DATA, 1, argv));
    // The restarted runtime needs its assemblies loaded again before the lookups below can find
    // their classes.
    LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
    const AudioScriptingClasses& again = GetAudioScriptingClasses();
    // Exactly one more build: the old cache was not reused, and the new one was built once.
    EXPECT_EQ(GetAudioScriptingClassBuildCount(), built + 1);
    EXPECT_NE(again.invokePCMReaderCallback, nullptr);
    EXPECT_NE(again.webCamDevice, nullptr);
}

TEST_F(AudioVideoBindings, LookupCacheIsBuiltOnce)
{
    const AudioScriptingClasses& first = GetAudioScriptingClasses();
    const int built = GetAudioScriptingClassBuildCount();
    const AudioScriptingClasses& second = GetAudioScriptingClasses();
    // The same address and an unchanged build count together show that the second call returned
    // the existing cache instead of refilling it.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(GetAudioScriptingClassBuildCount(), built);
    EXPECT_NE(first.invokePCMReaderCallback, nullptr);
    EXPECT_NE(first.invokePCMSetPositionCallback, nullptr);
    EXPECT_NE(first.invokeOnAudioConfigurationChanged, nullptr);
    EXPECT_NE(first.webCamDevice, nullptr);
    EXPECT_FALSE(Logged("not found"));
}
