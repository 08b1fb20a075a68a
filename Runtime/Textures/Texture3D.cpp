/*
 * Keeps the pixels of a volume texture in one CPU block and hands that block whole to the graphics
 * device. The block is filled either by InitTexture for a new texture or by AcceptReadData for
 * stored fields, and both drop the old device texture first. OnAfterLoad and Apply then lead to
 * UploadTexture, which sends what the block holds at that moment. m_Uploaded records whether the
 * device has a copy under m_TexID. m_DataSize counts the pixel bytes, while m_Data is one pixel
 * longer.
 */
#include "Runtime/Textures/Texture3D.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PixelAccess.h"

PALVO_IMPLEMENT_CLASS(Texture3D)
PALVO_IMPLEMENT_TRANSFERS(Texture3D)

namespace
{
// v & (v - 1) clears the lowest set bit, so 64 & 63 is 0 but 48 & 47 is 32. The test for v > 0 is
// needed because 0 would pass as well.
bool IsPowerOfTwo3D(int v) { return v > 0 && (v & (v - 1)) == 0; }
}

Texture3D::Texture3D(int32_t memoryLabel, ObjectCreationMode mode) : Texture(memoryLabel, mode) {}

Texture3D::~Texture3D() = default;

void Texture3D::CleanupBeforeDestroy()
{
    DeleteGfxTexture();
    Super::CleanupBeforeDestroy();
}

void Texture3D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_TextureSettings = GLTextureSettings();
}

// Edges halve per level and stop at 1. An 8x4x2 texture with 4 levels has 64 + 8 + 2 + 1 = 75
// texels, or 300 bytes at 4 bytes each. The product is taken in 64 bits because 2048 cubed at 4
// bytes is 2^35, which would wrap in 32.
uint64_t Texture3D::LevelBytes(int width, int height, int depth, int format, int mipCount)
{
    const uint64_t bpp = GetBytesFromTextureFormat(format);
    uint64_t total = 0;
    for (int i = 0; i < mipCount; ++i)
        total += bpp * static_cast<uint64_t>(std::max(1, width >> i)) * static_cast<uint64_t>(std::max(1, height >> i)) *
                 static_cast<uint64_t>(std::max(1, depth >> i));
    return total;
}

bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipChain)
{
    if (!IsPowerOfTwo3D(width) || !IsPowerOfTwo3D(height) || !IsPowerOfTwo3D(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (format > 9 || !IsValidTextureFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (width > kMaxEdge || height > kMaxEdge || depth > kMaxEdge)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const int mipCount = mipChain ? CalculateMipMapCount3D(width, height, depth) : 1;
    const uint64_t size = LevelBytes(width, height, depth, format, mipCount);
    // 1024x1024x512 at 4 bytes is exactly 2^31 and is refused. Anything below fits m_DataSize and
    // also the signed 32-bit count that Transfer writes.
    if (size >= (uint64_t(1) << 31))
    {
        ErrorStringObject("Texture3D is too large", GetInstanceID());
        return false;
    }
    // The new block is built in a local before any member changes, so a failed allocation leaves
    // the old pixels and fields in place.
    std::vector<uint8_t> block;
    try
    {
        block.assign(static_cast<size_t>(size) + GetBytesFromTextureFormat(format), 0xCD);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    m_Data.clear();
    m_DataSize = 0;
    // Clearing m_Uploaded here makes the next UploadTexture count as a first upload for the new
    // shape.
    DeleteGfxTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_Data.swap(block);
    m_DataSize = static_cast<uint32_t>(size);
    m_TexelSizeX = 1.0f / static_cast<float>(width);
    m_TexelSizeY = 1.0f / static_cast<float>(height);
    return true;
}

// The bytes are taken by swap, so the caller's vector gives up its contents on success. The fields
// are set before the check, and a refusal puts the edges back to 0 with one level and leaves the
// block empty, which later uploads skip.
void Texture3D::AcceptReadData(int width, int height, int depth, int format, int mipCount, std::vector<uint8_t>& bytes)
{
    m_Data.clear();
    m_DataSize = 0;
    DeleteGfxTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    // A texture never given a size is stored with no bytes: nothing to check.
    if (width == 0 && height == 0 && depth == 0 && bytes.empty())
        return;
    // The stored size is not trusted: the bytes must hold every level the fields describe.
    const bool shaped = width > 0 && height > 0 && depth > 0 && width <= kMaxEdge && height <= kMaxEdge && depth <= kMaxEdge &&
                        mipCount >= 1 && mipCount <= CalculateMipMapCount3D(width, height, depth) && IsValidTextureFormat(format) &&
                        GetBytesFromTextureFormat(format) != 0;
    if (!shaped || bytes.size() < LevelBytes(width, height, depth, format, mipCount))
    {
        ErrorStringObject("Texture3D data does not hold its levels", GetInstanceID());
        m_Width = m_Height = m_Depth = 0;
        m_MipCount = 1;
        return;
    }
    // The size is recorded before the spare pixel is appended; the other way round the upload
    // would include it.
    m_DataSize = static_cast<uint32_t>(bytes.size());
    bytes.resize(bytes.size() + GetBytesFromTextureFormat(format));
    m_Data.swap(bytes);
    m_TexelSizeX = 1.0f / static_cast<float>(width);
    m_TexelSizeY = 1.0f / static_cast<float>(height);
}

void Texture3D::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    if ((mode == 0 || mode == 4) && m_Data.empty())
        return;
    UploadTexture(false);
}

// Does nothing when no upload is recorded, so callers need not check first. The flag is cleared
// even when there is no device left to delete from.
void Texture3D::DeleteGfxTexture()
{
    if (!m_Uploaded)
        return;
    if (IsGfxDevice())
        GetGfxDeviceForResources().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void Texture3D::UploadTexture(bool force)
{
    if (!IsGfxDevice() || !GetGraphicsCaps().has3DTextures || m_Data.empty())
        return;
    GfxDevice& device = GetGfxDeviceForResources();
    // A forced or first upload passes 2, and refreshing a texture already on the device passes 0.
    const uint32_t flags = (force || !m_Uploaded) ? 2u : 0u;
    device.UploadTexture3D(m_TexID, m_Data.data(), m_DataSize, m_Width, m_Height, m_Depth, m_Format, m_MipCount, flags);
    RegisterTextureID(m_TexID, this);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
}

// Changes the CPU block alone; the device sees the new levels at the next UploadTexture, which is
// why Apply calls this first.
void Texture3D::RebuildMipMaps()
{
    if (m_MipCount == 1 || m_Data.empty())
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    CreateMipMap(m_Data.data(), m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::Apply(bool updateMipMaps)
{
    if (updateMipMaps)
        RebuildMipMaps();
    UploadTexture(false);
}

bool Texture3D::ExtractImage(ImageReference& destination, int blitMode) const
{
    if (m_Data.empty())
        return false;
    const int32_t bpp = static_cast<int32_t>(GetBytesFromTextureFormat(m_Format));
    // The first slice of level 0 starts the block, so no offset is needed. Rows are packed: 64
    // pixels of 4 bytes give a stride of 256. The const_cast is there because the image takes a
    // writable pointer, though the slice serves as the blit's source.
    ImageReference slice(m_Width, m_Height, m_Width * bpp, m_Format, const_cast<uint8_t*>(m_Data.data()));
    destination.BlitImage(slice, blitMode);
    return true;
}
