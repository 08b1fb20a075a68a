// The commands of reference remapping over script fields: only fields that can hold engine
// objects are visited. Each reference's instance ID goes through the remapper under the field's
// meta flags combined with those of every enclosing field; a writing remap stores the answer.
#include "Runtime/Mono/ScriptArrayBuffer.h"
#include "Runtime/Mono/ScriptSerializationCommands.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/BaseClasses/TransferStreams.h"

namespace
{
RemapTransfer& Remapper(FieldTransferContext& context)
{
    return *static_cast<RemapTransfer*>(context.transfer);
}

// Pushes a field's meta flags for the lifetime of the scope, when there are any.
class FieldMetaFlagsScope
{
public:
    FieldMetaFlagsScope(RemapTransfer& remap, int32_t metaFlags) : m_Remap(remap), m_Pushed(metaFlags != 0)
    {
        if (m_Pushed)
            m_Remap.PushMetaFlags(static_cast<uint32_t>(metaFlags));
    }
    ~FieldMetaFlagsScope()
    {
        if (m_Pushed)
            m_Remap.PopMetaFlags();
    }
    FieldMetaFlagsScope(const FieldMetaFlagsScope&) = delete;
    FieldMetaFlagsScope& operator=(const FieldMetaFlagsScope&) = delete;

private:
    RemapTransfer& m_Remap;
    bool m_Pushed;
};

void RemapObjectReference(const FieldCommandArgs& args, FieldTransferContext& context)
{
    if (context.target.data == nullptr)
        return;
    RemapTransfer& remap = Remapper(context);
    auto** slot = static_cast<ScriptingObject**>(ScriptFieldAddress(context.target, args.offset));
    int32_t id = ScriptingObjectGetInstanceID(*slot);
    {
        FieldMetaFlagsScope flags(remap, args.metaFlags);
        id = remap.RemapReferenceID(id);
    }
    // Rewritten also when collecting: a reference to an object that is gone becomes null.
    *slot = ScriptFieldInstanceIDToObject(id, args.fieldClass, remap.GetFlags());
}

void RemapObjectReferenceElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    RemapTransfer& remap = Remapper(context);
    ScriptArrayBuffer<ScriptInstanceIDElement> buffer;
    CopyFromManaged(buffer, *context.arrayRef);
    {
        FieldMetaFlagsScope flags(remap, args.metaFlags);
        for (ScriptInstanceIDElement& element : buffer)
            element.instanceID = remap.RemapReferenceID(element.instanceID);
    }
    buffer.elementClass = args.elementClass;
    buffer.transferFlags = remap.GetFlags();
    CopyToManaged(buffer, *context.arrayRef, args.elementClass);
}

// Of the value classes only a style holds references: its eight state backgrounds, then its font,
// under the field's flags. The style goes through a native copy and back into the field.
void RemapGUIStyle(const FieldCommandArgs& args, FieldTransferContext& context)
{
    RemapTransfer& remap = Remapper(context);
    GUIStyle style;
    CopyFromManagedObject(args, context, style);
    {
        FieldMetaFlagsScope flags(remap, args.metaFlags);
        style.Transfer(remap);
    }
    CopyToManagedObject(style, args, context);
    if (ScriptingObject** slot = ScriptValueFieldSlot(args, context))
        InvokeInternalOnAfterDeserialize(*slot);
}

void RemapGUIStyleElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    RemapTransfer& remap = Remapper(context);
    ScriptArrayBuffer<GUIStyle> buffer;
    CopyFromManagedObject(buffer, *context.arrayRef);
    {
        FieldMetaFlagsScope flags(remap, args.metaFlags);
        for (GUIStyle& style : buffer)
            style.Transfer(remap);
    }
    CopyToManagedObject(buffer, *context.arrayRef, args.elementClass);
    InvokeInternalOnAfterDeserialize(*context.arrayRef);
}

// A null array field is walked as an empty one, which only a writing remap stores.
void RunRemapArrayCommand(const FieldCommandArgs& args, FieldTransferContext& context)
{
    ScriptArrayFieldAccess access;
    access.Init(args, context.target);
    ScriptArrayRef ref = context.target.data != nullptr ? access.GetArray() : ScriptArrayRef{};
    if (ref.count == -1)
    {
        ref.array = ScriptingArrayNew(access.GetElementClass(), 0, 0);
        ref.count = 0;
    }
    RunElementCommandOn(ref, args, context);
    if (Remapper(context).IsWritingBack() && ref.count != -1)
        access.SetArray(ref);
}

void RemapNestedClass(const FieldCommandArgs& args, FieldTransferContext& context)
{
    FieldMetaFlagsScope flags(Remapper(context), args.metaFlags);
    RunNestedClassCommand(args, context);
}

// Neither resizes nor replaces the array; null reference slots get constructed objects.
void RemapNestedElements(const FieldCommandArgs& args, FieldTransferContext& context)
{
    const FieldTransferCommand* first = context.cursor->next;
    context.cursor->next = first + args.nestedCount;
    FieldMetaFlagsScope flags(Remapper(context), args.metaFlags);
    ScriptArrayRef& ref = *context.arrayRef;
    ArrayElementIterator iterator;
    iterator.Begin(ref, args.elementClass, first, first + args.nestedCount);
    for (; iterator.index < ref.count; ++iterator.index)
        RunNestedCommands(first, first + args.nestedCount, iterator.PrepareElement(), context);
}
}  // namespace

namespace
{
// Numbers, strings, curves, gradients, offsets and the other value kinds hold no references: they
// have no command here.
constexpr ScriptStreamCommands MakeRemapCommands()
{
    ScriptStreamCommands commands{};
    commands.single[kScriptFieldObjectReference] = &RemapObjectReference;
    commands.element[kScriptFieldObjectReference] = &RemapObjectReferenceElements;
    commands.single[kScriptFieldGUIStyle] = &RemapGUIStyle;
    commands.element[kScriptFieldGUIStyle] = &RemapGUIStyleElements;
    commands.arrayWrapper = &RunRemapArrayCommand;
    commands.nestedClass = &RemapNestedClass;
    commands.nestedArray = &RemapNestedElements;
    return commands;
}
}  // namespace

const ScriptStreamCommands kRemapScriptCommands = MakeRemapCommands();
