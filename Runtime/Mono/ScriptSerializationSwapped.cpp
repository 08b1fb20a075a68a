// The commands of the byte-swapped read of script fields: the streamed read's layout, with every
// number of two or more bytes stored in the other byte order. Strings and single bytes keep their
// order; a 32-bit colour keeps its four bytes as stored.
#include <cstring>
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
#include "Runtime/Serialize/TransferStreams.h"
#include "Runtime/Utilities/BitField.h"

namespace
{
void* FieldAddress(const FieldCommandArgs& args, const FieldTransferContext& context)
{
    return context.target.data != nullptr ? ScriptFieldAddress(context.target, args.offset) : nullptr;
}

StreamedReadSwappedTransfer& Reader(FieldTransferContext& context)
{
    return *static_cast<StreamedReadSwappedTransfer*>(context.transfer);
}

// The engine types' own swapped transfer reverses each number (a matrix arrives row by row and
// lands column by column; a 32-bit colour is reversed back).
template<class T>
void ReadValue(StreamedReadSwappedTransfer& reader, T& value)
{
    reader.Transfer(value, "data");
}

template<class T>
void ReadSingle(const FieldCommandArgs& args, FieldTransferContext& context)
{
    StreamedReadSwappedTransfer& reader = Reader(context);
    T value{};
    ReadValue(reader, value);
    if (void* address = FieldAddress(args, context))
        std::memcpy(address, static_cast<const void*>(&value), sizeof(T));
    if constexpr (sizeof(T) < 4)
        reader.Align();
}

void ReadString(const FieldCommandArgs& args, FieldTransferContext& context)
{
    StreamedReadSwappedTransfer& reader = Reader(context);
    std::string text;
    reader.TransferString(text);
    reader.Align();
    if (void* address = FieldAddress(args, context))
        *static_cast<ScriptingString**>(address) = ScriptingStringNew(text.c_str());
}

void ReadObjectReference(const FieldCommandArgs& args, FieldTransferContext& context)
{
    StreamedReadSwappedTransfer& reader = Reader(context);
    PPtr<Object> reference;
    reader.TransferPPtr(reference);
    if (void* address = FieldAddress(args, context))
        *static_cast<ScriptingObject**>(address) = ScriptFieldInstanceIDToObject(reference.GetInstanceID(), args.fieldClass, reader.GetFlags());
}

// The least bytes one element takes in the stream, for the count check.
template<class T>
constexpr size_t kMinElementBytes = std::is_same_v<T, std::string> ? 4 : std::is_same_v<T, ScriptInstanceIDElement> ? 12 : sizeof(T);

template<class T>
void ReadElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    StreamedReadSwappedTransfer& reader = Reader(context);
    int32_t count = reader.ReadCount(kMinElementBytes<T>);
    ScriptArrayBuffer<T> buffer;
    buffer.ResizeTrimmed(static_cast<size_t>(count));
    for (T& element : buffer)
    {
        if constexpr (std::is_same_v<T, std::string>)
        {
            reader.TransferString(element);
            reader.Align();
        }
        else if constexpr (std::is_same_v<T, ScriptInstanceIDElement>)
        {
            PPtr<Object> reference;
            reader.TransferPPtr(reference);
            element.instanceID = reference.GetInstanceID();
        }
        else
            ReadValue(reader, element);
    }
    if constexpr (std::is_same_v<T, ScriptInstanceIDElement>)
    {
        buffer.elementClass = args.elementClass;
        buffer.transferFlags = reader.GetFlags();
    }
    if constexpr (sizeof(T) < 4)
        reader.Align();
    CopyToManaged(buffer, *context.arrayRef, args.elementClass);
}

void ReadNestedElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    ScriptArrayRef& ref = *context.arrayRef;
    int32_t count = Reader(context).ReadCount(1);
    if (ref.array == nullptr || ref.count != count)
    {
        ref.array = ScriptingArrayNew(args.elementClass, 0, count);
        ref.count = count;
    }
    const FieldTransferCommand* first = context.cursor->next;
    context.cursor->next = first + args.nestedCount;
    ArrayElementIterator iterator;
    iterator.Begin(ref, args.elementClass, first, first + args.nestedCount);
    for (; iterator.index < count; ++iterator.index)
        RunNestedCommands(first, first + args.nestedCount, iterator.PrepareElement(), context);
}

// Curves, gradients, offsets and styles: a default native value read by the native type's swapped
// transfer, then copied into the managed object (a null field or element gets a new one).
template<class T>
void ReadValueClass(const FieldCommandArgs& args, FieldTransferContext& context)
{
    T value;
    ReadValue(Reader(context), value);
    CopyToManagedObject(value, args, context);
    if constexpr (std::is_same_v<T, GUIStyle>)
    {
        if (ScriptingObject** slot = ScriptValueFieldSlot(args, context))
            InvokeInternalOnAfterDeserialize(*slot);
    }
}

template<class T>
void ReadValueClassElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    StreamedReadSwappedTransfer& reader = Reader(context);
    int32_t count = reader.ReadCount(kScriptValueMinStreamedSize<T>);
    ScriptArrayBuffer<T> buffer;
    buffer.ResizeTrimmed(static_cast<size_t>(count));
    for (T& element : buffer)
        ReadValue(reader, element);
    CopyToManagedObject(buffer, *context.arrayRef, args.elementClass);
    if constexpr (std::is_same_v<T, GUIStyle>)
        InvokeInternalOnAfterDeserialize(*context.arrayRef);
}

#define PALVO_PLAIN_KINDS(Do)                                                                                                        \
    Do(uint8_t) /* Bool */, Do(uint16_t) /* Char */, Do(int8_t), Do(uint8_t), Do(int16_t), Do(uint16_t), Do(int32_t), Do(uint32_t), \
        Do(int64_t), Do(uint64_t), Do(float), Do(double)
#define PALVO_VALUE_KINDS(Do)                                                                                                        \
    Do(Vector3f), Do(Vector2f), Do(Vector4f), Do(Rectf), Do(Quaternionf), Do(Matrix4x4f), Do(AABB), Do(ColorRGBAf), Do(ColorRGBA32), \
        Do(BitField), Do(int32_t) /* EnumInt */, Do(uint8_t) /* EnumByte */
#define PALVO_OBJECT_VALUE_KINDS(Command) &Command<AnimationCurve>, &Command<Gradient>, &Command<RectOffset>, &Command<GUIStyle>
#define PALVO_READ_SINGLE(T) &ReadSingle<T>
#define PALVO_READ_ELEMENTS(T) &ReadElements<T>
}  // namespace

const ScriptStreamCommands kStreamedReadSwappedScriptCommands = {
    {PALVO_PLAIN_KINDS(PALVO_READ_SINGLE), &ReadString, PALVO_VALUE_KINDS(PALVO_READ_SINGLE), PALVO_OBJECT_VALUE_KINDS(ReadValueClass),
     &ReadObjectReference},
    {PALVO_PLAIN_KINDS(PALVO_READ_ELEMENTS), &ReadElements<std::string>, PALVO_VALUE_KINDS(PALVO_READ_ELEMENTS),
     PALVO_OBJECT_VALUE_KINDS(ReadValueClassElements), &ReadElements<ScriptInstanceIDElement>},
    &RunReadArrayCommand,
    &RunNestedClassCommand,
    &ReadNestedElements,
};
