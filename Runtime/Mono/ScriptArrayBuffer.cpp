/*
 * Backs the native array buffer with aligned temporary storage and converts strings and object
 * references, the two element types that need more than a byte copy, between managed arrays and
 * native buffers. Each direction sizes its destination first and then converts element by element.
 * The way back goes through ScriptArrayPrepareManaged, which decides whether the old managed array
 * can be reused.
 */
#include "Runtime/Mono/ScriptArrayBuffer.h"

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"

void* AllocateScriptArrayStorage(size_t bytes)
{
    return PALVO_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16);
}

// Must use the same label as the allocation. Null is accepted because a buffer that never held
// storage passes its null pointer here.
void FreeScriptArrayStorage(void* storage)
{
    if (storage != nullptr)
        PALVO_FREE(kMemTempAlloc, storage);
}

void* ScriptArrayElements(ScriptingArray* array)
{
    // At index 0 the element size plays no part, so it is passed as 0.
    return ScriptingArrayElementAddress(array, 0, 0);
}

void* ScriptArrayPrepareManaged(ScriptArrayRef& target, ScriptingClass* elementClass, size_t length)
{
    int32_t n = static_cast<int32_t>(length);
    // A null field's count of -1 differs from any length, so even an empty buffer yields a new
    // zero-length array.
    if (target.array == nullptr || target.count != n)
    {
        target.array = ScriptingArrayNew(elementClass, 0, n);
        target.count = n;
    }
    return ScriptArrayElements(target.array);
}

void CopyFromManaged(ScriptArrayBuffer<std::string>& buffer, const ScriptArrayRef& source)
{
    size_t count = source.count > 0 ? static_cast<size_t>(source.count) : 0;
    buffer.Resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        auto* string = reinterpret_cast<ScriptingString*>(ScriptingArrayGetElement(source.array, static_cast<int32_t>(i)));
        if (string == nullptr)
            continue;
        std::string text = ScriptingStringToUtf8(string);
        // Text ends at the first zero character: "ab\0cd" has five bytes and is cut to two.
        text.resize(std::strlen(text.c_str()));
        buffer[i] = std::move(text);
    }
}

void CopyFromManaged(ScriptArrayBuffer<ScriptInstanceIDElement>& buffer, const ScriptArrayRef& source)
{
    size_t count = source.count > 0 ? static_cast<size_t>(source.count) : 0;
    buffer.Resize(count);
    for (size_t i = 0; i < count; ++i)
        buffer[i].instanceID = ScriptingObjectGetInstanceID(ScriptingArrayGetElement(source.array, static_cast<int32_t>(i)));
}

void CopyToManaged(const ScriptArrayBuffer<std::string>& buffer, ScriptArrayRef& target, ScriptingClass* elementClass)
{
    ScriptArrayPrepareManaged(target, elementClass, buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i)
        ScriptingArraySetElement(target.array, static_cast<int32_t>(i), reinterpret_cast<KovraObject*>(ScriptingStringNew(buffer[i].c_str())));
}

void CopyToManaged(const ScriptArrayBuffer<ScriptInstanceIDElement>& buffer, ScriptArrayRef& target, ScriptingClass* elementClass)
{
    ScriptArrayPrepareManaged(target, elementClass, buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i)
        ScriptingArraySetElement(target.array, static_cast<int32_t>(i),
                                 ScriptFieldInstanceIDToObject(buffer[i].instanceID, elementClass, buffer.transferFlags));
}
