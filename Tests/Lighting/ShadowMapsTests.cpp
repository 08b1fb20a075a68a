// Shadow maps: size, format and memory budget, split distances and cascade counts, and the spot
// and cube-face matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Tests/Lighting/ShadowTestSupport.h"

namespace
{
// Checks shadow maps in three stages that follow the path of a real map. The size, format, budget
// and matrix functions are first fed plain numbers and a generous capability record, from which a
// test takes away what it wants to see missing. Headers are then built from a real camera cull,
// without scheduling a job, to check cascades and resolution. Last, whole jobs are prepared from a
// cull, waited for through their fence and released, including the cases that yield no job at all.
GraphicsCapabilities PlentyCaps()
{
    GraphicsCapabilities caps;
    caps.videoMemoryMB = 1024.0f;
    caps.maxRenderTextureSize = 8192;
    caps.maxCubeMapSize = 8192;
    caps.hasNativeShadowMaps = true;
    caps.hasRenderToCubemap = true;
    caps.isOpenGLES = true;
    caps.supportsRenderTextureFormat[0] = true;
    return caps;
}

TEST(ShadowMapSize, SizeTable)
{
    const GraphicsCapabilities plenty = PlentyCaps();
    GraphicsCapabilities little = plenty;
    little.videoMemoryMB = 256.0f;
    GraphicsCapabilities smallTargets = plenty;
    smallTargets.maxRenderTextureSize = 256;
    // A quarter of 1024 pixels is 256: the spot row doubles that to 512, while the point row stays
    // at 256. The shift then divides by a power of two, as in 512 >> 3 = 64 and 4096 >> 3 = 512.
    // Small results stop at a floor, which is 16 in the spot rows and 32 in the directional one.
    // The rows with little memory show a separate upper limit per light type: 1024 for a spot,
    // 2048 for a directional light, 512 for a point light.
    struct Case
    {
        const char* what;
        int type;
        Rectf rect;
        float width, height;
        int shift;
        const GraphicsCapabilities* caps;
        int size;
    } cases[] = {
        {"spot, a quarter of 1024 x 768", 0, Rectf(0, 0, 0.25f, 0.25f), 1024, 768, 0, &plenty, 512},
        {"the same at shift 3", 0, Rectf(0, 0, 0.25f, 0.25f), 1024, 768, 3, &plenty, 64},
        {"spot within the largest target", 0, Rectf(0, 0, 0.25f, 0.25f), 1024, 768, 0, &smallTargets, 256},
        {"spot of 1024 limited below 480 MB", 0, Rectf(0, 0, 1, 1), 1024, 768, 0, &little, 1024},
        {"tiny spot", 0, Rectf(0, 0, 0.001f, 0.001f), 1024, 768, 0, &plenty, 16},
        {"empty rectangle", 0, Rectf(0, 0, 0, 0), 1024, 768, 0, &plenty, 16},
        {"directional on 640 x 480", 1, Rectf(0, 0, 1, 1), 640, 480, 0, &plenty, 4096},
        {"directional below 480 MB", 1, Rectf(0, 0, 1, 1), 640, 480, 0, &little, 2048},
        {"directional at shift 3", 1, Rectf(0, 0, 1, 1), 640, 480, 3, &plenty, 512},
        {"directional on a tiny view", 1, Rectf(0, 0, 1, 1), 4, 4, 3, &plenty, 32},
        {"point, no doubling", 2, Rectf(0, 0, 0.25f, 0.25f), 1024, 768, 0, &plenty, 256},
        {"point limited below 480 MB", 2, Rectf(0, 0, 1, 1), 1024, 768, 0, &little, 512},
        {"another type", 3, Rectf(0, 0, 1, 1), 1024, 768, 0, &plenty, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateShadowMapSize(c.type, c.rect, c.width, c.height, c.shift, *c.caps), c.size) << c.what;
}

TEST(ShadowMapSize, ResolutionShiftStaysInTheWord)
{
    const struct
    {
        // The shift is 3 minus the resolution after clamping to 0..3, so 7 gives 0 and -100 gives
        // 3. The extremes of int are included because subtracting before clamping could overflow.
        // The smallest is spelled as a subtraction since 2147483648 does not fit an int literal.
        int resolution, shift;
    } cases[] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {7, 0}, {-100, 3}, {2147483647, 0}, {-2147483647 - 1, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(CalculateShadowResolutionShift(c.resolution), c.shift) << c.resolution;
    // Rounds up, leaving exact powers alone: 512 stays and 512.5 becomes 1024. Zero and NaN give
    // 1, and huge values stop at 1 << 30, because converting an out-of-range double to an integer
    // is undefined in C++.
    EXPECT_EQ(NextShadowMapPowerOfTwo(0.0), 1u);
    EXPECT_EQ(NextShadowMapPowerOfTwo(512.0), 512u);
    EXPECT_EQ(NextShadowMapPowerOfTwo(512.5), 1024u);
    EXPECT_EQ(NextShadowMapPowerOfTwo(1e30), 1u << 30);
    EXPECT_EQ(NextShadowMapPowerOfTwo(std::nan("")), 1u);
}

TEST(ShadowMapSize, FormatTable)
{
    // One record is changed step by step, so each check depends on the flags left by the lines
    // above it; moving a block changes what it tests.
    GraphicsCapabilities caps = PlentyCaps();
    int format = -1;
    ASSERT_TRUE(ChooseShadowMapFormat(1, caps, format));
    EXPECT_EQ(format, 3);
    caps.hasNativeShadowMaps = false;
    ASSERT_TRUE(ChooseShadowMapFormat(0, caps, format));
    EXPECT_EQ(format, 1) << "a depth texture without native shadow maps";
    ASSERT_TRUE(ChooseShadowMapFormat(2, caps, format));
    EXPECT_EQ(format, 0) << "ES devices encode the distance in colour";
    caps.supportsRenderTextureFormat[0] = false;
    EXPECT_FALSE(ChooseShadowMapFormat(2, caps, format));
    caps.supportsRenderTextureFormat[0] = true;
    caps.hasRenderToCubemap = false;
    EXPECT_FALSE(ChooseShadowMapFormat(2, caps, format)) << "no render-to-cube, no point map";
    caps.hasRenderToCubemap = true;
    caps.isOpenGLES = false;
    const struct
    {
        bool r32, rg32, r16;
        bool made;
        // The rows take formats away one at a time, which shows the order of preference: 14, then
        // 12, then 15.
        int format;
    } others[] = {{true, true, true, true, 14}, {false, true, true, true, 12}, {false, false, true, true, 15}, {false, false, false, false, -1}};
    for (const auto& o : others)
    {
        caps.supportsRenderTextureFormat[14] = o.r32;
        caps.supportsRenderTextureFormat[12] = o.rg32;
        caps.supportsRenderTextureFormat[15] = o.r16;
        // Reset so that the last row also proves that a failed choice leaves the output untouched.
        format = -1;
        EXPECT_EQ(ChooseShadowMapFormat(2, caps, format), o.made);
        EXPECT_EQ(format, o.format);
    }
}

TEST(ShadowMapSize, BudgetHalving)
{
    // The memory estimate reads the device's record: native shadow maps take only their depth.
    GetGraphicsCaps().hasNativeShadowMaps = true;
    // FitShadowMapToBudget takes no capability record, so these flags go into the global one,
    // while the budget itself is computed from the local copy below.
    GetGraphicsCaps().hasDepthRenderTextures = true;
    GraphicsCapabilities caps = PlentyCaps();
    caps.videoMemoryMB = 480.0f;
    caps.hasDepthRenderTextures = true;
    // (480 - 420) MB of video memory left, 0.3 of it: 18,432 KB.
    const int64_t budget = CalculateShadowMapBudgetKB(caps, 400LL << 20, 20LL << 20);
    EXPECT_EQ(budget, 18432);
    struct Case
    {
        int width, height, format;
        bool cube;
        int64_t budget;
        bool fits;
        int finalWidth, finalHeight;
    } cases[] = {
        {4096, 4096, 3, false, 18432, true, 2048, 2048},  // 32,768 KB of 16-bit depth, then 8,192
        {4096, 2048, 3, false, 18432, true, 4096, 2048},  // 16,384 KB fits
        {512, 512, 0, true, 4096, true, 256, 256},  // six faces of 4 bytes and the depth: 6,656 KB, then 1,664
        {20, 10, 3, false, 1, true, 20, 10},  // 400 bytes are 0 KB
        {16, 16, 3, false, 0, false, 4, 4},  // a budget of 0: halved until the width was 9 or less
        {16, 8, 3, false, 0, false, 8, 4},  // stops once the height was below 10
    };
    for (const Case& c : cases)
    {
        // The function halves its arguments in place, so each row works on copies. A failure also
        // leaves the reduced size behind: with a budget of 0, 16 x 16 goes to 8 x 8 and then 4 x 4
        // before it gives up.
        int w = c.width, h = c.height;
        EXPECT_EQ(FitShadowMapToBudget(w, h, c.format, c.cube, c.budget), c.fits) << c.width << "x" << c.height;
        EXPECT_EQ(w, c.finalWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.finalHeight) << c.width << "x" << c.height;
    }
}

TEST(ShadowMapMatrices, SpotMatrixMapsAPointIntoTheTexture)
{
    // A spot at (0, 5, 0) looking down with 90 degrees (cotangent 1), near 0.2, range 10: the
    // point (1, 0, 0.5) is 5 ahead, 1 right and 0.5 up in the light's view.
    Matrix4x4f localToWorld, worldToLocal, view, projection, shadow;
    localToWorld.SetTranslationRotation(Vector3f(0, 5, 0), Quaternionf(kR, 0, 0, kR));
    Matrix4x4f::InvertGeneral(localToWorld, worldToLocal);
    CalculateSpotShadowMatrices(worldToLocal, 1.0f, 0.2f, 10.0f, view, projection, shadow);
    const Vector3f p(1, 0, 0.5f);
    const Vector3f v = view.MultiplyPoint3(p);
    EXPECT_NEAR(v.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.5f, 1e-5f);
    EXPECT_NEAR(v.z, -5.0f, 1e-5f);
    // MultiplyPoint3 does not divide by w, so the test works it out from the matrix's bottom row.
    // Storage is column by column, which puts that row at elements 3, 7, 11 and 15.
    const float w = shadow[3] * p.x + shadow[7] * p.y + shadow[11] * p.z + shadow[15];
    const Vector3f t = shadow.MultiplyPoint3(p) / w;
    EXPECT_NEAR(w, 5.0f, 1e-5f);
    // The shadow matrix also moves clip space from -1..1 to 0..1. For x that is 1 / 5 = 0.2, then
    // 0.2 * 0.5 + 0.5 = 0.6; y gives 0.1 and so 0.55. Depth is 10.2 / 9.8 - 4 / (9.8 * 5) =
    // 0.959184 before the same step, and 0.979592 after it.
    EXPECT_NEAR(t.x, 0.6f, 1e-5f);
    EXPECT_NEAR(t.y, 0.55f, 1e-5f);
    EXPECT_NEAR(t.z, 0.979592f, 1e-5f);
    CalculateSpotShadowMatrices(worldToLocal, 1.0f, 0.01f, 10.0f, view, projection, shadow);
    // With the near plane raised to 0.1 this element is 2 / -9.9, about -0.202; the 0.01 passed in
    // would give about -0.020, far outside the tolerance.
    EXPECT_NEAR(projection.Get(2, 3), 2.0f * 0.1f * 10.0f / (0.1f - 10.0f), 1e-5f) << "near at least 0.1";
}

TEST(ShadowMapMatrices, CubeFacesLookAlongTheSixAxes)
{
    Matrix4x4f views[6], projections[6];
    Vector3f directions[6];
    CalculateCubeFaceMatrices(Vector3f(1, 2, 3), 0.05f, 10.0f, views, projections, directions);
    const Vector3f expected[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f)
    {
        EXPECT_EQ(directions[f], expected[f]) << f;
        // Four units along the face's direction is straight ahead, four deep.
        const Vector3f v = views[f].MultiplyPoint3(Vector3f(1, 2, 3) + expected[f] * 4.0f);
        EXPECT_NEAR(v.x, 0.0f, 1e-5f) << f;
        EXPECT_NEAR(v.y, 0.0f, 1e-5f) << f;
        EXPECT_NEAR(v.z, -4.0f, 1e-5f) << f;
        // 90 degrees, near 0.1, far 10.1.
        EXPECT_NEAR(projections[f].Get(0, 0), 1.0f, 1e-5f);
        // The near plane of 0.05 is raised to 0.1 and the range of 10 is extended by that amount,
        // which makes this element 10.2 / -10 = -1.02.
        EXPECT_NEAR(projections[f].Get(2, 2), (10.1f + 0.1f) / (0.1f - 10.1f), 1e-5f);
    }
    // Face 0's rows: (0, 0, -1), (0, -1, 0), (-1, 0, 0).
    const Vector3f v = views[0].MultiplyPoint3(Vector3f(1 + 4, 2 + 1, 3 + 2));
    EXPECT_NEAR(v.x, -2.0f, 1e-5f);
    EXPECT_NEAR(v.y, -1.0f, 1e-5f);
}

class ShadowMapHeaderTest : public ShadowTest
{
protected:
    void SetUp() override
    {
        ShadowTest::SetUp();
        camera = MakeCamera("Camera");
        sun = MakeShadowLight(kLightDirectional, Vector3f(0, 10, 0), Quaternionf(kR, 0, 0, kR));
        Level().shadowCascades = 4;
        Level().shadowCascade2Split = 0.25f;
        Level().shadowCascade4Split = Vector3f(0.1f, 0.3f, 0.6f);
        Level().shadowDistance = 100.0f;
    }
    // The header for the sun over the camera's latest cull.
    void Setup(ShadowMapJobHeader& header)
    {
        camera->Cull(results);
        ASSERT_TRUE(results.valid);
        const Vector3f inf(1e30f, 1e30f, 1e30f);
        // The sun is the only light this fixture makes, so it is the first active light. The huge
        // but finite bounds let receivers lie anywhere without counting as empty.
        SetupShadowMapHeader(header, results, results.activeLights->lights[0], MinMaxAABB(-inf, inf));
    }
    Camera* camera = nullptr;
    Light* sun = nullptr;
    CullResults results;
};

TEST_F(ShadowMapHeaderTest, CascadesFollowTheSettingsAndTheCamera)
{
    struct Case
    {
        const char* what;
        bool screenSpace, orthographic;
        // The asked count becomes 1, 2 or 4: 3 drops to 2, 1000 to 4, and zero or less rises to 1.
        // Columns times rows equals the result, so each cascade has one tile. An orthographic
        // camera, or screen-space shadows turned off, forces a single cascade whatever the level
        // asks for.
        int asked, cascades, columns, rows;
    } cases[] = {
        {"screen-space shadows off", false, false, 4, 1, 1, 1},
        {"four", true, false, 4, 4, 2, 2},
        {"two", true, false, 2, 2, 2, 1},
        {"an orthographic camera", true, true, 4, 1, 1, 1},
        {"3 at run time", true, false, 3, 2, 2, 1},
        {"1000 at run time", true, false, 1000, 4, 2, 2},
        {"0 at run time", true, false, 0, 1, 1, 1},
        {"-5 at run time", true, false, -5, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        SetScreenSpaceShadows(c.screenSpace);
        camera->SetOrthographic(c.orthographic);
        Level().shadowCascades = c.asked;
        ShadowMapJobHeader header;
        Setup(header);
        EXPECT_EQ(header.cascadeCount, c.cascades) << c.what;
        EXPECT_EQ(header.gridColumns, c.columns) << c.what;
        EXPECT_EQ(header.gridRows, c.rows) << c.what;
        // The splits start at the camera's near distance and the last cascade in use ends at the
        // shadow distance. Entries past that must still increase strictly: with one cascade, entry
        // 1 is 100 and entries 2 to 4 lie beyond it.
        EXPECT_FLOAT_EQ(header.splitDistances[0], 0.3f) << c.what;
        EXPECT_FLOAT_EQ(header.splitDistances[c.cascades], 100.0f) << c.what;
        for (int i = 1; i <= kMaxShadowCascades; ++i)
            EXPECT_GT(header.splitDistances[i], header.splitDistances[i - 1]) << c.what << " " << i;
        for (int i = c.cascades; i < kMaxShadowCascades; ++i)
            for (int e = 0; e < 16; ++e)
                EXPECT_EQ(header.shadowMatrices[i][e], 0.0f) << "slots past the cascades are zero";
    }
}

TEST_F(ShadowMapHeaderTest, DirectionalMapsOfOneTwoAndFourCascades)
{
    GraphicsCapabilities caps = PlentyCaps();
    SetScreenSpaceShadows(true);
    Level().shadowResolution = 3;  // shift 0
    const struct
    {
        // The size is that of the whole atlas. Two cascades sit side by side as 2048 x 2048 tiles,
        // which halves the height; four fill a 2 x 2 grid of such tiles.
        int cascades, width, height;
    } cases[] = {{1, 4096, 4096}, {2, 4096, 2048}, {4, 4096, 4096}};
    SetScreenSize(640, 480);
    for (const auto& c : cases)
    {
        Level().shadowCascades = c.cascades;
        ShadowMapJobHeader header;
        Setup(header);
        ASSERT_FLOAT_EQ(header.camera.viewportWidth, 640.0f);
        // A budget of 1 << 40 KB is far above these sizes, so no halving can blur the result.
        ASSERT_TRUE(ChooseShadowMapSizeAndFormat(header, Rectf(0, 0, 1, 1), caps, 1LL << 40));
        EXPECT_EQ(header.width, c.width) << c.cascades;
        EXPECT_EQ(header.height, c.height) << c.cascades;
        EXPECT_EQ(header.format, 3);
        EXPECT_FALSE(header.isCube);
    }
    sun->GetLightData().m_Shadows.m_Resolution = 7;  // stored out of range: the largest
    ShadowMapJobHeader header;
    Setup(header);
    EXPECT_EQ(header.resolutionShift, 0);
    // The level is still at 3, which would give shift 0. A shift of 3 therefore shows that -100 is
    // clamped as the light's own value and is not read as a request for the level's setting.
    sun->GetLightData().m_Shadows.m_Resolution = -100;
    Setup(header);
    EXPECT_EQ(header.resolutionShift, 3);
    sun->GetLightData().m_Shadows.m_Resolution = -1;
    Level().shadowResolution = 2;
    Setup(header);
    EXPECT_EQ(header.resolutionShift, 1) << "-1 takes the level's";
}
}  // namespace

namespace
{
class ShadowMapJobTest : public ShadowTest
{
protected:
    void SetUp() override
    {
        ShadowTest::SetUp();
        GraphicsCapabilities& caps = GetGraphicsCaps();
        caps.videoMemoryMB = 1024.0f;
        caps.maxRenderTextureSize = caps.maxCubeMapSize = 4096;
        caps.isOpenGLES = true;
        caps.supportsRenderTextureFormat[0] = true;
        // No workers are started, so these tests do not depend on thread timing. The queue has to
        // exist before the first cull, since culling schedules jobs.
        CreateJobQueue(0);
        camera = MakeCamera("Camera");
    }
    void TearDown() override
    {
        // The cull's jobs finish before the queue goes.
        SyncJobFence(results.lightListFence);
        results.shadowCasters.clear();
        DestroyJobQueue();
        ShadowTest::TearDown();
    }
    // Finds the light by its owner's instance ID, so tests need not know its place among the
    // active lights. The returned reference points into results, which is why tests fetch it again
    // after a new cull. Checks in here use EXPECT and ADD_FAILURE because gtest's ASSERT macros
    // need a function that returns void.
    const ActiveLight& Cull(Light& light)
    {
        camera->Cull(results);
        EXPECT_TRUE(results.valid);
        for (const ActiveLight& a : results.activeLights->lights)
            if (a.light->m_OwnerInstanceID == light.GetInstanceID())
                return a;
        ADD_FAILURE() << "the light is not active";
        return results.activeLights->lights[0];
    }
    Camera* camera = nullptr;
    CullResults results;
};

TEST_F(ShadowMapJobTest, NoMapForEmptyReceiversNoCastersOrNoRoom)
{
    Light* sun = MakeShadowLight(kLightDirectional, Vector3f(0, 10, 0), Quaternionf(kR, 0, 0, kR));
    const float inf = std::numeric_limits<float>::infinity();
    const MinMaxAABB receivers(Vector3f(-1, -1, 5), Vector3f(1, 1, 7));
    {
        const ActiveLight& light = Cull(*sun);
        ASSERT_NE(light.shadowCasterEntry, nullptr);
        // Minimum above maximum is the empty form of a bounding box. The next check sets only the
        // minimum to infinity, which must be enough to count as empty.
        EXPECT_EQ(PrepareShadowMapJob(results, light, MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf))), nullptr) << "no receivers";
        EXPECT_EQ(PrepareShadowMapJob(results, light, MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(1, 1, 1))), nullptr) << "minimum empty";
        EXPECT_EQ(PrepareShadowMapJob(results, light, receivers), nullptr) << "nothing casts";
    }
    AddBox(Vector3f(0, 0, 6));
    {
        // The box was added after the previous cull, so the light needs a fresh one before its
        // caster list can contain it.
        const ActiveLight& light = Cull(*sun);
        ShadowMapJobHeader* header = PrepareShadowMapJob(results, light, receivers);
        ASSERT_NE(header, nullptr) << "one caster culled";
        SyncJobFence(header->fence);
        EXPECT_EQ(header->renderNodes.GetNodeCount(), 1u);
        // A job exists as soon as one caster survives culling, even when it then has nothing to
        // draw; callers must wait for it and release it all the same.
        EXPECT_TRUE(header->casters.empty()) << "a renderer without materials draws no part";
        ReleaseShadowMapJob(header);

        GetGraphicsCaps().videoMemoryMB = 0.0f;  // a budget of 0
        EXPECT_EQ(PrepareShadowMapJob(results, light, receivers), nullptr);
    }
    GetGraphicsCaps().videoMemoryMB = 1024.0f;
    Light* point = MakeShadowLight(kLightPoint, Vector3f(0, 2, 6), Quaternionf(), 1, 5.0f);
    GetGraphicsCaps().hasRenderToCubemap = false;
    {
        // Cube targets are part of shadow support; without them no light casts at all.
        const ActiveLight& light = Cull(*point);
        EXPECT_EQ(light.shadowCasterEntry, nullptr);
    }
}

// A caster that, told it became visible, destroys another caster at once, as a script may.
class DoomingBox : public BoxRenderer
{
public:
    // Keeps a reference to the owner's slot, not to the box, so that it can destroy the victim and
    // leave the slot null. The slot must stay at the same address for as long as this box lives.
    DoomingBox(const Vector3f& center, std::unique_ptr<BoxRenderer>& victim, int32_t victimHandle)
        : BoxRenderer(center, 0.25f, 0), m_Victim(victim), m_VictimHandle(victimHandle)
    {
    }
    void RendererBecameVisible() override
    {
        BoxRenderer::RendererBecameVisible();
        // A null slot means the victim is already gone, which makes further notifications
        // harmless.
        if (m_Victim == nullptr)
            return;
        // The scene gives up the renderer before it is destroyed, so it is not asked to remove an
        // object that no longer exists.
        GetRendererScene().RemoveRenderer(m_VictimHandle);
        m_Victim.reset();
    }

private:
    std::unique_ptr<BoxRenderer>& m_Victim;
    int32_t m_VictimHandle;
};

TEST_F(ShadowMapJobTest, ACasterDestroyedWhileTheCastersAreToldTheyAreSeenIsLeftOut)
{
    Light* sun = MakeShadowLight(kLightDirectional, Vector3f(0, 10, 0), Quaternionf(kR, 0, 0, kR));
    // Both above the view (see below), over the receivers; the first one told destroys the second.
    boxes.push_back(nullptr);
    // Both slots are filled before the next line binds a reference to boxes[1]. Growing the vector
    // after that could move its elements and leave the reference dangling.
    boxes.push_back(std::make_unique<BoxRenderer>(Vector3f(0.6f, 6, 6), 0.25f, 0));
    boxes[0] = std::make_unique<DoomingBox>(Vector3f(0, 6, 6), boxes[1], 1);
    ASSERT_EQ(GetRendererScene().AddRenderer(boxes[0].get()), 0);
    // The handle 1 was given to the first box before this one was registered, so the test stops
    // here if the scene numbers them differently.
    ASSERT_EQ(GetRendererScene().AddRenderer(boxes[1].get()), 1);
    const ActiveLight& light = Cull(*sun);
    // Both boxes are casters after the cull. The second disappears only while the job is being
    // prepared, when the casters are told they are visible.
    EXPECT_EQ(CasterBoxes(results, *sun), (std::set<size_t>{0, 1}));
    ShadowMapJobHeader* header = PrepareShadowMapJob(results, light, MinMaxAABB(Vector3f(-1, -1, 5), Vector3f(1, 1, 7)));
    EXPECT_EQ(boxes[1], nullptr);
    ASSERT_NE(header, nullptr);
    SyncJobFence(header->fence);
    EXPECT_EQ(header->renderNodes.GetNodeCount(), 1u) << "the destroyed caster draws nothing";
    ReleaseShadowMapJob(header);
    // The removal was still pending; applying it leaves the first box as the only renderer.
    GetRendererScene().ApplyPendingRemovals();
    EXPECT_EQ(GetRendererScene().GetCount(), 1u);
}

// A caster the camera cannot see still shadows what it does see: its map is made from the light's
// own culling, not from the visible renderers.
TEST_F(ShadowMapJobTest, ACasterAboveTheViewStillGetsAMap)
{
    Light* sun = MakeShadowLight(kLightDirectional, Vector3f(0, 10, 0), Quaternionf(kR, 0, 0, kR));
    // At z = 6 the 60-degree view reaches 3.46 up; the box is 5.75 to 6.25 up, over the receivers.
    const size_t above = static_cast<size_t>(AddBox(Vector3f(0, 6, 6)));
    const ActiveLight& light = Cull(*sun);
    EXPECT_TRUE(VisibleBoxes(results).empty());
    EXPECT_EQ(CasterBoxes(results, *sun), (std::set<size_t>{above}));
    // Culling leaves this byte at 0 and preparing the job sets it to 1, so the two checks have to
    // stay on either side of PrepareShadowMapJob.
    EXPECT_EQ(boxes[above]->IsVisibleByte(), 0) << "the camera did not see it";
    ShadowMapJobHeader* header = PrepareShadowMapJob(results, light, MinMaxAABB(Vector3f(-1, -1, 5), Vector3f(1, 1, 7)));
    ASSERT_NE(header, nullptr);
    SyncJobFence(header->fence);
    EXPECT_EQ(header->renderNodes.GetNodeCount(), 1u);
    EXPECT_EQ(boxes[above]->IsVisibleByte(), 1) << "seen as the light's caster";
    ReleaseShadowMapJob(header);
}
}  // namespace
