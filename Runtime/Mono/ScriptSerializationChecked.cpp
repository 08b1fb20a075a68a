// The commands of the checked read of script fields: data stored with a type tree is read by field
// name, so a script whose fields were added, removed, reordered or retyped since the data was
// written still loads. An absent field keeps its value; a primitive stored as another primitive
// goes through the engine's registered conversions; compound values are matched child by child.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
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
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptArrayBuffer.h"
#include "Runtime/Mono/ScriptSerializationCommands.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Utilities/BitField.h"
#include "libkovra/vm/EmbeddingApi.h"

namespace
{
CheckedReadTransfer& Checked(FieldTransferContext& context)
{
    return *static_cast<CheckedReadTransfer*>(context.transfer);
}

void* FieldAddress(const FieldCommandArgs& args, const FieldTransferContext& context)
{
    return context.target.data != nullptr ? ScriptFieldAddress(context.target, args.offset) : nullptr;
}

// Enters the field's stored node: under its own name, else under the first former name stored.
int BeginFieldNode(const FieldCommandArgs& args, CheckedReadTransfer& transfer, const char* type, ConversionFunction* converter, bool anyType)
{
    int match = transfer.BeginNode(args.fieldName, type, converter, anyType);
    if (match != kCheckedNotFound || args.formerNames == nullptr)
        return match;
    for (const char* name = args.formerNames; *name != '\0'; name += std::strlen(name) + 1)
    {
        match = transfer.BeginNode(name, type, converter, anyType);
        if (match != kCheckedNotFound)
            return match;
    }
    return kCheckedNotFound;
}

// ---- the stored names of each kind -----------------------------------------------------------
constexpr char kUInt8[] = "UInt8";
constexpr char kSInt8[] = "SInt8";
constexpr char kUInt16[] = "UInt16";
constexpr char kSInt16[] = "SInt16";
constexpr char kInt[] = "int";
constexpr char kUInt[] = "unsigned int";
constexpr char kSInt64[] = "SInt64";
constexpr char kUInt64[] = "UInt64";
constexpr char kFloat[] = "float";
constexpr char kDouble[] = "double";
constexpr char kString[] = "string";
constexpr char kVector3[] = "Vector3f";
constexpr char kVector2[] = "Vector2f";
constexpr char kVector4[] = "Vector4f";
constexpr char kRect[] = "Rectf";
constexpr char kQuaternion[] = "Quaternionf";
constexpr char kMatrix[] = "Matrix4x4f";
constexpr char kBounds[] = "AABB";
constexpr char kColor[] = "ColorRGBA";
constexpr char kBitField[] = "BitField";
constexpr char kReference[] = "PPtr<$>";
constexpr char kAnimationCurve[] = "AnimationCurve";
constexpr char kGradient[] = "GradientNEW";
constexpr char kRectOffset[] = "RectOffset";
constexpr char kGUIStyle[] = "GUIStyle";

template<class T>
constexpr bool kPlainValue = std::is_arithmetic_v<T>;

// ---- values ----------------------------------------------------------------------------------
// A compound value read child by child into `value`, whose absent children keep what it held.
template<class T>
void ReadCompound(CheckedReadTransfer& transfer, T& value)
{
    transfer.TransferValue(value);
    if constexpr (std::is_same_v<T, BitField>)
    {
        // Masks stored before version 2 let bit 5 stand for all the layers from 16 up.
        if (transfer.DidReadLastField() && transfer.IsStoredVersion(1) && (value.m_Bits & 0x20u) != 0)
            value.m_Bits |= 0xFFFF0000u;
    }
}

// The content of an entered node holding one value or element of the kind.
template<class T>
void ReadEntered(CheckedReadTransfer& transfer, T& value)
{
    if constexpr (kPlainValue<T>)
        transfer.ReadActiveValue(value);
    else if constexpr (std::is_same_v<T, std::string>)
        transfer.TransferString(value);
    else if constexpr (std::is_same_v<T, ScriptInstanceIDElement>)
    {
        PPtr<Object> reference;
        transfer.TransferPPtrFields(reference);
        value.instanceID = reference.GetInstanceID();
    }
    else
        ReadCompound(transfer, value);
}

template<class T, const char* Type>
void ReadSingle(const FieldCommandArgs& args, FieldTransferContext& context)
{
    CheckedReadTransfer& transfer = Checked(context);
    ConversionFunction converter = nullptr;
    int match = BeginFieldNode(args, transfer, Type, &converter, false);
    if (match == kCheckedNotFound)
        return;
    T value{};
    void* address = FieldAddress(args, context);
    if (address != nullptr)
        std::memcpy(&value, address, sizeof(T));
    if (match > 0)
        transfer.ReadActiveValue(value);
    else if (converter != nullptr)
        converter(&value, transfer);
    if (address != nullptr)
        std::memcpy(address, &value, sizeof(T));
    transfer.EndNode();
}

template<class T, const char* Type>
void ReadSingleCompound(const FieldCommandArgs& args, FieldTransferContext& context)
{
    CheckedReadTransfer& transfer = Checked(context);
    ConversionFunction converter = nullptr;
    if (BeginFieldNode(args, transfer, Type, &converter, true) == kCheckedNotFound)
        return;
    T value{};
    void* address = FieldAddress(args, context);
    if (address != nullptr)
        std::memcpy(static_cast<void*>(&value), address, sizeof(T));
    ReadCompound(transfer, value);
    if (address != nullptr)
        std::memcpy(address, static_cast<const void*>(&value), sizeof(T));
    transfer.EndNode();
}

// A found string node always stores: what could not be read gives "".
void ReadString(const FieldCommandArgs& args, FieldTransferContext& context)
{
    CheckedReadTransfer& transfer = Checked(context);
    ConversionFunction converter = nullptr;
    int match = BeginFieldNode(args, transfer, kString, &converter, false);
    if (match == kCheckedNotFound)
        return;
    std::string text;
    if (match > 0)
        transfer.TransferString(text);
    else if (converter != nullptr)
        converter(&text, transfer);
    transfer.EndNode();
    void* address = FieldAddress(args, context);
    if (transfer.DidReadLastField() && address != nullptr)
        *static_cast<ScriptingString**>(address) = ScriptingStringNew(text.c_str());
}

void ReadObjectReference(const FieldCommandArgs& args, FieldTransferContext& context)
{
    CheckedReadTransfer& transfer = Checked(context);
    ConversionFunction converter = nullptr;
    PPtr<Object> reference;
    if (BeginFieldNode(args, transfer, kReference, &converter, true) == kCheckedNotFound)
        return;
    transfer.TransferPPtrFields(reference);
    transfer.EndNode();
    void* address = FieldAddress(args, context);
    if (transfer.DidReadLastField() && address != nullptr)
        *static_cast<ScriptingObject**>(address) = ScriptFieldInstanceIDToObject(reference.GetInstanceID(), args.fieldClass, transfer.GetFlags());
}

// ---- arrays ----------------------------------------------------------------------------------
// The elements of the entered container node into `buffer`. The count is bounded by the bytes
// left (BeginArray); fixed-size elements are read by computed position, others found one by one.
// With `direct`, plain values stored at their own width are read straight into the managed array
// (the one `direct` holds when its length matches), as the streamed read does; the answer says so.
template<class T, const char* Type, bool AnyType>
bool ReadStoredElements(CheckedReadTransfer& transfer, ScriptArrayBuffer<T>& buffer, ScriptArrayRef* direct = nullptr,
                        ScriptingClass* elementClass = nullptr)
{
    int32_t count = 0;
    bool delivered = false;
    if (!transfer.BeginArray("Array", "Array", count))
        return false;
    if (count <= 0)
        buffer.ResizeTrimmed(0);
    else
    {
        int match = transfer.BeginNode("data", Type, nullptr, AnyType);
        transfer.SetArrayElementIndex(0);
        if (match == kCheckedFastPath)
        {
            const int64_t first = transfer.GetActivePosition();
            const int64_t size = transfer.GetActiveNode().byteSize;
            bool done = false;
            if constexpr (kPlainValue<T>)
            {
                if (size == static_cast<int64_t>(sizeof(T)))
                {
                    // Contiguous values of the element's own width: one read, which sets every
                    // element (zeros where the data ends), so they are not zeroed first.
                    T* values;
                    if (direct != nullptr)
                    {
                        values = static_cast<T*>(ScriptArrayPrepareManaged(*direct, elementClass, static_cast<size_t>(count)));
                        delivered = true;
                    }
                    else
                    {
                        buffer.ResizeTrimmedForOverwrite(static_cast<uint32_t>(count));
                        values = buffer.data();
                    }
                    transfer.GetCache().ReadAt(values, static_cast<size_t>(first), static_cast<size_t>(count) * sizeof(T));
                    if constexpr (sizeof(T) > 1)
                    {
                        if (transfer.IsByteSwapped())
                            for (int32_t i = 0; i < count; ++i)
                                values[i] = TransferTraits::SwapBytes(values[i]);
                    }
                    transfer.SetArrayElementIndex(count);
                    done = true;
                }
            }
            if (!done)
                buffer.ResizeTrimmed(static_cast<uint32_t>(count));
            for (int32_t i = 0; !done && i < count; ++i)
            {
                transfer.MoveActiveNodeTo(first + static_cast<int64_t>(i) * size);
                transfer.SetArrayElementIndex(i + 1);
                ReadEntered(transfer, buffer[static_cast<size_t>(i)]);
            }
            transfer.EndNode();
        }
        else
        {
            buffer.ResizeTrimmed(static_cast<uint32_t>(count));
            if (match != kCheckedNotFound)
                transfer.EndNode();
            for (int32_t i = 0; i < count; ++i)
            {
                ConversionFunction converter = nullptr;
                int element = transfer.BeginNode("data", Type, &converter, AnyType);
                if (element == kCheckedNotFound)
                    continue;
                if (element > 0)
                    ReadEntered(transfer, buffer[static_cast<size_t>(i)]);
                else if (converter != nullptr)
                {
                    if constexpr (kPlainValue<T> || std::is_same_v<T, std::string>)
                        converter(&buffer[static_cast<size_t>(i)], transfer);
                }
                transfer.EndNode();
            }
        }
    }
    transfer.EndArray();
    return delivered;
}

template<class T, const char* Type, bool AnyType>
void ReadElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    CheckedReadTransfer& transfer = Checked(context);
    ScriptArrayBuffer<T> buffer;
    ConversionFunction converter = nullptr;
    // The container's own type name is not compared: any stored array kind reads alike.
    if (BeginFieldNode(args, transfer, "vector", &converter, true) == kCheckedNotFound)
        return;
    // A found field is always stored (its node is ended below), so plain values may go straight in.
    ScriptArrayRef* direct = nullptr;
    if constexpr (kPlainValue<T>)
        direct = context.arrayRef;
    const bool delivered = ReadStoredElements<T, Type, AnyType>(transfer, buffer, direct, args.elementClass);
    transfer.EndNode();
    if (delivered)
        return;
    if constexpr (std::is_same_v<T, ScriptInstanceIDElement>)
    {
        buffer.elementClass = args.elementClass;
        buffer.transferFlags = transfer.GetFlags();
    }
    if (transfer.DidReadLastField())
        CopyToManaged(buffer, *context.arrayRef, args.elementClass);
}

// The array wrapper: the element command gets the field's (array, count); the result is stored
// back only when the field was found, so an absent list field stays as it was, null included.
void ReadArrayField(const FieldCommandArgs& args, FieldTransferContext& context)
{
    RunReadArrayCommandStoringWhen(args, context, [](FieldTransferContext& c) { return Checked(c).DidReadLastField(); });
}

// ---- nested classes --------------------------------------------------------------------------
void ReadNestedClass(const FieldCommandArgs& args, FieldTransferContext& context)
{
    // A null class field gets its default object whether or not the data holds the field.
    ScriptValueTarget nested = ResolveNestedTarget(args, context);
    const FieldTransferCommand* first = context.cursor->next;
    context.cursor->next = first + args.nestedCount;
    CheckedReadTransfer& transfer = Checked(context);
    ConversionFunction converter = nullptr;
    if (BeginFieldNode(args, transfer, args.typeName, &converter, true) == kCheckedNotFound)
        return;
    RunNestedCommands(first, first + args.nestedCount, nested, context);
    transfer.EndNode();
}

// An array of a nested class: the element's commands run once per stored element, each element's
// fields found by name below it; the stored element type name is not compared.
void ReadNestedElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    const FieldTransferCommand* first = context.cursor->next;
    const FieldTransferCommand* end = first + args.nestedCount;
    context.cursor->next = end;
    CheckedReadTransfer& transfer = Checked(context);
    const char* elementType = args.elementClassName != nullptr ? args.elementClassName : "Generic Mono";
    ConversionFunction converter = nullptr;
    if (BeginFieldNode(args, transfer, elementType, &converter, true) == kCheckedNotFound)
        return;
    ScriptArrayRef& ref = *context.arrayRef;
    int32_t count = ref.count > 0 ? ref.count : 0;
    if (!transfer.BeginArray("Array", "Array", count))
    {
        transfer.EndNode();
        return;
    }
    if (ref.array == nullptr || ref.count != count)
    {
        ref.array = ScriptingArrayNew(args.elementClass, 0, count);
        ref.count = count;
    }
    if (count != 0)
    {
        ArrayElementIterator iterator;
        iterator.Begin(ref, args.elementClass, first, end);
        int match = transfer.BeginNode("data", elementType, nullptr, true);
        transfer.SetArrayElementIndex(0);
        if (match == kCheckedFastPath)
        {
            const int64_t position = transfer.GetActivePosition();
            const int64_t size = transfer.GetActiveNode().byteSize;
            for (; iterator.index < count; ++iterator.index)
            {
                transfer.MoveActiveNodeTo(position + static_cast<int64_t>(iterator.index) * size);
                transfer.SetArrayElementIndex(iterator.index + 1);
                RunNestedCommands(first, end, iterator.PrepareElement(), context);
            }
            transfer.EndNode();
        }
        else
        {
            if (match != kCheckedNotFound)
                transfer.EndNode();
            for (; iterator.index < count; ++iterator.index)
            {
                ScriptValueTarget element = iterator.PrepareElement();
                if (transfer.BeginNode("data", elementType, &converter, true) == kCheckedNotFound)
                    continue;
                RunNestedCommands(first, end, element, context);
                transfer.EndNode();
            }
        }
    }
    transfer.EndArray();
    transfer.EndNode();
}

// ---- value classes: a temporary native value read by the native type's own transfer -------------
// Copied into the managed object only when the stored node was read: one of another type without a
// conversion leaves the field as it was.
template<class T, const char* Type>
void ReadValueClass(const FieldCommandArgs& args, FieldTransferContext& context)
{
    CheckedReadTransfer& transfer = Checked(context);
    ConversionFunction converter = nullptr;
    int match = BeginFieldNode(args, transfer, Type, &converter, false);
    if (match == kCheckedNotFound)
        return;
    T value;
    bool read = match > 0;
    if (read)
        transfer.TransferValue(value);
    else if (converter != nullptr)
        read = converter(&value, transfer);
    transfer.EndNode();
    if (!read)
        return;
    CopyToManagedObject(value, args, context);
    if constexpr (std::is_same_v<T, GUIStyle>)
    {
        if (ScriptingObject** slot = ScriptValueFieldSlot(args, context))
            InvokeInternalOnAfterDeserialize(*slot);
    }
}

template<class T, const char* Type>
void ReadValueClassElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    CheckedReadTransfer& transfer = Checked(context);
    ConversionFunction converter = nullptr;
    int match = BeginFieldNode(args, transfer, "vector", &converter, false);
    if (match == kCheckedNotFound)
        return;
    ScriptArrayBuffer<T> buffer;
    if (match > 0)
        ReadStoredElements<T, Type, true>(transfer, buffer);
    transfer.EndNode();
    if (match < 0)
        return;
    CopyToManagedObject(buffer, *context.arrayRef, args.elementClass);
    if constexpr (std::is_same_v<T, GUIStyle>)
        InvokeInternalOnAfterDeserialize(*context.arrayRef);
}

std::mutex s_FormerNamesMutex;
}  // namespace

const char* FindFormerFieldNames(const ScriptingField* field)
{
    ScriptingClass* attributeClass = GetCommonScriptingClasses().Class("PalvoEngine.Serialization", "FormerlySerializedAsAttribute");
    const ScriptingField* nameField = attributeClass != nullptr ? ScriptingClassGetFieldByName(attributeClass, "m_oldName") : nullptr;
    if (nameField == nullptr || field == nullptr)
        return nullptr;
    KovraAttributeCache* attributes = kovra_custom_attrs_from_field(ScriptingFieldGetParent(field), field);
    if (attributes == nullptr)
        return nullptr;
    std::string names;
    for (int32_t i = 0; i < attributes->count; ++i)
    {
        KovraObject* attribute = attributes->attributes[i];
        if (attribute == nullptr || ScriptingObjectGetClass(attribute) != attributeClass)
            continue;
        std::string name = ScriptingStringToUtf8(*reinterpret_cast<ScriptingString**>(reinterpret_cast<char*>(attribute) + ScriptingFieldGetOffset(nameField)));
        name.resize(std::strlen(name.c_str()));
        if (name.empty())
            continue;
        names.append(name);
        names.push_back('\0');
    }
    if (names.empty())
        return nullptr;
    names.push_back('\0');
    // Kept for the process: command lists hold the text and are copied freely.
    static std::set<std::string> s_Names;
    std::lock_guard<std::mutex> lock(s_FormerNamesMutex);
    return s_Names.insert(names).first->c_str();
}

#define PALVO_CHECKED_PLAIN_KINDS(Do)                                                                                                   \
    Do(uint8_t, kUInt8) /* Bool */, Do(uint16_t, kUInt16) /* Char */, Do(int8_t, kSInt8), Do(uint8_t, kUInt8), Do(int16_t, kSInt16), \
        Do(uint16_t, kUInt16), Do(int32_t, kInt), Do(uint32_t, kUInt), Do(int64_t, kSInt64), Do(uint64_t, kUInt64), Do(float, kFloat),  \
        Do(double, kDouble)
#define PALVO_CHECKED_VALUE_KINDS(Do)                                                                                                   \
    Do(Vector3f, kVector3), Do(Vector2f, kVector2), Do(Vector4f, kVector4), Do(Rectf, kRect), Do(Quaternionf, kQuaternion),              \
        Do(Matrix4x4f, kMatrix), Do(AABB, kBounds), Do(ColorRGBAf, kColor), Do(ColorRGBA32, kColor), Do(BitField, kBitField)
#define PALVO_SINGLE_PLAIN(T, Name) &ReadSingle<T, Name>
#define PALVO_SINGLE_VALUE(T, Name) &ReadSingleCompound<T, Name>
#define PALVO_ELEMENTS_PLAIN(T, Name) &ReadElements<T, Name, false>
#define PALVO_ELEMENTS_VALUE(T, Name) &ReadElements<T, Name, true>

const ScriptStreamCommands kCheckedReadScriptCommands = {
    {PALVO_CHECKED_PLAIN_KINDS(PALVO_SINGLE_PLAIN), &ReadString, PALVO_CHECKED_VALUE_KINDS(PALVO_SINGLE_VALUE), &ReadSingle<int32_t, kInt>,
     &ReadSingle<uint8_t, kUInt8>, &ReadValueClass<AnimationCurve, kAnimationCurve>, &ReadValueClass<Gradient, kGradient>,
     &ReadValueClass<RectOffset, kRectOffset>, &ReadValueClass<GUIStyle, kGUIStyle>, &ReadObjectReference},
    {PALVO_CHECKED_PLAIN_KINDS(PALVO_ELEMENTS_PLAIN), &ReadElements<std::string, kString, false>, PALVO_CHECKED_VALUE_KINDS(PALVO_ELEMENTS_VALUE),
     &ReadElements<int32_t, kInt, false>, &ReadElements<uint8_t, kUInt8, false>, &ReadValueClassElements<AnimationCurve, kAnimationCurve>,
     &ReadValueClassElements<Gradient, kGradient>, &ReadValueClassElements<RectOffset, kRectOffset>,
     &ReadValueClassElements<GUIStyle, kGUIStyle>, &ReadElements<ScriptInstanceIDElement, kReference, true>},
    &ReadArrayField,
    &ReadNestedClass,
    &ReadNestedElements,
};
