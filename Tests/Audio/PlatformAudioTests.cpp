// The sound layer alone: results and texts, the network's mixing, the headless clock, sounds
// from memory and through file callbacks, resampling and the fault entry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "Platform/Audio/PlatformAudio.h"
#include "Tests/Audio/WaveBytes.h"

namespace
{
// A unit that keeps every sample that passes it (unchanged).
std::mutex s_TapLock;
// Interleaved samples from all blocks since SetUp. With stereo output, frame f has its left sample
// at 2f and its right at 2f + 1, and full block b starts at 2048b. Held under s_TapLock, since
// mixing may run on another thread.
std::vector<float> s_Tapped;

// Appends the input and passes it on unchanged, so a tapped group sounds just as it would without
// the tap.
FMOD_RESULT TapRead(FMOD_DSP_STATE*, float* in, float* out, unsigned length, int inChannels, int)
{
    std::lock_guard<std::mutex> hold(s_TapLock);
    s_Tapped.insert(s_Tapped.end(), in, in + length * static_cast<unsigned>(inChannels));
    memcpy(out, in, length * static_cast<unsigned>(inChannels) * sizeof(float));
    return FMOD_OK;
}

// The system is created but not initialised, because some tests need to set the output, the stream
// buffer or a planned failure before init.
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
        // Tests that release the system themselves set m_System to null so that it isn't released
        // twice.
        if (m_System != nullptr)
            m_System->release();
        // A planned failure that no call used up would otherwise hit the next test.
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
        // The output clock is a time since the start, not a step, so the blocks are summed. Mix(1)
        // and then Mix(2) set it to 1024 / 48000 and 3072 / 48000 seconds.
        m_Blocks += blocks;
        m_System->setOutputClock(m_Blocks * 1024 / 48000.0);
        m_System->update();
    }

    // Returns a copy taken under the lock, so a test can go through it while more blocks are
    // mixed.
    std::vector<float> Tapped()
    {
        std::lock_guard<std::mutex> hold(s_TapLock);
        return s_Tapped;
    }

    // The length is passed along because the bytes contain zeros and can't be measured as a
    // string. Callers hand in temporaries, so the sample must have taken what it needs from them
    // by the time this returns.
    FMOD::Sound* SoundFromMemory(const std::vector<unsigned char>& bytes, FMOD_RESULT expected = FMOD_OK)
    {
        FMOD_CREATESOUNDEXINFO info = {};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(bytes.size());
        // Not null at first, so a failed call that leaves it untouched shows up in the caller's
        // null check.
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
    // Codes 0 to 95 have a text each. 96 is the first one past them, as checked above.
    for (int code = 0; code < 96; ++code)
    {
        ASSERT_NE(FMOD_ErrorString(code), nullptr) << code;
        std::string text = FMOD_ErrorString(code);
        EXPECT_NE(text, "Unknown error.") << code;
        // Comparing with each earlier text finds two codes that share one, which a plain null
        // check would miss.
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
    // 8000 and 96000 are the ends of the accepted range and belong to it.
    EXPECT_EQ(m_System->setSoftwareFormat(8000, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, 0), FMOD_OK);
    EXPECT_EQ(m_System->setSoftwareFormat(96000, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, 0), FMOD_OK);
    // The last accepted rate is the one in force.
    int rate = 0;
    m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 96000);
}

TEST_F(PlatformAudio, TheFaultEntryAnswersTheNextCallOfItsOperationOnly)
{
    // Only the first init is answered with the planned error. The second really runs, and the
    // third is refused because the system is running by then.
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
    // 2^32 + 5 needs both halves: the high one reads 1 and the low one 5. A clock cut to 32 bits
    // would give 0 and 5.
    PlatformAudioTesting::SetDSPClock(m_System, (uint64_t(1) << 32) + 5);
    unsigned hi = 0, lo = 0;
    m_System->getDSPClock(&hi, &lo);
    EXPECT_EQ(hi, 1u);
    EXPECT_EQ(lo, 5u);

    // Back to zero, so that ten blocks of 1024 frames read as 10240.
    PlatformAudioTesting::SetDSPClock(m_System, 0);
    Mix(10);
    m_System->getDSPClock(&hi, &lo);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 10240u);
    // A clock between blocks mixes only the whole blocks before it.
    m_System->setOutputClock(10.5 * 1024 / 48000.0);
    // 10.5 blocks are 10752 frames. The last 512 don't make up a block, so the clock stays at
    // 10240.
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

    // 2048 frames of 0.25, -0.5 at 48,000 Hz mono: both stereo sides carry each sample, at equal
    // power.
    std::vector<int16_t> tone;
    // As 16-bit samples, 8192 / 32768 is 0.25 and -16384 / 32768 is -0.5, both exact as floats.
    // 1024 pairs make 2048 frames, two blocks of sound.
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

    // The first play is heard in block 0 and stopped before block 1, where the second play begins
    // in the halved group. The two never sound together, so each block shows one volume.
    FMOD::Channel* loud = nullptr;
    ASSERT_EQ(m_System->playSound(sound, master, false, &loud), FMOD_OK);
    Mix(1);
    FMOD::Channel* quiet = nullptr;
    ASSERT_EQ(m_System->playSound(sound, half, false, &quiet), FMOD_OK);
    loud->stop();
    Mix(2);

    // With 2048 values a block, index 2050 is the left side of frame 1 in block 1, where -0.5 is
    // halved to -0.25.
    std::vector<float> mixed = Tapped();
    ASSERT_EQ(mixed.size(), 3u * 1024 * 2);
    EXPECT_EQ(mixed[0], 0.25f * kCentre);
    EXPECT_EQ(mixed[1], 0.25f * kCentre);
    EXPECT_EQ(mixed[2], -0.5f * kCentre);
    EXPECT_EQ(mixed[3], -0.5f * kCentre);
    // Second block: the halved play of the same samples.
    EXPECT_EQ(mixed[2048], 0.125f * kCentre);
    EXPECT_EQ(mixed[2050], -0.25f * kCentre);
    // Third block: the end of the halved play.
    EXPECT_EQ(mixed[4096 + 2046], -0.25f * kCentre);
    // The second play used up its 2048 frames just at the end of block 2, and its channel ends
    // with that block, not one later.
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
    // The reverb already feeds the root, so this link would close a loop and is refused.
    EXPECT_EQ(reverb->addInput(root, nullptr), 15);
    char name[32] = {};
    reverb->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "SFX Reverb");
    // The first flag stands for the inputs and the second for the outputs, so only what the unit
    // feeds is cut.
    ASSERT_EQ(reverb->disconnectAll(false, true), FMOD_OK);
    int outputs = -1;
    reverb->getNumOutputs(&outputs);
    EXPECT_EQ(outputs, 0);
    EXPECT_EQ(reverb->release(), FMOD_OK);
}

// A removed unit leaves its chain: what fed it feeds what it fed; at a group's head the group's
// own unit is the head again.
TEST_F(PlatformAudio, ARemovedUnitLeavesItsChainJoined)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    FMOD_DSP_DESCRIPTION description = {};
    FMOD::DSP* a = nullptr;
    FMOD::DSP* b = nullptr;
    FMOD::DSP* c = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &a), FMOD_OK);
    ASSERT_EQ(m_System->createDSP(&description, &b), FMOD_OK);
    ASSERT_EQ(m_System->createDSP(&description, &c), FMOD_OK);
    // c feeds b and b feeds a. Taking b out has to leave c feeding a directly.
    ASSERT_EQ(a->addInput(b, nullptr), FMOD_OK);
    ASSERT_EQ(b->addInput(c, nullptr), FMOD_OK);
    ASSERT_EQ(b->remove(), FMOD_OK);
    FMOD::DSP* input = nullptr;
    ASSERT_EQ(a->getInput(0, &input, nullptr), FMOD_OK);
    EXPECT_EQ(input, c);
    // The removed unit keeps no input, which leaves it free to be added to the group below.
    int count = -1;
    b->getNumInputs(&count);
    EXPECT_EQ(count, 0);

    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("G", &group), FMOD_OK);
    // Taken before b is added, as the pointer that the group must come back to.
    FMOD::DSP* head = nullptr;
    group->getDSPHead(&head);
    ASSERT_EQ(group->addDSP(b, nullptr), FMOD_OK);
    ASSERT_EQ(b->remove(), FMOD_OK);
    FMOD::DSP* again = nullptr;
    group->getDSPHead(&again);
    EXPECT_EQ(again, head);
}

float s_PlacedAttenuation = 1.0f;
// Ignores the distance it is given and answers with the current case's value, so a placement and
// its attenuation can be chosen separately.
float PlacedRolloff(FMOD::Channel*, float) { return s_PlacedAttenuation; }

// A 3D channel of a constant 0.5 mono tone: its first mixed frame for each placement.
TEST_F(PlatformAudio, PlacementPansByAzimuthSpreadAndPanLevelAndTheCallbackGivesTheDistance)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    AddTap(master);
    ASSERT_EQ(m_System->set3DRolloffCallback(&PlacedRolloff), FMOD_OK);
    // One second of a constant 0.5. Each case plays it anew and looks at one frame, so a sample's
    // value doesn't depend on where it was read.
    const std::vector<unsigned char> bytes = WaveBytes(std::vector<int16_t>(48000, 16384), 1, 48000);
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(bytes.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_CREATESAMPLE | FMOD_3D, &info, &sound), FMOD_OK);
    const FMOD_VECTOR ahead = {0, 0, 1}, up = {0, 1, 0}, east = {1, 0, 0}, still = {0, 0, 0};
    // The five settings up to attenuation go in, and left and right are the expected samples of
    // the first frame.
    struct Case
    {
        const char* name;
        FMOD_VECTOR position;
        FMOD_VECTOR forward;
        float level, pan, spread, attenuation;
        float left, right;
    };
    // The sine and cosine of 45 degrees: the share of each side for a sound in the middle at equal
    // power.
    const float k = 0.70710678f;
    const Case cases[] = {
        {"2D, centre", {3, 0, 0}, ahead, 0.0f, 0.0f, 0.0f, 0.3f, 0.5f * k, 0.5f * k},
        {"2D, hard right", {3, 0, 0}, ahead, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f},
        {"2D, hard left", {3, 0, 0}, ahead, 0.0f, -1.0f, 0.0f, 1.0f, 0.5f, 0.0f},
        {"3D, ahead", {0, 0, 5}, ahead, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f * k, 0.5f * k},
        {"3D, to the right", {3, 0, 0}, ahead, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f},
        {"3D, to the left", {-3, 0, 0}, ahead, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f},
        {"3D, behind", {0, 0, -4}, ahead, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f * k, 0.5f * k},
        {"3D, facing east: east is ahead", {3, 0, 0}, east, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f * k, 0.5f * k},
        {"3D, facing east: south is right", {0, 0, -3}, east, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f},
        // Halves at 45 and 135 degrees: both at sin 45.
        {"3D, right, spread 180", {3, 0, 0}, ahead, 1.0f, 0.0f, 180.0f, 1.0f, 0.5f * 0.38268343f, 0.5f * 0.92387953f},
        {"3D, attenuated to a half", {0, 0, 5}, ahead, 1.0f, 0.0f, 0.0f, 0.5f, 0.25f * k, 0.25f * k},
        // Half 2D at the centre, half 3D at the right, at three quarters for a distance factor of 0.5.
        {"half 3D", {3, 0, 0}, ahead, 0.5f, 0.0f, 0.0f, 0.5f, 0.75f * 0.5f * 0.5f * k, 0.75f * 0.5f * (0.5f * k + 0.5f)},
    };
    for (const Case& c : cases)
    {
        // At pan level 0 the distance has no effect, which is why the first case expects full
        // volume at an attenuation of 0.3. At level 0.5 it counts by half: 1 + 0.5 * (0.5 - 1) =
        // 0.75.
        s_PlacedAttenuation = c.attenuation;
        ASSERT_EQ(m_System->set3DListenerAttributes(0, &still, &still, &c.forward, &up), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        // Started paused, so that no block is mixed before the position, level, pan and spread are
        // all set.
        ASSERT_EQ(m_System->playSound(sound, master, true, &channel), FMOD_OK);
        ASSERT_EQ(channel->set3DAttributes(&c.position, &still), FMOD_OK);
        ASSERT_EQ(channel->set3DPanLevel(c.level), FMOD_OK);
        ASSERT_EQ(channel->setPan(c.pan), FMOD_OK);
        ASSERT_EQ(channel->set3DSpread(c.spread), FMOD_OK);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        // The tap keeps the earlier cases too, so this case's first frame starts where the samples
        // end now.
        const size_t at = Tapped().size();
        Mix(1);
        const std::vector<float> mixed = Tapped();
        ASSERT_GE(mixed.size(), at + 2) << c.name;
        // The expected values come from rounded sines and cosines, so they are compared with a
        // small tolerance.
        EXPECT_NEAR(mixed[at], c.left, 1e-6f) << c.name;
        EXPECT_NEAR(mixed[at + 1], c.right, 1e-6f) << c.name;
        channel->stop();
    }
    // Out of range is clamped, a NaN refused.
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(sound, master, true, &channel), FMOD_OK);
    // The call succeeds and the level reads back as 1, the top of the range.
    EXPECT_EQ(channel->set3DPanLevel(1.5f), FMOD_OK);
    float level = 0.0f;
    channel->get3DPanLevel(&level);
    EXPECT_EQ(level, 1.0f);
    EXPECT_EQ(channel->setPan(std::nanf("")), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(channel->set3DSpread(std::nanf("")), FMOD_ERR_INVALID_PARAM);
}

// A source moving away at the speed of sound is heard an octave down; at rest nothing moves.
TEST_F(PlatformAudio, DopplerShiftsTheFrequencyByBothVelocities)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    const std::vector<unsigned char> bytes = WaveBytes(std::vector<int16_t>(48000, 1000), 1, 48000);
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(bytes.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_CREATESAMPLE | FMOD_3D, &info, &sound), FMOD_OK);
    // Away is 340 units a second straight ahead. For a listener at rest the heard frequency is 340
    // / (340 + 340), half of the original.
    const FMOD_VECTOR ahead = {0, 0, 10}, away = {0, 0, 340}, still = {0, 0, 0};
    struct Case
    {
        const char* name;
        FMOD_VECTOR source, listener;
        float doppler;
        // Source frames used up in four blocks: 4 * 1024 = 4096 at the sound's own speed and 2048
        // at half of it. When the listener moves along at the same speed, the two shifts cancel
        // out.
        double consumed;
    };
    // What four blocks consume after the first four (the resampler reads ahead at its start).
    for (const Case& c : {Case{"at rest", still, still, 1.0f, 4096}, Case{"moving away", away, still, 1.0f, 2048},
                          Case{"listener chasing it", away, away, 1.0f, 4096}, Case{"no Doppler", away, still, 0.0f, 4096}})
    {
        ASSERT_EQ(m_System->set3DListenerAttributes(0, &still, &c.listener, nullptr, nullptr), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(m_System->playSound(sound, master, true, &channel), FMOD_OK);
        ASSERT_EQ(channel->set3DAttributes(&ahead, &c.source), FMOD_OK);
        ASSERT_EQ(channel->set3DPanLevel(1.0f), FMOD_OK);
        ASSERT_EQ(channel->set3DDopplerLevel(c.doppler), FMOD_OK);
        ASSERT_EQ(channel->setPaused(false), FMOD_OK);
        // These blocks are left out of the measurement. The frames read ahead at the start would
        // be counted as if they had been played.
        Mix(4);
        unsigned before = 0, after = 0;
        channel->getPosition(&before, FMOD_TIMEUNIT_PCM);
        Mix(4);
        channel->getPosition(&after, FMOD_TIMEUNIT_PCM);
        EXPECT_NEAR(after - before, c.consumed, 64) << c.name;
        channel->stop();
    }
}

// A negative frequency plays a decoded sample backwards, from its end when it starts at 0.
TEST_F(PlatformAudio, ANegativeFrequencyPlaysASampleBackwards)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    AddTap(master);
    std::vector<int16_t> ramp;
    // A ramp that starts again every 64 samples. Its values come out as (i % 64) / 128, exact as
    // floats, and its direction shows which way it is played.
    for (int i = 0; i < 2048; ++i)
        ramp.push_back(static_cast<int16_t>((i % 64) * 256));
    FMOD::Sound* sound = SoundFromMemory(WaveBytes(ramp, 1, 48000));
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = nullptr;
    // Paused until the frequency is set, so no block is played forwards first.
    ASSERT_EQ(m_System->playSound(sound, master, true, &channel), FMOD_OK);
    ASSERT_EQ(channel->setFrequency(-48000.0f), FMOD_OK);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    Mix(3);
    const std::vector<float> mixed = Tapped();
    ASSERT_EQ(mixed.size(), 3u * 1024 * 2);
    // Frame f carries sample 2047 - f. The first is sample 2047, and 2047 % 64 = 63 gives 63 /
    // 128.
    for (size_t f = 0; f < 2048; ++f)
        ASSERT_EQ(mixed[2 * f], static_cast<float>((2047 - f) % 64) / 128.0f * kCentre) << f;
    // Frame 2048 is the first past the sample's beginning: the sound ends there and doesn't wrap
    // round.
    EXPECT_EQ(mixed[2 * 2048], 0.0f);
    bool playing = true;
    channel->isPlaying(&playing);
    EXPECT_FALSE(playing);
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
    // At 48,000 Hz a period of the sine is about 109 samples, so some sample lies close enough to
    // a crest for the tolerance below.
    float peak = 0;
    for (size_t i = 0; i < 40000 * 2; ++i)
        peak = std::max(peak, std::fabs(mixed[i]));
    EXPECT_NEAR(peak, 0.5f * kCentre, 0.02f);
    // Past the sound's end the mix is silent.
    float tail = 0;
    for (size_t i = 48100 * 2; i < mixed.size(); ++i)
        tail = std::max(tail, std::fabs(mixed[i]));
    EXPECT_EQ(tail, 0.0f);
}

// Bytes of a file, read through the installed callbacks; the size its open reports (0: its own)
// and every read: its size and whether the stream thread asked.
std::vector<unsigned char> s_File;
// Set by a test that wants the open to report a wrong size. While it is 0, the true size is
// reported.
unsigned s_ReportedSize;
std::mutex s_ReadsLock;
std::vector<std::pair<unsigned, bool>> s_Reads;
// Knows one name only. The handle is a read position of its own on the heap, so two opens don't
// disturb each other, and FileClose must free it.
FMOD_RESULT FileOpen(const char* name, int, unsigned* size, void** handle, void**)
{
    if (strcmp(name, "tone.wav") != 0)
        return FMOD_ERR_FILE_NOTFOUND;
    *size = s_ReportedSize != 0 ? s_ReportedSize : static_cast<unsigned>(s_File.size());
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
    {
        // The stream thread reads while the test thread runs, so the list is locked. The size
        // asked for is noted, not the size delivered.
        std::lock_guard<std::mutex> hold(s_ReadsLock);
        s_Reads.emplace_back(size, PlatformAudioTesting::OnStreamThread());
    }
    size_t& at = *static_cast<size_t*>(handle);
    // A position at or past the end gives 0 bytes. Without that test the unsigned subtraction
    // would wrap to a huge count.
    size_t count = at < s_File.size() ? std::min<size_t>(size, s_File.size() - at) : 0;
    memcpy(buffer, s_File.data() + at, count);
    at += count;
    *read = static_cast<unsigned>(count);
    // A short read still delivers its bytes and reports their number along with the end of the
    // file. With 100 bytes left and 200 asked for, the caller gets 100 and FMOD_ERR_FILE_EOF.
    return count < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}
// Empties the list as it returns it, so a test can call it once to drop earlier reads and again to
// see its own.
std::vector<std::pair<unsigned, bool>> TakeReads()
{
    std::lock_guard<std::mutex> hold(s_ReadsLock);
    std::vector<std::pair<unsigned, bool>> taken;
    taken.swap(s_Reads);
    return taken;
}
// Takes the position unchecked. FileRead copes with one past the end.
FMOD_RESULT FileSeek(void* handle, unsigned position, void*)
{
    *static_cast<size_t*>(handle) = position;
    return FMOD_OK;
}

TEST_F(PlatformAudio, SoundsComeThroughTheFileCallbacksAndBadDataGivesNoSound)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    ASSERT_EQ(m_System->setFileSystem(&FileOpen, &FileClose, &FileRead, &FileSeek, nullptr, nullptr, -1), FMOD_OK);
    // 300 values in two channels are 150 frames, and 4096 / 32768 is 0.125.
    s_File = WaveBytes(std::vector<int16_t>(300, 4096), 2, 22050);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound("tone.wav", FMOD_CREATESAMPLE, nullptr, &sound), FMOD_OK);
    unsigned frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(frames, 150u);
    EXPECT_EQ(sound->samples()[0], 0.125f);
    EXPECT_EQ(m_System->createSound("missing.wav", FMOD_CREATESAMPLE, nullptr, &sound), FMOD_ERR_FILE_NOTFOUND);
    // A failed open also overwrites the pointer to the sound made before it.
    EXPECT_EQ(sound, nullptr);

    std::vector<unsigned char> truncated = WaveBytes(std::vector<int16_t>(300, 4096), 2, 22050);
    // Cuts the file off inside its header, before there are any samples.
    truncated.resize(30);
    std::vector<unsigned char> foreign(500, 0x5A);
    std::vector<unsigned char> huge = WaveBytes(std::vector<int16_t>(4, 1), 2, 22050);
    huge[22] = 200; // channel count beyond what the layer mixes
    // Streams and compressed samples decode later, yet bad data must be refused at creation for
    // them as well, not found out while playing.
    for (FMOD_MODE kind : {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM})
    {
        for (const auto& bytes : {truncated, foreign, huge})
        {
            FMOD_CREATESOUNDEXINFO info = {};
            info.cbsize = sizeof(info);
            info.length = static_cast<unsigned>(bytes.size());
            // Put back to a pointer that isn't null for each try, so that an earlier null can't
            // pass for this one's.
            sound = reinterpret_cast<FMOD::Sound*>(1);
            EXPECT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | kind, &info, &sound), FMOD_ERR_FORMAT) << kind;
            EXPECT_EQ(sound, nullptr) << kind;
        }
    }
}

// 2048 frames alternating 0.25 and -0.5, 48,000 Hz mono.
std::vector<int16_t> AlternatingTone()
{
    std::vector<int16_t> tone;
    for (int i = 0; i < 1024; ++i)
    {
        tone.push_back(8192);
        tone.push_back(-16384);
    }
    return tone;
}

TEST_F(PlatformAudio, ACompressedSampleKeepsItsBytesAndEveryChannelDecodesThemAsItPlays)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    AddTap(master);
    // A named vector, so the bytes stay in place for as long as the sound is used.
    const std::vector<unsigned char> bytes = WaveBytes(AlternatingTone(), 1, 48000);
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(bytes.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE, &info, &sound), FMOD_OK);
    // No decoded samples are held. The encoded size is that of the whole file image, header
    // included.
    EXPECT_EQ(sound->samples(), nullptr);
    EXPECT_EQ(sound->encodedSize(), bytes.size());
    unsigned frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(frames, 2048u);

    // Two plays a block apart: each decodes from its own place.
    FMOD::Channel* first = nullptr;
    FMOD::Channel* second = nullptr;
    ASSERT_EQ(m_System->playSound(sound, master, false, &first), FMOD_OK);
    Mix(1);
    ASSERT_EQ(m_System->playSound(sound, master, false, &second), FMOD_OK);
    Mix(2);
    std::vector<float> mixed = Tapped();
    ASSERT_EQ(mixed.size(), 3u * 1024 * 2);
    EXPECT_EQ(mixed[0], 0.25f * kCentre);
    EXPECT_EQ(mixed[2], -0.5f * kCentre);
    EXPECT_EQ(mixed[2048], 0.5f * kCentre);  // frame 1024 of the first, frame 0 of the second
    // Frame 1025 of the first play and frame 1 of the second are both -0.5, and the sum isn't
    // clipped.
    EXPECT_EQ(mixed[2050], -1.0f * kCentre);
    EXPECT_EQ(mixed[4096], 0.25f * kCentre); // the second alone
    EXPECT_EQ(mixed[4098], -0.5f * kCentre);
    bool playing = true;
    first->isPlaying(&playing);
    EXPECT_FALSE(playing);
    second->isPlaying(&playing);
    EXPECT_FALSE(playing);

    // A position moves that channel's decoder.
    ASSERT_EQ(m_System->playSound(sound, master, false, &first), FMOD_OK);
    // 2047 is the last frame. It comes out as the first of the next block, at index 3 * 2048 =
    // 6144, and the frame after it is silent.
    ASSERT_EQ(first->setPosition(2047, FMOD_TIMEUNIT_PCM), FMOD_OK);
    Mix(1);
    mixed = Tapped();
    EXPECT_EQ(mixed[6144], -0.5f * kCentre);
    EXPECT_EQ(mixed[6146], 0.0f);
    EXPECT_EQ(sound->release(), FMOD_OK);
}

// Mixes one block at a time, each once the stream has a block decoded ahead or has ended.
void MixStreamed(FMOD::System* system, int& blocks, FMOD::Sound* sound, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // An output that runs by the clock doesn't wait for a stream, so mixing too early would
        // leave gaps that depend on the machine's speed. The sounds used are mono, so 1024
        // buffered values are one block. The time limit only keeps a stalled stream from hanging
        // the test.
        bool ended = false;
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (PlatformAudioTesting::StreamBuffered(sound, &ended).size() < 1024 && !ended && std::chrono::steady_clock::now() < guard)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // This is the fixture's own count, passed by reference, so the output clock goes on from
        // where earlier blocks left it.
        ++blocks;
        system->setOutputClock(blocks * 1024 / 48000.0);
        system->update();
    }
}

TEST_F(PlatformAudio, AStreamReadsItsFileInPiecesOfTheStreamBufferOnTheStreamThread)
{
    // Set before init, in bytes as they lie in the file.
    ASSERT_EQ(m_System->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES), FMOD_OK);
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    ASSERT_EQ(m_System->setFileSystem(&FileOpen, &FileClose, &FileRead, &FileSeek, nullptr, nullptr, -1), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    AddTap(master);
    // 2 s of a ramp: sample i is (i % 64) * 256, exactly (i % 64) / 128 as a float.
    std::vector<int16_t> ramp;
    for (int i = 0; i < 96000; ++i)
        ramp.push_back(static_cast<int16_t>((i % 64) * 256));
    s_File = WaveBytes(ramp, 1, 48000);
    // Drops reads noted by earlier tests, so the list below holds only this stream's.
    TakeReads();
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound("tone.wav", FMOD_CREATESTREAM, nullptr, &sound), FMOD_OK);
    EXPECT_EQ(sound->samples(), nullptr);
    unsigned frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(frames, 96000u);

    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(sound, master, false, &channel), FMOD_OK);
    // 80 blocks are 81,920 of the 96,000 frames, so the stream is still playing when it is
    // checked.
    MixStreamed(m_System, m_Blocks, sound, 80);
    std::vector<float> mixed = Tapped();
    ASSERT_EQ(mixed.size(), 80u * 1024 * 2);
    // A frame lost or repeated between two pieces would shift the ramp, and the samples after it
    // would no longer match.
    for (size_t f = 0; f < 80 * 1024; ++f)
    {
        ASSERT_EQ(mixed[2 * f], static_cast<float>(f % 64) / 128.0f * kCentre) << f;
        ASSERT_EQ(mixed[2 * f + 1], mixed[2 * f]) << f;
    }
    // The whole file came in pieces of at most 64,000 bytes, and past the first on the stream thread.
    const std::vector<std::pair<unsigned, bool>> reads = TakeReads();
    // 96,000 samples of 2 bytes are 192,000 bytes, and the header comes on top. In pieces of
    // 64,000 that takes a fourth read.
    ASSERT_GE(reads.size(), 4u);
    size_t onStreamThread = 0;
    for (const auto& read : reads)
    {
        EXPECT_LE(read.first, 64000u);
        onStreamThread += read.second ? 1 : 0;
    }
    EXPECT_GE(onStreamThread, 3u);
    EXPECT_FALSE(PlatformAudioTesting::OnStreamThread());

    // A second play takes the stream over from its start; the first ends.
    FMOD::Channel* again = nullptr;
    ASSERT_EQ(m_System->playSound(sound, master, false, &again), FMOD_OK);
    bool playing = true;
    channel->isPlaying(&playing);
    EXPECT_FALSE(playing);
    // The tap holds the first play as well, so the new play is compared from here on.
    const size_t before = Tapped().size();
    MixStreamed(m_System, m_Blocks, sound, 1);
    mixed = Tapped();
    for (size_t f = 0; f < 1024; ++f)
        ASSERT_EQ(mixed[before + 2 * f], static_cast<float>(f % 64) / 128.0f * kCentre) << f;
    EXPECT_EQ(sound->release(), FMOD_OK);
}

// A rendered output (a fixed frame rate's) mixes exactly to the frame it is given, in blocks of
// at most 1024 frames: 960 frames a step (48,000 / 50) move the clock by 960 every time, and the
// tone comes out whole, each frame once.
TEST_F(PlatformAudio, AnExactTargetEndsTheLastBlockOnItsFrame)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    AddTap(master);
    // Frame i of the ramp is (i % 64) / 128.
    std::vector<int16_t> ramp;
    // 4800 frames are five steps of 960, so the ramp ends together with the last step.
    for (int i = 0; i < 4800; ++i)
        ramp.push_back(static_cast<int16_t>((i % 64) * 256));
    FMOD::Sound* sound = SoundFromMemory(WaveBytes(ramp, 1, 48000));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(m_System->playSound(sound, master, false, nullptr), FMOD_OK);
    for (unsigned step = 1; step <= 5; ++step)
    {
        // The target counts frames from the start, so it grows with each step. A step of 960 fits
        // in one block, which has to be cut short of 1024.
        ASSERT_EQ(m_System->setOutputFrames(step * 960u), FMOD_OK);
        ASSERT_EQ(m_System->update(), FMOD_OK);
        // hi starts at 1, so reading 0 shows that the call wrote it.
        unsigned hi = 1, lo = 0;
        m_System->getDSPClock(&hi, &lo);
        EXPECT_EQ(hi, 0u);
        EXPECT_EQ(lo, step * 960u) << step;
        EXPECT_EQ(Tapped().size(), step * 960u * 2) << step;
    }
    const std::vector<float> mixed = Tapped();
    for (size_t f = 0; f < 4800; ++f)
        ASSERT_EQ(mixed[2 * f], static_cast<float>(f % 64) / 128.0f * kCentre) << f;
}

// When the stream thread falls behind (held here, as on a machine too slow for it), a rendered
// output waits for it instead of mixing silence: the ramp comes out without a gap.
TEST_F(PlatformAudio, ARenderedOutputWaitsForAStreamThatIsBehind)
{
    ASSERT_EQ(m_System->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES), FMOD_OK);
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    ASSERT_EQ(m_System->setFileSystem(&FileOpen, &FileClose, &FileRead, &FileSeek, nullptr, nullptr, -1), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    AddTap(master);
    std::vector<int16_t> ramp;
    for (int i = 0; i < 96000; ++i)
        ramp.push_back(static_cast<int16_t>((i % 64) * 256));
    s_File = WaveBytes(ramp, 1, 48000);
    TakeReads();
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound("tone.wav", FMOD_CREATESTREAM, nullptr, &sound), FMOD_OK);
    ASSERT_EQ(m_System->playSound(sound, master, false, nullptr), FMOD_OK);
    // Held before anything is mixed, so the mixer has no more than what is buffered by now and
    // must run dry within the 80 blocks.
    PlatformAudioTesting::HoldStreams(true);
    // Read before the thread starts. Taken inside it, the count could already include the wait it
    // is meant to notice.
    const int waitsBefore = PlatformAudioTesting::RenderWaits();
    // Lets the stream thread go once the mixer waits for it (the limit only guards a hang).
    std::thread release([waitsBefore] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (PlatformAudioTesting::RenderWaits() == waitsBefore && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        PlatformAudioTesting::HoldStreams(false);
    });
    ASSERT_EQ(m_System->setOutputFrames(80u * 1024), FMOD_OK);
    // This call mixes all 80 blocks and doesn't return while the mixer waits for the stream, so
    // the hold has to be lifted by another thread.
    ASSERT_EQ(m_System->update(), FMOD_OK);
    release.join();
    EXPECT_GT(PlatformAudioTesting::RenderWaits(), waitsBefore);
    const std::vector<float> mixed = Tapped();
    ASSERT_EQ(mixed.size(), 80u * 1024 * 2);
    for (size_t f = 0; f < 80 * 1024; ++f)
        ASSERT_EQ(mixed[2 * f], static_cast<float>(f % 64) / 128.0f * kCentre) << f;
    EXPECT_EQ(sound->release(), FMOD_OK);
}

// A non-blocking load seen by a rendered output is finished when its state is first asked,
// however long the loader takes (held here until the question waits).
TEST_F(PlatformAudio, ARenderedOutputSeesANonBlockingLoadFinishedAtItsFirstQuestion)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    // A target of 0 frames makes the output a rendered one without mixing anything.
    ASSERT_EQ(m_System->setOutputFrames(0), FMOD_OK);
    const std::vector<unsigned char> bytes = WaveBytes(std::vector<int16_t>(480, 8192), 1, 48000);
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(bytes.size());
    // Held before the sound is created, so the load can't be finished by the time it is asked
    // about.
    PlatformAudioTesting::HoldLoads(true);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY | FMOD_CREATESAMPLE | FMOD_NONBLOCKING, &info, &sound),
              FMOD_OK);
    const int waitsBefore = PlatformAudioTesting::RenderWaits();
    std::thread release([waitsBefore] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (PlatformAudioTesting::RenderWaits() == waitsBefore && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        PlatformAudioTesting::HoldLoads(false);
    });
    // Starts as loading, so the ready state below must come from the call, which returns only
    // after the other thread has let the loader go.
    FMOD_OPENSTATE state = FMOD_OPENSTATE_LOADING;
    EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), FMOD_OK);
    release.join();
    EXPECT_EQ(state, FMOD_OPENSTATE_READY);
    EXPECT_EQ(sound->release(), FMOD_OK);
}

// A user sound of PCM floats: sample i is i / 1024; where its reads and seeks ran.
struct UserSource
{
    // Guards the fields below, which the callbacks write on the stream thread while the test reads
    // them.
    std::mutex lock;
    uint64_t position = 0;
    std::vector<unsigned> reads;
    bool readOffStreamThread = false;
    std::vector<std::string> seeks;
};
// The callbacks reach the source through this pointer. It must be set before the sound is created
// and stay valid until the sound is released.
UserSource* s_User;

// The length is in bytes, so length / 4 floats are written. It goes on from the last position and
// has no end of its own: how much is read is up to the layer.
FMOD_RESULT UserRead(FMOD::Sound*, void* data, unsigned length)
{
    std::lock_guard<std::mutex> hold(s_User->lock);
    s_User->reads.push_back(length);
    // Once true it stays true, so a single read on another thread is enough to be noticed.
    s_User->readOffStreamThread = s_User->readOffStreamThread || !PlatformAudioTesting::OnStreamThread();
    float* out = static_cast<float*>(data);
    for (unsigned i = 0; i < length / 4; ++i)
        out[i] = static_cast<float>(s_User->position++) / 1024.0f;
    return FMOD_OK;
}

FMOD_RESULT UserSetPosition(FMOD::Sound*, int subSound, unsigned position, FMOD_TIMEUNIT unit)
{
    std::lock_guard<std::mutex> hold(s_User->lock);
    s_User->seeks.push_back(std::to_string(subSound) + " " + std::to_string(position) + " " + std::to_string(unit) +
                            (PlatformAudioTesting::OnStreamThread() ? " stream thread" : " other thread"));
    // The position is taken as a sample index, which holds for a mono sound moved in PCM units.
    s_User->position = position;
    return FMOD_OK;
}

TEST_F(PlatformAudio, AUserStreamIsReadAndMovedOnTheStreamThreadAUserSampleAtCreation)
{
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    UserSource user;
    s_User = &user;
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    // 20,000 floats are more than the 16,384 the ring takes, so it fills up before the sound ends.
    info.length = 20000 * 4;
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    info.pcmreadcallback = &UserRead;
    info.pcmsetposcallback = &UserSetPosition;
    FMOD::Sound* stream = nullptr;
    ASSERT_EQ(m_System->createSound(nullptr, FMOD_OPENUSER | FMOD_CREATESTREAM, &info, &stream), FMOD_OK);
    bool ended = false;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<float> buffered;
    // The ring takes four reads of 4,096 floats (16,384 bytes) each.
    while ((buffered = PlatformAudioTesting::StreamBuffered(stream, &ended)).size() < 4 * 4096 && std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(buffered.size(), 4u * 4096);
    EXPECT_EQ(buffered[0], 0.0f);
    EXPECT_EQ(buffered[16383], 16383 / 1024.0f);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_System->playSound(stream, nullptr, false, &channel), FMOD_OK);
    ASSERT_EQ(channel->setPosition(12000, FMOD_TIMEUNIT_PCM), FMOD_OK);
    // The move is carried out later on the stream thread, so the test waits until the first
    // buffered value is the new one. The empty check comes first because the buffer may hold
    // nothing in between.
    while (((buffered = PlatformAudioTesting::StreamBuffered(stream, &ended)).empty() || buffered[0] != 12000 / 1024.0f) &&
           std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(buffered.empty());
    EXPECT_EQ(buffered[0], 12000 / 1024.0f);
    {
        std::lock_guard<std::mutex> hold(user.lock);
        // Subsound 0, position 12000 and unit 2, the value of FMOD_TIMEUNIT_PCM. A single entry
        // also shows that starting the play caused no seek of its own.
        EXPECT_EQ(user.seeks, std::vector<std::string>{"0 12000 2 stream thread"});
        ASSERT_GE(user.reads.size(), 4u);
        // Only the first four reads have a known size and order. Later ones depend on when the
        // move arrives.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(user.reads[i], 16384u) << i;
        EXPECT_FALSE(user.readOffStreamThread);
    }
    EXPECT_EQ(stream->release(), FMOD_OK);

    // A sample reads all its frames while it is created, on the creating thread.
    UserSource sampleUser;
    // Switched only after the stream is released, since its thread would otherwise write into the
    // new source.
    s_User = &sampleUser;
    info.length = 5000 * 4;
    FMOD::Sound* sample = nullptr;
    ASSERT_EQ(m_System->createSound(nullptr, FMOD_OPENUSER | FMOD_CREATESAMPLE, &info, &sample), FMOD_OK);
    unsigned frames = 0;
    sample->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(frames, 5000u);
    ASSERT_NE(sample->samples(), nullptr);
    EXPECT_EQ(sample->samples()[4999], 4999 / 1024.0f);
    EXPECT_TRUE(sampleUser.readOffStreamThread);
    // 5000 floats are 20,000 bytes: one full read of 16,384 and 3,616 for the rest.
    EXPECT_EQ(sampleUser.reads, (std::vector<unsigned>{16384, 3616}));
    EXPECT_EQ(sample->release(), FMOD_OK);
    // Both sources are locals of this test, so the pointer must not outlive it.
    s_User = nullptr;
}

// The largest block the layer asked its memory callbacks for.
std::atomic<size_t> s_LargestBlock;
// Notes the size asked for and takes the block from malloc, which fits the realloc and free used
// by the other two callbacks.
void* CountingAlloc(unsigned size, unsigned)
{
    s_LargestBlock = std::max<size_t>(s_LargestBlock, size);
    return malloc(size);
}
void* CountingRealloc(void* block, unsigned size, unsigned)
{
    // The new size of the whole block counts, not the growth, so a buffer enlarged in small steps
    // is noticed too.
    s_LargestBlock = std::max<size_t>(s_LargestBlock, size);
    return realloc(block, size);
}
void CountingFree(void* block, unsigned) { free(block); }

// A download in progress reports an estimate of its size; a WAV streamed as it arrives claims
// the largest data chunk. Neither is allocated: what is read is.
TEST_F(PlatformAudio, ASoundOpenedThroughAHugeSizeEstimateNeverAllocatesIt)
{
    ASSERT_EQ(FMOD::Memory_Initialize(nullptr, 0, &CountingAlloc, &CountingRealloc, &CountingFree, FMOD_MEMORY_ALL), FMOD_OK);
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    ASSERT_EQ(m_System->setFileSystem(&FileOpen, &FileClose, &FileRead, &FileSeek, nullptr, nullptr, -1), FMOD_OK);
    s_File = WaveBytes(std::vector<int16_t>(4800, 4096), 1, 48000);
    // Bytes 40 to 43 hold the length of the data chunk, low byte first.
    for (int i = 0; i < 4; ++i)
        s_File[40 + i] = 0xFF; // data chunk of 4 GiB
    // The open now claims the same size, so the only sign of the real end is the short read from
    // FileRead.
    s_ReportedSize = 0xFFFFFFFFu;
    for (FMOD_MODE kind : {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM})
    {
        // Reset for each kind, so that a large block from one doesn't count against the next.
        s_LargestBlock = 0;
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(m_System->createSound("tone.wav", kind, nullptr, &sound), FMOD_OK) << kind;
        if (kind == FMOD_CREATESAMPLE)
        {
            unsigned frames = 0;
            sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
            // The length follows from the 9,600 bytes really read, at 2 bytes a frame, not from
            // either claim.
            EXPECT_EQ(frames, 4800u);
        }
        // 8 MiB leaves plenty of room for working buffers and is still far below the 4 GiB
        // claimed.
        EXPECT_LE(s_LargestBlock.load(), size_t(8) << 20) << kind;
        EXPECT_EQ(sound->release(), FMOD_OK);
    }
    // Otherwise FileOpen would go on reporting the false size to later tests.
    s_ReportedSize = 0;
    // Released while the callbacks are still installed, so blocks taken through them go back
    // through CountingFree.
    m_System->release();
    m_System = nullptr;
    ASSERT_EQ(FMOD::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, FMOD_MEMORY_ALL), FMOD_OK);
}
}

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
int s_DeviceCallbacks;
// Other kinds of system callback may arrive here as well, so only changes of the device list are
// counted.
FMOD_RESULT CountDeviceChange(FMOD::System*, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    if (type == FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        ++s_DeviceCallbacks;
    return FMOD_OK;
}

// SDL's dummy driver pulls blocks on its own thread at the output's pace.
TEST_F(PlatformAudio, TheWindowedOutputPlaysThroughSDLAndReportsDeviceEvents)
{
    // Must be set before init opens the audio device, since SDL chooses its driver when its audio
    // part starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The event queue has to be running for the device event pushed further down.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_EQ(m_System->setOutput(FMOD_OUTPUTTYPE_WINDOWED), FMOD_OK);
    ASSERT_EQ(m_System->setCallback(&CountDeviceChange), FMOD_OK);
    ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    m_System->getMasterChannelGroup(&master);
    AddTap(master);
    std::vector<int16_t> tone;
    // The first sample is 0.25 and not 0, so the first value in the tap that isn't zero marks the
    // tone's beginning.
    for (int i = 0; i < 4096; ++i)
        tone.push_back(i % 2 == 0 ? 8192 : -8192);
    FMOD::Sound* sound = SoundFromMemory(WaveBytes(tone, 1, 48000));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(m_System->playSound(sound, master, false, nullptr), FMOD_OK);

    // Wait for the tone, however many silent blocks a loaded machine mixes first.
    auto toneStart = [](const std::vector<float>& mixed) {
        // Steps over whole frames, so the result is the index of a left sample. If there is only
        // silence, it reaches the size of the list.
        size_t start = 0;
        while (start < mixed.size() && mixed[start] == 0.0f)
            start += 2;
        return start;
    };
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<float> mixed = Tapped();
    // Goes on until at least two whole frames from the tone's start have been mixed. The list is
    // copied afresh each time because SDL's thread keeps adding to it.
    while (toneStart(mixed) + 4 >= mixed.size() && std::chrono::steady_clock::now() < guard)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        mixed = Tapped();
    }
    // The tone started in the block after the one that was mixing when it was played, or in it.
    const size_t start = toneStart(mixed);
    ASSERT_LT(start + 4, mixed.size());
    // A block has 1024 frames of two values, so a sound that starts with a block starts at a
    // multiple of 2048.
    EXPECT_EQ(start % 2048, 0u);
    EXPECT_EQ(mixed[start], 0.25f * kCentre);
    EXPECT_EQ(mixed[start + 1], 0.25f * kCentre);
    EXPECT_EQ(mixed[start + 2], -0.25f * kCentre);

    // Counts from here on, so a device change reported while the output opened doesn't matter.
    s_DeviceCallbacks = 0;
    SDL_Event event = {};
    event.type = SDL_AUDIODEVICEADDED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    // The callback comes from update, on the calling thread. The second update finds the event
    // already taken and leaves the count at 1.
    EXPECT_EQ(m_System->update(), FMOD_OK);
    EXPECT_EQ(s_DeviceCallbacks, 1);
    EXPECT_EQ(m_System->update(), FMOD_OK);
    EXPECT_EQ(s_DeviceCallbacks, 1);
    // The output is closed before SDL's events are shut down, and the null keeps TearDown from
    // releasing it again.
    m_System->release();
    m_System = nullptr;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
}
