/*
 * Keeps two pinned managed float arrays, one for PCM reads and one for filter blocks, and attaches
 * foreign threads to the script runtime. Everything goes through the installed hooks table;
 * without it there are no arrays and no attachment. Initialise pins the arrays and records the
 * domain that AttachThread needs, and Reset frees the old handles before doing so again.
 */
#include "Runtime/Audio/ScriptAudioBuffers.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/MainThread.h"

namespace
{
std::atomic<const AudioScriptingHooks*> s_AudioScriptingHooks{nullptr};
}

// Only the pointer is stored, so the table must outlive its use. Release here pairs with the
// acquire in the getter: a thread that sees the pointer also sees the filled table.
void SetAudioScriptingHooks(const AudioScriptingHooks* hooks) { s_AudioScriptingHooks.store(hooks, std::memory_order_release); }

const AudioScriptingHooks* GetAudioScriptingHooks() { return s_AudioScriptingHooks.load(std::memory_order_acquire); }

ScriptAudioBuffers::~ScriptAudioBuffers() { ReleaseHandles(); }

void ScriptAudioBuffers::Initialise(FMOD::System* system)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr && manager->IsAudioDisabled())
        return;
    // Filter mutex first, then reader mutex; code that takes both must keep this order or it can
    // deadlock.
    Mutex::AutoLock filter(m_FilterMutex);
    Mutex::AutoLock reader(m_ReaderMutex);
    unsigned bufferLength = 0;
    int outputChannels = 0;
    int maxInputChannels = 0;
    if (system != nullptr)
    {
        system->getDSPBufferSize(&bufferLength, nullptr);
        system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);
    }
    // A null domain leaves the handles as they are, which after Reset is 0, so ArrayFor returns
    // null.
    const AudioScriptingHooks* hooks = GetAudioScriptingHooks();
    m_Domain = hooks != nullptr ? hooks->getCurrentDomain() : nullptr;
    if (m_Domain == nullptr)
        return;
    m_ReadArrayLength = kReadArrayLength;
    m_ReadArrayHandle = hooks->gcHandleNewPinned(reinterpret_cast<ScriptingObject*>(hooks->newFloatArray(m_ReadArrayLength)));
    // Sized for the wider side: 1024 samples with 2 output and 6 input channels give 6144 floats.
    // Without a system the length is 0.
    m_FilterArrayLength = static_cast<int32_t>(bufferLength) * std::max(outputChannels, maxInputChannels);
    m_FilterArrayHandle = hooks->gcHandleNewPinned(reinterpret_cast<ScriptingObject*>(hooks->newFloatArray(m_FilterArrayLength)));
}

void ScriptAudioBuffers::Reset(FMOD::System* system)
{
    ReleaseHandles();
    Initialise(system);
}

void ScriptAudioBuffers::ReleaseHandles()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr && manager->IsAudioDisabled())
        return;
    const AudioScriptingHooks* hooks = GetAudioScriptingHooks();
    for (uint32_t* handle : {&m_ReadArrayHandle, &m_FilterArrayHandle})
    {
        // Without the host its handles went with the runtime.
        if (*handle != 0 && hooks != nullptr)
            hooks->gcHandleFree(*handle);
        *handle = 0;
    }
}

ScriptingArray* ScriptAudioBuffers::ArrayFor(uint32_t handle, int32_t length, int32_t n)
{
    const AudioScriptingHooks* hooks = GetAudioScriptingHooks();
    if (hooks == nullptr || handle == 0 || n < 0)
        return nullptr;
    ScriptingArray* shared = reinterpret_cast<ScriptingArray*>(hooks->gcHandleGetTarget(handle));
    // Returns the shared array itself, not a copy, so its users see each other's writes.
    if (n == length)
        return shared;
    ScriptingArray* made = hooks->newFloatArray(n);
    // With a length of 4096, n = 1000 copies 1000 floats and n = 6000 copies 4096.
    const int32_t copied = std::min(n, length);
    if (made != nullptr && copied > 0)
        memcpy(hooks->floatArrayData(made), hooks->floatArrayData(shared), static_cast<size_t>(copied) * sizeof(float));
    return made;
}

ScriptingArray* ScriptAudioBuffers::GetReadArray(int32_t n) { return ArrayFor(m_ReadArrayHandle, m_ReadArrayLength, n); }

ScriptingArray* ScriptAudioBuffers::GetFilterArray(int32_t n) { return ArrayFor(m_FilterArrayHandle, m_FilterArrayLength, n); }

bool ScriptAudioBuffers::AttachThread()
{
    if (CurrentThreadIsMainThread())
        return false;
    const AudioScriptingHooks* hooks = GetAudioScriptingHooks();
    const bool attached = hooks != nullptr && m_Domain != nullptr && hooks->threadAttachEnter(m_Domain);
    // One flag for all threads, so DetachThread relies on the caller's returned value instead.
    // False covers both the main thread and a failed attachment.
    m_AttachedThread.store(attached, std::memory_order_relaxed);
    return attached;
}

void ScriptAudioBuffers::DetachThread(bool attached)
{
    const AudioScriptingHooks* hooks = GetAudioScriptingHooks();
    if (attached && hooks != nullptr)
        hooks->threadAttachLeave();
}
