// Hand-written translated code of the engine's value types and serialization attributes.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

void PalvoEngine_SerializeField__ctor(PalvoEngine_SerializeField*, const KovraMethodInfo*)
{
}

void PalvoEngine_SerializePrivateVariables__ctor(PalvoEngine_SerializePrivateVariables*, const KovraMethodInfo*)
{
}

void PalvoEngine_Transform__ctor(PalvoEngine_Transform*, const KovraMethodInfo*)
{
}

