#include "Runtime/Mesh/Mesh.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxResources.h"

namespace
{
// Appends the triangle list of a strip or quad sub-mesh to the index copy.
void AppendTriangleList(std::vector<uint16_t>& indices, SubMesh& subMesh, const uint16_t* source)
{
    const uint32_t n = subMesh.indexCount;
    const size_t start = indices.size();
    if (subMesh.topology == kPrimitiveTriangleStrip)
    {
        if (n <= 2)
            return;
        for (uint32_t j = 0; j + 2 < n; ++j)
        {
            const uint16_t a = source[j], b = source[j + 1], c = source[j + 2];
            if (a == b || a == c || b == c)
                continue;
            if ((j & 1u) == 0)
                indices.insert(indices.end(), {a, b, c});
            else
                indices.insert(indices.end(), {b, a, c});
        }
    }
    else
    {
        if (n <= 3)
            return;
        for (uint32_t q = 0; q + 4 <= n; q += 4)
        {
            const uint16_t* v = source + q;
            indices.insert(indices.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        }
    }
    subMesh.triangleListFirstByte = static_cast<uint32_t>(start * 2);
    subMesh.triangleListIndexCount = static_cast<uint32_t>(indices.size() - start);
}

void AppendStreams(MeshBuffers& out, const VertexStreamSource (&streams)[MeshBuffers::kMaxStreams], bool& any)
{
    for (const VertexStreamSource& stream : streams)
    {
        if (stream.buffer == nullptr || out.streamCount >= MeshBuffers::kMaxStreams)
            break;
        out.streams[out.streamCount++] = stream;
        any = true;
    }
}
}

// --- Shared rendering data ---

void SharedMeshRenderingData::CreateIndexBuffer()
{
    indexBuffer = GetGfxDevice().CreateIndexBuffer();
}

void SharedMeshRenderingData::ReleaseIndexBuffer()
{
    // Without a device its buffers went with it.
    if (indexBuffer != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteBuffer(indexBuffer);
    indexBuffer = nullptr;
}

void SharedMeshRenderingData::ReleaseVertexBuffer(int stream)
{
    if (streams[stream].buffer != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteBuffer(streams[stream].buffer);
    streams[stream] = {nullptr, 0};
}

void SharedMeshRenderingData::ReleaseAll()
{
    ReleaseIndexBuffer();
    for (int stream = 0; stream < MeshBuffers::kMaxStreams; ++stream)
        ReleaseVertexBuffer(stream);
    vertexFormat = nullptr;
}

bool SharedMeshRenderingData::GetMeshBuffers(MeshBuffers& out, uint32_t wanted, uint32_t channelMask, uint32_t vertexCount,
                                             const SharedMeshRenderingData* additional, uint32_t additionalMask,
                                             GfxBuffer* replacementStream0) const
{
    if (vertexFormat == nullptr || vertexCount == 0)
    {
        out.Clear();
        return false;
    }
    out.indexBuffer = indexBuffer;
    out.streamCount = 0;
    bool any = false;
    AppendStreams(out, streams, any);
    uint32_t present = channelMask;
    if (replacementStream0 != nullptr)
    {
        out.streams[0].buffer = replacementStream0;
        out.streamCount = std::max(out.streamCount, 1);
    }
    const MeshVertexFormat* second = nullptr;
    if (additional != nullptr)
    {
        bool appended = false;
        AppendStreams(out, additional->streams, appended);
        if (appended && additional->vertexFormat != nullptr)
        {
            present |= additionalMask;
            second = additional->vertexFormat;
        }
    }
    AddDefaultVertexStreams(GetGfxDevice(), out, vertexCount, wanted, present);
    out.vertexDeclaration = vertexFormat->GetVertexDeclaration(wanted, second);
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

// --- Mesh ---

Mesh::Mesh() : m_Shared(PALVO_NEW(SharedMeshData, kMemVertexData)), m_Rendering(PALVO_NEW(SharedMeshRenderingData, kMemVertexData))
{
    m_Shared->m_SubMeshes.push_back(SubMesh{});
}

Mesh::~Mesh()
{
    m_Rendering->Release(kMemVertexData);
    m_Shared->Release(kMemVertexData);
}

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channelMask, const ChannelFormatDimension formats[kShaderChannelCount],
                          const uint32_t streamMasks[4])
{
    m_Shared->m_VertexData.Resize(vertexCount, channelMask, 0xFFu & ~channelMask, streamMasks, formats);
    m_DirtyVertices = true;
}

void Mesh::SetIndices(const uint16_t* indices, uint32_t count, int32_t topology, int subMeshIndex)
{
    std::vector<SubMesh>& subMeshes = m_Shared->m_SubMeshes;
    if (subMeshIndex < 0)
        return;
    if (static_cast<size_t>(subMeshIndex) >= subMeshes.size())
        subMeshes.resize(static_cast<size_t>(subMeshIndex) + 1, SubMesh{});
    // Indices are kept sub-mesh after sub-mesh: rebuild the buffer with this one replaced.
    std::vector<uint8_t> rebuilt;
    for (size_t i = 0; i < subMeshes.size(); ++i)
    {
        SubMesh& sub = subMeshes[i];
        const uint8_t* bytes = static_cast<int>(i) == subMeshIndex ? reinterpret_cast<const uint8_t*>(indices)
                                                                     : m_Shared->m_IndexBuffer.data() + sub.firstByte;
        const uint32_t n = static_cast<int>(i) == subMeshIndex ? count : sub.indexCount;
        const size_t first = rebuilt.size();
        if (n != 0)
            rebuilt.insert(rebuilt.end(), bytes, bytes + 2u * n);
        sub.firstByte = static_cast<uint32_t>(first);
        sub.indexCount = n;
    }
    m_Shared->m_IndexBuffer.swap(rebuilt);
    SubMesh& sub = subMeshes[static_cast<size_t>(subMeshIndex)];
    sub.topology = topology;
    sub.baseVertex = 0;
    sub.triangleListFirstByte = 0;
    sub.triangleListIndexCount = 0;
    if (count == 0)
    {
        sub.firstVertex = 0;
        sub.vertexCount = 0;
    }
    else
    {
        const auto [low, high] = std::minmax_element(indices, indices + count);
        sub.firstVertex = *low;
        sub.vertexCount = static_cast<uint32_t>(*high - *low) + 1;
    }
    m_DirtyIndices = true;
}

int Mesh::GetClampedSubMeshIndex(int index) const
{
    const int count = GetSubMeshCount();
    return index < 0 || index >= count ? count - 1 : index;
}

const uint16_t* Mesh::GetSubMeshIndexPointer(int subMeshIndex) const
{
    const std::vector<uint8_t>& bytes = m_Shared->m_IndexBuffer;
    if (bytes.empty() || subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
        return nullptr;
    const SubMesh& sub = GetSubMesh(subMeshIndex);
    if (sub.firstByte >= bytes.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(bytes.data() + sub.firstByte);
}

DrawBuffersRange GetSubMeshDrawRange(const std::vector<SubMesh>& subMeshes, int subMeshIndex, bool replaceStrips)
{
    if (subMeshes.empty())
        return DrawBuffersRange{};
    const int count = static_cast<int>(subMeshes.size());
    const SubMesh& sub = subMeshes[static_cast<size_t>(subMeshIndex < 0 || subMeshIndex >= count ? count - 1 : subMeshIndex)];
    DrawBuffersRange range = {sub.topology, sub.firstByte, sub.indexCount, sub.baseVertex, sub.firstVertex, sub.vertexCount, sub.drawRangeReserved};
    const int32_t replaced = replaceStrips ? kPrimitiveTriangleStrip : kPrimitiveQuads;
    if (sub.topology == replaced)
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = sub.triangleListFirstByte;
        range.indexCount = sub.triangleListIndexCount;
    }
    return range;
}

DrawBuffersRange Mesh::GetSubMeshDrawRange(int subMeshIndex, bool replaceStrips) const
{
    return ::GetSubMeshDrawRange(m_Shared->m_SubMeshes, subMeshIndex, replaceStrips);
}

void Mesh::CreateMeshBuffers()
{
    GfxDevice& device = GetGfxDevice();
    const VertexData& vertices = m_Shared->m_VertexData;
    if (m_DirtyVertices)
    {
        for (int stream = 0; stream < MeshBuffers::kMaxStreams; ++stream)
        {
            const StreamInfo& info = vertices.GetStream(stream);
            if (info.channelMask != 0 && vertices.GetVertexCount() != 0 && vertices.GetDataPtr() != nullptr)
            {
                VertexStreamSource& target = m_Rendering->streams[stream];
                if (target.buffer == nullptr)
                    target.buffer = device.CreateVertexBuffer();
                const size_t bytes = static_cast<size_t>(info.stride) * vertices.GetVertexCount();
                if (target.buffer != nullptr)
                    device.UpdateBuffer(target.buffer, GfxBuffer::kUsageStatic, 0, bytes, vertices.GetDataPtr() + info.offset, 0);
                target.stride = info.stride;
            }
            else
            {
                m_Rendering->ReleaseVertexBuffer(stream);
            }
        }
        m_Rendering->vertexFormat = &GetMeshVertexFormatManager().GetMeshVertexFormat(vertices.GetLayout());
    }
    if (m_DirtyIndices)
    {
        std::vector<uint8_t>& bytes = m_Shared->m_IndexBuffer;
        if (bytes.size() < 2)
        {
            m_Rendering->ReleaseIndexBuffer();
        }
        else
        {
            if (m_Rendering->indexBuffer == nullptr)
                m_Rendering->CreateIndexBuffer();
            const bool needsLists = std::any_of(m_Shared->m_SubMeshes.begin(), m_Shared->m_SubMeshes.end(), [](const SubMesh& s) {
                return s.topology == kPrimitiveTriangleStrip || s.topology == kPrimitiveQuads;
            });
            if (m_Rendering->indexBuffer != nullptr && !needsLists)
                device.UpdateBuffer(m_Rendering->indexBuffer, GfxBuffer::kUsageStatic, 0, bytes.size() & ~size_t(1), bytes.data(), 0);
            else if (m_Rendering->indexBuffer != nullptr)
            {
                std::vector<uint16_t> copy(bytes.size() / 2);
                std::memcpy(copy.data(), bytes.data(), copy.size() * 2);
                for (SubMesh& sub : m_Shared->m_SubMeshes)
                {
                    if (sub.topology == kPrimitiveTriangleStrip || sub.topology == kPrimitiveQuads)
                    {
                        std::vector<uint16_t> source(copy.begin() + sub.firstByte / 2, copy.begin() + sub.firstByte / 2 + sub.indexCount);
                        AppendTriangleList(copy, sub, source.data());
                    }
                }
                device.UpdateBuffer(m_Rendering->indexBuffer, GfxBuffer::kUsageStatic, 0, copy.size() * 2, copy.data(), 0);
            }
        }
    }
    m_DirtyVertices = false;
    m_DirtyIndices = false;
}

bool Mesh::GetMeshBuffers(MeshBuffers& out, uint32_t wanted, const Mesh* additionalStreams, bool appendOnly)
{
    if (m_DirtyVertices || m_DirtyIndices)
        CreateMeshBuffers();
    if (m_Rendering->vertexFormat == nullptr || GetVertexCount() == 0)
    {
        out.Clear();
        return false;
    }
    if (!appendOnly)
    {
        out.indexBuffer = m_Rendering->indexBuffer;
        out.streamCount = 0;
    }
    bool any = false;
    AppendStreams(out, m_Rendering->streams, any);
    uint32_t present = GetChannelMask();
    const MeshVertexFormat* second = nullptr;
    if (additionalStreams != nullptr)
    {
        bool appended = false;
        AppendStreams(out, additionalStreams->m_Rendering->streams, appended);
        if (appended)
        {
            present |= additionalStreams->GetChannelMask();
            second = additionalStreams->m_Rendering->vertexFormat;
        }
    }
    if (!appendOnly)
    {
        AddDefaultVertexStreams(GetGfxDevice(), out, GetVertexCount(), wanted, present);
        out.vertexDeclaration = m_Rendering->vertexFormat->GetVertexDeclaration(wanted, second);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    m_Shared->AddRef();
    return m_Shared;
}

SharedMeshRenderingData* Mesh::AcquireSharedMeshRenderingData() const
{
    m_Rendering->AddRef();
    return m_Rendering;
}

bool IsTessellationActive(GfxDevice& device)
{
    return device.HasActiveShader(4) || device.HasActiveShader(5);
}

void DrawMeshBuffersRaw(const MeshBuffers& buffers, const Mesh& mesh, const VertexChannelBindings& channels, int subMeshIndex, uint32_t vertexOffset)
{
    GfxDevice& device = GetGfxDevice();
    DrawBuffersRange range = mesh.GetSubMeshDrawRange(mesh.GetClampedSubMeshIndex(subMeshIndex), IsTessellationActive(device));
    if (range.vertexCount == 0 && range.indexCount == 0)
        return;
    range.baseVertex += vertexOffset;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.vertexDeclaration, channels);
}
