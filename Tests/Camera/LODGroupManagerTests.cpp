/*
 * Checks how a LOD group's measured distance becomes a mask of visible levels and a fade value,
 * and how those two become the fade of a single renderer. Most tests add groups to a local
 * manager, call CalculateLODMasks with a made-up camera and read the results at the index AddGroup
 * returned; a few call CalculateLODGroupMask directly. Animated fades are kept for each camera
 * between calls, so those tests depend on the order of their frames and on a clock that moves
 * forward. The last test covers how that camera data expires and how the global manager's results
 * are collected.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/LODGroupManager.h"

namespace
{
// Copies the bits instead of casting the pointer, which would break the aliasing rules. A
// conversion by value would turn the number into a large float.
float Bits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The fade modes are told apart by their bits. This one is negative zero, which compares equal to
// 0.0f, so an ordinary float comparison cannot tell it from "no fade".
const float kRangeFade = Bits(0x80000000u);
const float kCrossFade = Bits(0x80000001u);
const float kCrossFadeBothWays = Bits(0x80000003u);

// The count is separate from the number of distances, so a test can claim more levels than it
// fills in. Entries not listed keep the record's defaults, and the lists must not be longer than
// the record's arrays.
LODGroupRecord Group(int count, std::initializer_list<float> switches, std::initializer_list<float> fades = {}, float culling = 100.0f)
{
    LODGroupRecord record;
    record.lodCount = count;
    record.cullingDistance = culling;
    int i = 0;
    for (float s : switches)
        record.switchDistances[i++] = s;
    i = 0;
    for (float f : fades)
        record.fadeParameters[i++] = f;
    return record;
}

// Orthographic cameras measure the same distance for every group: 2 * size / bias.
LODParameters Ortho(float size)
{
    LODParameters p;
    p.isOrthographic = true;
    p.orthoSize = size;
    return p;
}

// The manager needs a camera only as a key, so four distinct static addresses will do. They hold
// no camera and must not be dereferenced; n runs from 0 to 3.
const Camera* FakeCamera(int n)
{
    static int cameras[4];
    return reinterpret_cast<const Camera*>(&cameras[n]);
}
}

TEST(LODGroupManager, LevelsFollowTheMeasuredDistance)
{
    // A size of 5 with bias 1 measures 10. With switches 5, 10, 20 that is no longer below 10, so
    // level 2 is chosen and the mask is 1 << 2 = 4. A fade width of 15 reaches back past that
    // point: 10 remain up to the switch at 20, so level 3 joins in, 4 + 8 = 12, with fade 10 / 15.
    const struct
    {
        const char* what;
        LODGroupRecord record;
        float orthoSize, bias;
        int maximumLevel;
        uint8_t mask;
        float fade;
    } cases[] = {
        {"an exact switch distance moves on", Group(3, {5, 10, 20}), 5.0f, 1.0f, 0, 4, 0.0f},
        {"the bias divides the distance", Group(3, {5, 10, 20}), 5.0f, 2.0f, 0, 2, 0.0f},
        {"past every level", Group(3, {5, 10, 20}), 15.0f, 1.0f, 0, 0, 0.0f},
        {"beyond the culling distance", Group(2, {50, 60}, {}, 8.0f), 5.0f, 1.0f, 0, 0, 0.0f},
        {"a fade width takes both levels", Group(3, {5, 10, 20}, {0, 0, 15}), 5.0f, 1.0f, 0, 12, 10.0f / 15.0f},
        {"outside the fade width", Group(3, {5, 10, 20}, {0, 0, 5}), 5.0f, 1.0f, 0, 4, 0.0f},
        {"a range fade from the previous switch", Group(3, {5, 10, 20}, {0, 0, kRangeFade}), 7.5f, 1.0f, 0, 4, 0.5f},
        {"maximum level 2 on two levels", Group(2, {50, 60}), 5.0f, 1.0f, 2, 0, 0.0f},
        {"the maximum level starts the walk", Group(3, {50, 60, 70}), 5.0f, 1.0f, 1, 2, 0.0f},
        {"a negative maximum starts at level 0", Group(3, {50, 60, 70}), 5.0f, 1.0f, -3, 1, 0.0f},
        {"a count above eight reads eight levels", Group(12, {1, 2, 3, 4, 5, 6, 7, 8}, {}, 1e9f), 5.0f, 1.0f, 0, 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        LODGroupManager manager;
        const uint32_t g = manager.AddGroup(c.record);
        manager.SetLODBias(c.bias);
        manager.SetMaximumLODLevel(c.maximumLevel);
        const LODResults r = manager.CalculateLODMasks(Ortho(c.orthoSize), FakeCamera(0), 0.1f, 10.0);
        // One group gives two results: index 0 stands for "no group" and keeps an empty mask, and
        // real groups start at 1.
        ASSERT_EQ(r.count, 2u) << c.what;
        EXPECT_EQ(r.masks[0], 0) << c.what;
        EXPECT_EQ(r.masks[g], c.mask) << c.what;
        EXPECT_FLOAT_EQ(r.fades[g], c.fade) << c.what;
    }

    // Level 0's range starts at the record's own start.
    LODGroupRecord first = Group(2, {20, 30}, {kRangeFade});
    // The range runs from 5 to the switch at 20, so distance 15 gives (15 - 5) / (20 - 5) = 10 /
    // 15. Starting from 0 it would be 15 / 20.
    first.level0Start = 5.0f;
    uint8_t mask = 0;
    float fade = 0.0f;
    CalculateLODGroupMask(first, 0, 1, mask, fade, 15.0f, 0.2f);
    EXPECT_EQ(mask, 1);
    EXPECT_FLOAT_EQ(fade, 10.0f / 15.0f);
    // A forced mask wins over the distance.
    first.forcedMask = 6;
    CalculateLODGroupMask(first, 0, 1, mask, fade, 15.0f, 0.2f);
    EXPECT_EQ(mask, 6);
    EXPECT_EQ(fade, 0.0f);
}

TEST(LODGroupManager, PerspectiveCamerasMeasureEachGroup)
{
    // Field of view 90: the distance is twice the world distance.
    LODGroupManager manager;
    // The switches 9.9 and 10.1 enclose the expected distance of 10 tightly, so a small error in
    // the field of view factor would choose another level.
    const uint32_t near = manager.AddGroup(Group(2, {9.9f, 10.1f}));
    LODGroupRecord farRecord = Group(2, {9.9f, 10.1f});
    // From the camera at (0, 0, 1) this point is 5 away, a 3-4-5 triangle, and so measures 10. The
    // near group, moved to (0, 0, 2) below, is 1 away and measures 2.
    farRecord.worldReferencePoint = Vector3f(4.0f, 3.0f, 1.0f);
    const uint32_t far = manager.AddGroup(farRecord);
    manager.GetGroup(near).worldReferencePoint = Vector3f(0.0f, 0.0f, 2.0f);
    LODParameters p;
    p.fieldOfView = 90.0f;
    p.cameraPosition = Vector3f(0.0f, 0.0f, 1.0f);
    const LODResults r = manager.CalculateLODMasks(p, FakeCamera(0), 0.1f, 10.0);
    EXPECT_EQ(r.masks[near], 1);  // 2
    EXPECT_EQ(r.masks[far], 2);   // 10
}

TEST(LODGroupManager, CrossFadesAdvanceOncePerMoment)
{
    LODGroupManager manager;
    const uint32_t g = manager.AddGroup(Group(2, {10, 20}, {kCrossFade, kCrossFadeBothWays}));
    double now = 10.0;
    // Fade duration 0.5 and a frame of 0.125: a quarter per frame.
    auto frame = [&](float orthoSize) { return manager.CalculateLODMasks(Ortho(orthoSize), FakeCamera(0), 0.125f, now += 0.25); };
    LODResults r = frame(2.5f);  // distance 5: level 0
    EXPECT_EQ(r.masks[g], 1);
    EXPECT_EQ(r.fades[g], 0.0f);

    // To level 1, which also fades in from the finer level: both shown, fading down from 1.
    const float expected[] = {1.0f, 0.75f, 0.5f, 0.25f};
    for (float f : expected)
    {
        r = frame(7.5f);
        EXPECT_EQ(r.masks[g], 3);
        EXPECT_EQ(r.fades[g], f);
        // A second render within 1 ms leaves everything as it was.
        const LODResults again = manager.CalculateLODMasks(Ortho(7.5f), FakeCamera(0), 0.125f, now + 0.0005);
        EXPECT_EQ(again.masks[g], 3);
        EXPECT_EQ(again.fades[g], f);
    }
    r = frame(7.5f);
    EXPECT_EQ(r.masks[g], 2);
    EXPECT_EQ(r.fades[g], 0.0f);

    // Back to level 0 from the coarser level: the fade climbs from 0 to 1.
    const float climbing[] = {0.0f, 0.25f, 0.5f, 0.75f};
    // The fade value belongs to the finer level in both directions, so on the way back to level 0
    // it climbs where it fell before.
    for (float f : climbing)
    {
        r = frame(2.5f);
        EXPECT_EQ(r.masks[g], 3);
        EXPECT_EQ(r.fades[g], f);
    }
    r = frame(2.5f);
    EXPECT_EQ(r.masks[g], 1);
    EXPECT_EQ(r.fades[g], 0.0f);

    // No time step: no animation.
    r = manager.CalculateLODMasks(Ortho(7.5f), FakeCamera(0), 0.0f, now += 0.25);
    EXPECT_EQ(r.masks[g], 2);
}

TEST(LODGroupManager, AnimatedLastLevelFadesOutBeyondTheCullingDistance)
{
    LODGroupManager manager;
    const uint32_t g = manager.AddGroup(Group(2, {10, 20}, {0, kCrossFade}, 30.0f));
    double now = 10.0;
    auto frame = [&](float orthoSize) { return manager.CalculateLODMasks(Ortho(orthoSize), FakeCamera(1), 0.125f, now += 0.25); };
    LODResults r = frame(7.5f);
    EXPECT_EQ(r.masks[g], 2);
    // Distance 40: the last level and the empty bit 4, fading from 1 to nothing.
    const float expected[] = {1.0f, 0.75f, 0.5f, 0.25f};
    for (float f : expected)
    {
        // When the fade is over only bit 4 is left. It stands for no real level, so the group has
        // a mask but nothing to draw.
        r = frame(20.0f);
        EXPECT_EQ(r.masks[g], 6);
        EXPECT_EQ(r.fades[g], f);
        EXPECT_FLOAT_EQ(CalculateLODFade(g, 2, r.masks, r.fades), f == 1.0f ? 0.9999f : (f == 0.5f ? 0.4999f : f));
    }
    r = frame(20.0f);
    EXPECT_EQ(r.masks[g], 4);
    EXPECT_EQ(r.fades[g], 0.0f);

    // With eight levels the empty bit 1 << 8 does not fit the byte.
    LODGroupRecord eight = Group(8, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 0, 0, 0, kCrossFade}, 30.0f);
    uint8_t mask = 1;
    float fade = 0.0f;
    CalculateLODGroupMask(eight, 0, 1, mask, fade, 40.0f, 0.25f);
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(fade, 0.0f);
}

TEST(LODGroupManager, RendererFadesAreNeverZeroHalfOrOne)
{
    // The group number of a case indexes both arrays. With two levels the finer one gets the fade
    // and the coarser one 1 - fade; results of exactly 0, 0.5 or 1 are moved by 0.0001, as 0.5 to
    // 0.4999. A renderer in both levels, or a mask of three levels, gets 0 for no fade.
    const uint8_t masks[] = {0, 3, 3, 3, 1, 1, 7, 12};
    const float fades[] = {0, 0.0f, 0.5f, 1.0f, 0.25f, -0.25f, 0.5f, 0.25f};
    const struct
    {
        uint32_t group, rendererMask;
        float expected;
    } cases[] = {
        {1, 0, 0.0f},       // no group
        {1, 1, 0.0001f},    // finer level at fade 0
        {1, 2, 0.9999f},    // coarser level: 1 - 0
        {2, 1, 0.4999f},    // 0.5 either way
        {2, 2, 0.4999f},
        {3, 1, 0.9999f},
        {3, 2, 0.0001f},
        {3, 3, 0.0f},       // in both levels
        {4, 1, -0.25f},     // one level: the range fade, negative
        {5, 1, 0.0f},
        {6, 1, 0.0f},       // three levels
        {7, 8, 0.75f},      // bits 4 and 8: bit 8 is the coarser
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CalculateLODFade(c.group, c.rendererMask, masks, fades), c.expected) << c.group << " " << c.rendererMask;
}

TEST(LODGroupManager, CameraDataExpiresAndManagersLeaveZeroResults)
{
    LODGroupManager manager;
    manager.AddGroup(Group(1, {50}));
    manager.CalculateLODMasks(Ortho(5.0f), FakeCamera(0), 0.1f, 1.0);
    manager.CalculateLODMasks(Ortho(5.0f), FakeCamera(1), 0.1f, 1.3);
    manager.CalculateLODMasks(Ortho(5.0f), FakeCamera(2), 0.1f, 1.3);
    ASSERT_EQ(manager.GetCameraData().size(), 3u);
    // Camera 0 was last used at 1.0 and is 0.5 old here, then 0.6 at the next call, when it goes.
    // The other two were used at 1.3 and stay.
    manager.RemoveExpiredCameras(1.5);
    EXPECT_EQ(manager.GetCameraData().size(), 3u) << "exactly the fade duration is not expired";
    manager.RemoveExpiredCameras(1.6);
    ASSERT_EQ(manager.GetCameraData().size(), 2u);
    manager.RemoveCamera(FakeCamera(1));
    ASSERT_EQ(manager.GetCameraData().size(), 1u);
    EXPECT_EQ(manager.GetCameraData()[0]->camera, FakeCamera(2));

    CreateLODGroupManager();
    LODGroupManager* global = GetLODGroupManager();
    ASSERT_NE(global, nullptr);
    // The temporary manager is destroyed before the results are collected, but its index stays
    // known. Results are indexed by manager, so its slot has to exist and be zeroed rather than be
    // missing.
    const uint32_t gone = [] {
        LODGroupManager temporary;
        return temporary.GetManagerIndex();
    }();
    std::vector<LODResults> results;
    CalculateLODResults(Ortho(5.0f), FakeCamera(3), 0.1f, results);
    ASSERT_GT(results.size(), gone);
    EXPECT_EQ(results[gone].count, 0u);
    EXPECT_EQ(results[gone].masks, nullptr);
    EXPECT_EQ(results[global->GetManagerIndex()].count, global->GetGroupCount());
    EXPECT_EQ(results[manager.GetManagerIndex()].count, 0u) << "only the global manager is collected";
    // Group 0 has an empty mask but counts as visible, so renderers without a group are not
    // hidden.
    EXPECT_TRUE(results[global->GetManagerIndex()].IsVisible(0, 0));
    RemoveCameraFromLODGroupManagers(FakeCamera(3));
    EXPECT_TRUE(global->GetCameraData().empty());
    DestroyLODGroupManager();
    EXPECT_EQ(GetLODGroupManager(), nullptr);
}
