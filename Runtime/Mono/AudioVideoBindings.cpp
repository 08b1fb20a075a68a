// The internal calls of the audio and video module (audio sources, webcam textures) and its cache
// of managed classes and methods that native code calls by name.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptAudioBuffers.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/AudioVideoBindings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Textures/VideoTexture.h"

namespace
{
// Null means not built yet or cleared again. GetAudioScriptingClasses allocates the record on
// demand and ClearAudioScriptingClasses frees it, so a reference handed out earlier dangles after
// a clear; read the member needed and don't keep the reference.
AudioScriptingClasses* s_AudioClasses;
// Not set back by a clear, so it also tells the first build from later ones: 0 before any request,
// 1 after the first, 2 after a clear and another request.
int s_AudioClassBuilds;

// Given to the script host as its clear callback. Resetting the pointer is what makes the next
// request build a new record; without it GetAudioScriptingClasses would return freed memory. A
// second clear in a row has no effect, since deleting null does nothing.
void ClearAudioScriptingClasses()
{
    delete s_AudioClasses;
    s_AudioClasses = nullptr;
}

// Empty because rebuilding is lazy: the next GetAudioScriptingClasses call after a clear finds
// null and repeats the lookups. It fills the rebuild slot of RegisterScriptingCacheCallbacks.
void RebuildAudioScriptingClasses() {}

// ---- AudioSource --------------------------------------------------------------------------------

void AudioSource_set_clip(PalvoEngine_AudioSource* self, PalvoEngine_AudioClip* value)
{
    AudioSource* source = ScriptingGetNativeOrThrow<AudioSource>(self);
    // A null clip is a valid value and reaches SetAudioClip as null. The cast is unchecked and
    // relies on the managed parameter type.
    AudioClip* clip = value != nullptr ? static_cast<AudioClip*>(ScriptingObjectGetCachedPtr(value)) : nullptr;
    source->SetAudioClip(clip);
}

// The delay counts samples at a fixed 44100 per second, whatever the output rate, and is converted
// to seconds: 22050 becomes 0.5 and 44100 becomes 1.0.
void AudioSource_Play(PalvoEngine_AudioSource* self, uint64_t delay)
{
    AudioSource* source = ScriptingGetNativeOrThrow<AudioSource>(self);
    // Only a warning, tied to the source by its instance ID; the delay is still applied below.
    if (delay != 0)
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", source->GetInstanceID());
    source->Play(static_cast<double>(delay) * (1.0 / 44100.0));
}

// ---- WebCamTexture ------------------------------------------------------------------------------

void WebCamTexture_Internal_CreateWebCamTexture(PalvoEngine_WebCamTexture* self, System_String* device, int32_t requestedWidth,
                                                int32_t requestedHeight, int32_t maxFramerate)
{
    // The order matters: defaults first, then the link to the wrapper, then OnAfterLoad. The
    // requested size, rate and device follow last, so the defaults cannot overwrite what the
    // script asked for.
    WebCamTexture* texture = NewObjectWithInstanceID<WebCamTexture>(kMemTexture);
    texture->ResetToDefaults();
    ConnectManagedWrapper(self, texture);
    texture->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    texture->SetRequestedFPS(static_cast<float>(maxFramerate));
    const std::string name = ScriptingStringArg{reinterpret_cast<ScriptingString*>(device)}.ToUtf8();
    // An empty name selects the default device. Only creation has this fallback; set_deviceName
    // passes an empty string on as it is.
    texture->SetDeviceName(name.empty() ? texture->GetDefaultDeviceName() : name);
}

// Like the other calls on an existing webcam texture, this one resolves the native object first
// and raises a script exception when there is none, so the method is never entered on null.
void WebCamTexture_INTERNAL_CALL_Play(PalvoEngine_WebCamTexture* self) { ScriptingGetNativeOrThrow<WebCamTexture>(self)->Play(); }

void WebCamTexture_INTERNAL_CALL_Stop(PalvoEngine_WebCamTexture* self) { ScriptingGetNativeOrThrow<WebCamTexture>(self)->Stop(); }

int32_t WebCamTexture_get_isPlaying(PalvoEngine_WebCamTexture* self)
{
    // Booleans cross to managed code as int32_t, here exactly 1 or 0.
    return ScriptingGetNativeOrThrow<WebCamTexture>(self)->IsPlaying() ? 1 : 0;
}

void WebCamTexture_set_deviceName(PalvoEngine_WebCamTexture* self, System_String* value)
{
    ScriptingGetNativeOrThrow<WebCamTexture>(self)->SetDeviceName(ScriptingStringArg{reinterpret_cast<ScriptingString*>(value)}.ToUtf8());
}

void WebCamTexture_set_requestedFPS(PalvoEngine_WebCamTexture* self, float value)
{
    ScriptingGetNativeOrThrow<WebCamTexture>(self)->SetRequestedFPS(value);
}

void WebCamTexture_set_requestedWidth(PalvoEngine_WebCamTexture* self, int32_t value)
{
    ScriptingGetNativeOrThrow<WebCamTexture>(self)->SetRequestedWidth(value);
}

void WebCamTexture_set_requestedHeight(PalvoEngine_WebCamTexture* self, int32_t value)
{
    ScriptingGetNativeOrThrow<WebCamTexture>(self)->SetRequestedHeight(value);
}

KovraArray* WebCamTexture_get_devices()
{
    // Enumerated once, so the array length and the loop agree on the devices. With no devices the
    // loop is skipped and an array created with length 0 is returned.
    const std::vector<WebCamDeviceInfo> devices = EnumerateWebCamDevices();
    ScriptingArray* array = ScriptingArrayNew(GetAudioScriptingClasses().webCamDevice, sizeof(PalvoEngine_WebCamDevice), static_cast<int32_t>(devices.size()));
    for (size_t i = 0; i < devices.size(); ++i)
    {
        // The elements are structs stored inline, not references, so the address is computed from
        // the struct size. It has to be the size given to ScriptingArrayNew, and the struct has to
        // match the managed layout.
        auto* element = static_cast<PalvoEngine_WebCamDevice*>(ScriptingArrayElementAddress(array, static_cast<int32_t>(i), sizeof(PalvoEngine_WebCamDevice)));
        element->m_Name = reinterpret_cast<System_String*>(ScriptingStringNew(devices[i].name.c_str()));
        // The flags hold 1 for a front-facing camera and 0 for any other.
        element->m_Flags = devices[i].frontFacing ? 1 : 0;
    }
    return reinterpret_cast<KovraArray*>(array);
}

int32_t WebCamTexture_get_didUpdateThisFrame(PalvoEngine_WebCamTexture* self)
{
    return ScriptingGetNativeOrThrow<WebCamTexture>(self)->GetDidUpdateThisFrame() ? 1 : 0;
}

// One registration per name.
void Register_AudioSource_set_clip() { ScriptingAddInternalCall("PalvoEngine.AudioSource::set_clip", PalvoEngine_AudioSource_set_clip, &AudioSource_set_clip); }
// Bound to the UInt64 form of Play, which matches the uint64_t delay of the native function.
void Register_AudioSource_Play() { ScriptingAddInternalCall("PalvoEngine.AudioSource::Play", PalvoEngine_AudioSource_Play_UInt64, &AudioSource_Play); }
void Register_WebCamTexture_Internal_CreateWebCamTexture()
{
    ScriptingAddInternalCall("PalvoEngine.WebCamTexture::Internal_CreateWebCamTexture", PalvoEngine_WebCamTexture_Internal_CreateWebCamTexture,
                             &WebCamTexture_Internal_CreateWebCamTexture);
}
void Register_WebCamTexture_INTERNAL_CALL_Play()
{
    ScriptingAddInternalCall("PalvoEngine.WebCamTexture::INTERNAL_CALL_Play", PalvoEngine_WebCamTexture_INTERNAL_CALL_Play, &WebCamTexture_INTERNAL_CALL_Play);
}
void Register_WebCamTexture_INTERNAL_CALL_Stop()
{
    ScriptingAddInternalCall("PalvoEngine.WebCamTexture::INTERNAL_CALL_Stop", PalvoEngine_WebCamTexture_INTERNAL_CALL_Stop, &WebCamTexture_INTERNAL_CALL_Stop);
}
void Register_WebCamTexture_get_isPlaying()
{
    ScriptingAddInternalCall("PalvoEngine.WebCamTexture::get_isPlaying", PalvoEngine_WebCamTexture_get_isPlaying, &WebCamTexture_get_isPlaying);
}
void Register_WebCamTexture_set_deviceName()
{
    ScriptingAddInternalCall("PalvoEngine.WebCamTexture::set_deviceName", PalvoEngine_WebCamTexture_set_deviceName, &WebCamTexture_set_deviceName);
}
void Register_WebCamTexture_set_requestedFPS()
{
    ScriptingAddInternalCall("PalvoEngine.WebCamTexture::set_requestedFPS", PalvoEngine_WebCamTexture_set_requestedFPS, &WebCamTexture_set_requestedFPS);
}
void Register_WebCamTexture_set_requestedWidth()
{
    ScriptingAddInternalCall("PalvoEngine.WebCamTexture::set_requestedWidth", PalvoEngine_WebCamTexture_set_requestedWidth,
                             &WebCamTexture_set_requestedWidth);
}
void Register_WebCamTexture_set_requestedHeight()
{
    ScriptingAddInternalCall("PalvoEngine.WebCamTexture::set_requestedHeight", PalvoEngine_WebCamTexture_set_requestedHeight,
                             &WebCamTexture_set_requestedHeight);
}
void Register_WebCamTexture_get_devices()
{
    ScriptingAddInternalCall("PalvoEngine.WebCamTexture::get_devices", PalvoEngine_WebCamTexture_get_devices, &WebCamTexture_get_devices);
}
void Register_WebCamTexture_get_didUpdateThisFrame()
{
    ScriptingAddInternalCall("PalvoEngine.WebCamTexture::get_didUpdateThisFrame", PalvoEngine_WebCamTexture_get_didUpdateThisFrame,
                             &WebCamTexture_get_didUpdateThisFrame);
}
}

// Returns the cached record, building it when there is none. All lookups go by string, so renaming
// a managed class or method shows up here only at run time, as a null entry that users of the
// record must check for.
const AudioScriptingClasses& GetAudioScriptingClasses()
{
    if (s_AudioClasses == nullptr)
    {
        // Read before the increment; afterwards the count is at least 1 and the first build could
        // no longer be recognised.
        const bool first = s_AudioClassBuilds == 0;
        ++s_AudioClassBuilds;
        s_AudioClasses = new AudioScriptingClasses();
        s_AudioClasses->invokePCMReaderCallback = RequireScriptingMethod("PalvoEngine.dll", "PalvoEngine", "AudioClip", "InvokePCMReaderCallback_Internal");
        s_AudioClasses->invokePCMSetPositionCallback =
            RequireScriptingMethod("PalvoEngine.dll", "PalvoEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal");
        s_AudioClasses->invokeOnAudioConfigurationChanged =
            RequireScriptingMethod("PalvoEngine.dll", "PalvoEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged");
        s_AudioClasses->webCamDevice = FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "WebCamDevice");
        // Done on the first build only. The callbacks are plain functions that work on whatever
        // record is current, so a rebuild after a clear need not hand them over again.
        if (first)
            RegisterScriptingCacheCallbacks(&RebuildAudioScriptingClasses, &ClearAudioScriptingClasses);
    }
    return *s_AudioClasses;
}

int GetAudioScriptingClassBuildCount() { return s_AudioClassBuilds; }

namespace
{
// The audio manager tells the scripts of a configuration change through this.
void InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    const ScriptingMethod* method = GetAudioScriptingClasses().invokeOnAudioConfigurationChanged;
    // Without the managed method the change goes unreported to scripts and nothing fails.
    if (method == nullptr)
        return;
    // No object is set on this invocation, unlike in InvokeOnWrapper: the method is called without
    // an instance.
    ScriptingInvocation invocation(method);
    invocation.arguments.AddBoolean(deviceWasChanged);
    invocation.Invoke();
}

// ---- what the audio module's buffers and callbacks need of the host ----

ScriptingClass* SingleClass()
{
    // Prefers the class the manager already holds. The lookup by name in the core library covers
    // the cases where there is no manager or its entry is still null.
    if (MonoManager* manager = GetMonoManagerPtr())
    {
        if (manager->GetCoreTypes().single != nullptr)
            return manager->GetCoreTypes().single;
    }
    return ScriptingClassFromName(ScriptingGetCorlib(), "System", "Single");
}

ScriptingArray* NewFloatArray(int32_t length) { return ScriptingArrayNew(SingleClass(), sizeof(float), length); }

// Address of the first sample; the others follow contiguously. The pointer is good only while the
// array stays alive and in place, so code that keeps it needs a pinned handle.
float* FloatArrayData(ScriptingArray* array) { return static_cast<float*>(ScriptingArrayElementAddress(array, 0, sizeof(float))); }

// True when the scope was entered; ThreadAttachLeave is its counterpart.
bool ThreadAttachEnter(ScriptingDomain* domain) { return ScriptingThreadAttachScopeEnter(domain) != nullptr; }

void ThreadAttachLeave() { ScriptingThreadAttachScopeLeave(); }

// On the engine object's wrapper; the exception is logged with its instance ID.
template<class Add>
bool InvokeOnWrapper(const ScriptingMethod* method, Object* object, Add add)
{
    // False covers two cases the caller cannot tell apart: no wrapper, where nothing was called,
    // and a method that threw. The add callback runs only once a wrapper exists.
    ScriptingObject* wrapper = GetOrCreateManagedWrapper(object);
    if (wrapper == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.object = wrapper;
    invocation.logInstanceID = object->GetInstanceID();
    add(invocation.arguments);
    invocation.Invoke(0);
    return invocation.exception == nullptr;
}

bool InvokeWithArray(const ScriptingMethod* method, Object* object, ScriptingArray* array)
{
    return InvokeOnWrapper(method, object, [array](ScriptingArguments& arguments) { arguments.AddArray(array); });
}

bool InvokeWithInt(const ScriptingMethod* method, Object* object, int32_t value)
{
    return InvokeOnWrapper(method, object, [value](ScriptingArguments& arguments) { arguments.AddInt(value); });
}

// Null for a null object, for anything that is not a MonoBehaviour and for a behaviour without
// such a method. The type test has to come before the static_cast.
const ScriptingMethod* FilterReadMethod(Object* behaviour)
{
    return behaviour != nullptr && behaviour->IsDerivedFrom<MonoBehaviour>() ? static_cast<MonoBehaviour*>(behaviour)->GetAudioFilterReadMethod() : nullptr;
}

bool InvokeFilterRead(const ScriptingMethod* method, Object* object, ScriptingArray* array, int32_t channels)
{
    return InvokeOnWrapper(method, object, [array, channels](ScriptingArguments& arguments) {
        // Arguments are positional: the sample array first, then the channel count, as the managed
        // method declares them.
        arguments.AddArray(array);
        arguments.AddInt(channels);
    });
}

void* ComponentFilterDSP(Object* component, bool create)
{
    if (component == nullptr || !component->IsDerivedFrom<MonoBehaviour>())
        return nullptr;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
    // With create false this is a pure query that may return null; with create true a missing DSP
    // is made.
    return create ? behaviour->GetOrCreateAudioFilterDSP() : behaviour->GetAudioFilterDSPIfCreated();
}

// Filled by position, so the order must follow the members of AudioScriptingHooks. Two neighbours
// of the same signature could be swapped without a compile error.
const AudioScriptingHooks kAudioScriptingHooks = {
    &ScriptingGetCurrentDomain, &NewFloatArray,     &FloatArrayData,  &ScriptingGCHandleNewPinned, &ScriptingGCHandleGetTarget,
    &ScriptingGCHandleFree,     &ThreadAttachEnter, &ThreadAttachLeave, &InvokeWithArray,          &InvokeWithInt,
    &FilterReadMethod,          &InvokeFilterRead,  &ComponentFilterDSP,
};
}

void UnregisterAudioVideoBindings()
{
    // Takes back the handler and the hooks. The class cache is not touched here; it goes through
    // its own clear callback.
    AudioManager::SetConfigurationChangedHandler(nullptr);
    SetAudioScriptingHooks(nullptr);
}

void RegisterAudioVideoBindings()
{
    // The handler and hooks are installed before the internal calls. The hook table has static
    // storage, so the pointer stays valid after this function returns.
    AudioManager::SetConfigurationChangedHandler(&InvokeOnAudioConfigurationChanged);
    SetAudioScriptingHooks(&kAudioScriptingHooks);
    static void (*const kRegistrations[])() = {
        &Register_AudioSource_set_clip,
        &Register_AudioSource_Play,
        &Register_WebCamTexture_Internal_CreateWebCamTexture,
        &Register_WebCamTexture_INTERNAL_CALL_Play,
        &Register_WebCamTexture_INTERNAL_CALL_Stop,
        &Register_WebCamTexture_get_isPlaying,
        &Register_WebCamTexture_set_deviceName,
        &Register_WebCamTexture_set_requestedFPS,
        &Register_WebCamTexture_set_requestedWidth,
        &Register_WebCamTexture_set_requestedHeight,
        &Register_WebCamTexture_get_devices,
        &Register_WebCamTexture_get_didUpdateThisFrame,
    };
    for (void (*registration)() : kRegistrations)
        registration();
}
