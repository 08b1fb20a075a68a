// The renderer component: scene membership through the pending list, visibility messages,
// materials and the sub-mesh table, the sorting key and the stored form.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"

namespace
{
// The message handlers are static and keep no state of their own, so they write to this one log.
// It outlives a single test, which is why SetUp empties it.
std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

// A concrete renderer with unit local bounds around (0, 0.5, 0) that records its visibility
// messages.
class TestRenderer : public Renderer
{
    PALVO_DECLARE_CLASS(TestRenderer, Renderer, 325)
public:
    TestRenderer(int32_t label, ObjectCreationMode mode) : Renderer(kRendererKindMesh, label, mode) {}
    // Spans x and z from -0.5 to 0.5 and y from 0 to 1. The centre off the origin lets a test tell
    // a transformed box from a zero one.
    void UpdateLocalAABB() override { SetLocalAABB(AABB(Vector3f(0, 0.5f, 0), Vector3f(0.5f, 0.5f, 0.5f))); }
    void Render(int, const VertexChannelBindings&) override {}
    void UpdateTransformInfo() override
    {
        // Counts the recomputation, then leaves the work to the base class, so a test can tell a
        // cached result from a fresh one.
        ++transformUpdates;
        Renderer::UpdateTransformInfo();
    }
    void SetLightmap(uint16_t index, uint16_t dynamicIndex, const Vector4f& st, const Vector4f& dynamicST)
    {
        // Writes the inherited fields directly, to give the render node test four distinct values
        // to look for.
        m_LightmapIndex = index;
        m_LightmapIndexDynamic = dynamicIndex;
        m_LightmapST = st;
        m_LightmapSTDynamic = dynamicST;
    }
    int transformUpdates = 0;

    static void OnVisible(void*, int, MessageData&) { Messages().push_back("OnBecameVisible"); }
    static void OnInvisible(void*, int, MessageData&) { Messages().push_back("OnBecameInvisible"); }
    static void InitializeClass()
    {
        // Ties both visibility messages to the handlers above for this class ID; without it the
        // log would stay empty whatever the scene sends.
        RegisterClassMessage(kClassID, kOnBecameVisible, &OnVisible, 0);
        RegisterClassMessage(kClassID, kOnBecameInvisible, &OnInvisible, 0);
    }
};

// Local bounds of no size away from the origin.
class PointRenderer : public Renderer
{
    PALVO_DECLARE_CLASS(PointRenderer, Renderer, 326)
public:
    PointRenderer(int32_t label, ObjectCreationMode mode) : Renderer(kRendererKindMesh, label, mode) {}
    void Render(int, const VertexChannelBindings&) override {}
    // The centre is deliberately not zero, so that a result of (0, 0, 0) shows the whole box was
    // reset and not merely copied.
    void UpdateLocalAABB() override { SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(0, 0, 0))); }
};

// Builds renderers that are loaded but not yet in the scene: they wait for UpdateDirtyRenderers or
// UpdateAllRenderers, which the tests call themselves. A test that skips the update works on a
// renderer with scene index -1.
class RendererTest : public TransformTest
{
protected:
    void RegisterTestClasses() override
    {
        TransformTest::RegisterTestClasses();
        RegisterClassIDFor<TestRenderer>();
        RegisterClassIDFor<PointRenderer>();
    }
    void SetUp() override
    {
        TransformTest::SetUp();
        Messages().clear();
    }

    // Makes a game object with a transform and a TestRenderer. With `active` false the load step
    // still runs, which is how the test of inactive renderers gets its case.
    TestRenderer* MakeRenderer(const char* name, bool active = true)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        TestRenderer* r = NewObjectWithInstanceID<TestRenderer>(kMemBaseObject);
        go->AddComponentInternal(r);
        if (active)
            go->Activate();
        // Run after activation, so the renderer loads with its game object's active state already
        // settled.
        r->OnAfterLoad(0);
        return r;
    }

    // Two sub-meshes: triangle 0 around x in [0, 1], triangle 1 around x in [4, 6].
    Mesh* TwoPartMesh()
    {
        // Boxes used below, as centre and extent: the whole mesh (3, 1, 0) and (3, 1, 0), sub-mesh
        // 1 alone (5, 1, 0) and (1, 1, 0).
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {4, 0, 0}, {6, 0, 0}, {4, 2, 0}};
        mesh->SetVertices(positions, 6);
        mesh->SetSubMeshCount(2, false);
        const uint16_t first[] = {0, 1, 2};
        const uint16_t second[] = {3, 4, 5};
        mesh->SetIndices(first, 3, 0, kPrimitiveTriangles, true);
        mesh->SetIndices(second, 3, 1, kPrimitiveTriangles, true);
        mesh->RecalculateBounds();
        return mesh;
    }

    // A game object with a mesh filter naming the mesh and a mesh renderer, loaded.
    MeshRenderer* MakeMeshRenderer(Mesh* mesh, int materials)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        MeshFilter* filter = NewObjectWithInstanceID<MeshFilter>(kMemBaseObject);
        go->AddComponentInternal(filter);
        MeshRenderer* r = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
        go->AddComponentInternal(r);
        go->Activate();
        r->SetMaterialCount(materials);
        // The mesh is named before the renderer's load step, and tests expect GetCachedMesh to
        // return it straight afterwards. A null mesh is stored as instance ID 0.
        filter->SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
        r->OnAfterLoad(0);
        return r;
    }
};

// `extent` is half the size: a box over x 0..6 has centre 3 and extent 3.
void ExpectBox(const AABB& box, Vector3f center, Vector3f extent)
{
    ExpectNear(box.m_Center, center);
    ExpectNear(box.m_Extent, extent);
}
}

// Joining and leaving are not symmetrical: a renderer joins at the next update, but
// SetEnabled(false) takes it out before it returns.
TEST_F(RendererTest, EnabledRendererJoinsAtTheNextUpdateAndLeavesAtOnce)
{
    TestRenderer* r = MakeRenderer("R");
    // An index of -1 means the renderer has no entry in the scene.
    EXPECT_EQ(r->GetSceneIndex(), -1);
    Renderer::UpdateDirtyRenderers(true);
    ASSERT_EQ(r->GetSceneIndex(), 0);
    RendererScene& scene = GetRendererScene();
    // The node stores the base type, so the pointer is converted before the two are compared.
    EXPECT_EQ(scene.GetNodes()[0].renderer, static_cast<BaseRenderer*>(r));
    EXPECT_FLOAT_EQ(scene.GetBounds()[0].m_Center.y, 0.5f);
    EXPECT_FLOAT_EQ(scene.GetBounds()[0].m_Extent.x, 0.5f);

    // Seen by a camera, then disabled: out at once, with "OnBecameInvisible".
    const int32_t visible[] = {0};
    // The visible list holds scene indices; its single entry 0 is this renderer's place, as
    // asserted above.
    scene.OnCullingFinished(SceneCullingResult{nullptr, 0, visible, 1});
    EXPECT_TRUE(r->IsVisible());
    r->SetEnabled(false);
    EXPECT_EQ(r->GetSceneIndex(), -1);
    EXPECT_EQ(scene.GetCount(), 0u);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"OnBecameVisible", "OnBecameInvisible"}));

    // Enabled again: waits for the next update.
    r->SetEnabled(true);
    EXPECT_EQ(r->GetSceneIndex(), -1);
    Renderer::UpdateDirtyRenderers(true);
    EXPECT_EQ(r->GetSceneIndex(), 0);
}

TEST_F(RendererTest, ARendererDestroyedWithoutDeactivationLeavesTheScene)
{
    TestRenderer* a = MakeRenderer("A");
    TestRenderer* b = MakeRenderer("B");
    Renderer::UpdateDirtyRenderers(true);
    ASSERT_EQ(GetRendererScene().GetCount(), 2u);
    // The test does not assume which renderer joined first. It destroys the one at index 0,
    // because removing the last entry would leave no hole to fill.
    TestRenderer* gone = a->GetSceneIndex() == 0 ? a : b;
    TestRenderer* kept = gone == a ? b : a;
    ASSERT_EQ(kept->GetSceneIndex(), 1);
    // Destroyed directly, with no disabling or deactivation first, so the renderer's own
    // destruction has to take it out of the scene.
    DestroyObjectLowLevel(gone);
    // The last entry fills the hole and is told its new place.
    ASSERT_EQ(GetRendererScene().GetCount(), 1u);
    EXPECT_EQ(GetRendererScene().GetNodes()[0].renderer, static_cast<BaseRenderer*>(kept));
    EXPECT_EQ(kept->GetSceneIndex(), 0);
}

TEST_F(RendererTest, InactiveAfterLoadStaysOut)
{
    TestRenderer* r = MakeRenderer("R", false);
    Renderer::UpdateDirtyRenderers(true);
    EXPECT_EQ(r->GetSceneIndex(), -1);
    EXPECT_EQ(GetRendererScene().GetCount(), 0u);
}

TEST_F(RendererTest, RendererAddedWhileTheSceneIsIteratedStaysOut)
{
    TestRenderer* r = MakeRenderer("R");
    // While the lock is held the update must not grow the arrays that culling is walking.
    GetRendererScene().LockForCulling(true);
    Renderer::UpdateDirtyRenderers(true);
    GetRendererScene().LockForCulling(false);
    // Read after the unlock: lifting the lock does not by itself add the renderer.
    EXPECT_EQ(r->GetSceneIndex(), -1);
}

TEST_F(RendererTest, MovedTransformRefreshesTheSceneBounds)
{
    TestRenderer* r = MakeRenderer("R");
    Renderer::UpdateDirtyRenderers(true);
    Transform* t = static_cast<Transform*>(r->GetGameObject().FindTransform());
    t->SetLocalPosition(Vector3f(2, 0, 0));
    // Nothing tells the renderer about the move by hand; this update has to notice the changed
    // transform and write new bounds to the existing entry.
    UpdateAllRenderers();
    // The local centre (0, 0.5, 0) moved by (2, 0, 0) gives (2, 0.5, 0).
    EXPECT_FLOAT_EQ(GetRendererScene().GetBounds()[0].m_Center.x, 2.0f);
    EXPECT_FLOAT_EQ(GetRendererScene().GetBounds()[0].m_Center.y, 0.5f);
}

TEST_F(RendererTest, SubsetTablesFollowTheMaterials)
{
    TestRenderer* r = MakeRenderer("R");
    r->SetMaterialCount(3);
    // The first write creates the table with each slot naming the sub-mesh of its own number, {0,
    // 1, 2}, and then changes slot 1 to 4.
    r->SetSubsetIndex(1, 4);
    EXPECT_EQ(r->GetSubsetIndices(), (std::vector<uint32_t>{0, 4, 2}));
    EXPECT_EQ(r->GetSubsetIndex(1), 4);
    r->SetSubsetIndex(7, 1);  // outside the table: ignored
    EXPECT_EQ(r->GetSubsetIndices(), (std::vector<uint32_t>{0, 4, 2}));

    TestRenderer* s = MakeRenderer("S");
    s->SetMaterialCount(2);
    s->SetSubsetIndex(0, 5);
    s->SetSubsetIndex(1, 7);
    // Growing keeps the entries already set and gives the new slots their own numbers, so {5, 7}
    // becomes {5, 7, 2, 3}.
    s->SetMaterialCount(4);
    EXPECT_EQ(s->GetSubsetIndices(), (std::vector<uint32_t>{5, 7, 2, 3}));
    s->ClearSubsetIndices();
    // With no table a slot draws the sub-mesh of its own number, so slot 3 answers 3 and not a
    // stale entry.
    EXPECT_EQ(s->GetSubsetIndex(3), 3);
}

// The layer value fills the upper 16 bits and the order the lower 16, each with 0x8000 added, so
// that comparing keys as unsigned numbers sorts negative values first. Layer -1 becomes 0x7FFF and
// order 5 becomes 0x8005, which gives 0x7FFF8005.
TEST_F(RendererTest, SortingKeyOrdersByLayerValueThenOrder)
{
    TestRenderer* r = MakeRenderer("R");
    EXPECT_EQ(r->GetSortingKey(), 0x80008000u);
    r->SetSorting(-1, 5);
    EXPECT_EQ(r->GetSortingKey(), 0x7FFF8005u);
    r->SetSorting(0, -1);
    EXPECT_EQ(r->GetSortingKey(), 0x80007FFFu);
    r->SetSorting(0, -32768);
    // The lowest order lands on 0 in the lower half and does not borrow from the layer's half.
    EXPECT_EQ(r->GetSortingKey(), 0x80000000u);
}

TEST_F(RendererTest, MeshRendererBoundsFollowTheSubMeshesItDraws)
{
    Mesh* mesh = TwoPartMesh();
    // Two materials but no subset table: the bounds are those of the whole mesh.
    MeshRenderer* whole = MakeMeshRenderer(mesh, 2);
    EXPECT_EQ(whole->GetCachedMesh(), mesh);
    // Called by hand because this test never updates the scene.
    whole->UpdateLocalAABB();
    ExpectBox(whole->GetLocalAABB(), {3, 1, 0}, {3, 1, 0});

    // One material of a static batch: exactly that sub-mesh.
    MeshRenderer* one = MakeMeshRenderer(mesh, 1);
    one->SetSubsetIndex(0, 1);
    one->UpdateLocalAABB();
    // Triangle 1 spans x 4..6 and y 0..2.
    ExpectBox(one->GetLocalAABB(), {5, 1, 0}, {1, 1, 0});

    // Several materials: the enclosing box of the named sub-meshes.
    MeshRenderer* both = MakeMeshRenderer(mesh, 2);
    both->SetSubsetIndex(0, 1);
    both->SetSubsetIndex(1, 0);
    both->UpdateLocalAABB();
    // The table names the sub-meshes in reverse order. Their enclosing box, x 0..6 and y 0..2,
    // does not depend on that order and equals the whole mesh's.
    ExpectBox(both->GetLocalAABB(), {3, 1, 0}, {3, 1, 0});

    // A stored table naming sub-mesh 9 of two: the last one stands in, nothing read past the records.
    MeshRenderer* past = MakeMeshRenderer(mesh, 2);
    // Both slots must point past the end: a slot naming sub-mesh 0 would widen the box and hide
    // which record stood in for 9.
    past->SetSubsetIndex(0, 9);
    past->SetSubsetIndex(1, 9);
    past->UpdateLocalAABB();
    ExpectBox(past->GetLocalAABB(), {5, 1, 0}, {1, 1, 0});

    // Without a mesh: zero bounds.
    MeshRenderer* none = MakeMeshRenderer(nullptr, 1);
    none->UpdateLocalAABB();
    // The zero box is written even though there is nothing to measure, so no earlier bounds can
    // remain.
    ExpectBox(none->GetLocalAABB(), {0, 0, 0}, {0, 0, 0});
}

TEST_F(RendererTest, AMaterialSlotNamingAnotherClassIsEmpty)
{
    Mesh* notAMaterial = TwoPartMesh();
    MeshRenderer* r = MakeMeshRenderer(notAMaterial, 1);
    PPtr<Material> slot;
    // The instance ID belongs to a live object, so an empty answer comes from the class check and
    // not from a failed lookup.
    slot.SetInstanceID(notAMaterial->GetInstanceID());
    r->SetMaterial(slot, 0);
    EXPECT_EQ(static_cast<Material*>(r->GetMaterial(0)), nullptr);
}

TEST_F(RendererTest, ChangingTheMeshDropsTheSubsetTable)
{
    Mesh* mesh = TwoPartMesh();
    MeshRenderer* r = MakeMeshRenderer(mesh, 2);
    // Creates the table {1, 1}: slot 0 is set to 1 and slot 1 keeps its own number.
    r->SetSubsetIndex(0, 1);
    // Built exactly like the first mesh, so what drops the table is the change of mesh and not a
    // different number of sub-meshes.
    Mesh* other = TwoPartMesh();
    MeshFilter* filter = static_cast<MeshFilter*>(r->GetGameObject().FindComponentOfExactClass(MeshFilter::kClassID));
    // The table's numbers refer to the old mesh's sub-meshes and would pick the wrong parts of a
    // new one. The filter passes the change on to the renderer beside it, with no update in
    // between.
    filter->SetMesh(other);
    EXPECT_EQ(r->GetCachedMesh(), other);
    EXPECT_TRUE(r->GetSubsetIndices().empty());
    filter->SetMesh(nullptr);
    EXPECT_EQ(r->GetCachedMesh(), nullptr);
    EXPECT_EQ(r->GetSharedMesh(), 0);
}

// Fixes the stored layout byte for byte: field order, widths and padding. A change that moves a
// field makes data already written unreadable without its type tree, and shows up here first.
TEST_F(RendererTest, StreamedFormWithTwoMaterialsAndASubsetTable)
{
    MeshRenderer* r = MakeMeshRenderer(nullptr, 1);
    r->SetMaterialCount(2);
    r->SetSubsetIndex(0, 3);
    r->SetSubsetIndex(1, 1);
    r->SetSorting(0, 5);
    // The flag leaves out the links to the game object, so the stream starts at m_Enabled.
    const Bytes bytes = WriteObjectStream(*r, kTransferNoGameObjectLinks);

    // Splits a 32-bit value into bytes with the lowest first: 5 becomes 5, 0, 0, 0.
    auto u32 = [](uint32_t v) { return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
    // The bit pattern of the float 1.0.
    auto f1 = u32(0x3F800000u);
    Bytes expected = {1, 0, 0, 0,            // m_Enabled, aligned
                      1, 1, 0, 0,            // m_CastShadows, m_ReceiveShadows, aligned
                      0xFF, 0xFF, 0xFF, 0xFF};  // both lightmap indices
    // Two vectors of four floats, one for each lightmap kind, both (1, 1, 0, 0): tiling 1 and
    // offset 0.
    for (int set = 0; set < 2; ++set)
    {
        for (const Bytes& b : {f1, f1, u32(0), u32(0)})
            expected.insert(expected.end(), b.begin(), b.end());
    }
    // An object pointer takes 12 bytes, a 4-byte file ID and an 8-byte path ID, so two empty slots
    // are six zero words after the count.
    for (const Bytes& b : {u32(2), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0),  // two empty slots
                           u32(2), u32(3), u32(1),                                  // subset table
                           u32(0), u32(0), u32(0)})                                 // static batch root
        expected.insert(expected.end(), b.begin(), b.end());
    for (const Bytes& b : {Bytes{1, 0, 0, 0},                // m_UseLightProbes, aligned
                           u32(1),                           // m_ReflectionProbeUsage
                           u32(0), u32(0), u32(0),           // m_ProbeAnchor
                           u32(0),                           // m_SortingLayerID
                           Bytes{5, 0, 0, 0},                // m_SortingOrder, aligned
                           u32(0), u32(0), u32(0)})          // m_AdditionalVertexStreams
        expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(bytes, expected);

    // Usage 0 reads back from a stored false.
    Bytes stored = expected;
    // The fields from m_UseLightProbes on take 4 + 4 + 12 + 4 + 4 + 12 = 40 bytes, so this is its
    // byte, 96 of 136. A new field after it would shift the offset.
    stored[expected.size() - 40] = 0;
    // Starts with one material and no table, so the 2 slots and {3, 1} checked below can have come
    // from the stream alone.
    MeshRenderer* read = MakeMeshRenderer(nullptr, 1);
    ReadObjectStream<StreamedReadTransfer>(*read, stored, kTransferNoGameObjectLinks);
    EXPECT_EQ(read->GetLightProbeUsage(), 0);
    EXPECT_EQ(read->GetMaterialCount(), 2);
    EXPECT_EQ(read->GetSubsetIndices(), (std::vector<uint32_t>{3, 1}));
}

TEST_F(RendererTest, TypeTreeFlags)
{
    MeshRenderer* r = MakeMeshRenderer(nullptr, 1);
    TypeTree tree;
    GenerateTypeTree(*r, tree, kTransferNoGameObjectLinks);
    typedef std::tuple<int, std::string, std::string> N;
    std::vector<N> level1;
    std::vector<uint32_t> flags;
    for (const TypeTreeNode& node : tree.Nodes())
    {
        // Level 1 holds the renderer's own fields; deeper nodes describe the insides of vectors
        // and pointers.
        if (node.level != 1)
            continue;
        level1.emplace_back(node.level, node.type, node.name);
        // The alignment bit is masked out here and checked on its own at the end of the test.
        flags.push_back(node.metaFlags & ~static_cast<uint32_t>(kMetaFlagAlignBytes));
    }
    const std::vector<N> expected = {{1, "bool", "m_Enabled"},
                                     {1, "UInt8", "m_CastShadows"},
                                     {1, "bool", "m_ReceiveShadows"},
                                     {1, "UInt16", "m_LightmapIndex"},
                                     {1, "UInt16", "m_LightmapIndexDynamic"},
                                     {1, "Vector4f", "m_LightmapTilingOffset"},
                                     {1, "Vector4f", "m_LightmapTilingOffsetDynamic"},
                                     {1, "vector", "m_Materials"},
                                     {1, "vector", "m_SubsetIndices"},
                                     {1, "PPtr<Transform>", "m_StaticBatchRoot"},
                                     {1, "bool", "m_UseLightProbes"},
                                     {1, "int", "m_ReflectionProbeUsage"},
                                     {1, "PPtr<Transform>", "m_ProbeAnchor"},
                                     {1, "int", "m_SortingLayerID"},
                                     {1, "SInt16", "m_SortingOrder"},
                                     {1, "PPtr<Mesh>", "m_AdditionalVertexStreams"}};
    EXPECT_EQ(level1, expected);
    // One value for each field of the list above, in the same order: m_Materials, the eighth, has
    // 0 and m_SubsetIndices, the ninth, has 1. The two lists must change together.
    const std::vector<uint32_t> expectedFlags = {1, 0, 0, 0x800001, 0x800001, 0xA00001, 0xA00001, 0, 1, 1, 0, 0, 0, 1, 1, 1};
    EXPECT_EQ(flags, expectedFlags);
    // The alignments follow the five fields that end a group.
    std::vector<std::string> aligned;
    for (const TypeTreeNode& node : tree.Nodes())
    {
        if (node.level == 1 && (node.metaFlags & kMetaFlagAlignBytes) != 0)
            aligned.push_back(node.name);
    }
    // m_CastShadows is absent because it shares its four bytes with m_ReceiveShadows, as the
    // stream test shows. m_ProbeAnchor is listed although its 12 bytes need no padding, so the
    // stream alone would not reveal a lost flag there.
    EXPECT_EQ(aligned, (std::vector<std::string>{"m_Enabled", "m_ReceiveShadows", "m_UseLightProbes", "m_ProbeAnchor", "m_SortingOrder"}));
}

// A filter stored with its mesh under m_LodMesh must still load, though today's field is m_Mesh.
// Reading by stored type tree matches fields by name, so the older name has to be accepted
// explicitly.
TEST_F(RendererTest, MeshFilterReadsTheOldMeshFieldName)
{
    MeshFilter* filter = NewObjectWithInstanceID<MeshFilter>(kMemBaseObject);
    TypeTree own;
    GenerateTypeTree(*filter, own, kTransferNoGameObjectLinks);
    // Node 0 is the root and node 1 the first field; the size is asserted before that node is
    // read.
    ASSERT_GE(own.Nodes().size(), 2u);
    EXPECT_EQ(own.Nodes()[1].type, "PPtr<Mesh>");
    EXPECT_EQ(own.Nodes()[1].name, "m_Mesh");
    EXPECT_EQ(own.Nodes()[1].metaFlags, 0x800u);

    // The last column is the size in bytes: the pointer's 12 are the file ID's 4 plus the path
    // ID's 8.
    const TypeTree stored = MakeStoredTree({{0, "MeshFilter", "Base", -1},
                                            {1, "PPtr<Mesh>", "m_LodMesh", 12},
                                            {2, "int", "m_FileID", 4},
                                            {2, "SInt64", "m_PathID", 8}});
    // The lowest byte comes first: 0x04D2 is 1234.
    const Bytes bytes = {0xD2, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // file ID 1234, path ID 0
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer transfer(kTransferNoGameObjectLinks);
    transfer.GetCache().InitRead(source, 0, bytes.size());
    ReadObjectChecked(*filter, transfer, TypeTreeCursor{&stored, 0}, 0, bytes.size(), 0);
    // The file ID arrives unchanged as the mesh's instance ID. No such mesh has to exist, since
    // the ID is all that is asked for.
    EXPECT_EQ(filter->GetSharedMesh(), 1234);
}

TEST_F(RendererTest, AMeshRendererAddedBesideAFilterTakesItsMeshAtOnce)
{
    Mesh* mesh = TwoPartMesh();
    Transform* t = Make("Shown");
    Palvo::GameObject& go = t->GetGameObject();
    std::string error;
    MeshFilter* filter = static_cast<MeshFilter*>(AddComponentByName(go, "MeshFilter", &error));
    ASSERT_NE(filter, nullptr) << error;
    // The mesh is set before there is a renderer to tell, so the renderer has to ask the filter
    // when it is added.
    filter->SetMesh(mesh);
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByName(go, "MeshRenderer", &error));
    ASSERT_NE(renderer, nullptr) << error;
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
    // A renderer added by name starts with one empty slot; the fixture's helpers set the count
    // themselves and would hide this.
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterialID(0), 0);
    UpdateAllRenderers();
    ASSERT_EQ(renderer->GetSceneIndex(), 0);
    // The whole mesh: x 0..6, y 0..2.
    ExpectBox(GetRendererScene().GetBounds()[0], {3, 1, 0}, {3, 1, 0});
}

TEST_F(RendererTest, ADeletedMeshLeavesTheRendererWithoutANodeUntilItResolvesAgain)
{
    Mesh* mesh = TwoPartMesh();
    MeshRenderer* r = MakeMeshRenderer(mesh, 1);
    UpdateAllRenderers();
    ASSERT_EQ(r->GetSceneIndex(), 0);

    // Edits reach the renderer through the mesh's users list: the scene bounds follow.
    const Vector3f moved[] = {{10, 0, 0}, {12, 0, 0}, {10, 2, 0}, {10, 0, 0}, {12, 0, 0}, {10, 2, 0}};
    // Both triangles now span x 10..12 and y 0..2, which gives centre (11, 1, 0) and extent (1, 1,
    // 0).
    mesh->SetVertices(moved, 6);
    // The notifying variant is needed here: it tells the mesh's users, so the next update
    // refreshes their scene bounds.
    mesh->RecalculateBoundsAndNotify();
    UpdateAllRenderers();
    ExpectBox(GetRendererScene().GetBounds()[0], {11, 1, 0}, {1, 1, 0});

    // Taken now because the mesh cannot be asked once it is destroyed.
    const int32_t id = mesh->GetInstanceID();
    DestroyObjectLowLevel(mesh);
    // The cached pointer must be cleared when the mesh goes, or it would dangle. The instance ID
    // stays, so the same mesh can be found again later.
    EXPECT_EQ(r->GetCachedMesh(), nullptr);
    EXPECT_EQ(r->GetSharedMesh(), id);
    RenderNodeQueue queue;
    // With no mesh the fill reports kNoRenderNode and adds nothing to the queue; callers must
    // check for that value before using it as an index.
    EXPECT_EQ(r->FillRenderNode(queue, 0, 0, -1), MeshRenderer::kNoRenderNode);
    EXPECT_EQ(queue.GetNodeCount(), 0u);
}

// Copy on write, decided by the reference count: at 1 the renderer may edit its sheet in place,
// above 1 somebody else is reading it and the renderer needs its own.
TEST_F(RendererTest, TheWritablePropertySheetIsCopiedWhenShared)
{
    TestRenderer* r = MakeRenderer("R");
    ShaderPropertySheet* own = r->GetWritablePropertySheet();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetRefCount(), 1);
    EXPECT_EQ(r->GetWritablePropertySheet(), own) << "held only here: kept";

    // Shared with a render node: the renderer takes a copy and leaves the node's alone.
    own->AddRef();
    ShaderPropertySheet* copy = r->GetWritablePropertySheet();
    EXPECT_NE(copy, own);
    EXPECT_EQ(copy->GetRefCount(), 1);
    // The count went from 2 to 1: the renderer gave up its hold when it switched to the copy, and
    // the remaining one is the test's.
    EXPECT_EQ(own->GetRefCount(), 1);
    own->Release();

    r->ClearPropertySheet();
    EXPECT_EQ(r->GetCustomProperties(), nullptr);
}

TEST_F(RendererTest, ALayerChangeReachesTheSceneEntry)
{
    TestRenderer* r = MakeRenderer("R");
    Renderer::UpdateDirtyRenderers(true);
    ASSERT_EQ(r->GetSceneIndex(), 0);
    EXPECT_EQ(GetRendererScene().GetNodes()[0].layer, 0);
    // No update follows, so the setter itself has to carry the new layer into the scene's node.
    r->GetGameObject().SetLayer(9);
    EXPECT_EQ(GetRendererScene().GetNodes()[0].layer, 9);
}

TEST_F(RendererTest, AnInstantiatedMaterialIsTheRenderersOwnCopyInItsSlot)
{
    TestRenderer* r = MakeRenderer("R");
    r->SetMaterialCount(1);
    Material* shared = Material::CreateMaterialObject(4, kMemBaseObject);
    shared->SetName("Shared");
    r->SetMaterial(PPtr<Material>(shared), 0);
    // Copies the shared material, puts the copy in the slot and returns it. Edits through the
    // result then leave other users of the shared material alone.
    Material* own = r->GetInstantiatedMaterial(0, true);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_STREQ(own->GetName(), "Shared (Instance)");
    EXPECT_EQ(r->GetMaterialID(0), own->GetInstanceID());
    // A second call must not copy again, or every access would make another material.
    EXPECT_EQ(r->GetInstantiatedMaterial(0, true), own) << "already the renderer's own";
}

TEST_F(RendererTest, TheMeshSortValueIsTheMeshsSortNumber)
{
    Mesh* mesh = TwoPartMesh();
    // The mesh has to be through its load step here; the assertion below then makes sure its
    // number is not 0, the value a renderer without a mesh reports.
    mesh->OnAfterLoad(0);
    MeshRenderer* r = MakeMeshRenderer(mesh, 1);
    ASSERT_NE(mesh->GetMeshID(), 0u);
    EXPECT_EQ(r->GetMeshSortValue(), static_cast<int>(mesh->GetMeshID()));
    // Guards against the two numbers being mixed up: the sort number is separate from the instance
    // ID.
    EXPECT_NE(r->GetMeshSortValue(), mesh->GetInstanceID());
    MeshRenderer* empty = MakeMeshRenderer(nullptr, 1);
    EXPECT_EQ(empty->GetMeshSortValue(), 0);
}

TEST_F(RendererTest, BoundsInTheGameObjectsOwnSpace)
{
    TestRenderer* r = MakeRenderer("Box");
    Transform& t = *static_cast<Transform*>(r->GetGameObject().FindTransform());
    // In the world the box has centre (5, 1, 0) and extent 1. Taking the transform out again gives
    // ((5 - 5) / 2, 1 / 2, 0) and extent 0.5, the local box.
    t.SetLocalPosition(Vector3f(5, 0, 0));
    t.SetLocalScale(Vector3f(2, 2, 2));
    AABB box;
    // The renderer draws with its transform's matrix: the scale and place come out again.
    ASSERT_TRUE(CalculateRendererBoundsInLocalSpace(r->GetGameObject(), box));
    ExpectBox(box, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});

    // A renderer drawn with another matrix (world (1, 0, 0) for its origin): that matrix's box
    // seen from the game object, ((1 - 5) / 2, 0.5 / 2, 0) with half the extent.
    Matrix4x4f other;
    other.SetTranslate(Vector3f(1, 0, 0));
    r->SetWorldMatrix(other, 0);
    ASSERT_TRUE(CalculateRendererBoundsInLocalSpace(r->GetGameObject(), box));
    ExpectBox(box, {-2, 0.25f, 0}, {0.25f, 0.25f, 0.25f});

    // No renderer, or bounds of no size wherever they lie: a zero box.
    box = AABB(Vector3f(7, 7, 7), Vector3f(7, 7, 7));
    // The box is filled with sevens beforehand, so the zeros show that a false return still
    // overwrites it.
    EXPECT_FALSE(CalculateRendererBoundsInLocalSpace(Make("Bare")->GetGameObject(), box));
    ExpectBox(box, {0, 0, 0}, {0, 0, 0});

    // Built by hand because MakeRenderer makes a TestRenderer, whose box has a size.
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* pointTransform = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    pointTransform->ResetToDefaults();
    go->AddComponentInternal(pointTransform);
    PointRenderer* point = NewObjectWithInstanceID<PointRenderer>(kMemBaseObject);
    go->AddComponentInternal(point);
    go->Activate();
    point->OnAfterLoad(0);
    point->UpdateLocalAABB();
    // Confirms that the centre really is away from the origin; otherwise the zero box expected
    // next would prove nothing.
    ExpectBox(point->GetLocalAABB(), {1, 2, 3}, {0, 0, 0});
    box = AABB(Vector3f(7, 7, 7), Vector3f(7, 7, 7));
    EXPECT_FALSE(CalculateRendererBoundsInLocalSpace(*go, box));
    ExpectBox(box, {0, 0, 0}, {0, 0, 0});
}

// Each case gets a fresh renderer at (1, 2, 3), changes it in `setup`, fills one node and inspects
// that in `check`. The loop then checks the fields that no case should alter.
TEST_F(RendererTest, RenderNodesCopyTheRenderersStateWhenFilled)
{
    constexpr int32_t kTag = 41;
    Material* tagged = Material::CreateMaterialObject(4, kMemBaseObject);
    // The fill is given kTag and stores the value it finds under it for each material, so 42 in a
    // node can only be this material's.
    tagged->GetTagMap()[kTag] = 42;
    Transform* anchor = Make("Anchor");
    anchor->SetLocalPosition(Vector3f(-4, 0, 7));

    struct Case
    {
        const char* name;
        // Runs before the fill; what it changes on the renderer is what the node has to pick up.
        std::function<void(TestRenderer&)> setup;
        std::function<void(const RenderNodeQueue&, const RenderNode&)> check;
    };
    const Case cases[] = {
        {"zero materials: two empty blocks",
         [](TestRenderer&) {},
         [](const RenderNodeQueue& queue, const RenderNode& node) {
             // With no materials the material and subset blocks take no space, and the node is
             // still made.
             EXPECT_EQ(node.materialCount, 0);
             EXPECT_EQ(queue.GetNodeDataSize(), 0u);
             EXPECT_EQ(node.flags, kRenderNodeReceiveShadows);
         }},
        {"an empty slot: the empty material with tag -1",
         [&](TestRenderer& r) {
             r.SetMaterialCount(2);
             r.SetMaterial(PPtr<Material>(tagged), 0);
         },
         [&](const RenderNodeQueue& queue, const RenderNode& node) {
             ASSERT_EQ(node.materialCount, 2);
             const RenderNodeMaterial* materials = queue.GetMaterials(0);
             // Compared by address: the node shares the material's data and does not duplicate it.
             EXPECT_EQ(materials[0].sharedMaterialData, &tagged->GetSharedMaterialData());
             EXPECT_EQ(materials[0].tagValue, 42);
             // The empty material stands in, so code drawing the node finds data in every slot.
             // Its tag value -1 marks the tag as missing.
             EXPECT_EQ(materials[1].sharedMaterialData, &Material::GetEmptyMaterial()->GetSharedMaterialData());
             EXPECT_EQ(materials[1].tagValue, -1);
             // Without a table the node still gets a sub-mesh number for each slot, its own.
             EXPECT_EQ(queue.GetSubsetIndices(0)[0], 0);
             EXPECT_EQ(queue.GetSubsetIndices(0)[1], 1);
         }},
        {"a subset table: each slot's sub-mesh",
         [](TestRenderer& r) {
             r.SetMaterialCount(2);
             r.SetSubsetIndex(0, 4);
         },
         [](const RenderNodeQueue& queue, const RenderNode& node) {
             ASSERT_EQ(node.materialCount, 2);
             EXPECT_EQ(queue.GetSubsetIndices(0)[0], 4);
             EXPECT_EQ(queue.GetSubsetIndices(0)[1], 1);
             // The table makes the static batch root (none: the identity) the transform.
             ExpectBox(node.worldAABB, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
         }},
        {"two-sided shadows set bit 1",
         [](TestRenderer& r) { r.SetCastShadows(2); },
         [](const RenderNodeQueue&, const RenderNode& node) { EXPECT_EQ(node.flags, kRenderNodeTwoSidedShadows | kRenderNodeReceiveShadows); }},
        {"shadows only leave bit 1 clear; not receiving clears bit 2",
         [](TestRenderer& r) {
             r.SetCastShadows(3);
             r.SetReceiveShadows(false);
         },
         [](const RenderNodeQueue&, const RenderNode& node) { EXPECT_EQ(node.flags, 0); }},
        {"an unresolved probe anchor leaves the bounds",
         [](TestRenderer& r) { r.SetProbeAnchor(0x7FFFFF00); },
         [](const RenderNodeQueue&, const RenderNode& node) { ExpectBox(node.worldAABB, {1, 2.5f, 3}, {0.5f, 0.5f, 0.5f}); }},
        {"a probe anchor centres the bounds on it",
         [&](TestRenderer& r) { r.SetProbeAnchor(anchor->GetInstanceID()); },
         [](const RenderNodeQueue&, const RenderNode& node) { ExpectBox(node.worldAABB, {-4, 0, 7}, {0.5f, 0.5f, 0.5f}); }},
        {"lightmaps and custom properties are copied",
         [](TestRenderer& r) {
             r.SetLightmap(3, 5, Vector4f(2, 2, 0.5f, 0.25f), Vector4f(1, 1, 0.125f, 0));
             r.GetWritablePropertySheet()->SetFloat(7, 1.5f);
             // The node's stored hash is compared with the sheet's, so the hash is brought up to
             // date after the edit and before the fill.
             r.GetWritablePropertySheet()->UpdateHash();
         },
         [](const RenderNodeQueue&, const RenderNode& node) {
             EXPECT_EQ(node.lightmapIndex, 3);
             EXPECT_EQ(node.lightmapIndexDynamic, 5);
             EXPECT_EQ(node.lightmapST.z, 0.5f);
             EXPECT_EQ(node.lightmapST.w, 0.25f);
             EXPECT_EQ(node.lightmapSTDynamic.z, 0.125f);
             ASSERT_NE(node.customProperties, nullptr);
             // One reference is the renderer's and one the node's.
             EXPECT_EQ(node.customProperties->GetRefCount(), 2);
             EXPECT_EQ(node.customPropertiesHash, node.customProperties->GetHash());
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestRenderer* r = MakeRenderer(c.name);
        static_cast<Transform*>(r->GetGameObject().FindTransform())->SetLocalPosition(Vector3f(1, 2, 3));
        c.setup(*r);
        RenderNodeQueue queue;
        // The queue is new, so the node gets index 0. The arguments 3 and 8 differ from each other
        // and from any default, so swapped fields would show.
        ASSERT_EQ(r->FillRenderNode(queue, 3, 8, kTag), 0u);
        const RenderNode& node = queue.GetNode(0);
        EXPECT_EQ(node.renderer, r);
        EXPECT_EQ(node.rendererKind, kRendererKindMesh);
        EXPECT_EQ(node.customRenderable, 0);
        EXPECT_EQ(node.sourceList, 3u);
        EXPECT_EQ(node.sourceIndex, 8u);
        EXPECT_EQ(node.meshSortValue, 0);
        EXPECT_EQ(node.staticBatchMeshID, 0);
        EXPECT_EQ(node.reflectionProbeUsage, 1);
        EXPECT_EQ(node.reflectionProbeOverride, -1);
        EXPECT_EQ(node.reflectionProbeOverrideIndex, -1);
        EXPECT_EQ(node.customDataOffset, RenderNode::kNoCustomData);
        EXPECT_EQ(node.customRender, nullptr);
        EXPECT_EQ(node.cleanup, nullptr);
        c.check(queue, node);
        // Gives back the references the node took before the queue goes out of scope.
        queue.Clear();
    }
}

TEST_F(RendererTest, AFillRecomputesDirtyTransformInformationOnce)
{
    TestRenderer* r = MakeRenderer("R");
    Transform* t = static_cast<Transform*>(r->GetGameObject().FindTransform());
    t->SetLocalPosition(Vector3f(1, 2, 3));
    RenderNodeQueue queue;
    // No scene update has run, so the fill has to work out the transform information itself.
    r->FillRenderNode(queue, 0, 0, -1);
    EXPECT_EQ(r->transformUpdates, 1);
    // Row 0, column 3 holds the x translation.
    EXPECT_EQ(queue.GetNode(0).worldMatrix.Get(0, 3), 1.0f);
    ExpectBox(queue.GetNode(0).worldAABB, {1, 2.5f, 3}, {0.5f, 0.5f, 0.5f});
    // Clean now: the second node copies.
    r->FillRenderNode(queue, 0, 1, -1);
    EXPECT_EQ(r->transformUpdates, 1);
    ExpectBox(queue.GetNode(1).worldAABB, {1, 2.5f, 3}, {0.5f, 0.5f, 0.5f});
    // Marks the information dirty again, so the next fill recomputes it a second time.
    t->SetLocalPosition(Vector3f(5, 0, 0));
    r->FillRenderNode(queue, 0, 2, -1);
    EXPECT_EQ(r->transformUpdates, 2);
    ExpectBox(queue.GetNode(2).worldAABB, {5, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(queue.GetNode(0).worldMatrix.Get(0, 3), 1.0f) << "earlier nodes keep their copy";
}

// A node may outlive the renderer's hold on its data, so the fill takes a counted reference on
// each shared part and the queue's Clear gives it back. The test records the counts first and then
// checks differences, so it does not depend on who else holds the data.
TEST_F(RendererTest, MeshRenderNodesHoldCountedReferencesUntilTheQueueIsCleared)
{
    Mesh* mesh = TwoPartMesh();
    mesh->OnAfterLoad(0);
    Mesh* streams = TwoPartMesh();
    MeshRenderer* r = MakeMeshRenderer(mesh, 1);
    r->SetAdditionalVertexStreams(streams);
    Material* material = Material::CreateMaterialObject(4, kMemBaseObject);
    r->SetMaterial(PPtr<Material>(material), 0);
    ShaderPropertySheet* sheet = r->GetWritablePropertySheet();

    // The test holds one reference on everything the node will share.
    SharedMaterialData* materialData = material->AcquireSharedMaterialData();
    // Needed as well as a baseline: after the renderer and the node let go, this reference keeps
    // the sheet alive for its count to be read.
    sheet->AddRef();
    SharedMeshRenderingData* rendering = mesh->AcquireSharedMeshRenderingData();
    SharedMeshRenderingData* streamRendering = streams->AcquireSharedMeshRenderingData();
    SharedMeshData& meshData = mesh->GetSharedMeshData();
    SharedMeshData& streamData = streams->GetSharedMeshData();
    // Read after the test has taken its own references and before the fill, so any later
    // difference comes from the nodes or the renderer.
    const int32_t materialRefs = materialData->GetRefCount(), sheetRefs = sheet->GetRefCount();
    const int32_t meshRefs = meshData.GetRefCount(), streamRefs = streamData.GetRefCount();
    const int32_t renderingRefs = rendering->GetRefCount(), streamRenderingRefs = streamRendering->GetRefCount();

    RenderNodeQueue queue;
    const uint32_t index = r->FillRenderNode(queue, 0, 0, -1);
    ASSERT_EQ(index, 0u);
    const RenderNode& node = queue.GetNode(index);
    EXPECT_EQ(node.rendererKind, kRendererKindMesh);
    // Masked, because other flags may be set as well.
    EXPECT_EQ(node.flags & kRenderNodeMayBatch, kRenderNodeMayBatch);
    EXPECT_EQ(node.meshSortValue, static_cast<int32_t>(mesh->GetMeshID()));
    EXPECT_EQ(node.staticBatchMeshID, 0) << "no subset table";
    EXPECT_EQ(node.customRender, &DrawMeshRenderNode);
    EXPECT_EQ(node.customBatchRender, &DrawMeshRenderNodeBatch);
    // This callback is how the mesh node gets its extra references released when the queue is
    // cleared.
    EXPECT_EQ(node.cleanup, &CleanupMeshRenderNode);
    const MeshRenderNodePayload* payload = queue.GetMeshPayload(index);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->meshData, &meshData);
    EXPECT_EQ(payload->additionalMeshData, &streamData);
    EXPECT_EQ(payload->rendererInstanceID, r->GetInstanceID());
    EXPECT_EQ(payload->replacementStream0, nullptr);

    // One more on each of the six shared objects: material data, property sheet, both meshes' data
    // and both meshes' rendering data.
    EXPECT_EQ(materialData->GetRefCount(), materialRefs + 1);
    EXPECT_EQ(sheet->GetRefCount(), sheetRefs + 1);
    EXPECT_EQ(meshData.GetRefCount(), meshRefs + 1);
    EXPECT_EQ(streamData.GetRefCount(), streamRefs + 1);
    EXPECT_EQ(rendering->GetRefCount(), renderingRefs + 1);
    EXPECT_EQ(streamRendering->GetRefCount(), streamRenderingRefs + 1);

    // The renderer lets go of its material and properties: the node still holds them.
    r->SetMaterial(PPtr<Material>(), 0);
    r->ClearPropertySheet();
    EXPECT_EQ(queue.GetMaterials(index)[0].sharedMaterialData, materialData);
    // The renderer's reference has gone and the node's has come, so the count equals the recorded
    // one again.
    EXPECT_EQ(sheet->GetRefCount(), sheetRefs);

    // A statically batched renderer's node names its combined mesh.
    r->SetSubsetIndex(0, 1);
    // A subset table is what marks the renderer as batched here. This second node takes its own
    // references on the meshes, so the clear below has two sets to return.
    const uint32_t batched = r->FillRenderNode(queue, 0, 1, -1);
    EXPECT_EQ(queue.GetNode(batched).staticBatchMeshID, mesh->GetInstanceID());
    EXPECT_NE(mesh->GetInstanceID(), 0);

    queue.Clear();
    EXPECT_EQ(queue.GetNodeCount(), 0u);
    EXPECT_EQ(materialData->GetRefCount(), materialRefs);
    // One below the recorded count, because that included the renderer's hold, dropped by
    // ClearPropertySheet. The test's own reference is what is left.
    EXPECT_EQ(sheet->GetRefCount(), sheetRefs - 1);
    EXPECT_EQ(meshData.GetRefCount(), meshRefs);
    EXPECT_EQ(streamData.GetRefCount(), streamRefs);
    EXPECT_EQ(rendering->GetRefCount(), renderingRefs);
    EXPECT_EQ(streamRendering->GetRefCount(), streamRenderingRefs);
    // The test now returns the four references it took itself; they had to last until the counts
    // above were read.
    materialData->Release();
    sheet->Release();
    rendering->Release(kMemVertexData);
    streamRendering->Release(kMemVertexData);
}
