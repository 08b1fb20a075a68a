// The sound layer alone: results and texts, the network's mixing, the headless clock, sounds
// from memory and through file callbacks, resampling and the fault entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Audio/PlatformAudio.h"
#include "Tests/Audio/WaveBytes.h"

namespace
{
// A unit that keeps every sample that passes it (unchanged).
std::mutex s_TapLock;
std::vector<float> s_Tapped;

FMOD_RESULT TapRead(FMOD_DSP_STATE*, float* in, float* out, unsigned length, int inChannels, int)
{
    std::lock_guard<std::mutex> hold(s_TapLock);
    s_Tapped.insert(s_Tapped.end(), in, in + length * static_cast<unsigned>(inChannels));
    memcpy(out, in, length * static_cast<unsigned>(inChannels) * sizeof(float));
    return FMOD_OK;
}

class PlatformAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlatformAudioTesting::ClearFailures();
        PlatformAudioTesting::SetDriverCount(1);
        ASSERT_EQ(FMOD::System_Create(&m_System), FMOD_OK);
        {
            std::lock_guard<std::mutex> hold(s_TapLock);
            s_Tapped.clear();
        }
    }
    void TearDown() override
    {
        if (m_System != nullptr)
            m_System->release();
        PlatformAudioTesting::ClearFailures();
    }

    FMOD::DSP* AddTap(FMOD::ChannelGroup* group)
    {
        FMOD_DSP_DESCRIPTION description = {};
        strcpy(description.name, "Tap");
        description.read = &TapRead;
        FMOD::DSP* tap = nullptr;
        EXPECT_EQ(m_System->createDSP(&description, &tap), FMOD_OK);
        EXPECT_EQ(group->addDSP(tap, nullptr), FMOD_OK);
        return tap;
    }

    // Mixes `blocks` more blocks of 1024 frames at 48,000 Hz and waits for them.
    void Mix(int blocks)
    {
        m_Blocks += blocks;
        m_System->setOutputClock(m_Blocks * 1024 / 48000.0);
        m_System->update();
    }

    std::vector<float> Tapped()
    {
        std::lock_guard<std::mutex> hold(s_TapLock);
        return s_Tapped;
    }

    FMOD::Sound* SoundFromMemory(const std::vector<unsigned char>& bytes, FMOD_RESULT expected = FMOD_OK)
    {
        FMOD_CREATESOUNDEXINFO info = {};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(bytes.size());
        FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(1);
        EXPECT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_CREATESAMPLE, &info, &sound), expected);
        return sound;
    }

    FMOD::System* m_System = nullptr;
    int m_Blocks = 0;
};

TEST(PlatformAudioTexts, CodesZeroAndAboveTheTableAndEveryCodeHasItsOwnText)
{
    EXPECT_STREQ(FMOD_ErrorString(0), "No errors.");
    EXPECT_STREQ(FMOD_ErrorString(96), "Unknown error.");
    EXPECT_STREQ(FMOD_ErrorString(static_cast<FMOD_RESULT>(0xFFFFFFFFu)), "Unknown error.");
    std::vector<std::string> seen;
    for (int code = 0; code < 96; ++code)
    {
        ASSERT_NE(FMOD_ErrorString(code), nullptr) << code;
        std::string text = FMOD_ErrorString(code);
        EXPECT_NE(text, "Unknown error.") << code;
        for (const std::string& other : seen)
            EXPECT_NE(text, other) << code;
        seen.push_back(text);
    }
}

TEST_F(PlatformAudio, SettingsOutsideWhatTheOutputRunsAreRefused)
{
    EXPECT_EQ(m_System->setSoftwareFormat(5000, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, 0), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(m_System->setSoftwareFormat(96001, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, 0), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(m_System->setSpeakerMode(FMOD_SPEAKERMODE_SRS5_1_MATRIX), FMOD_ERR_OUTPUT_INIT);
    for (FMOD_SPEAKERMODE mode : {FMOD_SPEAKERMODE_MONO, FMOD_SPEAKERMODE_STEREO, FMOD_SPEAKERMODE_QUAD, FMOD_SPEAKERMODE_5POINT1, FMOD_SPEAKERMODE_7POINT1})
        EXPECT_EQ(m_System->setSpeakerMode(mode), FMOD_OK) << mode;
    EXPECT_EQ(m_System->setSoftwareFormat(8000, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, 0), FMOD_OK);
    EXPECT_EQ(m_System->setSoftwareFormat(96000, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, 0), FMOD_OK);
    int rate = 0;
    m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 96000);
}

TEST_F(PlatformAudio, TheFaultEntryAnswersTheNextCallOfItsOperationOnly)
{
    PlatformAudioTesting::FailNextCall("System::init", FMOD_ERR_OUTPUT_INIT);
    EXPECT_EQ(m_System->init(32, 0, nullptr), FMOD_ERR_OUTPUT_INIT);
    EXPECT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    EXPECT_EQ(m_System->init(32, 0, nullptr), FMOD_ERR_INITIALIZED);

    PlatformAudioTesting::SetDriverCount(0);
    int drivers = -1;
    EXPECT_EQ(m_System->getNumDrivers(&drivers), FMOD_OK);
    EXPECT_EQ(drivers, 0);
}

TEST_F(PlatformAudio, TheClockReadsAsTwoHalvesAndCountsMixedFrames)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    PlatformAudioTesting::SetDSPClock(m_System, (uint64_t(1) << 32) + 5);
    unsigned hi = 0, lo = 0;
    m_System->getDSPClock(&hi, &lo);
    EXPECT_EQ(hi, 1u);
    EXPECT_EQ(lo, 5u);

    PlatformAudioTesting::SetDSPClock(m_System, 0);
    Mix(10);
    m_System->getDSPClock(&hi, &lo);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 10240u);
    // A clock between blocks mixes only the whole blocks before it.
    m_System->setOutputClock(10.5 * 1024 / 48000.0);
    m_System->update();
    m_System->getDSPClock(&hi, &lo);
    EXPECT_EQ(lo, 10240u);
}

TEST_F(PlatformAudio, AToneAtTheOutputRatePassesUnchangedAndGroupVolumesScaleIt)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    AddTap(master);
    FMOD::ChannelGroup* half = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("Half", &half), FMOD_OK);
    ASSERT_EQ(half->setVolume(0.5f), FMOD_OK);

    // 2048 frames of 0.25, -0.5 at 48,000 Hz mono: both stereo sides carry each sample.
    std::vector<int16_t> tone;
    for (int i = 0; i < 1024; ++i)
    {
        tone.push_back(8192);
        tone.push_back(-16384);
    }
    FMOD::Sound* sound = SoundFromMemory(WaveBytes(tone, 1, 48000));
    ASSERT_NE(sound, nullptr);
    unsigned frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(frames, 2048u);

    FMOD::Channel* loud = nullptr;
    ASSERT_EQ(m_System->playSound(sound, master, false, &loud), FMOD_OK);
    Mix(1);
    FMOD::Channel* quiet = nullptr;
    ASSERT_EQ(m_System->playSound(sound, half, false, &quiet), FMOD_OK);
    loud->stop();
    Mix(2);

    std::vector<float> mixed = Tapped();
    ASSERT_EQ(mixed.size(), 3u * 1024 * 2);
    EXPECT_EQ(mixed[0], 0.25f);
    EXPECT_EQ(mixed[1], 0.25f);
    EXPECT_EQ(mixed[2], -0.5f);
    EXPECT_EQ(mixed[3], -0.5f);
    // Second block: the halved play of the same samples.
    EXPECT_EQ(mixed[2048], 0.125f);
    EXPECT_EQ(mixed[2050], -0.25f);
    // Third block: the end of the halved play.
    EXPECT_EQ(mixed[4096 + 2046], -0.25f);
    bool playing = true;
    quiet->isPlaying(&playing);
    EXPECT_FALSE(playing);
}

TEST_F(PlatformAudio, UnitsConnectWithoutLoopsAndDisconnectFromTheirOutputs)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    FMOD_DSP_DESCRIPTION description = {};
    strcpy(description.name, "SFX Reverb");
    FMOD::DSP* reverb = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &reverb), FMOD_OK);
    FMOD::DSP* root = nullptr;
    m_System->getDSPHead(&root);
    ASSERT_EQ(root->addInput(reverb, nullptr), FMOD_OK);
    EXPECT_EQ(reverb->addInput(root, nullptr), 15);
    char name[32] = {};
    reverb->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "SFX Reverb");
    ASSERT_EQ(reverb->disconnectAll(false, true), FMOD_OK);
    int outputs = -1;
    reverb->getNumOutputs(&outputs);
    EXPECT_EQ(outputs, 0);
    EXPECT_EQ(reverb->release(), FMOD_OK);
}

TEST_F(PlatformAudio, ResampledChannelsFillEveryBlock)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    AddTap(master);
    // One second of a 441 Hz sine at 44,100 Hz, amplitude 0.5: 48,000 frames come out.
    std::vector<int16_t> sine;
    for (int i = 0; i < 44100; ++i)
        sine.push_back(static_cast<int16_t>(std::lround(16384 * std::sin(2 * M_PI * 441 * i / 44100.0))));
    FMOD::Sound* sound = SoundFromMemory(WaveBytes(sine, 1, 44100));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(m_System->playSound(sound, master, false, nullptr), FMOD_OK);
    Mix(40);
    std::vector<float> mixed = Tapped();
    float peak = 0;
    for (size_t i = 0; i < 40000 * 2; ++i)
        peak = std::max(peak, std::fabs(mixed[i]));
    EXPECT_NEAR(peak, 0.5f, 0.02f);
    // Past the sound's end the mix is silent.
    float tail = 0;
    for (size_t i = 48100 * 2; i < mixed.size(); ++i)
        tail = std::max(tail, std::fabs(mixed[i]));
    EXPECT_EQ(tail, 0.0f);
}

// Bytes of a file, read through the installed callbacks.
std::vector<unsigned char> s_File;
FMOD_RESULT FileOpen(const char* name, int, unsigned* size, void** handle, void**)
{
    if (strcmp(name, "tone.wav") != 0)
        return FMOD_ERR_FILE_NOTFOUND;
    *size = static_cast<unsigned>(s_File.size());
    *handle = new size_t(0);
    return FMOD_OK;
}
FMOD_RESULT FileClose(void* handle, void*)
{
    delete static_cast<size_t*>(handle);
    return FMOD_OK;
}
FMOD_RESULT FileRead(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    size_t& at = *static_cast<size_t*>(handle);
    size_t count = std::min<size_t>(size, s_File.size() - at);
    memcpy(buffer, s_File.data() + at, count);
    at += count;
    *read = static_cast<unsigned>(count);
    return count < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}
FMOD_RESULT FileSeek(void* handle, unsigned position, void*)
{
    *static_cast<size_t*>(handle) = position;
    return FMOD_OK;
}

TEST_F(PlatformAudio, SoundsComeThroughTheFileCallbacksAndBadDataGivesNoSound)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    ASSERT_EQ(m_System->setFileSystem(&FileOpen, &FileClose, &FileRead, &FileSeek, nullptr, nullptr, -1), FMOD_OK);
    s_File = WaveBytes(std::vector<int16_t>(300, 4096), 2, 22050);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound("tone.wav", FMOD_CREATESAMPLE, nullptr, &sound), FMOD_OK);
    unsigned frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(frames, 150u);
    EXPECT_EQ(sound->samples()[0], 0.125f);
    EXPECT_EQ(m_System->createSound("missing.wav", FMOD_CREATESAMPLE, nullptr, &sound), FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(sound, nullptr);

    std::vector<unsigned char> truncated = WaveBytes(std::vector<int16_t>(300, 4096), 2, 22050);
    truncated.resize(30);
    std::vector<unsigned char> foreign(500, 0x5A);
    std::vector<unsigned char> huge = WaveBytes(std::vector<int16_t>(4, 1), 2, 22050);
    huge[22] = 200; // channel count beyond what the layer mixes
    for (const auto& bytes : {truncated, foreign, huge})
        EXPECT_EQ(SoundFromMemory(bytes, FMOD_ERR_FORMAT), nullptr);
}
}

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
int s_DeviceCallbacks;
FMOD_RESULT CountDeviceChange(FMOD::System*, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    if (type == FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        ++s_DeviceCallbacks;
    return FMOD_OK;
}

// SDL's dummy driver pulls blocks on its own thread at the output's pace.
TEST_F(PlatformAudio, TheWindowedOutputPlaysThroughSDLAndReportsDeviceEvents)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_EQ(m_System->setOutput(FMOD_OUTPUTTYPE_WINDOWED), FMOD_OK);
    ASSERT_EQ(m_System->setCallback(&CountDeviceChange), FMOD_OK);
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    AddTap(master);
    std::vector<int16_t> tone;
    for (int i = 0; i < 4096; ++i)
        tone.push_back(i % 2 == 0 ? 8192 : -8192);
    FMOD::Sound* sound = SoundFromMemory(WaveBytes(tone, 1, 48000));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(m_System->playSound(sound, master, false, nullptr), FMOD_OK);

    // Wait for the tone, however many silent blocks a loaded machine mixes first.
    auto toneStart = [](const std::vector<float>& mixed) {
        size_t start = 0;
        while (start < mixed.size() && mixed[start] == 0.0f)
            start += 2;
        return start;
    };
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<float> mixed = Tapped();
    while (toneStart(mixed) + 4 >= mixed.size() && std::chrono::steady_clock::now() < guard)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        mixed = Tapped();
    }
    // The tone started in the block after the one that was mixing when it was played, or in it.
    const size_t start = toneStart(mixed);
    ASSERT_LT(start + 4, mixed.size());
    EXPECT_EQ(start % 2048, 0u);
    EXPECT_EQ(mixed[start], 0.25f);
    EXPECT_EQ(mixed[start + 1], 0.25f);
    EXPECT_EQ(mixed[start + 2], -0.25f);

    s_DeviceCallbacks = 0;
    SDL_Event event = {};
    event.type = SDL_AUDIODEVICEADDED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_EQ(m_System->update(), FMOD_OK);
    EXPECT_EQ(s_DeviceCallbacks, 1);
    EXPECT_EQ(m_System->update(), FMOD_OK);
    EXPECT_EQ(s_DeviceCallbacks, 1);
    m_System->release();
    m_System = nullptr;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
}
