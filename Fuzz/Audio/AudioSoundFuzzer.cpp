// Sounds created from any bytes in memory, as samples, tracker modules, compressed samples that a
// channel decodes as it plays, and streams: the decoders (libsndfile, libvorbisfile for a chained
// Ogg file, libopenmpt) read only what they were given, and what they refuse gives no sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <string>

#include "Fuzz/Audio/AudioSeeds.h"
#include "Platform/Audio/PlatformAudio.h"

namespace
{
// A sound's decoded samples, each read once; a container's are its sub-sounds'.
void ReadSound(FMOD::Sound* sound)
{
    int subSounds = 0;
    if (sound->getNumSubSounds(&subSounds) != FMOD_OK)
        std::abort();
    if (subSounds > 0)
    {
        for (int i = 0; i < subSounds; ++i)
        {
            FMOD::Sound* sub = nullptr;
            if (sound->getSubSound(i, &sub) != FMOD_OK || sub == nullptr)
                std::abort();
            ReadSound(sub);
        }
        return;
    }
    unsigned frames = 0;
    int channels = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    sound->getFormat(nullptr, nullptr, &channels, nullptr);
    if (frames == 0 || channels < 1 || channels > 8)
        std::abort();
    volatile float sum = 0.0f;
    for (size_t i = 0; i < size_t(frames) * size_t(channels); ++i)
        sum = sum + sound->samples()[i];
}

FMOD::System* System()
{
    static FMOD::System* system = [] {
        FMOD::System* made = nullptr;
        if (FMOD::System_Create(&made) != FMOD_OK || made->setOutput(FMOD_OUTPUTTYPE_NOSOUND) != FMOD_OK || made->init(32, 0, nullptr) != FMOD_OK)
            std::abort();
        return made;
    }();
    return system;
}
}

namespace
{
FMOD::Sound* Create(const uint8_t* data, size_t size, FMOD_MODE kind)
{
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(size);
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = System()->createSound(reinterpret_cast<const char*>(data), FMOD_OPENMEMORY | kind, &info, &sound);
    if ((result == FMOD_OK) != (sound != nullptr))
        std::abort();
    return sound;
}

// One block of a channel on the sound: a compressed sample's channel decodes its own bytes, a
// stream's takes what the stream thread decoded.
void PlayBlock(FMOD::Sound* sound)
{
    static double seconds = 0;
    if (System()->playSound(sound, nullptr, false, nullptr) != FMOD_OK)
        return;
    seconds += 1024 / 48000.0;
    System()->setOutputClock(seconds);
    System()->update();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // With PALVO_FUZZ_WRITE_SEEDS set, the program writes its own seeds there and ends.
    if (const char* folder = std::getenv("PALVO_FUZZ_WRITE_SEEDS"))
    {
        fuzz_audio::WriteSeedFile(std::string(folder) + "/chained.ogg", fuzz_audio::ChainedOgg());
        fuzz_audio::WriteSeedFile(std::string(folder) + "/module.mod", fuzz_audio::TrackerModule());
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFFFFFFFu)
        return 0;
    // Decoded whole (a chained Ogg file as a container, a module when accurate time is asked),
    // kept compressed and decoded while playing, and streamed.
    const FMOD_MODE kinds[] = {FMOD_CREATESAMPLE, FMOD_CREATESAMPLE | FMOD_ACCURATETIME, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM};
    for (FMOD_MODE kind : kinds)
    {
        FMOD::Sound* sound = Create(data, size, kind);
        if (sound == nullptr)
            continue;
        if (kind & FMOD_CREATESAMPLE)
            ReadSound(sound);
        else
            PlayBlock(sound);
        sound->release();
    }
    return 0;
}
