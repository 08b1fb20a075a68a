// Texture data from any bytes. Byte 0 picks a compressed format (or, above the list, a pair of pixel
// formats for the blitter), bytes 1 and 2 the edges, byte 3 a rectangle or blit mode; the rest is the
// data, zero-filled up to the size the format needs so that every input reaches the decoder.
// Every output buffer has the exact size, so a write past it is an ASan finding.
// Byte 0 of 255 instead reads the rest as a stored Texture2D (byte 1: native or swapped order)
// and uses what was read: level copies, mip rebuilding, a write back. Byte 0 of 254 loads the rest
// as an image file into a texture (byte 1 bit 0: compression asked for); files whose header names
// more than 2048 x 2048 pixels are left out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Fuzz/Common/FuzzObjectModel.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryStreams.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/ImageDecoders.h"
#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
const int32_t kFuzzCompressedFormats[] = {10, 11, 12, 30, 31, 32, 33, 34, 35, 36, 41, 42, 43, 44, 45, 46, 47,
                                          48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
const int32_t kFuzzPixelFormats[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 23, 1000, 1001};
constexpr size_t kFuzzCompressedCount = sizeof(kFuzzCompressedFormats) / sizeof(kFuzzCompressedFormats[0]);
constexpr size_t kFuzzPixelCount = sizeof(kFuzzPixelFormats) / sizeof(kFuzzPixelFormats[0]);

void FuzzDecoder(int32_t format, int32_t width, int32_t height, uint8_t mode, const uint8_t* data, size_t size)
{
    // PVRTC needs power-of-two edges: round down.
    if (format >= 30 && format <= 33)
    {
        while ((width & (width - 1)) != 0)
            width &= width - 1;
        while ((height & (height - 1)) != 0)
            height &= height - 1;
    }
    std::vector<uint8_t> source(CalculateImageSize(width, height, format), 0);
    std::memcpy(source.data(), data, std::min(size, source.size()));
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    DecompressNativeTextureFormat(format, width, height, source.data(), width, height, rgba.data());

    // A rectangle inside the level, from the mode byte.
    const int32_t x = (mode & 15) % width, y = (mode >> 4) % height;
    const int32_t w = 1 + (mode % (width - x)), h = 1 + ((mode >> 2) % (height - y));
    std::vector<ColorRGBA32> colours(static_cast<size_t>(w) * h);
    GetImagePixelBlock32(source.data(), width, height, format, x, y, w, h, colours.data());
    GetImagePixelWrapped(source.data(), width, height, format, (mode & 1) != 0, x - 3, y + 5);
    GetImagePixelBilinear(source.data(), width, height, format, (mode & 2) != 0, 0.37f, 0.81f);
}

void FuzzBlitter(int32_t from, int32_t to, int32_t width, int32_t height, uint8_t mode, const uint8_t* data, size_t size)
{
    Image source(width, height, from);
    const size_t bytes = static_cast<size_t>(source.GetRowBytes()) * height;
    std::memset(source.GetData(), 0, bytes);
    std::memcpy(source.GetData(), data, std::min(size, bytes));
    const int32_t toWidth = 1 + (mode & 15) * 3, toHeight = 1 + (mode >> 4) * 3;
    Image destination(toWidth, toHeight, to);
    destination.BlitImage(source, mode & 3);
    destination.BlitImageAt((mode & 7) - 3, (mode >> 5) - 3, source);
    destination.ClearImage(ColorRGBA32(data[0 % size], 2, 3, 4), mode & 3);
    destination.FlipImageY();
    destination.PadImageBorder(1 + mode % toWidth, 1 + mode % toHeight);
    if (from <= 23)
    {
        std::vector<ColorRGBAf> colours(static_cast<size_t>(width) * height);
        GetImagePixelBlock(source.GetData(), width, height, from, 0, 0, width, height, colours.data());
        SetImagePixelBlock(source.GetData(), width, height, from, 0, 0, width, height, static_cast<int32_t>(colours.size()), colours.data());
    }
}
}

template<class Reader>
void ReadTexture(Texture2D& texture, const uint8_t* data, size_t size)
{
    MemoryCacheReader source(data, size, 16);
    Reader reader;
    reader.GetCache().InitRead(source, 0, size);
    if constexpr (Reader::kSwapped)
        texture.TransferStreamedReadSwapped(reader);
    else
        texture.TransferStreamedRead(reader);
}

struct NativeTextureReader : StreamedReadTransfer
{
    static constexpr bool kSwapped = false;
};
struct SwappedTextureReader : StreamedReadSwappedTransfer
{
    static constexpr bool kSwapped = true;
};

void FuzzTexture2D(bool swapped, const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        fuzz::StartObjectModel();
        started = true;
    }
    // The edges follow the name; a readable texture gets pixel memory of their size, so inputs
    // asking for more than a few megabytes are left out.
    if (size >= 12)
    {
        uint32_t nameLength;
        std::memcpy(&nameLength, data, 4);
        if (swapped)
            nameLength = __builtin_bswap32(nameLength);
        const size_t at = 4 + ((size_t(nameLength) + 3) & ~size_t(3));
        if (nameLength < size && at + 8 <= size)
        {
            uint32_t edges[2];
            std::memcpy(edges, data + at, 8);
            if (swapped)
                edges[0] = __builtin_bswap32(edges[0]), edges[1] = __builtin_bswap32(edges[1]);
            if (uint64_t(edges[0] & 0x7FFF) * (edges[1] & 0x7FFF) > (1u << 18))
                return;
        }
    }
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectFromNonMainThread));
    if (swapped)
        ReadTexture<SwappedTextureReader>(*texture, data, size);
    else
        ReadTexture<NativeTextureReader>(*texture, data, size);
    texture->CheckConsistency();
    Image destination(16, 8, kTexFormatRGBA32);
    texture->ExtractImage(destination, 2, true, 0);
    texture->ExtractImage(destination, 0, false, 0);
    ImageReference level;
    if (texture->GetWriteImageReference(level, 0, texture->GetMipCount() - 1))
        level.ClearImage(ColorRGBA32(1, 2, 3, 4), 3);
    texture->RebuildMipMaps();
    std::vector<uint8_t> written;
    MemoryCacheWriter sink(written, 16);
    StreamedWriteTransfer writer;
    writer.GetCache().InitWrite(sink);
    texture->TransferStreamedWrite(writer);
    writer.GetCache().CompleteWriting();
    DestroyObjectLowLevel(texture);
}

void FuzzLoadImage(bool compress, const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        fuzz::StartObjectModel();
        started = true;
    }
    if (size != 0 && (data[0] == 0x89 || data[0] == 0xFF))
    {
        PngDecoder png;
        JpegDecoder jpeg;
        ImageDecoder& header = data[0] == 0x89 ? static_cast<ImageDecoder&>(png) : static_cast<ImageDecoder&>(jpeg);
        header.SetMemorySource(data, size);
        if (uint64_t(uint32_t(header.GetWidth())) * uint32_t(header.GetHeight()) > uint64_t(2048) * 2048)
            return;
    }
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectFromNonMainThread));
    LoadImageIntoTexture(*texture, data, size, compress, false);
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(texture->GetDataWidth()) * static_cast<size_t>(texture->GetDataHeight()));
    texture->GetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    DestroyObjectLowLevel(texture);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const size_t pick = data[0];
    if (pick == 254)
    {
        FuzzLoadImage((data[1] & 1) != 0, data + 2, size - 2);
        return 0;
    }
    if (pick == 255)
    {
        FuzzTexture2D((data[1] & 1) != 0, data + 2, size - 2);
        return 0;
    }
    const int32_t width = 1 + data[1] % 64, height = 1 + data[2] % 64;
    const uint8_t mode = data[3];
    if (pick < kFuzzCompressedCount)
        FuzzDecoder(kFuzzCompressedFormats[pick], width, height, mode, data + 4, size - 4);
    else
    {
        const size_t pair = pick - kFuzzCompressedCount;
        FuzzBlitter(kFuzzPixelFormats[pair % kFuzzPixelCount], kFuzzPixelFormats[(pair / kFuzzPixelCount) % kFuzzPixelCount], width, height, mode,
                    data + 4, size - 4);
    }
    return 0;
}
