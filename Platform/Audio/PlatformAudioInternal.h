#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Audio/PlatformAudio.h"

namespace FMOD
{
struct StreamState;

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
    // The one listener, and whether a 3D or pan setting changed since the last 3D pass.
    FMOD_VECTOR listenerPosition{};
    FMOD_VECTOR listenerVelocity{};
    FMOD_VECTOR listenerForward{0.0f, 0.0f, 1.0f};
    FMOD_VECTOR listenerUp{0.0f, 1.0f, 0.0f};
    bool placementChanged = false;
    void* userData = nullptr;
    std::string capturePath;
    void* capture = nullptr;

    DSP* root = nullptr;
    ChannelGroup* master = nullptr;
    std::vector<DSP*> dsps;
    std::vector<ChannelGroup*> groups;
    std::vector<Channel*> channels;
    std::vector<Sound*> sounds;
    // The 3D reverbs; their channel sends follow the channels' Room levels and places.
    std::vector<Reverb*> reverbs;
    void UpdateReverbSends();

    // The output thread mixes whole blocks until the clock reaches the target; with an exact
    // target the last block ends on it.
    std::thread thread;
    std::mutex clockLock;
    std::condition_variable clockChanged;
    std::atomic<uint64_t> clock{0};
    uint64_t target = 0;
    // Set by setOutputFrames: the output is rendered to its clock, so a stream's channel waits for
    // the stream thread instead of mixing silence when the thread is behind, and a non-blocking
    // load is finished when its state is asked.
    std::atomic<bool> exactTarget{false};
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

    // The stream thread ("Palvo Audio Stream") keeps every stream's ring filled; started with the
    // first stream. Streams read their files in pieces of the stream buffer's size.
    unsigned streamBufferBytes = 16384;
    std::thread streamThread;
    std::mutex streamLock;
    std::condition_variable streamWake;
    std::condition_variable streamIdle;
    std::vector<StreamState*> streams;
    StreamState* streamBusy = nullptr;
    uint64_t streamWakes = 0;
    bool streamStop = false;
    size_t streamNext = 0;
    void AddStream(StreamState* stream);
    // Waits while the stream thread works on it.
    void RemoveStream(StreamState* stream);
    void WakeStreams();
    void StopStreams();
    void StreamLoop();

    int OutputChannels() const;
    void StartOutput();
    void StopOutput();
    void MixBlocks();
    void ReportEndedChannels();
    // The 3D pass: every channel's gains and Doppler factor from its settings and the listener,
    // the distance factor from the installed rolloff callback (or the inverse rolloff). Runs on
    // the thread that drives the system, before the output may mix further, only after a change.
    void UpdatePlacement();
    static void Place(Channel& channel, const SystemImpl& impl, float attenuation);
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

// Where a sound's frames come from while it plays: a file or memory through libsndfile, or the
// create info's PCM callbacks. Used by one thread at a time.
struct Decoder
{
    virtual ~Decoder() = default;
    // Up to `count` frames into `out`: the frames read, 0 at the end, kReadFailed, or
    // kReadNotReady when a user source has nothing yet.
    virtual long Read(float* out, long count) = 0;
    virtual bool Seek(uint64_t frame) = 0;
    static constexpr long kReadFailed = -1;
    static constexpr long kReadNotReady = -2;
    int channels = 0;
    int rate = 0;
    uint64_t frames = 0;
    // The frames one read asks for when nothing else decides (a user source's decode buffer).
    long chunkFrames = 4096;
};

// A stream's decoder, the ring of frames it has decoded ahead of the channel, and what the
// channel and the stream thread tell each other. Everything below `lock` is guarded by it.
struct StreamState
{
    ~StreamState();
    Sound* sound = nullptr;
    Decoder* decoder = nullptr;
    std::vector<float> scratch;
    std::mutex lock;
    // Told after every piece of work (a creation waits on it for the first piece).
    std::condition_variable changed;
    float* ring = nullptr;
    unsigned capacity = 0; // frames
    unsigned head = 0;
    unsigned count = 0;
    bool eof = false;
    bool failed = false;
    bool seekPending = false;
    uint64_t seekTarget = 0;
    // Bumped by every seek: frames decoded before it are dropped.
    uint64_t generation = 0;
    Channel* channel = nullptr;
    bool loop = false;
    bool played = false;
    std::chrono::steady_clock::time_point retryAt{};

    // Takes up to `frames` decoded frames; `ended` when none are left and none will come.
    unsigned Take(float* out, unsigned frames, bool& ended);
    void RequestSeek(uint64_t frame);
};

// Opens what a sound plays from. Chained Ogg files and tracker modules are decoded whole into
// `streams` whatever the mode; otherwise a sample is decoded whole into `streams`, a compressed
// sample keeps its encoded bytes in `encoded` (with a decoder's view of them in `info`), and a
// stream keeps its open decoder in `decoder`.
struct OpenedSound
{
    std::vector<DecodedStream> streams;
    unsigned char* encoded = nullptr;
    size_t encodedSize = 0;
    Decoder* decoder = nullptr;
    Decoder* info = nullptr;
};
FMOD_RESULT OpenSound(SystemImpl& impl, Sound& owner, const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo, OpenedSound& opened);
// A decoder over a compressed sample's bytes (each channel has its own); null when they do not open.
Decoder* OpenMemoryDecoder(const unsigned char* bytes, size_t size);
void FreeStreams(std::vector<DecodedStream>& streams);

// The test entries' stream hold: while held the stream thread does no work; a rendered output's
// waits for a stream or a load are counted.
bool StreamsHeld();
void CountRenderWait();
// Records a channel call in the test journal when it is on.
void Journal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Records a release or a close in the test journal when lifetimes are journaled.
void JournalLifetime(const char* format, ...) __attribute__((format(printf, 1, 2)));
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
