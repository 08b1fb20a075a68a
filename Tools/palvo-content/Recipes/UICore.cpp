// With --ui: level0's root "UI", an overlay canvas at scale 1 (480 x 640 units on the 480 x 640
// screen), and its graphics, stored through the script serializer: the test graphics (the swatch
// with a shadow), then images under a stencil mask ("Mask", its own graphic not shown) and under a
// rectangle mask ("Clip"), a nine-sliced "Panel" of the sprite "Button", a raw image "Raw" of a
// quarter of "Checker", a canvas scaler on "UI", the vertical layout group "Menu", the "Card" with
// its text "Label"; the root "EventSystem" with its standalone module, a graphic raycaster on "UI"
// and the world canvas "Sign Canvas" with its yellow "Sign".
#include <cstring>
#include <iterator>
#include <vector>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/palvo-content/Recipes/Recipes.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
// A child of "UI" anchored and pivoted at its lower-left corner: (x, y, w, h) in canvas units.
struct UINode
{
    // Also the key by which AddUICoreRoot finds the object again to activate it, so it has to be
    // unique in the file.
    const char* name;
    const char* script;  // ScriptTests class
    int64_t scriptPathID;
    // Both anchors sit on one point, so w and h are the real size. A negative size is allowed:
    // "Shrunk" is -10 wide.
    float x, y, w, h;
    // Read only for graphics; the layout probe "Sizer" leaves it empty.
    PalvoEngine_Color color;
};

// The order of the rows fixes the order of the path IDs. A graphic takes four (object, rect
// transform, renderer, script), "Swatch" a fifth for its shadow, and "Sizer" three because it has
// no renderer.
const UINode kUINodes[] = {
    {"Swatch", "QuadGraphic", kUIQuadGraphicScriptPathID, 20, 20, 80, 80, {1, 0, 0, 1}},
    {"Glass", "ModernQuadGraphic", kUIModernQuadGraphicScriptPathID, 120, 20, 80, 80, {0, 1, 0, 0.5f}},
    {"Shrunk", "ModernQuadGraphic", kUIModernQuadGraphicScriptPathID, 220, 20, -10, 80, {1, 1, 1, 1}},
    {"Sizer", "LayoutPassProbe", kUILayoutPassProbeScriptPathID, 300, 20, 10, 10, {}},
};

// The UI assembly's components: an image (white, green...), with a stencil mask or a rectangle mask
// on the same object; (x, y, w, h) from the parent's lower-left corner.
enum class UIPart
{
    // Every part except RectMask gets a canvas renderer and a graphic script.
    Image,
    // An image first, then a mask component on the same object, which takes one more path ID.
    MaskImage,
    // Has neither renderer nor graphic, so the node's colour is not read.
    RectMask,
    SlicedImage,  // sprite "Button"
    RawImage,     // texture "Checker", its bottom-left quarter
};
struct UIMaskNode
{
    const char* name;
    // Either "UI" or the name of an earlier row; a node whose parent is not found is left out.
    const char* parent;
    UIPart part;
    float x, y, w, h;
    PalvoEngine_Color color;
};

// Parents must stand before their children, because AddMaskNode searches only what has been made
// so far. "Inside" and "Clipped" start at (40, 40) of an 80 x 80 parent and run past it, so just a
// 40 x 40 corner of each lies within the mask. "Gone" starts at x 100, beyond the 80 of "Clip",
// and lies wholly outside.
const UIMaskNode kUIMaskNodes[] = {
    {"Mask", "UI", UIPart::MaskImage, 20, 120, 80, 80, {1, 1, 1, 1}},
    {"Inside", "Mask", UIPart::Image, 40, 40, 120, 80, {0, 1, 0, 1}},
    {"Clip", "UI", UIPart::RectMask, 200, 120, 80, 80, {}},
    {"Clipped", "Clip", UIPart::Image, 40, 40, 120, 80, {1, 0, 1, 1}},
    {"Gone", "Clip", UIPart::Image, 100, 0, 40, 40, {1, 1, 0, 1}},
    {"Panel", "UI", UIPart::SlicedImage, 260, 20, 200, 100, {1, 1, 1, 1}},
    {"Raw", "UI", UIPart::RawImage, 380, 140, 80, 80, {1, 1, 1, 1}},
};

// Where the sample's "Checker" texture lies in the shared assets file.
constexpr int64_t kCheckerTexturePathID = 10;

// A managed engine object standing for an object of another file of the bundle.
template <class T>
T* ExternalObject(RecipeFile& file, const char* className, const char* fileName, int64_t pathID)
{
    // Without the class the result is null and no external entry is made, so the field that
    // receives it simply stays empty.
    ScriptingClass* klass = FindScriptingClass("PalvoEngine.dll", "PalvoEngine", className);
    if (klass == nullptr)
        return nullptr;
    auto* object = reinterpret_cast<PalvoEngine_Object*>(ScriptingObjectNew(klass));
    // The fresh instance ID is the link between the two halves: the managed object carries it, and
    // the entry in externals pairs the same ID with the file name and path ID of the real object.
    // Each call makes a new pair, even for a target that was named before.
    const int32_t id = Object::NextRuntimeInstanceIDNoLock();
    file.externals.push_back(RecipeFile::External{id, fileName, pathID});
    object->m_InstanceID = id;
    return reinterpret_cast<T*>(object);
}

UI::RectTransform* AddRect(RecipeFile& file, const char* name, UI::RectTransform* parent, int64_t& pathID)
{
    // Created with a rect transform in place of a plain one, which is what makes the cast below
    // valid. A null parent leaves the object a root. The two path IDs go to the object first and
    // its transform second. The object is not put on any activation list; that is left to the
    // caller.
    Palvo::GameObject* go = CreateGameObjectWithHideFlags(name, false, 0, UI::RectTransform::kClassName, nullptr);
    auto* rect = static_cast<UI::RectTransform*>(go->FindTransform());
    if (parent != nullptr)
        rect->SetParent(parent, kKeepLocalValues);
    file.Add(go, pathID++);
    file.Add(rect, pathID++);
    return rect;
}

MonoBehaviour* AddUIComponent(RecipeFile& file, Palvo::GameObject& go, const char* className, int64_t scriptPathID, int64_t& pathID, ScriptingObject*& instance)
{
    // Cleared first, so that after a failed lookup the caller sees null both here and in the
    // return value, and never the instance of the component added before. A failed lookup also
    // uses no path ID.
    instance = nullptr;
    ScriptingClass* klass = FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", className);
    if (klass == nullptr)
        return nullptr;
    instance = ScriptingObjectNew(klass);
    // The script is registered under its full name, while the class lookup above takes the
    // namespace and the class name apart. The script path ID has to be the one AddUICoreScripts
    // registers for the same class.
    MonoBehaviour* behaviour = AddScriptComponent(file, go, std::string("PalvoEngine.UI.") + className, scriptPathID, pathID++, "PalvoEngine.UI.dll");
    // The behaviour is bound to its instance before the constructor runs, and callers set their
    // stored fields only after this method returns; set earlier, the constructor's defaults could
    // overwrite them.
    behaviour->SetClassAndInstance(klass, instance);
    // Constructed, as a script's `new` would make it: its defaults, lists and tween runners exist
    // before the recipe sets its stored fields and when activation wakes it here (the content tool
    // calls no managed code of its own).
    ScriptingObjectRunDefaultConstructor(reinterpret_cast<KovraObject*>(instance));
    return behaviour;
}

// Parents by name among the canvas and the nodes made before (level0 has other objects of these
// names).
Palvo::GameObject* AddMaskNode(RecipeFile& file, const UIMaskNode& node, const std::vector<Palvo::GameObject*>& made, int64_t& pathID)
{
    Palvo::GameObject* parentObject = nullptr;
    for (Palvo::GameObject* go : made)
        if (std::strcmp(go->GetName(), node.parent) == 0)
            parentObject = go;
    // Nothing has been created yet and no path ID used. Since the caller lists only nodes that
    // were made, the children of a skipped node are skipped as well.
    if (parentObject == nullptr)
        return nullptr;
    UI::RectTransform* rect = AddRect(file, node.name, static_cast<UI::RectTransform*>(parentObject->FindTransform()), pathID);
    rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
    rect->SetPivot(Vector2f(0.0f, 0.0f));
    // The anchors coincide, so the size delta is the node's full width and height, and with the
    // pivot at the lower left the position below is that corner.
    rect->SetSizeDelta(Vector2f(node.w, node.h));
    rect->SetAnchoredPosition(Vector2f(node.x, node.y));
    Palvo::GameObject& go = rect->GetGameObject();
    ScriptingObject* instance = nullptr;
    if (node.part != UIPart::RectMask)
    {
        auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
        go.AddComponentInternal(renderer);
        file.Add(renderer, pathID++);
        if (node.part == UIPart::RawImage)
            AddUIComponent(file, go, "RawImage", kUIRawImageScriptPathID, pathID, instance);
        else
            AddUIComponent(file, go, "Image", kUIImageScriptPathID, pathID, instance);
        // Images and raw images share the graphic's leading fields, so colour and raycast flag are
        // written through the base type for both. The instance is null when the class was not
        // found, which is why each block here tests it.
        if (auto* g = reinterpret_cast<PalvoEngine_UI_Graphic*>(instance))
        {
            g->m_Color = node.color;
            g->m_RaycastTarget = true;
        }
        if (auto* image = reinterpret_cast<PalvoEngine_UI_Image*>(instance); image != nullptr && node.part == UIPart::SlicedImage)
        {
            image->m_Sprite = ExternalObject<PalvoEngine_Sprite>(file, "Sprite", "sharedassets0.assets", kBadgeSpritePathID);
            image->m_Type = 1;
        }
        // The instance is not constructed: the stored fields take the image's defaults here.
        if (auto* image = reinterpret_cast<PalvoEngine_UI_Image*>(instance); image != nullptr && node.part != UIPart::RawImage)
        {
            image->m_FillCenter = true;
            image->m_FillMethod = 4;
            image->m_FillAmount = 1.0f;
            image->m_FillClockwise = true;
        }
        if (auto* raw = reinterpret_cast<PalvoEngine_UI_RawImage*>(instance); raw != nullptr && node.part == UIPart::RawImage)
        {
            raw->m_Texture = ExternalObject<PalvoEngine_Texture>(file, "Texture2D", "sharedassets0.assets", kCheckerTexturePathID);
            // The rectangle is in fractions of each axis: 0.25 by 0.25 of a 32 x 16 texture is 8 x
            // 4 texels, or two neighbouring squares of a checker with 4-texel squares.
            raw->m_UVRect = PalvoEngine_Rect{0.0f, 0.0f, 0.25f, 0.25f};
        }
    }
    // This reuses the instance variable, so the image's fields have to be finished before this
    // point. From here on it refers to the mask.
    if (node.part == UIPart::MaskImage)
    {
        AddUIComponent(file, go, "Mask", kUIMaskScriptPathID, pathID, instance);
        if (auto* mask = reinterpret_cast<PalvoEngine_UI_Mask*>(instance))
            mask->m_ShowMaskGraphic = false;
    }
    // The rectangle mask needs no further fields, so it keeps what its constructor set.
    if (node.part == UIPart::RectMask)
        AddUIComponent(file, go, "RectMask2D", kUIRectMask2DScriptPathID, pathID, instance);
    return &go;
}

// "UI" scales with the screen against 480 x 640, matching the width: factor 1 upright. "Menu"
// stacks its red, green and blue items from the top (padding 5, spacing 10, full width, heights
// from their layout elements: min 20, preferred 30). The instances are not constructed, so every
// stored field is set here.
void AddUILayout(RecipeFile& file, UI::RectTransform& root, std::vector<Palvo::GameObject*>& made, int64_t& pathID)
{
    ScriptingObject* instance = nullptr;
    // The scaler sits on the canvas object itself, next to the canvas it scales.
    if (AddUIComponent(file, root.GetGameObject(), "CanvasScaler", kUICanvasScalerScriptPathID, pathID, instance) != nullptr)
    {
        auto* scaler = reinterpret_cast<PalvoEngine_UI_CanvasScaler*>(instance);
        scaler->m_UiScaleMode = 1;
        scaler->m_ReferencePixelsPerUnit = 100;
        scaler->m_ScaleFactor = 1;
        scaler->m_ReferenceResolution = PalvoEngine_Vector2{480, 640};
        scaler->m_ScreenMatchMode = 0;
        // At 0 only the width counts: a screen 480 wide gives 480 / 480 = 1, and one 640 wide
        // gives 640 / 480, about 1.33.
        scaler->m_MatchWidthOrHeight = 0;
        scaler->m_PhysicalUnit = 3;
        scaler->m_FallbackScreenDPI = 96;
        scaler->m_DefaultSpriteDPI = 96;
        scaler->m_DynamicPixelsPerUnit = 1;
    }
    UI::RectTransform* menu = AddRect(file, "Menu", &root, pathID);
    menu->SetAnchorMin(Vector2f(0.0f, 0.0f));
    menu->SetAnchorMax(Vector2f(0.0f, 0.0f));
    menu->SetPivot(Vector2f(0.0f, 0.0f));
    // Three items of 30 with two gaps of 10 and a padding of 5 at both ends need 120 units, so 10
    // of the 130 are left over. Across, 100 less the padding leaves 90 for each item.
    menu->SetSizeDelta(Vector2f(100, 130));
    menu->SetAnchoredPosition(Vector2f(10, 300));
    // Listed so that AddUICoreRoot activates it at the end; an object missing from the list is not
    // switched on there.
    made.push_back(&menu->GetGameObject());
    if (AddUIComponent(file, menu->GetGameObject(), "VerticalLayoutGroup", kUIVerticalLayoutGroupScriptPathID, pathID, instance) != nullptr)
    {
        auto* group = reinterpret_cast<PalvoEngine_UI_VerticalLayoutGroup*>(instance);
        // The padding is a managed object around a native value. The offsets are written into that
        // value through the pointer, and the managed object is what the group's field holds.
        ScriptingObject* padding = NewScriptValueObject(FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "RectOffset"));
        if (RectOffset* offset = ScriptValueObjectGet<RectOffset>(padding))
            *offset = RectOffset{5, 5, 5, 5};
        group->m_Padding = reinterpret_cast<PalvoEngine_RectOffset*>(padding);
        group->m_ChildAlignment = 0;
        group->m_Spacing = 10;
        group->m_ChildForceExpandWidth = true;
        // Heights are not expanded, so the spare 10 units stay empty instead of being shared among
        // the items; widths are expanded to fill the group.
        group->m_ChildForceExpandHeight = false;
    }
    const struct
    {
        const char* name;
        PalvoEngine_Color color;
    } items[] = {{"Item 1", {1, 0, 0, 1}}, {"Item 2", {0, 1, 0, 1}}, {"Item 3", {0, 0, 1, 1}}};
    for (const auto& item : items)
    {
        UI::RectTransform* rect = AddRect(file, item.name, menu, pathID);
        // No size or position is given, because the layout group places its children; only the
        // pivot is set here.
        rect->SetPivot(Vector2f(0.5f, 0.5f));
        Palvo::GameObject& go = rect->GetGameObject();
        made.push_back(&go);
        auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
        go.AddComponentInternal(renderer);
        file.Add(renderer, pathID++);
        // Each item uses five path IDs in a fixed order: object, rect transform, renderer, image
        // and layout element. Adding a component here shifts the IDs of everything built after it.
        if (AddUIComponent(file, go, "Image", kUIImageScriptPathID, pathID, instance) != nullptr)
        {
            auto* image = reinterpret_cast<PalvoEngine_UI_Image*>(instance);
            image->m_Color = item.color;
            image->m_RaycastTarget = true;
            image->m_FillCenter = true;
            image->m_FillMethod = 4;
            image->m_FillAmount = 1.0f;
            image->m_FillClockwise = true;
        }
        if (AddUIComponent(file, go, "LayoutElement", kUILayoutElementScriptPathID, pathID, instance) != nullptr)
        {
            auto* element = reinterpret_cast<PalvoEngine_UI_LayoutElement*>(instance);
            // Only the two heights carry a size; -1 marks the values this element does not supply.
            // The width then comes from the group, which expands its children.
            element->m_MinWidth = -1;
            element->m_MinHeight = 20;
            element->m_PreferredWidth = -1;
            element->m_PreferredHeight = 30;
            element->m_FlexibleWidth = -1;
            element->m_FlexibleHeight = -1;
        }
    }
}

void AddGraphicRaycaster(RecipeFile& file, Palvo::GameObject& go, int64_t& pathID)
{
    // The instance is dropped on purpose: no stored field is changed, so the raycaster keeps its
    // constructor's settings.
    ScriptingObject* instance = nullptr;
    AddUIComponent(file, go, "GraphicRaycaster", kUIGraphicRaycasterScriptPathID, pathID, instance);
}

// The root "EventSystem" (first selection "Glass", stored under its former name "m_Selected") with
// the standalone module on the input manager's default axes; a raycaster on "UI"; and the world
// canvas "Sign Canvas" at (-2, 2, 3), turned 45 degrees about x to face the main camera, 150 x 75
// units at 0.004 each, with a stretched yellow image "Sign".
void AddUIEvents(RecipeFile& file, UI::RectTransform& root, std::vector<Palvo::GameObject*>& made, int64_t& pathID)
{
    AddGraphicRaycaster(file, root.GetGameObject(), pathID);

    // This object is not part of a canvas, so it gets a plain transform, and AddRect cannot be
    // used for it.
    Palvo::GameObject* system = CreateGameObjectWithHideFlags("EventSystem", false, 0, "Transform", nullptr);
    file.Add(system, pathID++);
    file.Add(system->FindTransform(), pathID++);
    made.push_back(system);
    ScriptingObject* instance = nullptr;
    if (AddUIComponent(file, *system, "EventSystem", kUIEventSystemScriptPathID, pathID, instance) != nullptr)
    {
        // Searches the objects already added to the file, so the nodes of kUINodes have to be
        // built before this method runs. If "Glass" is absent, the first selection is stored as
        // null.
        Palvo::GameObject* glass = FindGameObject(file, "Glass");
        reinterpret_cast<PalvoEngine_UI_EventSystem*>(instance)->m_FirstSelected =
            glass != nullptr ? reinterpret_cast<PalvoEngine_GameObject*>(GetOrCreateManagedWrapper(glass)) : nullptr;
    }
    // Added after the event system on the same object, with no fields changed. AddUITrigger later
    // puts the touch module behind it, so the order of the components follows the order of the
    // calls.
    AddUIComponent(file, *system, "StandaloneInputModule", kUIStandaloneInputModuleScriptPathID, pathID, instance);
    // All script components share the MonoBehaviour class ID, so the edit has to pick its target
    // by field name. The level test limits it to a script's own top-level fields; a nested field
    // of the same name is left alone. The C++ code keeps using the new name, as only the type tree
    // changes.
    file.treeEdits.emplace_back(MonoBehaviour::kClassID, [](TypeTree& tree) {
        for (int i = 0; i < tree.NodeCount(); ++i)
            if (tree[i].level == 1 && tree[i].name == "m_FirstSelected")
                tree[i].name = "m_Selected";
    });

    UI::RectTransform* signCanvas = AddRect(file, "Sign Canvas", nullptr, pathID);
    auto* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
    canvas->SetStoredRenderMode(UI::kCanvasInWorld);
    signCanvas->GetGameObject().AddComponentInternal(canvas);
    file.Add(canvas, pathID++);
    // At a scale of 0.004 the 150 x 75 units become 0.6 x 0.3 in the world.
    signCanvas->SetSizeDelta(Vector2f(150.0f, 75.0f));
    // A root's anchored position is its x and y when loaded.
    signCanvas->SetAnchoredPosition(Vector2f(-2.0f, 2.0f));
    // Gives the depth of 3 as well, which the anchored position cannot hold; x and y must agree
    // with the anchored position above.
    signCanvas->SetLocalPosition(Vector3f(-2.0f, 2.0f, 3.0f));
    // Half of 45 degrees is 22.5, with sine 0.38268 for x and cosine 0.92388 for w.
    signCanvas->SetLocalRotation(Quaternionf(0.38268f, 0.0f, 0.0f, 0.92388f));
    signCanvas->SetLocalScale(Vector3f(0.004f, 0.004f, 0.004f));
    made.push_back(&signCanvas->GetGameObject());
    AddGraphicRaycaster(file, signCanvas->GetGameObject(), pathID);

    UI::RectTransform* sign = AddRect(file, "Sign", signCanvas, pathID);
    sign->SetAnchorMin(Vector2f(0.0f, 0.0f));
    sign->SetAnchorMax(Vector2f(1.0f, 1.0f));
    // With the anchors on opposite corners the size delta is added to the parent's size, so zero
    // makes the sign cover the full 150 x 75.
    sign->SetSizeDelta(Vector2f(0.0f, 0.0f));
    sign->SetAnchoredPosition(Vector2f(0.0f, 0.0f));
    Palvo::GameObject& go = sign->GetGameObject();
    made.push_back(&go);
    auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
    go.AddComponentInternal(renderer);
    file.Add(renderer, pathID++);
    if (AddUIComponent(file, go, "Image", kUIImageScriptPathID, pathID, instance) != nullptr)
    {
        auto* image = reinterpret_cast<PalvoEngine_UI_Image*>(instance);
        image->m_Color = PalvoEngine_Color{1, 1, 0, 1};
        image->m_RaycastTarget = true;
        image->m_FillCenter = true;
        image->m_FillMethod = 4;
        image->m_FillAmount = 1.0f;
        image->m_FillClockwise = true;
    }
}

// "Card" (10, 250, 100, 40) is a white image; its "Label", anchored and pivoted at the card's
// middle left 5 units in, is fitted to its text "Palvo" in "Mono" 20, black, middle left. The font
// data is written under its former names "font" and "fontSize".
void AddUICard(RecipeFile& file, UI::RectTransform& root, std::vector<Palvo::GameObject*>& made, int64_t& pathID)
{
    // One variable serves all the components added below. Each call replaces it, so the fields of
    // one component are set before the next is added.
    ScriptingObject* instance = nullptr;
    UI::RectTransform* card = AddRect(file, "Card", &root, pathID);
    card->SetAnchorMin(Vector2f(0.0f, 0.0f));
    card->SetAnchorMax(Vector2f(0.0f, 0.0f));
    card->SetPivot(Vector2f(0.0f, 0.0f));
    card->SetSizeDelta(Vector2f(100, 40));
    card->SetAnchoredPosition(Vector2f(10, 250));
    made.push_back(&card->GetGameObject());
    auto* cardRenderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
    card->GetGameObject().AddComponentInternal(cardRenderer);
    file.Add(cardRenderer, pathID++);
    if (AddUIComponent(file, card->GetGameObject(), "Image", kUIImageScriptPathID, pathID, instance) != nullptr)
    {
        auto* image = reinterpret_cast<PalvoEngine_UI_Image*>(instance);
        image->m_Color = PalvoEngine_Color{1, 1, 1, 1};
        image->m_RaycastTarget = true;
        image->m_FillCenter = true;
        image->m_FillMethod = 4;
        image->m_FillAmount = 1.0f;
        image->m_FillClockwise = true;
    }
    UI::RectTransform* label = AddRect(file, "Label", card, pathID);
    // Anchor and pivot both lie at the middle of the left edge. On the 40-high card the label is
    // therefore held at (5, 20): a change of width grows it to the right, and a change of height
    // moves its top and bottom edges equally.
    label->SetAnchorMin(Vector2f(0.0f, 0.5f));
    label->SetAnchorMax(Vector2f(0.0f, 0.5f));
    label->SetPivot(Vector2f(0.0f, 0.5f));
    // A provisional size; the content size fitter added below replaces it with the size of the
    // text.
    label->SetSizeDelta(Vector2f(100, 100));
    label->SetAnchoredPosition(Vector2f(5, 0));
    Palvo::GameObject& go = label->GetGameObject();
    made.push_back(&go);
    auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
    go.AddComponentInternal(renderer);
    file.Add(renderer, pathID++);
    ScriptingClass* fontDataClass = FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", "FontData");
    // The font data class is tested first, so if it is missing no text component is added and no
    // path ID is spent on one.
    if (fontDataClass != nullptr && AddUIComponent(file, go, "Text", kUITextScriptPathID, pathID, instance) != nullptr)
    {
        auto* text = reinterpret_cast<PalvoEngine_UI_Text*>(instance);
        text->m_Color = PalvoEngine_Color{0, 0, 0, 1};
        text->m_RaycastTarget = true;
        text->m_Text = reinterpret_cast<System_String*>(ScriptingStringNew("Palvo"));
        // Only allocated, with no constructor run, so the settings are written one by one. The
        // finished object then takes the place of the font data the text already had.
        auto* data = reinterpret_cast<PalvoEngine_UI_FontData*>(ScriptingObjectNew(fontDataClass));
        data->m_Font = ExternalObject<PalvoEngine_Font>(file, "Font", "sharedassets0.assets", kUIMonoFontPathID);
        data->m_FontSize = 20;
        data->m_FontStyle = 0;
        data->m_BestFit = false;
        data->m_MinSize = 10;
        data->m_MaxSize = 40;
        data->m_Alignment = 3;
        data->m_AlignByGeometry = false;
        data->m_RichText = true;
        data->m_HorizontalOverflow = 0;
        data->m_VerticalOverflow = 0;
        data->m_LineSpacing = 1.0f;
        text->m_FontData = data;
    }
    // Stands outside the block above, so it does not depend on the text having been created.
    if (AddUIComponent(file, go, "ContentSizeFitter", kUIContentSizeFitterScriptPathID, pathID, instance) != nullptr)
    {
        auto* fitter = reinterpret_cast<PalvoEngine_UI_ContentSizeFitter*>(instance);
        fitter->m_HorizontalFit = 2;
        fitter->m_VerticalFit = 2;
    }
}
}

namespace
{
// A w x h child at (x, y) of its parent with a canvas renderer and an image of that colour.
UI::RectTransform* AddImageNode(RecipeFile& file, const char* name, UI::RectTransform* parent, float x, float y, float w, float h, PalvoEngine_Color color,
                                std::vector<Palvo::GameObject*>& made, int64_t& pathID)
{
    UI::RectTransform* rect = AddRect(file, name, parent, pathID);
    rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
    rect->SetPivot(Vector2f(0.0f, 0.0f));
    rect->SetSizeDelta(Vector2f(w, h));
    rect->SetAnchoredPosition(Vector2f(x, y));
    Palvo::GameObject& go = rect->GetGameObject();
    // The new object is the last entry of the list when this method returns. AddUIDropdown relies
    // on that to take its template off again.
    made.push_back(&go);
    auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
    go.AddComponentInternal(renderer);
    file.Add(renderer, pathID++);
    ScriptingObject* instance = nullptr;
    // The rect transform is returned even if the image could not be added, so callers can always
    // use the result as a parent.
    if (AddUIComponent(file, go, "Image", kUIImageScriptPathID, pathID, instance) != nullptr)
    {
        auto* image = reinterpret_cast<PalvoEngine_UI_Image*>(instance);
        image->m_Color = color;
        image->m_RaycastTarget = true;
        image->m_FillCenter = true;
        image->m_FillMethod = 4;
        image->m_FillAmount = 1.0f;
        image->m_FillClockwise = true;
    }
    return rect;
}

// "Play" a button, "Sound" a toggle that is on with its green "Check", "Volume" a 0-1 slider at
// 0.25 filled by the red "Fill" under a stretched "Fill Area", with no handle.
void AddUIControls(RecipeFile& file, UI::RectTransform& root, std::vector<Palvo::GameObject*>& made, int64_t& pathID)
{
    ScriptingObject* instance = nullptr;
    UI::RectTransform* play = AddImageNode(file, "Play", &root, 130, 560, 60, 60, {1, 1, 1, 1}, made, pathID);
    // No field is changed, so the button works with its constructor's settings.
    AddUIComponent(file, play->GetGameObject(), "Button", kUIButtonScriptPathID, pathID, instance);
    UI::RectTransform* sound = AddImageNode(file, "Sound", &root, 210, 560, 60, 60, {1, 1, 1, 1}, made, pathID);
    // A child of "Sound": 40 x 40 at (10, 10) leaves an even border of 10 inside the 60 x 60
    // toggle.
    UI::RectTransform* check = AddImageNode(file, "Check", sound, 10, 10, 40, 40, {0, 1, 0, 1}, made, pathID);
    if (AddUIComponent(file, sound->GetGameObject(), "Toggle", kUIToggleScriptPathID, pathID, instance) != nullptr)
    {
        auto* toggle = reinterpret_cast<PalvoEngine_UI_Toggle*>(instance);
        // The toggle needs the managed image, not the native object. The image is the only script
        // on "Check", so a search by the MonoBehaviour class finds it.
        toggle->graphic = reinterpret_cast<PalvoEngine_UI_Graphic*>(
            static_cast<MonoBehaviour*>(check->GetGameObject().FindComponentOfClass(MonoBehaviour::kClassID))->GetInstance());
        toggle->m_IsOn = true;
    }
    UI::RectTransform* volume = AddImageNode(file, "Volume", &root, 130, 500, 200, 30, {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1}, made, pathID);
    UI::RectTransform* area = AddRect(file, "Fill Area", volume, pathID);
    area->SetAnchorMin(Vector2f(0.0f, 0.0f));
    area->SetAnchorMax(Vector2f(1.0f, 1.0f));
    // Stretched with no size of its own, so the area is as large as the slider, 200 x 30.
    area->SetSizeDelta(Vector2f(0.0f, 0.0f));
    area->SetAnchoredPosition(Vector2f(0.0f, 0.0f));
    made.push_back(&area->GetGameObject());
    // Made with no size, because the slider sets its extent: at 0.25 of the range 0 to 1 it covers
    // 0.25 x 200 = 50 units.
    UI::RectTransform* fill = AddImageNode(file, "Fill", area, 0, 0, 0, 0, {1, 0, 0, 1}, made, pathID);
    fill->SetPivot(Vector2f(0.5f, 0.5f));
    if (AddUIComponent(file, volume->GetGameObject(), "Slider", kUISliderScriptPathID, pathID, instance) != nullptr)
    {
        auto* slider = reinterpret_cast<PalvoEngine_UI_Slider*>(instance);
        // The slider's field is a managed reference, so the native rect transform is passed
        // through its wrapper.
        slider->m_FillRect = reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(fill));
        slider->m_MinValue = 0;
        slider->m_MaxValue = 1;
        slider->m_Value = 0.25f;
    }
    // The toggle's state is written under its former name, read through the checked reader.
    file.treeEdits.emplace_back(MonoBehaviour::kClassID, [](TypeTree& tree) {
        // The type is tested along with the name, so a top-level field called "m_IsOn" that is not
        // a bool keeps its name.
        for (int i = 0; i < tree.NodeCount(); ++i)
            if (tree[i].level == 1 && tree[i].name == "m_IsOn" && tree[i].type == "bool")
                tree[i].name = "m_IsActive";
    });
}
}

namespace
{
// The scene's pointer events: a physics raycaster on "Main Camera" and the touch module after the
// standalone one on "EventSystem". The root "Pad" (0, 2.5, -2), turned 45 degrees about x to face
// the camera, is a 1 x 1 x 0.2 box collider with no renderer; its event trigger's entries, stored
// under their former name "delegates", send PointerEnter (0) and PointerClick (4) to its
// ScriptTests.TriggerLog.
void AddUITrigger(RecipeFile& file, const RecipeOptions& options, std::vector<Palvo::GameObject*>& made, int64_t& pathID)
{
    ScriptingObject* instance = nullptr;
    // Both targets are looked up by name in the file, and if one is missing its component is left
    // out without using a path ID. "EventSystem" exists only after AddUIEvents has run.
    if (Palvo::GameObject* camera = FindGameObject(file, "Main Camera"))
        AddUIComponent(file, *camera, "PhysicsRaycaster", kUIPhysicsRaycasterScriptPathID, pathID, instance);
    if (Palvo::GameObject* system = FindGameObject(file, "EventSystem"))
        AddUIComponent(file, *system, "TouchInputModule", kUITouchInputModuleScriptPathID, pathID, instance);

    // Tested only here, since the two components above do not depend on the collider class;
    // without it just the pad is left out.
    if (!options.Allows(BoxCollider::kClassName))
        return;
    Palvo::GameObject* pad = CreateGameObjectWithHideFlags("Pad", false, 0, "Transform", nullptr);
    auto* transform = static_cast<Transform*>(pad->FindTransform());
    transform->SetLocalPosition(Vector3f(0.0f, 2.5f, -2.0f));
    transform->SetLocalRotation(Quaternionf(0.38268f, 0.0f, 0.0f, 0.92388f));
    file.Add(pad, pathID++);
    file.Add(transform, pathID++);
    made.push_back(pad);
    auto* box = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
    // The defaults go in first, as they would otherwise replace the size set on the next line.
    box->ResetToDefaults();
    box->m_Size = Vector3f(1.0f, 1.0f, 0.2f);
    pad->AddComponentInternal(box);
    file.Add(box, pathID++);

    ScriptingClass* logClass = FindScriptingClass("ScriptTests.dll", "ScriptTests", "TriggerLog");
    ScriptingClass* entryClass = FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", "EventTriggerEntry");
    ScriptingClass* listenerClass = FindScriptingClass("PalvoEngine.dll", "PalvoEngine.Events", "StoredListener");
    ScriptingClass* triggerClass = FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", "EventTrigger");
    // All four classes are checked before the first script is added, so the pad carries either
    // none of the scripts or starts with a complete set of classes. The pad and its collider stay
    // in either case.
    if (logClass == nullptr || entryClass == nullptr || listenerClass == nullptr || triggerClass == nullptr)
        return;
    // Kept in its own variable because every listener below targets this same instance, the one
    // bound to the pad's behaviour.
    ScriptingObject* log = ScriptingObjectNew(logClass);
    ScriptingObjectRunDefaultConstructor(reinterpret_cast<KovraObject*>(log));
    AddScriptComponent(file, *pad, "ScriptTests.TriggerLog", kUITriggerLogScriptPathID, pathID++)->SetClassAndInstance(logClass, log);
    if (AddUIComponent(file, *pad, "EventTrigger", kUIEventTriggerScriptPathID, pathID, instance) == nullptr)
        return;
    // Each row pairs an event number with the method of the log it calls; the method is stored by
    // name, so a rename in the script has to be repeated here.
    const struct
    {
        int32_t eventID;
        const char* method;
    } entries[] = {{0, "OnEnter"}, {4, "OnClick"}};
    const int32_t count = static_cast<int32_t>(std::size(entries));
    // The list class is taken from the declared type of the trigger's field, so the list has the
    // exact generic type that field expects.
    auto* list = reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(
        ScriptingObjectNew(ScriptingClassFromType(ScriptingFieldGetType(ScriptingClassGetFieldByName(triggerClass, "m_Delegates")))));
    ScriptingObjectConstruct(reinterpret_cast<KovraObject*>(list));
    // The array is made at its final length and filled directly, with the count set by hand
    // afterwards, because no managed Add is called.
    list->_items = ScriptingArrayNew(entryClass, sizeof(void*), count);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* entry = reinterpret_cast<PalvoEngine_UI_EventTriggerEntry*>(ScriptingObjectNew(entryClass));
        // The entry's constructor has to run before its callback is used below: nothing here
        // creates the callback, its stored calls or their listener list.
        ScriptingObjectConstruct(reinterpret_cast<KovraObject*>(entry));
        entry->eventID = entries[i].eventID;
        auto* stored = reinterpret_cast<PalvoEngine_Events_StoredListener*>(ScriptingObjectNew(listenerClass));
        ScriptingObjectConstruct(reinterpret_cast<KovraObject*>(stored));
        stored->m_Target = reinterpret_cast<PalvoEngine_Object*>(log);
        stored->m_MethodName = reinterpret_cast<System_String*>(ScriptingStringNew(entries[i].method));
        stored->m_Mode = 0;       // the event's own argument
        stored->m_CallState = 2;  // runtime and editor
        // Walks from the callback through its event base to the list that holds the listeners.
        // That list gets an array of one element and a matching count of 1.
        auto* calls = reinterpret_cast<PalvoEngine_Events_SerializedEventBase*>(entry->callback)->m_StoredCalls->m_StoredListeners;
        calls->_items = ScriptingArrayNew(listenerClass, sizeof(void*), 1);
        ScriptingArraySetElement(calls->_items, 0, reinterpret_cast<KovraObject*>(stored));
        calls->_size = 1;
        ScriptingArraySetElement(list->_items, i, reinterpret_cast<KovraObject*>(entry));
    }
    // Array length and count must agree: here both are 2, one for each row of the table.
    list->_size = count;
    reinterpret_cast<PalvoEngine_UI_EventTrigger*>(instance)->m_Delegates = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UI_EventTriggerEntry*>(list);
    // Renames the list only at the top level of the script's tree, once the field has been filled
    // under its present name.
    file.treeEdits.emplace_back(MonoBehaviour::kClassID, [](TypeTree& tree) {
        for (int i = 0; i < tree.NodeCount(); ++i)
            if (tree[i].level == 1 && tree[i].name == "m_Delegates")
                tree[i].name = "delegates";
    });
}

// The drop-down's caption and item labels.
const PalvoEngine_Color kDarkGrey{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1};

// A text in "Mono" at that size and colour, middle left; overflowing its rectangle with rich text
// (the drop-down's 16-unit lines are taller than their 17-unit labels leave), or kept inside it
// without (the fields' labels); the font data under its former names as the card's label has it.
PalvoEngine_UI_Text* AddMonoText(RecipeFile& file, Palvo::GameObject& go, const char* content, int32_t size, PalvoEngine_Color color, bool overflowing,
                                 int64_t& pathID)
{
    auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
    go.AddComponentInternal(renderer);
    file.Add(renderer, pathID++);
    ScriptingClass* fontDataClass = FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", "FontData");
    ScriptingObject* instance = nullptr;
    // The renderer has already been added at this point, so a null result leaves an object without
    // text. AddFieldText passes that null on, and the callers store the result in their own
    // fields.
    if (fontDataClass == nullptr || AddUIComponent(file, go, "Text", kUITextScriptPathID, pathID, instance) == nullptr)
        return nullptr;
    auto* text = reinterpret_cast<PalvoEngine_UI_Text*>(instance);
    text->m_Color = color;
    text->m_RaycastTarget = true;
    text->m_Text = reinterpret_cast<System_String*>(ScriptingStringNew(content));
    // Allocated without a constructor, as in AddUICard, so each setting has to be written here; a
    // setting added to the font data needs a line in both places.
    auto* data = reinterpret_cast<PalvoEngine_UI_FontData*>(ScriptingObjectNew(fontDataClass));
    data->m_Font = ExternalObject<PalvoEngine_Font>(file, "Font", "sharedassets0.assets", kUIMonoFontPathID);
    data->m_FontSize = size;
    data->m_FontStyle = 0;
    data->m_BestFit = false;
    data->m_MinSize = 10;
    data->m_MaxSize = 40;
    data->m_Alignment = 3;
    data->m_AlignByGeometry = false;
    // One flag steers three settings together: rich text and overflow in both directions are all
    // on or all off.
    data->m_RichText = overflowing;
    data->m_HorizontalOverflow = overflowing ? 1 : 0;
    data->m_VerticalOverflow = overflowing ? 1 : 0;
    data->m_LineSpacing = 1.0f;
    text->m_FontData = data;
    return text;
}

// A text stretched over its field less 5 units left and right and 2 above and below, in "Mono" 20.
PalvoEngine_UI_Text* AddFieldText(RecipeFile& file, const char* name, UI::RectTransform& field, const char* shown, PalvoEngine_Color color,
                                  std::vector<Palvo::GameObject*>& made, int64_t& pathID)
{
    UI::RectTransform* rect = AddRect(file, name, &field, pathID);
    rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect->SetAnchorMax(Vector2f(1.0f, 1.0f));
    rect->SetPivot(Vector2f(0.5f, 0.5f));
    // The anchors span the field, so a negative delta shrinks the text: a 130 x 30 field leaves
    // 120 x 26. With a centred pivot at position (0, 0) the margin is split evenly, 5 at each side
    // and 2 above and below.
    rect->SetSizeDelta(Vector2f(-10.0f, -4.0f));
    rect->SetAnchoredPosition(Vector2f(0.0f, 0.0f));
    Palvo::GameObject& go = rect->GetGameObject();
    made.push_back(&go);
    return AddMonoText(file, go, shown, 20, color, false, pathID);
}

// "Name" (120, 210, 130, 30) and "Pin" (120, 250, 130, 30): white images with an input field each
// (limit 8, the caret drawn by the field, 3 wide), a black label "<name> Text" and a grey hint
// "<name> Hint". Pin's content type is stored with the settings it fixes: single line, password,
// the keyboard 4, integer validation. The label, the text and the end-edit event are written under
// their former names "text", "mValue" and "m_OnSubmit".
void AddUIFields(RecipeFile& file, UI::RectTransform& root, std::vector<Palvo::GameObject*>& made, int64_t& pathID)
{
    // Both fields share their x, width and height, so the table holds only what differs between
    // them.
    const struct
    {
        const char* name;
        const char* label;
        const char* hint;
        const char* hintText;
        float y;
        bool pin;
    } fields[] = {{"Name", "Name Text", "Name Hint", "Name", 210, false}, {"Pin", "Pin Text", "Pin Hint", "PIN", 250, true}};
    for (const auto& entry : fields)
    {
        UI::RectTransform* rect = AddImageNode(file, entry.name, &root, 120, entry.y, 130, 30, {1, 1, 1, 1}, made, pathID);
        // Label and hint are made before the input field because it stores references to both.
        PalvoEngine_UI_Text* label = AddFieldText(file, entry.label, *rect, "", {0, 0, 0, 1}, made, pathID);
        PalvoEngine_UI_Text* hint = AddFieldText(file, entry.hint, *rect, entry.hintText, {0.5f, 0.5f, 0.5f, 0.5f}, made, pathID);
        ScriptingObject* instance = nullptr;
        // The image and the two texts remain without their field, and the loop goes on with the
        // next row.
        if (AddUIComponent(file, rect->GetGameObject(), "InputField", kUIInputFieldScriptPathID, pathID, instance) == nullptr)
            continue;
        auto* field = reinterpret_cast<PalvoEngine_UI_InputField*>(instance);
        field->m_TextComponent = label;
        field->m_Placeholder = reinterpret_cast<PalvoEngine_UI_Graphic*>(hint);
        field->m_CharacterLimit = 8;
        field->m_HideMobileInput = true;
        field->m_CaretWidth = 3;
        // Only "Pin" gets these values, which have to fit together; "Name" keeps those of the
        // constructor.
        if (entry.pin)
        {
            field->m_ContentType = 8;
            field->m_LineType = 0;
            field->m_InputType = 2;
            field->m_KeyboardType = 4;
            field->m_CharacterValidation = 1;
        }
    }
    // Only the input field's tree holds "m_CaretBlinkRate": the text's own "m_Text" keeps its name.
    file.treeEdits.emplace_back(MonoBehaviour::kClassID, [](TypeTree& tree) {
        // The tree is read once in full before anything is renamed, because the field that
        // identifies it may come after the ones to change. A second pass then renames three
        // top-level fields.
        bool field = false;
        for (int i = 0; i < tree.NodeCount(); ++i)
            field = field || (tree[i].level == 1 && tree[i].name == "m_CaretBlinkRate");
        if (!field)
            return;
        for (int i = 0; i < tree.NodeCount(); ++i)
            if (tree[i].level != 1)
                continue;
            else if (tree[i].name == "m_TextComponent")
                tree[i].name = "text";
            else if (tree[i].name == "m_Text")
                tree[i].name = "mValue";
            else if (tree[i].name == "m_EndEditEvent")
                tree[i].name = "m_OnSubmit";
    });
}
}

namespace
{
// Script fields hold managed references, so each rect transform stored in a component goes through
// its wrapper.
PalvoEngine_RectTransform* RectWrapper(UI::RectTransform* rect) { return reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(rect)); }

// Sets all five layout values, so nothing from an earlier placement remains; it is also used to
// re-place nodes from AddImageNode. The size is relative to the anchors: with both on one point it
// is the real size, and with anchors (0, 0) and (1, 1) it is added to the parent's size.
void Place(UI::RectTransform* rect, Vector2f min, Vector2f max, Vector2f pivot, Vector2f size, Vector2f position)
{
    rect->SetAnchorMin(min);
    rect->SetAnchorMax(max);
    rect->SetPivot(pivot);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
}

// Returns the instance of the script component it finds, or null if there is none. The type is not
// checked, so it suits only objects whose image is their sole script.
PalvoEngine_UI_Image* ImageOn(Palvo::GameObject& go)
{
    auto* behaviour = static_cast<MonoBehaviour*>(go.FindComponentOfClass(MonoBehaviour::kClassID));
    return behaviour != nullptr ? reinterpret_cast<PalvoEngine_UI_Image*>(behaviour->GetInstance()) : nullptr;
}

// "Scroll" (260, 240, 100, 150) scrolls "List" (450 high: nine 50-high stripes from the top, red
// first, alternating with blue) vertically, clamped, without inertia, inside the stretched
// rectangle mask "Viewport"; "Bar" beside it is its permanent vertical bar, bottom to top, its
// white "Handle" stretched inside the grey track.
void AddUIScrollView(RecipeFile& file, UI::RectTransform& root, std::vector<Palvo::GameObject*>& made, int64_t& pathID)
{
    ScriptingObject* instance = nullptr;
    UI::RectTransform* scroll = AddRect(file, "Scroll", &root, pathID);
    Place(scroll, {0, 0}, {0, 0}, {0, 0}, {100, 150}, {260, 240});
    made.push_back(&scroll->GetGameObject());
    UI::RectTransform* viewport = AddRect(file, "Viewport", scroll, pathID);
    // Zero size between stretched anchors gives the viewport the full 100 x 150 of "Scroll".
    Place(viewport, {0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0});
    made.push_back(&viewport->GetGameObject());
    AddUIComponent(file, viewport->GetGameObject(), "RectMask2D", kUIRectMask2DScriptPathID, pathID, instance);
    UI::RectTransform* list = AddRect(file, "List", viewport, pathID);
    // Hangs from the top edge of the viewport and takes its width. Nine stripes of 50 make the
    // height of 450, three times what the viewport shows.
    Place(list, {0, 1}, {1, 1}, {0.5f, 1}, {0, 450}, {0, 0});
    made.push_back(&list->GetGameObject());
    if (AddUIComponent(file, list->GetGameObject(), "VerticalLayoutGroup", kUIVerticalLayoutGroupScriptPathID, pathID, instance) != nullptr)
    {
        auto* group = reinterpret_cast<PalvoEngine_UI_VerticalLayoutGroup*>(instance);
        ScriptingObject* padding = NewScriptValueObject(FindScriptingClass("PalvoEngine.dll", "PalvoEngine", "RectOffset"));
        if (RectOffset* offset = ScriptValueObjectGet<RectOffset>(padding))
            *offset = RectOffset{0, 0, 0, 0};
        group->m_Padding = reinterpret_cast<PalvoEngine_RectOffset*>(padding);
        group->m_ChildAlignment = 0;
        group->m_Spacing = 0;
        group->m_ChildForceExpandWidth = true;
        group->m_ChildForceExpandHeight = false;
    }
    for (int i = 0; i < 9; ++i)
    {
        const char* names[] = {"Stripe 1", "Stripe 2", "Stripe 3", "Stripe 4", "Stripe 5", "Stripe 6", "Stripe 7", "Stripe 8", "Stripe 9"};
        // Even indices are red, so there are five red stripes and four blue ones, with red at both
        // ends.
        const PalvoEngine_Color color = i % 2 == 0 ? PalvoEngine_Color{1, 0, 0, 1} : PalvoEngine_Color{0, 0, 1, 1};
        // Position and width are left at 0 because the layout group sets them; the height of 50
        // matches the layout element below.
        UI::RectTransform* stripe = AddImageNode(file, names[i], list, 0, 0, 0, 50, color, made, pathID);
        stripe->SetPivot(Vector2f(0.5f, 0.5f));
        if (AddUIComponent(file, stripe->GetGameObject(), "LayoutElement", kUILayoutElementScriptPathID, pathID, instance) != nullptr)
        {
            auto* element = reinterpret_cast<PalvoEngine_UI_LayoutElement*>(instance);
            element->m_MinWidth = -1;
            element->m_MinHeight = 50;
            element->m_PreferredWidth = -1;
            element->m_PreferredHeight = 50;
            element->m_FlexibleWidth = -1;
            element->m_FlexibleHeight = -1;
        }
    }
    // Starts at x 360, where the 100-wide "Scroll" at 260 ends, and shares its y and height.
    UI::RectTransform* bar = AddImageNode(file, "Bar", &root, 360, 240, 20, 150, {64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f, 1}, made, pathID);
    UI::RectTransform* handle = AddImageNode(file, "Handle", bar, 0, 0, 0, 0, {1, 1, 1, 1}, made, pathID);
    // Replaces the corner placement AddImageNode gave it, so the handle stretches with its
    // anchors.
    Place(handle, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Declared outside the block because the scroll rect needs it later; it stays null if the
    // bar's component cannot be added.
    PalvoEngine_UI_Scrollbar* scrollbar = nullptr;
    if (AddUIComponent(file, bar->GetGameObject(), "Scrollbar", kUIScrollbarScriptPathID, pathID, instance) != nullptr)
    {
        scrollbar = reinterpret_cast<PalvoEngine_UI_Scrollbar*>(instance);
        scrollbar->m_HandleRect = RectWrapper(handle);
        scrollbar->m_Direction = 2;
        // The bar runs from bottom to top, so 1 is the upper end, matching a list that starts at
        // its top. The size is the visible share, 150 / 450 = 1/3.
        scrollbar->m_Value = 1;
        scrollbar->m_Size = 1.0f / 3.0f;
    }
    // Added last because it refers to the list, the viewport and the scrollbar made above.
    if (AddUIComponent(file, scroll->GetGameObject(), "ScrollRect", kUIScrollRectScriptPathID, pathID, instance) != nullptr)
    {
        auto* view = reinterpret_cast<PalvoEngine_UI_ScrollRect*>(instance);
        view->m_Content = RectWrapper(list);
        view->m_Viewport = RectWrapper(viewport);
        view->m_Horizontal = false;
        view->m_Vertical = true;
        view->m_MovementType = 2;
        view->m_Inertia = false;
        view->m_VerticalScrollbar = scrollbar;
        view->m_VerticalScrollbarVisibility = 0;
    }
}

// "Choice" (390, 450, 80, 30) is a white drop-down of "Red", "Green" and "Blue" with its caption
// "Caption" in "Mono" 16 and the inactive "Template" laid out as the default controls lay theirs:
// 150 high below Choice (its top 2 above Choice's bottom), a clamped vertical scroll rect over the
// hidden mask "Template Viewport" (18 narrower) with "Template Content" (28 high) holding "Item"
// (20 high): a toggle on, its background, check and "Item Label". Names differ from the scroll
// view's, which probes find by name. The option list is filled in place: the content
// tool runs no managed method besides the constructors.
void AddUIDropdown(RecipeFile& file, UI::RectTransform& root, std::vector<Palvo::GameObject*>& made, int64_t& pathID)
{
    ScriptingObject* instance = nullptr;
    UI::RectTransform* choice = AddImageNode(file, "Choice", &root, 390, 450, 80, 30, {1, 1, 1, 1}, made, pathID);
    UI::RectTransform* caption = AddRect(file, "Caption", choice, pathID);
    // In the 80 x 30 drop-down the caption is 45 x 17. Shifted by (-7.5, -0.5) from the centre it
    // covers x 10 to 55 and y 6 to 23, which leaves 25 units free on the right.
    Place(caption, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-35, -13}, {-7.5f, -0.5f});
    made.push_back(&caption->GetGameObject());
    PalvoEngine_UI_Text* captionText = AddMonoText(file, caption->GetGameObject(), "Red", 16, kDarkGrey, true, pathID);

    UI::RectTransform* templ = AddImageNode(file, "Template", choice, 0, 0, 0, 0, {1, 1, 1, 1}, made, pathID);
    // Removes the entry AddImageNode has just appended, so this has to come before any other node
    // is made. The children below are listed as usual, but under an inactive parent they do not
    // become active in the scene.
    made.pop_back();  // stays inactive
    Place(templ, {0, 0}, {1, 0}, {0.5f, 1}, {0, 150}, {0, 2});
    UI::RectTransform* viewport = AddImageNode(file, "Template Viewport", templ, 0, 0, 0, 0, {1, 1, 1, 1}, made, pathID);
    // The pivot is on the left edge, so the 18 units come off the right side: 80 - 18 = 62 wide.
    Place(viewport, {0, 0}, {1, 1}, {0, 1}, {-18, 0}, {0, 0});
    if (AddUIComponent(file, viewport->GetGameObject(), "Mask", kUIMaskScriptPathID, pathID, instance) != nullptr)
        reinterpret_cast<PalvoEngine_UI_Mask*>(instance)->m_ShowMaskGraphic = false;
    UI::RectTransform* content = AddRect(file, "Template Content", viewport, pathID);
    Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 28}, {0, 0});
    made.push_back(&content->GetGameObject());
    UI::RectTransform* item = AddRect(file, "Item", content, pathID);
    // Centred in the 28-high content, the 20-high item leaves 4 units above and below.
    Place(item, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 20}, {0, 0});
    made.push_back(&item->GetGameObject());
    UI::RectTransform* background = AddImageNode(file, "Item Background", item, 0, 0, 0, 0, {245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1}, made, pathID);
    Place(background, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    UI::RectTransform* check = AddImageNode(file, "Item Checkmark", item, 0, 0, 0, 0, {50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1}, made, pathID);
    // A 20 x 20 square centred 10 units from the left edge, so it fills x 0 to 20 of the item.
    Place(check, {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {20, 20}, {10, 0});
    UI::RectTransform* label = AddRect(file, "Item Label", item, pathID);
    // The item is 62 x 20, so the label is 32 x 17. Moved 5 to the right it covers x 20 to 52,
    // beginning where the check mark ends.
    Place(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-30, -3}, {5, -0.5f});
    made.push_back(&label->GetGameObject());
    PalvoEngine_UI_Text* itemText = AddMonoText(file, label->GetGameObject(), "Red", 16, kDarkGrey, true, pathID);
    if (AddUIComponent(file, item->GetGameObject(), "Toggle", kUIToggleScriptPathID, pathID, instance) != nullptr)
    {
        auto* toggle = reinterpret_cast<PalvoEngine_UI_Toggle*>(instance);
        // Two different images: the background is the toggle's target graphic, and the check mark
        // is the graphic that goes with its state.
        toggle->m_TargetGraphic = reinterpret_cast<PalvoEngine_UI_Graphic*>(ImageOn(background->GetGameObject()));
        toggle->graphic = reinterpret_cast<PalvoEngine_UI_Graphic*>(ImageOn(check->GetGameObject()));
        toggle->m_IsOn = true;
    }
    // Unlike the one on "Scroll", this scroll rect is given no scrollbar.
    if (AddUIComponent(file, templ->GetGameObject(), "ScrollRect", kUIScrollRectScriptPathID, pathID, instance) != nullptr)
    {
        auto* view = reinterpret_cast<PalvoEngine_UI_ScrollRect*>(instance);
        view->m_Content = RectWrapper(content);
        view->m_Viewport = RectWrapper(viewport);
        view->m_Horizontal = false;
        view->m_Vertical = true;
        view->m_MovementType = 2;
    }

    // Added after the whole template, since it refers to the template, the caption and the item
    // label. On failure those objects stay in the file.
    if (AddUIComponent(file, choice->GetGameObject(), "Dropdown", kUIDropdownScriptPathID, pathID, instance) == nullptr)
        return;
    auto* drop = reinterpret_cast<PalvoEngine_UI_Dropdown*>(instance);
    drop->m_Template = RectWrapper(templ);
    drop->m_CaptionText = captionText;
    drop->m_ItemText = itemText;
    drop->m_Value = 0;
    // Looked up by its type ID, where the other classes here are found by assembly, namespace and
    // name.
    ScriptingClass* optionClass = kovra::vm::translated::ClassOf(kovra::ids::kType_PalvoEngine_UI_Dropdown_OptionData);
    // The holder and its inner list are not created here but come from the constructor. If either
    // is missing, the drop-down is kept and the step that fills its options is skipped.
    auto* list = drop->m_Options != nullptr ? reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(drop->m_Options->m_Options) : nullptr;
    if (optionClass == nullptr || list == nullptr)
        return;
    KovraObject* options[3] = {};
    const char* texts[] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i)
    {
        // Allocated without a constructor; the text is the only field written.
        auto* option = reinterpret_cast<PalvoEngine_UI_Dropdown_OptionData*>(ScriptingObjectNew(optionClass));
        option->m_Text = reinterpret_cast<System_String*>(ScriptingStringNew(texts[i]));
        options[i] = reinterpret_cast<KovraObject*>(option);
    }
    // The new array replaces the list's old one, so the count must be set to the same 3 elements.
    list->_items = reinterpret_cast<KovraArray*>(ScriptingArrayFromObjects(options, 3, optionClass));
    list->_size = 3;
    // A managed list raises its version whenever it changes, so writing its fields directly has to
    // do the same.
    ++list->_version;
}
}

// The single gate for this fixture: the UI option has to be on and all five native classes it
// writes have to be allowed. If one is excluded nothing is built, rather than a canvas with parts
// missing.
bool BuildsUICore(const RecipeOptions& options)
{
    return options.ui && options.Allows(UI::RectTransform::kClassName) && options.Allows(UI::Canvas::kClassName) &&
           options.Allows(UI::CanvasRenderer::kClassName) && options.Allows(MonoBehaviour::kClassName) && options.Allows(MonoScript::kClassName);
}

// Registers each script under a fixed path ID through the given callback. The components refer to
// their scripts by these same constants, so a new component type needs a line here as well as its
// AddUIComponent call. The method does not test the options itself.
void AddUICoreScripts(RecipeFile& file, void (*addScript)(RecipeFile&, const char*, int64_t))
{
    addScript(file, "ScriptTests.QuadGraphic", kUIQuadGraphicScriptPathID);
    addScript(file, "ScriptTests.ModernQuadGraphic", kUIModernQuadGraphicScriptPathID);
    addScript(file, "ScriptTests.LayoutPassProbe", kUILayoutPassProbeScriptPathID);
    addScript(file, "PalvoEngine.UI.Image", kUIImageScriptPathID);
    addScript(file, "PalvoEngine.UI.Mask", kUIMaskScriptPathID);
    addScript(file, "PalvoEngine.UI.RectMask2D", kUIRectMask2DScriptPathID);
    addScript(file, "PalvoEngine.UI.RawImage", kUIRawImageScriptPathID);
    addScript(file, "PalvoEngine.UI.Shadow", kUIShadowScriptPathID);
    addScript(file, "PalvoEngine.UI.CanvasScaler", kUICanvasScalerScriptPathID);
    addScript(file, "PalvoEngine.UI.VerticalLayoutGroup", kUIVerticalLayoutGroupScriptPathID);
    addScript(file, "PalvoEngine.UI.LayoutElement", kUILayoutElementScriptPathID);
    addScript(file, "PalvoEngine.UI.Text", kUITextScriptPathID);
    addScript(file, "PalvoEngine.UI.ContentSizeFitter", kUIContentSizeFitterScriptPathID);
    addScript(file, "PalvoEngine.UI.EventSystem", kUIEventSystemScriptPathID);
    addScript(file, "PalvoEngine.UI.StandaloneInputModule", kUIStandaloneInputModuleScriptPathID);
    addScript(file, "PalvoEngine.UI.GraphicRaycaster", kUIGraphicRaycasterScriptPathID);
    addScript(file, "PalvoEngine.UI.Button", kUIButtonScriptPathID);
    addScript(file, "PalvoEngine.UI.Toggle", kUIToggleScriptPathID);
    addScript(file, "PalvoEngine.UI.Slider", kUISliderScriptPathID);
    addScript(file, "PalvoEngine.UI.PhysicsRaycaster", kUIPhysicsRaycasterScriptPathID);
    addScript(file, "PalvoEngine.UI.TouchInputModule", kUITouchInputModuleScriptPathID);
    addScript(file, "PalvoEngine.UI.EventTrigger", kUIEventTriggerScriptPathID);
    addScript(file, "ScriptTests.TriggerLog", kUITriggerLogScriptPathID);
    addScript(file, "PalvoEngine.UI.InputField", kUIInputFieldScriptPathID);
    addScript(file, "PalvoEngine.UI.ScrollRect", kUIScrollRectScriptPathID);
    addScript(file, "PalvoEngine.UI.Scrollbar", kUIScrollbarScriptPathID);
    addScript(file, "PalvoEngine.UI.Dropdown", kUIDropdownScriptPathID);
}

// Builds the whole fixture in three stages: the canvas with the nodes of kUINodes, then the groups
// added by the helper methods, and finally the activation. One running path ID passes by reference
// through all helpers, so their order decides the IDs. The counter is a copy of the caller's, so
// the number of IDs used is not reported back.
void AddUICoreRoot(RecipeFile& file, const RecipeOptions& options, int64_t pathID)
{
    // Scripting is started only if the fixture is wanted, and before the first class lookup.
    if (!BuildsUICore(options) || !StartContentScripting())
        return;
    UI::RectTransform* root = AddRect(file, "UI", nullptr, pathID);
    UI::Canvas* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
    canvas->SetStoredRenderMode(UI::kCanvasOverlay);
    root->GetGameObject().AddComponentInternal(canvas);
    file.Add(canvas, pathID++);
    for (const UINode& node : kUINodes)
    {
        UI::RectTransform* rect = AddRect(file, node.name, root, pathID);
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect->SetPivot(Vector2f(0.0f, 0.0f));
        rect->SetSizeDelta(Vector2f(node.w, node.h));
        rect->SetAnchoredPosition(Vector2f(node.x, node.y));
        Palvo::GameObject& go = rect->GetGameObject();
        // The layout probe is not treated as a graphic: it gets no renderer, and its instance must
        // not be written through the graphic type below.
        const bool graphic = std::strcmp(node.script, "LayoutPassProbe") != 0;
        if (graphic)
        {
            auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
            go.AddComponentInternal(renderer);
            file.Add(renderer, pathID++);
        }
        ScriptingClass* klass = FindScriptingClass("ScriptTests.dll", "ScriptTests", node.script);
        // The object and its transform are already in the file and stay there without a script.
        if (klass == nullptr)
            continue;
        // Only allocated, unlike the components from AddUIComponent, which also run their
        // constructor.
        ScriptingObject* instance = ScriptingObjectNew(klass);
        if (graphic)
        {
            auto* g = reinterpret_cast<PalvoEngine_UI_Graphic*>(instance);
            g->m_Color = node.color;
            g->m_RaycastTarget = true;
        }
        MonoBehaviour* behaviour = AddScriptComponent(file, go, std::string("ScriptTests.") + node.script, node.scriptPathID, pathID++);
        behaviour->SetClassAndInstance(klass, instance);
        // The swatch casts an opaque black shadow 10 units right and down.
        ScriptingObject* effect = nullptr;
        // A separate variable receives the shadow, so the swatch's own instance is not replaced.
        if (std::strcmp(node.name, "Swatch") == 0 && AddUIComponent(file, go, "Shadow", kUIShadowScriptPathID, pathID, effect) != nullptr)
        {
            auto* shadow = reinterpret_cast<PalvoEngine_UI_Shadow*>(effect);
            shadow->m_EffectColor = PalvoEngine_Color{0, 0, 0, 1};
            // The y axis points up, so -10 moves the shadow down.
            shadow->m_EffectDistance = PalvoEngine_Vector2{10, -10};
            shadow->m_UseGraphicAlpha = true;
        }
    }
    // The images' sprite is written under its former name, which the player reads through the
    // checked reader into "m_Sprite".
    file.treeEdits.emplace_back(MonoBehaviour::kClassID, [](TypeTree& tree) {
        // The sprite is a direct field of its script and thus at level 1, while the font and its
        // size sit one level deeper, inside the font data. Testing the type as well keeps fields
        // of the same name but another type unchanged.
        for (int i = 0; i < tree.NodeCount(); ++i)
            if (tree[i].level == 1 && tree[i].name == "m_Sprite" && tree[i].type == "PPtr<$Sprite>")
                tree[i].name = "m_Frame";
            else if (tree[i].level == 2 && tree[i].name == "m_Font" && tree[i].type == "PPtr<$Font>")
                tree[i].name = "font";
            else if (tree[i].level == 2 && tree[i].name == "m_FontSize" && tree[i].type == "int")
                tree[i].name = "fontSize";
    });
    // Starts with the canvas object, so that rows naming "UI" as their parent find it.
    std::vector<Palvo::GameObject*> made{&root->GetGameObject()};
    for (const UIMaskNode& node : kUIMaskNodes)
        if (Palvo::GameObject* go = AddMaskNode(file, node, made, pathID))
            made.push_back(go);
    // The order matters in places: AddUIEvents looks up "Glass" from the loop above, and
    // AddUITrigger looks up "EventSystem" from AddUIEvents. Changing it also changes the path IDs.
    AddUILayout(file, *root, made, pathID);
    AddUICard(file, *root, made, pathID);
    AddUIEvents(file, *root, made, pathID);
    AddUIControls(file, *root, made, pathID);
    AddUITrigger(file, options, made, pathID);
    AddUIFields(file, *root, made, pathID);
    AddUIScrollView(file, *root, made, pathID);
    AddUIDropdown(file, *root, made, pathID);
    // Activation comes last, so components wake with their fields and references already set.
    root->GetGameObject().SetActive(true);
    // These nodes were never put in the list, so they are found by name in the file.
    for (const UINode& node : kUINodes)
        if (Palvo::GameObject* go = FindGameObject(file, node.name))
            go->SetActive(true);
    // Parents were listed before their children, so each object is switched on after the one that
    // holds it. The drop-down's template is not in the list.
    for (Palvo::GameObject* go : made)
        go->SetActive(true);
}
