#pragma once

// The serialized form of a mesh, told once to every transfer kind.

#include <type_traits>
#include <vector>

#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/BaseClasses/TransferStreams.h"

namespace MeshTransferDetail
{
template<class T>
constexpr bool kIsChecked = std::is_same_v<T, CheckedReadTransfer>;
// The streamed readers hand records their shared base.
template<class T>
constexpr bool kIsStreamedRead = std::is_base_of_v<StreamedReadTransferBase<false>, T> || std::is_base_of_v<StreamedReadTransferBase<true>, T>;
template<class T>
constexpr bool kIsRead = kIsChecked<T> || kIsStreamedRead<T>;

// Meshes stored before the vertex-data record kept one array per channel.
template<class TransferFunction>
void ReadSeparateChannels(Mesh& mesh, TransferFunction& transfer)
{
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uv, uv1;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    transfer.Transfer(vertices, "m_Vertices", 1);
    transfer.Transfer(uv, "m_UV", 1);
    transfer.Transfer(uv1, "m_UV1", 1);
    transfer.Transfer(tangents, "m_Tangents", 1);
    transfer.Transfer(normals, "m_Normals", 1);
    transfer.Transfer(colors, "m_Colors", 1);
    uint32_t mask = 0;
    mask |= vertices.empty() ? 0u : 0x01u;
    mask |= normals.empty() ? 0u : 0x02u;
    mask |= colors.empty() ? 0u : 0x04u;
    mask |= uv.empty() ? 0u : 0x08u;
    mask |= uv1.empty() ? 0u : 0x10u;
    mask |= tangents.empty() ? 0u : 0x80u;
    mesh.ApplySeparateChannels(mask, vertices, normals, uv, uv1, tangents, colors);
}
}

template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    int32_t storedTopology = topology;
    transfer.Transfer(storedTopology, "topology");
    if constexpr (MeshTransferDetail::kIsChecked<TransferFunction>)
    {
        // The first version had a strip flag instead of a topology.
        if (transfer.IsStoredVersion(1))
        {
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            if (transfer.DidReadLastField())
                storedTopology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        }
    }
    topology = storedTopology;
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    using namespace MeshTransferDetail;
    constexpr bool kReading = kIsRead<TransferFunction>;
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    UnshareMeshData();
    // Colours go out and come in stored order; the device order is the same here, so only the
    // flag is kept.
    const bool deviceOrder = (m_StateFlags & kColorsInDeviceOrder) != 0;

    transfer.Transfer(m_Shared->m_SubMeshes, "m_SubMeshes", 1);
    transfer.Transfer(m_Shapes, "m_Shapes", 1);
    transfer.Transfer(m_Shared->m_BindPose, "m_BindPose", 1);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", 1);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
    transfer.Align();

    const bool compressed = m_MeshCompression != 0 && (transfer.GetFlags() & kTransferNoGameObjectLinks) == 0;
    if (!compressed)
    {
        // A write for the other byte order stores the index and vertex bytes the way a swapped
        // read swaps them back; the bytes in memory are put back afterwards.
        bool swapWritten = false;
        if constexpr (std::is_same_v<TransferFunction, StreamedWriteTransfer>)
            swapWritten = (transfer.GetFlags() & kTransferSwapBytes) != 0;
        if (swapWritten)
        {
            SwapIndexBytes();
            m_Shared->m_VertexData.SwapEndianness();
        }
        transfer.Transfer(m_Shared->m_IndexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(m_Shared->m_Skin, "m_Skin", 1);
        bool separate = false;
        if constexpr (kIsChecked<TransferFunction>)
            separate = transfer.IsStoredVersionAtMost(5);
        if constexpr (kIsChecked<TransferFunction>)
        {
            if (separate)
                ReadSeparateChannels(*this, transfer);
        }
        if (!separate)
            transfer.Transfer(m_Shared->m_VertexData, "m_VertexData", 1);
        if (swapWritten)
        {
            SwapIndexBytes();
            m_Shared->m_VertexData.SwapEndianness();
        }
        if constexpr (kReading)
        {
            // The vertex bytes are stored as they were; the separate arrays of old meshes were
            // read value by value, already in this order.
            if (transfer.IsByteSwapped())
            {
                SwapIndexBytes();
                if (!separate)
                    m_Shared->m_VertexData.SwapEndianness();
            }
        }
    }
    else
    {
        std::vector<uint8_t> indexScratch;
        std::vector<BoneInfluence> skinScratch;
        VertexData vertexScratch;
        transfer.Transfer(indexScratch, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(skinScratch, "m_Skin", 1);
        transfer.Transfer(vertexScratch, "m_VertexData", 1);
    }
    transfer.Align();

    CompressedMesh record;
    if constexpr (std::is_same_v<TransferFunction, StreamedWriteTransfer>)
    {
        if (compressed)
            record.Compress(*this, GetMeshCompressionBitSizes(m_MeshCompression));
    }
    transfer.Transfer(record, "m_CompressedMesh", 1);
    if constexpr (kReading)
    {
        bool present = true;
        if constexpr (kIsChecked<TransferFunction>)
            present = transfer.DidReadLastField();
        if (compressed && present)
            record.Decompress(*this);
    }
    m_StateFlags = static_cast<uint8_t>(deviceOrder ? (m_StateFlags | kColorsInDeviceOrder) : (m_StateFlags & ~kColorsInDeviceOrder));

    transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);
    // Cooked collision bytes are not kept after loading: written empty.
    std::vector<uint8_t> convex, triangles;
    transfer.Transfer(convex, "m_BakedConvexCollisionMesh", 1);
    transfer.Align();
    transfer.Transfer(triangles, "m_BakedTriangleCollisionMesh", 1);
    transfer.Align();
    if constexpr (kReading)
    {
        // Sub-meshes are read even where the geometry is not (a compressed record that is
        // missing or corrupt): check them against whatever indices the mesh holds.
        CheckLoadedGeometry();
        m_StateFlags |= kVerticesDirty | kIndicesDirty;
        TakeCookedCollisionMeshes(convex, triangles);
    }
}
