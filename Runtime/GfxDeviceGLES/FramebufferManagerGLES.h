#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/GfxDeviceGLES/TextureBlitterGLES.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"

// Surface flag bits the GLES device reads.
enum RenderSurfaceFlagsGLES : uint32_t
{
    kSurfaceMipmapped = 0x2,
    kSurfaceSRGB = 0x4,
    kSurfaceShadowCompare = 0x8,
    kSurfacePlaceholder = 0x40,  // no storage
    kSurfaceAutoMipmaps = 0x80,
};

// The GLES device's render-surface description.
struct RenderSurfaceGLES : RenderSurfaceBase
{
    GLuint renderbuffer;
    int32_t formatRow;
    GLuint secondRenderbuffer;  // separate stencil of a depth surface
};

inline bool HasStorageGLES(const RenderSurfaceBase* surface) { return surface != nullptr && (surface->flags & kSurfacePlaceholder) == 0; }
inline RenderSurfaceGLES* AsGLES(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceGLES*>(surface); }

// The identity of a setup for framebuffer caching.
struct FramebufferKeyGLES
{
    uint32_t colorCount;
    uint32_t colorTextures[8];
    uint32_t colorRenderbuffers[8];
    uint32_t depthTexture;
    uint32_t depthRenderbuffer;
    uint32_t stencilRenderbuffer;
    uint32_t mipLevel;
    int32_t cubeFace;
    bool hasDepth;

    bool operator<(const FramebufferKeyGLES& o) const;
    bool operator==(const FramebufferKeyGLES& o) const;
    bool UsesSurface(const RenderSurfaceGLES& surface) const;
};
FramebufferKeyGLES MakeFramebufferKeyGLES(const RenderSurfaceSetup& setup);

struct ContextRecordGLES;
class GfxDevice;

// Framebuffer objects of one GL context: one per distinct setup, the setup the engine
// requested kept apart from the one bound so binding, viewport, scissor and load actions are
// applied just before drawing.
class FramebufferManagerGLES
{
public:
    FramebufferManagerGLES(ApiWrapperGLES& api, ContextRecordGLES* owner);
    ~FramebufferManagerGLES();
    FramebufferManagerGLES(const FramebufferManagerGLES&) = delete;
    FramebufferManagerGLES& operator=(const FramebufferManagerGLES&) = delete;

    GLuint GetOrCreateFramebuffer(const RenderSurfaceSetup& setup);
    GLuint GetColorSurfaceFramebuffer(RenderSurfaceBase* color);
    GLuint GetDepthSurfaceFramebuffer(RenderSurfaceBase* depth);
    void RegisterFramebuffer(const RenderSurfaceSetup& setup, GLuint framebuffer);
    // Copies the descriptions into the default surface records and rebuilds the main setup;
    // framebuffer 0xFFFFFFFF asks for one to be made.
    void SetBackBufferSurfaces(const RenderSurfaceBase* color, const RenderSurfaceBase* depth, GLuint framebuffer, size_t descSize);

    // Registers the context's default framebuffer (0xFFFFFFFF: make one) as the main and the
    // current setup, over the default surface records marked as back-buffer surfaces.
    void SetupDefaultFramebuffer(GLuint name);
    void RequestRenderTarget(const RenderSurfaceSetup& setup);
    void RequestMainRenderTarget(bool dontCareLoads);
    void ApplyRenderTarget(GfxDevice& device);
    void MakeRequestedCurrent();
    void MakeCurrentAgain();
    void SetRequestedViewport(const RectInt& rect);
    void SetRequestedScissor(const RectInt& rect);
    void ForgetAppliedViewportAndScissor();
    void DiscardAttachments(uint32_t colorMask, bool depth);
    void LeaveCurrentTarget();
    // The device's DestroyRenderSurfacePlatform; `others` are the registry's other managers.
    void DestroySurfaceFramebuffers(GfxDevice& device, RenderSurfaceGLES* surface, const std::vector<FramebufferManagerGLES*>* others);
    void QueueDeferredDeletion(const RenderSurfaceGLES& surface);
    // A surface over GL objects owned elsewhere goes: its framebuffers are forgotten (their owner
    // deletes them) and no setup points at it any more.
    void ForgetExternalSurface(const RenderSurfaceGLES* surface);
    void RunDeferredDeletions();
    TextureBlitterGLES& GetTextureBlitter() { return m_Blitter; }

    const RenderSurfaceSetup& GetMainSetup() const { return m_Main; }
    RenderSurfaceSetup& GetCurrentSetup() { return m_Current; }
    RenderSurfaceSetup& GetRequestedSetup() { return m_Requested; }
    GLuint GetBoundFramebuffer() const { return m_BoundFramebuffer; }
    GLuint GetRequestedFramebuffer() const { return m_RequestedFramebuffer; }
    const RectInt& GetRequestedViewport() const { return m_RequestedViewport; }
    bool IsApplied() const { return m_Applied; }
    GLuint GetDefaultFramebuffer() const { return m_DefaultFramebuffer; }
    void SetDefaultFramebuffer(GLuint name) { m_DefaultFramebuffer = name; }
    RenderSurfaceGLES& GetDefaultColor() { return m_DefaultColor; }
    RenderSurfaceGLES& GetDefaultDepth() { return m_DefaultDepth; }
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
    ContextRecordGLES* GetOwner() const { return m_Owner; }
    ApiWrapperGLES& GetApi() { return m_Api; }

private:
    void MakeSetupCurrent(const RenderSurfaceSetup& setup);
    void ApplyViewportAndScissor();
    void DeleteFramebuffersUsing(const RenderSurfaceGLES& surface, bool rebind);
    template<class Pred>
    bool DeleteFramebuffersWhere(Pred pred, bool rebind);

    std::map<FramebufferKeyGLES, GLuint> m_Framebuffers;
    RenderSurfaceSetup m_Main;
    RenderSurfaceSetup m_Current;
    GLuint m_BoundFramebuffer = 0;
    RectInt m_AppliedViewport{0, 0, 0, 0};
    RectInt m_AppliedScissor{0, 0, 0, 0};
    RenderSurfaceSetup m_Requested;
    GLuint m_RequestedFramebuffer = 0;
    RectInt m_RequestedViewport{0, 0, 0, 0};
    RectInt m_RequestedScissor{0, 0, 0, 0};
    bool m_Applied = false;
    ContextRecordGLES* m_Owner;
    ApiWrapperGLES& m_Api;
    TextureBlitterGLES m_Blitter;
    GLuint m_DefaultFramebuffer = 0;
    RenderSurfaceGLES m_DefaultColor;
    RenderSurfaceGLES m_DefaultDepth;
    std::vector<uint32_t> m_DeferredTextures;
    std::vector<uint32_t> m_DeferredRenderbuffers;
};

// The texture record of a texture id in the texture-id map, or null.
struct TextureRecordGLES
{
    GLuint name;
    uint64_t lastWriteSerial;
    int32_t dimension;
};
TextureRecordGLES* FindTextureRecordGLES(TextureID id);
// Finds or creates the record (a new one is {0, 0, 2}).
TextureRecordGLES* GetOrCreateTextureRecordGLES(TextureID id);
