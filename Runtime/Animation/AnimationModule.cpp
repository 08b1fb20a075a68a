// The animation module's interface to the engine: other modules register their animation
// bindings through it when they set up their classes.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Player/PlayerLoopHooks.h"

namespace
{
class DezedazAnimation final : public IAnimation
{
public:
    void RegisterBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override
    {
        if (AnimationBindingRegistry* registry = GetAnimationBindingRegistry())
            registry->Register(classID, bindingKind, binding);
    }
};

DezedazAnimation* s_Module;

// A module interface installed before start-up (a test's double) is left in place.
void CreateAnimationModule(ModuleCallbacks&)
{
    s_Module = PALVO_NEW(DezedazAnimation, kMemAnimation);
    if (GetIAnimation() == nullptr)
        SetIAnimation(s_Module);
}

void DestroyAnimationModule(ModuleCallbacks&)
{
    if (GetIAnimation() == s_Module)
        SetIAnimation(nullptr);
    if (s_Module != nullptr)
        PALVO_DELETE(s_Module, kMemAnimation);
    s_Module = nullptr;
}

// The module's entry in the list that is never run.
void UnusedAnimationModuleCallback(ModuleCallbacks&) {}
}  // namespace

// Run with the module lists' one-time initialisation, so lists made afresh get it again.
void RegisterModule_Animation()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.unused.Register(&UnusedAnimationModuleCallback);
    callbacks.startup.Register(&CreateAnimationModule);
    callbacks.shutdown.Register(&DestroyAnimationModule);
}

namespace
{
StaticModuleRegistrar s_AnimationModuleRegistrar(&RegisterModule_Animation);
}
