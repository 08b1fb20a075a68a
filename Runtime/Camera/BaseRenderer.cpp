/*
 * Sets up and tears down the renderer base, whose counted reference to a property sheet changes
 * hands in SetCustomProperties; the destructor passes null there to drop the last one.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"

RendererTransformData* BaseRenderer::s_SceneTransformData = nullptr;
AABB* BaseRenderer::s_SceneBounds = nullptr;

BaseRenderer::BaseRenderer(uint8_t kind) : m_RendererKind(kind), m_CustomProperties(nullptr)
{
    m_OwnTransformData.worldMatrix.SetIdentity();
}

BaseRenderer::~BaseRenderer()
{
    SetCustomProperties(nullptr);
}

uint32_t BaseRenderer::FillRenderNode(RenderNodeQueue& queue, uint32_t sourceList, uint32_t sourceIndex, int32_t tagID)
{
    return FillRenderNodeFromRenderer(queue, *this, sourceList, sourceIndex, tagID);
}

void BaseRenderer::RenderBatch(const BatchRenderRequest&, const VertexChannelBindings&) {}

Mesh* BaseRenderer::GetMeshForBatch(uint32_t& staticBatchID, uint32_t& staticBatchVertexOffset, Mesh*& additionalStreams)
{
    staticBatchID = 0;
    staticBatchVertexOffset = 0;
    additionalStreams = nullptr;
    return nullptr;
}

void BaseRenderer::SetCustomProperties(ShaderPropertySheet* properties)
{
    // The new sheet gains its reference before the old one is released. Setting the sheet already
    // held takes a count of 1 to 2 and back; releasing first could destroy it.
    if (properties != nullptr)
        properties->AddRef();
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    m_CustomProperties = properties;
}
