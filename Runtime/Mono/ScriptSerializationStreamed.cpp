// The commands of the streamed write and the streamed read of script fields: each field kind's
// bytes, in the stream's own conventions (machine byte order, 4-byte alignment after values
// shorter than 4 bytes, 32-bit counts and lengths).
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptSerializationStreamedRead.h"

#include "KovraSet/Layouts.h"

// The buffers copy managed values bit for bit into the engine's types: the layouts must agree.
#define PALVO_CHECK_SCRIPT_VALUE(Managed, Native) \
    static_assert(sizeof(Managed) == sizeof(Native) && std::is_trivially_copyable_v<Native>, #Managed " and " #Native " differ")
// ReadSingle puts sizeof(Native) bytes straight into the managed field, so a larger native type
// would overwrite the field next to it and a smaller one would leave part of it stale.
PALVO_CHECK_SCRIPT_VALUE(PalvoEngine_Vector2, Vector2f);
PALVO_CHECK_SCRIPT_VALUE(PalvoEngine_Vector3, Vector3f);
PALVO_CHECK_SCRIPT_VALUE(PalvoEngine_Vector4, Vector4f);
PALVO_CHECK_SCRIPT_VALUE(PalvoEngine_Rect, Rectf);
PALVO_CHECK_SCRIPT_VALUE(PalvoEngine_Quaternion, Quaternionf);
PALVO_CHECK_SCRIPT_VALUE(PalvoEngine_Matrix4x4, Matrix4x4f);
PALVO_CHECK_SCRIPT_VALUE(PalvoEngine_Bounds, AABB);
PALVO_CHECK_SCRIPT_VALUE(PalvoEngine_Color, ColorRGBAf);
PALVO_CHECK_SCRIPT_VALUE(PalvoEngine_Color32, ColorRGBA32);
PALVO_CHECK_SCRIPT_VALUE(PalvoEngine_LayerMask, BitField);
#undef PALVO_CHECK_SCRIPT_VALUE
// Equal sizes would not reveal reordered members, so the offset of a late member is compared as
// well. Members ahead of it are taken on trust, which matters when either layout is edited.
static_assert(offsetof(PalvoEngine_Vector3, z) == offsetof(Vector3f, z));
static_assert(offsetof(PalvoEngine_Vector4, w) == offsetof(Vector4f, w));
static_assert(offsetof(PalvoEngine_Quaternion, w) == offsetof(Quaternionf, w));
static_assert(offsetof(PalvoEngine_Rect, m_Width) == offsetof(Rectf, width) && offsetof(PalvoEngine_Rect, m_Height) == offsetof(Rectf, height));
static_assert(offsetof(PalvoEngine_Bounds, m_Extents) == offsetof(AABB, m_Extent));
static_assert(offsetof(PalvoEngine_Color, a) == offsetof(ColorRGBAf, a));
static_assert(offsetof(PalvoEngine_Color32, a) == offsetof(ColorRGBA32, a));
// Column-major in both: element (row 1, column 0) is the second float, (row 0, column 1) the fifth.
static_assert(offsetof(PalvoEngine_Matrix4x4, m10) == 4 && offsetof(PalvoEngine_Matrix4x4, m01) == 16 && offsetof(PalvoEngine_Matrix4x4, m33) == 60);

namespace
{
using ScriptStreamedRead::FieldAddress;
using ScriptStreamedRead::ReaderOf;
using ScriptStreamedRead::RunNestedElements;

// The cast is unchecked: the commands of the write table may run only with a context whose
// transfer is a StreamedWriteTransfer.
StreamedWriteTransfer& Writer(FieldTransferContext& context)
{
    return *static_cast<StreamedWriteTransfer*>(context.transfer);
}

// ---- values ----------------------------------------------------------------------------------
template<class T>
void WriteValue(StreamedWriteTransfer& writer, T& value)
{
    // A matrix lies in memory column by column but is streamed row by row, so a raw copy would
    // transpose it: the second float in memory is m10, while the second in the stream is row 0,
    // column 1.
    if constexpr (std::is_same_v<T, Matrix4x4f>)
        value.Transfer(writer);  // row by row
    else
        writer.GetCache().Write(&value, sizeof(T));
}

template<class T>
void ReadValue(StreamedReadTransfer& reader, T& value)
{
    // The same exception as in WriteValue; the two must change together or matrices come back
    // transposed.
    if constexpr (std::is_same_v<T, Matrix4x4f>)
        value.Transfer(reader);
    else
        reader.GetCache().Read(&value, sizeof(T));
}

template<class T>
void WriteSingle(const FieldCommandArgs& args, FieldTransferContext& context)
{
    StreamedWriteTransfer& writer = Writer(context);
    // Zeroed so that a field without an instance still writes its full sizeof(T) bytes. Writing
    // nothing would shift every later field for the reader.
    T value{};
    if (void* address = FieldAddress(args, context))
        std::memcpy(static_cast<void*>(&value), address, sizeof(T));
    WriteValue(writer, value);
    // A lone uint8_t at offset 8 ends at 9 and is padded to 12; a Vector3f takes 12 bytes and
    // needs no padding.
    if constexpr (sizeof(T) < 4)
        writer.Align();
}

template<class T>
void ReadSingle(const FieldCommandArgs& args, FieldTransferContext& context)
{
    StreamedReadTransfer& reader = ReaderOf<StreamedReadTransfer>(context);
    // Null when the context has no instance; the field's bytes must still be consumed below so
    // that the next command starts at its own data.
    void* address = FieldAddress(args, context);
    if constexpr (!std::is_same_v<T, Matrix4x4f>)
    {
        if (address != nullptr)
            reader.GetCache().Read(address, sizeof(T));  // straight into the instance
        else
            reader.GetCache().Skip(sizeof(T));
    }
    else
    {
        // The matrix is assembled in a temporary because its floats arrive in another order than
        // the managed field holds them.
        T value{};
        ReadValue(reader, value);
        if (address != nullptr)
            std::memcpy(address, static_cast<const void*>(&value), sizeof(T));
    }
    // Has to match the padding in WriteSingle, whether or not the value was stored.
    if constexpr (sizeof(T) < 4)
        reader.Align();
}

// Without an instance an empty string is written, so the field keeps its place in the stream.
void WriteString(const FieldCommandArgs& args, FieldTransferContext& context)
{
    StreamedWriteTransfer& writer = Writer(context);
    std::string text;
    if (void* address = FieldAddress(args, context))
        text = ScriptingStringToUtf8(*static_cast<ScriptingString**>(address));
    // Cuts the text at its first embedded zero character: "ab\0cd" becomes "ab", with length 2.
    // ReadString builds the managed string from c_str() and would stop there too.
    text.resize(std::strlen(text.c_str()));
    writer.TransferString(text);
    // ReadString aligns at the same point. Five characters take 4 bytes of length plus 5 of text,
    // 9 in all, padded to 12.
    writer.Align();
}

void WriteObjectReference(const FieldCommandArgs& args, FieldTransferContext& context)
{
    // Stays a default reference when there is no instance, and is still written because
    // ReadObjectReference always reads one.
    PPtr<Object> reference;
    if (void* address = FieldAddress(args, context))
        reference.SetInstanceID(ScriptingObjectGetInstanceID(*static_cast<ScriptingObject**>(address)));
    Writer(context).TransferPPtr(reference);
}

// ---- arrays ----------------------------------------------------------------------------------
template<class T>
void WriteElements(const FieldCommandArgs&, FieldTransferContext& context)
{
    // The element commands work on context.arrayRef, which the table's array wrapper sets up
    // beforehand; they don't look at the field itself.
    StreamedWriteTransfer& writer = Writer(context);
    ScriptArrayBuffer<T> buffer;
    CopyFromManaged(buffer, *context.arrayRef);
    int32_t count = static_cast<int32_t>(buffer.size());
    // The count goes first because the reader sizes its array from it before touching an element.
    writer.Write(count);
    for (T& element : buffer)
    {
        // Strings are padded one by one, unlike short numbers, which are packed and padded once
        // after the loop.
        if constexpr (std::is_same_v<T, std::string>)
        {
            writer.TransferString(element);
            writer.Align();
        }
        else if constexpr (std::is_same_v<T, ScriptInstanceIDElement>)
        {
            // The buffer holds bare instance IDs, while the stream holds full references, so each
            // ID is converted on its own.
            PPtr<Object> reference;
            reference.SetInstanceID(element.instanceID);
            writer.TransferPPtr(reference);
        }
        else
            WriteValue(writer, element);
    }
    // Three uint8_t elements take 4 bytes of count plus 3 of data, 7 in all, padded to 8.
    if constexpr (sizeof(T) < 4)
        writer.Align();
}

template<class T>
void ReadElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    // Matrices are excluded for their element order, and references because the managed array
    // holds objects rather than the streamed form. Strings fail the trivially copyable test.
    if constexpr (std::is_trivially_copyable_v<T> && !std::is_same_v<T, Matrix4x4f> && !std::is_same_v<T, ScriptInstanceIDElement>)
    {
        // Plain values in the stream's byte order are the managed array's bytes: read straight into
        // the array (the one the field holds when its length matches), with no buffer between.
        StreamedReadTransfer& reader = *static_cast<StreamedReadTransfer*>(context.transfer);
        // The element size is passed for the check of the count against the data, ahead of the
        // array being prepared for that many elements.
        const int32_t count = reader.ReadCount(sizeof(T));
        // May replace the array in context.arrayRef; RunReadArrayCommand then stores the result
        // back into the field.
        void* elements = ScriptArrayPrepareManaged(*context.arrayRef, args.elementClass, static_cast<size_t>(count));
        if (count != 0)
            reader.ReadRaw(elements, static_cast<size_t>(count) * sizeof(T));
        // Runs for an empty array too, as it does in WriteElements.
        if constexpr (sizeof(T) < 4)
            reader.Align();
        return;
    }
    // Matrices, strings and references get here at run time, and only matrices go through this
    // lambda, since the shared ReadElements handles the other two itself.
    auto readValues = [](StreamedReadTransfer& reader, auto& buffer)
    {
        if constexpr (std::is_same_v<T, Matrix4x4f>)
        {
            for (Matrix4x4f& element : buffer)
                element.Transfer(reader);
        }
        else if (!buffer.empty())
            reader.ReadRaw(buffer.data(), buffer.size() * sizeof(T));
    };
    ScriptStreamedRead::ReadElements<StreamedReadTransfer, T>(args, context, readValues);
}

void WriteNestedElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    // A null array has a count of -1 and is written as an empty one, so null and empty can't be
    // told apart when read back.
    int32_t count = context.arrayRef->count > 0 ? context.arrayRef->count : 0;
    Writer(context).Write(count);
    // Needed even for a count of 0, because it also moves the cursor past the element class's
    // commands; otherwise they would run next on the enclosing object. Null reference slots get
    // constructed objects on the way, so writing can change the array.
    RunNestedElements(args, context, count);
}

// ---- value classes: a temporary native value moved by the native type's own transfer ------------
template<class T>
void WriteValueClass(const FieldCommandArgs& args, FieldTransferContext& context)
{
    // ReadValueClass runs the same native transfer, which keeps both directions in step without a
    // layout being spelled out here.
    T value;
    CopyFromManagedObject(args, context, value);
    Writer(context).Transfer(value, args.fieldName);
}

template<class T>
void WriteValueClassElements(const FieldCommandArgs&, FieldTransferContext& context)
{
    StreamedWriteTransfer& writer = Writer(context);
    ScriptArrayBuffer<T> buffer;
    CopyFromManagedObject(buffer, *context.arrayRef);
    int32_t count = static_cast<int32_t>(buffer.size());
    // Matches the ReadCount in ReadValueClassElements. Neither side aligns after the elements.
    writer.Write(count);
    for (T& element : buffer)
        writer.Transfer(element, "data");
}
}  // namespace

// Each macro turns a type into a function pointer, so the kind lists can fill one table slot per
// type.
#define PALVO_WRITE_SINGLE(T) &WriteSingle<T>
#define PALVO_READ_SINGLE(T) &ReadSingle<T>
#define PALVO_WRITE_ELEMENTS(T) &WriteElements<T>
#define PALVO_READ_ELEMENTS(T) &ReadElements<T>
#define PALVO_WRITE_VALUE_CLASS(T) &WriteValueClass<T>
#define PALVO_READ_VALUE_CLASS(T) &ScriptStreamedRead::ReadValueClass<StreamedReadTransfer, T>
#define PALVO_WRITE_VALUE_CLASS_ELEMENTS(T) &WriteValueClassElements<T>
#define PALVO_READ_VALUE_CLASS_ELEMENTS(T) &ScriptStreamedRead::ReadValueClassElements<StreamedReadTransfer, T>

// Slots are matched to ScriptFieldKind by position alone: 12 plain kinds, the string at index 12,
// 12 value kinds, 4 object value kinds, then the reference, 30 in all. The entries share one
// function type, so a swapped pair compiles and writes the wrong bytes, and a missing one leaves a
// null slot at the end whose fields are dropped.
const ScriptStreamCommands kStreamedWriteScriptCommands = {
    {PALVO_PLAIN_KINDS(PALVO_WRITE_SINGLE), &WriteString, PALVO_VALUE_KINDS(PALVO_WRITE_SINGLE),
     PALVO_OBJECT_VALUE_KINDS(PALVO_WRITE_VALUE_CLASS), &WriteObjectReference},
    {PALVO_PLAIN_KINDS(PALVO_WRITE_ELEMENTS), &WriteElements<std::string>, PALVO_VALUE_KINDS(PALVO_WRITE_ELEMENTS),
     PALVO_OBJECT_VALUE_KINDS(PALVO_WRITE_VALUE_CLASS_ELEMENTS), &WriteElements<ScriptInstanceIDElement>},
    &RunWriteArrayCommand,
    &RunNestedClassCommand,
    &WriteNestedElements,
};

// Must mirror the write table slot by slot, each command consuming exactly what its counterpart
// emits, since the stream carries nothing between fields to resynchronise on.
const ScriptStreamCommands kStreamedReadScriptCommands = {
    {PALVO_PLAIN_KINDS(PALVO_READ_SINGLE), &ScriptStreamedRead::ReadString<StreamedReadTransfer>, PALVO_VALUE_KINDS(PALVO_READ_SINGLE),
     PALVO_OBJECT_VALUE_KINDS(PALVO_READ_VALUE_CLASS), &ScriptStreamedRead::ReadObjectReference<StreamedReadTransfer>},
    {PALVO_PLAIN_KINDS(PALVO_READ_ELEMENTS), &ReadElements<std::string>, PALVO_VALUE_KINDS(PALVO_READ_ELEMENTS),
     PALVO_OBJECT_VALUE_KINDS(PALVO_READ_VALUE_CLASS_ELEMENTS), &ReadElements<ScriptInstanceIDElement>},
    &RunReadArrayCommand,
    &RunNestedClassCommand,
    &ScriptStreamedRead::ReadNestedElements<StreamedReadTransfer>,
};
