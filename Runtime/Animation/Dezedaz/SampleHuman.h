#pragma once

// A humanoid body built by code (no avatar asset exists): body root, hips, spine, chest, neck,
// head, legs with feet and arms with hands, each human bone with a joint frame of identity pre-
// and post-rotations, sign 1 and limits of +-0.5 rad, and bone masses 1.

#include "Runtime/Animation/Dezedaz/Avatar.h"

namespace dezedaz
{
struct SampleHumanOptions
{
    bool chest = true;
    bool neck = true;
    // The hips directly under nothing: no body root above them.
    bool hipsWithoutParent = false;
};

struct SampleHuman
{
    Skeleton* skeleton = nullptr;
    SkeletonPose* defaultPose = nullptr;
    Human* human = nullptr;
};

// Nodes: 0 body root, 1 hips, 2-4 left leg, 5-7 right leg, 8 spine, 9 chest, 10 neck, 11 head,
// 12-14 left arm, 15-17 right arm. Left is -x, up +y, forward +z.
constexpr uint32_t kSampleHumanNodeCount = 18;
constexpr float kSampleFootLength = 0.2f;
SampleHuman CreateSampleHuman(const SampleHumanOptions& options, memory::Allocator& allocator);
void DestroySampleHuman(SampleHuman& sample, memory::Allocator& allocator);
}  // namespace dezedaz
