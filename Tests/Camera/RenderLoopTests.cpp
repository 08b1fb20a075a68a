// Draw records of visible renderers, the forward loop's passes, order, lights and batches, and
// the replacement and depth passes, on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Lighting/ForwardLightList.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Tests/Camera/RenderLoopTestSupport.h"

namespace
{
// A drawable pass with a vertex and a fragment program and no LightMode tag. Tests splice it into
// hand-written shader sources when they need tagged sub-shaders, and differences between those
// sub-shaders then come from their tags alone.
const char kPass[] = "Pass { Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } }";
using VozoreVar::kLightModeAlways;
using VozoreVar::kLightModeForwardAdd;
using VozoreVar::kLightModeForwardBase;
using VozoreVar::kLightModeShadowCaster;
using VozoreVar::kLightModeVertex;
using VozoreVar::kLightModeVertexLM;
using VozoreVar::kLightModeVertexLMRGBM;

// Stands in for a non-renderer object drawn at a fixed queue. It writes its name to the same log
// as the draws, so a test can compare the order of both kinds in one list.
class TestRenderable : public Renderable
{
public:
    explicit TestRenderable(const std::string& name) : m_Name(name) {}
    void RenderRenderable(const CullResults&, GlobalShaderState&) override { DrawLog().push_back("renderable " + m_Name); }

private:
    std::string m_Name;
};

// Scene fixture: a current camera whose render loop holds the records, an unlit single-pass
// shader, and a hand-filled light list. Tests add renderers first, then build the records from
// them, then run a loop over the records.
class DrawRecordTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        UseCamera(64, 64);
        camera = MakeSceneCamera();
        GetCameraRegistry().SetCurrentCamera(camera);
        unlit = MakePassShader("Test/Unlit", {""});
    }
    void TearDown() override
    {
        // The list holds plain pointers and clearing it releases nothing, so each light is
        // released first, while the base fixture is still set up.
        for (ActiveLight& light : lights.lights)
            light.light->Release();
        lights.lights.clear();
        RenderLoopTest::TearDown();
    }
    RenderLoop& Loop() { return *camera->GetRenderLoop(); }
    // Records of every added renderer, as the camera's loop builds them.
    void Build(const ReplacementData& replacement = ReplacementData())
    {
        CullResults& r = MakeResults();
        RenderLoop::SetupContext(Loop(), r, nullptr);
        BuildDrawRecords(Loop(), r, replacement);
    }
    // A point light of range 10 at the position, always drawn per pixel.
    void AddPointLight(const Vector3f& position)
    {
        SharedLightData* data = PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
        data->m_Type = kLightPoint;
        data->m_Range = 10.0f;
        data->m_LocalToWorld.SetTranslate(position);
        data->m_RenderRecord.type = kLightPoint;
        data->m_RenderRecord.range = 10.0f;
        ActiveLight active{};
        active.light = data;
        active.type = kLightPoint;
        active.renderMode = kLightRenderModeImportant;
        active.cullingMask = 0xFFFFFFFFu;
        active.screenRect = Rectf(0, 0, 1, 1);
        active.fade = 1.0f;
        lights.lights.push_back(active);
        ++lights.onScreenPointCount;
    }
    // Every light reaches every visible node, by falling importance.
    void GiveNodesTheLights(CullResults& r)
    {
        r.objectLightOffsets.clear();
        r.objectLightList.clear();
        for (size_t n = 0; n < r.visibleNodes.size(); ++n)
        {
            r.objectLightOffsets.push_back(static_cast<int32_t>(r.objectLightList.size()));
            for (size_t l = 0; l < lights.lights.size(); ++l)
                r.objectLightList.push_back(ObjectLightEntry{static_cast<int32_t>(l), 10.0f - static_cast<float>(l)});
        }
        // The closing offset ends the last node's range; without it that node would have no upper
        // bound.
        r.objectLightOffsets.push_back(static_cast<int32_t>(r.objectLightList.size()));
    }

    Camera* camera = nullptr;
    Shader* unlit = nullptr;
    ActiveLights lights;
};

// Fields not passed in stay zero, so records made here tie on every key that a test does not set
// itself.
DrawRecord Record(uint32_t sortingKey, int16_t queue, float distance)
{
    DrawRecord r{};
    r.sortingKey = sortingKey;
    r.queue = queue;
    r.sortDistance = distance;
    return r;
}

// Returns the record indices in the order the passes would be drawn. The passes are sorted as a
// copy, so one list can be ordered several ways. The comparators read the records through a
// pointer, so the records must stay in place during the sort.
std::vector<uint32_t> Order(std::vector<ForwardPassRecord> passes, const std::vector<DrawRecord>& records, bool opaque, bool coarse)
{
    if (opaque)
        std::stable_sort(passes.begin(), passes.end(), ForwardPassLessOpaque{records.data(), coarse});
    else
        std::stable_sort(passes.begin(), passes.end(), ForwardPassLessTransparent{records.data(), coarse});
    std::vector<uint32_t> order;
    for (const ForwardPassRecord& p : passes)
        order.push_back(p.recordIndex);
    return order;
}

// Each pass points at its own record and carries just the first-pass bit, which leaves its pass
// index 0. A test then alters the data of single entries to make later passes.
std::vector<ForwardPassRecord> OnePassEach(size_t count)
{
    std::vector<ForwardPassRecord> passes;
    for (size_t i = 0; i < count; ++i)
        passes.push_back(ForwardPassRecord{nullptr, static_cast<uint32_t>(i), kForwardPassFirst});
    return passes;
}
}  // namespace

// Checks how material slots become records. Queues 2500 and 2501 sit on both sides of the split,
// and the null slot must still give a record, in its place, with the empty material and the
// default shader.
TEST_F(DrawRecordTest, OneRecordPerSlotSplitAtQueue2500)
{
    Shader* defaultShader = InstallErrorShader();
    ASSERT_NE(defaultShader, nullptr);
    Material* opaque = MakeMaterial(unlit);
    opaque->SetCustomRenderQueue(2500);
    Material* transparent = MakeMaterial(unlit);
    transparent->SetCustomRenderQueue(2501);
    TestRenderer& a = AddRenderer("a", Vector3f(0, 0, 5), {opaque, nullptr, transparent});
    // The two lightmap indices are packed into one word, the first in the low half: 3 and 0xFFFF
    // become 0xFFFF0003.
    a.SetLightmaps(3, 0xFFFF, Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0));
    a.SetSortingKey(0x7FFF8005u);
    TestRenderer& shadowsOnly = AddRenderer("s", Vector3f(0, 0, 5), {opaque});
    // Mode 3 casts shadows without being visible, so this renderer must add no record although its
    // material is an ordinary opaque one.
    shadowsOnly.SetCastShadows(3);
    Build();

    const RenderLoop& loop = Loop();
    ASSERT_EQ(loop.opaqueRecords.size(), 2u) << "queue 2500 and the empty slot are opaque; the shadows-only renderer has none";
    ASSERT_EQ(loop.transparentRecords.size(), 1u);
    const DrawRecord& first = loop.opaqueRecords[0];
    EXPECT_EQ(first.material, opaque);
    EXPECT_EQ(first.queue, 2500);
    EXPECT_EQ(first.materialSlot, 0);
    // Without a replacement shader the sub-shader is left open at this stage; the forward loop
    // picks it later and writes it back into the record.
    EXPECT_EQ(first.subShaderAndWinding, kSubShaderNotChosen);
    EXPECT_EQ(first.lightmapIndices, 0xFFFF0003u);
    EXPECT_EQ(first.sortingKey, 0x7FFF8005u);
    EXPECT_EQ(first.node->renderer, &a);

    const DrawRecord& empty = loop.opaqueRecords[1];
    EXPECT_EQ(empty.material, Material::GetEmptyMaterial());
    EXPECT_EQ(empty.shader, defaultShader);
    EXPECT_EQ(empty.materialSlot, 1);
    EXPECT_EQ(loop.transparentRecords[0].queue, 2501);
    EXPECT_EQ(loop.transparentRecords[0].materialSlot, 2);
}

// Sort distances are negative in front of the camera, and the renderer's bias is subtracted from
// them. At (3, 0, 4) the squared distance is 9 + 16 = 25, which gives -25 - 1 = -26, while the
// view depth gives -4 - 1 = -5.
TEST_F(DrawRecordTest, DistancesAlongTheViewOrToTheCamera)
{
    Material* material = MakeMaterial(unlit);
    TestRenderer& r = AddRenderer("r", Vector3f(3, 0, 4), {material});
    r.sortingBias = 1.0f;
    Build();
    ASSERT_EQ(Loop().opaqueRecords.size(), 1u);
    // The camera at the origin looks along +z: the object is 4 in front, 5 away.
    EXPECT_FLOAT_EQ(Loop().opaqueRecords[0].viewDepth, 4.0f);
    EXPECT_FLOAT_EQ(Loop().opaqueRecords[0].sortDistance, -26.0f);

    camera->SetTransparencySortMode(2);
    Build();
    EXPECT_FLOAT_EQ(Loop().opaqueRecords[0].sortDistance, -5.0f) << "view depth, negative in front, minus the bias";
    camera->SetTransparencySortMode(0);
    // Under mode 0 the projection picks the measure. The orthographic camera must give the
    // view-depth result of mode 2, not the squared distance.
    camera->SetOrthographic(true);
    Build();
    EXPECT_FLOAT_EQ(Loop().opaqueRecords[0].sortDistance, -5.0f) << "mode 0 follows the projection";
}

// The tag value of each material is looked up among the sub-shaders of the replacement. Slot 0
// matches the first, slot 1 has a value that neither carries, slot 2 has no value, and slot 3
// matches the second through its own tag.
TEST_F(DrawRecordTest, ReplacementShadersChooseSubShadersByTag)
{
    Shader* replacement = MakeDrawableShader("Test/Replace", "Shader \"Test/Replace\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } " + std::string(kPass) +
                                                             " } SubShader { Tags { \"RenderType\"=\"Cutout\" \"Queue\"=\"Transparent\" } " + kPass + " } }");
    Shader* opaqueShader = MakePassShader("Test/OpaqueTagged", {""}, "\"RenderType\"=\"Opaque\"");
    Shader* otherShader = MakePassShader("Test/OtherTagged", {""}, "\"RenderType\"=\"Glass\"");
    Material* opaque = MakeMaterial(opaqueShader);
    Material* other = MakeMaterial(otherShader);
    Material* untagged = MakeMaterial(unlit);
    Material* overridden = MakeMaterial(opaqueShader);
    const int32_t renderType = VozoreVar::GetShaderTagID("RenderType");
    // The material's tag map takes precedence over its shader's tags, so this slot counts as
    // Cutout although its shader says Opaque.
    overridden->GetTagMap()[renderType] = VozoreVar::GetShaderTagID("Cutout");
    AddRenderer("r", Vector3f(0, 0, 5), {opaque, other, untagged, overridden});

    ReplacementData data;
    data.shader = replacement;
    data.tag = renderType;
    Build(data);
    const RenderLoop& loop = Loop();
    ASSERT_EQ(loop.opaqueRecords.size(), 1u) << "no matching sub-shader, no tag at all: not drawn";
    EXPECT_EQ(loop.opaqueRecords[0].materialSlot, 0);
    EXPECT_EQ(loop.opaqueRecords[0].GetSubShaderIndex(), 0);
    EXPECT_EQ(loop.opaqueRecords[0].shader, replacement);
    ASSERT_EQ(loop.transparentRecords.size(), 1u) << "the material's own value picks the second, whose queue is transparent";
    EXPECT_EQ(loop.transparentRecords[0].materialSlot, 3);
    EXPECT_EQ(loop.transparentRecords[0].GetSubShaderIndex(), 1);
    // The queue comes from the chosen replacement sub-shader, here Transparent, that is 3000. This
    // moves the slot to the other list even though its own shader is opaque.
    EXPECT_EQ(loop.transparentRecords[0].queue, 3000);

    // Tag -1 means no matching. Slots 1 and 2, dropped before, are now drawn, and slot 3 goes back
    // to the opaque list because sub-shader 0 has no transparent queue.
    data.tag = -1;
    Build(data);
    EXPECT_EQ(loop.opaqueRecords.size(), 4u) << "without a tag every slot takes sub-shader 0";
    for (const DrawRecord& record : loop.opaqueRecords)
        EXPECT_EQ(record.GetSubShaderIndex(), 0);
}

// Rows with vertex set check the vertex-lit path: an untagged pass is drawn, and one of the three
// vertex modes fits each lightmap state. The other rows check the forward path, where ForwardBase
// is drawn with or without lightmaps and ForwardAdd needs additional lights.
TEST(ForwardPasses, WhichLightModesAreDrawn)
{
    const struct
    {
        int mode;
        bool lightmapped, rgbm, vertex, additional, used;
    } cases[] = {
        {kLightModeAlways, false, false, true, false, true},          {kLightModeVertex, false, false, true, false, true},
        {kLightModeVertex, true, false, true, false, false},          {kLightModeVertexLM, true, false, true, false, true},
        {kLightModeVertexLM, true, true, true, false, false},         {kLightModeVertexLMRGBM, true, true, true, false, true},
        {kLightModeVertexLMRGBM, false, true, true, false, false},    {kLightModeForwardBase, false, false, true, false, false},
        {kLightModeAlways, false, false, false, false, true},         {kLightModeForwardBase, true, false, false, false, true},
        {kLightModeForwardAdd, false, false, false, false, false},    {kLightModeForwardAdd, false, false, false, true, true},
        {kLightModeVertex, false, false, false, false, false},        {kLightModeShadowCaster, false, false, false, true, false},
        {VozoreVar::kLightModePrepassBase, false, false, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsForwardPassUsed(1, 0, c.mode, c.lightmapped, c.rgbm, c.vertex, c.additional), c.used)
            << "mode " << c.mode << " lightmapped " << c.lightmapped << " rgbm " << c.rgbm << " vertex " << c.vertex;
    // A pass that asks for soft vegetation needs it in the quality level's options.
    EXPECT_FALSE(IsForwardPassUsed(0, 1, kLightModeAlways, false, false, false, false));
    EXPECT_TRUE(IsForwardPassUsed(1, 1, kLightModeAlways, false, false, false, false));
}

// Each record differs from the common one in a single key, so its place in the result shows how
// that key ranks. Records 4, 5, 9 and 6 tie down to the distance: -1 goes first, then the two at
// -10 with custom key 3 ahead of 0, then the NaN.
TEST(ForwardPasses, OpaqueOrder)
{
    std::vector<DrawRecord> records(10, Record(0x80008000u, 2000, -10.0f));
    records[0].sortingKey = 0x80018000u;  // a later sorting layer: last
    records[1].queue = 1000;  // an earlier queue: first
    records[2].lightmapIndices = 1;
    records[3].staticBatchID = 7;  // larger batch ids first
    records[4].sortDistance = -1.0f;  // nearer: before the farther of the same state
    records[5].customSortKey = 3;  // larger first
    records[6].sortDistance = std::numeric_limits<float>::quiet_NaN();  // a NaN is the farthest
    std::vector<ForwardPassRecord> passes = OnePassEach(records.size());
    // Clearing the first-pass bit puts record 7 behind every first pass of the same key and queue,
    // even behind record 2 with its higher lightmap index.
    passes[7].data = 0;  // a second pass of its record: after the first passes
    passes[8].data = kForwardPassFirst | 2;  // a later pass index
    // Without coarse distance: key, queue, first-pass bit, lightmaps, batch id, (shader,
    // material), pass index, distance, custom key, index.
    EXPECT_EQ(Order(passes, records, true, false), (std::vector<uint32_t>{1, 3, 4, 5, 9, 6, 8, 2, 7, 0}));

    // Coarse distance comes before the lightmaps: -1 has a smaller top byte than -10.
    std::vector<DrawRecord> coarse(2, Record(0x80008000u, 2000, -10.0f));
    coarse[0].lightmapIndices = 0;
    coarse[1].lightmapIndices = 5;
    coarse[1].sortDistance = -1.0f;
    EXPECT_EQ(Order(OnePassEach(2), coarse, true, false), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Order(OnePassEach(2), coarse, true, true), (std::vector<uint32_t>{1, 0}));

    // Records alike in every other key: the top byte of the distance (1 and 1.5: 0x3F, 100: 0x42)
    // comes first with coarse distance, the larger distance first within a byte.
    std::vector<DrawRecord> alike(3, Record(0x80008000u, 2000, 1.0f));
    alike[1].sortDistance = 100.0f;
    alike[2].sortDistance = 1.5f;
    EXPECT_EQ(Order(OnePassEach(3), alike, true, false), (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_EQ(Order(OnePassEach(3), alike, true, true), (std::vector<uint32_t>{2, 0, 1}));
}

// Back to front is the reverse of the opaque rule: the most negative distance goes first, and a
// NaN goes before all real distances. The queue still outranks the distance, which puts record 5
// at the head with an ordinary -10.
TEST(ForwardPasses, TransparentOrder)
{
    std::vector<DrawRecord> records(6, Record(0x80008000u, 3000, -10.0f));
    records[0].sortDistance = -1.0f;  // nearest: last
    records[1].sortDistance = -100.0f;  // farthest: first
    records[2].sortDistance = std::numeric_limits<float>::quiet_NaN();  // farther still
    records[3].customSortKey = 1;  // smaller first among equal distances
    // Record 4 goes ahead of record 3 because its custom key 0 is the smaller, although its slot
    // is the higher one.
    records[4].materialSlot = 1;
    records[5].queue = 2999;
    EXPECT_EQ(Order(OnePassEach(records.size()), records, false, false), (std::vector<uint32_t>{5, 2, 1, 4, 3, 0}));
}

// The additive pass is recorded once per object and repeated per light while drawing. Pass records
// therefore do not grow with the light count: two base passes and one additive pass here, but 1 +
// 3 draws of the lit object.
TEST_F(DrawRecordTest, ThreeAdditionalPixelLightsGiveOneAddRecordAndThreeDraws)
{
    Shader* lit = MakePassShader("Test/Lit", {"ForwardBase", "ForwardAdd"});
    Material* material = MakeMaterial(lit);
    AddRenderer("lit", Vector3f(0, 0, 5), {material});
    AddRenderer("dark", Vector3f(2, 0, 5), {material});
    for (int i = 0; i < 3; ++i)
        AddPointLight(Vector3f(static_cast<float>(i), 1, 5));
    CullResults& r = MakeResults();
    GiveNodesTheLights(r);
    // The second object is reached by no light.
    r.objectLightOffsets[2] = r.objectLightOffsets[1];
    r.objectLightList.resize_uninitialized(3);
    RenderLoop::SetupContext(Loop(), r, nullptr);
    BuildDrawRecords(Loop(), r, ReplacementData());

    ForwardRenderLoop loop(Loop().context, Loop().opaqueRecords, true, false, &lights);
    loop.Prepare();
    // Prepare leaves the sorting to a job, so the fence has to be waited on before the pass
    // records are read; otherwise they could be read while they are being reordered.
    SyncJobFence(loop.GetSortFence());
    int base = 0, add = 0;
    for (const ForwardPassRecord& p : loop.GetPassRecords())
    {
        base += p.GetLightMode() == kLightModeForwardBase ? 1 : 0;
        add += p.GetLightMode() == kLightModeForwardAdd ? 1 : 0;
        if (p.GetLightMode() == kLightModeForwardAdd)
        {
            EXPECT_EQ(p.recordIndex, 0u) << "only the lit object has an additive pass";
        }
    }
    EXPECT_EQ(base, 2);
    EXPECT_EQ(add, 1);
    ASSERT_NE(loop.GetLightSet(0), nullptr);
    // Light sets are looked up by record index, not by the position of a pass after sorting.
    // Record 0 is the lit object and record 1 the dark one, whose set exists but holds no pixel
    // lights.
    EXPECT_EQ(loop.GetLightSet(0)->perPixelCount, 3);
    EXPECT_EQ(loop.GetLightSet(1)->perPixelCount, 0);

    loop.Render(false, 0);
    int litDraws = 0;
    for (const std::string& line : DrawLog())
        litDraws += line == "render lit 0" ? 1 : 0;
    EXPECT_EQ(litDraws, 4) << "the base pass once, the additive pass once per light";
    EXPECT_EQ(Loop().opaqueRecords[0].GetSubShaderIndex(), 0) << "the chosen sub-shader is kept in the record";
}

// Runs the same three shaders on path 1 (forward) and path 0 (vertex lit). The shader with both
// kinds of pass follows the path, while the one with only a Vertex pass uses it on either path.
TEST_F(DrawRecordTest, VertexPassesWhenThereIsNoForwardOneOrThePathIsVertexLit)
{
    Shader* vertexOnly = MakePassShader("Test/VertexOnly", {"Vertex"});
    Shader* both = MakePassShader("Test/Both", {"Vertex", "ForwardBase"});
    Shader* neither = MakePassShader("Test/Neither", {"PrePassBase"});
    AddRenderer("v", Vector3f(0, 0, 5), {MakeMaterial(vertexOnly)});
    AddRenderer("b", Vector3f(0, 0, 6), {MakeMaterial(both)});
    AddRenderer("n", Vector3f(0, 0, 7), {MakeMaterial(neither)});
    for (int path : {1, 0})
    {
        CullResults& r = MakeResults(path);
        RenderLoop::SetupContext(Loop(), r, nullptr);
        BuildDrawRecords(Loop(), r, ReplacementData());
        ForwardRenderLoop loop(Loop().context, Loop().opaqueRecords, true, false, nullptr);
        loop.Prepare();
        SyncJobFence(loop.GetSortFence());
        std::vector<std::pair<uint32_t, int>> drawn;
        for (const ForwardPassRecord& p : loop.GetPassRecords())
            drawn.emplace_back(p.recordIndex, p.GetLightMode());
        // Sorted by record index so that the comparison covers which passes were accepted and not
        // the order in which they would be drawn.
        std::sort(drawn.begin(), drawn.end());
        const int bothMode = path == 1 ? kLightModeForwardBase : kLightModeVertex;
        EXPECT_EQ(drawn, (std::vector<std::pair<uint32_t, int>>{{0, kLightModeVertex}, {1, bothMode}})) << "path " << path;
        EXPECT_EQ(loop.GetLightSet(2), nullptr) << "a shader with neither is skipped";
    }
}

// Neighbouring draws merge while material and winding stay the same. Of the four objects, a and b
// form one batch, c stands alone because its material differs from theirs, and m stands alone
// because of its winding, which makes three draws.
TEST_F(DrawRecordTest, ObjectsBatchUntilTheirStateDiffers)
{
    Material* first = MakeMaterial(unlit);
    Material* second = MakeMaterial(unlit);
    // Squared distances 16-32 share the top byte of their bits: one coarse bucket.
    AddRenderer("a", Vector3f(0, 0, 4.1f), {first});
    AddRenderer("b", Vector3f(0, 0, 4.5f), {first});
    AddRenderer("c", Vector3f(0, 0, 5.0f), {second});
    TestRenderer& mirrored = AddRenderer("m", Vector3f(0, 0, 5.5f), {second});
    CullResults& r = MakeResults();
    // Node 3 is the fourth renderer added. The flag must be on the node before the records are
    // built, because the records take the winding from there.
    r.visibleNodes[3].transformType = kTransformTypeNegativeScale;
    (void)mirrored;
    RenderLoop::SetupContext(Loop(), r, nullptr);
    BuildDrawRecords(Loop(), r, ReplacementData());
    RenderForward(Loop().context, Loop().opaqueRecords, true, false, nullptr, false, 0);
    std::vector<std::string> draws;
    for (const std::string& line : DrawLog())
        if (line.rfind("render", 0) == 0 || line.rfind("batch", 0) == 0)
            draws.push_back(line);
    // Equal materials batch; the mirrored object's winding breaks the batch.
    std::string all;
    for (const std::string& d : draws)
        all += d + "; ";
    ASSERT_EQ(draws.size(), 3u) << all;
    EXPECT_EQ(std::count(draws.begin(), draws.end(), "render m 0"), 1);
    bool pair = false;
    // Either order of the two names is accepted, since this test is about the merge and not about
    // which object comes first.
    for (const std::string& d : draws)
        pair = pair || d == "batch 2 1 a b" || d == "batch 2 1 b a";
    EXPECT_TRUE(pair);

    // Two accepted passes: never batched.
    DrawLog().clear();
    Shader* twoPasses = MakePassShader("Test/TwoPasses", {"", "ForwardBase"});
    Material* multi = MakeMaterial(twoPasses);
    // Drops the four earlier renderers so that the next results hold just the two new objects.
    renderers.clear();
    AddRenderer("x", Vector3f(0, 0, 5), {multi});
    AddRenderer("y", Vector3f(0, 0, 6), {multi});
    CullResults& again = MakeResults();
    RenderLoop::SetupContext(Loop(), again, nullptr);
    BuildDrawRecords(Loop(), again, ReplacementData());
    RenderForward(Loop().context, Loop().opaqueRecords, true, false, nullptr, false, 0);
    for (const std::string& line : DrawLog())
        EXPECT_NE(line.rfind("batch", 0), 0u) << line;
    // Two objects with two passes each give four separate draws, and nothing else is logged.
    EXPECT_EQ(DrawLog().size(), 4u);
}

// Renderables are drawn by the loop whose queue range covers them. The two ranges meet at the
// first transparent queue: 2000 is drawn in the lower one, 2501 only in the upper one, and 5000 in
// neither.
TEST_F(DrawRecordTest, RenderablesAtTheirQueues)
{
    TestRenderable early("2000"), transparent("2501"), never("5000");
    GetCameraRegistry().AddRenderable(&early, 2000);
    GetCameraRegistry().AddRenderable(&transparent, 2501);
    GetCameraRegistry().AddRenderable(&never, 5000);
    Material* material = MakeMaterial(unlit);
    material->SetCustomRenderQueue(2400);
    AddRenderer("a", Vector3f(0, 0, 5), {material});
    Build();
    CullResults& r = *results;
    Loop().context.renderQueueFirst = 0;
    Loop().context.renderQueueLast = kRenderQueueTransparentFirst;
    RenderForward(Loop().context, Loop().opaqueRecords, true, false, nullptr, false, 0);
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"renderable 2000", "render a 0"})) << "a renderable before the geometry of later queues";
    DrawLog().clear();
    Loop().context.renderQueueFirst = kRenderQueueTransparentFirst;
    Loop().context.renderQueueLast = kRenderQueueLast;
    RenderForward(Loop().context, Loop().transparentRecords, false, false, nullptr, false, 0);
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"renderable 2501"}));
    (void)r;
    // The registry is shared and holds pointers to these local objects, so they have to be removed
    // before the test returns, or it would keep pointers to dead objects.
    GetCameraRegistry().RemoveRenderable(&early);
    GetCameraRegistry().RemoveRenderable(&transparent);
    GetCameraRegistry().RemoveRenderable(&never);
    // The halo manager the graphics settings' class registered stays.
    ASSERT_EQ(GetCameraRegistry().GetRenderables().size(), 1u);
    EXPECT_EQ(GetCameraRegistry().GetRenderables().begin()->first, 3000);
}

// The sub-shader takes the five bits from 27, the batch id's low byte bits 19 to 26, the top ten
// bits of the distance bits 9 to 18, and five material bits start at bit 4. The first case adds up
// as 0x18000000 + 0x05580000 + 0x20000 + 0x170 = 0x1D5A0170.
TEST(ReplacementPasses, SortKeyPackedByHand)
{
    // Sub-shader 3, batch id 0x1AB (low byte 0xAB), distance 2 (0x40000000), material 46 (bits 1-5: 23).
    EXPECT_EQ(PackReplacementSortKey(3, 0x1AB, 2.0f, 46), 0x1D5A0170u);
    // -1.0 is 0xBF800000: bits 22-31 are 0x2FE.
    EXPECT_EQ(PackReplacementSortKey(0, 0, -1.0f, 0), 0x2FEu << 9);
    // 33 is 100001 in binary, and its low five bits leave 1. Material id 1 has nothing in bits 1
    // to 5, so it adds nothing to the key.
    EXPECT_EQ(PackReplacementSortKey(33, 0, 0.0f, 1), 1u << 27) << "five bits of sub-shader; bit 0 of the id is dropped";
}

// Objects are added slot by slot, yet slots of one renderer share a node, and a slot without a
// matching sub-shader leaves no record. Slot 0 matches by its shader's tag and slot 1 by its
// material's.
TEST_F(DrawRecordTest, ReplacementPassRecordsAndNodes)
{
    Shader* replacement = MakeDrawableShader("Test/ReplaceTwo", "Shader \"Test/ReplaceTwo\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } " + std::string(kPass) +
                                                                " } SubShader { Tags { \"RenderType\"=\"Cutout\" } " + kPass + " } }");
    Shader* opaqueShader = MakePassShader("Test/Opaque2", {""}, "\"RenderType\"=\"Opaque\"");
    Material* a = MakeMaterial(opaqueShader);
    Material* b = MakeMaterial(opaqueShader);
    b->GetTagMap()[VozoreVar::GetShaderTagID("RenderType")] = VozoreVar::GetShaderTagID("Cutout");
    TestRenderer& several = AddRenderer("several", Vector3f(0, 0, 5), {a, b, nullptr});
    Matrix4x4f world = several.GetWorldMatrix();

    ReplacementPass* pass = PALVO_NEW(ReplacementPass, kMemTempJobAlloc);
    pass->shader = replacement;
    pass->tag = VozoreVar::GetShaderTagID("RenderType");
    for (int slot = 0; slot < 3; ++slot)
        pass->AddObject(several, world, 0, slot, 5.0f, 0.0f);
    ASSERT_EQ(pass->records.size(), 2u) << "the empty slot's default shader has no RenderType";
    EXPECT_EQ(pass->records[0].subShader, 0);
    EXPECT_EQ(pass->records[1].subShader, 1) << "the material's own tag value";
    EXPECT_EQ(pass->GetQueue().GetNodeCount(), 1u) << "one node for the renderer";
    EXPECT_EQ(pass->records[0].nodeIndex, pass->records[1].nodeIndex);
    pass->Release();

    // An empty tag: sub-shader 0 for every slot, the empty one included.
    DrawLog().clear();
    RenderReplacementPass(MakeResults().visibleNodes.data(), 1, replacement, "", GetGlobalShaderState());
    EXPECT_EQ(DrawLog().size(), 3u);
}

// A slot enters the depth pass if it is opaque, its shader has a ShadowCaster pass and its
// renderer is visible itself. Each rejected slot fails in its own way, and slot 0 alone remains.
TEST_F(DrawRecordTest, DepthPassDrawsOpaqueShadowCasters)
{
    Shader* caster = MakePassShader("Test/Caster", {"", "ShadowCaster"});
    Shader* noCaster = MakePassShader("Test/NoCaster", {""});
    Material* opaque = MakeMaterial(caster);
    Material* transparent = MakeMaterial(caster);
    transparent->SetCustomRenderQueue(2501);
    Material* without = MakeMaterial(noCaster);
    TestRenderer& r = AddRenderer("r", Vector3f(0, 0, 5), {opaque, transparent, without, nullptr});
    TestRenderer& shadowsOnly = AddRenderer("s", Vector3f(0, 0, 5), {opaque});
    shadowsOnly.SetCastShadows(3);

    DepthPass* pass = PALVO_NEW(DepthPass, kMemTempJobAlloc);
    for (int slot = 0; slot < 4; ++slot)
        pass->AddObject(r, r.GetWorldMatrix(), 0, slot, 5.0f, 0.0f, true);
    // This renderer uses the very material accepted for slot 0, so its shadows-only mode is what
    // keeps it out.
    pass->AddObject(shadowsOnly, r.GetWorldMatrix(), 0, 0, 5.0f, 0.0f, true);
    ASSERT_EQ(pass->records.size(), 1u) << "transparent, without a caster pass, empty and shadows-only slots are skipped";
    EXPECT_EQ(pass->records[0].materialSlot, 0u);
    pass->Release();

    CullResults& results = MakeResults();
    // The same objects go through the whole pass, with empty replacement data so that they keep
    // their own shaders. The log must show the one slot that was accepted above.
    RenderDepthPass(results.visibleNodes.data(), results.visibleNodes.size(), ReplacementData(), false, GetGlobalShaderState());
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"render r 0"}));
}
