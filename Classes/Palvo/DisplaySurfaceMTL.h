#pragma once

// The Metal display surface: the view's layer, whose drawable is acquired anew every frame, an
// optional target texture of the rendering size, an optional multisample texture, and the depth
// and stencil textures. Main thread; drawables and textures are touched only within a frame tick.

#include <cstdint>

#include "Classes/Palvo/DisplaySurface.h"
#include "Platform/Metal/PlatformMetal.h"

struct PalvoDisplaySurfaceMTL : PalvoDisplaySurfaceBase
{
    plat::mtl::Ref<plat::mtl::MetalLayer> metalLayer;  // the view's layer
    plat::mtl::Ref<plat::mtl::Device> device;
    plat::mtl::Ref<plat::mtl::CommandQueue> commandQueue;
    plat::mtl::Ref<plat::mtl::Drawable> drawable;
    plat::mtl::Ref<plat::mtl::Texture> systemColorTexture;
    plat::mtl::Ref<plat::mtl::Texture> targetColorRT;
    plat::mtl::Ref<plat::mtl::Texture> targetAAColorRT;
    plat::mtl::Ref<plat::mtl::Texture> depthTexture;
    plat::mtl::Ref<plat::mtl::Texture> stencilTexture;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;  // not set here
};

// Registers the Metal record and its operations for API 4 (before any record is made).
void RegisterDisplaySurfaceMTL();
// The rendering-context creator of API 4: the system default device, found by name among the
// program's symbols after loading the Metal framework bundle (unloaded again without a device).
void RegisterMetalRenderingContextCreator();
// Once graphics are up: Metal always multisamples.
void InitRenderingMTL();

void CreateSystemSurfaceMTL(PalvoDisplaySurfaceMTL& surface);
void DestroySystemSurfaceMTL(PalvoDisplaySurfaceMTL& surface);
void CreateTargetSurfaceMTL(PalvoDisplaySurfaceMTL& surface);
void DestroyTargetSurfaceMTL(PalvoDisplaySurfaceMTL& surface);
void CreateDepthSurfaceMTL(PalvoDisplaySurfaceMTL& surface);
void DestroyDepthSurfaceMTL(PalvoDisplaySurfaceMTL& surface);
// False when the layer has no drawable for this frame (the display renders nothing).
void CreateEngineSurfacesMTL(PalvoDisplaySurfaceMTL& surface);
void DestroyEngineSurfacesMTL(PalvoDisplaySurfaceMTL& surface);
bool StartFrameMTL(PalvoDisplaySurfaceMTL& surface);
void EndFrameMTL(PalvoDisplaySurfaceMTL& surface);
void PreparePresentMTL(PalvoDisplaySurfaceMTL& surface);
void PresentSurfaceMTL(PalvoDisplaySurfaceMTL& surface);

// The application layer's side of the Metal device (set once the API is chosen).
void InstallMetalApplicationHooks();
// Shows a presented drawable texture in the main display's window, when it has one: its rows
// top first, as the window takes them bottom row first.
void ShowPresentedFrameMTL();
