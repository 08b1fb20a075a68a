/*
 * Specialises the 2D texture for cubes by storing the six faces as six consecutive images in one
 * shared pixel block. InitTexture enforces the shape that the rest relies on, RebuildMipMaps
 * changes the pixels in memory, and UploadTexture sends them to the device, after which an
 * unreadable texture gives up its copy.
 */
#include "Runtime/Textures/Cubemap.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Graphics/TextureFormat.h"

PALVO_IMPLEMENT_CLASS(Cubemap)
PALVO_IMPLEMENT_TRANSFERS(Cubemap)

namespace
{
bool IsPowerOfTwoCubeEdge(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }
}

Cubemap::Cubemap(int32_t memoryLabel, ObjectCreationMode mode) : Texture2D(memoryLabel, mode), m_SourceTextures(6) {}

Cubemap::~Cubemap() = default;

// Accepts only square, power-of-two faces. The caller's image count is ignored and 6 is passed on,
// so the other methods can expect six images.
bool Cubemap::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t, int32_t mipCount, void* nativeTexture)
{
    if (!IsPowerOfTwoCubeEdge(width) || !IsPowerOfTwoCubeEdge(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, 6, mipCount, nativeTexture);
}

void Cubemap::UploadTexture(bool force)
{
    if (GetGLWidth() != GetGLHeight() || m_SharedData == nullptr || m_SharedData->GetImageCount() != 6)
    {
        ErrorString("GetGLWidth() != GetGLHeight() || GetImageCount() != 6");
        // Six faces from fewer images would be read past the data.
        if (m_SharedData == nullptr || m_SharedData->GetImageCount() < 6)
            return;
    }
    if (!IsGfxDevice())
        return;
    UnshareTextureData();
    SharedTextureData* data = m_SharedData;
    // This extra reference keeps the pixels alive for the upload, independently of the texture's
    // own, which may be released at the end; the device call below gives it back.
    data->AddRef();
    const uint32_t uploadFlags = (force || !m_Uploaded) ? 3u : 1u;
    GfxDevice& device = GetGfxDeviceForResources();
    const int32_t colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    device.UploadTextureCube(m_TexID, data->GetData(), static_cast<size_t>(data->GetImageSize()), GetGLWidth(), data->GetFormat(),
                             data->GetMipCount(), uploadFlags, colorSpace);
    device.ReleaseSharedTextureData(data);
    RegisterTextureID(m_TexID, this);
    // Each upload sets the wrap mode again, so a different mode chosen earlier does not survive
    // it.
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_Uploaded = true;
    device.SetTextureName(m_TexID, GetName());
    if (!m_IsReadable)
        ReleaseSharedData();
}

void Cubemap::RebuildMipMaps()
{
    if (!HasMipMaps())
        return;
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_SharedData == nullptr || m_SharedData->GetImageCount() != 6 || !m_SharedData->HasPixels())
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    UnshareTextureData();
    const int32_t width = m_SharedData->GetWidth();
    // Each face carries its own mip chain, so the step between faces is the whole image size and
    // not just the top level. Nothing is uploaded here; the device sees the new levels only after
    // UploadTexture.
    for (int face = 0; face < 6; ++face)
        CreateMipMap(m_SharedData->GetData() + static_cast<size_t>(m_SharedData->GetImageSize()) * static_cast<size_t>(face), width, width, 1,
                     m_SharedData->GetFormat());
}
