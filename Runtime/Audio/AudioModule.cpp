// The audio and video module's interface to the player loop: the video textures' hooks run
// through it; its audio operations wait for the audio system.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Textures/VideoTexture.h"

namespace
{
class AudioModule : public IAudio
{
public:
    void SetPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override { BaseVideoTexture::StopVideoTextures(); }
    void UpdateVideoTextures() override { BaseVideoTexture::UpdateVideoTextures(); }
    void PauseVideoTextures() override { BaseVideoTexture::PauseVideoTextures(); }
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

void RegisterAudioModuleOnce(void*)
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.startup.Register(&CreateAudioModule);
    callbacks.shutdown.Register(&DestroyAudioModule);
}

InitCleanupRegistrar s_AudioModuleRegistrar(&RegisterAudioModuleOnce, nullptr);
}
