#pragma once
// Script fields in the engine's transfer streams. A script class has no compiled Transfer, so for
// each stream kind its fields are walked once into a flat list of commands (a function plus its
// argument block, stored inline); running the list over an instance transfers that instance.
#include <cstddef>
#include <cstdint>

#include "Runtime/Hooks/ScriptingTypes.h"

class StreamedWriteTransfer;
class StreamedReadTransfer;
class StreamedReadSwappedTransfer;
class CheckedReadTransfer;
class TypeTreeTransfer;
class RemapTransfer;
struct MonoScriptCache;
struct CommonScriptingClasses;

enum ScriptTransferKind : uint8_t
{
    kScriptTransferStreamedRead = 1,
    kScriptTransferStreamedReadSwapped = 2,
    kScriptTransferStreamedWrite = 3,
    kScriptTransferCheckedRead = 5,
    kScriptTransferTypeTree = 6,
    kScriptTransferRemap = 7,
};

struct ScriptFieldTransferKey
{
    uint8_t kind = 0;
    uint8_t referencesOnly = 0;
    uint16_t Value() const { return static_cast<uint16_t>(kind | (referencesOnly << 8)); }
};

// ECMA-335 element-type codes the walk classifies fields by.
enum ScriptTypeCode : int32_t
{
    kScriptTypeBoolean = 2,
    kScriptTypeChar = 3,
    kScriptTypeI1 = 4,
    kScriptTypeU1 = 5,
    kScriptTypeI2 = 6,
    kScriptTypeU2 = 7,
    kScriptTypeI4 = 8,
    kScriptTypeU4 = 9,
    kScriptTypeI8 = 10,
    kScriptTypeU8 = 11,
    kScriptTypeR4 = 12,
    kScriptTypeR8 = 13,
    kScriptTypeString = 14,
    kScriptTypeValueType = 17,
    kScriptTypeClass = 18,
    kScriptTypeVar = 19,
    kScriptTypeGenericInstance = 21,
    kScriptTypeSZArray = 29,
    kScriptTypeMVar = 30,
};

enum ScriptFieldKind : int32_t
{
    kScriptFieldNone = -1,
    kScriptFieldBool = 0,
    kScriptFieldChar,
    kScriptFieldSInt8,
    kScriptFieldUInt8,
    kScriptFieldSInt16,
    kScriptFieldUInt16,
    kScriptFieldSInt32,
    kScriptFieldUInt32,
    kScriptFieldSInt64,
    kScriptFieldUInt64,
    kScriptFieldFloat,
    kScriptFieldDouble,
    kScriptFieldString,
    kScriptFieldVector3,
    kScriptFieldVector2,
    kScriptFieldVector4,
    kScriptFieldRect,
    kScriptFieldQuaternion,
    kScriptFieldMatrix4x4,
    kScriptFieldBounds,
    kScriptFieldColor,
    kScriptFieldColor32,
    kScriptFieldLayerMask,
    kScriptFieldEnumInt,
    kScriptFieldEnumByte,
    kScriptFieldAnimationCurve,
    kScriptFieldGradient,
    kScriptFieldRectOffset,
    kScriptFieldGUIStyle,
    kScriptFieldObjectReference,
    kScriptFieldKindCount,
};

// The meta flags of every script field's node, and what bool and char fields add.
constexpr int32_t kScriptFieldMetaFlags = 0x800;
constexpr int32_t kScriptFieldBoolMetaFlags = 0x100;
constexpr int32_t kScriptFieldCharMetaFlags = 0x2000000;
constexpr int kScriptSerializationDepthLimit = 8;

struct ScriptValueTarget
{
    uint8_t isObject = 1;    // 0: data points at unboxed value-type data (offsets lose the header)
    void* data = nullptr;    // null when the stream runs without an instance
    ScriptingClass* klass = nullptr;
};

// The (array, element count) pair of an array field; count -1 stands for a null field.
struct ScriptArrayRef
{
    ScriptingArray* array = nullptr;
    int32_t count = -1;
};

struct FieldTransferCommand;
struct FieldCommandArgs;
struct FieldTransferContext;
typedef void (*FieldCommandFunction)(const FieldCommandArgs& args, FieldTransferContext& context);

struct FieldCommandArgs
{
    const ScriptingField* field = nullptr;
    const char* fieldName = nullptr;
    const char* typeName = nullptr;
    ScriptingClass* fieldClass = nullptr;
    int32_t typeCode = 0;
    int32_t offset = 0;  // from the object start, the 16-byte header included
    int32_t metaFlags = 0;
    ScriptingClass* elementClass = nullptr;
    int32_t elementTypeCode = 0;
    // Command data: the element command of an array, the element class name of an array of nested
    // classes, the count of nested commands that follow, or a callback's method and its two bytes.
    FieldCommandFunction elementCommand = nullptr;
    const char* elementClassName = nullptr;
    int32_t nestedCount = 0;
    const ScriptingMethod* callbackMethod = nullptr;
    uint8_t callbackBefore = 0;
    uint8_t callbackAfter = 0;
    // Checked read only: the field's former names ("a\0b\0\0"), null when it has none.
    const char* formerNames = nullptr;
};

struct FieldTransferCommand
{
    FieldCommandFunction function = nullptr;
    FieldCommandArgs args;
};

// A growable command array (capacity doubled from 1) and the byte that records whether the
// depth-limit message was logged during its build.
struct FieldTransferCommandList
{
    FieldTransferCommand* commands = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;
    uint8_t depthMessageLogged = 0;

    FieldTransferCommandList() = default;
    FieldTransferCommandList(const FieldTransferCommandList&) = delete;
    FieldTransferCommandList& operator=(const FieldTransferCommandList&) = delete;
    ~FieldTransferCommandList() { Clear(); }
    void PushBack(const FieldTransferCommand& command);
    void Append(const FieldTransferCommandList& other);
    void Clear();
    // Moves the commands out of `other`, which is left empty.
    void Take(FieldTransferCommandList& other);
    const FieldTransferCommand* begin() const { return commands; }
    const FieldTransferCommand* end() const { return commands + size; }
    bool empty() const { return size == 0; }
};

struct ScriptTransferCommandSlot
{
    uint8_t kind = 0;
    uint8_t referencesOnly = 0;
    FieldTransferCommandList list;
};

struct ScriptTransferCommandTable
{
    int32_t used = 0;
    ScriptTransferCommandSlot slots[9];
};

struct FieldCommandCursor
{
    const FieldTransferCommand* first = nullptr;
    const FieldTransferCommand* next = nullptr;
    const FieldTransferCommand* end = nullptr;
    int32_t remaining = 0;
    int32_t total = 0;
};

struct FieldTransferContext
{
    ScriptValueTarget target;
    FieldCommandCursor* cursor = nullptr;
    void* transfer = nullptr;
    uint8_t kind = 0;
    ScriptArrayRef* arrayRef = nullptr;
};

struct CommandBuildContext
{
    ScriptingClass* walkedClass = nullptr;
    ScriptingClass* builtClass = nullptr;
    const CommonScriptingClasses* common = nullptr;
    int32_t depth = 0;
    ScriptFieldTransferKey key;
};

struct ScriptFieldInfo
{
    const ScriptingField* field = nullptr;
    ScriptingClass* fieldClass = nullptr;
    const ScriptingType* type = nullptr;
    int32_t typeCode = 0;
    uint16_t attributes = 0;
    const char* name = nullptr;
    ScriptFieldTransferKey key;
    int32_t metaFlags = kScriptFieldMetaFlags;
    int32_t depth = 0;
    const CommonScriptingClasses* common = nullptr;
    ScriptingClass* elementClass = nullptr;
    int32_t elementTypeCode = 0;
};

// Accessor of an array-valued field: a plain array, or the item array and size of a List`1.
struct ScriptArrayFieldAccess
{
    const ScriptingField* storage = nullptr;
    int32_t storageOffset = 0;
    ScriptValueTarget container;
    ScriptingClass* elementClass = nullptr;
    uint8_t isPlainArray = 1;
    const ScriptingField* listField = nullptr;
    const ScriptingField* sizeField = nullptr;
    ScriptValueTarget listHolder;

    void Init(const ScriptingField* field, const ScriptValueTarget& target);
    // The same from a command's arguments, without querying the runtime for a plain array.
    void Init(const FieldCommandArgs& args, const ScriptValueTarget& target);
    ScriptArrayRef GetArray() const;
    void SetArray(const ScriptArrayRef& value) const;
    ScriptingClass* GetElementClass() const { return elementClass; }
};

// ---- transfers of one script object -------------------------------------------------------
void TransferScriptInstance(StreamedWriteTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache);
void TransferScriptInstance(StreamedReadTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache);
void TransferScriptInstance(StreamedReadSwappedTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache);
void TransferScriptInstance(CheckedReadTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache);
void TransferScriptInstance(TypeTreeTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache);
void TransferScriptInstance(RemapTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache);

// ---- the command tables ------------------------------------------------------------------
// The cached list of the key, or null (always for kind 2); builds and publishes the table first.
// The table is the cache's one mutable slot, set once.
const FieldTransferCommandList* GetScriptTransferCommands(const MonoScriptCache& cache, ScriptFieldTransferKey key, uint8_t& depthMessageLogged);
ScriptTransferCommandTable* BuildScriptTransferCommandTable(ScriptingClass* klass, uint8_t& depthMessageLogged);
void FreeScriptTransferCommandTable(ScriptTransferCommandTable* table);
// One class walk for the context's key.
void BuildClassTransferCommands(CommandBuildContext& context, FieldTransferCommandList& list, bool baseWalk);
void RunTransferCommands(const FieldTransferCommand* first, const FieldTransferCommand* end, const ScriptValueTarget& target,
                         void* transfer, uint8_t kind);

void InitScriptFieldInfo(ScriptFieldInfo& info, const ScriptingField* field, const CommandBuildContext& context);
bool ShouldSerializeScriptField(ScriptFieldInfo& info, const CommandBuildContext& context, FieldTransferCommandList& list);
bool IsSerializableScriptClass(ScriptingClass* klass);
bool IsArrayOrListClass(ScriptingClass* klass);
// What a single field or an array's element is serialized as; may add meta flags and reports
// whether it holds object references. kScriptFieldNone when nothing applies (an unsupported enum
// is logged).
ScriptFieldKind SelectScriptFieldKind(ScriptingClass* klass, int32_t typeCode, const ScriptingType* declaredType, const ScriptingField* field,
                                      const CommonScriptingClasses& common, int32_t& metaFlags, bool& holdsReferences);

// The field's object, or a new one whose parameterless constructor ran (stored when asked).
ScriptValueTarget GetOrCreateFieldObject(const ScriptingField* field, ScriptingClass* fieldClass, const ScriptValueTarget& container, bool store);

// The attribute tests of the field selection: the exact attribute class, not a derived one.
bool ScriptClassHasExactAttribute(ScriptingClass* klass, ScriptingClass* attributeClass);
bool ScriptFieldHasExactAttribute(ScriptingClass* klass, const ScriptingField* field, ScriptingClass* attributeClass);

// The managed object of an instance ID when its class derives from `klass`; null otherwise.
ScriptingObject* ScriptFieldInstanceIDToObject(int32_t instanceID, ScriptingClass* klass, unsigned transferFlags);

// Keeps a thread other than the main one attached to the runtime while it makes and fills script
// instances (a loading thread reading script components); nothing on the main thread or on a
// thread that is attached already.
class ScriptInstanceThreadScope
{
public:
    ScriptInstanceThreadScope();
    ~ScriptInstanceThreadScope();
    ScriptInstanceThreadScope(const ScriptInstanceThreadScope&) = delete;
    ScriptInstanceThreadScope& operator=(const ScriptInstanceThreadScope&) = delete;

private:
    bool m_Entered = false;
};

// Address of a field inside a target.
inline void* ScriptFieldAddress(const ScriptValueTarget& target, int32_t offset)
{
    return static_cast<char*>(target.data) + offset - (target.isObject ? 0 : 16);
}
