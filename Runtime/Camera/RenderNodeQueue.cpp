#include "Runtime/Camera/RenderNodeQueue.h"

#include "Runtime/Shaders/ShaderPropertySheet.h"

uint32_t RenderNodeQueue::AddNode()
{
    RenderNode node = {};
    node.worldMatrix.SetIdentity();
    node.customDataOffset = RenderNode::kNoCustomData;
    m_Nodes.push_back(node);
    return static_cast<uint32_t>(m_Nodes.size() - 1);
}

uint32_t RenderNodeQueue::AllocateData(uint32_t bytes)
{
    const size_t offset = m_Data.size() * sizeof(uint64_t);
    m_Data.resize(m_Data.size() + (bytes + 7u) / 8u, 0);
    return static_cast<uint32_t>(offset);
}

const MeshRenderNodePayload* RenderNodeQueue::GetMeshPayload(uint32_t nodeIndex) const
{
    const RenderNode& node = m_Nodes[nodeIndex];
    if (node.customDataOffset == RenderNode::kNoCustomData)
        return nullptr;
    return static_cast<const MeshRenderNodePayload*>(GetData(node.customDataOffset));
}

void RenderNodeQueue::Clear()
{
    for (uint32_t i = 0; i < m_Nodes.size(); ++i)
    {
        RenderNode& node = m_Nodes[i];
        if (node.cleanup != nullptr)
            node.cleanup(*this, i);
        if (node.customProperties != nullptr)
            node.customProperties->Release();
        node.customProperties = nullptr;
    }
    m_Nodes.clear();
    m_Data.clear();
}
