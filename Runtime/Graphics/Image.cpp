/*
 * Wraps pixel memory in checked views and hands the pixel work on to the blitter, the resampler
 * and the decompressor. The ImageReference constructor decides whether a view is usable, and the
 * operations that write pixels then test its pointer instead of checking the size again. Image
 * adds ownership: its buffer comes from AllocatePixels and goes back through FreePixels when it is
 * replaced or the image dies. Block-compressed data does not go through these classes; the free
 * functions at the end copy or decompress it from raw pointers.
 */
#include "Runtime/Graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/ImageBlitter.h"
#include "Runtime/Graphics/ImageResample.h"
#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

bool IsImageFormat(int32_t format)
{
    // Formats 9 to 12 and 22 fall in the gaps. Format 10, which CopyCompressedImagePadded treats
    // as 8-byte blocks, is thus refused as an image.
    return (format >= 1 && format <= 8) || (format >= 13 && format <= 21) || format == 23 || format == kTexFormatAlphaBGR32 ||
           format == kTexFormatGrey8;
}

ImageReference::ImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    // Size, row bytes and format are stored even when the pointer is dropped, so the getters can
    // report a positive size on an invalid view. Test IsValid, not the width.
    if (data != nullptr && width > 0 && height > 0 && format > 0 && IsImageFormat(format))
        m_Data = static_cast<uint8_t*>(data);
}

ImageReference ImageReference::ClipImage(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    if (m_Data == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    const int32_t left = x < 0 ? 0 : std::min(x, m_Width);
    const int32_t top = std::min(std::max(y, 0), m_Height);
    // The sum is taken in 64 bits so that a huge requested width cannot wrap. In a view 100 wide,
    // x = 90 and width = 20 give min(110, 100) - 90 = 10.
    int32_t clippedWidth = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(left) + width, m_Width) - left);
    int32_t clippedHeight = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(top) + height, m_Height) - top);
    // A rectangle wholly outside ends up with a zero side, which makes the constructor below
    // return an invalid view.
    clippedWidth = clippedWidth < 1 ? 0 : clippedWidth;
    clippedHeight = clippedHeight < 1 ? 0 : clippedHeight;
    const uint32_t bytes = m_Format == kTexFormatGrey8 ? 1u : GetTextureFormatChannelLayout(m_Format).bytesPerPixel;
    // The row bytes stay those of the parent, because the sub-view still steps through the
    // parent's rows.
    return ImageReference(clippedWidth, clippedHeight, m_RowBytes, m_Format,
                          m_Data + static_cast<size_t>(top) * static_cast<size_t>(m_RowBytes) + static_cast<size_t>(left) * bytes);
}

bool ImageReference::BlitImage(const ImageReference& source, int blitMode)
{
    if (m_Data == nullptr || source.m_Data == nullptr || !IsBlitterFormat(m_Format) || !IsBlitterFormat(source.m_Format))
        return false;
    // The blitter returns nothing, so modes 0 to 2 report true even when it only logs an error,
    // for example when asked to scale a half image. A mode outside 0 to 3 copies nothing and also
    // reports true.
    if (blitMode >= 0 && blitMode <= 2)
        BlitImageInternal(source, *this, blitMode);
    else if (blitMode == 3)
        return ResampleImageFiltered(source, *this);
    return true;
}

void ImageReference::BlitImageAt(int32_t x, int32_t y, const ImageReference& source)
{
    if (m_Data != nullptr && source.m_Data != nullptr)
        BlitImageAtOffset(source, *this, x, y);
}

void ImageReference::FlipImageY()
{
    if (m_Data != nullptr)
        FlipImageRows(*this);
}

void ImageReference::ClearImage(ColorRGBA32 color, uint32_t channelMask)
{
    if (m_Data != nullptr)
        ClearImagePixels(*this, color.r, color.g, color.b, color.a, channelMask);
}

void ImageReference::PadImageBorder(int32_t validWidth, int32_t validHeight)
{
    const uint32_t bytes = GetBytesFromTextureFormat(m_Format);
    if (m_Data == nullptr || bytes == 0 || validWidth <= 0 || validHeight <= 0)
        return;
    // A valid area larger than the view is cut to it, which leaves the fill loops below with
    // nothing to do on that axis.
    validWidth = std::min(validWidth, m_Width);
    validHeight = std::min(validHeight, m_Height);
    auto row = [&](int32_t y) { return m_Data + static_cast<size_t>(y) * static_cast<size_t>(m_RowBytes); };
    // The right side must be filled before the rows below: the last valid row is then copied
    // whole, so its repeated edge pixel also fills the bottom-right corner.
    for (int32_t y = 0; y < validHeight; ++y)
    {
        const uint8_t* last = row(y) + static_cast<size_t>(validWidth - 1) * bytes;
        for (int32_t x = validWidth; x < m_Width; ++x)
            std::memcpy(row(y) + static_cast<size_t>(x) * bytes, last, bytes);
    }
    for (int32_t y = validHeight; y < m_Height; ++y)
        std::memcpy(row(y), row(validHeight - 1), static_cast<size_t>(m_Width) * bytes);
}

ColorRGBAf ImageReference::GetPixel(int32_t x, int32_t y) const
{
    // Nothing is checked here: the view must be valid, with x in 0 to width - 1 and y in 0 to
    // height - 1.
    return GetImagePixel(m_Data + static_cast<size_t>(y) * static_cast<size_t>(m_RowBytes) +
                             static_cast<size_t>(x) * GetBytesFromTextureFormat(m_Format),
                         m_Format);
}

uint8_t* Image::AllocatePixels(int32_t width, int32_t height, int32_t format)
{
    if (width <= 0 || height <= 0 || format <= 0 || !IsImageFormat(format))
        return nullptr;
    // The padding is added once, after the last row, and is not part of any row.
    const size_t bytes = static_cast<size_t>(height) * GetRowBytesFromWidthAndFormat(width, format) + static_cast<size_t>(GetImageAllocationPadding());
    return static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemNewDelete, bytes, 16));
}

void Image::FreePixels(uint8_t* pixels)
{
    if (pixels != nullptr)
        PALVO_FREE(kMemNewDelete, pixels);
}

Image::Image(int32_t width, int32_t height, int32_t format)
{
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = static_cast<int32_t>(GetRowBytesFromWidthAndFormat(width, format));
    // For an unsuitable size or format this is null, while the fields above keep the requested
    // values.
    m_Data = AllocatePixels(width, height, format);
}

Image::~Image()
{
    FreePixels(m_Data);
}

void Image::SetSizeAndFormat(int32_t width, int32_t height, int32_t format, bool exact)
{
    // The old size is worked out from the current fields, not from what was allocated. After
    // shrinking within a kept buffer, growing back to the first size therefore allocates again.
    const int64_t oldSize = static_cast<int64_t>(m_Height) * m_RowBytes + GetBytesFromTextureFormat(m_Format);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = static_cast<int32_t>(GetRowBytesFromWidthAndFormat(width, format));
    const int64_t newSize = static_cast<int64_t>(m_Height) * m_RowBytes + GetBytesFromTextureFormat(m_Format);
    const bool keep = m_Data != nullptr && IsImageFormat(format) && width > 0 && height > 0 && (exact ? oldSize == newSize : oldSize >= newSize);
    if (keep)
        return;
    FreePixels(m_Data);
    m_Data = AllocatePixels(width, height, format);
}

void Image::SetImage(const ImageReference& other, bool exact)
{
    // Only the same object is caught here. A view into this image's own pixels must not be passed,
    // since SetSizeAndFormat may free them before the copy.
    if (&other == this)
        return;
    SetSizeAndFormat(other.GetWidth(), other.GetHeight(), other.GetFormat(), exact);
    // Size and format now match, so mode 0 comes down to a plain copy of rows.
    BlitImage(other, 0);
}

void Image::ReformatImage(int32_t width, int32_t height, int32_t format, int blitMode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    uint8_t* pixels = AllocatePixels(width, height, format);
    const int32_t rowBytes = static_cast<int32_t>(GetRowBytesFromWidthAndFormat(width, format));
    // The old buffer is the source of this blit, so it can be freed only afterwards. If the new
    // buffer is null the blit does nothing, and the image ends up invalid with the new size.
    ImageReference(width, height, rowBytes, format, pixels).BlitImage(*this, blitMode);
    FreePixels(m_Data);
    m_Data = pixels;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = rowBytes;
}

void CopyCompressedImagePadded(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                               int32_t destinationWidth, int32_t destinationHeight, bool zeroFill)
{
    size_t blockBytes = 16;
    switch (format)
    {
        case 10: case 34: case 35: case 41: case 42: case 45: case 46: blockBytes = 8; break;
        default: break;
    }
    // Sizes round up to whole blocks: a source 5 wide has 2 blocks, or 16 bytes a row at 8 bytes a
    // block. A destination 16 wide has rows of 32 bytes, so 16 are copied and 16 can be zeroed.
    const size_t sourceRow = blockBytes * static_cast<size_t>((sourceWidth + 3) / 4);
    const size_t destinationRow = blockBytes * static_cast<size_t>((destinationWidth + 3) / 4);
    const int32_t sourceRows = (sourceHeight + 3) / 4, destinationRows = (destinationHeight + 3) / 4;
    const size_t copyBytes = std::min(sourceRow, destinationRow);
    for (int32_t row = 0; row < std::min(sourceRows, destinationRows); ++row)
    {
        uint8_t* out = destination + static_cast<size_t>(row) * destinationRow;
        std::memcpy(out, source + static_cast<size_t>(row) * sourceRow, copyBytes);
        if (zeroFill)
            std::memset(out + copyBytes, 0, destinationRow - copyBytes);
    }
    // Without zeroFill, destination blocks beyond the source keep their former contents.
    if (zeroFill && destinationRows > sourceRows)
        std::memset(destination + static_cast<size_t>(sourceRows) * destinationRow, 0, static_cast<size_t>(destinationRows - sourceRows) * destinationRow);
}

void CopyCompressedBlocks(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                          int32_t destinationWidth, int32_t destinationHeight, bool zeroFill)
{
    const uint32_t blockBytes = GetBlockBytes(format);
    // Unlike CopyCompressedImagePadded, which takes 16 bytes for formats it does not list, this
    // copies nothing when the format has no block size.
    if (blockBytes == 0)
        return;
    const int32_t sourceColumns = (sourceWidth + 3) / 4;
    const int32_t sourceRows = (sourceHeight + 3) / 4;
    const int32_t columns = (destinationWidth + 3) / 4;
    const int32_t rows = (destinationHeight + 3) / 4;
    const int32_t copyColumns = std::min(columns, sourceColumns);
    for (int32_t row = 0; row < rows; ++row)
    {
        uint8_t* out = destination + static_cast<size_t>(row) * columns * blockBytes;
        if (row < sourceRows)
        {
            std::memcpy(out, source + static_cast<size_t>(row) * sourceColumns * blockBytes, static_cast<size_t>(copyColumns) * blockBytes);
            if (zeroFill && columns > copyColumns)
                std::memset(out + static_cast<size_t>(copyColumns) * blockBytes, 0, static_cast<size_t>(columns - copyColumns) * blockBytes);
        }
        else if (zeroFill)
        {
            std::memset(out, 0, static_cast<size_t>(columns) * blockBytes);
        }
    }
}

bool DecompressImage(int32_t format, int32_t width, int32_t height, const uint8_t* source, uint8_t* destination)
{
    return DecompressTextureImage(format, width, height, source, width, height, destination);
}
