// Hand-written translated code of the drop-down: options, the value and its caption, and the
// template check run before the first opening.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
namespace ids = kovra::ids;

namespace
{
using Drop = PalvoEngine_UI_Dropdown;
using Option = PalvoEngine_UI_Dropdown_OptionData;
using OptionList = System_Collections_Generic_List_1_PalvoEngine_UI_Dropdown_OptionData;
using ObjectList = System_Collections_Generic_List_1_System_Object;

ObjectList* AsObjects(void* list) { return reinterpret_cast<ObjectList*>(list); }
int32_t Count(void* list) { return System_Collections_Generic_List_1_System_Object_get_Count(AsObjects(NullCheck(list)), nullptr); }
KovraObject* At(void* list, int32_t i) { return System_Collections_Generic_List_1_System_Object_get_Item(AsObjects(NullCheck(list)), i, nullptr); }
void Append(void* list, KovraObject* o) { System_Collections_Generic_List_1_System_Object_Add(AsObjects(NullCheck(list)), As<System_Object>(o), nullptr); }

OptionList* Options(Drop* d) { return NullCheck(NullCheck(d)->m_Options)->m_Options; }

Option* NewOption(System_String* text, PalvoEngine_Sprite* image)
{
    auto* o = As<Option>(NewObject(ids::kType_PalvoEngine_UI_Dropdown_OptionData));
    System_Object__ctor(o, nullptr);
    o->m_Text = text;
    o->m_Image = image;
    return o;
}

void SetText(PalvoEngine_UI_Text* text, System_String* value)
{
    using F = void (*)(void*, System_String*, const KovraMethodInfo*);
    auto call = VirtualCall<F>(NullCheck(text), ids::kSlot_PalvoEngine_UI_Text_set_text);
    call.function(call.receiver, value, call.method);
}

PalvoEngine_Transform* TransformOf(void* component) { return PalvoEngine_Component_get_transform(reinterpret_cast<PalvoEngine_Component*>(NullCheck(component)), nullptr); }
PalvoEngine_GameObject* ObjectOf(void* component) { return PalvoEngine_Component_get_gameObject(reinterpret_cast<PalvoEngine_Component*>(NullCheck(component)), nullptr); }
void SetActive(void* component, bool on) { PalvoEngine_GameObject_SetActive(ObjectOf(component), on, nullptr); }
bool Same(void* a, void* b) { return PalvoEngine_Object_op_Equality(reinterpret_cast<PalvoEngine_Object*>(a), reinterpret_cast<PalvoEngine_Object*>(b), nullptr); }

// The component of that type on the object, added when absent.
KovraObject* GetOrAdd(PalvoEngine_GameObject* go, int32_t type)
{
    auto* t = As<System_Type>(TypeObject(type));
    KovraObject* c = PalvoEngine_GameObject_GetComponent_Type(go, t, nullptr);
    if (!IsLive(c)) c = PalvoEngine_GameObject_AddComponent_Type(go, t, nullptr);
    return c;
}

void Fail(Drop* d, int32_t literal, KovraObject* context)
{
    PalvoEngine_Debug_LogError_Object_Object(As<System_Object>(Text(literal)), As<PalvoEngine_Object>(context), nullptr);
    (void)d;
}
}

// ---- OptionData ----------------------------------------------------------------------------------
void PalvoEngine_UI_Dropdown_OptionData__ctor_0(Option* __this, const KovraMethodInfo*) { System_Object__ctor(__this, nullptr); }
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

void PalvoEngine_UI_DropdownItem_OnPointerEnter(PalvoEngine_UI_DropdownItem* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*)
{
    PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_EventSystem_get_current(nullptr);
    if (!IsLive(system)) return;
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(system, ObjectOf(__this), nullptr);
}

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

#define DROPDOWN_REFERENCE(Type, name, field)                                                                      \
    Type* PalvoEngine_UI_Dropdown_get_##name(Drop* __this, const KovraMethodInfo*) { return NullCheck(__this)->field; } \
    void PalvoEngine_UI_Dropdown_set_##name(Drop* __this, Type* value, const KovraMethodInfo*)                       \
    {                                                                                                               \
        NullCheck(__this)->field = value;                                                                           \
        PalvoEngine_UI_Dropdown_RefreshShownValue(__this, nullptr);                                                 \
    }
DROPDOWN_REFERENCE(PalvoEngine_RectTransform, template, m_Template)
DROPDOWN_REFERENCE(PalvoEngine_UI_Text, captionText, m_CaptionText)
DROPDOWN_REFERENCE(PalvoEngine_UI_Image, captionImage, m_CaptionImage)
DROPDOWN_REFERENCE(PalvoEngine_UI_Text, itemText, m_ItemText)
DROPDOWN_REFERENCE(PalvoEngine_UI_Image, itemImage, m_ItemImage)
#undef DROPDOWN_REFERENCE

OptionList* PalvoEngine_UI_Dropdown_get_options(Drop* __this, const KovraMethodInfo*) { return Options(__this); }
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
    const int32_t count = Count(Options(__this));
    if (value == __this->m_Value || count == 0) return;
    __this->m_Value = value < 0 ? 0 : value > count - 1 ? count - 1 : value;
    PalvoEngine_UI_Dropdown_RefreshShownValue(__this, nullptr);
    PalvoEngine_Events_SerializedEvent_1_System_Int32_Invoke(__this->m_OnValueChanged, __this->m_Value, MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Int32_Invoke));
}

void PalvoEngine_UI_Dropdown_Awake(Drop* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Selectable_Awake(__this, MethodOf(ids::kMethod_PalvoEngine_UI_Selectable_Awake));
    auto* runner = As<PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween>(NewObject(ids::kType_PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween));
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween__ctor(runner, nullptr);
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween_Init(runner, __this, nullptr);
    __this->m_AlphaTweenRunner = runner;
    if (IsLive(__this->m_CaptionImage))
        PalvoEngine_Behaviour_set_enabled(__this->m_CaptionImage, IsLive(PalvoEngine_UI_Image_get_sprite(__this->m_CaptionImage, nullptr)), nullptr);
    if (IsLive(__this->m_Template)) SetActive(__this->m_Template, false);
}

void PalvoEngine_UI_Dropdown_RefreshShownValue(Drop* __this, const KovraMethodInfo*)
{
    Option* data = StaticFields<PalvoEngine_UI_Dropdown_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_Dropdown))->s_NoOptionData;
    const int32_t count = Count(Options(__this));
    if (count > 0)
    {
        const int32_t v = __this->m_Value;
        data = As<Option>(At(Options(__this), v < 0 ? 0 : v > count - 1 ? count - 1 : v));
    }
    if (IsLive(__this->m_CaptionText))
        SetText(__this->m_CaptionText, NullCheck(data)->m_Text ? data->m_Text : Text(ids::kLiteral_UIEmpty));
    if (IsLive(__this->m_CaptionImage))
    {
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

void PalvoEngine_UI_Dropdown_AddOptions_List_1_System_String_(Drop* __this, System_Collections_Generic_List_1_System_String* options, const KovraMethodInfo*)
{
    for (int32_t i = 0; i < Count(options); ++i)
        Append(Options(__this), NewOption(As<System_String>(At(options, i)), nullptr));
    PalvoEngine_UI_Dropdown_RefreshShownValue(__this, nullptr);
}

void PalvoEngine_UI_Dropdown_ClearOptions(Drop* __this, const KovraMethodInfo*)
{
    System_Collections_Generic_List_1_System_Object_Clear(AsObjects(Options(__this)), nullptr);
    PalvoEngine_UI_Dropdown_RefreshShownValue(__this, nullptr);
}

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
    PalvoEngine_GameObject_SetActive(templObject, true, nullptr);
    auto* toggle = reinterpret_cast<PalvoEngine_UI_Toggle*>(PalvoEngine_GameObject_GetComponentInChildren_Type_Boolean(
        templObject, As<System_Type>(TypeObject(ids::kType_PalvoEngine_UI_Toggle)), false, nullptr));
    __this->validTemplate = true;
    int32_t failure = 0;
    PalvoEngine_RectTransform* itemRect = nullptr;
    if (!IsLive(toggle) || Same(TransformOf(toggle), templ))
        failure = ids::kLiteral_DropdownNoItem;
    else
    {
        PalvoEngine_Transform* parent = PalvoEngine_Transform_get_parent(TransformOf(toggle), nullptr);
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
    auto* item = reinterpret_cast<PalvoEngine_UI_DropdownItem*>(
        PalvoEngine_GameObject_AddComponent_Type(ObjectOf(toggle), As<System_Type>(TypeObject(ids::kType_PalvoEngine_UI_DropdownItem)), nullptr));
    item->m_Text = __this->m_ItemText;
    item->m_Image = __this->m_ItemImage;
    item->m_Toggle = toggle;
    item->m_RectTransform = itemRect;
    const bool hadCanvas = IsLive(PalvoEngine_GameObject_GetComponent_Type(templObject, As<System_Type>(TypeObject(ids::kType_PalvoEngine_Canvas)), nullptr));
    auto* canvas = reinterpret_cast<PalvoEngine_Canvas*>(GetOrAdd(templObject, ids::kType_PalvoEngine_Canvas));
    (void)hadCanvas;
    PalvoEngine_Canvas_set_overrideSorting(canvas, true, nullptr);
    PalvoEngine_Canvas_set_sortingOrder(canvas, 30000, nullptr);
    GetOrAdd(templObject, ids::kType_PalvoEngine_UI_GraphicRaycaster);
    GetOrAdd(templObject, ids::kType_PalvoEngine_CanvasGroup);
    PalvoEngine_GameObject_SetActive(templObject, false, nullptr);
    __this->validTemplate = true;
}

void PalvoEngine_UI_Dropdown_OnPointerClick(Drop* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { PalvoEngine_UI_Dropdown_Show(__this, nullptr); }
void PalvoEngine_UI_Dropdown_OnSubmit(Drop* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*) { PalvoEngine_UI_Dropdown_Show(__this, nullptr); }
void PalvoEngine_UI_Dropdown_OnCancel(Drop* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*) { PalvoEngine_UI_Dropdown_Hide(__this, nullptr); }

// Opening stops at a valid template for now: the list's cloning and placement are still to come.
void PalvoEngine_UI_Dropdown_Show(Drop* __this, const KovraMethodInfo*)
{
    using F = bool (*)(void*, const KovraMethodInfo*);
    auto active = VirtualCall<F>(NullCheck(__this), ids::kSlot_PalvoEngine_UI_UIComponent_IsActive);
    auto interactable = VirtualCall<F>(__this, ids::kSlot_PalvoEngine_UI_Selectable_IsInteractable);
    if (!active.function(active.receiver, active.method) || !interactable.function(interactable.receiver, interactable.method) || IsLive(__this->m_Dropdown)) return;
    if (!__this->validTemplate) PalvoEngine_UI_Dropdown_SetupTemplate(__this, nullptr);
}

void PalvoEngine_UI_Dropdown_Hide(Drop* __this, const KovraMethodInfo*) { (void)NullCheck(__this); }
