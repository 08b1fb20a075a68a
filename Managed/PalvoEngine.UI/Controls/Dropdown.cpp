// Hand-written translated code of the drop-down: options, the value and its caption, the template
// check run before the first opening, and the list it opens over a blocker.
#include "Managed/PalvoEngine.UI/Controls/ControlsCode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
namespace ids = kovra::ids;

namespace
{
using Drop = PalvoEngine_UI_Dropdown;
using Option = PalvoEngine_UI_Dropdown_OptionData;
using OptionList = System_Collections_Generic_List_1_PalvoEngine_UI_Dropdown_OptionData;
using ObjectList = System_Collections_Generic_List_1_System_Object;

// Lists of reference types go through the System_Object instantiation here, so an option list or
// item list can be passed as an untyped pointer. This holds for element types that are references;
// a list of plain integers would have a different layout.
ObjectList* AsObjects(void* list) { return reinterpret_cast<ObjectList*>(list); }
int32_t Count(void* list) { return System_Collections_Generic_List_1_System_Object_get_Count(AsObjects(NullCheck(list)), nullptr); }
KovraObject* At(void* list, int32_t i) { return System_Collections_Generic_List_1_System_Object_get_Item(AsObjects(NullCheck(list)), i, nullptr); }
void Append(void* list, KovraObject* o) { System_Collections_Generic_List_1_System_Object_Add(AsObjects(NullCheck(list)), As<System_Object>(o), nullptr); }

// Two hops: the dropdown holds an OptionDataList wrapper, and the wrapper holds the actual list.
// set_options swaps the inner list, so callers ask again through this helper instead of keeping
// the pointer.
OptionList* Options(Drop* d) { return NullCheck(NullCheck(d)->m_Options)->m_Options; }

// Does the work of the text-and-image constructor in one step. Either argument may be null; the
// string overload of AddOptions passes a null image, and the static constructor passes null for
// both.
Option* NewOption(System_String* text, PalvoEngine_Sprite* image)
{
    auto* o = As<Option>(NewObject(ids::kType_PalvoEngine_UI_Dropdown_OptionData));
    System_Object__ctor(o, nullptr);
    o->m_Text = text;
    o->m_Image = image;
    return o;
}

// The setter is called through its slot on the actual object, so a Text subclass that overrides it
// gets its own version. A direct call would skip that override.
void SetText(PalvoEngine_UI_Text* text, System_String* value)
{
    using F = void (*)(void*, System_String*, const KovraMethodInfo*);
    auto call = VirtualCall<F>(NullCheck(text), ids::kSlot_PalvoEngine_UI_Text_set_text);
    call.function(call.receiver, value, call.method);
}

// The untyped parameter spares a cast at the call sites, but the pointer must be a component. A
// game object is a different type and has to go through RectOfObject instead.
PalvoEngine_Transform* TransformOf(void* component) { return PalvoEngine_Component_get_transform(reinterpret_cast<PalvoEngine_Component*>(NullCheck(component)), nullptr); }
PalvoEngine_GameObject* ObjectOf(void* component) { return PalvoEngine_Component_get_gameObject(reinterpret_cast<PalvoEngine_Component*>(NullCheck(component)), nullptr); }
void SetActive(void* component, bool on) { PalvoEngine_GameObject_SetActive(ObjectOf(component), on, nullptr); }
// Uses the engine's own equality operator rather than comparing pointers, so the result follows
// the engine's rules for object identity.
bool Same(void* a, void* b) { return PalvoEngine_Object_op_Equality(reinterpret_cast<PalvoEngine_Object*>(a), reinterpret_cast<PalvoEngine_Object*>(b), nullptr); }

// The component of that type on the object, added when absent.
KovraObject* GetOrAdd(PalvoEngine_GameObject* go, int32_t type)
{
    auto* t = As<System_Type>(TypeObject(type));
    KovraObject* c = PalvoEngine_GameObject_GetComponent_Type(go, t, nullptr);
    if (!IsLive(c)) c = PalvoEngine_GameObject_AddComponent_Type(go, t, nullptr);
    return c;
}

// Logs the message and nothing more. The caller has to clear validTemplate and deactivate the
// template itself.
void Fail(Drop* d, int32_t literal, KovraObject* context)
{
    PalvoEngine_Debug_LogError_Object_Object(As<System_Object>(Text(literal)), As<PalvoEngine_Object>(context), nullptr);
    (void)d;
}
}

// ---- OptionData ----------------------------------------------------------------------------------
void PalvoEngine_UI_Dropdown_OptionData__ctor_0(Option* __this, const KovraMethodInfo*) { System_Object__ctor(__this, nullptr); }
// The image stays at the null it was allocated with, which makes RefreshShownValue and AddItem
// disable the image component for such an option.
void PalvoEngine_UI_Dropdown_OptionData__ctor_String(Option* __this, System_String* text, const KovraMethodInfo*)
{
    System_Object__ctor(__this, nullptr);
    NullCheck(__this)->m_Text = text;
}
void PalvoEngine_UI_Dropdown_OptionData__ctor_Sprite(Option* __this, PalvoEngine_Sprite* image, const KovraMethodInfo*)
{
    System_Object__ctor(__this, nullptr);
    NullCheck(__this)->m_Image = image;
}
void PalvoEngine_UI_Dropdown_OptionData__ctor_String_Sprite(Option* __this, System_String* text, PalvoEngine_Sprite* image, const KovraMethodInfo*)
{
    System_Object__ctor(__this, nullptr);
    NullCheck(__this)->m_Text = text;
    __this->m_Image = image;
}
System_String* PalvoEngine_UI_Dropdown_OptionData_get_text(Option* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Text; }
void PalvoEngine_UI_Dropdown_OptionData_set_text(Option* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_Text = value; }
PalvoEngine_Sprite* PalvoEngine_UI_Dropdown_OptionData_get_image(Option* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Image; }
void PalvoEngine_UI_Dropdown_OptionData_set_image(Option* __this, PalvoEngine_Sprite* value, const KovraMethodInfo*) { NullCheck(__this)->m_Image = value; }

// The list is created together with the wrapper, so a fresh dropdown counts zero options instead
// of meeting a null list in Options.
void PalvoEngine_UI_Dropdown_OptionDataList__ctor(PalvoEngine_UI_Dropdown_OptionDataList* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, nullptr);
    auto* list = As<OptionList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_Dropdown_OptionData));
    System_Collections_Generic_List_1_System_Object__ctor(AsObjects(list), nullptr);
    __this->m_Options = list;
}
OptionList* PalvoEngine_UI_Dropdown_OptionDataList_get_options(PalvoEngine_UI_Dropdown_OptionDataList* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Options; }
void PalvoEngine_UI_Dropdown_OptionDataList_set_options(PalvoEngine_UI_Dropdown_OptionDataList* __this, OptionList* value, const KovraMethodInfo*) { NullCheck(__this)->m_Options = value; }

void PalvoEngine_UI_Dropdown_DropdownEvent__ctor(PalvoEngine_UI_Dropdown_DropdownEvent* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent_1_System_Int32__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Int32__ctor));
}

// ---- DropdownItem --------------------------------------------------------------------------------
void PalvoEngine_UI_DropdownItem__ctor(PalvoEngine_UI_DropdownItem* __this, const KovraMethodInfo*) { PalvoEngine_MonoBehaviour__ctor(__this, nullptr); }
PalvoEngine_UI_Text* PalvoEngine_UI_DropdownItem_get_text(PalvoEngine_UI_DropdownItem* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Text; }
void PalvoEngine_UI_DropdownItem_set_text(PalvoEngine_UI_DropdownItem* __this, PalvoEngine_UI_Text* value, const KovraMethodInfo*) { NullCheck(__this)->m_Text = value; }
PalvoEngine_UI_Image* PalvoEngine_UI_DropdownItem_get_image(PalvoEngine_UI_DropdownItem* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Image; }
void PalvoEngine_UI_DropdownItem_set_image(PalvoEngine_UI_DropdownItem* __this, PalvoEngine_UI_Image* value, const KovraMethodInfo*) { NullCheck(__this)->m_Image = value; }
PalvoEngine_RectTransform* PalvoEngine_UI_DropdownItem_get_rectTransform(PalvoEngine_UI_DropdownItem* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_RectTransform; }
void PalvoEngine_UI_DropdownItem_set_rectTransform(PalvoEngine_UI_DropdownItem* __this, PalvoEngine_RectTransform* value, const KovraMethodInfo*) { NullCheck(__this)->m_RectTransform = value; }
PalvoEngine_UI_Toggle* PalvoEngine_UI_DropdownItem_get_toggle(PalvoEngine_UI_DropdownItem* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Toggle; }
void PalvoEngine_UI_DropdownItem_set_toggle(PalvoEngine_UI_DropdownItem* __this, PalvoEngine_UI_Toggle* value, const KovraMethodInfo*) { NullCheck(__this)->m_Toggle = value; }

// Hovering a row makes it the selected object, so pointer and keyboard navigation continue from
// the same row. Without a live event system the hover is ignored.
void PalvoEngine_UI_DropdownItem_OnPointerEnter(PalvoEngine_UI_DropdownItem* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*)
{
    PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_EventSystem_get_current(nullptr);
    if (!IsLive(system)) return;
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(system, ObjectOf(__this), nullptr);
}

// Cancel arrives at the selected row, not at the dropdown, so the row looks up its ancestors for
// the owner and closes the list there. This works because Show puts the list under the template's
// parent; the dropdown must be above that point to be found.
void PalvoEngine_UI_DropdownItem_OnCancel(PalvoEngine_UI_DropdownItem* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*)
{
    KovraObject* found = PalvoEngine_Component_GetComponentInParent_Type(reinterpret_cast<PalvoEngine_Component*>(NullCheck(__this)),
                                                                       As<System_Type>(TypeObject(ids::kType_PalvoEngine_UI_Dropdown)), nullptr);
    if (IsLive(found)) PalvoEngine_UI_Dropdown_Hide(reinterpret_cast<Drop*>(found), nullptr);
}

// ---- Dropdown ------------------------------------------------------------------------------------
void PalvoEngine_UI_Dropdown__cctor(const KovraMethodInfo*)
{
    auto* statics = StaticFields<PalvoEngine_UI_Dropdown_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_Dropdown));
    statics->s_NoOptionData = NewOption(nullptr, nullptr);
}

// The options wrapper, the event and the item list are created before the base constructor runs,
// in the order of managed field initializers. Code reached from the base constructor can therefore
// already use them.
void PalvoEngine_UI_Dropdown__ctor(Drop* __this, const KovraMethodInfo*)
{
    auto* options = As<PalvoEngine_UI_Dropdown_OptionDataList>(NewObject(ids::kType_PalvoEngine_UI_Dropdown_OptionDataList));
    PalvoEngine_UI_Dropdown_OptionDataList__ctor(options, nullptr);
    __this->m_Options = options;
    auto* changed = As<PalvoEngine_UI_Dropdown_DropdownEvent>(NewObject(ids::kType_PalvoEngine_UI_Dropdown_DropdownEvent));
    PalvoEngine_UI_Dropdown_DropdownEvent__ctor(changed, nullptr);
    __this->m_OnValueChanged = changed;
    auto* items = NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_DropdownItem);
    System_Collections_Generic_List_1_System_Object__ctor(AsObjects(items), nullptr);
    __this->m_Items = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UI_DropdownItem*>(items);
    PalvoEngine_UI_Selectable__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_UI_Selectable__ctor));
}

// Generates a getter and setter pair per reference. The setter stores first and refreshes
// afterwards, because RefreshShownValue reads the new field. Null can be assigned: the refresh
// tests the caption text and caption image with IsLive before touching them.
#define DROPDOWN_REFERENCE(Type, name, field)                                                                      \
    Type* PalvoEngine_UI_Dropdown_get_##name(Drop* __this, const KovraMethodInfo*) { return NullCheck(__this)->field; } \
    void PalvoEngine_UI_Dropdown_set_##name(Drop* __this, Type* value, const KovraMethodInfo*)                       \
    {                                                                                                               \
        NullCheck(__this)->field = value;                                                                           \
        PalvoEngine_UI_Dropdown_RefreshShownValue(__this, nullptr);                                                 \
    }
// The template and item references do not influence the caption, so for them the refresh merely
// writes the same caption again. Their values are read later, by SetupTemplate and Show.
DROPDOWN_REFERENCE(PalvoEngine_RectTransform, template, m_Template)
DROPDOWN_REFERENCE(PalvoEngine_UI_Text, captionText, m_CaptionText)
DROPDOWN_REFERENCE(PalvoEngine_UI_Image, captionImage, m_CaptionImage)
DROPDOWN_REFERENCE(PalvoEngine_UI_Text, itemText, m_ItemText)
DROPDOWN_REFERENCE(PalvoEngine_UI_Image, itemImage, m_ItemImage)
#undef DROPDOWN_REFERENCE

OptionList* PalvoEngine_UI_Dropdown_get_options(Drop* __this, const KovraMethodInfo*) { return Options(__this); }
// Keeps the caller's list itself, not a copy, so AddOptions and ClearOptions on this dropdown
// change that same list. Edits made directly to the list do not update the caption until something
// calls RefreshShownValue. m_Value is left as it was, even if it now lies beyond the end.
void PalvoEngine_UI_Dropdown_set_options(Drop* __this, OptionList* value, const KovraMethodInfo*)
{
    NullCheck(__this->m_Options)->m_Options = value;
    PalvoEngine_UI_Dropdown_RefreshShownValue(__this, nullptr);
}
PalvoEngine_UI_Dropdown_DropdownEvent* PalvoEngine_UI_Dropdown_get_onValueChanged(Drop* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_OnValueChanged; }
void PalvoEngine_UI_Dropdown_set_onValueChanged(Drop* __this, PalvoEngine_UI_Dropdown_DropdownEvent* value, const KovraMethodInfo*) { NullCheck(__this)->m_OnValueChanged = value; }
int32_t PalvoEngine_UI_Dropdown_get_value(Drop* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Value; }

// The player always plays: an unchanged value or an empty list does nothing.
void PalvoEngine_UI_Dropdown_set_value(Drop* __this, int32_t value, const KovraMethodInfo*)
{
    // The count is taken first because both the early exit and the clamp need it. An empty list
    // leaves m_Value untouched, since there is no valid index to clamp to.
    const int32_t count = Count(Options(__this));
    if (value == __this->m_Value || count == 0) return;
    // Clamps to 0..count-1. With 3 options, a request for 7 is stored as 2 and a request for -1 as
    // 0.
    __this->m_Value = value < 0 ? 0 : value > count - 1 ? count - 1 : value;
    PalvoEngine_UI_Dropdown_RefreshShownValue(__this, nullptr);
    // Listeners run last, when the value is stored and the caption already matches it. They
    // receive the clamped index, not the number that was requested.
    PalvoEngine_Events_SerializedEvent_1_System_Int32_Invoke(__this->m_OnValueChanged, __this->m_Value, MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Int32_Invoke));
}

// Prepares what opening and closing rely on. The tween runner has to be created and bound to this
// component here, because AlphaFadeList starts its tweens on it.
void PalvoEngine_UI_Dropdown_Awake(Drop* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Selectable_Awake(__this, MethodOf(ids::kMethod_PalvoEngine_UI_Selectable_Awake));
    auto* runner = As<PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween>(NewObject(ids::kType_PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween));
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween__ctor(runner, nullptr);
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween_Init(runner, __this, nullptr);
    __this->m_AlphaTweenRunner = runner;
    // A caption image without a sprite is disabled so that it does not draw an empty rectangle.
    if (IsLive(__this->m_CaptionImage))
        PalvoEngine_Behaviour_set_enabled(__this->m_CaptionImage, IsLive(PalvoEngine_UI_Image_get_sprite(__this->m_CaptionImage, nullptr)), nullptr);
    // The template is a pattern for the list and stays hidden; Show activates it just while the
    // copy is being made and filled.
    if (IsLive(__this->m_Template)) SetActive(__this->m_Template, false);
}

// Brings the caption in line with the current options and value. It reads m_Value without
// correcting it and raises no event, so it can be called after any change to the options or
// references.
void PalvoEngine_UI_Dropdown_RefreshShownValue(Drop* __this, const KovraMethodInfo*)
{
    Option* data = StaticFields<PalvoEngine_UI_Dropdown_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_Dropdown))->s_NoOptionData;
    const int32_t count = Count(Options(__this));
    if (count > 0)
    {
        // The index is clamped for display and not written back. If m_Value is 5 and two options
        // remain, the caption shows option 1 while m_Value is still 5.
        const int32_t v = __this->m_Value;
        data = As<Option>(At(Options(__this), v < 0 ? 0 : v > count - 1 ? count - 1 : v));
    }
    // An option may have null text, so a literal is substituted and the Text setter does not
    // receive null from here.
    if (IsLive(__this->m_CaptionText))
        SetText(__this->m_CaptionText, NullCheck(data)->m_Text ? data->m_Text : Text(ids::kLiteral_UIEmpty));
    if (IsLive(__this->m_CaptionImage))
    {
        // The sprite is written even when null, and the component is then switched off. A sprite
        // left over from the previous option therefore does not stay visible.
        PalvoEngine_UI_Image_set_sprite(__this->m_CaptionImage, NullCheck(data)->m_Image, nullptr);
        PalvoEngine_Behaviour_set_enabled(__this->m_CaptionImage, IsLive(data->m_Image), nullptr);
    }
}

void PalvoEngine_UI_Dropdown_AddOptions_List_1_PalvoEngine_UI_Dropdown_OptionData_(Drop* __this, OptionList* options, const KovraMethodInfo*)
{
    for (int32_t i = 0; i < Count(options); ++i)
        Append(Options(__this), At(options, i));
    PalvoEngine_UI_Dropdown_RefreshShownValue(__this, nullptr);
}

// Wraps each string in a new option without an image. A null string is accepted here and shows up
// as the substitute literal in the caption.
void PalvoEngine_UI_Dropdown_AddOptions_List_1_System_String_(Drop* __this, System_Collections_Generic_List_1_System_String* options, const KovraMethodInfo*)
{
    for (int32_t i = 0; i < Count(options); ++i)
        Append(Options(__this), NewOption(As<System_String>(At(options, i)), nullptr));
    PalvoEngine_UI_Dropdown_RefreshShownValue(__this, nullptr);
}

// Empties the list in place, so a list handed in through set_options is emptied for its owner too.
// The caption falls back to the blank option, while m_Value keeps its number and applies again
// once options are added.
void PalvoEngine_UI_Dropdown_ClearOptions(Drop* __this, const KovraMethodInfo*)
{
    System_Collections_Generic_List_1_System_Object_Clear(AsObjects(Options(__this)), nullptr);
    PalvoEngine_UI_Dropdown_RefreshShownValue(__this, nullptr);
}

// Checks the template and equips it with the components that opening needs. The result is left in
// validTemplate: Show calls this while the flag is false and gives up if it is still false
// afterwards. The template ends up inactive on success and on a failed check alike.
void PalvoEngine_UI_Dropdown_SetupTemplate(Drop* __this, const KovraMethodInfo*)
{
    NullCheck(__this)->validTemplate = false;
    PalvoEngine_RectTransform* templ = __this->m_Template;
    if (!IsLive(templ))
    {
        Fail(__this, ids::kLiteral_DropdownNoTemplate, __this);
        return;
    }
    PalvoEngine_GameObject* templObject = ObjectOf(templ);
    // The toggle search below passes false for inactive objects, so the template has to be active
    // first or its toggle would not be found.
    PalvoEngine_GameObject_SetActive(templObject, true, nullptr);
    auto* toggle = reinterpret_cast<PalvoEngine_UI_Toggle*>(PalvoEngine_GameObject_GetComponentInChildren_Type_Boolean(
        templObject, As<System_Type>(TypeObject(ids::kType_PalvoEngine_UI_Toggle)), false, nullptr));
    __this->validTemplate = true;
    // Zero means that no check has failed; otherwise this holds the id of the message to log. The
    // checks run as an else-if chain, so the first problem found is the one reported.
    int32_t failure = 0;
    PalvoEngine_RectTransform* itemRect = nullptr;
    // The toggle marks the row that gets copied per option. It may not sit on the template itself,
    // because the template is the whole list and the row has to be something inside it.
    if (!IsLive(toggle) || Same(TransformOf(toggle), templ))
        failure = ids::kLiteral_DropdownNoItem;
    else
    {
        PalvoEngine_Transform* parent = PalvoEngine_Transform_get_parent(TransformOf(toggle), nullptr);
        // The row's parent must be a RectTransform because Show measures and resizes it as the
        // content area. The item text and image must lie under the toggle, or copying the row
        // would leave them behind.
        itemRect = AsInstance<PalvoEngine_RectTransform>(TransformOf(toggle), ClassOf(ids::kType_PalvoEngine_RectTransform));
        if (!IsLive(parent) || !AsInstance<PalvoEngine_RectTransform>(parent, ClassOf(ids::kType_PalvoEngine_RectTransform)))
            failure = ids::kLiteral_DropdownItemParent;
        else if (IsLive(__this->m_ItemText) && !PalvoEngine_Transform_IsChildOf(TransformOf(__this->m_ItemText), TransformOf(toggle), nullptr))
            failure = ids::kLiteral_DropdownItemText;
        else if (IsLive(__this->m_ItemImage) && !PalvoEngine_Transform_IsChildOf(TransformOf(__this->m_ItemImage), TransformOf(toggle), nullptr))
            failure = ids::kLiteral_DropdownItemImage;
    }
    if (failure != 0)
    {
        __this->validTemplate = false;
        Fail(__this, failure, templ);
        PalvoEngine_GameObject_SetActive(templObject, false, nullptr);
        return;
    }
    // The references are gathered in a DropdownItem on the row, so a copy can be filled through
    // its fields without searching its children again.
    auto* item = reinterpret_cast<PalvoEngine_UI_DropdownItem*>(
        PalvoEngine_GameObject_AddComponent_Type(ObjectOf(toggle), As<System_Type>(TypeObject(ids::kType_PalvoEngine_UI_DropdownItem)), nullptr));
    item->m_Text = __this->m_ItemText;
    item->m_Image = __this->m_ItemImage;
    item->m_Toggle = toggle;
    item->m_RectTransform = itemRect;
    const bool hadCanvas = IsLive(PalvoEngine_GameObject_GetComponent_Type(templObject, As<System_Type>(TypeObject(ids::kType_PalvoEngine_Canvas)), nullptr));
    // The list gets a canvas of its own so that it can be sorted above the rest of the interface.
    // The order 30000 is copied along with the template, and CreateBlocker places the blocker one
    // below it, at 29999.
    auto* canvas = reinterpret_cast<PalvoEngine_Canvas*>(GetOrAdd(templObject, ids::kType_PalvoEngine_Canvas));
    (void)hadCanvas;
    PalvoEngine_Canvas_set_overrideSorting(canvas, true, nullptr);
    PalvoEngine_Canvas_set_sortingOrder(canvas, 30000, nullptr);
    // A canvas of its own needs its own raycaster for the rows to receive pointer events. The
    // CanvasGroup carries the alpha that the fades change; CanvasAlpha expects to find one on the
    // list.
    GetOrAdd(templObject, ids::kType_PalvoEngine_UI_GraphicRaycaster);
    GetOrAdd(templObject, ids::kType_PalvoEngine_CanvasGroup);
    PalvoEngine_GameObject_SetActive(templObject, false, nullptr);
    __this->validTemplate = true;
}

void PalvoEngine_UI_Dropdown_OnPointerClick(Drop* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { PalvoEngine_UI_Dropdown_Show(__this, nullptr); }
void PalvoEngine_UI_Dropdown_OnSubmit(Drop* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*) { PalvoEngine_UI_Dropdown_Show(__this, nullptr); }
void PalvoEngine_UI_Dropdown_OnCancel(Drop* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*) { PalvoEngine_UI_Dropdown_Hide(__this, nullptr); }

// ---- the list -----------------------------------------------------------------------------------
namespace
{
namespace pc = palvo_controls;
using V2 = PalvoEngine_Vector2;
using Item = PalvoEngine_UI_DropdownItem;
using ItemList = System_Collections_Generic_List_1_PalvoEngine_UI_DropdownItem;

PalvoEngine_RectTransform* RectOfObject(PalvoEngine_GameObject* go) { return pc::RectOf(PalvoEngine_GameObject_get_transform(NullCheck(go), nullptr)); }
// Takes an untyped transform, so rect transforms can be passed without a cast. The result may be
// null for an object at the top of the hierarchy.
PalvoEngine_Transform* ParentOf(void* transform) { return PalvoEngine_Transform_get_parent(reinterpret_cast<PalvoEngine_Transform*>(NullCheck(transform)), nullptr); }
// The false argument keeps the local position, rotation and scale instead of the world placement,
// so a copied list or row takes the same layout under the new parent as its pattern had.
void Reparent(void* transform, PalvoEngine_Transform* parent)
{
    PalvoEngine_Transform_SetParent_Transform_Boolean(reinterpret_cast<PalvoEngine_Transform*>(NullCheck(transform)), parent, false, nullptr);
}
V2 SizeDelta(PalvoEngine_RectTransform* r) { return PalvoEngine_RectTransform_get_sizeDelta(NullCheck(r), nullptr); }
void SetSizeDelta(PalvoEngine_RectTransform* r, V2 v) { PalvoEngine_RectTransform_set_sizeDelta(NullCheck(r), v, nullptr); }

// The nearest active canvas among the object and its ancestors.
PalvoEngine_Canvas* NearestCanvas(Drop* d)
{
    // Starts at the dropdown's own transform and climbs until the parent is no longer live. A
    // disabled canvas is passed over, and the search goes on above it.
    for (PalvoEngine_Transform* t = TransformOf(d); IsLive(t); t = PalvoEngine_Transform_get_parent(t, nullptr))
    {
        KovraObject* c = PalvoEngine_GameObject_GetComponent_Type(ObjectOf(t), pc::TypeOf(ids::kType_PalvoEngine_Canvas), nullptr);
        if (IsLive(c) && PalvoEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<PalvoEngine_Behaviour*>(c), nullptr))
            return reinterpret_cast<PalvoEngine_Canvas*>(c);
    }
    return nullptr;
}

// Links two neighbouring rows both ways: down and right lead from prev to next, up and left lead
// back.
void ChainNavigation(PalvoEngine_UI_Toggle* prev, PalvoEngine_UI_Toggle* next)
{
    // Navigation is a struct, so the getter yields a copy that must be written back. Starting from
    // the current value is essential: a middle row is first linked as next and then as prev, and
    // its up and left links from the first call have to survive the second.
    PalvoEngine_UI_Navigation a = PalvoEngine_UI_Selectable_get_navigation(prev, nullptr);
    a.m_Mode = 4;
    a.m_SelectOnDown = next;
    a.m_SelectOnRight = next;
    PalvoEngine_UI_Selectable_set_navigation(prev, a, nullptr);
    PalvoEngine_UI_Navigation b = PalvoEngine_UI_Selectable_get_navigation(next, nullptr);
    b.m_Mode = 4;
    b.m_SelectOnUp = prev;
    b.m_SelectOnLeft = prev;
    PalvoEngine_UI_Selectable_set_navigation(next, b, nullptr);
}

// Unlike SetAlpha, this insists on a CanvasGroup. SetupTemplate provides one on the template, and
// an override of CreateDropdownList has to return an object that has one too.
float CanvasAlpha(PalvoEngine_GameObject* list)
{
    KovraObject* group = PalvoEngine_GameObject_GetComponent_Type(list, pc::TypeOf(ids::kType_PalvoEngine_CanvasGroup), nullptr);
    return PalvoEngine_CanvasGroup_get_alpha(reinterpret_cast<PalvoEngine_CanvasGroup*>(NullCheck(group)), nullptr);
}
}

// Opens the list: checks the template, copies it, adds a row per option, fits and places the
// result, then fades it in over a blocker. Sizes are measured on the copy before rows are added,
// and rows are positioned after the content has its final height.
void PalvoEngine_UI_Dropdown_Show(Drop* __this, const KovraMethodInfo*)
{
    // m_Dropdown stays set until the delayed destroy clears it, so a click during the fade-out
    // does not open a second list.
    if (!pc::Active(NullCheck(__this)) || !pc::Interactable(__this) || IsLive(__this->m_Dropdown)) return;
    // The template is examined at the first opening and not again once it has passed. After a
    // failed check the next attempt to open examines it anew.
    if (!__this->validTemplate)
    {
        PalvoEngine_UI_Dropdown_SetupTemplate(__this, nullptr);
        if (!__this->validTemplate) return;
    }
    // This is the nearest active canvas, not necessarily the outermost one. The blocker covers it
    // and the list is kept within its rectangle.
    PalvoEngine_Canvas* root = NearestCanvas(__this);
    if (!root) return;

    PalvoEngine_GameObject* templObject = ObjectOf(__this->m_Template);
    PalvoEngine_GameObject_SetActive(templObject, true, nullptr);
    // Creation goes through the slot so that a subclass can supply its own list. The result is
    // stored at once because the fade and CreateBlocker read m_Dropdown.
    auto* list = pc::Virtual<PalvoEngine_GameObject*>(__this, ids::kSlot_PalvoEngine_UI_Dropdown_CreateDropdownList, templObject);
    __this->m_Dropdown = list;
    PalvoEngine_Object_set_name(reinterpret_cast<PalvoEngine_Object*>(list), Text(ids::kLiteral_DropdownListName), nullptr);
    PalvoEngine_GameObject_SetActive(list, true, nullptr);
    PalvoEngine_RectTransform* listRect = RectOfObject(list);
    Reparent(listRect, ParentOf(__this->m_Template));

    // This finds the row inside the copy, not the one in the template. The new rows are cloned
    // from it, and it remains in the list as a hidden child.
    auto* itemTemplate = reinterpret_cast<Item*>(PalvoEngine_GameObject_GetComponentInChildren_Type_Boolean(list, pc::TypeOf(ids::kType_PalvoEngine_UI_DropdownItem), true, nullptr));
    PalvoEngine_RectTransform* itemRect = NullCheck(itemTemplate)->m_RectTransform;
    PalvoEngine_RectTransform* contentRect = pc::RectOf(ParentOf(itemRect));
    SetActive(itemTemplate, true);

    const PalvoEngine_Rect cr = pc::RectangleOf(contentRect);
    const PalvoEngine_Rect ir = pc::RectangleOf(itemRect);
    const PalvoEngine_Vector3 lp = PalvoEngine_Transform_get_localPosition(itemRect, nullptr);
    // Margins between the row and the content edges, taken before the content is resized. With a
    // content running from -14 to 14 vertically and a row from -10 to 10 at local y 0, offsetMin.y
    // is -10+14 = 4 and offsetMax.y is 10-14 = -4. The upper margin comes out negative.
    const V2 offsetMin = pc::V2(ir.m_XMin - cr.m_XMin + lp.x, ir.m_YMin - cr.m_YMin + lp.y);
    const V2 offsetMax = pc::V2(ir.m_XMin + ir.m_Width - (cr.m_XMin + cr.m_Width) + lp.x, ir.m_YMin + ir.m_Height - (cr.m_YMin + cr.m_Height) + lp.y);
    const V2 itemSize = pc::V2(ir.m_Width, ir.m_Height);

    // Rows of an earlier list must be gone before the loop, because AddItem numbers new rows by
    // the size of m_Items and the layout below positions each entry in it.
    System_Collections_Generic_List_1_System_Object_Clear(AsObjects(__this->m_Items), nullptr);
    PalvoEngine_UI_Toggle* prev = nullptr;
    for (int32_t i = 0; i < Count(Options(__this)); ++i)
    {
        Item* item = PalvoEngine_UI_Dropdown_AddItem(__this, As<Option>(At(Options(__this), i)), itemTemplate, __this->m_Items, nullptr);
        // A subclass may decline to create a row. A row that exists but has no toggle is still in
        // m_Items and takes up space, but it gets no listener and no navigation links.
        if (!IsLive(item)) continue;
        PalvoEngine_UI_Toggle* toggle = item->m_Toggle;
        if (!IsLive(toggle)) continue;
        // The state is set before the listener is attached. In the reverse order, marking the
        // current row would count as a choice and close the list that is being opened.
        PalvoEngine_UI_Toggle_set_isOn(toggle, i == __this->m_Value, nullptr);
        // One small object per row acts as the captured state of the listener, so the shared
        // handler knows which dropdown and which row it was called for.
        auto* selection = As<PalvoEngine_UI_Dropdown_ItemSelection>(NewObject(ids::kType_PalvoEngine_UI_Dropdown_ItemSelection));
        PalvoEngine_UI_Dropdown_ItemSelection__ctor(selection, nullptr);
        selection->owner = __this;
        selection->item = item;
        PalvoEngine_Events_SerializedEvent_1_System_Boolean_AddListener(
            toggle->onValueChanged,
            As<PalvoEngine_Events_ListenerDelegate_1_System_Boolean>(NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Boolean, selection,
                                                                                  ids::kMethod_PalvoEngine_UI_Dropdown_ItemSelection_OnValueChanged)),
            MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Boolean_AddListener));
        // Selecting the current row lets keyboard navigation start there. If m_Value matches no
        // row, nothing is selected by this loop.
        if (PalvoEngine_UI_Toggle_get_isOn(toggle, nullptr)) pc::Virtual<void>(toggle, ids::kSlot_PalvoEngine_UI_Selectable_Select);
        if (prev) ChainNavigation(prev, toggle);
        prev = toggle;
    }

    // Counts the rows actually created, which can be fewer than the options if some were declined.
    const int32_t count = Count(__this->m_Items);
    V2 contentSize = SizeDelta(contentRect);
    // Rows plus both margins; offsetMax.y is negative, so subtracting it adds space. Three rows of
    // height 20 with margins 4 and -4 give 60 + 4 + 4 = 68.
    contentSize.y = itemSize.y * static_cast<float>(count) + offsetMin.y - offsetMax.y;
    SetSizeDelta(contentRect, contentSize);
    // Measured after the content got its new size. A list 150 high around a content of 68 has 82
    // to spare and shrinks by that much; when the content is taller than the list, the list keeps
    // its height.
    const float extra = pc::RectangleOf(listRect).m_Height - pc::RectangleOf(contentRect).m_Height;
    if (extra > 0)
    {
        V2 listSize = SizeDelta(listRect);
        listSize.y -= extra;
        SetSizeDelta(listRect, listSize);
    }

    // Keep the list on the root canvas: mirror it on each axis it leaves.
    KovraArray* corners = NewArray(ClassOf(ids::kType_PalvoEngine_Vector3), 4);
    // The corners are read once, after the list has its final size and before it is flipped. Both
    // axes are therefore judged by the list's initial placement.
    PalvoEngine_RectTransform_GetWorldCorners(listRect, corners, nullptr);
    PalvoEngine_Transform* rootTransform = TransformOf(root);
    PalvoEngine_RectTransform* rootRect = pc::RectOf(rootTransform);
    if (IsLive(rootRect))
    {
        const PalvoEngine_Rect r = pc::RectangleOf(rootRect);
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            bool outside = false;
            for (int32_t i = 0; i < 4; ++i)
            {
                // Corners come in world space, while the canvas rectangle is in the canvas's local
                // space, so each is converted before the comparison.
                const PalvoEngine_Vector3 p = PalvoEngine_Transform_InverseTransformPoint(rootTransform, LoadElement<PalvoEngine_Vector3>(corners, i), nullptr);
                const float v = axis == 0 ? p.x : p.y;
                const float lo = axis == 0 ? r.m_XMin : r.m_YMin;
                const float hi = lo + (axis == 0 ? r.m_Width : r.m_Height);
                // One corner beyond an edge is enough to flip that axis; a corner exactly on the
                // edge counts as inside. For a canvas from -300 to 300 vertically, a corner at y
                // -340 flips the list on axis 1.
                if (v < lo || v > hi) outside = true;
            }
            if (outside) PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(listRect, axis, false, false, nullptr);
        }
    }

    // Rows are placed in a pass of their own because a row's height above the bottom depends on
    // the final count.
    for (int32_t k = 0; k < count; ++k)
    {
        PalvoEngine_RectTransform* rect = NullCheck(As<Item>(At(__this->m_Items, k)))->m_RectTransform;
        V2 anchorMin = PalvoEngine_RectTransform_get_anchorMin(rect, nullptr);
        V2 anchorMax = PalvoEngine_RectTransform_get_anchorMax(rect, nullptr);
        // Both vertical anchors go to the bottom of the content, so the y position below is a
        // distance from that edge. The horizontal anchors keep the template's values.
        anchorMin.y = 0;
        anchorMax.y = 0;
        PalvoEngine_RectTransform_set_anchorMin(rect, anchorMin, nullptr);
        PalvoEngine_RectTransform_set_anchorMax(rect, anchorMax, nullptr);
        V2 position = PalvoEngine_RectTransform_get_anchoredPosition(rect, nullptr);
        // Counts from the bottom, so the first option lands at the top. With 3 rows of height 20,
        // a bottom margin of 4 and pivot 0.5, row 0 is at 4 + 40 + 10 = 54 and row 2 at 4 + 0 + 10
        // = 14.
        position.y = offsetMin.y + itemSize.y * static_cast<float>(count - 1 - k) + itemSize.y * PalvoEngine_RectTransform_get_pivot(rect, nullptr).y;
        PalvoEngine_RectTransform_set_anchoredPosition(rect, position, nullptr);
        V2 size = SizeDelta(rect);
        size.y = itemSize.y;
        SetSizeDelta(rect, size);
    }

    PalvoEngine_UI_Dropdown_AlphaFadeList_Single_Single_Single(__this, 0.15f, 0.0f, 1.0f, nullptr);
    PalvoEngine_GameObject_SetActive(templObject, false, nullptr);
    // The pattern row is hidden but not removed. OnSelectItem allows for it when it turns a child
    // position into an option index.
    SetActive(itemTemplate, false);
    // Created last, because the default CreateBlocker copies its sorting from the finished list's
    // canvas. It is stored so that Hide can remove it.
    __this->m_Blocker = pc::Virtual<PalvoEngine_GameObject*>(__this, ids::kSlot_PalvoEngine_UI_Dropdown_CreateBlocker, root);
}

// Builds a full-size invisible button just below the list. A click outside the rows lands on it
// and closes the list instead of reaching the controls underneath.
PalvoEngine_GameObject* PalvoEngine_UI_Dropdown_CreateBlocker(Drop* __this, PalvoEngine_Canvas* rootCanvas, const KovraMethodInfo*)
{
    auto* go = As<PalvoEngine_GameObject>(NewObject(ids::kType_PalvoEngine_GameObject));
    PalvoEngine_GameObject__ctor_String(go, Text(ids::kLiteral_DropdownBlockerName), MethodOf(ids::kMethod_PalvoEngine_GameObject__ctor_String));
    auto* rect = reinterpret_cast<PalvoEngine_RectTransform*>(PalvoEngine_GameObject_AddComponent_Type(go, pc::TypeOf(ids::kType_PalvoEngine_RectTransform), nullptr));
    Reparent(rect, TransformOf(rootCanvas));
    // Anchors at opposite corners with a zero size delta stretch the rectangle over the whole
    // canvas, and it follows when the canvas changes size.
    PalvoEngine_RectTransform_set_anchorMin(rect, pc::V2(0, 0), nullptr);
    PalvoEngine_RectTransform_set_anchorMax(rect, pc::V2(1, 1), nullptr);
    SetSizeDelta(rect, pc::V2(0, 0));

    auto* canvas = reinterpret_cast<PalvoEngine_Canvas*>(PalvoEngine_GameObject_AddComponent_Type(go, pc::TypeOf(ids::kType_PalvoEngine_Canvas), nullptr));
    PalvoEngine_Canvas_set_overrideSorting(canvas, true, nullptr);
    // Reads the canvas from m_Dropdown, so Show must have stored the list before this runs. The
    // blocker shares the list's sorting layer and sits one order lower, which leaves the rows
    // clickable above it.
    auto* listCanvas = reinterpret_cast<PalvoEngine_Canvas*>(PalvoEngine_GameObject_GetComponent_Type(NullCheck(__this)->m_Dropdown, pc::TypeOf(ids::kType_PalvoEngine_Canvas), nullptr));
    PalvoEngine_Canvas_set_sortingLayerID(canvas, PalvoEngine_Canvas_get_sortingLayerID(NullCheck(listCanvas), nullptr), nullptr);
    PalvoEngine_Canvas_set_sortingOrder(canvas, PalvoEngine_Canvas_get_sortingOrder(listCanvas, nullptr) - 1, nullptr);

    PalvoEngine_GameObject_AddComponent_Type(go, pc::TypeOf(ids::kType_PalvoEngine_UI_GraphicRaycaster), nullptr);
    auto* image = reinterpret_cast<PalvoEngine_UI_Image*>(PalvoEngine_GameObject_AddComponent_Type(go, pc::TypeOf(ids::kType_PalvoEngine_UI_Image), nullptr));
    // The zeroed colour has alpha 0, so nothing is visible. The image is still needed as the
    // graphic that the raycaster can hit.
    PalvoEngine_Color clear{};
    pc::Virtual<void>(image, ids::kSlot_PalvoEngine_UI_Graphic_set_color, clear);
    auto* button = reinterpret_cast<PalvoEngine_UI_Button*>(PalvoEngine_GameObject_AddComponent_Type(go, pc::TypeOf(ids::kType_PalvoEngine_UI_Button), nullptr));
    // The delegate is bound to the dropdown, so a click calls Hide on it directly, and Hide then
    // destroys this very object.
    PalvoEngine_Events_SerializedEvent_AddListener(PalvoEngine_UI_Button_get_onClick(button, nullptr),
                                                   As<PalvoEngine_Events_ListenerDelegate>(NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate, __this, ids::kMethod_PalvoEngine_UI_Dropdown_Hide)),
                                                   nullptr);
    return go;
}

void PalvoEngine_UI_Dropdown_DestroyBlocker(Drop*, PalvoEngine_GameObject* blocker, const KovraMethodInfo*)
{
    PalvoEngine_Object_Destroy_Object(reinterpret_cast<PalvoEngine_Object*>(blocker), nullptr);
}

// The copy brings along the canvas, raycaster, CanvasGroup and DropdownItem that SetupTemplate
// added, so the list needs no further equipment.
PalvoEngine_GameObject* PalvoEngine_UI_Dropdown_CreateDropdownList(Drop*, PalvoEngine_GameObject* templ, const KovraMethodInfo*)
{
    return As<PalvoEngine_GameObject>(PalvoEngine_Object_Instantiate_Object_2(reinterpret_cast<PalvoEngine_Object*>(templ), nullptr));
}

void PalvoEngine_UI_Dropdown_DestroyDropdownList(Drop*, PalvoEngine_GameObject* list, const KovraMethodInfo*)
{
    PalvoEngine_Object_Destroy_Object(reinterpret_cast<PalvoEngine_Object*>(list), nullptr);
}

// Clones the row's whole game object, then returns the DropdownItem found on the clone. The clone
// is not yet placed in the list; AddItem does that.
Item* PalvoEngine_UI_Dropdown_CreateItem(Drop*, Item* itemTemplate, const KovraMethodInfo*)
{
    auto* clone = As<PalvoEngine_GameObject>(PalvoEngine_Object_Instantiate_Object_2(reinterpret_cast<PalvoEngine_Object*>(ObjectOf(itemTemplate)), nullptr));
    return reinterpret_cast<Item*>(PalvoEngine_GameObject_GetComponent_Type(clone, pc::TypeOf(ids::kType_PalvoEngine_UI_DropdownItem), nullptr));
}

// Empty because the rows are children of the list and disappear with it. The slot exists for
// subclasses that need to release a row in their own way.
void PalvoEngine_UI_Dropdown_DestroyItem(Drop*, Item*, const KovraMethodInfo*) {}

// Creates a row, places it beside the pattern row, fills it from the option and records it in
// items. It returns null, with nothing recorded, if no row was created.
Item* PalvoEngine_UI_Dropdown_AddItem(Drop* __this, Option* data, Item* itemTemplate, ItemList* items, const KovraMethodInfo*)
{
    auto* item = pc::Virtual<Item*>(__this, ids::kSlot_PalvoEngine_UI_Dropdown_CreateItem, itemTemplate);
    if (!IsLive(item)) return nullptr;
    Reparent(item->m_RectTransform, ParentOf(itemTemplate->m_RectTransform));
    SetActive(item, true);
    KovraArray* args = NewArray(ClassOf(ids::kType_System_Object), 2);
    // The count is read before the row is appended, so it equals the row's zero-based position:
    // the third row is named with 2.
    StoreReference(args, 0, BoxValue(ClassOf(ids::kType_System_Int32), Count(items)));
    System_String* suffix = Text(ids::kLiteral_UIEmpty);
    // The separator is joined to the text here, so a row without text gets a name without a
    // dangling separator.
    if (NullCheck(data)->m_Text)
        suffix = System_String_Concat_String_String(Text(ids::kLiteral_DropdownItemSeparator), data->m_Text, MethodOf(ids::kMethod_System_String_Concat_String_String));
    StoreReference(args, 1, reinterpret_cast<KovraObject*>(suffix));
    PalvoEngine_Object_set_name(reinterpret_cast<PalvoEngine_Object*>(ObjectOf(item)),
                                System_String_Format(Text(ids::kLiteral_DropdownItemFormat), args, MethodOf(ids::kMethod_System_String_Format)), nullptr);
    // The pattern row may have been saved switched on. Starting from off leaves Show to turn on
    // the row that matches the value.
    if (IsLive(item->m_Toggle)) PalvoEngine_UI_Toggle_set_isOn(item->m_Toggle, false, nullptr);
    if (IsLive(item->m_Text)) SetText(item->m_Text, data->m_Text);
    if (IsLive(item->m_Image))
    {
        PalvoEngine_UI_Image_set_sprite(item->m_Image, data->m_Image, nullptr);
        PalvoEngine_Behaviour_set_enabled(item->m_Image, IsLive(data->m_Image), nullptr);
    }
    // Appended last, once the row is complete. Show and the delayed destroy both work from this
    // list.
    Append(items, item);
    return item;
}

// Starts from the list's present alpha, so closing a list that is still fading in continues from
// where it stands instead of jumping to full opacity.
void PalvoEngine_UI_Dropdown_AlphaFadeList_Single_Single(Drop* __this, float duration, float alpha, const KovraMethodInfo*)
{
    PalvoEngine_UI_Dropdown_AlphaFadeList_Single_Single_Single(__this, duration, CanvasAlpha(NullCheck(__this)->m_Dropdown), alpha, nullptr);
}

void PalvoEngine_UI_Dropdown_AlphaFadeList_Single_Single_Single(Drop* __this, float duration, float start, float end, const KovraMethodInfo*)
{
    // Nothing to fade when both ends are equal. The second test treats two NaN values as equal
    // too, as the managed Equals does, because the plain comparison would not.
    if (end == start || (end != end && start != start)) return;
    PalvoEngine_UI_FloatTween tween{};
    tween.m_Duration = duration;
    tween.m_StartValue = start;
    tween.m_TargetValue = end;
    // The fade runs on unscaled time and so also finishes while the game is paused. The delayed
    // destroy uses the real-time clock for the same 0.15 seconds, which keeps the two in step.
    tween.m_IgnoreTimeScale = true;
    auto* setter = As<PalvoEngine_Events_ListenerDelegate_1_System_Single>(
        NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Single, __this, ids::kMethod_PalvoEngine_UI_Dropdown_SetAlpha));
    PalvoEngine_UI_FloatTween_AddOnChangedCallback(&tween, setter, nullptr);
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween_StartTween(NullCheck(__this)->m_AlphaTweenRunner, tween, nullptr);
}

// Called by the tween while it runs, possibly after the list has been destroyed, so both the list
// and its group are tested before the write.
void PalvoEngine_UI_Dropdown_SetAlpha(Drop* __this, float alpha, const KovraMethodInfo*)
{
    if (!IsLive(NullCheck(__this)->m_Dropdown)) return;
    KovraObject* group = PalvoEngine_GameObject_GetComponent_Type(__this->m_Dropdown, pc::TypeOf(ids::kType_PalvoEngine_CanvasGroup), nullptr);
    if (IsLive(group)) PalvoEngine_CanvasGroup_set_alpha(reinterpret_cast<PalvoEngine_CanvasGroup*>(group), alpha, nullptr);
}

// Fades the list out and has it destroyed afterwards, but removes the blocker at once so the rest
// of the interface responds during the fade. It can be called with no list open; the blocker and
// selection steps still run.
void PalvoEngine_UI_Dropdown_Hide(Drop* __this, const KovraMethodInfo*)
{
    if (IsLive(NullCheck(__this)->m_Dropdown))
    {
        PalvoEngine_UI_Dropdown_AlphaFadeList_Single_Single(__this, 0.15f, 0.0f, nullptr);
        // The coroutine is started just when the dropdown is active. Its delay equals the fade
        // time, so the list is removed when it has become transparent.
        if (pc::Active(__this))
            PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator(__this, PalvoEngine_UI_Dropdown_DelayedDestroyDropdownList(__this, 0.15f, nullptr),
                                                                 MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator));
    }
    if (IsLive(__this->m_Blocker)) pc::Virtual<void>(__this, ids::kSlot_PalvoEngine_UI_Dropdown_DestroyBlocker, __this->m_Blocker);
    // Cleared so that a repeated Hide does not destroy the same blocker twice.
    __this->m_Blocker = nullptr;
    // Selection returns to the dropdown, because the row that held it is about to disappear.
    pc::Virtual<void>(__this, ids::kSlot_PalvoEngine_UI_Selectable_Select);
}

// Builds the enumerator without running any of it; the deadline is set at the first MoveNext. The
// state starts at 0 because newly allocated objects are zeroed.
KovraObject* PalvoEngine_UI_Dropdown_DelayedDestroyDropdownList(Drop* __this, float delay, const KovraMethodInfo*)
{
    auto* steps = As<PalvoEngine_UI_Dropdown_DelayedDestroy>(NewObject(ids::kType_PalvoEngine_UI_Dropdown_DelayedDestroy));
    PalvoEngine_UI_Dropdown_DelayedDestroy__ctor(steps, nullptr);
    steps->owner = __this;
    steps->delay = delay;
    return reinterpret_cast<KovraObject*>(steps);
}

// Turns a clicked row into an option index by its place among its siblings, then stores the value
// and closes the list.
void PalvoEngine_UI_Dropdown_OnSelectItem(Drop* __this, PalvoEngine_UI_Toggle* toggle, const KovraMethodInfo*)
{
    // Clicking the current row switches its toggle off. It is switched on again here, so choosing
    // the same option closes the list and leaves the row marked.
    if (!PalvoEngine_UI_Toggle_get_isOn(NullCheck(toggle), nullptr)) PalvoEngine_UI_Toggle_set_isOn(toggle, true, nullptr);
    PalvoEngine_Transform* self = TransformOf(toggle);
    PalvoEngine_Transform* parent = PalvoEngine_Transform_get_parent(self, nullptr);
    if (!IsLive(parent)) return;
    int32_t index = -1;
    for (int32_t i = 0; i < PalvoEngine_Transform_get_childCount(parent, nullptr); ++i)
        if (Same(PalvoEngine_Transform_GetChild(parent, i, nullptr), self))
        {
            // The hidden pattern row occupies child 0, so options start at child 1: child 3 is
            // option 2. This depends on the pattern being the first child and on rows following in
            // option order. A toggle at child 0 gives -1 and is ignored.
            index = i - 1;
            break;
        }
    if (index < 0) return;
    // The value goes first, so listeners run before the list starts to close. An unchanged value
    // raises no event, but the list still closes.
    PalvoEngine_UI_Dropdown_set_value(__this, index, nullptr);
    PalvoEngine_UI_Dropdown_Hide(__this, nullptr);
}

// ---- the item listener and the delayed destroy -----------------------------------------------------
void PalvoEngine_UI_Dropdown_ItemSelection__ctor(PalvoEngine_UI_Dropdown_ItemSelection* __this, const KovraMethodInfo*) { System_Object__ctor(__this, nullptr); }
// The new toggle state is ignored on purpose of the lookup: a change in either direction means the
// row was clicked, and OnSelectItem reads the toggle itself.
void PalvoEngine_UI_Dropdown_ItemSelection_OnValueChanged(PalvoEngine_UI_Dropdown_ItemSelection* __this, bool, const KovraMethodInfo*)
{
    if (IsLive(NullCheck(__this)->item)) PalvoEngine_UI_Dropdown_OnSelectItem(__this->owner, __this->item->m_Toggle, nullptr);
}

void PalvoEngine_UI_Dropdown_DelayedDestroy__ctor(PalvoEngine_UI_Dropdown_DelayedDestroy* __this, const KovraMethodInfo*) { System_Object__ctor(__this, nullptr); }

// Coroutine step with three states: 0 not started, 1 waiting, 2 finished. It returns true while
// the deadline lies ahead and does the clean-up in the call that reaches it.
bool PalvoEngine_UI_Dropdown_DelayedDestroy_MoveNext(PalvoEngine_UI_Dropdown_DelayedDestroy* __this, const KovraMethodInfo*)
{
    const float now = PalvoEngine_Time_get_realtimeSinceStartup(MethodOf(ids::kMethod_PalvoEngine_Time_get_realtimeSinceStartup));
    if (NullCheck(__this)->state == 0)
    {
        // The deadline is fixed at the first step, not at creation. Started at 10.0 with a delay
        // of 0.15, the wait lasts until the clock reads 10.15 or more; a delay of 0 finishes in
        // this same call.
        __this->endTime = now + __this->delay;
        __this->state = 1;
    }
    if (__this->state != 1) return false;
    if (now < __this->endTime)
    {
        __this->current = nullptr;
        return true;
    }
    // Marked finished before the clean-up, so a further call returns false and does not repeat it,
    // even if a DestroyItem override fails midway.
    __this->state = 2;
    Drop* d = __this->owner;
    // Rows get their DestroyItem call before the list is destroyed, while an override can still
    // use them. The item list is then emptied so it keeps no references to destroyed rows.
    for (int32_t i = 0; i < Count(NullCheck(d)->m_Items); ++i)
    {
        KovraObject* item = At(d->m_Items, i);
        if (IsLive(item)) pc::Virtual<void>(d, ids::kSlot_PalvoEngine_UI_Dropdown_DestroyItem, item);
    }
    System_Collections_Generic_List_1_System_Object_Clear(AsObjects(d->m_Items), nullptr);
    if (IsLive(d->m_Dropdown)) pc::Virtual<void>(d, ids::kSlot_PalvoEngine_UI_Dropdown_DestroyDropdownList, d->m_Dropdown);
    // Clearing the field is what allows Show to open the list again.
    d->m_Dropdown = nullptr;
    return false;
}

System_Object* PalvoEngine_UI_Dropdown_DelayedDestroy_get_Current(PalvoEngine_UI_Dropdown_DelayedDestroy* __this, const KovraMethodInfo*) { return NullCheck(__this)->current; }
// Returns to the unstarted state but keeps owner and delay, so the next MoveNext computes a new
// deadline from the time at that moment.
void PalvoEngine_UI_Dropdown_DelayedDestroy_Reset(PalvoEngine_UI_Dropdown_DelayedDestroy* __this, const KovraMethodInfo*)
{
    NullCheck(__this)->state = 0;
    __this->current = nullptr;
}
