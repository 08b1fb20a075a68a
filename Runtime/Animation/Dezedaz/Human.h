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
}  // namespace dezedaz
