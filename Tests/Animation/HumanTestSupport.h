/*
 * Builds a sample humanoid with the poses that tests work on, makes a human pose with known
 * values, and compares results field by field. SampleBody owns the body, its allocator and three
 * skeleton poses; tests change the local pose through at() and hand the poses to the code under
 * test. FilledPose supplies input whose fields can be told apart, and ExpectPosesNear checks what
 * became of them. Rotation checks go through ExpectRotationNear, so that a flipped quaternion sign
 * does not count as a difference.
 */
#pragma once

// What the human tests share: the sample body, a pose with a value in every field, and
// comparisons of poses.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Dezedaz/HumanPoseOps.h"
#include "Runtime/Animation/Dezedaz/HumanRetarget.h"
#include "Runtime/Animation/Dezedaz/SampleHuman.h"
#include "Tests/Animation/DezedazTestSupport.h"

// The sample body with its work poses, all given back at the end.
class SampleBody
{
public:
    // The sample comes first because the poses are created from its skeleton. The global pose is
    // computed here once: a test that edits local through at() has to compute it again before
    // reading global.
    explicit SampleBody(const dezedaz::SampleHumanOptions& options = {})
    {
        sample = dezedaz::CreateSampleHuman(options, allocator);
        local = dezedaz::CreateSkeletonPose(*sample.skeleton, allocator);
        global = dezedaz::CreateSkeletonPose(*sample.skeleton, allocator);
        scratch = dezedaz::CreateSkeletonPose(*sample.skeleton, allocator);
        dezedaz::CopySkeletonPose(*sample.defaultPose, *local);
        dezedaz::ComputeGlobalPose(*sample.skeleton, *local, *global);
    }
    // Gives back in reverse order, the poses before the skeleton they were created from, through
    // the allocator that made them.
    ~SampleBody()
    {
        dezedaz::DestroySkeletonPose(scratch, allocator);
        dezedaz::DestroySkeletonPose(global, allocator);
        dezedaz::DestroySkeletonPose(local, allocator);
        dezedaz::DestroySampleHuman(sample, allocator);
    }
    SampleBody(const SampleBody&) = delete;
    SampleBody& operator=(const SampleBody&) = delete;

    const dezedaz::Human& human() const { return *sample.human; }
    dezedaz::Human& human() { return *sample.human; }
    const dezedaz::Skeleton& skeleton() const { return *sample.skeleton; }
    int32_t node(int bone) const { return sample.human->boneToNode[bone]; }
    // The bone must have a node in boneToNode, since the index is used unchecked. The reference is
    // into local; global does not follow a change.
    dezedaz::xform& at(int bone) { return local->transforms[node(bone)]; }

    ExactAllocator allocator;
    dezedaz::SampleHuman sample;
    dezedaz::SkeletonPose* local = nullptr;
    dezedaz::SkeletonPose* global = nullptr;
    // Created but not filled here, so a test writes it before reading it.
    dezedaz::SkeletonPose* scratch = nullptr;
};

inline dezedaz::float4 Unit(float x, float y, float z, float w)
{
    // The input must not be all zero, or this divides by zero. The callers below pass w = 1, which
    // keeps n at 1 or more.
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    return dezedaz::float4(x / n, y / n, z / n, w / n);
}

// Rotations compared up to the sign of the quaternion.
inline void ExpectRotationNear(const dezedaz::float4& actual, const dezedaz::float4& expected, float tolerance, const char* what = "")
{
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    // With expected (0, 0, 0, 1) and actual (0, 0, 0, -1) the dot product is -1, s flips actual,
    // and the two match.
    const float s = dot < 0.0f ? -1.0f : 1.0f;
    ExpectFloat4Near(dezedaz::float4(actual.x * s, actual.y * s, actual.z * s, actual.w * s), expected, tolerance, what);
}

inline void ExpectXformNear(const dezedaz::xform& a, const dezedaz::xform& b, float tolerance, const char* what = "")
{
    ExpectFloat4Near(a.t, b.t, tolerance, what);
    ExpectRotationNear(a.q, b.q, tolerance, what);
    ExpectFloat4Near(a.s, b.s, tolerance, what);
}

// Every animated field of a pose set to a distinct value.
inline dezedaz::HumanPose FilledPose()
{
    using namespace dezedaz;
    HumanPose p;
    p.m_RootX.t = float4(0.1f, 0.9f, -0.2f, 0.0f);
    p.m_RootX.q = Unit(0.1f, 0.2f, -0.1f, 1.0f);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        p.m_GoalArray[g].m_X.t = float4(0.1f * g - 0.2f, 0.05f * g, 0.3f, 0.0f);
        p.m_GoalArray[g].m_X.q = Unit(0.05f * g, -0.1f, 0.2f, 1.0f);
    }
    // Counting from i + 1 keeps the first muscle from being 0, which a lost value could also give.
    for (int i = 0; i < kHumanMuscleCount; ++i)
        p.m_DoFArray[i] = 0.01f * static_cast<float>(i + 1);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        p.m_LeftHandPose.m_DoFArray[i] = 0.02f * static_cast<float>(i + 1);
        // The right hand is negative and steeper than the left, so swapped hands show up.
        p.m_RightHandPose.m_DoFArray[i] = -0.03f * static_cast<float>(i + 1);
    }
    for (int k = 0; k < kHumanTDoFCount; ++k)
        p.m_TDoFArray[k] = float4(0.01f * k + 0.01f, -0.02f, 0.03f, 0.0f);
    return p;
}

// A field added to the pose needs a line here and in FilledPose, or its loss goes unnoticed.
inline void ExpectPosesNear(const dezedaz::HumanPose& a, const dezedaz::HumanPose& b, float tolerance)
{
    using namespace dezedaz;
    ExpectXformNear(a.m_RootX, b.m_RootX, tolerance, "root");
    for (int g = 0; g < kHumanGoalCount; ++g)
        ExpectXformNear(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X, tolerance, "goal");
    for (int i = 0; i < kHumanMuscleCount; ++i)
        EXPECT_NEAR(a.m_DoFArray[i], b.m_DoFArray[i], tolerance) << "muscle " << i;
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        EXPECT_NEAR(a.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i], tolerance) << "left finger " << i;
        EXPECT_NEAR(a.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i], tolerance) << "right finger " << i;
    }
    for (int k = 0; k < kHumanTDoFCount; ++k)
        ExpectFloat4Near(a.m_TDoFArray[k], b.m_TDoFArray[k], tolerance, "offset");
}

inline bool PoseIsFinite(const dezedaz::SkeletonPose& pose)
{
    for (uint32_t n = 0; n < pose.nodeCount; ++n)
    {
        // Walks on from t.x through twelve floats, so the transform has to stay three float4 in a
        // row without gaps.
        const float* v = &pose.transforms[n].t.x;
        for (int k = 0; k < 12; ++k)
            if (!std::isfinite(v[k]))
                return false;
    }
    return true;
}
