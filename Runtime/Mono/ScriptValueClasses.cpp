#include "Runtime/Mono/ScriptValueClasses.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"

#include "libkovra/vm/EmbeddingApi.h"

void* ScriptValueObjectGetNative(ScriptingObject* object)
{
    if (object == nullptr)
        return nullptr;
    void* native = nullptr;
    std::memcpy(&native, reinterpret_cast<const char*>(object) + sizeof(KovraObject), sizeof(native));
    return native;
}

void ScriptValueObjectSetNative(ScriptingObject* object, void* native)
{
    if (object != nullptr)
        std::memcpy(reinterpret_cast<char*>(object) + sizeof(KovraObject), &native, sizeof(native));
}

namespace
{
std::mutex s_RecordsMutex;
std::unordered_map<void*, void (*)(void*)>& Records()
{
    static std::unordered_map<void*, void (*)(void*)> records;
    return records;
}
}

void TrackScriptValueRecord(void* record, void (*destroy)(void*))
{
    std::lock_guard<std::mutex> lock(s_RecordsMutex);
    Records()[record] = destroy;
}

// Finalizers run on the collector's thread.
bool UntrackScriptValueRecord(void* record)
{
    std::lock_guard<std::mutex> lock(s_RecordsMutex);
    return Records().erase(record) != 0;
}

void FreeScriptValueRecords()
{
    std::unordered_map<void*, void (*)(void*)> records;
    {
        std::lock_guard<std::mutex> lock(s_RecordsMutex);
        records.swap(Records());
    }
    for (const auto& [record, destroy] : records)
        destroy(record);
}

ScriptingObject* NewScriptValueObject(ScriptingClass* klass)
{
    ScriptingObject* object = ScriptingObjectNew(klass);
    ScriptingObjectConstruct(object);
    return object;
}

ScriptingObject* ScriptValueArrayGet(ScriptingArray* array, int32_t index)
{
    return array != nullptr ? ScriptingArrayGetElement(array, index) : nullptr;
}

void ScriptValueArraySet(ScriptingArray* array, int32_t index, ScriptingObject* object)
{
    ScriptingArraySetElement(array, index, object);
}

void InvokeInternalOnAfterDeserialize(ScriptingObject* object)
{
    IIMGUI* gui = GetIIMGUI();
    if (object == nullptr || gui == nullptr)
        return;
    const ScriptingMethod* method = ScriptingFindMethodInHierarchy(gui->GetGUIStyleClass(), "InternalOnAfterDeserialize", kScriptingInstanceMethodsOnly);
    if (method == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(method, object, 0);
    invocation.InvokeIgnoringException();
}

void InvokeInternalOnAfterDeserialize(const ScriptArrayRef& array)
{
    for (int32_t i = 0; i < array.count; ++i)
        InvokeInternalOnAfterDeserialize(ScriptValueArrayGet(array.array, i));
}
