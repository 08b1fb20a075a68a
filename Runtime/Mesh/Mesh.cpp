/*
 * Keeps a mesh's vertex, index and skin data in memory, edits it, and uploads it to device buffers
 * when it is needed for drawing. The data and the device buffers sit in two reference-counted
 * records: an edit first makes the data record private through UnshareMeshData, and an upload
 * moves to a new buffer record when another holder has the old one. Edits set dirty flags and
 * notify the linked mesh users. CreateMeshBuffers later works off those flags, run by
 * UploadMeshData or GetMeshBuffers, and the draw functions combine the resulting streams with a
 * sub-mesh's range.
 */
#include "Runtime/Mesh/Mesh.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/MemoryStreams.h"
#include "Runtime/Utilities/HandleAllocator.h"
#include "Runtime/Utilities/Word.h"

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/GfxResources.h"

namespace
{
// UpdateBuffer flag: the bytes stay valid until the device released its reference on them.
constexpr uint32_t kSourceStaysValid = 1;

// Appends the triangle list of a strip or quad sub-mesh to the index copy.
void AppendTriangleList(std::vector<uint16_t>& indices, SubMesh& subMesh, const uint16_t* source)
{
    // A strip of n indices gives up to n - 2 triangles, and each group of four quad indices gives
    // two. The list goes behind what the vector already holds, so the byte ranges of other
    // sub-meshes stay valid.
    const uint32_t n = subMesh.indexCount;
    const size_t start = indices.size();
    if (subMesh.topology == kPrimitiveTriangleStrip)
    {
        if (n <= 2)
            return;
        for (uint32_t j = 0; j + 2 < n; ++j)
        {
            const uint16_t a = source[j], b = source[j + 1], c = source[j + 2];
            // A triangle that repeats an index has no area. Strips use such triangles to join
            // separate pieces, so they are left out of the list.
            if (a == b || a == c || b == c)
                continue;
            // Winding alternates along a strip, so odd triangles swap their first two indices.
            // Strip 0 1 2 3 becomes 0 1 2 and 2 1 3, both facing the same way.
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
            // The quad is split along the diagonal from its first to its third corner: 0 1 2 3
            // becomes 0 1 2 and 0 2 3.
            indices.insert(indices.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        }
    }
    // The start is kept in bytes and the length in indices. A list appended after 10 indices
    // starts at byte 20.
    subMesh.triangleListFirstByte = static_cast<uint32_t>(start * 2);
    subMesh.triangleListIndexCount = static_cast<uint32_t>(indices.size() - start);
}

// False when a stream finds the record full.
bool AppendStreams(MeshBuffers& out, const VertexStreamSource (&streams)[MeshBuffers::kMaxStreams], bool& any)
{
    for (const VertexStreamSource& stream : streams)
    {
        // The first empty slot ends the walk, so streams have to fill their slots from 0 without
        // gaps to be bound.
        if (stream.buffer == nullptr)
            break;
        if (out.streamCount >= MeshBuffers::kMaxStreams)
            return false;
        out.streams[out.streamCount++] = stream;
        any = true;
    }
    return true;
}

// Cut streams would leave the declaration naming streams the draw does not bind: no draw.
bool RefuseTooManyStreams(MeshBuffers& out)
{
    ErrorString(kTooManyVertexStreamsMessage);
    out.Clear();
    return false;
}
}

// --- Shared rendering data ---

void SharedMeshRenderingData::CreateIndexBuffer()
{
    // Overwrites the pointer without deleting what it held, so call it only while indexBuffer is
    // null, as CreateMeshBuffers does.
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

// Empties the record but leaves it alive for other holders. With vertexFormat null, their
// GetMeshBuffers calls return false, so they get no deleted buffers to draw with.
void SharedMeshRenderingData::ReleaseAll()
{
    ReleaseIndexBuffer();
    for (int stream = 0; stream < MeshBuffers::kMaxStreams; ++stream)
        ReleaseVertexBuffer(stream);
    vertexFormat = nullptr;
}

// Works from the buffer record alone, without the mesh, for holders that acquired the record. It
// uploads nothing, so it yields what the last upload left. The vertex count and channel mask come
// from the caller and must match that upload.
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
    // The result can be ignored here: the list was just emptied, and one record has no more
    // streams than the list can take.
    AppendStreams(out, streams, any);
    uint32_t present = channelMask;
    if (replacementStream0 != nullptr)
    {
        // Only the buffer is exchanged and the stride of stream 0 stays, so the replacement must
        // have the same vertex layout as the stream it stands in for.
        out.streams[0].buffer = replacementStream0;
        out.streamCount = std::max(out.streamCount, 1);
    }
    const MeshVertexFormat* second = nullptr;
    if (additional != nullptr)
    {
        bool appended = false;
        if (!AppendStreams(out, additional->streams, appended))
            return RefuseTooManyStreams(out);
        if (appended && additional->vertexFormat != nullptr)
        {
            // The extra channels count as present only when streams were really appended.
            // Otherwise the declaration would name channels that nothing supplies.
            present |= additionalMask;
            second = additional->vertexFormat;
        }
    }
    // This comes after both stream sets are in, because it depends on the channels that are
    // present by then.
    if (!AddDefaultVertexStreams(GetGfxDevice(), out, vertexCount, wanted, present))
        return RefuseTooManyStreams(out);
    out.vertexDeclaration = vertexFormat->GetVertexDeclaration(wanted, second);
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

// --- Mesh users ---

const char* GetMeshMessageName(MeshMessage message)
{
    // Values other than the two named cases get the delete message's name.
    switch (message)
    {
        case kMeshDidModify: return "OnDidModifyMesh";
        case kMeshDidModifyBounds: return "OnDidModifyMeshBounds";
        default: return "OnDidModifyMeshDelete";
    }
}

// A user may be destroyed while still registered. Unlinking here keeps the mesh's list free of
// dangling nodes.
MeshUserNode::~MeshUserNode()
{
    Unlink();
}

// Takes the node out in constant time by joining its neighbours, or by moving the mesh's first or
// last pointer when a neighbour is missing. A node on no list has a null m_Mesh, so repeated calls
// do nothing.
void MeshUserNode::Unlink()
{
    if (m_Mesh == nullptr)
        return;
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        m_Mesh->m_FirstUser = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
    else
        m_Mesh->m_LastUser = m_Prev;
    m_Mesh = nullptr;
    m_Prev = m_Next = nullptr;
}

// --- Mesh ---

namespace
{
const char* const kMeshVerticesTooLarge = "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.";
// The placeholder takes the name of the array property, such as normals or uv2.
const char* const kMeshOutOfBounds = "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";

// Fills the whole table with the default formats and replaces one entry, since ResizeVertices
// takes a format for every channel.
ChannelFormatDimension MeshFormatsWith(int channel, ChannelFormatDimension format, ChannelFormatDimension (&out)[kShaderChannelCount])
{
    std::memcpy(out, kDefaultChannelFormats, sizeof(out));
    out[channel] = format;
    return format;
}

// Appends a sub-mesh as plain triangles in 32-bit indices. The last branch treats whatever is
// neither triangles nor quads as a strip, so the caller must sort out lines and points first, as
// GetTriangles does.
void AppendTrianglesOf(std::vector<uint32_t>& out, const SubMesh& sub, const uint16_t* s)
{
    const uint32_t n = sub.indexCount;
    if (sub.topology == kPrimitiveTriangles)
        out.insert(out.end(), s, s + n);
    else if (sub.topology == kPrimitiveQuads)
    {
        for (uint32_t q = 0; q + 4 <= n; q += 4)
            out.insert(out.end(), {s[q], s[q + 1], s[q + 2], s[q], s[q + 2], s[q + 3]});
    }
    else
    {
        for (uint32_t j = 0; j + 2 < n; ++j)
        {
            const uint16_t a = s[j], b = s[j + 1], c = s[j + 2];
            if (a == b || a == c || b == c)
                continue;
            if ((j & 1u) == 0)
                out.insert(out.end(), {a, b, c});
            else
                out.insert(out.end(), {b, a, c});
        }
    }
}
}

PALVO_IMPLEMENT_CLASS(Mesh)

namespace
{
// Mesh ids: small reusable numbers. The allocator lives while any id is out.
HandleAllocator* s_MeshIDs = nullptr;
uint32_t s_MeshIDsOut = 0;

// Creates the allocator for the first id. The count of ids that are out lets FreeMeshID delete the
// allocator with the last one. Neither function takes a lock, so calls must not overlap.
uint32_t AllocateMeshID()
{
    if (s_MeshIDs == nullptr)
        s_MeshIDs = PALVO_NEW(HandleAllocator, kMemGeometry, kMemGeometry);
    ++s_MeshIDsOut;
    return s_MeshIDs->AllocateIndex();
}

// The id must have come from AllocateMeshID and be freed once, since the count decides when the
// allocator goes away.
void FreeMeshID(uint32_t id)
{
    s_MeshIDs->FreeIndex(id);
    if (--s_MeshIDsOut == 0)
    {
        PALVO_DELETE(s_MeshIDs, kMemGeometry);
        s_MeshIDs = nullptr;
    }
}
}

Mesh::Mesh(int32_t memoryLabel, ObjectCreationMode mode)
    : NamedObject(memoryLabel, mode), m_Shared(PALVO_NEW(SharedMeshData, kMemVertexData)),
      m_Rendering(PALVO_NEW(SharedMeshRenderingData, kMemVertexData))
{
    // A new mesh has one empty sub-mesh, so SetIndices can be called for sub-mesh 0 without
    // calling SetSubMeshCount first.
    m_Shared->m_SubMeshes.push_back(SubMesh{});
}

Mesh::~Mesh()
{
    // Meshes that never went through the object registry's destruction clean up here.
    if (m_Shared != nullptr)
        Mesh::CleanupBeforeDestroy();
}

// Ends the mesh's use of its data while the object itself still exists. Both record pointers are
// null afterwards. That makes a second call return at once and tells the destructor that nothing
// is left to do.
void Mesh::CleanupBeforeDestroy()
{
    if (m_Shared == nullptr)
        return;
    // Users hear of the deletion while the data is still there.
    NotifyObjectUsers(kMeshDidModifyDelete);
    // Unlink moves m_FirstUser on to the next node, so the loop ends with an empty list and no
    // user keeps a pointer to this mesh.
    while (m_FirstUser != nullptr)
        m_FirstUser->Unlink();
    m_CollisionMeshData.Cleanup();
    m_Rendering->ReleaseAll();
    DestroySkinBuffers();
    m_StateFlags |= kVerticesDirty | kIndicesDirty;
    m_Rendering->Release(kMemVertexData);
    m_Shared->Release(kMemVertexData);
    m_Rendering = nullptr;
    m_Shared = nullptr;
    // An id of 0 means that none was given, as for a mesh that never reached OnAfterLoad.
    if (m_MeshID != 0)
        FreeMeshID(m_MeshID);
    m_MeshID = 0;
}

// Makes loaded or newly filled data drawable. A mesh that is not readable may lose its copy in
// memory during the upload. The id is given once and survives later calls.
void Mesh::OnAfterLoad(int)
{
    UploadMeshData(!m_IsReadable);
    if (m_MeshID == 0)
        m_MeshID = AllocateMeshID();
}

void Mesh::PrepareAfterLoad()
{
    m_CollisionMeshData.CreateRequestedMeshes(*this, m_MeshUsageFlags);
}

void Mesh::AddUser(MeshUserNode& user)
{
    // A node has only one pair of links, so it must leave its old list, even this mesh's own,
    // before it is linked again. Adding a user twice moves it to the tail.
    user.Unlink();
    user.m_Mesh = this;
    // Appended at the tail, so messages reach users in the order they came, without a walk
    // (a shared mesh may have thousands of users).
    user.m_Prev = m_LastUser;
    user.m_Next = nullptr;
    if (m_LastUser != nullptr)
        m_LastUser->m_Next = &user;
    else
        m_FirstUser = &user;
    m_LastUser = &user;
}

void Mesh::NotifyObjectUsers(MeshMessage message)
{
    for (MeshUserNode* user = m_FirstUser; user != nullptr;)
    {
        // The next node is read before the call, so a user may unlink itself while it handles the
        // message.
        MeshUserNode* next = user->m_Next;
        user->HandleMeshMessage(*this, message);
        user = next;
    }
}

// Maps the plain number to a message: 1 reports a change and 0 a deletion. Other values send
// nothing.
void NotifyMeshUsers(Mesh& mesh, int kind)
{
    if (kind == 1)
        mesh.NotifyObjectUsers(kMeshDidModify);
    else if (kind == 0)
        mesh.NotifyObjectUsers(kMeshDidModifyDelete);
}

// Copy on write: with other holders the mesh moves to its own copy and gives up one reference to
// the old record. Call it before writing to m_Shared. References and pointers into the old record
// must be fetched again afterwards, because they no longer belong to this mesh.
void Mesh::UnshareMeshData()
{
    if (m_Shared->GetRefCount() == 1)
        return;
    SharedMeshData* copy = PALVO_NEW(SharedMeshData, kMemVertexData, *m_Shared);
    m_Shared->Release(kMemVertexData);
    m_Shared = copy;
}

// Chooses which channels share a stream. Skinned meshes and those with blend shapes use the
// default split. Others keep the channels of streams 1 to 3 where they are, and stream 0 takes all
// the rest. If stream 1 holds mask 0x02 and the other two are empty, stream 0 gets 0xFD.
void Mesh::GetStreamsLayout(uint32_t out[4]) const
{
    if (!m_Shared->m_Skin.empty() || !m_Shapes.channels.empty())
    {
        std::memcpy(out, kDefaultStreamMasks, sizeof(uint32_t) * 4);
        return;
    }
    m_Shared->m_VertexData.GetStreamMasks(out);
    out[0] = 0xFFu & ~(out[1] | out[2] | out[3]);
}

// Changes the vertex count and the channel set in one step. channelMask is the full set wanted
// afterwards, while forceChannels names channels to lay out again in the given format even if they
// exist. Without a change in count or channels and with nothing forced, it returns before the data
// is unshared.
void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channelMask, uint32_t forceChannels, const ChannelFormatDimension formats[kShaderChannelCount])
{
    const uint32_t current = GetChannelMask();
    if (vertexCount == GetVertexCount() && forceChannels == 0 && channelMask == current)
        return;
    UnshareMeshData();
    uint32_t streams[4];
    GetStreamsLayout(streams);
    // Channels to add and to remove are passed separately. With current mask 0b011 and wanted mask
    // 0b101, channel 2 is added and channel 1 removed.
    m_Shared->m_VertexData.Resize(vertexCount, forceChannels | (channelMask & ~current), current & ~channelMask, streams, formats);
    // Skin entries run parallel to the vertices, so they follow the count. New vertices get
    // default influences.
    if (!m_Shared->m_Skin.empty())
        m_Shared->m_Skin.resize(vertexCount, BoneInfluence{});
    m_StateFlags |= kVerticesDirty;
}

void Mesh::RemoveChannel(int channel)
{
    ResizeVertices(GetVertexCount(), GetChannelMask() & ~(1u << channel));
}

// Marks what the next upload has to send and tells the users. The users are told even when the
// mask is 0 and no index changed.
void Mesh::SetChannelsDirty(uint32_t channelMask, bool indicesChanged)
{
    if (channelMask != 0)
        m_StateFlags |= kVerticesDirty;
    if (indicesChanged)
        m_StateFlags |= kIndicesDirty;
    // Bit 0 is the position channel. Collision data and bone bounds depend on positions and
    // triangles, so a change of normals or texture coordinates leaves them valid.
    if ((channelMask & 1u) != 0 || indicesChanged)
    {
        m_CollisionMeshData.MarkChanged();
        m_CachedBonesBounds.clear();
    }
    NotifyObjectUsers(kMeshDidModify);
}

// Must follow each change of influences, because the two-bone and one-bone arrays, the largest
// bone index and the device copies are all derived from them. -1 marks the largest index as not
// yet computed.
void Mesh::ClearSkinCaches()
{
    m_CachedBonesBounds.clear();
    m_Shared->m_TwoBoneCache.clear();
    m_Shared->m_OneBoneCache.clear();
    m_MaxBoneIndex = -1;
    DestroySkinBuffers();
}

void Mesh::DestroySkinBuffers()
{
    for (GfxBuffer*& buffer : m_SkinBuffers)
    {
        // Without a device its buffers went with it.
        if (buffer != nullptr && IsGfxDevice())
            GetGfxDevice().DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

// Returns a device buffer of influences for 4, 2 or 1 bones per vertex, created on first use and
// kept until the skin or the mesh buffers change. Null comes back without a skin, a device or an
// index buffer, and for other bone counts.
GfxBuffer* Mesh::GetSkinBuffer(int bonesPerVertex)
{
    const void* influences = GetSkinInfluences(bonesPerVertex);
    if (influences == nullptr || !IsGfxDevice())
        return nullptr;
    MeshBuffers buffers;
    buffers.Clear();
    // This runs before the slot is looked up because it may upload the mesh, and an upload
    // destroys the skin buffers. A pointer read earlier could be stale.
    GetMeshBuffers(buffers, GetChannelMask());
    if (buffers.indexBuffer == nullptr)
        return nullptr;
    // GetSkinInfluences has already turned down counts other than 4, 2 and 1, so the last slot
    // stands for one bone.
    const int slot = bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : 2;
    if (m_SkinBuffers[slot] != nullptr)
        return m_SkinBuffers[slot];
    static const size_t kElementBytes[3] = {sizeof(BoneInfluence), sizeof(BoneInfluence2), sizeof(int32_t)};
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = device.CreateVertexBuffer();
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, GfxBuffer::kUsageStatic, 0, kElementBytes[slot] * m_Shared->m_Skin.size(), influences, 0);
    m_SkinBuffers[slot] = buffer;
    return buffer;
}

// Turns half-float channels into full floats on devices that cannot read half floats as vertex
// input. The memory copy itself changes, so later reads and uploads see the new layout. Without
// vertex bytes there is nothing to convert.
void Mesh::ApplyDeviceVertexFormats()
{
    const VertexData& data = m_Shared->m_VertexData;
    ChannelFormatDimension formats[kShaderChannelCount];
    data.GetChannelFormats(formats);
    uint32_t convert = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (!data.HasChannel(channel) || formats[channel].format != kChannelFormatFloat16 || GetGraphicsCaps().hasVertexHalfFloat)
            continue;
        formats[channel].format = kChannelFormatFloat;
        // Converted normals are stored with three components, whatever dimension the half-float
        // channel had.
        if (channel == kShaderChannelNormal)
            formats[channel].dimension = 3;
        convert |= 1u << channel;
    }
    if (convert != 0 && data.GetDataPtr() != nullptr)
    {
        UnshareMeshData();
        // A full copy is taken first because Resize lays the channels out anew. The old values are
        // then converted from that copy into the new format.
        VertexData source(m_Shared->m_VertexData, 0xFFu);
        uint32_t streams[4];
        GetStreamsLayout(streams);
        m_Shared->m_VertexData.Resize(source.GetVertexCount(), convert, 0, streams, formats);
        m_Shared->m_VertexData.CopyChannelsFrom(source.GetVertexCount(), convert, source);
        m_StateFlags |= kVerticesDirty;
    }
    ConvertColorsToDeviceOrder(true);
}

// Hands out the influences in the form the skinning needs. Four bones are the stored data, and the
// smaller forms are built once and kept in the shared record. The pointer holds until the skin
// changes or ClearSkinCaches runs.
const void* Mesh::GetSkinInfluences(int bonesPerVertex)
{
    SharedMeshData& shared = *m_Shared;
    if (shared.m_Skin.empty())
        return nullptr;
    switch (bonesPerVertex)
    {
        case 4:
            return shared.m_Skin.data();
        case 2:
            if (shared.m_TwoBoneCache.empty())
            {
                shared.m_TwoBoneCache.reserve(shared.m_Skin.size());
                for (const BoneInfluence& b : shared.m_Skin)
                {
                    // The two weights kept are scaled to add up to 1 again: 0.6 and 0.2 become
                    // 0.75 and 0.25. If both are 0 they stay 0, which avoids a division by zero.
                    const float sum = b.weight[0] + b.weight[1];
                    const float w0 = sum != 0.0f ? b.weight[0] / sum : 0.0f;
                    const float w1 = sum != 0.0f ? b.weight[1] / sum : 0.0f;
                    shared.m_TwoBoneCache.push_back(BoneInfluence2{{w0, w1}, {b.boneIndex[0], b.boneIndex[1]}});
                }
            }
            return shared.m_TwoBoneCache.data();
        case 1:
            if (shared.m_OneBoneCache.empty())
            {
                shared.m_OneBoneCache.reserve(shared.m_Skin.size());
                // With one bone the weight is implied, so only the first bone's index is kept.
                for (const BoneInfluence& b : shared.m_Skin)
                    shared.m_OneBoneCache.push_back(b.boneIndex[0]);
            }
            return shared.m_OneBoneCache.data();
        default:
            return nullptr;
    }
}

// Scans the skin once and remembers the largest index, so later calls are a single comparison. -2
// records that a negative index was found, which no bone count can satisfy. Indices with zero
// weight count too.
bool Mesh::ValidateBoneIndices(int boneCount)
{
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex == -1)
    {
        int32_t largest = 0;
        for (const BoneInfluence& b : m_Shared->m_Skin)
        {
            for (int32_t index : b.boneIndex)
            {
                if (index < 0)
                {
                    m_MaxBoneIndex = -2;
                    return false;
                }
                largest = std::max(largest, index);
            }
        }
        // This answer is not cached, so an influence set given later is still scanned.
        if (m_Shared->m_Skin.empty())
            return boneCount > 0;
        m_MaxBoneIndex = largest;
    }
    // Indices start at 0: a largest index of 5 needs at least 6 bones.
    return m_MaxBoneIndex < boneCount;
}

// Computes one box per bone, in the space of that bone's bind pose, around the vertices it
// influences. The result is kept until positions, triangles, the skin or the bind poses change. An
// invalid bone index gives an empty list.
const std::vector<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    const std::vector<Matrix4x4f>& poses = m_Shared->m_BindPose;
    if (!m_CachedBonesBounds.empty() && m_CachedBonesBounds.size() == poses.size())
        return m_CachedBonesBounds;
    m_CachedBonesBounds.clear();
    if (!ValidateBoneIndices(static_cast<int>(poses.size())))
    {
        ErrorStringObject("Bone influences index is not within the number of bones.", GetInstanceID());
        return m_CachedBonesBounds;
    }
    const float inf = std::numeric_limits<float>::infinity();
    // Each box starts inside out, so the first point sets both ends. A bone without weighted
    // vertices keeps this form, with its minimum above its maximum, and callers have to expect
    // that.
    m_CachedBonesBounds.assign(poses.size(), MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)));
    const uint32_t count = std::min<uint32_t>(GetVertexCount(), static_cast<uint32_t>(m_Shared->m_Skin.size()));
    std::vector<Vector3f> positions(GetVertexCount());
    GetVertices(positions.data());
    // Each vertex spans its own position and every blend-shape position of it.
    std::vector<Vector3f> low(positions), high(positions);
    for (const BlendShapeVertex& shape : m_Shapes.vertices)
    {
        if (shape.index >= low.size())
            continue;
        // Shape entries are offsets from the base position. With a base x of 1 and offsets of -0.5
        // and 2, the vertex spans 0.5 to 3.
        const Vector3f moved = positions[shape.index] + shape.vertex;
        for (int c = 0; c < 3; ++c)
        {
            low[shape.index][c] = std::min(low[shape.index][c], moved[c]);
            high[shape.index][c] = std::max(high[shape.index][c], moved[c]);
        }
    }
    const auto extend = [](MinMaxAABB& box, const Vector3f& p) {
        for (int c = 0; c < 3; ++c)
        {
            box.m_Min[c] = std::min(box.m_Min[c], p[c]);
            box.m_Max[c] = std::max(box.m_Max[c], p[c]);
        }
    };
    for (uint32_t v = 0; v < count; ++v)
    {
        const BoneInfluence& b = m_Shared->m_Skin[v];
        for (int k = 0; k < 4; ++k)
        {
            // Unused influence slots have weight 0 and would otherwise stretch the box of
            // whichever bone their index names. The index needs no check here, since
            // ValidateBoneIndices has compared all of them with the pose count.
            if (b.weight[k] <= 0.0f)
                continue;
            MinMaxAABB& box = m_CachedBonesBounds[static_cast<size_t>(b.boneIndex[k])];
            const Matrix4x4f& pose = poses[static_cast<size_t>(b.boneIndex[k])];
            extend(box, pose.MultiplyPoint3(low[v]));
            if (!(high[v] == low[v]))
                extend(box, pose.MultiplyPoint3(high[v]));
        }
    }
    return m_CachedBonesBounds;
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, uint32_t count)
{
    UnshareMeshData();
    m_Shared->m_BindPose.assign(poses, poses + count);
    ClearSkinCaches();
}

// Only sets or clears the flag and rewrites no bytes. The flag is set only for a colour channel in
// the packed colour format, so float colours leave it cleared.
void Mesh::ConvertColorsToDeviceOrder(bool)
{
    const ChannelInfo& color = GetVertexData().GetChannel(kShaderChannelColor);
    if (!GetVertexData().HasChannel(kShaderChannelColor) || color.format != kChannelFormatColor)
    {
        m_StateFlags &= static_cast<uint8_t>(~kColorsInDeviceOrder);
        return;
    }
    m_StateFlags |= kColorsInDeviceOrder;
}

void Mesh::ConvertColorsToStoredOrder(bool)
{
    m_StateFlags &= static_cast<uint8_t>(~kColorsInDeviceOrder);
}

// The order matters: the format conversion can mark vertices dirty, so it has to come before the
// upload. Afterwards, a mesh that is neither readable nor skinned gives up its memory copy, except
// for the parts that m_KeepVertices and m_KeepIndices hold.
void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCaches();
    ApplyDeviceVertexFormats();
    if (m_StateFlags & (kVerticesDirty | kIndicesDirty))
        CreateMeshBuffers();
    // Skinned meshes keep their data even when they are marked as not readable.
    if (m_IsReadable || !m_Shared->m_Skin.empty())
        return;
    // Unsharing first means only this mesh loses the data and other holders of the record keep
    // theirs.
    UnshareMeshData();
    if (!m_KeepVertices)
        m_Shared->m_VertexData.ReleaseData();  // the layout and count stay
    if (!m_KeepIndices)
        std::vector<uint8_t>().swap(m_Shared->m_IndexBuffer);
}

// Counts by topology, with a quad as two triangles: 10 quad indices make 2 whole quads, so 4. A
// strip of 5 counts 3. Triangles without area are included, so the sum can exceed what
// GetTriangles returns.
uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t total = 0;
    for (const SubMesh& sub : m_Shared->m_SubMeshes)
    {
        const uint32_t n = sub.indexCount;
        switch (sub.topology)
        {
            case kPrimitiveTriangles: total += n / 3; break;
            case kPrimitiveTriangleStrip: total += n >= 2 ? n - 2 : 0; break;
            case kPrimitiveQuads: total += (n / 4) * 2; break;
            case kPrimitiveLines: total += n / 2; break;
            case kPrimitiveLineStrip: total += n >= 1 ? n - 1 : 0; break;
            case kPrimitivePoints: total += n; break;
            default: break;
        }
    }
    return total;
}

// Swaps the two bytes of each 16-bit index, so a second call restores the first state. A leftover
// single byte at the end is not touched.
void Mesh::SwapIndexBytes()
{
    std::vector<uint8_t>& bytes = m_Shared->m_IndexBuffer;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

// Gives direct access only when the channel has exactly this format and at least this many
// components. Otherwise it returns null and leaves stride unset. The pointer goes into the shared
// record, so unshare before writing, and fetch it again after a resize.
uint8_t* Mesh::GetChannelPointer(int channel, uint32_t format, uint32_t minDimension, uint32_t& stride)
{
    const VertexData& data = m_Shared->m_VertexData;
    const ChannelInfo& info = data.GetChannel(channel);
    if (!data.HasChannel(channel) || info.format != format || info.dimension < minDimension)
        return nullptr;
    stride = data.GetStream(info.stream).stride;
    return data.GetChannelPointer(channel, 0);
}

// A null pointer or a count of 0 removes the skin. The caches go in either case, because they were
// derived from the old influences.
void Mesh::SetBoneWeights(const BoneInfluence* influences, uint32_t count)
{
    UnshareMeshData();
    if (influences == nullptr || count == 0)
        m_Shared->m_Skin.clear();
    else
        m_Shared->m_Skin.assign(influences, influences + count);
    ClearSkinCaches();
    SetChannelsDirty(GetChannelMask(), false);
}

// --- editing ---

void Mesh::SetChannelFromArray(int channel, ChannelFormatDimension format, const void* values, uint32_t count)
{
    ChannelFormatDimension formats[kShaderChannelCount];
    MeshFormatsWith(channel, format, formats);
    // Forcing the channel gives it the requested format even if it already exists in another one.
    // The other channels are kept.
    ResizeVertices(count, GetChannelMask() | (1u << channel), 1u << channel, formats);
    VertexData view;
    // The view lays the caller's array out as a one-channel vertex set, so the normal channel copy
    // can read it. The cast only satisfies the signature, as the array is the source here.
    view.InitExternalChannel(const_cast<void*>(values), count, channel, format);
    m_Shared->m_VertexData.CopyChannelsFrom(count, 1u << channel, view);
}

// Writes one channel tightly packed in the requested format, converting from the stored one. The
// caller's array needs room for every vertex: 100 vertices with three floats take 1200 bytes.
void Mesh::CopyChannelOut(int channel, ChannelFormatDimension format, void* out) const
{
    const uint32_t count = GetVertexCount();
    if (count == 0 || out == nullptr)
        return;
    // Zeros go in first, so entries the copy does not fill have a defined value.
    std::memset(out, 0, static_cast<size_t>(count) * GetChannelFormatSize(format.format) * format.dimension);
    VertexData view;
    view.InitExternalChannel(out, count, channel, format);
    view.CopyChannelsFrom(count, 1u << channel, m_Shared->m_VertexData);
}

// Replaces the positions and, with them, the vertex count. All checks come before the first
// change, so a refused call leaves the mesh as it was. Other channels survive a new count.
void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (count > kMaxVertexCount)
    {
        ErrorStringObject(kMeshVerticesTooLarge, GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    // A smaller count must not leave indices pointing past the end. With indices up to 7, at least
    // 8 vertices are needed.
    if (count < oldCount)
    {
        const std::vector<uint8_t>& bytes = m_Shared->m_IndexBuffer;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        {
            uint16_t index;
            std::memcpy(&index, bytes.data() + i, 2);
            if (index >= count)
            {
                ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.",
                                  GetInstanceID());
                return;
            }
        }
    }
    UnshareMeshData();
    if (count != oldCount)
    {
        ResizeVertices(count, GetChannelMask() | 1u);
        // Growing from 4 to 6 vertices fills entries 4 and 5 of the other channels with defaults.
        // The positions are written below and need no fill.
        if (count > oldCount && oldCount != 0 && (GetChannelMask() & ~1u) != 0)
            m_Shared->m_VertexData.FillDefaultValues(oldCount, count - oldCount, GetChannelMask() & ~1u);
    }
    const ChannelInfo& position = m_Shared->m_VertexData.GetChannel(kShaderChannelVertex);
    // Positions in another format are laid out again as three floats. Other code here, such as
    // MinMaxOfIndices, reads positions only in float form.
    if (position.format != kChannelFormatFloat || position.dimension != 3)
        ResizeVertices(count, GetChannelMask() | 1u, 1u);
    if (count != 0 && positions != nullptr)
    {
        VertexData view;
        view.InitExternalChannel(const_cast<Vector3f*>(positions), count, kShaderChannelVertex, kDefaultChannelFormats[kShaderChannelVertex]);
        m_Shared->m_VertexData.CopyChannelsFrom(count, 1u, view);
    }
    SetChannelsDirty(1u, false);
    // Bounds are refreshed only when the count changed. After moving the same number of vertices,
    // the caller has to call RecalculateBounds itself.
    if (count != oldCount)
        RecalculateBoundsAndNotify();
}

// Null or a count of 0 removes the channel. Any other count must equal the vertex count, otherwise
// an error is logged and the normals stay as they were.
void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    UnshareMeshData();
    if (normals != nullptr && count > 0)
    {
        if (count != GetVertexCount())
        {
            ErrorString(FormatString(kMeshOutOfBounds, "normals").c_str());
            return;
        }
        SetChannelFromArray(kShaderChannelNormal, kDefaultChannelFormats[kShaderChannelNormal], normals, count);
    }
    else
        RemoveChannel(kShaderChannelNormal);
    m_StateFlags |= kVerticesDirty;
    NotifyObjectUsers(kMeshDidModify);
}

// Follows the rules of SetNormals, with four components per vertex.
void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    UnshareMeshData();
    if (tangents != nullptr && count > 0)
    {
        if (count != GetVertexCount())
        {
            ErrorString(FormatString(kMeshOutOfBounds, "tangents").c_str());
            return;
        }
        SetChannelFromArray(kShaderChannelTangent, kDefaultChannelFormats[kShaderChannelTangent], tangents, count);
    }
    else
        RemoveChannel(kShaderChannelTangent);
    m_StateFlags |= kVerticesDirty;
    NotifyObjectUsers(kMeshDidModify);
}

// The channel is stored with as many components as the caller passes, so values must hold count
// times dimension floats. Sets are numbered from 0, while the message names start at uv, so set 1
// is reported as uv2.
void Mesh::SetUVs(int uvSet, const float* values, int dimension, uint32_t count)
{
    if (uvSet < 0 || uvSet > 3 || dimension < 1 || dimension > 4)
        return;
    UnshareMeshData();
    const int channel = kShaderChannelTexCoord0 + uvSet;
    if (values == nullptr || count == 0)
    {
        RemoveChannel(channel);
        SetChannelsDirty(1u << channel, false);
        return;
    }
    if (count != GetVertexCount())
    {
        static const char* const kNames[] = {"uv", "uv2", "uv3", "uv4"};
        ErrorString(FormatString(kMeshOutOfBounds, kNames[uvSet]).c_str());
        return;
    }
    SetChannelFromArray(channel, ChannelFormatDimension{kChannelFormatFloat, static_cast<uint8_t>(dimension)}, values, count);
    SetChannelsDirty(1u << channel, false);
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    UnshareMeshData();
    if (colors != nullptr && count > 0)
    {
        if (count != GetVertexCount())
        {
            ErrorString(FormatString(kMeshOutOfBounds, "colors").c_str());
            return;
        }
        SetChannelFromArray(kShaderChannelColor, kDefaultChannelFormats[kShaderChannelColor], colors, count);
        // The device's colour order is the stored order here: the bytes go in unchanged.
        m_StateFlags |= kColorsInDeviceOrder;
    }
    else
    {
        RemoveChannel(kShaderChannelColor);
        m_StateFlags &= static_cast<uint8_t>(~kColorsInDeviceOrder);
    }
    m_StateFlags |= kVerticesDirty;
    NotifyObjectUsers(kMeshDidModify);
}

void Mesh::GetVertices(Vector3f* out) const
{
    CopyChannelOut(kShaderChannelVertex, ChannelFormatDimension{kChannelFormatFloat, 3}, out);
}

void Mesh::GetNormals(Vector3f* out) const
{
    CopyChannelOut(kShaderChannelNormal, ChannelFormatDimension{kChannelFormatFloat, 3}, out);
}

void Mesh::GetTangents(Vector4f* out) const
{
    CopyChannelOut(kShaderChannelTangent, ChannelFormatDimension{kChannelFormatFloat, 4}, out);
}

void Mesh::GetColors(float* outRGBA) const
{
    CopyChannelOut(kShaderChannelColor, ChannelFormatDimension{kChannelFormatFloat, 4}, outRGBA);
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    CopyChannelOut(kShaderChannelColor, ChannelFormatDimension{kChannelFormatColor, 4}, out);
}

void Mesh::GetUVs(int uvSet, float* out, int dimension) const
{
    if (uvSet < 0 || uvSet > 3 || dimension < 1 || dimension > 4)
        return;
    CopyChannelOut(kShaderChannelTexCoord0 + uvSet, ChannelFormatDimension{kChannelFormatFloat, static_cast<uint8_t>(dimension)}, out);
}

// Replaces one sub-mesh's indices inside the common index buffer and shifts the sub-meshes behind
// it. Each check runs before the first write, so a false result means the indices are unchanged.
bool Mesh::SetIndices(const void* indices, uint32_t count, int subMesh, int32_t topology, bool indicesAre16Bit)
{
    UnshareMeshData();
    if (indices == nullptr && count > 0)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", GetInstanceID());
        return false;
    }
    // Lets the rest of the method read either index width in the same way.
    const auto indexAt = [&](uint32_t i) -> uint32_t {
        return indicesAre16Bit ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
    };
    const uint32_t vertexCount = GetVertexCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (indexAt(i) >= vertexCount)
        {
            ErrorStringObject(FormatString("Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, VertexCount: %d",
                                           static_cast<int>(count), static_cast<int>(vertexCount))
                                  .c_str(),
                              GetInstanceID());
            return false;
        }
    }
    std::vector<uint8_t>& bytes = m_Shared->m_IndexBuffer;
    std::vector<SubMesh>& subMeshes = m_Shared->m_SubMeshes;
    SubMesh& sub = subMeshes[static_cast<size_t>(subMesh)];
    const size_t first = std::min<size_t>(sub.firstByte, bytes.size());
    const size_t oldEnd = std::min<size_t>(first + 2ull * sub.indexCount, bytes.size());
    // The new indices are gathered in a separate array before the old ones are erased, so the
    // source may itself lie in this index buffer.
    std::vector<uint8_t> stored(2ull * count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Indices are kept in 16 bits whatever the caller passed. The loop above has shown each to
        // be below the vertex count, so that count must itself stay within the 16-bit range.
        const uint16_t value = static_cast<uint16_t>(indexAt(i));
        std::memcpy(stored.data() + 2ull * i, &value, 2);
    }
    bytes.erase(bytes.begin() + static_cast<ptrdiff_t>(first), bytes.begin() + static_cast<ptrdiff_t>(oldEnd));
    bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(first), stored.begin(), stored.end());
    sub.firstByte = static_cast<uint32_t>(first);
    sub.indexCount = count;
    sub.topology = topology;
    // Sub-meshes lie one after another without gaps, so each start follows from the one before. If
    // sub-mesh 0 has 6 indices from byte 0, sub-mesh 1 starts at byte 12.
    for (size_t i = static_cast<size_t>(subMesh) + 1; i < subMeshes.size(); ++i)
        subMeshes[i].firstByte = subMeshes[i - 1].firstByte + 2 * subMeshes[i - 1].indexCount;
    // The range and bounds are read from the index buffer, so they can be computed only once the
    // new indices and start are in place.
    RecalculateSubMeshVertexRange(subMesh);
    RecalculateSubMeshBounds(subMesh);
    NotifyObjectUsers(kMeshDidModifyBounds);
    SetChannelsDirty(0, true);
    return true;
}

// Collects all sub-meshes as one triangle list, with quads and strips broken up. Sub-meshes of
// lines or points log an error and are skipped, while the others are still returned.
void Mesh::GetTriangles(std::vector<uint32_t>& out) const
{
    out.clear();
    for (int i = 0; i < GetSubMeshCount(); ++i)
    {
        const SubMesh& sub = GetSubMesh(i);
        if (sub.topology != kPrimitiveTriangles && sub.topology != kPrimitiveQuads && sub.topology != kPrimitiveTriangleStrip)
        {
            ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
            continue;
        }
        const uint16_t* indices = GetSubMeshIndexPointer(i);
        if (indices != nullptr)
            AppendTrianglesOf(out, sub, indices);
    }
}

// Unlike GetTriangles, this returns the indices as stored, in the sub-mesh's own topology.
void Mesh::GetIndices(std::vector<uint32_t>& out, int subMesh) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const uint16_t* indices = GetSubMeshIndexPointer(subMesh);
    if (indices != nullptr)
        out.assign(indices, indices + GetSubMesh(subMesh).indexCount);
}

void Mesh::SetSubMeshCount(int count, bool recalculateBounds)
{
    UnshareMeshData();
    std::vector<SubMesh>& subMeshes = m_Shared->m_SubMeshes;
    std::vector<uint8_t>& bytes = m_Shared->m_IndexBuffer;
    count = std::max(count, 0);
    if (count == 0)
    {
        bytes.clear();
        subMeshes.clear();
    }
    else if (static_cast<size_t>(count) < subMeshes.size())
    {
        // Index data lies in sub-mesh order, so cutting at the first dropped sub-mesh's start
        // removes exactly the indices of those that go.
        bytes.resize(std::min<size_t>(bytes.size(), subMeshes[static_cast<size_t>(count)].firstByte));
        subMeshes.resize(static_cast<size_t>(count));
    }
    else if (static_cast<size_t>(count) > subMeshes.size())
    {
        SubMesh added{};
        // Added sub-meshes are empty and start at the end of the existing index data, where
        // SetIndices will insert their indices.
        added.firstByte = static_cast<uint32_t>(bytes.size());
        subMeshes.resize(static_cast<size_t>(count), added);
        if (recalculateBounds)
            RecalculateBoundsAndNotify();
    }
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    // The mask is read before the data goes, because the closing SetChannelsDirty call has to name
    // the channels that existed.
    const uint32_t channels = GetChannelMask();
    m_Shared->m_SubMeshes.assign(1, SubMesh{});
    m_Shared->m_IndexBuffer.clear();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
            ResizeVertices(0, channels);
        else
        {
            // After the swap the old vertex data belongs to this local and is freed at the end of
            // the block, leaving the mesh without a layout.
            VertexData empty;
            m_Shared->m_VertexData.Swap(empty);
            m_StateFlags |= kVerticesDirty;
        }
    }
    m_Shared->m_Skin.clear();
    m_StateFlags &= static_cast<uint8_t>(~kColorsInDeviceOrder);
    ClearSkinCaches();
    SetChannelsDirty(channels, true);
}

// Gives a filter a mesh of its own. m_OwnerInstanceID remembers which filter a mesh belongs to, so
// a repeated call with the same mesh returns it instead of making another copy.
Mesh* Mesh::InstantiateForFilter(Mesh* mesh, Palvo::Component& filter)
{
    const int filterID = filter.GetInstanceID();
    if (mesh != nullptr && mesh->m_OwnerInstanceID == filterID)
        return mesh;
    if (!IsPlayMode())
        WarningStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. Please use MeshFilter.sharedMesh instead.",
                            filterID);
    // Only a mesh with vertex bytes in memory is copied. For a null mesh a new empty one is made,
    // named after the game object, and taken through OnAfterLoad to get its id.
    if (mesh != nullptr && mesh->GetVertexData().GetDataPtr() != nullptr)
    {
        Mesh* copy = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        CopySerialized(*mesh, *copy);
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        copy->m_OwnerInstanceID = filterID;
        return copy;
    }
    if (mesh == nullptr)
        mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    Palvo::GameObject* go = filter.GetGameObjectPtr();
    mesh->SetName(go != nullptr ? go->GetName() : "");
    mesh->m_OwnerInstanceID = filterID;
    mesh->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    UnshareMeshData();
    const VertexData& from = source.GetVertexData();
    const uint32_t count = from.GetVertexCount();
    // After the unsharing above, both sides have the same record only when the source is this
    // mesh. Its other arrays are then already in place.
    const bool sameData = m_Shared == source.m_Shared;
    VertexData copy(from, from.GetChannelMask());
    m_Shared->m_VertexData.Swap(copy);
    VertexData& to = m_Shared->m_VertexData;
    const auto directionOf = [](Vector3f v) {
        const float length = Magnitude(v);
        // Vectors shorter than 1e-5 become zero, which avoids dividing by a length near zero.
        return length > 1e-5f ? v / length : Vector3f(0, 0, 0);
    };
    Matrix3x3f normalMatrix(matrix);
    // Normals need the inverse transpose to stay perpendicular to a surface scaled unevenly. Under
    // a scale of (2, 1, 1), normal (1, 1, 0) turns to (0.5, 1, 0) before it is normalised.
    // Tangents lie in the surface and use the matrix as it is.
    normalMatrix.InvertTranspose();
    const Matrix3x3f tangentMatrix(matrix);
    for (uint32_t v = 0; v < count && to.GetDataPtr() != nullptr; ++v)
    {
        // Only float channels with enough components are transformed. Others keep the values
        // copied from the source.
        if (to.GetChannel(kShaderChannelVertex).format == kChannelFormatFloat && to.GetChannel(kShaderChannelVertex).dimension >= 3)
        {
            float* p = reinterpret_cast<float*>(to.GetChannelPointer(kShaderChannelVertex, v));
            const Vector3f moved = matrix.MultiplyPoint3(Vector3f(p[0], p[1], p[2]));
            std::memcpy(p, &moved, sizeof(moved));
        }
        if (to.GetChannel(kShaderChannelNormal).format == kChannelFormatFloat && to.GetChannel(kShaderChannelNormal).dimension >= 3)
        {
            float* n = reinterpret_cast<float*>(to.GetChannelPointer(kShaderChannelNormal, v));
            const Vector3f turned = directionOf(normalMatrix.MultiplyVector3(Vector3f(n[0], n[1], n[2])));
            std::memcpy(n, &turned, sizeof(turned));
        }
        if (to.GetChannel(kShaderChannelTangent).format == kChannelFormatFloat && to.GetChannel(kShaderChannelTangent).dimension >= 4)
        {
            float* t = reinterpret_cast<float*>(to.GetChannelPointer(kShaderChannelTangent, v));
            const Vector3f turned = directionOf(tangentMatrix.MultiplyVector3(Vector3f(t[0], t[1], t[2])));
            // Only the first three floats are written back, so the tangent's fourth component
            // keeps its copied value.
            std::memcpy(t, &turned, sizeof(turned));
        }
    }
    if (!sameData)
    {
        m_Shared->m_IndexBuffer = source.m_Shared->m_IndexBuffer;
        m_Shared->m_SubMeshes = source.m_Shared->m_SubMeshes;
        m_Shared->m_Skin = source.m_Shared->m_Skin;
    }
    m_StateFlags = static_cast<uint8_t>((m_StateFlags & ~kColorsInDeviceOrder) | (source.m_StateFlags & kColorsInDeviceOrder));
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(from.GetChannelMask(), true);
    ClearSkinCaches();
}

// Finds the extent of the listed vertices, or of the first count vertices when indices is null. If
// nothing could be read, the minimum stays at infinity and the maximum at minus infinity. Callers
// recognise that by minimum.x being above maximum.x.
void Mesh::MinMaxOfIndices(const uint16_t* indices, uint32_t count, Vector3f& minimum, Vector3f& maximum) const
{
    uint32_t stride = 0;
    const uint8_t* positions = const_cast<Mesh*>(this)->GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3, stride);
    const uint32_t vertexCount = GetVertexCount();
    const float inf = std::numeric_limits<float>::infinity();
    minimum = Vector3f(inf, inf, inf);
    maximum = -minimum;
    for (uint32_t i = 0; positions != nullptr && i < count; ++i)
    {
        const uint32_t v = indices != nullptr ? indices[i] : i;
        // Indices past the vertex data are skipped, so they neither read outside it nor affect the
        // box.
        if (v >= vertexCount)
            continue;
        Vector3f p;
        std::memcpy(&p, positions + static_cast<size_t>(v) * stride, sizeof(p));
        for (int c = 0; c < 3; ++c)
        {
            minimum[c] = std::min(minimum[c], p[c]);
            maximum[c] = std::max(maximum[c], p[c]);
        }
    }
}

void Mesh::RecalculateBounds()
{
    UnshareMeshData();
    Vector3f minimum, maximum;
    MinMaxOfIndices(nullptr, GetVertexCount(), minimum, maximum);
    if (GetVertexCount() == 0 || minimum.x > maximum.x)
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    else
        m_LocalAABB = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
    for (int i = 0; i < GetSubMeshCount(); ++i)
        RecalculateSubMeshBounds(i);
}

void Mesh::RecalculateBoundsAndNotify()
{
    RecalculateBounds();
    NotifyObjectUsers(kMeshDidModifyBounds);
}

void Mesh::RecalculateSubMeshBounds(int subMesh)
{
    SubMesh& sub = m_Shared->m_SubMeshes[static_cast<size_t>(subMesh)];
    const uint16_t* indices = GetSubMeshIndexPointer(subMesh);
    Vector3f minimum, maximum;
    MinMaxOfIndices(indices, indices != nullptr ? sub.indexCount : 0, minimum, maximum);
    if (indices == nullptr || sub.indexCount == 0 || minimum.x > maximum.x)
        sub.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    else
        sub.localAABB = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

// Stores the span of vertices the indices touch, which the draw range passes to the device.
// Indices 3, 7 and 5 give first vertex 3 and count 5, unused vertices in between included.
void Mesh::RecalculateSubMeshVertexRange(int subMesh)
{
    SubMesh& sub = m_Shared->m_SubMeshes[static_cast<size_t>(subMesh)];
    const uint16_t* indices = GetSubMeshIndexPointer(subMesh);
    if (indices == nullptr || sub.indexCount == 0)
    {
        sub.firstVertex = 0;
        sub.vertexCount = 0;
        return;
    }
    const auto [low, high] = std::minmax_element(indices, indices + sub.indexCount);
    sub.firstVertex = *low;
    sub.vertexCount = static_cast<uint32_t>(*high - *low) + 1;
}

// Rebuilds smooth normals from the triangles of all sub-meshes. Each vertex sums the normals of
// the faces that use it and is then normalised. Vertices that differ only in another channel are
// separate here, so a hard edge stays hard.
void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const uint32_t count = GetVertexCount();
    if (count != 0)
    {
        std::vector<Vector3f> positions(count);
        // Positions are read out before the resize, because forcing their channel lays it out
        // anew. They are written back further down in that case.
        GetVertices(positions.data());
        const ChannelInfo& p = m_Shared->m_VertexData.GetChannel(kShaderChannelVertex);
        const ChannelInfo& n = m_Shared->m_VertexData.GetChannel(kShaderChannelNormal);
        uint32_t force = 0;
        if (p.format != kChannelFormatFloat || p.dimension != 3)
            force |= 1u;
        if (n.format != kChannelFormatFloat || n.dimension != 3)
            force |= 2u;
        ResizeVertices(count, GetChannelMask() | 3u, force);
        if (force & 1u)
            SetChannelFromArray(kShaderChannelVertex, kDefaultChannelFormats[kShaderChannelVertex], positions.data(), count);
        std::vector<uint32_t> triangles;
        GetTriangles(triangles);
        std::vector<Vector3f> normals(count, Vector3f(0, 0, 0));
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
            if (i0 >= count || i1 >= count || i2 >= count)
                continue;
            // The cross product is not normalised, and its length is twice the triangle's area.
            // Large faces therefore weigh more in the sum than small ones.
            const Vector3f face = Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
            normals[i0] += face;
            normals[i1] += face;
            normals[i2] += face;
        }
        for (Vector3f& normal : normals)
        {
            const float length = Magnitude(normal);
            // A vertex that no triangle with area uses keeps a zero normal.
            if (length > 0.0f)
                normal = normal / length;
        }
        VertexData view;
        view.InitExternalChannel(normals.data(), count, kShaderChannelNormal, kDefaultChannelFormats[kShaderChannelNormal]);
        m_Shared->m_VertexData.CopyChannelsFrom(count, 2u, view);
    }
    m_StateFlags |= kVerticesDirty;
    NotifyObjectUsers(kMeshDidModify);
}

// Any index out of range, negative ones included, selects the last sub-mesh. Without sub-meshes
// the result is -1.
int Mesh::GetClampedSubMeshIndex(int index) const
{
    const int count = GetSubMeshCount();
    return index < 0 || index >= count ? count - 1 : index;
}

// Returns null when there is no index data, as after the memory copy was given up, or when the
// sub-mesh starts at the end of it. The pointer is invalid once the index buffer changes.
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
    // With replaceStrips set, strips are drawn from their triangle list and quads as they are.
    // Without it the quads use their list and strips stay strips.
    const int32_t replaced = replaceStrips ? kPrimitiveTriangleStrip : kPrimitiveQuads;
    if (sub.topology == replaced)
    {
        // The list lies behind the original indices in the device buffer, so this range is valid
        // only for an index buffer that CreateMeshBuffers has filled.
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

// Sends the parts marked dirty to the device and clears the marks. Existing buffers are reused,
// while streams or indices that no longer exist lose theirs.
void Mesh::CreateMeshBuffers()
{
    // Without a device nothing is uploaded and the data stays marked changed.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const int usage = (m_StateFlags & kDynamicUsage) != 0 ? GfxBuffer::kUsageDynamic : GfxBuffer::kUsageStatic;
    const int mode = (m_StateFlags & kSecondUsageHint) != 0 ? 1 : 0;
    // The device holds the data its uploads point at until it has run them.
    SharedMeshData* held = AcquireSharedMeshData();
    if (m_Rendering->GetRefCount() != 1)
    {
        // Someone still draws the old buffers: they stay theirs, this mesh uploads into new ones.
        m_Rendering->Release(kMemVertexData);
        m_Rendering = PALVO_NEW(SharedMeshRenderingData, kMemVertexData);
        // The new record has no buffers at all, so both parts must be uploaded even if only one
        // had changed.
        m_StateFlags |= kVerticesDirty | kIndicesDirty;
    }
    const char* name = GetName();
    const VertexData& vertices = m_Shared->m_VertexData;
    if (m_StateFlags & kVerticesDirty)
    {
        DestroySkinBuffers();
        for (int stream = 0; stream < MeshBuffers::kMaxStreams; ++stream)
        {
            const StreamInfo& info = vertices.GetStream(stream);
            if (info.channelMask != 0 && vertices.GetVertexCount() != 0 && vertices.GetDataPtr() != nullptr)
            {
                VertexStreamSource& target = m_Rendering->streams[stream];
                if (target.buffer == nullptr)
                    target.buffer = device.CreateVertexBuffer();
                // Each stream is one block of stride times vertex count from its own offset: a
                // stride of 32 with 100 vertices sends 3200 bytes.
                const size_t bytes = static_cast<size_t>(info.stride) * vertices.GetVertexCount();
                if (target.buffer != nullptr)
                {
                    device.UpdateBuffer(target.buffer, usage, mode, bytes, vertices.GetDataPtr() + info.offset, kSourceStaysValid);
                    device.SetBufferName(target.buffer, name);
                }
                target.stride = info.stride;
            }
            else
            {
                m_Rendering->ReleaseVertexBuffer(stream);
            }
        }
        m_Rendering->vertexFormat = &GetMeshVertexFormatManager().GetMeshVertexFormat(vertices.GetLayout());
    }
    if (m_StateFlags & kIndicesDirty)
    {
        std::vector<uint8_t>& bytes = m_Shared->m_IndexBuffer;
        // Less than one whole 16-bit index counts as no index data.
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
            // Without strips or quads the stored indices go up directly. The mask drops an odd
            // byte at the end, so only whole indices are sent.
            if (m_Rendering->indexBuffer != nullptr && !needsLists)
                device.UpdateBuffer(m_Rendering->indexBuffer, usage, mode, bytes.size() & ~size_t(1), bytes.data(), kSourceStaysValid);
            else if (m_Rendering->indexBuffer != nullptr)
            {
                // The original indices stay at the front, so firstByte remains right for each
                // sub-mesh, and the triangle lists follow. A single quad sub-mesh with 4 indices
                // gets its 6 list indices from byte 8.
                std::vector<uint16_t> copy(bytes.size() / 2);
                std::memcpy(copy.data(), bytes.data(), copy.size() * 2);
                for (SubMesh& sub : m_Shared->m_SubMeshes)
                {
                    if (sub.topology == kPrimitiveTriangleStrip || sub.topology == kPrimitiveQuads)
                    {
                        const size_t first = std::min<size_t>(sub.firstByte / 2, bytes.size() / 2);
                        const size_t last = std::min<size_t>(first + sub.indexCount, bytes.size() / 2);
                        // The sub-mesh's indices are copied out because appending to the vector
                        // can move its storage while they are being read.
                        std::vector<uint16_t> source(copy.begin() + static_cast<ptrdiff_t>(first), copy.begin() + static_cast<ptrdiff_t>(last));
                        // If the index data ends early, the rest is padded with zeros, so
                        // AppendTriangleList can read indexCount entries.
                        source.resize(sub.indexCount, 0);
                        AppendTriangleList(copy, sub, source.data());
                    }
                }
                // A temporary: the device copies it.
                device.UpdateBuffer(m_Rendering->indexBuffer, usage, mode, copy.size() * 2, copy.data(), 0);
            }
            if (m_Rendering->indexBuffer != nullptr)
                device.SetBufferName(m_Rendering->indexBuffer, name);
        }
    }
    device.ReleaseSharedMeshData(held);
    m_StateFlags &= static_cast<uint8_t>(~(kVerticesDirty | kIndicesDirty));
    DestroySkinBuffers();
}

// Uploads pending changes if the memory copy is still there, then lists the buffers to bind. With
// appendOnly the streams are added to what out already holds, and its index buffer and declaration
// are left to the caller. False means there is nothing to draw.
bool Mesh::GetMeshBuffers(MeshBuffers& out, uint32_t wanted, const Mesh* additionalStreams, bool appendOnly)
{
    // A trimmed mesh keeps what it last uploaded.
    if ((m_IsReadable || m_KeepVertices) && (m_StateFlags & (kVerticesDirty | kIndicesDirty)))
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
    if (!AppendStreams(out, m_Rendering->streams, any))
        return RefuseTooManyStreams(out);
    uint32_t present = GetChannelMask();
    const MeshVertexFormat* second = nullptr;
    if (additionalStreams != nullptr)
    {
        bool appended = false;
        if (!AppendStreams(out, additionalStreams->m_Rendering->streams, appended))
            return RefuseTooManyStreams(out);
        if (appended)
        {
            present |= additionalStreams->GetChannelMask();
            second = additionalStreams->m_Rendering->vertexFormat;
        }
    }
    // Default streams and the declaration depend on the complete set of streams, so the appending
    // call leaves them out.
    if (!appendOnly)
    {
        if (!AddDefaultVertexStreams(GetGfxDevice(), out, GetVertexCount(), wanted, present))
            return RefuseTooManyStreams(out);
        out.vertexDeclaration = m_Rendering->vertexFormat->GetVertexDeclaration(wanted, second);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

// The caller owns one reference and has to release it. As long as it is held, edits to the mesh go
// to a copy and the returned data stays as it is.
SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    m_Shared->AddRef();
    return m_Shared;
}

// While the reference is held, the mesh's next upload goes into a new record, so the holder's
// buffers are not overwritten.
SharedMeshRenderingData* Mesh::AcquireSharedMeshRenderingData() const
{
    m_Rendering->AddRef();
    return m_Rendering;
}

bool IsTessellationActive(GfxDevice& device)
{
    return device.HasActiveShader(4) || device.HasActiveShader(5);
}

// Draws one sub-mesh with buffers that were collected earlier. They must come from the same state
// of the mesh, because the range is read from its current sub-meshes. An index out of range draws
// the last sub-mesh.
void DrawMeshBuffersRaw(const MeshBuffers& buffers, const Mesh& mesh, const VertexChannelBindings& channels, int subMeshIndex, uint32_t vertexOffset)
{
    GfxDevice& device = GetGfxDevice();
    DrawBuffersRange range = mesh.GetSubMeshDrawRange(mesh.GetClampedSubMeshIndex(subMeshIndex), IsTessellationActive(device));
    // An empty sub-mesh, or the default range of a mesh without sub-meshes, ends here without a
    // device call.
    if (range.vertexCount == 0 && range.indexCount == 0)
        return;
    // Shifts all indices of the draw, for a mesh whose vertices start further into the bound
    // buffers: with offset 100, index 3 reads vertex 103 when the base was 0.
    range.baseVertex += vertexOffset;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.vertexDeclaration, channels);
}
