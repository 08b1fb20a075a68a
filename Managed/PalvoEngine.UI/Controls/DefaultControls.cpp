// Hand-written translated code of the default controls factory. Each control is built in one
// order: its objects top down, then their components, then their rectangles.
#include "Managed/PalvoEngine.UI/Controls/ControlsCode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
namespace ids = kovra::ids;

namespace
{
namespace pc = palvo_controls;
using Resources = PalvoEngine_UI_DefaultControls_ControlResources;
using GO = PalvoEngine_GameObject;
using V2 = PalvoEngine_Vector2;
using Statics = PalvoEngine_UI_DefaultControls_StaticFields;

// The block that the static constructor below fills. Callers keep the pointer for the length of
// one method and read sizes and colours through it.
Statics* Defaults() { return StaticFields<Statics>(ClassOf(ids::kType_PalvoEngine_UI_DefaultControls)); }

PalvoEngine_Color Rgba(float r, float g, float b, float a)
{
    PalvoEngine_Color c;
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    return c;
}

// Returns an untyped object that callers reinterpret_cast without a check, so the type id and the
// cast must name the same class.
KovraObject* Add(GO* go, int32_t type) { return PalvoEngine_GameObject_AddComponent_Type(NullCheck(go), pc::TypeOf(type), nullptr); }
// T and the type id are given separately and nothing ties them together; a mismatch would compile
// and misread the object.
template <typename T>
T* Get(GO* go, int32_t type)
{
    return reinterpret_cast<T*>(PalvoEngine_GameObject_GetComponent_Type(NullCheck(go), pc::TypeOf(type), nullptr));
}
// Looks the transform up afresh on each call, so it also works after a later component has
// replaced a plain transform with a rect transform.
PalvoEngine_RectTransform* RectOf(GO* go) { return pc::RectOf(PalvoEngine_GameObject_get_transform(NullCheck(go), nullptr)); }

void SetName(GO* go, int32_t literal) { PalvoEngine_Object_set_name(reinterpret_cast<PalvoEngine_Object*>(NullCheck(go)), Text(literal), nullptr); }
GO* Root(int32_t name, V2 size) { return PalvoEngine_UI_DefaultControls_CreateElementRoot(Text(name), size, nullptr); }
GO* Child(int32_t name, GO* parent) { return PalvoEngine_UI_DefaultControls_CreateChild(Text(name), parent, nullptr); }

// The colour is passed by value because the virtual call takes its signature from the argument
// types.
void SetColor(KovraObject* graphic, PalvoEngine_Color c) { pc::Virtual<void>(graphic, ids::kSlot_PalvoEngine_UI_Graphic_set_color, c); }
void SetText(PalvoEngine_UI_Text* text, System_String* value) { pc::Virtual<void>(text, ids::kSlot_PalvoEngine_UI_Text_set_text, value); }

// An image of that sprite, sliced or simple, in the colour given.
PalvoEngine_UI_Image* AddImage(GO* go, PalvoEngine_Sprite* sprite, bool sliced, const PalvoEngine_Color* color)
{
    auto* image = reinterpret_cast<PalvoEngine_UI_Image*>(Add(go, ids::kType_PalvoEngine_UI_Image));
    PalvoEngine_UI_Image_set_sprite(image, sprite, nullptr);
    // Without the flag the type is left as the new component has it, not written back to simple.
    if (sliced) PalvoEngine_UI_Image_set_type(image, 1, nullptr);
    // A null colour means leave the component's own colour alone, which is how the checkmarks and
    // masks are made.
    if (color) SetColor(image, *color);
    return image;
}

// Sets the shared text colour but no string. A caller that wants another colour must set it after
// this call, as the input field's prompt does.
PalvoEngine_UI_Text* AddText(GO* go)
{
    auto* text = reinterpret_cast<PalvoEngine_UI_Text*>(Add(go, ids::kType_PalvoEngine_UI_Text));
    PalvoEngine_UI_DefaultControls_ApplyDefaultTextColor(text, nullptr);
    return text;
}

// Anchors are fractions of the parent's rectangle: 0 is left or bottom, 1 is right or top.
void Anchors(GO* go, float minX, float minY, float maxX, float maxY) { pc::SetAnchors(RectOf(go), pc::V2(minX, minY), pc::V2(maxX, maxY)); }
// Moves the anchors only. The size delta stays and is now added to the parent's size, so callers
// follow this with a zero size delta or with offsets.
void Stretch(GO* go) { Anchors(go, 0, 0, 1, 1); }
void SizeDelta(GO* go, float x, float y) { PalvoEngine_RectTransform_set_sizeDelta(RectOf(go), pc::V2(x, y), nullptr); }
V2 SizeDeltaOf(GO* go) { return PalvoEngine_RectTransform_get_sizeDelta(RectOf(go), nullptr); }
void Position(GO* go, float x, float y) { PalvoEngine_RectTransform_set_anchoredPosition(RectOf(go), pc::V2(x, y), nullptr); }
void Pivot(GO* go, float x, float y) { PalvoEngine_RectTransform_set_pivot(RectOf(go), pc::V2(x, y), nullptr); }
// Distances of the lower left and upper right corners from their anchors. On a stretched object,
// positive minimums and negative maximums both move the edges inward.
void Offsets(GO* go, float minX, float minY, float maxX, float maxY)
{
    PalvoEngine_RectTransform_set_offsetMin(RectOf(go), pc::V2(minX, minY), nullptr);
    PalvoEngine_RectTransform_set_offsetMax(RectOf(go), pc::V2(maxX, maxY), nullptr);
}

// A scroll bar turned to run bottom to top, its rectangle's axes flipped with it.
PalvoEngine_UI_Scrollbar* TurnUpright(GO* bar)
{
    auto* scrollbar = Get<PalvoEngine_UI_Scrollbar>(bar, ids::kType_PalvoEngine_UI_Scrollbar);
    // The last argument asks for the layout to be flipped as well: a bar of 160 by 20 becomes 20
    // by 160.
    PalvoEngine_UI_Scrollbar_SetDirection(scrollbar, 2, true, nullptr);
    return scrollbar;
}

// Placed along the right edge, as wide as it is thick.
void AlongRight(GO* bar)
{
    // Both anchors sit at x = 1, so the width comes from the size delta alone, while the height
    // follows the parent.
    Anchors(bar, 1, 0, 1, 1);
    Pivot(bar, 1, 1);
    // Keeps x as the thickness, so the bar must already be upright: 20 by 160 gives 20 and full
    // height. Called before TurnUpright it would keep 160 as the width.
    SizeDelta(bar, SizeDeltaOf(bar).x, 0);
}

// Appends in place to the dropdown's own list and does not refresh what is shown; the caller does
// that once after the last option.
void AppendOption(PalvoEngine_UI_Dropdown* dropdown, int32_t literal)
{
    auto* option = As<PalvoEngine_UI_Dropdown_OptionData>(NewObject(ids::kType_PalvoEngine_UI_Dropdown_OptionData));
    PalvoEngine_UI_Dropdown_OptionData__ctor_String(option, Text(literal), nullptr);
    // The list code used is the one for System_Object elements, hence the casts of both the list
    // and the option.
    System_Collections_Generic_List_1_System_Object_Add(
        reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(PalvoEngine_UI_Dropdown_get_options(dropdown, nullptr)), As<System_Object>(option), nullptr);
}
}

// ---- constants and helpers -----------------------------------------------------------------------
void PalvoEngine_UI_DefaultControls__cctor(const KovraMethodInfo*)
{
    Statics* s = StaticFields<Statics>(ClassOf(ids::kType_PalvoEngine_UI_DefaultControls));
    // Width by height: thick for controls such as buttons and input fields, thin for toggles,
    // sliders and scroll bars, square for images.
    s->s_ThickElementSize = pc::V2(160, 30);
    s->s_ThinElementSize = pc::V2(160, 20);
    s->s_ImageElementSize = pc::V2(100, 100);
    s->s_DefaultSelectableColor = Rgba(1, 1, 1, 1);
    // White at about 100/255 opacity, so what lies behind a panel shows through.
    s->s_PanelColor = Rgba(1, 1, 1, 0.392f);
    // 50/255 is about 0.196 in each channel, an opaque dark grey.
    s->s_TextColor = Rgba(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1);
}

// The result has no parent and sits on its initial layer; placing it in a scene is left to the
// caller.
PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreateElementRoot(System_String* name, PalvoEngine_Vector2 size, const KovraMethodInfo*)
{
    auto* go = As<GO>(NewObject(ids::kType_PalvoEngine_GameObject));
    PalvoEngine_GameObject__ctor_String(go, name, MethodOf(ids::kMethod_PalvoEngine_GameObject__ctor_String));
    // The rect transform must be added before the size can be set, as a new object is not given
    // one here.
    auto* rect = reinterpret_cast<PalvoEngine_RectTransform*>(Add(go, ids::kType_PalvoEngine_RectTransform));
    PalvoEngine_RectTransform_set_sizeDelta(rect, size, nullptr);
    return go;
}

PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreateChild(System_String* name, PalvoEngine_GameObject* parent, const KovraMethodInfo*)
{
    auto* go = As<GO>(NewObject(ids::kType_PalvoEngine_GameObject));
    PalvoEngine_GameObject__ctor_String(go, name, MethodOf(ids::kMethod_PalvoEngine_GameObject__ctor_String));
    // Added before parenting, so the link is made with the transform the child will keep. No size
    // is set; the control's layout steps do that.
    Add(go, ids::kType_PalvoEngine_RectTransform);
    PalvoEngine_UI_DefaultControls_SetParentAndAlign(go, parent, nullptr);
    return go;
}

// Keeps the child's local placement, not its world one, and moves it onto the parent's layer.
void PalvoEngine_UI_DefaultControls_SetParentAndAlign(PalvoEngine_GameObject* child, PalvoEngine_GameObject* parent, const KovraMethodInfo*)
{
    // Without a live parent the child stays at the top level and keeps its layer.
    if (!IsLive(parent)) return;
    PalvoEngine_Transform_SetParent_Transform_Boolean(PalvoEngine_GameObject_get_transform(NullCheck(child), nullptr), PalvoEngine_GameObject_get_transform(parent, nullptr),
                                                      false, nullptr);
    // Covers the whole subtree, which matters for scroll bars: they arrive with a sliding area and
    // a handle already beneath them.
    PalvoEngine_UI_DefaultControls_SetLayerRecursively(child, PalvoEngine_GameObject_get_layer(parent, nullptr), nullptr);
}

// Sets the object first and then goes down through its children, ending at those with none. For a
// scroll bar the order is bar, sliding area, handle.
void PalvoEngine_UI_DefaultControls_SetLayerRecursively(PalvoEngine_GameObject* go, int32_t layer, const KovraMethodInfo*)
{
    PalvoEngine_GameObject_set_layer(NullCheck(go), layer, nullptr);
    PalvoEngine_Transform* t = PalvoEngine_GameObject_get_transform(go, nullptr);
    for (int32_t i = 0; i < PalvoEngine_Transform_get_childCount(t, nullptr); ++i)
        PalvoEngine_UI_DefaultControls_SetLayerRecursively(pc::GameObjectOf(PalvoEngine_Transform_GetChild(t, i, nullptr)), layer, nullptr);
}

void PalvoEngine_UI_DefaultControls_ApplyDefaultTextColor(PalvoEngine_UI_Text* text, const KovraMethodInfo*) { SetColor(text, Defaults()->s_TextColor); }

// ---- simple controls -----------------------------------------------------------------------------
PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreatePanel(Resources resources, const KovraMethodInfo*)
{
    Statics* s = Defaults();
    GO* root = Root(ids::kLiteral_DefaultPanelName, s->s_ThickElementSize);
    // The colour is passed as a pointer into the static block; AddImage copies it during the call
    // and does not keep the pointer.
    AddImage(root, resources.background, true, &s->s_PanelColor);
    // The root was made 160 by 30, and once stretched that size delta would make it 160 wider and
    // 30 taller than its parent. The zero size delta below removes the excess.
    Stretch(root);
    Position(root, 0, 0);
    SizeDelta(root, 0, 0);
    return root;
}

PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreateButton(Resources resources, const KovraMethodInfo*)
{
    Statics* s = Defaults();
    GO* root = Root(ids::kLiteral_DefaultButtonName, s->s_ThickElementSize);
    // A plain object: the text brings its rect transform.
    auto* caption = As<GO>(NewObject(ids::kType_PalvoEngine_GameObject));
    PalvoEngine_GameObject__ctor_String(caption, Text(ids::kLiteral_DefaultTextName), MethodOf(ids::kMethod_PalvoEngine_GameObject__ctor_String));
    PalvoEngine_UI_DefaultControls_SetParentAndAlign(caption, root, nullptr);

    AddImage(root, resources.standard, true, &s->s_DefaultSelectableColor);
    // Added after the image, so the button finds a graphic already on its object. No target
    // graphic is assigned here, unlike in the toggle.
    Add(root, ids::kType_PalvoEngine_UI_Button);
    // Must come before Stretch, which needs the rect transform that the text brings to the
    // caption.
    PalvoEngine_UI_Text* text = AddText(caption);
    // The same literal names the object and serves as its caption.
    SetText(text, Text(ids::kLiteral_DefaultButtonName));
    PalvoEngine_UI_Text_set_alignment(text, 4, nullptr);

    Stretch(caption);
    SizeDelta(caption, 0, 0);
    return root;
}

PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreateText(Resources, const KovraMethodInfo*)
{
    GO* root = Root(ids::kLiteral_DefaultTextName, Defaults()->s_ThickElementSize);
    SetText(AddText(root), Text(ids::kLiteral_DefaultTextCaption));
    return root;
}

PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreateImage(Resources, const KovraMethodInfo*)
{
    GO* root = Root(ids::kLiteral_DefaultImageName, Defaults()->s_ImageElementSize);
    // No sprite or colour is given, so the image keeps the component's initial look. The resources
    // argument is unused because of this.
    Add(root, ids::kType_PalvoEngine_UI_Image);
    return root;
}

PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreateRawImage(Resources, const KovraMethodInfo*)
{
    GO* root = Root(ids::kLiteral_DefaultRawImageName, Defaults()->s_ImageElementSize);
    Add(root, ids::kType_PalvoEngine_UI_RawImage);
    return root;
}

PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreateToggle(Resources resources, const KovraMethodInfo*)
{
    Statics* s = Defaults();
    GO* root = Root(ids::kLiteral_DefaultToggleName, s->s_ThinElementSize);
    GO* background = Child(ids::kLiteral_DefaultBackgroundName, root);
    // A child of the box rather than of the root, so the mark stays centred when the box is moved.
    GO* checkmark = Child(ids::kLiteral_DefaultCheckmarkName, background);
    GO* label = Child(ids::kLiteral_DefaultLabelName, root);

    auto* toggle = reinterpret_cast<PalvoEngine_UI_Toggle*>(Add(root, ids::kType_PalvoEngine_UI_Toggle));
    PalvoEngine_UI_Toggle_set_isOn(toggle, true, nullptr);
    PalvoEngine_UI_Image* box = AddImage(background, resources.standard, true, &s->s_DefaultSelectableColor);
    PalvoEngine_UI_Image* mark = AddImage(checkmark, resources.checkmark, false, nullptr);
    SetText(AddText(label), Text(ids::kLiteral_DefaultToggleName));
    // The box is the graphic that the selectable's states act on, while the mark is the separate
    // one kept in the toggle's own field.
    PalvoEngine_UI_Selectable_set_targetGraphic(toggle, box, nullptr);
    toggle->graphic = mark;

    // Pinned to the top left corner. With a centred pivot, the centre at (10, -10) and a size of
    // 20 put the box at 0 to 20 both ways, filling the root's height of 20.
    Anchors(background, 0, 1, 0, 1);
    Position(background, 10, -10);
    SizeDelta(background, 20, 20);
    Anchors(checkmark, 0.5f, 0.5f, 0.5f, 0.5f);
    Position(checkmark, 0, 0);
    SizeDelta(checkmark, 20, 20);
    Stretch(label);
    // Starts 23 from the left, just past the 20 wide box. In a root of 160 by 20 the label is 160
    // - 23 - 5 = 132 wide and 20 - 1 - 2 = 17 high.
    Offsets(label, 23, 1, -5, -2);
    return root;
}

PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreateInputField(Resources resources, const KovraMethodInfo*)
{
    Statics* s = Defaults();
    GO* root = Root(ids::kLiteral_DefaultInputFieldName, s->s_ThickElementSize);
    GO* placeholder = Child(ids::kLiteral_DefaultPlaceholderName, root);
    GO* textObject = Child(ids::kLiteral_DefaultTextName, root);

    AddImage(root, resources.inputField, true, &s->s_DefaultSelectableColor);
    auto* field = reinterpret_cast<PalvoEngine_UI_InputField*>(Add(root, ids::kType_PalvoEngine_UI_InputField));
    PalvoEngine_UI_Text* text = AddText(textObject);
    SetText(text, Text(ids::kLiteral_UIEmpty));
    // Typed text is shown as it is, so markup tags entered by a user are not interpreted.
    PalvoEngine_UI_Text_set_richText(text, false, nullptr);
    PalvoEngine_UI_Text* prompt = AddText(placeholder);
    SetText(prompt, Text(ids::kLiteral_DefaultPlaceholderPrompt));
    PalvoEngine_UI_Text_set_fontStyle(prompt, 2, nullptr);
    // A copy of the struct, so halving the alpha from 1 to 0.5 leaves the shared text colour
    // untouched.
    PalvoEngine_Color faded = s->s_TextColor;
    faded.a *= 0.5f;
    // Comes after AddText, which would otherwise overwrite the faded colour with the full one.
    SetColor(prompt, faded);
    PalvoEngine_UI_InputField_set_textComponent(field, text, nullptr);
    PalvoEngine_UI_InputField_set_placeholder(field, prompt, nullptr);

    // Both texts get the same rectangle, so the prompt and the typed text start at the same place.
    // In a root of 160 by 30 it is 140 by 17.
    GO* inner[] = {placeholder, textObject};
    for (GO* go : inner)
    {
        Stretch(go);
        SizeDelta(go, 0, 0);
        Offsets(go, 10, 6, -10, -7);
    }
    return root;
}

// ---- deeper controls -----------------------------------------------------------------------------
PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreateSlider(Resources resources, const KovraMethodInfo*)
{
    Statics* s = Defaults();
    GO* root = Root(ids::kLiteral_DefaultSliderName, s->s_ThinElementSize);
    GO* background = Child(ids::kLiteral_DefaultBackgroundName, root);
    GO* fillArea = Child(ids::kLiteral_DefaultFillAreaName, root);
    GO* fill = Child(ids::kLiteral_DefaultFillName, fillArea);
    GO* handleArea = Child(ids::kLiteral_DefaultHandleSlideAreaName, root);
    GO* handle = Child(ids::kLiteral_DefaultHandleName, handleArea);

    AddImage(background, resources.background, true, &s->s_DefaultSelectableColor);
    // The middle half of the height: in a root 20 high the track is 10 high.
    Anchors(background, 0, 0.25f, 1, 0.75f);
    SizeDelta(background, 0, 0);
    Anchors(fillArea, 0, 0.25f, 1, 0.75f);
    // With a centred pivot, a shift of -5 and a size delta of -20 inset the area by 5 on the left
    // and 15 on the right. In a root 160 wide it runs from 5 to 145.
    Position(fillArea, -5, 0);
    SizeDelta(fillArea, -20, 0);
    AddImage(fill, resources.standard, true, &s->s_DefaultSelectableColor);
    SizeDelta(fill, 10, 0);
    // Leaves 10 free at each end, half the handle's width of 20, so a handle centred on either end
    // of the area still lies within the root.
    SizeDelta(handleArea, -20, 0);
    Anchors(handleArea, 0, 0, 1, 1);
    PalvoEngine_UI_Image* knob = AddImage(handle, resources.knob, false, &s->s_DefaultSelectableColor);
    SizeDelta(handle, 20, 0);

    // Added once the rectangles and images exist, since the calls below hand it the fill, the
    // handle and the knob image.
    auto* slider = reinterpret_cast<PalvoEngine_UI_Slider*>(Add(root, ids::kType_PalvoEngine_UI_Slider));
    PalvoEngine_UI_Slider_set_fillRect(slider, RectOf(fill), nullptr);
    PalvoEngine_UI_Slider_set_handleRect(slider, RectOf(handle), nullptr);
    PalvoEngine_UI_Selectable_set_targetGraphic(slider, knob, nullptr);
    PalvoEngine_UI_Slider_SetDirection(slider, 0, true, nullptr);
    return root;
}

PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreateScrollbar(Resources resources, const KovraMethodInfo*)
{
    Statics* s = Defaults();
    GO* root = Root(ids::kLiteral_DefaultScrollbarName, s->s_ThinElementSize);
    GO* slidingArea = Child(ids::kLiteral_DefaultSlidingAreaName, root);
    GO* handle = Child(ids::kLiteral_DefaultHandleName, slidingArea);

    AddImage(root, resources.background, true, &s->s_DefaultSelectableColor);
    PalvoEngine_UI_Image* handleImage = AddImage(handle, resources.standard, true, &s->s_DefaultSelectableColor);
    // Takes 20 off both axes, so in a root of 160 by 20 the area is 140 by 0. The handle's size
    // delta of 20 by 20 gives this back: anchored across the whole area it covers 160 by 20.
    SizeDelta(slidingArea, -20, -20);
    Anchors(slidingArea, 0, 0, 1, 1);
    SizeDelta(handle, 20, 20);

    auto* scrollbar = reinterpret_cast<PalvoEngine_UI_Scrollbar*>(Add(root, ids::kType_PalvoEngine_UI_Scrollbar));
    PalvoEngine_UI_Scrollbar_set_handleRect(scrollbar, RectOf(handle), nullptr);
    PalvoEngine_UI_Selectable_set_targetGraphic(scrollbar, handleImage, nullptr);
    return root;
}

PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreateDropdown(Resources resources, const KovraMethodInfo*)
{
    Statics* s = Defaults();
    GO* root = Root(ids::kLiteral_DefaultDropdownName, s->s_ThickElementSize);
    GO* label = Child(ids::kLiteral_DefaultLabelName, root);
    GO* arrow = Child(ids::kLiteral_DefaultArrowName, root);
    // Holds the list part: the viewport, the content and one sample item are nested beneath it in
    // that order, while the label and arrow belong to the closed control.
    GO* templ = Child(ids::kLiteral_DefaultTemplateName, root);
    GO* viewport = Child(ids::kLiteral_DefaultViewportName, templ);
    GO* content = Child(ids::kLiteral_DefaultContentName, viewport);
    GO* item = Child(ids::kLiteral_DefaultItemName, content);
    GO* itemBackground = Child(ids::kLiteral_DefaultItemBackgroundName, item);
    GO* itemCheckmark = Child(ids::kLiteral_DefaultItemCheckmarkName, item);
    GO* itemLabel = Child(ids::kLiteral_DefaultItemLabelName, item);

    // Built as a complete control with no parent and then attached, so its inner objects take the
    // template's layer at that point.
    GO* bar = PalvoEngine_UI_DefaultControls_CreateScrollbar(resources, nullptr);
    SetName(bar, ids::kLiteral_DefaultScrollbarName);
    PalvoEngine_UI_DefaultControls_SetParentAndAlign(bar, templ, nullptr);
    PalvoEngine_UI_Scrollbar* scrollbar = TurnUpright(bar);
    // Has to follow TurnUpright, because it reads the bar's thickness from x.
    AlongRight(bar);

    auto* itemToggle = reinterpret_cast<PalvoEngine_UI_Toggle*>(Add(item, ids::kType_PalvoEngine_UI_Toggle));
    PalvoEngine_UI_Toggle_set_isOn(itemToggle, true, nullptr);
    const PalvoEngine_Color light = Rgba(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1);
    // No sprite, so the row is a plain rectangle in light grey, 245/255 or about 0.96.
    PalvoEngine_UI_Image* itemBackgroundImage = AddImage(itemBackground, nullptr, false, &light);
    PalvoEngine_UI_Image* itemMark = AddImage(itemCheckmark, resources.checkmark, false, nullptr);
    PalvoEngine_UI_Text* itemText = AddText(itemLabel);
    PalvoEngine_UI_Text_set_alignment(itemText, 3, nullptr);
    PalvoEngine_UI_Selectable_set_targetGraphic(itemToggle, itemBackgroundImage, nullptr);
    itemToggle->graphic = itemMark;

    AddImage(templ, resources.standard, true, nullptr);
    auto* scroll = reinterpret_cast<PalvoEngine_UI_ScrollRect*>(Add(templ, ids::kType_PalvoEngine_UI_ScrollRect));
    PalvoEngine_UI_ScrollRect_set_content(scroll, RectOf(content), nullptr);
    PalvoEngine_UI_ScrollRect_set_viewport(scroll, RectOf(viewport), nullptr);
    PalvoEngine_UI_ScrollRect_set_horizontal(scroll, false, nullptr);
    PalvoEngine_UI_ScrollRect_set_movementType(scroll, 2, nullptr);
    PalvoEngine_UI_ScrollRect_set_verticalScrollbar(scroll, scrollbar, nullptr);
    PalvoEngine_UI_ScrollRect_set_verticalScrollbarVisibility(scroll, 2, nullptr);
    PalvoEngine_UI_ScrollRect_set_verticalScrollbarSpacing(scroll, -3, nullptr);

    auto* mask = reinterpret_cast<PalvoEngine_UI_Mask*>(Add(viewport, ids::kType_PalvoEngine_UI_Mask));
    // The mask's image is there to clip the content and is not itself drawn.
    PalvoEngine_UI_Mask_set_showMaskGraphic(mask, false, nullptr);
    AddImage(viewport, resources.mask, true, nullptr);

    PalvoEngine_UI_Text* caption = AddText(label);
    PalvoEngine_UI_Text_set_alignment(caption, 3, nullptr);
    AddImage(arrow, resources.dropdown, false, nullptr);
    // The root's image becomes the dropdown's target graphic, so state changes show on the closed
    // control and not on its list.
    PalvoEngine_UI_Image* face = AddImage(root, resources.standard, true, &s->s_DefaultSelectableColor);

    auto* dropdown = reinterpret_cast<PalvoEngine_UI_Dropdown*>(Add(root, ids::kType_PalvoEngine_UI_Dropdown));
    PalvoEngine_UI_Selectable_set_targetGraphic(dropdown, face, nullptr);
    PalvoEngine_UI_Dropdown_set_template(dropdown, RectOf(templ), nullptr);
    PalvoEngine_UI_Dropdown_set_captionText(dropdown, caption, nullptr);
    PalvoEngine_UI_Dropdown_set_itemText(dropdown, itemText, nullptr);
    // Gives the sample item the first option's text, so the template does not hold an empty row.
    SetText(itemText, Text(ids::kLiteral_DefaultOptionA));
    AppendOption(dropdown, ids::kLiteral_DefaultOptionA);
    AppendOption(dropdown, ids::kLiteral_DefaultOptionB);
    AppendOption(dropdown, ids::kLiteral_DefaultOptionC);
    // Called after the caption text and the three options are in place, since AppendOption changes
    // the list without updating the display.
    PalvoEngine_UI_Dropdown_RefreshShownValue(dropdown, nullptr);

    Stretch(label);
    // Stops 25 short of the right edge to leave room for the arrow.
    Offsets(label, 10, 6, -25, -7);
    Anchors(arrow, 1, 0.5f, 1, 0.5f);
    SizeDelta(arrow, 20, 20);
    // The centre is 15 in from the right edge and the width is 20, so the arrow takes up 5 to 25
    // from that edge and meets the end of the label.
    Position(arrow, -15, 0);
    // Anchored to the root's bottom edge with its pivot at the top, so the list hangs down from
    // there: 150 high, as wide as the root, its top overlapping the root by 2.
    Anchors(templ, 0, 0, 1, 0);
    Pivot(templ, 0.5f, 1);
    Position(templ, 0, 2);
    SizeDelta(templ, 0, 150);
    Anchors(viewport, 0, 0, 1, 1);
    // With the pivot at the left, set just below, the 18 comes off the right side, where the
    // scroll bar stands.
    SizeDelta(viewport, -18, 0);
    Pivot(viewport, 0, 1);
    // Fixed to the viewport's top edge with the pivot there too, so a change of height extends the
    // content downward.
    Anchors(content, 0, 1, 1, 1);
    Pivot(content, 0.5f, 1);
    Position(content, 0, 0);
    SizeDelta(content, 0, 28);
    // Centred in content 28 high, the row of 20 leaves 4 above and 4 below.
    Anchors(item, 0, 0.5f, 1, 0.5f);
    SizeDelta(item, 0, 20);
    Stretch(itemBackground);
    SizeDelta(itemBackground, 0, 0);
    // With its centre 10 from the left and a width of 20, the mark fills the first 20 of the row;
    // the label's left offset of 20 begins where it ends.
    Anchors(itemCheckmark, 0, 0.5f, 0, 0.5f);
    SizeDelta(itemCheckmark, 20, 20);
    Position(itemCheckmark, 10, 0);
    Stretch(itemLabel);
    Offsets(itemLabel, 20, 1, -10, -2);

    // Done last, after the list has been built and laid out, so that a new dropdown starts closed.
    PalvoEngine_GameObject_SetActive(templ, false, nullptr);
    return root;
}

PalvoEngine_GameObject* PalvoEngine_UI_DefaultControls_CreateScrollView(Resources resources, const KovraMethodInfo*)
{
    Statics* s = Defaults();
    // Uses its own size of 200 by 200 rather than one of the shared element sizes.
    GO* root = Root(ids::kLiteral_DefaultScrollViewName, pc::V2(200, 200));
    GO* viewport = Child(ids::kLiteral_DefaultViewportName, root);
    GO* content = Child(ids::kLiteral_DefaultContentName, viewport);

    GO* horizontal = PalvoEngine_UI_DefaultControls_CreateScrollbar(resources, nullptr);
    SetName(horizontal, ids::kLiteral_DefaultHorizontalBarName);
    PalvoEngine_UI_DefaultControls_SetParentAndAlign(horizontal, root, nullptr);
    Anchors(horizontal, 0, 0, 1, 0);
    Pivot(horizontal, 0, 0);
    // The anchors already span the width, so x becomes 0, and y keeps the bar's thickness of 20.
    // This bar is not turned, so its thickness is still in y.
    SizeDelta(horizontal, 0, SizeDeltaOf(horizontal).y);

    // A second, separate scroll bar, turned upright before it is placed because AlongRight depends
    // on the flipped size.
    GO* vertical = PalvoEngine_UI_DefaultControls_CreateScrollbar(resources, nullptr);
    SetName(vertical, ids::kLiteral_DefaultVerticalBarName);
    PalvoEngine_UI_DefaultControls_SetParentAndAlign(vertical, root, nullptr);
    TurnUpright(vertical);
    AlongRight(vertical);

    Stretch(viewport);
    SizeDelta(viewport, 0, 0);
    Pivot(viewport, 0, 1);
    Anchors(content, 0, 1, 1, 1);
    // 300 high in a view of 200, so a new scroll view has 100 to scroll vertically. A zero x keeps
    // the content as wide as the viewport.
    SizeDelta(content, 0, 300);
    Pivot(content, 0, 1);

    auto* scroll = reinterpret_cast<PalvoEngine_UI_ScrollRect*>(Add(root, ids::kType_PalvoEngine_UI_ScrollRect));
    PalvoEngine_UI_ScrollRect_set_content(scroll, RectOf(content), nullptr);
    PalvoEngine_UI_ScrollRect_set_viewport(scroll, RectOf(viewport), nullptr);
    // CreateScrollbar returns the object and not the component, so the scroll bar has to be looked
    // up on it.
    PalvoEngine_UI_ScrollRect_set_horizontalScrollbar(scroll, Get<PalvoEngine_UI_Scrollbar>(horizontal, ids::kType_PalvoEngine_UI_Scrollbar), nullptr);
    PalvoEngine_UI_ScrollRect_set_verticalScrollbar(scroll, Get<PalvoEngine_UI_Scrollbar>(vertical, ids::kType_PalvoEngine_UI_Scrollbar), nullptr);
    // Both bars get the same visibility mode and the same spacing of -3, matching the dropdown's
    // list; change them together to keep the controls alike.
    PalvoEngine_UI_ScrollRect_set_horizontalScrollbarVisibility(scroll, 2, nullptr);
    PalvoEngine_UI_ScrollRect_set_verticalScrollbarVisibility(scroll, 2, nullptr);
    PalvoEngine_UI_ScrollRect_set_horizontalScrollbarSpacing(scroll, -3, nullptr);
    PalvoEngine_UI_ScrollRect_set_verticalScrollbarSpacing(scroll, -3, nullptr);

    // The panel colour is used here, so the view's background is as translucent as a panel's.
    AddImage(root, resources.background, true, &s->s_PanelColor);
    auto* mask = reinterpret_cast<PalvoEngine_UI_Mask*>(Add(viewport, ids::kType_PalvoEngine_UI_Mask));
    PalvoEngine_UI_Mask_set_showMaskGraphic(mask, false, nullptr);
    // The mask sprite shapes the clipped area. It goes on the viewport and not the root, so the
    // scroll bars, which are children of the root, are not clipped by it.
    AddImage(viewport, resources.mask, true, nullptr);
    return root;
}
