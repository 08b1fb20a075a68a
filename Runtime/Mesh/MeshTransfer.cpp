/*
 * Finishes a mesh that has just been read, through three helpers that the Mesh::Transfer template
 * calls on its reading paths. Old per-channel arrays are first packed into the vertex buffer. The
 * geometry check then runs once the plain or compressed data is in place, and resets what the
 * buffers cannot back instead of failing the load. Cooked collision bytes are handed to physics
 * last.
 */
#include "Runtime/Mesh/MeshTransfer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Utilities/Word.h"

// The template body is in the header; these lines generate it for each transfer kind, so a new
// kind needs its own line here.
template void Mesh::Transfer(StreamedWriteTransfer&);
template void Mesh::Transfer(StreamedReadTransferBase<false>&);
template void Mesh::Transfer(StreamedReadTransferBase<true>&);
template void Mesh::Transfer(CheckedReadTransfer&);
template void Mesh::Transfer(TypeTreeTransfer&);
template void Mesh::Transfer(RemapTransfer&);

PALVO_IMPLEMENT_TRANSFERS(Mesh)

void Mesh::ApplySeparateChannels(uint32_t mask, const std::vector<Vector3f>& vertices, const std::vector<Vector3f>& normals,
                                 const std::vector<Vector2f>& uv, const std::vector<Vector2f>& uv1, const std::vector<Vector4f>& tangents,
                                 const std::vector<ColorRGBA32>& colors)
{
    const uint32_t count = static_cast<uint32_t>(vertices.size());
    // The position array alone sets the vertex count. Too many positions leave the mesh as it was.
    if (count > kMaxVertexCount)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        return;
    }
    // The layout must match before any channel pointer is fetched. Positions plus m_UV, for
    // example, arrive as mask 0x01 | 0x08 = 0x09.
    if (GetVertexCount() != count || GetChannelMask() != mask)
        ResizeVertices(count, mask);
    // Each array fills the first min(count, its length) vertices of a channel that can hold it.
    const auto copy = [&](int channel, uint32_t format, uint32_t dimension, const void* values, size_t length, size_t elementSize) {
        uint32_t stride = 0;
        uint8_t* target = GetChannelPointer(channel, format, dimension, stride);
        if (target == nullptr)
            return;
        // With 100 positions and 60 normals only the first 60 normals are written; extra elements
        // are ignored, and an empty array copies nothing.
        const size_t n = std::min<size_t>(count, length);
        // The target steps by the channel's stride and the source by its packed element size,
        // since the two can differ.
        for (size_t v = 0; v < n; ++v)
            std::memcpy(target + v * stride, static_cast<const uint8_t*>(values) + v * elementSize, elementSize);
    };
    copy(kShaderChannelVertex, kChannelFormatFloat, 3, vertices.data(), vertices.size(), sizeof(Vector3f));
    copy(kShaderChannelNormal, kChannelFormatFloat, 3, normals.data(), normals.size(), sizeof(Vector3f));
    copy(kShaderChannelTexCoord0, kChannelFormatFloat, 2, uv.data(), uv.size(), sizeof(Vector2f));
    copy(kShaderChannelTexCoord0 + 1, kChannelFormatFloat, 2, uv1.data(), uv1.size(), sizeof(Vector2f));
    copy(kShaderChannelTangent, kChannelFormatFloat, 4, tangents.data(), tangents.size(), sizeof(Vector4f));
    copy(kShaderChannelColor, kChannelFormatColor, 4, colors.data(), colors.size(), sizeof(ColorRGBA32));
}

void Mesh::CheckLoadedGeometry()
{
    SharedMeshData& shared = *m_Shared;
    const uint32_t vertexCount = GetVertexCount();
    if (vertexCount > kMaxVertexCount)
    {
        // No geometry rather than a mesh no index can address.
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        VertexData empty;
        shared.m_VertexData.Swap(empty);
        shared.m_IndexBuffer.clear();
        shared.m_Skin.clear();
        // Entries are reset, not removed, so the sub-mesh count and numbering survive.
        for (SubMesh& sub : shared.m_SubMeshes)
            sub = SubMesh{};
        return;
    }
    // Indices are 16-bit: a stray last byte belongs to none.
    if (shared.m_IndexBuffer.size() % 2 != 0)
        shared.m_IndexBuffer.pop_back();
    const size_t indexBytes = shared.m_IndexBuffer.size();
    for (size_t i = 0; i < shared.m_SubMeshes.size(); ++i)
    {
        SubMesh& sub = shared.m_SubMeshes[i];
        // The sum is done in 64 bits so a huge count cannot wrap round and pass. A sub-mesh at
        // byte 12 with 6 indices needs 12 + 12 = 24 bytes.
        bool sound = sub.firstByte % 2 == 0 && static_cast<uint64_t>(sub.firstByte) + 2ull * sub.indexCount <= indexBytes;
        if (sound && sub.indexCount != 0)
        {
            // Reached only once the byte range is known to fit and is not empty, because
            // max_element on an empty range gives nothing to dereference.
            const uint16_t* indices = reinterpret_cast<const uint16_t*>(shared.m_IndexBuffer.data() + sub.firstByte);
            // Checking the largest index covers them all: with 4 vertices, 3 passes and 4 fails.
            sound = *std::max_element(indices, indices + sub.indexCount) < vertexCount;
        }
        // The device indexes its topology tables with this, and draws the vertex range.
        if (sub.topology < kPrimitiveTriangles || sub.topology > kPrimitivePoints)
        {
            ErrorStringObject(FormatString("Mesh '%s': sub-mesh %d has topology %d, none of 0..5; it draws nothing.", GetName(),
                                           static_cast<int>(i), static_cast<int>(sub.topology))
                                  .c_str(),
                              GetInstanceID());
            // The bad topology is discarded too, unlike in the index failure below, which keeps
            // it.
            sub = SubMesh{};
            continue;
        }
        // First vertex 2 with 3 vertices ends at 5, so it fails in a mesh of 4. Unsound indices
        // skip this and get the report below.
        if (sound && static_cast<uint64_t>(sub.firstVertex) + sub.vertexCount > vertexCount)
        {
            ErrorStringObject(FormatString("Mesh '%s': sub-mesh %d uses vertices %u to %llu of %u; it draws nothing.", GetName(),
                                           static_cast<int>(i), sub.firstVertex,
                                           static_cast<unsigned long long>(sub.firstVertex) + sub.vertexCount, vertexCount)
                                  .c_str(),
                              GetInstanceID());
            sub = SubMesh{};
            continue;
        }
        if (!sound)
        {
            ErrorStringObject(FormatString("Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, VertexCount: %d",
                                           static_cast<int>(sub.indexCount), static_cast<int>(vertexCount))
                                  .c_str(),
                              GetInstanceID());
            ErrorStringObject(FormatString("Mesh '%s': sub-mesh %d (first byte %u, %u indices of %zu bytes) draws nothing.", GetName(),
                                           static_cast<int>(i), sub.firstByte, sub.indexCount, indexBytes)
                                  .c_str(),
                              GetInstanceID());
            // Topology has already passed its range check here, so it is carried across the reset.
            const int32_t topology = sub.topology;
            sub = SubMesh{};
            sub.topology = topology;
            // A start beyond the buffer is pulled back to its end: byte 40 of a 24-byte buffer
            // becomes 24.
            sub.firstByte = static_cast<uint32_t>(std::min<size_t>(sub.firstByte, indexBytes));
        }
    }
    // Skin data is one influence per vertex, so a mismatched array is dropped whole. Empty means
    // the mesh has none.
    if (!shared.m_Skin.empty() && shared.m_Skin.size() != vertexCount)
        shared.m_Skin.clear();
    ClearSkinCaches();
}

void Mesh::TakeCookedCollisionMeshes(const std::vector<uint8_t>& convex, const std::vector<uint8_t>& triangles)
{
    // Without physics the cooked bytes are dropped, as the caller holds them only in local arrays.
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // The flag is true for convex data and false for triangles; an empty array yields null without
    // calling physics.
    void* convexMesh = convex.empty() ? nullptr : physics->CreateMeshFromCookedData(true, convex.data(), static_cast<int32_t>(convex.size()));
    void* triangleMesh =
        triangles.empty() ? nullptr : physics->CreateMeshFromCookedData(false, triangles.data(), static_cast<int32_t>(triangles.size()));
    m_CollisionMeshData.TakeBakedMeshes(convexMesh, triangleMesh);
}
