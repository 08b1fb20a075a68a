/*
 * Checks how the wind state of a tree moves with time and how the manager feeds it from wind
 * zones. A SpeedTreeWind reads its curves from the parameter array P, Advance steps the
 * oscillators and fills the shader vectors, and SetDirectionAndStrength starts timed transitions
 * from the wind's current time, so the time has to be set first. The manager sums the zones and
 * passes the result to the winds marked as used.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Mesh/SpeedTreeWind.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

// The engine started: the shared generator starts afresh with it.
class SpeedTreeWindStartTest : public ObjectModelTest
{
};

// The expected number holds only for the first draw after start-up; another draw ahead of it in
// this test would move the sequence on.
TEST_F(SpeedTreeWindStartTest, TheFirstGustDrawOfTheSharedGenerator)
{
    // w = 0x714AC516 after one step; its low 23 bits over 2^23.
    EXPECT_NEAR(SpeedTreeWindRandom(), 0.58414f, 1e-5f);
}

TEST(SpeedTreeWindTest, CurvesReadAtStrength)
{
    SpeedTreeWind wind;
    for (int i = 0; i < 10; ++i)
        wind.P[102 + i] = float(i) * 2.0f;
    struct Case
    {
        float s, value;
    };
    // A curve is ten evenly spaced points, here 0, 2, ... 18. Strength 0.5 falls at point 4.5,
    // between 8 and 10, which gives 9. Strengths outside 0 to 1 are held at the end points.
    for (const Case& c : {Case{1.0f, 18.0f}, Case{0.5f, 9.0f}, Case{0.0f, 0.0f}, Case{1.5f, 18.0f}, Case{-0.2f, 0.0f}})
        EXPECT_FLOAT_EQ(wind.ReadCurve(102, c.s), c.value) << c.s;
}

TEST(SpeedTreeWindTest, FirstAdvanceHasNoTimeStepAndOscillatorsFollowTheirCurves)
{
    SpeedTreeWind wind;
    for (int i = 0; i < 100; ++i)
        wind.P[i] = 2.0f;  // every oscillator at speed 2
    // The first call only notes the time. Taken as a step of 5 seconds it would put the
    // oscillators at 10.
    wind.Advance(true, 5.0);
    EXPECT_EQ(wind.oscillators[0], 0.0f);
    EXPECT_EQ(wind.lastTime, 5.0);
    // Half a second at speed 2 moves each oscillator by 1.
    wind.Advance(true, 5.5);
    for (float t : wind.oscillators)
        EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_FLOAT_EQ(wind.vectors[1].x, 1.0f);   // T0
    EXPECT_FLOAT_EQ(wind.vectors[1].z, 1.0f);   // 1 / P[100] with P[100] 0
    EXPECT_FLOAT_EQ(wind.vectors[14].x, 1.0f);  // T9

    // Disabling writes fixed neutral values to the vectors, so T0 reads 0 there, while the
    // oscillators keep their state.
    wind.Advance(false, 6.0);
    EXPECT_FLOAT_EQ(wind.vectors[0].x, 1.0f);
    EXPECT_FLOAT_EQ(wind.vectors[0].w, 0.0f);
    EXPECT_FLOAT_EQ(wind.vectors[1].z, 1.0f);
    EXPECT_FLOAT_EQ(wind.vectors[1].x, 0.0f);
    EXPECT_FLOAT_EQ(wind.vectors[14].w, 1.0f);
    EXPECT_FLOAT_EQ(wind.oscillators[0], 1.0f);  // a disabled advance moves nothing
}

TEST(SpeedTreeWindTest, TransitionsTakeTheirResponseTimes)
{
    SpeedTreeWind opposite;
    opposite.directionResponse = 2.0f;
    opposite.SetTime(10.0);
    // A new wind points along +x, so this is a full reversal; the strength of 0 is what it already
    // has, and no strength transition starts.
    opposite.SetDirectionAndStrength(-1, 0, 0, 0);
    EXPECT_DOUBLE_EQ(opposite.directionStart, 10.0);
    EXPECT_DOUBLE_EQ(opposite.directionEnd, 12.0);  // the full response time
    EXPECT_DOUBLE_EQ(opposite.strengthEnd, 0.0);    // strength unchanged

    SpeedTreeWind same;
    same.directionResponse = 2.0f;
    same.SetTime(10.0);
    same.SetDirectionAndStrength(1, 0, 0, 0.5f);
    EXPECT_DOUBLE_EQ(same.directionEnd, 0.0);  // direction unchanged
    EXPECT_DOUBLE_EQ(same.strengthStart, 10.0);
    EXPECT_DOUBLE_EQ(same.strengthEnd, 10.75);  // 1 * 0.5 + 1 * 0.5 * 0.5
    same.Advance(true, 10.375);
    EXPECT_FLOAT_EQ(same.strength, 0.25f);  // halfway: smoothstep 0.5
    // Past the end at 10.75 the strength stays at its target.
    same.Advance(true, 11.0);
    EXPECT_FLOAT_EQ(same.strength, 0.5f);
}

TEST(SpeedTreeWindTest, ManagerFollowsTheZones)
{
    SpeedTreeWindManager manager;
    SpeedTreeWind tree;
    tree.SetDirectionAndStrength(0, 0, 1, 0.8f);
    // Set directly so that the tree already blows at 0.8 instead of still rising towards it.
    tree.strength = 0.8f;
    tree.SetTime(0.0);
    manager.treeWinds.push_back({&tree, 1});

    // No zones: the direction stays, the strength falls to 0.
    manager.Update(1.0f);
    EXPECT_FLOAT_EQ(tree.strength, 0.0f);
    EXPECT_FLOAT_EQ(tree.direction.z, 1.0f);
    // Update clears the mark, so a wind has to be marked again before each Update that should
    // apply the zones to it, as done below.
    EXPECT_EQ(manager.treeWinds[0].used, 0);
    // Unused winds only follow the time.
    manager.Update(2.0f);
    EXPECT_EQ(tree.lastTime, 2.0);

    // A directional zone along +z, strength 2.
    manager.zones.push_back(WindZoneEntry{0, 1.0f, 2.0f, {0, 0, 0}, Quaternionf()});
    manager.treeWinds[0].used = 1;
    manager.Update(3.0f);
    EXPECT_FLOAT_EQ(tree.targetStrength, 2.0f);

    // Spherical zones: out of reach nothing, within reach towards the box's upper middle.
    SpeedTreeWindManager spheres;
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    spheres.zones.push_back(WindZoneEntry{1, 2.0f, 1.0f, {10, 0, 0}, Quaternionf()});
    const Vector3f none = spheres.GetWindZoneSum(box, 1);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    spheres.zones.push_back(WindZoneEntry{1, 2.0f, 1.0f, {2, 0, 0}, Quaternionf()});
    const Vector3f near = spheres.GetWindZoneSum(box, 1);
    // The wind blows from the zone at (2, 0, 0) to (0, 0.5, 0), halfway from the box's centre to
    // its top. That is (-2, 0.5, 0), divided by its length, the root of 4.25. The far zone is
    // still in the list and adds nothing.
    EXPECT_NEAR(near.x, -2.0f / std::sqrt(4.25f), 1e-6f);
    EXPECT_NEAR(near.y, 0.5f / std::sqrt(4.25f), 1e-6f);
}

TEST(SpeedTreeWindTest, PropertyNamesAndWindlessSheetHashes)
{
    // The names are looked up in this table, so it has to exist before the first id is asked for.
    InitPropertyNameTable();
    EXPECT_STREQ(FastPropertyName::GetName(GetSpeedTreeWindPropertyID(0)), "_ST_WindVector");
    EXPECT_STREQ(FastPropertyName::GetName(GetSpeedTreeWindPropertyID(6)), "_ST_WindBranchAdherences");
    EXPECT_STREQ(FastPropertyName::GetName(GetSpeedTreeWindPropertyID(14)), "_ST_WindFrondRipple");
    EXPECT_STREQ(FastPropertyName::GetName(GetSpeedTreeWindPropertyID(16)), "_WindEnabled");
    EXPECT_EQ(GetSpeedTreeWindPropertyID(17), -1);
    const uint32_t full = GetWindlessFullPropertyHash();
    const uint32_t reduced = GetWindlessReducedPropertyHash();
    EXPECT_NE(full, 0u);
    EXPECT_NE(reduced, 0u);
    EXPECT_NE(full, reduced);
    // A second call must return the same hash.
    EXPECT_EQ(GetWindlessFullPropertyHash(), full);
    CleanupPropertyNameTable();
}
