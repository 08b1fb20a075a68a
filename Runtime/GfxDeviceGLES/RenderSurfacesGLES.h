#pragma once

#include "Runtime/GfxDeviceGLES/FramebufferManagerGLES.h"

class GfxDeviceGLES;

// The GL side of the device's render surfaces: storage, resolves and grabs.
void CreateColorSurfacePlatformGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, int formatRow);
void CreateDepthSurfacePlatformGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, int formatRow);
// A texture surface without renderbuffer gets a texture record with a GL name.
void EnsureSurfaceTextureNameGLES(ApiWrapperGLES& api, RenderSurfaceGLES* surface);
void AllocateSurfaceStorageGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, int sRGBDecodeMode);
bool IsPlaceholderSurfaceGLES(const RenderSurfaceBase* surface);
// The back buffer's format row for back-buffer colour surfaces, else the surface's own.
int GetSurfaceFormatRowGLES(const RenderSurfaceGLES* surface);
bool GetFormatChannelsGLES(const ApiWrapperGLES& api, int formatRow, int& colorCount, bool& alpha);
bool NeedsResolveForReadGLES(ApiWrapperGLES& api, const RenderSurfaceGLES* source, const RenderSurfaceGLES* destination);
void ResolveColorSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES* destination, RenderSurfaceGLES* source);
void ResolveDepthIntoTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES* depthSurface);
// Copies the rectangle of the current target's first colour surface into level 0 of the
// destination at (0, 0).
void GrabIntoRenderTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES* destination, int x, int y, int width, int height);
