// The default controls factory through the runtime: its trees and names, the layer every object
// takes from its parent, and the placements, colours and texts of the controls' parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_default_controls_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Lines = std::vector<std::string>;
using GO = PalvoEngine_GameObject;
using Resources = PalvoEngine_UI_DefaultControls_ControlResources;
using Factory = GO* (*)(Resources, const KovraMethodInfo*);

// Builds controls through the translated factory functions, then reads the result back from two
// sides: the native objects for names, layers, parents and placement, and the managed scripts for
// texts, colours, sprites and wiring. A factory takes the sprite set by value and returns an
// unparented root; a test that needs a parent calls SetParentAndAlign afterwards. Native and
// Managed cross between the two sides, At finds a part by its child names, and Script and Edges
// read that part. Tests share no built controls, just these helpers and the empty sprite set.
class UIDefaultControls : public UITest
{
protected:
    // The cached pointer is dereferenced at once, so go must still have its native object behind
    // it.
    static Palvo::GameObject& Native(GO* go) { return *static_cast<Palvo::GameObject*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(go))); }
    // The cast is unchecked and gives the base type; code that needs anchors or a size delta casts
    // on to RectTransform.
    static Transform* Tf(Palvo::GameObject& go) { return static_cast<Transform*>(go.FindTransform()); }
    // The way back from Native: the translated functions take managed objects, while NewRect and
    // At hand out native ones.
    static GO* Managed(Palvo::GameObject& go) { return reinterpret_cast<GO*>(GetOrCreateManagedWrapper(&go)); }

    // Every object of the tree, depth first, one space of indent per level.
    static void Tree(Transform& t, int depth, Lines& out)
    {
        // The name goes in before the children are visited, so a parent stands right above its
        // subtree and siblings keep their order. At depth 2 the toggle's mark becomes "
        // Checkmark".
        out.push_back(std::string(size_t(depth), ' ') + t.GetGameObject().GetName());
        for (int i = 0; i < t.GetChildCount(); ++i)
            Tree(t.GetChild(i), depth + 1, out);
    }
    // Starts at depth 0, so the root has no indent. Comparing the whole list catches a missing,
    // extra, misplaced or misnamed object in one check.
    static Lines Tree(GO* root)
    {
        Lines out;
        Tree(*Tf(Native(root)), 0, out);
        return out;
    }
    // Same walk as Tree, but with the layer after the name in place of the indent, as in "Fill
    // Area 0". Names may hold spaces themselves, so a reader has to split at the last space.
    static void Layers(Transform& t, Lines& out)
    {
        out.push_back(std::string(t.GetGameObject().GetName()) + " " + std::to_string(t.GetGameObject().GetLayer()));
        for (int i = 0; i < t.GetChildCount(); ++i)
            Layers(t.GetChild(i), out);
    }
    // The object at that path of child names below the root.
    static Palvo::GameObject& At(GO* root, std::vector<const char*> path)
    {
        // The path starts below the root, so the root's own name is not part of it and an empty
        // path gives the root itself.
        Transform* t = Tf(Native(root));
        for (const char* name : path)
        {
            Transform* next = nullptr;
            // The search goes by child index and stops at the first match, so of two siblings with
            // one name the earlier is found. Inactive children are found too, which the
            // drop-down's template relies on.
            for (int i = 0; i < t->GetChildCount() && !next; ++i)
                if (std::string(t->GetChild(i).GetGameObject().GetName()) == name) next = &t->GetChild(i);
            // An EXPECT, because the ASSERT macros return void and cannot be used in a function
            // that returns a reference. After a miss the root is returned, so the test runs on
            // without a null transform, though later checks on that part then look at the root.
            EXPECT_NE(next, nullptr) << name;
            if (!next) return Native(root);
            t = next;
        }
        return t->GetGameObject();
    }
    // The type id alone picks the component; T is just what the pointer is read as, and nothing
    // checks that the two agree. Pass KovraObject as T where just the identity or the presence of
    // the component matters.
    template <typename T>
    static T* Script(Palvo::GameObject& go, int32_t type)
    {
        return reinterpret_cast<T*>(PalvoEngine_GameObject_GetComponent_Type(Managed(go), As<System_Type>(TypeObject(type)), nullptr));
    }
    static PalvoEngine_RectTransform* RectOf(Palvo::GameObject& go) { return Wrapper<PalvoEngine_RectTransform>(Tf(go)); }
    // The rectangle is in the object's own space with the pivot as origin: a 20 x 20 box with a
    // centred pivot starts at -10, -10.
    static PalvoEngine_Rect RectIn(Palvo::GameObject& go) { return PalvoEngine_RectTransform_get_rect(RectOf(go), nullptr); }
    // V and C turn the structs into vectors so that EXPECT_EQ can compare them and print their
    // elements. The comparison is exact, with no tolerance.
    static std::vector<float> V(PalvoEngine_Vector2 v) { return {v.x, v.y}; }
    static std::vector<float> C(PalvoEngine_Color c) { return {c.r, c.g, c.b, c.a}; }
    // The rectangle's edges in its parent's space: left, bottom, right, top.
    static std::vector<float> Edges(Palvo::GameObject& go)
    {
        // The rect is relative to the pivot and the local position places that pivot in the
        // parent's space, so their sum gives the edges there. The toggle's box has its pivot at x
        // -70 and its rect from -10 to 10, which gives -80 and -60. Scale and rotation are not
        // taken into account.
        const PalvoEngine_Rect r = RectIn(go);
        const Vector3f p = Tf(go)->GetLocalPosition();
        return {p.x + r.m_XMin, p.y + r.m_YMin, p.x + r.m_XMin + r.m_Width, p.y + r.m_YMin + r.m_Height};
    }
    // Reads the stored string from the field. The object must carry a Text script, as the result
    // of Script is used without a check.
    std::string TextOf(Palvo::GameObject& go) { return Text(Script<PalvoEngine_UI_Text>(go, ids::kType_PalvoEngine_UI_Text)->m_Text); }

    // Value-initialised, so its sprites are null; for tests that look at structure, placement and
    // wiring and not at sprites.
    Resources none{};
};

// Each control's tree in creation order, with the names the roles share.
TEST_F(UIDefaultControls, EachControlBuildsItsTreeUnparented)
{
    // The first line of a tree is the root's name and also labels the failure messages, so a tree
    // must not be empty.
    const struct
    {
        Factory create;
        Lines tree;
    } cases[] = {
        {PalvoEngine_UI_DefaultControls_CreatePanel, {"Panel"}},
        {PalvoEngine_UI_DefaultControls_CreateButton, {"Button", " Text"}},
        {PalvoEngine_UI_DefaultControls_CreateText, {"Text"}},
        {PalvoEngine_UI_DefaultControls_CreateImage, {"Image"}},
        {PalvoEngine_UI_DefaultControls_CreateRawImage, {"RawImage"}},
        {PalvoEngine_UI_DefaultControls_CreateToggle, {"Toggle", " Background", "  Checkmark", " Label"}},
        {PalvoEngine_UI_DefaultControls_CreateInputField, {"InputField", " Placeholder", " Text"}},
        {PalvoEngine_UI_DefaultControls_CreateSlider, {"Slider", " Background", " Fill Area", "  Fill", " Handle Slide Area", "  Handle"}},
        {PalvoEngine_UI_DefaultControls_CreateScrollbar, {"Scrollbar", " Sliding Area", "  Handle"}},
        {PalvoEngine_UI_DefaultControls_CreateDropdown,
         {"Dropdown", " Label", " Arrow", " Template", "  Viewport", "   Content", "    Item", "     Item Background", "     Item Checkmark", "     Item Label",
          "  Scrollbar", "   Sliding Area", "    Handle"}},
        {PalvoEngine_UI_DefaultControls_CreateScrollView,
         {"Scroll View", " Viewport", "  Content", " Scrollbar Horizontal", "  Sliding Area", "   Handle", " Scrollbar Vertical", "  Sliding Area", "   Handle"}},
    };
    for (const auto& c : cases)
    {
        GO* root = c.create(none, nullptr);
        // Ends the whole test on null, since the checks below go straight through the root to its
        // native object.
        ASSERT_NE(root, nullptr) << c.tree[0];
        EXPECT_EQ(Tree(root), c.tree);
        // Placing a control is left to the caller: a factory must not attach its root to anything
        // by itself.
        EXPECT_EQ(Tf(Native(root))->GetParent(), nullptr) << c.tree[0];
        // Tf gives the base Transform whatever the object has, so it takes the dynamic_cast to
        // prove that the root has a RectTransform.
        EXPECT_NE(dynamic_cast<UI::RectTransform*>(Tf(Native(root))), nullptr) << c.tree[0];
    }
    // Checked once after the loop, so an error logged while building any of the eleven controls
    // fails the test.
    EXPECT_EQ(ErrorCount(), 0);
}

// A null parent changes nothing; a parent keeps the child's local placement and puts the whole
// subtree on its layer.
TEST_F(UIDefaultControls, SetParentAndAlignKeepsLocalPlacementAndTakesTheParentsLayer)
{
    // The holder stands away from the origin so that keeping the local and keeping the world
    // placement give different results. Keeping the world position would turn the toggle's local
    // (1, 2, 3) into (-39, -48, 3).
    UI::RectTransform* holder = NewRect("Holder");
    holder->GetGameObject().SetLayer(9);
    holder->SetLocalPosition(Vector3f(40, 50, 0));
    GO* toggle = PalvoEngine_UI_DefaultControls_CreateToggle(none, nullptr);
    // Layer 5 is neither the layer a new control has, 0, nor the holder's 9, so a call that resets
    // the layer and one that copies the parent's both show.
    Native(toggle).SetLayer(5);
    // Three different values other than zero, so that a reset to the origin or swapped axes cannot
    // pass.
    Tf(Native(toggle))->SetLocalPosition(Vector3f(1, 2, 3));

    // The null case has to come first, while the toggle is still a root: it proves that neither
    // the parent nor the layer is touched.
    PalvoEngine_UI_DefaultControls_SetParentAndAlign(toggle, nullptr, nullptr);
    EXPECT_EQ(Tf(Native(toggle))->GetParent(), nullptr);
    EXPECT_EQ(Native(toggle).GetLayer(), 5u) << "layer kept";

    PalvoEngine_UI_DefaultControls_SetParentAndAlign(toggle, Managed(holder->GetGameObject()), nullptr);
    EXPECT_EQ(Tf(Native(toggle))->GetParent(), holder);
    const Vector3f local = Tf(Native(toggle))->GetLocalPosition();
    EXPECT_EQ(std::vector<float>({local.x, local.y, local.z}), std::vector<float>({1, 2, 3})) << "local placement kept, not world";
    Lines layers;
    Layers(*Tf(Native(toggle)), layers);
    // The whole subtree is listed, not just the root, because a layer belongs to the single object
    // and has to be written to the children as well.
    EXPECT_EQ(layers, (Lines{"Toggle 9", "Background 9", "Checkmark 9", "Label 9"}));
}

// Built under nothing, every object is on layer 0; placed under a canvas on layer 5, every object
// of every control, inactive ones too, moves there.
TEST_F(UIDefaultControls, EveryObjectTakesItsRootsLayer)
{
    PalvoEngine_Canvas* canvas = NewCanvas("UI");
    Palvo::GameObject& canvasObject = ListenerObject(canvas);
    canvasObject.SetLayer(5);
    // The same eleven factories as in the table of trees. The list is kept by hand, so a new
    // control has to be added in both places to be covered.
    const Factory all[] = {PalvoEngine_UI_DefaultControls_CreatePanel,     PalvoEngine_UI_DefaultControls_CreateButton,    PalvoEngine_UI_DefaultControls_CreateText,
                           PalvoEngine_UI_DefaultControls_CreateImage,     PalvoEngine_UI_DefaultControls_CreateRawImage,  PalvoEngine_UI_DefaultControls_CreateToggle,
                           PalvoEngine_UI_DefaultControls_CreateInputField, PalvoEngine_UI_DefaultControls_CreateSlider,   PalvoEngine_UI_DefaultControls_CreateScrollbar,
                           PalvoEngine_UI_DefaultControls_CreateDropdown,  PalvoEngine_UI_DefaultControls_CreateScrollView};
    for (Factory create : all)
    {
        // Each control is built and moved within its own pass, and its layers are read both before
        // and after the move, so a control that already started on layer 5 would be caught.
        GO* root = create(none, nullptr);
        Lines before;
        Layers(*Tf(Native(root)), before);
        // rfind finds the last space, the one Layers put before the number, so "Item Background 0"
        // gives " 0". The space stays in the piece compared, so layer 10 would give " 10" and not
        // pass for 0.
        for (const std::string& line : before)
            EXPECT_EQ(line.substr(line.rfind(' ')), " 0") << line;
        PalvoEngine_UI_DefaultControls_SetParentAndAlign(root, Managed(canvasObject), nullptr);
        Lines after;
        Layers(*Tf(Native(root)), after);
        // The loop below would pass on an empty list, so the count has to match first: no object
        // may be lost in the move.
        EXPECT_EQ(after.size(), before.size());
        for (const std::string& line : after)
            EXPECT_EQ(line.substr(line.rfind(' ')), " 5") << line;
    }
    // Runs a frame with the controls still under the canvas, so that errors logged while they are
    // updated count too, not just those from building them.
    Frame();
    EXPECT_EQ(ErrorCount(), 0);
}

// The button's caption and the toggle's label read their root's name; the caption stretches over
// the button, centred.
TEST_F(UIDefaultControls, CaptionAndLabelReadTheirRootsName)
{
    GO* button = PalvoEngine_UI_DefaultControls_CreateButton(none, nullptr);
    Palvo::GameObject& caption = At(button, {"Text"});
    // Compared with the root's actual name and not with a literal, which ties the caption to the
    // name even if the name changes.
    EXPECT_EQ(TextOf(caption), Native(button).GetName());
    auto* text = Script<PalvoEngine_UI_Text>(caption, ids::kType_PalvoEngine_UI_Text);
    EXPECT_EQ(PalvoEngine_UI_Text_get_alignment(text, nullptr), 4) << "middle centre";
    // 0.19607843 is 50 / 255. The match is exact, so the expected literal must round to the same
    // float as the stored colour.
    EXPECT_EQ(C(text->m_Color), C(PalvoEngine_Color{0.19607843f, 0.19607843f, 0.19607843f, 1}));
    EXPECT_EQ(Edges(caption), (std::vector<float>{-80, -15, 80, 15})) << "stretched over the 160 x 30 button";
    auto* face = Script<PalvoEngine_UI_Image>(Native(button), ids::kType_PalvoEngine_UI_Image);
    EXPECT_EQ(PalvoEngine_UI_Image_get_type(face, nullptr), 1) << "sliced";
    // Read as a plain KovraObject because the test asks just whether the button script is there.
    EXPECT_NE(Script<KovraObject>(Native(button), ids::kType_PalvoEngine_UI_Button), nullptr);

    GO* toggle = PalvoEngine_UI_DefaultControls_CreateToggle(none, nullptr);
    EXPECT_EQ(TextOf(At(toggle, {"Label"})), Native(toggle).GetName());
    // A text made by itself takes neither its own name, "Text", nor a parent's: its string is
    // fixed.
    EXPECT_EQ(TextOf(Native(PalvoEngine_UI_DefaultControls_CreateText(none, nullptr))), "New Text");
}

// The toggle's box sits 10 in from the top left corner, 20 x 20, its mark centred on it; the
// toggle starts on with them as its graphics.
TEST_F(UIDefaultControls, ToggleBoxAndMarkPlacement)
{
    GO* root = PalvoEngine_UI_DefaultControls_CreateToggle(none, nullptr);
    Palvo::GameObject& box = At(root, {"Background"});
    Palvo::GameObject& mark = At(root, {"Background", "Checkmark"});
    auto* rect = static_cast<UI::RectTransform*>(Tf(box));
    // Both anchors are the same point, the parent's top left corner, so the size delta below is
    // the box's full size and does not stretch with the toggle.
    EXPECT_EQ(V({rect->GetAnchorMin().x, rect->GetAnchorMin().y}), (std::vector<float>{0, 1}));
    EXPECT_EQ(V({rect->GetAnchorMax().x, rect->GetAnchorMax().y}), (std::vector<float>{0, 1}));
    // The anchored position places the pivot, here the box's centre. With half of its 20 width on
    // either side, 10 in from the corner puts the box's left edge exactly on the toggle's left
    // edge.
    EXPECT_EQ(V({rect->GetAnchoredPosition().x, rect->GetAnchoredPosition().y}), (std::vector<float>{10, -10}));
    EXPECT_EQ(V({rect->GetSizeDelta().x, rect->GetSizeDelta().y}), (std::vector<float>{20, 20}));
    // In the 160 x 20 toggle (pivot at its centre): x -80 + 10 ± 10, y 10 - 10 ± 10.
    EXPECT_EQ(Edges(box), (std::vector<float>{-80, -10, -60, 10}));
    // Measured in the box's space, not the toggle's: the mark has the box's full size of 20 x 20.
    EXPECT_EQ(Edges(mark), (std::vector<float>{-10, -10, 10, 10}));
    // The label: stretched, in by 23 on the left, 5 on the right, 1 at the bottom, 2 at the top.
    EXPECT_EQ(Edges(At(root, {"Label"})), (std::vector<float>{-57, -9, 75, 8}));

    auto* toggle = Script<PalvoEngine_UI_Toggle>(Native(root), ids::kType_PalvoEngine_UI_Toggle);
    EXPECT_TRUE(PalvoEngine_UI_Toggle_get_isOn(toggle, nullptr));
    // The getter's type is not Image, so both sides are compared as plain object pointers. The
    // very script found on the box must come back, not an equal one.
    EXPECT_EQ(reinterpret_cast<KovraObject*>(PalvoEngine_UI_Selectable_get_targetGraphic(toggle, nullptr)), Script<KovraObject>(box, ids::kType_PalvoEngine_UI_Image));
    // The mark is the part that belongs to the on state, so mixing it up with the box above would
    // show in one of these two checks.
    EXPECT_EQ(reinterpret_cast<KovraObject*>(toggle->graphic), Script<KovraObject>(mark, ids::kType_PalvoEngine_UI_Image));
}

// The placeholder: text colour at half alpha, italic; the text child is empty without rich text;
// both inset 10, 6, 10, 7 and wired into the field.
TEST_F(UIDefaultControls, InputFieldPlaceholderAndText)
{
    GO* root = PalvoEngine_UI_DefaultControls_CreateInputField(none, nullptr);
    Palvo::GameObject& placeholder = At(root, {"Placeholder"});
    Palvo::GameObject& textObject = At(root, {"Text"});
    auto* prompt = Script<PalvoEngine_UI_Text>(placeholder, ids::kType_PalvoEngine_UI_Text);
    auto* text = Script<PalvoEngine_UI_Text>(textObject, ids::kType_PalvoEngine_UI_Text);
    EXPECT_EQ(C(prompt->m_Color), C(PalvoEngine_Color{0.19607843f, 0.19607843f, 0.19607843f, 0.5f}));
    EXPECT_EQ(PalvoEngine_UI_Text_get_fontStyle(prompt, nullptr), 2) << "italic";
    // Just not empty: the wording of the prompt is not fixed here.
    EXPECT_FALSE(TextOf(placeholder).empty());
    EXPECT_EQ(TextOf(textObject), "");
    // Without rich text, tags in the entered text are shown as characters and not read as
    // formatting.
    EXPECT_FALSE(PalvoEngine_UI_Text_get_richText(text, nullptr));
    EXPECT_EQ(C(text->m_Color), C(PalvoEngine_Color{0.19607843f, 0.19607843f, 0.19607843f, 1}));
    // In the 160 x 30 field: x -80 + 10 to 80 - 10, y -15 + 6 to 15 - 7.
    for (Palvo::GameObject* go : {&placeholder, &textObject})
        EXPECT_EQ(Edges(*go), (std::vector<float>{-70, -9, 70, 8})) << go->GetName();
    auto* field = Script<PalvoEngine_UI_InputField>(Native(root), ids::kType_PalvoEngine_UI_InputField);
    // Both parts are wired by reference. A field whose children exist but are not assigned would
    // have the right tree and still fail here.
    EXPECT_EQ(PalvoEngine_UI_InputField_get_textComponent(field, nullptr), text);
    EXPECT_EQ(reinterpret_cast<KovraObject*>(PalvoEngine_UI_InputField_get_placeholder(field, nullptr)), reinterpret_cast<KovraObject*>(prompt));
}

// The drop-down shows its first option at value 0 with the template put away; the list's scroll
// bar runs bottom to top along the template's right edge, 20 wide over its full height.
TEST_F(UIDefaultControls, DropdownShowsTheFirstOptionAndItsListBarSpansTheTemplate)
{
    GO* root = PalvoEngine_UI_DefaultControls_CreateDropdown(none, nullptr);
    auto* dropdown = Script<PalvoEngine_UI_Dropdown>(Native(root), ids::kType_PalvoEngine_UI_Dropdown);
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(PalvoEngine_UI_Dropdown_get_value(dropdown, nullptr), 0);
    EXPECT_EQ(TextOf(At(root, {"Label"})), "Option A");
    // The item inside the template has a label of its own, set apart from the caption above. It is
    // reached here although the template is inactive.
    EXPECT_EQ(TextOf(At(root, {"Template", "Viewport", "Content", "Item", "Item Label"})), "Option A");
    Lines options;
    // The generic list functions are called in their System_Object form, so the list is cast going
    // in and the element cast coming out. The size is read straight from the list's field.
    auto* list = PalvoEngine_UI_Dropdown_get_options(dropdown, nullptr);
    for (int32_t i = 0; i < list->_size; ++i)
        options.push_back(Text(PalvoEngine_UI_Dropdown_OptionData_get_text(
            reinterpret_cast<PalvoEngine_UI_Dropdown_OptionData*>(System_Collections_Generic_List_1_System_Object_get_Item(
                reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(list), i, nullptr)),
            nullptr)));
    EXPECT_EQ(options, (Lines{"Option A", "Option B", "Option C"}));
    Palvo::GameObject& templ = At(root, {"Template"});
    EXPECT_FALSE(templ.IsActive()) << "template inactive";
    // The property holds a RectTransform, so it is compared with the template's transform wrapper
    // and not with its game object.
    EXPECT_EQ(reinterpret_cast<KovraObject*>(PalvoEngine_UI_Dropdown_get_template(dropdown, nullptr)), reinterpret_cast<KovraObject*>(RectOf(templ)));

    // The template: the dropdown's width, 150 high, hanging from 2 above the dropdown's bottom edge (y -15).
    EXPECT_EQ(Edges(templ), (std::vector<float>{-80, -163, 80, -13}));
    Palvo::GameObject& bar = At(root, {"Template", "Scrollbar"});
    const PalvoEngine_Rect barRect = RectIn(bar);
    EXPECT_EQ(std::vector<float>({barRect.m_Width, barRect.m_Height}), (std::vector<float>{20, 150}));
    // In the template (pivot at its top centre): x 80 - 20 to 80, y -150 to 0.
    EXPECT_EQ(Edges(bar), (std::vector<float>{60, -150, 80, 0}));
    auto* scrollbar = Script<PalvoEngine_UI_Scrollbar>(bar, ids::kType_PalvoEngine_UI_Scrollbar);
    EXPECT_EQ(PalvoEngine_UI_Scrollbar_get_direction(scrollbar, nullptr), 2) << "bottom to top";
    auto* scroll = Script<PalvoEngine_UI_ScrollRect>(templ, ids::kType_PalvoEngine_UI_ScrollRect);
    // The bar is a child of the template and its scroll rect sits on the template itself, so the
    // link between them has to be set explicitly.
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_verticalScrollbar(scroll, nullptr), scrollbar);
    EXPECT_FALSE(PalvoEngine_UI_ScrollRect_get_horizontal(scroll, nullptr));
    // Movement 2 is the clamped kind: the list stops at its ends.
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_movementType(scroll, nullptr), 2);
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_verticalScrollbarVisibility(scroll, nullptr), 2);
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_verticalScrollbarSpacing(scroll, nullptr), -3);
    auto* mask = Script<PalvoEngine_UI_Mask>(At(root, {"Template", "Viewport"}), ids::kType_PalvoEngine_UI_Mask);
    // The mask's image gives the clipping shape but is not drawn itself.
    EXPECT_FALSE(PalvoEngine_UI_Mask_get_showMaskGraphic(mask, nullptr));
    auto* itemBackground = Script<PalvoEngine_UI_Image>(At(root, {"Template", "Viewport", "Content", "Item", "Item Background"}), ids::kType_PalvoEngine_UI_Image);
    // Written as a division in float because the comparison is exact; a shortened literal such as
    // 0.961f would not match.
    EXPECT_EQ(C(itemBackground->m_Color), C(PalvoEngine_Color{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1}));
    EXPECT_EQ(ErrorCount(), 0);
}

// The scroll view's bars: 20 high along the whole bottom edge, and 20 wide along the whole right
// edge running bottom to top; both hide themselves and give their room back to the viewport.
TEST_F(UIDefaultControls, ScrollViewBarsRunAlongTheBottomAndRightEdges)
{
    GO* root = PalvoEngine_UI_DefaultControls_CreateScrollView(none, nullptr);
    // The 200 x 200 view's edges are at ±100 around its centre.
    EXPECT_EQ(Edges(At(root, {"Scrollbar Horizontal"})), (std::vector<float>{-100, -100, 100, -80}));
    // Neither bar makes room for the other: both cover the 20 x 20 square in the bottom right
    // corner, x 80 to 100 and y -100 to -80.
    EXPECT_EQ(Edges(At(root, {"Scrollbar Vertical"})), (std::vector<float>{80, -100, 100, 100}));
    auto* horizontal = Script<PalvoEngine_UI_Scrollbar>(At(root, {"Scrollbar Horizontal"}), ids::kType_PalvoEngine_UI_Scrollbar);
    auto* vertical = Script<PalvoEngine_UI_Scrollbar>(At(root, {"Scrollbar Vertical"}), ids::kType_PalvoEngine_UI_Scrollbar);
    EXPECT_EQ(PalvoEngine_UI_Scrollbar_get_direction(horizontal, nullptr), 0);
    EXPECT_EQ(PalvoEngine_UI_Scrollbar_get_direction(vertical, nullptr), 2);
    auto* scroll = Script<PalvoEngine_UI_ScrollRect>(Native(root), ids::kType_PalvoEngine_UI_ScrollRect);
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_horizontalScrollbar(scroll, nullptr), horizontal);
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_verticalScrollbar(scroll, nullptr), vertical);
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_horizontalScrollbarVisibility(scroll, nullptr), 2);
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_verticalScrollbarVisibility(scroll, nullptr), 2);
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_horizontalScrollbarSpacing(scroll, nullptr), -3);
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_verticalScrollbarSpacing(scroll, nullptr), -3);
    // Differs from the drop-down's template, which turns horizontal scrolling off.
    EXPECT_TRUE(PalvoEngine_UI_ScrollRect_get_horizontal(scroll, nullptr)) << "scrolling axes keep their defaults";
    // The content: the viewport's width, 300 high, hanging from its top left.
    const PalvoEngine_Rect content = RectIn(At(root, {"Viewport", "Content"}));
    // No frame has run and there is no parent, so the bars have not yet taken room from the
    // viewport and the content still has the view's full 200 width.
    EXPECT_EQ(std::vector<float>({content.m_Width, content.m_Height}), (std::vector<float>{200, 300}));
    auto* frame = Script<PalvoEngine_UI_Image>(Native(root), ids::kType_PalvoEngine_UI_Image);
    EXPECT_EQ(C(frame->m_Color), C(PalvoEngine_Color{1, 1, 1, 0.392f}));
    EXPECT_EQ(ErrorCount(), 0);
}

// The slider's handle drives it over its slide area, the knob as its graphic, the fill inside the
// fill area; the panel stretches over whatever holds it.
TEST_F(UIDefaultControls, SliderAndPanelParts)
{
    GO* root = PalvoEngine_UI_DefaultControls_CreateSlider(none, nullptr);
    auto* slider = Script<PalvoEngine_UI_Slider>(Native(root), ids::kType_PalvoEngine_UI_Slider);
    // Pointer equality, so the slider must hold the wrapper of that very transform: the inner
    // Fill, not the Fill Area around it.
    EXPECT_EQ(PalvoEngine_UI_Slider_get_fillRect(slider, nullptr), RectOf(At(root, {"Fill Area", "Fill"})));
    EXPECT_EQ(PalvoEngine_UI_Slider_get_handleRect(slider, nullptr), RectOf(At(root, {"Handle Slide Area", "Handle"})));
    EXPECT_EQ(reinterpret_cast<KovraObject*>(PalvoEngine_UI_Selectable_get_targetGraphic(slider, nullptr)),
              Script<KovraObject>(At(root, {"Handle Slide Area", "Handle"}), ids::kType_PalvoEngine_UI_Image));
    EXPECT_EQ(PalvoEngine_UI_Slider_get_direction(slider, nullptr), 0);
    // The track: the slider's width, its middle half in height (160 x 20: y -5 to 5).
    EXPECT_EQ(Edges(At(root, {"Background"})), (std::vector<float>{-80, -5, 80, 5}));

    UI::RectTransform* holder = NewRect("Holder");
    // A panel has no size of its own to check, so it needs a holder of known size. Width and
    // height differ to show swapped axes.
    holder->SetSizeDelta(Vector2f(300, 200));
    GO* panel = PalvoEngine_UI_DefaultControls_CreatePanel(none, nullptr);
    PalvoEngine_UI_DefaultControls_SetParentAndAlign(panel, Managed(holder->GetGameObject()), nullptr);
    // Half of 300 and 200 to either side of the holder's centre, so the panel's anchors reach the
    // corners with no inset left.
    EXPECT_EQ(Edges(Native(panel)), (std::vector<float>{-150, -100, 150, 100}));
    auto* image = Script<PalvoEngine_UI_Image>(Native(panel), ids::kType_PalvoEngine_UI_Image);
    EXPECT_EQ(C(image->m_Color), C(PalvoEngine_Color{1, 1, 1, 0.392f}));
    EXPECT_EQ(PalvoEngine_UI_Image_get_type(image, nullptr), 1);
}
// Each sprite of the resources lands in its roles, sliced or simple as the role draws it.
TEST_F(UIDefaultControls, EachSpriteGoesToItsRoles)
{
    // Seven separate sprites, so that a pointer comparison tells which resource a part was given.
    // The loop below takes each slot by reference, as a copy would leave the array unset.
    PalvoEngine_Sprite* sprites[7];
    for (PalvoEngine_Sprite*& sprite : sprites)
        sprite = Wrapper<PalvoEngine_Sprite>(NewObjectWithInstanceID<Sprite>(kMemSprites));
    Resources r{};
    r.standard = sprites[0];
    r.background = sprites[1];
    r.inputField = sprites[2];
    r.knob = sprites[3];
    r.checkmark = sprites[4];
    r.dropdown = sprites[5];
    r.mask = sprites[6];
    // An empty path means the root's own image, and type 1 is sliced, 0 simple. The drop-down's
    // item background expects a null sprite even though the resources are filled in.
    const struct
    {
        Factory create;
        std::vector<const char*> path;
        PalvoEngine_Sprite* sprite;
        int32_t type;
    } cases[] = {
        {PalvoEngine_UI_DefaultControls_CreatePanel, {}, r.background, 1},
        {PalvoEngine_UI_DefaultControls_CreateButton, {}, r.standard, 1},
        {PalvoEngine_UI_DefaultControls_CreateToggle, {"Background"}, r.standard, 1},
        {PalvoEngine_UI_DefaultControls_CreateToggle, {"Background", "Checkmark"}, r.checkmark, 0},
        {PalvoEngine_UI_DefaultControls_CreateInputField, {}, r.inputField, 1},
        {PalvoEngine_UI_DefaultControls_CreateSlider, {"Background"}, r.background, 1},
        {PalvoEngine_UI_DefaultControls_CreateSlider, {"Fill Area", "Fill"}, r.standard, 1},
        {PalvoEngine_UI_DefaultControls_CreateSlider, {"Handle Slide Area", "Handle"}, r.knob, 0},
        {PalvoEngine_UI_DefaultControls_CreateScrollbar, {}, r.background, 1},
        {PalvoEngine_UI_DefaultControls_CreateScrollbar, {"Sliding Area", "Handle"}, r.standard, 1},
        {PalvoEngine_UI_DefaultControls_CreateDropdown, {}, r.standard, 1},
        {PalvoEngine_UI_DefaultControls_CreateDropdown, {"Arrow"}, r.dropdown, 0},
        {PalvoEngine_UI_DefaultControls_CreateDropdown, {"Template"}, r.standard, 1},
        {PalvoEngine_UI_DefaultControls_CreateDropdown, {"Template", "Viewport"}, r.mask, 1},
        {PalvoEngine_UI_DefaultControls_CreateDropdown, {"Template", "Viewport", "Content", "Item", "Item Background"}, nullptr, 0},
        {PalvoEngine_UI_DefaultControls_CreateDropdown, {"Template", "Viewport", "Content", "Item", "Item Checkmark"}, r.checkmark, 0},
        {PalvoEngine_UI_DefaultControls_CreateDropdown, {"Template", "Scrollbar"}, r.background, 1},
        {PalvoEngine_UI_DefaultControls_CreateScrollView, {}, r.background, 1},
        {PalvoEngine_UI_DefaultControls_CreateScrollView, {"Viewport"}, r.mask, 1},
    };
    for (const auto& c : cases)
    {
        // Builds a fresh control for each row, so rows do not depend on one another even where
        // they name the same factory.
        GO* root = c.create(r, nullptr);
        Palvo::GameObject& go = At(root, c.path);
        auto* image = Script<PalvoEngine_UI_Image>(go, ids::kType_PalvoEngine_UI_Image);
        // Stops here on a part without an image, since both checks below read from it. The root's
        // name is in the message because several controls have a part called "Handle" or
        // "Background".
        ASSERT_NE(image, nullptr) << Native(root).GetName() << "/" << go.GetName();
        EXPECT_EQ(PalvoEngine_UI_Image_get_sprite(image, nullptr), c.sprite) << Native(root).GetName() << "/" << go.GetName();
        EXPECT_EQ(PalvoEngine_UI_Image_get_type(image, nullptr), c.type) << Native(root).GetName() << "/" << go.GetName();
    }
}
} // namespace ui_default_controls_tests
