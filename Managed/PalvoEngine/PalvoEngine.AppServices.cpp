// Hand-written translated code of the application-state classes.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

void PalvoEngine_Time__ctor(PalvoEngine_Time* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// The touch record's own words: finger, position, phase and kind.
int32_t PalvoEngine_Touch_get_fingerId(PalvoEngine_Touch* __this, const KovraMethodInfo*)
{
    return __this->m_FingerId;
}

PalvoEngine_Vector2 PalvoEngine_Touch_get_position(PalvoEngine_Touch* __this, const KovraMethodInfo*)
{
    return __this->m_Position;
}

int32_t PalvoEngine_Touch_get_phase(PalvoEngine_Touch* __this, const KovraMethodInfo*)
{
    return __this->m_Phase;
}

int32_t PalvoEngine_Touch_get_type(PalvoEngine_Touch* __this, const KovraMethodInfo*)
{
    return __this->m_Type;
}

