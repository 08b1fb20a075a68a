// PNG and JPEG bytes into textures, the question-mark fallback, DXT5 made on load, and PNG
// encoding. Test files are assembled here chunk by chunk (zlib for the image data) or written by
// libjpeg directly; expected pixels are typed from the files' contents.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/ImageDecoders.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Textures/RecordingTextureTest.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
typedef std::vector<uint8_t> Bytes8;

// Writes the most significant byte first, as PNG stores its integers: 258 becomes 00 00 01 02.
void Put32(Bytes8& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(Bytes8& png, const char* type, const Bytes8& data)
{
    // The length counts the data alone, while the CRC below covers the type and the data. An empty
    // chunk therefore takes 12 bytes: length, type and CRC.
    Put32(png, static_cast<uint32_t>(data.size()));
    Bytes8 body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Put32(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG file from its header fields, extra chunks before the data, and the raw (filtered) rows;
// with badAdler the compressed stream's closing checksum is off by one (its chunk's CRC fits).
Bytes8 MakePNG(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t interlace,
               const std::vector<std::pair<const char*, Bytes8>>& extra, const Bytes8& raw, bool badAdler = false)
{
    Bytes8 png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes8 header;
    Put32(header, width);
    Put32(header, height);
    header.insert(header.end(), {depth, colorType, 0, 0, interlace});
    // The signature takes 8 bytes and the chunk's length and type another 8, so the width starts
    // at byte 16, the bit depth is byte 24 and the colour type byte 25. Tests below index the file
    // by these offsets.
    Chunk(png, "IHDR", header);
    for (const auto& e : extra)
        Chunk(png, e.first, e.second);
    // compressBound gives the worst case. compress then stores the real length in size, and the
    // resize cuts the unused tail so that the stream's checksum ends the chunk.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes8 packed(size);
    EXPECT_EQ(compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    packed.resize(size);
    if (badAdler)
        packed.back() ^= 1;
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

// Builds a JPEG of a single colour, feeding the same row to the encoder for every scanline.
Bytes8 MakeJPEG(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The standard libjpeg error handler exits the process on a fatal error, so the calls below
    // have no results to check.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the output itself. Both variables are
    // dependable only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    // The colour space has to be set before jpeg_set_defaults, which derives the file's settings
    // from it.
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    Bytes8 row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), {r, g, b});
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    Bytes8 out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // jpeg_destroy_compress does not release the memory destination's buffer, so it is freed here,
    // after the copy was taken.
    std::free(buffer);
    return out;
}

class ImageDecoderTest : public RecordingTextureTest
{
protected:
    Texture2D* Make() { return NewObjectWithInstanceID<Texture2D>(kMemTexture); }
    // Level 0 as stored: bottom row first.
    static Bytes8 Pixels(Texture2D& texture)
    {
        ImageReference level;
        EXPECT_TRUE(texture.GetWriteImageReference(level, 0, 0));
        Bytes8 out;
        for (int y = 0; y < level.GetHeight(); ++y)
        {
            // Rows are stepped by the stored row size but copied by pixel width, so padding at a
            // row's end never enters the comparison.
            const uint8_t* row = level.GetData() + static_cast<size_t>(y) * static_cast<size_t>(level.GetRowBytes());
            out.insert(out.end(), row, row + GetBytesFromTextureFormat(level.GetFormat()) * static_cast<uint32_t>(level.GetWidth()));
        }
        return out;
    }
    static Bytes8 Fallback()
    {
        // The rows run from the bottom up to match Pixels: the first two strings are the dot of
        // the question mark and the last is the top of its arc.
        const char* rows[8] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
        Bytes8 out;
        for (const char* row : rows)
            for (int x = 0; x < 8; ++x)
                out.insert(out.end(), {255, static_cast<uint8_t>(row[x] == 'R' ? 0 : 255), static_cast<uint8_t>(row[x] == 'R' ? 0 : 255)});
        return out;
    }
    void ExpectFallback(Texture2D& texture)
    {
        EXPECT_EQ(texture.GetDataWidth(), 8);
        EXPECT_EQ(texture.GetDataHeight(), 8);
        EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
        EXPECT_EQ(Pixels(texture), Fallback());
    }
};
}

TEST_F(ImageDecoderTest, UndecodableBytesGiveTheQuestionMark)
{
    const Bytes8 gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0};
    const Bytes8 png = MakePNG(2, 1, 8, 2, 0, {}, {0, 1, 2, 3, 4, 5, 6});
    // The 20 bytes cut are the 12-byte end chunk, the data chunk's 4-byte CRC and the stream's
    // 4-byte Adler-32. The compressed pixels are all still there, yet the file is expected to be
    // refused, unlike one whose checksums are merely wrong.
    const Bytes8 truncatedPNG(png.begin(), png.begin() + static_cast<long>(png.size() - 20));
    Bytes8 corruptPNG = png;
    // The width 00 00 00 02 becomes 7F 00 00 02, which is 2130706434. The header's CRC is left as
    // it was.
    corruptPNG[16] = 0x7F;  // width far beyond any texture
    const Bytes8 corruptJPEG = {0xFF, 0xD8, 0xFF, 0x00, 0x01, 0x02};
    const Bytes8* cases[] = {&gif, &truncatedPNG, &corruptPNG, &corruptJPEG};
    for (const Bytes8* bytes : cases)
    {
        Texture2D* texture = Make();
        // The load reports true even for bytes it cannot decode, so a caller can tell a failure
        // only by the placeholder image.
        EXPECT_TRUE(LoadImageIntoTexture(*texture, bytes->data(), bytes->size(), false, false));
        ExpectFallback(*texture);
    }
    Texture2D* none = Make();
    // The last argument is true here and leaves the texture unreadable afterwards, yet
    // ExpectFallback can still reach the pixels through the write reference.
    EXPECT_TRUE(LoadImageIntoTexture(*none, nullptr, 0, false, true));
    ExpectFallback(*none);
    EXPECT_FALSE(none->IsReadable());
}

TEST_F(ImageDecoderTest, PngKindsDecodeBottomUpAsARGB32)
{
    struct Case
    {
        const char* what;
        Bytes8 file;
        int width, height;
        Bytes8 pixels;  // ARGB32, bottom row first
    };
    // Each raw row starts with filter byte 0, meaning unfiltered. The palette file has rows 0 1
    // and 2 0, so the expected bytes begin with blue and red, then red and green. Grey 0x40 equals
    // the tRNS value and gets alpha 0 but keeps its colour. 16-bit samples keep their high byte:
    // 0x1234 gives 0x12. The 2-bit row 0x1B is 00 01 10 11, and each value is multiplied by 0x55
    // to fill a byte.
    const Case cases[] = {
        {"palette", MakePNG(2, 2, 8, 3, 0, {{"PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255}}}, {0, 0, 1, 0, 2, 0}), 2, 2,
         {255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0}},
        {"grey with a transparent value", MakePNG(2, 1, 8, 0, 0, {{"tRNS", {0x00, 0x40}}}, {0, 0x40, 0x80}), 2, 1,
         {0, 0x40, 0x40, 0x40, 255, 0x80, 0x80, 0x80}},
        {"16-bit", MakePNG(1, 1, 16, 2, 0, {}, {0, 0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}), 1, 1, {255, 0x12, 0xAB, 0xFF}},
        {"grey 2-bit", MakePNG(4, 1, 2, 0, 0, {}, {0, 0x1B}), 4, 1, {255, 0, 0, 0, 255, 0x55, 0x55, 0x55, 255, 0xAA, 0xAA, 0xAA, 255, 255, 255, 255}},
        // 3x3 Adam7: passes 1, 4, 5, 6, 7 hold (0,0); (2,0); (0,2) (2,2); (1,0) / (1,2); row 1.
        // Pixel (x, y) is (40x, 40y, 200).
        {"interlaced",
         MakePNG(3, 3, 8, 2, 1, {},
                 {0, 0, 0, 200, /**/ 0, 80, 0, 200, /**/ 0, 0, 80, 200, 80, 80, 200, /**/ 0, 40, 0, 200, 0, 40, 80, 200,
                  /**/ 0, 0, 40, 200, 40, 40, 200, 80, 40, 200}),
         3, 3,
         {255, 0, 80, 200, 255, 40, 80, 200, 255, 80, 80, 200, 255, 0, 40, 200, 255, 40, 40, 200, 255, 80, 40, 200, 255, 0, 0, 200, 255, 40, 0,
          200, 255, 80, 0, 200}},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = Make();
        EXPECT_TRUE(LoadImageIntoTexture(*texture, c.file.data(), c.file.size(), false, false)) << c.what;
        EXPECT_EQ(texture->GetDataWidth(), c.width) << c.what;
        EXPECT_EQ(texture->GetDataHeight(), c.height) << c.what;
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32) << c.what;
        EXPECT_EQ(Pixels(*texture), c.pixels) << c.what;
    }
}

// The decoder tolerates checksum errors (the chunk CRC and the compressed stream's Adler-32):
// the pixels are those the file holds.
TEST_F(ImageDecoderTest, PngChecksumErrorsAreTolerated)
{
    const Bytes8 raw = {0, 1, 2, 3, 4, 5, 6};
    Bytes8 badCRC = MakePNG(2, 1, 8, 2, 0, {}, raw);
    badCRC[badCRC.size() - 13] ^= 1;  // the data chunk's CRC, before the 12-byte end chunk
    const Bytes8 badAdler = MakePNG(2, 1, 8, 2, 0, {}, raw, true);
    const Bytes8 both = [&] {
        Bytes8 file = badAdler;
        file[file.size() - 13] ^= 1;
        return file;
    }();
    // The CRC surrounds the chunk while the Adler-32 sits inside the compressed stream, so
    // different stages check them. Each is broken alone and then both together.
    const Bytes8* cases[] = {&badCRC, &badAdler, &both};
    for (const Bytes8* file : cases)
    {
        Texture2D* texture = Make();
        EXPECT_TRUE(LoadImageIntoTexture(*texture, file->data(), file->size(), false, false));
        EXPECT_EQ(texture->GetDataWidth(), 2);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
        EXPECT_EQ(Pixels(*texture), (Bytes8{255, 1, 2, 3, 255, 4, 5, 6}));
    }
}

TEST_F(ImageDecoderTest, PngDecoderServesOnlyFourByteFormats)
{
    const Bytes8 png = MakePNG(1, 1, 8, 2, 0, {}, {0, 10, 20, 30});
    // The file has no alpha, so 255 is filled in at the place each layout keeps it. The RGB24
    // entry expects the buffer's initial fill, meaning that nothing was written.
    const std::pair<int, Bytes8> cases[] = {{kTexFormatRGBA32, {10, 20, 30, 255}}, {kTexFormatARGB32, {255, 10, 20, 30}},
                                            {kTexFormatBGRA32, {30, 20, 10, 255}}, {kTexFormatRGB24, {0xCD, 0xCD, 0xCD, 0xCD}}};
    for (const auto& c : cases)
    {
        PngDecoder decoder;
        decoder.SetMemorySource(png.data(), png.size());
        // The width is available before Decode is called, once the source has been set.
        EXPECT_EQ(decoder.GetWidth(), 1);
        // The fill value makes an untouched buffer recognisable and differs from every byte that a
        // successful decode writes here.
        Bytes8 pixel(4, 0xCD);
        decoder.Decode(pixel.data(), 4, true, c.first);
        EXPECT_EQ(pixel, c.second) << c.first;
        EXPECT_EQ(decoder.IsFailed(), c.first == kTexFormatRGB24);
    }
    PngDecoder none;
    // An empty source counts as failed at once, without a call to Decode.
    none.SetMemorySource(nullptr, 0);
    EXPECT_TRUE(none.IsFailed());
}

TEST_F(ImageDecoderTest, JpegDecodesEvenWhenTruncated)
{
    const Bytes8 jpeg = MakeJPEG(16, 64, 255, 128, 0);
    // Cut inside the entropy-coded data: the last bytes of the scan and the end marker go.
    size_t scan = 0;
    // The last match is kept. Inside entropy-coded data an FF byte is followed by a stuffed 00 or
    // a restart marker, so FF DA cannot turn up there by chance.
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            scan = i;
    ASSERT_NE(scan, 0u);
    const size_t cut = jpeg.size() - 8;
    // For three components the scan header is 14 bytes long, marker included. The cut must lie
    // beyond it, or no image data would be left to decode.
    ASSERT_GT(cut, scan + 14);
    for (size_t size : {jpeg.size(), cut})
    {
        Texture2D* texture = Make();
        EXPECT_TRUE(LoadImageIntoTexture(*texture, jpeg.data(), size, false, false));
        ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
        ASSERT_EQ(texture->GetDataWidth(), 16);
        ASSERT_EQ(texture->GetDataHeight(), 64);
        const Bytes8 pixels = Pixels(*texture);
        // The file's first row is the texture's last.
        const uint8_t* top = &pixels[63 * 16 * 3];
        // JPEG is lossy, so the channels are compared with a tolerance of 8.
        EXPECT_NEAR(top[0], 255, 8) << size;
        EXPECT_NEAR(top[1], 128, 8);
        EXPECT_NEAR(top[2], 0, 8);
    }
}

TEST_F(ImageDecoderTest, CompressedLoadMakesDXT5Levels)
{
    GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT5] = true;
    // 8x4, left half (255, 0, 0), right half (0, 0, 255), opaque.
    Bytes8 raw;
    // The colour changes at x = 4, on the edge of a 4x4 DXT block. Each level 0 block thus holds a
    // single colour, which is why exact comparisons work below.
    for (int y = 0; y < 4; ++y)
    {
        raw.push_back(0);
        for (int x = 0; x < 8; ++x)
            raw.insert(raw.end(), {static_cast<uint8_t>(x < 4 ? 255 : 0), 0, static_cast<uint8_t>(x < 4 ? 0 : 255)});
    }
    const Bytes8 png = MakePNG(8, 4, 8, 2, 0, {}, raw);
    Texture2D* texture = Make();
    // The texture starts with another size and format, so the checks after the load show that both
    // were replaced.
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kMipChain, 1, -1, nullptr));
    EXPECT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), true, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatDXT5);
    // The levels are 8x4, 4x2, 2x1 and 1x1.
    ASSERT_EQ(texture->GetSharedData()->GetMipCount(), 4);
    std::vector<ColorRGBA32> level0(32);
    ASSERT_TRUE(texture->GetPixels32(0, level0.data(), 32));
    // Indices 0 and 7 are the two ends of the bottom row, and 31 (3 * 8 + 7) is the right end of
    // the top row.
    EXPECT_EQ(level0[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(level0[7], ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(level0[31], ColorRGBA32(0, 0, 255, 255));
    // Level 1 is 4x2: its left half still red, right half blue.
    std::vector<ColorRGBA32> level1(16);
    ASSERT_TRUE(texture->GetPixels32(1, level1.data(), 16));
    // Both colours now share one block. Pure red and pure blue cannot be blends of other colours,
    // so they come back exactly only if the encoder picked them as the block's endpoints.
    EXPECT_EQ(level1[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(level1[3], ColorRGBA32(0, 0, 255, 255));
}

TEST_F(ImageDecoderTest, EncodingPicksTheColourTypeByAlpha)
{
    struct Case
    {
        int format;
        Bytes8 pixels;  // 1x2, bottom row first
        uint8_t colorType;
        Bytes8 fileRows;  // decoded rows, top first
    };
    // Pixels are stored bottom row first but a PNG starts at the top, so the second pixel leads in
    // fileRows. Colour type 6 keeps alpha: ARGB 20, 4, 5, 6 is read back as 4, 5, 6, 20. Formats
    // without alpha give type 2 and three bytes per pixel.
    const Case cases[] = {
        // RGB565 0xF800 red, 0x001F blue.
        {kTexFormatRGB565, {0x00, 0xF8, 0x1F, 0x00}, 2, {0, 0, 255, 255, 0, 0}},
        {kTexFormatARGB32, {10, 1, 2, 3, 20, 4, 5, 6}, 6, {4, 5, 6, 20, 1, 2, 3, 10}},
        {kTexFormatRGB24, {1, 2, 3, 4, 5, 6}, 2, {4, 5, 6, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        // The reference is built on a writable pointer, which the const case cannot supply, and
        // this copy has to outlive it.
        Bytes8 pixels = c.pixels;
        // There are two rows, so half the byte count is the row size: 2 for RGB565, 4 for ARGB32
        // and 3 for RGB24.
        ImageReference image(1, 2, static_cast<int32_t>(pixels.size() / 2), c.format, pixels.data());
        Bytes8 png;
        ASSERT_TRUE(EncodeImageToPNG(image, png)) << c.format;
        // The signature and the header chunk take 8 + 25 = 33 bytes, so this also covers the two
        // indexed reads below.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png[24], 8);  // bit depth
        EXPECT_EQ(png[25], c.colorType) << c.format;
        png_image read;
        // libpng requires the structure to be zeroed and its version set before reading begins.
        // Going through libpng also keeps PngDecoder out of the check on the encoder.
        std::memset(&read, 0, sizeof(read));
        read.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&read, png.data(), png.size()));
        // The output format is chosen between the two read calls, because the first fills in the
        // file's own format and the second converts to the one set here.
        read.format = c.colorType == 6 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        Bytes8 rows(PNG_IMAGE_SIZE(read));
        ASSERT_TRUE(png_image_finish_read(&read, nullptr, rows.data(), 0, nullptr));
        EXPECT_EQ(rows, c.fileRows) << c.format;
    }
    Bytes8 none;
    // An image without pixels is refused, and the output stays empty.
    EXPECT_FALSE(EncodeImageToPNG(ImageReference(), none));
    EXPECT_TRUE(none.empty());
}
