// Texture2D on the recording device: shaping, uploads within the device's limits, Apply,
// copy-on-write, and the serialized form with its checks on read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Graphics/AsyncUpload.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Preload/LoadOperation.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUpload.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Common/WaitFor.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
// Keeps a copy of what each 2D upload hands the device (the copies are freed right after).
class UploadCapturingDevice : public RecordingGfxDevice
{
public:
    UploadCapturingDevice() : RecordingGfxDevice(kRendererOpenGLES3) {}
    struct Upload
    {
        TextureID texture;
        int width, height, format, mipCount;
        uint32_t flags;
        std::vector<uint8_t> bytes;
    };
    std::vector<Upload> uploads;

    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height, int format,
                         int mipCount, uint32_t uploadFlags, int extraA, int extraB) override
    {
        // The bytes are copied during the call, and the copy reads the full dataSize, so a size
        // larger than the buffer would already read out of bounds here.
        uploads.push_back(Upload{texture, width, height, format, mipCount, uploadFlags, std::vector<uint8_t>(data, data + dataSize)});
        RecordingGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, extraA, extraB);
    }
};

// Runs Texture2D against the capturing device with fixed capabilities. The capabilities, the
// device pointers and the mip skip are global state, so what a test changes there has to be put
// back before the next one runs.
class Texture2DTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        LoggedLines().clear();
        // Saved before the overrides below, so that TearDown can restore the whole structure,
        // including fields a test changes itself.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        // The tests of restricted devices lower this to 1 or 0 before they create or load their
        // texture, because the device's edges are worked out at that point.
        GetGraphicsCaps().npotSupport = 2;
        GetGraphicsCaps().compressedTexturesMustBePOT = false;
        // Both pointers lead to the same member, so an upload is captured whichever of the two the
        // code goes through.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        SetTextureQualityMipSkip(0);
    }
    void TearDown() override
    {
        SetTextureQualityMipSkip(0);
        // The base is torn down while the device is still set, so a texture destroyed there can
        // still reach it.
        ObjectModelTest::TearDown();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    Texture2D* Make() { return NewObjectWithInstanceID<Texture2D>(kMemTexture); }

    static Bytes Write(Object& object, unsigned flags = 0) { return WriteObjectStream(object, flags); }
    // The reader type selects the byte order: the streamed one takes numbers as written, the
    // swapped one reverses them.
    template<class Reader>
    static void Read(Object& object, const Bytes& bytes, unsigned flags = 0)
    {
        ReadObjectStream<Reader>(object, bytes, flags);
    }

    UploadCapturingDevice device;

private:
    GraphicsCapabilities m_SavedCaps;
};

// Writes low byte first on any host. The cast to unsigned makes negative values well defined: -1
// becomes four bytes of 0xFF.
void PutInt(Bytes& out, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// A native stream of an unnamed texture with the given numbers and "image data" bytes.
Bytes StoredTexture(int32_t width, int32_t height, int32_t imageSize, int32_t format, int32_t mipCount, int32_t imageCount,
                    const Bytes& data, bool readable = true)
{
    Bytes out;
    PutInt(out, 0);  // m_Name
    PutInt(out, width);
    PutInt(out, height);
    PutInt(out, imageSize);
    PutInt(out, format);
    PutInt(out, mipCount);
    // Two one-byte flags, then two bytes of padding to the next multiple of 4.
    out.insert(out.end(), {uint8_t(readable ? 1 : 0), 1, 0, 0});
    PutInt(out, imageCount);
    PutInt(out, 2);
    out.insert(out.end(), {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // filter 1, aniso 1, bias 0, wrap 0
    PutInt(out, 0);
    PutInt(out, 0);
    // The count follows the bytes really passed and not imageSize, which lets a caller build a
    // stream whose numbers contradict each other.
    PutInt(out, static_cast<int32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    while (out.size() % 4 != 0)
        out.push_back(0);
    // These 12 bytes are the very end of the stream. Tests that need a stream path cut them off
    // and append their own offset, size and path.
    out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // m_StreamData: offset, size, empty path
    return out;
}
}

TEST_F(Texture2DTest, InitTextureRefusesOutOfRangeEdgesAndInvalidFormatsAndKeepsTheTexture)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, -1, nullptr));
    // A refused InitTexture must leave the object as it was, so the block's address is kept to
    // show that it was not even reallocated.
    SharedTextureData* before = texture->GetSharedData();
    struct Case
    {
        int32_t width, height, format;
        const char* error;
    };
    const Case cases[] = {
        {16385, 16, kTexFormatRGBA32, "Texture has out of range width / height"},
        {16, 16385, kTexFormatRGBA32, "Texture has out of range width / height"},
        {-1, 16, kTexFormatRGBA32, "Texture has out of range width / height"},
        {16, 16, 23, "TextureFormat is invalid!"},
        {16, 16, 29, "TextureFormat is invalid!"},
    };
    for (const Case& c : cases)
    {
        LoggedLines().clear();
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format, 0, 1, -1, nullptr)) << c.width << "x" << c.height << " " << c.format;
        // The log is compared as a whole: one error per refusal, with no second message from a
        // later check.
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>({c.error}));
        EXPECT_EQ(texture->GetSharedData(), before);
        EXPECT_EQ(texture->GetDataWidth(), 8);
    }
    // 16384 is the largest edge accepted.
    EXPECT_TRUE(texture->InitTexture(16384, 1, kTexFormatAlpha8, 0, 1, -1, nullptr));
}

TEST_F(Texture2DTest, MipCountsDerivedGivenAndOutOfRange)
{
    Texture2D* texture = Make();
    struct Case
    {
        int32_t width, height;
        uint32_t flags;
        int32_t mipCount, expectedMips;
        uint32_t expectedImageSize;
    };
    // The chain flag sets the size of the allocation and the count sets only the number of levels.
    // With 20 or 3 levels asked for, the 64x64 image still takes the full 21844 bytes, although
    // the texture reports 1 or 3. The 4x2 chain is 32 + 8 + 4 = 44 bytes.
    const Case cases[] = {
        {64, 64, Texture2D::kMipChain, -1, 7, 21844},  // 4 * (4096 + 1024 + 256 + 64 + 16 + 4 + 1)
        {64, 64, 0, -1, 1, 16384},
        {64, 64, Texture2D::kMipChain, 20, 1, 21844},  // more levels than the chain has: one
        {64, 64, Texture2D::kMipChain, 3, 3, 21844},
        {4, 2, Texture2D::kMipChain, -1, 3, 44},  // 4x2, 2x1, 1x1
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(texture->InitTexture(c.width, c.height, kTexFormatRGBA32, c.flags, 1, c.mipCount, nullptr));
        EXPECT_EQ(texture->GetMipCount(), c.expectedMips) << c.width << " " << c.mipCount;
        EXPECT_EQ(texture->GetSharedData()->GetImageSize(), static_cast<int32_t>(c.expectedImageSize)) << c.width << " " << c.mipCount;
    }
}

TEST_F(Texture2DTest, CheckConsistencyClampsTheFilterAndWrapModes)
{
    Texture2D* texture = Make();
    // The filter is held to 0..2 and the wrap to 0..1: 5 becomes 2 and 1, -1 becomes 0 for both,
    // and 1 stays as it is.
    const int cases[][3] = {{5, 2, 1}, {-1, 0, 0}, {1, 1, 1}};  // filter in, filter out, wrap out for wrap in = filter in
    for (const auto& c : cases)
    {
        texture->SetFilterMode(c[0]);
        texture->SetWrapMode(c[0]);
        texture->CheckConsistency();
        EXPECT_EQ(texture->GetSettings().m_FilterMode, c[1]) << c[0];
        EXPECT_EQ(texture->GetSettings().m_WrapMode, c[2]) << c[0];
    }
}

TEST_F(Texture2DTest, TheQualityMipSkipKeepsTheTopLevelAtLeastEightTexels)
{
    struct Case
    {
        int32_t edge, mips, skip;
        int expectedEdge, expectedMips;
        size_t skippedBytes;
    };
    // DXT1: 8 bytes a 4x4 block.
    const Case cases[] = {
        {2048, 12, 2, 512, 10, 2048 * 2048 / 2 + 1024 * 1024 / 2},
        {16, 5, 2, 8, 4, 16 * 16 / 2},
        {4, 3, 2, 4, 3, 0},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = Make();
        ASSERT_TRUE(texture->InitTexture(c.edge, c.edge, kTexFormatDXT1, Texture2D::kMipChain, 1, -1, nullptr));
        ASSERT_EQ(texture->GetMipCount(), c.mips);
        // The skip is applied at upload time only. It is still set when the next case initializes
        // its texture, and that texture must report its full mip count all the same.
        SetTextureQualityMipSkip(c.skip);
        device.uploads.clear();
        texture->UploadTexture(false);
        ASSERT_EQ(device.uploads.size(), 1u) << c.edge;
        const auto& upload = device.uploads[0];
        EXPECT_EQ(upload.width, c.expectedEdge) << c.edge;
        EXPECT_EQ(upload.height, c.expectedEdge) << c.edge;
        EXPECT_EQ(upload.mipCount, c.expectedMips) << c.edge;
        // The upload runs from the first kept level to the end of the image, so its size is the
        // whole image less the skipped levels in front.
        EXPECT_EQ(upload.bytes.size(), static_cast<size_t>(texture->GetSharedData()->GetImageSize()) - c.skippedBytes) << c.edge;
        EXPECT_EQ(upload.flags, 3u | 0x10u) << "first upload of a readable texture";
    }
}

TEST_F(Texture2DTest, ATextureLargerThanTheDeviceAtEveryLevelUploadsThePlaceholder)
{
    GetGraphicsCaps().maxTextureSize = 64;
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32, 0, 1, -1, nullptr));
    // The only level is 256 wide against a limit of 64, and with no smaller level to fall back on
    // a single texel goes up instead.
    texture->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 1);
    EXPECT_EQ(device.uploads[0].height, 1);
    EXPECT_EQ(device.uploads[0].format, kTexFormatARGB32);
    EXPECT_EQ(device.uploads[0].mipCount, 1);
    EXPECT_EQ(device.uploads[0].bytes, Bytes({0xFF, 0x80, 0x80, 0xFF}));

    // With a chain, levels are skipped until one fits.
    Texture2D* chained = Make();
    ASSERT_TRUE(chained->InitTexture(256, 256, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, nullptr));
    device.uploads.clear();
    chained->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 1u);
    // 256 and 128 are skipped, leaving 9 - 2 = 7 levels from 64 down to 1.
    EXPECT_EQ(device.uploads[0].width, 64);
    EXPECT_EQ(device.uploads[0].mipCount, 7);
}

TEST_F(Texture2DTest, NonPowerOfTwoOnARestrictedDevice)
{
    GetGraphicsCaps().npotSupport = 1;
    // Without mips: uploaded as it is, wrapping clamped.
    Texture2D* plain = Make();
    ASSERT_TRUE(plain->InitTexture(100, 60, kTexFormatRGBA32, 0, 1, -1, nullptr));
    // The wrap mode is changed by InitTexture already, not by the upload.
    EXPECT_EQ(plain->GetSettings().m_WrapMode, 1);
    plain->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].texture, plain->GetTextureID());
    EXPECT_EQ(device.uploads[0].width, 100);
    EXPECT_EQ(device.uploads[0].height, 60);
    // No second copy is made here, as the image went up in its own size.
    EXPECT_FALSE(plain->IsUnscaledUploaded());

    // With mips: a scaled 128x64 main copy and a padded 128x64 copy under the second id.
    Texture2D* mipped = Make();
    ASSERT_TRUE(mipped->InitTexture(100, 60, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, nullptr));
    // Each edge goes up to the next power of two, 100 to 128 and 60 to 64. The level count follows
    // these edges: 128 down to 1 is 8 levels, while 100 down to 1 would be 7.
    EXPECT_EQ(mipped->GetGLWidth(), 128);
    EXPECT_EQ(mipped->GetGLHeight(), 64);
    EXPECT_EQ(mipped->GetMipCount(), 8);
    ImageReference level0;
    ASSERT_TRUE(mipped->GetWriteImageReference(level0, 0, 0));
    level0.ClearImage(ColorRGBA32(0, 0, 255, 255), 3);
    // The row is painted after the column, so the shared corner (99, 59) ends up green. The
    // samples below stay away from it.
    level0.ClipImage(99, 0, 1, 60).ClearImage(ColorRGBA32(255, 0, 0, 255), 3);  // last column red
    level0.ClipImage(0, 59, 100, 1).ClearImage(ColorRGBA32(0, 255, 0, 255), 3);  // last row green
    device.uploads.clear();
    mipped->UploadTexture(false);
    // The scaled copy goes first, then the padded one; the checks below rely on this order.
    ASSERT_EQ(device.uploads.size(), 2u);
    const auto& main = device.uploads[0];
    EXPECT_EQ(main.texture, mipped->GetTextureID());
    EXPECT_EQ(main.width, 128);
    EXPECT_EQ(main.height, 64);
    EXPECT_EQ(main.mipCount, 8);
    const auto& unscaled = device.uploads[1];
    // The second copy needs an id of its own, or it would replace the scaled one on the device.
    EXPECT_NE(unscaled.texture, mipped->GetTextureID());
    EXPECT_EQ(mipped->GetUnscaledTextureID(), unscaled.texture);
    EXPECT_EQ(unscaled.width, 128);
    EXPECT_EQ(unscaled.height, 64);
    EXPECT_EQ(unscaled.flags & 0x10u, 0u);
    // The padded copy repeats the last column and row: (120, 10) red, (10, 62) green, (0, 0) blue.
    auto pixel = [&](int x, int y) { return Bytes(unscaled.bytes.begin() + (y * 128 + x) * 4, unscaled.bytes.begin() + (y * 128 + x) * 4 + 4); };
    // The index steps 128 texels of 4 bytes a row. x = 120 lies past column 99 and so repeats it,
    // and y = 62 lies past row 59.
    EXPECT_EQ(pixel(120, 10), Bytes({255, 0, 0, 255}));
    EXPECT_EQ(pixel(10, 62), Bytes({0, 255, 0, 255}));
    EXPECT_EQ(pixel(0, 0), Bytes({0, 0, 255, 255}));
}

TEST_F(Texture2DTest, ApplyRebuildsMipMapsOnlyForUncompressedFormats)
{
    // RGBA32: level 1 of a uniform level 0 is the same colour.
    Texture2D* plain = Make();
    ASSERT_TRUE(plain->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, nullptr));
    ImageReference level;
    ASSERT_TRUE(plain->GetWriteImageReference(level, 0, 0));
    level.ClearImage(ColorRGBA32(200, 100, 50, 255), 3);
    // Only level 0 was written, so level 1 can have this colour only if Apply built it; averaging
    // equal texels gives the same value back.
    plain->Apply(true, false);
    ASSERT_TRUE(plain->GetWriteImageReference(level, 0, 1));
    EXPECT_EQ(Bytes(level.GetData(), level.GetData() + 4), Bytes({200, 100, 50, 255}));
    EXPECT_TRUE(LoggedErrors().empty());
    ASSERT_EQ(device.uploads.size(), 1u);

    // DXT5 and ASTC: uploaded, the chain as stored, no error.
    for (int32_t format : {int32_t(kTexFormatDXT5), int32_t(48)})
    {
        Texture2D* texture = Make();
        ASSERT_TRUE(texture->InitTexture(8, 8, format, Texture2D::kMipChain, 1, -1, nullptr));
        uint8_t* data = texture->GetSharedData()->GetData();
        // Fills just the first 16-byte block, which makes level 0 differ from the rest of the
        // chain. A rebuild of the lower levels would then change bytes that are compared below.
        std::fill(data, data + 16, uint8_t(0xAB));
        // Copied before Apply, since the comparison covers the whole chain and not just the level
        // that was written.
        const Bytes before(data, data + texture->GetSharedData()->GetImageSize());
        device.uploads.clear();
        texture->Apply(true, false);
        EXPECT_TRUE(LoggedErrors().empty()) << format;
        ASSERT_EQ(device.uploads.size(), 1u) << format;
        const uint8_t* after = texture->GetSharedData()->GetData();
        EXPECT_EQ(Bytes(after, after + before.size()), before) << format;
    }

    // Making it unreadable drops the CPU pixels after the upload.
    plain->Apply(false, true);
    EXPECT_FALSE(plain->IsReadable());
    // The upload has to come before the pixels are dropped, and the next check shows that this
    // last one went up without flag 0x10.
    EXPECT_EQ(plain->GetSharedData(), nullptr);
    EXPECT_EQ(device.uploads.back().flags & 0x10u, 0u);
}

TEST_F(Texture2DTest, WritingIntoACloneLeavesTheOriginalsPixels)
{
    Texture2D* original = Make();
    ASSERT_TRUE(original->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, nullptr));
    Texture2D* clone = Make();
    clone->ShareTextureDataFrom(*original);
    // Sharing copies no pixels: both textures point at one block until one of them asks to write.
    EXPECT_EQ(clone->GetSharedData(), original->GetSharedData());

    ImageReference view;
    // Asking for a writable view is what splits the block. The view has to point into the clone's
    // new block, or the clear below would reach the original.
    ASSERT_TRUE(clone->GetWriteImageReference(view, 0, 0));
    view.ClearImage(ColorRGBA32(1, 2, 3, 4), 3);
    EXPECT_NE(clone->GetSharedData(), original->GetSharedData());
    const uint8_t* pixels = original->GetSharedData()->GetData();
    // InitTexture without initial data leaves zeros, so 16 zero bytes mean the original was not
    // touched.
    EXPECT_EQ(Bytes(pixels, pixels + 16), Bytes(16, 0));
    EXPECT_EQ(Bytes(view.GetData(), view.GetData() + 4), Bytes({1, 2, 3, 4}));
    // The clone gave up its reference when it split off; a count of 2 here would be a leaked
    // reference.
    EXPECT_EQ(original->GetSharedData()->GetRefCount(), 1);
}

TEST_F(Texture2DTest, TheStreamOfA2x2RGBA32TextureWithItsChain)
{
    Texture2D* texture = Make();
    texture->SetName("t");
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, nullptr));
    uint8_t* pixels = texture->GetSharedData()->GetData();
    // Bytes 1 to 16 are the 2x2 level and 17 to 20 the 1x1 level. Distinct values reveal a level
    // that is moved or lost.
    for (int i = 0; i < 20; ++i)
        pixels[i] = static_cast<uint8_t>(i + 1);
    const Bytes expected = {
        1, 0, 0, 0, 't', 0, 0, 0,  // m_Name
        2, 0, 0, 0, 2, 0, 0, 0,    // m_Width, m_Height
        20, 0, 0, 0,               // m_CompleteImageSize: 2x2 and 1x1 levels
        4, 0, 0, 0,                // m_TextureFormat
        2, 0, 0, 0,                // m_MipCount
        1, 1, 0, 0,                // m_IsReadable, m_ReadAllowed, padding
        1, 0, 0, 0,                // m_ImageCount
        2, 0, 0, 0,                // m_TextureDimension
        1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // m_TextureSettings
        0, 0, 0, 0, 0, 0, 0, 0,    // m_LightmapFormat, m_ColorSpace
        20, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,  // image data
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // m_StreamData
    };
    EXPECT_EQ(Write(*texture), expected);

    Texture2D* back = Make();
    Read<StreamedReadTransfer>(*back, expected);
    ASSERT_NE(back->GetSharedData(), nullptr);
    EXPECT_EQ(back->GetDataWidth(), 2);
    EXPECT_EQ(back->GetMipCount(), 2);
    EXPECT_EQ(back->GetTextureFormat(), kTexFormatRGBA32);
    const uint8_t* read = back->GetSharedData()->GetData();
    // The pixels start at 68: 8 bytes of name, 56 of numbers and settings, and 4 for the byte
    // count.
    EXPECT_EQ(Bytes(read, read + 20), Bytes(expected.begin() + 68, expected.begin() + 88));

    // A texture without data.
    const Bytes empty = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A new texture is not all zeros: it has one mip level, both flags set, and filter and aniso
    // at 1, while its image count and dimension are 0. That makes 76 bytes.
    EXPECT_EQ(Write(*Make()), empty);
}

TEST_F(Texture2DTest, ASwappedStreamSwapsRGB565PixelsAndLeavesRGBA32)
{
    // 2x1 RGB565, big-endian numbers; the pixels red 0xF800 and blue 0x001F as stored.
    const Bytes swapped565 = {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0, 1, 1, 1, 0, 0,
                              0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 4, 0xF8, 0x00, 0x00, 0x1F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Texture2D* texture = Make();
    Read<StreamedReadSwappedTransfer>(*texture, swapped565);
    ASSERT_NE(texture->GetSharedData(), nullptr);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB565);
    const uint8_t* pixels = texture->GetSharedData()->GetData();
    // The texels are 16-bit numbers, so they are swapped like the header fields: F8 00 in the
    // stream becomes 00 F8 in memory.
    EXPECT_EQ(Bytes(pixels, pixels + 4), Bytes({0x00, 0xF8, 0x1F, 0x00}));

    Bytes swapped32 = swapped565;
    // Numbers are stored high byte first here, so the low byte of the field at 12 is byte 15. In
    // the same way 19 belongs to the format and 63 to the byte count.
    swapped32[15] = 8;  // image size: 2x1 RGBA32
    swapped32[19] = 4;
    swapped32[63] = 8;
    // Bytes 64 to 67 are the first texel, overwritten below; the second texel goes in behind it,
    // ahead of the stream info that ends the data.
    swapped32.insert(swapped32.begin() + 68, {1, 2, 3, 4});
    swapped32[64] = 10;
    swapped32[65] = 20;
    swapped32[66] = 30;
    swapped32[67] = 40;
    Texture2D* rgba = Make();
    Read<StreamedReadSwappedTransfer>(*rgba, swapped32);
    ASSERT_NE(rgba->GetSharedData(), nullptr);
    const uint8_t* kept = rgba->GetSharedData()->GetData();
    // RGBA32 is four single bytes a texel and has no byte order, so the data must arrive as stored
    // although the numbers around it were swapped.
    EXPECT_EQ(Bytes(kept, kept + 8), Bytes({10, 20, 30, 40, 1, 2, 3, 4}));
}

TEST_F(Texture2DTest, AVersion1MipMapFlagGetsTheChainOfTheDevicesEdges)
{
    // Makes the device's edges differ from the data's, so that the level count tells which of them
    // the chain was derived from.
    GetGraphicsCaps().npotSupport = 1;
    Texture2D* source = Make();
    ASSERT_TRUE(source->InitTexture(100, 60, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, nullptr));
    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    // Written in the current layout; the tree and the bytes are then changed in step, because the
    // checked read follows the tree to find its way through the bytes.
    Bytes bytes = Write(*source);
    // The old layout: a bool "m_MipMap" where "m_MipCount" is now; the three bools then share
    // one aligned word.
    tree[0].version = 1;
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        if (tree[i].name == "m_MipCount")
        {
            tree[i].name = "m_MipMap";
            tree[i].type = "bool";
            tree[i].byteSize = 1;
        }
    }
    // The empty-looking header is 4 bytes of name length, then width, height, image size and
    // format at 4 bytes each, which puts the count at 20. The name has no characters.
    const size_t mipCountAt = 4 + 16;
    ASSERT_EQ(bytes[mipCountAt], 8);
    // Removes the 4-byte count together with the word holding the two flags. The three flags and
    // one padding byte that replace them take 4 bytes, so the stream becomes 4 bytes shorter.
    bytes.erase(bytes.begin() + mipCountAt, bytes.begin() + mipCountAt + 8);
    bytes.insert(bytes.begin() + mipCountAt, {1, 1, 1, 0});

    Texture2D* back = Make();
    MemoryCacheReader reader(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer checked;
    checked.GetCache().InitRead(reader, 0, bytes.size());
    ReadObjectChecked(*back, checked, TypeTreeCursor{&tree, 0}, 0, bytes.size(), 0);
    EXPECT_TRUE(LoggedErrors().empty());
    ASSERT_NE(back->GetSharedData(), nullptr);
    // The old flag says only that there is a chain, so the length is derived: 128 down to 1 gives
    // 8, where the data's edge of 100 would give 7.
    EXPECT_EQ(back->GetMipCount(), 8);
    EXPECT_EQ(back->GetGLWidth(), 128);
    EXPECT_EQ(back->GetGLHeight(), 64);

    // Uploading it reads only the data's own seven levels.
    device.uploads.clear();
    back->UploadTexture(false);
    // The scaled and the unscaled copy, as for a texture built in memory.
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[0].mipCount, 8);
}

TEST_F(Texture2DTest, NumbersThatDoNotDescribeTheImageDataAreRefusedWithNothingKept)
{
    struct Case
    {
        const char* what;
        Bytes stream;
        const char* error;
    };
    const Bytes sixteen(16, 7);
    // Each row breaks one relation. A 2x2 RGBA32 level is 16 bytes and its chain 16 + 4 = 20, so
    // an image size of 16 cannot hold two levels. In the row with four images, 4 * 0x40000000 is
    // 4294967296, which would wrap to 0 in 32 bits and then match the empty data; the product has
    // to be formed in 64 bits. An empty texture may carry no bytes at all.
    const Case cases[] = {
        {"bytes short of the image", StoredTexture(2, 2, 16, 4, 1, 1, Bytes(12, 7)), "Texture '': \"image data\" holds 12 bytes, 16 expected"},
        {"bytes beyond the image", StoredTexture(2, 2, 16, 4, 1, 1, Bytes(20, 7)), "Texture '': \"image data\" holds 20 bytes, 16 expected"},
        {"image size short of the chain", StoredTexture(2, 2, 16, 4, 2, 1, sixteen),
         "Texture '': image size 16 does not hold 20 bytes of 2 mip levels (2x2, format 4)"},
        {"image size short of one level", StoredTexture(4, 4, 16, 4, 1, 1, sixteen),
         "Texture '': image size 16 does not hold 64 bytes of 1 mip levels (4x4, format 4)"},
        {"more levels than any chain", StoredTexture(2, 2, 16, 4, 9, 1, sixteen),
         "Texture '' has an invalid image size 16, image count 1 or mip count 9"},
        {"no levels", StoredTexture(2, 2, 16, 4, 0, 1, sixteen), "Texture '' has an invalid image size 16, image count 1 or mip count 0"},
        {"negative image count", StoredTexture(2, 2, 16, 4, 1, -1, Bytes()),
         "Texture '' has an invalid image size 16, image count -1 or mip count 1"},
        {"invalid format", StoredTexture(2, 2, 16, 23, 1, 1, sixteen), "TextureFormat is invalid!"},
        {"too wide", StoredTexture(16385, 1, 16, 1, 1, 1, sixteen), "Texture has out of range width / height"},
        {"seven images", StoredTexture(2, 2, 16, 4, 1, 7, Bytes()), "Texture '' has an invalid image size 16, image count 7 or mip count 1"},
        {"images beyond 32 bits", StoredTexture(16384, 16384, 0x40000000, 4, 1, 4, Bytes()),
         "Texture '': \"image data\" holds 0 bytes, 4294967296 expected"},
        {"bytes for an empty texture", StoredTexture(0, 0, 0, 0, 1, 0, Bytes(4, 1)), "Texture '': \"image data\" holds 4 bytes for an empty texture"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, since the expected list holds just that case's one error.
        LoggedLines().clear();
        Texture2D* texture = Make();
        Read<StreamedReadTransfer>(*texture, c.stream);
        EXPECT_EQ(texture->GetSharedData(), nullptr) << c.what;
        // The width goes back to 0 too, so no later step sees dimensions without the data they
        // describe.
        EXPECT_EQ(texture->GetDataWidth(), 0) << c.what;
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>({c.error})) << c.what;
        // Nothing to upload afterwards.
        device.uploads.clear();
        texture->OnAfterLoad(0);
        EXPECT_TRUE(device.uploads.empty()) << c.what;
    }

    // A count beyond the stream's end marks the stream corrupt; nothing is read past it.
    Bytes cut = StoredTexture(2, 2, 16, 4, 1, 1, sixteen);
    // Drops the 12 bytes of stream info and all but 4 of the 16 pixel bytes, while the stored
    // count still says 16.
    cut.resize(cut.size() - 12 - 16 + 4);
    Texture2D* texture = Make();
    MemoryCacheReader source(cut.data(), cut.size(), 16);
    // The transfer is set up by hand so that the cache's failure state can be asked for after the
    // read.
    StreamedReadTransfer reader;
    reader.GetCache().InitRead(source, 0, cut.size());
    texture->TransferStreamedRead(reader);
    EXPECT_TRUE(reader.GetCache().HasFailed());
}

TEST_F(Texture2DTest, AnUnreadableTextureWithAStreamPathKeepsNoPixels)
{
    // The image size is 4 * 4 * 4 = 64 but no pixel bytes follow. Without a stream path that
    // mismatch is refused; here the path explains it.
    Bytes stream = StoredTexture(4, 4, 64, 4, 1, 1, Bytes(), false);
    // m_StreamData: offset 0, size 64, path "a.resS".
    stream.resize(stream.size() - 12);
    PutInt(stream, 0);
    PutInt(stream, 64);
    // The path is 6 characters long, so two zeros after it fill the word.
    PutInt(stream, 6);
    stream.insert(stream.end(), {'a', '.', 'r', 'e', 's', 'S', 0, 0});
    Texture2D* texture = Make();
    Read<StreamedReadTransfer>(*texture, stream);
    // The block exists to describe the image even though it holds no pixels, so a null check alone
    // does not tell whether there are any.
    ASSERT_NE(texture->GetSharedData(), nullptr);
    EXPECT_FALSE(texture->GetSharedData()->HasPixels());
    EXPECT_EQ(texture->GetStreamData().path, "a.resS");
    EXPECT_EQ(texture->GetStreamData().size, 64u);
    EXPECT_TRUE(LoggedErrors().empty());
}

// Pixels kept in a resource image: after load the texture queues a background read and upload of
// exactly its images; a stream too small for them is refused before anything is read.
class StreamedTexture2DTest : public Texture2DTest
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        Texture2DTest::SetUp();
        const char* base = std::getenv("PALVO_TEST_TMP");
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        m_Folder = std::string(base != nullptr ? base : "/tmp") + "/streamed-texture-" + std::to_string(::getpid());
        std::filesystem::create_directories(m_Folder);
        // Streams name their file by a relative path, which is looked up in this folder.
        SetPlayerDataFolder(m_Folder);
        InitializeAsyncReadManager();
    }
    void TearDown() override
    {
        // Stopped before the device, the folder and the file system go away, since a read still
        // under way could need them.
        CleanupAsyncReadManager();
        Texture2DTest::TearDown();
        std::filesystem::remove_all(m_Folder);
        DestroyFileSystem();
    }
    // An unreadable edge x edge RGBA32 texture whose pixels lie at offset 16 of "s.resG", size bytes.
    Texture2D* StreamedTexture(uint32_t size, int32_t edge = 2)
    {
        Bytes stream = StoredTexture(edge, edge, edge * edge * 4, 4, 1, 1, Bytes(), false);
        stream.resize(stream.size() - 12);
        PutInt(stream, 16);
        PutInt(stream, static_cast<int32_t>(size));
        PutInt(stream, 6);
        stream.insert(stream.end(), {'s', '.', 'r', 'e', 's', 'G', 0, 0});
        Texture2D* texture = Make();
        Read<StreamedReadTransfer>(*texture, stream);
        // Set after the read, which would have replaced it with the stream's empty name. The error
        // messages quote it.
        texture->SetName("Streamed");
        return texture;
    }
    std::string m_Folder;
};

TEST_F(StreamedTexture2DTest, StreamedPixelsAreReadAndUploadedInTheBackground)
{
    // Filler on both sides of the pixels: a read at the wrong offset would bring 0xEE into the
    // compared bytes.
    Bytes image(16, 0xEE);
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    image.insert(image.end(), pixels.begin(), pixels.end());
    image.insert(image.end(), 16, 0xEE);
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // read is queued.
    std::ofstream(m_Folder + "/s.resG", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));

    Texture2D* texture = StreamedTexture(16);
    // Queues the read. The command and value fetched next identify this one upload and are what
    // the completion check takes.
    texture->PrepareAfterLoad();
    uint32_t value = 0;
    AsyncUploadCommand* command = GetTextureAsyncUploadCommand(texture, value);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(LoggedErrors().empty());
    // Waking it uploads nothing itself: the pixels are not in memory.
    texture->OnAfterLoad(0);
    EXPECT_TRUE(device.uploads.empty());
    // The upload itself happens inside TimeSlicedUpdate on this thread, so waiting without calling
    // it would never finish. The check comes first, so no update runs once the upload is done.
    ASSERT_TRUE(palvo_test::WaitFor("the streamed upload", [&] {
        if (AsyncUploadManager::IsUploadDone(command, value))
            return true;
        GetAsyncUploadManager().TimeSlicedUpdate(device, 100, 1);
        return false;
    }));
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].texture, texture->GetTextureID());
    EXPECT_EQ(device.uploads[0].width, 2);
    EXPECT_EQ(device.uploads[0].format, kTexFormatRGBA32);
    EXPECT_EQ(device.uploads[0].flags & 3u, 3u);
    // The captured buffer may be larger than the image, so only its first 16 bytes are compared.
    ASSERT_GE(device.uploads[0].bytes.size(), 16u);
    EXPECT_EQ(Bytes(device.uploads[0].bytes.begin(), device.uploads[0].bytes.begin() + 16), pixels);
}

TEST_F(StreamedTexture2DTest, AStreamTooSmallForTheImagesIsRefused)
{
    Texture2D* texture = StreamedTexture(12);
    texture->PrepareAfterLoad();
    uint32_t value = 0;
    // 12 bytes cannot hold the 2 * 2 * 4 = 16 of the image. This is found from the numbers alone,
    // so nothing is queued, and the message gives the path as stored rather than the full one.
    EXPECT_EQ(GetTextureAsyncUploadCommand(texture, value), nullptr);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>({"async texture load: failed to load Streamed from s.resG\n"}));
    EXPECT_TRUE(device.uploads.empty());
}

TEST_F(StreamedTexture2DTest, ACutResourceImageFailsTheLoadWithoutReadingPastIt)
{
    // The stream claims 16 bytes at offset 16; the file ends 4 bytes into them.
    const Bytes cut(20, 0xEE);
    std::ofstream(m_Folder + "/s.resG", std::ios::binary).write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    Texture2D* texture = StreamedTexture(16);
    texture->PrepareAfterLoad();
    uint32_t value = 0;
    AsyncUploadCommand* command = GetTextureAsyncUploadCommand(texture, value);
    // The stream's own size of 16 is enough for the image, so the command is created; that the
    // file is short shows only once it is read.
    ASSERT_NE(command, nullptr);
    // A failed read must still complete its command, or whoever waits on it would be stuck.
    ASSERT_TRUE(palvo_test::WaitFor("the failed read", [&] {
        if (AsyncUploadManager::IsUploadDone(command, value))
            return true;
        GetAsyncUploadManager().TimeSlicedUpdate(device, 100, 1);
        return false;
    }));
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>({"async texture load: failed to load Streamed from " + m_Folder + "/s.resG\n"}));
}

TEST_F(StreamedTexture2DTest, ALoadOperationWakesAStreamedTextureOnceItsUploadIsDone)
{
    // No file is written for this test: the command exists as soon as the read is queued, and only
    // the queues are examined.
    Texture2D* texture = StreamedTexture(16);
    texture->PrepareAfterLoad();
    uint32_t value = 0;
    AsyncUploadCommand* command = GetTextureAsyncUploadCommand(texture, value);
    ASSERT_NE(command, nullptr);
    LoadOperation operation;
    operation.OnObjectLoaded(*texture);
    const LoadOperation::UploadItem* item = operation.GetUploadQueue().Front();
    ASSERT_NE(item, nullptr);
    // The fence is the command's address and its value, the same pair IsUploadDone takes, so the
    // operation can tell when this upload has finished.
    EXPECT_EQ(item->fence[0], static_cast<uint64_t>(reinterpret_cast<uintptr_t>(command)));
    EXPECT_EQ(item->fence[1], value);
    EXPECT_EQ(item->instanceID, texture->GetInstanceID());
    // A texture is also woken early, as every texture is.
    ASSERT_NE(operation.GetIDQueue().Front(), nullptr);
    EXPECT_EQ(*operation.GetIDQueue().Front(), texture->GetInstanceID());

    // One without a stream enters only the early queue.
    Texture2D* plain = Make();
    ASSERT_TRUE(plain->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 1, nullptr));
    LoadOperation other;
    other.OnObjectLoaded(*plain);
    // With no command there is nothing to wait for, so no fence is queued.
    EXPECT_EQ(other.GetUploadQueue().Front(), nullptr);
    EXPECT_NE(other.GetIDQueue().Front(), nullptr);
    // The queued read is left to finish before the manager goes.
    palvo_test::WaitFor("the queued read", [&] {
        if (AsyncUploadManager::IsUploadDone(command, value))
            return true;
        GetAsyncUploadManager().TimeSlicedUpdate(device, 100, 1);
        return false;
    });
}

TEST_F(StreamedTexture2DTest, DestroyingATextureEndsItsPendingUploadBeforeTheIdIsFreed)
{
    Bytes image(32, 0);
    std::ofstream(m_Folder + "/s.resG", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    Texture2D* texture = StreamedTexture(16);
    texture->PrepareAfterLoad();
    uint32_t value = 0;
    AsyncUploadCommand* command = GetTextureAsyncUploadCommand(texture, value);
    ASSERT_NE(command, nullptr);
    // Read before the destruction, after which the texture may no longer be touched.
    const TextureID id = texture->GetTextureID();
    DestroyObjectLowLevel(texture);
    // Holds without any update being run here, so the destruction itself must have seen the upload
    // through. Were it left pending, it could later write to an id that has been freed.
    EXPECT_TRUE(AsyncUploadManager::IsUploadDone(command, value));
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].texture, id);
    // Nothing is left to upload afterwards.
    GetAsyncUploadManager().TimeSlicedUpdate(device, 100, 1);
    EXPECT_EQ(device.uploads.size(), 1u);
}

TEST_F(StreamedTexture2DTest, AStreamedTextureTheDeviceCannotTakeAsItIsGetsAScaledAndAnUnscaledCopy)
{
    // 3x3 on a device without non-power-of-two textures: a 4x4 copy scaled for sampling, and the
    // data at the top left of a 4x4 one under the second id.
    GetGraphicsCaps().npotSupport = 0;
    Bytes image(16, 0xEE);
    // Red is ten times the texel's index, 0 to 80, so a misplaced texel can be recognized by its
    // value. The 9 texels take the 36 bytes passed below.
    for (int texel = 0; texel < 9; ++texel)
        image.insert(image.end(), {uint8_t(10 * texel), 0, 0, 255});
    std::ofstream(m_Folder + "/s.resG", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    Texture2D* texture = StreamedTexture(36, 3);
    texture->PrepareAfterLoad();
    // The edge of 3 goes up to 4 before any pixel has been read; only the stored numbers are
    // needed for it.
    EXPECT_EQ(texture->GetGLWidth(), 4);
    uint32_t value = 0;
    AsyncUploadCommand* command = GetTextureAsyncUploadCommand(texture, value);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(palvo_test::WaitFor("the streamed upload", [&] {
        if (AsyncUploadManager::IsUploadDone(command, value))
            return true;
        GetAsyncUploadManager().TimeSlicedUpdate(device, 100, 1);
        return false;
    }));
    // One command yields both uploads, and it counts as done only after the second.
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[0].texture, texture->GetTextureID());
    EXPECT_EQ(device.uploads[0].width, 4);
    EXPECT_EQ(device.uploads[1].texture, texture->GetUnscaledTextureID());
    EXPECT_EQ(device.uploads[1].width, 4);
    ASSERT_GE(device.uploads[1].bytes.size(), 64u);
    // The unscaled copy: the data at its top left, zeros beyond it (never what the buffer held).
    EXPECT_EQ(Bytes(device.uploads[1].bytes.begin(), device.uploads[1].bytes.begin() + 16), Bytes({0, 0, 0, 255, 10, 0, 0, 255, 20, 0, 0, 255, 0, 0, 0, 0}));
    // Row 3 begins at 3 * 4 * 4 = 48 and lies below the three rows of data.
    EXPECT_EQ(Bytes(device.uploads[1].bytes.begin() + 48, device.uploads[1].bytes.begin() + 64), Bytes(16, 0));
}

TEST_F(Texture2DTest, AStreamedImageIsStoredWithItsNumbersAndWhereItsBytesLie)
{
    Texture2D* texture = Make();
    texture->SetName("s");
    StreamingInfo where;
    where.offset = 32;
    where.size = 16;
    where.path = "a.resG";
    // Takes the image's numbers without its pixels. The size stored below is worked out from them,
    // 2 * 2 * 4 = 16, while the count of inline bytes stays 0 and the texture becomes unreadable.
    ASSERT_TRUE(texture->SetStreamedImage(2, 2, kTexFormatRGBA32, 1, where));
    const Bytes expected = {
        1, 0, 0, 0, 's', 0, 0, 0,  // m_Name
        2, 0, 0, 0, 2, 0, 0, 0,    // m_Width, m_Height
        16, 0, 0, 0,               // m_CompleteImageSize
        4, 0, 0, 0,                // m_TextureFormat
        1, 0, 0, 0,                // m_MipCount
        0, 1, 0, 0,                // not readable, m_ReadAllowed, padding
        1, 0, 0, 0,                // m_ImageCount
        2, 0, 0, 0,                // m_TextureDimension
        1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // m_TextureSettings
        0, 0, 0, 0, 0, 0, 0, 0,    // m_LightmapFormat, m_ColorSpace
        0, 0, 0, 0,                // no image data
        32, 0, 0, 0, 16, 0, 0, 0, 6, 0, 0, 0, 'a', '.', 'r', 'e', 's', 'G', 0, 0,  // m_StreamData
    };
    // The offset, size and path must come out as given, since a later load finds the pixels
    // through them alone.
    EXPECT_EQ(Write(*texture), expected);
    // Numbers that describe no image are refused as on read.
    EXPECT_FALSE(Make()->SetStreamedImage(16385, 1, kTexFormatRGBA32, 1, where));
}
