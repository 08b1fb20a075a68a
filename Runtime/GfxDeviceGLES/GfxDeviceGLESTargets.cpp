// Render surfaces and render targets of the GLES device, and their GL side: storage, resolves,
// read-back and grabs.

#include <algorithm>
#include <vector>

#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/GfxDeviceGLES/SurfaceReadbackGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Tells whether a depth surface has stencil bits to clear. The back buffer is taken to have them;
// other surfaces are judged by their format row, which must lie between 1 and the table's last
// entry before it is looked up. The surface must not be null.
bool IsBackBufferOrDepthStencil(const ApiWrapperGLES& api, const RenderSurfaceGLES* depth)
{
    if (depth->backBuffer != 0)
        return true;
    return depth->formatRow > 0 && depth->formatRow < kFormatRowCountGLES && IsDepthStencilFormatGLES(FormatRowGLES(*api.enums, depth->formatRow));
}

bool SetupHolds(const RenderSurfaceSetup& setup, const RenderSurfaceBase* surface)
{
    // The count is clamped to the array size, so a negative count checks no colour slot and an
    // oversized one stops at the last slot.
    for (int i = 0; i < std::clamp(setup.colorCount, 0, RenderSurfaceSetup::kMaxColorSurfaces); ++i)
    {
        if (setup.color[i] == surface)
            return true;
    }
    // A null surface would match a setup without depth, so callers rule out null beforehand.
    return setup.depth == surface;
}
}

// Clears the current setup, not a pending one, so the requested target has to be applied first. GL
// clears obey the write masks, so each buffer's mask is opened through the normal state setters
// before its bit is added. Those changes stay recorded in the device state, which lets the next
// state change be compared correctly.
void ClearCurrentTargetGLES(GfxDeviceGLES& device, uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    ApiWrapperGLES& api = device.GetApi();
    DeviceStateGLES& state = device.GetState();
    FramebufferManagerGLES& manager = device.GetFramebufferManager();
    const RenderSurfaceSetup& current = manager.GetCurrentSetup();
    GLbitfield mask = 0;
    if ((clearFlags & 1) != 0 && (current.colorCount == 0 ? false : HasStorageGLES(current.color[0])))
    {
        // 15 opens all four colour channels; otherwise a previous state that masked out alpha, for
        // example, would leave old alpha values behind.
        device.SetBlendState(device.BlendVariant(state.blend, 15));
        mask |= GL_COLOR_BUFFER_BIT;
        // This extra bit is valid only with the coverage extension. On other contexts glClear
        // would reject the whole mask and clear nothing.
        if (GetGraphicsCaps().gles.hasNVCoverageSample)
            mask |= 0x8000;
    }
    const RenderSurfaceGLES* depthSurface = static_cast<const RenderSurfaceGLES*>(current.depth);
    if ((clearFlags & 2) != 0 && HasStorageGLES(depthSurface))
    {
        // glClear leaves depth untouched while depth writes are off, so a state that differs only
        // in writing is applied first.
        device.SetDepthState(device.DepthVariant(state.depth, true));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((clearFlags & 4) != 0 && HasStorageGLES(depthSurface) && IsBackBufferOrDepthStencil(api, depthSurface))
    {
        // 255 opens all eight stencil bits. The current reference is passed back in, so the clear
        // does not alter it.
        device.SetStencilState(device.StencilVariant(state.stencil, 255), state.stencilRef);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // With no buffer left, for instance when the surfaces have no storage, the GL call is skipped
    // altogether.
    if (mask != 0)
        ClearGLES(api, mask, color, depth, stencil);
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    FramebufferManagerGLES& manager = GetFramebufferManager();
    const RenderSurfaceSetup& requested = manager.GetRequestedSetup();
    const RectInt& viewport = manager.GetRequestedViewport();
    // Only a viewport at 0,0 with exactly the size of colour surface 0 counts as whole: for a
    // 1024x512 target, 1024x512 qualifies and 1024x256 does not. A partial viewport leaves the
    // load actions alone.
    if (GetGraphicsCaps().gles.clearOnTargetBind && requested.color[0] != nullptr && viewport.x == 0 && viewport.y == 0 &&
        viewport.width == requested.color[0]->width && viewport.height == requested.color[0]->height)
    {
        // The whole target is cleared anyway: binding need not clear it first.
        RenderSurfaceSetup& current = manager.GetCurrentSetup();
        if (current.color[0] != nullptr)
            current.color[0]->loadAction = 0;
        if (current.depth != nullptr)
            current.depth->loadAction = 0;
    }
    // This has to precede the clear, which works on the current setup and would otherwise hit the
    // previously bound target.
    manager.ApplyRenderTarget(*this);
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    ClearCurrentTargetGLES(*this, clearFlags, rgba, depth, stencil);
}

// Only records a request; the framebuffer is bound later, when ApplyRenderTarget runs. Several
// switches without drawing in between therefore need not each reach GL.
void GfxDeviceGLES::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    FramebufferManagerGLES& manager = GetFramebufferManager();
    // Stored before the early return, so the face is up to date even if the request turns out to
    // be a repeat.
    m_CurrentCubemapFace = setup.cubemapFace;
    // Setups with equal framebuffer keys use the same attachments and need no new request or
    // statistics entry. Flag 0x10 bypasses the comparison and forces the request through.
    if ((setup.flags & 0x10) == 0 && MakeFramebufferKeyGLES(setup) == MakeFramebufferKeyGLES(manager.GetRequestedSetup()))
        return;
    ++GetRealGfxDevice().GetFrameStats().GetDrawStats().renderTargetChanges;
    manager.RequestRenderTarget(setup);
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    const bool inRequested = SetupHolds(GetFramebufferManager().GetRequestedSetup(), surface);
    // Store action 1 marks contents that may be thrown away. ResolveColorSurfaceGLES acts on it by
    // discarding the attachment and resetting the mark to 0. It is set only for a surface in the
    // requested setup on a context that can invalidate framebuffers; in other cases it is cleared.
    surface->storeAction = inRequested && GetGraphicsCaps().gles.hasInvalidateFramebuffer ? 1 : 0;
    // Load action 2 is chosen where new targets have to be cleared, 0 where the old contents may
    // simply be ignored.
    surface->loadAction = GetGraphicsCaps().clearNewRenderTargets ? 2 : 0;
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int index)
{
    const RenderSurfaceSetup& setup = GetFramebufferManager().GetRequestedSetup();
    // The limit is the array size, not the setup's colour count; an index outside the array gives
    // null instead of reading past it.
    return index >= 0 && index < RenderSurfaceSetup::kMaxColorSurfaces ? setup.color[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderDepthSurface() { return GetFramebufferManager().GetRequestedSetup().depth; }
int GfxDeviceGLES::GetActiveRenderTargetCount() { return GetFramebufferManager().GetRequestedSetup().colorCount; }

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GetFramebufferManager().SetBackBufferSurfaces(color, depth, kUnknownNameGLES, sizeof(RenderSurfaceGLES));
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
}

// Callers reserving memory by this size get room for the GLES fields behind the base part. Colour
// and depth surfaces share one type, so the argument makes no difference.
size_t GfxDeviceGLES::GetRenderSurfaceDescSize(bool) { return sizeof(RenderSurfaceGLES); }

namespace
{
// GL would reject these with an error and leave no storage: refuse them before any GL call.
bool CheckSurfaceSize(const RenderSurfaceBase* surface)
{
    // The limit is inclusive: with a maximum of 4096, a 4096x4096 surface passes and 4097x16
    // fails. Zero and negative sizes fail before that comparison.
    const int maxSize = GetGraphicsCaps().maxRenderTextureSize;
    if (surface->width < 1 || surface->height < 1)
    {
        ErrorString(FormatString("RenderTexture.Create failed: width and height must be larger than 0 (%dx%d).", surface->width,
                                 surface->height)
                        .c_str());
        return false;
    }
    if (surface->width > maxSize || surface->height > maxSize)
    {
        ErrorString(FormatString("RenderTexture.Create failed: requested size %dx%d is larger than the maximum %d.", surface->width,
                                 surface->height, maxSize)
                        .c_str());
        return false;
    }
    return true;
}
}

bool GfxDeviceGLES::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    if (!CheckSurfaceSize(surface))
        return false;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    // The range test comes first because the format is then used as an index into the support
    // table.
    if (format < 0 || format >= GraphicsCapabilities::kRenderTextureFormatCount || !caps.supportsRenderTextureFormat[format])
    {
        ErrorString(FormatString("RenderTexture.Create failed: format unsupported - %d.", format).c_str());
        return false;
    }
    const int row = GetRenderTextureFormatRowGLES(format, (surface->flags & kSurfaceSRGB) != 0);
    CreateColorSurfacePlatformGLES(*this, AsGLES(surface), row);
    // The map is keyed by texture ID, so surfaces without one get no entry.
    // DestroyRenderSurfacePlatform removes the entry again.
    if (surface->textureID != 0)
        m_RenderTextureFormats[surface->textureID] = format;
    return true;
}

bool GfxDeviceGLES::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    if (format < 0 || format > 2)
    {
        ErrorString(FormatString("RenderTexture.Create failed: depth format unsupported - %d.", format).c_str());
        return false;
    }
    // Depth format 0: no depth buffer is wanted.
    if (format == 0)
        surface->flags |= kSurfacePlaceholder;
    else if (!CheckSurfaceSize(surface))
        return false;
    // A placeholder also comes through here: it gets a format row and possibly a texture name, but
    // no storage, which is why its size was not checked.
    CreateDepthSurfacePlatformGLES(*this, AsGLES(surface), GetDepthFormatRowGLES(format));
    return true;
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // Framebuffer objects belong to a single GL context, while the surface's texture or
    // renderbuffer can be shared. The managers of all registered contexts are collected so that
    // framebuffers elsewhere that use this surface can be dealt with too.
    std::vector<FramebufferManagerGLES*> others;
    for (auto& entry : m_Registry->records)
        others.push_back(&entry.second->framebuffers);
    GetFramebufferManager().DestroySurfaceFramebuffers(*this, AsGLES(surface), &others);
    // Only colour surfaces were entered in the format map, so a depth surface must not erase an
    // entry.
    if (surface != nullptr && surface->colorSurface != 0 && surface->textureID != 0)
        m_RenderTextureFormats.erase(surface->textureID);
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (source == nullptr || destination == nullptr || source->colorSurface == 0 || destination->colorSurface == 0)
    {
        LogDebugMessage("RenderTexture: Resolving non-color surfaces.", 0, __FILE__, __LINE__, kLogScriptingWarning, 0, 0);
        return;
    }
    const TextureRecordGLES* record = FindTextureRecordGLES(destination->textureID);
    // The copy goes from a renderbuffer into a texture, so the source needs the former and the
    // destination a GL name for the latter. Anything else ends here with a warning and changes
    // nothing.
    if (record == nullptr || record->name == 0 || AsGLES(source)->renderbuffer == 0)
    {
        LogDebugMessage("RenderTexture: Resolving NULL buffers.", 0, __FILE__, __LINE__, kLogScriptingWarning, 0, 0);
        return;
    }
    FramebufferManagerGLES& manager = GetFramebufferManager();
    // The resolve reads from the bound framebuffer, so a pending target has to be bound before it
    // starts.
    manager.ApplyRenderTarget(*this);
    ResolveColorSurfaceGLES(*this, AsGLES(destination), AsGLES(source));
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceBase* depth, RenderSurfaceBase*)
{
    if (depth == nullptr)
        return;
    GetFramebufferManager().ApplyRenderTarget(*this);
    ResolveDepthIntoTextureGLES(*this, AsGLES(depth));
}

namespace
{
// A shader may have written the texture being read through image stores.
void BarrierBeforeReadGLES(GfxDeviceGLES& device)
{
    RenderSurfaceBase* color = device.GetActiveRenderColorSurface(0);
    // Image stores need compute-capable hardware here, so other contexts skip the lookup.
    if (color == nullptr || color->textureID == 0 || !GetGraphicsCaps().hasComputeShaders)
        return;
    // The serial of the texture's last write is passed along, so a barrier can be left out if no
    // write needs one.
    if (const TextureRecordGLES* record = FindTextureRecordGLES(color->textureID))
        device.BarrierIfWritten(record->lastWriteSerial, kBarrierFramebufferGLES);
}
}

bool GfxDeviceGLES::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    BarrierBeforeReadGLES(*this);
    // The framebuffer bound for drawing: at present the display surface binds the resolved one.
    const GLuint drawn = GetBoundFramebufferGLES(m_Api, 0);
    // glReadPixels reads from the read binding, which can differ from the draw binding. In these
    // calls 0 selects the draw side and 1 the read side.
    BindFramebufferGLES(m_Api, 1, drawn);
    // Cameras that rendered again since (a super-sized screenshot) leave the back buffer bound,
    // which may be multisampled: GL reads only a single-sample copy of it.
    RenderSurfaceGLES* resolved = nullptr;
    // GL_SAMPLES describes the framebuffer bound for drawing, which is the one being captured.
    // glReadPixels on a multisampled framebuffer fails with an error, hence the detour.
    if (GetGraphicsCaps().hasMultisampleRenderTargets && GetIntegerGLES(m_Api, GL_SAMPLES) > 0)
    {
        // The surface the cameras drew into: the bound framebuffer holds it beside the depth buffer.
        RenderSurfaceBase* color = GetFramebufferManager().GetRequestedSetup().color[0];
        if (color == nullptr)
            return false;
        // The copy has to be bound for reading when this returns, because glReadPixels below takes
        // whatever is bound there.
        resolved = CreateResolveSurfaceGLES(*this, AsGLES(color), nullptr);
        if (resolved == nullptr)
            return false;
    }
    // The buffer must hold at least width * height * 4 bytes, for example 8294400 for 1920x1080.
    m_Api.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    if (resolved != nullptr)
    {
        // The temporary copy is released only after the pixels were read, and the read binding
        // then returns to the captured framebuffer.
        ReleaseResolveSurfaceGLES(*this, drawn, resolved);
        BindFramebufferGLES(m_Api, 1, drawn);
    }
    return true;
}

bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
{
    // Pending target changes are applied before the read, so the pixels come from the target that
    // was requested last.
    GetFramebufferManager().ApplyRenderTarget(*this);
    BarrierBeforeReadGLES(*this);
    return ReadbackImageGLES(*this, image, x, y, width, height, destX, destY);
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int x, int y, int width, int height)
{
    // The back buffer cannot serve as the destination, since the grab writes into a texture.
    if (color == nullptr || color->backBuffer != 0)
        return;
    GetFramebufferManager().ApplyRenderTarget(*this);
    GrabIntoRenderTextureGLES(*this, AsGLES(color), x, y, width, height);
}

void GfxDeviceGLES::SetStereoTarget(int eye)
{
    const GLenum buffer = eye == 0 ? 0x0402u : 0x0403u;  // back left, back right
    // The draw buffer choice belongs to whichever framebuffer is bound for drawing. The default
    // one is therefore bound for the change and the previous one restored afterwards, leaving
    // rendering in progress where it was.
    const GLuint previous = GetBoundFramebufferGLES(m_Api, 0);
    BindFramebufferGLES(m_Api, 0, GetFramebufferManager().GetDefaultFramebuffer());
    // Only the window system's framebuffer has left and right back buffers.
    if (GetFramebufferManager().GetDefaultFramebuffer() == 0)
        SetDrawBuffersGLES(m_Api, 1, &buffer);
    BindFramebufferGLES(m_Api, 0, previous);
}

// --- GL side of the render surfaces ---

void EnsureSurfaceTextureNameGLES(ApiWrapperGLES& api, RenderSurfaceGLES* surface)
{
    // A surface without a texture ID, or one that already lives in a renderbuffer, is not sampled
    // through a texture and needs no name.
    if (surface->textureID == 0 || surface->renderbuffer != 0)
        return;
    TextureRecordGLES* record = GetOrCreateTextureRecordGLES(surface->textureID);
    if (record == nullptr)
        return;
    record->dimension = surface->dim;
    // The unknown-name marker counts as having no name. An existing real name is kept, so calling
    // this again creates no second texture.
    if (record->name == 0 || record->name == kUnknownNameGLES)
        record->name = GenTextureGLES(api);
}

// Gives the surface its memory. A surface with a real texture name gets texture storage; one
// without gets a renderbuffer. EnsureSurfaceTextureNameGLES must therefore have run first, and the
// format row and sample count must already be set.
void AllocateSurfaceStorageGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, int sRGBDecodeMode)
{
    ApiWrapperGLES& api = device.GetApi();
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const TextureRecordGLES* record = FindTextureRecordGLES(surface->textureID);
    if (record == nullptr || record->name == 0 || record->name == kUnknownNameGLES)
    {
        // An existing renderbuffer is kept, so a repeated call does not leak one.
        if (surface->renderbuffer == 0)
            surface->renderbuffer = CreateRenderbufferGLES(api, surface->samples, surface->formatRow, surface->width, surface->height);
        // Without packed depth-stencil support, one buffer cannot hold both parts. A depth surface
        // with such a format then gets a second renderbuffer of the same size and sample count.
        if (caps.hasStencilWithDepthTexture && !caps.gles.hasPackedDepthStencil && surface->colorSurface == 0 && surface->formatRow > 0 &&
            IsDepthStencilFormatGLES(FormatRowGLES(*api.enums, surface->formatRow)) && surface->secondRenderbuffer == 0)
            surface->secondRenderbuffer = CreateRenderbufferGLES(api, surface->samples, 31, surface->width, surface->height);
        return;
    }
    device.DeviceSetTexture(record->name, surface->dim, 0, 4);
    const bool mipmapped = (surface->flags & kSurfaceMipmapped) != 0;
    int mipCount = 1;
    // Sizes are raised to at least 1 before the count is calculated, and the result is as well, so
    // at least one level gets allocated.
    if (mipmapped)
        mipCount = std::max(CalculateMipMapCount3D(std::max(surface->width, 1), std::max(surface->height, 1), std::max(surface->depth, 1)), 1);
    AllocateTextureGLES(api, record->name, surface->dim, surface->formatRow, mipCount, surface->width, surface->height,
                        std::max(surface->depth, 1), false);
    // Sampling parameters are set here for 2D textures only; other dimensions keep what they have.
    if (surface->dim == kTexDim2D)
        SetTextureParamsGLES(api, kTexDim2D, 1, 1, 0, mipmapped, 1, 0.0f, sRGBDecodeMode);
}

namespace
{
// Common path for colour and depth surfaces. The order matters: storage allocation reads the
// format row and the clamped sample count, and decides between texture and renderbuffer by the
// name created just before it.
void CreateSurfacePlatform(GfxDeviceGLES& device, RenderSurfaceGLES* surface, int formatRow)
{
    surface->formatRow = formatRow;
    // Clamps the sample count to what the context offers: a request for 8 with a maximum of 4
    // becomes 4, and a request for 0 becomes 1. A reported maximum of 0 is treated as 1.
    surface->samples = std::max(1, std::min(surface->samples, std::max(GetGraphicsCaps().gles.maxSamples, 1)));
    EnsureSurfaceTextureNameGLES(device.GetApi(), surface);
    // A placeholder has an identity but no memory.
    if ((surface->flags & kSurfacePlaceholder) == 0)
        AllocateSurfaceStorageGLES(device, surface, 0);
}
}

void CreateColorSurfacePlatformGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, int formatRow)
{
    CreateSurfacePlatform(device, surface, formatRow);
}

void CreateDepthSurfacePlatformGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, int formatRow)
{
    CreateSurfacePlatform(device, surface, formatRow);
    const TextureRecordGLES* record = FindTextureRecordGLES(surface->textureID);
    // Comparison is a texture parameter, so it needs a texture name. A multisampled surface
    // qualifies only where multisample textures exist.
    if (record != nullptr && record->name != 0 && (surface->flags & kSurfaceShadowCompare) != 0 &&
        (surface->samples < 2 || GetGraphicsCaps().gles.hasMultisampleTextures))
    {
        ApiWrapperGLES& api = device.GetApi();
        // The parameter calls below act on the bound texture, so it has to be bound first.
        device.DeviceSetTexture(record->name, surface->dim, 0, 4);
        // Shadow lookups then return the result of a comparison instead of the stored depth: a
        // reference of 0.4 against a stored 0.5 passes, 0.6 fails.
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
}

bool IsPlaceholderSurfaceGLES(const RenderSurfaceBase* surface) { return (surface->flags & kSurfacePlaceholder) != 0; }

// For the back buffer's colour surface, the row is derived from the format in the capabilities,
// not from the surface's own field. Callers comparing formats should use this function for that
// reason.
int GetSurfaceFormatRowGLES(const RenderSurfaceGLES* surface)
{
    if (surface->backBuffer != 0 && surface->colorSurface != 0)
        return GetRenderTextureFormatRowGLES(GetGraphicsCaps().gles.backBufferFormat, (surface->flags & kSurfaceSRGB) != 0);
    return surface->formatRow;
}

// Reports which channels a format carries, with alpha kept apart from the colour count: RGBA gives
// 3 and true, RG gives 2 and false, alpha-only gives 0 and true. On a false return both outputs
// are left untouched, so callers initialise them.
bool GetFormatChannelsGLES(const ApiWrapperGLES& api, int formatRow, int& colorCount, bool& alpha)
{
    if (formatRow < 0 || formatRow >= kFormatRowCountGLES)
        return false;
    const FormatDescGLES& desc = FormatRowGLES(*api.enums, formatRow);
    // Depth and stencil formats are valid but carry no colour, so they succeed with zero channels.
    // GrabIntoRenderTextureGLES tests for that case separately.
    if ((desc.flags & (kFormatDepth | kFormatStencil)) != 0)
    {
        colorCount = 0;
        alpha = false;
        return true;
    }
    switch (desc.externalFormat)
    {
        case GL_RGB: case GL_RGB_INTEGER: colorCount = 3; alpha = false; return true;
        case GL_RGBA: case GL_RGBA_INTEGER: colorCount = 3; alpha = true; return true;
        case GL_RG: case GL_RG_INTEGER: colorCount = 2; alpha = false; return true;
        case GL_RED: case GL_RED_INTEGER: colorCount = 1; alpha = false; return true;
        case GL_ALPHA: colorCount = 0; alpha = true; return true;
        default: return false;
    }
}

// Decides whether the source must first be resolved into a single-sample surface. Where the driver
// resolves multisampled textures implicitly, or multisampling is missing, the answer is no.
bool NeedsResolveForReadGLES(ApiWrapperGLES& api, const RenderSurfaceGLES* source, const RenderSurfaceGLES* destination)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (!caps.hasMultisampleRenderTargets || caps.hasMultisampledRenderToTexture)
        return false;
    if (destination != nullptr && caps.gles.hasBlitFramebuffer)
    {
        const bool sourceFloat = IsFloatFormatGLES(FormatRowGLES(*api.enums, GetSurfaceFormatRowGLES(source)));
        const bool destinationFloat = IsFloatFormatGLES(FormatRowGLES(*api.enums, GetSurfaceFormatRowGLES(destination)));
        // A copy between float and fixed-point formats also takes the resolve route, even from a
        // single-sample source. This is considered only with a known destination and blit support.
        if (sourceFloat != destinationFloat)
            return true;
    }
    // GL_SAMPLES reports on the framebuffer bound for drawing, so this answer holds only while the
    // back buffer is bound there.
    if (source->backBuffer != 0)
        return GetIntegerGLES(api, GL_SAMPLES) > 0;
    return source->samples > 1;
}

// Copies the source's attachment from the bound framebuffer into the destination, then carries out
// the discards that were waiting. Colour discards come after the copy because it still needs those
// pixels.
void ResolveColorSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES* destination, RenderSurfaceGLES* source)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (!caps.hasMultisampleRenderTargets || caps.hasMultisampledRenderToTexture)
        return;
    ApiWrapperGLES& api = device.GetApi();
    FramebufferManagerGLES& manager = device.GetFramebufferManager();
    RenderSurfaceSetup& current = manager.GetCurrentSetup();
    if (current.depth != nullptr && current.depth->storeAction == 1)
    {
        // Depth takes no part in a colour resolve, so its discard can go first. Resetting the mark
        // prevents a second discard.
        manager.DiscardAttachments(0, true);
        current.depth->storeAction = 0;
    }
    int index = 0;
    for (int i = 0; i < std::clamp(current.colorCount, 0, RenderSurfaceSetup::kMaxColorSurfaces); ++i)
    {
        const RenderSurfaceGLES* c = static_cast<const RenderSurfaceGLES*>(current.color[i]);
        // A match needs the same nonzero renderbuffer or texture ID. Without the zero checks, two
        // surfaces that both lack a texture would count as equal. If nothing matches, index stays
        // 0 and the first attachment is read.
        if (c != nullptr && ((source->renderbuffer != 0 && c->renderbuffer == source->renderbuffer) ||
                             (source->textureID != 0 && c->textureID == source->textureID)))
        {
            index = i;
            break;
        }
    }
    const GLuint destinationFramebuffer = manager.GetColorSurfaceFramebuffer(destination);
    const GLuint bound = manager.GetBoundFramebuffer();
    // Some ES 2 contexts have no general framebuffer blit but offer this dedicated resolve. It
    // takes no arguments and works from the read binding to the draw binding, so both are set up
    // for it and put back afterwards.
    if (IsLevelES2(caps.gles.level) && source->samples > 1 && api.glResolveMultisampleFramebufferAPPLE != nullptr)
    {
        const GLuint previousRead = GetBoundFramebufferGLES(api, 1);
        const GLuint previousDraw = GetBoundFramebufferGLES(api, 0);
        BindFramebufferGLES(api, 1, bound);
        BindFramebufferGLES(api, 0, destinationFramebuffer);
        api.glResolveMultisampleFramebufferAPPLE();
        BindFramebufferGLES(api, 1, previousRead);
        BindFramebufferGLES(api, 0, previousDraw);
    }
    else
    {
        // The read buffer is selected by the slot found above: slot 0 passes 3, slot 2 passes 5.
        BlitSameSizeGLES(api, bound, 3 + index, destinationFramebuffer, destination->width, destination->height, 0);
        // The blit leaves the destination's side changed, so the render framebuffer is bound for
        // drawing again before anything is discarded from it.
        BindFramebufferGLES(api, 0, bound);
    }
    uint32_t mask = 0;
    for (int i = 0; i < std::clamp(current.colorCount, 0, RenderSurfaceSetup::kMaxColorSurfaces); ++i)
    {
        if (current.color[i] != nullptr && current.color[i]->storeAction == 1)
        {
            // One bit per colour slot: marks on slots 0 and 2 give 1 + 4 = 5. Each mark is cleared
            // as it is collected, so a discard happens once.
            mask |= 1u << i;
            current.color[i]->storeAction = 0;
        }
    }
    const bool depth = current.depth != nullptr && current.depth->storeAction == 1;
    if (depth)
        current.depth->storeAction = 0;
    manager.DiscardAttachments(mask, depth);
}

void ResolveDepthIntoTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES* depthSurface)
{
    // Depth can be copied here only by a blit; without one the texture keeps its old contents.
    if (!GetGraphicsCaps().gles.hasBlitFramebuffer)
        return;
    FramebufferManagerGLES& manager = device.GetFramebufferManager();
    manager.ApplyRenderTarget(device);
    const GLuint destination = manager.GetDepthSurfaceFramebuffer(depthSurface);
    BlitSameSizeGLES(device.GetApi(), manager.GetBoundFramebuffer(), 3, destination, depthSurface->width, depthSurface->height, 1);
    // Fetching the destination framebuffer and blitting disturb the bindings, so the render target
    // is made current again.
    manager.MakeCurrentAgain();
}

// Copies a rectangle of the current colour target to the origin of a texture. It resolves first if
// necessary, then picks the first route the formats allow: framebuffer copy, blit, transfer
// through memory, or drawing a quad. The caller's read and draw bindings are saved up front and
// restored on the way out.
void GrabIntoRenderTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES* destination, int x, int y, int width, int height)
{
    ApiWrapperGLES& api = device.GetApi();
    FramebufferManagerGLES& manager = device.GetFramebufferManager();
    RenderSurfaceGLES* source = AsGLES(manager.GetCurrentSetup().color[0]);
    const TextureRecordGLES* record = FindTextureRecordGLES(destination->textureID);
    if (source == nullptr || record == nullptr || record->name == 0)
        return;
    const GLuint previousRead = GetBoundFramebufferGLES(api, 1);
    const GLuint previousDraw = GetBoundFramebufferGLES(api, 0);
    BindFramebufferGLES(api, 1, manager.GetBoundFramebuffer());
    const int sourceRow = GetSurfaceFormatRowGLES(source);
    const int destinationRow = GetSurfaceFormatRowGLES(destination);
    int sourceColors = 0, destinationColors = 0;
    bool sourceAlpha = false, destinationAlpha = false;
    // GL's copy can drop channels but not invent them. RGBA into RGB fits, while RGB into RGBA
    // does not, because the source has no alpha to give.
    const bool channelsFit = GetFormatChannelsGLES(api, sourceRow, sourceColors, sourceAlpha) &&
                             GetFormatChannelsGLES(api, destinationRow, destinationColors, destinationAlpha) &&
                             sourceColors >= destinationColors && (sourceAlpha || !destinationAlpha);

    RenderSurfaceGLES* resolved = nullptr;
    const RenderSurfaceGLES* read = source;
    if (NeedsResolveForReadGLES(api, source, destination))
    {
        // If the whole source is wanted, it can be resolved straight into the destination, which
        // saves a temporary surface and a second copy.
        const bool whole = x == 0 && y == 0 && width == source->width && height == source->height;
        if (whole && (sourceRow == destinationRow || channelsFit))
        {
            ResolveColorSurfaceGLES(device, destination, source);
            // The resolve ends with the render framebuffer bound for drawing, so the early exit
            // has to restore both bindings itself.
            BindFramebufferGLES(api, 0, previousDraw);
            BindFramebufferGLES(api, 1, previousRead);
            return;
        }
        // A part of the source, or an unsuitable format, goes through a temporary surface. If none
        // can be created, the copy goes on with the original source.
        resolved = CreateResolveSurfaceGLES(device, source, destination);
        if (resolved != nullptr)
            read = resolved;
    }

    // Taken from the surface actually read, since a temporary copy may have another format than
    // the source.
    const int readRow = GetSurfaceFormatRowGLES(read);
    const FormatDescGLES& readDesc = FormatRowGLES(*api.enums, readRow);
    const FormatDescGLES& destinationDesc = FormatRowGLES(*api.enums, destinationRow);
    const bool readInteger = IsIntegerFormatGLES(readDesc);
    const bool destinationInteger = IsIntegerFormatGLES(destinationDesc);
    const TextureRecordGLES* readRecord = FindTextureRecordGLES(read->textureID);
    // Sources without a texture to sample, such as renderbuffers, are copied from the read
    // framebuffer. Integer formats also take this path, leaving the drawing path to non-integer
    // textures.
    if (readRecord == nullptr || readRecord->name == 0 || read->renderbuffer != 0 || readInteger)
    {
        // glCopyTexSubImage2D writes into the bound texture, so the destination is bound here.
        device.DeviceSetTexture(record->name, kTexDim2D, 0, 4);
        const bool bothHaveChannels = sourceColors + (sourceAlpha ? 1 : 0) > 0 && destinationColors + (destinationAlpha ? 1 : 0) > 0;
        // Identical formats can be copied directly. Otherwise both must be integer or both not,
        // and contexts below the core profile additionally demand non-float formats with fitting
        // channels. The check for channels on both sides keeps depth formats out, whose zero
        // counts would otherwise pass as fitting.
        const bool copies = readRow == destinationRow ||
                            (readInteger == destinationInteger &&
                             (IsLevelCore(GetGraphicsCaps().gles.level) ||
                              (!IsFloatFormatGLES(readDesc) && !IsFloatFormatGLES(destinationDesc) && channelsFit && bothHaveChannels)));
        if (copies)
        {
            api.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        }
        else if (GetGraphicsCaps().gles.hasBlitFramebuffer && readInteger == destinationInteger)
        {
            // The read framebuffer is queried again because the resolve step may have bound its
            // temporary copy in place of the render target.
            BlitDescGLES blit{GetBoundFramebufferGLES(api, 1), 1, manager.GetColorSurfaceFramebuffer(destination), 0, RectInt{x, y, width, height},
                              RectInt{0, 0, width, height}, 0};
            BlitFramebufferGLES(api, blit);
        }
        else if (destinationRow == 3)
        {
            // The last resort every context has: bytes through memory, written as a region so a
            // destination larger than the rectangle keeps its size (and immutable storage).
            std::vector<uint8_t> pixels(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4);
            // Four bytes per pixel are reserved above, so a 256x128 rectangle takes 131072 bytes.
            // Negative sizes count as 0 there.
            api.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            UploadTextureRegionGLES(api, record->name, kTexDim2D, destinationRow, 0, 0, 0, 0, width, height, 1,
                                    static_cast<GLsizei>(pixels.size()), pixels.data());
        }
        else
        {
            // No route fits this pair of formats: the destination stays unchanged and the message
            // gives its format row.
            LogDebugMessage(FormatString("Unsupported render texture format :%d", destinationRow).c_str(), 0, __FILE__, __LINE__, 1, 0, 0);
        }
    }
    else
    {
        // A texture source is drawn, so formats may differ.
        BindFramebufferGLES(api, 0, manager.GetColorSurfaceFramebuffer(destination));
        // The blitter belongs to the framebuffer manager and is shared, so it is initialised
        // before use here.
        TextureBlitterGLES& blitter = manager.GetTextureBlitter();
        blitter.Init(device, 1, false);
        // Source and destination rectangles have equal size, so pixels map one to one; only the
        // position moves to 0,0.
        blitter.BlitRect(device, read->width, read->height, read->textureID, RectInt{x, y, width, height}, RectInt{0, 0, width, height});
        BindFramebufferGLES(api, 0, previousDraw);
    }
    // Restored before the temporary surface is released, so the read side no longer depends on it.
    BindFramebufferGLES(api, 1, previousRead);
    ReleaseResolveSurfaceGLES(device, previousDraw, resolved);
}
