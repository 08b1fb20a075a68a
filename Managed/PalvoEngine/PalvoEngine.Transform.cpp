// Hand-written translated code of PalvoEngine.Transform's managed wrappers over its internal calls.
// Hot accessors look their callee's method record up once.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

PalvoEngine_Vector3 PalvoEngine_Transform_get_position(PalvoEngine_Transform* __this, const KovraMethodInfo*)
{
    PalvoEngine_Vector3 value = {};
    static const KovraMethodInfo* const s_GetPosition = MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_INTERNAL_get_position);
    PalvoEngine_Transform_INTERNAL_get_position(__this, &value, s_GetPosition);
    return value;
}

void PalvoEngine_Transform_set_position(PalvoEngine_Transform* __this, PalvoEngine_Vector3 value, const KovraMethodInfo*)
{
    static const KovraMethodInfo* const s_SetPosition = MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_INTERNAL_set_position);
    PalvoEngine_Transform_INTERNAL_set_position(__this, &value, s_SetPosition);
}
