// Hand-written translated code of the UI event fixtures.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <string>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

namespace
{
void Log(int32_t id, const char* what)
{
    ProbeLines().push_back(std::to_string(id) + " " + what);
}

void Receive(ScriptTests_EventReceiverProbe* p, const char* what)
{
    Log(NullCheck(p)->id, what);
    if (p->raise)
    {
        auto* e = As<System_Exception>(NewObject(ids::kType_System_InvalidOperationException));
        System_InvalidOperationException__ctor_0(reinterpret_cast<System_InvalidOperationException*>(e), nullptr);
        Raise(e);
    }
}
} // namespace

void ScriptTests_EventReceiverProbe__ctor(ScriptTests_EventReceiverProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}
void ScriptTests_EventReceiverProbe_OnPointerEnter(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Receive(__this, "enter"); }
void ScriptTests_EventReceiverProbe_OnPointerExit(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Receive(__this, "exit"); }
void ScriptTests_EventReceiverProbe_OnPointerDown(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Receive(__this, "down"); }
void ScriptTests_EventReceiverProbe_OnDeselect(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*) { Receive(__this, "deselect"); }
void ScriptTests_EventReceiverProbe_OnMove(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_AxisEventInfo*, const KovraMethodInfo*) { Receive(__this, "move"); }

void ScriptTests_EventReceiverProbe_OnSelect(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    Receive(__this, "select");
    if (__this->reselect) PalvoEngine_UI_EventInfo_set_selectedObject(eventData, __this->reselect, nullptr);
}

// ---- RaycasterProbe ------------------------------------------------------------------------------
void ScriptTests_RaycasterProbe__ctor(ScriptTests_RaycasterProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_RaycasterBase__ctor(__this, nullptr);
    auto* hits = As<System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit));
    System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit__ctor(hits, nullptr);
    __this->hits = hits;
}

void ScriptTests_RaycasterProbe_Raycast(ScriptTests_RaycasterProbe* __this, PalvoEngine_UI_PointerEventInfo*, System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit* results,
                                        const KovraMethodInfo*)
{
    for (int32_t i = 0; i < NullCheck(__this)->hits->_size; ++i)
    {
        PalvoEngine_UI_UIRaycastHit hit = System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_get_Item(__this->hits, i, nullptr);
        hit.module_ = __this;
        hit.index = float(NullCheck(results)->_size);
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(results, hit, nullptr);
    }
}

PalvoEngine_Camera* ScriptTests_RaycasterProbe_get_eventCamera(ScriptTests_RaycasterProbe* __this, const KovraMethodInfo*) { return NullCheck(__this)->cameraOfProbe; }
int32_t ScriptTests_RaycasterProbe_get_sortOrderPriority(ScriptTests_RaycasterProbe* __this, const KovraMethodInfo*) { return NullCheck(__this)->sortOrder; }
int32_t ScriptTests_RaycasterProbe_get_renderOrderPriority(ScriptTests_RaycasterProbe* __this, const KovraMethodInfo*) { return NullCheck(__this)->renderOrder; }

// ---- InputModuleProbe ----------------------------------------------------------------------------
void ScriptTests_InputModuleProbe__ctor(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_InputModuleBase__ctor(__this, nullptr);
    __this->supported = true;
}
void ScriptTests_InputModuleProbe_Process(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*) { Log(NullCheck(__this)->id, "process"); }
bool ScriptTests_InputModuleProbe_IsModuleSupported(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*) { return NullCheck(__this)->supported; }
bool ScriptTests_InputModuleProbe_ShouldActivateModule(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*) { return NullCheck(__this)->wants; }
void ScriptTests_InputModuleProbe_ActivateModule(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*) { Log(NullCheck(__this)->id, "activate"); }
void ScriptTests_InputModuleProbe_DeactivateModule(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*) { Log(NullCheck(__this)->id, "deactivate"); }
void ScriptTests_InputModuleProbe_UpdateModule(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*) { Log(NullCheck(__this)->id, "update"); }
