// Hand-written translated code of the control records and the selectable base: its flags, the state
// it shows, the canvas-group walk and the neighbour search over every enabled selectable.
#include <cmath>

#include "Managed/PalvoEngine.UI/Controls/ControlsCode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
using namespace palvo_controls;
namespace ids = kovra::ids;

namespace
{
using Sel = PalvoEngine_UI_Selectable;
using ObjectList = System_Collections_Generic_List_1_System_Object;

PalvoEngine_Color ColorOf(float r, float g, float b, float a)
{
    PalvoEngine_Color c;
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    return c;
}

// An exact comparison of the four channels. A NaN channel is unequal even to itself, so colours
// holding one count as changed.
bool SameColor(const PalvoEngine_Color& a, const PalvoEngine_Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Covers the four state colours, the multiplier and the fade time. A field left out here would let
// set_colors drop a change to it as if nothing had been assigned.
bool SameColors(const PalvoEngine_UI_TransitionColors& a, const PalvoEngine_UI_TransitionColors& b)
{
    return SameColor(a.m_NormalColor, b.m_NormalColor) && SameColor(a.m_HighlightedColor, b.m_HighlightedColor) && SameColor(a.m_PressedColor, b.m_PressedColor) &&
           SameColor(a.m_DisabledColor, b.m_DisabledColor) && a.m_ColorMultiplier == b.m_ColorMultiplier && a.m_FadeDuration == b.m_FadeDuration;
}

// The neighbours are compared by pointer, and they count even when the mode does not use them.
bool SameNavigation(const PalvoEngine_UI_Navigation& a, const PalvoEngine_UI_Navigation& b)
{
    return a.m_Mode == b.m_Mode && a.m_SelectOnUp == b.m_SelectOnUp && a.m_SelectOnDown == b.m_SelectOnDown && a.m_SelectOnLeft == b.m_SelectOnLeft &&
           a.m_SelectOnRight == b.m_SelectOnRight;
}

// Compares sprite pointers, so two different sprite objects with the same picture count as a
// change.
bool SameSprites(const PalvoEngine_UI_SpriteState& a, const PalvoEngine_UI_SpriteState& b)
{
    return a.m_HighlightedSprite == b.m_HighlightedSprite && a.m_PressedSprite == b.m_PressedSprite && a.m_DisabledSprite == b.m_DisabledSprite;
}

PalvoEngine_UI_Selectable_StaticFields* Statics()
{
    return StaticFields<PalvoEngine_UI_Selectable_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_Selectable));
}

ObjectList* List()
{
    // The list is handled as a list of plain objects, because the shared object version of the
    // list methods serves lists of references. Elements are cast back to selectables on reading.
    return reinterpret_cast<ObjectList*>(Statics()->s_List);
}

PalvoEngine_UI_EventSystem* CurrentSystem()
{
    return PalvoEngine_UI_EventSystem_get_current(MethodOf(ids::kMethod_PalvoEngine_UI_EventSystem_get_current));
}

// Uses the engine's own object equality in place of a pointer comparison. IsHighlighted also
// passes null as the second object to ask whether nothing was pressed.
bool SameObject(KovraObject* a, KovraObject* b)
{
    return PalvoEngine_Object_op_Equality(reinterpret_cast<PalvoEngine_Object*>(a), reinterpret_cast<PalvoEngine_Object*>(b), nullptr);
}

// Quaternion q applied to v.
PalvoEngine_Vector3 Rotate(const PalvoEngine_Quaternion& q, const PalvoEngine_Vector3& v)
{
    // Expands the quaternion into the rows of a rotation matrix, which holds for unit quaternions.
    // For a quarter turn about z, with z and w near 0.7071, zz and wz come to 1, so (1, 0, 0)
    // turns into (0, 1, 0).
    const float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
    const float xx = q.x * x, yy = q.y * y, zz = q.z * z, xy = q.x * y, xz = q.x * z, yz = q.y * z;
    const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    PalvoEngine_Vector3 r;
    r.x = (1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z;
    r.y = (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z;
    r.z = (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z;
    return r;
}

PalvoEngine_Vector3 V3(float x, float y, float z)
{
    PalvoEngine_Vector3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

System_String* Trigger(Sel* s, int32_t state)
{
    // A none record reads as empty names.
    PalvoEngine_UI_AnimationTriggers* t = s->m_AnimationTriggers;
    // A missing record and an unknown state both give null, which TriggerAnimation takes as
    // nothing to play or reset.
    if (!t) return nullptr;
    switch (state)
    {
    case 0: return t->m_NormalTrigger;
    case 1: return t->m_HighlightedTrigger;
    case 2: return t->m_PressedTrigger;
    case 3: return t->m_DisabledTrigger;
    default: return nullptr;
    }
}

void Evaluate(Sel* s, PalvoEngine_UI_EventInfo* e)
{
    PalvoEngine_UI_Selectable_EvaluateAndTransitionToSelectionState(s, e, nullptr);
}

// A selectable's transform never changes while it lives: the search reads it from the cache.
PalvoEngine_Transform* CachedTransform(Sel* s)
{
    // Both cached fields are filled together, so m_CachedRectTransform may be read once this has
    // been called. OnEnable clears the transform to force a fresh lookup.
    if (!s->m_CachedTransform)
    {
        s->m_CachedTransform = TransformOf(s);
        s->m_CachedRectTransform = RectOf(s->m_CachedTransform);
    }
    return s->m_CachedTransform;
}

// Takes a direction in the selectable's own space and turns it into world space, which
// FindSelectable expects. For a control rotated a quarter turn, its left is therefore its own left
// side and not the left of the screen.
PalvoEngine_UI_Selectable* Search(Sel* s, float x, float y)
{
    PalvoEngine_Quaternion rotation = PalvoEngine_Transform_get_rotation(TransformOf(s), nullptr);
    return PalvoEngine_UI_Selectable_FindSelectable(s, Rotate(rotation, V3(x, y, 0.0f)), nullptr);
}
}

// ---- Navigation ----------------------------------------------------------------------------------
int32_t PalvoEngine_UI_Navigation_get_mode(PalvoEngine_UI_Navigation* __this, const KovraMethodInfo*) { return __this->m_Mode; }
// These setters write to the record they are given and redraw nothing. A selectable hands out its
// navigation by value, so an edited copy takes effect once it is passed to set_navigation.
void PalvoEngine_UI_Navigation_set_mode(PalvoEngine_UI_Navigation* __this, int32_t value, const KovraMethodInfo*) { __this->m_Mode = value; }
Sel* PalvoEngine_UI_Navigation_get_selectOnUp(PalvoEngine_UI_Navigation* __this, const KovraMethodInfo*) { return __this->m_SelectOnUp; }
void PalvoEngine_UI_Navigation_set_selectOnUp(PalvoEngine_UI_Navigation* __this, Sel* value, const KovraMethodInfo*) { __this->m_SelectOnUp = value; }
Sel* PalvoEngine_UI_Navigation_get_selectOnDown(PalvoEngine_UI_Navigation* __this, const KovraMethodInfo*) { return __this->m_SelectOnDown; }
void PalvoEngine_UI_Navigation_set_selectOnDown(PalvoEngine_UI_Navigation* __this, Sel* value, const KovraMethodInfo*) { __this->m_SelectOnDown = value; }
Sel* PalvoEngine_UI_Navigation_get_selectOnLeft(PalvoEngine_UI_Navigation* __this, const KovraMethodInfo*) { return __this->m_SelectOnLeft; }
void PalvoEngine_UI_Navigation_set_selectOnLeft(PalvoEngine_UI_Navigation* __this, Sel* value, const KovraMethodInfo*) { __this->m_SelectOnLeft = value; }
Sel* PalvoEngine_UI_Navigation_get_selectOnRight(PalvoEngine_UI_Navigation* __this, const KovraMethodInfo*) { return __this->m_SelectOnRight; }
void PalvoEngine_UI_Navigation_set_selectOnRight(PalvoEngine_UI_Navigation* __this, Sel* value, const KovraMethodInfo*) { __this->m_SelectOnRight = value; }

PalvoEngine_UI_Navigation PalvoEngine_UI_Navigation_get_defaultNavigation(const KovraMethodInfo*)
{
    // Value initialisation leaves the four explicit neighbours null.
    PalvoEngine_UI_Navigation n{};
    // Mode 3 has both the horizontal bit 1 and the vertical bit 2 set, so the search works in all
    // four directions.
    n.m_Mode = 3;
    return n;
}

// ---- TransitionColors ----------------------------------------------------------------------------
PalvoEngine_Color PalvoEngine_UI_TransitionColors_get_normalColor(PalvoEngine_UI_TransitionColors* __this, const KovraMethodInfo*) { return __this->m_NormalColor; }
// As with navigation, get_colors returns a copy; the edited record has to go back through
// set_colors to be shown.
void PalvoEngine_UI_TransitionColors_set_normalColor(PalvoEngine_UI_TransitionColors* __this, PalvoEngine_Color value, const KovraMethodInfo*) { __this->m_NormalColor = value; }
PalvoEngine_Color PalvoEngine_UI_TransitionColors_get_highlightedColor(PalvoEngine_UI_TransitionColors* __this, const KovraMethodInfo*) { return __this->m_HighlightedColor; }
void PalvoEngine_UI_TransitionColors_set_highlightedColor(PalvoEngine_UI_TransitionColors* __this, PalvoEngine_Color value, const KovraMethodInfo*) { __this->m_HighlightedColor = value; }
PalvoEngine_Color PalvoEngine_UI_TransitionColors_get_pressedColor(PalvoEngine_UI_TransitionColors* __this, const KovraMethodInfo*) { return __this->m_PressedColor; }
void PalvoEngine_UI_TransitionColors_set_pressedColor(PalvoEngine_UI_TransitionColors* __this, PalvoEngine_Color value, const KovraMethodInfo*) { __this->m_PressedColor = value; }
PalvoEngine_Color PalvoEngine_UI_TransitionColors_get_disabledColor(PalvoEngine_UI_TransitionColors* __this, const KovraMethodInfo*) { return __this->m_DisabledColor; }
void PalvoEngine_UI_TransitionColors_set_disabledColor(PalvoEngine_UI_TransitionColors* __this, PalvoEngine_Color value, const KovraMethodInfo*) { __this->m_DisabledColor = value; }
float PalvoEngine_UI_TransitionColors_get_colorMultiplier(PalvoEngine_UI_TransitionColors* __this, const KovraMethodInfo*) { return __this->m_ColorMultiplier; }
void PalvoEngine_UI_TransitionColors_set_colorMultiplier(PalvoEngine_UI_TransitionColors* __this, float value, const KovraMethodInfo*) { __this->m_ColorMultiplier = value; }
float PalvoEngine_UI_TransitionColors_get_fadeDuration(PalvoEngine_UI_TransitionColors* __this, const KovraMethodInfo*) { return __this->m_FadeDuration; }
void PalvoEngine_UI_TransitionColors_set_fadeDuration(PalvoEngine_UI_TransitionColors* __this, float value, const KovraMethodInfo*) { __this->m_FadeDuration = value; }

PalvoEngine_UI_TransitionColors PalvoEngine_UI_TransitionColors_get_defaultColors(const KovraMethodInfo*)
{
    // Eight-bit channels over 255, as a Color32 converts.
    PalvoEngine_UI_TransitionColors c{};
    c.m_NormalColor = ColorOf(1.0f, 1.0f, 1.0f, 1.0f);
    c.m_HighlightedColor = ColorOf(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f);
    c.m_PressedColor = ColorOf(200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f);
    // The same grey as the pressed colour, about 0.784, but at roughly half opacity, which sets a
    // disabled control apart from a pressed one.
    c.m_DisabledColor = ColorOf(200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f);
    // DoStateTransition multiplies the four channels by this, so 1 keeps the colours as they are.
    // Left at the zero it was initialised to, it would make each tint fully transparent black.
    c.m_ColorMultiplier = 1.0f;
    // Passed as the duration of the colour fade when a transition is not instant.
    c.m_FadeDuration = 0.1f;
    return c;
}

// ---- AnimationTriggers ---------------------------------------------------------------------------
void PalvoEngine_UI_AnimationTriggers__ctor(PalvoEngine_UI_AnimationTriggers* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
    // These names are what TriggerAnimation resets and sets, so the animator's controller needs
    // triggers with matching names.
    __this->m_NormalTrigger = Text(ids::kLiteral_UINormalTrigger);
    __this->m_HighlightedTrigger = Text(ids::kLiteral_UIHighlightedTrigger);
    __this->m_PressedTrigger = Text(ids::kLiteral_UIPressedTrigger);
    __this->m_DisabledTrigger = Text(ids::kLiteral_UIDisabledTrigger);
}
System_String* PalvoEngine_UI_AnimationTriggers_get_normalTrigger(PalvoEngine_UI_AnimationTriggers* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_NormalTrigger; }
// This record is a shared object and not a copied value, so changing a name here affects each
// selectable that points to it from its next transition on. No state is shown again by the change
// itself.
void PalvoEngine_UI_AnimationTriggers_set_normalTrigger(PalvoEngine_UI_AnimationTriggers* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_NormalTrigger = value; }
System_String* PalvoEngine_UI_AnimationTriggers_get_highlightedTrigger(PalvoEngine_UI_AnimationTriggers* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_HighlightedTrigger; }
void PalvoEngine_UI_AnimationTriggers_set_highlightedTrigger(PalvoEngine_UI_AnimationTriggers* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_HighlightedTrigger = value; }
System_String* PalvoEngine_UI_AnimationTriggers_get_pressedTrigger(PalvoEngine_UI_AnimationTriggers* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_PressedTrigger; }
void PalvoEngine_UI_AnimationTriggers_set_pressedTrigger(PalvoEngine_UI_AnimationTriggers* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_PressedTrigger = value; }
System_String* PalvoEngine_UI_AnimationTriggers_get_disabledTrigger(PalvoEngine_UI_AnimationTriggers* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_DisabledTrigger; }
void PalvoEngine_UI_AnimationTriggers_set_disabledTrigger(PalvoEngine_UI_AnimationTriggers* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_DisabledTrigger = value; }

// ---- SpriteState ---------------------------------------------------------------------------------
PalvoEngine_Sprite* PalvoEngine_UI_SpriteState_get_highlightedSprite(PalvoEngine_UI_SpriteState* __this, const KovraMethodInfo*) { return __this->m_HighlightedSprite; }
// get_spriteState also returns a copy, so the changed sprites are shown after a set_spriteState
// call.
void PalvoEngine_UI_SpriteState_set_highlightedSprite(PalvoEngine_UI_SpriteState* __this, PalvoEngine_Sprite* value, const KovraMethodInfo*) { __this->m_HighlightedSprite = value; }
PalvoEngine_Sprite* PalvoEngine_UI_SpriteState_get_pressedSprite(PalvoEngine_UI_SpriteState* __this, const KovraMethodInfo*) { return __this->m_PressedSprite; }
void PalvoEngine_UI_SpriteState_set_pressedSprite(PalvoEngine_UI_SpriteState* __this, PalvoEngine_Sprite* value, const KovraMethodInfo*) { __this->m_PressedSprite = value; }
PalvoEngine_Sprite* PalvoEngine_UI_SpriteState_get_disabledSprite(PalvoEngine_UI_SpriteState* __this, const KovraMethodInfo*) { return __this->m_DisabledSprite; }
void PalvoEngine_UI_SpriteState_set_disabledSprite(PalvoEngine_UI_SpriteState* __this, PalvoEngine_Sprite* value, const KovraMethodInfo*) { __this->m_DisabledSprite = value; }

// ---- Selectable: construction and properties -----------------------------------------------------
void PalvoEngine_UI_Selectable__cctor(const KovraMethodInfo*)
{
    auto* statics = StaticFields<PalvoEngine_UI_Selectable_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_Selectable));
    // The list has to exist before the first selectable is enabled, because OnEnable adds to it
    // and FindSelectable walks it.
    auto* list = As<ObjectList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_Selectable));
    System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    statics->s_List = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UI_Selectable*>(list);
}

void PalvoEngine_UI_Selectable__ctor(Sel* __this, const KovraMethodInfo*)
{
    // The base is constructed first; the lines after it set the defaults of this class.
    PalvoEngine_UI_UIComponent__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_UI_UIComponent__ctor));
    __this->m_Navigation = PalvoEngine_UI_Navigation_get_defaultNavigation(nullptr);
    // Transition 1 fades the colour, 2 swaps the sprite and 3 fires an animator trigger, as the
    // switch in DoStateTransition shows. Other values show nothing.
    __this->m_Transition = 1;
    __this->m_Colors = PalvoEngine_UI_TransitionColors_get_defaultColors(nullptr);
    __this->m_SpriteState = PalvoEngine_UI_SpriteState{};
    auto* triggers = As<PalvoEngine_UI_AnimationTriggers>(NewObject(ids::kType_PalvoEngine_UI_AnimationTriggers));
    PalvoEngine_UI_AnimationTriggers__ctor(triggers, nullptr);
    // Each selectable gets its own trigger record, so editing the names of one does not touch
    // another unless a record is shared on purpose.
    __this->m_AnimationTriggers = triggers;
    __this->m_Interactable = true;
    // Assumes that no canvas group blocks interaction until OnCanvasGroupChanged has walked the
    // parents and found otherwise.
    __this->m_GroupsAllowInteraction = true;
    __this->m_CurrentSelectionState = 0;
    // A scratch list that OnCanvasGroupChanged fills for each transform it visits, which spares it
    // a new list on every walk.
    auto* cache = As<ObjectList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_CanvasGroup));
    System_Collections_Generic_List_1_System_Object__ctor(cache, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    __this->m_CanvasGroupCache = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_CanvasGroup*>(cache);
}

// Hands out the live list and not a copy. It holds the enabled selectables, and it changes
// whenever one is enabled or disabled, so looping over it while doing either needs care.
System_Collections_Generic_List_1_PalvoEngine_UI_Selectable* PalvoEngine_UI_Selectable_get_allSelectables(const KovraMethodInfo*) { return Statics()->s_List; }

PalvoEngine_UI_Navigation PalvoEngine_UI_Selectable_get_navigation(Sel* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Navigation; }
void PalvoEngine_UI_Selectable_set_navigation(Sel* __this, PalvoEngine_UI_Navigation value, const KovraMethodInfo*)
{
    // An equal record ends here, which avoids restarting the transition for an assignment that
    // changes nothing.
    if (SameNavigation(NullCheck(__this)->m_Navigation, value)) return;
    __this->m_Navigation = value;
    PalvoEngine_UI_Selectable_OnSetProperty(__this, nullptr);
}

int32_t PalvoEngine_UI_Selectable_get_transition(Sel* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Transition; }
void PalvoEngine_UI_Selectable_set_transition(Sel* __this, int32_t value, const KovraMethodInfo*)
{
    // The helper's result gates the refresh, which then shows the current state by the new kind of
    // transition.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_Transition, value, nullptr)) PalvoEngine_UI_Selectable_OnSetProperty(__this, nullptr);
}

PalvoEngine_UI_TransitionColors PalvoEngine_UI_Selectable_get_colors(Sel* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Colors; }
void PalvoEngine_UI_Selectable_set_colors(Sel* __this, PalvoEngine_UI_TransitionColors value, const KovraMethodInfo*)
{
    if (SameColors(NullCheck(__this)->m_Colors, value)) return;
    __this->m_Colors = value;
    // Fades to the new colour of the state being shown, so a colour change is visible without
    // waiting for the next pointer event.
    PalvoEngine_UI_Selectable_OnSetProperty(__this, nullptr);
}

PalvoEngine_UI_SpriteState PalvoEngine_UI_Selectable_get_spriteState(Sel* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_SpriteState; }
void PalvoEngine_UI_Selectable_set_spriteState(Sel* __this, PalvoEngine_UI_SpriteState value, const KovraMethodInfo*)
{
    if (SameSprites(NullCheck(__this)->m_SpriteState, value)) return;
    __this->m_SpriteState = value;
    // Applies the new sprite at once if the control is in a state that uses one.
    PalvoEngine_UI_Selectable_OnSetProperty(__this, nullptr);
}

PalvoEngine_UI_AnimationTriggers* PalvoEngine_UI_Selectable_get_animationTriggers(Sel* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_AnimationTriggers; }
void PalvoEngine_UI_Selectable_set_animationTriggers(Sel* __this, PalvoEngine_UI_AnimationTriggers* value, const KovraMethodInfo*)
{
    // Compared by pointer: another record with the same four names still counts as a change. Null
    // is accepted, since Trigger then yields null names.
    if (NullCheck(__this)->m_AnimationTriggers == value) return;
    __this->m_AnimationTriggers = value;
    PalvoEngine_UI_Selectable_OnSetProperty(__this, nullptr);
}

PalvoEngine_UI_Graphic* PalvoEngine_UI_Selectable_get_targetGraphic(Sel* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_TargetGraphic; }
void PalvoEngine_UI_Selectable_set_targetGraphic(Sel* __this, PalvoEngine_UI_Graphic* value, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_TargetGraphic == value) return;
    __this->m_TargetGraphic = value;
    // Brings the newly assigned graphic to the look of the current state.
    PalvoEngine_UI_Selectable_OnSetProperty(__this, nullptr);
}

bool PalvoEngine_UI_Selectable_get_interactable(Sel* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Interactable; }
void PalvoEngine_UI_Selectable_set_interactable(Sel* __this, bool value, const KovraMethodInfo*)
{
    // The refresh makes the change visible: a control that is no longer interactable shows state
    // 3, and one that is again shows its remembered state.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean(&NullCheck(__this)->m_Interactable, value, nullptr)) PalvoEngine_UI_Selectable_OnSetProperty(__this, nullptr);
}

bool PalvoEngine_UI_Selectable_get_isPointerInside(Sel* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_IsPointerInside; }
// The flag setters store the value and nothing more. The look follows when the state is next
// evaluated, as the pointer and selection receivers do right after changing a flag.
void PalvoEngine_UI_Selectable_set_isPointerInside(Sel* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_IsPointerInside = value; }
bool PalvoEngine_UI_Selectable_get_isPointerDown(Sel* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_IsPointerDown; }
void PalvoEngine_UI_Selectable_set_isPointerDown(Sel* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_IsPointerDown = value; }
bool PalvoEngine_UI_Selectable_get_hasSelection(Sel* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_HasSelection; }
void PalvoEngine_UI_Selectable_set_hasSelection(Sel* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_HasSelection = value; }

PalvoEngine_UI_Image* PalvoEngine_UI_Selectable_get_image(Sel* __this, const KovraMethodInfo*)
{
    // Yields null when the target graphic is not an image, so callers have to test the result, as
    // DoSpriteSwap does.
    return AsInstance<PalvoEngine_UI_Image>(NullCheck(__this)->m_TargetGraphic, ClassOf(ids::kType_PalvoEngine_UI_Image));
}
// Writes the same field as set_targetGraphic but does not refresh the shown state.
void PalvoEngine_UI_Selectable_set_image(Sel* __this, PalvoEngine_UI_Image* value, const KovraMethodInfo*) { NullCheck(__this)->m_TargetGraphic = value; }

PalvoEngine_Animator* PalvoEngine_UI_Selectable_get_animator(Sel* __this, const KovraMethodInfo*)
{
    // The component is looked up on each call and not cached, so an animator added later is found.
    return reinterpret_cast<PalvoEngine_Animator*>(PalvoEngine_Component_GetComponent_Type(NullCheck(__this), TypeOf(ids::kType_PalvoEngine_Animator), nullptr));
}

int32_t PalvoEngine_UI_Selectable_get_currentSelectionState(Sel* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_CurrentSelectionState; }

// ---- Selectable: life cycle ----------------------------------------------------------------------
void PalvoEngine_UI_Selectable_Awake(Sel* __this, const KovraMethodInfo*)
{
    // A graphic that was assigned beforehand is kept; the one on the same object is taken only as
    // a fallback.
    if (!IsLive(NullCheck(__this)->m_TargetGraphic))
        __this->m_TargetGraphic = reinterpret_cast<PalvoEngine_UI_Graphic*>(PalvoEngine_Component_GetComponent_Type(__this, TypeOf(ids::kType_PalvoEngine_UI_Graphic), nullptr));
}

void PalvoEngine_UI_Selectable_OnCanvasGroupChanged(Sel* __this, const KovraMethodInfo*)
{
    // Walks from this transform up through its parents to learn whether the canvas groups allow
    // interaction. One blocking group is enough to refuse. With no groups at all the walk ends at
    // the root and the answer stays true.
    bool allowed = true;
    auto* cache = reinterpret_cast<ObjectList*>(NullCheck(__this)->m_CanvasGroupCache);
    PalvoEngine_Transform* t = TransformOf(__this);
    while (IsLive(t))
    {
        PalvoEngine_Component_GetComponents_Type_List_1_PalvoEngine_Component_(t, TypeOf(ids::kType_PalvoEngine_CanvasGroup),
                                                                               reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Component*>(cache), nullptr);
        bool stop = false;
        // Every group on the transform is read, even after one stops the walk.
        for (int32_t i = 0; i < System_Collections_Generic_List_1_System_Object_get_Count(cache, nullptr); ++i)
        {
            auto* group = reinterpret_cast<PalvoEngine_CanvasGroup*>(System_Collections_Generic_List_1_System_Object_get_Item(cache, i, nullptr));
            // Once a group blocks, the parents cannot change the answer, so the walk need not go
            // higher.
            if (!PalvoEngine_CanvasGroup_get_interactable(NullCheck(group), nullptr))
            {
                allowed = false;
                stop = true;
            }
            // This ends the walk without refusing. A child group that is interactable and ignores
            // its parents therefore keeps the control usable below a parent group that is not.
            if (PalvoEngine_CanvasGroup_get_ignoreParentGroups(group, nullptr)) stop = true;
        }
        if (stop) break;
        t = PalvoEngine_Transform_get_parent(t, nullptr);
    }
    // Refreshing just on a real change avoids restarting the transition each time some group
    // changes without affecting this control.
    if (allowed != __this->m_GroupsAllowInteraction)
    {
        __this->m_GroupsAllowInteraction = allowed;
        PalvoEngine_UI_Selectable_OnSetProperty(__this, nullptr);
    }
}

bool PalvoEngine_UI_Selectable_IsInteractable(Sel* __this, const KovraMethodInfo*)
{
    // Both conditions must hold: the control's own switch and the result stored by the last
    // canvas-group walk. This call does not walk the parents itself.
    return NullCheck(__this)->m_GroupsAllowInteraction && __this->m_Interactable;
}

// An animation may write the fields directly and so bypass the setters; the refresh they would
// have made is done here.
void PalvoEngine_UI_Selectable_OnDidApplyAnimationProperties(Sel* __this, const KovraMethodInfo*) { PalvoEngine_UI_Selectable_OnSetProperty(__this, nullptr); }

void PalvoEngine_UI_Selectable_OnEnable(Sel* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnEnable(__this, nullptr);
    // Dropped so that the next line looks the transform and its rectangle up again, rather than
    // keeping what an earlier enable had cached.
    __this->m_CachedTransform = nullptr;
    CachedTransform(__this);
    // From here on other selectables can find this one as a neighbour. Add does not check for
    // duplicates, so each enable has to be paired with the removal in OnDisable.
    System_Collections_Generic_List_1_System_Object_Add(List(), As<System_Object>(__this), nullptr);
    // OnDisable clears the selection flag, so it is set here if OnSelect arrived while the control
    // was inactive; the control then comes up highlighted.
    __this->m_CurrentSelectionState = __this->m_HasSelection ? 1 : 0;
    // Shown at once, without a fade, so the control does not appear with a colour left from
    // before.
    PalvoEngine_UI_Selectable_InternalEvaluateAndTransitionToSelectionState(__this, true, nullptr);
}

// The common refresh after a property change. It shows the remembered state again, with the normal
// fade, and does not work out a new one from the flags.
void PalvoEngine_UI_Selectable_OnSetProperty(Sel* __this, const KovraMethodInfo*) { PalvoEngine_UI_Selectable_InternalEvaluateAndTransitionToSelectionState(__this, false, nullptr); }

void PalvoEngine_UI_Selectable_OnDisable(Sel* __this, const KovraMethodInfo*)
{
    // Taken out of the list before anything else, so a neighbour search no longer meets a control
    // that is being disabled.
    System_Collections_Generic_List_1_System_Object_Remove(List(), As<System_Object>(__this), nullptr);
    // Called through the virtual slot so that a derived control can clear more than the base does.
    Virtual<void>(__this, ids::kSlot_PalvoEngine_UI_Selectable_InstantClearState);
    PalvoEngine_UI_UIComponent_OnDisable(__this, nullptr);
}

// Forgets the pointer and selection flags and takes the visible effect off at once.
// m_CurrentSelectionState is not touched here; OnEnable assigns it again.
void PalvoEngine_UI_Selectable_InstantClearState(Sel* __this, const KovraMethodInfo*)
{
    System_String* normal = Trigger(NullCheck(__this), 0);
    __this->m_IsPointerInside = false;
    __this->m_IsPointerDown = false;
    __this->m_HasSelection = false;
    switch (__this->m_Transition)
    {
    // Goes to plain white and not to m_NormalColor, which removes the tint altogether.
    case 1: PalvoEngine_UI_Selectable_StartColorTween(__this, ColorOf(1.0f, 1.0f, 1.0f, 1.0f), true, nullptr); break;
    // A null sprite takes the override away.
    case 2: PalvoEngine_UI_Selectable_DoSpriteSwap(__this, nullptr, nullptr); break;
    case 3: PalvoEngine_UI_Selectable_TriggerAnimation(__this, normal, nullptr); break;
    default: break;
    }
}

void PalvoEngine_UI_Selectable_DoStateTransition(Sel* __this, int32_t state, bool instant, const KovraMethodInfo*)
{
    PalvoEngine_Color tint;
    // Stays null for the normal state, so returning to normal removes the sprite override left by
    // another state.
    PalvoEngine_Sprite* sprite = nullptr;
    const PalvoEngine_UI_TransitionColors& colors = NullCheck(__this)->m_Colors;
    switch (state)
    {
    case 0: tint = colors.m_NormalColor; break;
    case 1: tint = colors.m_HighlightedColor; sprite = __this->m_SpriteState.m_HighlightedSprite; break;
    case 2: tint = colors.m_PressedColor; sprite = __this->m_SpriteState.m_PressedSprite; break;
    case 3: tint = colors.m_DisabledColor; sprite = __this->m_SpriteState.m_DisabledSprite; break;
    // An unknown state gets opaque black with no sprite, and Trigger gives no name for it.
    default: tint = ColorOf(0.0f, 0.0f, 0.0f, 1.0f); break;
    }
    System_String* trigger = Trigger(__this, state);
    // On an inactive object nothing is started; OnEnable shows the state later.
    if (!PalvoEngine_GameObject_get_activeInHierarchy(GameObjectOf(__this), nullptr)) return;
    switch (__this->m_Transition)
    {
    case 1:
    {
        // The multiplier scales alpha along with the colour. With 0.5, the default pressed colour
        // goes from about 0.784 to 0.392 and its alpha from 1 to 0.5.
        const float m = colors.m_ColorMultiplier;
        PalvoEngine_UI_Selectable_StartColorTween(__this, ColorOf(tint.r * m, tint.g * m, tint.b * m, tint.a * m), instant, nullptr);
        break;
    }
    case 2: PalvoEngine_UI_Selectable_DoSpriteSwap(__this, sprite, nullptr); break;
    case 3: PalvoEngine_UI_Selectable_TriggerAnimation(__this, trigger, nullptr); break;
    default: break;
    }
}

// ---- Selectable: navigation ----------------------------------------------------------------------
Sel* PalvoEngine_UI_Selectable_FindSelectableOnLeft(Sel* __this, const KovraMethodInfo*)
{
    // Mode 4 uses the assigned neighbour and does not fall back to a search when none is set.
    // Otherwise the mode is read as bits: 1 allows left and right, 2 allows up and down, 3 allows
    // both and 0 neither.
    if (NullCheck(__this)->m_Navigation.m_Mode == 4) return __this->m_Navigation.m_SelectOnLeft;
    if ((__this->m_Navigation.m_Mode & 1) != 0) return Search(__this, -1.0f, 0.0f);
    return nullptr;
}

Sel* PalvoEngine_UI_Selectable_FindSelectableOnRight(Sel* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Navigation.m_Mode == 4) return __this->m_Navigation.m_SelectOnRight;
    // Tests the same bit as the left lookup, so the two horizontal directions are switched on and
    // off together.
    if ((__this->m_Navigation.m_Mode & 1) != 0) return Search(__this, 1.0f, 0.0f);
    return nullptr;
}

Sel* PalvoEngine_UI_Selectable_FindSelectableOnUp(Sel* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Navigation.m_Mode == 4) return __this->m_Navigation.m_SelectOnUp;
    // Bit 2 covers the vertical pair; a control in mode 1 therefore finds nothing above or below.
    if ((__this->m_Navigation.m_Mode & 2) != 0) return Search(__this, 0.0f, 1.0f);
    return nullptr;
}

Sel* PalvoEngine_UI_Selectable_FindSelectableOnDown(Sel* __this, const KovraMethodInfo*)
{
    // An assigned neighbour is returned as it is, even if it is null or inactive; Navigate makes
    // that check before selecting it.
    if (NullCheck(__this)->m_Navigation.m_Mode == 4) return __this->m_Navigation.m_SelectOnDown;
    if ((__this->m_Navigation.m_Mode & 2) != 0) return Search(__this, 0.0f, -1.0f);
    return nullptr;
}

// Finds the best enabled neighbour in a world-space direction. It starts from the point where that
// direction meets the control's own edge and scores the centre of each candidate, favouring those
// that are near and straight ahead. Returns null when nothing lies in front.
Sel* PalvoEngine_UI_Selectable_FindSelectable(Sel* __this, PalvoEngine_Vector3 dir, const KovraMethodInfo*)
{
    const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // A direction too short to normalise becomes zero. Each dot product below is then 0, so no
    // candidate passes and the result is null.
    dir = length > 1e-5f ? V3(dir.x / length, dir.y / length, dir.z / length) : V3(0.0f, 0.0f, 0.0f);
    PalvoEngine_Transform* own = TransformOf(__this);
    // The edge point is computed in the control's own space, so the world direction is first
    // turned back by the inverse rotation.
    const PalvoEngine_Vector3 local = Rotate(PalvoEngine_Quaternion_Inverse(PalvoEngine_Transform_get_rotation(own, nullptr), nullptr), dir);
    const PalvoEngine_Vector3 edge = PalvoEngine_UI_Selectable_GetPointOnRectEdge(RectOf(own), V2(local.x, local.y), nullptr);
    // Measuring from the edge and not from the centre keeps a wide control from treating things
    // inside its own outline as lying ahead.
    const PalvoEngine_Vector3 pos = PalvoEngine_Transform_TransformPoint(own, edge, nullptr);
    // Starts below every finite score, so the first candidate that passes the tests is taken.
    float maxScore = -INFINITY;
    Sel* best = nullptr;
    ObjectList* list = List();
    for (int32_t i = 0; i < System_Collections_Generic_List_1_System_Object_get_Count(list, nullptr); ++i)
    {
        auto* sel = reinterpret_cast<Sel*>(System_Collections_Generic_List_1_System_Object_get_Item(list, i, nullptr));
        // Skips the control itself, which is in the list too, and entries that are no longer live.
        if (sel == __this || !IsLive(sel)) continue;
        // Mode 0 takes a control out of navigation as a target as well as a starting point, and a
        // control that is not interactable cannot be reached.
        if (!Interactable(sel) || sel->m_Navigation.m_Mode == 0) continue;
        // This call has to come before the rectangle is read, because it fills both cached fields.
        PalvoEngine_Transform* t = CachedTransform(sel);
        PalvoEngine_RectTransform* rect = sel->m_CachedRectTransform;
        // A selectable without a rectangle is scored by the origin of its transform.
        PalvoEngine_Vector3 centre = V3(0.0f, 0.0f, 0.0f);
        if (rect)
        {
            const PalvoEngine_Rect r = RectangleOf(rect);
            centre = V3(r.m_XMin + r.m_Width * 0.5f, r.m_YMin + r.m_Height * 0.5f, 0.0f);
        }
        const PalvoEngine_Vector3 c = PalvoEngine_Transform_TransformPoint(t, centre, nullptr);
        const PalvoEngine_Vector3 v = V3(c.x - pos.x, c.y - pos.y, c.z - pos.z);
        const float dot = dir.x * v.x + dir.y * v.y + dir.z * v.z;
        // Drops candidates behind or exactly level with the starting edge, and NaN results as
        // well. It also protects the division below: a positive dot product means v is not zero.
        if (!(dot > 0.0f)) continue;
        // Equals the cosine of the angle to the direction divided by the distance. A centre 100
        // straight ahead scores 100 / 10000 = 0.01; one 60 ahead and 60 to the side scores 60 /
        // 7200, about 0.0083, and loses although it is nearer.
        const float score = dot / (v.x * v.x + v.y * v.y + v.z * v.z);
        // The comparison is strict, so among equal scores the one earlier in the list, which was
        // enabled earlier, wins.
        if (score > maxScore)
        {
            maxScore = score;
            best = sel;
        }
    }
    return best;
}

PalvoEngine_Vector3 PalvoEngine_UI_Selectable_GetPointOnRectEdge(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2 dir, const KovraMethodInfo*)
{
    // Without a rectangle the point is the local origin, so the search starts at the position of
    // the transform.
    if (!rect) return V3(0.0f, 0.0f, 0.0f);
    // A zero direction is left unscaled, which avoids dividing by zero and gives the centre of the
    // rectangle.
    if (!PalvoEngine_Vector2_op_Equality(dir, V2(0.0f, 0.0f), nullptr))
    {
        // Scaling by the larger component makes it exactly 1 or -1, which puts the point on the
        // edge. The direction (0.6, 0.8) becomes (0.75, 1); on a rectangle 100 by 40 centred on
        // the origin that is the point (37.5, 20).
        const float m = std::fmax(std::fabs(dir.x), std::fabs(dir.y));
        dir = V2(dir.x / m, dir.y / m);
    }
    const PalvoEngine_Rect r = RectangleOf(rect);
    return V3(r.m_XMin + r.m_Width * 0.5f + r.m_Width * dir.x * 0.5f, r.m_YMin + r.m_Height * 0.5f + r.m_Height * dir.y * 0.5f, 0.0f);
}

void PalvoEngine_UI_Selectable_Navigate(Sel*, PalvoEngine_UI_AxisEventInfo* eventData, Sel* sel, const KovraMethodInfo*)
{
    // Without a neighbour, or with an inactive one, the selection stays where it is, and the event
    // is null-checked just when there is something to select.
    if (sel && Active(sel)) PalvoEngine_UI_EventInfo_set_selectedObject(NullCheck(eventData), GameObjectOf(sel), nullptr);
}

void PalvoEngine_UI_Selectable_OnMove(Sel* __this, PalvoEngine_UI_AxisEventInfo* eventData, const KovraMethodInfo*)
{
    uint16_t slot;
    // Picks the lookup by direction: 0 left, 1 up, 2 right, 3 down. Calling it through its slot
    // lets a derived control answer for itself, as the scroll bar does to keep the keys along its
    // axis.
    switch (NullCheck(eventData)->moveDir)
    {
    case 0: slot = ids::kSlot_PalvoEngine_UI_Selectable_FindSelectableOnLeft; break;
    case 1: slot = ids::kSlot_PalvoEngine_UI_Selectable_FindSelectableOnUp; break;
    case 2: slot = ids::kSlot_PalvoEngine_UI_Selectable_FindSelectableOnRight; break;
    case 3: slot = ids::kSlot_PalvoEngine_UI_Selectable_FindSelectableOnDown; break;
    // Returns before slot is used, since it has no value for an unknown direction.
    default: return;
    }
    PalvoEngine_UI_Selectable_Navigate(__this, eventData, Virtual<Sel*>(__this, slot), nullptr);
}

// ---- Selectable: transitions ---------------------------------------------------------------------
void PalvoEngine_UI_Selectable_StartColorTween(Sel* __this, PalvoEngine_Color targetColor, bool instant, const KovraMethodInfo*)
{
    PalvoEngine_UI_Graphic* graphic = NullCheck(__this)->m_TargetGraphic;
    // A control without a target graphic is allowed; it keeps its state but shows no tint.
    if (!IsLive(graphic)) return;
    // An instant change is a fade of zero duration, so both cases take the same path into the
    // graphic.
    Virtual<void>(graphic, ids::kSlot_PalvoEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean, targetColor, instant ? 0.0f : __this->m_Colors.m_FadeDuration, true, true);
}

void PalvoEngine_UI_Selectable_DoSpriteSwap(Sel* __this, PalvoEngine_Sprite* newSprite, const KovraMethodInfo*)
{
    PalvoEngine_UI_Image* image = PalvoEngine_UI_Selectable_get_image(__this, nullptr);
    // The swap needs the target graphic to be an image; for other graphics this transition does
    // nothing.
    if (!IsLive(image)) return;
    PalvoEngine_UI_Image_set_overrideSprite(image, newSprite, nullptr);
}

void PalvoEngine_UI_Selectable_TriggerAnimation(Sel* __this, System_String* triggername, const KovraMethodInfo*)
{
    PalvoEngine_Animator* animator = PalvoEngine_UI_Selectable_get_animator(__this, nullptr);
    // The trigger is sent only to an animator that is present, active and enabled and, by the next
    // test, has a controller; otherwise the state change passes without animation.
    if (!IsLive(animator) || !PalvoEngine_Behaviour_get_isActiveAndEnabled(animator, nullptr)) return;
    if (!IsLive(PalvoEngine_Animator_get_runtimeAnimatorController(animator, nullptr))) return;
    // An unset name leaves the animator as it is, with the earlier triggers not reset either.
    if (System_String_IsNullOrEmpty(triggername, nullptr)) return;
    // The states in the order their triggers are reset: normal, pressed, highlighted, disabled.
    static const int32_t kResetOrder[4] = {0, 2, 1, 3};
    for (int32_t i = 0; i < 4; ++i)
    {
        System_String* name = Trigger(__this, kResetOrder[i]);
        // Clears triggers that earlier states set and the animator has not yet used up, so that
        // they cannot fire together with the new one.
        if (name) PalvoEngine_Animator_ResetTrigger(animator, name, nullptr);
    }
    // Has to follow the loop: the new name is normally one of the four, and a reset after this
    // call would cancel it.
    PalvoEngine_Animator_SetTrigger(animator, triggername, nullptr);
}

// ---- Selectable: state rules ---------------------------------------------------------------------
bool PalvoEngine_UI_Selectable_IsHighlighted(Sel* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    // Pressed wins over highlighted, so a control held with the pointer inside is not reported as
    // highlighted.
    if (!Active(__this) || PalvoEngine_UI_Selectable_IsPressed_0(__this, nullptr)) return false;
    bool selected = __this->m_HasSelection;
    // Null when the event is of another type, such as a selection event; the simpler rule in the
    // else branch then applies.
    auto* pointer = AsInstance<PalvoEngine_UI_PointerEventInfo>(eventData, ClassOf(ids::kType_PalvoEngine_UI_PointerEventInfo));
    if (pointer)
    {
        PalvoEngine_GameObject* press = PalvoEngine_UI_PointerEventInfo_get_pointerPress(pointer, nullptr);
        PalvoEngine_GameObject* own = GameObjectOf(__this);
        const bool down = __this->m_IsPointerDown, inside = __this->m_IsPointerInside;
        // A selected control is highlighted regardless of the pointer. Otherwise it is highlighted
        // when its own press has been dragged outside, or when the pointer is over it with the
        // press belonging to it or to nothing. Hovering while another object is pressed does not
        // highlight it.
        selected = selected || (down && !inside && SameObject(press, own)) || (!down && inside && SameObject(press, own)) || (!down && inside && SameObject(press, nullptr));
    }
    else
        selected = selected || __this->m_IsPointerInside;
    return selected;
}

bool PalvoEngine_UI_Selectable_IsPressed_EventInfo(Sel* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*) { return PalvoEngine_UI_Selectable_IsPressed_0(__this, nullptr); }

bool PalvoEngine_UI_Selectable_IsPressed_0(Sel* __this, const KovraMethodInfo*)
{
    // Needs the press and the pointer inside together. Dragging out of a held control therefore
    // ends the pressed look, and dragging back in restores it.
    return Active(__this) && __this->m_IsPointerInside && __this->m_IsPointerDown;
}

void PalvoEngine_UI_Selectable_UpdateSelectionState(Sel* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    // Picks 2 for pressed, 1 for highlighted or 0 for normal. Disabled is not stored here; it is
    // laid over the result when the state is shown.
    if (PalvoEngine_UI_Selectable_IsPressed_0(__this, nullptr))
        __this->m_CurrentSelectionState = 2;
    else
        __this->m_CurrentSelectionState = PalvoEngine_UI_Selectable_IsHighlighted(__this, eventData, nullptr) ? 1 : 0;
}

void PalvoEngine_UI_Selectable_EvaluateAndTransitionToSelectionState(Sel* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    // While the control is inactive the receivers still record their flags, but no state is worked
    // out or shown.
    if (!Active(__this)) return;
    // The state has to be updated first, since the call after it shows whatever
    // m_CurrentSelectionState holds.
    PalvoEngine_UI_Selectable_UpdateSelectionState(__this, eventData, nullptr);
    PalvoEngine_UI_Selectable_InternalEvaluateAndTransitionToSelectionState(__this, false, nullptr);
}

void PalvoEngine_UI_Selectable_InternalEvaluateAndTransitionToSelectionState(Sel* __this, bool instant, const KovraMethodInfo*)
{
    int32_t state = NullCheck(__this)->m_CurrentSelectionState;
    // Disabled replaces just the local copy. The remembered state survives, so a highlighted
    // control that is disabled and then enabled again goes back to highlighted.
    if (Active(__this) && !Interactable(__this)) state = 3;
    StartState(__this, state, instant);
}

// ---- Selectable: receivers -----------------------------------------------------------------------
void PalvoEngine_UI_Selectable_OnPointerDown(Sel* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    // A press of another button changes neither the selection nor the pressed look.
    if (NullCheck(eventData)->button != 0) return;
    PalvoEngine_UI_EventSystem* system = CurrentSystem();
    // With no current event system nothing is selected; the press still shows.
    if (Interactable(__this) && __this->m_Navigation.m_Mode != 0 && IsLive(system))
        PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject_EventInfo(system, GameObjectOf(__this), eventData, nullptr);
    // Recorded even when the control is not interactable. It then still shows as disabled, because
    // that state is laid over the pressed one.
    __this->m_IsPointerDown = true;
    Evaluate(__this, eventData);
}

void PalvoEngine_UI_Selectable_OnPointerUp(Sel* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    // Uses the same button test as the press, so releasing another button does not end a press
    // that is still held.
    if (NullCheck(eventData)->button != 0) return;
    // The flag is cleared before evaluating, so a release with the pointer still inside moves the
    // control out of the pressed state at once.
    NullCheck(__this)->m_IsPointerDown = false;
    Evaluate(__this, eventData);
}

void PalvoEngine_UI_Selectable_OnPointerEnter(Sel* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    // If the press that began here is still held when the pointer comes back, this makes the
    // control look pressed again.
    NullCheck(__this)->m_IsPointerInside = true;
    Evaluate(__this, eventData);
}

void PalvoEngine_UI_Selectable_OnPointerExit(Sel* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    // The press flag is kept on leaving. A control dragged out of is then judged by the rule in
    // IsHighlighted for a press that left its own object.
    NullCheck(__this)->m_IsPointerInside = false;
    Evaluate(__this, eventData);
}

void PalvoEngine_UI_Selectable_OnSelect(Sel* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    // Selection alone is enough for the highlighted look, which is how the control reached by the
    // keyboard is marked.
    NullCheck(__this)->m_HasSelection = true;
    Evaluate(__this, eventData);
}

void PalvoEngine_UI_Selectable_OnDeselect(Sel* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    // After losing the selection the control may still be highlighted if the pointer is over it,
    // so the state is evaluated and not simply set to normal.
    NullCheck(__this)->m_HasSelection = false;
    Evaluate(__this, eventData);
}

void PalvoEngine_UI_Selectable_Select(Sel* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_EventSystem* system = CurrentSystem();
    // Asking for a selection while the event system is in the middle of another one is ignored,
    // which keeps selection changes from nesting.
    if (!IsLive(system) || PalvoEngine_UI_EventSystem_get_alreadySelecting(system, nullptr)) return;
    // The selection flag is not set here; it changes when OnSelect arrives.
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(system, GameObjectOf(__this), nullptr);
}
