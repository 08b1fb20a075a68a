// The commands of the type-tree stream for script fields: each field kind declares its node, the
// children, byte sizes, versions, meta flags and alignment that stored data of the field carries.
// The checked reader looks for exactly these names and types, so they are a stored vocabulary.
// Nothing here reads or stores a field's value: an instance only lends the nodes its addresses.
#include <cstddef>
#include <string>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/ScriptSerializationCommands.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/BaseClasses/TransferStreams.h"

namespace
{
// Set on the value node of the float vectors, quaternions and float colours.
constexpr uint32_t kVectorValueMetaFlag = 0x200000;
// Set on the bits of a layer mask.
constexpr uint32_t kBitFieldMetaFlag = 0x400000;

TypeTreeTransfer& Tree(FieldTransferContext& context)
{
    return *static_cast<TypeTreeTransfer*>(context.transfer);
}

// The field's address, so that the tree notes its offset; null without an instance.
const void* FieldAddress(const FieldCommandArgs& args, const FieldTransferContext& context)
{
    return context.target.data != nullptr ? ScriptFieldAddress(context.target, args.offset) : nullptr;
}

const void* At(const void* base, size_t offset)
{
    return base != nullptr ? static_cast<const char*>(base) + offset : nullptr;
}

void Leaf(TypeTreeTransfer& tree, const char* name, const char* type, const void* address, uint32_t metaFlags, int32_t byteSize)
{
    tree.BeginNode(name, type, address, metaFlags);
    tree.SetByteSize(byteSize);
    tree.EndNode();
}

void Floats(TypeTreeTransfer& tree, const void* address, std::initializer_list<const char*> names, uint32_t metaFlags)
{
    size_t offset = 0;
    for (const char* name : names)
    {
        Leaf(tree, name, "float", At(address, offset), metaFlags, 4);
        offset += 4;
    }
}

void FloatVector(TypeTreeTransfer& tree, const char* name, const char* type, const void* address, uint32_t metaFlags,
                 std::initializer_list<const char*> components)
{
    // The flag is on the node before its children are added, so they inherit it.
    tree.BeginNode(name, type, address, metaFlags | kVectorValueMetaFlag);
    Floats(tree, address, components, 0);
    tree.EndNode();
}

void MatrixTypeTree(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t metaFlags)
{
    static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                           "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    tree.BeginNode(name, "Matrix4x4f", address, metaFlags);
    // Listed row by row; stored column by column.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            Leaf(tree, kNames[row * 4 + column], "float", At(address, size_t(column * 4 + row) * 4), 0, 4);
    tree.EndNode();
}

void BoundsTypeTree(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t metaFlags)
{
    tree.BeginNode(name, "AABB", address, metaFlags);
    FloatVector(tree, "m_Center", "Vector3f", address, 0, {"x", "y", "z"});
    FloatVector(tree, "m_Extent", "Vector3f", At(address, 12), 0, {"x", "y", "z"});
    tree.EndNode();
}

void ColorTypeTree(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t metaFlags)
{
    tree.BeginNode(name, "ColorRGBA", address, metaFlags | kVectorValueMetaFlag);
    Floats(tree, address, {"r", "g", "b", "a"}, kMetaFlagHideInEditor);
    tree.EndNode();
}

void ReferenceTypeTree(TypeTreeTransfer& tree, const char* name, const char* className, const void* address, uint32_t metaFlags)
{
    std::string type("PPtr<$");
    type.append(className != nullptr ? className : "");
    type.push_back('>');
    tree.BeginNode(name, type.c_str(), address, metaFlags);
    Leaf(tree, "m_FileID", "int", address, kMetaFlagHideInEditor, 4);
    Leaf(tree, "m_PathID", "SInt64", nullptr, kMetaFlagHideInEditor, 8);
    tree.EndNode();
}

// The engine's own description of a default value: the field holds only a handle to one.
template<class T>
void DeclareEngineValue(TypeTreeTransfer& tree, const char* name, uint32_t metaFlags)
{
    T value;
    tree.Transfer(value, name, static_cast<int>(metaFlags));
}

// One value of a kind, as a single field's node or an array's "data" node. Only single values of
// the kinds shorter than four bytes are followed by an alignment.
template<ScriptFieldKind Kind>
void DeclareValue(TypeTreeTransfer& tree, const char* name, const void* address, uint32_t metaFlags, bool single, const char* className)
{
    auto primitive = [&](const char* type, int32_t byteSize) {
        Leaf(tree, name, type, address, metaFlags, byteSize);
        if (single && byteSize < 4)
            tree.Align();
    };
    if constexpr (Kind == kScriptFieldBool || Kind == kScriptFieldUInt8 || Kind == kScriptFieldEnumByte)
        primitive("UInt8", 1);
    else if constexpr (Kind == kScriptFieldChar || Kind == kScriptFieldUInt16)
        primitive("UInt16", 2);
    else if constexpr (Kind == kScriptFieldSInt8)
        primitive("SInt8", 1);
    else if constexpr (Kind == kScriptFieldSInt16)
        primitive("SInt16", 2);
    else if constexpr (Kind == kScriptFieldSInt32 || Kind == kScriptFieldEnumInt)
        primitive("int", 4);
    else if constexpr (Kind == kScriptFieldUInt32)
        primitive("unsigned int", 4);
    else if constexpr (Kind == kScriptFieldSInt64)
        primitive("SInt64", 8);
    else if constexpr (Kind == kScriptFieldUInt64)
        primitive("UInt64", 8);
    else if constexpr (Kind == kScriptFieldFloat)
        primitive("float", 4);
    else if constexpr (Kind == kScriptFieldDouble)
        primitive("double", 8);
    else if constexpr (Kind == kScriptFieldString)
    {
        // The node lends no address: a managed string is not the engine's string.
        std::string empty;
        tree.TransferString(name, &empty, metaFlags);
    }
    else if constexpr (Kind == kScriptFieldVector3)
        FloatVector(tree, name, "Vector3f", address, metaFlags, {"x", "y", "z"});
    else if constexpr (Kind == kScriptFieldVector2)
        FloatVector(tree, name, "Vector2f", address, metaFlags, {"x", "y"});
    else if constexpr (Kind == kScriptFieldVector4)
        FloatVector(tree, name, "Vector4f", address, metaFlags, {"x", "y", "z", "w"});
    else if constexpr (Kind == kScriptFieldQuaternion)
        FloatVector(tree, name, "Quaternionf", address, metaFlags, {"x", "y", "z", "w"});
    else if constexpr (Kind == kScriptFieldRect)
    {
        tree.BeginNode(name, "Rectf", address, metaFlags);
        tree.SetVersion(2);
        Floats(tree, address, {"x", "y", "width", "height"}, 0);
        tree.EndNode();
    }
    else if constexpr (Kind == kScriptFieldMatrix4x4)
        MatrixTypeTree(tree, name, address, metaFlags);
    else if constexpr (Kind == kScriptFieldBounds)
        BoundsTypeTree(tree, name, address, metaFlags);
    else if constexpr (Kind == kScriptFieldColor)
        ColorTypeTree(tree, name, address, metaFlags);
    else if constexpr (Kind == kScriptFieldColor32)
    {
        tree.BeginNode(name, "ColorRGBA", address, metaFlags);
        tree.SetVersion(2);
        Leaf(tree, "rgba", "unsigned int", address, kMetaFlagHideInEditor, 4);
        tree.EndNode();
    }
    else if constexpr (Kind == kScriptFieldLayerMask)
    {
        tree.BeginNode(name, "BitField", address, metaFlags);
        tree.SetVersion(2);
        Leaf(tree, "m_Bits", "unsigned int", address, kBitFieldMetaFlag, 4);
        tree.EndNode();
    }
    else if constexpr (Kind == kScriptFieldAnimationCurve)
        DeclareEngineValue<AnimationCurve>(tree, name, metaFlags);
    else if constexpr (Kind == kScriptFieldGradient)
        DeclareEngineValue<Gradient>(tree, name, metaFlags);
    else if constexpr (Kind == kScriptFieldRectOffset)
        DeclareEngineValue<RectOffset>(tree, name, metaFlags);
    else if constexpr (Kind == kScriptFieldGUIStyle)
        DeclareEngineValue<GUIStyle>(tree, name, metaFlags);
    else if constexpr (Kind == kScriptFieldObjectReference)
        ReferenceTypeTree(tree, name, className, address, metaFlags);
    else
        static_assert(Kind == kScriptFieldObjectReference, "a kind without a type-tree row");
}

template<ScriptFieldKind Kind>
void DeclareSingle(const FieldCommandArgs& args, FieldTransferContext& context)
{
    DeclareValue<Kind>(Tree(context), args.fieldName, FieldAddress(args, context), static_cast<uint32_t>(args.metaFlags), true, args.typeName);
}

// How many alignments an array of the kind gets beyond its element's own: bytes are aligned
// inside the "vector" node and after it, other short values after it only.
template<ScriptFieldKind Kind>
constexpr int kArrayAlignments = (Kind == kScriptFieldBool || Kind == kScriptFieldUInt8 || Kind == kScriptFieldEnumByte) ? 2
                                 : (Kind == kScriptFieldSInt8 || Kind == kScriptFieldSInt16 || Kind == kScriptFieldUInt16 || Kind == kScriptFieldChar)
                                     ? 1
                                     : 0;

template<ScriptFieldKind Kind>
void DeclareElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    TypeTreeTransfer& tree = Tree(context);
    // The node lends no address: the field holds a managed array, not the engine's container.
    tree.BeginNode(args.fieldName, "vector", nullptr, static_cast<uint32_t>(args.metaFlags));
    tree.BeginArray("Array", "Array", nullptr, 0);
    const char* className = args.elementClass != nullptr ? ScriptingClassGetName(args.elementClass) : nullptr;
    DeclareValue<Kind>(tree, "data", nullptr, 0, false, className);
    tree.EndArray();
    if constexpr (kArrayAlignments<Kind> == 2)
        tree.Align();
    tree.EndNode();
    if constexpr (kArrayAlignments<Kind> >= 1)
        tree.Align();
}

// The field's (array, count) when there is an instance; nothing is stored back.
void DeclareArray(const FieldCommandArgs& args, FieldTransferContext& context)
{
    ScriptArrayRef ref;
    if (context.target.data != nullptr)
    {
        ScriptArrayFieldAccess access;
        access.Init(args, context.target);
        ref = access.GetArray();
    }
    ScriptArrayRef* outer = context.arrayRef;
    context.arrayRef = &ref;
    args.elementCommand(args, context);
    context.arrayRef = outer;
}

// A nested serializable class: a node named after the field and typed with the class name,
// holding the nodes of the class's fields.
void DeclareNestedClass(const FieldCommandArgs& args, FieldTransferContext& context)
{
    ScriptValueTarget nested = ResolveNestedTarget(args, context);
    const FieldTransferCommand* first = context.cursor->next;
    context.cursor->next = first + args.nestedCount;
    TypeTreeTransfer& tree = Tree(context);
    tree.BeginNode(args.fieldName, args.typeName, nested.data, static_cast<uint32_t>(args.metaFlags));
    RunNestedCommands(first, first + args.nestedCount, nested, context);
    tree.EndNode();
}

// An array of a nested serializable class: one "data" element, typed "Generic Mono", whose
// nodes come from the element class's commands run once without data.
void DeclareNestedElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    const FieldTransferCommand* first = context.cursor->next;
    context.cursor->next = first + args.nestedCount;
    TypeTreeTransfer& tree = Tree(context);
    tree.BeginNode(args.fieldName, args.elementClassName, nullptr, static_cast<uint32_t>(args.metaFlags));
    tree.BeginArray("Array", "Array", nullptr, 0);
    tree.BeginNode("data", "Generic Mono", nullptr, 0);
    ScriptValueTarget element;
    element.klass = args.elementClass;
    RunNestedCommands(first, first + args.nestedCount, element, context);
    tree.EndNode();
    tree.EndArray();
    tree.EndNode();
}

#define PALVO_TYPE_TREE_KINDS(Do)                                                                                                     \
    Do(kScriptFieldBool), Do(kScriptFieldChar), Do(kScriptFieldSInt8), Do(kScriptFieldUInt8), Do(kScriptFieldSInt16),                 \
        Do(kScriptFieldUInt16), Do(kScriptFieldSInt32), Do(kScriptFieldUInt32), Do(kScriptFieldSInt64), Do(kScriptFieldUInt64),       \
        Do(kScriptFieldFloat), Do(kScriptFieldDouble), Do(kScriptFieldString), Do(kScriptFieldVector3), Do(kScriptFieldVector2),      \
        Do(kScriptFieldVector4), Do(kScriptFieldRect), Do(kScriptFieldQuaternion), Do(kScriptFieldMatrix4x4), Do(kScriptFieldBounds), \
        Do(kScriptFieldColor), Do(kScriptFieldColor32), Do(kScriptFieldLayerMask), Do(kScriptFieldEnumInt), Do(kScriptFieldEnumByte), \
        Do(kScriptFieldAnimationCurve), Do(kScriptFieldGradient), Do(kScriptFieldRectOffset), Do(kScriptFieldGUIStyle),                 \
        Do(kScriptFieldObjectReference)
#define PALVO_DECLARE_SINGLE(Kind) &DeclareSingle<Kind>
#define PALVO_DECLARE_ELEMENTS(Kind) &DeclareElements<Kind>

// The tables list every kind in ScriptFieldKind order.
#define PALVO_KIND(Kind) Kind
constexpr ScriptFieldKind kListedKinds[] = {PALVO_TYPE_TREE_KINDS(PALVO_KIND)};
constexpr bool ListedInKindOrder()
{
    if (sizeof(kListedKinds) / sizeof(kListedKinds[0]) != kScriptFieldKindCount)
        return false;
    for (int i = 0; i < kScriptFieldKindCount; ++i)
        if (kListedKinds[i] != i)
            return false;
    return true;
}
static_assert(ListedInKindOrder());
#undef PALVO_KIND
}  // namespace

const ScriptStreamCommands kTypeTreeScriptCommands = {
    {PALVO_TYPE_TREE_KINDS(PALVO_DECLARE_SINGLE)},
    {PALVO_TYPE_TREE_KINDS(PALVO_DECLARE_ELEMENTS)},
    &DeclareArray,
    &DeclareNestedClass,
    &DeclareNestedElements,
};
