// Movies into textures: the texture cache, the frame sampler and the video player over the media
// layer, on the headless GL context.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Classes/PalvoAppController.h"
#include "Classes/PalvoAssert.h"
#include "Classes/Palvo/CMVideoSampling.h"
#include "Classes/Palvo/CVTextureCache.h"
#include "Classes/Palvo/DisplaySurface.h"
#include "Classes/Palvo/FullscreenVideo.h"
#include "Classes/Palvo/VideoPlayer.h"
#include "Platform/Media/PlatformMedia.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/GfxDeviceGLES/ContextGLES.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/VirtualFileSystem/TestFolder.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// The context's name picks the API constant: "gles2" gives apiOpenGLES2, and any other name falls
// through to apiOpenGLES3.
int ContextAPI()
{
    return GetGLESTestContext().name == "gles2" ? apiOpenGLES2 : apiOpenGLES3;
}

class VideoGLTest : public GLESContextTest
{
protected:
    // The base set-up runs first because api comes from the base fixture. The installed wrapper
    // and the selected API are global settings, so TearDown has to undo both or the next test
    // would inherit them.
    void SetUp() override
    {
        GLESContextTest::SetUp();
        SetActiveApiWrapperGLES(api);
        PalvoSetSelectedRenderingAPIForTests(ContextAPI());
    }
    // Resets the media layer while the GL wrapper and the API selection are still in place, then
    // clears those two in the reverse of SetUp's order. The base, which supplies api, goes last.
    void TearDown() override
    {
        PlatformMediaReset();
        PalvoSetSelectedRenderingAPIForTests(0);
        SetActiveApiWrapperGLES(nullptr);
        GLESContextTest::TearDown();
    }

    // RGBA of the texture's pixels, bottom row first.
    std::vector<uint8_t> ReadTexture(GLuint name, int width, int height)
    {
        // The width is widened before the multiplication, so the product is computed in size_t. A
        // 4x2 texture takes 4 * 2 * 4 = 32 bytes.
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
        GLuint fbo = 0;
        api->glGenFramebuffers(1, &fbo);
        api->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // OpenGL ES has no call that reads a texture directly, so the texture is attached to a
        // temporary framebuffer and read through that.
        api->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        // Pixels of four bytes always meet GL's default pack alignment of 4, so rows arrive
        // without padding and the vector can be compared as one run of bytes.
        api->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Framebuffer 0 is left bound, whatever was bound before the call.
        api->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        api->glDeleteFramebuffers(1, &fbo);
        return rgba;
    }
};

TEST_F(VideoGLTest, CacheTextureHoldsTheBufferInRGBAOrderSampledLinearAndClamped)
{
    // Four columns, two rows of BGRA; rows top-down in the buffer.
    const uint8_t bgra[2][16] = {
        {0, 0, 255, 255, /**/ 0, 255, 0, 255, /**/ 255, 0, 0, 255, /**/ 10, 20, 30, 40},
        {255, 255, 255, 255, /**/ 0, 0, 0, 255, /**/ 1, 2, 3, 4, /**/ 200, 100, 50, 128},
    };
    PlatformPixelBuffer* buffer = static_cast<PlatformPixelBuffer*>(CreateCVPixelBuffer(4, 2));
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(0x42475241u, buffer->PixelFormat());
    // One copy of 32 bytes covers both rows, which relies on the buffer's rows being 16 bytes long
    // with nothing between them.
    std::memcpy(buffer->BaseAddress(), bgra, sizeof(bgra));
    PlatformSampleBuffer* sample = PlatformSampleBuffer::Create(buffer, PlatformMediaTimeZero());
    // The sample now stands for the buffer, so the creator's reference can go. From here on the
    // pixels are reached through the sample alone.
    buffer->Release();

    CMVideoSampling sampling;
    CMVideoSamplingInit(&sampling);
    ASSERT_NE(nullptr, sampling.cvTextureCache);
    int w = 0, h = 0;
    const uintptr_t name = CMVideoSamplingSample(&sampling, sample, &w, &h);
    // The sample goes before the texture is read, so the sampler itself must keep alive whatever
    // the returned texture depends on.
    sample->Release();
    ASSERT_NE(0u, name);
    EXPECT_EQ(4, w);
    EXPECT_EQ(2, h);
    EXPECT_EQ(name, CMVideoSamplingLastTexture(&sampling));
    EXPECT_TRUE(IsCVTextureFlipped(sampling.cvTextureCacheTexture));

    // GL's row 0 is the buffer's first (top) row.
    const std::vector<uint8_t> want = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 30, 20, 10, 40,
                                       255, 255, 255, 255, 0, 0, 0, 255, 3, 2, 1, 4, 50, 100, 200, 128};
    // Red and blue change places and alpha is passed through untouched: the buffer's 10, 20, 30,
    // 40 is read back as 30, 20, 10, 40.
    EXPECT_EQ(want, ReadTexture(static_cast<GLuint>(name), 4, 2));

    // glGetTexParameteriv answers for the texture bound to the target, so the sampled one is bound
    // for the queries and unbound after them.
    api->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
    GLint value = 0;
    const GLenum names[] = {GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
    const GLint wants[] = {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    for (int i = 0; i < 4; ++i)
    {
        api->glGetTexParameteriv(GL_TEXTURE_2D, names[i], &value);
        EXPECT_EQ(wants[i], value) << "parameter " << i;
    }
    api->glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), Error());
    // Releasing also nulls the sampler's pointers, which the two checks below rely on.
    CMVideoSamplingRelease(&sampling);
    EXPECT_EQ(nullptr, sampling.cvTextureCache);
    EXPECT_EQ(nullptr, sampling.cvImageBuffer);
}

// Covers the direction opposite to sampling: GL draws into the texture, and the CPU then sees the
// result in the pixel buffer behind it.
TEST_F(VideoGLTest, DrawnCacheTextureIsReadBackIntoItsBufferOnLock)
{
    void* cache = CreateCVTextureCache();
    void* pixels = nullptr;
    // One call yields two handles, the texture as the result and its buffer through the last
    // argument. They are released separately at the end, with the cache last.
    void* texture = CreateCVBackedTexture(cache, 2, 1, &pixels);
    ASSERT_NE(nullptr, texture);
    GLuint fbo = 0;
    api->glGenFramebuffers(1, &fbo);
    api->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    api->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GetGLTextureFromCVTextureCache(texture), 0);
    // Opaque red tells the channel orders apart: RGBA 255, 0, 0, 255 has to reach the buffer as
    // the bytes 0, 0, 255, 255.
    api->glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    api->glClear(GL_COLOR_BUFFER_BIT);
    api->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    api->glDeleteFramebuffers(1, &fbo);
    PlatformPixelBuffer* buffer = static_cast<PlatformPixelBuffer*>(pixels);
    // The drawn pixels are fetched by Lock, so the base address is read only between Lock and
    // Unlock. The bytes are copied out, which lets the comparison wait until after Unlock.
    buffer->Lock();
    // Two pixels in one row at four bytes each make the 8 bytes.
    const std::vector<uint8_t> bgra(buffer->BaseAddress(), buffer->BaseAddress() + 8);
    buffer->Unlock();
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 255, 255}), bgra);
    ReleaseCVTexture(texture);
    buffer->Release();
    ReleaseCVTextureCache(cache);
}

TEST_F(VideoGLTest, EachFrameGoesIntoATextureOtherThanTheShownOne)
{
    // Frames of one colour (BGRA) and their RGBA readback.
    struct Frame
    {
        int width, height;
        uint8_t bgra[4];
        uint8_t rgba[4];
    };
    // Four frames share one size so that a texture has the chance to come round again, and the
    // fifth changes the size. The fourth colour has four different values, which would expose
    // swapped channels or a lost alpha.
    const Frame frames[] = {{4, 2, {0, 0, 255, 255}, {255, 0, 0, 255}},
                            {4, 2, {0, 255, 0, 255}, {0, 255, 0, 255}},
                            {4, 2, {255, 0, 0, 255}, {0, 0, 255, 255}},
                            {4, 2, {10, 20, 30, 40}, {30, 20, 10, 40}},
                            {2, 3, {200, 100, 50, 128}, {50, 100, 200, 128}}};
    CMVideoSampling sampling;
    CMVideoSamplingInit(&sampling);
    std::vector<uintptr_t> names;
    for (const Frame& f : frames)
    {
        PlatformPixelBuffer* buffer = static_cast<PlatformPixelBuffer*>(CreateCVPixelBuffer(static_cast<size_t>(f.width), static_cast<size_t>(f.height)));
        ASSERT_NE(nullptr, buffer);
        for (int i = 0; i < f.width * f.height; ++i)
            std::memcpy(buffer->BaseAddress() + i * 4, f.bgra, 4);
        PlatformSampleBuffer* sample = PlatformSampleBuffer::Create(buffer, PlatformMediaTimeZero());
        buffer->Release();
        // The name handed out for the previous frame counts as the one on show; before the first
        // frame there is none, hence 0.
        const uintptr_t shown = names.empty() ? 0 : names.back();
        int w = 0, h = 0;
        const uintptr_t name = CMVideoSamplingSample(&sampling, sample, &w, &h);
        sample->Release();
        ASSERT_NE(0u, name);
        // Writing into the texture on show would change a picture that may still be in use, so
        // each new frame must arrive under a different name.
        EXPECT_NE(shown, name);
        std::vector<uint8_t> want;
        for (int i = 0; i < f.width * f.height; ++i)
            want.insert(want.end(), f.rgba, f.rgba + 4);
        // Each frame is read back before the next is sampled, because its texture is due for
        // reuse: the third frame overwrites the first one's.
        EXPECT_EQ(want, ReadTexture(static_cast<GLuint>(name), f.width, f.height));
        names.push_back(name);
    }
    // Two textures take turns while the size stays; another size gets a texture of its own.
    EXPECT_EQ(names[0], names[2]);
    // With a and b as the two textures, the names run a, b, a, b, and the 2x3 frame then adds c.
    EXPECT_EQ(names[1], names[3]);
    EXPECT_NE(names[0], names[4]);
    EXPECT_NE(names[1], names[4]);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), Error());
    // Releasing the sampler leaves no texture behind.
    CMVideoSamplingRelease(&sampling);
    // glIsTexture is fetched by name as a plain function pointer. It returns false for a deleted
    // name, and since each name here was bound earlier, false can't mean a name that was merely
    // never used.
    const auto isTexture = reinterpret_cast<PFNGLISTEXTUREPROC>(GetGLProcAddressGLES("glIsTexture"));
    ASSERT_NE(nullptr, isTexture);
    for (const uintptr_t name : names)
        EXPECT_FALSE(isTexture(static_cast<GLuint>(name))) << name;
}

// Runs without a GL context. The address of an int stands where a texture handle belongs, so the
// API check has to throw before the argument is used as a texture.
TEST(VideoCacheAPI, GLNameUnderMetalIsAProgrammingError)
{
    PalvoSetSelectedRenderingAPIForTests(apiMetal);
    int dummy = 0;
    try
    {
        GetGLTextureFromCVTextureCache(&dummy);
        // Reached only if the call returned instead of throwing.
        ADD_FAILURE() << "no error";
    }
    catch (const PalvoInternalInconsistency& e)
    {
        // The exception is caught by hand, not with EXPECT_THROW, because its text is checked as
        // well: it is the failed condition itself.
        EXPECT_STREQ("PalvoSelectedRenderingAPI() != apiMetal", e.what());
    }
    PalvoSetSelectedRenderingAPIForTests(apiOpenGLES3);
    // The mirror case: asking for a Metal texture while a GLES API is selected throws too.
    EXPECT_THROW(GetMetalTextureFromCVTextureCache(&dummy), PalvoInternalInconsistency);
    PalvoSetSelectedRenderingAPIForTests(0);
}

// Counts the player's callbacks, so a test can tell a single call from a repeated one. Assigning a
// fresh Recorder() clears the counts but keeps the object's address, so a delegate pointer taken
// earlier stays valid.
struct Recorder : VideoPlayerDelegate
{
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
    void onPlayerError(const PlatformMediaError* error) override
    {
        ++errors;
        // Each error overwrites this flag, so it describes the latest one. The error is only
        // compared with null and its pointer is not kept.
        withError = error != nullptr;
    }
    int ready = 0, finished = 0, errors = 0;
    bool withError = false;
};

// Adds a folder of generated movies, written anew for each test, and helpers that load a movie and
// describe the frame it shows.
class VideoPlayerTest : public VideoGLTest
{
protected:
    void SetUp() override
    {
        VideoGLTest::SetUp();
        // The folder exists before anything below can fail; gtest still runs TearDown after a
        // failed SetUp, and the folder is deleted there.
        s_Folder = new TestFolder();
        RecipeOptions options;
        options.movies = true;
        // A fatal failure here makes gtest skip the test body, so no test runs against missing
        // movies.
        ASSERT_TRUE(WriteMovies(options, s_Folder->Path()));
    }
    void TearDown() override
    {
        // The base goes first because it resets the media layer, which may still be using movies
        // in the folder deleted next.
        VideoGLTest::TearDown();
        delete s_Folder;
        s_Folder = nullptr;
    }
    static std::string Movie(const char* name) { return s_Folder->Path() + "/Raw/" + name; }

    // The delegate is set before the load so that the callbacks arriving while the pending work is
    // finished are counted. A true result from loadVideo means only that loading began: a missing
    // file passes here too and reports its error through the delegate. The assertion leaves this
    // helper alone, so the calling test carries on.
    void Load(VideoPlayer& player, const std::string& url)
    {
        player.delegate = &recorder;
        ASSERT_TRUE(player.loadVideo(url));
        PlatformMediaFinishPendingWork();
    }

    // "none", "same" or "R,G,B" of the centre pixel.
    std::string Poll(VideoPlayer& player, intptr_t& last, int tolerance)
    {
        // Each Poll asks the player for its texture exactly once, so a list of polls matches a
        // list of calls one to one.
        const intptr_t texture = player.curFrameTexture();
        if (texture == 0)
        {
            // Forgetting the last name means a texture that follows a gap is described by its
            // colour, even if it has the same name as before.
            last = 0;
            return "none";
        }
        const std::vector<uint8_t> rgba = ReadTexture(static_cast<GLuint>(texture), 64, 48);
        // Row 24, column 32 of a 64x48 image is pixel 24 * 64 + 32 = 1568, which starts at byte
        // 6272.
        const uint8_t* p = &rgba[(24 * 64 + 32) * 4];
        std::string text;
        for (int c = 0; c < 3; ++c)
        {
            // Round to the nearest of 0 and 255 within the tolerance, so the H.264 copy prints the same.
            int v = p[c];
            // With a tolerance of 3, a value of 2 becomes 0 and 253 becomes 255, while 128 stays
            // as it is. A tolerance of 0 changes nothing.
            if (v <= tolerance)
                v = 0;
            else if (v >= 255 - tolerance)
                v = 255;
            text += (c ? "," : "") + std::to_string(v);
        }
        const bool same = texture == last;
        last = texture;
        return same ? "same" : text;
    }

    static TestFolder* s_Folder;
    Recorder recorder;
};
TestFolder* VideoPlayerTest::s_Folder = nullptr;

// One tick moves the clock by 1/60 s and the movie has 30 frames a second, so a frame lasts two
// ticks. Eight polls with a tick after each cover 8/60 s, the full length of the four frames.
TEST_F(VideoPlayerTest, PollsSixtyASecondOfAThirtyFrameMovie)
{
    struct Case
    {
        const char* file;
        int tolerance;
    };
    // The AVI colours must match exactly; the H.264 copy is lossy and gets a margin of 3 on each
    // channel.
    for (const Case& c : {Case{"colours.avi", 0}, Case{"colours.mp4", 3}})
    {
        SCOPED_TRACE(c.file);
        VideoPlayer player;
        Load(player, Movie(c.file));
        ASSERT_EQ(1, recorder.ready);
        EXPECT_EQ(64.0, player.videoSize().width);
        EXPECT_EQ(48.0, player.videoSize().height);
        // Four frames at 30 a second last 4/30 s, about 0.133 s.
        EXPECT_NEAR(4.0 / 30.0, player.durationSeconds(), 1e-9);
        ASSERT_TRUE(player.playToTexture());
        intptr_t last = 0;
        std::vector<std::string> polls;
        for (int i = 0; i < 8; ++i)
        {
            polls.push_back(Poll(player, last, c.tolerance));
            if (i == 2)
            {
                // Time stands: nothing more is read.
                EXPECT_EQ(last, player.curFrameTexture());
            }
            PlatformMediaRunLoopTick();
        }
        // Texture names can be reused, so repeats are told by the reader, not the name: the
        // expected list marks only what the Part's algorithm repeats.
        const std::vector<std::string> want = {"none", "0,255,0", "0,0,255", "same", "255,255,255", "same", "none", "none"};
        // The movie opens with a red frame that never shows up: the first poll has no texture yet
        // and the second already gives the green frame. After white has been shown and repeated,
        // the movie is over and the polls return to none.
        EXPECT_EQ(want, polls);
        // The end is reported once, even though polling and ticking go on until the loop is done.
        EXPECT_EQ(1, recorder.finished);
        // The next movie expects exactly one ready callback of its own, so the counts start over.
        recorder = Recorder();
    }
}

// The movie's four frames are red, green, blue and white. Holding or releasing each sample steers
// which buffer the reader may decode into next, and the centre pixels show whether a held picture
// was overwritten.
TEST_F(VideoPlayerTest, TheReaderDecodesOnlyIntoBuffersNobodyHolds)
{
    PlatformMediaError error;
    // On failure the result is null and the reason is left in error, which the next line prints.
    std::unique_ptr<PlatformAssetReader> reader = PlatformAssetReader::Create(PlatformMediaAsset::CreateWithURL(Movie("colours.avi")), error);
    ASSERT_NE(nullptr, reader) << error.failureReason;
    ASSERT_TRUE(reader->AddVideoOutput(kPlatformPixelFormatBGRA));
    ASSERT_TRUE(reader->StartReading());
    // The centre pixel, BGRA.
    auto centre = [](PlatformPixelBuffer* image) {
        // The offset assumes rows of 64 * 4 = 256 bytes with no padding.
        const uint8_t* p = image->BaseAddress() + (24 * 64 + 32) * 4;
        return std::vector<uint8_t>(p, p + 4);
    };
    const std::vector<uint8_t> red = {0, 0, 255, 255}, green = {0, 255, 0, 255}, blue = {255, 0, 0, 255}, white = {255, 255, 255, 255};

    PlatformSampleBuffer* first = reader->CopyNextSampleBuffer();
    PlatformSampleBuffer* second = reader->CopyNextSampleBuffer();
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // The first sample is still held, so the second frame needs a buffer of its own.
    EXPECT_NE(first->ImageBuffer(), second->ImageBuffer());
    EXPECT_EQ(green, centre(second->ImageBuffer()));
    // The address is noted before the sample goes and serves only for comparison with the next
    // frame's buffer.
    PlatformPixelBuffer* freed = second->ImageBuffer();
    second->Release();

    PlatformSampleBuffer* third = reader->CopyNextSampleBuffer();
    ASSERT_NE(nullptr, third);
    // The green frame's buffer is the one nobody holds, so blue is decoded into it, while the
    // first buffer must still show red.
    EXPECT_EQ(freed, third->ImageBuffer());
    EXPECT_EQ(blue, centre(third->ImageBuffer()));
    EXPECT_EQ(red, centre(first->ImageBuffer()));
    // Held by something other than a sample (a texture does so): never written again.
    PlatformPixelBuffer* kept = third->ImageBuffer();
    // This extra reference outlives the sample released on the next line, so the buffer stays in
    // use although no sample refers to it any more.
    kept->Retain();
    third->Release();

    PlatformSampleBuffer* fourth = reader->CopyNextSampleBuffer();
    ASSERT_NE(nullptr, fourth);
    // Both earlier buffers are held at this point, one by its sample and one by the reference
    // alone, so white has to go into a third buffer.
    EXPECT_NE(kept, fourth->ImageBuffer());
    EXPECT_NE(first->ImageBuffer(), fourth->ImageBuffer());
    EXPECT_EQ(white, centre(fourth->ImageBuffer()));
    EXPECT_EQ(blue, centre(kept));
    EXPECT_EQ(red, centre(first->ImageBuffer()));
    // A null sample alone doesn't say why reading stopped; the status checked next tells a
    // finished movie from a failed one.
    EXPECT_EQ(nullptr, reader->CopyNextSampleBuffer());
    EXPECT_EQ(kAssetReaderCompleted, reader->Status());

    // What is still held outlives the reader.
    reader.reset();
    EXPECT_EQ(blue, centre(kept));
    EXPECT_EQ(white, centre(fourth->ImageBuffer()));
    // This pays back the Retain above. The two samples that follow are released because each
    // CopyNextSampleBuffer result belongs to its caller.
    kept->Release();
    first->Release();
    fourth->Release();
}

TEST_F(VideoPlayerTest, SeekingTruncatesToWholeSecondsAndASecondLoadSwapsTheItem)
{
    VideoPlayer player;
    Load(player, Movie("long.avi"));
    ASSERT_TRUE(player.playVideoPlayer());
    // Ninety ticks of 1/60 s take the clock to 1.5 s, written below as the fraction 3/2 and
    // compared exactly, without a floating-point margin.
    for (int i = 0; i < 90; ++i)
        PlatformMediaRunLoopTick();
    EXPECT_EQ(0, PlatformMediaTimeCompare(PlatformMediaTimeMake(3, 2), player.player()->CurrentTime()));
    // 0.9 tells truncation from rounding: it lands on 0, where rounding to the nearest second
    // would give 1.
    player.seekTo(0.9f);
    EXPECT_EQ(0, PlatformMediaTimeCompare(PlatformMediaTimeZero(), player.player()->CurrentTime()));
    player.seekTo(2.5f);
    EXPECT_EQ(0, PlatformMediaTimeCompare(PlatformMediaTimeMake(2, 1), player.player()->CurrentTime()));

    PlatformPlayerItem* first = player.player()->CurrentItem().get();
    PlatformPlayer* same = player.player();
    // The second load is made on a player that already has an item. The platform player object
    // stays and only its item is exchanged, so the duration checked at the end is the new movie's.
    ASSERT_TRUE(player.loadVideo(Movie("colours.avi")));
    PlatformMediaFinishPendingWork();
    EXPECT_EQ(same, player.player());
    EXPECT_NE(first, player.player()->CurrentItem().get());
    EXPECT_NEAR(4.0 / 30.0, player.durationSeconds(), 1e-9);
}

TEST_F(VideoPlayerTest, ErrorsAreReportedWithTheirCategory)
{
    {
        VideoPlayer player;
        // No movie has been loaded yet, so there is nothing to set a volume on; the same call
        // succeeds below once the player is ready.
        EXPECT_FALSE(player.setAudioVolume(0.5f));
        testing::internal::CaptureStdout();
        Load(player, "http://127.0.0.1/x.avi");
        // This check needs no player and prints nothing: the captured text below holds only the
        // line from playToTexture.
        EXPECT_FALSE(VideoPlayer::CanPlayToTexture("http://127.0.0.1/x.avi"));
        // A URL that isn't a file still reaches the ready state; it is refused only when playback
        // into a texture is requested.
        ASSERT_TRUE(player.readyToPlay());
        EXPECT_TRUE(player.setAudioVolume(0.5f));
        EXPECT_FALSE(player.playToTexture());
        EXPECT_EQ("[prepareReader]Error: non-file url. no video to texture.\n", testing::internal::GetCapturedStdout());
        EXPECT_EQ(1, recorder.errors);
        // The refusal comes from the player's own check and not from the media layer, so the
        // delegate is called with a null error.
        EXPECT_FALSE(recorder.withError);
    }
    {
        // The first player is gone by now; clearing the counts lets this case expect exactly one
        // error of its own.
        recorder = Recorder();
        VideoPlayer player;
        const std::string missing = s_Folder->Path() + "/Raw/missing.avi";
        testing::internal::CaptureStdout();
        Load(player, missing);
        // The message spans two lines, the error's description and then its reason.
        EXPECT_EQ("[prepareAsset]Error: Cannot open the movie " + missing + "\nNo such file or directory\n", testing::internal::GetCapturedStdout());
        EXPECT_EQ(1, recorder.errors);
        EXPECT_TRUE(recorder.withError);
        EXPECT_FALSE(player.readyToPlay());
    }
}

// Feeds the player a cut, a scrambled and an empty movie. Being ready and reporting an error are
// both accepted outcomes; the point is that each file is handled to the end.
TEST_F(VideoPlayerTest, DamagedMoviesFailWithoutReadingPastTheirBytes)
{
    std::vector<char> whole;
    {
        std::ifstream in(Movie("colours.avi"), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Guards the steps below, which take the first 200 bytes and start scrambling at byte 300.
    ASSERT_GT(whole.size(), 400u);
    std::vector<char> corrupt = whole;
    // Every seventh byte from 300 on is changed and the bytes before it stay intact, so the damage
    // begins inside the file and not at its start. XOR with a nonzero mask changes each byte it
    // touches: 0x00 becomes 0x5a.
    for (size_t i = 300; i < corrupt.size(); i += 7)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
    struct Case
    {
        const char* name;
        std::vector<char> bytes;
    };
    const Case cases[] = {{"truncated.avi", std::vector<char>(whole.begin(), whole.begin() + 200)},
                          {"corrupt.avi", corrupt},
                          {"empty.avi", {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = s_Folder->Path() + "/" + c.name;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is loaded. The empty case writes no bytes but still creates the file.
        std::ofstream(path, std::ios::binary).write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        recorder = Recorder();
        VideoPlayer player;
        testing::internal::CaptureStdout();
        Load(player, path);
        // A damaged movie may still become ready, and then it is played through the texture path
        // as well. Twelve ticks go past the eight that the undamaged movie lasts, so the end is
        // exercised too.
        if (player.readyToPlay() && player.playToTexture())
            for (int i = 0; i < 12; ++i)
            {
                player.curFrameTexture();
                PlatformMediaRunLoopTick();
            }
        const std::string out = testing::internal::GetCapturedStdout();
        // A damaged file may play or fail, but it must not fail silently.
        EXPECT_TRUE(recorder.ready == 1 || out.find("Error: ") != std::string::npos) << out;
    }
    // Frames above 4096 on a side are refused before any is decoded; the error has no reason line.
    const std::string huge = s_Folder->Path() + "/huge.y4m";
    // One 5000x2 frame in 4:2:0 takes 10000 bytes of luma and two planes of 2500 for chroma, 15000
    // in all. The frame is complete, so only its width can be the reason for refusing it.
    WriteText(huge, "YUV4MPEG2 W5000 H2 F30:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(15000, '\x10'));
    recorder = Recorder();
    VideoPlayer player;
    testing::internal::CaptureStdout();
    Load(player, huge);
    EXPECT_EQ("[prepareAsset]Error: The video's frames (5000x2) are empty or larger than 4096x4096\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, recorder.errors);
}
}  // namespace

namespace
{
// The engine's objects, for the build settings that the player's pause state needs.
struct EngineObjects : ObjectModelTest
{
    // gtest declares this function pure virtual; the empty override lets the fixture be created as
    // an ordinary member of another test.
    void TestBody() override {}
    void Start()
    {
        // gtest runs SetUp and TearDown only for the test it is executing, so for this member they
        // are called by hand.
        ObjectModelTest::SetUp();
        SetManagerByIndex(kBuildSettings, NewObjectWithInstanceID<BuildSettings>(kMemBaseObject));
    }
    void Stop()
    {
        // The entry is cleared while the object model is still up, so the index no longer refers
        // to an object when the model is taken down.
        SetManagerByIndex(kBuildSettings, nullptr);
        ObjectModelTest::TearDown();
    }
};

// Full-screen movies over a window of the test's own: the engine's pause, the window's root, the
// cancel view's touches.
class FullscreenVideoTest : public VideoPlayerTest
{
protected:
    // Builds the window from the outside in, then hands it to the full-screen code as its host.
    // The services are installed only once that host is in place.
    void SetUp() override
    {
        VideoPlayerTest::SetUp();
        engine.Start();
        screen.reset(new PlatformScreen(PlatformSize{320, 480}, 1.0, true));
        window.reset(new PlatformWindow(screen.get()));
        rootView.reset(new PlatformView());
        root.SetView(rootView.get());
        window->SetRootViewController(&root);
        // The host holds plain pointers to this fixture's members and is itself passed by address,
        // so TearDown must withdraw it before the members are destroyed.
        host = FullscreenVideoHost{window.get(), &root, rootView.get()};
        SetFullscreenVideoHostForTests(&host);
        InstallMovieServices();
        // The pause state is global, so each test starts from a known running engine.
        PalvoPause(false);
    }
    void TearDown() override
    {
        // Ends a playback that a test left open, for instance after a failed assertion. The
        // pending work that follows runs while the host and the services are still there.
        PalvoFinishFullscreenVideo();
        PlatformMediaFinishPendingWork();
        UninstallMovieServices();
        SetFullscreenVideoHostForTests(nullptr);
        // root is declared after window and so is destroyed before it; the window has to let go of
        // it first.
        window->SetRootViewController(nullptr);
        PalvoPause(false);
        engine.Stop();
        VideoPlayerTest::TearDown();
    }
    // Makes a touch from a view and a raw phase number. The tests below show that phases 0 and 1
    // leave a playback running and that 3 ends it.
    static PlatformTouch Touch(PlatformView* view, int phase)
    {
        PlatformTouch t;
        t.view = view;
        t.phase = phase;
        return t;
    }

    // Members are destroyed in reverse order, so the window goes before the screen it was built
    // on.
    std::unique_ptr<PlatformScreen> screen;
    std::unique_ptr<PlatformWindow> window;
    std::unique_ptr<PlatformView> rootView;
    PlatformViewController root;
    FullscreenVideoHost host;
    EngineObjects engine;
};

TEST_F(FullscreenVideoTest, AVKitPlaybackSwapsTheRootWhileItPlaysAndATouchEndsIt)
{
    EXPECT_STREQ("avkit", PalvoPlayFullscreenMovie(Movie("long.avi"), true));
    AVKitVideoPlayback* playback = PalvoCurrentAVKitPlayback();
    ASSERT_NE(nullptr, playback);
    // The engine pauses within the call itself, although the window keeps its old root until the
    // pending work has run.
    EXPECT_TRUE(PalvoIsPaused());
    EXPECT_EQ(&root, window->RootViewController());  // the start waits for the next turn
    PlatformMediaFinishPendingWork();
    ASSERT_NE(nullptr, playback->videoViewController);
    EXPECT_EQ(playback->videoViewController.get(), window->RootViewController());
    EXPECT_TRUE(playback->videoPlayer->isPlaying());
    CancelOnTouchView* cancel = playback->cancelOnTouchView.get();
    ASSERT_NE(nullptr, cancel);
    EXPECT_EQ(playback->videoViewController->View(), cancel->Superview());
    // The cancel view has to be the topmost hit, otherwise touches would go to the movie's view
    // and never end the playback.
    EXPECT_EQ(cancel, window->HitTest(100, 100));

    for (int phase : {0, 1})
    {
        // Early phases are consumed but end nothing, so the playback must still be the current one
        // after each.
        EXPECT_TRUE(CancelOnTouchViewTakesTouch(Touch(cancel, phase)));
        EXPECT_EQ(playback, PalvoCurrentAVKitPlayback()) << "phase " << phase;
    }
    // Even the phase that ends a playback is ignored when the touch belongs to another view.
    EXPECT_FALSE(CancelOnTouchViewTakesTouch(Touch(rootView.get(), 3)));
    // Finishing happens inside this call: the checks that follow run without another turn of
    // pending work.
    EXPECT_TRUE(CancelOnTouchViewTakesTouch(Touch(cancel, 3)));
    EXPECT_EQ(nullptr, PalvoCurrentAVKitPlayback());
    EXPECT_EQ(&root, window->RootViewController());
    EXPECT_FALSE(PalvoIsPaused());
}

TEST_F(FullscreenVideoTest, AFailingMovieNeverSwapsTheRootAndResumes)
{
    testing::internal::CaptureStdout();
    PalvoPlayFullscreenMovie(s_Folder->Path() + "/none.avi", false);
    // The engine is paused before anyone knows that the file is missing. The failure surfaces in
    // the pending work, which must then also undo the pause.
    EXPECT_TRUE(PalvoIsPaused());
    PlatformMediaFinishPendingWork();
    const std::string out = testing::internal::GetCapturedStdout();
    // Only the start of the message is matched, since the rest depends on the folder's path.
    EXPECT_NE(std::string::npos, out.find("[prepareAsset]Error: ")) << out;
    EXPECT_EQ(&root, window->RootViewController());
    EXPECT_EQ(nullptr, PalvoCurrentAVKitPlayback());
    EXPECT_FALSE(PalvoIsPaused());
}

TEST_F(FullscreenVideoTest, ResigningFinishesAndASecondFinishOnlyResumes)
{
    PalvoPlayFullscreenMovie(Movie("long.avi"), false);
    PlatformMediaFinishPendingWork();
    AVKitVideoPlayback* playback = PalvoCurrentAVKitPlayback();
    ASSERT_NE(nullptr, playback);
    // Without proof that the root was swapped, finding the old root again below would say nothing.
    ASSERT_NE(&root, window->RootViewController());
    PalvoFinishVideoOnResign();
    EXPECT_EQ(nullptr, PalvoCurrentAVKitPlayback());
    EXPECT_EQ(&root, window->RootViewController());
    EXPECT_FALSE(PalvoIsPaused());
    // The playback goes on the next turn; until then a finish finds nothing but a paused engine.
    PalvoPause(true);
    // The pointer is still usable because no pending work has run since the finish. Pausing by
    // hand just before makes the effect of this second call visible: it resumes the engine and
    // leaves the root alone.
    playback->finish();
    EXPECT_FALSE(PalvoIsPaused());
    EXPECT_EQ(&root, window->RootViewController());
}

TEST_F(FullscreenVideoTest, MediaPlayerMovieSitsOverTheRootAndFollowsItsLayout)
{
    const uint8_t black[3] = {0, 0, 0};
    // The root view gets its size before the movie is placed over it; the later turn to 480x320
    // swaps the two sides.
    rootView->SetFrame(PlatformRect{0, 0, 320, 480});
    // This playback belongs to the test and lives on its stack, so the test finishes it itself
    // further down.
    MPVideoPlayback playback(Movie("long.avi"), black, 0, 1, true);
    EXPECT_TRUE(PalvoIsPaused());
    PlatformMediaFinishPendingWork();
    ASSERT_NE(nullptr, playback.cancelOnTouchView);
    CancelOnTouchView* cancel = playback.cancelOnTouchView.get();
    EXPECT_EQ(rootView.get(), cancel->Superview());
    // The views are nested: the root view holds the cancel view, which holds the movie's view.
    // Removing the cancel view therefore takes the movie off the screen too.
    EXPECT_EQ(cancel, playback.moviePlayer->view()->Superview());
    // The device turns: the engine view's layout pass resizes both.
    rootView->SetFrame(PlatformRect{0, 0, 480, 320});
    // Changing the frame doesn't run a layout pass in this test, so the callback is made by hand.
    // One call on the cancel view must resize the movie's view as well.
    cancel->OnPalvoUpdateViewLayout();
    for (PlatformView* view : {static_cast<PlatformView*>(cancel), playback.moviePlayer->view()})
    {
        EXPECT_EQ(480.0, view->Frame().width);
        EXPECT_EQ(320.0, view->Frame().height);
    }
    playback.finish();
    // An empty list shows that finishing took away the whole nest of views and not just the movie.
    EXPECT_TRUE(rootView->Subviews().empty());
    EXPECT_FALSE(PalvoIsPaused());
}
}  // namespace
