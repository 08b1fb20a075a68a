// Cube maps and volume textures on the recording device: shaping and its refusals, uploads,
// mip rebuilding, and stored volume data checked against the levels it must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUpload.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Textures/RecordingTextureTest.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"

namespace
{
class CubeVolumeTest : public RecordingTextureTest
{
protected:
    void SetUp() override
    {
        RecordingTextureTest::SetUp();
        // The tests compare the complete list of logged errors, so lines left from earlier work
        // would fail them.
        LoggedLines().clear();
        GetGraphicsCaps().has3DTextures = true;
    }
    void TearDown() override
    {
        // The mip skip is global, so a test that raises it would otherwise change the uploads of
        // later tests.
        SetTextureQualityMipSkip(0);
        RecordingTextureTest::TearDown();
    }
    // Finds the latest recorded call of one kind, or null if there was none. The pointer leads
    // into the device's list, so read it before that list is cleared or grows.
    const GfxCall* Last(int slot)
    {
        const GfxCall* found = nullptr;
        for (const GfxCall& c : device.calls)
            if (c.slot == slot)
                found = &c;
        return found;
    }
};
}

TEST_F(CubeVolumeTest, CubeFacesMustBeSquarePowersOfTwo)
{
    Cubemap* cube = NewObjectWithInstanceID<Cubemap>(kMemTexture);
    EXPECT_EQ(cube->GetSourceTextures().size(), 6u);
    // Each bad size breaks one rule alone: 64 x 32 has powers of two but isn't square, and 48 x 48
    // is square but not a power of two. Both refusals are logged in this order.
    EXPECT_FALSE(cube->InitTexture(64, 32, kTexFormatARGB32, 0, 1, -1, nullptr));
    EXPECT_FALSE(cube->InitTexture(48, 48, kTexFormatARGB32, 0, 1, -1, nullptr));
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Cubemap faces must be square", "Texture has non-power of two size"}));
    // The fifth argument asks for one image, yet the cube map makes its six faces regardless.
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatARGB32, Texture2D::kMipChain, 1, -1, nullptr));
    EXPECT_EQ(cube->GetSharedData()->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDimension(), kTexDimCube);
}

TEST_F(CubeVolumeTest, CubeUploadsEveryLevelClamped)
{
    Cubemap* cube = NewObjectWithInstanceID<Cubemap>(kMemTexture);
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatARGB32, Texture2D::kMipChain, 1, -1, nullptr));
    // A quality skip of 2 must not touch cube maps: the upload below still starts at 16 and
    // carries all five levels.
    SetTextureQualityMipSkip(2);
    cube->SetWrapMode(0);
    // Drops the calls recorded while shaping the cube, so that the upload found below comes from
    // UploadTexture.
    device.calls.clear();
    cube->UploadTexture(false);
    const GfxCall* upload = Last(kGfxOpUploadTextureCube);
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->Int(2), 1364);  // one face: 16²·4 + 8²·4 + 4²·4 + 2²·4 + 4
    EXPECT_EQ(upload->Int(3), 16);
    EXPECT_EQ(upload->Int(5), 5);
    EXPECT_EQ(upload->Int(6), 3);
    // The repeat mode set above was replaced by clamping during the upload.
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 1);
    cube->UploadTexture(false);
    // The first upload passed 3 here and the repeat passes 1, so the bit worth 2 marks the first
    // upload alone.
    EXPECT_EQ(Last(kGfxOpUploadTextureCube)->Int(6), 1);
}

TEST_F(CubeVolumeTest, CubeMipsNeedSixFaces)
{
    Cubemap* cube = NewObjectWithInstanceID<Cubemap>(kMemTexture);
    // The qualified call goes round Cubemap's own InitTexture, which would make six images, to get
    // a cube map with five.
    ASSERT_TRUE(cube->Texture2D::InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipChain, 5, -1, nullptr));
    uint8_t* data = cube->GetSharedData()->GetData();
    std::fill(data, data + cube->GetSharedData()->GetImageSize() * 5, uint8_t(7));
    cube->RebuildMipMaps();
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Cubemap must have 6 faces"});
    EXPECT_TRUE(std::all_of(data, data + cube->GetSharedData()->GetImageSize() * 5, [](uint8_t b) { return b == 7; }));
}

TEST_F(CubeVolumeTest, VolumeShapesAndRefusals)
{
    Texture3D* volume = NewObjectWithInstanceID<Texture3D>(kMemTexture);
    ASSERT_TRUE(volume->InitTexture(16, 16, 16, kTexFormatARGB32, true));
    EXPECT_EQ(volume->GetMipCount(), 5);
    // Levels of 16, 8, 4, 2 and 1 a side hold 4096 + 512 + 64 + 8 + 1 = 4681 texels, at 4 bytes
    // each 18724.
    EXPECT_EQ(volume->GetDataSize(), 18724u);
    // The block is four bytes longer than the data, and the fill pattern covers those spare bytes
    // too.
    ASSERT_EQ(volume->GetBlockSize(), 18728u);
    EXPECT_TRUE(std::all_of(volume->GetData(), volume->GetData() + 18728, [](uint8_t b) { return b == 0xCD; }));

    struct Case
    {
        int width, height, depth, format;
        const char* message;
    };
    // Each row is meant to reach a different check. The last would take 2^33 texels x 4 bytes =
    // 2^35 bytes, which wraps to 0 in 32 bits, so the size has to be worked out in a wider type to
    // be refused.
    const Case cases[] = {
        {4096, 1, 1, kTexFormatARGB32, "Texture3D has out of range width / height / depth"},
        {12, 16, 16, kTexFormatARGB32, "Texture3D has non-power of two size"},
        {16, 16, 16, kTexFormatDXT1, "Invalid texture format for Texture3D"},
        {2048, 2048, 2048, kTexFormatRGBA32, "Texture3D is too large"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so that the list holds just that case's message.
        LoggedLines().clear();
        EXPECT_FALSE(volume->InitTexture(c.width, c.height, c.depth, c.format, false)) << c.message;
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{c.message});
    }
    // Unchanged by the refusals.
    EXPECT_EQ(volume->GetDataWidth(), 16);
    EXPECT_EQ(volume->GetDataSize(), 18724u);
    EXPECT_EQ(volume->GetMipCount(), 5);
}

TEST_F(CubeVolumeTest, VolumeUploadsOnlyWhereTheDeviceHasThem)
{
    Texture3D* volume = NewObjectWithInstanceID<Texture3D>(kMemTexture);
    ASSERT_TRUE(volume->InitTexture(4, 2, 2, kTexFormatAlpha8, false));
    GetGraphicsCaps().has3DTextures = false;
    device.calls.clear();
    // Without device support nothing is sent, but the texels stay in memory: 4 x 2 x 2 one-byte
    // texels, 16 bytes.
    volume->Apply(false);
    EXPECT_EQ(Last(kGfxOpUploadTexture3D), nullptr);
    EXPECT_EQ(volume->GetDataSize(), 16u);
    GetGraphicsCaps().has3DTextures = true;
    // The same object uploads once support is there, with no need to shape it again.
    volume->Apply(false);
    const GfxCall* upload = Last(kGfxOpUploadTexture3D);
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->Int(2), 16);
    EXPECT_EQ(upload->Int(8), 2);
    EXPECT_TRUE(volume->IsUploaded());
}

TEST_F(CubeVolumeTest, StoredVolumeDataMustHoldItsLevels)
{
    Texture3D* source = NewObjectWithInstanceID<Texture3D>(kMemTexture);
    ASSERT_TRUE(source->InitTexture(4, 4, 4, kTexFormatARGB32, false));
    Bytes bytes = WriteObjectStream(*source);
    // Empty name, then width 4.
    ASSERT_EQ(bytes[4], 4);
    Texture3D* copy = NewObjectWithInstanceID<Texture3D>(kMemTexture);
    ReadObjectStream<StreamedReadTransfer>(*copy, bytes);
    // 4 x 4 x 4 texels of 4 bytes are 256, and the block read back has the same four spare bytes
    // as a freshly shaped one.
    EXPECT_EQ(copy->GetDataSize(), 256u);
    EXPECT_EQ(copy->GetBlockSize(), 260u);
    // Also needed for the last check: the log isn't cleared in between, so the single error there
    // must come from the altered stream.
    EXPECT_TRUE(LoggedErrors().empty());

    // Width 8 needs 512 bytes: the 256 stored are refused.
    bytes[4] = 8;
    Texture3D* shortData = NewObjectWithInstanceID<Texture3D>(kMemTexture);
    ReadObjectStream<StreamedReadTransfer>(*shortData, bytes);
    // A refused volume ends up with no data at all instead of a partly filled block.
    EXPECT_EQ(shortData->GetDataSize(), 0u);
    EXPECT_EQ(shortData->GetData(), nullptr);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Texture3D data does not hold its levels"});
}
