// Hand-written translated code of the byte-swapped read and remapping fixtures.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

void ScriptTests_SwappedProbe__ctor(ScriptTests_SwappedProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_ValueSwapProbe__ctor(ScriptTests_ValueSwapProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_RemapProbe__ctor(ScriptTests_RemapProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_RemapHolder__ctor(ScriptTests_RemapHolder* __this, const KovraMethodInfo*)
{
    __this->n = 3;  // marks an element a remap constructed
}

// Counts the calls, to show which the remapping makes.
void ScriptTests_RemapProbe_OnBeforeSerialize(ScriptTests_RemapProbe* __this, const KovraMethodInfo*)
{
    ++__this->before;
}

void ScriptTests_RemapProbe_OnAfterDeserialize(ScriptTests_RemapProbe* __this, const KovraMethodInfo*)
{
    ++__this->after;
}
