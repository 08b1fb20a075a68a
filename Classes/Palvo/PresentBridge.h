#pragma once

// Between the display-surface records and the engine: native GL buffers wrapped as engine
// render surfaces, the back buffer at frame start and after a surface re-creation, the copy of a
// lower-resolution image to the shown buffer. Main thread.

#include <cstdint>

struct RenderSurfaceBase;
namespace plat::mtl
{
class Texture;
}

// Width, height, depth (1), sample count and back-buffer flag (1) of a wrapped buffer.
struct ExternalSurfaceDesc
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    int32_t backBuffer;
};

// Wraps a GL texture or renderbuffer (0: none) of a GL internal format; `surface` is reused when
// given. Null without a GLES device.
RenderSurfaceBase* PalvoCreateExternalSurfaceGLES(RenderSurfaceBase* surface, bool color, uint32_t texture, uint32_t renderbuffer,
                                                  uint32_t glFormat, const ExternalSurfaceDesc& desc);
// Wrap a Metal texture (none: no storage) as an engine surface, registered under the surface's
// texture id (a new one for a texture); the surface keeps a reference to it. The colour variant's
// second texture is its resolve target, the depth variant's its stencil. Null without a Metal device.
RenderSurfaceBase* PalvoCreateExternalSurfaceMTL(RenderSurfaceBase* surface, bool color, plat::mtl::Texture* texture,
                                                 const ExternalSurfaceDesc& desc);
RenderSurfaceBase* PalvoCreateExternalColorSurfaceMTL(RenderSurfaceBase* surface, plat::mtl::Texture* texture, plat::mtl::Texture* resolve,
                                                      const ExternalSurfaceDesc& desc);
RenderSurfaceBase* PalvoCreateExternalDepthSurfaceMTL(RenderSurfaceBase* surface, plat::mtl::Texture* depth, plat::mtl::Texture* stencil,
                                                      const ExternalSurfaceDesc& desc);
// A surface without storage; null when the selected API has no device that makes surfaces.
RenderSurfaceBase* PalvoCreateDummySurface(RenderSurfaceBase* surface, bool color, const ExternalSurfaceDesc& desc);
void PalvoDestroyExternalSurface(RenderSurfaceBase* surface);
// Files the framebuffer under the pair's setup in the device's framebuffer manager.
void PalvoRegisterFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
void PalvoStartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void PalvoEndFrame();
void PalvoSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void PalvoSetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Draws the source over the whole destination (cleared first).
void PalvoBlitToBackbuffer(RenderSurfaceBase* source, RenderSurfaceBase* destinationColor, RenderSurfaceBase* destinationDepth);
// Cameras rendering into either surface go back to the back buffer (the GPU finished first).
void PalvoDisableRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The texture id the lower-resolution blit samples through (0 before the first blit).
int32_t PalvoLowerResBlitTextureID();
// Forgets that texture (its GL name is the source's) and lets the Metal final blit go; before the
// device goes.
void PalvoReleaseLowerResBlitTexture();
