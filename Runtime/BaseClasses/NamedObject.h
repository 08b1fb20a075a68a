/*
 * Gives engine objects a serialized name, held in a SharedString that SetName replaces and
 * Transfer passes to the stream.
 */
#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/SharedString.h"

// An engine object with a name: the base of every asset class.
class NamedObject : public EditorExtension
{
    PALVO_DECLARE_ABSTRACT_CLASS(NamedObject, EditorExtension, 130)
    PALVO_DECLARE_TRANSFERS()

public:
    NamedObject(int32_t memoryLabel, ObjectCreationMode mode) : EditorExtension(memoryLabel, mode) {}
    ~NamedObject() override = default;

    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The base class's fields go first; moving this call would change the field order in the
        // stream.
        Super::Transfer(transfer);
        transfer.Transfer(m_Name, "m_Name");
    }

    const SharedString& GetSharedName() const { return m_Name; }

protected:
    SharedString m_Name;
};
