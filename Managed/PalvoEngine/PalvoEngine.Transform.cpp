// Hand-written translated code of PalvoEngine.Transform's managed wrappers over its internal calls.
// The callee's method record comes from the runtime's per-index cache on each call: a record kept
// in a static here would outlive a restart of the runtime.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

PalvoEngine_Vector3 PalvoEngine_Transform_get_position(PalvoEngine_Transform* __this, const KovraMethodInfo*)
{
    PalvoEngine_Vector3 value = {};
    PalvoEngine_Transform_INTERNAL_get_position(__this, &value, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_INTERNAL_get_position));
    return value;
}

void PalvoEngine_Transform_set_position(PalvoEngine_Transform* __this, PalvoEngine_Vector3 value, const KovraMethodInfo*)
{
    PalvoEngine_Transform_INTERNAL_set_position(__this, &value, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_INTERNAL_set_position));
}
