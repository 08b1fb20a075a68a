// Hand-written translated code of the event probe and the event, trace and mouse fixtures.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{
System_String* Text(int32_t literal)
{
    return As<System_String>(Literal(literal));
}

System_Object* BoxFloat(float value)
{
    return As<System_Object>(Box(ClassOf(kovra::ids::kType_System_Single), &value));
}

System_Object* BoxInt(int32_t value)
{
    return As<System_Object>(Box(ClassOf(kovra::ids::kType_System_Int32), &value));
}

System_Object* BoxBool(bool value)
{
    return As<System_Object>(Box(ClassOf(kovra::ids::kType_System_Boolean), &value));
}

System_String* Formatted(int32_t format, System_Object* a, System_Object* b = nullptr, System_Object* c = nullptr)
{
    const int32_t count = c ? 3 : b ? 2 : 1;
    KovraArray* args = NewArray(ClassOf(kovra::ids::kType_System_Object), count);
    StoreReference(args, 0, a);
    if (count > 1) StoreReference(args, 1, b);
    if (count > 2) StoreReference(args, 2, c);
    return System_String_Format(Text(format), args, MethodOf(kovra::ids::kMethod_System_String_Format));
}

void Print(System_String* text)
{
    ScriptTests_Probe_Print(text, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_Print));
}

System_String* Concat(System_String* a, System_String* b)
{
    return System_String_Concat_String_String(a, b, MethodOf(kovra::ids::kMethod_System_String_Concat_String_String));
}

System_String* TypeName(System_Object* o)
{
    System_Type* type = System_Object_GetTypeObject(o, MethodOf(kovra::ids::kMethod_System_Object_GetTypeObject));
    return System_MonoType_get_Name(As<System_MonoType>(type), MethodOf(kovra::ids::kMethod_System_MonoType_get_Name));
}

using Playable = PalvoEngine_Experimental_Director_Playable;

Playable* NewPlayable()
{
    auto* p = As<Playable>(NewObject(kovra::ids::kType_PalvoEngine_Experimental_Director_Playable));
    PalvoEngine_Experimental_Director_Playable__ctor_0(p, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable__ctor_0));
    return p;
}

[[noreturn]] void RaiseEngine(int32_t message, System_Exception* inner)
{
    auto* e = As<PalvoEngine_PalvoException>(NewObject(kovra::ids::kType_PalvoEngine_PalvoException));
    PalvoEngine_PalvoException__ctor_String_Exception(e, Text(message), inner, MethodOf(kovra::ids::kMethod_PalvoEngine_PalvoException__ctor_String_Exception));
    Raise(e);
}

System_Exception* Caught(void (*body)())
{
    try
    {
        body();
    }
    catch (const KovraExceptionWrapper& raised)
    {
        return As<System_Exception>(raised.exception());
    }
    return nullptr;
}
}

// ---- The probe -----------------------------------------------------------------------------------
void ScriptTests_IntEvent__ctor(ScriptTests_IntEvent* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent_1_System_Int32__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Int32__ctor));
}

void ScriptTests_FloatEvent__ctor(ScriptTests_FloatEvent* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent_1_System_Single__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single__ctor));
}

void ScriptTests_StringEvent__ctor(ScriptTests_StringEvent* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent_1_System_Object__ctor(reinterpret_cast<PalvoEngine_Events_SerializedEvent_1_System_Object*>(__this),
                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Object__ctor));
}

void ScriptTests_EventProbe__ctor(ScriptTests_EventProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// intEvent.AddListener(Runtime); intEvent.Invoke(42); then the playables and the animator.
void ScriptTests_EventProbe_Start(ScriptTests_EventProbe* __this, const KovraMethodInfo*)
{
    auto* listener = As<PalvoEngine_Events_ListenerDelegate_1_System_Int32>(
        NewDelegate(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Int32, __this, kovra::ids::kMethod_ScriptTests_EventProbe_Runtime));
    PalvoEngine_Events_SerializedEvent_1_System_Int32_AddListener(NullCheck(__this->intEvent), listener,
                                                                  MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Int32_AddListener));
    PalvoEngine_Events_SerializedEvent_1_System_Int32_Invoke(__this->intEvent, 42, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Int32_Invoke));

    Playable* root = NewPlayable();
    Playable* first = NewPlayable();
    Playable* second = NewPlayable();
    PalvoEngine_Experimental_Director_Playable_Connect_Playable_Playable(first, root, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_Connect_Playable_Playable));
    PalvoEngine_Experimental_Director_Playable_Connect_Playable_Playable(second, root, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_Connect_Playable_Playable));
    const int32_t inputs = PalvoEngine_Experimental_Director_Playable_get_inputCount(root, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_get_inputCount));
    const float weight = PalvoEngine_Experimental_Director_Playable_GetInputWeight(root, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_GetInputWeight));
    PalvoEngine_Experimental_Director_Playable_Dispose(second, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_Dispose));
    const bool releasedIsNull = PalvoEngine_Experimental_Director_Playable_op_Equality(second, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable_op_Equality));
    Print(Formatted(kovra::ids::kLiteral_EventPlayables, BoxInt(inputs), BoxFloat(weight), BoxBool(releasedIsNull)));

    // print(Animator.StringToHash("Jump"));
    const int32_t hash = PalvoEngine_Animator_StringToHash(Text(kovra::ids::kLiteral_EventJump), MethodOf(kovra::ids::kMethod_PalvoEngine_Animator_StringToHash));
    Print(Formatted(kovra::ids::kLiteral_EventAnimator, BoxInt(hash)));
}

void ScriptTests_EventProbe_Print(ScriptTests_EventProbe*, int32_t value, const KovraMethodInfo*)
{
    Print(Formatted(kovra::ids::kLiteral_EventStoredInt, BoxInt(value)));
}

void ScriptTests_EventProbe_Ping(ScriptTests_EventProbe*, const KovraMethodInfo*)
{
    Print(Text(kovra::ids::kLiteral_EventStoredVoid));
}

void ScriptTests_EventProbe_Never(ScriptTests_EventProbe*, const KovraMethodInfo*)
{
    Print(Text(kovra::ids::kLiteral_EventNever));
}

void ScriptTests_EventProbe_PrintFloat(ScriptTests_EventProbe*, float value, const KovraMethodInfo*)
{
    Print(Formatted(kovra::ids::kLiteral_EventStoredFloat, BoxFloat(value)));
}

void ScriptTests_EventProbe_PrintObject(ScriptTests_EventProbe*, PalvoEngine_Object* value, const KovraMethodInfo*)
{
    System_String* name = PalvoEngine_Object_get_name(NullCheck(value), MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name));
    Print(Formatted(kovra::ids::kLiteral_EventStoredObject, name));
}

void ScriptTests_EventProbe_PrintInt(ScriptTests_EventProbe*, int32_t value, const KovraMethodInfo*)
{
    Print(Formatted(kovra::ids::kLiteral_EventArgument, BoxInt(value)));
}

void ScriptTests_EventProbe_Runtime(ScriptTests_EventProbe*, int32_t value, const KovraMethodInfo*)
{
    Print(Formatted(kovra::ids::kLiteral_EventRuntime, BoxInt(value)));
}

// ---- Event targets -------------------------------------------------------------------------------
void ScriptTests_EventTarget__ctor(ScriptTests_EventTarget* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_EventTarget_Record(System_String* entry, const KovraMethodInfo*)
{
    auto* statics = StaticFields<ScriptTests_EventTarget_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_EventTarget));
    statics->log = Concat(Concat(statics->log, entry), Text(kovra::ids::kLiteral_RecordSeparator));
}

namespace
{
void Record(System_String* entry)
{
    ScriptTests_EventTarget_Record(entry, MethodOf(kovra::ids::kMethod_ScriptTests_EventTarget_Record));
}
}

void ScriptTests_EventTarget_A(ScriptTests_EventTarget*, const KovraMethodInfo*) { Record(Text(kovra::ids::kLiteral_RecordA)); }
void ScriptTests_EventTarget_B(ScriptTests_EventTarget*, const KovraMethodInfo*) { Record(Text(kovra::ids::kLiteral_RecordB)); }
void ScriptTests_EventTarget_C(ScriptTests_EventTarget*, const KovraMethodInfo*) { Record(Text(kovra::ids::kLiteral_RecordC)); }
void ScriptTests_EventTarget_D(ScriptTests_EventTarget*, const KovraMethodInfo*) { Record(Text(kovra::ids::kLiteral_RecordD)); }

void ScriptTests_EventTarget_Float(ScriptTests_EventTarget*, float value, const KovraMethodInfo*)
{
    Record(Formatted(kovra::ids::kLiteral_RecordFloat, BoxFloat(value)));
}

void ScriptTests_EventTarget_Int(ScriptTests_EventTarget*, int32_t value, const KovraMethodInfo*)
{
    Record(Formatted(kovra::ids::kLiteral_RecordInt, BoxInt(value)));
}

void ScriptTests_EventTarget_Take(ScriptTests_EventTarget*, System_Object* value, const KovraMethodInfo*)
{
    Record(Formatted(kovra::ids::kLiteral_RecordTake, value ? TypeName(value) : Text(kovra::ids::kLiteral_RecordNull)));
}

void ScriptTests_EventTarget_Text(ScriptTests_EventTarget*, System_String* value, const KovraMethodInfo*)
{
    Record(Formatted(kovra::ids::kLiteral_RecordText, value ? reinterpret_cast<System_Object*>(value) : As<System_Object>(Text(kovra::ids::kLiteral_RecordNull))));
}

void ScriptTests_EventTarget_Tally(ScriptTests_EventTarget*, System_String*, const KovraMethodInfo*)
{
    StaticFields<ScriptTests_EventTarget_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_EventTarget))->tally += 1;
}

void ScriptTests_EventTarget_Secret(ScriptTests_EventTarget*, const KovraMethodInfo*)
{
    Record(Text(kovra::ids::kLiteral_RecordSecret));
}

void ScriptTests_PlainTarget__ctor(ScriptTests_PlainTarget*, const KovraMethodInfo*)
{
}

void ScriptTests_PlainTarget_Hit(ScriptTests_PlainTarget*, const KovraMethodInfo*)
{
    Record(Text(kovra::ids::kLiteral_RecordPlain));
}

#define PLAIN_COUNT(N)                                                                                                  \
    void ScriptTests_PlainTarget_Count##N(ScriptTests_PlainTarget*, System_String*, const KovraMethodInfo*)                  \
    {                                                                                                                    \
        StaticFields<ScriptTests_PlainTarget_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_PlainTarget))->counted += N + 1; \
    }
PLAIN_COUNT(0)
PLAIN_COUNT(1)
PLAIN_COUNT(2)
PLAIN_COUNT(3)

void ScriptTests_PlainTarget_StaticHit(const KovraMethodInfo*)
{
    Record(Text(kovra::ids::kLiteral_RecordStatic));
}

void ScriptTests_DerivedTarget__ctor(ScriptTests_DerivedTarget* __this, const KovraMethodInfo*)
{
    ScriptTests_EventTarget__ctor(__this, MethodOf(kovra::ids::kMethod_ScriptTests_EventTarget__ctor));
}

// ---- Traces --------------------------------------------------------------------------------------
void ScriptTests_TraceFixtures_Inner(const KovraMethodInfo*)
{
    RaiseEngine(kovra::ids::kLiteral_TraceInnerMessage, nullptr);
}

void ScriptTests_TraceFixtures_Outer(const KovraMethodInfo*)
{
    ScriptTests_TraceFixtures_Inner(MethodOf(kovra::ids::kMethod_ScriptTests_TraceFixtures_Inner));
}

namespace
{
void Middle()
{
    System_Exception* inner = Caught([] { ScriptTests_TraceFixtures_Inner(MethodOf(kovra::ids::kMethod_ScriptTests_TraceFixtures_Inner)); });
    RaiseEngine(kovra::ids::kLiteral_TraceMiddleMessage, inner);
}
}

void ScriptTests_TraceFixtures_Chain(const KovraMethodInfo*)
{
    System_Exception* middle = Caught(&Middle);
    RaiseEngine(kovra::ids::kLiteral_TraceOuterMessage, middle);
}

void ScriptTests_TraceFixtures_Blank(const KovraMethodInfo*)
{
    RaiseEngine(kovra::ids::kLiteral_TraceBlankMessage, nullptr);
}

// ---- Mouse messages ------------------------------------------------------------------------------
void ScriptTests_MouseRecorder__ctor(ScriptTests_MouseRecorder* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

namespace
{
// log += this.name + ":" + message + " "
void Heard(ScriptTests_MouseRecorder* self, const KovraMethodInfo* method_)
{
    auto* statics = StaticFields<ScriptTests_MouseRecorder_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_MouseRecorder));
    System_String* name = PalvoEngine_Object_get_name(self, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name));
    System_String* message = As<System_String>(NewString(method_->name));
    statics->log = Concat(Concat(Concat(Concat(statics->log, name), Text(kovra::ids::kLiteral_TraceMemberSeparator)), message), Text(kovra::ids::kLiteral_MouseSeparator));
}
}

void ScriptTests_MouseRecorder_OnMouseDown(ScriptTests_MouseRecorder* __this, const KovraMethodInfo*) { Heard(__this, MethodOf(kovra::ids::kMethod_ScriptTests_MouseRecorder_OnMouseDown)); }
void ScriptTests_MouseRecorder_OnMouseUp(ScriptTests_MouseRecorder* __this, const KovraMethodInfo*) { Heard(__this, MethodOf(kovra::ids::kMethod_ScriptTests_MouseRecorder_OnMouseUp)); }
void ScriptTests_MouseRecorder_OnMouseUpAsButton(ScriptTests_MouseRecorder* __this, const KovraMethodInfo*) { Heard(__this, MethodOf(kovra::ids::kMethod_ScriptTests_MouseRecorder_OnMouseUpAsButton)); }
void ScriptTests_MouseRecorder_OnMouseDrag(ScriptTests_MouseRecorder* __this, const KovraMethodInfo*) { Heard(__this, MethodOf(kovra::ids::kMethod_ScriptTests_MouseRecorder_OnMouseDrag)); }
void ScriptTests_MouseRecorder_OnMouseOver(ScriptTests_MouseRecorder* __this, const KovraMethodInfo*) { Heard(__this, MethodOf(kovra::ids::kMethod_ScriptTests_MouseRecorder_OnMouseOver)); }
void ScriptTests_MouseRecorder_OnMouseEnter(ScriptTests_MouseRecorder* __this, const KovraMethodInfo*) { Heard(__this, MethodOf(kovra::ids::kMethod_ScriptTests_MouseRecorder_OnMouseEnter)); }
void ScriptTests_MouseRecorder_OnMouseExit(ScriptTests_MouseRecorder* __this, const KovraMethodInfo*) { Heard(__this, MethodOf(kovra::ids::kMethod_ScriptTests_MouseRecorder_OnMouseExit)); }
