/*
 * Gathers consecutive draws that share vertex channels and renderer kind and issues them together,
 * while an object that may not batch is drawn at once. AddRenderer and AddNode go through
 * MakeCurrent, which flushes the pending objects when the new one cannot join them. Values in the
 * inherited property sheet are sent ahead of each draw. Pending entries hold renderer pointers and
 * node indices, so the renderers, channels and queue behind them must stay valid until Flush.
 */
#include "Runtime/Camera/DrawCallBatcher.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Graphics/ShaderKeywords.h"

namespace
{
// Stored as -1 in the signed nodeIndex of an entry that came from AddRenderer; Flush makes the
// same cast to recognise it.
constexpr uint32_t kNoNode = 0xFFFFFFFFu;
constexpr int kBuiltinVectorWorldTransformParams = 37;
constexpr int kKeywordLODFadePercentage = 29;
constexpr int kKeywordLODFadeCrossfade = 30;

bool DynamicBatchingEnabled()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings == nullptr || settings->enableDynamicBatching;
}
}

// m_Builtins is read through m_Device, so m_Device has to stay declared before it in the class:
// members are initialised in declaration order.
DrawCallBatcher::DrawCallBatcher(void* context)
    : ShaderPropertySheet(kMemTempAlloc), m_Device(&GetGfxDevice()), m_Builtins(&m_Device->GetBuiltinParamValues()), m_Instances(kMemTempAlloc),
      m_Context(context)
{
    m_Instances.reserve(128);
}

void DrawCallBatcher::ApplyPendingProperties()
{
    if (!HasPendingProperties())
        return;
    m_Device->ApplyShaderProperties(*this);
    Clear(true);
}

void DrawCallBatcher::SetBuiltinVector(int index, const Vector4f& value)
{
    m_Builtins->GetVector(index) = value;
    SetVector(static_cast<int32_t>(kBuiltinVectorTag | static_cast<uint32_t>(index)), value);
}

void DrawCallBatcher::SetBuiltinTexture(int index, int32_t textureID, int32_t dimension)
{
    BuiltinTexEnvParam& entry = m_Builtins->GetTexEnv(index);
    entry.values[0] = textureID;
    entry.values[1] = dimension;
    SetTextureFromID(static_cast<int32_t>(kBuiltinTexEnvTag | static_cast<uint32_t>(index)), textureID, dimension);
}

// Channels are compared by address, so equal bindings in two objects still split a batch. An
// object that may not batch flushes even when channels and key match, because it is drawn right
// after this call and would otherwise overtake the pending ones.
void DrawCallBatcher::MakeCurrent(const VertexChannelBindings& channels, uint32_t key, bool mayBatch)
{
    if (&channels != m_Channels || key != m_Key || !mayBatch)
    {
        Flush();
        m_Channels = &channels;
        m_Key = key;
    }
}

void DrawCallBatcher::AddRenderer(BaseRenderer& renderer, const DrawTransform& transform, int subsetIndex, const VertexChannelBindings& channels)
{
    // Sent before MakeCurrent, so objects it flushes are drawn with these values too; a caller
    // that wants the earlier values for them calls Flush before writing new ones.
    ApplyPendingProperties();
    const bool mayBatch = renderer.GetRenderNodeFlag();
    MakeCurrent(channels, renderer.GetRendererKind(), mayBatch);
    if (mayBatch)
    {
        m_Instances.push_back(BatchInstanceData{*transform.matrix, &renderer, static_cast<int32_t>(kNoNode), subsetIndex, transform.transformType, 0});
        return;
    }
    m_Device->SetWorldMatrixAndType(*transform.matrix, static_cast<int>(transform.transformType));
    renderer.Render(subsetIndex, channels);
}

void DrawCallBatcher::AddNode(uint32_t nodeIndex, int subsetIndex, const VertexChannelBindings& channels)
{
    if (m_Queue == nullptr)
        return;
    ApplyPendingProperties();
    const RenderNode& node = m_Queue->GetNode(nodeIndex);
    const bool mayBatch = (node.flags & 1u) != 0;
    MakeCurrent(channels, static_cast<uint32_t>(node.rendererKind), mayBatch);
    if (mayBatch)
    {
        m_Instances.push_back(BatchInstanceData{node.worldMatrix, node.renderer, static_cast<int32_t>(nodeIndex), subsetIndex, node.transformType, 0});
        return;
    }
    DrawNodeNow(nodeIndex, subsetIndex, channels);
}

void DrawCallBatcher::DrawRendererNow(BaseRenderer& renderer, const DrawTransform& transform, int subsetIndex, const VertexChannelBindings& channels)
{
    ApplyPendingProperties();
    m_Device->SetWorldMatrixAndType(*transform.matrix, static_cast<int>(transform.transformType));
    renderer.Render(subsetIndex, channels);
}

void DrawCallBatcher::DrawNodeNow(uint32_t nodeIndex, int subsetIndex, const VertexChannelBindings& channels)
{
    if (m_Queue == nullptr)
        return;
    ApplyPendingProperties();
    const RenderNode& node = m_Queue->GetNode(nodeIndex);
    m_Device->SetWorldMatrixAndType(node.worldMatrix, static_cast<int>(node.transformType));
    if (node.customRender != nullptr)
        node.customRender(*m_Queue, nodeIndex, channels, subsetIndex);
    else if (node.renderer != nullptr)
        node.renderer->Render(subsetIndex, channels);
}

void DrawCallBatcher::Flush()
{
    if (m_Instances.empty())
        return;
    ApplyPendingProperties();
    const VertexChannelBindings& channels = *m_Channels;
    const BatchInstanceData& first = m_Instances[0];
    // The first entry decides for the whole batch whether a node callback or the renderer draws
    // it. The index is looked up in the queue set now, so the queue must not change while node
    // entries are pending.
    const RenderNode* node = first.nodeIndex != static_cast<int32_t>(kNoNode) && m_Queue != nullptr ? &m_Queue->GetNode(static_cast<uint32_t>(first.nodeIndex)) : nullptr;
    if (m_Instances.size() == 1)
    {
        m_Device->SetWorldMatrixAndType(first.matrix, static_cast<int>(first.transformType));
        if (node != nullptr && node->customRender != nullptr)
            node->customRender(*m_Queue, static_cast<uint32_t>(first.nodeIndex), channels, first.subMeshIndex);
        else
            first.renderer->Render(first.subMeshIndex, channels);
    }
    else
    {
        const uint8_t dynamic = m_DynamicBatchingAllowed != 0 && DynamicBatchingEnabled() ? 1 : 0;
        // The request points into m_Instances, so the array is cleared only after the draw, and
        // nothing called from here may add objects to this batcher.
        const BatchRenderRequest request{m_Instances.data(), static_cast<uint32_t>(m_Instances.size()), dynamic};
        if (node != nullptr && node->customBatchRender != nullptr)
            node->customBatchRender(*m_Queue, request, channels, true);
        else
            first.renderer->RenderBatch(request, channels);
    }
    m_Instances.clear();
}

void SetLODFade(GfxDevice& device, ShaderKeywordSet& keywords, float fade)
{
    device.SetLODFadeValue(fade < 0.0f ? -fade : fade);
    // Both keywords go off first, so one left from an earlier object cannot stay on: -0.25 stores
    // 0.25 and enables only the percentage keyword.
    keywords.Disable(kKeywordLODFadePercentage);
    keywords.Disable(kKeywordLODFadeCrossfade);
    if (fade < 0.0f)
        keywords.Enable(kKeywordLODFadePercentage);
    else if (fade > 0.0f)
        keywords.Enable(kKeywordLODFadeCrossfade);
}

void SetWorldTransformSign(GfxDevice& device, bool mirrored)
{
    // Only w is written, and only in the device's block: unlike SetBuiltinVector, this leaves no
    // pending property.
    device.GetBuiltinParamValues().GetVector(kBuiltinVectorWorldTransformParams).w = mirrored ? -1.0f : 1.0f;
}
