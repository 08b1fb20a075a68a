// Hand-written translated code of the object model's plain managed wrappers.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

void PalvoEngine_Object_DestroyImmediate_Object(PalvoEngine_Object* obj, const KovraMethodInfo*)
{
    PalvoEngine_Object_DestroyImmediate_Object_Boolean(obj, false, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_DestroyImmediate_Object_Boolean));
}

// `new GameObject()` and `new GameObject(name)` make the engine object the wrapper stands for.
void PalvoEngine_GameObject__ctor_0(PalvoEngine_GameObject* __this, const KovraMethodInfo*)
{
    PalvoEngine_Object__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Object__ctor));
    PalvoEngine_GameObject_Internal_CreateGameObject(__this, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_Internal_CreateGameObject));
}

void PalvoEngine_GameObject__ctor_String(PalvoEngine_GameObject* __this, System_String* name, const KovraMethodInfo*)
{
    PalvoEngine_Object__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Object__ctor));
    PalvoEngine_GameObject_Internal_CreateGameObject(__this, name, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_Internal_CreateGameObject));
}

void PalvoEngine_DebugLogHandler__ctor(PalvoEngine_DebugLogHandler* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}
