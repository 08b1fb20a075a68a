// Clips fed at run time by a download: the types a URL may carry, the file callbacks over the
// download's bytes (an estimate of the size, never a division by a zero progress), rebuilding
// once a download is complete, and the queue a movie fills.
#include <mutex>

#include "Runtime/WebRequest/WWW.h"
#include "Tests/Audio/SoundTestSupport.h"
#include "Tests/WebRequest/LoopbackHttpServer.h"

namespace
{
// A download whose bytes and progress the test sets.
class ScriptedDownload : public WWW
{
public:
    explicit ScriptedDownload(std::string url) : WWW(false, Hash128(), 0), m_Url(std::move(url)) {}
    void Arrive(const std::vector<unsigned char>& bytes, float progress)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Bytes = bytes;
        m_Progress = progress;
    }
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
        LoggedLines().clear();
        ScriptedDownload* download = new ScriptedDownload(c.url);
        AudioClip* clip = NewClip();
        EXPECT_FALSE(clip->AttachLegacyProducer(download, nullptr, c.stream, false, c.soundType)) << c.url;
        EXPECT_EQ(Lines(kLogError), std::vector<std::string>{c.error}) << c.url;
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
    EXPECT_EQ(size, 4000u);
    EXPECT_EQ(user, static_cast<void*>(static_cast<WWW*>(download)));
    unsigned char buffer[600];
    unsigned read = 0;
    EXPECT_EQ(AudioClip::DownloadRead(handle, buffer, 600, &read, user), FMOD_OK);
    EXPECT_EQ(read, 600u);
    EXPECT_EQ(AudioClip::DownloadRead(handle, buffer, 600, &read, user), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(read, 400u);
    EXPECT_EQ(AudioClip::DownloadSeek(handle, 1001, user), FMOD_ERR_FILE_COULDNOTSEEK); // past the bytes
    EXPECT_EQ(AudioClip::DownloadSeek(handle, 1000, user), FMOD_OK);
    download->Arrive(std::vector<unsigned char>(5000, 7), 1.0f);
    EXPECT_EQ(AudioClip::DownloadSeek(handle, 4001, user), FMOD_ERR_FILE_COULDNOTSEEK); // past the estimate
    EXPECT_EQ(AudioClip::DownloadClose(handle, user), FMOD_OK);
    EXPECT_EQ(AudioClip::DownloadClose(nullptr, user), FMOD_ERR_INVALID_PARAM);
    download->Release();
}

TEST_F(LegacyClipTest, ANonStreamedDownloadHasNoSoundUntilRebuiltWhenComplete)
{
    Start();
    const std::vector<unsigned char> wave = WaveBytes(Sine(4800, 1, 48000, 1000.0), 1, 48000);
    ScriptedDownload* download = new ScriptedDownload("http://host/tone.wav");
    download->Arrive(std::vector<unsigned char>(wave.begin(), wave.begin() + static_cast<ptrdiff_t>(wave.size() / 2)), 0.5f);
    AudioClip* clip = NewClip();
    ASSERT_TRUE(clip->AttachLegacyProducer(download, nullptr, false, false, 0));
    EXPECT_EQ(download->GetRetainCount(), 2);
    EXPECT_EQ(clip->GetSoundHandle().operator->(), nullptr);
    EXPECT_EQ(clip->GetLegacyData()->state, 3);
    download->Arrive(wave, 1.0f);
    EXPECT_TRUE(clip->RebuildSound());
    ASSERT_NE(clip->GetSoundHandle().operator->(), nullptr);
    EXPECT_EQ(clip->GetLegacyData()->state, 0);
    unsigned frames = 0;
    EXPECT_EQ(clip->GetSoundHandle()->GetSound()->getLength(&frames, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(frames, 4800u);
    EXPECT_TRUE(Lines(kLogError).empty());
    download->Release();
}

TEST_F(LegacyClipTest, DownloadedBytesFromTheLoopbackServerBecomeASound)
{
    Start();
    const std::vector<unsigned char> wave = WaveBytes(Sine(2400, 1, 48000, 1000.0), 1, 48000);
    const std::string body(wave.begin(), wave.end());
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply) {
        reply.Respond(200, "OK", {{"Content-Type", "audio/wav"}}, body);
    });
    WWW* download = WWW::Create(server.Url("/tone.wav").c_str(), nullptr, 0, WWWHeaders());
    ASSERT_NE(download, nullptr);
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

TEST_F(LegacyClipTest, AQueueGivesOnlyWholeRequests)
{
    Start();
    AudioClip* plain = NewClip();
    unsigned char out[8] = {};
    void* buffer = out;
    EXPECT_FALSE(plain->GetQueuedAudioData(&buffer, 4));
    EXPECT_EQ(Lines(kLogError), std::vector<std::string>{"Trying to call bool AudioClip::GetQueuedAudioData(void **, unsigned int) on non-legacy AudioClip!"});

    AudioClip* clip = NewClip();
    int movie = 0;
    ASSERT_TRUE(clip->AttachLegacyProducer(nullptr, &movie, false, false, 0));
    EXPECT_EQ(clip->GetMovie(), &movie);
    clip->GetLegacyData()->queue = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(clip->GetQueuedAudioData(&buffer, 8));
    EXPECT_EQ(clip->GetLegacyData()->queue, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(clip->GetQueuedAudioData(&buffer, 4));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(clip->GetLegacyData()->queue, (std::vector<uint8_t>{5, 6}));
}
}
