// The draw-call batcher, the per-object built-in values set through it, the draw state that
// decides batch breaks, and the billboard values of a camera.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/RenderLoops/ObjectShaderParams.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mesh/BillboardParameters.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Tests/Camera/RenderLoopTestSupport.h"

namespace
{
// Checks all four components with non-fatal expectations, so one call reports each component that
// is off, and the text in what tells which vector it was.
void ExpectVector(const Vector4f& v, float x, float y, float z, float w, const char* what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
    EXPECT_FLOAT_EQ(v.w, w) << what;
}

Matrix4x4f At(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Common ground of the batcher tests: the device, the draw log and the renderers come from the
// base fixture, and this adds short ways to read what the device recorded.
class DrawCallBatcherTest : public RenderLoopTest
{
protected:
    // Hands out a reference into the device's own block, so each call reads the value as it stands
    // then, not a copy from an earlier moment.
    Vector4f& Builtin(int index) { return device.GetBuiltinParamValues().GetVector(index); }
    // The cast keeps comparisons with plain int literals free of signed and unsigned mixing.
    int Count(int slot) const { return static_cast<int>(device.CallsOf(slot).size()); }

    // Both are value-initialized and so hold the same contents. A batch break between them can
    // come only from which object was passed, not from what is in it.
    VertexChannelBindings passA{};
    VertexChannelBindings passB{};
};
}

TEST_F(DrawCallBatcherTest, ObjectsOfOnePassAndKindWaitForTheFlush)
{
    // The matrix m is passed by address and declared outside the batcher's block, so it is still
    // there for the last flush.
    TestRenderer& a = AddRenderer("a", Vector3f(0, 0, 0), {});
    TestRenderer& b = AddRenderer("b", Vector3f(1, 0, 0), {});
    TestRenderer& c = AddRenderer("c", Vector3f(2, 0, 0), {});
    const Matrix4x4f m = At(0, 0, 0);
    {
        DrawCallBatcher batcher;
        batcher.AddRenderer(a, DrawTransform{&m, 0}, 0, passA);
        batcher.AddRenderer(b, DrawTransform{&m, 0}, 1, passA);
        EXPECT_TRUE(DrawLog().empty()) << "nothing is drawn before the flush";
        batcher.Flush();
        // A batch entry reads: number of objects, 1 or 0 for whether dynamic merging is allowed,
        // then the names in the order they were added. Different third arguments (0 and 1) do not
        // split the batch.
        EXPECT_EQ(DrawLog(), (std::vector<std::string>{"batch 2 1 a b"}));

        // One object alone goes through Render, not RenderBatch.
        DrawLog().clear();
        // The number after the name in a render entry is the third argument given here, 2.
        batcher.AddRenderer(c, DrawTransform{&m, 0}, 2, passA);
        batcher.Flush();
        EXPECT_EQ(DrawLog(), (std::vector<std::string>{"render c 2"}));

        // Another pass or another kind starts a new batch; the old one is drawn first.
        DrawLog().clear();
        // Declared after the batcher and therefore destroyed before it, so the sprite has to be
        // flushed before this block ends.
        TestRenderer sprite("s", Vector3f(0, 0, 0), kRendererKindSprite);
        batcher.AddRenderer(a, DrawTransform{&m, 0}, 0, passA);
        // Each step changes one thing: from a to b only the pass, from b to the sprite only the
        // kind. Both must break, which leaves three batches of one object and so three render
        // entries.
        batcher.AddRenderer(b, DrawTransform{&m, 0}, 0, passB);
        batcher.AddRenderer(sprite, DrawTransform{&m, 0}, 0, passB);
        batcher.Flush();
        EXPECT_EQ(DrawLog(), (std::vector<std::string>{"render a 0", "render b 0", "render s 0"}));
        batcher.Flush();
    }
    // Read after the batcher's block has ended, so the count also shows that destroying an empty
    // batcher draws nothing.
    EXPECT_EQ(DrawLog().size(), 3u) << "an empty flush draws nothing";
}

TEST_F(DrawCallBatcherTest, AnObjectThatMayNotBatchIsDrawnAtOnceAfterThePendingOnes)
{
    TestRenderer& a = AddRenderer("a", Vector3f(0, 0, 0), {});
    TestRenderer& b = AddRenderer("b", Vector3f(1, 0, 0), {});
    TestRenderer& c = AddRenderer("c", Vector3f(2, 0, 0), {});
    TestRenderer& d = AddRenderer("d", Vector3f(3, 0, 0), {});
    // Only b is barred from batching; a, c and d keep the default, so the breaks seen below come
    // from b alone.
    b.batchable = false;
    // The three offsets differ so that the right one can be recognized: the y offset of 2 is the
    // one looked for in element 13 of the world matrix.
    const Matrix4x4f m = At(1, 2, 3);
    DrawCallBatcher batcher;
    batcher.AddRenderer(a, DrawTransform{&m, 0}, 0, passA);
    batcher.AddRenderer(b, DrawTransform{&m, kTransformTypeNegativeScale}, 0, passA);
    // No flush was called. Adding b forced out a first, which keeps the drawing order the same as
    // the adding order.
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"render a 0", "render b 0"}));
    // Drawn with its own matrix and the mirrored winding.
    EXPECT_FLOAT_EQ(device.GetWorldMatrix()[13], 2.0f);
    // Fatal on purpose: calling back() on an empty list in the next line would be undefined
    // behaviour.
    ASSERT_FALSE(device.CallsOf(kGfxOpSetNegativeScaleWinding).empty());
    EXPECT_EQ(device.CallsOf(kGfxOpSetNegativeScaleWinding).back().Int(0), 1);
    // Collecting starts afresh after the immediate draw: c and d share a batch, and neither a nor
    // b turns up in it again.
    batcher.AddRenderer(c, DrawTransform{&m, 0}, 0, passA);
    batcher.AddRenderer(d, DrawTransform{&m, 0}, 0, passA);
    batcher.Flush();
    EXPECT_EQ(DrawLog().back(), "batch 2 1 c d");
}

// Merging is allowed only if both the build settings and the batcher's own switch say so. Three
// rounds try setting off, switch off, and both on.
TEST_F(DrawCallBatcherTest, BatchesSayWhetherTheyMayBeMergedDynamically)
{
    TestRenderer& a = AddRenderer("a", Vector3f(0, 0, 0), {});
    TestRenderer& b = AddRenderer("b", Vector3f(1, 0, 0), {});
    const Matrix4x4f m = At(0, 0, 0);
    BuildSettings* settings = NewObjectWithInstanceID<BuildSettings>(kMemBaseObject);
    // The manager slot is global state that outlives this test, so it is cleared again further
    // down, before the log is checked.
    SetManagerByIndex(kBuildSettings, settings);
    settings->enableDynamicBatching = false;
    {
        DrawCallBatcher batcher;
        batcher.AddRenderer(a, DrawTransform{&m, 0}, 0, passA);
        batcher.AddRenderer(b, DrawTransform{&m, 0}, 0, passA);
        batcher.Flush();
    }
    settings->enableDynamicBatching = true;
    {
        DrawCallBatcher batcher;
        // The setting is on by now, so a 0 in this round can come only from the batcher's switch.
        batcher.SetDynamicBatchingAllowed(false);
        batcher.AddRenderer(a, DrawTransform{&m, 0}, 0, passA);
        batcher.AddRenderer(b, DrawTransform{&m, 0}, 0, passA);
        batcher.Flush();
        // Changed right after a flush, when nothing is collected, so the new value applies to a
        // whole batch and not to one half filled.
        batcher.SetDynamicBatchingAllowed(true);
        batcher.AddRenderer(a, DrawTransform{&m, 0}, 0, passA);
        batcher.AddRenderer(b, DrawTransform{&m, 0}, 0, passA);
        batcher.Flush();
    }
    SetManagerByIndex(kBuildSettings, nullptr);
    // The second number of each entry is the answer: 0 for the setting, 0 for the switch, 1 when
    // neither objects.
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"batch 2 0 a b", "batch 2 0 a b", "batch 2 1 a b"}));
}

TEST_F(DrawCallBatcherTest, NodesNeedAQueueAndDrawThroughTheirCallbacks)
{
    TestRenderer& a = AddRenderer("a", Vector3f(0, 0, 0), {});
    DrawCallBatcher batcher;
    // No queue is set yet, so index 0 refers to nothing. Both the collecting and the immediate
    // call have to return without touching it.
    batcher.AddNode(0, 0, passA);
    batcher.DrawNodeNow(0, 0, passA);
    batcher.Flush();
    EXPECT_TRUE(DrawLog().empty()) << "without a render-node queue nodes are not drawn";

    // Lives after the batcher in declaration order and is destroyed before it, so the nodes must
    // all be flushed by the end of the test.
    RenderNodeQueue queue;
    for (int i = 0; i < 2; ++i)
    {
        const uint32_t index = queue.AddNode();
        RenderNode& node = queue.GetNode(index);
        node.flags = 1;
        node.rendererKind = kRendererKindMesh;
        // Both nodes share one renderer, which is why the batch entry names a twice.
        node.renderer = &a;
    }
    batcher.SetRenderNodeQueue(&queue);
    batcher.AddNode(0, 4, passA);
    batcher.AddNode(1, 5, passA);
    batcher.Flush();
    // A node left alone is drawn singly, just as a lone renderer is, and passes on its own second
    // argument, 6.
    batcher.AddNode(1, 6, passA);
    batcher.Flush();
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"batch 2 1 a a", "render a 6"}));
}

TEST_F(DrawCallBatcherTest, PendingPropertiesReachTheDeviceBeforeTheNextDraw)
{
    TestRenderer& a = AddRenderer("a", Vector3f(0, 0, 0), {});
    // An object that may not batch is drawn inside AddRenderer, so the calls can be counted after
    // each line without a flush.
    a.batchable = false;
    const Matrix4x4f m = At(0, 0, 0);
    DrawCallBatcher batcher;
    // Setting a value has two stages: the block is written now, while the apply call waits for the
    // next draw. Several values set in a row can thus share one apply.
    batcher.SetBuiltinVector(kBuiltinVectorSHAr, Vector4f(1, 2, 3, 4));
    ExpectVector(Builtin(kBuiltinVectorSHAr), 1, 2, 3, 4, "written into the device's block at once");
    EXPECT_EQ(Count(kGfxOpApplyShaderProperties), 0);
    batcher.AddRenderer(a, DrawTransform{&m, 0}, 0, passA);
    EXPECT_EQ(Count(kGfxOpApplyShaderProperties), 1);
    // The apply clears the pending mark; otherwise the second draw would apply the same values
    // again.
    EXPECT_FALSE(batcher.HasPendingProperties());
    batcher.AddRenderer(a, DrawTransform{&m, 0}, 0, passA);
    EXPECT_EQ(Count(kGfxOpApplyShaderProperties), 1) << "nothing pending: nothing applied";
}

TEST_F(DrawCallBatcherTest, LODFadeAndTransformSign)
{
    ShaderKeywordSet keywords;
    const int percentage = GetShaderKeywordIndex("LOD_FADE_PERCENTAGE");
    const int crossfade = GetShaderKeywordIndex("LOD_FADE_CROSSFADE");
    // The sign picks the keyword and the device gets the magnitude: -0.25 sends 0.25 and turns on
    // the percentage keyword, a positive fade turns on crossfade, and 0 turns on neither.
    SetLODFade(device, keywords, -0.25f);
    EXPECT_DOUBLE_EQ(device.CallsOf(kGfxOpSetLODFadeValue).back().Float(0), 0.25);
    EXPECT_TRUE(keywords.IsEnabled(percentage));
    EXPECT_FALSE(keywords.IsEnabled(crossfade));
    // The same keyword set is used again on purpose: a change of sign must also switch off the
    // keyword left by the previous call.
    SetLODFade(device, keywords, 0.5f);
    EXPECT_FALSE(keywords.IsEnabled(percentage));
    EXPECT_TRUE(keywords.IsEnabled(crossfade));
    SetLODFade(device, keywords, 0.0f);
    EXPECT_DOUBLE_EQ(device.CallsOf(kGfxOpSetLODFadeValue).back().Float(0), 0.0);
    EXPECT_FALSE(keywords.IsEnabled(percentage));
    EXPECT_FALSE(keywords.IsEnabled(crossfade));

    SetWorldTransformSign(device, true);
    // The sign travels in w of vector 37: -1 for a mirrored transform, 1 for an ordinary one.
    EXPECT_FLOAT_EQ(Builtin(37).w, -1.0f);
    SetWorldTransformSign(device, false);
    EXPECT_FLOAT_EQ(Builtin(37).w, 1.0f);
}

TEST_F(DrawCallBatcherTest, LightmapScaleOffsetOfLightmappedRenderersOnly)
{
    TestRenderer& r = AddRenderer("r", Vector3f(0, 0, 0), {});
    DrawCallBatcher batcher;
    // Constructing the helper already writes the defaults, scale 1 and offset 0, so a first
    // renderer without lightmaps finds them in place.
    SetupObjectLightmapST lightmaps(batcher);
    ExpectVector(Builtin(kBuiltinVectorLightmapST), 1, 1, 0, 0, "default");
    ExpectVector(Builtin(kBuiltinVectorDynamicLightmapST), 1, 1, 0, 0, "default dynamic");

    // A realtime lightmap alone still gives the renderer its own values.
    r.SetLightmaps(0xFFFF, 3, Vector4f(0.5f, 0.25f, 0.125f, 0.75f), Vector4f(2, 3, 4, 5));
    // The static index 0xFFFF counts as no lightmap, yet index 3 for the realtime one is enough
    // for both vectors to be taken from the renderer.
    lightmaps.Setup(r, false);
    ExpectVector(Builtin(kBuiltinVectorLightmapST), 0.5f, 0.25f, 0.125f, 0.75f, "static");
    ExpectVector(Builtin(kBuiltinVectorDynamicLightmapST), 2, 3, 4, 5, "dynamic");

    // Statically batched: the defaults, whatever the renderer holds.
    lightmaps.Setup(r, true);
    ExpectVector(Builtin(kBuiltinVectorLightmapST), 1, 1, 0, 0, "batched");
    ExpectVector(Builtin(kBuiltinVectorDynamicLightmapST), 1, 1, 0, 0, "batched dynamic");

    // Defaults already in place are not written again, so a pending batch is not broken.
    TestRenderer& other = AddRenderer("o", Vector3f(1, 0, 0), {});
    const Matrix4x4f m = At(0, 0, 0);
    VertexChannelBindings pass{};
    batcher.AddRenderer(other, DrawTransform{&m, 0}, 0, pass);
    // Neither 0xFFFE nor 0xFFFF counts as a lightmap here. The nines would have to be written if
    // either did, and that write would push out the collected object.
    r.SetLightmaps(0xFFFE, 0xFFFF, Vector4f(9, 9, 9, 9), Vector4f(9, 9, 9, 9));
    lightmaps.Setup(r, false);
    EXPECT_TRUE(DrawLog().empty());
    EXPECT_EQ(batcher.GetPendingCount(), 1u);
    // The matrix and the pass were declared after the batcher and go away first, so the object
    // must be drawn while they still exist.
    batcher.Flush();
}

TEST_F(DrawCallBatcherTest, HarmonicsVectorsFromTheCoefficients)
{
    DrawCallBatcher batcher;
    TestRenderer& pending = AddRenderer("p", Vector3f(0, 0, 0), {});
    const Matrix4x4f m = At(0, 0, 0);
    VertexChannelBindings pass{};
    batcher.AddRenderer(pending, DrawTransform{&m, 0}, 0, pass);
    // The constructor writes zero harmonics through the batcher, and it is this write that forces
    // the collected object out.
    SetupObjectSH sh(batcher);
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"render p 0"})) << "collected objects are drawn before the values change";
    ExpectVector(Builtin(kBuiltinVectorSHC), 0, 0, 0, 1, "all zero");
    // The six vectors lie at consecutive indices, the three SHA ones before the three SHB ones.
    for (int i = 0; i < 6; ++i)
        ExpectVector(Builtin(kBuiltinVectorSHAr + i), 0, 0, 0, 0, "zero");

    // Channel c, coefficient k: 10 c + k.
    SphericalHarmonicsL2 coefficients;
    // Each coefficient gets a value of its own, red 0 to 8, green 10 to 18, blue 20 to 28, so a
    // swapped channel or index shows up in the result.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            coefficients.GetCoefficient(c, k) = static_cast<float>(10 * c + k);
    sh.Set(coefficients);
    // SHA holds coefficients 3, 1, 2 and then 0 minus 6: for red 0 - 6 = -6, for green 10 - 16 =
    // -6.
    ExpectVector(Builtin(63), 3, 1, 2, -6, "SHAr");
    ExpectVector(Builtin(64), 13, 11, 12, -6, "SHAg");
    ExpectVector(Builtin(65), 23, 21, 22, -6, "SHAb");
    // SHB holds coefficients 4, 5, three times 6, and 7. For green the third is 3 x 16 = 48. SHC
    // then gathers coefficient 8 of the three channels.
    ExpectVector(Builtin(66), 4, 5, 18, 7, "SHBr");
    ExpectVector(Builtin(67), 14, 15, 48, 17, "SHBg");
    ExpectVector(Builtin(68), 24, 25, 78, 27, "SHBb");
    ExpectVector(Builtin(69), 8, 18, 28, 1, "SHC");
}

TEST_F(DrawCallBatcherTest, ReflectionProbeValuesOfABlock)
{
    DrawCallBatcher batcher;
    SetupObjectReflectionProbes probes(batcher);
    ExpectVector(Builtin(109), 0, 0, 0, 0, "empty block: first probe's min, blend 0");
    ReflectionProbeBlock block = MakeEmptyReflectionProbes();
    // The first two vectors act as centre and extents, 41 is the texture, and the last two are the
    // HDR values and the probe position.
    block.probes[0] = ReflectionProbeData{Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2), 41, Vector4f(2, 1, 0, 0), Vector4f(1, 2, 3, 1)};
    block.probes[1] = ReflectionProbeData{Vector3f(-1, 0, 0), Vector3f(1, 1, 1), 42, Vector4f(3, 1, 0, 0), Vector4f(-1, 0, 0, 0)};
    block.blend = 0.25f;
    probes.Set(block);
    ExpectVector(Builtin(107), 2, 1, 0, 0, "SpecCube0_HDR");
    // Centre plus extents: 1 + 0.5, 2 + 1, 3 + 2. The minimum is centre minus extents: 0.5, 1, 1.
    ExpectVector(Builtin(108), 1.5f, 3, 5, 1, "SpecCube0_BoxMax");
    ExpectVector(Builtin(109), 0.5f, 1, 1, 0.25f, "SpecCube0_BoxMin with the blend");
    ExpectVector(Builtin(110), 1, 2, 3, 1, "SpecCube0_ProbePosition");
    ExpectVector(Builtin(112), 0, 1, 1, 1, "SpecCube1_BoxMax");
    // Only the first probe's minimum carries the blend in w. Here w stays 1, so the blend must not
    // be looked for in the second probe.
    ExpectVector(Builtin(113), -2, -1, -1, 1, "SpecCube1_BoxMin, w 1");
    EXPECT_EQ(device.GetBuiltinParamValues().GetTexEnv(19).values[0], 41);
    EXPECT_EQ(device.GetBuiltinParamValues().GetTexEnv(20).values[0], 42);
    // A texture slot stores the texture in its first value and the dimension in its second.
    EXPECT_EQ(device.GetBuiltinParamValues().GetTexEnv(19).values[1], kTexDimCube);

    ReflectionProbeBlock same = block;
    EXPECT_TRUE(same == block);
    // The value was 0.0f, and -0.0f equals it as a float but differs in the sign bit. A comparison
    // member by member with == would call the blocks the same.
    same.probes[1].position.w = -0.0f;
    EXPECT_FALSE(same == block) << "blocks compare bit for bit";
}

TEST(ObjectDrawState, LODFadesAndTheFieldsThatBreakABatch)
{
    // The positive pairs follow steps of a sixteenth: 0.50 and 0.55 give 8 and 8.8, both step 8,
    // while 0.57 gives 9.12. Negative pairs must be almost identical, opposite signs never match,
    // and 0 is kept apart even from 0.01, which lies in the same sixteenth.
    const struct
    {
        float a, b;
        bool same;
    } fades[] = {{0.50f, 0.55f, true}, {0.50f, 0.57f, false}, {-0.5f, -0.5000005f, true}, {-0.5f, -0.5001f, false},
                 {0.0f, 0.01f, false},  {0.0f, 0.0f, true},    {-0.25f, 0.25f, false},     {0.9375f, 0.999f, true}};
    for (const auto& f : fades)
        EXPECT_EQ(LODFadesEqual(f.a, f.b), f.same) << f.a << " " << f.b;

    // Only the addresses of these two matter; they stand for two different materials.
    int materialA = 0, materialB = 0;
    ObjectDrawState base;
    base.material = &materialA;
    base.lodFade = 0.5f;
    ObjectDrawState other = base;
    EXPECT_TRUE(ObjectDrawStateBaseEquals(base, other));
    other.material = &materialB;
    EXPECT_FALSE(ObjectDrawStateBaseEquals(base, other));
    // Starting again from base before each change leaves one differing field per check, so a
    // failure points at that field.
    other = base;
    other.subShaderAndWinding = 0x8000;
    EXPECT_FALSE(ObjectDrawStateBaseEquals(base, other)) << "the winding";
    other = base;
    other.customPropertiesHash = 7;
    EXPECT_FALSE(ObjectDrawStateBaseEquals(base, other));
    other = base;
    other.lightmapIndices = 0xFFFF0000u;
    EXPECT_FALSE(ObjectDrawStateBaseEquals(base, other));
    other = base;
    // Unequal as floats but in the same sixteenth as 0.5, so the state comparison has to use the
    // stepped fade comparison and not ==.
    other.lodFade = 0.55f;
    EXPECT_TRUE(ObjectDrawStateBaseEquals(base, other));
}

TEST(BillboardParameters, TangentNormalAndAngleOfTheView)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    Vector3f tangent, normal;
    float angle = 0.0f;
    // The angle fits the normal's direction in the xz plane: for (0, 0, 1) that is a quarter turn,
    // pi / 2.
    CalculateBillboardProperties(identity, tangent, normal, angle);
    EXPECT_FLOAT_EQ(tangent.x, -1.0f);
    EXPECT_FLOAT_EQ(tangent.y, 0.0f);
    EXPECT_FLOAT_EQ(tangent.z, 0.0f);
    EXPECT_FLOAT_EQ(normal.x, 0.0f);
    EXPECT_FLOAT_EQ(normal.z, 1.0f);
    EXPECT_FLOAT_EQ(angle, 1.5707964f);

    // Looking straight down with a side axis of length 2: the side axis as it is.
    Matrix4x4f down;
    down.SetIdentity();
    // The third row becomes (0, -1, 0), parallel to the world's up axis. A cross product of the
    // two would be zero and give no tangent, hence the first row (2, 0, 0) is expected instead.
    down.Get(0, 0) = 2.0f;
    down.Get(1, 1) = 0.0f;
    down.Get(1, 2) = 1.0f;
    down.Get(2, 1) = -1.0f;
    down.Get(2, 2) = 0.0f;
    CalculateBillboardProperties(down, tangent, normal, angle);
    EXPECT_FLOAT_EQ(tangent.x, 2.0f);
    EXPECT_FLOAT_EQ(tangent.z, 0.0f);
    // The length 2 stays in the tangent but does not reach the normal. With z at -1 the angle is
    // three quarters of a turn, 3 pi / 2, not -pi / 2.
    EXPECT_FLOAT_EQ(normal.z, -1.0f);
    EXPECT_NEAR(angle, 4.712389f, 1e-5f);
}

TEST(BillboardParameters, TheScopePutsBackWhatItChanged)
{
    ShaderKeywordSet keywords;
    BuiltinShaderParamValues params;
    const int keyword = GetBillboardFaceCameraPositionKeyword();
    // Nine is a marker that Set would not produce for the identity view, so finding it again means
    // it was restored.
    params.GetVector(kBuiltinVectorBillboardNormal) = Vector4f(9, 9, 9, 9);
    Matrix4x4f identity;
    identity.SetIdentity();
    {
        // Set is not called in this block, so the 1 written inside must survive the scope's end.
        BillboardShaderParameterScope untouched(keywords, params);
        params.GetVector(kBuiltinVectorBillboardNormal) = Vector4f(1, 1, 1, 1);
    }
    EXPECT_FLOAT_EQ(params.GetVector(kBuiltinVectorBillboardNormal).x, 1.0f) << "never set: nothing restored";
    params.GetVector(kBuiltinVectorBillboardNormal) = Vector4f(9, 9, 9, 9);
    {
        BillboardShaderParameterScope scope(keywords, params);
        EXPECT_FLOAT_EQ(scope.Set(true, identity, Vector3f(1, 2, 3)), 1.5707964f);
        EXPECT_TRUE(keywords.IsEnabled(keyword));
        // The camera vector is the position given to Set with the returned angle in w.
        const Vector4f camera = params.GetVector(kBuiltinVectorBillboardCameraParams);
        EXPECT_FLOAT_EQ(camera.x, 1.0f);
        EXPECT_FLOAT_EQ(camera.z, 3.0f);
        EXPECT_FLOAT_EQ(camera.w, 1.5707964f);
        // A second Set in the same scope must not replace the saved values: with the identity view
        // the normal's x is 0 by now, and restoring that instead of 9 would fail below.
        scope.Set(false, identity, Vector3f(0, 0, 0));
    }
    EXPECT_FALSE(keywords.IsEnabled(keyword));
    EXPECT_FLOAT_EQ(params.GetVector(kBuiltinVectorBillboardNormal).x, 9.0f) << "the values from before the first Set";
}
