// The renderer component: scene membership through the pending list, visibility messages,
// materials and the sub-mesh table, the sorting key and the stored form.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Mesh/Renderer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"

namespace
{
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
    void UpdateLocalAABB() override { m_LocalAABB = AABB(Vector3f(0, 0.5f, 0), Vector3f(0.5f, 0.5f, 0.5f)); }

    static void OnVisible(void*, int, MessageData&) { Messages().push_back("OnBecameVisible"); }
    static void OnInvisible(void*, int, MessageData&) { Messages().push_back("OnBecameInvisible"); }
    static void InitializeClass()
    {
        RegisterClassMessage(kClassID, kOnBecameVisible, &OnVisible, 0);
        RegisterClassMessage(kClassID, kOnBecameInvisible, &OnInvisible, 0);
    }
};

class RendererTest : public TransformTest
{
protected:
    void RegisterTestClasses() override
    {
        TransformTest::RegisterTestClasses();
        RegisterClassIDFor<TestRenderer>();
    }
    void SetUp() override
    {
        TransformTest::SetUp();
        Messages().clear();
    }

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
        r->OnAfterLoad(0);
        return r;
    }
};
}

TEST_F(RendererTest, EnabledRendererJoinsAtTheNextUpdateAndLeavesAtOnce)
{
    TestRenderer* r = MakeRenderer("R");
    EXPECT_EQ(r->GetSceneIndex(), -1);
    Renderer::UpdateDirtyRenderers(true);
    ASSERT_EQ(r->GetSceneIndex(), 0);
    RendererScene& scene = GetRendererScene();
    EXPECT_EQ(scene.GetNodes()[0].renderer, static_cast<BaseRenderer*>(r));
    EXPECT_FLOAT_EQ(scene.GetBounds()[0].m_Center.y, 0.5f);
    EXPECT_FLOAT_EQ(scene.GetBounds()[0].m_Extent.x, 0.5f);

    // Seen by a camera, then disabled: out at once, with "OnBecameInvisible".
    const int32_t visible[] = {0};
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
    GetRendererScene().LockForCulling(true);
    Renderer::UpdateDirtyRenderers(true);
    GetRendererScene().LockForCulling(false);
    EXPECT_EQ(r->GetSceneIndex(), -1);
}

TEST_F(RendererTest, MovedTransformRefreshesTheSceneBounds)
{
    TestRenderer* r = MakeRenderer("R");
    Renderer::UpdateDirtyRenderers(true);
    Transform* t = static_cast<Transform*>(r->GetGameObject().FindTransform());
    t->SetLocalPosition(Vector3f(2, 0, 0));
    UpdateAllRenderers();
    EXPECT_FLOAT_EQ(GetRendererScene().GetBounds()[0].m_Center.x, 2.0f);
    EXPECT_FLOAT_EQ(GetRendererScene().GetBounds()[0].m_Center.y, 0.5f);
}

TEST_F(RendererTest, SubsetTablesFollowTheMaterials)
{
    TestRenderer* r = MakeRenderer("R");
    r->SetMaterialCount(3);
    r->SetSubsetIndex(1, 4);
    EXPECT_EQ(r->GetSubsetIndices(), (std::vector<uint32_t>{0, 4, 2}));
    EXPECT_EQ(r->GetSubsetIndex(1), 4);
    r->SetSubsetIndex(7, 1);  // outside the table: ignored
    EXPECT_EQ(r->GetSubsetIndices(), (std::vector<uint32_t>{0, 4, 2}));

    TestRenderer* s = MakeRenderer("S");
    s->SetMaterialCount(2);
    s->SetSubsetIndex(0, 5);
    s->SetSubsetIndex(1, 7);
    s->SetMaterialCount(4);
    EXPECT_EQ(s->GetSubsetIndices(), (std::vector<uint32_t>{5, 7, 2, 3}));
    s->ClearSubsetIndices();
    EXPECT_EQ(s->GetSubsetIndex(3), 3);
}

TEST_F(RendererTest, SortingKeyOrdersByLayerValueThenOrder)
{
    TestRenderer* r = MakeRenderer("R");
    EXPECT_EQ(r->GetSortingKey(), 0x80008000u);
    r->SetSorting(-1, 5);
    EXPECT_EQ(r->GetSortingKey(), 0x7FFF8005u);
    r->SetSorting(0, -1);
    EXPECT_EQ(r->GetSortingKey(), 0x80007FFFu);
}

TEST_F(RendererTest, StreamedFormWithTwoMaterialsAndASubsetTable)
{
    TestRenderer* r = MakeRenderer("R");
    r->SetMaterialCount(2);
    r->SetSubsetIndex(0, 3);
    r->SetSubsetIndex(1, 1);
    r->SetSorting(0, 5);
    const Bytes bytes = WriteObjectStream(*r, kTransferNoGameObjectLinks);

    auto u32 = [](uint32_t v) { return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
    auto f1 = u32(0x3F800000u);
    Bytes expected = {1, 0, 0, 0,            // m_Enabled, aligned
                      1, 1, 0, 0,            // m_CastShadows, m_ReceiveShadows, aligned
                      0xFF, 0xFF, 0xFF, 0xFF};  // both lightmap indices
    for (int set = 0; set < 2; ++set)
    {
        for (const Bytes& b : {f1, f1, u32(0), u32(0)})
            expected.insert(expected.end(), b.begin(), b.end());
    }
    for (const Bytes& b : {u32(2), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0),  // two empty slots
                           u32(2), u32(3), u32(1),                                  // subset table
                           u32(0), u32(0), u32(0)})                                 // static batch root
        expected.insert(expected.end(), b.begin(), b.end());
    for (const Bytes& b : {Bytes{1, 0, 0, 0},                // m_UseLightProbes, aligned
                           u32(1),                           // m_ReflectionProbeUsage
                           u32(0), u32(0), u32(0),           // m_ProbeAnchor
                           u32(0),                           // m_SortingLayerID
                           Bytes{5, 0, 0, 0}})               // m_SortingOrder, aligned
        expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(bytes, expected);

    // Usage 0 reads back from a stored false.
    Bytes stored = expected;
    stored[expected.size() - 28] = 0;
    TestRenderer* read = MakeRenderer("Read");
    ReadObjectStream<StreamedReadTransfer>(*read, stored, kTransferNoGameObjectLinks);
    EXPECT_EQ(read->GetLightProbeUsage(), 0);
    EXPECT_EQ(read->GetMaterialCount(), 2);
    EXPECT_EQ(read->GetSubsetIndices(), (std::vector<uint32_t>{3, 1}));
}

TEST_F(RendererTest, TypeTreeFlags)
{
    TestRenderer* r = MakeRenderer("R");
    TypeTree tree;
    GenerateTypeTree(*r, tree, kTransferNoGameObjectLinks);
    typedef std::tuple<int, std::string, std::string> N;
    std::vector<N> level1;
    std::vector<uint32_t> flags;
    for (const TypeTreeNode& node : tree.Nodes())
    {
        if (node.level != 1)
            continue;
        level1.emplace_back(node.level, node.type, node.name);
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
                                     {1, "SInt16", "m_SortingOrder"}};
    EXPECT_EQ(level1, expected);
    const std::vector<uint32_t> expectedFlags = {1, 0, 0, 0x800001, 0x800001, 0xA00001, 0xA00001, 0, 1, 1, 0, 0, 0, 1, 1};
    EXPECT_EQ(flags, expectedFlags);
    // The alignments follow the five fields that end a group.
    std::vector<std::string> aligned;
    for (const TypeTreeNode& node : tree.Nodes())
    {
        if (node.level == 1 && (node.metaFlags & kMetaFlagAlignBytes) != 0)
            aligned.push_back(node.name);
    }
    EXPECT_EQ(aligned, (std::vector<std::string>{"m_Enabled", "m_ReceiveShadows", "m_UseLightProbes", "m_ProbeAnchor", "m_SortingOrder"}));
}
