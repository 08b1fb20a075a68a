// Hand-written translated code of the attribute fixtures and of the invocation target.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <string>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/String.h"

using namespace kovra::vm::translated;

namespace
{
// Supplies script classes whose bodies do little more than leave a visible trace of having been
// called. The behaviour fixtures only run the base constructor. The AudioRecorder methods add
// lines to ProbeLines or fill the caller's sample array, while most InvokeTarget methods put a
// value in heard, from which a caller can tell which overload ran. ThrowSamples and Fail end in a
// managed InvalidOperationException instead of returning.
void Behaviour(void* self)
{
    PalvoEngine_MonoBehaviour__ctor(static_cast<PalvoEngine_MonoBehaviour*>(self), MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}
}

// This and the constructors below hand over their object as void*, so the cast in Behaviour relies
// on the MonoBehaviour part lying at the very start of the object.
void ScriptTests_NeedsCamera__ctor(ScriptTests_NeedsCamera* __this, const KovraMethodInfo*) { Behaviour(__this); }
void ScriptTests_NeedsTransformToo__ctor(ScriptTests_NeedsTransformToo* __this, const KovraMethodInfo*) { Behaviour(__this); }
void ScriptTests_PlainScript__ctor(ScriptTests_PlainScript* __this, const KovraMethodInfo*) { Behaviour(__this); }
void ScriptTests_NeedsCameraBelow__ctor(ScriptTests_NeedsCameraBelow* __this, const KovraMethodInfo*) { Behaviour(__this); }
void ScriptTests_OnlyOneBase__ctor(ScriptTests_OnlyOneBase* __this, const KovraMethodInfo*) { Behaviour(__this); }
void ScriptTests_OnlyOneDerived__ctor(ScriptTests_OnlyOneDerived* __this, const KovraMethodInfo*) { Behaviour(__this); }
void ScriptTests_OnlyOneBelow__ctor(ScriptTests_OnlyOneBelow* __this, const KovraMethodInfo*) { Behaviour(__this); }
void ScriptTests_EditModeBase__ctor(ScriptTests_EditModeBase* __this, const KovraMethodInfo*) { Behaviour(__this); }
void ScriptTests_EditModeDerived__ctor(ScriptTests_EditModeDerived* __this, const KovraMethodInfo*) { Behaviour(__this); }
void ScriptTests_GuiScript__ctor(ScriptTests_GuiScript* __this, const KovraMethodInfo*) { Behaviour(__this); }
void ScriptTests_GuiScript_OnGUI(ScriptTests_GuiScript*, const KovraMethodInfo*) {}
void ScriptTests_GuiScript_DrawPlain(ScriptTests_GuiScript*, const KovraMethodInfo*) {}
void ScriptTests_GuiScript_StaticEcho(System_String*, const KovraMethodInfo*) {}

// Takes no instance. The word "first" tells its line apart from the one Second adds, so ProbeLines
// shows which of them ran and in what order.
void ScriptTests_AudioRecorder_First(bool deviceWasChanged, const KovraMethodInfo*)
{
    ProbeLines().push_back(std::string("first ") + (deviceWasChanged ? "True" : "False"));
}

void ScriptTests_AudioRecorder_Second(bool deviceWasChanged, const KovraMethodInfo*)
{
    ProbeLines().push_back(std::string("second ") + (deviceWasChanged ? "True" : "False"));
}

// Writes into the caller's array in place, rising by 0.25 per element: four elements become 0.25,
// 0.5, 0.75 and 1.0. An empty array is left as it is.
void ScriptTests_AudioRecorder_FillSamples(KovraArray* data, const KovraMethodInfo*)
{
    // The check sits in the loop condition, so a null array is caught before the first element is
    // written.
    for (int64_t i = 0; i < int64_t(NullCheck(data)->length); ++i)
        StoreValue<float>(data, i, 0.25f * float(i + 1));
}

void ScriptTests_AudioRecorder_MoveTo(int32_t position, const KovraMethodInfo*)
{
    ProbeLines().push_back("position " + std::to_string(position));
}

// Overwrites the whole array before raising, so the caller's samples are 9.0 even though the call
// fails. A null array stops at NullCheck and never reaches the "no samples" exception.
void ScriptTests_AudioRecorder_ThrowSamples(KovraArray* data, const KovraMethodInfo*)
{
    for (int64_t i = 0; i < int64_t(NullCheck(data)->length); ++i)
        StoreValue<float>(data, i, 9.0f);
    // Allocation and construction are separate steps; the constructor call that follows gives the
    // exception its message and has to run before Raise.
    auto* exception = As<System_InvalidOperationException>(kovra::vm::Object::New(ClassOf(kovra::ids::kType_System_InvalidOperationException)));
    System_InvalidOperationException__ctor_String(exception, reinterpret_cast<System_String*>(kovra::vm::String::New("no samples")),
                                                 MethodOf(kovra::ids::kMethod_System_InvalidOperationException__ctor_String));
    kovra::vm::Exception::Raise(exception);
}

void ScriptTests_NoteAsset__ctor(ScriptTests_NoteAsset* __this, const KovraMethodInfo*)
{
    PalvoEngine_ScriptableObject__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_ScriptableObject__ctor));
}

void ScriptTests_InvokeTarget__ctor(ScriptTests_InvokeTarget* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

void ScriptTests_InvokeTarget_Echo_0(ScriptTests_InvokeTarget* __this, const KovraMethodInfo*)
{
    NullCheck(__this)->heard = As<System_String>(kovra::vm::String::New("no argument"));
}

// Keeps the caller's string reference itself, not a copy, so a null argument leaves heard null.
void ScriptTests_InvokeTarget_Echo_String(ScriptTests_InvokeTarget* __this, System_String* text, const KovraMethodInfo*)
{
    NullCheck(__this)->heard = text;
}

// The argument is ignored. The fixed literal shows that the Object overload was chosen, even when
// the object passed is itself a string.
void ScriptTests_InvokeTarget_Echo_Object(ScriptTests_InvokeTarget* __this, System_Object*, const KovraMethodInfo*)
{
    NullCheck(__this)->heard = As<System_String>(Literal(kovra::ids::kLiteral_InvokeTargetObject));
}

// Leaves heard untouched, so a value from an earlier call is still there after the exception.
void ScriptTests_InvokeTarget_Fail(ScriptTests_InvokeTarget*, const KovraMethodInfo*)
{
    auto* exception = As<System_InvalidOperationException>(NewObject(kovra::ids::kType_System_InvalidOperationException));
    System_InvalidOperationException__ctor_String(exception, As<System_String>(Literal(kovra::ids::kLiteral_InvokeTargetFailed)),
                                                 MethodOf(kovra::ids::kMethod_System_InvalidOperationException__ctor_String));
    Raise(reinterpret_cast<KovraObject*>(exception));
}

void ScriptTests_InvokeTarget_Wide(ScriptTests_InvokeTarget* __this, double value, const KovraMethodInfo*)
{
    // ToString is an instance method of a value type, so it takes the address of the double; the
    // parameter's own storage serves for that.
    NullCheck(__this)->heard = System_Double_ToString_0(&value, MethodOf(kovra::ids::kMethod_System_Double_ToString_0));
}

void ScriptTests_InvokeTarget_Shout(System_String*, const KovraMethodInfo*)
{
}
