/*
 * Holds the index tables of the humanoid vocabulary and copies human poses whole or by mask. The
 * tables hang together by index: the numbers in the translation and goal tables are positions in
 * the bone name table. The masked copy compares its mask with the full one first and then hands
 * over to the plain copy; a partial mask is applied part by part. Both ways leave the
 * destination's weights, hints and look-at as they were.
 */
#include "Runtime/Animation/Dezedaz/Human.h"

#include <new>

namespace dezedaz
{
namespace
{
const char* const kHumanBoneNames[kHumanBoneCount] = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
    "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
    "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw",
};

const char* const kHumanMuscleNames[kHumanMuscleCount] = {
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up",
    "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up",
    "Right Eye In-Out", "Jaw Close", "Jaw Left-Right", "Left Upper Leg Front-Back", "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out", "Left Foot Up-Down",
    "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back", "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out", "Right Foot Up-Down",
    "Right Foot Twist In-Out", "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back",
    "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch",
    "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up",
    "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back", "Right Arm Twist In-Out",
    "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up", "Right Hand In-Out",
};

const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kFingerDoFNames[kFingerDoFCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
// Positions in kHumanBoneNames: 7, 8 and 9 are Spine, Chest and Neck, 1 and 2 the upper legs, 11
// and 12 the shoulders. Reordering the names means renumbering this table and the next.
const int32_t kHumanTDoFBones[kHumanTDoFCount] = {7, 8, 9, 1, 2, 11, 12};
const int32_t kHumanGoalBones[kHumanGoalCount] = {5, 6, 17, 18};
}  // namespace

const char* HumanBoneName(int index) { return kHumanBoneNames[index]; }
const char* HumanMuscleName(int index) { return kHumanMuscleNames[index]; }
const char* FingerName(int index) { return kFingerNames[index]; }
const char* FingerDoFName(int index) { return kFingerDoFNames[index]; }
// The casts fold both range checks into one comparison: -1 becomes 4294967295, fails against 7 and
// returns -1.
int32_t HumanTDoFBone(int index) { return static_cast<unsigned>(index) < static_cast<unsigned>(kHumanTDoFCount) ? kHumanTDoFBones[index] : -1; }
int32_t HumanGoalBone(int goal) { return kHumanGoalBones[goal]; }

HumanPoseMask FullHumanPoseMask()
{
    HumanPoseMask mask;
    mask.word[0] = 0xFFFFFFFFu;
    mask.word[1] = 0xFFFFFFFFu;
    // Bits 64 and 65, the last two translation offsets. The higher bits stay clear because
    // operator== compares whole words, and a stray bit would make a complete mask miss the
    // shortcut in CopyHumanPoseMasked.
    mask.word[2] = 0x00000003u;
    return mask;
}

HumanPose* CreateHumanPose(memory::Allocator& allocator)
{
    // The memory belongs to the allocator, so the pose must not be released with plain delete.
    return new (allocator.Allocate(sizeof(HumanPose), alignof(HumanPose))) HumanPose();
}

void CopyHandPoseValues(const HandPose& source, HandPose& destination)
{
    for (int i = 0; i < kHandDoFCount; ++i)
        destination.m_DoFArray[i] = source.m_DoFArray[i];
}

void CopyHumanPose(HumanPose& dst, const HumanPose& src, uint32_t keepRootAndGoals)
{
    // Bit 0 alone decides: a value of 2 still copies root and goals.
    if ((keepRootAndGoals & 1u) == 0)
    {
        dst.m_RootX = src.m_RootX;
        for (int g = 0; g < kHumanGoalCount; ++g)
            dst.m_GoalArray[g].m_X = src.m_GoalArray[g].m_X;
    }
    for (int i = 0; i < kHumanMuscleCount; ++i)
        dst.m_DoFArray[i] = src.m_DoFArray[i];
    CopyHandPoseValues(src.m_LeftHandPose, dst.m_LeftHandPose);
    CopyHandPoseValues(src.m_RightHandPose, dst.m_RightHandPose);
    for (int i = 0; i < kHumanTDoFCount; ++i)
        dst.m_TDoFArray[i] = src.m_TDoFArray[i];
}

void CopyHumanPoseMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask)
{
    if (mask == FullHumanPoseMask())
    {
        CopyHumanPose(dst, src, 0);
        return;
    }
    // A part the mask leaves out is overwritten, not kept. Muscle 0 is bit 1 and muscle 51 is bit
    // 52, right before the goals at 53.
    for (int i = 0; i < kHumanMuscleCount; ++i)
        dst.m_DoFArray[i] = mask.Test(kMaskDoFStartIndex + i) ? src.m_DoFArray[i] : 0.0f;
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        // One bit decides for all 20 values of a hand.
        dst.m_LeftHandPose.m_DoFArray[i] = mask.Test(kMaskLeftHand) ? src.m_LeftHandPose.m_DoFArray[i] : 0.0f;
        dst.m_RightHandPose.m_DoFArray[i] = mask.Test(kMaskRightHand) ? src.m_RightHandPose.m_DoFArray[i] : 0.0f;
    }
    for (int g = 0; g < kHumanGoalCount; ++g)
        dst.m_GoalArray[g].m_X = mask.Test(kMaskGoalStartIndex + g) ? src.m_GoalArray[g].m_X : xform();
    dst.m_RootX = mask.Test(kMaskRootIndex) ? src.m_RootX : xform();
    for (int i = 0; i < kHumanTDoFCount; ++i)
        dst.m_TDoFArray[i] = mask.Test(kMaskTDoFStartIndex + i) ? src.m_TDoFArray[i] : float4();
}
}  // namespace dezedaz
