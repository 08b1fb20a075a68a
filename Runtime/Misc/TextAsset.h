#pragma once

#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"

// An asset that carries a text (any bytes: the length is stored) and the path it came from. The
// base of the classes whose data is a text: scripts and shaders.
class TextAsset : public NamedObject
{
    PALVO_DECLARE_CLASS(TextAsset, NamedObject, 49)
    PALVO_DECLARE_TRANSFERS()

public:
    TextAsset(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode) {}
    ~TextAsset() override = default;

    void OnAfterLoad(int) override {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Script, "m_Script", 0x4000001);
        transfer.Align();
        transfer.Transfer(m_PathName, "m_PathName", 1);
        transfer.Align();
    }

    virtual bool SetScriptText(const std::string& text);
    virtual bool SetScriptTextAndUpdate(const std::string& text) { return SetScriptText(text); }
    // Empty for a plain text; subclasses answer the name their text declares.
    virtual const std::string& GetScriptName() const;

    void SetScriptTextDirect(const std::string& text) { m_Script = text; }
    const std::string& GetScriptText() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

protected:
    std::string m_PathName;
    std::string m_Script;
};
