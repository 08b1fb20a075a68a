// The text module's managed classes, kept beside the script host's other class caches.
#include "Runtime/Mono/TextManagedClasses.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
// Null before the first use and after each clear; Get reads that as the sign to do the lookups
// again.
TextManagedClasses* s_TextClasses;

void FillTextManagedClasses()
{
    // A refill with the object still there writes into it, so references that Get handed out stay
    // good.
    if (s_TextClasses == nullptr)
        s_TextClasses = PalvoNewObject<TextManagedClasses>(kMemScriptManager, 16, __FILE__, __LINE__);
    const char* const assembly = "PalvoEngine.dll";
    TextManagedClasses& c = *s_TextClasses;
    c.characterInfo = FindScriptingClass(assembly, "PalvoEngine", "CharacterInfo");
    c.textGenerator = FindScriptingClass(assembly, "PalvoEngine", "TextGenerator");
    c.uiCharInfo = FindScriptingClass(assembly, "PalvoEngine", "UICharInfo");
    c.uiLineInfo = FindScriptingClass(assembly, "PalvoEngine", "UILineInfo");
    c.uiVertex = FindScriptingClass(assembly, "PalvoEngine", "UIVertex");
    c.invokeTextureRebuilt = RequireScriptingMethod(assembly, "PalvoEngine", "Font", "InvokeTextureRebuilt_Internal");
}

void ClearTextManagedClasses()
{
    PalvoDeleteObject(s_TextClasses, kMemScriptManager);
    // Without the reset Get would take the freed object for a filled cache.
    s_TextClasses = nullptr;
}
}  // namespace

const TextManagedClasses& TextManagedClasses::Get()
{
    if (s_TextClasses != nullptr)
        return *s_TextClasses;
    FillTextManagedClasses();
    // Outlives a clear: the refill that follows passes here again and must not register the two
    // callbacks twice.
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterScriptingCacheCallbacks(&FillTextManagedClasses, &ClearTextManagedClasses);
    }
    return *s_TextClasses;
}
