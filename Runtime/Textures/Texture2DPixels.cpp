// Texture2D's CPU pixel access: blocks of float and 32-bit colours, whole levels, bilinear
// samples and rectangles read back from the current render target.
#include <algorithm>
#include <vector>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A borrowed view of one mip level inside a texture's shared pixels, with that level's own edges.
// It owns nothing and goes stale once the texture's data is replaced, so each method builds one
// just before use and drops it on return.
struct LevelView
{
    uint8_t* data;
    int width;
    int height;
};

// Finds a level by skipping whole images, then the larger levels before it. For an 8x4 image at
// four bytes per pixel, level 1 of image 2 starts 128 bytes after that image's start. Nothing is
// range-checked here, so callers test image and mip first.
LevelView Level(SharedTextureData& shared, int image, int mip)
{
    const size_t offset = static_cast<size_t>(shared.GetImageSize()) * static_cast<size_t>(image) +
                          CalculateImageMipMapSize(shared.GetWidth(), shared.GetHeight(), shared.GetFormat(), mip);
    // Halving stops at one pixel: level 2 of an 8x2 image is 2x1, because 2 >> 2 gives 0 and is
    // raised to 1.
    return LevelView{shared.GetData() + offset, std::max(1, shared.GetWidth() >> mip), std::max(1, shared.GetHeight() >> mip)};
}
}

// Gate for the float and block accessors: after true, m_SharedData can be dereferenced and both of
// its edges are nonzero. The error goes through LogMessageOnce because scripts may call these
// methods per pixel or per frame.
bool Texture2D::CheckPixelAccess()
{
    if (m_SharedData != nullptr && m_SharedData->GetWidth() != 0 && m_SharedData->GetHeight() != 0)
        return true;
    const char* name = GetName();
    std::string message;
    // Without shared data the readable flag picks the message, so a texture made unreadable points
    // the user to the import settings instead of reporting missing data.
    if (m_SharedData == nullptr)
        message = m_IsReadable ? FormatString("Texture '%s' has no data", name)
                               : FormatString("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make "
                                              "the texture readable in the Texture Import Settings.",
                                              name);
    else
        message = FormatString("Texture '%s' is degenerate (dimensions %dx%d)", name, m_SharedData->GetWidth(), m_SharedData->GetHeight());
    LogMessageOnce(message.c_str(), kLogError, GetInstanceID());
    return false;
}

// Counts from the texture's own edges, not from the shared data, so it still answers when no CPU
// pixels are held.
int Texture2D::GetScriptMipCount() const { return HasMipMaps() ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1; }

// Writes a block of one level in CPU memory. It neither rebuilds the other levels nor uploads
// anything; the caller does that afterwards. An empty block returns before any check or error.
void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors, int mipLevel, int image)
{
    if (blockWidth == 0 || blockHeight == 0 || !CheckPixelAccess())
        return;
    if (mipLevel < 0 || mipLevel >= m_SharedData->GetMipCount())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    if (image < 0 || image >= m_SharedData->GetImageCount())
    {
        ErrorString(FormatString("SetPixels called on an undefined image (valid values are 0 - %d", m_SharedData->GetImageCount() - 1).c_str());
        return;
    }
    // Clones may share these pixels, so they are made private before writing. This must come
    // before Level, whose pointer would otherwise still lead into the shared copy, and after the
    // checks, so a rejected call costs no copy.
    UnshareTextureData();
    const LevelView level = Level(*m_SharedData, image, mipLevel);
    SetImagePixelBlock(level.data, level.width, level.height, m_SharedData->GetFormat(), x, y, blockWidth, blockHeight, colorCount, colors);
}

namespace
{
// Has no general body: the two specializations below pick the float or the 32-bit reader, and
// another colour type would fail to link.
template<class Color>
bool GetBlock(const LevelView& level, int format, int x, int y, int blockWidth, int blockHeight, Color* out);
template<>
bool GetBlock(const LevelView& level, int format, int x, int y, int blockWidth, int blockHeight, ColorRGBAf* out)
{
    return GetImagePixelBlock(level.data, level.width, level.height, format, x, y, blockWidth, blockHeight, out);
}
template<>
bool GetBlock(const LevelView& level, int format, int x, int y, int blockWidth, int blockHeight, ColorRGBA32* out)
{
    return GetImagePixelBlock32(level.data, level.width, level.height, format, x, y, blockWidth, blockHeight, out);
}

// Common body of both GetPixels overloads. Reading needs no private copy, so the pixels stay
// shared with clones.
template<class Color>
bool GetPixelsOf(Texture2D& texture, int x, int y, int blockWidth, int blockHeight, int mipLevel, Color* out, int image)
{
    // An empty block succeeds with out untouched, even on a texture without data.
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    if (!texture.CheckPixelAccess())
        return false;
    SharedTextureData& shared = *texture.GetSharedData();
    if (mipLevel < 0 || mipLevel >= shared.GetMipCount())
    {
        ErrorStringObject("Invalid mip level", texture.GetInstanceID());
        return false;
    }
    if (image < 0 || image >= shared.GetImageCount())
    {
        ErrorString(FormatString("GetPixels called on an undefined image (valid values are 0 - %d", shared.GetImageCount() - 1).c_str());
        return false;
    }
    return GetBlock(Level(shared, image, mipLevel), shared.GetFormat(), x, y, blockWidth, blockHeight, out);
}
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* out, int image)
{
    return GetPixelsOf(*this, x, y, blockWidth, blockHeight, mipLevel, out, image);
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBA32* out, int image)
{
    return GetPixelsOf(*this, x, y, blockWidth, blockHeight, mipLevel, out, image);
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v)
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckPixelAccess())
        return white;
    if (image < 0 || image >= m_SharedData->GetImageCount())
    {
        ErrorString(FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_SharedData->GetImageCount() - 1).c_str());
        return white;
    }
    // Samples level 0 only, without choosing or blending mips.
    const LevelView level = Level(*m_SharedData, image, 0);
    return GetImagePixelBilinear(level.data, level.width, level.height, m_SharedData->GetFormat(), m_TextureSettings.m_WrapMode == 1, u, v);
}

// Reads a whole level of image 0 as 32-bit colours. Uncompressed formats convert through a blit;
// compressed ones decode straight into out, or through a padded image when the edges are off the
// block grid. Unlike GetPixels, missing data returns false without a message.
bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* out, int capacity)
{
    if (m_SharedData == nullptr)
        return false;
    SharedTextureData& shared = *m_SharedData;
    if (shared.GetWidth() == 0 || shared.GetHeight() == 0)
    {
        ErrorStringObject(FormatString("GetPixels32 called on a degenerate image (dimensions %dx%d)", shared.GetWidth(), shared.GetHeight()).c_str(),
                          GetInstanceID());
        return false;
    }
    if (mipLevel < 0 || mipLevel >= shared.GetMipCount() || shared.GetData() == nullptr)
        return false;
    const int format = shared.GetFormat();
    auto tooSmall = [capacity](int w, int h) {
        ErrorString(FormatString("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", capacity, w, h).c_str());
        return false;
    };
    if (!IsCompressedTextureFormat(format))
    {
        const LevelView level = Level(shared, 0, mipLevel);
        // The product is taken in 64 bits so that large edges cannot wrap and pass the capacity
        // test.
        if (static_cast<int64_t>(capacity) < static_cast<int64_t>(level.width) * level.height)
            return tooSmall(level.width, level.height);
        ImageReference source(level.width, level.height, static_cast<int32_t>(GetRowBytesFromWidthAndFormat(level.width, format)), format, level.data);
        ImageReference destination(level.width, level.height, level.width * 4, kTexFormatRGBA32, out);
        destination.BlitImage(source, 0);
        return true;
    }
    // A compressed level is never decoded smaller than this edge. With an edge of 4, level 2 of an
    // 8x8 texture comes out as 4x4, so the caller needs room for 16 colours rather than 4.
    const int edge = GetTextureFormatMinimumMipSize(format);
    const int w = std::max(edge, shared.GetWidth() >> mipLevel);
    const int h = std::max(edge, shared.GetHeight() >> mipLevel);
    if (static_cast<int64_t>(capacity) < static_cast<int64_t>(w) * h)
        return tooSmall(w, h);
    // Only the pointer is taken from Level; its width and height are not raised to the minimum
    // edge and may be smaller than w and h.
    const uint8_t* source = Level(shared, 0, mipLevel).data;
    if (w % edge == 0 && h % edge == 0)
    {
        DecompressImage(format, w, h, source, reinterpret_cast<uint8_t*>(out));
        return true;
    }
    // Edges off the block grid decode through a padded image; the top-left part is kept.
    const int paddedW = (w + edge - 1) / edge * edge;
    // Integer division rounds up to the next multiple: with an edge of 4, a height of 6 becomes (6
    // + 3) / 4 * 4 = 8.
    const int paddedH = (h + edge - 1) / edge * edge;
    Image padded(paddedW, paddedH, kTexFormatRGBA32);
    if (DecompressImage(format, paddedW, paddedH, source, padded.GetData()))
    {
        // The caller's buffer is packed at w pixels per row while the padded image's rows can be
        // wider, so the clipped part is blitted.
        ImageReference destination(w, h, w * 4, kTexFormatRGBA32, out);
        destination.BlitImage(padded.ClipImage(w, h), 0);
    }
    return true;
}

void Texture2D::SetPixels32(int mipLevel, const ColorRGBA32* colors, int count)
{
    ImageReference level;
    if (!GetWriteImageReference(level, 0, mipLevel))
        return;
    // The count must match the level exactly: level 1 of an 8x4 texture takes 8 colours, and
    // another count leaves the level unchanged without a message.
    if (static_cast<int64_t>(count) != static_cast<int64_t>(level.GetWidth()) * level.GetHeight())
        return;
    // ImageReference takes a writable pointer, hence the cast; the colours serve only as the
    // blit's source.
    ImageReference source(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
    level.BlitImage(source, 0);
}

// Copies a rectangle of the current render target into level 0 of one image, trimming it first,
// then optionally flips it and rebuilds the mips.
void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, uint32_t flags)
{
    if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height)
    {
        ErrorString("Trying to read pixels out of bounds");
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorString("Negative read pixels rectangle width|height");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* active = device.GetActiveRenderColorSurface(0);
    if (!device.IsInsideFrame() && active != nullptr && active->backBuffer != 0)
        ErrorString("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    // Without shared data the count is 0, so every image index is rejected here.
    const int imageCount = m_SharedData != nullptr ? m_SharedData->GetImageCount() : 0;
    if (image < 0 || image >= imageCount)
    {
        ErrorString(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", image, imageCount - 1).c_str());
        return;
    }
    const int format = GetTextureFormat();
    const int renderer = device.GetRenderer();
    const bool alpha8 = format == kTexFormatAlpha8 && (renderer == 8 || renderer == 11 || renderer == 16);
    if (format != 3 && format != 5 && format != 6 && format != 17 && format != 20 && !alpha8)
    {
        ErrorString("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf");
        return;
    }
    ImageReference level;
    if (!GetWriteImageReference(level, image, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    // A start left of the target shortens the rectangle but keeps destX: x = -10 with width 64
    // reads 54 columns from 0. The same holds for y.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Trimmed after the source side, using the already shortened width. With destX 200 in a
    // 256-wide texture, a width of 100 becomes 56.
    if (destX + width > m_Width)
        width = m_Width - destX;
    if (destY + height > m_Height)
        height = m_Height - destY;
    device.ReadbackImage(level, x, y, width, height, destX, destY);
    if ((flags & 0xFF) != 0)
    {
        // Clipping gives a view into the level's own pixels, so the flip happens in place and
        // leaves everything outside the rectangle alone.
        ImageReference written = level.ClipImage(destX, destY, width, height);
        written.FlipImageY();
    }
    // Runs after the flip, so the smaller levels are built from the final level 0.
    if ((flags & 0xFF00) != 0 && HasMipMaps())
        RebuildMipMaps();
}
