#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Audio/PlatformAudio.h"

namespace FMOD
{
struct SystemImpl
{
    std::recursive_mutex lock;
    bool initialized = false;
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    int driver = 0;
    FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
    int rate = 48000;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCMFLOAT;
    int resampler = 0;
    int softwareChannels = 32;
    int maxChannels = 0;
    unsigned bufferLength = 1024;
    int bufferCount = 4;
    float doppler = 1.0f, distanceFactor = 1.0f, rolloff = 1.0f;
    FMOD_FILE_OPENCALLBACK fileOpen = nullptr;
    FMOD_FILE_CLOSECALLBACK fileClose = nullptr;
    FMOD_FILE_READCALLBACK fileRead = nullptr;
    FMOD_FILE_SEEKCALLBACK fileSeek = nullptr;
    FMOD_SYSTEM_CALLBACK callback = nullptr;
    FMOD_3D_ROLLOFFCALLBACK rolloffCallback = nullptr;
    void* userData = nullptr;
    std::string capturePath;
    void* capture = nullptr;

    DSP* root = nullptr;
    ChannelGroup* master = nullptr;
    std::vector<DSP*> dsps;
    std::vector<ChannelGroup*> groups;
    std::vector<Channel*> channels;
    std::vector<Sound*> sounds;

    // The output thread mixes whole blocks until the clock reaches the target.
    std::thread thread;
    std::mutex clockLock;
    std::condition_variable clockChanged;
    std::atomic<uint64_t> clock{0};
    uint64_t target = 0;
    bool stop = false;
    std::atomic<bool> deviceListChanged{false};
    std::vector<float> mix;
    // The windowed output: SDL's device and the part of a mixed block it has not taken yet.
    uint32_t windowedDevice = 0;
    std::vector<float> pending;
    size_t pendingAt = 0;
    bool OpenWindowedOutput();
    void CloseWindowedOutput();
    bool TakeWindowedDeviceEvents();

    int OutputChannels() const;
    void StartOutput();
    void StopOutput();
    void MixBlocks();
    void ReportEndedChannels();
    static DSP* NewUnit(System* system, const char* name);
    static void DeleteUnit(DSP* dsp);
};

FMOD_RESULT TakeInjectedResult(const char* operation);
void* AllocateAudioMemory(size_t size, unsigned type);
void* ReallocateAudioMemory(void* block, size_t size, unsigned type);
void FreeAudioMemory(void* block, unsigned type);

// libsndfile and libsamplerate, opened on first use.
bool OpenSoundLibraries(std::string& error);
// One decoded stream, its samples in sample memory (FreeAudioMemory).
struct DecodedStream
{
    float* samples = nullptr;
    uint64_t sampleCount = 0;
    int channels = 0;
    int rate = 0;
};
// Every logical stream of the file (one unless it is a chained Ogg file); none after a failure.
FMOD_RESULT DecodeSound(SystemImpl& impl, const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo, std::vector<DecodedStream>& streams);
// Records a channel call in the test journal when it is on.
void Journal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void* CreateResampler(int channels);
void DestroyResampler(void* resampler);
// Consumes up to `inputFrames` of `input` and writes up to `outputFrames` at `ratio` (out/in).
void Resample(void* resampler, const float* input, long inputFrames, float* output, long outputFrames, double ratio, bool endOfInput, long& used, long& produced);
void* OpenCaptureFile(const char* path, int rate, int channels);
void WriteCaptureFile(void* file, const float* samples, unsigned frames);
void CloseCaptureFile(void* file);
}

#define FMOD_FAULT(name)                                       \
    if (FMOD_RESULT injected = FMOD::TakeInjectedResult(name)) \
    return injected
