// The binding probe's internal calls: the animation set of "Walk" and "Hold" bound to "Walker" and
// written through, and the animator probe's line after animated writes.
#include <cstdio>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/Dezedaz/ValueArray.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Binds the clips "Walk" and "Hold" to the object "Walker", writes chosen values through the
// bindings and prints each stage. BindAndWrite first builds a binding set from the clips, then
// binds that set to the hierarchy under the walker, fills the value array by hand in place of an
// evaluation, and writes it to the transforms and float properties. Lines go both to ProbeLines
// and to stdout. A static registrar connects the two native functions to their managed names.
void BindingProbeLine(const std::string& line)
{
    ProbeLines().push_back(line);
    std::printf("probe: %s\n", line.c_str());
    std::fflush(stdout);
}

// Goes through the collected clips and returns the first whose name matches exactly, or null when
// there is none.
AnimationClip* BindingProbeClip(const char* name)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(AnimationClip::kClassID, objects, true);
    for (Object* object : objects)
        if (std::string(static_cast<AnimationClip*>(object)->GetName()) == name)
            return static_cast<AnimationClip*>(object);
    return nullptr;
}

const char* BindingProbeAttribute(uint32_t attribute)
{
    switch (attribute)
    {
        case 1: return "position";
        case 2: return "rotation";
        case 3: return "scale";
        case 4: return "euler rotation";
        default: return "unknown";
    }
}

void BindingProbe_BindAndWrite()
{
    AnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    std::string kinds;
    // Lists the kinds that have a binding: with only 0 and 3 present the line ends in " 0 3". A
    // null registry skips the loop, and the line is still printed without numbers.
    for (int kind = 0; registry != nullptr && kind < AnimationBindingRegistry::kCustomBindingCount; ++kind)
        if (registry->GetCustomBinding(kind) != nullptr)
            kinds += FormatString(" %d", kind);
    BindingProbeLine("BindingProbe custom bindings" + kinds);

    Palvo::GameObject* walker = Palvo::FindActiveGameObject("Walker");
    AnimationClip* clips[2] = {BindingProbeClip("Walk"), BindingProbeClip("Hold")};
    // Leaves before the binding set is created, so there is nothing to destroy on this path.
    if (registry == nullptr || walker == nullptr || clips[0] == nullptr || clips[1] == nullptr)
    {
        BindingProbeLine("BindingProbe: no walker or clips");
        return;
    }
    Transform& root = *static_cast<Transform*>(walker->FindTransform());
    dezedaz::memory::DezedazAllocator allocator(kMemAnimation);
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, 2, allocator);
    BindingProbeLine(FormatString("BindingProbe set: transforms %u of %u animated, floats %u, constant values %u", set->animatedTransformCount,
                                  set->transformBindingCount, set->floatBindingCount, set->constantValueCount));

    const dezedaz::AvatarConstant avatar;
    AnimatorBoundSet* bound = BindAnimationSetToHierarchy(*set, root, avatar, nullptr, true, allocator);
    std::string line = "BindingProbe bound:";
    for (uint32_t i = 0; i < bound->transformCount; ++i)
    {
        const Transform* target = bound->transforms[i].transform;
        // A binding without a target transform stays in the line and is shown as "none".
        const Palvo::GameObject* go = target != nullptr ? target->GetGameObjectPtr() : nullptr;
        line += FormatString(" %s of %s,", BindingProbeAttribute(bound->transforms[i].attribute), go != nullptr ? go->GetName() : "none");
    }
    for (uint32_t i = 0; i < bound->floatCount; ++i)
    {
        // The value type the binder gives the same binding.
        BoundProperty again;
        // Bound a second time only to learn the value type; the property in again is not used
        // afterwards. Index i reads both the set and the bound floats, so the two must keep the
        // same order.
        const int32_t type = registry->BindValueCurve(set->floatBindings[i], root, again);
        line += FormatString(" speed kind %d type %d", bound->floats[i].kind, type);
    }
    BindingProbeLine(line);

    // The values an evaluation would give at the end of "Walk".
    dezedaz::ValueArray& values = *bound->values->values;
    // The counts guard against empty arrays. Only the first position and the first float are
    // replaced; other entries keep the values they already had.
    if (values.m_PositionCount > 0)
        values.m_PositionValues.Get()[0] = dezedaz::float4(1.5f, 0.5f, 0.0f, 0.0f);
    if (values.m_FloatCount > 0)
        values.m_FloatValues.Get()[0] = 2.5f;
    WriteBoundTransforms(*bound, values, nullptr);
    WriteBoundFloats(*bound, values);
    // Comes after the writes, so the transform changes they made under the root are included in
    // the flush.
    Transform::FlushChangeFlags(root);
    // Torn down in reverse order of creation: the bound set was built from the binding set and
    // goes first.
    DestroyAnimatorBoundSet(bound, allocator);
    DestroyAnimationSetBindings(set, allocator);
}

void AnimatorProbe_PrintApplied(float speed)
{
    // With %g trailing zeros are dropped, so 2.5 prints as "speed 2.5" and 3.0 as "speed 3".
    BindingProbeLine(FormatString("AnimatorProbe applied: speed %g", static_cast<double>(speed)));
}

void RegisterBindingProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.BindingProbe::BindAndWrite", ScriptTests_BindingProbe_BindAndWrite, &BindingProbe_BindAndWrite);
    ScriptingAddInternalCall("ScriptTests.AnimatorProbe::PrintApplied", ScriptTests_AnimatorProbe_PrintApplied, &AnimatorProbe_PrintApplied);
}

EngineCallRegistrar s_BindingProbeCalls(&RegisterBindingProbeCalls);
}  // namespace
