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
};

void CreateAudioModule(ModuleCallbacks&) { SetIAudio(PalvoNewObject<AudioModule>(kMemAudio, 16, __FILE__, __LINE__)); }

void DestroyAudioModule(ModuleCallbacks&)
{
    AudioModule* module = static_cast<AudioModule*>(GetIAudio());
    SetIAudio(nullptr);
    if (module != nullptr)
        PalvoDeleteObject(module, kMemAudio);
}

void RegisterAudioModuleOnce(void*)
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.startup.Register(&CreateAudioModule);
    callbacks.shutdown.Register(&DestroyAudioModule);
}

InitCleanupRegistrar s_AudioModuleRegistrar(&RegisterAudioModuleOnce, nullptr);
}
