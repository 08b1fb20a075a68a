// Lens flares: slots and camera fades, visibility (screen borders, far distance, a ray test
// double, fades in and out over frames) run as jobs on job threads, the quads written by vertex
// jobs, one draw per run of one texture, and the lights and flare layers that feed the manager.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Lighting/LensFlare.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Camera/ShippedShaderSupport.h"

namespace
{
// Vertices() lays this struct over the recorded chunk bytes, so the order and size of its fields
// have to match what the flare jobs write: 12 bytes of position, 4 of colour and 8 of texture
// coordinates, 24 in total.
struct FlareVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

// The clock source is handed over as a plain function, so its value has to live in a global. It
// outlasts a test, which is why the test that uses it first sets it back to 0.
double g_Now = 0.0;
double FakeClock() { return g_Now; }

// Records every ray and answers whether it hits.
class TestRaycast : public IRaycast
{
public:
    // This name hides the engine's own Ray inside the class, so the overrides below have to write
    // ::Ray for their parameters.
    struct Ray
    {
        Vector3f origin, direction;
        uint32_t mask;
        float distance;
    };
    // Flares are tested through Raycast alone in these tests, so the other queries answer with
    // nothing hit and leave no record.
    int IntersectSegments(const RaycastSegment*, int, SegmentHit*, uint32_t, bool, int, int, bool) override { return 0; }
    bool Raycast(const ::Ray& ray, RaycastHit&, float distance, uint32_t layerMask, int) override
    {
        // Visibility jobs on several threads may call this at once. The lock covers the growth of
        // the vector; the tests read rays and change hits between frames, when RenderFlares has
        // returned.
        std::lock_guard<std::mutex> lock(mutex);
        // Rays are kept in the order of arrival, which need not be the order of the flare slots.
        rays.push_back(Ray{ray.m_Origin, ray.m_Direction, layerMask, distance});
        return hits;
    }
    void RaycastAll(const ::Ray&, dynamic_array<RaycastHit, alignof(RaycastHit)>&, float, uint32_t, int) override {}
    Palvo::GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
    std::mutex mutex;
    std::vector<Ray> rays;
    bool hits = false;
};

// Each test gets a 300 x 300 camera already registered with the flare manager and two textures of
// equal size. Tests fill slots through AddFlare(), run one Frame(), then read the fades by slot or
// the recorded draws and vertices of that frame.
class FlareTest : public ShippedShaderFixture
{
protected:
    void SetUp() override
    {
        // The job queue is created before the base fixture and destroyed after it, so jobs can run
        // for as long as the device and the camera exist.
        CreateJobQueue(2);
        ShippedShaderFixture::SetUp();
        UseShippedShader("Hidden/Internal-Flare");
        UseCamera(300.0f, 300.0f);
        flares = &GetFlareManager();
        // The manager's material needs the flare shader registered above. A fatal failure in SetUp
        // skips the test body, so no test runs without a material.
        ASSERT_NE(flares->GetMaterial(), nullptr);
        // Registration is what gives the camera its list of fades. Fade() dereferences that list,
        // so it may not be called once the camera is removed.
        flares->AddCamera(cameraObject);
        textureA = MakeTexture();
        textureB = MakeTexture();
    }
    void TearDown() override
    {
        // The ray test double is a local of the test body and is already destroyed here, so the
        // pointer to it is dropped before anything else is torn down.
        SetIRaycast(nullptr);
        // Most tests count on a frame of one whole second, which holds while no time manager is
        // set, so one left behind would change their fades.
        SetManagerByIndex(kTimeManager, nullptr);
        TimeManager::SetRealtimeSource(nullptr);
        ShippedShaderFixture::TearDown();
        DestroyJobQueue();
    }

    static Texture2D* MakeTexture()
    {
        // The 64 x 64 size matters to the expected coordinates: half a texel is 0.5 / 64 = 1/128,
        // the inset that the quads show.
        Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        EXPECT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1, nullptr));
        return texture;
    }
    // Size 10 gives a quad of half size 0.5 at depth 5. With fade set and the light's colour off,
    // the quad's colour is the element's own times the brightness; tests switch on single flags
    // from there.
    static FlareElement Element(int32_t image = 0, float position = 0.0f)
    {
        FlareElement e;
        e.imageIndex = image;
        e.position = position;
        e.size = 10.0f;
        e.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
        e.useLightColor = 0;
        e.rotate = 0;
        e.zoom = 0;
        e.fade = 1;
        return e;
    }
    // The fields are written directly, without a load step. The default layout 2 is the one whose
    // image 0 covers the whole texture.
    static Flare* MakeFlare(Texture* texture, std::vector<FlareElement> elements, int32_t layout = 2)
    {
        Flare* flare = NewObjectWithInstanceID<Flare>(kMemBaseObject);
        flare->m_Elements = std::move(elements);
        flare->m_FlareTexture = PPtr<Texture>(texture);
        flare->m_TextureLayout = layout;
        flare->m_UseFog = 0;
        return flare;
    }
    // The manager works in two steps: AddFlare() reserves a slot with default values and
    // UpdateFlare() fills it. The last two arguments are the layer mask and the ignored layers; 6
    // has bits 1 and 2 set, so rays skip those layers. The returned slot is also the index for
    // Fade().
    int AddFlare(const Flare* flare, const Vector3f& position, bool directional = false, float strength = 1.0f, float fadeSpeed = 3.0f,
                 const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1))
    {
        const int index = flares->AddFlare();
        flares->UpdateFlare(index, flare, position, directional, color, strength, fadeSpeed, 1u, 6u);
        return index;
    }
    void Frame()
    {
        // Clearing first makes Draws() and Vertices() describe this frame alone, even when a test
        // renders several.
        device.ClearCalls();
        flares->RenderFlares();
    }
    // The fades run parallel to the flare slots, one list for each registered camera; at() throws
    // if the slot has no fade yet.
    float Fade(int index) { return flares->GetFades(cameraObject)->at(static_cast<size_t>(index)); }
    std::vector<FlareVertex> Vertices() { return ChunkVertices<FlareVertex>(); }

    FlareManager* flares = nullptr;
    Texture2D* textureA = nullptr;
    Texture2D* textureB = nullptr;
};

// Positions are in view space, where the camera looks along -z, so a flare 5 ahead has z = -5.
// Texture coordinates get the tighter tolerance because a wrong inset is as small as 1/128.
void ExpectVertex(const FlareVertex& v, float x, float y, float z, float u, float vv)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.u, u, 1e-6f);
    EXPECT_NEAR(v.v, vv, 1e-6f);
}
}

TEST_F(FlareTest, SlotsAreReusedWithTheirFadesBackAtZero)
{
    const Flare* flare = MakeFlare(textureA, {Element()});
    EXPECT_EQ(AddFlare(flare, Vector3f(0, 0, 5)), 0);
    EXPECT_EQ(AddFlare(flare, Vector3f(0.5f, 0, 5)), 1);
    Frame();  // no time manager: one whole second per frame
    // A fade grows by time x speed: 0 + 1 x 3 = 3, capped at 1, so a single frame takes both
    // flares to full.
    EXPECT_EQ(Fade(0), 1.0f);
    EXPECT_EQ(Fade(1), 1.0f);
    // Deleting marks the slot as free without closing the gap, so index 1 still names the second
    // flare. The next AddFlare() takes the free slot before it grows the list.
    flares->DeleteFlare(0);
    EXPECT_EQ(flares->GetFlares()[0].used, 0);
    EXPECT_EQ(flares->AddFlare(), 0);
    // If the slot kept its old 1, the new flare would show at full brightness in its first frame
    // instead of fading in. The neighbour's fade must survive the reset.
    EXPECT_EQ(Fade(0), 0.0f);
    EXPECT_EQ(Fade(1), 1.0f);
    // Slots 0 and 1 are both taken again, so this one is appended, and the camera's fades have to
    // grow with it to three.
    EXPECT_EQ(flares->AddFlare(), 2);
    const FlareEntry& fresh = flares->GetFlares()[2];
    // A slot that was reserved but not yet updated names no flare, has every layer bit set and has
    // strength 0.
    EXPECT_EQ(fresh.flare, 0);
    EXPECT_EQ(fresh.layerMask, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.ignoreLayers, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.strength, 0.0f);
    EXPECT_EQ(fresh.fadeSpeed, 3.0f);
    EXPECT_EQ(flares->GetFades(cameraObject)->size(), 3u);
}

TEST_F(FlareTest, FadeSpeedThreeAtSixtyFramesASecond)
{
    g_Now = 0.0;
    // The source is switched before the manager is created and reset, so that its times start from
    // g_Now and not from the real clock.
    TimeManager::SetRealtimeSource(&FakeClock);
    TimeManager* time = NewObjectWithInstanceID<TimeManager>(kMemBaseObject);
    time->ResetToDefaults();
    time->OnAfterLoad(0);
    time->ResetTime(true);
    SetManagerByIndex(kTimeManager, time);
    // Two frames bring the clock to its steady 1/60 s steps.
    time->Update();
    g_Now += 1.0 / 60.0;
    time->Update();

    const Flare* flare = MakeFlare(textureA, {Element()});
    AddFlare(flare, Vector3f(0, 0, 5));
    // The clock moves first, then the manager takes the new delta, then the flares render with it.
    // The assertion returns from the lambda alone: after a wrong delta that frame is not rendered,
    // but the loop around it goes on.
    auto frame = [&]() {
        g_Now += 1.0 / 60.0;
        time->Update();
        ASSERT_NEAR(time->GetDeltaTime(), 1.0f / 60.0f, 1e-6f);
        Frame();
    };
    // One frame adds 3 / 60 = 0.05, so 19 frames give 0.95 and the twentieth reaches 1.
    for (int i = 1; i <= 19; ++i)
        frame();
    EXPECT_NEAR(Fade(0), 0.95f, 1e-5f);
    frame();
    EXPECT_EQ(Fade(0), 1.0f) << "full after 20 frames";
    // Behind the camera now: out at half the speed.
    flares->UpdateFlare(0, flare, Vector3f(0, 0, -5), false, ColorRGBAf(1, 1, 1, 1), 1.0f, 3.0f, 1u, 6u);
    // Fading out takes 3 / 2 / 60 = 0.025 off per frame: 1 - 39 x 0.025 = 0.025 is left, and the
    // fortieth frame reaches 0.
    for (int i = 1; i <= 39; ++i)
        frame();
    EXPECT_NEAR(Fade(0), 0.025f, 1e-5f);
    // Drawing depends on the fade and not on visibility, so a flare that is already hidden keeps
    // its quad until the fade is 0.
    EXPECT_EQ(Draws().size(), 1u) << "still drawn";
    frame();
    EXPECT_EQ(Fade(0), 0.0f) << "gone after 40 frames";
    EXPECT_TRUE(Draws().empty());
}

TEST_F(FlareTest, ScreenBordersAndTheFarPlane)
{
    // An orthographic camera of size 1 over a square screen: viewport x = (world x + 1) / 2, exactly.
    cameraObject->SetOrthographic(true);
    cameraObject->SetOrthographicSize(1.0f);
    cameraObject->SetFarClipPlane(10.0f);
    const Flare* flare = MakeFlare(textureA, {Element()});
    // The borders themselves count as outside: x = -1 maps to (-1 + 1) / 2 = 0 and stays dark,
    // while x = -0.99 maps to 0.005 and shows. For directional cases the position holds the
    // direction the light shines in.
    struct Case
    {
        const char* name;
        Vector3f position;
        bool directional;
        float fade;
    } cases[] = {
        {"left border x = 0", Vector3f(-1.0f, 0.0f, 5.0f), false, 0.0f},
        {"right border x = 1", Vector3f(1.0f, 0.0f, 5.0f), false, 0.0f},
        {"bottom border y = 0", Vector3f(0.0f, -1.0f, 5.0f), false, 0.0f},
        {"just inside", Vector3f(-0.99f, 0.99f, 5.0f), false, 1.0f},
        {"beyond the far plane", Vector3f(0.0f, 0.0f, 11.0f), false, 0.0f},
        // Shining towards the camera from in front of it: a direction has no distance.
        {"directional ignores the far plane", Vector3f(0.0f, 0.0f, -20.0f), true, 1.0f},
        {"directional from behind", Vector3f(0.0f, 0.0f, 20.0f), true, 0.0f},
        {"behind the camera", Vector3f(0.0f, 0.0f, -5.0f), false, 0.0f},
    };
    // The cases share one frame, each in its own slot, so a result is looked up by slot and
    // reported by case name.
    std::vector<int> slots;
    for (const Case& c : cases)
        slots.push_back(AddFlare(flare, c.position, c.directional));
    // With one second per frame and speed 3 a fade ends at exactly 0 or 1, so it tells visible
    // from hidden without a tolerance.
    Frame();
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(Fade(slots[i]), cases[i].fade) << cases[i].name;

    // A visible flare that moves beyond the far plane fades out (at half speed: 1 - 1.5, at least 0).
    flares->UpdateFlare(slots[3], flare, Vector3f(0.0f, 0.0f, 11.0f), false, ColorRGBAf(1, 1, 1, 1), 1.0f, 3.0f, 1u, 6u);
    // The directional flare remains visible as the control: its fade has to stay at 1 in the same
    // frame that takes the other to 0.
    flares->UpdateFlare(slots[5], flare, Vector3f(0.0f, 0.0f, -20.0f), true, ColorRGBAf(1, 1, 1, 1), 1.0f, 1.0f, 1u, 6u);
    Frame();
    EXPECT_EQ(Fade(slots[3]), 0.0f);
    EXPECT_EQ(Fade(slots[5]), 1.0f);
}

TEST_F(FlareTest, TheRayTestHidesAFlare)
{
    TestRaycast raycast;
    SetIRaycast(&raycast);
    const Flare* flare = MakeFlare(textureA, {Element()});
    // The position is chosen for a distance of exactly 5 from the camera at the origin: 1.4 x 1.4
    // + 4.8 x 4.8 = 1.96 + 23.04 = 25. The unit direction is then (0, 0.28, 0.96).
    AddFlare(flare, Vector3f(0.0f, 1.4f, 4.8f));
    AddFlare(flare, Vector3f(0.0f, 0.0f, -1.0f), true);
    raycast.hits = true;
    // Both fades start at 0 and every ray reports a hit, so neither may rise, although both flares
    // are on the screen.
    Frame();
    EXPECT_EQ(Fade(0), 0.0f);
    EXPECT_EQ(Fade(1), 0.0f);
    ASSERT_EQ(raycast.rays.size(), 2u);
    // Every layer but 1 and 2; to the flare over its distance, or against the light's direction.
    for (const TestRaycast::Ray& ray : raycast.rays)
    {
        EXPECT_EQ(ray.mask, ~6u);
        EXPECT_EQ(ray.origin.x, 0.0f);
    }
    // The two rays may have been recorded in either order, so the point flare's ray is recognised
    // by its length of 5.
    const bool pointFirst = raycast.rays[0].distance == 5.0f;
    const TestRaycast::Ray& point = raycast.rays[pointFirst ? 0 : 1];
    const TestRaycast::Ray& directional = raycast.rays[pointFirst ? 1 : 0];
    EXPECT_FLOAT_EQ(point.distance, 5.0f);
    EXPECT_NEAR(point.direction.y, 0.28f, 1e-6f);
    EXPECT_NEAR(point.direction.z, 0.96f, 1e-6f);
    // A directional light has no distance of its own, so its ray gets this fixed length. It runs
    // along +z because the light shines along -z.
    EXPECT_EQ(directional.distance, 10000.0f);
    EXPECT_EQ(directional.direction.z, 1.0f);
    // The same flares with the ray unblocked reach full in one frame, which shows that the hit
    // alone was hiding them.
    raycast.hits = false;
    Frame();
    EXPECT_EQ(Fade(0), 1.0f);
    EXPECT_EQ(Fade(1), 1.0f);
}

TEST_F(FlareTest, OneDrawPerRunOfOneTexture)
{
    const Flare* a = MakeFlare(textureA, {Element()});
    const Flare* b = MakeFlare(textureB, {Element()});
    AddFlare(a, Vector3f(0, 0, 5));
    AddFlare(a, Vector3f(0.5f, 0, 5));
    Frame();
    std::vector<DrawBuffersRange> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // Two flares of one element and one texture share a draw: 2 x 4 vertices and 2 x 6 indices.
    EXPECT_EQ(draws[0].vertexCount, 8u);
    EXPECT_EQ(draws[0].indexCount, 12u);

    // The slots now hold textures A, B, A. Runs follow slot order and are not sorted by texture,
    // so the two A flares cannot be joined across B.
    AddFlare(a, Vector3f(-0.5f, 0, 5));
    flares->UpdateFlare(1, b, Vector3f(0.5f, 0, 5), false, ColorRGBAf(1, 1, 1, 1), 1.0f, 3.0f, 1u, 6u);
    Frame();
    draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(draws[i].vertexCount, 4u);
        EXPECT_EQ(draws[i].indexCount, 6u);
        EXPECT_EQ(draws[i].firstIndexByte, draws[0].firstIndexByte) << "every run starts at the chunk's first quad indices";
        // The quad indices are the same for every run, so a run is selected by its base vertex: 0,
        // 4 and 8 past the first one.
        EXPECT_EQ(draws[i].baseVertex, draws[0].baseVertex + 4 * i);
    }
}

TEST_F(FlareTest, ElementQuadsColoursAndThePositionAlongTheAxis)
{
    FlareElement plain = Element();
    FlareElement rotated = Element();
    rotated.rotate = 1;
    FlareElement centred = Element(0, 1.0f);
    FlareElement lit = Element();
    lit.useLightColor = 1;
    lit.fade = 0;
    // Elements are written in this order at four vertices each: plain at 0 to 3, rotated at 4 to
    // 7, centred at 8 to 11 and lit at 12 to 15.
    const Flare* flare = MakeFlare(textureA, {plain, rotated, centred, lit});
    AddFlare(flare, Vector3f(1.0f, 0.5f, 5.0f), false, 1.0f, 3.0f, ColorRGBAf(0.5f, 1.0f, 1.0f, 1.0f));
    Frame();
    const std::vector<FlareVertex> v = Vertices();
    ASSERT_EQ(v.size(), 16u);
    // View (1, 0.5, -5); half size 10 x -5 x 0.01 = -0.5; layout 2 on 64 texels: inset 1/128.
    const float lo = 0.0078125f, hi = 0.9921875f;
    // The half size is negative because view z is, and the first corner is the centre minus it: 1
    // - (-0.5) = 1.5 and 0.5 + 0.5 = 1. That corner takes the high texture coordinates.
    ExpectVertex(v[0], 1.5f, 1.0f, -5.0f, hi, hi);
    ExpectVertex(v[1], 0.5f, 1.0f, -5.0f, lo, hi);
    ExpectVertex(v[2], 0.5f, 0.0f, -5.0f, lo, lo);
    ExpectVertex(v[3], 1.5f, 0.0f, -5.0f, hi, lo);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[i].color, ColorRGBA32(255, 128, 64, 255)) << "element colour x full brightness";
    // Rotated: (a, b) = (0.894427, 0.447214) x 1.4 x -0.5 = (-0.626099, -0.313050).
    EXPECT_NEAR(v[4].x, 1.626099f, 1e-5f);
    // The quad turns with the light's direction from the screen centre: (1, 0.5) divided by its
    // length 1.118034 gives (0.894427, 0.447214).
    EXPECT_NEAR(v[4].y, 0.813050f, 1e-5f);
    // The second corner is the first turned by a quarter: the offset (0.626099, 0.313050) becomes
    // (-0.313050, 0.626099).
    EXPECT_NEAR(v[5].x, 1.0f - 0.313050f, 1e-5f);
    EXPECT_NEAR(v[5].y, 0.5f + 0.626099f, 1e-5f);
    // At position 1: around the screen centre, wherever the light is.
    ExpectVertex(v[8], 0.5f, 0.5f, -5.0f, hi, hi);
    // Position 0 keeps an element on the light and position 1 puts it on the view axis, so the
    // corners are 0 plus and minus 0.5 while the depth stays at -5.
    ExpectVertex(v[10], -0.5f, -0.5f, -5.0f, lo, lo);
    // With the light's colour and no fade: element x light, brightness left out.
    EXPECT_EQ(v[12].color, ColorRGBA32(128, 128, 64, 255));
}

TEST_F(FlareTest, BrightnessZoomAndLinearColour)
{
    FlareElement zoomed = Element();
    zoomed.zoom = 1;
    FlareElement lit = Element();
    lit.useLightColor = 1;  // with fade: x brightness as well
    const Flare* flare = MakeFlare(textureA, {Element(), zoomed, lit});
    // Strength 0.5 is the one input that differs from full brightness here; the fade is 1 after
    // the first frame and the light is white.
    AddFlare(flare, Vector3f(0.0f, 0.0f, 5.0f), false, 0.5f);
    Frame();
    std::vector<FlareVertex> v = Vertices();
    ASSERT_EQ(v.size(), 12u);
    // Brightness 0.5, 0.7354 in display space: (1, 0.5, 0.25, 1) x 0.7354.
    EXPECT_EQ(v[0].color, ColorRGBA32(188, 94, 47, 188));
    // Zoom: half size -0.5 x 0.5.
    EXPECT_NEAR(v[4].x, 0.25f, 1e-6f);
    // A white light leaves the element's colour as it was, so this quad has to match the plain
    // one, brightness included.
    EXPECT_EQ(v[8].color, ColorRGBA32(188, 94, 47, 188));

    // The fades are already full, so the second frame differs from the first in colour space
    // alone.
    UseLinearColorSpace();
    Frame();
    v = Vertices();
    ASSERT_EQ(v.size(), 12u);
    // (188, 94, 47) from sRGB to linear bytes; alpha kept.
    EXPECT_EQ(v[0].color, ColorRGBA32(128, 29, 7, 188));
}

TEST_F(FlareTest, TextureLayouts)
{
    // Half a texel of the 64-texel texture. It keeps filtering from reaching into the neighbouring
    // image.
    const float h = 0.0078125f;
    // The limits are written with v growing downwards from the top of the texture. Layout 3 splits
    // it 2 x 2 and layout 5 splits it 4 x 4: image 6 is row 1, column 2, so u starts at 2/4 and v
    // at 1/4. Images 0 to 2 of layout 1 have no inset on their low sides.
    struct Case
    {
        int32_t layout;
        int32_t image;
        float uMin, uMax, vMin, vMax;
    } cases[] = {
        {0, 0, h, 1 - h, h, 0.5f - h},
        {0, 1, h, 0.5f - h, 0.5f + h, 0.75f - h},
        {0, 4, 0.5f + h, 1 - h, 0.75f + h, 1 - h},
        {1, 0, 0, 1 - h, 0, 0.5f - h},
        {1, 1, 0, 0.5f - h, 0.5f, 0.75f - h},
        {1, 2, 0, 0.5f - h, 0.75f, 1 - h},
        {1, 4, 0.75f + h, 1 - h, 0.5f + h, 0.625f - h},
        {1, 9, 0.5f + h, 0.75f - h, 0.875f + h, 1 - h},
        {2, 0, h, 1 - h, h, 1 - h},
        {3, 3, 0.5f + h, 1 - h, 0.5f + h, 1 - h},
        {5, 6, 0.5f + h, 0.75f - h, 0.25f + h, 0.5f - h},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " image " << c.image);
        Flare* flare = MakeFlare(textureA, {Element(c.image)}, c.layout);
        const int slot = AddFlare(flare, Vector3f(0, 0, 5));
        Frame();
        const std::vector<FlareVertex> v = Vertices();
        ASSERT_EQ(v.size(), 4u);
        // v0 (uMax, 1 - vMin), v2 (uMin, 1 - vMax).
        EXPECT_NEAR(v[0].u, c.uMax, 1e-6f);
        EXPECT_NEAR(1.0f - v[0].v, c.vMin, 1e-6f);
        EXPECT_NEAR(v[2].u, c.uMin, 1e-6f);
        EXPECT_NEAR(1.0f - v[2].v, c.vMax, 1e-6f);
        // Freeing the slot keeps the next case's frame down to its own four vertices.
        flares->DeleteFlare(slot);
    }
}

TEST_F(FlareTest, AFlareOfAHundredElementsDrawsItsFirst64AndWarnsOnce)
{
    std::vector<FlareElement> elements;
    for (int i = 0; i < 100; ++i)
        elements.push_back(Element(0, i / 100.0f));
    const Flare* big = MakeFlare(textureA, elements);
    const Flare* small = MakeFlare(textureA, {Element()});
    AddFlare(big, Vector3f(0, 0, 5));
    AddFlare(small, Vector3f(0, 0, 5));
    Frame();
    // The second frame meets the same oversized flare again, so a warning given once per frame
    // would be counted twice below.
    Frame();
    const std::vector<DrawBuffersRange> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // Both flares use one texture, so their 65 quads join into one run of 260 vertices although
    // separate jobs wrote them.
    EXPECT_EQ(draws[0].vertexCount, 65u * 4u) << "64 of the big one, then the small one in a job of its own";
    int warnings = 0;
    for (const LoggedLine& line : LoggedLines())
        warnings += line.message == "A flare has more than 64 elements; only its first 64 are drawn" ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

TEST_F(FlareTest, NothingWithoutACameraEntryAFlareOrItsTexture)
{
    Flare* flare = MakeFlare(textureA, {Element()});
    AddFlare(flare, Vector3f(0, 0, 5));
    Flare* bare = MakeFlare(nullptr, {Element()});
    AddFlare(bare, Vector3f(0, 0, 5));
    AddFlare(nullptr, Vector3f(0, 0, 5));
    Frame();
    // The other two flares add no draw: one has no texture and the other no flare to take elements
    // from.
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Fade(1), 1.0f) << "a flare whose texture does not resolve still fades";
    // Fading looks at the slot's position and not at its flare, so even a slot without a flare
    // reaches full.
    EXPECT_EQ(Fade(2), 1.0f);
    // The slots stay in use. Without a fade list for the camera there is nothing to draw them
    // with, so the frame is empty.
    flares->RemoveCamera(cameraObject);
    Frame();
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(flares->GetFades(cameraObject), nullptr);
}

TEST_F(FlareTest, LightsAndFlareLayersFeedTheManager)
{
    Flare* flare = MakeFlare(textureA, {Element()});
    // A point light on layer 4 at (1, 2, 3), red at intensity 2.
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    t->ResetToDefaults();
    t->SetLocalPosition(Vector3f(1, 2, 3));
    go->AddComponentInternal(t);
    go->SetLayer(4);
    go->Activate();
    Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
    light->ResetToDefaults();
    // This refers to the light's own data. It is filled before the light joins the active object,
    // so the slot is made from the final type, colour and flare.
    SharedLightData& d = light->GetLightData();
    d.m_Type = kLightPoint;
    d.m_Color = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    d.m_Intensity = 2.0f;
    d.m_Flare = flare->GetInstanceID();
    go->AddComponentInternal(light);
    light->OnAfterLoad(0);
    const int handle = light->GetFlareHandle();
    // The handle is the light's slot in the manager and -1 means it has none, so it is checked
    // before it is used as an index.
    ASSERT_GE(handle, 0);
    const FlareEntry& entry = flares->GetFlares()[static_cast<size_t>(handle)];
    EXPECT_EQ(entry.used, 1);
    EXPECT_EQ(entry.flare, flare->GetInstanceID());
    EXPECT_EQ(entry.position.x, 1.0f);
    EXPECT_EQ(entry.position.z, 3.0f);
    EXPECT_EQ(entry.directional, 0);
    // Intensity multiplies all four channels, alpha included: (1, 0, 0, 1) x 2.
    EXPECT_EQ(entry.color, ColorRGBAf(2.0f, 0.0f, 0.0f, 2.0f));
    EXPECT_EQ(entry.layerMask, 1u << 4);
    EXPECT_EQ(entry.ignoreLayers, 6u);
    EXPECT_EQ(entry.strength, 1.0f);
    EXPECT_EQ(entry.fadeSpeed, 3.0f);
    // Disabling gives the slot back and clears the handle. The slot itself stays in the list, so
    // the saved index can still be read.
    light->SetEnabled(false);
    EXPECT_EQ(light->GetFlareHandle(), -1);
    EXPECT_EQ(flares->GetFlares()[static_cast<size_t>(handle)].used, 0);

    // A flare layer beside a camera gives that camera fades while it is enabled.
    Palvo::GameObject* cameraGO = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* ct = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    ct->ResetToDefaults();
    cameraGO->AddComponentInternal(ct);
    Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
    cameraGO->AddComponentInternal(camera);
    FlareLayer* layer = NewObjectWithInstanceID<FlareLayer>(kMemBaseObject);
    cameraGO->AddComponentInternal(layer);
    EXPECT_EQ(flares->GetFades(camera), nullptr);
    // The components are added while the object is inactive, so the layer registers its camera at
    // this point and not before.
    cameraGO->Activate();
    ASSERT_NE(flares->GetFades(camera), nullptr);
    // A camera that joins late still gets a fade for every existing slot, free ones included,
    // because fades are looked up by slot index.
    EXPECT_EQ(flares->GetFades(camera)->size(), flares->GetFlares().size());
    layer->SetEnabled(false);
    EXPECT_EQ(flares->GetFades(camera), nullptr);
}
