#pragma once

#include <cstdint>

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/ColorRGBA32.h"

// Formats whose pixels an image may hold (never compressed ones).
bool IsImageFormat(int32_t format);

// A view of pixels owned elsewhere: format, size and row bytes. The pointer is kept only for a
// positive size and an image format; an invalid view (null pixels) turns every operation into a no-op.
class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* data);

    // Copies source into this view converting the pixel format: mode 0 copies the common top-left
    // area, 1 resamples by point sampling, 2 bilinearly, 3 through the filtered resampler. False when
    // either view is invalid or a format cannot be converted.
    bool BlitImage(const ImageReference& source, int blitMode);
    // Copies source with its origin at (x, y) of this view, without scaling.
    void BlitImageAt(int32_t x, int32_t y, const ImageReference& source);
    void FlipImageY();
    // channelMask: bit 0 the colour channels, bit 1 alpha. Float and half images are refused.
    void ClearImage(ColorRGBA32 color, uint32_t channelMask);
    // A view of a sub-rectangle; a negative origin is clamped without shortening the rectangle.
    ImageReference ClipImage(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // The top-left width x height part of this view.
    ImageReference ClipImage(int32_t width, int32_t height) const { return ClipImage(0, 0, width, height); }
    // Fills everything right of and below the valid top-left area by repeating its edge pixels.
    void PadImageBorder(int32_t validWidth, int32_t validHeight);
    // Row y, column x as float colour.
    ColorRGBAf GetPixel(int32_t x, int32_t y) const;

    int32_t GetFormat() const { return m_Format; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetData() const { return m_Data; }
    bool IsValid() const { return m_Data != nullptr; }

protected:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};

// An image owning its pixels: height x row bytes plus 16 spare bytes, 16-byte aligned. Copied only
// explicitly, through SetImage.
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int32_t width, int32_t height, int32_t format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Keeps the buffer when it is large enough (exact: the same size); the pixels are not preserved.
    void SetSizeAndFormat(int32_t width, int32_t height, int32_t format, bool exact);
    void SetImage(const ImageReference& other, bool exact);
    // Converts and resamples the pixels into a new size and format.
    void ReformatImage(int32_t width, int32_t height, int32_t format, int blitMode);

private:
    static uint8_t* AllocatePixels(int32_t width, int32_t height, int32_t format);
    static void FreePixels(uint8_t* pixels);
};

// Copies the block rows of 4x4-block compressed data into a level of other edges, zeroing the
// blocks beyond the source when asked.
void CopyCompressedImagePadded(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                               int32_t destinationWidth, int32_t destinationHeight, bool zeroFill);

// Copies rows of 4x4 blocks (8 or 16 bytes a block by format) from a source level into a
// destination level of other edges, filling destination blocks beyond the source with zeros
// when asked.
void CopyCompressedBlocks(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                          int32_t destinationWidth, int32_t destinationHeight, bool zeroFill);

// Decompresses one block-compressed level into 32-bit RGBA pixels; false for a format no decoder
// handles (DecompressTextureImage, TextureDecompression.h).
bool DecompressImage(int32_t format, int32_t width, int32_t height, const uint8_t* source, uint8_t* destination);
