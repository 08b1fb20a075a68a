// Hand-written translated code of the application-state classes.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

void PalvoEngine_Time__ctor(PalvoEngine_Time* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}
