#pragma once
// Script fields whose class wraps a native engine value (AnimationCurve, Gradient, RectOffset,
// GUIStyle): the managed object's first field points at the native value its constructor made. A
// stream moves a temporary native value with the native type's own Transfer; these routines copy
// that value from or into the managed object, for single fields and for array elements.
#include <cstddef>
#include <type_traits>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/ScriptArrayBuffer.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptSerialization.h"

// The native value a managed value-class object points at; null for a null object or pointer.
void* ScriptValueObjectGetNative(ScriptingObject* object);
void ScriptValueObjectSetNative(ScriptingObject* object, void* native);
template<class T>
T* ScriptValueObjectGet(ScriptingObject* object)
{
    return static_cast<T*>(ScriptValueObjectGetNative(object));
}

// The record behind an internal call's receiver; a null object or pointer raises
// System.NullReferenceException "GetRef".
template<class T, class Managed>
T& ScriptValueRecordRef(Managed* self)
{
    T* native = ScriptValueObjectGet<T>(reinterpret_cast<ScriptingObject*>(self));
    if (native == nullptr)
        ScriptingRaiseNullReference("GetRef");
    return *native;
}

// The records behind managed value objects, made by their constructors and freed by their
// finalizers. The runtime does not finalize what is alive when it stops: those records are freed
// when it stops (FreeScriptValueRecords), and a later Delete of one does nothing.
void TrackScriptValueRecord(void* record, void (*destroy)(void*));
bool UntrackScriptValueRecord(void* record);
void FreeScriptValueRecords();
template<class T>
T* NewScriptValueRecord()
{
    T* record = new T();
    TrackScriptValueRecord(record, [](void* p) { delete static_cast<T*>(p); });
    return record;
}
template<class T>
void DeleteScriptValueRecord(T* record)
{
    if (record != nullptr && UntrackScriptValueRecord(record))
        delete record;
}

// A new object of the class with its parameterless constructor run (an exception is logged and
// the object used).
ScriptingObject* NewScriptValueObject(ScriptingClass* klass);

// Array elements of a value-class array.
ScriptingObject* ScriptValueArrayGet(ScriptingArray* array, int32_t index);
void ScriptValueArraySet(ScriptingArray* array, int32_t index, ScriptingObject* object);

// ---- single values -----------------------------------------------------------------------------
// Managed to native: a null object is stood in for by a new one, which is not stored anywhere.
template<class T>
void CopyFromManagedObject(ScriptingObject* object, ScriptingClass* klass, T& value)
{
    if (object == nullptr)
        object = NewScriptValueObject(klass);
    if (const T* native = ScriptValueObjectGet<T>(object))
        value = *native;
}

// Native to managed: a null slot first gets a new object.
template<class T>
void CopyToManagedObject(const T& value, ScriptingObject*& slot, ScriptingClass* klass)
{
    if (slot == nullptr)
        slot = NewScriptValueObject(klass);
    if (T* native = ScriptValueObjectGet<T>(slot))
        *native = value;
}

// The slot of a command's field; null when the stream runs without an instance.
inline ScriptingObject** ScriptValueFieldSlot(const FieldCommandArgs& args, const FieldTransferContext& context)
{
    return context.target.data != nullptr ? static_cast<ScriptingObject**>(ScriptFieldAddress(context.target, args.offset)) : nullptr;
}

// The same for a command's field. Without an instance the value is left as it is.
template<class T>
void CopyFromManagedObject(const FieldCommandArgs& args, const FieldTransferContext& context, T& value)
{
    if (ScriptingObject** slot = ScriptValueFieldSlot(args, context))
        CopyFromManagedObject(*slot, args.fieldClass, value);
}

template<class T>
void CopyToManagedObject(const T& value, const FieldCommandArgs& args, const FieldTransferContext& context)
{
    if (ScriptingObject** slot = ScriptValueFieldSlot(args, context))
        CopyToManagedObject(value, *slot, args.fieldClass);
}

// ---- arrays ------------------------------------------------------------------------------------
// The buffer takes the array's length; a null element leaves the default value in its slot.
template<class T>
void CopyFromManagedObject(ScriptArrayBuffer<T>& buffer, const ScriptArrayRef& source)
{
    size_t count = source.count > 0 ? static_cast<size_t>(source.count) : 0;
    buffer.Resize(0);
    buffer.Resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (const T* native = ScriptValueObjectGet<T>(ScriptValueArrayGet(source.array, static_cast<int32_t>(i))))
            buffer[i] = *native;
    }
}

// The array is reused when its count equals the buffer's length, else replaced by a new array of
// the element class; null elements get new objects.
template<class T>
void CopyToManagedObject(const ScriptArrayBuffer<T>& buffer, ScriptArrayRef& target, ScriptingClass* elementClass)
{
    ScriptArrayPrepareManaged(target, elementClass, buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i)
    {
        int32_t index = static_cast<int32_t>(i);
        ScriptingObject* element = ScriptValueArrayGet(target.array, index);
        if (element == nullptr)
        {
            element = NewScriptValueObject(elementClass);
            ScriptValueArraySet(target.array, index, element);
        }
        if (T* native = ScriptValueObjectGet<T>(element))
            *native = buffer[i];
    }
}

// The least bytes one streamed value takes, for the count check of arrays: a curve without keys,
// a gradient, four ints, a style with an empty name.
template<class T>
constexpr size_t kScriptValueMinStreamedSize = std::is_same_v<T, AnimationCurve> ? 16
                                               : std::is_same_v<T, Gradient>     ? 68
                                               : std::is_same_v<T, RectOffset>   ? 16
                                                                                 : 348;

// ---- GUIStyle ----------------------------------------------------------------------------------
// After a style was read into a managed object: its "InternalOnAfterDeserialize" (an instance
// method of the GUI module's style class or a base, any parameter count) runs without arguments;
// nothing when there is none. For an array, on each element in index order.
void InvokeInternalOnAfterDeserialize(ScriptingObject* object);
void InvokeInternalOnAfterDeserialize(const ScriptArrayRef& array);

// The internal calls of AnimationCurve, Gradient and RectOffset.
void RegisterValueClassBindings();
