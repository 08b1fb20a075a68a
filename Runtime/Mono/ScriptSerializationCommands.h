#pragma once
// What the command lists of each stream kind are made of, and the run-time pieces the kinds share.
#include "Runtime/Mono/ScriptSerialization.h"

// The command functions one stream kind supplies; a null entry means the kind has no command for
// that field kind yet, and such a field is left out of its list.
struct ScriptStreamCommands
{
    FieldCommandFunction single[kScriptFieldKindCount];
    FieldCommandFunction element[kScriptFieldKindCount];
    FieldCommandFunction arrayWrapper;
    FieldCommandFunction nestedClass;
    FieldCommandFunction nestedArray;
};

// Null for the kinds whose field commands are not built (their lists hold the callbacks only).
const ScriptStreamCommands* GetScriptStreamCommands(uint8_t kind);
extern const ScriptStreamCommands kStreamedWriteScriptCommands;
extern const ScriptStreamCommands kStreamedReadScriptCommands;
extern const ScriptStreamCommands kStreamedReadSwappedScriptCommands;
extern const ScriptStreamCommands kRemapScriptCommands;
extern const ScriptStreamCommands kTypeTreeScriptCommands;
extern const ScriptStreamCommands kCheckedReadScriptCommands;

// The names a field's FormerlySerializedAs attributes give, as one "a\0b\0\0" string that lives
// as long as the process; null when there are none.
const char* FindFormerFieldNames(const ScriptingField* field);

// The nested-class command of the streamed kinds: runs the commands that follow on the field's
// object (or value data), then moves the parent cursor past them.
void RunNestedClassCommand(const FieldCommandArgs& args, FieldTransferContext& context);
ScriptValueTarget ResolveNestedTarget(const FieldCommandArgs& args, const FieldTransferContext& context);
void RunNestedCommands(const FieldTransferCommand* first, const FieldTransferCommand* end, const ScriptValueTarget& target,
                       FieldTransferContext& outer);

// Runs the element command with the field's (array, count); readers store the result back.
void RunReadArrayCommand(const FieldCommandArgs& args, FieldTransferContext& context);
// The same, storing the result back only when `store` (null: always) agrees.
void RunReadArrayCommandStoringWhen(const FieldCommandArgs& args, FieldTransferContext& context, bool (*store)(FieldTransferContext&));
// Runs the element command with `ref` as the field's (array, count).
void RunElementCommandOn(ScriptArrayRef& ref, const FieldCommandArgs& args, FieldTransferContext& context);
void RunWriteArrayCommand(const FieldCommandArgs& args, FieldTransferContext& context);

// Iteration over an array of a nested serializable class.
struct ArrayElementIterator
{
    ScriptArrayRef* ref = nullptr;
    ScriptingClass* elementClass = nullptr;
    bool valueElements = false;
    int32_t elementSize = 0;
    int32_t index = 0;
    const FieldTransferCommand* first = nullptr;
    const FieldTransferCommand* end = nullptr;

    void Begin(ScriptArrayRef& arrayRef, ScriptingClass* klass, const FieldTransferCommand* firstCommand, const FieldTransferCommand* endCommand);
    // The target of element `index` (a null reference slot first gets a constructed object).
    ScriptValueTarget PrepareElement();
};
