// Hand-written translated code of the script-field type-tree fixtures.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

// Chains the behaviour's construction to the engine's base constructor; the two plain fixture
// types that follow have empty constructors, so their fields keep their allocated values.
void ScriptTests_TreeProbe__ctor(ScriptTests_TreeProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_TreeInner__ctor(ScriptTests_TreeInner*, const KovraMethodInfo*) {}
void ScriptTests_TreeItem__ctor(ScriptTests_TreeItem*, const KovraMethodInfo*) {}
