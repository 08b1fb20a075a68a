// The deferred shading loop on the recording device: record order, the G-buffer's targets,
// clears and stencil references, leftovers, the final pass and the deferred lights' passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/RenderLoops/DeferredLights.h"
#include "Runtime/RenderLoops/DeferredReflections.h"
#include "Runtime/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Camera/RenderLoopTestSupport.h"
#include "Tests/Lighting/LightProbeTestSupport.h"

namespace
{
// A function-local static, because the recording callback is a plain function that gets nothing
// but an int and so can't reach a fixture. The list outlives a test, which is why SetUp empties
// it.
std::vector<int>& DeferredEvents()
{
    static std::vector<int> events;
    return events;
}

// WatchEvent writes this function's address into a command buffer. The loop calls it when it
// reaches the event, so the order of the pushed ids is the order in which the events ran.
void RecordDeferredEvent(int eventID)
{
    DeferredEvents().push_back(eventID);
}

// Builds a record from just the fields the sort looks at; the rest stay zero. Distances are
// negative, so the value closer to zero is the nearer object: -1 is in front of -9.
DrawRecord DeferredRecord(uint32_t key, int16_t queue, float distance, uint32_t lightmaps, int32_t batch, Material* material)
{
    DrawRecord r{};
    r.sortingKey = key;
    r.queue = queue;
    r.sortDistance = distance;
    r.lightmapIndices = lightmaps;
    r.staticBatchID = static_cast<uint32_t>(batch);
    r.material = material;
    return r;
}

// One stencil call, held as a copy of its description plus the reference value. The reference is a
// separate argument of the call, so draws that share a state can still differ in it.
struct StencilUse
{
    GfxStencilStateDesc desc;
    int reference;
};

// Shared base of the loop tests. A test adds renderers, calls Prepare to set up the camera and
// build the records, then Run. It then reads what the loop left behind: the recorded device calls,
// the leftovers and the depth outputs.
class DeferredLoopTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        DeferredEvents().clear();
        UseCamera(64, 48);
        camera = MakeSceneCamera();
        // The texture pool sizes camera-sized textures from the current camera, so without this
        // the G-buffer can't be allocated. One test takes the camera away again to force just
        // that.
        GetCameraRegistry().SetCurrentCamera(camera);
        GraphicsCapabilities& caps = GetGraphicsCaps();
        caps.hasDeferredShading = true;
        caps.hasPrePassRenderLoop = true;
        caps.hdrWithRenderingPath3 = true;
        settings = NewObjectWithInstanceID<GraphicsSettings>(kMemBaseObject);
        lighting = MakePassShader("Hidden/Test-DeferredShading", {"", ""});
        // The settings refer to the shader by instance ID, so a test can swap the shader or, with
        // ID 0, have none at all.
        settings->m_Deferred.m_Shader.SetInstanceID(lighting->GetInstanceID());
        // Mode 0 keeps the reflection passes out of the recorded calls. DeferredReflectionTest
        // sets it to 1.
        settings->m_DeferredReflections.m_Mode = 0;
        SetManagerByIndex(kGraphicsSettings, settings);
        deferred = MakePassShader("Test/Deferred", {"DEFERRED"});
        forwardOnly = MakePassShader("Test/ForwardOnly", {"ForwardBase"});
        // Path 3 is the deferred loop's; the pre-pass fixture changes it to 2.
        camera->SetRenderingPath(3);
    }
    void TearDown() override
    {
        // The fixture still holds the reference from each buffer's creation and gives it up here.
        for (RenderingCommandBuffer* buffer : buffers)
            buffer->Release();
        // Each entry carries one reference from its creation. A test that empties the list midway
        // has to release the entries itself first, as the area light test does.
        for (ActiveLight& light : lights.lights)
            light.light->Release();
        lights.lights.clear();
        if (meshHooks)
        {
            // The hooks structure is a member of the derived fixture, so the global pointer to it
            // must go before the fixture does. Unloading the built-in resources then keeps the
            // next test from finding this test's meshes.
            SetResourcePersistenceHooks(nullptr);
            GetBuiltinResources().UnloadAll();
        }
        // The manager slots are global. They are emptied before the base class tears down, so that
        // no later code looks up settings belonging to a finished test.
        SetManagerByIndex(kQualitySettings, nullptr);
        SetManagerByIndex(kGraphicsSettings, nullptr);
        RenderLoopTest::TearDown();
    }
    RenderLoop& Loop() { return *camera->GetRenderLoop(); }
    // The camera's own set-up for the frame (HDR, its target), then the records.
    CullResults& Prepare()
    {
        // This has to come first: it settles whether the camera uses HDR and which target it
        // renders to, and the loop chooses its G-buffer and final pass by that.
        camera->SetupRender(GetGlobalShaderState(), camera->GetMatrices(), 0);
        CullResults& r = MakeResults(3);
        // The results carry no lights of their own, so the lights of a frame are exactly those a
        // test hands to Run.
        r.activeLights.reset();
        RenderLoop::SetupContext(Loop(), r, nullptr);
        BuildDrawRecords(Loop(), r, ReplacementData());
        // Set-up makes device calls too. Dropping them here means that the first recorded clear,
        // and every count a test takes, belongs to the loop alone. It also separates two frames of
        // one test.
        device.ClearCalls();
        return r;
    }
    // The loop fills leftovers, depth, depthNormals and ownDepth. Only leftovers is emptied first;
    // the others keep their values from an earlier run unless the loop writes them. With the
    // default null argument the frame has no lights.
    void Run(const ActiveLights* active = nullptr)
    {
        leftovers.clear();
        DoDeferredShadingLoop(Loop(), Loop().opaqueRecords, leftovers, depth, depthNormals, active, ownDepth);
    }
    // Every stencil state set, with the state it was made from.
    std::vector<StencilUse> StencilUses() const
    {
        std::vector<StencilUse> uses;
        for (const GfxCall& call : device.CallsOf(kGfxOpSetStencilState))
        {
            // A call that sets no state object still gets an entry, with a default description, so
            // the list matches the calls one to one and in order.
            const auto* state = static_cast<const DeviceStencilState*>(call.Address(0));
            uses.push_back(StencilUse{state != nullptr ? state->sourceState : GfxStencilStateDesc{}, static_cast<int>(call.Int(1))});
        }
        return uses;
    }
    // Attaches a command buffer to one camera event by writing the raw command by hand. The layout
    // is 24 bytes: the kind at 0, the function's address at 8, then the event id and a zero at 16.
    // For event 4 the callback therefore receives 4.
    void WatchEvent(int event)
    {
        RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
        std::vector<uint8_t>& stream = buffer->GetStream();
        const int32_t kind = kRenderCommandIssuePluginEventCallback;
        // The kind takes 4 bytes, and resize fills the other 4 with zeros, so the address that
        // follows starts at offset 8.
        stream.resize(8);
        std::memcpy(stream.data(), &kind, 4);
        // Widened to 64 bits, so the field takes 8 bytes whatever the size of a pointer.
        const uint64_t callback = reinterpret_cast<uintptr_t>(&RecordDeferredEvent);
        const int32_t record[2] = {event, 0};
        stream.insert(stream.end(), reinterpret_cast<const uint8_t*>(&callback), reinterpret_cast<const uint8_t*>(&callback) + 8);
        stream.insert(stream.end(), reinterpret_cast<const uint8_t*>(record), reinterpret_cast<const uint8_t*>(record) + 8);
        camera->GetCommandBuffers().Add(event, buffer);
        buffers.push_back(buffer);
    }
    // Installs fresh quality settings. Every level gets the same values, so the result doesn't
    // depend on which level is current. TearDown empties the manager slot again.
    QualitySettings& UseShadowDistance(float distance, int shadows = 2)
    {
        QualitySettings* quality = NewObjectWithInstanceID<QualitySettings>(kMemBaseObject);
        quality->ResetToDefaults();
        for (QualitySetting& level : quality->m_QualitySettings)
        {
            level.shadowDistance = distance;
            level.shadows = shadows;
        }
        SetManagerByIndex(kQualitySettings, quality);
        return *quality;
    }

    Camera* camera = nullptr;
    GraphicsSettings* settings = nullptr;
    Shader* lighting = nullptr;
    Shader* deferred = nullptr;
    Shader* forwardOnly = nullptr;
    DrawRecordArray leftovers{kMemTempAlloc};
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    // True when the depth output is a texture the loop made by copying the depth buffer, false
    // when it is one of the G-buffer's own targets.
    bool ownDepth = false;
    std::vector<RenderingCommandBuffer*> buffers;
    ActiveLights lights;
    // Set by the derived fixtures once they have installed resource hooks. It tells TearDown to
    // detach them and unload the built-in resources.
    bool meshHooks = false;
};
}  // namespace

TEST(DeferredOrder, KeysInTurnAndNearerFirstWithinAMaterial)
{
    // An address used only as an identity and never read through. All records share it, so the
    // cases fall under the rules for one material.
    Material* a = reinterpret_cast<Material*>(0x10);
    // Without the coarse flag: key, queue, lightmaps, static batch (larger first), then for one
    // material the nearer (larger distance) first.
    const DeferredDrawRecordLess fine{false};
    const DeferredDrawRecordLess coarse{true};
    // In each case the deciding field puts the first record ahead, while the fields ranked below
    // it that differ would put it behind. In the first case key 1 beats key 2 although its queue,
    // 3000, is later than 1000. A comparison that skipped a field or swapped two would fail.
    struct Case
    {
        DrawRecord first, second;
        bool coarseFlag;
        const char* why;
    } cases[] = {
        {DeferredRecord(1, 3000, -100, 0, 0, a), DeferredRecord(2, 1000, 0, 0, 0, a), false, "sorting key before queue"},
        {DeferredRecord(1, 1000, -100, 5, 0, a), DeferredRecord(1, 2000, 0, 0, 0, a), false, "queue before lightmaps"},
        {DeferredRecord(1, 2000, -100, 1, 0, a), DeferredRecord(1, 2000, 0, 2, 0, a), false, "lightmaps before distance"},
        {DeferredRecord(1, 2000, -100, 1, 7, a), DeferredRecord(1, 2000, 0, 1, 3, a), false, "larger static batch first"},
        {DeferredRecord(1, 2000, -1, 1, 0, a), DeferredRecord(1, 2000, -9, 1, 0, a), false, "same material: nearer first"},
        // -1 is 0xBF80...; -100 is 0xC2C8...: the top bytes 0xBF and 0xC2 order before lightmaps.
        {DeferredRecord(1, 2000, -1, 9, 0, a), DeferredRecord(1, 2000, -100, 1, 0, a), true, "coarse bucket before lightmaps"},
    };
    for (const Case& c : cases)
    {
        const DeferredDrawRecordLess& less = c.coarseFlag ? coarse : fine;
        // Checked both ways round, since a sort needs a strict order: a comparison that answered
        // true for both directions would pass the first check alone.
        EXPECT_TRUE(less(c.first, c.second)) << c.why;
        EXPECT_FALSE(less(c.second, c.first)) << c.why;
    }
}

TEST(DeferredLayers, FirstFourExcludedLayersGetBitsThreeToZero)
{
    LightLayerTable table;
    // Layers 2, 5, 9, 20 and 31 excluded by some light.
    BuildLightLayerStencilTable(table, (1u << 2) | (1u << 5) | (1u << 9) | (1u << 20) | (1u << 31));
    // The count includes the fifth layer, although only four bits are available to hand out.
    EXPECT_EQ(table.count, 5);
    EXPECT_EQ(table.bits[2], 3);
    EXPECT_EQ(table.bits[5], 2);
    EXPECT_EQ(table.bits[9], 1);
    EXPECT_EQ(table.bits[20], 0);
    EXPECT_EQ(table.bits[31], -1) << "the fifth layer is not separated";
    EXPECT_EQ(table.bits[0], -1);
    // A mask that includes every layer excludes none, so no bit is needed.
    EXPECT_EQ(ComputeLightLayerStencilBits(0xFFFFFFFFu, table), 0);
    // Layer 9 holds bit 1, and 1 << 1 is 0x02.
    EXPECT_EQ(ComputeLightLayerStencilBits(~(1u << 9), table), 0x02);
    EXPECT_EQ(ComputeLightLayerStencilBits(~((1u << 2) | (1u << 31)), table), 0x08) << "the fifth excluded layer gets no bit";
    // References: 0x80 written, 0x40 without lightmap, 0x20 beyond the shadow distance, layer bit.
    EXPECT_EQ(GetGBufferStencilRef(true, true, 0, table), 0x80);
    EXPECT_EQ(GetGBufferStencilRef(false, true, 0, table), 0xC0);
    EXPECT_EQ(GetGBufferStencilRef(false, false, 0, table), 0xE0);
    // Lightmapped but beyond the shadow distance, on layer 5, which holds bit 2: 0x80 + 0x20 +
    // 0x04 = 0xA4.
    EXPECT_EQ(GetGBufferStencilRef(true, false, 5, table), 0xA4);
    // Layer 31 has no bit of its own, so just 0x80 + 0x40 remains and the reference equals that of
    // an ordinary layer.
    EXPECT_EQ(GetGBufferStencilRef(false, true, 31, table), 0xC0);
}

TEST_F(DeferredLoopTest, GBufferTargetsClearAndStencilReferences)
{
    // A distance of 50 lies between the first two renderers, at 5 and 6, and the last at 80, so
    // only the last gets the 0x20 bit.
    UseShadowDistance(50.0f);
    Material* material = MakeMaterial(deferred);
    TestRenderer& near = AddRenderer("near", Vector3f(0, 0, 5), {material});
    TestRenderer& mapped = AddRenderer("mapped", Vector3f(0, 0, 6), {material});
    mapped.SetLightmaps(0, 0xFFFF, Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0));
    AddRenderer("far", Vector3f(0, 0, 80), {material});
    (void)near;
    Prepare();
    Run();

    // Four temporaries of the camera's size, registered as kinds 10-13; depth output is target 0.
    for (int i = 0; i < 4; ++i)
    {
        RenderTexture* t = RenderLoop::GetBuiltinTexture(Loop(), 10 + i);
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(t->GetWidth(), 64);
        EXPECT_EQ(t->GetHeight(), 48);
        EXPECT_EQ(t->GetDepthFormat(), 0);
        EXPECT_EQ(t->GetColorFormat(), i < 2 ? 0 : 8) << "wide formats for the normals and the light";
    }
    // A GLES device copies the depth buffer into a texture of its own (kind 5).
    RenderTexture* copy = RenderLoop::GetBuiltinTexture(Loop(), 5);
    // This device is the GLES kind that SetRenderer restores at the end of the test; the second
    // half repeats the frame on the other kind.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(depth, copy);
    EXPECT_TRUE(ownDepth);
    EXPECT_EQ(copy->GetColorFormat(), 1) << "a depth texture";
    ASSERT_EQ(device.CallsOf(kGfxOpResolveDepthIntoTexture).size(), 1u);
    const std::vector<GfxCall> clears = device.CallsOf(kGfxOpClear);
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears[0].Int(0), 7) << "colour, depth and stencil";

    std::vector<int> references;
    // The write mask 0xEF picks out the G-buffer draws. It leaves out 0x10, the bit that the light
    // volumes use for their marks, so filling the G-buffer never touches a mark.
    for (const StencilUse& use : StencilUses())
        if (use.desc.stencilEnable && use.desc.writeMask == 0xEF)
        {
            EXPECT_EQ(use.desc.stencilFuncFront, 8);
            EXPECT_EQ(use.desc.stencilPassOpFront, 2);
            references.push_back(use.reference);
        }
    // Sorted nearer first in one material: near (no lightmap), mapped (lightmapped), far (beyond 50).
    EXPECT_EQ(references, (std::vector<int>{0xC0, 0x80, 0xE0}));
    EXPECT_TRUE(leftovers.empty());
    EXPECT_TRUE(GetGlobalShaderState().applyStencilState) << "the pass-stencil flag is set again";

    // A Metal-kind device resolves nothing: the depth output is G-buffer target 0.
    device.SetRenderer(kRendererMetal);
    // The first frame's textures must go first. Otherwise the depth copy of kind 5 would still be
    // registered, and the check for its absence would say nothing about this frame.
    RenderLoop::ReleaseBuiltinTextures(Loop());
    Prepare();
    Run();
    EXPECT_EQ(RenderLoop::GetBuiltinTexture(Loop(), 5), nullptr);
    EXPECT_EQ(depth, RenderLoop::GetBuiltinTexture(Loop(), 10));
    EXPECT_FALSE(ownDepth);
    EXPECT_TRUE(device.CallsOf(kGfxOpResolveDepthIntoTexture).empty());
    device.SetRenderer(kRendererOpenGLES3);
}

TEST_F(DeferredLoopTest, ClearFlagsNothingStillClearsTheGBufferColours)
{
    // Asking to clear nothing can't be followed to the letter: the G-buffer's colour targets come
    // from a pool, so without a clear they would show whatever was drawn in them before.
    camera->SetClearFlags(Camera::kClearNothing);
    AddRenderer("a", Vector3f(0, 0, 5), {MakeMaterial(deferred)});
    Prepare();
    Run();
    const std::vector<GfxCall> clears = device.CallsOf(kGfxOpClear);
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears[0].Int(0), 1) << "colour only: depth and stencil keep their contents";
    ColorRGBAf color;
    // The size is checked before the copy, so a call recorded with a different layout ends the
    // test instead of reading past its bytes.
    ASSERT_EQ(clears[0].Bytes(1).size(), sizeof(color));
    std::memcpy(&color, clears[0].Bytes(1).data(), sizeof(color));
    EXPECT_EQ(color.r, 0.0f);
    EXPECT_EQ(color.a, 0.0f) << "alpha 0";
}

TEST_F(DeferredLoopTest, HdrCameraAccumulatesIntoItsTargetWithoutAFinalPass)
{
    camera->SetHDR(true);
    device.SetRenderer(kRendererMetal);  // no depth copy: only the G-buffer comes from the pool
    for (int event : {4, 5, 6, 7, 8, 9})
        WatchEvent(event);
    AddRenderer("a", Vector3f(0, 0, 5), {MakeMaterial(deferred)});
    Prepare();
    // SetHDR only asks for HDR. Whether the camera really uses it is settled in Prepare, and the
    // checks below mean nothing if it doesn't.
    ASSERT_TRUE(camera->GetUsingHDR());
    // Taken after Prepare, so the difference counts just what the loop itself takes from the pool
    // and not what the camera's set-up took.
    const size_t takenBefore = GetTempBufferPool()->GetTakenCount();
    Run();
    EXPECT_EQ(GetTempBufferPool()->GetTakenCount() - takenBefore, 3u) << "three temporaries";
    EXPECT_EQ(RenderLoop::GetBuiltinTexture(Loop(), 13), nullptr) << "target 3 is the camera target, not a temporary";
    EXPECT_EQ(DeferredEvents(), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    const int32_t stencilNonBackground = FastPropertyName::FromString("_StencilNonBackground");
    // The property serves as the trace of the final pass, and a negative offset means it isn't
    // there. The HDR frame has to be checked first, because the frame below does set it.
    EXPECT_LT(GetGlobalShaderState().properties.FindFloatOffset(stencilNonBackground), 0) << "no final pass";

    // The same without HDR: four temporaries and the final pass between events 8 and 9.
    camera->SetHDR(false);
    RenderLoop::ReleaseBuiltinTextures(Loop());
    // The command buffers stay attached to the camera for the second frame, so only the recorded
    // ids are dropped; without this the list would hold both frames.
    DeferredEvents().clear();
    Prepare();
    Run();
    EXPECT_NE(RenderLoop::GetBuiltinTexture(Loop(), 13), nullptr);
    EXPECT_GE(GetGlobalShaderState().properties.FindFloatOffset(stencilNonBackground), 0);
    EXPECT_EQ(DeferredEvents(), (std::vector<int>{4, 5, 6, 7, 8, 9}));
}

TEST_F(DeferredLoopTest, ShadersWithoutADeferredSubShaderAreLeftOverInSortedOrder)
{
    UseShadowDistance(50.0f);
    Material* forward = MakeMaterial(forwardOnly);
    Material* drawn = MakeMaterial(deferred);
    // Added out of order on purpose: 9, 4, 7, 300. The expected order of the leftovers can then
    // only come from the sort.
    AddRenderer("farther", Vector3f(0, 0, 9), {forward});
    AddRenderer("drawn", Vector3f(0, 0, 4), {drawn});
    AddRenderer("nearer", Vector3f(0, 0, 7), {forward});
    AddRenderer("beyond", Vector3f(0, 0, 300), {forward});
    Prepare();
    Run();
    ASSERT_EQ(leftovers.size(), 3u);
    std::vector<std::string> names;
    for (const DrawRecord& r : leftovers)
        names.push_back(static_cast<TestRenderer*>(r.node->renderer)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"nearer", "farther", "beyond"}));
    for (const std::string& line : DrawLog())
        EXPECT_EQ(line.find("nearer"), std::string::npos) << "leftovers are not drawn deferred: " << line;
}

TEST_F(DeferredLoopTest, WithoutTheLightingShaderNothingIsDrawnOrHandedBack)
{
    settings->m_Deferred.m_Shader.SetInstanceID(0);
    // A forward-only material would normally end up in the leftovers. An empty list therefore
    // shows that the loop stops before it sorts anything out, not just that it draws nothing.
    AddRenderer("a", Vector3f(0, 0, 5), {MakeMaterial(forwardOnly)});
    Prepare();
    Run();
    EXPECT_TRUE(leftovers.empty());
    EXPECT_EQ(depth, nullptr);
    EXPECT_TRUE(device.CallsOf(kGfxOpClear).empty());
}

TEST_F(DeferredLoopTest, APoolThatRefusesTheGBufferSkipsTheFrame)
{
    AddRenderer("a", Vector3f(0, 0, 5), {MakeMaterial(deferred)});
    // This one would be left over in a normal frame. When the frame is skipped it isn't handed
    // back either.
    AddRenderer("b", Vector3f(0, 0, 6), {MakeMaterial(forwardOnly)});
    Prepare();
    // Without a current camera the pool cannot size camera-sized textures.
    GetCameraRegistry().SetCurrentCamera(nullptr);
    const size_t takenBefore = GetTempBufferPool()->GetTakenCount();
    Run();
    // Put back before the checks, so that a failing one can't leave the rest of the test without a
    // current camera.
    GetCameraRegistry().SetCurrentCamera(camera);
    EXPECT_TRUE(leftovers.empty());
    EXPECT_EQ(depth, nullptr);
    EXPECT_EQ(GetTempBufferPool()->GetTakenCount(), takenBefore) << "nothing kept";
    for (int i = 10; i < 14; ++i)
        EXPECT_EQ(RenderLoop::GetBuiltinTexture(Loop(), i), nullptr);
    // The loop changes this flag while it fills the G-buffer, so it must hold its usual value
    // again after the early way out as well.
    EXPECT_TRUE(GetGlobalShaderState().applyStencilState);
}

namespace
{
// File-level storage, since the resource hooks are plain function pointers with no context
// argument. Each test's SetUp fills it anew.
int32_t s_LightMeshIDs[3] = {};
// Answers the three light meshes' file IDs with the meshes made by the fixture: 10211 gives slot 0
// and 10213 slot 2. Any other ID gives 0, meaning there is no such object.
int32_t LightMeshByFileID(const std::string&, int64_t fileID)
{
    return fileID >= 10211 && fileID <= 10213 ? s_LightMeshIDs[fileID - 10211] : 0;
}
// Confirms the class for the test's own meshes alone. ID 0 is ruled out explicitly, or it would
// match a slot that hasn't been filled yet.
int32_t LightMeshClass(int32_t id)
{
    for (int32_t mesh : s_LightMeshIDs)
        if (mesh == id && id != 0)
            return 43;
    return -1;
}

// A mesh of that many triangles: the draws tell the light meshes apart by their index counts.
Mesh* MakeTriangles(int triangles)
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 3);
    mesh->SetSubMeshCount(1, false);
    std::vector<uint16_t> indices;
    // The same triangle over and over: nothing is rasterised here, and only the index count
    // matters, which is three times the triangle count.
    for (int i = 0; i < triangles; ++i)
        indices.insert(indices.end(), {0, 1, 2});
    mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, true);
    return mesh;
}

// What the tests vary about a light. The two plane flags choose how its volume is drawn, the
// rectangle's height chooses a point light's mesh, and the lightmap fields choose which pixels the
// stencil test lets through.
struct TestLightSetup
{
    int type;
    bool nearPlane;
    bool farPlane;
    float rectHeight;
    bool lightmapped;
    int lightmapping;
    uint32_t cullingMask;
};

// Adds the light meshes and one opaque renderer to the deferred fixture. Tests call AddLight and
// then RunLights, and the helpers below take the recorded calls apart into marking draws, lighting
// passes and drawn index counts.
class DeferredLightTest : public DeferredLoopTest
{
protected:
    void SetUp() override
    {
        DeferredLoopTest::SetUp();
        // icosphere 4 triangles, icosahedron 1, pyramid 3.
        const int triangles[3] = {4, 1, 3};
        for (int i = 0; i < 3; ++i)
            s_LightMeshIDs[i] = MakeTriangles(triangles[i])->GetInstanceID();
        m_Hooks = {&LightMeshByFileID, &LightMeshClass};
        // Must come before the built-in resources are built, because they look their meshes up
        // through these hooks.
        SetResourcePersistenceHooks(&m_Hooks);
        GetBuiltinResources().Build();
        meshHooks = true;
        AddRenderer("a", Vector3f(0, 0, 5), {MakeMaterial(deferred)});
    }
    // Makes an active light directly, without running light culling. The plane flags and the
    // screen rectangle are taken from the setup as given and needn't agree with the light's
    // position at z = 5 and its range of 4.
    void AddLight(const TestLightSetup& setup)
    {
        SharedLightData* data = PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
        data->m_Type = setup.type;
        data->m_Range = 4.0f;
        data->m_LocalToWorld.SetTranslate(Vector3f(0, 0, 5));
        // The inverse of the matrix above, kept in step by hand.
        data->m_WorldToLocal.SetTranslate(Vector3f(0, 0, -5));
        data->m_ActuallyLightmapped = setup.lightmapped ? 1 : 0;
        data->m_Lightmapping = setup.lightmapping;
        // The IDs run 1, 2, 3 in the order of adding, so none is 0 and no two are alike. The
        // shadow test finds its cached map by this ID.
        data->m_OwnerInstanceID = static_cast<int32_t>(lights.lights.size()) + 1;
        ActiveLight active{};
        active.light = data;
        active.type = setup.type;
        active.cullingMask = setup.cullingMask;
        active.intersectsNearPlane = setup.nearPlane ? 1 : 0;
        active.intersectsFarPlane = setup.farPlane ? 1 : 0;
        active.screenRect = Rectf(0.25f, 0.25f, 0.5f, setup.rectHeight);
        active.onScreen = 1;
        lights.lights.push_back(active);
    }
    // The light passes' stencil uses (function equal) and the marking ones (write mask 0x10, always or not-equal).
    std::vector<StencilUse> LightStencils() const
    {
        std::vector<StencilUse> uses;
        for (const StencilUse& use : StencilUses())
            if (use.desc.stencilEnable && use.desc.stencilFuncFront == 3)
                uses.push_back(use);
        return uses;
    }
    std::vector<StencilUse> MarkStencils() const
    {
        std::vector<StencilUse> uses;
        // Picked by the depth-fail operation alone, which leaves the write mask and the function
        // free to be checked by the tests.
        for (const StencilUse& use : StencilUses())
            if (use.desc.stencilEnable && use.desc.stencilZFailOpFront == 5)
                uses.push_back(use);
        return uses;
    }
    // The raster and depth states each light pass sets after its stencil state.
    struct PassStates
    {
        GfxRasterStateDesc raster{};
        GfxDepthStateDesc depth{};
    };
    // Returns one entry for each lighting pass, in drawing order, by looking at the calls that
    // follow its stencil state.
    std::vector<PassStates> LightPassStates() const
    {
        std::vector<PassStates> out;
        for (size_t i = 0; i < device.calls.size(); ++i)
        {
            const GfxCall& call = device.calls[i];
            const auto* stencil = call.slot == kGfxOpSetStencilState ? static_cast<const DeviceStencilState*>(call.Address(0)) : nullptr;
            if (stencil == nullptr || !stencil->sourceState.stencilEnable || stencil->sourceState.stencilFuncFront != 3)
                continue;
            PassStates states;
            // Looks at most five calls ahead, enough for the states that belong to this pass. If
            // one kind is set twice within that stretch, the later one counts.
            for (size_t j = i + 1; j < device.calls.size() && j < i + 6; ++j)
            {
                if (device.calls[j].slot == kGfxOpSetRasterState)
                    states.raster = static_cast<const DeviceRasterState*>(device.calls[j].Address(0))->sourceState;
                if (device.calls[j].slot == kGfxOpSetDepthState)
                    states.depth = static_cast<const DeviceDepthState*>(device.calls[j].Address(0))->sourceState;
            }
            out.push_back(states);
        }
        return out;
    }
    // The last argument of a draw call holds its ranges packed one after another. The loop stops
    // before an incomplete range, and each one is copied out because the bytes need not be aligned
    // for the structure.
    std::vector<uint32_t> DrawnIndexCounts() const
    {
        std::vector<uint32_t> counts;
        for (const GfxCall& call : device.CallsOf(kGfxOpDrawBuffers))
        {
            const std::vector<uint8_t>& bytes = call.Bytes(call.args.size() - 1);
            for (size_t at = 0; at + sizeof(DrawBuffersRange) <= bytes.size(); at += sizeof(DrawBuffersRange))
            {
                DrawBuffersRange range;
                std::memcpy(&range, bytes.data() + at, sizeof(range));
                counts.push_back(range.indexCount);
            }
        }
        return counts;
    }
    void RunLights()
    {
        Prepare();
        Run(&lights);
    }
    ResourcePersistenceHooks m_Hooks{};
};
}  // namespace

TEST_F(DeferredLightTest, APointLightReachingOnlyTheNearPlaneDrawsBackFacesWithoutMarking)
{
    // The near plane cuts into the volume, so its front faces may be clipped away. The back faces
    // are drawn instead, and the greater test keeps the pixels whose surface lies in front of
    // them.
    AddLight({kLightPoint, true, false, 0.5f, false, 4, 0xFFFFFFFFu});
    RunLights();
    EXPECT_TRUE(MarkStencils().empty());
    const std::vector<StencilUse> passes = LightStencils();
    ASSERT_EQ(passes.size(), 1u);
    // Only the written bit is tested, so the light reaches every pixel the G-buffer covered, with
    // or without a lightmap, and leaves the background alone.
    EXPECT_EQ(passes[0].desc.readMask, 0x80);
    EXPECT_EQ(passes[0].reference, 0x80);
    const std::vector<PassStates> states = LightPassStates();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].raster.cullMode, 1) << "front faces culled";
    EXPECT_EQ(states[0].depth.depthFunc, 5) << "greater";
    EXPECT_EQ(states[0].depth.depthWrite, 0);
}

TEST_F(DeferredLightTest, APointLightBetweenThePlanesIsMarkedThenLitThroughTheMark)
{
    AddLight({kLightPoint, false, false, 0.5f, false, 4, 0xFFFFFFFFu});
    RunLights();
    const std::vector<StencilUse> marks = MarkStencils();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].desc.writeMask, 0x10);
    EXPECT_EQ(marks[0].desc.stencilFuncFront, 8) << "no layer bits: always";
    // The reference 0xC0 doesn't contain 0x10, the one bit this draw may write. The mark therefore
    // comes from the depth-fail operation, not from storing the reference.
    EXPECT_EQ(marks[0].reference, 0xC0);
    const std::vector<StencilUse> passes = LightStencils();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].desc.readMask, 0x90);
    EXPECT_EQ(passes[0].desc.writeMask, 0x10);
    // 0x90 is the written bit 0x80 plus the mark 0x10; a pixel needs both to be lit. The mark is
    // then cleared, so the next light finds the bit unset.
    EXPECT_EQ(passes[0].reference, 0x90);
    EXPECT_EQ(passes[0].desc.stencilPassOpFront, 1) << "covered pixels clear their mark";
    EXPECT_EQ(passes[0].desc.stencilZFailOpBack, 1);
    const std::vector<PassStates> states = LightPassStates();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].raster.cullMode, 2);
    EXPECT_EQ(states[0].depth.depthFunc, 4);
}

TEST_F(DeferredLightTest, PointLightMeshByScreenHeight)
{
    // The heights 0.3 and 0.2 lie on either side of the switch between the two point light meshes.
    // The spot light repeats 0.2 to show that its type decides and not its height.
    AddLight({kLightPoint, true, false, 0.3f, false, 4, 0xFFFFFFFFu});
    AddLight({kLightPoint, true, false, 0.2f, false, 4, 0xFFFFFFFFu});
    AddLight({kLightSpot, true, false, 0.2f, false, 4, 0xFFFFFFFFu});
    RunLights();
    // The icosphere (12 indices), the icosahedron (3), the pyramid (9), then the final pass.
    std::vector<uint32_t> counts = DrawnIndexCounts();
    ASSERT_GE(counts.size(), 3u);
    // Drops whatever is drawn after the three lights, so the comparison covers the lights alone.
    counts.resize(3);
    EXPECT_EQ(counts, (std::vector<uint32_t>{12, 3, 9}));
}

TEST_F(DeferredLightTest, BakedAndAreaLightsPassesAndMasks)
{
    // Baked with mode 1: one pass on objects without lightmaps.
    AddLight({kLightPoint, true, true, 0.5f, true, 1, 0xFFFFFFFFu});
    RunLights();
    std::vector<StencilUse> passes = LightStencils();
    ASSERT_EQ(passes.size(), 1u);
    // Testing 0x40 together with 0x80 leaves out lightmapped objects: their 0x80 masked with 0xC0
    // isn't 0xC0, and they already hold this light in their baked data.
    EXPECT_EQ(passes[0].desc.readMask, 0xC0);
    EXPECT_EQ(passes[0].reference, 0xC0);
    EXPECT_GT(device.CallsOf(kGfxOpImmediateBegin).size(), 0u) << "reaching both planes: a quad";

    // An area light: two passes (0xC0 then 0x80, both testing 0x80), no type keyword, a quad.
    for (ActiveLight& light : lights.lights)
        light.light->Release();
    lights.lights.clear();
    RunLights();
    // A frame without lights can draw quads too, as the final pass does. Counting them first lets
    // the last check add exactly the area light's two.
    const size_t quadsWithoutLights = device.CallsOf(kGfxOpImmediateBegin).size();
    AddLight({kLightArea, false, false, 0.5f, false, 4, 0xFFFFFFFFu});
    // Switched on beforehand, so finding it off afterwards shows that the area light's passes turn
    // it off and don't merely leave it alone.
    GetGlobalShaderState().keywords.Enable(GetShaderKeywordIndex("POINT"));
    RunLights();
    passes = LightStencils();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].reference, 0xC0);
    EXPECT_EQ(passes[1].reference, 0x80);
    EXPECT_EQ(passes[0].desc.readMask, 0x80);
    EXPECT_TRUE(MarkStencils().empty());
    for (const char* keyword : {"POINT", "SPOT", "DIRECTIONAL", "POINT_COOKIE", "DIRECTIONAL_COOKIE"})
        EXPECT_FALSE(GetGlobalShaderState().keywords.IsEnabled(GetShaderKeywordIndex(keyword))) << keyword;
    EXPECT_EQ(device.CallsOf(kGfxOpImmediateBegin).size(), quadsWithoutLights + 2) << "one quad per pass";
}

// A spot light with hard shadows whose 256 x 128 map the camera's cache holds: bound with its
// strength and half-texel offsets; with the quality level's shadows off it is drawn unshadowed.
TEST_F(DeferredLightTest, AShadowedLightTakesItsCachedMapUnlessShadowQualityIsZero)
{
    AddLight({kLightSpot, true, false, 0.5f, false, 4, 0xFFFFFFFFu});
    lights.lights[0].light->m_Shadows.m_Type = 1;
    lights.lights[0].light->m_Shadows.m_Strength = 0.75f;
    RenderTexture* map = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    map->SetWidth(256);
    map->SetHeight(128);
    // If the ID were 0, it would equal the value used below for an unbound texture, and the
    // comparisons could no longer tell the two apart.
    ASSERT_NE(map->GetTextureID(), 0);
    CameraShadowCache cache;
    CachedShadowMap cached;
    cached.shadowMap = map;
    // Keyed by the light's owner ID, which AddLight set to 1.
    CameraShadowCache::Insert(cache, lights.lights[0].light->m_OwnerInstanceID, cached);
    InitBuiltinParamNames();
    int offsets = -1, shadowData = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_ShadowOffsets0", &offsets));
    ASSERT_TRUE(FindBuiltinVectorParam("_LightShadowData", &shadowData));
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const int32_t mapName = FastPropertyName::FromString("_ShadowMapTexture");
    // The case without shadows runs first. The material is shared between frames, so once the map
    // has been bound to it, the check that it isn't bound could no longer be made.
    for (const int shadows : {0, 2})
    {
        SCOPED_TRACE(shadows);
        UseShadowDistance(50.0f, shadows);
        // A value no shadow set-up produces. If it is still there after the frame, nothing wrote
        // the offsets.
        values.GetVector(offsets) = Vector4f(7, 7, 7, 7);
        Prepare();
        // Has to follow Prepare, which sets the context up for the frame.
        Loop().context.shadowCache = &cache;
        Run(&lights);
        Material* material = GetDeferredShadingMaterial();
        ASSERT_NE(material, nullptr);
        const ShaderPropertySheet& sheet = material->GetSharedMaterialData().properties;
        const int at = sheet.FindTextureOffset(mapName);
        const int32_t bound = at >= 0 ? sheet.GetTextureAt(at).textureID : 0;
        if (shadows == 0)
        {
            EXPECT_EQ(values.GetVector(offsets), Vector4f(7, 7, 7, 7)) << "no shadow set up";
            EXPECT_NE(bound, map->GetTextureID());
        }
        else
        {
            // u = 0.5 / 256, v = 0.5 / 128.
            EXPECT_EQ(values.GetVector(offsets), Vector4f(-0.001953125f, -0.00390625f, 0, 0));
            EXPECT_EQ(bound, map->GetTextureID());
            EXPECT_FLOAT_EQ(values.GetVector(shadowData).x, 0.25f) << "1 - strength";
        }
        EXPECT_EQ(cache.GetEntryCount(), 1u) << "a cached map stays cached";
    }
}

TEST_F(DeferredLightTest, TheMainLightIsDrawnLast)
{
    AddLight({kLightDirectional, false, false, 1.0f, true, 1, 0xFFFFFFFFu});  // main: baked, 0xC0
    AddLight({kLightPoint, true, true, 0.5f, false, 4, 0xFFFFFFFFu});  // 0x80
    // With this set, the first entry is the main light. It is added first yet expected last, and
    // the two lights' different stencil references show which pass belongs to which.
    lights.hasMainLight = 1;
    RunLights();
    const std::vector<StencilUse> passes = LightStencils();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].reference, 0x80);
    EXPECT_EQ(passes[1].reference, 0xC0);
}

TEST_F(DeferredLoopTest, DepthNormalsCombinedFromTheGBufferOrNotAtAll)
{
    camera->SetDepthTextureMode(2);
    // This kind makes no depth copy, so the G-buffer's four targets are all the pool should give
    // out.
    device.SetRenderer(kRendererMetal);
    AddRenderer("a", Vector3f(0, 0, 5), {MakeMaterial(deferred)});
    // No combine shader: nothing made, nothing taken from the pool.
    Prepare();
    const size_t takenBefore = GetTempBufferPool()->GetTakenCount();
    Run();
    EXPECT_EQ(depthNormals, nullptr);
    EXPECT_EQ(GetTempBufferPool()->GetTakenCount() - takenBefore, 4u) << "the G-buffer only";

    // The loop finds this shader by its name, so making it is enough to switch the combine pass
    // on. That is why the frame without it had to come first.
    MakePassShader("Hidden/Internal-CombineDepthNormals", {""});
    RenderLoop::ReleaseBuiltinTextures(Loop());
    Prepare();
    Run();
    ASSERT_NE(depthNormals, nullptr);
    EXPECT_EQ(RenderLoop::GetBuiltinTexture(Loop(), 4), depthNormals);
    // Its clear: colour only, (0.5, 0.5, 1, 1).
    bool cleared = false;
    // All clears are searched, since the G-buffer's own clear is recorded in the same frame. The
    // colours can be compared exactly because 0.5 and 1 have exact float values.
    for (const GfxCall& call : device.CallsOf(kGfxOpClear))
    {
        ColorRGBAf color;
        std::memcpy(&color, call.Bytes(1).data(), sizeof(color));
        if (call.Int(0) == 1 && color.r == 0.5f && color.g == 0.5f && color.b == 1.0f && color.a == 1.0f)
            cleared = true;
    }
    EXPECT_TRUE(cleared);
    device.SetRenderer(kRendererOpenGLES3);
}

namespace
{
// Runs the pre-pass loop on the deferred fixture. The camera path and the light shader are
// changed, and RunPrePass takes the place of Run with the same outputs.
class PrePassLoopTest : public DeferredLoopTest
{
protected:
    void SetUp() override
    {
        DeferredLoopTest::SetUp();
        camera->SetRenderingPath(2);
        // Two passes, because the loop refuses a light shader with fewer; another test relies on
        // that refusal.
        legacy = MakePassShader("Hidden/Test-PrePassLighting", {"", ""});
        settings->m_LegacyDeferred.m_Shader.SetInstanceID(legacy->GetInstanceID());
        prePass = MakePassShader("Test/PrePass", {"PREPASSBASE", "PREPASSFINAL"});
    }
    void RunPrePass(const ActiveLights* active = nullptr)
    {
        leftovers.clear();
        DoPrePassRenderLoop(Loop(), Loop().opaqueRecords, leftovers, depth, depthNormals, active, ownDepth);
    }
    bool ClearedWith(uint32_t flags, const ColorRGBAf& wanted) const
    {
        for (const GfxCall& call : device.CallsOf(kGfxOpClear))
        {
            ColorRGBAf color;
            std::memcpy(&color, call.Bytes(1).data(), sizeof(color));
            if (static_cast<uint32_t>(call.Int(0)) == flags && color.r == wanted.r && color.g == wanted.g && color.b == wanted.b && color.a == wanted.a)
                return true;
        }
        return false;
    }
    Shader* legacy = nullptr;
    Shader* prePass = nullptr;
};
}  // namespace

TEST_F(PrePassLoopTest, WithoutLightsAFakeLightBufferWhiteForLdrBlackForHdr)
{
    AddRenderer("a", Vector3f(0, 0, 5), {MakeMaterial(prePass)});
    Prepare();
    RunPrePass();
    RenderTexture* fake = RenderLoop::GetBuiltinTexture(Loop(), 8);
    ASSERT_NE(fake, nullptr);
    // The size is fixed at 16 x 16 and doesn't follow the 64 x 48 camera, so this buffer can be
    // made even when no camera is current.
    EXPECT_EQ(fake->GetWidth(), 16);
    EXPECT_EQ(fake->GetHeight(), 16);
    EXPECT_STREQ(fake->GetName(), "Fake Light Buffer");
    EXPECT_TRUE(ClearedWith(1, ColorRGBAf(1, 1, 1, 1)));
    ASSERT_NE(RenderLoop::GetBuiltinTexture(Loop(), 7), nullptr) << "the normals buffer";
    EXPECT_STREQ(RenderLoop::GetBuiltinTexture(Loop(), 7)->GetName(), "Deferred NormalsSpec");

    camera->SetHDR(true);
    RenderLoop::ReleaseBuiltinTextures(Loop());
    Prepare();
    ASSERT_TRUE(camera->GetUsingHDR());
    RunPrePass();
    fake = RenderLoop::GetBuiltinTexture(Loop(), 8);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->GetWidth(), 16);
    EXPECT_TRUE(ClearedWith(1, ColorRGBAf(0, 0, 0, 0)));
    // Prepare dropped the first frame's calls, so a white clear found here could only come from
    // the HDR frame.
    EXPECT_FALSE(ClearedWith(1, ColorRGBAf(1, 1, 1, 1)));
}

TEST_F(PrePassLoopTest, ForwardOnlyShadersAreLeftOverOnceAndSkippedByTheFinalPass)
{
    UseShadowDistance(50.0f);
    AddRenderer("lit", Vector3f(0, 0, 5), {MakeMaterial(prePass)});
    AddRenderer("forward", Vector3f(0, 0, 6), {MakeMaterial(forwardOnly)});
    Prepare();
    RunPrePass();
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(static_cast<TestRenderer*>(leftovers[0].node->renderer)->GetName(), "forward");
    int litDraws = 0;
    for (const std::string& line : DrawLog())
    {
        EXPECT_EQ(line.find("forward"), std::string::npos) << line;
        litDraws += line.find("lit") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(litDraws, 2) << "the base pass and the final pass";
    // Base-pass stencil: written, no lightmap, in shadow range.
    std::vector<int> references;
    for (const StencilUse& use : StencilUses())
        if (use.desc.stencilEnable && use.desc.writeMask == 0xEF)
            references.push_back(use.reference);
    // A single entry: the forward-only object sets no such state, and neither does the final pass
    // for the object that is drawn twice. 0xC0 is 0x80 + 0x40.
    EXPECT_EQ(references, (std::vector<int>{0xC0}));
}

TEST_F(PrePassLoopTest, ALightShaderOfOnePassIsRefusedEveryFrameAndTheFrameStillRenders)
{
    Shader* onePass = MakePassShader("Hidden/Test-OnePass", {""});
    settings->m_LegacyDeferred.m_Shader.SetInstanceID(onePass->GetInstanceID());
    AddRenderer("lit", Vector3f(0, 0, 5), {MakeMaterial(prePass)});
    LoggedLines().clear();
    for (int frame = 0; frame < 2; ++frame)
    {
        Prepare();
        RunPrePass();
    }
    // Two messages for two frames: the refusal isn't remembered, and the shader is tried again
    // every time.
    EXPECT_EQ(CountLogged("This custom render path shader needs to have at least 2 passes."), 2);
    EXPECT_EQ(RenderLoop::GetBuiltinTexture(Loop(), 8), nullptr) << "no light material: no light buffer";
    int finalDraws = 0;
    for (const std::string& line : DrawLog())
        finalDraws += line.find("lit") != std::string::npos ? 1 : 0;
    // Preparing a frame doesn't empty the draw log, so the count runs over both: two passes times
    // two frames.
    EXPECT_EQ(finalDraws, 4) << "base and final passes, both frames";
}

namespace
{
// Run at the lighting event: without a current camera the pool cannot size the light buffer.
void ForgetCurrentCamera(int)
{
    GetCameraRegistry().SetCurrentCamera(nullptr);
}
}  // namespace

// No light shader at all, then a pool that refuses the light buffer: no light is drawn, the final
// pass still draws from the stand-in buffer, the frame renders.
TEST_F(PrePassLoopTest, WithoutALightShaderOrALightBufferTheFrameStillRenders)
{
    AddRenderer("lit", Vector3f(0, 0, 5), {MakeMaterial(prePass)});
    // The pre-pass fixture has no AddLight, so the light is put together by hand. TearDown
    // releases it along with the list.
    SharedLightData* sun = PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
    sun->m_Type = kLightDirectional;
    ActiveLight active{};
    active.light = sun;
    active.type = kLightDirectional;
    active.cullingMask = 0xFFFFFFFFu;
    active.screenRect = Rectf(0, 0, 1, 1);
    active.onScreen = 1;
    lights.lights.push_back(active);
    lights.hasMainLight = 1;
    // Counts over the whole test, as the draw log carries on from frame to frame: 2 after the
    // first frame and 4 after the second.
    auto finalDraws = [&]() {
        int draws = 0;
        for (const std::string& line : DrawLog())
            draws += line.find("lit") != std::string::npos ? 1 : 0;
        return draws;
    };

    settings->m_LegacyDeferred.m_Shader.SetInstanceID(0);
    Prepare();
    RunPrePass(&lights);
    EXPECT_EQ(RenderLoop::GetBuiltinTexture(Loop(), 8), nullptr) << "no light material: no light buffer";
    EXPECT_EQ(finalDraws(), 2) << "the base and the final pass";

    settings->m_LegacyDeferred.m_Shader.SetInstanceID(legacy->GetInstanceID());
    // The same 24-byte command that WatchEvent writes, but with the callback that removes the
    // camera.
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    std::vector<uint8_t>& stream = buffer->GetStream();
    const int32_t kind = kRenderCommandIssuePluginEventCallback;
    stream.resize(8);
    std::memcpy(stream.data(), &kind, 4);
    const uint64_t callback = reinterpret_cast<uintptr_t>(&ForgetCurrentCamera);
    const int32_t record[2] = {0, 0};
    stream.insert(stream.end(), reinterpret_cast<const uint8_t*>(&callback), reinterpret_cast<const uint8_t*>(&callback) + 8);
    stream.insert(stream.end(), reinterpret_cast<const uint8_t*>(record), reinterpret_cast<const uint8_t*>(record) + 8);
    // The timing matters: the base pass has its textures by now, and the light buffer has not been
    // requested yet. Removing the camera before the loop would make the earlier allocations fail
    // as well.
    camera->GetCommandBuffers().Add(kCameraEventBeforeLighting, buffer);
    buffers.push_back(buffer);
    RenderLoop::ReleaseBuiltinTextures(Loop());
    Prepare();
    RunPrePass(&lights);
    // Put back before the checks and the teardown, which need a current camera again.
    GetCameraRegistry().SetCurrentCamera(camera);
    RenderTexture* standIn = RenderLoop::GetBuiltinTexture(Loop(), 8);
    ASSERT_NE(standIn, nullptr);
    EXPECT_STREQ(standIn->GetName(), "Fake Light Buffer");
    EXPECT_EQ(finalDraws(), 4) << "both passes again";
}

TEST(DeferredReflectionOrder, LowerImportanceFirstThenTheLargerBox)
{
    ReflectionProbe low, high, small, large;
    low.importance = 0;
    high.importance = 1;
    small.boxSize = Vector3f(2, 2, 2);
    large.boxSize = Vector3f(-6, 6, 6);  // sizes count by their absolute values
    EXPECT_TRUE(CompareReflectionProbesForDeferred(&low, &high));
    // Each pair is asked both ways round, and a probe is compared with itself below, because a
    // sort needs a strict order.
    EXPECT_FALSE(CompareReflectionProbesForDeferred(&high, &low));
    EXPECT_TRUE(CompareReflectionProbesForDeferred(&large, &small)) << "equal importance: the larger box first";
    EXPECT_FALSE(CompareReflectionProbesForDeferred(&small, &large));
    EXPECT_FALSE(CompareReflectionProbesForDeferred(&small, &small));
    // A missing probe: importance 1, no box.
    EXPECT_TRUE(CompareReflectionProbesForDeferred(&small, nullptr));
    EXPECT_TRUE(CompareReflectionProbesForDeferred(&low, nullptr));
    EXPECT_FALSE(CompareReflectionProbesForDeferred(nullptr, &low));
}

namespace
{
// Kept outside the fixture for the same reason as the light mesh IDs: the hooks get no context to
// find it by.
int32_t s_ReflectionCubeID = 0;
int32_t ReflectionCubeByFileID(const std::string&, int64_t fileID) { return fileID == 10202 ? s_ReflectionCubeID : 0; }
int32_t ReflectionCubeClass(int32_t id) { return id != 0 && id == s_ReflectionCubeID ? 43 : -1; }

// Reflections on, with a one-pass reflections shader (so nothing is added to the light buffer),
// the camera at the origin looking along +z (near 0.3, far 1000) and one probe of the case.
class DeferredReflectionTest : public DeferredLoopTest
{
protected:
    void SetUp() override
    {
        DeferredLoopTest::SetUp();
        Shader* reflections = MakePassShader("Hidden/Test-DeferredReflections", {""});
        settings->m_DeferredReflections.m_Shader.SetInstanceID(reflections->GetInstanceID());
        settings->m_DeferredReflections.m_Mode = 1;
        // Noted before Create, so that TearDown destroys the manager only if it didn't exist
        // before this test.
        createdManager = GetReflectionProbes() == nullptr;
        ReflectionProbes::Create();
        // Twelve triangles make 36 indices, a count by which the test recognises the cube among
        // the draws.
        s_ReflectionCubeID = MakeTriangles(12)->GetInstanceID();
        m_Hooks = {&ReflectionCubeByFileID, &ReflectionCubeClass};
        SetResourcePersistenceHooks(&m_Hooks);
        GetBuiltinResources().Build();
        meshHooks = true;
        AddRenderer("a", Vector3f(0, 0, 5), {MakeMaterial(deferred)});
    }
    void TearDown() override
    {
        // The probe is a member of this fixture and the manager knows it by address, so it must be
        // taken out before the fixture goes away.
        if (ReflectionProbes* manager = GetReflectionProbes())
            manager->RemoveProbe(&probe);
        if (createdManager)
            ReflectionProbes::Destroy();
        DeferredLoopTest::TearDown();
    }
    const Vector4f& Builtin(const char* name)
    {
        InitBuiltinParamNames();
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        // An unknown name has already failed the check above; index 0 then merely keeps the read
        // within the array. The result refers to the device's live values, so it shows what the
        // last frame wrote.
        return GetGfxDevice().GetBuiltinParamValues().GetVector(index < 0 ? 0 : index);
    }
    ReflectionProbe probe;
    bool createdManager = false;
    ResourcePersistenceHooks m_Hooks{};
};

struct DeferredReflectionCase
{
    const char* what;
    Vector3f position;
    float size;
    float blendDistance;
    float asQuad;  // "_LightAsQuad" as the probe left it
    bool marked;
    bool frontFaces;
    // Equals the blend distance except at 0, where a small positive value, 0.001, takes its place.
    float blendOut;  // "palvo_SpecCube1_ProbePosition".w
};
// Box half-size plus the blend distance in each axis gives the radius: 2501 x sqrt(3) reaches
// both planes; 2 x sqrt(3) around z = 2 only the near one; sqrt(3) around z = 20 neither.
const DeferredReflectionCase kDeferredReflectionCases[] = {
    {"reaching both planes", Vector3f(0, 0, 5), 5000.0f, 1.0f, 1.0f, false, false, 1.0f},
    {"reaching the near plane", Vector3f(0, 0, 2), 2.0f, 1.0f, 0.0f, false, true, 1.0f},
    {"between the planes, blend distance 0", Vector3f(0, 0, 20), 2.0f, 0.0f, 0.0f, true, false, 0.001f},
};
}  // namespace

TEST_F(DeferredReflectionTest, AProbeIsAQuadAFrontCulledVolumeOrAMarkedVolume)
{
    Prepare();
    Run(&lights);
    // Counted before the probe is added, so that the cases below can expect exactly one more quad,
    // or none.
    const size_t quadsWithoutProbes = device.CallsOf(kGfxOpImmediateBegin).size();
    ASSERT_NE(RenderLoop::GetBuiltinTexture(Loop(), 14), nullptr) << "the reflection buffer";
    Palvo::GameObject* anchor = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* transform = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    transform->ResetToDefaults();
    anchor->AddComponentInternal(transform);
    // The probe takes its position from this transform, so moving the transform is all a case
    // needs to do to place it.
    probe.transform = transform;
    GetReflectionProbes()->AddProbe(&probe);
    for (const DeferredReflectionCase& c : kDeferredReflectionCases)
    {
        SCOPED_TRACE(c.what);
        // With the camera's planes at 0.3 and 1000, the second case's radius of about 3.46 spans z
        // from -1.46 to 5.46 and reaches the near one. The third, about 1.73 around 20, spans
        // 18.27 to 21.73 and touches neither.
        transform->SetLocalPosition(c.position);
        probe.boxSize = Vector3f(c.size, c.size, c.size);
        probe.blendDistance = c.blendDistance;
        Prepare();
        Run(&lights);
        const ShaderPropertySheet& shared = GetGlobalShaderState().properties;
        EXPECT_EQ(shared.GetFloatAt(shared.FindFloatOffset(FastPropertyName::FromString("_LightAsQuad"))), c.asQuad);
        EXPECT_EQ(device.CallsOf(kGfxOpImmediateBegin).size(), quadsWithoutProbes + (c.asQuad == 1.0f ? 1 : 0));
        size_t cubes = 0;  // the cube's 12 triangles
        for (const GfxCall& call : device.CallsOf(kGfxOpDrawBuffers))
        {
            const std::vector<uint8_t>& bytes = call.Bytes(call.args.size() - 1);
            for (size_t at = 0; at + sizeof(DrawBuffersRange) <= bytes.size(); at += sizeof(DrawBuffersRange))
            {
                DrawBuffersRange range;
                std::memcpy(&range, bytes.data() + at, sizeof(range));
                cubes += range.indexCount == 36 ? 1 : 0;
            }
        }
        EXPECT_EQ(cubes, c.asQuad == 1.0f ? 0u : c.marked ? 2u : 1u) << "marked, then lit";
        EXPECT_FLOAT_EQ(Builtin("palvo_SpecCube1_ProbePosition").w, c.blendOut);
        // The box without the blend distance, w 1.
        const float half = c.size / 2;
        EXPECT_EQ(Builtin("palvo_SpecCube0_BoxMin"), Vector4f(c.position.x - half, c.position.y - half, c.position.z - half, 1));
        EXPECT_EQ(Builtin("palvo_SpecCube0_BoxMax"), Vector4f(c.position.x + half, c.position.y + half, c.position.z + half, 1));
        size_t marks = 0;
        std::vector<StencilUse> probePasses;
        for (const StencilUse& use : StencilUses())
        {
            if (use.desc.stencilEnable && use.desc.stencilZFailOpFront == 5)
                ++marks;
            if (use.desc.stencilEnable && use.desc.stencilFuncFront == 3)
                probePasses.push_back(use);
        }
        EXPECT_EQ(marks, c.marked ? 1u : 0u);
        if (c.asQuad == 1.0f)
            EXPECT_TRUE(probePasses.empty()) << "the pass's own states";
        else
        {
            ASSERT_EQ(probePasses.size(), 1u);
            EXPECT_EQ(probePasses[0].desc.readMask, c.marked ? 0x90 : 0x80);
            EXPECT_EQ(probePasses[0].reference, c.marked ? 0x90 : 0x80);
            // The marked volume must be able to write 0x10 to clear its mark. The unmarked one has
            // the full mask, but its pass operation is 0, where the marked one uses 1.
            EXPECT_EQ(probePasses[0].desc.writeMask, c.marked ? 0x10 : 0xFF);
            EXPECT_EQ(probePasses[0].desc.stencilPassOpFront, c.marked ? 1 : 0) << "the mark cleared as it is drawn";
        }
        // Every state set in the frame is searched. A false result therefore also shows that no
        // other pass uses these settings and could be mistaken for the probe's.
        bool greater = false, frontCulled = false;
        for (const GfxCall& call : device.CallsOf(kGfxOpSetDepthState))
            greater |= static_cast<const DeviceDepthState*>(call.Address(0))->sourceState.depthFunc == 5;
        for (const GfxCall& call : device.CallsOf(kGfxOpSetRasterState))
            frontCulled |= static_cast<const DeviceRasterState*>(call.Address(0))->sourceState.cullMode == 1;
        EXPECT_EQ(greater, c.frontFaces);
        EXPECT_EQ(frontCulled, c.frontFaces);
    }
}

// The scene's light probes at the unit tetrahedron's corners: a renderer interpolating them at their
// centroid is lit from baked data, so both loops leave 0x40 out of its stencil reference (lights
// of mode 1 skip it) and it takes the probes' harmonics, (1 + 2 + 3 + 4) / 4 = 2.5 in red's
// constant term; a renderer that uses no probes keeps 0xC0 and the flat ambient (all zero here).
TEST_F(PrePassLoopTest, ProbeLitRenderersTakeTheirProbesAndLeaveTheNoLightmapBitOut)
{
    LightmapSettings* lightmaps = NewObjectWithInstanceID<LightmapSettings>(kMemBaseObject);
    lightmaps->ResetToDefaults();
    lightmaps->SetLightProbes(MakeCornerProbes());
    SetManagerByIndex(kLightmapSettings, lightmaps);
    UseShadowDistance(50.0f);
    InitBuiltinParamNames();
    int shar = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("palvo_SHAr", &shar));
    for (const int path : {2, 3})
    {
        SCOPED_TRACE(path);
        // Drops the first path's renderers; otherwise the second frame would sort four objects and
        // yield four references.
        renderers.clear();
        camera->SetRenderingPath(path);
        Material* material = MakeMaterial(path == 2 ? prePass : deferred);
        // Slightly nearer than the probe-lit one, 0.2 against 0.25, so with one material between
        // them the order of the references is fixed.
        AddRenderer("plain", Vector3f(0.25f, 0.25f, 0.2f), {material});
        TestRenderer& probeLit = AddRenderer("probe", Vector3f(0.25f, 0.25f, 0.25f), {material});
        probeLit.SetProbeUsages(1, 0);
        Prepare();
        if (path == 2)
            RunPrePass();
        else
            Run();
        std::vector<int> references;
        for (const StencilUse& use : StencilUses())
            if (use.desc.stencilEnable && use.desc.writeMask == 0xEF)
                references.push_back(use.reference);
        EXPECT_EQ(references, (std::vector<int>{0xC0, 0x80})) << "nearer first: plain, then probe-lit";
        // The parameter holds what was written last. The plain renderer is drawn first with zero
        // ambient, so 2.5 can only be left by the probe-lit one after it.
        EXPECT_FLOAT_EQ(GetGfxDevice().GetBuiltinParamValues().GetVector(shar).w, 2.5f);
    }
    // The fixture's TearDown doesn't empty this slot, so the test does it itself and later tests
    // see no light probes.
    SetManagerByIndex(kLightmapSettings, nullptr);
}
