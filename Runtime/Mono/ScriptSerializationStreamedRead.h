#pragma once
// The read commands the streamed and the byte-swapped streamed kinds share, over the reader type
// (both are StreamedReadTransferBase<Swap>). Strings, references, counts and the native types' own
// transfers are read the same way in either byte order; only plain values differ, and those stay
// with each kind.
#include <cstddef>
#include <string>
#include <type_traits>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ScriptArrayBuffer.h"
#include "Runtime/Mono/ScriptSerializationCommands.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Utilities/BitField.h"

namespace ScriptStreamedRead
{
inline void* FieldAddress(const FieldCommandArgs& args, const FieldTransferContext& context)
{
    return context.target.data != nullptr ? ScriptFieldAddress(context.target, args.offset) : nullptr;
}

template<class Reader>
Reader& ReaderOf(FieldTransferContext& context)
{
    return *static_cast<Reader*>(context.transfer);
}

// The least bytes one element takes in the stream, for the count check.
template<class T>
constexpr size_t kMinElementBytes = std::is_same_v<T, std::string> ? 4 : std::is_same_v<T, ScriptInstanceIDElement> ? 12 : sizeof(T);

template<class Reader>
void ReadString(const FieldCommandArgs& args, FieldTransferContext& context)
{
    Reader& reader = ReaderOf<Reader>(context);
    std::string text;
    reader.TransferString(text);
    reader.Align();
    if (void* address = FieldAddress(args, context))
        *static_cast<ScriptingString**>(address) = ScriptingStringNew(text.c_str());
}

template<class Reader>
void ReadObjectReference(const FieldCommandArgs& args, FieldTransferContext& context)
{
    Reader& reader = ReaderOf<Reader>(context);
    PPtr<Object> reference;
    reader.TransferPPtr(reference);
    if (void* address = FieldAddress(args, context))
        *static_cast<ScriptingObject**>(address) = ScriptFieldInstanceIDToObject(reference.GetInstanceID(), args.fieldClass, reader.GetFlags());
}

// Strings and references are read here; the elements of every other kind by `readValues(reader,
// buffer)`, which is where the byte order matters.
template<class Reader, class T, class ReadValues>
void ReadElements(const FieldCommandArgs& args, FieldTransferContext& context, ReadValues readValues)
{
    Reader& reader = ReaderOf<Reader>(context);
    int32_t count = reader.ReadCount(kMinElementBytes<T>);
    ScriptArrayBuffer<T> buffer;
    if constexpr (std::is_same_v<T, std::string>)
    {
        buffer.ResizeTrimmed(static_cast<size_t>(count));
        for (std::string& element : buffer)
        {
            reader.TransferString(element);
            reader.Align();
        }
    }
    else if constexpr (std::is_same_v<T, ScriptInstanceIDElement>)
    {
        buffer.ResizeTrimmed(static_cast<size_t>(count));
        for (ScriptInstanceIDElement& element : buffer)
        {
            PPtr<Object> reference;
            reader.TransferPPtr(reference);
            element.instanceID = reference.GetInstanceID();
        }
        buffer.elementClass = args.elementClass;
        buffer.transferFlags = reader.GetFlags();
    }
    else
    {
        // `readValues` sets every element (zeros past the end of the data).
        buffer.ResizeTrimmedForOverwrite(static_cast<size_t>(count));
        readValues(reader, buffer);
    }
    if constexpr (sizeof(T) < 4)
        reader.Align();
    CopyToManaged(buffer, *context.arrayRef, args.elementClass);
}

// Runs the element class's commands that follow once per element, then moves past them.
inline void RunNestedElements(const FieldCommandArgs& args, FieldTransferContext& context, int32_t count)
{
    const FieldTransferCommand* first = context.cursor->next;
    context.cursor->next = first + args.nestedCount;
    ArrayElementIterator iterator;
    iterator.Begin(*context.arrayRef, args.elementClass, first, first + args.nestedCount);
    for (; iterator.index < count; ++iterator.index)
        RunNestedCommands(first, first + args.nestedCount, iterator.PrepareElement(), context);
}

template<class Reader>
void ReadNestedElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    ScriptArrayRef& ref = *context.arrayRef;
    int32_t count = ReaderOf<Reader>(context).ReadCount(1);
    if (ref.array == nullptr || ref.count != count)
    {
        ref.array = ScriptingArrayNew(args.elementClass, 0, count);
        ref.count = count;
    }
    RunNestedElements(args, context, count);
}

// Curves, gradients, offsets and styles: a default native value read by the native type's own
// transfer (which swaps its numbers in the swapped kind), then copied into the managed object (a
// null field or element gets a new one).
template<class Reader, class T>
void ReadValueClass(const FieldCommandArgs& args, FieldTransferContext& context)
{
    T value;
    ReaderOf<Reader>(context).Transfer(value, args.fieldName);
    CopyToManagedObject(value, args, context);
    if constexpr (std::is_same_v<T, GUIStyle>)
    {
        if (ScriptingObject** slot = ScriptValueFieldSlot(args, context))
            InvokeInternalOnAfterDeserialize(*slot);
    }
}

template<class Reader, class T>
void ReadValueClassElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    Reader& reader = ReaderOf<Reader>(context);
    int32_t count = reader.ReadCount(kScriptValueMinStreamedSize<T>);
    ScriptArrayBuffer<T> buffer;
    buffer.ResizeTrimmed(static_cast<size_t>(count));
    for (T& element : buffer)
        reader.Transfer(element, "data");
    CopyToManagedObject(buffer, *context.arrayRef, args.elementClass);
    if constexpr (std::is_same_v<T, GUIStyle>)
        InvokeInternalOnAfterDeserialize(*context.arrayRef);
}
}  // namespace ScriptStreamedRead

// The field kinds of a command table, in ScriptFieldKind order.
#define PALVO_PLAIN_KINDS(Do)                                                                                                        \
    Do(uint8_t) /* Bool */, Do(uint16_t) /* Char */, Do(int8_t), Do(uint8_t), Do(int16_t), Do(uint16_t), Do(int32_t), Do(uint32_t), \
        Do(int64_t), Do(uint64_t), Do(float), Do(double)
#define PALVO_VALUE_KINDS(Do)                                                                                                        \
    Do(Vector3f), Do(Vector2f), Do(Vector4f), Do(Rectf), Do(Quaternionf), Do(Matrix4x4f), Do(AABB), Do(ColorRGBAf), Do(ColorRGBA32), \
        Do(BitField), Do(int32_t) /* EnumInt */, Do(uint8_t) /* EnumByte */
#define PALVO_OBJECT_VALUE_KINDS(Do) Do(AnimationCurve), Do(Gradient), Do(RectOffset), Do(GUIStyle)
