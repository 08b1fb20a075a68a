#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Hooks/ScriptingTypes.h"
#include "Runtime/Core/Mutex.h"

class Object;

// What the audio module needs of the script host to run scripts on the layer's threads; the host
// installs it when it starts. Null while there is no host: no script is called.
struct AudioScriptingHooks
{
    ScriptingDomain* (*getCurrentDomain)();
    ScriptingArray* (*newFloatArray)(int32_t length);
    float* (*floatArrayData)(ScriptingArray* array);
    uint32_t (*gcHandleNewPinned)(ScriptingObject* object);
    ScriptingObject* (*gcHandleGetTarget)(uint32_t handle);
    void (*gcHandleFree)(uint32_t handle);
    // Attaches the calling thread for one call (counted); false when it could not.
    bool (*threadAttachEnter)(ScriptingDomain* domain);
    void (*threadAttachLeave)();
    // Calls the method on the managed wrapper of the object with one argument; false after a
    // managed exception, which it logged with the object's instance ID.
    bool (*invokeWithArray)(const ScriptingMethod* method, Object* object, ScriptingArray* array);
    bool (*invokeWithInt)(const ScriptingMethod* method, Object* object, int32_t value);
    // A script filter: OnAudioFilterRead of the behaviour (null without), called with the block and
    // its channel count (false after a logged exception); and the filter unit of a component on a
    // game object (null for a component that is no script filter), made when `create` is set.
    const ScriptingMethod* (*filterReadMethod)(Object* behaviour);
    bool (*invokeFilterRead)(const ScriptingMethod* method, Object* object, ScriptingArray* array, int32_t channels);
    void* (*componentFilterDSP)(Object* component, bool create);
};
void SetAudioScriptingHooks(const AudioScriptingHooks* hooks);
const AudioScriptingHooks* GetAudioScriptingHooks();

// The managed arrays, mutexes and thread attachment that script filters and the PCM readers of
// script clips share; owned by the audio manager. The arrays are held by pinned handles only.
class ScriptAudioBuffers
{
public:
    static constexpr int32_t kReadArrayLength = 4096;

    ScriptAudioBuffers() = default;
    ~ScriptAudioBuffers();
    ScriptAudioBuffers(const ScriptAudioBuffers&) = delete;
    ScriptAudioBuffers& operator=(const ScriptAudioBuffers&) = delete;

    void Initialise(FMOD::System* system);
    void Reset(FMOD::System* system);
    void ReleaseHandles();
    // The shared array when `n` is its length; otherwise a new one of `n` elements, the first of
    // them copied from the shared one.
    ScriptingArray* GetReadArray(int32_t n);
    ScriptingArray* GetFilterArray(int32_t n);
    // A thread other than the main thread is attached to the runtime for the call that follows,
    // and let go by DetachThread: the layer's threads end without telling the engine, and a thread
    // that ended attached would stay registered with the collector.
    bool AttachThread();
    void DetachThread(bool attached);

    Mutex& GetFilterMutex() { return m_FilterMutex; }
    Mutex& GetReaderMutex() { return m_ReaderMutex; }
    int32_t GetReadArrayLength() const { return m_ReadArrayLength; }
    int32_t GetFilterArrayLength() const { return m_FilterArrayLength; }
    bool HasArrays() const { return m_ReadArrayHandle != 0; }

private:
    ScriptingArray* ArrayFor(uint32_t handle, int32_t length, int32_t n);

    uint32_t m_ReadArrayHandle = 0;
    int32_t m_ReadArrayLength = kReadArrayLength;
    uint32_t m_FilterArrayHandle = 0;
    int32_t m_FilterArrayLength = 0;
    ScriptingDomain* m_Domain = nullptr;
    // Whether the last attachment succeeded (the managed thread itself stays with the runtime).
    std::atomic<bool> m_AttachedThread{false};
    Mutex m_FilterMutex;
    Mutex m_ReaderMutex;
};
