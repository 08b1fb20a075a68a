/*
 * Renames an object, treating a null name as empty and skipping the assignment when the text is
 * unchanged.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassTable.h"

PALVO_IMPLEMENT_CLASS(NamedObject)
PALVO_IMPLEMENT_TRANSFERS(NamedObject)

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}
