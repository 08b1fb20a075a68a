// The human probe's internal call: the sample clip "Nod" evaluated as a human clip, and one muscle
// retargeted onto the sample body.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Dezedaz/HumanClip.h"
#include "Runtime/Animation/Dezedaz/HumanRetarget.h"
#include "Runtime/Animation/Dezedaz/SampleHuman.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Checks human animation in two ways and reports through one line helper, which both stores a line
// in the probe list and writes it to stdout. PrintHuman evaluates each clip named Nod that it
// finds, once plain and once mirrored, then builds a sample body, drives one muscle of it and
// prints the resulting spine rotation. Both parts free what they create before they return. Stdout
// is flushed once, after the last line.
void HumanProbeLine(const std::string& line)
{
    ProbeLines().push_back(line);
    std::printf("probe: %s\n", line.c_str());
}

// Muscle 10 ("Head Tilt Left-Right") of the clip at its start, plain or mirrored.
float NodMuscle(const dezedaz::ClipMuscleConstant& muscle, bool mirror)
{
    dezedaz::memory::DezedazAllocator allocator(kMemAnimation);
    dezedaz::ClipMemory* memory = dezedaz::CreateClipMemory(*muscle.m_Clip, dezedaz::ClipCurveCount(muscle), allocator);
    dezedaz::ClipOutput* output = dezedaz::CreateClipOutputForClip(*muscle.m_Clip, allocator);
    dezedaz::ClipEvalInput input;
    input.m_Mirror = mirror;
    // EvaluateHumanClip takes the curve values in output and the sampled motion, so both are
    // filled before it runs.
    dezedaz::EvaluateClip(*muscle.m_Clip, muscle.m_StartTime, *memory, output->m_Values);
    dezedaz::MotionOutput motion;
    dezedaz::HumanPose pose;
    dezedaz::SampleHumanMotionTransforms(muscle, input, motion, *memory);
    dezedaz::EvaluateHumanClip(muscle, input, output->m_Values, output->m_Count, motion, pose, *memory);
    // The muscle is returned from pose, a local apart from output and memory, so these two can be
    // freed first, in reverse order of creation.
    dezedaz::DestroyClipOutput(output, allocator);
    dezedaz::DestroyClipMemory(memory, allocator);
    return pose.m_DoFArray[10];
}

void HumanProbe_PrintHuman()
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(AnimationClip::kClassID, objects, true);
    for (Object* object : objects)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(object);
        // The muscle clip is tested for null before its m_Clip is read. Both must be present,
        // because NodMuscle dereferences them without a check of its own.
        if (std::strcmp(clip->GetName(), "Nod") != 0 || clip->GetMuscleClip() == nullptr || clip->GetMuscleClip()->m_Clip.IsNull())
            continue;
        const dezedaz::ClipMuscleConstant& muscle = *clip->GetMuscleClip();
        // Adding 0 prints a negative zero as 0.
        HumanProbeLine(FormatString("HumanProbe Nod: human %s, muscle 10 %g, mirrored %g", clip->IsHumanMotion() ? "True" : "False",
                                    static_cast<double>(NodMuscle(muscle, false) + 0.0f), static_cast<double>(NodMuscle(muscle, true) + 0.0f)));
    }
    dezedaz::memory::DezedazAllocator allocator(kMemAnimation);
    dezedaz::SampleHuman body = dezedaz::CreateSampleHuman(dezedaz::SampleHumanOptions(), allocator);
    dezedaz::SkeletonPose* local = dezedaz::CreateSkeletonPose(*body.skeleton, allocator);
    dezedaz::SkeletonPose* global = dezedaz::CreateSkeletonPose(*body.skeleton, allocator);
    dezedaz::HumanPose pose, work;
    // The pose takes the body's own root transform, which leaves entry 0 of the muscles as the one
    // value driven here.
    pose.m_RootX = body.human->rootTransform;
    pose.m_DoFArray[0] = 1.0f;
    dezedaz::HumanPoseToSkeletonPose(*body.human, pose, nullptr, dezedaz::xform(), work, *local, *global);
    const dezedaz::float4 q = local->transforms[body.human->boneToNode[dezedaz::kSpine]].q;
    HumanProbeLine(FormatString("HumanProbe spine from Spine Front-Back 1: (%.3f, %.3f, %.3f, %.3f)", static_cast<double>(q.x + 0.0f),
                                static_cast<double>(q.y + 0.0f), static_cast<double>(q.z + 0.0f), static_cast<double>(q.w + 0.0f)));
    // Both poses were created from body.skeleton, so they are destroyed before the body. The
    // rotation printed above is a copy in q.
    dezedaz::DestroySkeletonPose(global, allocator);
    dezedaz::DestroySkeletonPose(local, allocator);
    dezedaz::DestroySampleHuman(body, allocator);
    std::fflush(stdout);
}

void RegisterHumanProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.HumanProbe::PrintHuman", ScriptTests_HumanProbe_PrintHuman, &HumanProbe_PrintHuman);
}

EngineCallRegistrar s_HumanProbeCalls(&RegisterHumanProbeCalls);
}  // namespace
