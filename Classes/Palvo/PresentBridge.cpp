/*
 * Wraps display textures and renderbuffers in engine render surfaces, makes them the back buffer
 * or render target, and draws a reduced-resolution frame onto them. The type of the real graphics
 * device selects the Metal or the GLES path. Surfaces are created or refilled first, then named as
 * back buffer at the start of a frame, and destroyed through PalvoDestroyExternalSurface. The blit
 * borrows the screen manager's texture, which is pointed at the source's native texture instead of
 * receiving a copy. PalvoReleaseLowerResBlitTexture ends that borrowing.
 */
#include "Classes/Palvo/PresentBridge.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Classes/PalvoAppController.h"
#include "Classes/Palvo/DisplayManager.h"
#include "Runtime/AppBridge/ScreenManagerIPhone.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LowerResBlitTexture.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/SurfaceReadbackGLES.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/MetalFinalBlit.h"
#include "Runtime/Graphics/GfxDevice.h"

namespace
{
// The GLES device when it is the engine's (surfaces of any other device are not made here).
GfxDeviceGLES* DeviceGLES()
{
    // Null both without a device and with one of another type, so callers test the result to
    // choose their path.
    return dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevicePtr());
}

GfxDeviceMetal* DeviceMTL()
{
    return dynamic_cast<GfxDeviceMetal*>(GetRealGfxDevicePtr());
}

RenderSurfaceSetup PairSetupMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderSurfaceSetup setup{};
    setup.color[0] = color;
    setup.depth = depth;
    // A depth-only pair has no colour attachments, so the count has to follow the pointer.
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.cubemapFace = -1;
    return setup;
}

RenderSurfaceBase* WrapTexturesMTL(RenderSurfaceBase* surface, bool color, plat::mtl::Texture* texture, plat::mtl::Texture* second,
                                   const ExternalSurfaceDesc& desc)
{
    GfxDeviceMetal* device = DeviceMTL();
    // Without a Metal device the argument comes back untouched, so a null surface stays null.
    if (device == nullptr)
        return surface;
    // An existing surface is refilled in place, so pointers to it held elsewhere stay valid when a
    // display changes size.
    if (surface == nullptr)
        surface = device->AllocRenderSurface(color);
    surface->textureID = MetalRegisterSurfaceTexture(surface, texture);
    surface->flags = 0;
    surface->dim = kTexDim2D;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = desc.depth;
    // Limits the count to 1 through 4: 0 becomes 1 and 8 becomes 4.
    surface->samples = desc.samples < 1 ? 1 : desc.samples > 4 ? 4 : desc.samples;
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = desc.backBuffer != 0 ? 1 : 0;
    // The second texture is the resolve target of a colour surface or the stencil of a depth
    // surface.
    MetalSetSurfaceTextures(surface, texture, second);
    return surface;
}

RenderSurfaceSetup PairSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderSurfaceSetup setup;
    InitRenderTargetSetupGLES(setup, color, depth);
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    return setup;
}

void SetBackBufferOnManager(GfxDeviceGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    FramebufferManagerGLES& manager = device.GetFramebufferManager();
    // The pair's framebuffer has to exist before the manager can be told that it is the back
    // buffer.
    const GLuint framebuffer = manager.GetOrCreateFramebuffer(PairSetup(color, depth));
    manager.SetBackBufferSurfaces(color, depth, framebuffer, sizeof(RenderSurfaceGLES));
}
}

RenderSurfaceBase* PalvoCreateExternalSurfaceGLES(RenderSurfaceBase* surface, bool color, uint32_t texture, uint32_t renderbuffer,
                                                  uint32_t glFormat, const ExternalSurfaceDesc& desc)
{
    GfxDeviceGLES* device = DeviceGLES();
    if (device == nullptr)
        return surface;
    // The surface's texture id, or a new one for a texture, maps to the GL name.
    TextureID id = surface != nullptr ? surface->textureID : 0;
    // With neither an old id nor a GL texture the id stays 0, and the surface rests on the
    // renderbuffer alone. An existing id is attached again even when the new texture name is 0.
    if (id != 0 || texture != 0)
        id = AttachGLTextureToIdGLES(*device, surface, texture);
    const ExternalSurfaceDescGLES d{desc.width, desc.height, desc.depth, desc.samples, desc.backBuffer};
    return InitRenderSurfaceFromGLFormatGLES(*device, AsGLES(surface), !color, kTexDim2D, id, renderbuffer, glFormat, 0, d);
}

RenderSurfaceBase* PalvoCreateExternalSurfaceMTL(RenderSurfaceBase* surface, bool color, plat::mtl::Texture* texture,
                                                 const ExternalSurfaceDesc& desc)
{
    // This form takes one texture, so a reused surface keeps the second it already had. The device
    // is tested before the cast, because the surface has the Metal layout just under that device.
    plat::mtl::Texture* second = surface != nullptr && DeviceMTL() != nullptr ? static_cast<RenderSurfaceMetal*>(surface)->secondTexture : nullptr;
    return WrapTexturesMTL(surface, color, texture, second, desc);
}

RenderSurfaceBase* PalvoCreateExternalColorSurfaceMTL(RenderSurfaceBase* surface, plat::mtl::Texture* texture, plat::mtl::Texture* resolve,
                                                      const ExternalSurfaceDesc& desc)
{
    // PalvoBlitToBackbuffer later reads the resolve texture in preference to the first, so a
    // multisampled surface has to pass it here.
    return WrapTexturesMTL(surface, true, texture, resolve, desc);
}

RenderSurfaceBase* PalvoCreateExternalDepthSurfaceMTL(RenderSurfaceBase* surface, plat::mtl::Texture* depth, plat::mtl::Texture* stencil,
                                                      const ExternalSurfaceDesc& desc)
{
    return WrapTexturesMTL(surface, false, depth, stencil, desc);
}

RenderSurfaceBase* PalvoCreateDummySurface(RenderSurfaceBase* surface, bool color, const ExternalSurfaceDesc& desc)
{
    // A dummy surface carries a size and no texture. Both branches delete the texture of a reused
    // surface before clearing its id, since the id is the handle needed for the deletion. A newly
    // allocated surface skips that step.
    if (GfxDeviceMetal* metal = DeviceMTL())
    {
        if (surface == nullptr)
            surface = metal->AllocRenderSurface(color);
        else if (surface->textureID != 0)
            metal->DeleteTexture(surface->textureID);
        MetalSetSurfaceTextures(surface, nullptr, nullptr);
        surface->textureID = 0;
        surface->width = desc.width;
        surface->height = desc.height;
        surface->samples = 1;
        // The two devices mark such a surface with different flags: this one on Metal,
        // kSurfacePlaceholder on GLES.
        surface->flags = kSurfaceNoDeviceObject;
        surface->dim = kTexDim2D;
        surface->colorSurface = color ? 1 : 0;
        surface->backBuffer = desc.backBuffer != 0 ? 1 : 0;
        return surface;
    }
    GfxDeviceGLES* device = DeviceGLES();
    if (device == nullptr)
        return surface;
    if (surface == nullptr)
        surface = device->AllocRenderSurface(color);
    else if (surface->textureID != 0)
        device->DeleteTexture(surface->textureID);
    surface->textureID = 0;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->samples = 1;
    surface->flags = kSurfacePlaceholder;
    surface->dim = kTexDim2D;
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = desc.backBuffer != 0 ? 1 : 0;
    return surface;
}

void PalvoDestroyExternalSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    GfxDevice* device = GetRealGfxDevicePtr();
    if (device == nullptr)
        return;
    // The GL objects are the display record's: only the engine's names for them go.
    if (GfxDeviceGLES* gles = DeviceGLES())
        for (auto& entry : gles->GetRegistry().records)
            entry.second->framebuffers.ForgetExternalSurface(AsGLES(surface));
    if (surface->textureID != 0)
    {
        // The id is unregistered before it is freed, so it cannot be given out again while still
        // tied to the old native texture.
        device->UnregisterNativeTexture(surface->textureID);
        device->FreeTextureID(surface->textureID);
    }
    if (DeviceMTL() != nullptr)
        MetalSetSurfaceTextures(surface, nullptr, nullptr);
    // Last, because the steps above still read the surface.
    device->DeallocRenderSurface(surface);
}

void PalvoRegisterFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    // Does nothing under Metal, which has no framebuffer names to register.
    if (GfxDeviceGLES* device = DeviceGLES())
        device->GetFramebufferManager().RegisterFramebuffer(PairSetup(color, depth), framebuffer);
}

void PalvoStartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The Metal device starts the displays' frames itself at its first frame begin.
    if (DeviceMTL() != nullptr)
    {
        MetalBeginSurfaceFrame(color, depth);
        return;
    }
    GfxDeviceGLES* device = DeviceGLES();
    // GLES needs a colour surface: without one neither the back buffer changes nor the frame
    // starts.
    if (device == nullptr || color == nullptr)
        return;
    // The back buffer is named first, then requested as target, and rendering starts after both.
    SetBackBufferOnManager(*device, color, depth);
    device->GetFramebufferManager().RequestRenderTarget(PairSetup(color, depth));
    PalvoStartFrameRendering();
}

void PalvoEndFrame()
{
    // Nothing to hand back on GLES: the frame's commands need no commit.
    if (DeviceMTL() == nullptr)
        return;
    // Taking the buffer can yield none, in which case there is nothing to commit.
    if (plat::mtl::Ref<plat::mtl::CommandBuffer> buffer = MetalTakeFrameCommandBuffer())
        buffer->commit();
}

void PalvoSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (GfxDeviceMetal* metal = DeviceMTL())
    {
        if (color == nullptr)
            return;
        metal->SetBackBufferColorDepthSurface(color, depth);
        // The screen size follows the colour surface, so a new back buffer of 640 by 960 makes
        // that the engine's screen size. Both paths set it before the render target.
        PalvoSetScreenSize(color->width, color->height);
        metal->SetRenderTargets(PairSetupMTL(color, depth));
        return;
    }
    GfxDeviceGLES* device = DeviceGLES();
    if (device == nullptr || color == nullptr)
        return;
    SetBackBufferOnManager(*device, color, depth);
    PalvoSetScreenSize(color->width, color->height);
    RenderSurfaceSetup setup = PairSetup(color, depth);
    device->SetRenderTargets(setup);
}

void PalvoSetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Unlike PalvoSetBackBufferSurfaces, this changes neither the recorded back buffer nor the
    // screen size.
    if (DeviceMTL() != nullptr)
    {
        MetalApplyRenderTargets(PairSetupMTL(color, depth));
        return;
    }
    if (GfxDeviceGLES* device = DeviceGLES())
        device->GetFramebufferManager().RequestRenderTarget(PairSetup(color, depth));
}

namespace
{
// The final blit of the device in use: made on first use, let go with the display surfaces (its
// pipeline and buffers are that device's, its last target one of those surfaces).
std::unique_ptr<MetalFinalBlit> s_FinalBlit;
MetalFinalBlit& FinalBlitMTL()
{
    if (s_FinalBlit == nullptr)
        s_FinalBlit = std::make_unique<MetalFinalBlit>();
    return *s_FinalBlit;
}

void BlitToBackbufferMTL(GfxDeviceMetal& device, RenderSurfaceBase* source, RenderSurfaceBase* destinationColor, RenderSurfaceBase* destinationDepth)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    LowerResBlitTexture* texture = screen->GetLowerResBlitTexture();
    // Id 0 means the blit texture has not been created, so there is nothing to draw with.
    if (texture->GetTextureID() == 0)
        return;
    // The resolved frame when the source is multisampled; its rows run from the top.
    const auto* from = static_cast<const RenderSurfaceMetal*>(source);
    plat::mtl::Texture* native = from->secondTexture != nullptr ? from->secondTexture : from->texture;
    if (native != nullptr)
        AttachNativeTexture(*texture, kSelectedAPIMetal, native, source->width, source->height);
    else
    {
        // A source without any native texture still gives its size, and the old entry is removed
        // so that the id no longer leads to an earlier frame's texture.
        texture->SetSize(source->width, source->height, true);
        RemoveMetalTextureEntry(texture->GetTextureID());
    }
    RenderSurfaceSetup setup = PairSetupMTL(destinationColor, destinationDepth);
    setup.colorLoadAction[0] = 2;
    setup.depthLoadAction = 2;
    // The destination is bound before drawing, since the source may still be the current target.
    device.SetRenderTargets(setup);
    MetalFinalBlit& blit = FinalBlitMTL();
    // Prepared for every blit, because the destination surface can differ from the last one.
    blit.Prepare(GetMetalFrameState().device, destinationColor);
    blit.Draw(texture->GetTextureID());
}
}

void PalvoBlitToBackbuffer(RenderSurfaceBase* source, RenderSurfaceBase* destinationColor, RenderSurfaceBase* destinationDepth)
{
    if (source == nullptr || destinationColor == nullptr)
        return;
    if (GfxDeviceMetal* metal = DeviceMTL())
    {
        BlitToBackbufferMTL(*metal, source, destinationColor, destinationDepth);
        return;
    }
    GfxDeviceGLES* device = DeviceGLES();
    if (device == nullptr)
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    // The engine's texture for the reduced frame samples the source surface's GL texture.
    LowerResBlitTexture* texture = screen->GetLowerResBlitTexture();
    if (texture->GetTextureID() == 0)
        return;
    // The source may have no texture record, for example when it is backed by a renderbuffer; the
    // blit then gets name 0.
    const TextureRecordGLES* from = FindTextureRecordGLES(source->textureID);
    TextureRecordGLES* blit = GetOrCreateTextureRecordGLES(texture->GetTextureID());
    if (blit == nullptr)
        return;
    // Two records now share one GL texture name and no pixels are copied. The source's texture
    // therefore has to live until the blit is done.
    blit->name = from != nullptr ? from->name : 0;
    blit->dimension = kTexDim2D;
    AttachNativeTexture(*texture, kSelectedAPIOpenGLES3, blit, source->width, source->height);

    RenderSurfaceSetup setup = PairSetup(destinationColor, destinationDepth);
    setup.colorLoadAction[0] = 2;
    setup.depthLoadAction = 2;
    device->SetRenderTargets(setup);
    FramebufferManagerGLES& manager = device->GetFramebufferManager();
    // Applies the target that was just set, so that the clear and the blit below reach the
    // destination rather than the framebuffer bound before.
    manager.ApplyRenderTarget(*device);
    const float transparent[4] = {0, 0, 0, 0};
    ClearCurrentTargetGLES(*device, 1, transparent, 1.0f, 0);  // colour only
    TextureBlitterGLES& blitter = manager.GetTextureBlitter();
    blitter.Init(*device, 0, false);
    blitter.Blit(*device, texture->GetTextureID());
}

void PalvoDisableRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceGLES* device = DeviceGLES();
    // glFinish returns when the GL commands issued so far are complete, so none still uses the
    // buffers afterwards. Under Metal this step is skipped and the cameras are still detached.
    if (device != nullptr)
        device->GetApi().glFinish();
    // A missing surface names none: a camera whose target was released has no surface either.
    std::vector<Object*> cameras;
    Object::CollectObjectsOfClass(Camera::kClassID, cameras, true);
    for (Object* object : cameras)
    {
        Camera& camera = *static_cast<Camera*>(object);
        // One matching surface is enough: a camera that shares just the depth surface also loses
        // its target texture, so it no longer refers to the released pair.
        if ((color != nullptr && camera.GetTargetColorSurface(0) == color) || (depth != nullptr && camera.GetTargetDepthSurface() == depth))
            camera.SetTargetTexture(nullptr);
    }
}

void PalvoReleaseLowerResBlitTexture()
{
    // The record names the source's GL texture: forget it before the device deletes its records.
    GfxDevice* device = GetRealGfxDevicePtr();
    ScreenManager* screen = GetScreenManagerPtr();
    LowerResBlitTexture* texture = screen != nullptr ? screen->GetLowerResBlitTexturePtr() : nullptr;
    // Uses the pointer form of the getter and tests it, as there may be no blit texture to
    // release.
    if (device != nullptr && texture != nullptr && texture->GetTextureID() != 0)
        device->UnregisterNativeTexture(texture->GetTextureID());
    // Runs even when the device or the texture is absent, so the next Metal blit starts with a new
    // object.
    s_FinalBlit.reset();
}

int32_t PalvoLowerResBlitTextureID()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const LowerResBlitTexture* texture = screen != nullptr ? screen->GetLowerResBlitTexturePtr() : nullptr;
    // Returns 0 without a screen manager or a blit texture, the same value as for a texture that
    // has no id yet.
    return texture != nullptr ? static_cast<int32_t>(texture->GetTextureID()) : 0;
}
