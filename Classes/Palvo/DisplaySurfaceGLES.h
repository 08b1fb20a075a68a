#pragma once

// The OpenGL ES display surface: the system buffer (a colour renderbuffer whose storage stands
// for the view's layer), an optional target texture of the rendering size, an optional
// multisample buffer and the shared depth buffer, with the engine surfaces over them and the
// per-frame resolve, blit, discard and present. Main thread.

#include <cstdint>

#include "Classes/Palvo/DisplaySurface.h"

struct PlatformGLContext;

struct PalvoDisplaySurfaceGLES : PalvoDisplaySurfaceBase
{
    PlatformGLContext* context = nullptr;
    uint32_t systemFramebuffer = 0;
    uint32_t systemColorRenderbuffer = 0;
    uint32_t targetFramebuffer = 0;
    uint32_t targetColorRT = 0;
    uint32_t msaaFramebuffer = 0;
    uint32_t msaaColorRenderbuffer = 0;
    RenderSurfaceBase* resolvedColorBuffer = nullptr;
    uint32_t depthRenderbuffer = 0;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;
};

// Makes the given context current for the scope's life when it is not; a record's scope does
// nothing for a Metal record or a record without context.
class ScopedCurrentContextGLES
{
public:
    explicit ScopedCurrentContextGLES(PlatformGLContext* context);
    explicit ScopedCurrentContextGLES(const PalvoDisplaySurfaceBase& surface);
    ~ScopedCurrentContextGLES();
    ScopedCurrentContextGLES(const ScopedCurrentContextGLES&) = delete;
    ScopedCurrentContextGLES& operator=(const ScopedCurrentContextGLES&) = delete;

private:
    PlatformGLContext* m_Previous = nullptr;
    bool m_Switched = false;
};

// Every display shares the engine's one context: framebuffers are not shared between contexts,
// and the engine renders into the display's framebuffers.
PlatformGLContext* CreateSharedEAGLContext(PlatformGLContext* context, int api);
void PalvoMakeEAGLContextCurrent(PlatformGLContext* context);
PlatformGLContext* PalvoGetCurrentEAGLContext();

// Registers the GLES record and its operations for both GLES APIs (before any record is made).
void RegisterDisplaySurfaceGLES();
// The rendering-context creators of APIs 2 and 3: a headless context of OpenGL ES 2.0 or 3.2,
// none when the driver cannot make it (ES 3 under an ES 2.0 version override).
void RegisterGLESRenderingContextCreators();
// Once graphics are up: the discard, multisample and packed depth-stencil flags.
void InitRenderingGLES();
bool PalvoGLESHasExtension(const char* name);
extern bool g_DiscardSupportedGLES;
extern bool g_PackedDepthStencilSupportedGLES;

void CreateSystemSurfaceGLES(PalvoDisplaySurfaceGLES& surface);
void DestroySystemSurfaceGLES(PalvoDisplaySurfaceGLES& surface);
void CreateTargetSurfaceGLES(PalvoDisplaySurfaceGLES& surface);
void DestroyTargetSurfaceGLES(PalvoDisplaySurfaceGLES& surface);
void CreateDepthSurfaceGLES(PalvoDisplaySurfaceGLES& surface);
void DestroyDepthSurfaceGLES(PalvoDisplaySurfaceGLES& surface);
void CreateEngineSurfacesGLES(PalvoDisplaySurfaceGLES& surface);
void DestroyEngineSurfacesGLES(PalvoDisplaySurfaceGLES& surface);
void PreparePresentGLES(PalvoDisplaySurfaceGLES& surface);
void PresentSurfaceGLES(PalvoDisplaySurfaceGLES& surface);

// Prints "OpenGLES error 0x%04X in %s:%i" when GL has an error pending; true when it had one.
bool CheckGLESError(const char* file, int line);

// How the system buffer reaches a person. Headless (no layer presenter): the frame is read back
// and kept as the presented frame. A windowed backend installs its presenter, which gets the
// system framebuffer and its size with the display's context current.
using LayerPresenterGLES = void (*)(PlatformView* layer, uint32_t systemFramebuffer, int width, int height);
void SetLayerPresenterGLES(LayerPresenterGLES presenter);
