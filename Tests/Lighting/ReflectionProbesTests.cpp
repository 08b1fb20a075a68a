// The reflection-probe manager over probe records the tests add: lookup arrays, each renderer's
// blend, probe textures and the request queue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Tests/Transform/TransformTestSupport.h"

namespace
{
class ReflectionProbesTest : public TransformTest
{
protected:
    void TearDown() override
    {
        for (ReflectionProbe& p : probes)
            GetReflectionProbes()->RemoveProbe(&p);
        TransformTest::TearDown();
    }
    // A cube probe at the position with a box of that size, in the manager's list.
    ReflectionProbe& AddProbe(const Vector3f& position, const Vector3f& size, int importance = 1)
    {
        ReflectionProbe& p = probes.emplace_back();
        p.transform = Make("Probe");
        p.transform->SetWorldPosition(position);
        p.boxSize = size;
        p.importance = importance;
        manager().AddProbe(&p);
        return p;
    }
    ReflectionProbes& manager() { return *GetReflectionProbes(); }
    ReflectionProbeBlendData Blend(const AABB& bounds, int usage, int32_t anchor = 0)
    {
        manager().Rebuild();
        ReflectionProbeBlendData out;
        manager().BlendForRenderer(bounds, anchor, usage, out);
        return out;
    }

    std::deque<ReflectionProbe> probes;
};

void ExpectBox(const ReflectionProbeEntry& e, const Vector3f& center, const Vector3f& extent)
{
    ExpectNear(e.boxCenter, center);
    ExpectNear(e.boxExtent, extent);
}
}

TEST_F(ReflectionProbesTest, WithoutProbesEveryRendererGetsTheDefault)
{
    const ReflectionProbeBlendData d = Blend(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)), 1);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(d.blendFactor, 0.0f);
    for (const ReflectionProbeEntry& e : d.probes)
    {
        EXPECT_EQ(e.boxExtent.x, inf);
        EXPECT_EQ(e.boxCenter.x, 0.0f);
        EXPECT_EQ(e.boxProjection, 0.0f);
    }
    EXPECT_EQ(std::memcmp(&d.probes[0], &d.probes[1], sizeof(ReflectionProbeEntry)), 0);
}

TEST_F(ReflectionProbesTest, BlendFactorsAndOrder)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));  // volume 8
    const float inf = std::numeric_limits<float>::infinity();

    // One probe around the whole renderer: factor 1, the default in entry 1.
    ReflectionProbe& around = AddProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    ReflectionProbeBlendData d = Blend(unit, 1);
    EXPECT_EQ(d.blendFactor, 1.0f);
    ExpectBox(d.probes[0], Vector3f(0, 0, 0), Vector3f(5, 5, 5));
    EXPECT_EQ(d.probes[1].boxExtent.x, inf);
    EXPECT_EQ(around.index, 0);

    // Usage 2, the box [-5, 5] over half of [4, 6]: 4 / 8.
    d = Blend(AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), 2);
    EXPECT_FLOAT_EQ(d.blendFactor, 0.5f);
    // Usage 1 with one probe: 1 whatever the overlap.
    d = Blend(AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), 1);
    EXPECT_EQ(d.blendFactor, 1.0f);
    // Nothing overlapping: the default.
    d = Blend(AABB(Vector3f(50, 0, 0), Vector3f(1, 1, 1)), 1);
    EXPECT_EQ(d.blendFactor, 0.0f);
    EXPECT_EQ(d.probes[0].boxExtent.x, inf);

    // Two of equal importance and weight: the nearer centre first, factor w0 / (w0 + w1).
    around.transform->SetWorldPosition(Vector3f(-3, 0, 0));
    AddProbe(Vector3f(2, 0, 0), Vector3f(10, 10, 10));
    d = Blend(unit, 1);
    ExpectBox(d.probes[0], Vector3f(2, 0, 0), Vector3f(5, 5, 5));
    ExpectBox(d.probes[1], Vector3f(-3, 0, 0), Vector3f(5, 5, 5));
    EXPECT_FLOAT_EQ(d.blendFactor, 0.5f);

    // Importance 2 beats the larger overlap: its 0.5 x 2 x 2 of the renderer's 8.
    AddProbe(Vector3f(1, 0, 0), Vector3f(1, 2, 2), 2);
    d = Blend(unit, 1);
    ExpectBox(d.probes[0], Vector3f(1, 0, 0), Vector3f(0.5f, 1, 1));
    EXPECT_FLOAT_EQ(d.blendFactor, 0.25f);
}

TEST_F(ReflectionProbesTest, NestedBoxesAndBoxProjection)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The inner box [-1, 1]² x [0, 2] holds 2 x 2 x 1 of the renderer and lies inside the outer.
    AddProbe(Vector3f(0, 0, 0), Vector3f(20, 20, 20));
    ReflectionProbe& inner = AddProbe(Vector3f(0, 0, 1), Vector3f(2, 2, 2));
    ReflectionProbeBlendData d = Blend(unit, 1);
    ExpectBox(d.probes[0], Vector3f(0, 0, 0), Vector3f(10, 10, 10));  // the larger weight first
    // Outer weight 8, inner 4: box 1 inside box 0, so 1 - w1 / V.
    EXPECT_FLOAT_EQ(d.blendFactor, 1.0f - 4.0f / 8.0f);

    // A box-projected probe grows to hold the renderer: z from -1 to 2.
    inner.boxProjection = true;
    d = Blend(unit, 1);
    ExpectBox(d.probes[1], Vector3f(0, 0, 0.5f), Vector3f(1, 1, 1.5f));
    ExpectBox(d.probes[0], Vector3f(0, 0, 0), Vector3f(10, 10, 10));
}

TEST_F(ReflectionProbesTest, AnchorWithAProbeForcesIt)
{
    ReflectionProbe& near = AddProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10), 5);
    ReflectionProbe& anchored = AddProbe(Vector3f(100, 0, 0), Vector3f(1, 1, 1));
    const ReflectionProbeBlendData d = Blend(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 1, anchored.transform->GetInstanceID());
    ExpectBox(d.probes[0], Vector3f(100, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(d.blendFactor, 1.0f);
    EXPECT_EQ(d.probes[1].boxExtent.x, std::numeric_limits<float>::infinity());

    // An anchor without a probe moves the bounds there: from (0, 0, 0) into the far probe's box.
    Transform* elsewhere = Make("Anchor");
    elsewhere->SetWorldPosition(Vector3f(100, 0, 0));
    near.importance = 1;
    const ReflectionProbeBlendData moved = Blend(AABB(Vector3f(0, 0, 0), Vector3f(0.25f, 0.25f, 0.25f)), 1, elsewhere->GetInstanceID());
    ExpectBox(moved.probes[0], Vector3f(100, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
}

TEST_F(ReflectionProbesTest, ArraysAndProbeTextures)
{
    ReflectionProbe& cube = AddProbe(Vector3f(1, 2, 3), Vector3f(-4, 2, 2));
    ReflectionProbe& card = AddProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    card.type = ReflectionProbe::kCard;
    card.transform->SetLocalScale(Vector3f(2, 0.001f, 1));
    ReflectionProbe& other = AddProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    other.type = 7;
    ReflectionProbe& second = AddProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    second.boxProjection = true;
    second.importance = 3;
    for (ReflectionProbe& p : probes)
        manager().AddProbe(&p);
    manager().Rebuild();
    EXPECT_EQ(cube.index, 0);
    EXPECT_EQ(card.index, 0);
    EXPECT_EQ(other.index, 0);
    EXPECT_EQ(second.index, 1);
    ASSERT_EQ(manager().GetCubeBoxes().size(), 2u);
    ASSERT_EQ(manager().GetCardData().size(), 1u);
    // |size| / 2 around the position.
    ExpectNear(manager().GetCubeBoxes()[0].m_Extent, Vector3f(2, 1, 1));
    ExpectNear(manager().GetCubeData()[0].position, Vector3f(1, 2, 3));
    EXPECT_EQ(manager().GetCubeData()[1].boxProjection, 1.0f);
    EXPECT_EQ(manager().GetCubeData()[1].importance, 3);
    // Axes over the scale, each at least 0.01.
    ExpectNear(manager().GetCardData()[0].right, Vector3f(0.5f, 0, 0));
    ExpectNear(manager().GetCardData()[0].up, Vector3f(0, 100, 0), 1e-2f);
    ExpectNear(manager().GetCardAxes()[0].forward, Vector3f(0, 0, 1));

    cube.mode = ReflectionProbe::kCustom;
    cube.customTexture = 77;
    cube.bakedTexture = 78;
    EXPECT_EQ(manager().GetProbeTexture(cube), 77);
    cube.mode = ReflectionProbe::kBaked;
    EXPECT_EQ(manager().GetProbeTexture(cube), 78);
    // A realtime probe without a finished render: the black cube (none made without a device).
    cube.mode = ReflectionProbe::kRealtime;
    EXPECT_EQ(manager().GetProbeTexture(cube), 0);
    LoggedLines().clear();
    cube.mode = 5;
    EXPECT_EQ(manager().GetProbeTexture(cube), 0);
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Unknown probe mode: 5"});
}

TEST_F(ReflectionProbesTest, RequestsQueueByTimeSlicing)
{
    ReflectionProbe& p = AddProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    p.mode = ReflectionProbe::kRealtime;
    manager().RequestUpdate(p, 1, 0, false);
    EXPECT_EQ(manager().GetQueuedRequestCount(), 8u);  // six faces, two convolution steps
    EXPECT_TRUE(p.updatePending);
    // Pending: the second request changes nothing unless forced.
    manager().RequestUpdate(p, 0, 0, false);
    EXPECT_EQ(manager().GetQueuedRequestCount(), 8u);
    manager().RequestUpdate(p, 0, 0, true);
    EXPECT_EQ(manager().GetQueuedRequestCount(), 11u);

    // Realtime probes off in the quality level: nothing runs.
    EXPECT_FALSE(manager().Update());
    EXPECT_EQ(manager().GetQueuedRequestCount(), 11u);

    // A probe outside the list queues nothing; time slicing 2 only for a listed realtime probe.
    ReflectionProbe outside;
    manager().RequestUpdate(outside, 0, 0, false);
    EXPECT_FALSE(outside.updatePending);
    manager().RemoveProbe(&p);
    EXPECT_EQ(manager().GetQueuedRequestCount(), 0u);
    EXPECT_EQ(p.index, -1);
}
