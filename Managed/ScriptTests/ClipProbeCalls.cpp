// The clip probe's internal calls: one line per loaded animation clip, and what the animation
// runtime samples of two of them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Dezedaz/ClipMuscle.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Prints what the animation runtime knows of the loaded clips and keeps the same lines in the
// shared ProbeLines list. One call lists each collected clip in name order; the other looks up the
// clips Walk and Drift by name and samples their muscle data through temporary evaluation memory.
// Both are bound to their managed names by a registration function that a static registrar
// receives. Stored lines lack the "probe: " prefix that standard output gets.
const char* ClipProbeBool(bool value)
{
    return value ? "True" : "False";
}

void ClipProbe_PrintClips()
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(AnimationClip::kClassID, objects, true);
    std::vector<AnimationClip*> clips;
    for (Object* object : objects)
        clips.push_back(static_cast<AnimationClip*>(object));
    // Sorting by name makes the output independent of the order in which the objects were
    // collected. Clips that share a name compare equal, and std::sort leaves their relative order
    // open.
    std::sort(clips.begin(), clips.end(), [](AnimationClip* a, AnimationClip* b) { return std::strcmp(a->GetName(), b->GetName()) < 0; });
    for (AnimationClip* clip : clips)
    {
        const std::pair<float, float> range = clip->GetRange();
        std::string line = FormatString("ClipProbe %s: legacy %s, range %g %g, events %zu, human %s, bindings %zu, duration %g", clip->GetName(),
                                        ClipProbeBool(clip->IsLegacy()), static_cast<double>(range.first), static_cast<double>(range.second),
                                        clip->m_Events.size(), ClipProbeBool(clip->IsHumanMotion()),
                                        clip->m_ClipBindingConstant.genericBindings.size(), static_cast<double>(clip->GetDuration()));
        // Key times are added only for compressed clips that have rotation curves, and only from
        // the first curve. The emptiness test must come first because the loop below indexes
        // element 0.
        if (clip->m_Compressed && !clip->m_RotationCurves.empty())
        {
            line += ", keys";
            for (const auto& key : clip->m_RotationCurves[0].curve.m_Curve)
                line += FormatString(" %g", static_cast<double>(key.time));
        }
        ProbeLines().push_back(line);
        std::printf("probe: %s\n", line.c_str());
    }
    std::fflush(stdout);
}

void ClipProbeLine(const std::string& line)
{
    ProbeLines().push_back(line);
    std::printf("probe: %s\n", line.c_str());
}

// The values as "%g" words; adding 0 prints a negative zero as 0.
std::string ClipProbeValues(const float* values, size_t count)
{
    // A space goes before each value but the first, so 1, 0.5 and -0.0 give "1 0.5 0". A count of
    // zero gives an empty text.
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += FormatString("%s%g", i == 0 ? "" : " ", static_cast<double>(values[i] + 0.0f));
    return text;
}

// Returns the muscle data of the first collected clip that has this name and a non-null inner
// clip, so callers may dereference m_Clip straight away. Without such a clip the result is null
// and the caller prints nothing for it. The data belongs to the clip and callers do not destroy
// it.
dezedaz::ClipMuscleConstant* ClipProbeMuscle(const char* name)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(AnimationClip::kClassID, objects, true);
    for (Object* object : objects)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(object);
        if (std::strcmp(clip->GetName(), name) == 0 && clip->GetMuscleClip() != nullptr && !clip->GetMuscleClip()->m_Clip.IsNull())
            return clip->GetMuscleClip();
    }
    return nullptr;
}

void ClipProbe_PrintSamples()
{
    // Declared outside both blocks because the memory and output made from it are also destroyed
    // through it.
    dezedaz::memory::DezedazAllocator allocator(kMemAnimation);
    if (dezedaz::ClipMuscleConstant* walk = ClipProbeMuscle("Walk"))
    {
        const dezedaz::Clip& curves = *walk->m_Clip;
        // One memory and one output serve both Walk samples. The second evaluation writes into the
        // same values, so the first sample has to be printed before it.
        dezedaz::ClipMemory* memory = dezedaz::CreateClipMemory(curves, dezedaz::ClipCurveCount(*walk), allocator);
        dezedaz::ClipOutput* output = dezedaz::CreateClipOutputForClip(curves, allocator);
        dezedaz::EvaluateClip(curves, 0.25f, *memory, output->m_Values);
        ClipProbeLine("ClipProbe Walk at 0.25: " + ClipProbeValues(output->m_Values, output->m_Count));
        float normalised, whole;
        // The input here is normalised time 1.5, not seconds. Only time.time of the result goes on
        // to the sampling; normalised and whole are not read afterwards.
        const dezedaz::ClipTime time = dezedaz::ComputeClipTime(walk->m_LoopTime, normalised, whole, false, 1.5f, walk->m_StartTime, walk->m_StopTime,
                                                                walk->m_CycleOffset, 1.0f);
        dezedaz::EvaluateClip(curves, time.time, *memory, output->m_Values);
        ClipProbeLine("ClipProbe Walk at normalised 1.5: " + ClipProbeValues(output->m_Values, output->m_Count));
        dezedaz::DestroyClipOutput(output, allocator);
        dezedaz::DestroyClipMemory(memory, allocator);
    }
    if (dezedaz::ClipMuscleConstant* drift = ClipProbeMuscle("Drift"))
    {
        dezedaz::ClipMemory* memory = dezedaz::CreateClipMemory(*drift->m_Clip, dezedaz::ClipCurveCount(*drift), allocator);
        dezedaz::ClipEvalInput input;
        // The step runs from 0.9 to 1.1, so it spans 0.2 and passes 1.0. Other input fields keep
        // what ClipEvalInput starts with.
        input.m_PreviousTime = 0.9f;
        input.m_Time = 1.1f;
        dezedaz::MotionOutput motion;
        dezedaz::EvaluateClipRootMotion(*drift, input, motion, *memory);
        // Passing the address of x with a count of 3 relies on x, y and z lying next to each other
        // as floats. The temporary strings live until the full expression ends, so their c_str
        // pointers stay valid while the line is formatted.
        ClipProbeLine(FormatString("ClipProbe Drift 0.9 to 1.1: delta time %s, velocity %s, angular velocity %s", ClipProbeValues(&motion.m_DeltaTime, 1).c_str(),
                                   ClipProbeValues(&motion.m_Velocity.x, 3).c_str(), ClipProbeValues(&motion.m_AngularVelocity.x, 3).c_str()));
        dezedaz::DestroyClipMemory(memory, allocator);
    }
    std::fflush(stdout);
}

void RegisterClipProbeCalls()
{
    // Ties the managed name and the translated declaration to the native function, which takes no
    // method descriptor.
    ScriptingAddInternalCall("ScriptTests.ClipProbe::PrintClips", ScriptTests_ClipProbe_PrintClips, &ClipProbe_PrintClips);
    ScriptingAddInternalCall("ScriptTests.ClipProbe::PrintSamples", ScriptTests_ClipProbe_PrintSamples, &ClipProbe_PrintSamples);
}

EngineCallRegistrar s_ClipProbeCalls(&RegisterClipProbeCalls);
}  // namespace
