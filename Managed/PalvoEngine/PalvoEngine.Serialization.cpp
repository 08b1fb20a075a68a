// Hand-written translated code of PalvoEngine.Serialization: the former-name attribute of fields.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

// The attribute carries one string, the former name of a field, which get_oldName reads back. The
// pointer is stored as passed, without a check or a copy, so a null name comes back as null.
void PalvoEngine_Serialization_FormerlySerializedAsAttribute__ctor(PalvoEngine_Serialization_FormerlySerializedAsAttribute* __this,
                                                                   System_String* oldName, const KovraMethodInfo*)
{
    __this->m_oldName = oldName;
}

System_String* PalvoEngine_Serialization_FormerlySerializedAsAttribute_get_oldName(PalvoEngine_Serialization_FormerlySerializedAsAttribute* __this,
                                                                                    const KovraMethodInfo*)
{
    return __this->m_oldName;
}
