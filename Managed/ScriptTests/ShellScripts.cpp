// Hand-written translated code of ShellProbe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/String.h"

using namespace kovra::vm::translated;

void ScriptTests_ShellProbe__ctor(ScriptTests_ShellProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Prints the flags, then the catalog, then one font line. All three are static script methods, so
// the calls pass method info but no instance.
void ScriptTests_ShellProbe_Start(ScriptTests_ShellProbe*, const KovraMethodInfo*)
{
    ScriptTests_ShellProbe_PrintFlags(MethodOf(kovra::ids::kMethod_ScriptTests_ShellProbe_PrintFlags));
    ScriptTests_ShellProbe_PrintCatalog(MethodOf(kovra::ids::kMethod_ScriptTests_ShellProbe_PrintCatalog));
    System_String* family = reinterpret_cast<System_String*>(kovra::vm::String::New("DejaVu Sans"));
    // The font is asked for as bold and not italic. The printed line shows the style of the font
    // that was found, which may differ from this request.
    ScriptTests_ShellProbe_PrintFont(family, true, false, MethodOf(kovra::ids::kMethod_ScriptTests_ShellProbe_PrintFont));
}

void ScriptTests_ShellProbe_ShellProbeMessage(ScriptTests_ShellProbe*, System_Object* value, const KovraMethodInfo*)
{
    ScriptTests_ShellProbe_PrintMessage(value, MethodOf(kovra::ids::kMethod_ScriptTests_ShellProbe_PrintMessage));
}

void ScriptTests_ShellProbe_ShellProbeSignal(ScriptTests_ShellProbe*, const KovraMethodInfo*)
{
    // A signal carries no value, so null goes through the same print call as a message and comes
    // out as "ShellProbe message none".
    ScriptTests_ShellProbe_PrintMessage(nullptr, MethodOf(kovra::ids::kMethod_ScriptTests_ShellProbe_PrintMessage));
}
