// Hand-written translated code of the value-class fixtures.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Init is an internal call that attaches the native style record, so it must run before anything
// reads the style's native side.
void ScriptTests_TestStyle__ctor(ScriptTests_TestStyle* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    ScriptTests_TestStyle_Init(__this, MethodOf(kovra::ids::kMethod_ScriptTests_TestStyle_Init));
}

// Mirrors the constructor: the native record is deleted first, while the managed object can still
// lead to it, and the base finalizer runs last.
void ScriptTests_TestStyle_Finalize(ScriptTests_TestStyle* __this, const KovraMethodInfo*)
{
    ScriptTests_TestStyle_Cleanup(__this, MethodOf(kovra::ids::kMethod_ScriptTests_TestStyle_Cleanup));
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

void ScriptTests_TestStyle_InternalOnAfterDeserialize(ScriptTests_TestStyle*, const KovraMethodInfo*)
{
    // The counter is a static field, so it adds up the calls made on all styles; the instance
    // itself is not used.
    StaticFields<ScriptTests_TestStyle_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_TestStyle))->afterDeserializeCalls++;
}

void ScriptTests_Item__ctor(ScriptTests_Item* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

namespace
{
// Shared constructor body of the holders and the probe. It writes none of their own fields, and T
// must convert implicitly to the pointer type that the MonoBehaviour constructor takes.
template<class T>
void ValueBehaviourBase(T* self)
{
    PalvoEngine_MonoBehaviour__ctor(self, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}
}

void ScriptTests_CurveHolder__ctor(ScriptTests_CurveHolder* __this, const KovraMethodInfo*) { ValueBehaviourBase(__this); }
void ScriptTests_GradientHolder__ctor(ScriptTests_GradientHolder* __this, const KovraMethodInfo*) { ValueBehaviourBase(__this); }
void ScriptTests_OffsetHolder__ctor(ScriptTests_OffsetHolder* __this, const KovraMethodInfo*) { ValueBehaviourBase(__this); }
void ScriptTests_StyleHolder__ctor(ScriptTests_StyleHolder* __this, const KovraMethodInfo*) { ValueBehaviourBase(__this); }
void ScriptTests_ItemHolder__ctor(ScriptTests_ItemHolder* __this, const KovraMethodInfo*) { ValueBehaviourBase(__this); }

void ScriptTests_ValueProbe__ctor(ScriptTests_ValueProbe* __this, const KovraMethodInfo*) { ValueBehaviourBase(__this); }

void ScriptTests_ValueProbe_Start(ScriptTests_ValueProbe* __this, const KovraMethodInfo*)
{
    // The printing happens in native code, which reads the probe's offset, curve and items as they
    // stand when Start runs.
    ScriptTests_ValueProbe_PrintValues(__this, MethodOf(kovra::ids::kMethod_ScriptTests_ValueProbe_PrintValues));
}
