// The clip probe's internal call: one line per loaded animation clip.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Utilities/Word.h"

namespace
{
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
    std::sort(clips.begin(), clips.end(), [](AnimationClip* a, AnimationClip* b) { return std::strcmp(a->GetName(), b->GetName()) < 0; });
    for (AnimationClip* clip : clips)
    {
        const std::pair<float, float> range = clip->GetRange();
        std::string line = FormatString("ClipProbe %s: legacy %s, range %g %g, events %zu, human %s, bindings %zu, duration %g", clip->GetName(),
                                        ClipProbeBool(clip->IsLegacy()), static_cast<double>(range.first), static_cast<double>(range.second),
                                        clip->m_Events.size(), ClipProbeBool(clip->IsHumanMotion()),
                                        clip->m_ClipBindingConstant.genericBindings.size(), static_cast<double>(clip->GetDuration()));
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

void RegisterClipProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.ClipProbe::PrintClips", ScriptTests_ClipProbe_PrintClips, &ClipProbe_PrintClips);
}

EngineCallRegistrar s_ClipProbeCalls(&RegisterClipProbeCalls);
}  // namespace
