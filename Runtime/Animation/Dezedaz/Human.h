#pragma once

#include <cstdint>

#include "Runtime/Animation/Dezedaz/Memory.h"

// The humanoid records in muscle space and the fixed human vocabulary.
namespace dezedaz
{
constexpr int kHumanBoneCount = 24;
constexpr int kHumanMuscleCount = 52;
constexpr int kHumanTDoFCount = 7;
constexpr int kHumanGoalCount = 4;
constexpr int kFingerCount = 5;
constexpr int kFingerDoFCount = 4;
constexpr int kHandDoFCount = kFingerCount * kFingerDoFCount;

// Callers pass indices in range.
const char* HumanBoneName(int index);
const char* HumanMuscleName(int index);
const char* FingerName(int index);
const char* FingerDoFName(int index);
// The bone of a translation degree of freedom; -1 for 7 and above (and below 0).
int32_t HumanTDoFBone(int index);
// The goal bones: left foot, right foot, left hand, right hand.
int32_t HumanGoalBone(int goal);

struct HumanGoal
{
    static constexpr const char* kTransferTypeName = "HumanGoal";
    static constexpr size_t kStreamedSize = 76;
    xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;
    float4 m_HintT;
    float m_HintWeightT = 0.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
        transfer.Transfer(m_HintT, "m_HintT");
        transfer.Transfer(m_HintWeightT, "m_HintWeightT");
    }
};

struct HandPose
{
    static constexpr const char* kTransferTypeName = "HandPose";
    xform m_GrabX;
    float m_DoFArray[kHandDoFCount] = {};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HumanPose
{
    static constexpr const char* kTransferTypeName = "HumanPose";
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kHumanGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kHumanMuscleCount] = {};
    float4 m_TDoFArray[kHumanTDoFCount];

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The skeleton node of each of a hand's 15 finger bones (finger-major: 3 finger + phalange), -1
// for a bone the avatar does not have.
constexpr int kHandBoneCount = 15;
struct Hand
{
    int32_t handBoneIndex[kHandBoneCount];
};

// Which parts of a human pose an operation touches: 66 bits in three words.
constexpr int kMaskRootIndex = 0;
constexpr int kMaskDoFStartIndex = 1;
constexpr int kMaskGoalStartIndex = 53;
constexpr int kMaskLeftHand = 57;
constexpr int kMaskRightHand = 58;
constexpr int kMaskTDoFStartIndex = 59;
constexpr int kHumanPoseMaskBitCount = 66;

struct HumanPoseMask
{
    uint32_t word[3] = {0, 0, 0};

    bool Test(int bit) const { return (word[bit / 32] >> (bit % 32)) & 1u; }
    void Set(int bit, bool on)
    {
        if (on)
            word[bit / 32] |= 1u << (bit % 32);
        else
            word[bit / 32] &= ~(1u << (bit % 32));
    }
    bool operator==(const HumanPoseMask& o) const { return word[0] == o.word[0] && word[1] == o.word[1] && word[2] == o.word[2]; }
};

HumanPoseMask FullHumanPoseMask();

// A new pose in its constructed state (16-aligned).
HumanPose* CreateHumanPose(memory::Allocator& allocator);
inline uint32_t HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask) { return mask.Test(kMaskGoalStartIndex) ? 1u : 0u; }
inline uint32_t HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask) { return mask.Test(kMaskGoalStartIndex + 1) ? 1u : 0u; }

// The 20 finger values; the grab transform and the single floats of the destination stay.
void CopyHandPoseValues(const HandPose& source, HandPose& destination);
// Root and goal transforms (unless bit 0 of keepRootAndGoals), muscles, finger values and
// translation offsets; weights, hints and look-at are never copied.
void CopyHumanPose(HumanPose& dst, const HumanPose& src, uint32_t keepRootAndGoals = 0);
// What the mask names is copied; the rest becomes identity or 0.
void CopyHumanPoseMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask);
}  // namespace dezedaz
