/*
 * Turns the fields of a managed class into a flat list of transfer commands for a stream kind and
 * runs such lists against an instance. BuildClassTransferCommands walks the class and its bases,
 * decides for each field whether and how it is stored, and appends commands; a nested class is one
 * command followed by its children's, counted in nestedCount. A cached script class gets its lists
 * once, published as a table that threads then share read-only. TransferScriptInstance picks the
 * list for its stream, and RunTransferCommands walks it with a cursor that nested commands move
 * forward.
 */
#include "Runtime/Mono/ScriptSerialization.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptSerializationCommands.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Core/MainThread.h"
#include "libkovra/vm/EmbeddingApi.h"

namespace
{
constexpr const char* kEngineNamespace = "PalvoEngine";

ScriptingClass* CommonClass(const CommonScriptingClasses& common, const char* name)
{
    return common.Class(kEngineNamespace, name);
}

int32_t TypeCodeOfClass(ScriptingClass* klass)
{
    return klass != nullptr ? ScriptingTypeGetTypeCode(ScriptingClassGetType(klass)) : 0;
}

// The element class of an array type (the class itself for any other type).
ScriptingClass* ElementClassOfArrayType(const ScriptingType* type)
{
    return ScriptingTypeGetClassOrElementClass(type);
}

// The script look-up runs only on the main thread; elsewhere, or when no script belongs to the
// class, the error is logged with instance ID 0. A class Node in namespace Game is reported as
// Game::Node.
void LogDepthLimit(ScriptingClass* walked)
{
    std::string where;
    const char* namespaze = ScriptingClassGetNamespace(walked);
    if (namespaze != nullptr && namespaze[0] != '\0')
    {
        where.append(namespaze);
        where.append("::");
    }
    where.append(ScriptingClassGetName(walked));
    std::string message("Serialization depth limit exceeded at '");
    message.append(where);
    message.append("'. There may be an object composition cycle in one or more of your serialized classes.");
    int32_t instanceID = 0;
    if (CurrentThreadIsMainThread())
        if (MonoScript* script = FindMonoScriptForClass(walked))
            instanceID = script->GetInstanceID();
    ErrorStringObject(message.c_str(), instanceID);
}

void LogUnsupportedEnum(const ScriptingType* declaredType, const ScriptingField* field)
{
    char* typeName = ScriptingTypeGetName(declaredType);
    std::string message("Unsupported enum type '");
    message.append(typeName != nullptr ? typeName : "");
    message.append("' used for field '");
    message.append(ScriptingFieldGetName(field));
    message.append("' in class '");
    message.append(ScriptingClassGetName(ScriptingFieldGetParent(field)));
    message.push_back('\'');
    ScriptingFreeName(typeName);
    ErrorString(message.c_str());
}

void InitFieldCommandArgs(FieldCommandArgs& args, const ScriptFieldInfo& info)
{
    args.field = info.field;
    args.fieldName = info.name;
    args.typeName = info.fieldClass != nullptr ? ScriptingClassGetName(info.fieldClass) : "";
    args.fieldClass = info.fieldClass;
    args.typeCode = info.typeCode;
    args.offset = ScriptingFieldGetOffset(info.field);
    args.metaFlags = info.metaFlags;
    args.elementClass = info.fieldClass;
    args.elementTypeCode = info.typeCode;
    if (info.key.kind == kScriptTransferCheckedRead)
        args.formerNames = FindFormerFieldNames(info.field);
}

void AppendCommand(FieldTransferCommandList& list, FieldCommandFunction function, const FieldCommandArgs& args)
{
    FieldTransferCommand command;
    command.function = function;
    command.args = args;
    list.PushBack(command);
}

// The before and after commands are added whatever the stream kind, so the kind is tested at run
// time: a write calls the before method, a read the after method, and a type tree neither. A remap
// calls before, and after only when it is writing back.
void InvokeSerializationCallback(const FieldCommandArgs& args, FieldTransferContext& context)
{
    bool call = false;
    switch (context.kind)
    {
        case kScriptTransferStreamedWrite: call = args.callbackBefore != 0; break;
        case kScriptTransferStreamedRead:
        case kScriptTransferStreamedReadSwapped:
        case kScriptTransferCheckedRead: call = args.callbackAfter != 0; break;
        case kScriptTransferRemap:
            call = args.callbackBefore != 0 || (args.callbackAfter != 0 && static_cast<RemapTransfer*>(context.transfer)->IsWritingBack());
            break;
        default: break;
    }
    const ScriptValueTarget& target = context.target;
    if (!call || target.data == nullptr)
        return;
    ScriptingInvocation invocation(args.callbackMethod);
    if (target.isObject)
    {
        invocation.object = static_cast<KovraObject*>(target.data);
        invocation.Invoke();
        return;
    }
    // A nested struct: called on a boxed copy, whose changes are copied back in place.
    KovraObject* boxed = ScriptingValueBox(target.klass, target.data);
    if (boxed == nullptr)
        return;
    invocation.object = boxed;
    invocation.Invoke();
    std::memcpy(target.data, ScriptingObjectUnbox(boxed), ScriptingClassGetInstanceSize(target.klass) - 16);
}

// Adds a command only for a class that implements the callback interface; before selects which of
// the two methods. The implementation is resolved here once, so running the command needs no
// look-up.
void AddSerializationCallbackCommand(const CommandBuildContext& context, FieldTransferCommandList& list, bool before)
{
    const CommonScriptingClasses& common = *context.common;
    ScriptingClass* receiver = CommonClass(common, "ISerializationCallbackReceiver");
    if (receiver == nullptr || !ScriptingClassIsSubclassOf(context.walkedClass, receiver))
        return;
    const ScriptingMethod* method = common.Method("ISerializationCallbackReceiver", before ? "OnBeforeSerialize" : "OnAfterDeserialize");
    if (method == nullptr)
        return;
    // An object of the class is needed to resolve the interface method to its implementation. It
    // is not constructed and serves nothing else.
    KovraObject* probe = ScriptingObjectNew(context.walkedClass);
    const ScriptingMethod* resolved = probe != nullptr ? ScriptingObjectGetVirtualMethod(probe, method) : nullptr;
    if (resolved == nullptr)
        return;
    FieldCommandArgs args;
    args.callbackMethod = resolved;
    args.callbackBefore = before ? 1 : 0;
    args.callbackAfter = before ? 0 : 1;
    AppendCommand(list, &InvokeSerializationCallback, args);
}

// Handles elements of a serializable class: appends one wrapper for the array and, right after it,
// the commands for the fields of one element.
void AddNestedArrayCommands(const ScriptFieldInfo& info, FieldCommandArgs& args, FieldTransferCommandList& list, const CommandBuildContext& context,
                            const ScriptStreamCommands& commands)
{
    if (!IsSerializableScriptClass(info.elementClass) || commands.nestedArray == nullptr)
        return;
    CommandBuildContext nested = context;
    nested.walkedClass = nested.builtClass = info.elementClass;
    nested.depth = info.depth;
    FieldTransferCommandList elements;
    // Built into a list of its own first, because the wrapper that precedes these commands has to
    // carry their number. An element class with two plain fields and no callbacks gives a wrapper
    // with nestedCount 2 and then those two commands.
    BuildClassTransferCommands(nested, elements, false);
    if (context.key.referencesOnly && elements.empty())
        return;
    args.elementCommand = commands.nestedArray;
    args.nestedCount = elements.size;
    args.elementClassName = ScriptingClassGetName(info.elementClass);
    AppendCommand(list, commands.arrayWrapper, args);
    list.Append(elements);
}

void AddArrayFieldCommands(const ScriptFieldInfo& info, FieldTransferCommandList& list, const CommandBuildContext& context,
                           const ScriptStreamCommands& commands)
{
    ScriptArrayFieldAccess access;
    // An empty target is enough here, as only the element class is wanted and no instance is at
    // hand during the build.
    access.Init(info.field, ScriptValueTarget{});
    ScriptFieldInfo element = info;
    element.elementClass = access.GetElementClass();
    element.elementTypeCode = TypeCodeOfClass(element.elementClass);
    // An array counts as one level toward the depth limit, so a chain of classes linked through
    // arrays reaches it too.
    element.depth = info.depth + 1;

    FieldCommandArgs args;
    InitFieldCommandArgs(args, info);
    args.elementClass = element.elementClass;
    args.elementTypeCode = element.elementTypeCode;
    bool holdsReferences = false;
    ScriptFieldKind kind = SelectScriptFieldKind(element.elementClass, element.elementTypeCode, info.type, info.field, *info.common,
                                                 args.metaFlags, holdsReferences);
    // kScriptFieldNone is kept away from the table index. A kind for which the stream has no
    // function falls through to the nested case, just like an unknown one.
    FieldCommandFunction function = kind != kScriptFieldNone ? commands.element[kind] : nullptr;
    if (function != nullptr)
    {
        if (context.key.referencesOnly && !holdsReferences)
            return;
        args.elementCommand = function;
        AppendCommand(list, commands.arrayWrapper, args);
        return;
    }
    // Other type codes add nothing: an int[][] field has an array as its element and is therefore
    // not stored.
    if (element.elementTypeCode == kScriptTypeValueType || element.elementTypeCode == kScriptTypeClass)
        AddNestedArrayCommands(element, args, list, context, commands);
}

// Tries the forms in a fixed order: array or list, then a kind with its own function, then a
// serializable class or struct walked field by field. A field that fits none adds no command.
void AddFieldCommands(const ScriptFieldInfo& info, FieldTransferCommandList& list, const CommandBuildContext& context,
                      const ScriptStreamCommands& commands)
{
    if (IsArrayOrListClass(info.fieldClass))
    {
        AddArrayFieldCommands(info, list, context, commands);
        return;
    }
    FieldCommandArgs args;
    InitFieldCommandArgs(args, info);
    bool holdsReferences = false;
    ScriptFieldKind kind = SelectScriptFieldKind(info.fieldClass, info.typeCode, info.type, info.field, *info.common, args.metaFlags, holdsReferences);
    FieldCommandFunction function = kind != kScriptFieldNone ? commands.single[kind] : nullptr;
    if (function != nullptr)
    {
        if (!context.key.referencesOnly || holdsReferences)
            AppendCommand(list, function, args);
        return;
    }
    if ((info.typeCode == kScriptTypeValueType || info.typeCode == kScriptTypeClass) && IsSerializableScriptClass(info.fieldClass) &&
        commands.nestedClass != nullptr)
    {
        CommandBuildContext nested = context;
        nested.walkedClass = nested.builtClass = info.fieldClass;
        nested.depth = context.depth + 1;
        FieldTransferCommandList fields;
        // The flag goes into the nested list and comes back out, so that the depth message appears
        // once and not again for each nested branch.
        fields.depthMessageLogged = list.depthMessageLogged;
        BuildClassTransferCommands(nested, fields, false);
        list.depthMessageLogged |= fields.depthMessageLogged;
        if (context.key.referencesOnly && fields.empty())
            return;
        // The count covers all levels, since fields is already flat. A class holding an int and a
        // serializable struct of two ints, without callbacks, gives 1 + 1 + 2 = 4.
        args.nestedCount = fields.size;
        AppendCommand(list, commands.nestedClass, args);
        list.Append(fields);
    }
}

// The list of a table that is already published, without a call (null when none is yet).
[[gnu::always_inline]] inline const FieldTransferCommandList* FindPublishedCommands(const MonoScriptCache& cache, ScriptFieldTransferKey key)
{
    // The acquire load pairs with the exchange in GetScriptTransferCommands: a thread that sees
    // the pointer also sees the finished table.
    void* published = std::atomic_ref<void*>(const_cast<MonoScriptCache&>(cache).transferCommands).load(std::memory_order_acquire);
    if (published == nullptr)
        return nullptr;
    auto* table = static_cast<const ScriptTransferCommandTable*>(published);
    for (int32_t i = 0; i < table->used; ++i)
    {
        const ScriptTransferCommandSlot& s = table->slots[i];
        if (s.kind == key.kind && s.referencesOnly == key.referencesOnly)
            return &s.list;
    }
    return nullptr;
}

// Runs the published list when there is one, has the table built when there is a cache but no
// table yet, and otherwise builds a list for this one transfer.
template<class Transfer>
void TransferScriptInstanceOfKind(Transfer& transfer, uint8_t kind, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache)
{
    ScriptFieldTransferKey key;
    key.kind = kind;
    key.referencesOnly = kind == kScriptTransferRemap ? 1 : 0;
    const FieldTransferCommandList* list = nullptr;
    if (cache != nullptr)
    {
        list = FindPublishedCommands(*cache, key);
        uint8_t logged = 0;
        if (list == nullptr)
            list = GetScriptTransferCommands(*cache, key, logged);
    }
    ScriptValueTarget target;
    target.isObject = 1;
    target.data = instance;
    target.klass = klass;
    if (list != nullptr)
    {
        RunTransferCommands(list->begin(), list->end(), target, &transfer, kind);
        return;
    }
    // Reached without a cache or when the table holds no list for the key. The list has to live
    // until the run below is over.
    FieldTransferCommandList temporary;
    CommandBuildContext context;
    context.walkedClass = context.builtClass = klass;
    context.common = &GetCommonScriptingClasses();
    context.key = key;
    BuildClassTransferCommands(context, temporary, false);
    RunTransferCommands(temporary.begin(), temporary.end(), target, &transfer, kind);
}
}  // namespace

// ---- command lists --------------------------------------------------------------------------
void FieldTransferCommandList::PushBack(const FieldTransferCommand& command)
{
    // Capacity goes 1, 2, 4, 8, so the fifth command moves four into storage for eight. The move
    // is a byte copy and runs no destructors, so a command must stay plain data.
    if (size == capacity)
    {
        int32_t grown = capacity == 0 ? 1 : capacity * 2;
        auto* fresh = static_cast<FieldTransferCommand*>(PALVO_MALLOC(kMemDynamicArray, sizeof(FieldTransferCommand) * static_cast<size_t>(grown)));
        if (size != 0)
            std::memcpy(static_cast<void*>(fresh), commands, sizeof(FieldTransferCommand) * static_cast<size_t>(size));
        if (commands != nullptr)
            PALVO_FREE(kMemDynamicArray, commands);
        commands = fresh;
        capacity = grown;
    }
    commands[size++] = command;
}

// other must be a different list: growing this one frees the storage the loop would still be
// reading.
void FieldTransferCommandList::Append(const FieldTransferCommandList& other)
{
    for (const FieldTransferCommand& command : other)
        PushBack(command);
}

void FieldTransferCommandList::Clear()
{
    if (commands != nullptr)
        PALVO_FREE(kMemDynamicArray, commands);
    commands = nullptr;
    size = capacity = 0;
}

// Moves the storage instead of copying it. other has to end up empty, or both lists would hold the
// same block.
void FieldTransferCommandList::Take(FieldTransferCommandList& other)
{
    Clear();
    commands = other.commands;
    size = other.size;
    capacity = other.capacity;
    depthMessageLogged = other.depthMessageLogged;
    other.commands = nullptr;
    other.size = other.capacity = 0;
}

// ---- selection -------------------------------------------------------------------------------
bool ScriptClassHasExactAttribute(ScriptingClass* klass, ScriptingClass* attributeClass)
{
    // Serialization attributes count only as themselves: one derived from them does not.
    return klass != nullptr && kovra_class_has_attribute(klass, attributeClass);
}

bool ScriptFieldHasExactAttribute(ScriptingClass*, const ScriptingField* field, ScriptingClass* attributeClass)
{
    return field != nullptr && kovra_field_has_attribute(field, attributeClass);
}

// Only one-dimensional, zero-based arrays count; a multidimensional one has another type code and
// gets no command.
bool IsArrayOrListClass(ScriptingClass* klass)
{
    return klass != nullptr && (TypeCodeOfClass(klass) == kScriptTypeSZArray || ScriptingClassIsGenericList(klass));
}

// A class or struct may be walked only if it carries the flag, can be instantiated, is no open
// type parameter, and comes from an assembly the manager knows other than the core library.
// Without a manager the answer is false.
bool IsSerializableScriptClass(ScriptingClass* klass)
{
    if (klass == nullptr || (ScriptingClassGetFlags(klass) & 0x2000) == 0 || ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass))
        return false;
    int32_t code = TypeCodeOfClass(klass);
    if (code == kScriptTypeVar || code == kScriptTypeMVar)
        return false;
    const ScriptingImage* image = ScriptingClassGetImage(klass);
    MonoManager* manager = GetMonoManagerPtr();
    return image != ScriptingGetCorlib() && manager != nullptr && manager->GetAssemblyIndex(image) != -1;
}

void InitScriptFieldInfo(ScriptFieldInfo& info, const ScriptingField* field, const CommandBuildContext& context)
{
    info.field = field;
    info.type = ScriptingFieldGetType(field);
    info.fieldClass = ScriptingClassFromType(info.type);
    info.typeCode = ScriptingTypeGetTypeCode(info.type);
    info.attributes = ScriptingFieldGetFlags(field);
    info.name = ScriptingFieldGetName(field);
    info.key = context.key;
    info.metaFlags = kScriptFieldMetaFlags;
    info.depth = context.depth;
    info.common = context.common;
}

// Decides by exclusion first: attribute bits, delegates, self-typed fields, depth and the name can
// each reject a field before its visibility is looked at.
bool ShouldSerializeScriptField(ScriptFieldInfo& info, const CommandBuildContext& context, FieldTransferCommandList& list)
{
    info.metaFlags = kScriptFieldMetaFlags;
    if (info.attributes & (0x10 | 0x20 | 0x80))
        return false;
    const CommonScriptingClasses& common = *context.common;
    ScriptingClass* engineObject = CommonClass(common, "Object");
    if (info.typeCode == kScriptTypeClass)
    {
        ScriptingClass* multicast = GetMonoManager().GetCoreTypes().multicastDelegate;
        if (multicast != nullptr && ScriptingClassIsSubclassOf(info.fieldClass, multicast))
            return false;
        // A class with a field of its own type would be walked again and again down to the depth
        // limit, so the field is dropped. Engine objects are exempt: they are stored as references
        // and not walked.
        if (info.fieldClass == context.walkedClass && !ScriptingClassIsSubclassOf(context.walkedClass, engineObject))
            return false;
    }
    // Indirect cycles, such as A holding B holding A, are stopped by depth alone. Structs and
    // simple values pass at any depth, as a struct cannot directly contain itself.
    if (info.depth >= kScriptSerializationDepthLimit && (info.typeCode == kScriptTypeClass || IsArrayOrListClass(info.fieldClass)))
    {
        if (!list.depthMessageLogged)
        {
            LogDepthLimit(context.walkedClass);
            list.depthMessageLogged = 1;
        }
        return false;
    }
    if (std::strchr(info.name, '.') != nullptr)
        return false;
    if (ScriptingFieldAttributesArePublic(info.attributes))
        return true;
    // walkedClass is the base class while the base's fields are walked, so the attribute on a
    // derived class does not open up private fields of its base.
    if (ScriptClassHasExactAttribute(context.walkedClass, CommonClass(common, "SerializePrivateVariables")))
        return true;
    return ScriptFieldHasExactAttribute(context.walkedClass, info.field, CommonClass(common, "SerializeField"));
}

// Maps a class to the index used in the stream command tables. Flags for bool and char are added
// to metaFlags, and holdsReferences is set for the two kinds that a references-only list keeps
// directly.
ScriptFieldKind SelectScriptFieldKind(ScriptingClass* klass, int32_t typeCode, const ScriptingType* declaredType, const ScriptingField* field,
                                      const CommonScriptingClasses& common, int32_t& metaFlags, bool& holdsReferences)
{
    holdsReferences = false;
    if (typeCode >= kScriptTypeBoolean && typeCode <= kScriptTypeString)
    {
        if (typeCode == kScriptTypeBoolean)
            metaFlags |= kScriptFieldBoolMetaFlags;
        if (typeCode == kScriptTypeChar)
            metaFlags |= kScriptFieldCharMetaFlags;
        // The kinds from kScriptFieldBool on follow the order of the type codes: a code 3 above
        // kScriptTypeBoolean becomes kScriptFieldBool + 3.
        return static_cast<ScriptFieldKind>(kScriptFieldBool + (typeCode - kScriptTypeBoolean));
    }
    if (klass == nullptr)
        return kScriptFieldNone;
    // The order must equal that of the enumerators from kScriptFieldVector3 on: Quaternion at
    // index 4 becomes kScriptFieldVector3 + 4. The loop bound is the number of names and has to
    // change with them.
    static const char* const kValueClasses[] = {"Vector3", "Vector2", "Vector4", "Rect", "Quaternion", "Matrix4x4", "Bounds", "Color", "Color32", "LayerMask"};
    for (int i = 0; i < 10; ++i)
    {
        ScriptingClass* candidate = CommonClass(common, kValueClasses[i]);
        if (candidate != nullptr && candidate == klass)
            return static_cast<ScriptFieldKind>(kScriptFieldVector3 + i);
    }
    // An enum takes part through its underlying type, int or byte; others are logged and get no
    // kind.
    if (ScriptingClassIsEnum(klass))
    {
        int32_t underlying = ScriptingTypeGetTypeCode(kovra_class_enum_basetype(klass));
        if (underlying == kScriptTypeI4)
            return kScriptFieldEnumInt;
        if (underlying == kScriptTypeU1)
            return kScriptFieldEnumByte;
        LogUnsupportedEnum(declaredType, field);
        return kScriptFieldNone;
    }
    static const char* const kObjectValueClasses[] = {"AnimationCurve", "Gradient", "RectOffset"};
    for (int i = 0; i < 3; ++i)
    {
        ScriptingClass* candidate = CommonClass(common, kObjectValueClasses[i]);
        if (candidate != nullptr && candidate == klass)
            return static_cast<ScriptFieldKind>(kScriptFieldAnimationCurve + i);
    }
    // Without a GUI module a style is an ordinary class.
    if (IIMGUI* gui = GetIIMGUI(); gui != nullptr && klass == gui->GetGUIStyleClass())
    {
        holdsReferences = true;
        return kScriptFieldGUIStyle;
    }
    if (typeCode == kScriptTypeClass && ScriptingClassIsSubclassOf(klass, CommonClass(common, "Object")))
    {
        holdsReferences = true;
        return kScriptFieldObjectReference;
    }
    return kScriptFieldNone;
}

// ---- the class walk ----------------------------------------------------------------------------
void BuildClassTransferCommands(CommandBuildContext& context, FieldTransferCommandList& list, bool baseWalk)
{
    // baseWalk is false only for the class the list is built for, so the callbacks are added once,
    // as first and last command around all inherited fields.
    if (!baseWalk)
        AddSerializationCallbackCommand(context, list, true);
    const CommonScriptingClasses& common = *context.common;
    ScriptingClass* walked = context.walkedClass;
    ScriptingClass* parent = ScriptingClassGetParent(walked);
    if (parent != nullptr && parent != CommonClass(common, "MonoBehaviour") && parent != CommonClass(common, "ScriptableObject") &&
        parent != CommonClass(common, "Object"))
    {
        // Base fields come before the class's own, which fixes their order in the stream. For B
        // derived from A the list is: before callback, A's fields, B's fields, after callback.
        context.walkedClass = parent;
        BuildClassTransferCommands(context, list, true);
        // Restored because the field tests below and the closing callback go by walkedClass.
        context.walkedClass = walked;
    }
    const ScriptStreamCommands* commands = GetScriptStreamCommands(context.key.kind);
    if (commands != nullptr)
    {
        std::vector<const ScriptingField*> fields;
        ScriptingClassGetFields(walked, fields);
        for (const ScriptingField* field : fields)
        {
            ScriptFieldInfo info;
            InitScriptFieldInfo(info, field, context);
            if (ShouldSerializeScriptField(info, context, list))
                AddFieldCommands(info, list, context, *commands);
        }
    }
    if (!baseWalk)
        AddSerializationCallbackCommand(context, list, false);
}

// ---- tables --------------------------------------------------------------------------------
ScriptTransferCommandTable* BuildScriptTransferCommandTable(ScriptingClass* klass, uint8_t& depthMessageLogged)
{
    auto* table = PalvoNewObject<ScriptTransferCommandTable>(kMemMono, 16, __FILE__, __LINE__);
    // The low byte is the kind, the high byte referencesOnly: 263 is 0x107, so kind 7 with
    // references only, while the other four have a high byte of 0. Each key takes one slot of the
    // table.
    static const uint16_t kKeys[] = {1, 3, 6, 263, 5};
    for (uint16_t value : kKeys)
    {
        CommandBuildContext context;
        context.walkedClass = context.builtClass = klass;
        context.common = &GetCommonScriptingClasses();
        context.key.kind = static_cast<uint8_t>(value & 0xFF);
        context.key.referencesOnly = static_cast<uint8_t>(value >> 8);
        FieldTransferCommandList list;
        // Carried from list to list so that the depth message is logged once and not five times.
        list.depthMessageLogged = depthMessageLogged;
        BuildClassTransferCommands(context, list, false);
        ScriptTransferCommandSlot& slot = table->slots[table->used++];
        slot.kind = context.key.kind;
        slot.referencesOnly = context.key.referencesOnly;
        slot.list.Take(list);
        if (slot.list.depthMessageLogged)
            depthMessageLogged = 1;
    }
    return table;
}

void FreeScriptTransferCommandTable(ScriptTransferCommandTable* table)
{
    PalvoDeleteObject(table, kMemMono);
}

// Returns the list for the key, building the class's table on first use. Null means that the table
// has no slot for this key, and the caller has to build its own list.
const FieldTransferCommandList* GetScriptTransferCommands(const MonoScriptCache& cache, ScriptFieldTransferKey key, uint8_t& depthMessageLogged)
{
    std::atomic_ref<void*> slot(const_cast<MonoScriptCache&>(cache).transferCommands);
    void* published = slot.load(std::memory_order_acquire);
    // Building takes no lock, so two threads may both build. The exchange lets one table through;
    // the loser deletes its own and uses the winner's, which expected then holds. Either way
    // published is set, so the body runs at most once.
    while (published == nullptr)
    {
        ScriptTransferCommandTable* built = BuildScriptTransferCommandTable(cache.klass, depthMessageLogged);
        void* expected = nullptr;
        if (slot.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
            published = built;
        else
        {
            FreeScriptTransferCommandTable(built);
            published = expected;
        }
    }
    auto* table = static_cast<ScriptTransferCommandTable*>(published);
    for (int32_t i = 0; i < table->used; ++i)
    {
        const ScriptTransferCommandSlot& s = table->slots[i];
        if (s.kind == key.kind && s.referencesOnly == key.referencesOnly)
            return &s.list;
    }
    return nullptr;
}

// ---- running ---------------------------------------------------------------------------------
void RunTransferCommands(const FieldTransferCommand* first, const FieldTransferCommand* end, const ScriptValueTarget& target, void* transfer,
                         uint8_t kind)
{
    FieldCommandCursor cursor;
    cursor.first = cursor.next = first;
    cursor.end = end;
    cursor.total = static_cast<int32_t>(end - first);
    FieldTransferContext context;
    context.target = target;
    context.cursor = &cursor;
    context.transfer = transfer;
    context.kind = kind;
    while (cursor.next != cursor.end)
    {
        // next moves on before the call, so that a command with children can move it further. In
        // the list hp, nested with count 2, a, b, the nested command at index 1 finds next at 2
        // and sets it to 4, which ends the loop.
        const FieldTransferCommand* current = cursor.next++;
        cursor.remaining = static_cast<int32_t>(cursor.end - cursor.next);
        current->function(current->args, context);
    }
}

void RunNestedCommands(const FieldTransferCommand* first, const FieldTransferCommand* end, const ScriptValueTarget& target, FieldTransferContext& outer)
{
    RunTransferCommands(first, end, target, outer.transfer, outer.kind);
}

// Gives the object in a class field, creating and constructing one if the field is null. With
// store false the new object stays unattached and the caller decides later. Without a container
// the result is empty.
ScriptValueTarget GetOrCreateFieldObject(const ScriptingField* field, ScriptingClass* fieldClass, const ScriptValueTarget& container, bool store)
{
    ScriptValueTarget result;
    if (container.data == nullptr)
        return result;
    auto** slot = static_cast<KovraObject**>(ScriptFieldAddress(container, ScriptingFieldGetOffset(field)));
    KovraObject* object = *slot;
    if (object == nullptr)
    {
        object = ScriptingObjectNew(fieldClass);
        ScriptingObjectConstruct(object);
        if (store)
            *slot = object;
    }
    result.data = object;
    // The declared class, not the object's own: the commands were built from the declaration, so
    // fields added by a derived class are not transferred.
    result.klass = fieldClass;
    return result;
}

ScriptValueTarget ResolveNestedTarget(const FieldCommandArgs& args, const FieldTransferContext& context)
{
    ScriptValueTarget target;
    target.klass = args.fieldClass;
    bool valueType = args.typeCode == kScriptTypeValueType;
    if (context.target.data != nullptr)
    {
        if (valueType)
        {
            target.isObject = 0;
            target.data = ScriptFieldAddress(context.target, args.offset);
            return target;
        }
        return GetOrCreateFieldObject(args.field, args.fieldClass, context.target, true);
    }
    // Without a container a class field still gets an object, which is neither constructed nor
    // stored in any field, while a struct gets no data at all.
    target.data = valueType ? nullptr : ScriptingObjectNew(args.fieldClass);
    return target;
}

void RunNestedClassCommand(const FieldCommandArgs& args, FieldTransferContext& context)
{
    ScriptValueTarget nested = ResolveNestedTarget(args, context);
    const FieldTransferCommand* first = context.cursor->next;
    // Moves the outer run past the children before they run here, or it would run them a second
    // time on the container.
    context.cursor->next = first + args.nestedCount;
    RunNestedCommands(first, first + args.nestedCount, nested, context);
}

// ---- arrays ----------------------------------------------------------------------------------
namespace
{
// The item array and the size of a List`1: its second and third declared fields.
void ListStorageFields(ScriptingClass* listClass, const ScriptingField*& items, const ScriptingField*& size)
{
    // With at least three declared fields the two are taken by position, without a look-up; this
    // holds only while the list class declares them in that order. Otherwise they are looked up.
    if (listClass != nullptr && listClass->fields != nullptr && listClass->fieldCount >= 3)
    {
        items = &listClass->fields[1];
        size = &listClass->fields[2];
        return;
    }
    items = ScriptingGenericListItemsField(listClass);
    size = listClass != nullptr ? ScriptingClassGetFieldByName(listClass, "_size") : nullptr;
}
}

void ScriptArrayFieldAccess::Init(const ScriptingField* field, const ScriptValueTarget& target)
{
    const ScriptingType* type = ScriptingFieldGetType(field);
    if (ScriptingTypeGetTypeCode(type) == kScriptTypeSZArray)
    {
        storage = field;
        storageOffset = ScriptingFieldGetOffset(field);
        // For an array the container is the object that holds the field. For a list it is the list
        // object itself, and listHolder is the object holding the list.
        container = target;
        isPlainArray = 1;
        elementClass = ElementClassOfArrayType(type);
        return;
    }
    ScriptingClass* listClass = ScriptingClassFromType(type);
    isPlainArray = 0;
    listField = field;
    listHolder = target;
    // A missing list is created but not attached; SetArray attaches it. A read that brings no data
    // thus leaves the field null.
    container = GetOrCreateFieldObject(field, listClass, target, false);
    container.klass = listClass;
    ListStorageFields(listClass, storage, sizeField);
    storageOffset = storage != nullptr ? ScriptingFieldGetOffset(storage) : 0;
    elementClass = storage != nullptr ? ElementClassOfArrayType(ScriptingFieldGetType(storage)) : nullptr;
}

// Sets up the same access as the other Init, but from the class, code and offset stored in the
// command, so a plain array needs no look-up at run time.
void ScriptArrayFieldAccess::Init(const FieldCommandArgs& args, const ScriptValueTarget& target)
{
    elementClass = args.elementClass;
    if (args.typeCode == kScriptTypeSZArray)
    {
        storage = args.field;
        storageOffset = args.offset;
        container = target;
        isPlainArray = 1;
        return;
    }
    isPlainArray = 0;
    listField = args.field;
    listHolder = target;
    container = GetOrCreateFieldObject(args.field, args.fieldClass, target, false);
    container.klass = args.fieldClass;
    ListStorageFields(args.fieldClass, storage, sizeField);
    storageOffset = storage != nullptr ? ScriptingFieldGetOffset(storage) : 0;
}

// A null field or missing container gives the default reference, whose count of -1 tells it from
// an empty array.
ScriptArrayRef ScriptArrayFieldAccess::GetArray() const
{
    ScriptArrayRef ref;
    if (container.data == nullptr || storage == nullptr)
        return ref;
    auto* array = *static_cast<ScriptingArray**>(ScriptFieldAddress(container, storageOffset));
    if (array == nullptr)
        return ref;
    ref.array = array;
    // A list's count is its size field, not the array's length: 3 items in an array of 8 give a
    // count of 3.
    if (isPlainArray)
        ref.count = ScriptingArrayLength(array);
    else
        ref.count = sizeField != nullptr ? *static_cast<int32_t*>(ScriptFieldAddress(container, ScriptingFieldGetOffset(sizeField))) : 0;
    return ref;
}

// For a list three things are written: its item array, its size, and in the holder the list
// object, which may be one that Init has just created.
void ScriptArrayFieldAccess::SetArray(const ScriptArrayRef& value) const
{
    if (container.data == nullptr || storage == nullptr)
        return;
    *static_cast<ScriptingArray**>(ScriptFieldAddress(container, storageOffset)) = value.array;
    if (isPlainArray)
        return;
    if (sizeField != nullptr)
        *static_cast<int32_t*>(ScriptFieldAddress(container, ScriptingFieldGetOffset(sizeField))) = value.count;
    if (listHolder.data != nullptr)
        *static_cast<KovraObject**>(ScriptFieldAddress(listHolder, ScriptingFieldGetOffset(listField))) = static_cast<KovraObject*>(container.data);
}

void RunElementCommandOn(ScriptArrayRef& ref, const FieldCommandArgs& args, FieldTransferContext& context)
{
    // Saved and put back, so that an element command that itself handles an array leaves the outer
    // reference in place.
    ScriptArrayRef* outer = context.arrayRef;
    context.arrayRef = &ref;
    args.elementCommand(args, context);
    context.arrayRef = outer;
}

// Stores the array only if the count is not -1 after the element command, and if store, when
// given, agrees. Otherwise the field is not assigned.
void RunReadArrayCommandStoringWhen(const FieldCommandArgs& args, FieldTransferContext& context, bool (*store)(FieldTransferContext&))
{
    ScriptArrayFieldAccess access;
    access.Init(args, context.target);
    ScriptArrayRef ref = access.GetArray();
    RunElementCommandOn(ref, args, context);
    if (ref.count != -1 && (store == nullptr || store(context)))
        access.SetArray(ref);
}

void RunReadArrayCommand(const FieldCommandArgs& args, FieldTransferContext& context)
{
    if (args.typeCode != kScriptTypeSZArray || args.field == nullptr)
    {
        RunReadArrayCommandStoringWhen(args, context, nullptr);
        return;
    }
    // A plain array field holds the array itself: read and store it in place.
    auto** slot = context.target.data != nullptr ? static_cast<ScriptingArray**>(ScriptFieldAddress(context.target, args.offset)) : nullptr;
    ScriptArrayRef ref;
    if (slot != nullptr && *slot != nullptr)
    {
        ref.array = *slot;
        ref.count = ScriptingArrayLength(ref.array);
    }
    // The command runs even without a slot, so the stream still moves past this field's data; the
    // resulting array is then dropped.
    RunElementCommandOn(ref, args, context);
    if (ref.count != -1 && slot != nullptr)
        *slot = ref.array;
}

void RunWriteArrayCommand(const FieldCommandArgs& args, FieldTransferContext& context)
{
    ScriptArrayFieldAccess access;
    access.Init(args, context.target);
    ScriptArrayRef ref = access.GetArray();
    if (ref.array == nullptr)
    {
        // A null array is written as an empty one. The temporary array is not stored, so the field
        // itself stays null.
        ref.array = ScriptingArrayNew(access.GetElementClass(), 0, 0);
        ref.count = 0;
    }
    RunElementCommandOn(ref, args, context);
}

// Keeps a pointer to arrayRef, which therefore has to outlive the iterator.
void ArrayElementIterator::Begin(ScriptArrayRef& arrayRef, ScriptingClass* klass, const FieldTransferCommand* firstCommand,
                                 const FieldTransferCommand* endCommand)
{
    ref = &arrayRef;
    elementClass = klass;
    valueElements = ScriptingClassIsValueType(klass);
    elementSize = arrayRef.array != nullptr ? static_cast<int32_t>(ScriptingClassGetElementSize(ScriptingObjectGetClass(reinterpret_cast<KovraObject*>(arrayRef.array)))) : 0;
    index = 0;
    first = firstCommand;
    end = endCommand;
}

// index is used as it stands, so the caller has to keep it below the array's count.
ScriptValueTarget ArrayElementIterator::PrepareElement()
{
    ScriptValueTarget target;
    target.klass = elementClass;
    if (valueElements)
    {
        target.isObject = 0;
        target.data = ScriptingArrayElementAddress(ref->array, index, elementSize);
        return target;
    }
    KovraObject** slot = ScriptingArrayRefElementAddress(ref->array, index);
    // A null element is replaced with a constructed object in the array itself, so the commands
    // have something to work on.
    if (*slot == nullptr)
    {
        KovraObject* object = ScriptingObjectNew(elementClass);
        ScriptingObjectConstruct(object);
        *slot = object;
    }
    target.data = *slot;
    return target;
}

// ---- object references ------------------------------------------------------------------------
ScriptingObject* ScriptFieldInstanceIDToObject(int32_t instanceID, ScriptingClass* klass, unsigned transferFlags)
{
    return InstanceIDToScriptingObject(instanceID, klass, transferFlags);
}

// Attaches the thread only when it is not the main thread, the runtime is up and the thread is not
// attached already. Of two nested scopes the inner one therefore does nothing.
ScriptInstanceThreadScope::ScriptInstanceThreadScope()
{
    if (CurrentThreadIsMainThread() || !IsScriptingRuntimeInitialized() || ScriptingGetCurrentThread() != nullptr)
        return;
    m_Entered = ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain()) != nullptr;
}

ScriptInstanceThreadScope::~ScriptInstanceThreadScope()
{
    // Only the scope that attached the thread detaches it, so a thread attached elsewhere stays
    // attached.
    if (m_Entered)
        ScriptingThreadAttachScopeLeave();
}

// ---- entry points ------------------------------------------------------------------------------
const ScriptStreamCommands* GetScriptStreamCommands(uint8_t kind)
{
    switch (kind)
    {
        case kScriptTransferStreamedWrite: return &kStreamedWriteScriptCommands;
        case kScriptTransferStreamedRead: return &kStreamedReadScriptCommands;
        case kScriptTransferCheckedRead: return &kCheckedReadScriptCommands;
        case kScriptTransferStreamedReadSwapped: return &kStreamedReadSwappedScriptCommands;
        case kScriptTransferRemap: return &kRemapScriptCommands;
        case kScriptTransferTypeTree: return &kTypeTreeScriptCommands;
        default: return nullptr;
    }
}

// The kind passed on must name this overload's stream type: commands get the stream as a void
// pointer and cast it back by kind, as InvokeSerializationCallback does for the remap.
void TransferScriptInstance(StreamedWriteTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache)
{
    TransferScriptInstanceOfKind(transfer, kScriptTransferStreamedWrite, instance, klass, cache);
}

void TransferScriptInstance(StreamedReadTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache)
{
    TransferScriptInstanceOfKind(transfer, kScriptTransferStreamedRead, instance, klass, cache);
}

void TransferScriptInstance(StreamedReadSwappedTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache*)
{
    // Built for every object: data of the other byte order is rare.
    TransferScriptInstanceOfKind(transfer, kScriptTransferStreamedReadSwapped, instance, klass, nullptr);
}

void TransferScriptInstance(CheckedReadTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache)
{
    TransferScriptInstanceOfKind(transfer, kScriptTransferCheckedRead, instance, klass, cache);
}

void TransferScriptInstance(TypeTreeTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache)
{
    // Field nodes note their offsets inside the instance; without one the nodes are the same.
    if (instance != nullptr)
        transfer.SetManagedInstanceRange(instance, ScriptingClassGetInstanceSize(klass));
    TransferScriptInstanceOfKind(transfer, kScriptTransferTypeTree, instance, klass, cache);
}

void TransferScriptInstance(RemapTransfer& transfer, ScriptingObject* instance, ScriptingClass* klass, const MonoScriptCache* cache)
{
    TransferScriptInstanceOfKind(transfer, kScriptTransferRemap, instance, klass, cache);
}
