// Script clips through the runtime: the sound layer's stream thread runs their PCM reader, whose
// managed array fills the layer's buffer (a throwing reader is logged and leaves it), and their
// set-position method when a channel moves. Also run under ThreadSanitizer.
#include <mutex>

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Audio/ScriptAudioBuffers.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Mono/AudioVideoBindings.h"
#include "Tests/Audio/SoundTestSupport.h"
#include "Tests/Common/WaitFor.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
// Log lines from every thread.
std::mutex s_ScriptClipLogLock;
std::vector<std::string> s_ScriptClipLog;

void RecordScriptClipLine(const char* message, const char*, int, bool)
{
    std::lock_guard<std::mutex> hold(s_ScriptClipLogLock);
    s_ScriptClipLog.push_back(message);
}

// The host's recorder of log lines is not for other threads.
void KeepScriptClipLine(const std::string&, std::string&, std::string&, int, std::string&, int&, int, int) {}

std::vector<std::string> ScriptClipLog()
{
    std::lock_guard<std::mutex> hold(s_ScriptClipLogLock);
    return s_ScriptClipLog;
}

class ScriptClipTest : public ScriptingHostTestOn<SoundTest>
{
protected:
    void SetUp() override
    {
        ScriptingHostTestOn<SoundTest>::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        SetLogPreprocessCallback(&KeepScriptClipLine);
        GetGlobalCallbacks().logCallbacks.Register(&RecordScriptClipLine);
        {
            std::lock_guard<std::mutex> hold(s_ScriptClipLogLock);
            s_ScriptClipLog.clear();
        }
        Start();
    }
    void TearDown() override
    {
        ScriptingHostTestOn<SoundTest>::TearDown();
        GetGlobalCallbacks().logCallbacks.Unregister(&RecordScriptClipLine);
    }

    // A mono 44.1 kHz clip whose reader is the recorder's method `reader`.
    AudioClip* ScriptClip(uint32_t reader, int32_t samples, bool streamed)
    {
        using namespace kovra::vm::translated;
        AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
        clip->SetName("Generated");
        auto* managed = reinterpret_cast<PalvoEngine_AudioClip*>(GetOrCreateManagedWrapper(clip));
        managed->m_PCMReaderCallback =
            reinterpret_cast<PalvoEngine_AudioClip_PCMReaderCallback*>(NewDelegate(kovra::ids::kType_PalvoEngine_AudioClip_PCMReaderCallback, nullptr, reader));
        managed->m_PCMSetPositionCallback = reinterpret_cast<PalvoEngine_AudioClip_PCMSetPositionCallback*>(
            NewDelegate(kovra::ids::kType_PalvoEngine_AudioClip_PCMSetPositionCallback, nullptr, kovra::ids::kMethod_ScriptTests_AudioRecorder_MoveTo));
        const AudioScriptingClasses& classes = GetAudioScriptingClasses();
        EXPECT_TRUE(clip->AttachScriptProducer(samples, 1, 44100, streamed, classes.invokePCMReaderCallback, classes.invokePCMSetPositionCallback));
        return clip;
    }

    // What the stream has decoded ahead, once it holds `frames` or has ended.
    static std::vector<float> Buffered(AudioClip* clip, size_t frames)
    {
        FMOD::Sound* sound = clip->GetSoundHandle()->GetSound();
        std::vector<float> buffered;
        bool ended = false;
        EXPECT_TRUE(palvo_test::WaitFor("the stream thread's reads", [&] {
            buffered = PlatformAudioTesting::StreamBuffered(sound, &ended);
            return buffered.size() >= frames || ended;
        }));
        return buffered;
    }
};

TEST_F(ScriptClipTest, TheReaderFillsTheStreamFromTheSharedArrayOnTheStreamThread)
{
    AudioClip* clip = ScriptClip(kovra::ids::kMethod_ScriptTests_AudioRecorder_FillSamples, 44100, true);
    ASSERT_NE(clip->GetSoundHandle().operator->(), nullptr);
    EXPECT_EQ(clip->GetLegacyData()->state, 0);
    EXPECT_EQ(clip->GetSoundHandle()->GetMode(), 0x4D2u);
    ScriptAudioBuffers& buffers = GetAudioManager().GetScriptAudioBuffers();
    ASSERT_TRUE(buffers.HasArrays());
    EXPECT_EQ(buffers.GetReadArrayLength(), 4096);
    // Each read is of 4,096 floats, the shared array's length: 0.25, 0.5, ... 1024 every time.
    const std::vector<float> buffered = Buffered(clip, 2 * 4096);
    ASSERT_GE(buffered.size(), 2u * 4096);
    for (size_t i = 0; i < 2 * 4096; ++i)
        ASSERT_EQ(buffered[i], 0.25f * static_cast<float>(i % 4096 + 1)) << i;
    {
        // As a reader takes them: the stream thread's reader may run meanwhile.
        Mutex::AutoLock reader(buffers.GetReaderMutex());
        EXPECT_EQ(GetScriptingArraySize(buffers.GetReadArray(4096)), 4096);
        EXPECT_EQ(buffers.GetReadArray(4096), buffers.GetReadArray(4096));
        EXPECT_EQ(GetScriptingArraySize(buffers.GetReadArray(100)), 100);
    }
    EXPECT_TRUE(ScriptClipLog().empty());

    // A channel moved: the stream thread calls the set-position method, then reads afresh.
    SoundChannel channel = clip->CreateChannel(true, 0);
    ASSERT_NE(channel.operator->(), nullptr);
    TakeProbeLines();
    EXPECT_EQ(channel->SetPositionPCM(1000), FMOD_OK);
    EXPECT_FALSE(Buffered(clip, 1).empty());
    EXPECT_EQ(TakeProbeLines(), std::vector<std::string>{"position 1000"});
}

TEST_F(ScriptClipTest, AThrowingReaderIsLoggedOnceAndLeavesTheBufferAsItWas)
{
    AudioClip* clip = ScriptClip(kovra::ids::kMethod_ScriptTests_AudioRecorder_ThrowSamples, 4096, true);
    ASSERT_NE(clip->GetSoundHandle().operator->(), nullptr);
    // One read of the whole clip: the script's nines never reach the layer.
    const std::vector<float> buffered = Buffered(clip, 4096);
    ASSERT_EQ(buffered.size(), 4096u);
    for (size_t i = 0; i < buffered.size(); ++i)
        ASSERT_EQ(buffered[i], 0.0f) << i;
    const std::vector<std::string> lines = ScriptClipLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("InvalidOperationException: no samples"), std::string::npos) << lines[0];
}

TEST_F(ScriptClipTest, ASampleClipIsReadWhileItIsCreatedOnTheMainThread)
{
    AudioClip* clip = ScriptClip(kovra::ids::kMethod_ScriptTests_AudioRecorder_FillSamples, 5000, false);
    ASSERT_NE(clip->GetSoundHandle().operator->(), nullptr);
    EXPECT_EQ(clip->GetSoundHandle()->GetMode(), 0x552u);
    FMOD::Sound* sound = clip->GetSoundHandle()->GetSound();
    ASSERT_NE(sound->samples(), nullptr);
    // 4,096 floats, then a new array of the 904 left.
    EXPECT_EQ(sound->samples()[0], 0.25f);
    EXPECT_EQ(sound->samples()[4095], 1024.0f);
    EXPECT_EQ(sound->samples()[4096], 0.25f);
    EXPECT_EQ(sound->samples()[4999], 226.0f);
}
}
