#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Mesh/MeshVertexFormat.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

class GfxBuffer;
class GfxDevice;

// One range of a mesh's indices. The first seven fields are the draw range handed to the device.
struct SubMesh
{
    int32_t topology;
    uint32_t firstByte;
    uint32_t indexCount;
    uint32_t baseVertex;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t drawRangeReserved;
    uint32_t triangleListFirstByte;  // strips and quads: their triangle-list copy in the uploaded indices
    uint32_t triangleListIndexCount;
    AABB localAABB;
};
static_assert(sizeof(SubMesh) == 60);

// The bulk data of a mesh, shared with render and job threads by reference.
class SharedMeshData : public ThreadSharedObject
{
public:
    SharedMeshData() : ThreadSharedObject(kMemVertexData) {}

    VertexData m_VertexData;
    std::vector<uint8_t> m_IndexBuffer;  // native 16-bit indices
    std::vector<SubMesh> m_SubMeshes;
};

// The device buffers of a mesh and the vertex format of the uploaded layout (null until uploaded).
class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    SharedMeshRenderingData() : ThreadSharedObject(kMemVertexData) {}
    ~SharedMeshRenderingData() override { ReleaseAll(); }

    void CreateIndexBuffer();
    void ReleaseIndexBuffer();
    void ReleaseVertexBuffer(int stream);
    void ReleaseAll();
    // Buffers for the wanted channels; false without uploaded data or vertices.
    bool GetMeshBuffers(MeshBuffers& out, uint32_t wantedChannels, uint32_t channelMask, uint32_t vertexCount,
                        const SharedMeshRenderingData* additional, uint32_t additionalChannelMask, GfxBuffer* replacementStream0) const;

    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource streams[MeshBuffers::kMaxStreams] = {};
    MeshVertexFormat* vertexFormat = nullptr;
};

// Indexed geometry: vertex data in up to eight channels, 16-bit indices divided into sub-meshes,
// and the device buffers they are uploaded into on demand.
class Mesh
{
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Lays the vertices out anew (all channels in stream 0 unless masks are given), zero-filled.
    void ResizeVertices(uint32_t vertexCount, uint32_t channelMask, const ChannelFormatDimension formats[kShaderChannelCount] = kDefaultChannelFormats,
                        const uint32_t streamMasks[4] = kSingleStreamMasks);
    VertexData& GetVertexData() { return m_Shared->m_VertexData; }
    const VertexData& GetVertexData() const { return m_Shared->m_VertexData; }
    // Marks vertices changed after writing through GetVertexData.
    void SetVerticesDirty() { m_DirtyVertices = true; }
    // Replaces the indices of one sub-mesh (sub-meshes are added up to the index); the sub-mesh's
    // vertex range follows from the indices.
    void SetIndices(const uint16_t* indices, uint32_t count, int32_t topology, int subMeshIndex = 0);

    uint32_t GetVertexCount() const { return m_Shared->m_VertexData.GetVertexCount(); }
    uint32_t GetChannelMask() const { return m_Shared->m_VertexData.GetChannelMask(); }
    bool HasIndexData() const { return m_Shared->m_IndexBuffer.size() >= 2; }
    int GetSubMeshCount() const { return static_cast<int>(m_Shared->m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int index) const { return m_Shared->m_SubMeshes[static_cast<size_t>(index)]; }
    // An index beyond the last sub-mesh, or a negative one, selects the last.
    int GetClampedSubMeshIndex(int index) const;
    const uint16_t* GetSubMeshIndexPointer(int subMeshIndex) const;
    DrawBuffersRange GetSubMeshDrawRange(int subMeshIndex, bool replaceStrips) const;

    // Uploads what changed to the current device.
    void CreateMeshBuffers();
    bool GetMeshBuffers(MeshBuffers& out, uint32_t wantedChannels, const Mesh* additionalStreams = nullptr, bool appendOnly = false);

    SharedMeshData* AcquireSharedMeshData() const;
    SharedMeshRenderingData* AcquireSharedMeshRenderingData() const;
    SharedMeshData& GetSharedMeshData() const { return *m_Shared; }
    SharedMeshRenderingData& GetRenderingData() const { return *m_Rendering; }

private:
    SharedMeshData* m_Shared;
    SharedMeshRenderingData* m_Rendering;
    bool m_DirtyVertices = true;
    bool m_DirtyIndices = true;
};

// Draws one sub-mesh (index clamped) from prepared buffers; the vertex offset is added to the
// range's base vertex. Strips are replaced by their triangle lists while tessellation is active,
// quads while it is not.
void DrawMeshBuffersRaw(const MeshBuffers& buffers, const Mesh& mesh, const VertexChannelBindings& channels, int subMeshIndex,
                        uint32_t vertexOffset = 0);
// The range DrawMeshBuffersRaw draws for a sub-mesh table (index clamped; empty table: an empty range).
DrawBuffersRange GetSubMeshDrawRange(const std::vector<SubMesh>& subMeshes, int subMeshIndex, bool replaceStrips);
// Whether the device draws with a tessellation stage (hull or domain program active).
bool IsTessellationActive(GfxDevice& device);
