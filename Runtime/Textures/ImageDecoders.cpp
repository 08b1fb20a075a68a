/*
 * Decodes PNG and JPEG bytes into textures and encodes images as PNG. Giving a decoder its source
 * reads the header at once, so the size is known before a pixel buffer exists; Decode then fills
 * that buffer and releases the library state. LoadImageIntoTexture picks the decoder,
 * DecodeIntoTexture sizes and fills the texture, and data that cannot be decoded is replaced by a
 * small picture. Errors in libpng and libjpeg come back through longjmp, so what they must clean
 * up is held in plain pointers. Pixel rows run bottom-up in textures, so both directions flip
 * them.
 */
#include "Runtime/Textures/ImageDecoders.h"

#include <png.h>
// jpeglib.h needs the standard definitions first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

// ---------------------------------------------------------------------------------------------

namespace
{
// Lets memory go through the same callback as any other reader, with the decoder itself as the
// context.
size_t ReadMemory(void* context, uint8_t* buffer, size_t count)
{
    ImageDecoder* decoder = static_cast<ImageDecoder*>(context);
    return decoder != nullptr ? decoder->ReadFromMemory(buffer, count) : 0;
}
}

size_t ImageDecoder::ReadFromMemory(uint8_t* buffer, size_t count)
{
    // Near the end fewer bytes come back than were asked for, and zero after that: with 10 left, a
    // request for 64 returns 10. The PNG and JPEG callbacks take a short count as the end of the
    // data.
    const size_t n = std::min(count, m_MemoryLeft);
    if (n != 0)
        std::memcpy(buffer, m_MemoryData, n);
    m_MemoryData += n;
    m_MemoryLeft -= n;
    return n;
}

void ImageDecoder::SetReader(void* context, ReadFunction read)
{
    // Both fields must be set before ReadHeader, which already reads through them. The context has
    // to live until Decode is done, as the pixel data is fetched there.
    m_ReadContext = context;
    m_Read = read;
    ReadHeader();
}

void ImageDecoder::SetMemorySource(const void* data, size_t size)
{
    if (data == nullptr)
    {
        Fail();
        return;
    }
    // The bytes are not copied, so the caller keeps them alive until Decode returns. The decoder
    // must stay at its address too, being its own read context.
    m_MemoryData = static_cast<const uint8_t*>(data);
    m_MemoryLeft = size;
    SetReader(this, &ReadMemory);
}

// --- PNG ---------------------------------------------------------------------------------------

namespace
{
// With a null handler libpng would print its warnings to stderr.
void IgnorePngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep buffer, png_size_t count)
{
    auto* read = static_cast<std::pair<ImageDecoder::ReadFunction, void*>*>(png_get_io_ptr(png));
    // png_error does not return; it jumps to the setjmp in ReadHeader or Decode. A truncated PNG
    // thus fails, while a truncated JPEG is padded.
    if (read->first(read->second, buffer, count) < count)
        png_error(png, "Read Error");
}
}

PngDecoder::~PngDecoder() { Release(); }

void PngDecoder::Release()
{
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    if (png != nullptr)
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    // Cleared so that a second call, such as the destructor's after Decode, finds nothing to
    // destroy.
    m_Png = m_Info = nullptr;
}

void PngDecoder::ReadHeader()
{
    if (m_Failed)
        return;
    // A member and not a local, because libpng keeps its address and reads through it again in
    // Decode.
    m_ReadBridge = {m_Read, m_ReadContext};
    // libpng compares this string with its own version and returns null when the release series
    // differs.
    png_structp png = png_create_read_struct("1.6.10", nullptr, nullptr, &IgnorePngWarning);
    if (png == nullptr)
    {
        Fail();
        return;
    }
    // Stored before any call that can jump, so that Release finds the structs on the error path.
    m_Png = png;
    png_infop info = png_create_info_struct(png);
    m_Info = info;
    // libpng's errors jump back here; nothing with a destructor lives between here and the calls.
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        Release();
        Fail();
        return;
    }
    png_set_read_fn(png, &m_ReadBridge, &ReadPngBytes);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // libpng rejects zero sizes and sizes above 2^31 - 1, so the casts keep the value.
    m_Width = static_cast<int>(width);
    m_Height = static_cast<int>(height);
}

// Works once: the read struct is gone afterwards, and another call returns without writing. The
// buffer must hold rowBytes * height bytes at four bytes per pixel.
void PngDecoder::Decode(uint8_t* pixels, int rowBytes, bool flipVertically, int format)
{
    if (m_Failed || m_Png == nullptr)
        return;
    if ((format != kTexFormatRGBA32 && format != kTexFormatARGB32 && format != kTexFormatBGRA32) || pixels == nullptr)
    {
        Release();
        Fail();
        return;
    }
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    const size_t height = static_cast<size_t>(m_Height);
    // At least one element, since calloc of zero may return null and would look like a lack of
    // memory.
    png_bytep* rows = static_cast<png_bytep*>(std::calloc(height != 0 ? height : 1, sizeof(png_bytep)));
    if (rows == nullptr)
    {
        Release();
        Fail();
        return;
    }
    // The jump target set in ReadHeader died when that function returned, so a new one is needed.
    // rows is assigned before it and not changed later, which keeps its value defined after a
    // jump.
    if (setjmp(png_jmpbuf(png)))
    {
        std::free(rows);
        Release();
        Fail();
        return;
    }
    png_uint_32 width = 0, fileHeight = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &fileHeight, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    // All three formats take four bytes per pixel. Files without alpha get an opaque 0xFF added,
    // in front for ARGB and behind for the other two.
    if (format == kTexFormatBGRA32)
    {
        png_set_bgr(png);
        if (!hasAlpha)
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    else if (format == kTexFormatARGB32)
    {
        if (!hasAlpha)
            png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
    }
    else if (!hasAlpha)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // 16-bit channels are cut to 8 bits, and pixels smaller than a byte are spread to one per
    // byte.
    png_set_strip_16(png);
    png_set_packing(png);
    if (!m_CheckCRC)
    {
        // Chunks with a wrong checksum, critical or not, are used without a warning.
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
        // The compressed stream's own checksum is tolerated alike: left unchecked, it is not
        // computed over the inflated rows either.
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    }
    // The expansions bring every file to full 8-bit channels: palette indices become RGB, small
    // gray depths become 8 bits, and a tRNS chunk becomes real alpha. Gray is then repeated into
    // three channels. Skipping one would leave rows narrower than the four bytes per pixel the
    // caller laid out.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
        png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    double fileGamma = 0.0;
    // Applied only when the file has a gamma. With a display exponent of 2.0, a file gamma of 0.5
    // multiplies to 1 and leaves the pixels as they are.
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    // Has to be requested before png_read_update_info fixes the row layout. Interlaced files take
    // 7 passes, others 1, and each pass fills in more pixels of the same rows.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // When flipped, the file's first row goes last: of 4 rows, row 0 lands at 3.
    for (size_t i = 0; i < height; ++i)
        rows[i] = pixels + static_cast<size_t>(rowBytes) * (flipVertically ? height - 1 - i : i);
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, rows, nullptr, static_cast<png_uint_32>(height));
    // Reads the chunks after the pixels. An error here still fails the decode, although the rows
    // are already filled.
    png_read_end(png, nullptr);
    std::free(rows);
    Release();
}

// --- JPEG --------------------------------------------------------------------------------------

namespace
{
constexpr size_t kJpegBufferSize = 65536;

struct JpegError
{
    // Must stay the first member: JpegErrorExit casts the library's pointer to it back to
    // JpegError.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

struct JpegSource
{
    // First for the same reason, as JpegFill casts info->src back to JpegSource.
    jpeg_source_mgr manager;
    JOCTET* buffer;
    ImageDecoder::ReadFunction read;
    void* context;
};

void JpegErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    // error_exit must not return. The library's default would end the process; this goes to the
    // setjmp in ReadHeader or Decode.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegNothing(j_decompress_ptr) {}

// Short data ends with an end-of-image marker (the buffer has two spare bytes for it): a
// truncated file decodes what it has.
boolean JpegFill(j_decompress_ptr info)
{
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    size_t n = source->read(source->context, source->buffer, kJpegBufferSize);
    // 1000 bytes read become 1002 with the marker. A file that ends exactly on a buffer boundary
    // gets a buffer holding just the marker on the next call. A reader may therefore return a
    // short count only at the end of its data.
    if (n < kJpegBufferSize)
    {
        source->buffer[n] = 0xFF;
        source->buffer[n + 1] = JPEG_EOI;
        n += 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = n;
    return TRUE;
}

void JpegSkip(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    // Skipping 70000 bytes with 1000 buffered leaves 69000, then 3464 after a full buffer, and the
    // pointer moves by that much in the next one. Past the end of the data each refill still
    // supplies the two marker bytes, so the loop ends.
    while (count > static_cast<long>(source->bytes_in_buffer))
    {
        count -= static_cast<long>(source->bytes_in_buffer);
        JpegFill(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}
}

JpegDecoder::~JpegDecoder() { Release(); }

void JpegDecoder::Release()
{
    if (m_Decompress != nullptr)
    {
        // Also frees the source struct and its buffer, which come from the library's permanent
        // pool. The error struct goes last because the decompressor points to it.
        jpeg_destroy_decompress(static_cast<jpeg_decompress_struct*>(m_Decompress));
        std::free(m_Decompress);
    }
    std::free(m_Error);
    m_Decompress = m_Error = nullptr;
}

void JpegDecoder::ReadHeader()
{
    if (m_Failed)
        return;
    auto* info = static_cast<jpeg_decompress_struct*>(std::calloc(1, sizeof(jpeg_decompress_struct)));
    auto* error = static_cast<JpegError*>(std::calloc(1, sizeof(JpegError)));
    m_Error = error;
    if (info == nullptr || error == nullptr)
    {
        // m_Decompress is not set yet, so Release would not free this one.
        std::free(info);
        Release();
        Fail();
        return;
    }
    // The error manager has to be in place before the decompressor is created, since creation can
    // already report an error.
    info->err = jpeg_std_error(&error->manager);
    error->manager.error_exit = &JpegErrorExit;
    if (setjmp(error->jump))
    {
        Release();
        Fail();
        return;
    }
    jpeg_CreateDecompress(info, 62, sizeof(jpeg_decompress_struct));
    m_Decompress = info;
    // The permanent pool lasts until the decompressor is destroyed, so the source is still there
    // for Decode and needs no free of its own.
    auto* source = static_cast<JpegSource*>((*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegSource)));
    source->buffer = static_cast<JOCTET*>((*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, kJpegBufferSize + 2));
    source->read = m_Read;
    source->context = m_ReadContext;
    source->manager.init_source = &JpegNothing;
    source->manager.term_source = &JpegNothing;
    source->manager.fill_input_buffer = &JpegFill;
    source->manager.skip_input_data = &JpegSkip;
    source->manager.resync_to_restart = &jpeg_resync_to_restart;
    info->src = &source->manager;
    // The source's init callback does nothing and pool memory is not cleared, so the first fill is
    // done by hand to give the buffer pointer and count a value.
    JpegFill(info);
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || info->image_height == 0)
    {
        Release();
        Fail();
        return;
    }
    m_Width = static_cast<int>(info->image_width);
    m_Height = static_cast<int>(info->image_height);
}

void JpegDecoder::Decode(uint8_t* pixels, int rowBytes, bool flipVertically, int format)
{
    if (m_Failed || m_Decompress == nullptr)
        return;
    auto* info = static_cast<jpeg_decompress_struct*>(m_Decompress);
    J_COLOR_SPACE space;
    // The library writes these byte orders itself, so no pass over the pixels follows; the
    // four-byte ones get an opaque alpha.
    switch (format)
    {
        case kTexFormatRGB24: space = JCS_RGB; break;
        case kTexFormatRGBA32: space = JCS_EXT_RGBA; break;
        case kTexFormatARGB32: space = JCS_EXT_ARGB; break;
        case kTexFormatBGR24: space = JCS_EXT_BGR; break;
        case kTexFormatBGRA32: space = JCS_EXT_BGRA; break;
        default:
            Release();
            Fail();
            return;
    }
    // A new jump target, since the one from ReadHeader is gone with that call.
    if (pixels == nullptr || setjmp(static_cast<JpegError*>(m_Error)->jump))
    {
        Release();
        Fail();
        return;
    }
    info->out_color_space = space;
    jpeg_start_decompress(info);
    const size_t height = info->output_height;
    // output_scanline advances as lines are read, so it serves as both the loop counter and the
    // row index.
    while (info->output_scanline < info->output_height)
    {
        const size_t line = info->output_scanline;
        JSAMPROW row = pixels + static_cast<size_t>(rowBytes) * (flipVertically ? height - 1 - line : line);
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    Release();
}

// --- Loading into textures -------------------------------------------------------------------

namespace
{
// The question mark shown for undecodable data, rows in memory order.
const char* const kFallbackRows[8] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};

bool SetFallbackPicture(Texture2D& texture)
{
    if (!texture.InitTexture(8, 8, kTexFormatRGB24, Texture2D::kDontClear, 1, -1, nullptr))
        return false;
    ImageReference level;
    if (!texture.GetWriteImageReference(level, 0, 0))
        return false;
    for (int y = 0; y < 8; ++y)
    {
        uint8_t* row = level.GetData() + static_cast<size_t>(y) * static_cast<size_t>(level.GetRowBytes());
        for (int x = 0; x < 8; ++x)
        {
            const bool red = kFallbackRows[y][x] == 'R';
            // Red is 255 in both colours; green and blue alone tell red from white.
            row[x * 3 + 0] = 255;
            row[x * 3 + 1] = red ? 0 : 255;
            row[x * 3 + 2] = red ? 0 : 255;
        }
    }
    return true;
}

// DXT5 blocks of one RGBA32 level; texels past the edge repeat the last row and column.
void CompressLevelDXT5(const uint8_t* rgba, int width, int height, uint8_t* blocks)
{
    uint8_t block[64];
    for (int by = 0; by < (height + 3) / 4; ++by)
    {
        for (int bx = 0; bx < (width + 3) / 4; ++bx)
        {
            for (int y = 0; y < 4; ++y)
            {
                // In a level 10 wide, the third block covers columns 8 to 11 and reads 8, 9, 9, 9.
                const int sy = std::min(by * 4 + y, height - 1);
                for (int x = 0; x < 4; ++x)
                {
                    const int sx = std::min(bx * 4 + x, width - 1);
                    std::memcpy(block + (y * 4 + x) * 4, rgba + (static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)) * 4, 4);
                }
            }
            // The alpha argument of 1 selects DXT5, whose blocks are 16 bytes, hence the step
            // below.
            stb_compress_dxt_block(blocks, block, 1, STB_DXT_HIGHQUAL);
            blocks += 16;
        }
    }
}

// Without compression the decoder writes straight into level 0, and lower levels are left to the
// caller. With it, the pixels pass through a temporary RGBA buffer, and every level is built there
// and compressed into the texture.
bool DecodeIntoTexture(Texture2D& texture, ImageDecoder& decoder, const uint8_t* data, size_t size, int defaultFormat, bool compress)
{
    decoder.SetMemorySource(data, size);
    if (decoder.IsFailed())
        return false;
    const int width = decoder.GetWidth();
    const int height = decoder.GetHeight();
    const int format = compress ? kTexFormatDXT5 : defaultFormat;
    // Storage that already matches in size and format is reused. Otherwise it is made anew,
    // keeping the texture's mipmap setting.
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height || texture.GetTextureFormat() != format ||
        texture.GetSharedData() == nullptr)
    {
        const uint32_t flags = (texture.HasMipMaps() ? Texture2D::kMipChain : 0u) | Texture2D::kDontClear;
        if (!texture.InitTexture(width, height, format, flags, 1, -1, nullptr))
            return false;
    }
    if (!compress)
    {
        ImageReference level;
        if (!texture.GetWriteImageReference(level, 0, 0))
            return false;
        decoder.Decode(level.GetData(), level.GetRowBytes(), true, format);
        return !decoder.IsFailed();
    }

    // Rounding up to blocks adds 3; from 0xFFFFFFFD on, that would wrap around in 32 bits.
    if (static_cast<uint32_t>(width) > 0xFFFFFFFCu || static_cast<uint32_t>(height) > 0xFFFFFFFCu)
        return false;
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // The product is formed in 64 bits so that 65536 x 65536, which is 2^32, is refused and not
    // seen as zero.
    if (pixels > UINT32_MAX)
        return false;
    const bool mips = texture.HasMipMaps();
    const uint64_t bytes = mips ? CalculateImageSizeWithMipMaps(width, height, kTexFormatRGBA32) : pixels * 4;
    // The second test refuses a mip total smaller than level 0 alone, as the decoder is about to
    // write all of level 0.
    if (bytes > UINT32_MAX || bytes < pixels * 4)
        return false;
    std::vector<uint8_t> rgba(static_cast<size_t>(bytes));
    decoder.Decode(rgba.data(), width * 4, true, kTexFormatRGBA32);
    if (decoder.IsFailed())
        return false;
    SharedTextureData* shared = texture.GetSharedData();
    if (shared == nullptr || shared->GetData() == nullptr)
        return false;
    // Lower levels go behind level 0 in the same buffer, without gaps. The loop below relies on
    // this: for 8x4 pixels, level 1 starts at byte 128 and level 2 at 160.
    if (mips)
        CreateMipMap(rgba.data(), width, height, 1, kTexFormatRGBA32);
    const int levels = shared->GetMipCount();
    size_t source = 0;
    for (int level = 0; level < levels; ++level)
    {
        // The shorter edge reaches zero first; level 2 of 8x2 is 2x1, not 2x0.
        const int w = std::max(1, width >> level);
        const int h = std::max(1, height >> level);
        // CalculateImageMipMapSize serves as the byte offset of the level within the DXT5 data.
        CompressLevelDXT5(rgba.data() + source, w, h, shared->GetData() + CalculateImageMipMapSize(width, height, kTexFormatDXT5, level));
        source += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    }
    return true;
}
}

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, bool markNonReadable)
{
    // Without DXT5 support on the device, the request is dropped and the decoder's uncompressed
    // format is used.
    const bool wantCompression = compress && GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT5];
    texture.UnshareTextureData();
    bool loaded = false;
    if (data != nullptr && size != 0)
    {
        // JPEG files start with 0xFF and PNG files with 0x89. One byte just selects the library,
        // which checks the rest; any other start leads to the fallback picture.
        if (data[0] == 0xFF)
        {
            JpegDecoder decoder;
            loaded = DecodeIntoTexture(texture, decoder, data, size, kTexFormatRGB24, wantCompression);
        }
        else if (data[0] == 0x89)
        {
            PngDecoder decoder;
            loaded = DecodeIntoTexture(texture, decoder, data, size, kTexFormatARGB32, wantCompression);
        }
    }
    // True therefore does not mean that the data was decoded, just that the texture holds a
    // picture. False is left for when even the fallback could not be set up.
    if (!loaded && !SetFallbackPicture(texture))
        return false;
    if (markNonReadable)
        texture.SetIsReadable(false);
    return true;
}

bool Texture2D::LoadImage(Texture2D& texture, const uint8_t* data, size_t size, bool compress, bool markNonReadable)
{
    if (!LoadImageIntoTexture(texture, data, size, compress, markNonReadable))
        return false;
    const int format = texture.GetTextureFormat();
    // A compressed load has filled all its levels already. Other formats, the fallback picture
    // included, have just level 0 written, so their mipmaps are still to be made.
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        texture.UpdateImageData();
    else
        texture.UpdateImageDataAndMipMaps();
    return true;
}

// --- PNG encoding -----------------------------------------------------------------------------

namespace
{
struct PngWriteTarget
{
    void* context;
    PNGAppendFunction append;
};

void WritePngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* target = static_cast<PngWriteTarget*>(png_get_io_ptr(png));
    // The callback returns nothing, so it has no way to report a failure to libpng.
    target->append(target->context, data, length);
}

// With a null flush function libpng would treat the io pointer as a FILE and flush it; here it is
// a PngWriteTarget.
void FlushNothing(png_structp) {}

void AppendToVector(void* context, const uint8_t* bytes, size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const size_t needed = out->size() + count;
    // libpng writes in many small pieces, so capacity grows by at least half: from 4096, a need of
    // 4200 reserves 6144. Reserving the exact need would reallocate again and again.
    if (needed > out->capacity())
        out->reserve(std::max(needed, out->capacity() + out->capacity() / 2));
    out->insert(out->end(), bytes, bytes + count);
}
}

// Formats other than RGB24 are taken as four-byte RGBA, so the caller converts first. Bytes
// appended before a failure stay with the caller.
bool WritePNG(const uint8_t* pixels, int width, int height, int rowBytes, int format, void* writeContext, PNGAppendFunction appendFunction)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || appendFunction == nullptr)
        return false;
    png_structp png = png_create_write_struct("1.6.10", nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    PngWriteTarget target{writeContext, appendFunction};
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &target, &WritePngBytes, &FlushNothing);
    // The fastest real compression setting, trading file size for speed.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 format == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Last row first, so bottom-up pixels come out upright, matching the flipped decode above.
    for (int y = height - 1; y >= 0; --y)
        png_write_row(png, pixels + static_cast<size_t>(y) * static_cast<size_t>(rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool EncodeImageToPNG(const ImageReference& image, std::vector<uint8_t>& outBytes)
{
    if (!image.IsValid())
        return false;
    const int target = HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24;
    const ImageReference* source = &image;
    // Declared outside the branch because source may point to it until the write is finished.
    Image converted;
    if (image.GetFormat() != target)
    {
        converted.SetSizeAndFormat(image.GetWidth(), image.GetHeight(), target, true);
        if (!converted.BlitImage(image, 0))
            return false;
        source = &converted;
    }
    // The file is appended to whatever the vector holds, so the old size is kept for undoing a
    // failed write.
    const size_t before = outBytes.size();
    outBytes.reserve(before + 4096);
    // A failed write would leave part of a file behind, reported as encoded.
    if (!WritePNG(source->GetData(), source->GetWidth(), source->GetHeight(), source->GetRowBytes(), target, &outBytes, &AppendToVector))
    {
        outBytes.resize(before);
        return false;
    }
    return !outBytes.empty();
}
