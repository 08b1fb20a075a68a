/*
 * Holds the stored form of a clip and moves it through a transfer object. Every record has a
 * Transfer template that visits its fields in a fixed sequence, so reading and any other kind of
 * transfer share one body and cannot drift apart. Where a count sizes later work, the reading side
 * clamps it after the array is in. ClipMuscleConstant is the outer record: its index array names
 * curves in the Clip it points to, and its delta array is indexed by the same curve numbers. The
 * pose records declared in other headers get their transfer bodies at the end.
 */
#pragma once

// The sampled form of an animation clip that the animator evaluates: its curves in three
// encodings with the binding of their values, and the muscle data around them. The records are
// relocatable (OffsetPtr inside) and live in their clip's arena.

#include <cstdint>

#include "Runtime/Animation/Dezedaz/BlobTransfer.h"
#include "Runtime/Animation/Dezedaz/Human.h"
#include "Runtime/Animation/Dezedaz/ValueNames.h"

namespace dezedaz
{
// Covers 7 motion, 7 root, 28 goal, 52 muscle, 2 x 20 hand and 21 translation positions. It must
// equal kClipMuscleAttributeCount, which is declared separately, because a position found there is
// an index here.
constexpr int kClipMuscleIndexCount = 155;

// A curve's value at the clip's start and stop.
struct ValueDelta
{
    static constexpr const char* kTransferTypeName = "ValueDelta";
    // Two four-byte floats; a field added to Transfer has to be counted here too.
    static constexpr size_t kStreamedSize = 8;
    float m_Start = 0.0f;
    float m_Stop = 0.0f;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};

// Key frames of piecewise cubic segments as a stream of 32-bit words.
struct StreamedClip
{
    static constexpr const char* kTransferTypeName = "StreamedClip";
    // Counts words, not bytes, and covers headers and keys together.
    uint32_t m_DataCount = 0;
    // Frames follow one another: time, key count, then five words per key (curve index and four
    // coefficients). Times and coefficients are float bits held in integer words.
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer::TransferBlobArray(transfer, data, m_DataCount, "data");
        // Comes after the array because the clamp below compares against m_DataCount, which must
        // already be in.
        transfer.Transfer(curveCount, "curveCount");
        // Every streamed curve is listed in the stream, so a stored count beyond its words is
        // not a clip's: it would only size caches and outputs past anything the file holds.
        if (transfer.IsReading() && curveCount > m_DataCount)
            curveCount = m_DataCount;
    }
};

// Evenly spaced samples, frame-major.
struct DenseClip
{
    static constexpr const char* kTransferTypeName = "DenseClip";
    // The declared length. Sampling uses the smaller of this and the whole frames the array holds,
    // and treats zero or less as no frames.
    int32_t m_FrameCount = 0;
    // Also the row width: the sample of curve c in frame f lies at f * m_CurveCount + c.
    uint32_t m_CurveCount = 0;
    // Frames per unit of clip time. With a rate of 30 and a begin time of 1, time 1.5 falls on
    // frame 15.
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArrayCount = 0;
    OffsetPtr<float> m_SampleArray;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FrameCount, "m_FrameCount");
        transfer.Transfer(m_CurveCount, "m_CurveCount");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_BeginTime, "m_BeginTime");
        transfer::TransferBlobArray(transfer, m_SampleArray, m_SampleArrayCount, "m_SampleArray");
        // Likewise a curve count beyond the samples held.
        if (transfer.IsReading() && m_CurveCount > m_SampleArrayCount)
            m_CurveCount = m_SampleArrayCount;
    }
};

// One value per constant curve.
struct ConstantClip
{
    static constexpr const char* kTransferTypeName = "ConstantClip";
    uint32_t m_DataCount = 0;
    OffsetPtr<float> data;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer::TransferBlobArray(transfer, data, m_DataCount, "data");
    }
};

// The three encodings share one run of curve numbers: streamed first, then dense, then constant.
// With 10 streamed, 5 dense and 3 constant curves, number 12 is dense curve 2 and number 16 is
// constant curve 1. Changing the order would redirect the numbers stored in m_IndexArray.
struct Clip
{
    static constexpr const char* kTransferTypeName = "Clip";
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StreamedClip, "m_StreamedClip");
        transfer.Transfer(m_DenseClip, "m_DenseClip");
        transfer.Transfer(m_ConstantClip, "m_ConstantClip");
        transfer::TransferOffsetPtr(transfer, m_Binding, "m_Binding");
    }
};

// The class is declared in another header; as a template, the body has to be visible wherever a
// Clip is transferred.
template<class TransferFunction>
void ValueArrayConstant::Transfer(TransferFunction& transfer)
{
    transfer::TransferBlobArray(transfer, m_ValueArray, m_Count, "m_ValueArray");
}

// The muscle data of a clip: the pose change over the clip, start transforms, root-motion values,
// loop settings and the curves.
struct ClipMuscleConstant
{
    static constexpr const char* kTransferTypeName = "ClipMuscleConstant";
    static constexpr int kVersion = 2;

    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    // Normalised time 0 maps here and 1 to m_StopTime. With 0.5 and 2.5, normalised 0.25 is clip
    // time 1.0.
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    // In normalised time, added to the offset of the evaluation input. A clip that does not loop
    // is clamped without it.
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    // Maps an attribute position to a curve number, -1 when unbound. Read it through
    // ClipCurveIndex, which also rejects numbers past the clip's curves.
    int32_t m_IndexArray[kClipMuscleIndexCount];
    uint32_t m_ValueArrayDeltaCount = 0;
    // Indexed by curve number, not by attribute position, so a lookup goes through m_IndexArray
    // first.
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    uint32_t m_ValueArrayReferencePoseCount = 0;
    OffsetPtr<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    // Chooses between wrapping the playback time and clamping it to 0..1.
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    // Zero is a valid curve number, so entries left at 0 would bind the whole pose to the first
    // curve.
    ClipMuscleConstant()
    {
        for (int32_t& index : m_IndexArray)
            index = -1;
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(m_DeltaPose, "m_DeltaPose");
        transfer.Transfer(m_StartX, "m_StartX");
        transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
        transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
        transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
        transfer::TransferOffsetPtr(transfer, m_Clip, "m_Clip");
        transfer.Transfer(m_StartTime, "m_StartTime");
        transfer.Transfer(m_StopTime, "m_StopTime");
        transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
        transfer.Transfer(m_Level, "m_Level");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
        transfer::TransferStaticArray(transfer, m_IndexArray, "m_IndexArray");
        transfer::TransferBlobArray(transfer, m_ValueArrayDelta, m_ValueArrayDeltaCount, "m_ValueArrayDelta");
        transfer::TransferBlobArray(transfer, m_ValueArrayReferencePose, m_ValueArrayReferencePoseCount, "m_ValueArrayReferencePose");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Transfer(m_LoopTime, "m_LoopTime");
        transfer.Transfer(m_LoopBlend, "m_LoopBlend");
        // Has to follow the transfer of both flags: run earlier, it would copy the default of
        // m_LoopBlend instead of the stored value. Other transfer kinds skip the branch at compile
        // time.
        if constexpr (transfer::kIsChecked<TransferFunction>)
        {
            // Before version 2 one flag said both.
            if (transfer.IsStoredVersionAtMost(1))
                m_LoopTime = m_LoopBlend;
        }
        transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
        transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
        transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
        // The record ends in a run of flags, which need not stop on an aligned offset, so the
        // stream is aligned before whatever follows.
        transfer.Align();
    }
};
// A member that owns memory, such as a std::vector, stops the build here, since its destructor
// would not run when the arena goes.
static_assert(std::is_trivially_destructible_v<ClipMuscleConstant> && std::is_trivially_destructible_v<Clip>,
              "arena records are freed with their blocks, never destroyed one by one");

// Defined here rather than with the class; HumanPose below transfers two of these, so a change to
// this field order also changes the layout of every pose.
template<class TransferFunction>
void HandPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_GrabX, "m_GrabX");
    transfer::TransferStaticArray(transfer, m_DoFArray, "m_DoFArray");
    transfer.Transfer(m_Override, "m_Override");
    transfer.Transfer(m_CloseOpen, "m_CloseOpen");
    transfer.Transfer(m_InOut, "m_InOut");
    transfer.Transfer(m_Grab, "m_Grab");
}

// The delta pose in ClipMuscleConstant goes through this body, so a field added here shifts
// everything that follows m_DeltaPose in a sequential stream.
template<class TransferFunction>
void HumanPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
    transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
    transfer::TransferStaticArray(transfer, m_GoalArray, "m_GoalArray");
    transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
    transfer.Transfer(m_RightHandPose, "m_RightHandPose");
    transfer::TransferStaticArray(transfer, m_DoFArray, "m_DoFArray");
    transfer::TransferStaticArray(transfer, m_TDoFArray, "m_TDoFArray");
}
}  // namespace dezedaz
