// Halos: handles, which halos a camera draws and how they fade, the strip of 21 vertices each
// written by geometry jobs on job threads, and one draw for all of them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Tests/Camera/RecordingCameraFixture.h"
#include "Tests/Camera/ShippedShaderSupport.h"

namespace
{
// ChunkVertices reads the recorded vertex data through this layout: position, packed colour, then
// texture coordinates. The field order and sizes have to match what the halo jobs write, or every
// check on a vertex compares the wrong values.
struct HaloVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

class HaloTest : public ShippedShaderFixture
{
protected:
    void SetUp() override
    {
        // Halo geometry is written by jobs, so the queue is created before the base fixture and,
        // in TearDown, destroyed after it. Everything the fixture holds then lives and dies while
        // the queue still exists.
        CreateJobQueue(2);
        ShippedShaderFixture::SetUp();
        UseShippedShader("Hidden/Internal-Halo");
        UseCamera(300.0f, 400.0f);
        halos = GetHaloManager();
        ASSERT_NE(halos, nullptr);
    }
    void TearDown() override
    {
        ShippedShaderFixture::TearDown();
        DestroyJobQueue();
    }

    // A halo seen at view position (x, y, -depth): the camera without a transform looks along +z.
    int32_t AddHalo(float x, float y, float depth, float size, ColorRGBA32 color = ColorRGBA32(200, 100, 50, 255), uint32_t layerMask = 1)
    {
        // A new record starts with default values, and UpdateHalo then fills it in by handle. The
        // handle is returned so that a test can delete the halo again.
        const int32_t handle = halos->AddHalo();
        halos->UpdateHalo(handle, Vector3f(x, y, depth), color, layerMask, nullptr, size);
        return handle;
    }
    void Render(int32_t replacementShader = 0)
    {
        // Calls from earlier renders are dropped first, so Draws and Vertices describe this render
        // alone. A replacement shader ID of 0 means an ordinary render.
        device.ClearCalls();
        CullResults results;
        results.replacementShaderID = replacementShader;
        halos->RenderRenderable(results, GetGlobalShaderState());
    }
    std::vector<HaloVertex> Vertices() { return ChunkVertices<HaloVertex>(); }

    HaloManager* halos = nullptr;
};
}

// The next handle is the last record's handle plus one, not a running counter. Deleting 2 from 1,
// 2, 3 leaves 3 last, so 4 follows; deleting 4 leaves 3 last again, so 4 is handed out a second
// time.
TEST_F(HaloTest, HandlesFollowTheLastRecord)
{
    EXPECT_EQ(halos->AddHalo(), 1);
    EXPECT_EQ(halos->AddHalo(), 2);
    EXPECT_EQ(halos->AddHalo(), 3);
    halos->DeleteHalo(2);
    ASSERT_EQ(halos->GetHalos().size(), 2u);
    EXPECT_EQ(halos->GetHalos()[0].handle, 1);
    EXPECT_EQ(halos->GetHalos()[1].handle, 3);
    EXPECT_EQ(halos->AddHalo(), 4);
    halos->DeleteHalo(4);
    EXPECT_EQ(halos->AddHalo(), 4) << "deleting the last lets its handle come again";
    // A new record, and an update of a handle nobody has.
    const HaloRecord& fresh = halos->GetHalos().back();
    EXPECT_EQ(fresh.color, ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layerMask, 1u);
    // An unknown handle must neither change the last record nor add a new one, which the size and
    // the count of 3 confirm.
    halos->UpdateHalo(99, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 2, nullptr, 5.0f);
    EXPECT_EQ(halos->GetHalos().back().size, 1.0f);
    EXPECT_EQ(halos->GetHalos().size(), 3u);
}

TEST_F(HaloTest, TheManagerDrawsAtQueue3000)
{
    bool found = false;
    for (const auto& entry : GetCameraRegistry().GetRenderables())
        found = found || (entry.first == 3000 && entry.second == halos);
    EXPECT_TRUE(found);
}

TEST_F(HaloTest, ThreeHalosAreOneStripOf63Vertices)
{
    AddHalo(0.5f, -0.25f, 4.0f, 2.0f);
    AddHalo(0.0f, 0.0f, 10.0f, 1.0f);
    AddHalo(-3.0f, 1.0f, 6.0f, 0.5f);
    Render();

    const std::vector<DrawBuffersRange> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(draws[0].vertexCount, 63u);
    EXPECT_EQ(draws[0].indexCount, 0u);
    const std::vector<HaloVertex> v = Vertices();
    ASSERT_EQ(v.size(), 63u);

    // The first halo at view (0.5, -0.25, -4), size 2: the centre raised by 0.666 towards the
    // camera, the ring at its depth.
    struct Point
    {
        float x, y, z, u, v;
    };
    // The ring lies at the centre plus and minus the size: x runs from 0.5 - 2 = -1.5 to 0.5 + 2 =
    // 2.5, y from -2.25 to 1.75. The centre's lift grows with the size, 0.333 x 2 = 0.666, which
    // gives z = -4 + 0.666 = -3.334.
    const Point C{0.5f, -0.25f, -3.334f, 0.5f, 0.5f}, L{-1.5f, -0.25f, -4, 0, 0.5f}, BL{-1.5f, -2.25f, -4, 0, 0},
        B{0.5f, -2.25f, -4, 0.5f, 0}, BR{2.5f, -2.25f, -4, 1, 0}, R{2.5f, -0.25f, -4, 1, 0.5f}, TR{2.5f, 1.75f, -4, 1, 1},
        T{0.5f, 1.75f, -4, 0.5f, 1}, TL{-1.5f, 1.75f, -4, 0, 1};
    // The centre comes back between ring points, so one strip draws a fan. L appears twice to
    // close the ring. The doubled C at both ends yields triangles without area, which lets the
    // next halo follow in the same strip with no visible bridge.
    const Point strip[21] = {C, C, L, C, BL, C, B, C, BR, C, R, C, TR, C, T, C, TL, C, L, C, C};
    for (int i = 0; i < 21; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(v[i].x, strip[i].x, 1e-5f);
        EXPECT_NEAR(v[i].y, strip[i].y, 1e-5f);
        EXPECT_NEAR(v[i].z, strip[i].z, 1e-5f);
        EXPECT_EQ(v[i].u, strip[i].u);
        EXPECT_EQ(v[i].v, strip[i].v);
        EXPECT_EQ(v[i].color, ColorRGBA32(200, 100, 50, 255)) << "exactly twice its size away: full colour";
    }
    // The third halo's first centre: (-3, 1, -6 + 0.1665).
    EXPECT_NEAR(v[42].x, -3.0f, 1e-5f);
    EXPECT_NEAR(v[42].z, -5.8335f, 1e-5f);
}

TEST_F(HaloTest, NearHalosFadeAndTooNearOrBehindAreNotDrawn)
{
    struct Case
    {
        float depth;
        bool drawn;
        ColorRGBA32 color;
    } cases[] = {
        {1.0f, true, ColorRGBA32(0, 0, 0, 0)},          // at its size: colour x 1 >> 8
        {1.5f, true, ColorRGBA32(100, 50, 25, 128)},    // k = 129
        {2.0f, true, ColorRGBA32(200, 100, 50, 255)},   // twice its size: full
        {30.0f, true, ColorRGBA32(200, 100, 50, 255)},
        {0.99f, false, {}},                             // nearer than its size
        {-3.0f, false, {}},                             // behind the camera
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        // With size 1 the depth is also the ratio of distance to size that decides the fade. At
        // 1.5 the factor 129 turns 200 into 200 x 129 >> 8 = 100 and alpha 255 into 128.
        const int32_t handle = AddHalo(0.0f, 0.0f, c.depth, 1.0f);
        Render();
        // When the only halo is rejected there is no draw at all, rather than a draw of zero
        // vertices.
        ASSERT_EQ(Draws().size(), c.drawn ? 1u : 0u);
        if (c.drawn)
        {
            const std::vector<HaloVertex> v = Vertices();
            ASSERT_EQ(v.size(), 21u);
            EXPECT_EQ(v[0].color, c.color);
            EXPECT_EQ(v[20].color, c.color);
        }
        // Without this the halos of earlier cases would pile up: a case would no longer have 21
        // vertices, and the rejected ones would still see a draw.
        halos->DeleteHalo(handle);
    }
}

TEST_F(HaloTest, CullingMaskReplacementAndTheMissingShader)
{
    AddHalo(0.0f, 0.0f, 5.0f, 1.0f, ColorRGBA32(255, 255, 255, 255), 1u << 3);
    cameraObject->SetCullingMask(~(1u << 3));
    Render();
    EXPECT_TRUE(Draws().empty()) << "layer 3 is not seen";
    cameraObject->SetCullingMask(1u << 3);
    // The halo shader's own ID is passed, so halos are left out of a replacement render even when
    // the replacement is the very shader they use.
    Render(mapper->FindShaderByName("Hidden/Internal-Halo")->GetInstanceID());
    EXPECT_TRUE(Draws().empty()) << "a replacement render draws no halos";
    // The mask still includes layer 3, so this render shows that the halo was there all along and
    // that only the replacement kept it away.
    Render();
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(HaloTest, ManyHalosStillOneDrawAndTheMatricesComeBack)
{
    for (int i = 0; i < 65; ++i)
        AddHalo(static_cast<float>(i), 0.0f, 5.0f, 1.0f);
    // The two translations differ in x, 1 against 4, so a restore that mixed up view and world
    // would be noticed at the end.
    Matrix4x4f view, world;
    view.SetTranslate(Vector3f(1, 2, 3));
    world.SetTranslate(Vector3f(4, 5, 6));
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    Render();
    const std::vector<DrawBuffersRange> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertexCount, 65u * 21u);
    const std::vector<HaloVertex> v = Vertices();
    ASSERT_EQ(v.size(), 65u * 21u);
    // Vertex 64 x 21 = 1344 is the first of the last halo, which was placed at x = 64. It proves
    // that each job writes at its own halos' offset in the shared buffer.
    EXPECT_EQ(v[64 * 21].x, 64.0f) << "the 65th halo, from the second job";
    // The draw saw an identity view; the saved matrices are back afterwards.
    const std::vector<GfxCall> views = device.CallsOf(kGfxOpSetViewMatrix);
    // Render clears the recorded calls, so the SetViewMatrix above is not counted. The two left
    // are the identity for the draw and the restore after it.
    ASSERT_EQ(views.size(), 2u);
    Matrix4x4f during;
    // The recorder keeps the matrix argument as raw bytes; 64 of them are the sixteen floats of a
    // Matrix4x4f.
    std::memcpy(during.GetPtr(), std::get<std::vector<uint8_t>>(views[0].args[0]).data(), 64);
    EXPECT_EQ(during.Get(0, 3), 0.0f);
    EXPECT_EQ(during.Get(0, 0), 1.0f);
    EXPECT_EQ(device.GetViewMatrix().Get(0, 3), 1.0f);
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 4.0f);
}

TEST_F(HaloTest, LinearRenderingConvertsTheColour)
{
    UseLinearColorSpace();
    // Depth 5 is more than twice the size, so no fade mixes with the conversion. For red, 200 /
    // 255 = 0.784 becomes about 0.578, and times 255 that rounds to 147.
    AddHalo(0.0f, 0.0f, 5.0f, 1.0f, ColorRGBA32(200, 100, 50, 77));
    Render();
    const std::vector<HaloVertex> v = Vertices();
    ASSERT_EQ(v.size(), 21u);
    // ((c / 255 + 0.055) / 1.055)^2.4 x 255, rounded; alpha kept.
    EXPECT_EQ(v[0].color, ColorRGBA32(147, 32, 8, 77));
}
