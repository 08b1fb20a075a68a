#pragma once

#include <cstdint>

// A view of pixels owned elsewhere: format, size and row bytes.
class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data)
        : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes), m_Data(static_cast<uint8_t*>(data))
    {
    }

    // Copies source into this view converting the pixel format; sizes that differ are resampled
    // (mode 2 bilinear, other modes nearest). False for formats the converter does not read or write.
    bool BlitImage(const ImageReference& source, int blitMode);
    // The top-left width x height part of this view.
    ImageReference ClipImage(int32_t width, int32_t height) const;

    int32_t GetFormat() const { return m_Format; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetData() const { return m_Data; }

private:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};

// Copies rows of 4x4 blocks (8 or 16 bytes a block by format) from a source level into a
// destination level of other edges, filling destination blocks beyond the source with zeros
// when asked.
void CopyCompressedBlocks(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                          int32_t destinationWidth, int32_t destinationHeight, bool zeroFill);

// Decompresses one block-compressed level into 32-bit RGBA pixels; false for a format no decoder
// handles (DecompressTextureImage, TextureDecompression.h).
bool DecompressImage(int32_t format, int32_t width, int32_t height, const uint8_t* source, uint8_t* destination);
