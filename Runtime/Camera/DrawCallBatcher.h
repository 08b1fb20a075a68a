#pragma once

// Between a render loop and the renderers: objects drawn with one applied pass are collected
// while the pass and the renderer kind stay the same and drawn together, alone through
// BaseRenderer::Render, several through BaseRenderer::RenderBatch. The batcher is also the
// property sheet through which the loops set per-object built-in values: what is written into it
// reaches the device just before the next draw.

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDevice;
class RenderNodeQueue;
struct BuiltinShaderParamValues;
struct ShaderKeywordSet;
struct TexturePropertyValue;

// A renderer's world matrix with its transform type (bit 2: mirrored).
struct DrawTransform
{
    const Matrix4x4f* matrix;
    uint32_t transformType;
};

class DrawCallBatcher : public ShaderPropertySheet
{
public:
    // The context is the caller's; the batcher only keeps it.
    explicit DrawCallBatcher(void* context = nullptr);
    // Draws nothing: the owner flushes first.
    ~DrawCallBatcher() override = default;
    DrawCallBatcher(const DrawCallBatcher&) = delete;
    DrawCallBatcher& operator=(const DrawCallBatcher&) = delete;

    void ApplyPendingProperties();
    bool HasPendingProperties() const { return GetPropertyCount() > 0; }

    void AddRenderer(BaseRenderer& renderer, const DrawTransform& transform, int subsetIndex, const VertexChannelBindings& channels);
    void AddNode(uint32_t nodeIndex, int subsetIndex, const VertexChannelBindings& channels);
    // One object at once; pending objects stay pending.
    void DrawRendererNow(BaseRenderer& renderer, const DrawTransform& transform, int subsetIndex, const VertexChannelBindings& channels);
    void DrawNodeNow(uint32_t nodeIndex, int subsetIndex, const VertexChannelBindings& channels);
    void Flush();

    // Built-in values the next draws read: written into the device's block (for passes applied
    // later) and kept as pending properties (for the pass applied already).
    void SetBuiltinVector(int index, const Vector4f& value);
    void SetBuiltinTexture(int index, int32_t textureID, int32_t dimension);

    void SetRenderNodeQueue(const RenderNodeQueue* queue) { m_Queue = queue; }
    const RenderNodeQueue* GetRenderNodeQueue() const { return m_Queue; }
    void SetDynamicBatchingAllowed(bool allowed) { m_DynamicBatchingAllowed = allowed ? 1 : 0; }
    void* GetContext() const { return m_Context; }
    GfxDevice& GetDevice() const { return *m_Device; }
    size_t GetPendingCount() const { return m_Instances.size(); }
    // Room for that many pending objects, so a long run of one pass does not regrow the array.
    void ReservePending(size_t count) { m_Instances.reserve(count); }

private:
    void MakeCurrent(const VertexChannelBindings& channels, uint32_t key, bool mayBatch);

    GfxDevice* m_Device;
    BuiltinShaderParamValues* m_Builtins;
    dynamic_array<BatchInstanceData> m_Instances;
    const VertexChannelBindings* m_Channels = nullptr;
    uint32_t m_Key = 0;
    uint8_t m_DynamicBatchingAllowed = 1;
    void* m_Context;
    const RenderNodeQueue* m_Queue = nullptr;
};

// The device's LOD fade (its absolute value) and the keywords that say how it is used: a
// negative fade is a percentage, a positive one a cross-fade, 0 neither.
void SetLODFade(GfxDevice& device, ShaderKeywordSet& keywords, float fade);
// The w of "palvo_WorldTransformParams": -1 for mirrored objects, else 1.
void SetWorldTransformSign(GfxDevice& device, bool mirrored);
