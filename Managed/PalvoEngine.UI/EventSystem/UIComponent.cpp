// Hand-written translated code of the UI component base: every message hook is empty.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

// Gives UI components a common base whose message hooks do nothing, so a derived class can
// override just those it needs and still call the base version. Two state queries go with the
// hooks: one asks the engine whether the component is active and enabled, the other whether its
// native object is gone. No state is kept here.
void PalvoEngine_UI_UIComponent__ctor(PalvoEngine_UI_UIComponent* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void PalvoEngine_UI_UIComponent_Awake(PalvoEngine_UI_UIComponent*, const KovraMethodInfo*) {}
void PalvoEngine_UI_UIComponent_OnEnable(PalvoEngine_UI_UIComponent*, const KovraMethodInfo*) {}
void PalvoEngine_UI_UIComponent_Start(PalvoEngine_UI_UIComponent*, const KovraMethodInfo*) {}
void PalvoEngine_UI_UIComponent_OnDisable(PalvoEngine_UI_UIComponent*, const KovraMethodInfo*) {}
void PalvoEngine_UI_UIComponent_OnDestroy(PalvoEngine_UI_UIComponent*, const KovraMethodInfo*) {}

// LayoutElement's SetDirty reaches this through its virtual slot, so an override in a derived
// class decides there.
bool PalvoEngine_UI_UIComponent_IsActive(PalvoEngine_UI_UIComponent* __this, const KovraMethodInfo*)
{
    return PalvoEngine_Behaviour_get_isActiveAndEnabled(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Behaviour_get_isActiveAndEnabled));
}

void PalvoEngine_UI_UIComponent_OnRectTransformDimensionsChange(PalvoEngine_UI_UIComponent*, const KovraMethodInfo*) {}
void PalvoEngine_UI_UIComponent_OnBeforeTransformParentChanged(PalvoEngine_UI_UIComponent*, const KovraMethodInfo*) {}
void PalvoEngine_UI_UIComponent_OnTransformParentChanged(PalvoEngine_UI_UIComponent*, const KovraMethodInfo*) {}
void PalvoEngine_UI_UIComponent_OnDidApplyAnimationProperties(PalvoEngine_UI_UIComponent*, const KovraMethodInfo*) {}
void PalvoEngine_UI_UIComponent_OnCanvasGroupChanged(PalvoEngine_UI_UIComponent*, const KovraMethodInfo*) {}
void PalvoEngine_UI_UIComponent_OnCanvasHierarchyChanged(PalvoEngine_UI_UIComponent*, const KovraMethodInfo*) {}

// The script object outlives its native object: the engine's equality with null says which.
bool PalvoEngine_UI_UIComponent_IsDestroyed(PalvoEngine_UI_UIComponent* __this, const KovraMethodInfo*)
{
    // A plain pointer test would not do, since the script object's pointer stays non-null after
    // the native object is destroyed.
    return PalvoEngine_Object_op_Equality(__this, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Equality));
}
