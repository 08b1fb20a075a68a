// Hand-written translated code of the script image filter.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/String.h"

using namespace kovra::vm::translated;

// Three image filter components that differ here only in OnRenderImage: one prints its source and
// destination, the other two have empty bodies. None of them writes to the destination or keeps
// state, and each constructor only runs the base one.
void ScriptTests_ImageFilterProbe__ctor(ScriptTests_ImageFilterProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Reports the source before the destination, each under its own label. Neither is checked for null
// here, so a null texture is passed on to PrintObject as it is.
void ScriptTests_ImageFilterProbe_OnRenderImage(ScriptTests_ImageFilterProbe*, PalvoEngine_RenderTexture* source, PalvoEngine_RenderTexture* destination,
                                                const KovraMethodInfo*)
{
    ScriptTests_Probe_PrintObject(As<System_String>(kovra::vm::String::New("ImageFilterProbe source")), source,
                                  MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintObject));
    ScriptTests_Probe_PrintObject(As<System_String>(kovra::vm::String::New("ImageFilterProbe destination")), destination,
                                  MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintObject));
}

void ScriptTests_OpaqueFilterProbe__ctor(ScriptTests_OpaqueFilterProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Uses neither texture, so nothing is drawn or copied into the destination by this body.
void ScriptTests_OpaqueFilterProbe_OnRenderImage(ScriptTests_OpaqueFilterProbe*, PalvoEngine_RenderTexture*, PalvoEngine_RenderTexture*, const KovraMethodInfo*)
{
}

void ScriptTests_ToLdrFilterProbe__ctor(ScriptTests_ToLdrFilterProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// As empty as OpaqueFilterProbe's body, so in this code the two classes differ by type alone.
void ScriptTests_ToLdrFilterProbe_OnRenderImage(ScriptTests_ToLdrFilterProbe*, PalvoEngine_RenderTexture*, PalvoEngine_RenderTexture*, const KovraMethodInfo*)
{
}
