/*
 * Keeps the script classes used by native animation code in one table, created on demand. The
 * first call of the getter fills it and registers the fill and clear functions with the script
 * host's cache callbacks. Clearing deletes the table, and the next fill or getter call builds a
 * new one.
 */
#include "Runtime/Mono/AnimationManagedClasses.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
AnimationManagedClasses* s_AnimationClasses;

void FillAnimationManagedClasses()
{
    // An existing table is refilled in place, so references already handed out stay valid until a
    // clear.
    if (s_AnimationClasses == nullptr)
        s_AnimationClasses = PalvoNewObject<AnimationManagedClasses>(kMemScriptManager, 16, __FILE__, __LINE__);
    const char* const assembly = "PalvoEngine.dll";
    AnimationManagedClasses& c = *s_AnimationClasses;
    c.animationEvent = RequireScriptingClass(assembly, "PalvoEngine", "AnimationEvent");
    c.animationState = FindScriptingClass(assembly, "PalvoEngine", "AnimationState");
    c.animator = FindScriptingClass(assembly, "PalvoEngine", "Animator");
    c.animatorClipInfo = FindScriptingClass(assembly, "PalvoEngine", "AnimatorClipInfo");
    c.animatorStateInfo = RequireScriptingClass(assembly, "PalvoEngine", "AnimatorStateInfo");
    c.animatorTransitionInfo = RequireScriptingClass(assembly, "PalvoEngine", "AnimatorTransitionInfo");
    c.animatorControllerPlayable = FindScriptingClass(assembly, "PalvoEngine.Experimental.Director", "AnimatorControllerPlayable");
    c.humanBone = RequireScriptingClass(assembly, "PalvoEngine", "HumanBone");
    c.skeletonBone = RequireScriptingClass(assembly, "PalvoEngine", "SkeletonBone");
}

void ClearAnimationManagedClasses()
{
    PalvoDeleteObject(s_AnimationClasses, kMemScriptManager);
    // The getter takes null as the sign that it must fill the table again.
    s_AnimationClasses = nullptr;
}
}  // namespace

const AnimationManagedClasses& GetAnimationManagedClasses()
{
    if (s_AnimationClasses != nullptr)
        return *s_AnimationClasses;
    FillAnimationManagedClasses();
    // Outlives the table, so a getter call after a clear doesn't register the callbacks a second
    // time.
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterScriptingCacheCallbacks(&FillAnimationManagedClasses, &ClearAnimationManagedClasses);
    }
    return *s_AnimationClasses;
}
