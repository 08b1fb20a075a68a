// Clips fed at run time by a download: the types a URL may carry, the file callbacks over the
// download's bytes (an estimate of the size, never a division by a zero progress), rebuilding
// once a download is complete, and the queue a movie fills.
#include <condition_variable>
#include <mutex>

#include "Runtime/WebRequest/WWW.h"
#include "Tests/Audio/SoundTestSupport.h"
#include "Tests/Common/WaitFor.h"
#include "Tests/WebRequest/LoopbackHttpServer.h"

namespace
{
// A download whose bytes and progress the test sets.
class ScriptedDownload : public WWW
{
public:
    explicit ScriptedDownload(std::string url) : WWW(false, Hash128(), 0), m_Url(std::move(url)) {}
    // Replaces the bytes instead of appending, so a pointer from an earlier GetPartialData may
    // dangle afterwards. The lock is the one LockData takes, which keeps a reader holding it from
    // seeing new bytes with old progress.
    void Arrive(const std::vector<unsigned char>& bytes, float progress)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Bytes = bytes;
        m_Progress = progress;
    }
    // The data and size getters take no lock themselves: callers hold LockData around them, and
    // locking this non-recursive mutex again on the same thread would be undefined.
    const uint8_t* GetPartialData() override { return m_Bytes.data(); }
    const uint8_t* GetData() override { return m_Bytes.data(); }
    size_t GetPartialSize() override { return m_Bytes.size(); }
    size_t GetSize() override { return m_Bytes.size(); }
    float GetProgress() override { return m_Progress; }
    void LockData() override { m_Lock.lock(); }
    void UnlockData() override { m_Lock.unlock(); }
    void Cancel() override {}
    double GetETA() override { return 0; }
    float GetUploadProgress() override { return 1; }
    const char* GetUrl() override { return m_Url.c_str(); }
    // Completion follows from progress alone, so a script ends the download by arriving with 1.0,
    // whatever the byte count.
    bool IsDownloadCompleted() override { return m_Progress >= 1.0f; }
    void BlockUntilDone() override {}
    int GetStatus() override { return 200; }
    bool IsDownloadDone() override { return m_Progress >= 1.0f; }

private:
    std::mutex m_Lock;
    std::string m_Url;
    std::vector<unsigned char> m_Bytes;
    float m_Progress = 0;
};

class LegacyClipTest : public SoundTest
{
protected:
    // The clip has a format but no sound data; each test supplies that by attaching a download or
    // a movie.
    AudioClip* NewClip()
    {
        AudioClip* clip = NewObjectWithInstanceID<AudioClip>(kMemBaseObject);
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        return clip;
    }
};

TEST_F(LegacyClipTest, AURLTheClipCannotTakeIsRefusedWithItsMessage)
{
    Start();
    struct Case
    {
        const char* url;
        bool stream;
        int32_t soundType;
        const char* error;
    };
    // A sound type of 0 leaves the type to the URL's extension. The mixed-case entries show that
    // case is ignored, and the last one that a dot before the final slash does not count as an
    // extension.
    const Case cases[] = {
        {"http://host/x.OGG", false, 0, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/x.ogg", true, 0, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/x.xm", true, 0, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
        {"http://host/song.Mod", true, 0, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
        {"http://host/noextension", false, 0, "Unable to determine the audio type from the URL (http://host/noextension) . Please specify the type."},
        {"http://host/dir.wav/sound", false, 0, "Unable to determine the audio type from the URL (http://host/dir.wav/sound) . Please specify the type."},
    };
    for (const Case& c : cases)
    {
        // The check below compares the whole list of errors, so lines from the previous case have
        // to go first.
        LoggedLines().clear();
        ScriptedDownload* download = new ScriptedDownload(c.url);
        AudioClip* clip = NewClip();
        EXPECT_FALSE(clip->AttachLegacyProducer(download, nullptr, c.stream, false, c.soundType)) << c.url;
        EXPECT_EQ(Lines(kLogError), std::vector<std::string>{c.error}) << c.url;
        // A refused attach must leave no reference behind, so the count is still the creator's 1
        // and the Release below is the last.
        EXPECT_EQ(download->GetRetainCount(), 1) << c.url;
        download->Release();
    }
    EXPECT_EQ(AudioClip::SoundTypeFromExtension("a/b.S3M"), 17);
    EXPECT_EQ(AudioClip::SoundTypeFromExtension("a/b.mp2"), 13);
    EXPECT_EQ(AudioClip::SoundTypeFromExtension("a/b.it"), 10);
}

TEST_F(LegacyClipTest, TheDownloadFileCallbacksEstimateTheSizeAndWaitForBytes)
{
    ScriptedDownload* download = new ScriptedDownload("http://host/a.wav");
    // The callbacks receive the download's address in place of a file name. Converting to WWW*
    // before the reinterpret_cast matters, because the address has to be that of the WWW part for
    // the cast back to be valid.
    const char* name = reinterpret_cast<const char*>(static_cast<WWW*>(download));
    unsigned size = 0;
    void* handle = nullptr;
    void* user = nullptr;
    EXPECT_EQ(AudioClip::DownloadOpen(nullptr, 0, &size, &handle, &user), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &user), FMOD_ERR_NOTREADY); // nothing arrived
    download->Arrive(std::vector<unsigned char>(1000, 7), 0.0f);
    EXPECT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &user), FMOD_ERR_NOTREADY); // bytes but no progress
    // 1,000 bytes at a progress of 1e-9 would be 10^12: reported as the largest 32-bit size.
    download->Arrive(std::vector<unsigned char>(1000, 7), 1e-9f);
    ASSERT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &user), FMOD_OK);
    EXPECT_EQ(size, 0xFFFFFFFFu);
    EXPECT_EQ(AudioClip::DownloadClose(handle, user), FMOD_OK);

    download->Arrive(std::vector<unsigned char>(1000, 7), 0.25f);
    ASSERT_EQ(AudioClip::DownloadOpen(name, 0, &size, &handle, &user), FMOD_OK);
    // The size is the bytes so far divided by progress: 1000 / 0.25 = 4000.
    EXPECT_EQ(size, 4000u);
    // The user value is the download itself, which is how read, seek and close find it again.
    EXPECT_EQ(user, static_cast<void*>(static_cast<WWW*>(download)));
    unsigned char buffer[600];
    unsigned read = 0;
    EXPECT_EQ(AudioClip::DownloadRead(handle, buffer, 600, &read, user), FMOD_OK);
    EXPECT_EQ(read, 600u);
    // After the first 600 of 1000 bytes only 400 are left. A short read delivers them and reports
    // the end of file in the same call, so the count has to be used even when the result is not
    // FMOD_OK.
    EXPECT_EQ(AudioClip::DownloadRead(handle, buffer, 600, &read, user), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(read, 400u);
    EXPECT_EQ(AudioClip::DownloadSeek(handle, 1001, user), FMOD_ERR_FILE_COULDNOTSEEK); // past the bytes
    // Seeking to exactly the end of what has arrived is allowed; one byte further is not.
    EXPECT_EQ(AudioClip::DownloadSeek(handle, 1000, user), FMOD_OK);
    download->Arrive(std::vector<unsigned char>(5000, 7), 1.0f);
    // There are 5000 bytes by now, yet the limit stays at the 4000 reported when the file was
    // opened.
    EXPECT_EQ(AudioClip::DownloadSeek(handle, 4001, user), FMOD_ERR_FILE_COULDNOTSEEK); // past the estimate
    EXPECT_EQ(AudioClip::DownloadClose(handle, user), FMOD_OK);
    EXPECT_EQ(AudioClip::DownloadClose(nullptr, user), FMOD_ERR_INVALID_PARAM);
    download->Release();
}

// A server that sends a response's head and the first half of its body, then the rest once let go
// (or, told to stop, nothing more: the connection closes mid-body).
class HalfwayServer
{
public:
    // The handler sends the full Content-Length before half the body, so the client can work out
    // its progress and can tell a cut connection from a finished one.
    explicit HalfwayServer(std::string body)
        : m_Body(std::move(body)), m_Server([this](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply) {
              const size_t half = m_Body.size() / 2;
              reply.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_Body.size()) + "\r\nConnection: close\r\n\r\n");
              reply.Send(m_Body.substr(0, half));
              std::unique_lock<std::mutex> hold(m_Lock);
              // The predicate covers a flag set before the wait begins as well as spurious
              // wake-ups.
              m_Changed.wait(hold, [this] { return m_Finish || m_Cut; });
              // After Cut alone the handler returns without the second half. If both flags are set
              // by the time it wakes, the rest is sent, so a test that cuts has to wait for the
              // download to end before the server is destroyed.
              if (m_Finish)
                  reply.Send(m_Body.substr(half));
          })
    {
    }
    // Lets go of a handler that is still waiting, so that destroying the server does not depend on
    // a thread that nobody would wake.
    ~HalfwayServer() { Finish(); }
    std::string Url() const { return m_Server.Url("/tone.wav"); }
    void Finish() { Let(m_Finish); }
    void Cut() { Let(m_Cut); }

private:
    // The flag changes under the lock so that a handler between testing the predicate and going to
    // sleep cannot miss the notification.
    void Let(bool& flag)
    {
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            flag = true;
        }
        m_Changed.notify_all();
    }
    std::string m_Body;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Finish = false;
    bool m_Cut = false;
    // Declared last so that the lock, condition and flags exist before a handler can run, and
    // outlive the server on destruction.
    LoopbackHttpServer m_Server;
};

// Bytes may be arriving on another thread, so the size is read under the download's lock.
size_t Arrived(WWW& download)
{
    download.LockData();
    const size_t size = download.GetPartialSize();
    download.UnlockData();
    return size;
}

TEST_F(LegacyClipTest, ANonStreamedDownloadHasNoSoundUntilRebuiltWhenComplete)
{
    Start();
    const std::vector<unsigned char> wave = WaveBytes(Sine(4800, 1, 48000, 1000.0), 1, 48000);
    HalfwayServer server(std::string(wave.begin(), wave.end()));
    WWW* download = WWW::Create(server.Url().c_str(), nullptr, 0, WWWHeaders());
    ASSERT_NE(download, nullptr);
    // The server stops at half until told otherwise, so waiting for an exact size cannot overshoot
    // it.
    ASSERT_TRUE(palvo_test::WaitFor("half the body", [&] { return Arrived(*download) == wave.size() / 2; }));
    EXPECT_FLOAT_EQ(download->GetProgress(), 0.5f);
    AudioClip* clip = NewClip();
    // Attaching succeeds on an incomplete download: the clip accepts the source now, and only the
    // sound is missing.
    ASSERT_TRUE(clip->AttachLegacyProducer(download, nullptr, false, false, 0));
    // One reference is the test's and one the clip's, so the test's Release at the end does not
    // take the download from the clip.
    EXPECT_EQ(download->GetRetainCount(), 2);
    EXPECT_EQ(clip->GetSoundHandle().operator->(), nullptr);
    EXPECT_EQ(clip->GetLegacyData()->state, 3);

    server.Finish();
    // Rebuilding needs the whole body, so the test waits for it after letting the server go on.
    download->BlockUntilDone();
    ASSERT_EQ(download->GetError(), nullptr);
    EXPECT_FLOAT_EQ(download->GetProgress(), 1.0f);
    EXPECT_TRUE(clip->RebuildSound());
    ASSERT_NE(clip->GetSoundHandle().operator->(), nullptr);
    EXPECT_EQ(clip->GetLegacyData()->state, 0);
    EXPECT_EQ(clip->GetSoundHandle()->GetMode(), 0x2000151u);
    unsigned frames = 0;
    EXPECT_EQ(clip->GetSoundHandle()->GetSound()->getLength(&frames, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(frames, 4800u);
    EXPECT_TRUE(Lines(kLogError).empty());
    download->Release();
}

// The connection closes halfway: a download that must be complete gives no sound; a streamed one
// plays what arrived and ends.
TEST_F(LegacyClipTest, ADownloadThatStopsMidBodyGivesNoSoundOrEndsEarly)
{
    Start();
    const std::vector<unsigned char> wave = WaveBytes(Sine(4800, 1, 48000, 1000.0), 1, 48000);
    for (bool stream : {false, true})
    {
        SCOPED_TRACE(stream ? "streamed" : "complete");
        LoggedLines().clear();
        HalfwayServer server(std::string(wave.begin(), wave.end()));
        WWW* download = WWW::Create(server.Url().c_str(), nullptr, 0, WWWHeaders());
        ASSERT_TRUE(palvo_test::WaitFor("half the body", [&] { return Arrived(*download) == wave.size() / 2; }));
        server.Cut();
        // Waits for the closed connection to be noticed, so the clip is attached to a download
        // that will get no more bytes.
        download->BlockUntilDone();
        AudioClip* clip = NewClip();
        ASSERT_TRUE(clip->AttachLegacyProducer(download, nullptr, stream, false, 0));
        if (!stream)
            EXPECT_EQ(clip->GetSoundHandle().operator->(), nullptr);
        else
        {
            ASSERT_NE(clip->GetSoundHandle().operator->(), nullptr);
            EXPECT_EQ(clip->GetSoundHandle()->GetMode(), 0x20000D1u);
            // Of the 4,778 sample bytes that came, 2,389 frames; then the stream's end.
            FMOD::Sound* sound = clip->GetSoundHandle()->GetSound();
            std::vector<float> buffered;
            bool ended = false;
            // The stream is filled in the background, so the test polls until its end is reported;
            // the last poll leaves the samples in buffered.
            ASSERT_TRUE(palvo_test::WaitFor("the stream's end", [&] {
                buffered = PlatformAudioTesting::StreamBuffered(sound, &ended);
                return ended;
            }));
            // The file is 44 header bytes plus 4800 * 2 sample bytes, 9644 in all. Half is 4822,
            // less the header 4778, and at two bytes a frame that makes 2389.
            EXPECT_EQ(buffered.size(), 2389u);
            SoundChannel channel = clip->CreateChannel(false, 0);
            ASSERT_NE(channel.operator->(), nullptr);
            // Each pass moves the test clock on by 1024 frames at 48 kHz, about 21 ms, and the
            // 2389 frames last about 50 ms. The channel handle reads as null once playback has
            // ended.
            EXPECT_TRUE(FramesUntil([&] {
                SoundTestSeconds() += 1024 / 48000.0;
                return channel.operator->() == nullptr;
            }));
        }
        EXPECT_TRUE(Lines(kLogError).empty());
        download->Release();
    }
}

TEST_F(LegacyClipTest, DownloadedBytesFromTheLoopbackServerBecomeASound)
{
    Start();
    const std::vector<unsigned char> wave = WaveBytes(Sine(2400, 1, 48000, 1000.0), 1, 48000);
    const std::string body(wave.begin(), wave.end());
    // The handler refers to body rather than copying it, so body is declared before the server and
    // destroyed after it.
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply) {
        reply.Respond(200, "OK", {{"Content-Type", "audio/wav"}}, body);
    });
    WWW* download = WWW::Create(server.Url("/tone.wav").c_str(), nullptr, 0, WWWHeaders());
    ASSERT_NE(download, nullptr);
    // With every byte present before the attach, the sound is there at once and no rebuild is
    // needed.
    download->BlockUntilDone();
    ASSERT_EQ(download->GetError(), nullptr);
    AudioClip* clip = NewClip();
    ASSERT_TRUE(clip->AttachLegacyProducer(download, nullptr, false, false, 0));
    ASSERT_NE(clip->GetSoundHandle().operator->(), nullptr);
    unsigned frames = 0;
    EXPECT_EQ(clip->GetSoundHandle()->GetSound()->getLength(&frames, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(frames, 2400u);
    download->Release();
}

// Foreign bytes under a sound type: one line, no sound. The layer's "name" of a download is the
// download object itself, so the line names no resource rather than reading that object as text.
TEST_F(LegacyClipTest, AForeignDownloadIsLoggedOnceAndGivesNoSound)
{
    Start();
    const std::string body(3000, 'Z');
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply) { reply.Respond(200, "OK", {}, body); });
    WWW* download = WWW::Create(server.Url("/noise.wav").c_str(), nullptr, 0, WWWHeaders());
    download->BlockUntilDone();
    AudioClip* clip = NewClip();
    // The .wav extension is enough for the attach to succeed; the bytes are judged only when a
    // sound is made from them.
    ASSERT_TRUE(clip->AttachLegacyProducer(download, nullptr, false, false, 0));
    EXPECT_EQ(clip->GetSoundHandle().operator->(), nullptr);
    EXPECT_EQ(Lines(kLogError), std::vector<std::string>{std::string("Error: Cannot create FMOD::Sound instance for resource , (") + FMOD_ErrorString(FMOD_ERR_FORMAT) + ")"});
    download->Release();
}

TEST_F(LegacyClipTest, AQueueGivesOnlyWholeRequests)
{
    Start();
    AudioClip* plain = NewClip();
    unsigned char out[8] = {};
    // The queue writes to the memory this points at. The same pointer serves every call and
    // results are read from the start of out, so a call must not move it.
    void* buffer = out;
    EXPECT_FALSE(plain->GetQueuedAudioData(&buffer, 4));
    EXPECT_EQ(Lines(kLogError), std::vector<std::string>{"Trying to call bool AudioClip::GetQueuedAudioData(void **, unsigned int) on non-legacy AudioClip!"});

    AudioClip* clip = NewClip();
    // The test needs only a distinct address to pass as the movie and compare afterwards.
    int movie = 0;
    ASSERT_TRUE(clip->AttachLegacyProducer(nullptr, &movie, false, false, 0));
    EXPECT_EQ(clip->GetMovie(), &movie);
    const uint8_t six[] = {1, 2, 3, 4, 5, 6};
    clip->QueueAudioData(six, sizeof(six));
    // Eight asked of six: nothing moves, so four and then two come out in order.
    EXPECT_FALSE(clip->GetQueuedAudioData(&buffer, 8));
    EXPECT_TRUE(clip->GetQueuedAudioData(&buffer, 4));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Continues where the last read stopped, at the fifth byte, and overwrites the start of out.
    EXPECT_TRUE(clip->GetQueuedAudioData(&buffer, 2));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 2), (std::vector<uint8_t>{5, 6}));
    // An empty queue refuses even a single byte.
    EXPECT_FALSE(clip->GetQueuedAudioData(&buffer, 1));
}

// A movie's clip is a stream of 22,050 Hz mono 16-bit PCM whose reads of 4,096 samples take the
// queue's front only when a whole read is queued.
TEST_F(LegacyClipTest, AMovieClipStreamsItsQueueInWholeReads)
{
    Start();
    AudioClip* clip = NewClip();
    int movie = 0;
    ASSERT_TRUE(clip->AttachLegacyProducer(nullptr, &movie, false, false, 0));
    ASSERT_NE(clip->GetSoundHandle().operator->(), nullptr);
    EXPECT_EQ(clip->GetSoundHandle()->GetMode(), 0x20004D1u);
    FMOD::Sound* sound = clip->GetSoundHandle()->GetSound();
    int channels = 0;
    float rate = 0;
    sound->getFormat(nullptr, nullptr, &channels, nullptr);
    sound->getDefaults(&rate, nullptr, nullptr, nullptr);
    EXPECT_EQ(channels, 1);
    // The stream's rate is the movie's, not the 48000 that NewClip stored in the clip.
    EXPECT_EQ(rate, 22050.0f);

    // Sample i is 8 * (i - 2048): a read of 8,191 bytes waits, the 8,192nd byte lets it through.
    std::vector<uint8_t> pcm;
    for (int i = 0; i < 4096; ++i)
    {
        // Values run from -16384 to 16376, which fits 16 bits, and no two are equal, so a lost or
        // swapped sample is noticed. They are pushed low byte first.
        const int16_t value = static_cast<int16_t>(8 * (i - 2048));
        pcm.push_back(static_cast<uint8_t>(value));
        pcm.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
    }
    // A read takes 4096 * 2 = 8192 bytes. The first call leaves the queue one byte short and the
    // second completes it across the boundary between two calls.
    clip->QueueAudioData(pcm.data(), pcm.size() - 1);
    clip->QueueAudioData(pcm.data() + pcm.size() - 1, 1);
    std::vector<float> buffered;
    ASSERT_TRUE(palvo_test::WaitFor("the stream's read", [&] { return (buffered = PlatformAudioTesting::StreamBuffered(sound)).size() == 4096; }));
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(buffered[static_cast<size_t>(i)], static_cast<float>(8 * (i - 2048)) / 32768.0f) << i;
    unsigned char out[1];
    void* buffer = out;
    // The stream took exactly the 8192 queued bytes, so nothing is left.
    EXPECT_FALSE(clip->GetQueuedAudioData(&buffer, 1));
}
}
