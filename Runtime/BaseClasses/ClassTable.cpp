#include "Runtime/BaseClasses/ClassTable.h"

namespace
{
// Zero-initialised before any file initialiser runs, so registrars may fill it in any order.
ClassRegistration s_BuildClasses[kClassCount];
}

EngineClassRegistrar::EngineClassRegistrar(int32_t classID, const ClassRegistration& registration)
{
    s_BuildClasses[classID] = registration;
}

void RegisterEngineClassList()
{
    for (const ClassTableRow& row : kEngineClassTable)
    {
        const ClassRegistration& r = s_BuildClasses[row.classID];
        if (r.registerClass != nullptr)
            RegisterClassID(row.classID, r.registerClass, r.initializeClass, r.postInitializeClass, r.cleanupClass);
    }
}

void RegisterAllClasses()
{
    RegisterEngineClassList();
    BuildClassRegistry();
}
