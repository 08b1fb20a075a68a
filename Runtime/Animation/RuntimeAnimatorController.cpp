/*
 * Drops the links to all dependents before the base class clean-up runs.
 */
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/BaseClasses/ClassTable.h"

PALVO_IMPLEMENT_CLASS(RuntimeAnimatorController)

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    MutualReferenceList::UnlinkAll(m_Dependents);
    NamedObject::CleanupBeforeDestroy();
}
