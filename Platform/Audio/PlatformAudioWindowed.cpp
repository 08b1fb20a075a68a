// The windowed output: SDL2's audio device pulls the network from its own thread; the device
// events the window's event loop gathers raise the device-list callback.
#include <SDL.h>

#include <cstring>

#include "Platform/Audio/PlatformAudioInternal.h"
#include "Platform/Library/PlatformLibrary.h"

namespace FMOD
{
namespace
{
// Entry points looked up in the SDL library at run time. Taking the types from SDL's own
// declarations keeps each pointer's signature right.
struct SDLAudio
{
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_PeepEvents) PeepEvents;
    decltype(&SDL_GetNumAudioDevices) GetNumAudioDevices;
};
SDLAudio s_SDL;

// Stops at the first name that cannot be bound, so s_SDL is fully usable only when this returns
// true.
bool BindSDLAudio(const PlatformLibrary& library, std::string& error)
{
    return library.Bind(s_SDL.InitSubSystem, "SDL_InitSubSystem", error) && library.Bind(s_SDL.QuitSubSystem, "SDL_QuitSubSystem", error) &&
        library.Bind(s_SDL.OpenAudioDevice, "SDL_OpenAudioDevice", error) && library.Bind(s_SDL.CloseAudioDevice, "SDL_CloseAudioDevice", error) &&
        library.Bind(s_SDL.PauseAudioDevice, "SDL_PauseAudioDevice", error) && library.Bind(s_SDL.PeepEvents, "SDL_PeepEvents", error) &&
        library.Bind(s_SDL.GetNumAudioDevices, "SDL_GetNumAudioDevices", error);
}

bool OpenSDL()
{
    static PlatformLibrary library("libSDL2-2.0.so.0");
    std::string error;
    return library.Open(error, &BindSDLAudio);
}

// SDL asks for bytes of 32-bit floats; whole blocks of the network fill them, the rest of a block
// waits for the next request.
void Pull(void* user, Uint8* stream, int length)
{
    SystemImpl& impl = *static_cast<SystemImpl*>(user);
    const unsigned channels = static_cast<unsigned>(impl.OutputChannels());
    float* out = reinterpret_cast<float*>(stream);
    // A request of 8192 bytes is 2048 floats, or 1024 stereo frames.
    size_t wanted = static_cast<size_t>(length) / sizeof(float);
    while (wanted > 0)
    {
        // Mixes a new block only when the last is used up. With stereo blocks of 2048 floats, a
        // request for 3000 takes one whole block and 952 floats of the next, leaving 1096 for the
        // next call.
        if (impl.pendingAt == impl.pending.size())
        {
            impl.pending.assign(impl.bufferLength * channels, 0.0f);
            {
                // Keeps sounds and channels from changing while the network mixes; the copying
                // below needs no lock.
                std::lock_guard<std::recursive_mutex> hold(impl.lock);
                impl.root->Pull(impl.pending.data(), impl.bufferLength, static_cast<int>(channels), impl.clock.load(std::memory_order_relaxed));
                if (impl.capture != nullptr)
                    WriteCaptureFile(impl.capture, impl.pending.data(), impl.bufferLength);
            }
            impl.pendingAt = 0;
            // Moved on only after the block is mixed, so the network was given the time of the
            // block's first frame.
            impl.clock.fetch_add(impl.bufferLength, std::memory_order_relaxed);
        }
        size_t take = std::min(wanted, impl.pending.size() - impl.pendingAt);
        std::memcpy(out, impl.pending.data() + impl.pendingAt, take * sizeof(float));
        out += take;
        impl.pendingAt += take;
        wanted -= take;
    }
}
}

bool SystemImpl::OpenWindowedOutput()
{
    if (!OpenSDL() || s_SDL.InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want = {};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(OutputChannels());
    want.samples = static_cast<Uint16>(bufferLength);
    want.callback = &Pull;
    want.userdata = this;
    SDL_AudioSpec have = {};
    // With no format changes allowed, SDL converts for the device itself, so Pull can count on the
    // format asked for.
    windowedDevice = s_SDL.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (windowedDevice == 0)
    {
        s_SDL.QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused, so leftovers of an earlier output are dropped here before Pull
    // can first run.
    pending.clear();
    pendingAt = 0;
    s_SDL.PauseAudioDevice(windowedDevice, 0);
    return true;
}

void SystemImpl::CloseWindowedOutput()
{
    if (windowedDevice == 0)
        return;
    // SDL lets a running Pull finish before this returns, and Pull may be waiting for the system
    // lock, so the caller must not hold that lock here.
    s_SDL.CloseAudioDevice(windowedDevice);
    s_SDL.QuitSubSystem(SDL_INIT_AUDIO);
    // Zero means no windowed output, which makes a second close do nothing and stops the event
    // query below.
    windowedDevice = 0;
}

// Device arrivals and removals the event loop gathered since the last update.
bool SystemImpl::TakeWindowedDeviceEvents()
{
    if (windowedDevice == 0)
        return false;
    SDL_Event events[16];
    bool changed = false;
    int count;
    // Empties the queue of these two event types and leaves others in place. With 20 waiting, the
    // calls return 16, 4 and then 0; an error returns a negative count and also ends the loop.
    while ((count = s_SDL.PeepEvents(events, 16, SDL_GETEVENT, SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED)) > 0)
        changed = true;
    return changed;
}
}
