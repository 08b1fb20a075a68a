#pragma once

// Recorded rendering commands that scripts attach to camera and light events, and their
// execution against the graphics device. The byte stream is the recorder's contract: a 32-bit
// kind at a 4-aligned position, then its argument record (see the executor for each layout).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Threads/ThreadSharedObject.h"

class Camera;
class RenderTexture;
struct GlobalShaderState;

enum RenderCommandType
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandDrawProcedural = 2,
    kRenderCommandDrawProceduralIndirect = 3,
    kRenderCommandSetRenderTarget = 4,
    kRenderCommandSetRenderTargetMulti = 5,
    kRenderCommandBlit = 6,
    kRenderCommandClearRenderTarget = 7,
    kRenderCommandGetTemporaryRT = 8,
    kRenderCommandReleaseTemporaryRT = 9,
    kRenderCommandSetGlobalFloat = 10,
    kRenderCommandSetGlobalVector = 11,
    kRenderCommandSetGlobalMatrix = 12,
    kRenderCommandSetGlobalTexture = 13,
    kRenderCommandSetShadowSamplingMode = 14,
    kRenderCommandIssuePluginEventCallback = 15,
};

class RenderingCommandBuffer : public ThreadSharedObject
{
public:
    RenderingCommandBuffer();
    // A new buffer (one reference) with the stream, table and name of another.
    RenderingCommandBuffer(const RenderingCommandBuffer& other);
    ~RenderingCommandBuffer() override = default;
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;

    // Runs the stream against the device with the shared pass context. Targets, matrices, the
    // pass-stencil flag and shadow sampling come back afterwards; globals stay set.
    void Execute(GlobalShaderState& context);
    // Resolves a render-target reference: a built-in type of the current camera, a temporary of
    // this buffer by name id, or (name id -1) the texture the caller set. False after a warning.
    bool ResolveRenderTarget(int type, int32_t nameID, const char* label, RenderTexture*& texture);
    // Hands every temporary still held back to the pool.
    void ReleaseTemporaryRenderTextures();

    std::vector<uint8_t>& GetStream() { return m_Stream; }
    const std::vector<std::pair<int32_t, RenderTexture*>>& GetTemporaries() const { return m_Temporaries; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }

private:
    std::vector<uint8_t> m_Stream;
    std::vector<std::pair<int32_t, RenderTexture*>> m_Temporaries;
    std::string m_Name;
};

// What a built-in render-texture type (1-14) means while the camera renders. Until the camera
// answers this itself: type 1 is the active target, type 2 the camera's target texture, the rest
// are absent.
typedef RenderTexture* (*BuiltinRenderTextureGetter)(Camera& camera, int type);
void SetBuiltinRenderTextureGetter(BuiltinRenderTextureGetter getter);

inline constexpr int kCameraEventCount = 23;

// Where a camera's command buffers run.
enum CameraEvent
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture = 1,
    kCameraEventBeforeDepthNormalsTexture = 2,
    kCameraEventAfterDepthNormalsTexture = 3,
    kCameraEventBeforeGBuffer = 4,
    kCameraEventAfterGBuffer = 5,
    kCameraEventBeforeLighting = 6,
    kCameraEventAfterLighting = 7,
    kCameraEventBeforeFinalPass = 8,
    kCameraEventAfterFinalPass = 9,
    kCameraEventBeforeForwardOpaque = 10,
    kCameraEventAfterForwardOpaque = 11,
    kCameraEventBeforeImageEffectsOpaque = 12,
    kCameraEventAfterImageEffectsOpaque = 13,
    kCameraEventBeforeSkybox = 14,
    kCameraEventAfterSkybox = 15,
    kCameraEventBeforeForwardAlpha = 16,
    kCameraEventAfterForwardAlpha = 17,
    kCameraEventBeforeImageEffects = 18,
    kCameraEventAfterImageEffects = 19,
    kCameraEventAfterEverything = 20,
    kCameraEventBeforeReflections = 21,
    kCameraEventAfterReflections = 22,
};
inline constexpr int kLightEventCount = 4;

// Per-event lists of buffers (23 for a camera, 4 for a light); each list holds a reference on
// each of its buffers.
class CommandBufferEventLists
{
public:
    explicit CommandBufferEventLists(int count);
    ~CommandBufferEventLists();
    CommandBufferEventLists(const CommandBufferEventLists&) = delete;
    CommandBufferEventLists& operator=(const CommandBufferEventLists&) = delete;

    // Appends the buffer to an event's list, taking a reference.
    void Add(int event, RenderingCommandBuffer* buffer);
    // Lists of the same lengths holding copies of the source's buffers.
    void CopyFrom(const CommandBufferEventLists& source);
    void Execute(int event, GlobalShaderState& context);
    void RemoveAll();
    void ReleaseTemporaryRenderTextures();

    int GetEventCount() const { return static_cast<int>(m_Lists.size()); }
    const std::vector<RenderingCommandBuffer*>& GetList(int event) const { return m_Lists[static_cast<size_t>(event)]; }

private:
    std::vector<std::vector<RenderingCommandBuffer*>> m_Lists;
};
