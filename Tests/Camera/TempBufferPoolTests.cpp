// The temporary render-texture pool: matching, reuse order, sizes from the current camera,
// refused requests, ageing and the release error.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Tests/Camera/RecordingCameraFixture.h"

namespace
{
// Drives the pool through requests, releases and collections, and checks which texture comes back
// by pointer, instance ID, name and the taken and free counts. A texture is taken when handed out,
// becomes free on release, and is taken again when a matching request finds it. GarbageCollect
// ages the free textures and destroys the old ones, while ReleaseAll empties the pool. Where a
// texture may be destroyed, its instance ID is read first and looked up afterwards, because the
// pointer can no longer be followed.
class TempBufferPoolTest : public RecordingCameraFixture
{
protected:
    // The colour format comes last here but fourth in GetTempBuffer, and the depth argument is
    // fixed at 0. With readWrite left at 1 the texture is not sRGB even in linear space.
    RenderTexture* Get(int width, int height, uint32_t flags = 0, int readWrite = 1, int antiAliasing = 1, int colorFormat = 0)
    {
        return Pool().GetTempBuffer(width, height, 0, colorFormat, flags, readWrite, antiAliasing);
    }
    // Must stay equal to the text the pool logs, since the release test counts lines by it.
    const char* kReleaseError = "Attempting to release RenderTexture that were not gotten as a temp buffer";
};
}

TEST_F(TempBufferPoolTest, EqualRequestsWithoutReleaseAreNumberedNewTextures)
{
    RenderTexture* first = Get(64, 32);
    RenderTexture* second = Get(64, 32);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1 64x32");
    // The number rises with each new texture, so equal requests still get distinct names.
    EXPECT_STREQ(second->GetName(), "TempBuffer 2 64x32");
    EXPECT_EQ(first->GetHideFlags(), 61);
    EXPECT_TRUE(first->IsCreated()) << "engine requests get their surfaces at once";
    EXPECT_EQ(Pool().GetTakenCount(), 2u);
    EXPECT_EQ(Pool().GetFreeCount(), 0u);
}

TEST_F(TempBufferPoolTest, ReusedTextureHasItsSamplingReset)
{
    RenderTexture* texture = Get(16, 16);
    // Every value set here differs from the one expected after reuse, so a setting left out of the
    // reset would show.
    GLTextureSettings changed;
    changed.m_FilterMode = 2;
    changed.m_Aniso = 9;
    changed.m_MipBias = 1.5f;
    changed.m_WrapMode = 0;
    texture->SetSettings(changed);
    Pool().ReleaseTempBuffer(texture);
    EXPECT_EQ(Pool().GetFreeCount(), 1u);
    // The checks below mean something only if the pool handed back this same texture.
    ASSERT_EQ(Get(16, 16), texture);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 1);
    EXPECT_EQ(texture->GetSettings().m_Aniso, 0);
    EXPECT_EQ(texture->GetSettings().m_MipBias, 0.0f);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(Pool().GetFreeCount(), 0u);
    EXPECT_EQ(Pool().GetTakenCount(), 1u);
}

TEST_F(TempBufferPoolTest, TheOlderOfTwoFreeMatchesComesBack)
{
    RenderTexture* a = Get(8, 8);
    RenderTexture* b = Get(8, 8);
    // The second texture is released first, so the test tells release order from creation order:
    // the one free for longest wins.
    Pool().ReleaseTempBuffer(b);
    Pool().ReleaseTempBuffer(a);
    EXPECT_EQ(Get(8, 8), b);
    EXPECT_EQ(Get(8, 8), a);
}

TEST_F(TempBufferPoolTest, SRGBAntiAliasingAndDepthOptionKeepTexturesApart)
{
    // In gamma space a mode 2 request yields a texture without the sRGB flag, so the first case
    // would have nothing to keep it apart from the plain one.
    UseLinearColorSpace();
    struct Case
    {
        const char* what;
        uint32_t flags;
        int readWrite, antiAliasing;
    };
    const Case cases[] = {
        {"sRGB", 0, 2, 1},
        {"anti-aliasing", 0, 1, 2},
        {"depth option", kTempBufferDepthOption, 1, 1},
    };
    for (const Case& c : cases)
    {
        RenderTexture* plain = Get(32, 32);
        Pool().ReleaseTempBuffer(plain);
        RenderTexture* other = Get(32, 32, c.flags, c.readWrite, c.antiAliasing);
        ASSERT_NE(other, nullptr) << c.what;
        EXPECT_NE(other, plain) << c.what;
        // The one free entry is the plain texture, passed over by the differing request.
        EXPECT_EQ(Pool().GetFreeCount(), 1u) << c.what;
        // The script bit takes no part in the match.
        EXPECT_EQ(Get(32, 32, kTempBufferScript), plain) << c.what;
        // Empties the pool so that the next case starts without free textures that could match.
        Pool().ReleaseAll();
    }
}

TEST_F(TempBufferPoolTest, SizesBelowOneComeFromTheCurrentCamera)
{
    // Has to run before UseCamera, while there is no size to derive from.
    EXPECT_EQ(Get(-1, -1), nullptr) << "no current camera";
    UseCamera(1024.0f, 768.0f);
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // A size below -1 divides the camera's: -2 gives 1024 / 2 = 512, and -3 gives 1024 / 3 = 341,
    // rounded down. If either size is below one, both come from the camera, so the 100 and the 50
    // are dropped and that side gets the full camera size.
    const Case cases[] = {
        {-2, -2, 512, 384},
        {100, 0, 1024, 768},
        {-1, 50, 1024, 768},
        {-3, -1, 341, 768},
    };
    for (const Case& c : cases)
    {
        RenderTexture* texture = Get(c.width, c.height);
        ASSERT_NE(texture, nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(texture->GetWidth(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(texture->GetHeight(), c.expectedHeight) << c.width << "x" << c.height;
    }
    EXPECT_EQ(Get(INT_MIN, 16), nullptr) << "a width whose negation overflows";
    EXPECT_EQ(Get(16, INT_MIN), nullptr) << "a height whose negation overflows";
    EXPECT_EQ(Pool().GetTempBuffer(0, 0, 0, 0, kTempBufferCube, 1, 1), nullptr) << "a cube map never takes the camera size";
}

TEST_F(TempBufferPoolTest, InvalidCubeSizesAndAntiAliasingAreRefused)
{
    // 100x100 is square but no power of two, and 64x32 has powers of two but is not square; 64x64
    // meets both conditions.
    EXPECT_EQ(Get(100, 100, kTempBufferCube), nullptr);
    EXPECT_EQ(Get(64, 32, kTempBufferCube), nullptr);
    RenderTexture* cube = Get(64, 64, kTempBufferCube);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), 4);
    EXPECT_EQ(Get(16, 16, 0, 1, 3), nullptr);
    // Refused requests leave no entry behind: only the cube counts.
    EXPECT_EQ(Pool().GetTakenCount(), 1u);
    for (const LoggedLine& line : LoggedLines())
        ADD_FAILURE() << "refusals say nothing: " << line.message;
}

TEST_F(TempBufferPoolTest, AFreeTextureLivesFifteenCollectionsAndDiesAtTheSixteenth)
{
    RenderTexture* texture = Get(8, 8);
    const int32_t id = texture->GetInstanceID();
    Pool().ReleaseTempBuffer(texture);
    // The limits fit an age that rises by one per collection and is then compared with the
    // maximum: 15 is not above 15, but 16 is. With a maximum of 0 the first collection is already
    // enough.
    for (int i = 0; i < 15; ++i)
        Pool().GarbageCollect(15);
    EXPECT_NE(Object::IDToPointer(id), nullptr);
    Pool().GarbageCollect(15);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(Pool().GetFreeCount(), 0u);

    // A taken texture never ages; maximum age 0 clears every free one at once.
    RenderTexture* taken = Get(8, 8);
    RenderTexture* freed = Get(8, 8);
    const int32_t freedID = freed->GetInstanceID();
    Pool().ReleaseTempBuffer(freed);
    Pool().GarbageCollect(0);
    EXPECT_EQ(Object::IDToPointer(freedID), nullptr);
    // Twenty collections are more than the sixteen that ended the free texture above.
    for (int i = 0; i < 20; ++i)
        Pool().GarbageCollect(15);
    EXPECT_EQ(Object::IDToPointer(taken->GetInstanceID()), taken);
}

TEST_F(TempBufferPoolTest, ReleasingTwiceLogsTheErrorOnceAndChangesNothing)
{
    RenderTexture* texture = Get(8, 8);
    Pool().ReleaseTempBuffer(texture);
    EXPECT_EQ(CountLogged(kReleaseError), 0);
    Pool().ReleaseTempBuffer(texture);
    EXPECT_EQ(CountLogged(kReleaseError), 1);
    // Still one entry, so the second release did not list the texture twice.
    EXPECT_EQ(Pool().GetFreeCount(), 1u);
    // Null is ignored without an error, so the count stays at 1.
    Pool().ReleaseTempBuffer(nullptr);
    EXPECT_EQ(CountLogged(kReleaseError), 1);

    // A render texture the pool never made.
    RenderTexture* foreign = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    Pool().ReleaseTempBuffer(foreign);
    EXPECT_EQ(CountLogged(kReleaseError), 2);
    EXPECT_EQ(Pool().GetFreeCount(), 1u);
}

TEST_F(TempBufferPoolTest, DefaultHDRFormatIsNeverSRGB)
{
    UseLinearColorSpace();
    // The device's default HDR format is 2, its default format 0.
    for (int readWrite : {0, 1, 2})
    {
        // Requested format 9 resolves to the device's default HDR format, and 7 below to its
        // default format.
        RenderTexture* hdr = Get(4, 4, 0, readWrite, 1, 9);
        ASSERT_NE(hdr, nullptr);
        EXPECT_EQ(hdr->GetColorFormat(), 2);
        EXPECT_FALSE(hdr->GetSRGB()) << readWrite;
    }
    // Uses mode 2 like the last HDR request, so the differing sRGB result comes from the format
    // alone.
    RenderTexture* ldr = Get(4, 4, 0, 2, 1, 7);
    EXPECT_EQ(ldr->GetColorFormat(), 0);
    EXPECT_TRUE(ldr->GetSRGB());
    EXPECT_TRUE(Get(4, 4, 0, 0, 1, 0)->GetSRGB()) << "mode 0 follows the linear colour space";
    EXPECT_FALSE(Get(4, 4, 0, 1, 1, 0)->GetSRGB());
}

TEST_F(TempBufferPoolTest, AnSRGBRequestInGammaSpaceIsReused)
{
    // Gamma rendering: the texture holds no sRGB flag, and the same request still finds it.
    RenderTexture* texture = Get(8, 8, 0, 2);
    Pool().ReleaseTempBuffer(texture);
    // Comparing the raw request with the texture's flag would miss here, as sRGB was asked for but
    // not stored.
    EXPECT_EQ(Get(8, 8, 0, 2), texture);
}

TEST_F(TempBufferPoolTest, ReleaseAllDestroysTakenAndFreeTextures)
{
    RenderTexture* taken = Get(8, 8);
    RenderTexture* freed = Get(8, 8);
    const int32_t takenID = taken->GetInstanceID();
    const int32_t freedID = freed->GetInstanceID();
    Pool().ReleaseTempBuffer(freed);
    Pool().ReleaseAll();
    EXPECT_EQ(Object::IDToPointer(takenID), nullptr);
    EXPECT_EQ(Object::IDToPointer(freedID), nullptr);
    EXPECT_EQ(Pool().GetEntryCount(), 0u);

    // A free texture destroyed by someone else no longer matches.
    RenderTexture* gone = Get(8, 8);
    Pool().ReleaseTempBuffer(gone);
    DestroyObjectLowLevel(gone);
    RenderTexture* fresh = Get(8, 8);
    ASSERT_NE(fresh, nullptr);
    // The name is compared because a new object could reuse the old address. The numbers 1 to 3
    // went to the textures above, so 4 shows both a new texture and a counter that ReleaseAll does
    // not restart.
    EXPECT_STREQ(fresh->GetName(), "TempBuffer 4 8x8");
}

TEST_F(TempBufferPoolTest, ScriptRequestsMapDepthBitsAndMakeSurfacesOnFirstUse)
{
    const struct
    {
        // Zero or fewer bits give format 0, 1 to 16 give 1, and more than 16 give 2.
        int bits, depthFormat;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {16, 1}, {17, 2}, {24, 2}};
    for (const auto& c : cases)
    {
        RenderTexture* texture = GetTemporaryForScript(8, 8, c.bits, 0, 1, 1);
        ASSERT_NE(texture, nullptr) << c.bits;
        EXPECT_EQ(texture->GetDepthFormat(), c.depthFormat) << c.bits;
        EXPECT_FALSE(texture->IsCreated()) << "a script's temporary waits for its first use";
    }
    // Given back and taken again by a script: the same texture, its contents discarded.
    RenderTexture* texture = GetTemporaryForScript(16, 16, 0, 0, 1, 1);
    ASSERT_TRUE(texture->Create());
    ReleaseTemporaryForScript(texture);
    // Drops the calls made so far, so that the discard found below belongs to the reuse.
    device.ClearCalls();
    EXPECT_EQ(GetTemporaryForScript(16, 16, 0, 0, 1, 1), texture);
    EXPECT_FALSE(device.CallsOf(kGfxOpDiscardContents).empty());
}
