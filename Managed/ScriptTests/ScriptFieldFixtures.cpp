// Hand-written translated code of the script-field serialization fixtures.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

namespace
{
// Runs the engine's base constructor and nothing more, whatever the fixture's type. The fixtures'
// own fields get no defaults here, so a value seen in one later was put there by something else,
// such as loading.
template<class T>
void BehaviourBase(T* self)
{
    PalvoEngine_MonoBehaviour__ctor(self, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Hands out the next number of one static counter that CallbackInner and CallbackProbe share.
// Comparing two order fields tells which callback ran first: 1 in the inner object and 2 in the
// probe mean the inner one came first. The increment is not atomic, so the callbacks must run one
// at a time.
int32_t NextInSequence()
{
    return ++StaticFields<ScriptTests_CallbackProbe_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_CallbackProbe))->sequence;
}
}

void ScriptTests_SelectionBase__ctor(ScriptTests_SelectionBase* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_SelectionProbe__ctor(ScriptTests_SelectionProbe* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_PrivateProbe__ctor(ScriptTests_PrivateProbe* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_NodeHolder__ctor(ScriptTests_NodeHolder* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_CycleHolder__ctor(ScriptTests_CycleHolder* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_KindProbe__ctor(ScriptTests_KindProbe* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_PlainProbe__ctor(ScriptTests_PlainProbe* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_NestingProbe__ctor(ScriptTests_NestingProbe* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_WriteProbe__ctor(ScriptTests_WriteProbe* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_ArrayProbe__ctor(ScriptTests_ArrayProbe* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_CallbackProbe__ctor(ScriptTests_CallbackProbe* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_ReferenceProbe__ctor(ScriptTests_ReferenceProbe* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_PlainData__ctor(ScriptTests_PlainData* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_StructArrayProbe__ctor(ScriptTests_StructArrayProbe* __this, const KovraMethodInfo*) { BehaviourBase(__this); }
void ScriptTests_FieldProbe__ctor(ScriptTests_FieldProbe* __this, const KovraMethodInfo*) { BehaviourBase(__this); }

void ScriptTests_Node__ctor(ScriptTests_Node*, const KovraMethodInfo*) {}
// Neither this constructor nor CycleB's makes the other object, so building one of them cannot
// recurse without end.
void ScriptTests_CycleA__ctor(ScriptTests_CycleA*, const KovraMethodInfo*) {}
void ScriptTests_CycleB__ctor(ScriptTests_CycleB*, const KovraMethodInfo*) {}
void ScriptTests_Empty__ctor(ScriptTests_Empty*, const KovraMethodInfo*) {}
void ScriptTests_ProbeInner__ctor(ScriptTests_ProbeInner*, const KovraMethodInfo*) {}

// Marks an object its constructor made.
void ScriptTests_Triple__ctor(ScriptTests_Triple* __this, const KovraMethodInfo*)
{
    // A Triple made without running this constructor does not get the 5 from here.
    __this->a = 5;
}

void ScriptTests_CallbackInner__ctor(ScriptTests_CallbackInner*, const KovraMethodInfo*) {}

void ScriptTests_CallbackInner_OnBeforeSerialize(ScriptTests_CallbackInner* __this, const KovraMethodInfo*)
{
    // Replaces whatever n held, so 11 in the written data shows that this callback ran before n
    // was read.
    __this->n = 11;
}

void ScriptTests_CallbackInner_OnAfterDeserialize(ScriptTests_CallbackInner* __this, const KovraMethodInfo*)
{
    __this->order = NextInSequence();
}

void ScriptTests_CallbackProbe_OnBeforeSerialize(ScriptTests_CallbackProbe* __this, const KovraMethodInfo*)
{
    // Works like the 11 in CallbackInner, with another number so the two callbacks can be told
    // apart.
    __this->value = 99;
}

void ScriptTests_CallbackProbe_OnAfterDeserialize(ScriptTests_CallbackProbe* __this, const KovraMethodInfo*)
{
    // Copies last as it stands during the callback. If seenLast matches the loaded value, last had
    // already been filled in when the callback ran.
    __this->seenLast = __this->last;
    __this->order = NextInSequence();
}

// Prints from Start, not from the constructor, which runs before any loaded values could be in the
// fields.
void ScriptTests_FieldProbe_Start(ScriptTests_FieldProbe* __this, const KovraMethodInfo*)
{
    ScriptTests_FieldProbe_PrintFields(__this, MethodOf(kovra::ids::kMethod_ScriptTests_FieldProbe_PrintFields));
}
