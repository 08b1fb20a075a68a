/*
 * Lets native messages reach scripts by supplying a table of functions that box numbers, build
 * strings and arrays, and send the message. Installing hands the queue a pointer to that table,
 * and uninstalling replaces it with null.
 */
#include "Classes/Palvo/NativeMessageScripting.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/GameCode/NativeMessages.h"

namespace
{
// The core classes exist once the script manager has loaded; before that nothing converts.
const ScriptingCoreTypes* CoreTypes()
{
    // Looked up on every call, so a manager created after installation is found.
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCoreTypes() : nullptr;
}

void* NewBoxedInt32(int32_t value)
{
    const ScriptingCoreTypes* types = CoreTypes();
    // Null when the manager or the class is absent, so callers must expect it.
    return types != nullptr && types->int32 != nullptr ? ScriptingValueBox(types->int32, &value) : nullptr;
}

void* NewBoxedSingle(float value)
{
    const ScriptingCoreTypes* types = CoreTypes();
    return types != nullptr && types->single != nullptr ? ScriptingValueBox(types->single, &value) : nullptr;
}

void* NewString(const char* utf8, int32_t length)
{
    return ScriptingStringNewWithLength(utf8, length);
}

void* NewObjectArray(int32_t length)
{
    const ScriptingCoreTypes* types = CoreTypes();
    // Elements are object references, hence the pointer size.
    return types != nullptr && types->object != nullptr ? ScriptingArrayNew(types->object, sizeof(void*), length) : nullptr;
}

void SetArrayElement(void* array, int32_t index, void* element)
{
    ScriptingArraySetElement(static_cast<ScriptingArray*>(array), index, static_cast<KovraObject*>(element));
}

bool SendToScripts(Palvo::GameObject& gameObject, const char* method, void* argument)
{
    return SendMessageToGameObject(gameObject, method, static_cast<ScriptingObject*>(argument));
}

// Filled by position, so the order must match the struct's fields. It has static storage, so the
// installed pointer stays valid.
const NativeMessageScripting kScripting = {&NewBoxedInt32, &NewBoxedSingle, &NewString, &NewObjectArray, &SetArrayElement, &SendToScripts};
}

void InstallNativeMessageScripting()
{
    SetNativeMessageScripting(&kScripting);
}

void UninstallNativeMessageScripting()
{
    SetNativeMessageScripting(nullptr);
}
