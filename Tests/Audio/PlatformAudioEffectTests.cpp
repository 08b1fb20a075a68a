// The sound layer's built-in units, units played as a channel's source and 3D reverbs: the types
// it makes, the low-pass's response, a played unit's silent input at the output's format, muted
// and group volumes, and the reverb sends' weights by distance and Room level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/Audio/PlatformAudio.h"

namespace
{
// Gives each test an initialised headless system with 32 channels, so blocks are mixed only as the
// test moves the output on.
class PlatformAudioEffects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Planned failures and the driver count belong to no single system, so they are put back
        // before one is created.
        PlatformAudioTesting::ClearFailures();
        PlatformAudioTesting::SetDriverCount(1);
        ASSERT_EQ(FMOD::System_Create(&m_System), FMOD_OK);
        ASSERT_EQ(m_System->setOutput(FMOD_OUTPUTTYPE_HEADLESS), FMOD_OK);
        ASSERT_EQ(m_System->init(32, 0, nullptr), FMOD_OK);
    }
    void TearDown() override
    {
        // This runs even when an ASSERT in SetUp stopped early, and then there may be no system to
        // release.
        if (m_System != nullptr)
            m_System->release();
    }

    static FMOD_RESULT Read(FMOD::DSP* dsp, std::vector<float>& in, std::vector<float>& out, unsigned frames, int channels)
    {
        return dsp->m_Description.read(&dsp->m_State, in.data(), out.data(), frames, channels, channels);
    }

    FMOD::System* m_System = nullptr;
};

// What a played unit was handed.
std::vector<float> s_Heard;
int s_HeardChannels;
// Stores its input, then answers 0.25 on every sample, so the output can't be mistaken for the
// silence it was given.
FMOD_RESULT Generate(FMOD_DSP_STATE*, float* in, float* out, unsigned length, int inChannels, int)
{
    // Replaces what was there, so after several blocks only the last one is kept.
    s_Heard.assign(in, in + length * static_cast<unsigned>(inChannels));
    s_HeardChannels = inChannels;
    for (unsigned i = 0; i < length * static_cast<unsigned>(inChannels); ++i)
        out[i] = 0.25f;
    return FMOD_OK;
}

// A tone of `hertz` at 48,000 Hz through the low-pass: the last block's peak.
float LowPassPeak(FMOD::DSP* dsp, double hertz)
{
    std::vector<float> in(1024), out(1024);
    float peak = 0.0f;
    // The filter keeps its state from call to call. Seven blocks let the start of the tone, and
    // what is left of an earlier tone, die away before the eighth is measured.
    for (int block = 0; block < 8; ++block)
    {
        // Counting samples across blocks keeps the sine's phase unbroken. Restarting it at each
        // block would add clicks with their own frequencies.
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<float>(std::sin(2.0 * M_PI * hertz * static_cast<double>(block * 1024 + static_cast<int>(i)) / 48000.0));
        dsp->m_Description.read(&dsp->m_State, in.data(), out.data(), 1024, 1, 1);
        // At 50 Hz, the lowest tone used, a period is 960 samples, so a block of 1024 is sure to
        // hold a crest.
        if (block == 7)
            for (float v : out)
                peak = std::max(peak, std::fabs(v));
    }
    return peak;
}
}

TEST_F(PlatformAudioEffects, TheLayerMakesItsMixerLowPassAndReverbUnitsAndNoOtherType)
{
    for (FMOD_DSP_TYPE type : {FMOD_DSP_TYPE_MIXER, FMOD_DSP_TYPE_LOWPASS, FMOD_DSP_TYPE_SFXREVERB})
    {
        FMOD::DSP* dsp = nullptr;
        ASSERT_EQ(m_System->createDSPByType(type, &dsp), FMOD_OK) << type;
        ASSERT_NE(dsp, nullptr);
        EXPECT_EQ(dsp->release(), FMOD_OK);
    }
    // Starts as a pointer that isn't null, so the check below shows that a refused call writes
    // null.
    FMOD::DSP* none = reinterpret_cast<FMOD::DSP*>(1);
    EXPECT_EQ(m_System->createDSPByType(static_cast<FMOD_DSP_TYPE>(2), &none), FMOD_ERR_UNSUPPORTED);
    EXPECT_EQ(none, nullptr);
}

TEST_F(PlatformAudioEffects, TheLowPassPassesBelowItsCutoffAndCutsAbove)
{
    FMOD::DSP* dsp = nullptr;
    ASSERT_EQ(m_System->createDSPByType(FMOD_DSP_TYPE_LOWPASS, &dsp), FMOD_OK);
    // Parameter 0 is the cutoff in hertz. The tones below are measured against this 1000.
    ASSERT_EQ(dsp->setParameter(0, 1000.0f), FMOD_OK);
    float cutoff = 0.0f;
    ASSERT_EQ(dsp->getParameter(0, &cutoff, nullptr, 0), FMOD_OK);
    EXPECT_EQ(cutoff, 1000.0f);
    // A second-order section of Q 1/sqrt(2): unity far below, -3 dB at the cutoff, -40 dB a
    // decade above.
    EXPECT_NEAR(LowPassPeak(dsp, 50.0), 1.0f, 0.01f);
    EXPECT_NEAR(LowPassPeak(dsp, 1000.0), 0.70710678f, 0.01f);
    // -40 dB is a factor of 0.01, and the bound leaves a little room above it.
    EXPECT_LT(LowPassPeak(dsp, 10000.0), 0.012f);
    EXPECT_EQ(dsp->setParameter(0, NAN), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(dsp->setParameter(2, 1.0f), FMOD_ERR_INVALID_PARAM);
}

TEST_F(PlatformAudioEffects, APlayedUnitReadsSilenceAtTheOutputsFormatAndItsChannelEndsWithIt)
{
    FMOD_DSP_DESCRIPTION description = {};
    description.read = &Generate;
    FMOD::DSP* dsp = nullptr;
    ASSERT_EQ(m_System->createDSP(&description, &dsp), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m_System->playDSP(dsp, nullptr, false, &channel), FMOD_OK);
    // The target is one block of 1024 frames, which at two channels makes the 2048 samples
    // expected below.
    ASSERT_EQ(m_System->setOutputFrames(1024), FMOD_OK);
    ASSERT_EQ(m_System->update(), FMOD_OK);
    EXPECT_EQ(s_HeardChannels, 2);
    ASSERT_EQ(s_Heard.size(), 2048u);
    for (float v : s_Heard)
        ASSERT_EQ(v, 0.0f);
    bool playing = false;
    channel->isPlaying(&playing);
    EXPECT_TRUE(playing);
    // The channel outlives its unit as a handle: it can still be asked, and answers that it no
    // longer plays.
    ASSERT_EQ(dsp->release(), FMOD_OK);
    channel->isPlaying(&playing);
    EXPECT_FALSE(playing);
    EXPECT_EQ(m_System->playDSP(nullptr, nullptr, false, &channel), FMOD_ERR_INVALID_PARAM);
}

TEST_F(PlatformAudioEffects, AMutedGroupAndItsGroupVolumeScaleTheMixApartFromItsVolume)
{
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("g", &group), FMOD_OK);
    ASSERT_EQ(group->setVolume(0.5f), FMOD_OK);
    ASSERT_EQ(group->setGroupVolume(0.25f), FMOD_OK);
    float volume = 0.0f;
    group->getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    group->getGroupVolume(&volume);
    EXPECT_EQ(volume, 0.25f);
    // The unit's gain is the product, 0.5 * 0.25 = 0.125. All three are exact in binary, so
    // equality can be asked for.
    EXPECT_EQ(group->m_Unit->m_Gain, 0.125f);
    ASSERT_EQ(group->setMute(true), FMOD_OK);
    ASSERT_EQ(group->setPaused(false), FMOD_OK);
    EXPECT_TRUE(group->m_Unit->m_Silenced) << "unpausing leaves it muted";
    ASSERT_EQ(group->setMute(false), FMOD_OK);
    EXPECT_FALSE(group->m_Unit->m_Silenced);
}

TEST_F(PlatformAudioEffects, ReverbSendsFollowTheRoomLevelAndTheDistanceToTheReverb)
{
    FMOD::Reverb* reverb = nullptr;
    ASSERT_EQ(m_System->createReverb(&reverb), FMOD_OK);
    const FMOD_VECTOR at = {10.0f, 0.0f, 0.0f};
    // Full send up to 2 units from the reverb at x = 10, none from 6 units on. For x = 14 the
    // distance is 4, and (6 - 4) / (6 - 2) = 0.5.
    ASSERT_EQ(reverb->set3DAttributes(&at, 2.0f, 6.0f), FMOD_OK);
    ASSERT_EQ(reverb->setActive(true), FMOD_OK);
    FMOD_DSP_DESCRIPTION description = {};
    description.read = &Generate;
    struct Case
    {
        float x;
        int room;
        float send;
    };
    // Inside the minimum distance 1, beyond the maximum 0, half-way between 0.5; a Room of -602
    // mB halves the send (10^(-602/2000) = 0.5), -10000 sends nothing.
    const Case cases[] = {{11.0f, 0, 1.0f}, {17.0f, 0, 0.0f}, {14.0f, 0, 0.5f}, {10.0f, -602, 0.50003f}, {10.0f, -10000, 0.0f}};
    for (const Case& c : cases)
    {
        // Each case gets its own unit and channel, so no send from the case before can be found in
        // its place.
        FMOD::DSP* dsp = nullptr;
        ASSERT_EQ(m_System->createDSP(&description, &dsp), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(m_System->playDSP(dsp, nullptr, false, &channel), FMOD_OK);
        const FMOD_VECTOR position = {c.x, 0.0f, 0.0f};
        channel->set3DAttributes(&position, nullptr);
        FMOD_REVERB_CHANNELPROPERTIES properties = {};
        properties.Room = c.room;
        channel->setReverbProperties(&properties);
        ASSERT_EQ(m_System->update(), FMOD_OK);
        float send = 0.0f;
        // The send is the mix of the connection from this channel's unit to the reverb's. If there
        // is none, send stays 0, so the cases that expect 0 accept either a missing connection or
        // one that is closed.
        for (int i = 0; i < reverb->m_Unit->m_InputCount; ++i)
            if (reverb->m_Unit->m_Inputs[i]->m_Input == channel->m_Unit)
                send = reverb->m_Unit->m_Inputs[i]->m_Mix;
        // The -602 case comes to 0.50003, not a round half, and the tolerance covers the rounding
        // of the power.
        EXPECT_NEAR(send, c.send, 1e-4f) << c.x << " " << c.room;
        channel->stop();
        dsp->release();
    }
    // An inactive reverb takes nothing.
    EXPECT_EQ(reverb->release(), FMOD_OK);
}
