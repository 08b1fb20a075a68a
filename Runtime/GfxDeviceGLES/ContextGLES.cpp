/*
 * Gives a GLES device its GL context, an offscreen framebuffer in place of a window's, and a way
 * to read that framebuffer back as the presented image. A context that is already current is
 * adopted, otherwise one is made for the level; the flag returned at creation is what
 * ReleaseMasterContextGLES takes to decide whether to destroy it. Creating the back buffer needs a
 * current context and filled enum tables, because its formats and targets are looked up there.
 * Presenting copies the pixels into static storage that the getters expose. The context, back
 * buffer and last frame are file statics without a lock, so a process has one of each.
 */
#include "Runtime/GfxDeviceGLES/ContextGLES.h"

#include <string>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
PlatformGLContext* s_Master = nullptr;
// A framebuffer name of 0 means that no back buffer exists; presenting and destroying both test
// for it.
struct HeadlessBackBuffer
{
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depth = 0;
    int width = 0;
    int height = 0;
} s_BackBuffer;
std::vector<uint8_t> s_Presented;
int s_PresentedWidth = 0;
int s_PresentedHeight = 0;
int s_PresentCount = 0;
}

// False covers two outcomes: a current context was adopted, or creation failed, which logs the
// error and leaves s_Master null.
bool CreateMasterContextGLES(int level)
{
    s_Master = PlatformGetCurrentGLContext();
    if (s_Master != nullptr)
        return false;
    // ES 3.2 is the default request. Level 1 asks for ES 2.0 and levels from 6 up for desktop core
    // 4.5, so level 3 keeps the default.
    PlatformGLContextRequest request{kPlatformGLES, 3, 2};
    if (level == 1)
        request = PlatformGLContextRequest{kPlatformGLES, 2, 0};
    else if (level >= 6)
        request = PlatformGLContextRequest{kPlatformGLCore, 4, 5};
    std::string error;
    s_Master = PlatformCreateHeadlessGLContext(request, error);
    if (s_Master == nullptr)
    {
        ConsolePrintf("OPENGL LOG: no GL context: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool MakeMasterContextCurrentGLES()
{
    if (s_Master == nullptr || PlatformGetCurrentGLContext() == s_Master)
        return true;
    // Fails while another thread still has the context: every GL call after would go nowhere.
    if (PlatformMakeGLContextCurrent(s_Master))
        return true;
    ConsolePrintf("OPENGL LOG: the main context cannot be made current on this thread (another thread holds it)\n");
    return false;
}

void ClearCurrentContextGLES() { PlatformMakeGLContextCurrent(nullptr); }

bool ContextNeedsRecreationGLES(bool& needsRecreation)
{
    needsRecreation = false;
    return true;
}

const void* GetCurrentContextGLES() { return PlatformGetCurrentGLContext(); }
const void* GetMasterContextGLES() { return s_Master; }

void ReleaseMasterContextGLES(bool owned)
{
    // An adopted context belongs to whoever made it, so it is only forgotten here, not destroyed.
    if (owned && s_Master != nullptr)
        PlatformDestroyGLContext(s_Master);
    s_Master = nullptr;
}

void CreateHeadlessBackBufferGLES(GfxDeviceGLES& device)
{
    ApiWrapperGLES& api = device.GetApi();
    const ScreenManager* screen = GetScreenManagerPtr();
    // Each axis falls back on its own: a screen reporting 0 x 720 gives a 640 x 720 back buffer.
    s_BackBuffer.width = screen != nullptr && screen->GetWidth() > 0 ? screen->GetWidth() : 640;
    s_BackBuffer.height = screen != nullptr && screen->GetHeight() > 0 ? screen->GetHeight() : 480;
    const int colorRow = GetRenderTextureFormatRowGLES(0, false);
    const int depthRow = GetDepthFormatRowGLES(2);
    s_BackBuffer.color = CreateRenderbufferGLES(api, 1, colorRow, s_BackBuffer.width, s_BackBuffer.height);
    s_BackBuffer.depth = CreateRenderbufferGLES(api, 1, depthRow, s_BackBuffer.width, s_BackBuffer.height);
    s_BackBuffer.framebuffer = CreateFramebufferGLES(api);
    // The caller's framebuffer binding is saved here and put back once the attachments are made,
    // so setup leaves it as it was.
    const GLuint previous = GetBoundFramebufferGLES(api, 0);
    BindFramebufferGLES(api, 0, s_BackBuffer.framebuffer);
    const GLenum target = FramebufferTargetGLES(*api.enums, 0);
    api.glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s_BackBuffer.color);
    api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s_BackBuffer.depth);
    // A combined depth-stencil format serves both attachment points from one renderbuffer; a
    // depth-only format must not be attached as stencil, or the framebuffer would be incomplete.
    if (IsDepthStencilFormatGLES(FormatRowGLES(*api.enums, depthRow)))
        api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s_BackBuffer.depth);
    BindFramebufferGLES(api, 0, previous);

    FramebufferManagerGLES& manager = device.GetFramebufferManager();
    RenderSurfaceGLES& color = manager.GetDefaultColor();
    RenderSurfaceGLES& depth = manager.GetDefaultDepth();
    // Both default surfaces are renderbuffers, not textures, hence texture name 0. They describe
    // the storage made above, so size and sample count must match it.
    for (RenderSurfaceGLES* surface : {&color, &depth})
    {
        surface->textureID = 0;
        surface->width = s_BackBuffer.width;
        surface->height = s_BackBuffer.height;
        surface->depth = 1;
        surface->samples = 1;
        surface->flags = 0;
        surface->dim = kTexDim2D;
        surface->secondRenderbuffer = 0;
    }
    color.renderbuffer = s_BackBuffer.color;
    color.formatRow = colorRow;
    depth.renderbuffer = s_BackBuffer.depth;
    depth.formatRow = depthRow;
    manager.SetupDefaultFramebuffer(s_BackBuffer.framebuffer);
}

void DestroyHeadlessBackBufferGLES()
{
    // Without an active wrapper no GL call is made, but the record is still reset, so later
    // presents only count.
    ApiWrapperGLES* api = GetActiveApiWrapperGLES();
    if (api != nullptr && s_BackBuffer.framebuffer != 0)
    {
        DeleteFramebufferGLES(*api, s_BackBuffer.framebuffer, 0);
        DeleteRenderbufferGLES(*api, s_BackBuffer.color);
        DeleteRenderbufferGLES(*api, s_BackBuffer.depth);
    }
    s_BackBuffer = HeadlessBackBuffer{};
}

void PresentContextGLES(GfxDeviceGLES& device)
{
    // With no back buffer the present is counted and the previously stored pixels and size stay as
    // they are.
    if (s_BackBuffer.framebuffer == 0)
    {
        ++s_PresentCount;
        return;
    }
    StorePresentedFrameGLES(device.GetApi(), s_BackBuffer.framebuffer, s_BackBuffer.width, s_BackBuffer.height);
}

void StorePresentedFrameGLES(ApiWrapperGLES& api, GLuint framebuffer, int width, int height)
{
    ++s_PresentCount;
    // Index 1 is the read target, the one glReadPixels takes its pixels from. The earlier binding
    // is restored at the end.
    const GLuint previousRead = GetBoundFramebufferGLES(api, 1);
    BindFramebufferGLES(api, 1, framebuffer);
    // Four bytes per pixel: 640 x 480 needs 1,228,800 bytes. Widening before multiplying keeps
    // large sizes from overflowing int.
    s_Presented.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    api.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, s_Presented.data());
    s_PresentedWidth = width;
    s_PresentedHeight = height;
    BindFramebufferGLES(api, 1, previousRead);
}

// The reference is to the static buffer itself, so the next stored frame overwrites what the
// caller sees; copy it to keep it. Before the first stored frame it is empty and the size is 0 x
// 0.
const std::vector<uint8_t>& GetPresentedFrameGLES(int& width, int& height)
{
    width = s_PresentedWidth;
    height = s_PresentedHeight;
    return s_Presented;
}

int GetPresentedFrameCountGLES() { return s_PresentCount; }
