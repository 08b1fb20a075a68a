#pragma once

#include "Runtime/GfxDeviceGLES/FramebufferManagerGLES.h"

class GfxDeviceGLES;
class ImageReference;

// Size, depth, sample count and back-buffer flag of a surface wrapped over GL objects that
// already exist (the display's buffers).
struct ExternalSurfaceDescGLES
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    int32_t backBuffer;
};

// Fills a surface record for GL objects made elsewhere (allocated when `surface` is null). The
// sample count is cut to the device's maximum; a texture surface without renderbuffer gets a
// texture record (and a GL name when the record has none).
RenderSurfaceGLES* InitRenderSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, bool isDepth, int dimension, TextureID textureID,
                                         GLuint renderbuffer, int formatRow, uint32_t flags, const ExternalSurfaceDescGLES& desc);
RenderSurfaceGLES* InitRenderSurfaceFromGLFormatGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, bool isDepth, int dimension,
                                                     TextureID textureID, GLuint renderbuffer, GLenum internalFormat, uint32_t flags,
                                                     const ExternalSurfaceDescGLES& desc);
// Gives a GL texture a texture id (the surface's, else a new one) in the texture-id map.
TextureID AttachGLTextureToIdGLES(GfxDeviceGLES& device, const RenderSurfaceBase* surface, GLuint texture);
RenderSurfaceGLES* CreateSurfaceFromDescriptionGLES(GfxDeviceGLES& device, bool isDepth, const RenderSurfaceBase& description);

// A single-sample copy of a multisampled source, bound for reading; null when the source can be
// read as it is. Released with the draw framebuffer to bind again.
RenderSurfaceGLES* CreateResolveSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES* source, const RenderSurfaceGLES* destination);
void ReleaseResolveSurfaceGLES(GfxDeviceGLES& device, GLuint drawFramebuffer, RenderSurfaceGLES* temporary);

// Reads the rectangle of the requested target into the image at (destinationX, destinationY);
// false for image formats that cannot be read.
bool ReadbackImageGLES(GfxDeviceGLES& device, ImageReference& image, int x, int y, int width, int height, int destinationX, int destinationY);
