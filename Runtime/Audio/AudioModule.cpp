// The audio and video module's interface to the engine: the player loop drives the audio manager
// and the video textures through it; script behaviours reach their filters through it.
#include <string>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/VideoTexture.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Sound types by extension; Ogg Vorbis (14) cannot be streamed from a URL here.
int SoundTypeOfExtension(std::string extension)
{
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (extension == "ogg")
        return 14;
    if (extension == "mp2" || extension == "mp3")
        return 13;
    if (extension == "wav")
        return 20;
    if (extension == "it")
        return 10;
    if (extension == "xm")
        return 21;
    if (extension == "s3m")
        return 17;
    if (extension == "mod")
        return 12;
    return 0;
}

class AudioModule : public IAudio
{
public:
    void SetListenerPause(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetListenerPause(paused);
    }
    void SetApplicationPause(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetApplicationPause(paused);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    // The sound manager's per-frame work follows the manager's.
    void Update() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
        {
            manager->Update();
            if (SoundManager* sounds = manager->GetSoundManager())
                sounds->Update();
        }
    }
    void StopVideoTextures() override { BaseVideoTexture::StopVideoTextures(); }
    void UpdateVideoTextures() override { BaseVideoTexture::UpdateVideoTextures(); }
    void PauseVideoTextures() override { BaseVideoTexture::PauseVideoTextures(); }
    bool IsURLTypeSupported(const char* url) override
    {
        if (url == nullptr)
            return false;
        int type = SoundTypeOfExtension(GetFileExtension(std::string(url)));
        return type != 0 && type != 14;
    }
    void* GetCustomFilterDSP(void* filter) override { return filter != nullptr ? static_cast<AudioCustomFilter*>(filter)->GetDSP() : nullptr; }
    void* CreateAudioCustomFilter(Object* behaviour) override
    {
        if (behaviour == nullptr || !behaviour->IsDerivedFrom<Behaviour>())
            return nullptr;
        return PalvoNewObject<AudioCustomFilter>(kMemAudio, 16, __FILE__, __LINE__, static_cast<Behaviour*>(behaviour));
    }
    void DestroyAudioCustomFilter(void* filter) override
    {
        if (filter != nullptr)
            PalvoDeleteObject(static_cast<AudioCustomFilter*>(filter), kMemAudio);
    }
    void* GetExistingCustomFilterDSP(void* filter) override
    {
        return filter != nullptr ? static_cast<AudioCustomFilter*>(filter)->GetDSPIfCreated() : nullptr;
    }
    // A script filter's bypass follows its behaviour's enabled state, which the mixer thread reads
    // from the filter.
    void SetDSPBypass(void* dsp, bool bypass) override
    {
        if (dsp == nullptr)
            return;
        FMOD::DSP* unit = static_cast<FMOD::DSP*>(dsp);
        if (AudioCustomFilter* filter = AudioCustomFilter::OfDSP(unit))
            filter->SetEnabled(!bypass);
        unit->setBypass(bypass);
    }
    void ApplyAudioSettings(int mode) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->OnAfterLoad(mode);
    }
};

AudioModule* s_Module;

// A module interface installed before start-up (a test's double) is left in place.
void CreateAudioModule(ModuleCallbacks&)
{
    s_Module = PalvoNewObject<AudioModule>(kMemAudio, 16, __FILE__, __LINE__);
    if (GetIAudio() == nullptr)
        SetIAudio(s_Module);
}

void DestroyAudioModule(ModuleCallbacks&)
{
    if (GetIAudio() == s_Module)
        SetIAudio(nullptr);
    if (s_Module != nullptr)
        PalvoDeleteObject(s_Module, kMemAudio);
    s_Module = nullptr;
}

// The module's entry in the list that is never run.
void UnusedAudioModuleCallback(ModuleCallbacks&) {}
}

// Run with the module lists' one-time initialisation, so lists made afresh get it again.
void RegisterAudioModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.startup.Register(&CreateAudioModule);
    callbacks.unused.Register(&UnusedAudioModuleCallback);
    callbacks.shutdown.Register(&DestroyAudioModule);
}

namespace
{
StaticModuleRegistrar s_AudioModuleRegistrar(&RegisterAudioModule);
}
