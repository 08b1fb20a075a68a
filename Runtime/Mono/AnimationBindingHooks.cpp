// What the animation binder asks of the script host: script classes, live instances and the
// engine-object fields of scripts.
#include <cstring>

#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"

namespace
{
// Managed element type code of a class.
constexpr int kClassTypeCode = 18;
constexpr int32_t kMonoBehaviourClassID = 114;

// The hook receives a plain Object, so its type is tested before the static_cast; anything but a
// script answers null.
ScriptingClass* ScriptClassOf(Object& script)
{
    return script.IsDerivedFrom<MonoScript>() ? static_cast<MonoScript&>(script).GetClass() : nullptr;
}

ScriptingClass* BehaviourClassOf(Object& behaviour)
{
    return behaviour.IsDerivedFrom<MonoBehaviour>() ? static_cast<MonoBehaviour&>(behaviour).GetClass() : nullptr;
}

ScriptingObject* BehaviourInstanceOf(Object& behaviour)
{
    return behaviour.IsDerivedFrom<MonoBehaviour>() ? static_cast<MonoBehaviour&>(behaviour).GetInstance() : nullptr;
}

// The equality test comes first so that a class counts as matching itself.
bool IsClassOrSubclass(ScriptingClass* klass, ScriptingClass* parent)
{
    return klass == parent || ScriptingClassIsSubclassOf(klass, parent);
}

// Each lookup runs only if the one before it found something, so a missing class, field or type
// ends in the same false. offset and classID are written only on success.
bool ObjectReferenceField(ScriptingClass* klass, const char* name, uint32_t& offset, int32_t& classID)
{
    const ScriptingField* field = klass != nullptr ? ScriptingClassGetFieldByName(klass, name) : nullptr;
    const ScriptingType* type = field != nullptr ? ScriptingFieldGetType(field) : nullptr;
    if (type == nullptr || ScriptingTypeGetTypeCode(type) != kClassTypeCode)
        return false;
    const int32_t id = GetClassIDForManagedType(ScriptingClassFromType(type));
    const int32_t fieldOffset = ScriptingFieldGetOffset(field);
    // Refuses the ids -1, 0 and 114, and a negative offset, which the unsigned cast below would
    // turn into a huge one.
    if (id == -1 || id == 0 || id == kMonoBehaviourClassID || fieldOffset < 0)
        return false;
    offset = static_cast<uint32_t>(fieldOffset);
    classID = id;
    return true;
}

// The entries are matched by position, so their order must follow the members of
// AnimationScriptingHooks. The table is static because only its address is handed over on
// installation.
const AnimationScriptingHooks kAnimationScriptingHooks = {
    &ScriptClassOf, &BehaviourClassOf, &BehaviourInstanceOf, &IsClassOrSubclass, &ObjectReferenceField, &ScriptingObjectGetInstanceID,
    &GetOrCreateManagedWrapper,
};
}  // namespace

void InstallAnimationBindingHooks()
{
    SetAnimationScriptingHooks(&kAnimationScriptingHooks);
}

void UninstallAnimationBindingHooks()
{
    SetAnimationScriptingHooks(nullptr);
}
