/*
 * Checks how a Mesh reacts to edits, what it hands to the graphics device and how it prepares skin
 * data, each against exact expected values. The helpers build rows of vertices, read indices back
 * and record the messages a user hears. Editing tests change a mesh, then look at counts, channel
 * masks, bounds, indices and logged errors; a refused edit has to leave the earlier data in place.
 * Buffer tests install a device that lives on the stack and set the global device back to null as
 * their last step. Channel masks use 0x01 for positions, 0x02 for normals, 0x08 for the first UV
 * set and 0x80 for tangents.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Mesh/Mesh.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
// Vertex i lands at (i, 0, 0), so a position read back tells which vertex it came from. The bounds
// are just as predictable: three vertices span x from 0 to 2 and centre on x = 1.
std::vector<Vector3f> Row(uint32_t count)
{
    std::vector<Vector3f> positions(count);
    for (uint32_t i = 0; i < count; ++i)
        positions[i] = Vector3f(static_cast<float>(i), 0.0f, 0.0f);
    return positions;
}

// Goes through SetVertices, so a second call on a mesh that already has indices or colours acts as
// a resize and meets the count rules. The returned reference is the mesh passed in, whether or not
// the edit was accepted; a test has to ask for the vertex count to know.
Mesh& WithVertices(Mesh& mesh, uint32_t count)
{
    const std::vector<Vector3f> positions = Row(count);
    mesh.SetVertices(positions.data(), count);
    return mesh;
}

// Returns 32-bit values even where the test supplied 16-bit ones, so expectations can be written
// as one plain list.
std::vector<uint32_t> IndicesOf(const Mesh& mesh, int subMesh)
{
    std::vector<uint32_t> out;
    mesh.GetIndices(out, subMesh);
    return out;
}

// Records the messages a user hears, and what the mesh still held when it heard them.
class RecordingMeshUser : public MeshUserNode
{
public:
    void HandleMeshMessage(Mesh& mesh, MeshMessage message) override
    {
        // Both vectors grow by one entry per message, so the same position in each describes the
        // same moment.
        heard.push_back(GetMeshMessageName(message));
        verticesWhenHeard.push_back(mesh.GetVertexCount());
    }
    std::vector<std::string> heard;
    std::vector<uint32_t> verticesWhenHeard;
};
}

TEST(MeshModelTest, HoldersOfOldDataKeepItAndSkinnedMeshesUseTwoStreams)
{
    Mesh mesh;
    WithVertices(mesh, 3);
    // Taking a reference makes the data shared. The next SetVertices must then write to a block of
    // the mesh's own, because the holder still reads this one.
    SharedMeshData* held = mesh.AcquireSharedMeshData();
    const Vector3f moved[3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    mesh.SetVertices(moved, 3);
    // Vertex 1 came from Row, so its x is 1 in the held block, while the mesh's new block has 9.
    EXPECT_EQ(reinterpret_cast<const float*>(held->m_VertexData.GetChannelPointer(kShaderChannelVertex, 1))[0], 1.0f);
    EXPECT_EQ(reinterpret_cast<const float*>(mesh.GetVertexData().GetChannelPointer(kShaderChannelVertex, 1))[0], 9.0f);
    // The mesh is the sole owner of the new block; the reference taken above belongs to the old
    // one.
    EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), 1);
    // Balances AcquireSharedMeshData. It comes after the reads through held, since this may be the
    // last reference to the old block.
    held->Release(kMemVertexData);

    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.SetNormals(normals, 3);
    const BoneInfluence skin[3] = {};
    // Zero weights are enough to make the mesh skinned, and that is what splits the vertex data
    // into two streams.
    mesh.SetBoneWeights(skin, 3);
    const float uvs[6] = {};
    mesh.SetUVs(0, uvs, 2, 3);
    uint32_t masks[4];
    mesh.GetVertexData().GetStreamMasks(masks);
    // Stream 0 carries positions and normals, 0x01 | 0x02 = 0x03. Stream 1 carries the UVs, 0x08,
    // and the last two streams stay empty.
    EXPECT_EQ((std::vector<uint32_t>(masks, masks + 4)), (std::vector<uint32_t>{0x03, 0x08, 0, 0}));

    // Same count and channels, nothing forced: no copy, no dirty bit.
    mesh.SetStateFlags(0);
    SharedMeshData* before = &mesh.GetSharedMeshData();
    mesh.ResizeVertices(3, mesh.GetChannelMask());
    EXPECT_EQ(&mesh.GetSharedMeshData(), before);
    EXPECT_EQ(mesh.GetStateFlags() & Mesh::kVerticesDirty, 0);
}

TEST(MeshModelTest, UsersHearTheDeletionFirst)
{
    // Declared outside the inner block so that the users outlive the mesh: the deletion message is
    // sent to them while the mesh is being destroyed.
    RecordingMeshUser first, second;
    {
        Mesh mesh;
        WithVertices(mesh, 3);
        mesh.AddUser(first);
        mesh.AddUser(second);
        const uint16_t indices[3] = {0, 1, 2};
        mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, true);
        // The exact list shows two things: the bounds message precedes the general one, and
        // setting the vertices left no trace because it happened before AddUser.
        EXPECT_EQ(first.heard, (std::vector<std::string>{"OnDidModifyMeshBounds", "OnDidModifyMesh"}));
    }
    EXPECT_EQ(first.heard.back(), "OnDidModifyMeshDelete");
    EXPECT_EQ(first.verticesWhenHeard.back(), 3u) << "the data is still there";
    EXPECT_EQ(second.heard.back(), "OnDidModifyMeshDelete");
    // The dying mesh takes its users off its list, so neither node is left linked to a destroyed
    // mesh.
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(second.IsLinked());
}

TEST(MeshEditingTest, VertexCountsAndRefusals)
{
    struct Case
    {
        const char* name;
        uint32_t count;
        bool accepted;
        const char* error;
    };
    // Each case starts from 6 vertices and a triangle whose highest index is 4. Four vertices
    // reach only index 3, so that shrink is refused; five just reach index 4 and pass.
    const std::vector<Case> cases = {
        {"65000 vertices", 65000, true, nullptr},
        {"65001 vertices", 65001, false, "Mesh.vertices is too large. A mesh may not have more than 65000 vertices."},
        {"shrinking below index 4", 4, false,
         "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array."},
        {"shrinking to just hold index 4", 5, true, nullptr},
    };
    for (const Case& c : cases)
    {
        Mesh mesh;
        WithVertices(mesh, 6);
        const uint16_t indices[3] = {0, 2, 4};
        mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, true);
        // Opened after the set-up, so the errors compared below belong to the resize alone.
        CapturedLog log;
        WithVertices(mesh, c.count);
        // A refused resize is all or nothing: the mesh still has its 6 vertices.
        EXPECT_EQ(mesh.GetVertexCount(), c.accepted ? c.count : 6u) << c.name;
        // Accepted cases compare with an empty list, so an unexpected error fails them too.
        EXPECT_EQ(SerializeErrors(), c.error != nullptr ? std::vector<std::string>{c.error} : std::vector<std::string>{}) << c.name;
    }

    // Growing a mesh with colours: new vertices opaque white, other channels zero.
    Mesh colored;
    WithVertices(colored, 2);
    const ColorRGBA32 red[2] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)};
    colored.SetColors32(red, 2);
    const float uvs[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    colored.SetUVs(0, uvs, 2, 2);
    // Grows from 2 to 3 vertices. The first two must keep their colours and UVs, and only vertex 2
    // gets the fill values.
    WithVertices(colored, 3);
    ColorRGBA32 colors[3];
    colored.GetColors32(colors);
    EXPECT_EQ(colors[1], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(colors[2], ColorRGBA32(255, 255, 255, 255));
    // Room for three vertices of two floats each, because GetUVs writes a pair for every vertex,
    // the new one included.
    std::vector<float> read(6);
    colored.GetUVs(0, read.data(), 2);
    EXPECT_EQ(read, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0, 0}));

    // Bounds: an unchanged count keeps them, a new count recomputes them.
    EXPECT_EQ(colored.GetLocalAABB().m_Center, Vector3f(1, 0, 0));
    // These positions would centre on x = 20. The centre still reads 1 below because the count
    // stayed at 3, so a caller who moves vertices without changing their number must refresh the
    // bounds separately.
    const Vector3f far[3] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    colored.SetVertices(far, 3);
    EXPECT_EQ(colored.GetLocalAABB().m_Center, Vector3f(1, 0, 0));

    Mesh wrongLength;
    WithVertices(wrongLength, 3);
    CapturedLog log;
    const Vector3f two[2] = {};
    wrongLength.SetNormals(two, 2);
    EXPECT_EQ(SerializeErrors(), std::vector<std::string>{"Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."});
    // The refused array must not add a normal channel either; the mask still shows positions
    // alone.
    EXPECT_EQ(wrongLength.GetChannelMask(), 0x01u);
}

TEST(MeshEditingTest, IndicesOfSubMeshes)
{
    Mesh mesh;
    WithVertices(mesh, 8);
    // The second sub-mesh has to exist before indices can be set on it; an index equal to the
    // count is refused, as the table below shows.
    mesh.SetSubMeshCount(2, false);
    const uint16_t three[3] = {0, 1, 2};
    const uint16_t second[3] = {5, 6, 7};
    // The last argument is true in the calls of these tests that pass 16-bit arrays and false in
    // those that pass 32-bit ones, so it has to follow the array's element type.
    mesh.SetIndices(three, 3, 0, kPrimitiveTriangles, true);
    mesh.SetIndices(second, 3, 1, kPrimitiveTriangles, true);
    // Three indices of two bytes each come first in the shared index buffer, so sub-mesh 1 starts
    // at byte 6.
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 6u);
    // Six indices on sub-mesh 0 move sub-mesh 1 by six bytes.
    const uint32_t six[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(mesh.SetTriangles(six, 6, 0));
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 12u);
    EXPECT_EQ(IndicesOf(mesh, 1), (std::vector<uint32_t>{5, 6, 7}));
    // Indices count from the start of the mesh, not of the sub-mesh: 5, 6, 7 give first vertex 5
    // and a range of 3.
    EXPECT_EQ(mesh.GetSubMesh(1).firstVertex, 5u);
    EXPECT_EQ(mesh.GetSubMesh(1).vertexCount, 3u);

    struct Refusal
    {
        const char* name;
        std::vector<uint32_t> indices;
        int subMesh;
        int32_t topology;
        const char* error;
    };
    // The values sit just past each limit: four indices are one more than a triangle, sub-mesh 2
    // is the first beyond a count of 2, and index 8 is the first beyond 8 vertices.
    const std::vector<Refusal> refusals = {
        {"3k + 1 triangle indices", {0, 1, 2, 3}, 0, kPrimitiveTriangles,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"sub-mesh out of range", {0, 1, 2}, 2, kPrimitiveTriangles, "Failed setting triangles. Submesh index is out of bounds."},
        {"an index past the vertices", {0, 1, 8}, 0, kPrimitiveTriangles,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 8"},
    };
    for (const Refusal& r : refusals)
    {
        CapturedLog log;
        EXPECT_FALSE(mesh.SetIndices(r.indices.data(), static_cast<uint32_t>(r.indices.size()), r.subMesh, r.topology, false)) << r.name;
        EXPECT_EQ(SerializeErrors(), std::vector<std::string>{r.error}) << r.name;
        // A failed call must leave the six indices stored earlier, for the sub-mesh it aimed at as
        // well as when it aimed at none.
        EXPECT_EQ(IndicesOf(mesh, 0), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3})) << r.name;
    }
    const uint32_t lines[4] = {0, 1, 1, 2};
    // Four indices would fail as triangles, so the multiple-of-3 rule depends on the topology.
    EXPECT_TRUE(mesh.SetIndices(lines, 4, 1, kPrimitiveLines, false)) << "lines take any count";

    // No indices empty the sub-mesh, its range and its box.
    EXPECT_TRUE(mesh.SetIndices(nullptr, 0, 1, kPrimitiveTriangles, true));
    EXPECT_EQ(mesh.GetSubMesh(1).indexCount, 0u);
    EXPECT_EQ(mesh.GetSubMesh(1).vertexCount, 0u);
    EXPECT_EQ(mesh.GetSubMesh(1).localAABB.m_Extent, Vector3f(0, 0, 0));

    mesh.SetSubMeshCount(0, false);
    // Starts with a stray value to prove that GetTriangles replaces the output instead of
    // appending to it, even when there is nothing to return.
    std::vector<uint32_t> triangles = {99};
    mesh.GetTriangles(triangles);
    EXPECT_TRUE(triangles.empty());
    EXPECT_TRUE(mesh.GetIndexBuffer().empty());
}

TEST(MeshEditingTest, TrianglesOfEachTopology)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, std::vector<uint16_t>>> subMeshes;
        std::vector<uint32_t> expected;
    };
    // Odd triangles of a strip swap their first two corners to keep the winding: 0,1,2,3 gives
    // (0,1,2), then (1,2,3) turned into (2,1,3). In 0,0,1,2 the first triangle repeats a vertex
    // and is dropped, yet the second still counts as odd and becomes (1,0,2). Quad 0,1,2,3 splits
    // into (0,1,2) and (0,2,3), and the leftover 4,5 make no quad.
    const std::vector<Case> cases = {
        {"strip 0,1,2,3", {{kPrimitiveTriangleStrip, {0, 1, 2, 3}}}, {0, 1, 2, 2, 1, 3}},
        {"strip 0,0,1,2", {{kPrimitiveTriangleStrip, {0, 0, 1, 2}}}, {1, 0, 2}},
        {"triangles, then quads (a last short group dropped)", {{kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveQuads, {0, 1, 2, 3, 4, 5}}},
         {0, 1, 2, 0, 1, 2, 0, 2, 3}},
    };
    for (const Case& c : cases)
    {
        Mesh mesh;
        WithVertices(mesh, 6);
        // One sub-mesh per table entry, made up front so the loop can fill them by number.
        mesh.SetSubMeshCount(static_cast<int>(c.subMeshes.size()), false);
        for (size_t i = 0; i < c.subMeshes.size(); ++i)
            mesh.SetIndices(c.subMeshes[i].second.data(), static_cast<uint32_t>(c.subMeshes[i].second.size()), static_cast<int>(i),
                            c.subMeshes[i].first, true);
        std::vector<uint32_t> triangles;
        // Called without a sub-mesh number, it joins the triangles of the sub-meshes in order,
        // which is why the last case expects nine indices.
        mesh.GetTriangles(triangles);
        EXPECT_EQ(triangles, c.expected) << c.name;
    }
}

TEST(MeshEditingTest, ClearKeepsOrDropsTheLayout)
{
    for (bool keep : {true, false})
    {
        Mesh mesh;
        WithVertices(mesh, 3);
        const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        mesh.SetNormals(normals, 3);
        const uint16_t indices[3] = {0, 1, 2};
        mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, true);
        // Copied before Clear, to compare afterwards.
        const AABB bounds = mesh.GetLocalAABB();
        mesh.Clear(keep);
        EXPECT_EQ(mesh.GetVertexCount(), 0u);
        // Keeping the layout preserves the mask of positions and normals, 0x01 | 0x02 = 0x03, with
        // no vertices behind it; otherwise the mask drops to zero.
        EXPECT_EQ(mesh.GetChannelMask(), keep ? 0x03u : 0u) << keep;
        // A cleared mesh still has one sub-mesh, an empty one, so sub-mesh 0 stays valid to ask
        // for.
        EXPECT_EQ(mesh.GetSubMeshCount(), 1);
        EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 0u);
        // Clear leaves the old bounds standing, so they do not tell whether a mesh is empty.
        EXPECT_EQ(mesh.GetLocalAABB().m_Center, bounds.m_Center);
        EXPECT_EQ(mesh.GetLocalAABB().m_Extent, bounds.m_Extent);
    }
}

TEST(MeshEditingTest, RecalculatedNormalsAreUnitAndZeroStaysZero)
{
    Mesh mesh;
    // The first three points lie in the plane z = 0. Their edges (2, 0, 0) and (0, 2, 0) cross to
    // (0, 0, 4), which normalises to (0, 0, 1). No triangle uses the fourth point, so its sum
    // stays zero, and dividing by that length would give NaN.
    const Vector3f positions[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 5, 5}};
    mesh.SetVertices(positions, 4);
    const uint16_t indices[3] = {0, 1, 2};
    mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, true);
    mesh.RecalculateNormals();
    const float* n0 = reinterpret_cast<const float*>(mesh.GetVertexData().GetChannelPointer(kShaderChannelNormal, 0));
    const float* n3 = reinterpret_cast<const float*>(mesh.GetVertexData().GetChannelPointer(kShaderChannelNormal, 3));
    EXPECT_EQ((std::vector<float>(n0, n0 + 3)), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ((std::vector<float>(n3, n3 + 3)), (std::vector<float>{0, 0, 0}));
}

TEST(MeshBuffersTest, StripsAndQuadsDrawAsTriangleLists)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    struct Case
    {
        const char* name;
        int32_t topology;
        std::vector<uint16_t> indices;
        bool replaceStrips;
        DrawBuffersRange expected;
    };
    // Stored indices take two bytes each, so converted triangles start right after them: 6 * 2 =
    // 12 for the quads, 5 * 2 = 10 for the strip. Of the strip's triangles (0,1,2), (1,2,2) and
    // (2,2,3), the last two repeat a vertex and are dropped, leaving 3 indices. Drawn as a strip,
    // the original 5 indices are used from byte 0.
    const std::vector<Case> cases = {
        // one quad of a 6-index sub-mesh: its pair of triangles after the 6 stored indices
        {"6-index quad sub-mesh", kPrimitiveQuads, {0, 1, 2, 3, 0, 1}, false, {kPrimitiveTriangles, 12, 6, 0, 0, 4, 0}},
        {"strip 0,1,2,2,3 under tessellation", kPrimitiveTriangleStrip, {0, 1, 2, 2, 3}, true, {kPrimitiveTriangles, 10, 3, 0, 0, 4, 0}},
        {"strip drawn as a strip", kPrimitiveTriangleStrip, {0, 1, 2, 2, 3}, false, {kPrimitiveTriangleStrip, 0, 5, 0, 0, 4, 0}},
    };
    for (const Case& c : cases)
    {
        // Lives for one pass of the loop, so its buffers are gone before the device is taken away
        // below.
        Mesh mesh;
        WithVertices(mesh, 4);
        mesh.SetIndices(c.indices.data(), static_cast<uint32_t>(c.indices.size()), 0, c.topology, true);
        mesh.CreateMeshBuffers();
        const DrawBuffersRange range = mesh.GetSubMeshDrawRange(0, c.replaceStrips);
        EXPECT_EQ((std::vector<uint32_t>{static_cast<uint32_t>(range.topology), range.firstIndexByte, range.indexCount, range.baseVertex,
                                         range.firstVertex, range.vertexCount}),
                  (std::vector<uint32_t>{static_cast<uint32_t>(c.expected.topology), c.expected.firstIndexByte, c.expected.indexCount,
                                         c.expected.baseVertex, c.expected.firstVertex, c.expected.vertexCount}))
            << c.name;
    }
    SetGfxDevice(nullptr);
}

TEST(MeshBuffersTest, DefaultStreamsOnlyForChannelsTheDeviceMustBeFed)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // The caps are global, so the old value is kept and put back at the end for the tests that
    // follow.
    const uint32_t required = GetGraphicsCaps().requiredVertexChannels;
    GetGraphicsCaps().requiredVertexChannels = 0x02 | 0x80;  // normal and tangent share one default kind
    Mesh mesh;
    WithVertices(mesh, 3);
    const uint16_t indices[3] = {0, 1, 2};
    mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, true);
    MeshBuffers buffers;
    // The caller clears the struct before each request; the stream count checked below starts from
    // that state.
    buffers.Clear();
    // The mask asks for 0x80 | 0x08 | 0x02 | 0x01, while the mesh has positions alone. Of the
    // three missing channels, normal and tangent are required and share one default stream; uv0 is
    // not required and gets none, so the total is two.
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, 0x8B));  // + normal, uv0, tangent
    EXPECT_EQ(buffers.streamCount, 2) << "the mesh's stream and one default stream; uv0 is not always fed";
    EXPECT_NE(buffers.indexBuffer, nullptr);

    Mesh empty;
    MeshBuffers none;
    none.Clear();
    // A mesh without geometry reports failure and leaves the cleared struct without streams.
    EXPECT_FALSE(empty.GetMeshBuffers(none, 0x01));
    EXPECT_EQ(none.streamCount, 0);
    GetGraphicsCaps().requiredVertexChannels = required;
    SetGfxDevice(nullptr);
}

TEST(MeshBuffersTest, NonReadableMeshesDropTheirBytesAfterUpload)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    struct Case
    {
        const char* name;
        bool readable, keepVertices, keepIndices, skinned;
        bool vertexBytesKept, indicesKept;
    };
    // Without readability the bytes go after the upload unless the matching keep flag is set, and
    // each flag protects its own kind alone. Skinning overrides this and keeps both kinds with
    // neither flag set.
    const std::vector<Case> cases = {
        {"readable", true, false, false, false, true, true},
        {"not readable", false, false, false, false, false, false},
        {"not readable, vertices kept", false, true, false, false, true, false},
        {"not readable, indices kept", false, false, true, false, false, true},
        {"not readable but skinned", false, false, false, true, true, true},
    };
    for (const Case& c : cases)
    {
        Mesh mesh;
        WithVertices(mesh, 3);
        const uint16_t indices[3] = {0, 1, 2};
        mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, true);
        if (c.skinned)
        {
            const BoneInfluence skin[3] = {};
            mesh.SetBoneWeights(skin, 3);
        }
        // The flags have to be in place before UploadMeshData, which decides what to drop.
        mesh.m_KeepVertices = c.keepVertices;
        mesh.m_KeepIndices = c.keepIndices;
        // The argument means the reverse of readable: true gives up CPU access.
        mesh.UploadMeshData(!c.readable);
        EXPECT_EQ(mesh.GetIsReadable(), c.readable) << c.name;
        // A null data pointer next to a count of 3 is a normal state here, so code that reads
        // vertex bytes cannot rely on the count.
        EXPECT_EQ(mesh.GetVertexData().GetDataPtr() != nullptr, c.vertexBytesKept) << c.name;
        EXPECT_EQ(mesh.GetVertexCount(), 3u) << c.name << ": the layout and count stay";
        EXPECT_EQ(!mesh.GetIndexBuffer().empty(), c.indicesKept) << c.name;
        MeshBuffers buffers;
        buffers.Clear();
        EXPECT_TRUE(mesh.GetMeshBuffers(buffers, 0x01)) << c.name << ": the uploaded buffers stay";
    }
    SetGfxDevice(nullptr);
}

TEST(MeshSkinTest, InfluencesPerBoneCountAndBoneChecks)
{
    Mesh mesh;
    WithVertices(mesh, 2);
    // Each entry holds four weights, then four bone numbers. Vertex 0 follows bones 1, 2 and 3;
    // vertex 1 follows bone 5 alone.
    const BoneInfluence skin[2] = {{{0.5f, 0.25f, 0.25f, 0}, {1, 2, 3, 0}}, {{1, 0, 0, 0}, {5, 0, 0, 0}}};
    mesh.SetBoneWeights(skin, 2);
    // Three influences per vertex have no form of their own and give null. Four is the stored
    // form, so the skin's own array comes back unconverted.
    EXPECT_EQ(mesh.GetSkinInfluences(3), nullptr);
    EXPECT_EQ(mesh.GetSkinInfluences(4), mesh.GetSkin().data());
    const auto* two = static_cast<const BoneInfluence2*>(mesh.GetSkinInfluences(2));
    ASSERT_NE(two, nullptr);
    // With two influences the third weight, 0.25, is lost, so the remaining 0.5 and 0.25 are
    // divided by their sum to add up to 1 again.
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.5f / 0.75f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.25f / 0.75f);
    // With one influence there are no weights at all, just the first bone number of each vertex.
    const auto* one = static_cast<const int32_t*>(mesh.GetSkinInfluences(1));
    EXPECT_EQ((std::vector<int32_t>{one[0], one[1]}), (std::vector<int32_t>{1, 5}));

    // Bone 5 with four bind poses: no boxes, and the error.
    std::vector<Matrix4x4f> poses(4);
    for (Matrix4x4f& pose : poses)
        pose.SetIdentity();
    mesh.SetBindPoses(poses.data(), 4);
    {
        CapturedLog log;
        EXPECT_TRUE(mesh.GetCachedBonesBounds().empty());
        EXPECT_EQ(SerializeErrors(), std::vector<std::string>{"Bone influences index is not within the number of bones."});
    }
    // The count is exclusive: bone 5 is the highest in use, so six bones are enough.
    EXPECT_TRUE(mesh.ValidateBoneIndices(6));
    // Two more identity poses make bone 5 valid.
    poses.resize(6, poses[0]);
    poses[1].SetTranslate(Vector3f(0, 10, 0));
    mesh.SetBindPoses(poses.data(), 6);
    // The empty answer from before must not stick; new bind poses lead to new boxes. Vertex 1 at
    // (1, 0, 0) goes through bone 5's identity pose and stays there.
    const std::vector<MinMaxAABB>& boxes = mesh.GetCachedBonesBounds();
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[1].m_Min, Vector3f(0, 10, 0)) << "vertex 0 moved by bone 1's pose";
    EXPECT_EQ(boxes[5].m_Max, Vector3f(1, 0, 0));
    // Empty means minimum above maximum, so such a box must be tested before its size is used.
    EXPECT_GT(boxes[4].m_Min.x, boxes[4].m_Max.x) << "a bone no vertex follows keeps an empty box";

    // A negative bone fails every check until the caches are cleared.
    const BoneInfluence negative[2] = {{{1, 0, 0, 0}, {-1, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}}};
    mesh.SetBoneWeights(negative, 2);
    EXPECT_FALSE(mesh.ValidateBoneIndices(100));
    // Asked twice on purpose: the repeated answer must match the first one.
    EXPECT_FALSE(mesh.ValidateBoneIndices(100));
    // Setting the weights again also clears what was remembered about the bad bone.
    mesh.SetBoneWeights(skin, 2);
    EXPECT_TRUE(mesh.ValidateBoneIndices(6));
}

TEST(MeshBuffersTest, ReleasingWhatIsNotThereCallsNoDevice)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // Newly made, it owns no buffers, so each release below has to notice that and leave the
    // device alone.
    SharedMeshRenderingData* fresh = PALVO_NEW(SharedMeshRenderingData, kMemVertexData);
    fresh->ReleaseIndexBuffer();
    fresh->ReleaseVertexBuffer(2);
    fresh->ReleaseAll();
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(fresh->streams[2].stride, 0u);
    // Drops the reference held since creation. Tearing down the empty object must not reach the
    // device either.
    fresh->Release(kMemVertexData);
    EXPECT_TRUE(device.calls.empty());
    SetGfxDevice(nullptr);
}

TEST(MeshEditingTest, CopyTransformedMovesPointsAndTurnsDirections)
{
    Mesh source;
    const Vector3f positions[2] = {{1, 0, 0}, {0, 1, 0}};
    const Vector3f normals[2] = {{1, 1, 0}, {0, 0, 0}};
    const Vector4f tangents[2] = {{1, 0, 0, -1}, {0, 1, 0, 1}};
    source.SetVertices(positions, 2);
    source.SetNormals(normals, 2);
    source.SetTangents(tangents, 2);
    const uint16_t line[2] = {0, 1};
    source.SetIndices(line, 2, 0, kPrimitiveLines, true);
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2, 1, 1));
    // The matrix maps x to 2x + 5, so (1, 0, 0) becomes (7, 0, 0) and (0, 1, 0) becomes (5, 1, 0).
    // Uneven scaling is what makes normals need different treatment from points.
    matrix.Get(0, 3) = 5.0f;  // translate x by 5
    Mesh target;
    target.CopyTransformed(source, matrix);
    ASSERT_EQ(target.GetVertexCount(), 2u);
    std::vector<Vector3f> moved(2);
    target.GetVertices(moved.data());
    EXPECT_EQ(moved[0], Vector3f(7, 0, 0));
    EXPECT_EQ(moved[1], Vector3f(5, 1, 0));
    // (1, 1, 0) by the inverse transpose (0.5, 1, 1): (0.5, 1, 0) / sqrt(1.25)
    const float* n0 = reinterpret_cast<const float*>(target.GetVertexData().GetChannelPointer(kShaderChannelNormal, 0));
    EXPECT_FLOAT_EQ(n0[0], 0.5f / std::sqrt(1.25f));
    EXPECT_FLOAT_EQ(n0[1], 1.0f / std::sqrt(1.25f));
    const float* n1 = reinterpret_cast<const float*>(target.GetVertexData().GetChannelPointer(kShaderChannelNormal, 1));
    EXPECT_EQ((std::vector<float>(n1, n1 + 3)), (std::vector<float>{0, 0, 0})) << "a zero normal stays zero";
    // Scaling along x changes this tangent's length but not its direction, so normalising gives
    // (1, 0, 0) back. The w of -1 is a sign, not a coordinate, and passes through untouched.
    const float* t0 = reinterpret_cast<const float*>(target.GetVertexData().GetChannelPointer(kShaderChannelTangent, 0));
    EXPECT_EQ((std::vector<float>(t0, t0 + 4)), (std::vector<float>{1, 0, 0, -1})) << "renormalised, w kept";
    // The transform concerns vertex data; indices and topology are carried over as they are.
    EXPECT_EQ(target.GetIndexBuffer(), source.GetIndexBuffer());
    EXPECT_EQ(target.GetSubMesh(0).topology, kPrimitiveLines);
}
