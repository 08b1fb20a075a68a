#include "Runtime/Substance/SubstanceSystem.h"

void SubstanceSystem::WaitForPendingWork(void*)
{
}

SubstanceSystem* GetSubstanceSystem()
{
    return nullptr;
}
