/*
 * Manages textures the GPU can draw into: their settings, the colour, resolve and depth surfaces
 * behind them, and which of them is the current target. The size and format setters only record
 * values; Create checks these against the device and makes the surfaces, and SetActive calls it on
 * demand. Activation ends in SetRenderTargets, which resolves outgoing multisampled surfaces,
 * switches the device and sets the viewport and projection flip. A surface map leads from a device
 * surface back to its texture, and a circular list of live textures lets ReleaseAll reach each
 * one.
 */
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Textures/CameraServices.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"

PALVO_IMPLEMENT_CLASS(RenderTexture)
PALVO_IMPLEMENT_TRANSFERS(RenderTexture)

namespace
{
// Every live render texture, as a circular list through a sentinel-free head.
RenderTexture* s_ListHead;

RenderTexture* SurfaceOwner(RenderSurfaceBase* surface)
{
    RenderTextureSurfaceMap* map = RenderTextureSurfaceMap::GetIfExists();
    return map != nullptr ? map->Find(surface) : nullptr;
}

// Indexed by colour format, 0 to 21, the range SetColorFormat checks; a new format needs an entry
// here and a wider bound in GetRenderTextureMemorySize.
const int kBytesPerPixel[22] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
const int kDepthBytes[3] = {0, 2, 4};

bool IsDepthFormat(int format) { return format == 1 || format == 3; }

// True when the pixels of a depth colour format live in the depth surface itself. Create then ties
// the main texture ID to that surface, and the memory estimate counts no colour bytes.
bool HasNativeDepth(int format, const GraphicsCapabilities& caps)
{
    return (format == 1 && caps.hasDepthRenderTextures) || (format == 3 && caps.hasNativeShadowMaps);
}

// Setup flag bits from the activation flags: 0-1 from bits 2-3, 3 from bit 1, 4 from bit 4.
uint32_t SetupFlags(uint32_t flags)
{
    // For example 0x06 gives 0x09: bit 2 moves to bit 0 and bit 1 to bit 3. Input bit 0 is
    // dropped, as SetRenderTargets itself uses it to skip the viewport.
    return ((flags >> 2) & 3u) | (((flags >> 1) & 1u) << 3) | (((flags >> 4) & 1u) << 4);
}

// A power of two has one bit set, which v & (v - 1) clears: 64 & 63 is 0, while 96 & 95 is 64.
// Zero and negative values are refused first.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// A new device starts drawing to the back buffer.
void SetBackBufferActive() { RenderTexture::SetActive(nullptr, 0, -1, 0); }
// The constructor of this static object installs the callback during static initialisation, so no
// explicit setup call is needed.
struct DeviceCreatedRegistration
{
    DeviceCreatedRegistration() { SetGfxDeviceCreatedCallback(&SetBackBufferActive); }
} s_DeviceCreatedRegistration;
}

RenderTexture::RenderTexture(int32_t memoryLabel, ObjectCreationMode mode) : Texture(memoryLabel, mode)
{
    // The second ID is for a depth texture that can be sampled; Create uses it only when it sets
    // m_DepthTexture.
    if (GfxDevice* device = GetRealGfxDevicePtr())
        m_SecondTexID = device->CreateTextureID();
    Link();
}

RenderTexture::~RenderTexture()
{
    Unlink();
    if (m_SecondTexID != 0)
        if (GfxDevice* device = GetRealGfxDevicePtr())
            device->FreeTextureID(m_SecondTexID);
}

// Inserts the texture before the current head and makes it the new head. A null m_Next means not
// linked, so a second call does nothing.
void RenderTexture::Link()
{
    if (m_Next != nullptr)
        return;
    if (s_ListHead == nullptr)
    {
        m_Prev = m_Next = this;
    }
    else
    {
        m_Next = s_ListHead;
        m_Prev = s_ListHead->m_Prev;
        m_Prev->m_Next = this;
        s_ListHead->m_Prev = this;
    }
    s_ListHead = this;
}

void RenderTexture::Unlink()
{
    if (m_Next == nullptr)
        return;
    // A texture that points at itself is the last one, so the list becomes empty.
    if (m_Next == this)
        s_ListHead = nullptr;
    else
    {
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        if (s_ListHead == this)
            s_ListHead = m_Next;
    }
    m_Prev = m_Next = nullptr;
}

void RenderTexture::CleanupBeforeDestroy()
{
    // Set before Release, so that the renderTextureReleased callback learns that the object itself
    // is going away and not just its surfaces.
    m_Destroying = true;
    Release();
    Unlink();
    UnregisterTextureID(m_SecondTexID);
    Super::CleanupBeforeDestroy();
}

// Brings loaded values into the ranges other methods rely on: sizes of at least 1, 1 to 8 samples,
// no mips for depth formats, square cube faces.
void RenderTexture::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthFormat(m_ColorFormat))
        m_MipMap = false;
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    if (((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0) || IsDepthFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    // Relinking moves the texture to the head of the list; Unlink must come first because Link
    // ignores a texture that is already linked.
    Unlink();
    Link();
    UpdateTexelSizeAndMipCount(m_MipMap);
}

// Recomputes what derives from the size, so it must follow a change of width, height or mip
// setting. A zero size keeps the old texel size and avoids dividing by zero. The Y size comes out
// positive, which undoes an earlier negative sign from SetTexelSizeYSign.
void RenderTexture::UpdateTexelSizeAndMipCount(bool mipMapped)
{
    m_MipCount = 1;
    if (m_Width != 0 && m_Height != 0)
    {
        m_TexelSizeX = 1.0f / static_cast<float>(m_Width);
        m_TexelSizeY = 1.0f / static_cast<float>(m_Height);
        if (mipMapped)
            m_MipCount = CalculateMipMapCount3D(m_Width, m_Height, 1);
    }
}

bool RenderTexture::IsMipMapAllowed(bool requested) const
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (!requested || !caps.hasMipmappedRenderTextures)
        return false;
    // The device probe knows no separate cube or volume mip support: both follow the 2D answer.
    return true;
}

// Estimates the bytes at one sample per pixel. For a 256x256 2D texture with 4 bytes a pixel, mips
// and depth format 2: colour is 262144, a third more for mips makes 349525, and 262144 of depth
// brings it to 611669.
int32_t RenderTexture::GetRenderTextureMemorySize(int width, int height, int volumeDepth, int colorFormat, int depthFormat, int dimension,
                                                  bool mipMapped)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    int bpp = colorFormat >= 0 && colorFormat < 22 ? kBytesPerPixel[colorFormat] : 0;
    if (HasNativeDepth(colorFormat, caps))
        bpp = 0;
    // 64-bit arithmetic is needed: 16384x16384 at 16 bytes a pixel is already 4 GiB. The total is
    // capped at INT32_MAX.
    int64_t color = int64_t(bpp) * width * height;
    if (dimension == kTexDimCube)
        color *= 6;
    else if (dimension == kTexDim3D)
        color *= volumeDepth;
    if (mipMapped && caps.hasMipmappedRenderTextures)
        color += color / 3;
    const int depthBytes = depthFormat >= 0 && depthFormat < 3 ? kDepthBytes[depthFormat] : 0;
    const int64_t total = color + int64_t(width) * height * depthBytes;
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

size_t RenderTexture::GetAllocatedMemorySize() const
{
    return static_cast<size_t>(m_AntiAliasing) *
           static_cast<size_t>(GetRenderTextureMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension, m_MipMap));
}

void RenderTexture::SetWidth(int width)
{
    // Create makes the surfaces from these values, so this and the similar setters refuse a change
    // while surfaces exist; otherwise the settings would no longer describe them.
    if (IsCreated())
    {
        ErrorStringObject("Setting width of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_Width = width;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting height of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_Height = height;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (IsCreated())
    {
        ErrorStringObject("Setting anti-aliasing of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_AntiAliasing = samples;
}

void RenderTexture::SetColorFormat(int format)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting color format of already created render texture is not supported!", GetInstanceID());
        return;
    }
    // Format 7 stands for the device's default and is replaced at once when a device exists;
    // otherwise Create resolves it.
    if (format == 7 && IsGfxDevice())
        format = GetGfxDevice().GetDefaultRTFormat();
    if (static_cast<uint32_t>(format) > 21)
        ErrorString("Invalid RenderTextureFormat!");
    m_ColorFormat = format;
    if (IsDepthFormat(format) || m_OptionA)
        m_TextureSettings.m_Aniso = 0;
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

void RenderTexture::SetDimension(int dimension)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting dimension of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_Dimension = dimension;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting mipmap mode of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_MipMap = IsMipMapAllowed(mipMap);
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting mipmap generation of already created render texture is not supported!", GetInstanceID());
        return;
    }
    // Looks at the mip and depth settings already made, so set those first. With both present, a
    // request for manual mips is turned back into automatic ones.
    if (m_MipMap && m_DepthFormat != 0 && !generate)
    {
        WarningString("Mipmapped RenderTextures with manual mip generation can't have depth buffer");
        generate = true;
    }
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool srgb)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting sRGB mode of already created render texture is not supported!", GetInstanceID());
        return;
    }
    const int hdr = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRTFormat() : 2;
    // sRGB is kept only in active colour space 1 and for a format other than the HDR default, so
    // the colour format has to be set before this.
    m_SRGB = srgb && GetActiveColorSpace() == 1 && m_ColorFormat != hdr;
}

void RenderTexture::SetShadowSamplingMode(int mode)
{
    // Only colour format 3 has a sampling mode. Create resets it to 0, so a mode has to be set
    // after creation to last.
    if (mode == m_ShadowSamplingMode || m_ColorFormat != 3)
        return;
    m_ShadowSamplingMode = mode;
    ApplySettings();
}

// Fits the settings to what the device can sample, then passes them on. The stored filter and
// aniso values are overwritten, so the earlier choice does not come back by itself.
void RenderTexture::ApplySettings()
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (IsGfxDevice())
    {
        const int renderer = GetGfxDevice().GetRenderer();
        // On these renderers linear filtering of the listed formats depends on separate
        // capabilities; without them the filter mode falls to 0.
        if (renderer == 8 || renderer == 11 || renderer == 17)
        {
            const int f = m_ColorFormat;
            const bool half = f == 1 || f == 2 || f == 3 || f == 13 || f == 15;
            const bool full = f == 11 || f == 12 || f == 14;
            if ((half && !caps.gles.hasHalfFloatLinearFiltering) || (full && !caps.gles.hasFloatLinearFiltering))
                m_TextureSettings.m_FilterMode = 0;
        }
    }
    if (IsDepthFormat(m_ColorFormat) || m_DepthTexture || m_OptionA)
        m_TextureSettings.m_Aniso = 0;
    Super::ApplySettings();
    // The depth texture has an ID of its own, so it gets the same settings through a separate
    // call.
    if (m_DepthTexture && m_SecondTexID != 0 && IsGfxDevice())
    {
        const int colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
        GetGfxDeviceForResources().SetTextureParams(m_SecondTexID, GetDimension(), m_TextureSettings.m_FilterMode,
                                                    m_TextureSettings.m_WrapMode, GetEffectiveAniso(m_TextureSettings),
                                                    m_TextureSettings.m_MipBias, HasMipMaps(), colorSpace, GetShadowSamplingMode());
    }
}

// Validates the settings, picks a format and sample count, makes the surfaces and registers them.
// It returns true at once when already created, so SetActive and GrabPixels can call it each time.
// On the way it may change the texture's own size, depth format and shadow sampling mode.
bool RenderTexture::Create()
{
    if (!IsGfxDevice())
        return false;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture)
        return false;
    if (IsCreated())
        return true;
    DestroySurfaces();
    const int id = GetInstanceID();
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", id);
        return false;
    }
    if (m_Dimension == kTexDimCube && (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height", id);
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.CheckRenderTargetSize(m_Width, m_Height))
    {
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", id);
            return false;
        }
        if (caps.maxRenderTextureSize <= 3)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", id);
            return false;
        }
        // Power-of-two sizes are halved until the device accepts them, and the reduced size is
        // stored. With a limit of 2048 a side, 8192x4096 becomes 4096x2048 and then 2048x1024.
        // Neither side goes below 4, which also ends the loop.
        do
        {
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        } while (!device.CheckRenderTargetSize(m_Width, m_Height) && (m_Width > 4 || m_Height > 4));
    }
    // Formats 9 and 7 stand for the device's HDR and plain defaults. The real format goes into a
    // local, so m_ColorFormat keeps the placeholder and a later Create resolves it again.
    int format = m_ColorFormat;
    if (format == 9)
        format = device.GetDefaultHDRRTFormat();
    else if (format == 7)
        format = device.GetDefaultRTFormat();
    if (format < 0 || format >= GraphicsCapabilities::kRenderTextureFormatCount || !caps.supportsRenderTextureFormat[format])
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", id);
        return false;
    }
    const bool pot = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (!pot && caps.npotRenderTextureSupport == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", id);
        return false;
    }
    if (m_Dimension == kTexDimCube && (!caps.hasRenderToCubemap || IsDepthFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", id);
        return false;
    }
    if (m_Dimension == kTexDim3D && (!caps.has3DTextures || !caps.hasVolumeRenderTextures))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", id);
        return false;
    }

    const bool nativeDepth = HasNativeDepth(m_ColorFormat, caps);
    // The image of such a texture is its depth buffer, so depth format 0 would leave nothing to
    // hold it.
    if (nativeDepth && m_DepthFormat == 0)
    {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer.",
                            id);
        m_DepthFormat = 1;
    }
    const bool mipMapped = IsMipMapAllowed(m_MipMap);

    int samples = std::clamp(m_AntiAliasing, 1, 8);
    if (m_Dimension != kTexDim2D)
        samples = 1;
    else if (caps.hasMultisampleRenderTargets)
    {
        // The counts both the colour format (in the form it is made in) and the depth format take.
        const uint32_t* colorMasks = m_SRGB ? caps.renderTextureSampleMasksSRGB : caps.renderTextureSampleMasks;
        const uint32_t mask = colorMasks[format] & caps.depthSampleMasks[std::clamp(m_DepthFormat, 0, 2)];
        // Bit n of the mask means that n samples are supported. From 8 with mask 0x16 (1, 2 and
        // 4), 8 fails and 4 is taken. At 3 or below an unsupported count drops straight to 1,
        // which ends the loop even when bit 1 is clear.
        while ((mask & (1u << samples)) == 0)
        {
            if (samples <= 3)
            {
                samples = 1;
                break;
            }
            samples /= 2;
        }
    }
    else
        samples = 1;
    const bool resolvesItself = caps.hasMultisampledRenderToTexture;

    // The main texture ID goes to the surface whose content is to be sampled: depth for native
    // depth formats, colour when it is single-sampled or resolves itself, else the resolve
    // surface. An ID of 0 means the surface has no texture of ours behind it.
    TextureID colorID = 0, resolveID = 0, depthID = 0;
    if (nativeDepth)
    {
        depthID = samples == 1 ? m_TexID : 0;
        m_DepthTexture = false;
    }
    else
    {
        if (samples == 1 || resolvesItself)
            colorID = m_TexID;
        else
            resolveID = m_TexID;
        // Depth gets the second ID only for a 2D, single-sample texture with a depth buffer, on a
        // device that allows separate depth textures.
        m_DepthTexture = m_Dimension == kTexDim2D && samples == 1 && m_DepthFormat != 0 && caps.hasDepthRenderTextures && !caps.noSeparateDepthTextures;
        depthID = m_DepthTexture ? m_SecondTexID : 0;
    }

    uint32_t colorFlags = 0;
    if (m_GenerateMips)
        colorFlags |= 0x80;
    // The same condition is passed to UpdateTexelSizeAndMipCount below, so that the mip count
    // agrees with the surface; change both together.
    if (pot && mipMapped && samples == 1)
        colorFlags |= 0x02;
    if (m_SRGB)
        colorFlags |= 0x04;
    if (m_OptionB)
        colorFlags |= 0x10;
    if (nativeDepth)
        colorFlags |= 0x40;
    if (m_OptionA)
        colorFlags |= 0x400;
    m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension, format, colorFlags);
    if (samples > 1 && !resolvesItself)
        m_ResolveSurface = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension, format, colorFlags | 0x200);

    uint32_t depthFlags = 0;
    if (m_ColorFormat == 3)
    {
        m_ShadowSamplingMode = 0;
        depthFlags |= 0x08;
    }
    if (m_OptionD)
        depthFlags |= 0x20;
    // Even without a depth buffer a depth surface is made, flagged 0x40, because a null one counts
    // as failure below.
    if (depthID == 0 && m_DepthFormat == 0)
        depthFlags |= 0x40;
    m_DepthSurface = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);

    // Checked before memory is counted or anything is registered, so DestroySurfaces is enough to
    // undo the attempt.
    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        ErrorStringObject("RenderTexture.Create failed", id);
        DestroySurfaces();
        return false;
    }
    // The amount is remembered so that Release subtracts exactly what was added here, without
    // computing it again.
    m_CountedMemory = static_cast<int32_t>(GetAllocatedMemorySize());
    device.GetFrameStats().GetScreenStats().renderTextureBytes += m_CountedMemory;
    RegisterTextureID(m_TexID, this);
    if (m_DepthTexture)
        RegisterTextureID(m_SecondTexID, this);
    if (m_OptionC)
    {
        device.SetSurfaceHint(m_ColorSurface, 2, -4);
        device.SetSurfaceHint(m_DepthSurface, 2, -4);
    }
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    RenderTextureSurfaceMap& map = RenderTextureSurfaceMap::Get();
    map.Register(m_ColorSurface, this);
    map.Register(m_DepthSurface, this);
    SetStoredColorSpace(m_SRGB ? 1 : 0);
    UpdateTexelSizeAndMipCount(pot && mipMapped && samples == 1);
    // Comes after m_DepthTexture and the shadow sampling mode are decided, since it reads both.
    ApplySettings();
    return true;
}

// The order matters for each surface: it leaves the map, the callback hears of it while it still
// exists, and only then is it destroyed. The pointers are cleared even when there is no device.
void RenderTexture::DestroySurfaces()
{
    RenderTextureSurfaceMap* map = RenderTextureSurfaceMap::GetIfExists();
    for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_ResolveSurface, &m_DepthSurface})
    {
        if (*surface == nullptr)
            continue;
        if (map != nullptr)
            map->Unregister(*surface);
        if (GetCameraServices().renderTextureReleased != nullptr)
            GetCameraServices().renderTextureReleased(*surface, this, m_Destroying);
        if (IsGfxDevice())
            GetGfxDevice().DestroyRenderSurface(*surface);
        *surface = nullptr;
    }
}

void RenderTexture::Release()
{
    // The device must not keep drawing into surfaces about to be destroyed, so an active texture
    // is first replaced by the back buffer.
    if (IsGfxDevice() && m_ColorSurface != nullptr && GetActive(0) == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        SetActive(nullptr, 0, -1, 0);
    }
    if (!IsCreated() && m_ResolveSurface == nullptr)
        return;
    if (IsGfxDevice())
        GetGfxDevice().GetFrameStats().GetScreenStats().renderTextureBytes -= m_CountedMemory;
    m_CountedMemory = 0;
    DestroySurfaces();
}

// Frees the surfaces of each live texture; the objects stay linked, which keeps m_Next valid
// during the walk. Switching to the back buffer first keeps Release from reporting an active
// texture.
void RenderTexture::ReleaseAll()
{
    SetActive(nullptr, 0, -1, 0);
    if (s_ListHead == nullptr)
        return;
    RenderTexture* texture = s_ListHead;
    do
    {
        texture->Release();
        texture = texture->m_Next;
    } while (texture != s_ListHead);
}

void RenderTexture::DiscardContents(RenderTexture* texture, bool color, bool depth)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // A null texture stands for the back buffer, as in SetActive.
    if (texture == nullptr)
    {
        if (color)
            device.DiscardContents(device.GetBackBufferColorSurface());
        if (depth)
            device.DiscardContents(device.GetBackBufferDepthSurface());
        return;
    }
    if (color)
    {
        if (texture->m_ColorSurface != nullptr)
            device.DiscardContents(texture->m_ColorSurface);
        if (texture->m_ResolveSurface != nullptr)
            device.DiscardContents(texture->m_ResolveSurface);
    }
    if (depth && texture->m_DepthSurface != nullptr)
        device.DiscardContents(texture->m_DepthSurface);
}

// Falls back to the owner of the active depth surface when the colour slot is empty. Null when no
// render texture is registered for the surface.
RenderTexture* RenderTexture::GetActive(int colorIndex)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    if (RenderSurfaceBase* color = device.GetActiveRenderColorSurface(colorIndex))
        return SurfaceOwner(color);
    return SurfaceOwner(device.GetActiveRenderDepthSurface());
}

// Makes the texture the target, creating it first if needed; null selects the back buffer. A
// texture that cannot be created also ends on the back buffer and the call can still return true,
// so the result does not tell which target is active.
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
    return SetRenderTargets(1, &color, depth, texture, mipLevel, cubeFace, flags);
}

// Binds several colour surfaces at once; null entries and a null depth surface become those of the
// back buffer. A count of 0 is raised to 1, so colorSurfaces needs at least one entry. Of the
// textures only the first is used, for the 3D check, viewport and flip.
bool RenderTexture::SetActiveMultiple(int colorCount, RenderSurfaceBase* const* colorSurfaces, RenderSurfaceBase* depthSurface,
                                      RenderTexture* const* textures, int mipLevel, int cubeFace, uint32_t flags)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    colorCount = std::clamp(colorCount, 1, int(RenderSurfaceSetup::kMaxColorSurfaces));
    RenderSurfaceBase* colors[RenderSurfaceSetup::kMaxColorSurfaces] = {};
    for (int i = 0; i < colorCount; ++i)
        colors[i] = colorSurfaces[i] != nullptr ? colorSurfaces[i] : device.GetBackBufferColorSurface();
    if (depthSurface == nullptr)
        depthSurface = device.GetBackBufferDepthSurface();
    return SetRenderTargets(colorCount, colors, depthSurface, textures != nullptr ? textures[0] : nullptr, mipLevel, cubeFace, flags);
}

bool RenderTexture::SetRenderTargets(int colorCount, RenderSurfaceBase* const* colorSurfaces, RenderSurfaceBase* depthSurface,
                                     RenderTexture* texture, int mipLevel, int cubeFace, uint32_t flags)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    RenderSurfaceBase* backColor = device.GetBackBufferColorSurface();
    if (!caps.hasRenderToTexture)
    {
        colorCount = 1;
        colorSurfaces = &backColor;
        depthSurface = device.GetBackBufferDepthSurface();
        texture = nullptr;
    }
    colorCount = std::clamp(colorCount, 1, int(RenderSurfaceSetup::kMaxColorSurfaces));
    RenderSurfaceBase* const color0 = colorSurfaces[0];

    // Refused before the load and store actions are taken from the surfaces below, so a failed
    // call leaves them unchanged.
    if (texture != nullptr && texture->m_Dimension == kTexDim3D)
    {
        LogMessageOnce("3D RenderTexture cannot be set as active render target", kLogError, 0);
        return false;
    }

    RenderSurfaceSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    for (int i = 0; i < colorCount; ++i)
    {
        RenderSurfaceBase* surface = colorSurfaces[i];
        setup.color[i] = surface;
        if (surface == nullptr)
            continue;
        setup.colorLoadAction[i] = (flags & 0x04) ? 2 : surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
        // Load and store actions serve one activation: they move into the setup and return to 0.
        // Flag 0x04 forces colour load action 2, and 0x08 does the same for depth.
        surface->loadAction = surface->storeAction = 0;
    }
    setup.colorCount = colorCount;
    setup.depth = depthSurface;
    if (depthSurface != nullptr)
    {
        setup.depthLoadAction = (flags & 0x08) ? 2 : depthSurface->loadAction;
        setup.depthStoreAction = depthSurface->storeAction;
        depthSurface->loadAction = depthSurface->storeAction = 0;
    }
    // A null first surface counts as the back buffer, which also guards the reads of color0 below.
    // Otherwise the level must exist in that surface: 256x256 has 9 levels, so a request for 12
    // becomes 8.
    const bool backBuffer = color0 == nullptr || color0->backBuffer != 0;
    if (backBuffer)
        mipLevel = 0;
    else
        mipLevel = std::clamp(mipLevel, 0, CalculateMipMapCount3D(color0->width, color0->height, 1) - 1);
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.flags = SetupFlags(flags);

    // A multisampled texture that stops being a target (or is asked to) is resolved first.
    for (int i = 0; i < RenderSurfaceSetup::kMaxColorSurfaces; ++i)
    {
        RenderSurfaceBase* active = i < device.GetActiveRenderTargetCount() ? device.GetActiveRenderColorSurface(i) : nullptr;
        if (active == nullptr)
            continue;
        bool kept = false;
        for (int j = 0; j < colorCount; ++j)
            kept = kept || setup.color[j] == active;
        // Setup bit 1 comes from activation flag 0x08, which makes even a surface that stays bound
        // resolve.
        if (kept && (setup.flags & 0x02) == 0)
            continue;
        RenderTexture* owner = SurfaceOwner(active);
        if (owner != nullptr && active->samples > 1 && owner->m_ResolveSurface != nullptr && owner->m_ColorSurface == active)
            device.ResolveColorSurface(active, owner->m_ResolveSurface);
    }

    // Must follow the loop above, which asks the device for the targets that are still active.
    device.SetRenderTargets(setup);

    // Flag 0x01 keeps the current viewport. Otherwise a render texture gets its full size at the
    // chosen level: 256x128 at level 2 gives 64x32.
    if ((flags & 0x01) == 0)
    {
        if (texture == nullptr || backBuffer)
        {
            // For the back buffer the current camera's rectangle comes first, then the screen
            // size; if neither is known the viewport is 0x0.
            const CameraServices& cameras = GetCameraServices();
            Camera* camera = cameras.currentCamera != nullptr ? cameras.currentCamera() : nullptr;
            if (camera != nullptr)
                device.SetViewport(cameras.screenViewportRectInt(*camera));
            else
            {
                int width = 0;
                int height = 0;
                if (cameras.screenSize != nullptr && !cameras.screenSize(width, height))
                    width = height = 0;
                device.SetViewport(RectInt{0, 0, width, height});
            }
        }
        else
            device.SetViewport(RectInt{0, 0, color0->width >> mipLevel, color0->height >> mipLevel});
    }
    // The flip comes from the texture when one is given, else from bit 0x800 of the first surface;
    // with rtNeedsNoFlip it stays off.
    bool flip = false;
    if (!caps.rtNeedsNoFlip)
        flip = texture != nullptr ? texture->m_ProjectionFlip : (color0 != nullptr && (color0->flags & 0x800) != 0);
    device.SetInvertProjectionMatrix(flip);
    return true;
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!Create())
        return;
    // With multisampling the pixels go into the single-sample resolve surface.
    RenderSurfaceBase* target = m_ResolveSurface != nullptr ? m_ResolveSurface : m_ColorSurface;
    if (target == nullptr)
        return;
    // The part before the source's edge is cut off: x = -10 with width 100 becomes x = 0 with
    // width 90. y works the same way.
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
    device.GrabIntoRenderTexture(target, m_DepthSurface, x, y, std::min(width, m_Width), std::min(height, m_Height));
}

void RenderTexture::SetTexelSizeYSign(int flag)
{
    if (GetGraphicsCaps().rtNeedsNoFlip)
        return;
    // Starting from the magnitude makes repeated calls give the same result: an odd flag makes the
    // Y size positive, an even one negative.
    const float magnitude = m_TexelSizeY < 0.0f ? -m_TexelSizeY : m_TexelSizeY;
    m_TexelSizeY = (flag & 1) != 0 ? magnitude : -magnitude;
}

void RenderTexture::BindToProperty(ShaderPropertySheet& sheet, int32_t name)
{
    // Scale 1 and offset 0 map the whole texture unchanged.
    sheet.SetTextureWithScaleAndOffset(name, this, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}
