// The audio manager over the sound layer: stored settings, start-up with its fallbacks, the
// group tree, reset, notification, pause bookkeeping and the frame update.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Audio/PlatformAudio.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Tests/Audio/WaveBytes.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
double s_Seconds;
double OutputClock() { return s_Seconds; }

// One entry for each handler call, in call order, holding the flag that was passed. The tests
// compare the whole vector, so a missing, extra or reordered notification fails.
std::vector<bool> s_Notifications;
// When set, the handler calls back into this manager from inside the notification. Null, as SetUp
// leaves it, makes the handler record and return.
AudioManager* s_Reentered;
void RecordNotification(bool deviceWasChanged)
{
    s_Notifications.push_back(deviceWasChanged);
    // A handler that changes the configuration again asks for another notification at once.
    if (s_Reentered != nullptr)
    {
        // The request has to come before the notify call. The nested call enters this same handler
        // again, and nothing here ends the chain: the manager has to stop it.
        s_Reentered->RequestNotification(false);
        s_Reentered->NotifyConfigurationChanged();
    }
}

// Guards s_Tapped between TapRead, which appends while a block is mixed, and the test bodies that
// read or clear it.
std::mutex s_TapLock;
std::vector<float> s_Tapped;
// A pass-through DSP callback that keeps a copy of what it sees. Samples are interleaved, so a
// stereo block of 1024 frames appends 2048 floats. The copy to the output uses the input's channel
// count, which means both sides must have the same number of channels.
FMOD_RESULT TapRead(FMOD_DSP_STATE*, float* in, float* out, unsigned length, int inChannels, int)
{
    std::lock_guard<std::mutex> hold(s_TapLock);
    s_Tapped.insert(s_Tapped.end(), in, in + length * static_cast<unsigned>(inChannels));
    memcpy(out, in, length * static_cast<unsigned>(inChannels) * sizeof(float));
    return FMOD_OK;
}

class AudioManagerTest : public ObjectModelTest
{
protected:
    // Puts all shared state back to a known start: log, queued failures, driver count, clock,
    // notifications and tapped samples. The clock and the handler are static on AudioManager and
    // are installed here, before a test creates its manager, because start-up already reads
    // settings and may notify.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        LoggedLines().clear();
        PlatformAudioTesting::ClearFailures();
        PlatformAudioTesting::SetDriverCount(1);
        s_Seconds = 0;
        s_Notifications.clear();
        s_Reentered = nullptr;
        AudioManager::SetOutputClock(&OutputClock);
        AudioManager::SetConfigurationChangedHandler(&RecordNotification);
        // Held to the end of SetUp, which is just the one clear below.
        std::lock_guard<std::mutex> hold(s_TapLock);
        s_Tapped.clear();
    }
    // The base teardown runs first, while the clock and the handler are still installed. They are
    // then set to null and the driver count and failures restored, so nothing from this test
    // reaches the next one.
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        AudioManager::SetOutputClock(nullptr);
        AudioManager::SetConfigurationChangedHandler(nullptr);
        PlatformAudioTesting::ClearFailures();
        PlatformAudioTesting::SetDriverCount(1);
    }

    // Creates the manager and registers it in the kAudioManager slot without starting it. A test
    // can still change settings here; OnAfterLoad is the step that acts on them.
    AudioManager* MakeManager()
    {
        AudioManager* manager = NewObjectWithInstanceID<AudioManager>(kMemBaseObject);
        SetManagerByIndex(kAudioManager, manager);
        return manager;
    }

    // A manager with its default settings, started. The check is an EXPECT because the ASSERT
    // macros return without a value and cannot be used in a function that returns a pointer.
    AudioManager* Started()
    {
        AudioManager* manager = MakeManager();
        manager->OnAfterLoad(0);
        EXPECT_NE(manager->GetFMODSystem(), nullptr);
        return manager;
    }

    // Advances the output clock by whole blocks of 1024 frames at 48,000 Hz and runs an update.
    void Frames(AudioManager& manager, int blocks)
    {
        // The product is an integer and the division is in double: 3 blocks are 3072 / 48000 =
        // 0.064 seconds. A single update then has to catch up with all the blocks that have become
        // due.
        s_Seconds += blocks * 1024 / 48000.0;
        manager.Update();
    }

    // Messages whose mode shares at least one bit with the mask, in the order they were logged.
    // Errors and warnings can therefore be compared separately and exactly.
    static std::vector<std::string> Lines(int mode)
    {
        std::vector<std::string> out;
        for (const LoggedLine& line : LoggedLines())
        {
            if (line.mode & mode)
                out.push_back(line.message);
        }
        return out;
    }

    static std::string GroupName(FMOD::ChannelGroup* group)
    {
        char name[64] = {};
        group->getName(name, sizeof(name));
        return name;
    }

    // Wraps the samples in a mono 48,000 Hz wave image and opens it from memory. The length must
    // be given in the info structure, since a bare pointer does not say where the data ends.
    FMOD::Sound* Tone(AudioManager& manager, const std::vector<int16_t>& samples)
    {
        std::vector<unsigned char> bytes = WaveBytes(samples, 1, 48000);
        FMOD_CREATESOUNDEXINFO info = {};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(bytes.size());
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(manager.GetFMODSystem()->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY, &info, &sound), FMOD_OK);
        return sound;
    }
};

// Values outside a range move to the nearest limit and are not replaced by the default. The real
// voice count, sample rate, buffer size and volume are tried above their upper limit only.
TEST_F(AudioManagerTest, ConsistencyClampsEverySetting)
{
    AudioManager* m = MakeManager();
    m->m_VirtualVoiceCount = 0;
    m->m_RealVoiceCount = 300;
    m->m_DefaultSpeakerMode = 0;
    m->m_SampleRate = 100000;
    m->m_DSPBufferSize = 10000;
    m->m_Volume = 1.5f;
    m->m_RolloffScale = 11.0f;
    m->m_DopplerFactor = -1.0f;
    m->CheckConsistency();
    EXPECT_EQ(m->m_VirtualVoiceCount, 1);
    EXPECT_EQ(m->m_RealVoiceCount, 255);
    EXPECT_EQ(m->m_DefaultSpeakerMode, 1);
    EXPECT_EQ(m->m_SampleRate, 96000);
    EXPECT_EQ(m->m_DSPBufferSize, 8192);
    EXPECT_EQ(m->m_Volume, 1.0f);
    EXPECT_EQ(m->m_RolloffScale, 10.0f);
    EXPECT_EQ(m->m_DopplerFactor, 0.0f);

    // The opposite limits of four settings. With the first pass this fixes the ranges: virtual
    // voices 1 to 4095, speaker mode 1 to 7, rolloff and Doppler factor 0 to 10.
    m->m_VirtualVoiceCount = 5000;
    m->m_DefaultSpeakerMode = 9;
    m->m_RolloffScale = -1.0f;
    m->m_DopplerFactor = 11.0f;
    m->CheckConsistency();
    EXPECT_EQ(m->m_VirtualVoiceCount, 4095);
    EXPECT_EQ(m->m_DefaultSpeakerMode, 7);
    EXPECT_EQ(m->m_RolloffScale, 0.0f);
    EXPECT_EQ(m->m_DopplerFactor, 10.0f);
}

// Holds the serialized layout still: the write path, the type tree, and the three read paths
// (streamed, checked against a tree, byte-swapped) have to agree on the same fields in the same
// order. A changed order or width would misread settings already stored.
TEST_F(AudioManagerTest, TheStoredFormIsTheTypedBytesInEveryStream)
{
    AudioManager* m = MakeManager();
    // Written from an untouched manager, so these bytes pin the defaults too. Numbers are stored
    // low byte first: 0x3F800000 is 1.0, 0x0200 is 512 virtual voices and 0x20 is 32 real ones.
    const Bytes expected = {
        0x00, 0x00, 0x80, 0x3F, // m_Volume
        0x00, 0x00, 0x80, 0x3F, // Rolloff Scale
        0x00, 0x00, 0x80, 0x3F, // Doppler Factor
        0x02, 0x00, 0x00, 0x00, // Default Speaker Mode
        0x00, 0x00, 0x00, 0x00, // m_SampleRate
        0x00, 0x00, 0x00, 0x00, // m_DSPBufferSize
        0x00, 0x02, 0x00, 0x00, // m_VirtualVoiceCount
        0x20, 0x00, 0x00, 0x00, // m_RealVoiceCount
        0x00, 0x00, 0x00, 0x00, // m_SpatializerPlugin
        0x00, 0x00, 0x00, 0x00, // m_DisableAudio, 3 pad
    };
    EXPECT_EQ(WriteObject(*m), expected);

    const TypeTree tree = TreeOf(*m);
    int volume = FindNode(tree, "m_Volume");
    // An ASSERT, because a failed search must not be used as an index in the next line.
    ASSERT_GE(volume, 0);
    EXPECT_EQ(tree[volume].metaFlags & 0x800, 0x800u);
    const char* names[] = {"m_Volume", "Rolloff Scale", "Doppler Factor", "Default Speaker Mode", "m_SampleRate", "m_DSPBufferSize",
                           "m_VirtualVoiceCount", "m_RealVoiceCount", "m_SpatializerPlugin", "m_DisableAudio"};
    // Starts at the root's index, so the first field has to lie behind the root and each later one
    // behind its predecessor. A missing or swapped name breaks the rising order.
    int last = 0;
    for (const char* name : names)
    {
        int at = FindNode(tree, name);
        EXPECT_GT(at, last) << name;
        last = at;
    }

    // Stored: volume 0.5, rate 44,100, spatializer "ab", audio disabled.
    ByteFixture f;
    // No value equals its default, so a field that a reader skips shows up in the check below.
    f.Float(0.5f).Float(2.0f).Float(3.0f).Int(5).Int(44100).Int(512).Int(64).Int(8).String("ab").Bool(true).Align();
    // Shared by the three readers, which must all arrive at the same object from the same stored
    // values.
    auto check = [](AudioManager& r) {
        EXPECT_EQ(r.m_Volume, 0.5f);
        EXPECT_EQ(r.m_RolloffScale, 2.0f);
        EXPECT_EQ(r.m_DopplerFactor, 3.0f);
        EXPECT_EQ(r.m_DefaultSpeakerMode, 5);
        EXPECT_EQ(r.m_SampleRate, 44100);
        EXPECT_EQ(r.m_DSPBufferSize, 512);
        EXPECT_EQ(r.m_VirtualVoiceCount, 64);
        EXPECT_EQ(r.m_RealVoiceCount, 8);
        EXPECT_EQ(r.m_SpatializerPlugin, "ab");
        EXPECT_TRUE(r.m_DisableAudio);
    };
    AudioManager* streamed = NewObjectWithInstanceID<AudioManager>(kMemBaseObject);
    ReadObjectStreamed(*streamed, f.bytes);
    check(*streamed);
    AudioManager* checked = NewObjectWithInstanceID<AudioManager>(kMemBaseObject);
    ReadObjectAgainstTree(*checked, tree, f.bytes);
    check(*checked);
    // Byte-swapped: the eight numbers and the string length reversed.
    Bytes swapped = f.bytes;
    // Offsets 0 to 28 are the eight four-byte numbers and 32 is the length of the string. The
    // characters and the flag are single bytes without a byte order and stay as they are. The
    // buffer size at 20 turns from 00 02 00 00 into 00 00 02 00.
    for (size_t at : {0, 4, 8, 12, 16, 20, 24, 28, 32})
        std::reverse(swapped.begin() + static_cast<ptrdiff_t>(at), swapped.begin() + static_cast<ptrdiff_t>(at + 4));
    AudioManager* other = NewObjectWithInstanceID<AudioManager>(kMemBaseObject);
    MemoryCacheReader source(swapped.data(), swapped.size(), 16);
    StreamedReadSwappedTransfer reader(0, kMemBaseObject);
    reader.GetCache().InitRead(source, 0, swapped.size());
    other->TransferStreamedReadSwapped(reader);
    check(*other);
    // Writing back what was read gives the same bytes, so reading loses nothing and the padding
    // comes out the same.
    EXPECT_EQ(WriteObject(*streamed), f.bytes);
}

// The tree has two branches below the master. In each, the group that follows the master volume is
// a child of the one that ignores it, so the volume can be set on the inner group without touching
// sounds played into the outer one.
TEST_F(AudioManagerTest, StartUpBuildsTheGroupTreeWithTheMasterEffectAtTheHead)
{
    AudioManager* m = Started();
    FMOD::ChannelGroup* master = m->GetChannelGroup_FMODMaster();
    ASSERT_NE(master, nullptr);
    FMOD::DSP* head = nullptr;
    master->getDSPHead(&head);
    // The effect must be the head of the master group's chain, the last unit the mix passes, so
    // that it sees the sum of all groups.
    EXPECT_EQ(head, m->GetMasterDSP());
    char name[32] = {};
    head->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "MasterDSP");

    FMOD::ChannelGroup* parent = nullptr;
    struct
    {
        FMOD::ChannelGroup* group;
        const char* name;
        FMOD::ChannelGroup* parent;
    } tree[] = {{m->GetChannelGroup_FX_IgnoreVolume(), "FX_IgnoreVol", master},
                {m->GetChannelGroup_FX_UseVolume(), "FX_UseVol", m->GetChannelGroup_FX_IgnoreVolume()},
                {m->GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_IgnoreVol", master},
                {m->GetChannelGroup_NoFX_UseVolume(), "NoFX_UseVol", m->GetChannelGroup_NoFX_IgnoreVolume()}};
    for (const auto& g : tree)
    {
        ASSERT_NE(g.group, nullptr) << g.name;
        EXPECT_EQ(GroupName(g.group), g.name);
        g.group->getParentGroup(&parent);
        EXPECT_EQ(parent, g.parent) << g.name;
    }
    int children = 0;
    master->getNumGroups(&children);
    // Direct children only: the two UseVol groups hang one level deeper and are not counted.
    EXPECT_EQ(children, 2);
    EXPECT_TRUE(LoggedErrors().empty());
}

// Runs start-up once per row and compares what the sound system finally reports with what was
// asked for. An unusable setting leads to a working system with another value, and the row says
// whether that is silent, a warning or an error.
TEST_F(AudioManagerTest, StartUpFallsBackAsTheLayerAnswers)
{
    struct Case
    {
        const char* what;
        int drivers;
        int speakerMode;
        int sampleRate;
        std::vector<std::pair<const char*, FMOD_RESULT>> failures;
        int expectedMode;
        int expectedRate;
        FMOD_OUTPUTTYPE expectedOutput;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
    };
    const std::string modeWarning = "FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.";
    // A rate of 0 ends as 48,000, and so does 5000, while 44,100 is kept. Modes 5 and 7 both end
    // as stereo, but only 7 warns. Without a driver the null output is chosen silently; a failed
    // init reaches the same output with an error logged.
    const Case cases[] = {
        {"no driver", 0, 2, 0, {}, 2, 48000, FMOD_OUTPUTTYPE_NOSOUND, {}, {}},
        {"mode 5 on a stereo driver", 1, 5, 0, {}, 2, 48000, FMOD_OUTPUTTYPE_AUTODETECT, {}, {}},
        {"mode 7 refused", 1, 7, 0, {}, 2, 48000, FMOD_OUTPUTTYPE_AUTODETECT, {}, {modeWarning}},
        {"rate 5000", 1, 2, 5000, {}, 2, 48000, FMOD_OUTPUTTYPE_AUTODETECT, {}, {}},
        {"rate 44100", 1, 2, 44100, {}, 2, 44100, FMOD_OUTPUTTYPE_AUTODETECT, {}, {}},
        {"init fails once",
         1,
         2,
         0,
         {{"System::init", FMOD_ERR_OUTPUT_INIT}},
         2,
         48000,
         FMOD_OUTPUTTYPE_NOSOUND,
         {"FMOD failed to initialize the output device, attempting to initialize the null output."},
         {}},
    };
    // The driver count and the failures are set before the manager is made, because OnAfterLoad
    // meets them during start-up. A queued failure hits one call, which is why the second init, on
    // the null output, succeeds.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoggedLines().clear();
        PlatformAudioTesting::SetDriverCount(c.drivers);
        for (const auto& [operation, result] : c.failures)
            PlatformAudioTesting::FailNextCall(operation, result);
        AudioManager* m = MakeManager();
        m->m_DefaultSpeakerMode = c.speakerMode;
        m->m_SampleRate = c.sampleRate;
        m->OnAfterLoad(0);
        ASSERT_NE(m->GetFMODSystem(), nullptr);
        // This and the two variables below start with values no row expects, so a getter that
        // leaves its argument alone cannot pass.
        FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_RAW;
        m->GetFMODSystem()->getSpeakerMode(&mode);
        EXPECT_EQ(mode, c.expectedMode);
        int rate = 0;
        m->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(rate, c.expectedRate);
        FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_HEADLESS;
        m->GetFMODSystem()->getOutput(&output);
        EXPECT_EQ(output, c.expectedOutput);
        // The full lists are compared, so a row with empty lists also demands that nothing was
        // logged.
        EXPECT_EQ(Lines(kLogError), c.errors);
        EXPECT_EQ(Lines(kLogScriptingWarning), c.warnings);
        // Later frames run without further complaints.
        Frames(*m, 2);
        EXPECT_EQ(Lines(kLogError), c.errors);
        // Each row gets a manager of its own. The old one goes before the next is put in the same
        // manager slot.
        DestroyObjectLowLevel(m);
        PlatformAudioTesting::SetDriverCount(1);
    }
}

// Here nothing is left to fall back on: once a step after creation fails, the system is dropped,
// audio is marked disabled and the error code is kept.
TEST_F(AudioManagerTest, AFailureAfterTheSystemExistsDisablesAudioForGood)
{
    PlatformAudioTesting::FailNextCall("System::setSoftwareChannels", FMOD_ERR_MEMORY);
    AudioManager* m = MakeManager();
    m->OnAfterLoad(0);
    EXPECT_EQ(m->GetFMODSystem(), nullptr);
    EXPECT_TRUE(m->IsAudioDisabled());
    EXPECT_EQ(m->GetLastErrorCode(), FMOD_ERR_MEMORY);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{std::string("FMOD failed to set software channel count ... ") + FMOD_ErrorString(FMOD_ERR_MEMORY)});
    // The injected failure was used up by the first attempt, so a second attempt would succeed if
    // it were made. The system staying null shows that the disabled state blocks it.
    m->OnAfterLoad(0);
    EXPECT_EQ(m->GetFMODSystem(), nullptr);

    LoggedLines().clear();
    // Now the creation itself fails. The message is that of initialization and not of a later
    // step.
    PlatformAudioTesting::FailNextCall("System_Create", FMOD_ERR_MEMORY);
    AudioManager* n = MakeManager();
    n->OnAfterLoad(0);
    EXPECT_EQ(n->GetFMODSystem(), nullptr);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{std::string("FMOD failed to initialize ... ") + FMOD_ErrorString(FMOD_ERR_MEMORY)});
}

// With audio disabled there is no system to call, so each entry point used here must return before
// it touches one. Clock and pause start read as 0, and a reset neither notifies nor logs.
TEST_F(AudioManagerTest, DisabledAudioMakesNoSystemAndEveryEntryReturns)
{
    AudioManager* m = MakeManager();
    m->m_DisableAudio = true;
    m->OnAfterLoad(0);
    EXPECT_EQ(m->GetFMODSystem(), nullptr);
    EXPECT_FALSE(m->InitializeSoundSystem());
    m->Update();
    m->FixedUpdate();
    m->SetListenerPause(true);
    EXPECT_EQ(m->GetPauseStart(), 0u);
    EXPECT_EQ(m->GetDSPClock(), 0u);
    m->ResetSoundSystem();
    EXPECT_TRUE(s_Notifications.empty());
    EXPECT_TRUE(LoggedLines().empty());
}

// The label is chosen by the exact value and not by testing bits: 1 and 2 both give the stream
// label, yet their sum 3 falls to the general one. The high bit in 0x10004 is ignored, which
// leaves 4, the sample label.
TEST_F(AudioManagerTest, TextsAndMemoryLabels)
{
    EXPECT_EQ(GetFMODMemoryLabel(1), kMemFMODStream);
    EXPECT_EQ(GetFMODMemoryLabel(2), kMemFMODStream);
    EXPECT_EQ(GetFMODMemoryLabel(4), kMemFMODSample);
    EXPECT_EQ(GetFMODMemoryLabel(8), kMemFMODExtraDSP);
    EXPECT_EQ(GetFMODMemoryLabel(3), kMemFMOD);
    EXPECT_EQ(GetFMODMemoryLabel(16), kMemFMOD);
    EXPECT_EQ(GetFMODMemoryLabel(0x10004), kMemFMODSample);

    AudioManager* m = MakeManager();
    // Success returns true and logs nothing; the list compared below holds just the line from the
    // failing call.
    EXPECT_TRUE(m->CheckFMODResult(FMOD_OK, "unused "));
    // A code outside the known range still needs a text, and that text is both stored as the last
    // error and appended to the caller's prefix.
    EXPECT_FALSE(m->CheckFMODResult(static_cast<FMOD_RESULT>(0xFFFFFFFFu), "Step failed ... "));
    EXPECT_EQ(m->GetLastErrorText(), "Unknown error.");
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Step failed ... Unknown error."});
    LoggedLines().clear();
    // The result comes back unchanged, so the helper can wrap a call inside an expression. File,
    // line number and the text of the call end up in the message.
    EXPECT_EQ(CheckFMODCall(FMOD_ERR_FILE_EOF, "Runtime/Audio/AudioManager", 12, "system->update()"), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{std::string("Runtime/Audio/AudioManager(12) : Error executing system->update() (") +
                                                       FMOD_ErrorString(FMOD_ERR_FILE_EOF) + ")"});
}

// The sound layer acts on these codes, so each kind of failure has to keep its own. A null handle
// is an invalid handle to read and seek, but a bad file to close.
TEST_F(AudioManagerTest, TheFileCallbacksAnswerTheLayersCodes)
{
    unsigned size = 0;
    void* handle = nullptr;
    EXPECT_EQ(AudioFileOpen("/definitely/not/a/data/folder/a.wav", 0, &size, &handle, nullptr), FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(AudioFileOpen("missing.wav", 0, &size, &handle, nullptr), FMOD_ERR_FILE_NOTFOUND);
    char buffer[8];
    unsigned read = 0;
    EXPECT_EQ(AudioFileRead(nullptr, buffer, 8, &read, nullptr), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(AudioFileSeek(nullptr, 0, nullptr), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(AudioFileClose(nullptr, nullptr), FMOD_ERR_FILE_BAD);
}

TEST_F(AudioManagerTest, TheClockAndTheMasterEffectCountFrames)
{
    AudioManager* m = Started();
    // 2^32 + 5 does not fit in 32 bits: a clock cut to its low half would read 5 and not
    // 4294967301.
    PlatformAudioTesting::SetDSPClock(m->GetFMODSystem(), (uint64_t(1) << 32) + 5);
    EXPECT_EQ(m->GetDSPClock(), 4294967301ull);
    PlatformAudioTesting::SetDSPClock(m->GetFMODSystem(), 0);

    // The tick lives in state shared by the whole process and may already have counted earlier
    // frames, so the test measures the difference.
    uint64_t tick = GetAudioHostState().dspTick.load();
    // The tone passes the master effect unchanged: keep what reaches the output below it.
    FMOD_DSP_DESCRIPTION description = {};
    strcpy(description.name, "Tap");
    description.read = &TapRead;
    FMOD::DSP* tap = nullptr;
    ASSERT_EQ(m->GetFMODSystem()->createDSP(&description, &tap), FMOD_OK);
    ASSERT_EQ(m->GetChannelGroup_FMODMaster()->addDSP(tap, nullptr), FMOD_OK);
    // One block of alternating samples. 8192 / 32768 is 0.25, and the changing sign makes a shift
    // by one frame visible.
    std::vector<int16_t> tone;
    for (int i = 0; i < 1024; ++i)
        tone.push_back(i % 2 == 0 ? 8192 : -8192);
    FMOD::Sound* sound = Tone(*m, tone);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(m->GetFMODSystem()->playSound(sound, m->GetChannelGroup_FX_IgnoreVolume(), false, nullptr), FMOD_OK);
    Frames(*m, 10);
    // Ten blocks of 1024 frames, counted once each although they were mixed in a single update.
    EXPECT_EQ(GetAudioHostState().dspTick.load() - tick, 10240u);
    std::lock_guard<std::mutex> hold(s_TapLock);
    // Two channels for each frame. Indices 0 and 1 are left and right of the first frame, 2 begins
    // the second, 2047 is the right side of frame 1023, and 2048 belongs to frame 1024, where the
    // tone has ended.
    ASSERT_EQ(s_Tapped.size(), 10240u * 2);
    EXPECT_EQ(s_Tapped[0], 0.25f * kCentre);
    EXPECT_EQ(s_Tapped[1], 0.25f * kCentre);
    EXPECT_EQ(s_Tapped[2], -0.25f * kCentre);
    EXPECT_EQ(s_Tapped[2047], -0.25f * kCentre);
    EXPECT_EQ(s_Tapped[2048], 0.0f);
}

TEST_F(AudioManagerTest, ReroutingPutsAReverbUnitUnderTheMastersInput)
{
    AudioManager* m = Started();
    FMOD_DSP_DESCRIPTION description = {};
    strcpy(description.name, "SFX Reverb");
    FMOD::DSP* reverb = nullptr;
    ASSERT_EQ(m->GetFMODSystem()->createDSP(&description, &reverb), FMOD_OK);
    FMOD::DSP* parent = nullptr;
    m->GetMasterDSP()->getOutput(0, &parent, nullptr);
    ASSERT_NE(parent, nullptr);
    // Hangs the reverb beside the master effect, on the unit that the master effect feeds. Left
    // there, its output would join the mix behind the master effect.
    ASSERT_EQ(parent->addInput(reverb, nullptr), FMOD_OK);
    m->RerouteReverbUnits();

    // The unit two levels below the master head (the master group's mix) now holds it.
    FMOD::DSP* target = nullptr;
    // The same variable is the unit being asked and the place for the answer, so two calls go down
    // two levels.
    m->GetMasterDSP()->getInput(0, &target, nullptr);
    target->getInput(0, &target, nullptr);
    FMOD::DSP* output = nullptr;
    ASSERT_EQ(reverb->getOutput(0, &output, nullptr), FMOD_OK);
    EXPECT_EQ(output, target);
    int outputs = 0;
    reverb->getNumOutputs(&outputs);
    // One output means the unit was moved. A connection added without removing the old one would
    // count 2 and be heard twice.
    EXPECT_EQ(outputs, 1);
    EXPECT_TRUE(LoggedErrors().empty());
}

// Two reverb units on the master's parent with another unit between them: each is moved under
// the master's input, in the parent's order, and the other stays.
TEST_F(AudioManagerTest, ReroutingWalksTheParentsInputsInOrder)
{
    AudioManager* m = Started();
    FMOD::DSP* parent = nullptr;
    m->GetMasterDSP()->getOutput(0, &parent, nullptr);
    ASSERT_NE(parent, nullptr);
    FMOD::DSP* units[3] = {};
    // The name decides: units called "SFX Reverb" are moved, and the one between them must stay
    // where it is.
    const char* names[3] = {"SFX Reverb", "Other", "SFX Reverb"};
    for (int i = 0; i < 3; ++i)
    {
        FMOD_DSP_DESCRIPTION description = {};
        strcpy(description.name, names[i]);
        ASSERT_EQ(m->GetFMODSystem()->createDSP(&description, &units[i]), FMOD_OK);
        ASSERT_EQ(parent->addInput(units[i], nullptr), FMOD_OK);
    }
    // Found before the rerouting, so that its inputs can be counted before and after.
    FMOD::DSP* target = nullptr;
    m->GetMasterDSP()->getInput(0, &target, nullptr);
    target->getInput(0, &target, nullptr);
    int before = 0;
    target->getNumInputs(&before);
    m->RerouteReverbUnits();

    int count = 0;
    target->getNumInputs(&count);
    // The moved units are appended behind the inputs already there, so they are the last two.
    ASSERT_EQ(count, before + 2);
    FMOD::DSP* last[2] = {};
    target->getInput(count - 2, &last[0], nullptr);
    target->getInput(count - 1, &last[1], nullptr);
    EXPECT_EQ(last[0], units[0]);
    EXPECT_EQ(last[1], units[2]);
    FMOD::DSP* output = nullptr;
    ASSERT_EQ(units[1]->getOutput(0, &output, nullptr), FMOD_OK);
    EXPECT_EQ(output, parent);
    EXPECT_TRUE(LoggedErrors().empty());
}

// The same sound is played into both groups in turn. 16384 / 32768 is 0.5; the use-volume group
// halves it to 0.25 and the ignore-volume group leaves it at 0.5.
TEST_F(AudioManagerTest, TheMasterVolumeScalesTheUseVolumeGroupsOnly)
{
    AudioManager* m = MakeManager();
    m->m_Volume = 0.5f;
    m->OnAfterLoad(0);
    ASSERT_NE(m->GetFMODSystem(), nullptr);
    FMOD_DSP_DESCRIPTION description = {};
    strcpy(description.name, "Tap");
    description.read = &TapRead;
    FMOD::DSP* tap = nullptr;
    m->GetFMODSystem()->createDSP(&description, &tap);
    m->GetChannelGroup_FMODMaster()->addDSP(tap, nullptr);
    // Exactly one block long, so the first playback has ended when the second begins and the two
    // never add up.
    FMOD::Sound* sound = Tone(*m, std::vector<int16_t>(1024, 16384));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(m->GetFMODSystem()->playSound(sound, m->GetChannelGroup_FX_UseVolume(), false, &channel), FMOD_OK);
    Frames(*m, 1);
    ASSERT_EQ(m->GetFMODSystem()->playSound(sound, m->GetChannelGroup_FX_IgnoreVolume(), false, &channel), FMOD_OK);
    Frames(*m, 1);
    std::lock_guard<std::mutex> hold(s_TapLock);
    // Two stereo blocks: indices 0 to 2047 come from the use-volume group, the rest from the
    // other.
    ASSERT_EQ(s_Tapped.size(), 4096u);
    EXPECT_EQ(s_Tapped[0], 0.25f * kCentre);
    EXPECT_EQ(s_Tapped[2047], 0.25f * kCentre);
    EXPECT_EQ(s_Tapped[2048], 0.5f * kCentre);
}

TEST_F(AudioManagerTest, OnlyAChangedNumericSettingResetsTheSystem)
{
    AudioManager* m = Started();
    // Kept as a sign of identity: the same effect after a reload means that the system was not
    // rebuilt.
    FMOD::DSP* firstMaster = m->GetMasterDSP();
    m->m_Volume = 0.25f;
    m->OnAfterLoad(0);
    EXPECT_EQ(m->GetMasterDSP(), firstMaster);
    EXPECT_TRUE(s_Notifications.empty());
    float volume = 0;
    // The new volume reaches the running group directly, without a reset.
    m->GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 0.25f);

    m->m_SampleRate = 44100;
    m->OnAfterLoad(0);
    EXPECT_NE(m->GetFMODSystem(), nullptr);
    // The flag is false because a setting changed and not the device. The notification is the
    // evidence of the reset, since a rebuilt effect could get the old address again.
    EXPECT_EQ(s_Notifications, std::vector<bool>{false});
    int rate = 0;
    m->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 44100);
    // The reset has taken over the new rate, so loading the same values again finds no difference.
    m->OnAfterLoad(0);
    EXPECT_EQ(s_Notifications.size(), 1u);
    EXPECT_TRUE(LoggedErrors().empty());
}

// The clock goes from 2048 at the pause to 5120 after three blocks and 6144 after one more.
// Unpausing adds 6144 - 2048 = 4096 to the paused time and clears the start.
TEST_F(AudioManagerTest, PauseCountsOnlyTheSamplesSpentPaused)
{
    AudioManager* m = Started();
    Frames(*m, 2);
    m->SetListenerPause(true);
    EXPECT_EQ(m->GetPauseStart(), 2048u);
    Frames(*m, 3);
    // Pausing what is already paused must not move the start, or the samples spent so far would be
    // lost.
    m->SetListenerPause(true);
    EXPECT_EQ(m->GetPauseStart(), 2048u);
    m->SetApplicationPause(true);
    EXPECT_EQ(m->GetPauseStart(), 2048u);
    // Passing true exempts a source from the listener's pause but not from the application's. Once
    // the application resumes, the two answers differ.
    EXPECT_TRUE(m->ShouldPauseSource(true));
    m->SetApplicationPause(false);
    EXPECT_TRUE(m->ShouldPauseSource(false));
    EXPECT_FALSE(m->ShouldPauseSource(true));
    Frames(*m, 1);
    m->SetListenerPause(false);
    EXPECT_EQ(m->GetPauseStart(), 0u);
    EXPECT_EQ(m->GetPausedDSPTime(), 4096u);
}

TEST_F(AudioManagerTest, HostFlagsFollowTheFirstUpdateAndThePlayersPause)
{
    // The flags outlive a manager, so an earlier test could have left the bit set.
    GetAudioHostState().flags.store(0);
    AudioManager* m = Started();
    EXPECT_EQ(GetAudioHostState().flags.load() & 1u, 0u);
    m->Update();
    // Start-up alone does not set bit 0; the first update does, and the sample rate can be read
    // from then on.
    EXPECT_EQ(GetAudioHostState().flags.load(), 1u);
    EXPECT_EQ(GetAudioHostState().sampleRate.load(), 48000u);
}

TEST_F(AudioManagerTest, TheThirdNestedNotificationLogsTheRecursionError)
{
    AudioManager* m = Started();
    s_Reentered = m;
    m->RequestNotification(true);
    m->NotifyConfigurationChanged();
    // The first call records true, the handler's nested one records false, and the third is
    // refused with the error before the handler runs.
    EXPECT_EQ(s_Notifications, (std::vector<bool>{true, false}));
    EXPECT_EQ(LoggedErrors(),
              std::vector<std::string>{"It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been "
                                       "aborted after two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration "
                                       "in response to device changes."});
}

TEST_F(AudioManagerTest, ADeviceChangeTheLayerCannotTakeResetsAtTheNextUpdate)
{
    AudioManager* m = Started();
    // Makes the switch to the new device fail once, so the following reset finds a working layer.
    PlatformAudioTesting::FailNextCall("System::setDriver", FMOD_ERR_OUTPUT_INIT);
    m->GetFMODSystem()->signalDeviceListChanged();
    m->Update();
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{std::string("Default audio device was changed, but the audio system failed to initialize it (") +
                                                       FMOD_ErrorString(FMOD_ERR_OUTPUT_INIT) + "). Attempting to reset sound system."});
    // The reset ran in the same update and its notification carries the device change.
    EXPECT_EQ(s_Notifications, (std::vector<bool>{true}));
    EXPECT_NE(m->GetMasterDSP(), nullptr);

    s_Notifications.clear();
    // No failure is queued now, so the layer takes the device itself. The handler is still told of
    // a device change. The system is asked for again because the reset may have replaced it.
    m->GetFMODSystem()->signalDeviceListChanged();
    m->Update();
    EXPECT_EQ(s_Notifications, (std::vector<bool>{true}));
}
}

#include <filesystem>
#include <fstream>

#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// Stored clip paths open inside the data folder only.
TEST_F(AudioManagerTest, TheFileCallbacksOpenStoredPathsInsideTheDataFolderOnly)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("audio-files-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Data");
    const std::vector<unsigned char> bytes = WaveBytes(std::vector<int16_t>(100, 1000), 1, 48000);
    // The same file is written inside and beside the data folder. The outside one exists and is
    // readable, so a refusal can only come from its location.
    for (const auto& path : {root / "Data" / "tone.wav", root / "outside.wav"})
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Remembered so that the test destroys a file system only if it created it.
    const bool ownFileSystem = GetFileSystemPtr() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    SetPlayerDataFolder((root / "Data").string());

    unsigned size = 0;
    void* handle = nullptr;
    ASSERT_EQ(AudioFileOpen("tone.wav", 0, &size, &handle, nullptr), FMOD_OK);
    // A 44-byte header and 100 samples of two bytes.
    EXPECT_EQ(size, 244u);
    EXPECT_EQ(AudioFileSeek(handle, 240, nullptr), FMOD_OK);
    unsigned char buffer[16];
    unsigned read = 0;
    // From 240 just 4 bytes remain of the 16 asked for. A short read delivers them and reports the
    // end of file together, so a caller must look at the count even on this code.
    EXPECT_EQ(AudioFileRead(handle, buffer, 16, &read, nullptr), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(read, 4u);
    // Offset 240 is the low byte of sample 98, as (240 - 44) / 2 = 98.
    EXPECT_EQ(buffer[0], 0xE8); // 1000 = 0x03E8
    EXPECT_EQ(AudioFileClose(handle, nullptr), FMOD_OK);

    // A climb out of the folder, a full path to an existing file and a system path all look like a
    // missing file to the caller.
    for (std::string outside : {std::string("../outside.wav"), (root / "outside.wav").string(), std::string("/etc/hostname")})
        EXPECT_EQ(AudioFileOpen(outside.c_str(), 0, &size, &handle, nullptr), FMOD_ERR_FILE_NOTFOUND) << outside;

    // The same rule has to hold when the sound system opens a path by itself, not just when the
    // callbacks are called directly.
    AudioManager* m = Started();
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(m->GetFMODSystem()->createSound("tone.wav", FMOD_CREATESAMPLE, nullptr, &sound), FMOD_OK);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(m->GetFMODSystem()->createSound("../outside.wav", FMOD_CREATESAMPLE, nullptr, &sound), FMOD_ERR_FILE_NOTFOUND);
    // The pointer still held the first sound, so null shows that the failed call cleared it.
    EXPECT_EQ(sound, nullptr);

    // Undone in reverse: first the folder setting, then the file system if it is the test's own,
    // and the files last.
    ClearPlayerDataFolder();
    if (ownFileSystem)
        DestroyFileSystem();
    std::filesystem::remove_all(root);
}
}
