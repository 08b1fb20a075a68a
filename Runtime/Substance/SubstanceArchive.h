#pragma once
// The compiled graphs of procedural materials: the assembly bytes, and the package data shared
// by every material that links from them (pushed flag, prototypes, kept links).
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Substance/SubstanceTypes.h"

class SubstanceArchive : public NamedObject
{
    PALVO_DECLARE_CLASS(SubstanceArchive, NamedObject, 184)
    PALVO_DECLARE_TRANSFERS()

public:
    SubstanceArchive(int32_t memoryLabel, ObjectCreationMode mode);
    ~SubstanceArchive() override;

    bool HasNoObjectReferences() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Data->assembly, "m_PackageData");
        transfer.Align();
    }

    // The shared record; never null while the archive lives.
    SubstanceArchiveData* GetPackageData() const { return m_Data; }
    void SetAssembly(const std::vector<uint8_t>& bytes) { m_Data->assembly = bytes; }

private:
    SubstanceArchiveData* m_Data;
};
