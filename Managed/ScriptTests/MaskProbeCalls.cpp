// The mask probe: it finds the sample's masked objects natively and reads their UI components.
#include <cstdio>
#include <cstring>
#include <string>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{



// Reports the state of UI masking as text lines, read straight from the memory of the script
// objects. The second Update of the probe runs Print, which looks up scene objects by name, reads
// their masking fields and emits one line for each one found. Stencil materials are described
// through the static entry list of StencilMaterial: a material is matched to its entry, and the
// numbers of that entry become readable words. Nothing here changes the objects it reads.
bool Culled(const char* objectName)
{
    Palvo::GameObject* go = FindProbeObject(objectName);
    auto* renderer = go ? static_cast<UI::CanvasRenderer*>(go->FindComponentOfClass(UI::CanvasRenderer::kClassID)) : nullptr;
    // A missing object or renderer gives false, so the output shows "False" both for a visible
    // object and for an absent one.
    return renderer && renderer->GetCull();
}

// Views the list as a list of plain objects so that the get_Item of that instantiation can be
// called on it; EntryOf casts each element back to the entry type.
System_Collections_Generic_List_1_System_Object* Entries()
{
    auto* statics = StaticFields<PalvoEngine_UI_StencilMaterial_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_UI_StencilMaterial));
    return reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(statics->m_List);
}

PalvoEngine_UI_StencilMaterialEntry* EntryOf(PalvoEngine_Material* m)
{
    auto* entries = Entries();
    for (int32_t i = 0; i < entries->_size; ++i)
    {
        auto* e = reinterpret_cast<PalvoEngine_UI_StencilMaterialEntry*>(System_Collections_Generic_List_1_System_Object_get_Item(entries, i, nullptr));
        // The null test keeps a null material from matching an entry whose customMaterial is null.
        if (m && e->customMaterial == m) return e;
    }
    return nullptr;
}

// The array is indexed by the raw value, so its order must follow the enum: 2 gives "Replace".
// Values outside 0 to 7 give "?".
const char* OperationName(int32_t op)
{
    static const char* const names[] = {"Keep", "Zero", "Replace", "IncrementSaturate", "DecrementSaturate", "Invert", "IncrementWrap", "DecrementWrap"};
    return op >= 0 && op < 8 ? names[op] : "?";
}

// Works like OperationName with nine names: 3 gives "Equal", and anything outside 0 to 8 gives
// "?".
const char* CompareName(int32_t compare)
{
    static const char* const names[] = {"Disabled", "Never", "Less", "Equal", "LessEqual", "Greater", "NotEqual", "GreaterEqual", "Always"};
    return compare >= 0 && compare < 9 ? names[compare] : "?";
}

// A material without a cache entry gives "none". For id 1, operation 2, compare 8 and colour mask
// 15 with masks false, the text is "ref 1 Replace Always colour 15"; masks adds the read and write
// masks before the colour.
std::string Settings(PalvoEngine_Material* m, bool masks)
{
    PalvoEngine_UI_StencilMaterialEntry* e = EntryOf(m);
    if (!e) return "none";
    std::string text = "ref " + std::to_string(e->stencilId) + " " + OperationName(e->operation) + " " + CompareName(e->compareFunction);
    if (masks) text += " read " + std::to_string(e->readMask) + " write " + std::to_string(e->writeMask);
    return text + " colour " + std::to_string(e->colorMask);
}

std::string Number(float v)
{
    char text[32];
    // %g drops trailing zeros, so 100.0f prints as "100" where std::to_string would give
    // "100.000000".
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// An object that is not found only loses its own line; the closing line with the cache size is
// printed in any case.
void Print()
{
    auto* inside = reinterpret_cast<PalvoEngine_UI_MaskableGraphic*>(ProbeScriptOn("Inside", kovra::ids::kType_PalvoEngine_UI_MaskableGraphic));
    if (inside)
        EmitProbeLine("MaskProbe Inside depth " + std::to_string(inside->m_StencilDepth) + " " + Settings(inside->m_MaskingMaterial, true));
    auto* mask = reinterpret_cast<PalvoEngine_UI_Mask*>(ProbeScriptOn("Mask", kovra::ids::kType_PalvoEngine_UI_Mask));
    if (mask)
        EmitProbeLine("MaskProbe Mask write " + Settings(mask->m_StencilWriteMaterial, false) + ", restore " + Settings(mask->m_StencilRestoreMaterial, false));
    auto* clip = reinterpret_cast<PalvoEngine_UI_RectMask2D*>(ProbeScriptOn("Clip", kovra::ids::kType_PalvoEngine_UI_RectMask2D));
    if (clip)
    {
        const PalvoEngine_Rect& r = clip->m_LastClipRect;
        EmitProbeLine("MaskProbe Clip rect (" + Number(r.m_XMin) + ", " + Number(r.m_YMin) + ", " + Number(r.m_Width) + ", " + Number(r.m_Height) + ") valid " +
             (clip->m_LastClipRectValid ? "True" : "False") + ", Clipped culled " + (Culled("Clipped") ? "True" : "False") + ", Gone culled " +
             (Culled("Gone") ? "True" : "False"));
    }
    EmitProbeLine("MaskProbe stencil cache " + std::to_string(Entries()->_size) + " materials");
}
}

void ScriptTests_MaskProbe__ctor(ScriptTests_MaskProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_MaskProbe_Update(ScriptTests_MaskProbe* __this, const KovraMethodInfo*)
{
    // The counter goes on rising after the match, so the report appears on the second Update and
    // not on each later one.
    if (++__this->m_Updates == 2) Print();
}
