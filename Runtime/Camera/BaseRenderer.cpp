#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Shaders/ShaderPropertySheet.h"

BaseRenderer::BaseRenderer(uint8_t kind) : m_RendererKind(kind), m_TransformType(0), m_CustomProperties(nullptr)
{
    m_WorldMatrix.SetIdentity();
}

BaseRenderer::~BaseRenderer()
{
    SetCustomProperties(nullptr);
}

void BaseRenderer::GetWorldAABB(AABB& result)
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = 0;
        m_BoundsDirty = 0;
    }
    result = m_WorldAABB;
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
    if (properties != nullptr)
        properties->AddRef();
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    m_CustomProperties = properties;
}
