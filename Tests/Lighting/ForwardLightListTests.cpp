// How a renderer's sorted lights are split into main, per-pixel, per-vertex and harmonic
// lighting, with cross-fades at the budget edges.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Lighting/ForwardLightList.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ObjectLightLists.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
// Builds forward light lists from made-up lights and checks which lighting path each light ends
// in. LightSpec describes a light, Make turns the specs into active lights, and Build pairs them
// with importances and appends a record to a byte buffer. The record holds pointers into the
// active lights, so tests compare addresses to see the order. Build expects importances from high
// to low, and Make must run before it. The last test skips the fixture and checks the harmonic
// share of a single light.
struct LightSpec
{
    int32_t type = kLightPoint;
    int32_t renderMode = kLightRenderModeAuto;
    int32_t lightmapKind = 2;
    uint8_t hasCookie = 0;
    uint8_t offScreen = 0;
};

class ForwardLightListTest : public ::testing::Test
{
protected:
    // Active lights in the given order; a directional light gets final colour (0.5, 0.5, 0.5).
    void Make(const std::vector<LightSpec>& specs, bool hasMainLight = false)
    {
        for (const LightSpec& s : specs)
        {
            SharedLightData* d = PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
            d->m_Type = s.type;
            d->m_FinalColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
            ActiveLight a{};
            a.light = d;
            a.cullingMask = 0xFFFFFFFFu;
            a.type = s.type;
            a.renderMode = s.renderMode;
            a.lightmapKind = s.lightmapKind;
            a.hasCookie = s.hasCookie;
            a.offScreen = s.offScreen;
            m_Lights.lights.push_back(a);
        }
        // This only says that a main light exists; the tests that pass true put the directional
        // light at index 0.
        m_Lights.hasMainLight = hasMainLight ? 1 : 0;
    }

    // Importance i belongs to light i, so there can be no more importances than lights. The result
    // is a reference into m_Buffer, which is appended to and not cleared, so it should not be used
    // after another Build, which may move the storage.
    const ForwardLightList& Build(const std::vector<float>& importances, const ForwardLightSettings& settings)
    {
        m_Entries.clear();
        for (size_t i = 0; i < importances.size(); ++i)
            m_Entries.push_back(ObjectLightEntry{static_cast<int32_t>(i), importances[i]});
        const size_t offset = BuildForwardLightList(m_Buffer, m_Entries.data(), static_cast<uint32_t>(m_Entries.size()),
                                                    m_Lights, m_Node, settings);
        return GetForwardLightList(m_Buffer, offset);
    }

    const ActiveLight* L(int i) const { return &m_Lights.lights[static_cast<size_t>(i)]; }

    ActiveLights m_Lights;
    ObjectLightNode m_Node{};
    std::vector<ObjectLightEntry> m_Entries;
    dynamic_array<uint8_t> m_Buffer;
};

ForwardLightSettings Settings(int32_t maxPixel, uint32_t flags = 0)
{
    ForwardLightSettings s;
    s.flags = flags;
    s.maxPixelLights = maxPixel;
    s.base.SetZero();
    return s;
}

TEST_F(ForwardLightListTest, ABudgetOfZeroDrawsOnlyImportantLightsPerPixel)
{
    Make({{kLightPoint, kLightRenderModeImportant}, {}, {}});
    const ForwardLightList& list = Build({3000, 2, 1}, Settings(0));
    EXPECT_EQ(list.mainLight, nullptr);
    ASSERT_EQ(list.perPixelCount, 1);
    ASSERT_EQ(list.perVertexCount, 2);
    EXPECT_EQ(list.GetLights()[0], L(0));
    // Vertex lights sit directly behind the pixel lights in one pointer array, so index 1 is the
    // first of them.
    EXPECT_EQ(list.GetLights()[1], L(1));
    EXPECT_EQ(list.GetLights()[2], L(2));
    EXPECT_EQ(list.lastPixelLightFade, 1.0f);
    EXPECT_EQ(list.lastVertexLightFade, 1.0f);
}

TEST_F(ForwardLightListTest, TheLastPixelLightFadesIntoTheVertexLights)
{
    Make({{}, {}, {}, {}, {}});
    const ForwardLightList& list = Build({5, 4, 3, 2, 1}, Settings(4));
    ASSERT_EQ(list.perPixelCount, 4);
    // Five lights give six list slots: the fourth fills the last pixel slot and comes back as the
    // first vertex light to carry the rest of its fade.
    ASSERT_EQ(list.perVertexCount, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.GetLights()[i], L(i));
    // (2 - 1) / (3 - 1 + 0.001)
    EXPECT_NEAR(list.lastPixelLightFade, 0.49975f, 1e-5f);
    EXPECT_EQ(list.GetVertexLights()[0], L(3));
    EXPECT_EQ(list.GetVertexLights()[1], L(4));
    EXPECT_EQ(list.lastVertexLightFade, 1.0f);
}

TEST_F(ForwardLightListTest, AGapOfAThousandKeepsTheFadesAtOne)
{
    Make({{}, {}, {}, {}, {}});
    const ForwardLightList& list = Build({1005, 1004, 1003, 1002, 1}, Settings(4));
    EXPECT_EQ(list.perPixelCount, 4);
    ASSERT_EQ(list.perVertexCount, 1);
    EXPECT_EQ(list.GetVertexLights()[0], L(4));
    // The usual formula would give (1002 - 1) / (1003 - 1 + 0.001), about 0.999. The wide gap
    // turns the fade off, so the value is exactly 1 and the fourth light has no vertex copy.
    EXPECT_EQ(list.lastPixelLightFade, 1.0f);
    EXPECT_EQ(list.lastVertexLightFade, 1.0f);
}

TEST_F(ForwardLightListTest, ADirectionalLightPastTheBudgetGoesIntoTheHarmonics)
{
    // The camera's main light, one point light filling a budget of 1, then a second directional light.
    Make({{kLightDirectional}, {}, {kLightDirectional}}, true);
    // The main light uses none of the budget, but its importance of 100 still counts as the entry
    // before the point light in the fade.
    const ForwardLightList& list = Build({100, 5, 4}, Settings(1));
    EXPECT_EQ(list.mainLight, L(0));
    ASSERT_EQ(list.perPixelCount, 1);
    EXPECT_EQ(list.GetLights()[0], L(1));
    // Budget edge at entry 1: (5 - 4) / (100 - 4 + 0.001); the point light is also a vertex light.
    EXPECT_NEAR(list.lastPixelLightFade, 0.0104166f, 1e-6f);
    ASSERT_EQ(list.perVertexCount, 1);
    EXPECT_EQ(list.GetVertexLights()[0], L(1));
    EXPECT_NEAR(list.lastVertexLightFade, 0.0104166f, 1e-6f);
    // Colour 0.5 from (0, 0, -1): constant 0.5 × 4/17, z term 0.5 × -16/17, the rest of the
    // first band zero.
    for (int ch = 0; ch < 3; ++ch)
    {
        EXPECT_NEAR(list.sh.GetCoefficient(ch, 0), 0.117647f, 1e-5f);
        EXPECT_NEAR(list.sh.GetCoefficient(ch, 1), 0.0f, 1e-6f);
        EXPECT_NEAR(list.sh.GetCoefficient(ch, 2), -0.470588f, 1e-5f);
        EXPECT_NEAR(list.sh.GetCoefficient(ch, 3), 0.0f, 1e-6f);
    }
}

TEST_F(ForwardLightListTest, ALightmappedRendererGetsNoVertexOrHarmonicLightsAndNoCopy)
{
    Make({{}, {}, {}, {}, {kLightDirectional, kLightRenderModeNotImportant}});
    ForwardLightSettings s = Settings(2, kForwardLightsLightmapped);
    // A single marked coefficient in the base shows that the base passes through while the
    // directional light adds nothing to it.
    s.base.GetCoefficient(1, 0) = 0.25f;
    const ForwardLightList& list = Build({5, 4, 3, 2, 1}, s);
    ASSERT_EQ(list.perPixelCount, 2);
    EXPECT_EQ(list.perVertexCount, 0);
    // (4 - 3) / (5 - 3 + 0.001), without the per-vertex copy.
    EXPECT_NEAR(list.lastPixelLightFade, 0.49975f, 1e-5f);
    // Channels are stored one after another, so coefficient 0 of channel 1 lies at index
    // kCoeffCount.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_EQ(list.sh.sh[i], i == SphericalHarmonicsL2::kCoeffCount ? 0.25f : 0.0f) << i;
}

TEST_F(ForwardLightListTest, TheVertexLitPassListsAtMostEightLightsInOrder)
{
    std::vector<LightSpec> specs(10);
    specs[0].type = kLightDirectional;
    specs[3].offScreen = 1;
    Make(specs, true);
    // The flag and the off-screen mark on light 3 together would drop it from an ordinary list;
    // here it keeps its place at index 3.
    m_Node.lightListFlag = 1;
    ForwardLightSettings s = Settings(4, kForwardLightsVertexLitPass);
    s.base.GetCoefficient(0, 0) = 1.0f;
    const ForwardLightList& list = Build({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, s);
    // The vertex-lit pass ignores both the main light and the pixel budget of 4, and lights 8 and
    // 9 are cut.
    EXPECT_EQ(list.mainLight, nullptr);
    EXPECT_EQ(list.perPixelCount, 0);
    ASSERT_EQ(list.perVertexCount, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(list.GetLights()[i], L(i));
    EXPECT_EQ(list.sh.GetCoefficient(0, 0), 0.0f);
}

TEST_F(ForwardLightListTest, WhichDirectionalLightBecomesTheMainLight)
{
    struct Case
    {
        const char* what;
        LightSpec light;
        bool cameraMain;
        uint32_t mask;
        uint32_t flags;
        bool isMain;
        int pixel;
        bool harmonics;
    } cases[] = {
        {"camera's own", {kLightDirectional}, true, ~0u, 0, true, 0, false},
        {"cookie: drawn per pixel", {kLightDirectional, 0, 2, 1}, true, ~0u, 0, false, 1, false},
        {"outside the camera's mask, taken from the list", {kLightDirectional}, true, ~1u, 0, true, 0, false},
        {"lightmapped renderer, light baked", {kLightDirectional, 0, 0}, false, ~0u, kForwardLightsLightmapped, false, 1, false},
        {"not important: into the harmonics", {kLightDirectional, kLightRenderModeNotImportant}, false, ~0u, 0, false, 0, true},
    };
    for (const Case& c : cases)
    {
        // Make appends, so the light of the case before has to go first or index 0 would still
        // mean that one.
        m_Lights.Release();
        Make({c.light}, c.cameraMain);
        m_Lights.lights[0].cullingMask = c.mask;
        const ForwardLightList& list = Build({10}, Settings(4, c.flags));
        EXPECT_EQ(list.mainLight, c.isMain ? L(0) : nullptr) << c.what;
        EXPECT_EQ(list.perPixelCount, c.pixel) << c.what;
        EXPECT_EQ(list.perVertexCount, 0) << c.what;
        // The base is zero, so a nonzero constant term can come only from the light.
        EXPECT_EQ(list.sh.GetCoefficient(0, 0) != 0.0f, c.harmonics) << c.what;
    }
}

TEST_F(ForwardLightListTest, OffScreenLightsLeaveTheListWhenTheRendererIsFlagged)
{
    Make({{}, {.offScreen = 1}, {}});
    m_Node.lightListFlag = 1;
    const ForwardLightList& list = Build({3, 2, 1}, Settings(4));
    ASSERT_EQ(list.perPixelCount, 2);
    EXPECT_EQ(list.GetLights()[0], L(0));
    EXPECT_EQ(list.GetLights()[1], L(2));
}

TEST_F(ForwardLightListTest, RecordsFollowEachOtherInTheBuffer)
{
    Make({{}, {}});
    Build({2, 1}, Settings(4));
    const size_t second = m_Buffer.size();
    // Two lights under a budget of 4 need no faded copy, so the record is its header and two
    // pointers, and the next one starts right there.
    EXPECT_EQ(second, sizeof(ForwardLightList) + 2 * sizeof(void*));
    m_Entries.assign(1, ObjectLightEntry{1, 1});
    EXPECT_EQ(BuildForwardLightList(m_Buffer, m_Entries.data(), 1, m_Lights, m_Node, Settings(4)), second);
    EXPECT_EQ(GetForwardLightList(m_Buffer, second).GetLights()[0], L(1));
    EXPECT_EQ(GetForwardLightList(m_Buffer, 0).perPixelCount, 2);
}

TEST(ForwardLightHarmonics, APointLightSmallerThanItsRendererIsScaledByItsShare)
{
    SharedLightData* d = PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
    d->m_Type = kLightPoint;
    d->m_Range = 1.0f;
    d->m_FinalColor = ColorRGBAf(1, 1, 1, 1);
    d->m_LocalToWorld.SetTranslate(Vector3f(0, 2, 0));
    ObjectLightNode node{};
    // Extents of 1 on each axis give s² = 3 against the light's r² = 1, so the light is the
    // smaller of the two and the share is 1/3.
    node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    // D² = max(4, 3) = 4, a = 1 / (1 + 25 × 4) = 1/101, × r²/s² = 1/3: 1/303 from +y.
    AddLightToSphericalHarmonics(node, *d, sh, 1.0f);
    // 1/303 is 0.00330033; times 4/17 it gives the constant 0.00077655 and times 16/17 the y term
    // 0.00310619. The x and z terms are zero because the light is straight above.
    const float expected[9] = {0.00077655f, 0.00310619f, 0, 0, 0, 0, -0.00024267f, 0, -0.00072801f};
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(sh.GetCoefficient(ch, i), expected[i], 2e-7f) << ch << " " << i;
    d->Release();
}
}  // namespace
