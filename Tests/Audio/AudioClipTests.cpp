// Audio clips: their stored form, the layer mode of their load settings, loading and unloading
// of their data, encoder-delay loop points and byte ranges of data files.
#include <cstdio>

#include "Runtime/BaseClasses/TypeTree.h"
#include "Tests/Audio/SoundTestSupport.h"
#include "Tests/Misc/SettingsTestSupport.h"

namespace
{
// Adds a clip factory to the sound fixture. Tests change the fields of the returned clip and then
// call OnAfterLoad themselves, since the factory does not load anything.
class AudioClipTest : public SoundTest
{
protected:
    AudioClip* Clip(const std::string& path, uint64_t offset, uint64_t size)
    {
        AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
        // Offset 0 with size 0 is what the tests pass for a file that is all sound; packed data
        // gets its real range.
        clip->m_Resource = Resource(path, offset, size);
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        // Matches the usual test wave: 4,800 frames at 48,000 Hz are 0.1 s.
        clip->m_Length = 0.1f;
        return clip;
    }
};

TEST_F(AudioClipTest, TheModeFollowsChannelsLengthLoadTypeFormatAndTracker)
{
    struct Case
    {
        const char* name;
        int channels;
        float length;
        int loadType;
        int format;
        bool tracker;
        bool background;
        // The last two fields are the expected results; those before them are copied into the
        // clip.
        FMOD_MODE mode;
        uint32_t handleFlags;
    };
    // Neighbouring rows differ in little, so that each shows one rule. Stereo streaming gives
    // 0x252 at 0.4 s but 0xD2 with handle flags 2 at 1 s. Six compressed channels give 0xD2 in
    // format 1 but 0x252 in format 0. A plain background clip has the bit 0x10000, which the
    // tracker in background lacks.
    const Case cases[] = {
        {"0.4 s stereo streaming", 2, 0.4f, 2, 0, false, false, 0x252, 0},
        {"1 s stereo streaming", 2, 1.0f, 2, 0, false, false, 0xD2, 2},
        {"6 channels compressed, format 1", 6, 1.0f, 1, 1, false, false, 0xD2, 2},
        {"6 channels compressed, format 0", 6, 1.0f, 1, 0, false, false, 0x252, 0},
        {"format 4", 1, 1.0f, 0, 4, false, false, 0x132, 0},
        {"format 5", 1, 1.0f, 0, 5, false, false, 0x132, 0},
        {"format 8", 1, 1.0f, 1, 8, false, false, 0x232, 0},
        {"format 7", 1, 1.0f, 0, 7, false, false, 0x152, 0},
        {"background", 1, 1.0f, 0, 0, false, true, 0x10152, 0},
        {"tracker compressed", 2, 1.0f, 1, 0, true, false, 0x4252, 2},
        {"tracker in background", 2, 1.0f, 0, 0, true, true, 0x4152, 0},
    };
    for (const Case& c : cases)
    {
        // The log is shared by all cases, so the expected warning of one would otherwise be
        // counted against the next.
        LoggedLines().clear();
        AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
        clip->m_Channels = c.channels;
        clip->m_Length = c.length;
        clip->m_LoadType = c.loadType;
        clip->m_CompressionFormat = c.format;
        clip->m_IsTrackerFormat = c.tracker;
        clip->m_LoadInBackground = c.background;
        // The handle flags are worked out from the mode, so the mode comes first and is passed on.
        const FMOD_MODE mode = clip->CalculateMode();
        EXPECT_EQ(mode, c.mode) << c.name;
        EXPECT_EQ(clip->CalculateHandleFlags(mode), c.handleFlags) << c.name;
        const std::vector<std::string> errors = Lines(kLogError);
        // Tracker and background together must give exactly this one error; either of them alone
        // must give none.
        if (c.tracker && c.background)
            EXPECT_EQ(errors, std::vector<std::string>{"At present background loading of tracked music files is not supported and will therefore block the "
                                                       "system. Consider changing the load type of the AudioClip such that it is loaded when the scene "
                                                       "is initialized."})
                << c.name;
        else
            EXPECT_TRUE(errors.empty()) << c.name;
    }
}

TEST_F(AudioClipTest, TheStoredFormIsTheTypedBytesAndAMissingFieldKeepsItsValue)
{
    // Fields not set here are written with their constructor values: preload on, tracker and
    // legacy 3D off, subsound 0.
    AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
    clip->SetName("ab");
    clip->m_LoadType = 2;
    clip->m_Channels = 2;
    clip->m_Frequency = 44100;
    clip->m_BitsPerSample = 16;
    clip->m_Length = 4.0f;
    clip->m_LoadInBackground = true;
    clip->m_Resource = Resource("x.resource", 8, 16);
    clip->m_CompressionFormat = 1;
    // Numbers are little-endian, and a string is a 4-byte length followed by its characters,
    // padded to a multiple of four. "x.resource" has 10 characters and so takes two pad bytes. The
    // single tracker flag is padded by itself, while the next three flags share one group of four
    // bytes.
    const Bytes expected = {
        0x02, 0x00, 0x00, 0x00, 'a', 'b', 0x00, 0x00,           // m_Name
        0x02, 0x00, 0x00, 0x00,                                 // m_LoadType
        0x02, 0x00, 0x00, 0x00,                                 // m_Channels
        0x44, 0xAC, 0x00, 0x00,                                 // m_Frequency 44,100
        0x10, 0x00, 0x00, 0x00,                                 // m_BitsPerSample
        0x00, 0x00, 0x80, 0x40,                                 // m_Length 4.0
        0x00, 0x00, 0x00, 0x00,                                 // m_IsTrackerFormat, pad
        0x00, 0x00, 0x00, 0x00,                                 // m_SubsoundIndex
        0x01, 0x01, 0x00, 0x00,                                 // preload, background, legacy 3D, pad
        0x0A, 0x00, 0x00, 0x00, 'x', '.', 'r', 'e', 's', 'o', 'u', 'r', 'c', 'e', 0x00, 0x00, // m_Source
        0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,         // m_Offset
        0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,         // m_Size
        0x01, 0x00, 0x00, 0x00,                                 // m_CompressionFormat
    };
    EXPECT_EQ(WriteObject(*clip), expected);

    const TypeTree tree = TreeOf(*clip);
    const char* names[] = {"m_Name", "m_LoadType", "m_Channels", "m_Frequency", "m_BitsPerSample", "m_Length", "m_IsTrackerFormat", "m_SubsoundIndex",
                           "m_PreloadAudioData", "m_LoadInBackground", "m_Legacy3D", "m_Resource", "m_CompressionFormat"};
    // Starts at the root's index. Each name must be found at a higher index than the one before,
    // so the loop checks the order of the fields as well as their presence.
    int last = 0;
    for (const char* name : names)
    {
        const int at = FindNode(tree, name);
        EXPECT_GT(at, last) << name;
        last = at;
    }
    EXPECT_EQ(tree[FindNode(tree, "m_Resource")].type, "StreamedResource");

    // Reads the same bytes back into a fresh clip without a type tree, which shows that reading
    // and writing agree on the layout.
    AudioClip* streamed = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
    ReadObjectStreamed(*streamed, expected);
    EXPECT_EQ(streamed->GetName(), std::string("ab"));
    EXPECT_EQ(streamed->m_Frequency, 44100);
    EXPECT_EQ(streamed->m_Length, 4.0f);
    EXPECT_TRUE(streamed->m_LoadInBackground);
    EXPECT_EQ(streamed->m_Resource.m_Source, "x.resource");
    EXPECT_EQ(streamed->m_Resource.m_Offset, 8u);
    EXPECT_EQ(streamed->m_Resource.m_Size, 16u);
    EXPECT_EQ(streamed->m_CompressionFormat, 1);

    // Stored without "m_Legacy3D": the read keeps the clip's own value.
    ByteFixture f;
    // The same field order as above, with only two flags after the subsound index: preload and
    // background, both false, then the padding.
    f.String("cd").Int(1).Int(1).Int(22050).Int(8).Float(0.5f).Bool(true).Align().Int(3).Bool(false).Bool(false).Align();
    f.String("y").Long(0).Long(5).Int(0).Align();
    TypeTree older = WithoutNode(tree, FindNode(tree, "m_Legacy3D"));
    // Two flag bytes are followed by two pad bytes here. Without the align flag on the last
    // remaining one, the length of the resource's name would be read two bytes too early.
    older[FindNode(older, "m_LoadInBackground")].metaFlags |= kMetaFlagAlignBytes; // the align moves up with it
    AudioClip* checked = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
    // The opposite of the constructor's value, so a read that reset the field instead of leaving
    // it alone would be noticed.
    checked->m_Legacy3D = true;
    ReadObjectAgainstTree(*checked, older, f.bytes);
    EXPECT_EQ(checked->GetName(), std::string("cd"));
    EXPECT_EQ(checked->m_Frequency, 22050);
    EXPECT_TRUE(checked->m_IsTrackerFormat);
    EXPECT_EQ(checked->m_SubsoundIndex, 3);
    EXPECT_FALSE(checked->m_PreloadAudioData);
    EXPECT_TRUE(checked->m_Legacy3D);
    EXPECT_EQ(checked->m_Resource.m_Source, "y");
    EXPECT_EQ(checked->m_Resource.m_Size, 5u);
}

TEST_F(AudioClipTest, LoadAndUnloadOfAudioDataAnswerAsTheSettingsAllow)
{
    Start();
    Write("a.wav", WaveBytes(Sine(4800, 1, 48000, 1000.0), 1, 48000));
    // This clip keeps preloading on, which makes both calls answer false. Only the unload logs an
    // error.
    AudioClip* preloading = Clip("a.wav", 0, 0);
    EXPECT_FALSE(preloading->LoadAudioData());
    EXPECT_FALSE(preloading->UnloadAudioData());
    EXPECT_EQ(Lines(kLogError), std::vector<std::string>{"Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData()."});

    AudioClip* onDemand = Clip("a.wav", 0, 0);
    // Has to be set before OnAfterLoad, which loads the data at once for a clip that preloads.
    onDemand->m_PreloadAudioData = false;
    onDemand->OnAfterLoad(0);
    EXPECT_EQ(onDemand->GetLoadState(), SoundHandle::kLoadStateUnloaded);
    // Nothing is loaded yet, so there is nothing to unload; the answer is false, but without an
    // error.
    EXPECT_FALSE(onDemand->UnloadAudioData());
    EXPECT_TRUE(onDemand->LoadAudioData());
    // The first call has loaded the data, so a second has nothing to do and answers false.
    EXPECT_FALSE(onDemand->LoadAudioData());
    EXPECT_EQ(onDemand->GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_TRUE(onDemand->UnloadAudioData());
    EXPECT_EQ(onDemand->GetLoadState(), SoundHandle::kLoadStateUnloaded);
    // After one more frame the dispose list must be empty: the unloaded sound is not left waiting
    // there.
    Frame();
    EXPECT_EQ(GetSoundManager().GetDisposeListSize(), 0u);
    // Still the single error of the preloading clip, so the refused calls on the second clip were
    // silent.
    EXPECT_EQ(Lines(kLogError).size(), 1u);
}

TEST_F(AudioClipTest, OnlyFormatSevenSetsTheEncoderDelayLoopPoints)
{
    Start();
    Write("a.wav", WaveBytes(Sine(4800, 1, 48000, 1000.0), 1, 48000));
    struct Case
    {
        int format;
        unsigned start, end;
    };
    // 2112 + 1.5 s x 48,000 Hz = 74,112.
    for (const Case& c : {Case{7, 2112, 74112}, Case{0, 0, 0}, Case{1, 0, 0}})
    {
        AudioClip* clip = Clip("a.wav", 0, 0);
        // Much longer than the 0.1 s in the file. The expected end of 74,112 therefore shows that
        // the loop points come from the clip's own length and frequency and not from the decoded
        // sound.
        clip->m_Length = 1.5f;
        clip->m_CompressionFormat = c.format;
        // Loaded as from a file: opened while loading, taken over after.
        clip->PrepareAfterLoad();
        clip->OnAfterLoad(2);
        // An assertion that stops the test, because the handle is dereferenced further down.
        ASSERT_NE(clip->GetSoundHandle().operator->(), nullptr) << c.format;
        // The sound has been taken over but is not ready: it needs a frame before it counts as
        // loaded and its loop points can be read.
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoadingContainer) << c.format;
        Frame();
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded) << c.format;
        // Start from 1 so that an expected 0 must really have been written by the call.
        unsigned start = 1, end = 1;
        EXPECT_EQ(clip->GetSoundHandle()->GetSound()->getLoopPoints(&start, FMOD_TIMEUNIT_PCM, &end, FMOD_TIMEUNIT_PCM), FMOD_OK);
        EXPECT_EQ(start, c.start) << c.format;
        EXPECT_EQ(end, c.end) << c.format;
    }
}

// The file is there: a range past its end is said to be damage, with the range and the file's
// size, before any sound is made (a streamed clip would only fail once it opens its file).
TEST_F(AudioClipTest, AByteRangeOutsideItsFileIsSaidAndMakesNoSound)
{
    Start();
    const std::vector<unsigned char> wave = WaveBytes(Sine(4800, 1, 48000, 1000.0), 1, 48000);
    // The wave sits between 100 filler bytes and 50 more, so the data can only be opened if the
    // clip's offset is respected.
    std::vector<unsigned char> pack(100, 0xEE);
    pack.insert(pack.end(), wave.begin(), wave.end());
    pack.insert(pack.end(), 50, 0xEE);
    Write("pack.resource", pack);

    AudioClip* inside = Clip("pack.resource", 100, wave.size());
    inside->OnAfterLoad(0);
    ASSERT_EQ(inside->GetLoadState(), SoundHandle::kLoadStateLoaded);
    unsigned frames = 0;
    EXPECT_EQ(inside->GetSoundHandle()->GetSound()->getLength(&frames, FMOD_TIMEUNIT_PCM), FMOD_OK);
    // The full length of the wave: neither the filler before it nor the filler after it is taken
    // for sound.
    EXPECT_EQ(frames, 4800u);
    EXPECT_TRUE(Lines(kLogError).empty());

    const uint64_t fileSize = pack.size();
    // In order: a start past the end; a start inside with a size that runs out; a range that ends
    // a single byte too far (fileSize - 10 + 11 = fileSize + 1); and one whose end, 0xFFFFFFF0 +
    // 0x20 = 0x100000010, would wrap to 0x10 in 32 bits and seem to fit.
    const std::pair<uint64_t, uint64_t> outside[] = {{fileSize + 1, 10}, {100, fileSize}, {fileSize - 10, 11}, {0xFFFFFFF0u, 0x20}};
    for (const auto& [offset, size] : outside)
    {
        LoggedLines().clear();
        AudioClip* clip = Clip("pack.resource", offset, size);
        clip->OnAfterLoad(0);
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateUnloaded) << offset << " " << size;
        char expected[256];
        // The second number is offset plus size, the first byte after the range. The name in
        // quotes is empty because Clip does not set one. The casts make the arguments fit %llu
        // whatever type uint64_t is on the platform.
        std::snprintf(expected, sizeof(expected),
                      "The AudioClip '' is damaged: its data, bytes %llu to %llu of 'pack.resource', lies past the file's end (%llu bytes).",
                      static_cast<unsigned long long>(offset), static_cast<unsigned long long>(offset + size),
                      static_cast<unsigned long long>(fileSize));
        EXPECT_EQ(Lines(kLogError), std::vector<std::string>{expected}) << offset << " " << size;
    }
}
}

namespace
{
// Bytes that are no sound: the open fails with one line, the clip has no sound, plays give
// nothing, and nothing is read past the bytes (ASan).
TEST_F(AudioClipTest, DamagedTruncatedOrForeignBytesGiveNoSoundAndOneLine)
{
    Start();
    const std::vector<unsigned char> wave = WaveBytes(Sine(4800, 1, 48000, 1000.0), 1, 48000);
    std::vector<unsigned char> ogg = OggBytes(4800, 1, 48000, Scratch("one.ogg"));
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // Keeps the wave's length but overwrites every byte, its header included, with a fixed
    // pattern. The pattern depends only on the index, so a failure can be repeated.
    std::vector<unsigned char> damaged = wave;
    for (size_t i = 0; i < damaged.size(); ++i)
        damaged[i] = static_cast<unsigned char>(0xA5 ^ (i * 7));
    const std::string text = "not a sound at all, just some words in a file";
    // The two truncated cases begin with a genuine signature, so the format can be recognised but
    // its header breaks off. The other two have no signature to go by.
    const Case cases[] = {
        {"damaged", damaged},
        {"truncated header", std::vector<unsigned char>(wave.begin(), wave.begin() + 30)},
        {"truncated Ogg", std::vector<unsigned char>(ogg.begin(), ogg.begin() + 40)},
        {"text", std::vector<unsigned char>(text.begin(), text.end())},
    };
    for (const Case& c : cases)
    {
        LoggedLines().clear();
        // Each round overwrites the same file, so the clip of the round before is destroyed at the
        // end of the loop.
        Write("bad.resource", c.bytes);
        AudioClip* clip = Clip("bad.resource", 0, c.bytes.size());
        clip->OnAfterLoad(0);
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateUnloaded) << c.name;
        const std::vector<std::string> errors = Lines(kLogError);
        ASSERT_EQ(errors.size(), 1u) << c.name;
        // rfind with position 0 asks whether the line starts with this text. What follows the
        // bracket is left open.
        EXPECT_EQ(errors[0].rfind("Error: Cannot create FMOD::Sound instance for resource bad.resource, (", 0), 0u) << c.name;
        // Playing a clip without a sound has to give an empty channel rather than fail.
        EXPECT_TRUE(clip->CreateChannel(false, 0).IsEmpty()) << c.name;
        DestroyObjectLowLevel(clip);
    }
}
}

namespace
{
// One pattern of a 4-channel module, typed by hand: sample 1 is 64 bytes of a looped square
// wave; row 0 plays it on channel 0 at period 428. At the default speed (6 ticks a row, a tick of
// 20 ms at 125 BPM) the 64 rows last 7.68 s.
std::vector<unsigned char> OnePatternModule()
{
    // The parts follow one another without gaps: 20 bytes of title, 31 x 30 of sample headers, 2
    // of song length and restart, 128 of orders, 4 of tag, 1,024 of pattern and 64 of sample data,
    // 2,172 in all. Readers find the tag by its position, 1,080, so no part before it may change
    // size.
    std::vector<unsigned char> bytes(20, 0); // title
    // All 31 headers must be there even though one sample is used; the others have length 0.
    for (int sample = 1; sample <= 31; ++sample)
    {
        std::vector<unsigned char> header(30, 0);
        if (sample == 1)
        {
            // Lengths count words of two bytes: 0x0020 = 32 words are the 64 bytes appended at the
            // end. The loop starts at 0 and is just as long, so the note goes on sounding.
            header[22] = 0x00; // length in words, big-endian: 32
            header[23] = 0x20;
            header[25] = 64;   // volume
            header[28] = 0x00; // loop length in words: 32
            header[29] = 0x20;
        }
        else
            header[29] = 0x01; // loop length 1: none
        bytes.insert(bytes.end(), header.begin(), header.end());
    }
    bytes.push_back(1);   // song length: one order
    bytes.push_back(127); // restart
    // Every order names pattern 0, so just one pattern has to be stored.
    bytes.insert(bytes.end(), 128, 0); // orders: pattern 0
    // This tag marks a module with 31 samples and four channels, which fixes the size of a pattern
    // row.
    bytes.insert(bytes.end(), {'M', '.', 'K', '.'});
    // 64 rows of 4 channels with 4 bytes a cell, 1,024 bytes. Cells left at zero play no new note.
    std::vector<unsigned char> pattern(64 * 4 * 4, 0);
    pattern[0] = 0x01; // sample 1 (high nibble 0), period 428 = 0x1AC
    pattern[1] = 0xAC;
    // The high nibble is the low part of the sample number, here 1; the low nibble, the effect, is
    // 0.
    pattern[2] = 0x10;
    bytes.insert(bytes.end(), pattern.begin(), pattern.end());
    // Samples are signed bytes: 32 at 0x40 (+64) and then 32 at 0xC0 (-64) make one period of the
    // square wave.
    for (int i = 0; i < 64; ++i)
        bytes.push_back(i < 32 ? 0x40 : 0xC0);
    return bytes;
}

TEST_F(AudioClipTest, ATrackerClipOpensBlockingWithAccurateTimeEvenWhenAskedForBackground)
{
    Start();
    Write("song.mod", OnePatternModule());
    AudioClip* clip = Clip("song.mod", 0, 0);
    // Tracker and background are both set, the pair that cannot be combined. The mode must come
    // out without the background bit, and the clip must be loaded as soon as OnAfterLoad returns,
    // with no frame run in between.
    clip->m_IsTrackerFormat = true;
    clip->m_LoadInBackground = true;
    clip->m_Channels = 4;
    EXPECT_EQ(clip->CalculateMode(), 0x4152u);
    clip->OnAfterLoad(0);
    ASSERT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
    // Both the direct CalculateMode call and the load may have logged the warning, so only the
    // first line is looked at and the lines are not counted.
    const std::vector<std::string> errors = Lines(kLogError);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].rfind("At present background loading of tracked music files is not supported", 0), 0u);
    unsigned frames = 0;
    int channels = 0;
    FMOD::Sound* sound = clip->GetSoundHandle()->GetSound();
    EXPECT_EQ(sound->getLength(&frames, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(sound->getFormat(nullptr, nullptr, &channels, nullptr), FMOD_OK);
    // 7.68 s at 48,000 Hz, and at most a short tail the renderer lets ring out.
    EXPECT_GE(frames, 368640u);
    // 7.68 x 48,000 = 368,640 frames; the extra 9,600 allow a tail of 0.2 s.
    EXPECT_LE(frames, 368640u + 9600u);
    // The four module channels are mixed down to stereo, whatever m_Channels says.
    EXPECT_EQ(channels, 2);
    float peak = 0;
    // Samples of the two channels are interleaved, hence twice the frame count. The peak shows
    // that the pattern was really rendered and not just given the right length.
    for (unsigned i = 0; i < frames * 2; ++i)
        peak = std::max(peak, std::fabs(sound->samples()[i]));
    EXPECT_GT(peak, 0.01f);
    SoundChannel channel = clip->CreateChannel(false, 0);
    EXPECT_NE(channel->GetFMODChannel(), nullptr);
}
}
