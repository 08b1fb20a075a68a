// Culling groups: visibility and distance bands of script-owned spheres per camera pass, and
// the events reported to the script side.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/CullingGroup.h"
#include "Tests/Lighting/LightTestSupport.h"

namespace
{
typedef std::tuple<int32_t, int, int> E;  // index, previous state, current state

struct Sent
{
    uint32_t handle;
    std::vector<E> events;
};

std::vector<Sent>& SentEvents()
{
    static std::vector<Sent> sent;
    return sent;
}
std::vector<uint32_t>& Released()
{
    static std::vector<uint32_t> released;
    return released;
}

void RecordEvents(uint32_t handle, const void* records, int32_t count)
{
    const CullingGroupEvent* events = static_cast<const CullingGroupEvent*>(records);
    Sent s{handle, {}};
    for (int32_t i = 0; i < count; ++i)
        s.events.emplace_back(events[i].index, events[i].previousState, events[i].currentState);
    SentEvents().push_back(s);
}
void RecordRelease(uint32_t handle) { Released().push_back(handle); }

class CullingGroupTest : public LightCullingTest
{
protected:
    void SetUp() override
    {
        LightCullingTest::SetUp();
        SentEvents().clear();
        Released().clear();
        m_Hooks.gcHandleFree = &RecordRelease;
        m_Hooks.sendCullingGroupEvents = &RecordEvents;
        SetScriptingHooks(&m_Hooks);
        ASSERT_NE(GetCullingGroupList(), nullptr);
    }
    void TearDown() override
    {
        SetScriptingHooks(nullptr);
        DestroyJobQueue();
        LightCullingTest::TearDown();
    }
    void Pass(int32_t camera)
    {
        const CullingParameters p = BoxCameraCulling();
        ProcessCullingGroups(*GetCullingGroupList(), p, camera);
    }
    ScriptingHooks m_Hooks{};
};
}

TEST_F(CullingGroupTest, VisibilityIsReportedOnlyToTheTargetCamera)
{
    // In view, outside by less than its radius, outside by more.
    const Vector4f spheres[] = {{0, 0, 50, 1}, {10.5f, 0, 50, 1}, {12, 0, 50, 1}};
    CullingGroup group;
    group.scriptHandle = 11;
    group.secondHandle = 12;
    group.targetCamera = 5;
    group.SetSpheres(spheres, 3);
    AddCullingGroupToList(group);

    Pass(5);
    ASSERT_EQ(SentEvents().size(), 2u) << "two sets per pass";
    EXPECT_EQ(SentEvents()[0].handle, 11u);
    EXPECT_EQ(SentEvents()[0].events, (std::vector<E>{{0, 0, 0x80}, {1, 0, 0x80}}));
    EXPECT_TRUE(SentEvents()[1].events.empty());

    // Another camera's pass clears the visibility bits and reports nothing.
    SentEvents().clear();
    Pass(6);
    EXPECT_TRUE(SentEvents().empty());
    EXPECT_EQ(group.currentStates, (std::vector<uint8_t>{0, 0, 0}));

    // Back at the target: nothing changed against the last report, still two calls of count 0.
    Pass(5);
    ASSERT_EQ(SentEvents().size(), 2u);
    EXPECT_TRUE(SentEvents()[0].events.empty());
    EXPECT_TRUE(SentEvents()[1].events.empty());
    group.Destroy();
    EXPECT_EQ(Released(), (std::vector<uint32_t>{11, 12}));
    EXPECT_TRUE(GetCullingGroupList()->empty());
}

TEST_F(CullingGroupTest, DistanceBands)
{
    // v = |c - p|² - r² from the origin: 3 (band 0), 4 (band 0), 8 (band 1), 9 (band 1), 10 (band 2).
    const Vector4f spheres[] = {{0, 0, 2, 1}, {0, 0, 2, 0}, {0, 0, 3, 1}, {0, 0, 3, 0}, {0, 1, 3, 0}};
    const float thresholds[] = {4, 9};
    CullingGroup group;
    group.targetCamera = 5;
    group.SetSpheres(spheres, 5);
    group.SetBandThresholds(thresholds, 2);
    AddCullingGroupToList(group);

    Pass(5);
    EXPECT_EQ(group.currentStates, (std::vector<uint8_t>{0x80, 0x80, 0x81, 0x81, 0x82}));
    // Visible and in a new band at once: one event each, in the first set.
    ASSERT_EQ(SentEvents().size(), 2u);
    EXPECT_EQ(SentEvents()[0].events.size(), 5u);
    EXPECT_TRUE(SentEvents()[1].events.empty());

    // Without the keep byte, band 2 reads as not visible.
    group.keepBeyondLastBand = 0;
    SentEvents().clear();
    Pass(5);
    EXPECT_EQ(group.currentStates[4], 0x02);
    ASSERT_EQ(SentEvents().size(), 2u);
    EXPECT_TRUE(SentEvents()[0].events.empty());
    EXPECT_EQ(SentEvents()[1].events, (std::vector<E>{{4, 0x82, 0x02}}));

    // A pass of another camera recomputes the bands without the visibility bit.
    SentEvents().clear();
    Pass(6);
    EXPECT_EQ(group.currentStates, (std::vector<uint8_t>{0, 0, 1, 1, 2}));
    EXPECT_TRUE(SentEvents().empty());
    group.Destroy();
}

TEST_F(CullingGroupTest, DestroyingTheFirstOfThreeMovesTheLastIntoItsSlot)
{
    CullingGroup a, b, c;
    for (CullingGroup* g : {&a, &b, &c})
        AddCullingGroupToList(*g);
    EXPECT_EQ(c.listIndex, 2);
    a.Destroy();
    EXPECT_EQ(a.listIndex, -1);
    EXPECT_EQ(c.listIndex, 0);
    EXPECT_EQ(*GetCullingGroupList(), (CullingGroupList{&c, &b}));
    LoggedLines().clear();
    b.FinalizerFailure();
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Culling group was not disposed. You have to call Dispose explicitly from the main "
                                                        "thread. This will likely result in a crash."});
    EXPECT_EQ(*GetCullingGroupList(), (CullingGroupList{&c}));
    c.Destroy();
}

TEST_F(CullingGroupTest, ManySpheresAcrossBlocksWithWorkers)
{
    CreateJobQueue(7);
    std::vector<Vector4f> spheres;
    for (int i = 0; i < 3000; ++i)
        spheres.push_back(Vector4f(static_cast<float>(i % 40) - 20.0f, 0, 50, 0.5f));
    CullingGroup first, second;
    first.targetCamera = second.targetCamera = 5;
    first.SetSpheres(spheres.data(), 1000);
    second.SetSpheres(spheres.data() + 1000, 2000);
    AddCullingGroupToList(first);
    AddCullingGroupToList(second);
    Pass(5);
    for (int i = 0; i < 3000; ++i)
    {
        // Visible while the sphere reaches |x| <= 10.
        const float x = spheres[static_cast<size_t>(i)].x;
        const uint8_t expected = x >= -10.5f && x <= 10.5f ? 0x80 : 0;
        const uint8_t state = i < 1000 ? first.currentStates[static_cast<size_t>(i)] : second.currentStates[static_cast<size_t>(i - 1000)];
        ASSERT_EQ(state, expected) << i;
    }
    first.Destroy();
    second.Destroy();
}
