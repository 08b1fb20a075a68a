/*
 * Gives each archive its own package data record at construction and lets go of it at destruction.
 */
#include "Runtime/Substance/SubstanceArchive.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassTable.h"

PALVO_IMPLEMENT_CLASS(SubstanceArchive)
PALVO_IMPLEMENT_TRANSFERS(SubstanceArchive)

SubstanceArchive::SubstanceArchive(int32_t memoryLabel, ObjectCreationMode mode)
    : NamedObject(memoryLabel, mode), m_Data(PALVO_NEW(SubstanceArchiveData, kMemSubstance))
{
}

SubstanceArchive::~SubstanceArchive()
{
    // Released, not deleted, because materials share the record.
    m_Data->Release();
}
