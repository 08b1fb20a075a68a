// Collision meshes from engine meshes: what is extracted and refused, the cooked record, and the
// reader's refusal of bad records.
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/Physics/PhysicsTestSupport.h"

using namespace physx;

namespace
{
// Fixture for calling the cooking functions directly. It makes no physics manager and no
// colliders, so a PhysX mesh made here belongs to the test that asked for it.
class MeshCookingTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        SetGfxDevice(&device);
    }

    void TearDown() override
    {
        // The base is torn down while the device is still installed. The global is cleared
        // afterwards, as it points at a member of this fixture.
        PhysicsTest::TearDown();
        SetGfxDevice(nullptr);
    }

    // An empty list leaves the mesh without vertex data at all, which is the case the silent
    // refusal needs.
    Mesh* MakeMesh(const char* name, const std::vector<Vector3f>& positions)
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        mesh->SetName(name);
        if (!positions.empty())
            mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        return mesh;
    }

    static Matrix4x4f Identity()
    {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }

    // Copies the indices, three per triangle, so the result stays usable after the mesh is
    // released. The pointer has to be a triangle mesh: the cast from void* cannot tell it from a
    // hull.
    static std::vector<uint32_t> Triangles(void* mesh)
    {
        const PxTriangleMesh* t = static_cast<const PxTriangleMesh*>(mesh);
        return std::vector<uint32_t>(t->getTriangles(), t->getTriangles() + 3 * t->getNbTriangles());
    }

    RecordingGfxDevice device;
};

// Corners in strip order, so corner 3 lies opposite corner 0. Going round the outline takes the
// indices 0, 1, 3, 2.
const std::vector<Vector3f> kSquare = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
}  // namespace

TEST_F(MeshCookingTest, UnsupportedTopologiesAndUnreadableMeshesAreNamedWithTheirDescription)
{
    Mesh* tile = MakeMesh("Tile", kSquare);
    const uint16_t triangles[3] = {0, 1, 2};
    const uint16_t quad[4] = {0, 1, 3, 2};
    // The first submesh is valid and the second is not. One bad submesh refuses the whole mesh,
    // and the error has to name index 1.
    tile->SetSubMeshCount(2, false);
    tile->SetIndices(triangles, 3, 0, kPrimitiveTriangles, true);
    tile->SetIndices(quad, 4, 1, kPrimitiveQuads, true);
    PhysicsLog().clear();
    EXPECT_EQ(CreateMeshFromMesh(tile, false, Identity(), 0), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to extract collision data: Submesh 1 uses unsupported primitive type "
                                                 "\"kPrimitiveQuads\". Please use either \"TriangleStrip\" or \"Triangles\". Please make "
                                                 "sure you have unchecked \"Keep Quads\" on your model's Import Settings. Mesh asset path "
                                                 "\"\" Mesh name \"Tile\""});
    EXPECT_EQ(PhysicsLog().back().instanceID, tile->GetInstanceID());

    Mesh* lines = MakeMesh("Wire", kSquare);
    // Cooked as a hull this time, so the topology rule covers both kinds. The hint about \"Keep
    // Quads\" is absent, since it concerns quads only.
    lines->SetIndices(quad, 4, 0, kPrimitiveLines, true);
    PhysicsLog().clear();
    EXPECT_EQ(CreateMeshFromMesh(lines, true, Identity(), 0), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to extract collision data: Submesh 0 uses unsupported primitive type "
                                                 "\"kPrimitiveLines\". Please use either \"TriangleStrip\" or \"Triangles\". Mesh asset "
                                                 "path \"\" Mesh name \"Wire\""});

    Mesh* rock = MakeMesh("Rock", kSquare);
    rock->SetIndices(triangles, 3, 0, kPrimitiveTriangles, true);
    // Cleared after the indices are in, so the refusal comes from the flag and not from missing
    // data.
    rock->SetIsReadable(false);
    PhysicsLog().clear();
    EXPECT_EQ(CreateMeshFromMesh(rock, false, Identity(), 0), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"CollisionMeshData couldn't be created because the mesh has been marked as "
                                                 "non-accessible. Mesh asset path \"\" Mesh name \"Rock\""});

    // Without vertices: nothing, silently.
    Mesh* empty = MakeMesh("Empty", {});
    PhysicsLog().clear();
    EXPECT_EQ(CreateMeshFromMesh(empty, false, Identity(), 0), nullptr);
    EXPECT_EQ(CreateMeshFromMesh(empty, true, Identity(), 0), nullptr);
    EXPECT_TRUE(PhysicsLog().empty());
}

TEST_F(MeshCookingTest, AStripCooksToTheTrianglesOfItsListAndANegativeScaleFlipsThem)
{
    Mesh* strip = MakeMesh("Strip", kSquare);
    // Four strip indices make two triangles, (0, 1, 2) and (1, 2, 3). The second has its first two
    // swapped to (2, 1, 3), as every other strip triangle must to face the same way.
    const uint16_t stripIndices[4] = {0, 1, 2, 3};
    strip->SetIndices(stripIndices, 4, 0, kPrimitiveTriangleStrip, true);
    Mesh* list = MakeMesh("List", kSquare);
    const uint16_t listIndices[6] = {0, 1, 2, 2, 1, 3};
    list->SetIndices(listIndices, 6, 0, kPrimitiveTriangles, true);

    void* fromStrip = CreateMeshFromMesh(strip, false, Identity(), 0);
    void* fromList = CreateMeshFromMesh(list, false, Identity(), 0);
    ASSERT_NE(fromStrip, nullptr);
    ASSERT_NE(fromList, nullptr);
    EXPECT_EQ(Triangles(fromStrip), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(Triangles(fromList), Triangles(fromStrip));

    // Scale flag 4 (a negative scale) reverses each triangle's winding; the matrix is applied.
    Matrix4x4f mirror = Identity();
    // Mirrors x and doubles it, so vertex 1 at x = 1 should end at -2.
    mirror.Get(0, 0) = -2.0f;
    void* flipped = CreateMeshFromMesh(list, false, mirror, 4 | 2);
    ASSERT_NE(flipped, nullptr);
    // The last two indices of each triangle change places: (0, 1, 2) becomes (0, 2, 1) and (2, 1,
    // 3) becomes (2, 3, 1). Without it the mirrored faces would point inwards.
    EXPECT_EQ(Triangles(flipped), (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));
    EXPECT_EQ(static_cast<PxTriangleMesh*>(flipped)->getVertices()[1].x, -2.0f);
    // The caller owns what CreateMeshFromMesh returns and has to release it. The count of 0 that
    // follows shows that cooking keeps no reference of its own.
    for (void* m : {fromStrip, fromList, flipped})
        static_cast<PxTriangleMesh*>(m)->release();
    EXPECT_EQ(GetPhysicsSdk()->getNbTriangleMeshes(), 0u);
}

TEST_F(MeshCookingTest, CookedBytesAreTheKitsRecordAndReadBack)
{
    Mesh* triangle = MakeMesh("Triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const uint16_t indices[3] = {0, 1, 2};
    triangle->SetIndices(indices, 3, 0, kPrimitiveTriangles, true);
    std::vector<uint8_t> bytes;
    // Cooked for a platform other than the one the shared cooking object is set to, so the check
    // further down can tell whether the setting was put back.
    CookMeshToBytes(triangle, false, PxPlatform::ePC, bytes);
    // Tag, version, kind, vertex, triangle and hull counts, positions, indices, remap.
    const Bytes expected = ByteFixture()
                               .Raw("PKCM", 4)
                               .UInt(1).UInt(0).UInt(3).UInt(1).UInt(0)
                               .Float(0).Float(0).Float(0)
                               .Float(1).Float(0).Float(0)
                               .Float(0).Float(1).Float(0)
                               .UInt(0).UInt(1).UInt(2)
                               .UInt(0)
                               .bytes;
    // 76 bytes in all: a header of 24, three positions of 12, three indices of 4 and one remap
    // entry of 4. A change to this layout makes stored records unreadable unless the version
    // changes with it.
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(GetPhysicsCooking()->getParams().targetPlatform, PxPlatform::eARM) << "the target is set for the call only";

    // The reader is told the kind and the length. It does not take the kind from the record, so
    // the flag has to match what was cooked.
    void* read = CreateMeshFromCookedData(false, bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Triangles(read), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(static_cast<PxTriangleMesh*>(read)->getTrianglesRemap()[0], 0u);
    static_cast<PxTriangleMesh*>(read)->release();

    // The convex record carries only the hull.
    std::vector<uint8_t> hull;
    CookMeshToBytes(triangle, true, PxPlatform::eARM, hull);
    // The 24-byte header and three hull points of 12 bytes make 60.
    ASSERT_EQ(hull.size(), 24u + 3u * 12u);
    // Skips the tag and the version, 8 bytes. What follows is kind 1, then 0 vertices, 0 triangles
    // and 3 hull points.
    EXPECT_EQ((std::vector<uint8_t>(hull.begin() + 8, hull.begin() + 24)), (ByteFixture().UInt(1).UInt(0).UInt(0).UInt(3).bytes));
    void* convex = CreateMeshFromCookedData(true, hull.data(), static_cast<int32_t>(hull.size()));
    ASSERT_NE(convex, nullptr);
    EXPECT_EQ(static_cast<PxConvexMesh*>(convex)->getNbVertices(), 3u);
    static_cast<PxConvexMesh*>(convex)->release();

    // A mesh that cannot be cooked leaves no bytes.
    triangle->SetIsReadable(false);
    // The vector still holds the 76 bytes from the first cook. The failed call must empty it, or a
    // caller would take the old record for the new result.
    CookMeshToBytes(triangle, false, PxPlatform::eARM, bytes);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(MeshCookingTest, BadCookedRecordsGiveNullAndOneReport)
{
    // A valid record to damage in one place at a time. Its offsets are tag 0, version 4, kind 8,
    // vertex count 12, triangle count 16, hull count 20, positions from 24, indices from 60 and
    // remap at 72.
    const Bytes good = ByteFixture()
                           .Raw("PKCM", 4)
                           .UInt(1).UInt(0).UInt(3).UInt(1).UInt(0)
                           .Float(0).Float(0).Float(0)
                           .Float(1).Float(0).Float(0)
                           .Float(0).Float(1).Float(0)
                           .UInt(0).UInt(1).UInt(2)
                           .UInt(0)
                           .bytes;
    // Patches a copy, so the rows do not affect one another. memcpy writes the four bytes at the
    // offset whatever type is stored there.
    auto with = [&](size_t offset, uint32_t value) {
        Bytes b = good;
        std::memcpy(&b[offset], &value, 4);
        return b;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN goes in through the same integer patch as the other values, so its bit pattern is
    // copied out first.
    uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    struct Row
    {
        const char* what;
        Bytes bytes;
        bool convex;
    };
    // The vertex count 0x40000000 times 12 bytes is 0x300000000, which is 0 in 32 bits, so a size
    // check done in 32 bits would let it pass. Offset 60 is the first index, where 3 is one past
    // the last vertex, and offset 36 is the x of vertex 1. The row marked \"other kind\" is intact
    // and fails only because a hull is asked for.
    const Row rows[] = {
        {"short header", Bytes(good.begin(), good.begin() + 20), false},
        {"tag", with(0, 0x4D434B51u), false},
        {"version", with(4, 2), false},
        {"other kind", good, true},
        {"vertex count beyond the bytes", with(12, 0x40000000u), false},
        {"triangle count beyond the bytes", with(16, 0xFFFFFFFFu), false},
        {"index at the vertex count", with(60, 3), false},
        {"non-finite vertex", with(36, nanBits), false},
        {"truncated arrays", Bytes(good.begin(), good.end() - 1), false},
        {"hull over 256", ByteFixture().Raw("PKCM", 4).UInt(1).UInt(1).UInt(0).UInt(0).UInt(257).bytes, true},
        {"empty hull", ByteFixture().Raw("PKCM", 4).UInt(1).UInt(1).UInt(0).UInt(0).UInt(0).bytes, true},
    };
    for (const Row& row : rows)
    {
        // Cleared for each row, so the count of one below belongs to that record alone.
        PhysicsLog().clear();
        EXPECT_EQ(CreateMeshFromCookedData(row.convex, row.bytes.data(), static_cast<int32_t>(row.bytes.size())), nullptr) << row.what;
        ASSERT_EQ(Errors().size(), 1u) << row.what;
        // Only the common part of the message is looked for, as the rest may differ from row to
        // row.
        EXPECT_NE(Errors()[0].find("the cooked mesh is refused"), std::string::npos) << row.what;
    }
    // A refused record must not leave a half-built mesh in the SDK.
    EXPECT_EQ(GetPhysicsSdk()->getNbTriangleMeshes() + GetPhysicsSdk()->getNbConvexMeshes(), 0u);
}

TEST_F(MeshCookingTest, HullsKeepAtMost256Vertices)
{
    // 40 x 40 points on a sphere: every one is a hull vertex before the cut.
    std::vector<Vector3f> points;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
        {
            // The half step keeps theta off 0 and pi. At a pole all 40 points of a ring would fall
            // on one spot and the hull would have fewer distinct points than the 1600 made here.
            const float theta = 3.14159265f * (i + 0.5f) / 40.0f;
            const float phi = 6.2831853f * j / 40.0f;
            points.push_back(Vector3f(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)));
        }
    Mesh* ball = MakeMesh("Ball", points);
    std::vector<uint16_t> indices;
    // Any three neighbouring points will do, since the mesh only needs triangles to count as a
    // supported topology. The loop ends at i = 1596, giving 533 triangles and leaving the last
    // point without one.
    for (uint16_t i = 0; size_t(i) + 2 < points.size(); i += 3)
        indices.insert(indices.end(), {i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2)});
    ball->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, true);
    void* hull = CreateMeshFromMesh(ball, true, Identity(), 0);
    ASSERT_NE(hull, nullptr);
    const PxConvexMesh* convex = static_cast<const PxConvexMesh*>(hull);
    // 256 is also the most the cooked reader accepts, so a larger hull could be cooked but not
    // loaded again.
    EXPECT_LE(convex->getNbVertices(), 256u);
    // The lower bound catches a cut that reaches the limit by throwing away far more of the sphere
    // than it needs to.
    EXPECT_GE(convex->getNbVertices(), 200u);
    static_cast<PxConvexMesh*>(hull)->release();
}
