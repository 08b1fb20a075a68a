// The trigger probe: the --ui sample's current input module, and a factory-made button it places
// under "UI" and listens to.
#include <cstring>
#include <string>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

namespace
{
// Places a factory-made button on the "UI" object and reports about it in probe lines. Start
// creates the button, keeps it in m_Button and adds OnClicked as its listener. Update reports the
// event system's input module when its counter reaches three. OnClicked goes from m_Button back to
// the native object to name a layer. The helpers at the top turn managed strings and objects into
// native ones.
std::string Utf8(System_String* text)
{
    // start_char is the first UTF-16 unit of text stored inside the string object, so its address
    // is where the text begins.
    return text ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&text->start_char)) : std::string();
}

// Goes through the instance ID instead of a stored native pointer. Gives null for a null reference
// or an ID that leads to no GameObject, so callers check the result.
Palvo::GameObject* NativeOf(PalvoEngine_GameObject* go)
{
    return go ? dynamic_cast<Palvo::GameObject*>(Object::IDToPointer(reinterpret_cast<PalvoEngine_Object*>(go)->m_InstanceID)) : nullptr;
}

// The sample's sprite "Button", found among the loaded objects and assets.
PalvoEngine_Sprite* FindButtonSprite()
{
    KovraArray* sprites = PalvoEngine_Object_FindObjectsOfTypeIncludingAssets(As<System_Type>(TypeObject(ids::kType_PalvoEngine_Sprite)),
                                                                             MethodOf(ids::kMethod_PalvoEngine_Object_FindObjectsOfTypeIncludingAssets));
    // A null array ends the loop at once, which gives the same null result as finding no match.
    for (uint32_t i = 0; sprites != nullptr && i < sprites->length; ++i)
    {
        auto* sprite = CastClass<PalvoEngine_Sprite>(LoadElement<KovraObject*>(sprites, i), ClassOf(ids::kType_PalvoEngine_Sprite));
        // The first sprite with exactly this name wins.
        if (sprite && Utf8(PalvoEngine_Object_get_name(reinterpret_cast<PalvoEngine_Object*>(sprite), nullptr)) == "Button")
            return sprite;
    }
    return nullptr;
}
} // namespace

void ScriptTests_TriggerProbe__ctor(ScriptTests_TriggerProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// The button's root is placed by its top left corner, 80 units in and 160 down from the canvas's.
void ScriptTests_TriggerProbe_Start(ScriptTests_TriggerProbe* __this, const KovraMethodInfo*)
{
    Palvo::GameObject* canvas = FindProbeObject("UI");
    // Without a "UI" object no button is made and m_Button is not set.
    if (canvas == nullptr) return;
    PalvoEngine_UI_DefaultControls_ControlResources resources;
    // The struct has no initial values, so it is cleared first; standard is then the only field
    // that is filled.
    std::memset(&resources, 0, sizeof resources);
    resources.standard = FindButtonSprite();
    PalvoEngine_GameObject* button = PalvoEngine_UI_DefaultControls_CreateButton(resources, MethodOf(ids::kMethod_PalvoEngine_UI_DefaultControls_CreateButton));
    PalvoEngine_UI_DefaultControls_SetParentAndAlign(button, reinterpret_cast<PalvoEngine_GameObject*>(GetOrCreateManagedWrapper(canvas)),
                                                     MethodOf(ids::kMethod_PalvoEngine_UI_DefaultControls_SetParentAndAlign));
    // Stored before the checks below, so OnClicked can find the button even if placing it stops
    // early.
    NullCheck(__this)->m_Button = button;
    Palvo::GameObject* go = NativeOf(button);
    auto* rect = go ? dynamic_cast<UI::RectTransform*>(go->FindTransform()) : nullptr;
    if (rect == nullptr) return;
    // Anchors and pivot all sit at (0, 1), the top left, so the anchored position is the offset
    // between the two corners. y grows upwards here, which makes 160 down -160. As both anchors
    // share one point, the size doesn't stretch with the parent.
    rect->SetAnchorMin(Vector2f(0.0f, 1.0f));
    rect->SetAnchorMax(Vector2f(0.0f, 1.0f));
    rect->SetPivot(Vector2f(0.0f, 1.0f));
    rect->SetAnchoredPosition(Vector2f(80.0f, -160.0f));
    for (int32_t i = 0; i < go->GetComponentCount(); ++i)
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(&go->GetComponentAtIndex(i));
        // Native components that aren't scripts have no managed instance; they pass on as null and
        // are skipped below.
        KovraObject* instance = behaviour ? behaviour->GetInstance() : nullptr;
        auto* clickable = AsInstance<PalvoEngine_UI_Button>(instance, ClassOf(ids::kType_PalvoEngine_UI_Button));
        if (clickable == nullptr) continue;
        // The delegate carries __this, so the click arrives at this very probe with its m_Button.
        PalvoEngine_Events_SerializedEvent_AddListener(
            clickable->m_OnClick,
            As<PalvoEngine_Events_ListenerDelegate>(NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate, __this, ids::kMethod_ScriptTests_TriggerProbe_OnClicked)),
            nullptr);
    }
}

void ScriptTests_TriggerProbe_Update(ScriptTests_TriggerProbe* __this, const KovraMethodInfo*)
{
    // Counts before comparing: calls one and two return, the third goes on, and from the fourth
    // the counter is past 3.
    if (++NullCheck(__this)->m_Updates != 3) return;
    PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_EventSystem_get_current(nullptr);
    KovraObject* module = system ? reinterpret_cast<KovraObject*>(PalvoEngine_UI_EventSystem_get_currentInputModule(system, nullptr)) : nullptr;
    // "none" stands both for no event system and for one without a current module.
    EmitProbeLine(std::string("TriggerProbe module ") + (module ? module->klass->name : "none"));
}

// Names the layer of the button's caption: it took its root's, which took the canvas's.
void ScriptTests_TriggerProbe_OnClicked(ScriptTests_TriggerProbe* __this, const KovraMethodInfo*)
{
    Palvo::GameObject* go = NativeOf(NullCheck(__this)->m_Button);
    auto* root = go ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    // Covers a button that was never made or no longer resolves, and keeps GetChild(0) from being
    // asked of a root without children.
    if (root == nullptr || root->GetChildCount() == 0) return;
    const uint32_t layer = root->GetChild(0).GetGameObject().GetLayer();
    EmitProbeLine("TriggerProbe " + GetTagManagerInstance()->LayerToString(layer) + " clicked");
}
