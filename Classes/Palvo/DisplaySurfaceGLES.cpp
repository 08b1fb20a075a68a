/*
 * Builds the OpenGL ES side of a display record and carries its finished frame to the screen. The
 * build order is system, target, depth and then engine surfaces, since the later steps read
 * formats and framebuffer names the earlier ones leave in the record. Per frame,
 * PreparePresentGLES resolves, captures, scales and discards, then PresentSurfaceGLES shows the
 * system buffer. The functions share the active API wrapper, the feature flags and the record's
 * context, which ScopedCurrentContextGLES makes current for the length of a call. Without a
 * wrapper the create functions build nothing.
 */
#include "Classes/Palvo/DisplaySurfaceGLES.h"

#include <cstdio>
#include <string>

#include "Classes/PalvoAppController.h"
#include "Classes/PalvoAssert.h"
#include "Classes/Palvo/CVTextureCache.h"
#include "Classes/Palvo/DisplayManager.h"
#include "Classes/Palvo/PresentBridge.h"
#include "Classes/RenderPluginDelegate.h"
#include "Platform/Application/PlatformRendering.h"
#include "Platform/Application/PlatformViews.h"
#include "Platform/GLContext/PlatformGLContext.h"
#include "Platform/Media/PlatformMedia.h"
#include "Runtime/GfxDeviceGLES/ContextGLES.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Player/Screenshot.h"

// False until InitRenderingGLES runs. PreparePresentGLES reads it for the discards at the end of a
// frame, Discard only for ES 2.
bool g_DiscardSupportedGLES = false;
// Decides the depth format in CreateDepthSurfaceGLES, and whether the same renderbuffer is
// attached as stencil too.
bool g_PackedDepthStencilSupportedGLES = false;

namespace
{
// One presenter for all displays; while it is null, PresentSurfaceGLES reads the frame back
// itself.
LayerPresenterGLES s_LayerPresenter;

// The do/while makes the call and its check one statement, so the macro can follow an unbraced if
// or else. File and line are those of the call site.
#define GLES_CHK(call) \
    do { call; CheckGLESError(__FILE__, __LINE__); } while (0)

// Asked for anew by each function rather than cached, because it is null while no device is up.
ApiWrapperGLES* Api()
{
    return GetActiveApiWrapperGLES();
}

// An unchecked downcast: it holds only for records made by AllocateRecord, which is why allocator
// and operations are registered together.
PalvoDisplaySurfaceGLES& AsGLESRecord(PalvoDisplaySurfaceBase& surface)
{
    return static_cast<PalvoDisplaySurfaceGLES&>(surface);
}

bool IsGLESRecord(const PalvoDisplaySurfaceBase& surface)
{
    return surface.api == apiOpenGLES2 || surface.api == apiOpenGLES3;
}

// The context of a record is the engine's; a record made before the device takes it on first use.
void TakeContext(PalvoDisplaySurfaceGLES& s)
{
    if (s.context == nullptr)
        s.context = PlatformGetCurrentGLContext();
    s.apiData = s.context;
}

// Allocates storage for whichever renderbuffer is bound, so the caller binds first. The size is
// the target's, not the system's.
void StorageMultisample(ApiWrapperGLES& api, const PalvoDisplaySurfaceGLES& s, GLenum format)
{
    // ES 2 has only the APPLE extension's entry, which this platform's drivers lack: the
    // multisample flag is then false and nothing reaches here.
    if (api.glRenderbufferStorageMultisample != nullptr)
        GLES_CHK(api.glRenderbufferStorageMultisample(GL_RENDERBUFFER, s.msaaSamples, format, static_cast<GLsizei>(s.targetWidth),
                                                      static_cast<GLsizei>(s.targetHeight)));
}

// A discard only tells the driver that contents are no longer needed, so returning early costs
// speed and leaves the picture unchanged. The framebuffer meant must already be bound to the given
// target.
void Discard(ApiWrapperGLES& api, const PalvoDisplaySurfaceGLES& s, GLenum target, int count, const GLenum* attachments)
{
    if (api.glInvalidateFramebuffer == nullptr || (s.api == apiOpenGLES2 && !g_DiscardSupportedGLES))
        return;
    GLES_CHK(api.glInvalidateFramebuffer(target, count, attachments));
}

// The layer's storage: a renderbuffer of the view's size in pixels.
void AttachRenderbufferToLayer(ApiWrapperGLES& api, const PalvoDisplaySurfaceGLES& s)
{
    // Acts on the bound renderbuffer; CreateSystemSurfaceGLES binds it just before.
    GLES_CHK(api.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(s.systemWidth), static_cast<GLsizei>(s.systemHeight)));
}

void InitRecord(PalvoDisplaySurfaceBase& surface)
{
    TakeContext(AsGLESRecord(surface));
}

// These adapters give the typed functions the signature the operations table needs.
void CreateSystemOp(PalvoDisplaySurfaceBase& s) { CreateSystemSurfaceGLES(AsGLESRecord(s)); }
void CreateTargetOp(PalvoDisplaySurfaceBase& s) { CreateTargetSurfaceGLES(AsGLESRecord(s)); }
void CreateDepthOp(PalvoDisplaySurfaceBase& s) { CreateDepthSurfaceGLES(AsGLESRecord(s)); }
void CreateEngineOp(PalvoDisplaySurfaceBase& s) { CreateEngineSurfacesGLES(AsGLESRecord(s)); }
void PreparePresentOp(PalvoDisplaySurfaceBase& s) { PreparePresentGLES(AsGLESRecord(s)); }
void PresentOp(PalvoDisplaySurfaceBase& s) { PresentSurfaceGLES(AsGLESRecord(s)); }
void DestroyOp(PalvoDisplaySurfaceBase& surface)
{
    PalvoDisplaySurfaceGLES& s = AsGLESRecord(surface);
    // GL names can be deleted only through the wrapper; the engine's surfaces below are dropped
    // with or without it.
    if (Api() != nullptr)
    {
        // The order matters for depth: while a target or multisample framebuffer exists, the
        // system step leaves the depth buffer alone and the depth step deletes it. Whichever step
        // deletes it zeroes the name, so it is not deleted twice.
        DestroySystemSurfaceGLES(s);
        DestroyTargetSurfaceGLES(s);
        DestroyDepthSurfaceGLES(s);
    }
    DestroyEngineSurfacesGLES(s);
    s.hasSystemPart = false;
}

// The two null entries are startFrame and endFrame: GLES has no work of its own at those points.
const DisplaySurfaceOps kGLESOps = {&InitRecord,     &CreateSystemOp, &CreateTargetOp, &CreateDepthOp, &CreateEngineOp,
                                    nullptr,         nullptr,         &PreparePresentOp, &PresentOp,   &DestroyOp};

PalvoDisplaySurfaceBase* AllocateRecord()
{
    return new PalvoDisplaySurfaceGLES();
}

// A borrowed pointer, null when there is no controller yet or it has no delegate.
RenderPluginDelegateProtocol* RenderDelegate()
{
    PalvoAppController* controller = PalvoAppController::Shared();
    return controller != nullptr ? controller->renderDelegate.get() : nullptr;
}
}

bool CheckGLESError(const char* file, int line)
{
    ApiWrapperGLES* api = Api();
    if (api == nullptr || api->glGetError == nullptr)
        return false;
    // glGetError returns one recorded error and clears it, so an error reported here is not seen
    // again by a later check.
    const GLenum error = api->glGetError();
    if (error == GL_NO_ERROR)
        return false;
    std::printf("OpenGLES error 0x%04X in %s:%i\n", static_cast<unsigned>(error), file, line);
    std::fflush(stdout);
    return true;
}

ScopedCurrentContextGLES::ScopedCurrentContextGLES(PlatformGLContext* context)
{
    // The previous context is noted even when no switch follows. A null context, or one already
    // current, leaves m_Switched unset, so nested scopes on the same record switch just once, in
    // the outermost.
    m_Previous = PlatformGetCurrentGLContext();
    if (context != nullptr && context != m_Previous)
    {
        PlatformMakeGLContextCurrent(context);
        m_Switched = true;
    }
}

// The api field is tested before the cast, so a record of another API may be passed: it yields a
// null context and no switch.
ScopedCurrentContextGLES::ScopedCurrentContextGLES(const PalvoDisplaySurfaceBase& surface)
    : ScopedCurrentContextGLES(IsGLESRecord(surface) ? static_cast<const PalvoDisplaySurfaceGLES&>(surface).context : nullptr)
{
}

ScopedCurrentContextGLES::~ScopedCurrentContextGLES()
{
    // The previous context may have been null; then none is current afterwards, as before.
    if (m_Switched)
        PlatformMakeGLContextCurrent(m_Previous);
}

// No new context is made: the caller gets back the one it passed, or the current one for null. It
// must therefore not be destroyed as if it were a separate object.
PlatformGLContext* CreateSharedEAGLContext(PlatformGLContext* context, int)
{
    return context != nullptr ? context : PlatformGetCurrentGLContext();
}

void PalvoMakeEAGLContextCurrent(PlatformGLContext* context)
{
    PlatformMakeGLContextCurrent(context);
}

PlatformGLContext* PalvoGetCurrentEAGLContext()
{
    return PlatformGetCurrentGLContext();
}

namespace
{
void* CreateGLESRenderingContext(int api)
{
    // ES 2 asks for version 2.0; the other registered API, ES 3, asks for 3.2.
    const PlatformGLContextRequest request = api == apiOpenGLES2 ? PlatformGLContextRequest{kPlatformGLES, 2, 0}
                                                                 : PlatformGLContextRequest{kPlatformGLES, 3, 2};
    std::string error;
    PlatformGLContext* context = PlatformCreateHeadlessGLContext(request, error);
    if (context == nullptr)
        std::fprintf(stderr, "OpenGL ES %d: no context (%s)\n", api == apiOpenGLES2 ? 2 : 3, error.c_str());
    // Null after a failure, which has then been reported on stderr.
    return context;
}

void DestroyGLESRenderingContext(void* context)
{
    PlatformDestroyGLContext(static_cast<PlatformGLContext*>(context));
}

const PlatformRenderingContextCreator kGLESContextCreator = {&CreateGLESRenderingContext, &DestroyGLESRenderingContext};
}

void RegisterGLESRenderingContextCreators()
{
    PlatformRegisterRenderingContextCreator(apiOpenGLES2, &kGLESContextCreator);
    PlatformRegisterRenderingContextCreator(apiOpenGLES3, &kGLESContextCreator);
}

// Has to run before the first GLES record is created. Otherwise CreateDisplaySurfaceRecord hands
// out a base record, which the operations here could not cast.
void RegisterDisplaySurfaceGLES()
{
    for (int api : {int(apiOpenGLES2), int(apiOpenGLES3)})
    {
        RegisterDisplaySurfaceOps(api, &kGLESOps);
        RegisterDisplaySurfaceAllocator(api, &AllocateRecord);
    }
}

// Also false when no device is up, so an answer taken too early reads as "not supported".
bool PalvoGLESHasExtension(const char* name)
{
    ApiWrapperGLES* api = Api();
    return api != nullptr && HasExtensionGLES(*api, name);
}

// Sets the flags the surface functions branch on, so it belongs before the first build. For ES 2
// it also needs the device, since the extensions are asked of the active wrapper.
void InitRenderingGLES()
{
    const int api = PalvoSelectedRenderingAPI();
    PalvoAssert(api == apiOpenGLES2 || api == apiOpenGLES3, "api == apiOpenGLES2 || api == apiOpenGLES3");
    if (api == apiOpenGLES3)
    {
        // Discarding, multisample renderbuffers and packed depth-stencil are all core in ES 3, so
        // no extension is looked up.
        g_DiscardSupportedGLES = g_MultisampleSupported = g_PackedDepthStencilSupportedGLES = true;
        return;
    }
    g_DiscardSupportedGLES = PalvoGLESHasExtension("GL_EXT_discard_framebuffer");
    g_MultisampleSupported = PalvoGLESHasExtension("GL_APPLE_framebuffer_multisample");
    g_PackedDepthStencilSupportedGLES = PalvoGLESHasExtension("GL_OES_packed_depth_stencil");
}

void CreateSystemSurfaceGLES(PalvoDisplaySurfaceGLES& s)
{
    ApiWrapperGLES* api = Api();
    if (api == nullptr)
        return;  // no device yet: built once graphics are up
    // Taken before the scope, which reads s.context: on a later rebuild the scope can then switch
    // back to this context if another is current.
    TakeContext(s);
    ScopedCurrentContextGLES scope(s);
    // Makes a rebuild start clean. This may also delete the depth buffer, so the depth step has to
    // follow again.
    DestroySystemSurfaceGLES(s);
    // Set here but also used for the multisample storage and the engine's surfaces, one more
    // reason this step comes first.
    s.colorFormat = GL_RGBA8;
    GLES_CHK(api->glGenRenderbuffers(1, &s.systemColorRenderbuffer));
    GLES_CHK(api->glBindRenderbuffer(GL_RENDERBUFFER, s.systemColorRenderbuffer));
    AttachRenderbufferToLayer(*api, s);
    GLES_CHK(api->glGenFramebuffers(1, &s.systemFramebuffer));
    BindFramebufferGLES(*api, 0, s.systemFramebuffer);
    GLES_CHK(api->glFramebufferRenderbuffer(api->enums->framebufferTargets[0], GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.systemColorRenderbuffer));
    // Set last; PreparePresentGLES skips the record until then.
    s.hasSystemPart = true;
}

// Can be called repeatedly: names are zeroed after deletion and zero names are skipped.
void DestroySystemSurfaceGLES(PalvoDisplaySurfaceGLES& s)
{
    ApiWrapperGLES* api = Api();
    if (api == nullptr)
        return;
    ScopedCurrentContextGLES scope(s);
    // Nothing about to be deleted should remain bound.
    GLES_CHK(api->glBindRenderbuffer(GL_RENDERBUFFER, 0));
    BindFramebufferGLES(*api, 0, 0);
    if (s.systemColorRenderbuffer != 0)
    {
        GLES_CHK(api->glDeleteRenderbuffers(1, &s.systemColorRenderbuffer));
        s.systemColorRenderbuffer = 0;
    }
    // Without target or multisample buffer the depth buffer hangs on the system framebuffer.
    if (s.targetFramebuffer == 0 && s.msaaFramebuffer == 0 && s.depthRenderbuffer != 0)
    {
        GLES_CHK(api->glDeleteRenderbuffers(1, &s.depthRenderbuffer));
        s.depthRenderbuffer = 0;
    }
    if (s.systemFramebuffer != 0)
        DeleteFramebufferGLES(*api, s.systemFramebuffer, 0);
    s.systemFramebuffer = 0;
    s.hasSystemPart = false;
}

void CreateTargetSurfaceGLES(PalvoDisplaySurfaceGLES& s)
{
    ApiWrapperGLES* api = Api();
    if (api == nullptr)
        return;
    ScopedCurrentContextGLES scope(s);
    DestroyTargetSurfaceGLES(s);
    // An offscreen texture is needed only when the frame must be scaled or be readable through a
    // pixel buffer. With a 1920x1080 system buffer, a 1280x720 target gets one; a 1920x1080 target
    // without the cache does not, and the engine draws into the system or multisample buffer.
    if (s.targetWidth != s.systemWidth || s.targetHeight != s.systemHeight || s.useCVTextureCache != 0)
    {
        // A texture-cache target renders into a pixel buffer's texture (read back into the buffer
        // when it is locked); without a cache it is a plain texture.
        if (s.useCVTextureCache != 0)
        {
            s.cvTextureCache = CreateCVTextureCache();
            if (s.cvTextureCache != nullptr)
                s.cvTextureCacheTexture = CreateCVBackedTexture(s.cvTextureCache, s.targetWidth, s.targetHeight, &s.cvPixelBuffer);
            if (s.cvTextureCacheTexture != nullptr)
                s.targetColorRT = GetGLTextureFromCVTextureCache(s.cvTextureCacheTexture);
            else
                ReleaseCVTarget(s);
        }
        // Still 0 when no cache was asked for or the cache gave no texture, so a failed cache
        // falls back to a plain texture. A cache texture already has its storage, hence no
        // glTexImage2D for it below.
        const bool plain = s.targetColorRT == 0;
        if (plain)
            GLES_CHK(api->glGenTextures(1, &s.targetColorRT));
        // Remembered so that the texture binding of the active unit can be put back once the
        // target is set up.
        GLint previous = 0;
        GLES_CHK(api->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous));
        GLES_CHK(api->glBindTexture(GL_TEXTURE_2D, s.targetColorRT));
        GLES_CHK(api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(api->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        if (plain)
            GLES_CHK(api->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(s.targetWidth), static_cast<GLsizei>(s.targetHeight), 0, GL_RGBA,
                                       GL_UNSIGNED_BYTE, nullptr));
        GLES_CHK(api->glGenFramebuffers(1, &s.targetFramebuffer));
        BindFramebufferGLES(*api, 0, s.targetFramebuffer);
        GLES_CHK(api->glFramebufferTexture2D(api->enums->framebufferTargets[0], GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.targetColorRT, 0));
        GLES_CHK(api->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous)));
        // The device's shadow of unit bindings did not see these binds.
        GfxDeviceGLES* device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevicePtr());
        // Null when the real device is not a GLES one; then there is no shadow state to drop.
        if (device != nullptr)
            device->InvalidateState();
    }
    // Independent of the target texture: with both, the multisample buffer is resolved into the
    // texture, without it straight into the system buffer. A count of 1 or less builds nothing
    // here.
    if (g_MultisampleSupported && s.msaaSamples > 1)
    {
        GLES_CHK(api->glGenRenderbuffers(1, &s.msaaColorRenderbuffer));
        GLES_CHK(api->glBindRenderbuffer(GL_RENDERBUFFER, s.msaaColorRenderbuffer));
        GLES_CHK(api->glGenFramebuffers(1, &s.msaaFramebuffer));
        BindFramebufferGLES(*api, 0, s.msaaFramebuffer);
        StorageMultisample(*api, s, s.colorFormat);
        GLES_CHK(api->glFramebufferRenderbuffer(api->enums->framebufferTargets[0], GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.msaaColorRenderbuffer));
    }
}

void DestroyTargetSurfaceGLES(PalvoDisplaySurfaceGLES& s)
{
    ApiWrapperGLES* api = Api();
    if (api == nullptr)
        return;
    ScopedCurrentContextGLES scope(s);
    // Ownership is told by cvTextureCache, so this test must come before ReleaseCVTarget below.
    if (s.targetColorRT != 0)
    {
        // A cache texture's name goes with the cache texture.
        if (s.cvTextureCache == nullptr)
            GLES_CHK(api->glDeleteTextures(1, &s.targetColorRT));
        s.targetColorRT = 0;
        // GL may hand the name out again: the device must not think it still bound.
        if (GfxDeviceGLES* device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevicePtr()))
            device->InvalidateState();
    }
    // Both the draw (0) and read (1) bindings are cleared before the framebuffers are deleted.
    BindFramebufferGLES(*api, 0, 0);
    BindFramebufferGLES(*api, 1, 0);
    ReleaseCVTarget(s);
    if (s.targetFramebuffer != 0)
        DeleteFramebufferGLES(*api, s.targetFramebuffer, 0);
    s.targetFramebuffer = 0;
    if (s.msaaColorRenderbuffer != 0)
        GLES_CHK(api->glDeleteRenderbuffers(1, &s.msaaColorRenderbuffer));
    s.msaaColorRenderbuffer = 0;
    if (s.msaaFramebuffer != 0)
        DeleteFramebufferGLES(*api, s.msaaFramebuffer, 0);
    s.msaaFramebuffer = 0;
}

void CreateDepthSurfaceGLES(PalvoDisplaySurfaceGLES& s)
{
    ApiWrapperGLES* api = Api();
    if (api == nullptr)
        return;
    ScopedCurrentContextGLES scope(s);
    // Comes before the disable check, so that switching depth off on a rebuild also removes the
    // old buffer. The name is then 0 and CreateEngineSurfacesGLES makes a dummy depth surface.
    DestroyDepthSurfaceGLES(s);
    if (s.disableDepthAndStencil != 0)
        return;
    s.depthFormat = g_PackedDepthStencilSupportedGLES ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    GLES_CHK(api->glGenRenderbuffers(1, &s.depthRenderbuffer));
    GLES_CHK(api->glBindRenderbuffer(GL_RENDERBUFFER, s.depthRenderbuffer));
    // Depth must have as many samples as the colour buffer it is paired with, or the framebuffer
    // is incomplete. The condition mirrors the one that creates the multisample colour buffer.
    if (!g_MultisampleSupported || s.msaaSamples <= 1)
        GLES_CHK(api->glRenderbufferStorage(GL_RENDERBUFFER, s.depthFormat, static_cast<GLsizei>(s.targetWidth), static_cast<GLsizei>(s.targetHeight)));
    else
        StorageMultisample(*api, s, s.depthFormat);
    // The framebuffer the engine draws into, picked in the same order as in
    // CreateEngineSurfacesGLES: multisample, target, system. The system one is reached only when
    // target and system sizes are equal, so the depth buffer's size fits it.
    const GLuint framebuffer = s.msaaFramebuffer != 0 ? s.msaaFramebuffer : s.targetFramebuffer != 0 ? s.targetFramebuffer : s.systemFramebuffer;
    BindFramebufferGLES(*api, 0, framebuffer);
    const GLenum target = api->enums->framebufferTargets[0];
    GLES_CHK(api->glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depthRenderbuffer));
    // Only the packed format has stencil bits to attach.
    if (g_PackedDepthStencilSupportedGLES)
        GLES_CHK(api->glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depthRenderbuffer));
}

void DestroyDepthSurfaceGLES(PalvoDisplaySurfaceGLES& s)
{
    ApiWrapperGLES* api = Api();
    if (api == nullptr || s.depthRenderbuffer == 0)
        return;
    ScopedCurrentContextGLES scope(s);
    GLES_CHK(api->glDeleteRenderbuffers(1, &s.depthRenderbuffer));
    s.depthRenderbuffer = 0;
}

// Wraps the GL names in surfaces the engine can render to, so it runs after the other create
// steps. For a 1280x720 target with 4 samples on a 1920x1080 system buffer, the engine buffers
// wrap the multisample framebuffer, resolvedColorBuffer the 1280x720 texture and the system
// buffers the 1920x1080 renderbuffer.
void CreateEngineSurfacesGLES(PalvoDisplaySurfaceGLES& s)
{
    if (Api() == nullptr)
        return;
    ScopedCurrentContextGLES scope(s);
    const ExternalSurfaceDesc target{int32_t(s.targetWidth), int32_t(s.targetHeight), 1, s.msaaSamples, 1};
    const ExternalSurfaceDesc system{int32_t(s.systemWidth), int32_t(s.systemHeight), 1, 1, 1};
    // Starts from the plain case, drawing straight into the system buffer. In each case exactly
    // one of texture and renderbuffer is non-zero.
    GLuint framebuffer = s.systemFramebuffer, texture = 0, renderbuffer = s.systemColorRenderbuffer;
    if (s.msaaFramebuffer != 0)
    {
        framebuffer = s.msaaFramebuffer;
        renderbuffer = s.msaaColorRenderbuffer;
    }
    else if (s.targetFramebuffer != 0)
    {
        framebuffer = s.targetFramebuffer;
        texture = s.targetColorRT;
        renderbuffer = 0;
    }
    s.engineColorBuffer = PalvoCreateExternalSurfaceGLES(s.engineColorBuffer, true, texture, renderbuffer, s.colorFormat, target);
    if (s.depthRenderbuffer != 0)
        s.engineDepthBuffer = PalvoCreateExternalSurfaceGLES(s.engineDepthBuffer, false, 0, s.depthRenderbuffer, s.depthFormat, target);
    else
        s.engineDepthBuffer = PalvoCreateDummySurface(s.engineDepthBuffer, false, target);
    PalvoRegisterFBO(s.engineColorBuffer, s.engineDepthBuffer, framebuffer);
    // Separate system surfaces exist only when the engine draws elsewhere; they are the
    // destination of the blit in PreparePresentGLES.
    if (s.msaaFramebuffer != 0 || s.targetFramebuffer != 0)
    {
        s.systemColorBuffer = PalvoCreateExternalSurfaceGLES(s.systemColorBuffer, true, 0, s.systemColorRenderbuffer, s.colorFormat, system);
        s.systemDepthBuffer = PalvoCreateDummySurface(s.systemDepthBuffer, false, system);
        PalvoRegisterFBO(s.systemColorBuffer, s.systemDepthBuffer, s.systemFramebuffer);
        // The multisample buffer is resolved into the target texture, and the blit then reads this
        // surface instead of the engine's colour buffer.
        if (s.msaaFramebuffer != 0 && s.targetFramebuffer != 0)
            s.resolvedColorBuffer = PalvoCreateExternalSurfaceGLES(s.resolvedColorBuffer, true, s.targetColorRT, 0, s.colorFormat, target);
    }
    else
    {
        // Surfaces of an earlier build with a target go: the engine renders into the system buffer.
        for (RenderSurfaceBase** old : {&s.systemColorBuffer, &s.systemDepthBuffer, &s.resolvedColorBuffer})
        {
            PalvoDestroyExternalSurface(*old);
            *old = nullptr;
        }
    }
}

// Clears each pointer, so that a later build does not pass a destroyed surface back in.
void DestroyEngineSurfacesGLES(PalvoDisplaySurfaceGLES& s)
{
    for (RenderSurfaceBase** surface : {&s.engineColorBuffer, &s.systemColorBuffer, &s.engineDepthBuffer, &s.systemDepthBuffer, &s.resolvedColorBuffer})
    {
        PalvoDestroyExternalSurface(*surface);
        *surface = nullptr;
    }
}

// Turns the rendered frame into a complete system buffer. The order is fixed: the capture, the
// plugin call and the blit need the resolved image, and discards come last because they give up
// contents those steps read.
void PreparePresentGLES(PalvoDisplaySurfaceGLES& s)
{
    ApiWrapperGLES* api = Api();
    if (api == nullptr || !s.hasSystemPart)
        return;
    {
        ScopedCurrentContextGLES scope(s);
        if (g_MultisampleSupported && s.msaaSamples > 1 && s.msaaFramebuffer != 0)
        {
            BindFramebufferGLES(*api, 1, s.msaaFramebuffer);
            BindFramebufferGLES(*api, 0, s.targetFramebuffer != 0 ? s.targetFramebuffer : s.systemFramebuffer);
            const GLenum depthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            // Only colour is resolved, so multisample depth and stencil can be given up first.
            Discard(*api, s, GL_READ_FRAMEBUFFER, 2, depthStencil);
            // A multisample resolve cannot scale: source and destination rectangles must match.
            // Into the system framebuffer this fits, because without a target texture both sizes
            // are equal.
            const GLint w = static_cast<GLint>(s.targetWidth), h = static_cast<GLint>(s.targetHeight);
            if (s.api >= apiOpenGLES3)
                GLES_CHK(api->glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
            else if (api->glResolveMultisampleFramebufferAPPLE != nullptr)
                GLES_CHK(api->glResolveMultisampleFramebufferAPPLE());
        }
        // Captured before the blit, so with a target texture the source is the image at target
        // size, not the scaled one.
        if (s.allowScreenshot != 0 && IsScreenshotPending())
        {
            const GLuint resolved = s.targetFramebuffer != 0 ? s.targetFramebuffer : s.systemFramebuffer;
            BindFramebufferGLES(*api, 1, resolved);
            // The capture reads what is bound for drawing: the resolved buffer, too.
            BindFramebufferGLES(*api, 0, resolved);
            CaptureScreenshotNow();
        }
    }
    // Called outside the scope above, with the caller's context current again.
    if (RenderPluginDelegateProtocol* delegate = RenderDelegate())
        if (delegate->RespondsTo(kRenderPluginOnFrameResolved))
            delegate->OnFrameResolved();
    // Non-zero only for an offscreen target; otherwise the image is already in the system buffer.
    if (s.targetColorRT != 0)
    {
        PalvoAssert(s.systemColorBuffer != nullptr && s.systemDepthBuffer != nullptr,
                    "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        // The blit runs in the main display's context when that display has a record, and in this
        // record's own otherwise. If the main record is not a GLES one, the context stays as it
        // is.
        ScopedCurrentContextGLES mainScope(main != nullptr && main->Surface() != nullptr ? *main->Surface() : static_cast<PalvoDisplaySurfaceBase&>(s));
        PalvoBlitToBackbuffer(s.resolvedColorBuffer != nullptr ? s.resolvedColorBuffer : s.engineColorBuffer, s.systemColorBuffer,
                              s.systemDepthBuffer);
    }
    if (g_DiscardSupportedGLES)
    {
        ScopedCurrentContextGLES scope(s);
        const GLenum attachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (s.msaaFramebuffer != 0)
            Discard(*api, s, GL_READ_FRAMEBUFFER, 3, attachments);
        if (s.targetFramebuffer != 0)
        {
            BindFramebufferGLES(*api, 0, s.targetFramebuffer);
            Discard(*api, s, GL_FRAMEBUFFER, 3, attachments);
        }
        // Only depth and stencil go (attachments + 1, count 2): the system colour buffer is about
        // to be shown. The system framebuffer is also left bound for drawing.
        BindFramebufferGLES(*api, 0, s.systemFramebuffer);
        Discard(*api, s, GL_FRAMEBUFFER, 2, attachments + 1);
    }
}

// Runs after PreparePresentGLES, which fills the system buffer. Without a system colour buffer
// there is nothing to show.
void PresentSurfaceGLES(PalvoDisplaySurfaceGLES& s)
{
    ApiWrapperGLES* api = Api();
    if (api == nullptr || s.systemColorRenderbuffer == 0)
        return;
    ScopedCurrentContextGLES scope(s);
    GLES_CHK(api->glBindRenderbuffer(GL_RENDERBUFFER, s.systemColorRenderbuffer));
    if (s_LayerPresenter != nullptr)
    {
        // An installed presenter takes over entirely: the read-back and the window copy are
        // skipped.
        s_LayerPresenter(s.layer, s.systemFramebuffer, int(s.systemWidth), int(s.systemHeight));
    }
    else
    {
        // The engine's context has no window surface: the shown buffer is read back, kept as the
        // presented frame and, in a window, copied onto it.
        StorePresentedFrameGLES(*api, s.systemFramebuffer, int(s.systemWidth), int(s.systemHeight));
        PlatformWindow* window = s.layer != nullptr ? s.layer->Window() : nullptr;
        // With no window, or one without a native handle, the frame is still stored and can be
        // fetched.
        if (window != nullptr && window->NativeHandle() != nullptr)
        {
            int width = 0, height = 0;
            // Both sizes are filled in by the call and describe the stored frame, which is held by
            // reference, not copied.
            const std::vector<uint8_t>& frame = GetPresentedFrameGLES(width, height);
            PlatformShowPixelsInWindow(window->NativeHandle(), frame.data(), width, height);
        }
    }
    // Picks up an error left by the steps above that do not go through GLES_CHK.
    CheckGLESError(__FILE__, __LINE__);
}

// Takes effect from the next present on every GLES display; null brings back the read-back path.
void SetLayerPresenterGLES(LayerPresenterGLES presenter)
{
    s_LayerPresenter = presenter;
}
