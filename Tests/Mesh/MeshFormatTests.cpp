/*
 * Pins down the byte layout in which a Mesh is stored and checks that the readers restore it.
 * Small helpers assemble expected streams by hand, and tests compare them with what the writer
 * produces or feed them to a reader. The cases cover plain, compressed and cloned meshes, swapped
 * byte order, older layouts described by a type tree, and stored geometry that contradicts itself.
 * Fields have no names in a stream, so their order, counts and padding to four bytes are all part
 * of the format: a new or moved field shifts everything after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/MeshTransfer.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileRead.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tools/ContentLib/SerializedFileWriter.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
// Writes the lowest byte first by shifting, so the result does not depend on the machine's own
// byte order: 0x01020304 becomes 04 03 02 01.
void Put32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutF(Bytes& out, float value)
{
    uint32_t bits;
    // Copies the bit pattern rather than converting the number; 1.0f goes out as 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    Put32(out, bits);
}

void PutFloats(Bytes& out, std::initializer_list<float> values)
{
    for (float v : values)
        PutF(out, v);
}

// Used for runs of zero fields as well as padding. A zero count is four zero bytes in either byte
// order, so the big-endian stream below can use it too.
void Zeros(Bytes& out, size_t count)
{
    out.insert(out.end(), count, 0);
}

// One triangle (0,0,0) (1,0,0) (0,1,0), positions only, named "Tri".
void MakeTriangle(Mesh& mesh)
{
    mesh.SetName("Tri");
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Three vertices of three floats make the 36 vertex bytes expected in the streams.
    mesh.SetVertices(positions, 3);
    const uint16_t indices[3] = {0, 1, 2};
    mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, true);
}

// The stream up to the geometry, shared by the cases below: name, one sub-mesh, no shapes, bind
// poses, hashes, then the compression level and the three flags.
Bytes TriangleHead(uint8_t compression)
{
    Bytes out;
    // A string is its length followed by its characters. Three characters need one zero byte to
    // return to a multiple of four.
    Put32(out, 3);
    out.insert(out.end(), {'T', 'r', 'i', 0});
    Put32(out, 1);  // sub-meshes
    Put32(out, 0);  // firstByte
    Put32(out, 3);  // indexCount
    Put32(out, 0);  // topology
    Put32(out, 0);  // firstVertex
    Put32(out, 3);  // vertexCount
    // The sub-mesh's box as centre and extent: x and y run from 0 to 1, so both are 0.5, and z is
    // flat.
    PutFloats(out, {0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f});
    Zeros(out, 16);  // four empty blend-shape arrays
    Zeros(out, 12);  // bind poses, bone name hashes, root bone hash
    // Four single bytes in a row keep the stream aligned without padding. A newly made mesh writes
    // its flags as 1, 0, 0.
    out.insert(out.end(), {compression, 1, 0, 0});
    return out;
}

// What follows the compressed record. It is the same for plain, compressed and cloned triangles,
// since none of them writes cooked collision data.
Bytes TriangleTail()
{
    Bytes out;
    PutFloats(out, {0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f});  // m_LocalAABB
    Zeros(out, 12);  // usage flags, two empty collision meshes
    return out;
}

// Stands in for the physics module: the calls about cooked meshes are recorded or counted, and the
// other methods do nothing or return an empty value. Set it with SetIPhysics and remove it before
// it goes out of scope, because the mesh code reaches it through a global.
class CountingPhysics : public IPhysics
{
public:
    void SetRigidbodyState(Object*, const RigidbodyState&) override {}
    void GetRigidbodyState(Object*, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(Object*) override { return Vector3f(0, 0, 0); }
    Vector3f GetGravity() override { return Vector3f(0, 0, 0); }
    void SetCapsuleHeight(Object*, float) override {}
    KovraObject* CreateManagedCollision(const void*) override { return nullptr; }
    int32_t GetColliderMaterialID(Object*) override { return 0; }
    int32_t GetMeshColliderMeshID(Object*) override { return 0; }
    void* CreateMeshFromMesh(Mesh*, bool, const Matrix4x4f&, int) override { return nullptr; }
    void CookMeshToBytes(Mesh*, int, std::vector<uint8_t>&) override {}
    void UpdateClothFromSkin(Object*, void*, void*, void*, void*, bool) override {}
    void ReleaseHeightField(void*) override {}
    void* CreateHeightField(const void*) override { return nullptr; }
    // Both kinds of mesh add to one counter, so a mesh with a convex and a triangle shape should
    // bring it to 2.
    void ReleaseTriangleMesh(void*) override { ++released; }
    void ReleaseConvexMesh(void*) override { ++released; }
    void* CreateMeshFromCookedData(bool convex, const void* data, int32_t byteCount) override
    {
        // Notes the kind, the byte count and the first byte as a decimal number, enough to tell
        // that the right bytes arrived in the right call. It reads data[0], so it needs at least
        // one byte.
        made.push_back(std::string(convex ? "convex " : "triangle ") + std::to_string(byteCount) + " " +
                       std::to_string(static_cast<const uint8_t*>(data)[0]));
        // Any non-null pointer will do as a handle: the release methods above ignore their
        // argument.
        return this;
    }
    void FreeCookedData(void*) override {}
    std::vector<std::string> made;
    int released = 0;
};
}

TEST(MeshFormatTest, OneTriangleStreamsByHand)
{
    Mesh mesh;
    MakeTriangle(mesh);
    Bytes expected = TriangleHead(0);
    // Three 16-bit indices take 6 bytes. The two zeros after them are padding and are not part of
    // the count.
    Put32(expected, 6);
    expected.insert(expected.end(), {0, 0, 1, 0, 2, 0, 0, 0});  // indices, padding
    Put32(expected, 0);                                         // no skin
    // The vertex record: channel mask, vertex count, number of channels, then four bytes for each
    // channel. Positions read 0, 0, 0, 3 for stream, offset, format and dimension; the other seven
    // channels are the 7 * 4 = 28 zero bytes.
    Put32(expected, 0x01);
    Put32(expected, 3);
    Put32(expected, 8);
    expected.insert(expected.end(), {0, 0, 0, 3});
    Zeros(expected, 28);
    // The size of the vertex bytes: 3 vertices * 12 bytes.
    Put32(expected, 36);
    PutFloats(expected, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    Zeros(expected, 164);  // an empty compressed record
    const Bytes tail = TriangleTail();
    expected.insert(expected.end(), tail.begin(), tail.end());
    // Compares the whole stream, so a field added, moved or padded differently anywhere fails
    // here.
    EXPECT_EQ(WriteStreamed(mesh), expected);

    // Read back: every field but the cooked collision bytes comes back.
    Mesh back;
    ReadStreamed<StreamedReadTransfer>(expected, back);
    EXPECT_STREQ(back.GetName(), "Tri");
    EXPECT_EQ(back.GetVertexCount(), 3u);
    EXPECT_EQ(back.GetIndexBuffer(), (Bytes{0, 0, 1, 0, 2, 0}));
    EXPECT_EQ(back.GetSubMesh(0).vertexCount, 3u);
    EXPECT_EQ(back.GetLocalAABB().m_Extent, Vector3f(0.5f, 0.5f, 0.0f));
    // Writing the mesh that was read must give the same bytes, which also covers the fields not
    // checked one by one above.
    EXPECT_EQ(WriteStreamed(back), expected);
}

TEST(MeshFormatTest, CompressedMeshesStreamTheRecordAndClonesTheGeometry)
{
    Mesh mesh;
    MakeTriangle(mesh);
    // This setting alone changes what is written: the geometry moves into the compressed record,
    // and the plain index and vertex fields stay in the stream but are empty.
    mesh.m_MeshCompression = 3;
    const Bytes written = WriteStreamed(mesh);
    Bytes head = TriangleHead(3);
    Put32(head, 0);  // no index bytes
    Put32(head, 0);  // no skin
    // the empty vertex record: 0, 0, eight zero channels, no bytes (48 bytes)
    Put32(head, 0);
    Put32(head, 0);
    Put32(head, 8);
    Zeros(head, 32);
    Put32(head, 0);
    // An ASSERT, because the slices below step through written by head.size() and must not run
    // past its end.
    ASSERT_GT(written.size(), head.size());
    EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<ptrdiff_t>(head.size())), head);
    // m_Vertices: 9 values, range 1, start 0, 10 bits -> 12 bytes of data
    Bytes vertices;
    // The packed array starts with its value count, range, start and byte count, 16 bytes
    // together. Nine values of 10 bits are 90 bits, which round up to 12 bytes.
    Put32(vertices, 9);
    PutFloats(vertices, {1.0f, 0.0f});
    Put32(vertices, 12);
    EXPECT_EQ(Bytes(written.begin() + static_cast<ptrdiff_t>(head.size()), written.begin() + static_cast<ptrdiff_t>(head.size() + 16)), vertices);

    Mesh back;
    ReadStreamed<StreamedReadTransfer>(written, back);
    EXPECT_EQ(back.GetVertexCount(), 3u);
    std::vector<Vector3f> positions(3);
    back.GetVertices(positions.data());
    // The coordinates 0 and 1 are the two ends of the packed range, so this triangle survives the
    // quantising unchanged.
    EXPECT_EQ(positions[1], Vector3f(1, 0, 0));
    EXPECT_EQ(back.GetIndexBuffer(), (Bytes{0, 0, 1, 0, 2, 0}));
    // The sub-meshes are read before the record and stay as stored.
    ASSERT_EQ(back.GetSubMeshCount(), 1);
    EXPECT_EQ(back.GetSubMesh(0).indexCount, 3u);
    EXPECT_EQ(back.GetSubMesh(0).vertexCount, 3u);

    // A clone carries the geometry itself and an empty record.
    const Bytes cloned = WriteStreamed(mesh, kTransferNoGameObjectLinks);
    Bytes cloneBytes = TriangleHead(3);
    Put32(cloneBytes, 6);
    cloneBytes.insert(cloneBytes.end(), {0, 0, 1, 0, 2, 0, 0, 0});
    Put32(cloneBytes, 0);
    Put32(cloneBytes, 0x01);
    Put32(cloneBytes, 3);
    Put32(cloneBytes, 8);
    cloneBytes.insert(cloneBytes.end(), {0, 0, 0, 3});
    Zeros(cloneBytes, 28);
    Put32(cloneBytes, 36);
    PutFloats(cloneBytes, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    // The compressed record is present even when it is unused; leaving it out would shift the
    // tail.
    Zeros(cloneBytes, 164);
    const Bytes tail = TriangleTail();
    cloneBytes.insert(cloneBytes.end(), tail.begin(), tail.end());
    EXPECT_EQ(cloned, cloneBytes);
    Mesh copy;
    // Read with the same flag it was written with. The copy has plain geometry yet remembers its
    // compression level, so storing it later compresses it.
    ReadStreamed<StreamedReadTransfer>(cloned, copy, kTransferNoGameObjectLinks);
    EXPECT_EQ(copy.GetVertexCount(), 3u);
    EXPECT_EQ(copy.m_MeshCompression, 3);
}

TEST(MeshFormatTest, ByteSwappedIndicesAndDroppedOrHandedCollisionBytes)
{
    // Written out by hand in big-endian order, since Put32 produces the other one. Runs of zeros
    // read the same both ways.
    Bytes big;
    Zeros(big, 8);   // name, sub-meshes
    Zeros(big, 16);  // shapes
    Zeros(big, 12);
    big.insert(big.end(), {0, 1, 0, 0});
    // The count 2 has its high byte first. The two bytes after it form one 16-bit index, so the
    // reader must swap them as a pair; left as they are, they would read as 256 instead of 1 on a
    // little-endian machine.
    big.insert(big.end(), {0, 0, 0, 2, 0x00, 0x01, 0, 0});  // two index bytes 00 01
    Zeros(big, 4);
    // An empty vertex record: no channels in use, no vertices, but still a list of eight channels.
    big.insert(big.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8});
    // Eight channels of four bytes, then a zero count of vertex bytes.
    Zeros(big, 36);
    Zeros(big, 164);
    // The bounds take 24 bytes and the usage flags 4, which leads up to the two collision byte
    // arrays.
    Zeros(big, 28);
    // One byte needs three of padding. The second array would be misread if the reader did not
    // skip them.
    big.insert(big.end(), {0, 0, 0, 1, 0xC0, 0, 0, 0});  // one convex byte
    big.insert(big.end(), {0, 0, 0, 2, 0xD0, 0xD1, 0, 0});  // two triangle bytes
    Mesh swapped;
    ReadStreamed<StreamedReadSwappedTransfer>(big, swapped);
    ASSERT_EQ(swapped.GetIndexBuffer().size(), 2u);
    uint16_t index;
    std::memcpy(&index, swapped.GetIndexBuffer().data(), 2);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(swapped.GetConvexCollisionMesh(), nullptr) << "no physics module: the bytes are dropped";

    CountingPhysics physics;
    SetIPhysics(&physics);
    {
        Mesh withPhysics;
        ReadStreamed<StreamedReadSwappedTransfer>(big, withPhysics);
        // 192 is 0xC0 and 208 is 0xD0, the first byte of each array. The convex shape is handed
        // over first, as it is stored first.
        EXPECT_EQ(physics.made, (std::vector<std::string>{"convex 1 192", "triangle 2 208"}));
        const Bytes rewritten = WriteStreamed(withPhysics);
        // The last 8 bytes are the two array counts, both zero: what was read as cooked data is
        // not stored again.
        EXPECT_EQ(Bytes(rewritten.end() - 8, rewritten.end()), Bytes(8, 0)) << "cooked bytes are written empty";
    }
    EXPECT_EQ(physics.released, 2);
    // Removed before the object leaves scope, so the global does not point at a dead stack object.
    SetIPhysics(nullptr);
}

TEST(MeshFormatTest, OlderLayoutsThroughTheCheckedReader)
{
    // Version 5: one array per channel. "m_Vertices" 3, "m_Normals" 3, "m_UV" 2.
    const auto vectorOf = [](const char* name, const char* element, int32_t elementSize, int components) {
        static const char* const kNames[4] = {"x", "y", "z", "w"};
        std::vector<StoredNode> nodes = {{1, "vector", name, -1}, {2, "Array", "Array", -1, 0, true}, {3, "int", "size", 4},
                                         {3, element, "data", elementSize}};
        for (int c = 0; c < components; ++c)
            nodes.push_back({4, "float", kNames[c], 4});
        return nodes;
    };
    // The root node carries the version, 5 here, by which the reader recognises the old layout.
    std::vector<StoredNode> nodes = {{0, "Mesh", "Base", -1, 0, false, 5}};
    for (const auto& part : {vectorOf("m_Vertices", "Vector3f", 12, 3), vectorOf("m_Normals", "Vector3f", 12, 3), vectorOf("m_UV", "Vector2f", 8, 2)})
        nodes.insert(nodes.end(), part.begin(), part.end());
    const TypeTree tree = MakeStoredTreeFrom(nodes);
    Bytes data;
    // Each array brings its own count, so channels can disagree about the number of vertices; the
    // UV array below stops at 2 of 3.
    Put32(data, 3);
    PutFloats(data, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    Put32(data, 3);
    PutFloats(data, {0, 0, 1, 0, 0, 1, 0, 0, 1});
    Put32(data, 2);
    PutFloats(data, {0.25f, 0.5f, 0.75f, 1.0f});
    Mesh mesh;
    ReadChecked(tree, data, mesh, 0, "Mesh");
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    // Positions, normals and the first UV set: 0x01 | 0x02 | 0x08 = 0x0B.
    EXPECT_EQ(mesh.GetChannelMask(), 0x0Bu);
    std::vector<float> uvs(6);
    mesh.GetUVs(0, uvs.data(), 2);
    EXPECT_EQ(uvs, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 0, 0})) << "only two vertices had coordinates";

    // Version-1 sub-meshes carried a strip flag.
    for (const auto& [flag, topology] : std::vector<std::pair<uint32_t, int32_t>>{{7, kPrimitiveTriangleStrip}, {0, kPrimitiveTriangles}})
    {
        const TypeTree subMeshes = MakeStoredTree({{0, "Mesh", "Base", -1, 0, false, 8},
                                                   {1, "vector", "m_SubMeshes", -1},
                                                   {2, "Array", "Array", -1, 0, true},
                                                   {3, "int", "size", 4},
                                                   {3, "SubMesh", "data", 12, 0, false, 1},
                                                   {4, "unsigned int", "firstByte", 4},
                                                   {4, "unsigned int", "indexCount", 4},
                                                   {4, "unsigned int", "isTriStrip", 4}});
        // One sub-mesh of 12 bytes: first byte 0, no indices, then the flag.
        Bytes stored;
        Put32(stored, 1);
        Put32(stored, 0);
        Put32(stored, 0);
        Put32(stored, flag);
        Mesh old;
        old.SetSubMeshCount(1, false);
        // Starts as quads, a topology neither case expects, so the value checked below must come
        // from the stored flag.
        old.SetIndices(nullptr, 0, 0, kPrimitiveQuads, true);
        ReadChecked(subMeshes, stored, old, 0, "Mesh");
        ASSERT_EQ(old.GetSubMeshCount(), 1);
        EXPECT_EQ(old.GetSubMesh(0).topology, topology) << flag;
    }
}

TEST(MeshFormatTest, StoredGeometryTheDataCannotHoldIsRefused)
{
    // The last three members have defaults, so rows about indices can stop before them. A row that
    // varies the vertex range has to spell out the topology first.
    struct Case
    {
        const char* name;
        Bytes indexBytes;
        uint32_t firstByte, indexCount;
        std::vector<std::string> errors;
        uint32_t expectedIndexCount;
        size_t expectedIndexBytes;
        uint32_t topology = 0, firstVertex = 0, vertexCount = 3;
    };
    // The same text serves two rows: an index beyond the vertices, and a sub-mesh whose indices
    // run past the stored bytes.
    const std::string outOfBounds = "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 3";
    // Starting at byte 2, three indices would need 2 + 3 * 2 = 8 bytes of the 6 stored. Seven
    // bytes are cut to six, whole 16-bit indices. A vertex range may end exactly at the count: 1 +
    // 2 = 3 passes, 1 + 3 = 4 does not. In the wrapping row, 0xFFFFFFFF + 2 would come to 1 in 32
    // bits and look valid, so the sum is taken wider and reported as 4294967297.
    const std::vector<Case> cases = {
        {"sound", {0, 0, 1, 0, 2, 0}, 0, 3, {}, 3, 6},
        {"an index past the vertices", {0, 0, 1, 0, 9, 0}, 0, 3,
         {outOfBounds, "Mesh '': sub-mesh 0 (first byte 0, 3 indices of 6 bytes) draws nothing."}, 0, 6},
        {"a sub-mesh past the index bytes", {0, 0, 1, 0, 2, 0}, 2, 3,
         {outOfBounds, "Mesh '': sub-mesh 0 (first byte 2, 3 indices of 6 bytes) draws nothing."}, 0, 6},
        {"an odd byte count loses its last byte", {0, 0, 1, 0, 2, 0, 7}, 0, 3, {}, 3, 6},
        {"the last topology, points", {0, 0, 1, 0, 2, 0}, 0, 3, {}, 3, 6, 5},
        {"the first topology past the table", {0, 0, 1, 0, 2, 0}, 0, 3, {"Mesh '': sub-mesh 0 has topology 6, none of 0..5; it draws nothing."},
         0, 6, 6},
        {"a topology's top byte set", {0, 0, 1, 0, 2, 0}, 0, 3,
         {"Mesh '': sub-mesh 0 has topology 268435456, none of 0..5; it draws nothing."}, 0, 6, 0x10000000},
        {"a negative topology", {0, 0, 1, 0, 2, 0}, 0, 3, {"Mesh '': sub-mesh 0 has topology -1, none of 0..5; it draws nothing."}, 0, 6,
         0xFFFFFFFF},
        {"a vertex range ending at the last vertex", {0, 0, 1, 0, 2, 0}, 0, 3, {}, 3, 6, 0, 1, 2},
        {"a vertex range one past the last vertex", {0, 0, 1, 0, 2, 0}, 0, 3, {"Mesh '': sub-mesh 0 uses vertices 1 to 4 of 3; it draws nothing."},
         0, 6, 0, 1, 3},
        {"a vertex range that wraps", {0, 0, 1, 0, 2, 0}, 0, 3,
         {"Mesh '': sub-mesh 0 uses vertices 4294967295 to 4294967297 of 3; it draws nothing."}, 0, 6, 0, 0xFFFFFFFF, 2},
    };
    for (const Case& c : cases)
    {
        // Builds the stream field by field with just the geometry varying. It begins with an empty
        // name, which is why the messages say Mesh ''.
        Bytes stream;
        Put32(stream, 0);
        Put32(stream, 1);
        Put32(stream, c.firstByte);
        Put32(stream, c.indexCount);
        Put32(stream, c.topology);
        Put32(stream, c.firstVertex);
        Put32(stream, c.vertexCount);
        // The sub-mesh's box, six floats.
        Zeros(stream, 24);
        // Four empty shape arrays take 16 bytes; bind poses, bone hashes and the root bone hash
        // take 12.
        Zeros(stream, 28);
        stream.insert(stream.end(), {0, 1, 0, 0});
        Put32(stream, static_cast<uint32_t>(c.indexBytes.size()));
        stream.insert(stream.end(), c.indexBytes.begin(), c.indexBytes.end());
        // Padding by the total length works because the fields before the index bytes already end
        // on a multiple of four.
        while (stream.size() % 4 != 0)
            stream.push_back(0);
        Put32(stream, 2);  // a skin of 2 entries for 3 vertices is dropped
        // Two entries of 32 bytes, four weights and four bone numbers each. They have to be
        // consumed in full even though the skin is then dropped, or the vertex record would be
        // read from the wrong place.
        Zeros(stream, 64);
        Put32(stream, 0x01);
        Put32(stream, 3);
        Put32(stream, 8);
        stream.insert(stream.end(), {0, 0, 0, 3});
        Zeros(stream, 28);
        Put32(stream, 36);
        Zeros(stream, 36);
        Zeros(stream, 164);
        // The 24 bytes of bounds, the usage flags and two empty collision arrays.
        Zeros(stream, 36);
        Mesh mesh;
        CapturedLog log;
        ReadStreamed<StreamedReadTransfer>(stream, mesh);
        EXPECT_EQ(SerializeErrors(), c.errors) << c.name;
        EXPECT_EQ(mesh.GetSubMesh(0).indexCount, c.expectedIndexCount) << c.name;
        // Refusing a sub-mesh sets its index count to zero but leaves the index bytes alone.
        EXPECT_EQ(mesh.GetIndexBuffer().size(), c.expectedIndexBytes) << c.name;
        EXPECT_TRUE(mesh.GetSkin().empty()) << c.name;
    }
}

TEST(MeshFormatTest, BindPosesStreamRowByRow)
{
    // The translation (1, 2, 3) sits in floats 12, 13 and 14; the stream goes e00 e01 e02 e03 e10 ...
    Matrix4x4f pose;
    pose.SetTranslate(Vector3f(1, 2, 3));
    // Get takes row, then column. Setting a value off the diagonal makes a row and column mix-up
    // visible, which a symmetric matrix would hide.
    pose.Get(1, 0) = 5;  // float 1: the fifth value streamed
    Bytes expected;
    PutFloats(expected, {1, 0, 0, 1, 5, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1});
    EXPECT_EQ(WriteStreamed(pose), expected);
    Matrix4x4f back;
    // Starts from all zeros, so the values compared below must have come from the stream.
    back.SetZero();
    ReadStreamed<StreamedReadTransfer>(expected, back);
    // Compares the 16 floats in memory order, to prove the reader undoes the reordering.
    EXPECT_EQ(std::memcmp(back.GetPtr(), pose.GetPtr(), 64), 0);

    Mesh mesh;
    mesh.SetBindPoses(&pose, 1);
    const Bytes written = WriteStreamed(mesh);
    // name "" (4), one empty sub-mesh (4 + 44), no shapes (16), then the pose count and the pose
    Bytes head;
    Put32(head, 1);
    head.insert(head.end(), expected.begin(), expected.end());
    // 68 is the sum of the parts listed above: 4 + 48 + 16. The ASSERT keeps the slice inside the
    // written bytes.
    ASSERT_GE(written.size(), 68u + head.size());
    EXPECT_EQ(Bytes(written.begin() + 68, written.begin() + 68 + static_cast<ptrdiff_t>(head.size())), head);
}

namespace
{
// Adds nothing to ObjectModelTest; it gives the test below its set-up under a suite name of its
// own.
class MeshByteOrderTest : public ObjectModelTest
{
};

// Every stored field the mesh holds, to compare two readings.
void ExpectSameMesh(const Mesh& a, const Mesh& b)
{
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetVertexCount(), b.GetVertexCount());
    EXPECT_EQ(a.GetChannelMask(), b.GetChannelMask());
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& x = a.GetVertexData().GetChannel(c);
        const ChannelInfo& y = b.GetVertexData().GetChannel(c);
        EXPECT_EQ(std::vector<int>({x.stream, x.offset, x.format, x.dimension}), std::vector<int>({y.stream, y.offset, y.format, y.dimension})) << "channel " << c;
    }
    ASSERT_EQ(a.GetVertexData().GetDataSize(), b.GetVertexData().GetDataSize());
    // Compares raw bytes, so a value swapped in the wrong unit shows up even where a comparison of
    // floats might not tell, as with NaN.
    EXPECT_EQ(0, std::memcmp(a.GetVertexData().GetDataPtr(), b.GetVertexData().GetDataPtr(), a.GetVertexData().GetDataSize())) << "the vertex bytes";
    EXPECT_EQ(a.GetIndexBuffer(), b.GetIndexBuffer());
    ASSERT_EQ(a.GetSubMeshCount(), b.GetSubMeshCount());
    for (int i = 0; i < a.GetSubMeshCount(); ++i)
    {
        const SubMesh& x = a.GetSubMesh(i);
        const SubMesh& y = b.GetSubMesh(i);
        EXPECT_EQ(std::vector<uint32_t>({uint32_t(x.topology), x.firstByte, x.indexCount, x.firstVertex, x.vertexCount}),
                  std::vector<uint32_t>({uint32_t(y.topology), y.firstByte, y.indexCount, y.firstVertex, y.vertexCount})) << "sub-mesh " << i;
        EXPECT_EQ(x.localAABB.m_Center, y.localAABB.m_Center);
        EXPECT_EQ(x.localAABB.m_Extent, y.localAABB.m_Extent);
    }
    ASSERT_EQ(a.GetSkin().size(), b.GetSkin().size());
    EXPECT_EQ(0, std::memcmp(a.GetSkin().data(), b.GetSkin().data(), a.GetSkin().size() * sizeof(BoneInfluence)));
    ASSERT_EQ(a.GetBindPoses().size(), b.GetBindPoses().size());
    EXPECT_EQ(0, std::memcmp(a.GetBindPoses().data(), b.GetBindPoses().data(), a.GetBindPoses().size() * sizeof(Matrix4x4f)));
    EXPECT_EQ(a.GetLocalAABB().m_Center, b.GetLocalAABB().m_Center);
    EXPECT_EQ(a.GetLocalAABB().m_Extent, b.GetLocalAABB().m_Extent);
}
}

// A mesh written little- and big-endian reads back the same through the streamed and the
// converting readers: positions, normals, tangents, colours and two texture coordinate sets,
// a triangle list and a strip, bone weights and bind poses.
TEST_F(MeshByteOrderTest, BothByteOrdersReadBackEveryField)
{
    // Drops lines logged earlier, so the check for errors near the end speaks for this test alone.
    LoggedLines().clear();
    Mesh* source = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    source->SetName("Both");
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 3}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
    const Vector4f tangents[4] = {{1, 0, 0, 1}, {0, 0, 1, -1}, {0, 1, 0, 1}, {1, 0, 0, -1}};
    // Four different values in one colour reveal a swap that treats it as a 32-bit number instead
    // of four separate bytes.
    const ColorRGBA32 colors[4] = {{1, 2, 3, 4}, {10, 20, 30, 40}, {255, 0, 128, 255}, {5, 6, 7, 8}};
    const float uv0[8] = {0, 0, 1, 0, 1, 1, 0.25f, 0.75f};
    const float uv1[8] = {0.5f, 0.5f, 0.125f, 2, 3, 4, -1, -2};
    source->SetVertices(positions, 4);
    source->SetNormals(normals, 4);
    source->SetTangents(tangents, 4);
    source->SetColors32(colors, 4);
    source->SetUVs(0, uv0, 2, 4);
    source->SetUVs(1, uv1, 2, 4);
    // Two sub-meshes with different topologies, so the second one's offset and topology have to
    // survive as well.
    source->SetSubMeshCount(2, false);
    const uint16_t list[6] = {0, 1, 2, 0, 2, 3};
    const uint16_t strip[4] = {3, 0, 2, 1};
    source->SetIndices(list, 6, 0, kPrimitiveTriangles, true);
    source->SetIndices(strip, 4, 1, kPrimitiveTriangleStrip, true);
    const BoneInfluence skin[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
                                   {{0.25f, 0.75f, 0, 0}, {1, 0, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    source->SetBoneWeights(skin, 4);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(1, 2, 3));
    source->SetBindPoses(poses, 2);
    // Brings the bounds up to date before they are stored and compared.
    source->RecalculateBounds();
    // Two byte orders by two readers make four readings of the same source.
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        SerializedFileWriterOptions options;
        options.bigEndian = bigEndian;
        SerializedFileWriter writer(options);
        // The number 1 identifies the object inside the file; ReadObject asks for the same one
        // below.
        writer.AddObject(*source, 1);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        SerializedFile* file = new SerializedFile();
        // A result of 0 means success. The bytes stay in scope until after the file is released.
        ASSERT_EQ(file->OpenFromReader(std::unique_ptr<CacheReaderBase>(new MemoryCacheReader(bytes.data(), bytes.size())), ResourceImageSlots(), 0), 0);
        // The streamed reader has to go first: the converting one is forced by a state set on the
        // file's type, which stays set. The next byte order opens a new file and starts afresh.
        for (bool converting : {false, true})
        {
            SCOPED_TRACE(converting ? "converting reader" : "streamed reader");
            if (converting)
                file->GetOrCreateType(Mesh::kClassID).layoutState = 1;
            Mesh* read = NewObjectWithInstanceID<Mesh>(kMemGeometry);
            bool converted = false;
            ReadObject(*file, 1, 1, true, nullptr, &converted, *read);
            // Confirms which reader ran; without this, both passes could take the same path and
            // still agree.
            EXPECT_EQ(converted, converting);
            ExpectSameMesh(*source, *read);
            DestroyObjectLowLevel(read);
        }
        // The file was made with new but is given up through Release, once both readings are done.
        file->Release();
    }
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{});
    // The source keeps its own bytes after the swapped write.
    std::vector<uint32_t> indices;
    source->GetIndices(indices, 0);
    // The big-endian pass came last, so a writer that swapped the mesh's own memory would leave
    // wrong indices and positions here.
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    Vector3f back[4];
    source->GetVertices(back);
    EXPECT_EQ(back[2], positions[2]);
    DestroyObjectLowLevel(source);
}
