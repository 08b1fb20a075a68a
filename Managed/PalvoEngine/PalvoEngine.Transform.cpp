// Hand-written translated code of PalvoEngine.Transform's managed wrappers over its internal calls.
// The wrappers call the registered engine function themselves, resolved once by name: one call
// level less than through the generated stub, and no method record is looked up per call. (A
// method record kept in a static here would outlive a restart of the runtime; the engine function
// it names would not change.)
#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

namespace
{
template<class Function>
Function TransformInternalCall(Function& cell, const char* name)
{
    Function function = __atomic_load_n(&cell, __ATOMIC_RELAXED);
    if (__builtin_expect(function == nullptr, 0))
    {
        function = reinterpret_cast<Function>(ResolveInternalCall(name));
        __atomic_store_n(&cell, function, __ATOMIC_RELAXED);
    }
    return function;
}

kovra::icalls::PalvoEngine_Transform_INTERNAL_get_position_ftn s_TransformGetPosition;
kovra::icalls::PalvoEngine_Transform_INTERNAL_set_position_ftn s_TransformSetPosition;
}

PalvoEngine_Vector3 PalvoEngine_Transform_get_position(PalvoEngine_Transform* __this, const KovraMethodInfo*)
{
    PalvoEngine_Vector3 value = {};
    TransformInternalCall(s_TransformGetPosition, "PalvoEngine.Transform::INTERNAL_get_position(PalvoEngine.Vector3&)")(__this, &value);
    return value;
}

void PalvoEngine_Transform_set_position(PalvoEngine_Transform* __this, PalvoEngine_Vector3 value, const KovraMethodInfo*)
{
    TransformInternalCall(s_TransformSetPosition, "PalvoEngine.Transform::INTERNAL_set_position(PalvoEngine.Vector3&)")(__this, &value);
}
