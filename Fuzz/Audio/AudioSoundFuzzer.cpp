// Sounds created from any bytes in memory: the decoder (libsndfile, or libvorbisfile for a chained
// Ogg file) reads only what it was given, and what it refuses gives no sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFFFFFFFu)
        return 0;
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(size);
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = System()->createSound(reinterpret_cast<const char*>(data), FMOD_OPENMEMORY | FMOD_CREATESAMPLE, &info, &sound);
    if ((result == FMOD_OK) != (sound != nullptr))
        std::abort();
    if (sound != nullptr)
    {
        ReadSound(sound);
        sound->release();
    }
    return 0;
}
