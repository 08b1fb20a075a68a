#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mesh/CollisionMeshData.h"
#include "Runtime/Graphics/MeshVertexFormat.h"
#include "Runtime/Graphics/VertexData.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class GfxBuffer;
class GfxDevice;
namespace Palvo
{
class Component;
}
class Mesh;
struct ColorRGBA32;
struct Vector2f;

// Four weights, then the four bones they weigh.
struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];

    static constexpr const char* kTransferTypeName = "BoneInfluence";
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], kBones[i]);
    }
};

// Blend shapes: per-shape vertex offsets, the shapes (frames) and the channels that name them.
struct BlendShapeVertex
{
    Vector3f vertex{0, 0, 0};
    Vector3f normal{0, 0, 0};
    Vector3f tangent{0, 0, 0};
    uint32_t index = 0;

    static constexpr const char* kTransferTypeName = "BlendShapeVertex";
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex", 0x200000);
        transfer.Transfer(normal, "normal", 0x200000);
        transfer.Transfer(tangent, "tangent", 0x200000);
        transfer.Transfer(index, "index");
    }
};
struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static constexpr const char* kTransferTypeName = "MeshBlendShape";
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};
struct MeshBlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static constexpr const char* kTransferTypeName = "MeshBlendShapeChannel";
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};
struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights;

    static constexpr const char* kTransferTypeName = "BlendShapeData";
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
    void Clear()
    {
        vertices.clear();
        shapes.clear();
        channels.clear();
        fullWeights.clear();
    }
    // "" for an index outside the channels.
    const char* GetChannelName(int index) const;
    // The first channel of that exact name, or -1.
    int GetChannelIndex(const char* name) const;
    int GetChannelIndexByHash(uint32_t hash) const;
};
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

enum MeshMessage
{
    kMeshDidModify,        // "OnDidModifyMesh": vertex or index data changed
    kMeshDidModifyBounds,  // "OnDidModifyMeshBounds"
    kMeshDidModifyDelete,  // "OnDidModifyMeshDelete": sent before the data goes
};
const char* GetMeshMessageName(MeshMessage message);

// A component that uses a mesh: it links its node into the mesh's users list and hears the mesh
// messages in list order.
class MeshUserNode
{
public:
    virtual ~MeshUserNode();
    virtual void HandleMeshMessage(Mesh& mesh, MeshMessage message) = 0;
    bool IsLinked() const { return m_Mesh != nullptr; }
    void Unlink();

private:
    friend class Mesh;
    Mesh* m_Mesh = nullptr;
    MeshUserNode* m_Prev = nullptr;
    MeshUserNode* m_Next = nullptr;
};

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

    static constexpr const char* kTransferTypeName = "SubMesh";
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(SubMesh) == 60);

// The bulk data of a mesh, shared with render and job threads by reference.
class SharedMeshData : public ThreadSharedObject
{
public:
    SharedMeshData() : ThreadSharedObject(kMemVertexData) {}
    // Every field; the vertex data keeps its channels, streams and formats.
    explicit SharedMeshData(const SharedMeshData& source)
        : ThreadSharedObject(kMemVertexData), m_VertexData(source.m_VertexData, 0xFFu), m_IndexBuffer(source.m_IndexBuffer),
          m_SubMeshes(source.m_SubMeshes), m_BindPose(source.m_BindPose), m_Skin(source.m_Skin), m_TwoBoneCache(source.m_TwoBoneCache),
          m_OneBoneCache(source.m_OneBoneCache)
    {
    }

    VertexData m_VertexData;
    std::vector<uint8_t> m_IndexBuffer;  // native 16-bit indices
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Matrix4x4f> m_BindPose;
    std::vector<BoneInfluence> m_Skin;  // empty or one per vertex
    std::vector<BoneInfluence2> m_TwoBoneCache;
    std::vector<int32_t> m_OneBoneCache;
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
// skin data, and the device buffers they are uploaded into on demand. The bulk data is shared
// copy-on-write with whoever acquired it: every edit unshares first.
class Mesh : public NamedObject
{
    PALVO_DECLARE_CLASS(Mesh, NamedObject, 43)
    PALVO_DECLARE_TRANSFERS()

public:
    // State flag bits.
    enum
    {
        kVerticesDirty = 1 << 0,
        kIndicesDirty = 1 << 1,
        kDynamicUsage = 1 << 2,
        kSecondUsageHint = 1 << 3,
        kColorsInDeviceOrder = 1 << 4,
    };
    static constexpr uint32_t kMaxVertexCount = 65000;

    Mesh(int32_t memoryLabel, ObjectCreationMode mode);
    // Geometry outside the object registry (batching, tools): no instance ID until one is given.
    Mesh() : Mesh(kMemGeometry, kCreateObjectDefault) {}
    ~Mesh() override;

    // Users hear of the deletion, are unlinked, and the buffers, data and mesh id go.
    void CleanupBeforeDestroy() override;
    // The first upload (a mesh that is not readable is trimmed), then a mesh id.
    void OnAfterLoad(int mode) override;
    // Collision meshes the usage flags ask for are baked when a physics module is there.
    void PrepareAfterLoad() override;
    bool HasNoObjectReferences() const override { return true; }
    // A small number for sorting draw records by mesh; 0 until loaded or created from code.
    uint32_t GetMeshID() const { return m_MeshID; }

    // --- data model ---
    // Gives the vertex data a new count and channel set: forced channels are created anew, missing
    // wanted ones added, unwanted ones removed; common channels keep their values, new bytes are 0.
    void ResizeVertices(uint32_t vertexCount, uint32_t channelMask, uint32_t forceChannels = 0,
                        const ChannelFormatDimension formats[kShaderChannelCount] = kDefaultChannelFormats);
    void GetStreamsLayout(uint32_t out[4]) const;
    void RemoveChannel(int channel);
    void UnshareMeshData();
    void SetChannelsDirty(uint32_t channelMask, bool indicesChanged);
    void ClearSkinCaches();
    void NotifyObjectUsers(MeshMessage message);
    void AddUser(MeshUserNode& user);
    uint32_t GetPrimitiveCount() const;
    void SwapIndexBytes();
    VertexData& GetVertexData() { return m_Shared->m_VertexData; }
    const VertexData& GetVertexData() const { return m_Shared->m_VertexData; }
    // Marks vertices changed after writing through GetVertexData.
    void SetVerticesDirty() { m_StateFlags |= kVerticesDirty; }
    // A channel's first element and stride; null when absent, of another format or too small.
    uint8_t* GetChannelPointer(int channel, uint32_t format, uint32_t minDimension, uint32_t& stride);

    // --- editing ---
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetUVs(int uvSet, const float* values, int dimension, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    void GetVertices(Vector3f* out) const;
    void GetNormals(Vector3f* out) const;
    void GetTangents(Vector4f* out) const;
    void GetColors(float* outRGBA) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetUVs(int uvSet, float* out, int dimension) const;
    // False when refused (logged).
    bool SetIndices(const void* indices, uint32_t count, int subMesh, int32_t topology, bool indicesAre16Bit);
    bool SetTriangles(const uint32_t* indices, uint32_t count, int subMesh)
    {
        return SetIndices(indices, count, subMesh, kPrimitiveTriangles, false);
    }
    void GetTriangles(std::vector<uint32_t>& out) const;
    void GetIndices(std::vector<uint32_t>& out, int subMesh) const;
    void SetSubMeshCount(int count, bool recalculateBounds);
    void Clear(bool keepVertexLayout);
    void RecalculateBounds();
    void RecalculateBoundsAndNotify();
    void RecalculateSubMeshBounds(int subMesh);
    void RecalculateSubMeshVertexRange(int subMesh);
    void RecalculateNormals();
    // A mesh of the filter's own: the given one when the filter already owns it, else a copy of
    // one with vertex bytes named "<name> Instance", else the given (or a new) mesh, named after
    // the filter's game object and woken as made at run time.
    static Mesh* InstantiateForFilter(Mesh* mesh, Palvo::Component& filter);
    int GetOwnerInstanceID() const { return m_OwnerInstanceID; }
    // This mesh becomes the source under a transform: positions as points, normals by the inverse
    // transpose, tangents by the matrix (both renormalised), every other channel as it is. The
    // bounds are copied, not transformed.
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // --- reading ---
    uint32_t GetVertexCount() const { return m_Shared->m_VertexData.GetVertexCount(); }
    uint32_t GetChannelMask() const { return m_Shared->m_VertexData.GetChannelMask(); }
    bool HasIndexData() const { return m_Shared->m_IndexBuffer.size() >= 2; }
    int GetSubMeshCount() const { return static_cast<int>(m_Shared->m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int index) const { return m_Shared->m_SubMeshes[static_cast<size_t>(index)]; }
    const std::vector<uint8_t>& GetIndexBuffer() const { return m_Shared->m_IndexBuffer; }
    const std::vector<BoneInfluence>& GetSkin() const { return m_Shared->m_Skin; }
    // Replaces the bone influences (empty or one per vertex).
    void SetBoneWeights(const BoneInfluence* influences, uint32_t count);
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void SetLocalAABB(const AABB& box) { m_LocalAABB = box; }
    uint8_t GetStateFlags() const { return m_StateFlags; }
    void SetStateFlags(uint8_t flags) { m_StateFlags = flags; }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // An index beyond the last sub-mesh, or a negative one, selects the last.
    int GetClampedSubMeshIndex(int index) const;
    const uint16_t* GetSubMeshIndexPointer(int subMeshIndex) const;
    DrawBuffersRange GetSubMeshDrawRange(int subMeshIndex, bool replaceStrips) const;

    // Channels in a format the device cannot read (16-bit floats without half-float vertices)
    // become floats, normals three of them; then the colour order.
    void ApplyDeviceVertexFormats();
    // Uploads what changed to the current device.
    void CreateMeshBuffers();
    // The load-time upload; a mesh that is not readable (and has no bone influences) then drops
    // its vertex bytes and indices unless told to keep them.
    void UploadMeshData(bool markNoLongerReadable);
    // The device's colour order is the stored order here: only the flag follows the channel.
    void ConvertColorsToDeviceOrder(bool convert);
    void ConvertColorsToStoredOrder(bool convert);

    // --- skinning data ---
    // One element per vertex for 4 (BoneInfluence), 2 (BoneInfluence2, weights renormalised) or 1
    // (int32 bone index) bones per vertex; null for other counts or without bone influences.
    const void* GetSkinInfluences(int bonesPerVertex);
    // A vertex buffer of those influences, made once (null where GetSkinInfluences is, or while
    // the mesh has no uploaded index buffer).
    GfxBuffer* GetSkinBuffer(int bonesPerVertex);
    void DestroySkinBuffers();
    // False when an influence names a bone at or past boneCount, or any negative bone (which
    // sticks until the skin caches are cleared).
    bool ValidateBoneIndices(int boneCount);
    // One box per bind pose around the vertices its bone moves; empty (with an error) when the
    // influences name bones that are not there.
    const std::vector<MinMaxAABB>& GetCachedBonesBounds();
    void SetBindPoses(const Matrix4x4f* poses, uint32_t count);
    const std::vector<Matrix4x4f>& GetBindPoses() const { return m_Shared->m_BindPose; }
    bool GetMeshBuffers(MeshBuffers& out, uint32_t wantedChannels, const Mesh* additionalStreams = nullptr, bool appendOnly = false);

    SharedMeshData* AcquireSharedMeshData() const;
    SharedMeshRenderingData* AcquireSharedMeshRenderingData() const;
    SharedMeshData& GetSharedMeshData() const { return *m_Shared; }
    SharedMeshRenderingData& GetRenderingData() const { return *m_Rendering; }

    // --- serialized form ---
    static constexpr const char* kTransferTypeName = "Mesh";
    static constexpr int kSerializedVersion = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // After a read: indices, sub-meshes, skin and vertex count brought within what the data holds.
    void CheckLoadedGeometry();
    // Handed to the physics module when one is registered; dropped otherwise.
    void TakeCookedCollisionMeshes(const std::vector<uint8_t>& convex, const std::vector<uint8_t>& triangles);
    // The channel arrays of meshes stored before the vertex-data record.
    void ApplySeparateChannels(uint32_t mask, const std::vector<Vector3f>& vertices, const std::vector<Vector3f>& normals,
                               const std::vector<Vector2f>& uv, const std::vector<Vector2f>& uv1, const std::vector<Vector4f>& tangents,
                               const std::vector<ColorRGBA32>& colors);
    void* GetConvexCollisionMesh() const { return m_CollisionMeshData.GetConvexMesh(); }
    void* GetTriangleCollisionMesh() const { return m_CollisionMeshData.GetTriangleMesh(); }
    // The shared collision mesh of that kind, cooked through the physics module when absent.
    void* GetCollisionConvexMesh() { return m_CollisionMeshData.GetSharedConvexMesh(*this); }
    void* GetCollisionTriangleMesh() { return m_CollisionMeshData.GetSharedTriangleMesh(*this); }
    bool CollisionNeedsRebuild() const { return m_CollisionMeshData.HasChanged(); }
    CollisionMeshData& GetCollisionMeshData() { return m_CollisionMeshData; }

    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    BlendShapeData m_Shapes;
    std::vector<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MeshUsageFlags = 0;

private:
    friend class MeshUserNode;
    // Copies one channel between the mesh and a caller's tightly packed array.
    void CopyChannelOut(int channel, ChannelFormatDimension format, void* out) const;
    void MinMaxOfIndices(const uint16_t* indices, uint32_t count, Vector3f& minimum, Vector3f& maximum) const;
    void SetChannelFromArray(int channel, ChannelFormatDimension format, const void* values, uint32_t count);

    SharedMeshData* m_Shared;
    SharedMeshRenderingData* m_Rendering;
    uint8_t m_StateFlags = kVerticesDirty | kIndicesDirty;
    AABB m_LocalAABB;
    int32_t m_MaxBoneIndex = -1;
    uint32_t m_MeshID = 0;
    MeshUserNode* m_FirstUser = nullptr;
    MeshUserNode* m_LastUser = nullptr;
    std::vector<MinMaxAABB> m_CachedBonesBounds;
    CollisionMeshData m_CollisionMeshData;
    GfxBuffer* m_SkinBuffers[3] = {};  // 4, 2 and 1 bones per vertex
    int m_OwnerInstanceID = 0;  // the mesh filter this mesh was instantiated for
};

// The users told in the lighting units' kinds: 1 the mesh's data changed, 0 the mesh is going
// away; other kinds tell nobody.
void NotifyMeshUsers(Mesh& mesh, int kind);

// Draws one sub-mesh (index clamped) from prepared buffers; the vertex offset is added to the
// range's base vertex. Strips are replaced by their triangle lists while tessellation is active,
// quads while it is not.
void DrawMeshBuffersRaw(const MeshBuffers& buffers, const Mesh& mesh, const VertexChannelBindings& channels, int subMeshIndex,
                        uint32_t vertexOffset = 0);
// The range DrawMeshBuffersRaw draws for a sub-mesh table (index clamped; empty table: an empty range).
DrawBuffersRange GetSubMeshDrawRange(const std::vector<SubMesh>& subMeshes, int subMeshIndex, bool replaceStrips);
// Whether the device draws with a tessellation stage (hull or domain program active).
bool IsTessellationActive(GfxDevice& device);
