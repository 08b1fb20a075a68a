/*
 * Stores a text asset's text as given, with no parsing, and answers an empty name unless a
 * subclass overrides it.
 */
#include "Runtime/Misc/TextAsset.h"

#include "Runtime/BaseClasses/ClassTable.h"

PALVO_IMPLEMENT_CLASS(TextAsset)
PALVO_IMPLEMENT_TRANSFERS(TextAsset)

bool TextAsset::SetScriptText(const std::string& text)
{
    SetScriptTextDirect(text);
    return true;
}

const std::string& TextAsset::GetScriptName() const
{
    static const std::string empty;
    return empty;
}
