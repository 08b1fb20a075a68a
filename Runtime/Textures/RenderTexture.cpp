#include "Runtime/Textures/RenderTexture.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

PALVO_IMPLEMENT_CLASS(RenderTexture)
PALVO_IMPLEMENT_TRANSFERS(RenderTexture)

namespace
{
// Device surfaces back to the render textures that own them.
typedef DenseIdMap<intptr_t, PointerKeyHash> RenderTextureSurfaceMap;
RenderTextureSurfaceMap* s_SurfaceOwners;

RenderTextureSurfaceMap& SurfaceOwners()
{
    if (s_SurfaceOwners == nullptr)
        s_SurfaceOwners = PALVO_NEW(RenderTextureSurfaceMap, kMemTexture, intptr_t(-1), intptr_t(-2), kMemTexture);
    return *s_SurfaceOwners;
}

RenderTexture* SurfaceOwner(RenderSurfaceBase* surface)
{
    if (surface == nullptr || s_SurfaceOwners == nullptr)
        return nullptr;
    RenderTextureSurfaceMap::Bucket* bucket = s_SurfaceOwners->Find(reinterpret_cast<intptr_t>(surface));
    return bucket != nullptr ? static_cast<RenderTexture*>(bucket->value) : nullptr;
}

// Setup flag bits from the activation flags: 0-1 from bits 2-3, 3 from bit 1, 4 from bit 4.
uint32_t SetupFlags(uint32_t flags)
{
    return ((flags >> 2) & 3u) | (((flags >> 1) & 1u) << 3) | (((flags >> 4) & 1u) << 4);
}

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
}

RenderTexture::RenderTexture(int32_t memoryLabel, ObjectCreationMode mode) : Texture(memoryLabel, mode) {}

RenderTexture::~RenderTexture() = default;

void RenderTexture::CleanupBeforeDestroy()
{
    Release();
    Super::CleanupBeforeDestroy();
}

void RenderTexture::UpdateTexelSizeAndMipCount()
{
    m_MipCount = 1;
    if (m_Width != 0 && m_Height != 0)
    {
        m_TexelSizeX = 1.0f / static_cast<float>(m_Width);
        m_TexelSizeY = 1.0f / static_cast<float>(m_Height);
    }
}

void RenderTexture::SetWidth(int width)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting width of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_Width = width;
    UpdateTexelSizeAndMipCount();
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting height of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_Height = height;
    UpdateTexelSizeAndMipCount();
}

void RenderTexture::SetColorFormat(int format)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting color format of already created render texture is not supported!", GetInstanceID());
        return;
    }
    if (format == 7 && IsGfxDevice())
        format = GetGfxDevice().GetDefaultRTFormat();
    if (static_cast<uint32_t>(format) > 21)
        ErrorString("Invalid RenderTextureFormat!");
    m_ColorFormat = format;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting depth format of already created render texture is not supported!", GetInstanceID());
        return;
    }
    if (static_cast<uint32_t>(format) > 2)
        ErrorString("Invalid DepthBufferFormat!");
    m_DepthFormat = format;
}

bool RenderTexture::Create()
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (!IsGfxDevice() || !caps.hasRenderToTexture)
        return false;
    if (IsCreated())
        return true;
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", GetInstanceID());
        return false;
    }
    if (m_Dimension == kTexDimCube && (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height", GetInstanceID());
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    int format = m_ColorFormat;
    if (format == 9)
        format = device.GetDefaultHDRRTFormat();
    else if (format == 7)
        format = device.GetDefaultRTFormat();
    if (format < 0 || format >= GraphicsCapabilities::kRenderTextureFormatCount || !caps.supportsRenderTextureFormat[format])
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", GetInstanceID());
        return false;
    }
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && caps.npotRenderTextureSupport == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", GetInstanceID());
        return false;
    }
    uint32_t colorFlags = 0;
    if (m_GenerateMips)
        colorFlags |= 0x80;
    if (m_SRGB)
        colorFlags |= 0x04;
    m_ColorSurface = device.CreateRenderColorSurface(m_TexID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension, format, colorFlags);
    const uint32_t depthFlags = m_DepthFormat == 0 ? 0x40u : 0u;
    m_DepthSurface = device.CreateRenderDepthSurface(0, m_Width, m_Height, 1, m_Dimension, m_DepthFormat, depthFlags);
    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        ErrorStringObject("RenderTexture.Create failed", GetInstanceID());
        Release();
        return false;
    }
    RegisterTextureID(m_TexID, this);
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    SurfaceOwners().InsertOrAssign(reinterpret_cast<intptr_t>(m_ColorSurface), this);
    SurfaceOwners().InsertOrAssign(reinterpret_cast<intptr_t>(m_DepthSurface), this);
    SetStoredColorSpace(m_SRGB ? 1 : 0);
    UpdateTexelSizeAndMipCount();
    ApplySettings();
    return true;
}

void RenderTexture::Release()
{
    if (IsGfxDevice() && m_ColorSurface != nullptr && GetGfxDevice().GetActiveRenderColorSurface(0) == m_ColorSurface)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        SetActive(nullptr, 0, -1, 0);
    }
    if (!IsCreated())
        return;
    for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_DepthSurface})
    {
        if (*surface == nullptr)
            continue;
        if (s_SurfaceOwners != nullptr)
            s_SurfaceOwners->Erase(reinterpret_cast<intptr_t>(*surface));
        if (IsGfxDevice())
            GetGfxDevice().DestroyRenderSurface(*surface);
        *surface = nullptr;
    }
}

RenderTexture* RenderTexture::GetActive(int colorIndex)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    if (RenderSurfaceBase* color = device.GetActiveRenderColorSurface(colorIndex))
        return SurfaceOwner(color);
    return SurfaceOwner(device.GetActiveRenderDepthSurface());
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int cubeFace, uint32_t flags)
{
    if (!IsGfxDevice())
        return false;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture)
        texture = nullptr;
    if (texture != nullptr && !texture->Create())
        texture = nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = texture != nullptr ? texture->m_ColorSurface : device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = texture != nullptr ? texture->m_DepthSurface : device.GetBackBufferDepthSurface();
    mipLevel = texture != nullptr && texture->HasMipMaps() ? mipLevel : 0;
    if (texture != nullptr && texture->m_Dimension == kTexDim3D)
    {
        LogMessageOnce("3D RenderTexture cannot be set as active render target", kLogError, 0);
        return false;
    }

    RenderSurfaceSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.flags = SetupFlags(flags);
    if (color != nullptr)
    {
        setup.colorLoadAction[0] = (flags & 0x04) ? 2 : color->loadAction;
        setup.colorStoreAction[0] = color->storeAction;
        color->loadAction = color->storeAction = 0;
    }
    if (depth != nullptr)
    {
        setup.depthLoadAction = (flags & 0x08) ? 2 : depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = depth->storeAction = 0;
    }
    device.SetRenderTargets(setup);

    if ((flags & 0x01) == 0)
    {
        if (texture != nullptr)
            device.SetViewport(RectInt{0, 0, color->width >> mipLevel, color->height >> mipLevel});
        else
        {
            int width = 0;
            int height = 0;
            if (ScreenManager* screen = GetScreenManagerPtr())
            {
                width = screen->GetWidth();
                height = screen->GetHeight();
            }
            device.SetViewport(RectInt{0, 0, width, height});
        }
    }
    bool flip = false;
    if (!caps.rtNeedsNoFlip)
        flip = texture != nullptr ? texture->m_ProjectionFlip : (color != nullptr && (color->flags & 0x800) != 0);
    device.SetInvertProjectionMatrix(flip);
    return true;
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!Create() || m_ColorSurface == nullptr)
        return;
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
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(m_ColorSurface, m_DepthSurface, x, y, width < m_Width ? width : m_Width, height < m_Height ? height : m_Height);
}

void RenderTexture::SetTexelSizeYSign(int flag)
{
    if (GetGraphicsCaps().rtNeedsNoFlip)
        return;
    const float magnitude = m_TexelSizeY < 0.0f ? -m_TexelSizeY : m_TexelSizeY;
    m_TexelSizeY = (flag & 1) != 0 ? magnitude : -magnitude;
}

void RenderTexture::BindToProperty(ShaderPropertySheet& sheet, int32_t name)
{
    sheet.SetTextureWithScaleAndOffset(name, this, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}
