// The drop-down through the runtime: its value clamped and always reported, the caption of the
// chosen option, options cleared without losing the value, templates that cannot be a list, and
// the list it opens: items, choosing, flips at the canvas edges, the blocker and the closing delay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_dropdown_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Lines = std::vector<std::string>;
using Drop = PalvoEngine_UI_Dropdown;

// Drives a drop-down through its translated methods and reads the effects back from the managed
// fields, the native transforms, the logged errors and a listener's probe lines. This fixture
// makes a drop-down with captions but no options or template, which is enough for the value, the
// caption and refused templates. The fixture derived from it adds a laid-out template, an event
// system and three options, so that Show can open a list. Opening happens within the call, but
// closing takes time: tests step frames until the old list is gone before they open another.
class UIDropdown : public UITest
{
protected:
    // "Choice" on a canvas, with a caption text and a caption image.
    void SetUp() override
    {
        UITest::SetUp();
        PalvoEngine_Canvas* canvas = NewCanvas("UI");
        // Placed below the canvas because Show opens nothing without a canvas above it.
        choice = NewRect("Choice", static_cast<Transform*>(ListenerObject(canvas).FindTransform()));
        drop = reinterpret_cast<Drop*>(NewScript(choice->GetGameObject(), "Dropdown", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        caption = reinterpret_cast<PalvoEngine_UI_Text*>(NewScript(NewRect("Label", choice)->GetGameObject(), "Text", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        captionRect = NewRect("Icon", choice);
        icon = reinterpret_cast<PalvoEngine_UI_Image*>(NewScript(captionRect->GetGameObject(), "Image", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        // Both captions are set while there are no options, so the tests start from the empty
        // state: no text and the image off.
        PalvoEngine_UI_Dropdown_set_captionText(drop, caption, nullptr);
        PalvoEngine_UI_Dropdown_set_captionImage(drop, icon, nullptr);
        // The listener's number begins its probe lines, so a change to value 2 reads "3 int 2".
        ScriptTests_UIListener* listener = NewListener(3);
        PalvoEngine_Events_SerializedEvent_1_System_Int32_AddListener(
            PalvoEngine_UI_Dropdown_get_onValueChanged(drop, nullptr),
            As<PalvoEngine_Events_ListenerDelegate_1_System_Int32>(
                NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Int32, listener, ids::kMethod_ScriptTests_UIListener_OnInt)),
            nullptr);
        // One frame lets the new scripts start up. The lines recorded until then are dropped, so
        // the first TakeProbeLines in a test returns just that test's own events.
        Frame();
        TakeProbeLines();
    }
    static System_String* Str(const char* s) { return reinterpret_cast<System_String*>(ScriptingStringNew(s)); }
    // Appends to the options already there. In the derived fixture three exist after SetUp, so a
    // test that wants its own set has to call ClearOptions first.
    void AddTexts(std::vector<const char*> texts)
    {
        // The list of strings goes through the functions of the System_Object list, hence the
        // casts. Its constructor is a separate call and has to run before the first Add.
        auto* list = As<System_Collections_Generic_List_1_System_String>(NewObject(ids::kType_System_Collections_Generic_List_1_System_String));
        System_Collections_Generic_List_1_System_Object__ctor(reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(list), nullptr);
        for (const char* t : texts)
            System_Collections_Generic_List_1_System_Object_Add(reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(list), As<System_Object>(Str(t)), nullptr);
        PalvoEngine_UI_Dropdown_AddOptions_List_1_System_String_(drop, list, nullptr);
    }
    std::string Caption() { return Text(caption->m_Text); }
    // Asks the native behaviour behind the script, so this is the enabled state the engine sees.
    bool IconEnabled() { return static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(icon)))->GetEnabled(); }
    int32_t Value() { return PalvoEngine_UI_Dropdown_get_value(drop, nullptr); }
    // Goes through the property setter, so clamping, the caption and the change event are part of
    // what is tested.
    void SetValue(int32_t v) { PalvoEngine_UI_Dropdown_set_value(drop, v, nullptr); }

    // The object that carries the drop-down script. The label, the icon and the templates of the
    // tests are its children, and its parent is the canvas.
    UI::RectTransform* choice = nullptr;
    UI::RectTransform* captionRect = nullptr;
    Drop* drop = nullptr;
    PalvoEngine_UI_Text* caption = nullptr;
    PalvoEngine_UI_Image* icon = nullptr;
};

// The setter compares the raw number with the current value first and clamps afterwards. With
// three options 10 becomes 2; then 12 differs from 2, is clamped to 2 again and is reported again,
// while a plain 2 is equal and ends early. Code listening to the event therefore has to cope with
// the same value twice.
TEST_F(UIDropdown, AValuePastTheEndIsTheLastOptionAndIsAlwaysReported)
{
    AddTexts({"Red", "Green", "Blue"});
    EXPECT_EQ(Caption(), "Red");
    SetValue(10);
    EXPECT_EQ(Value(), 2);
    EXPECT_EQ(Caption(), "Blue");
    // The sole line since set-up, so adding the options refreshed the caption without reporting a
    // change.
    EXPECT_EQ(TakeProbeLines(), (Lines{"3 int 2"}));
    SetValue(12);
    EXPECT_EQ(Value(), 2);
    EXPECT_EQ(TakeProbeLines(), (Lines{"3 int 2"})) << "reported again although it was 2";
    SetValue(2);
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "the same value does nothing";
    // The lower end is clamped as well: -4 becomes 0, and the caption follows.
    SetValue(-4);
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(Caption(), "Red");
}

// With no options there is no valid index: the last one, count - 1, would be -1. The setter
// therefore leaves the value at 0 and reports nothing instead of clamping.
TEST_F(UIDropdown, WithoutOptionsTheCaptionIsEmptyAndTheValueStays)
{
    EXPECT_EQ(Caption(), "");
    EXPECT_FALSE(IconEnabled()) << "no option image: the caption image is off";
    SetValue(1);
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(TakeProbeLines(), Lines{});
}

// The value and the caption are looked after separately. Clearing empties the caption but leaves
// the value at 2, so options added later pick up the old choice: the third of four, "C". The
// caption limits the index for itself when fewer options come back.
TEST_F(UIDropdown, ClearingOptionsKeepsTheValue)
{
    AddTexts({"Red", "Green", "Blue"});
    SetValue(2);
    TakeProbeLines();
    PalvoEngine_UI_Dropdown_ClearOptions(drop, nullptr);
    EXPECT_EQ(Value(), 2);
    EXPECT_EQ(Caption(), "");
    AddTexts({"A", "B", "C", "D"});
    EXPECT_EQ(Caption(), "C") << "the option at 2 again";
    PalvoEngine_UI_Dropdown_ClearOptions(drop, nullptr);
    AddTexts({"Only"});
    EXPECT_EQ(Caption(), "Only") << "fewer options: the last one";
    // The value may lie past the end of the options: 2 with a single option. Code that uses it as
    // an index has to limit it first.
    EXPECT_EQ(Value(), 2);
}

// The list is made from the toggle item below the template. A template with no toggle, or with one
// just on its own root, has no item to copy, so Show logs an error, leaves the template inactive
// and opens nothing.
TEST_F(UIDropdown, ATemplateWithoutItsOwnItemToggleIsRefused)
{
    AddTexts({"Red", "Green", "Blue"});
    // No toggle at all; then a toggle on the template itself.
    UI::RectTransform* templ = NewRect("Template", choice);
    PalvoEngine_UI_Dropdown_set_template(drop, reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(templ)), nullptr);
    // Empties the recorded log so that the error count below belongs to this one Show.
    Dispatched().clear();
    PalvoEngine_UI_Dropdown_Show(drop, nullptr);
    EXPECT_EQ(ErrorCount(), 1);
    EXPECT_TRUE(Logged("no Toggle below the template"));
    EXPECT_FALSE(drop->validTemplate);
    EXPECT_FALSE(templ->GetGameObject().IsActive()) << "left inactive";
    EXPECT_EQ(drop->m_Dropdown, nullptr) << "never opens";

    // Now a toggle exists but sits on the template itself, so a search that includes the root
    // would wrongly accept it.
    NewScript(templ->GetGameObject(), "Toggle", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    Dispatched().clear();
    PalvoEngine_UI_Dropdown_Show(drop, nullptr);
    // A refusal is not final: while validTemplate is false the next Show runs the whole check
    // again, so a mended template can pass later.
    EXPECT_EQ(ErrorCount(), 1) << "checked again, refused again";
    EXPECT_FALSE(drop->validTemplate);
    EXPECT_EQ(drop->m_Dropdown, nullptr);

    // An item below it passes and gets its DropdownItem; the template gets its own canvas.
    UI::RectTransform* item = NewRect("Item", templ);
    NewScript(item->GetGameObject(), "Toggle", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    // A second template whose root has no toggle, so it can pass just by the toggle on its child.
    UI::RectTransform* other = NewRect("Template 2", choice);
    UI::RectTransform* item2 = NewRect("Item", other);
    NewScript(item2->GetGameObject(), "Toggle", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    PalvoEngine_UI_Dropdown_set_template(drop, reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(other)), nullptr);
    Dispatched().clear();
    PalvoEngine_UI_Dropdown_Show(drop, nullptr);
    EXPECT_EQ(ErrorCount(), 0);
    EXPECT_TRUE(drop->validTemplate);
    // A template that passes is put away again too, as what the user sees is a copy of it.
    EXPECT_FALSE(other->GetGameObject().IsActive());
    // The test added no canvas to this template, so checking it did. Its own sorting at 30000 is
    // what lifts the opened list above the rest of the interface.
    auto* canvas = static_cast<UI::Canvas*>(other->GetGameObject().FindComponentOfClass(UI::Canvas::kClassID));
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->GetOverrideSorting());
    EXPECT_EQ(canvas->GetSortingOrder(), 30000);
}

// The item has its toggle, so the text check is the one that can fail. The text given is the
// caption, a child of Choice beside the template and not below the item; a copy of the item would
// not contain it.
TEST_F(UIDropdown, AnItemTextOutsideTheItemIsRefused)
{
    UI::RectTransform* templ = NewRect("Template", choice);
    UI::RectTransform* item = NewRect("Item", templ);
    NewScript(item->GetGameObject(), "Toggle", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    PalvoEngine_UI_Dropdown_set_template(drop, reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(templ)), nullptr);
    PalvoEngine_UI_Dropdown_set_itemText(drop, caption, nullptr);
    Dispatched().clear();
    PalvoEngine_UI_Dropdown_Show(drop, nullptr);
    EXPECT_EQ(ErrorCount(), 1);
    EXPECT_TRUE(Logged("item text is not inside"));
    EXPECT_FALSE(drop->validTemplate);
}

// The template as the content tool lays it out: 150 high below Choice, a viewport 18 narrower, a
// content 28 high and an item 20 high with its toggle and label.
class UIDropdownList : public UIDropdown
{
protected:
    void SetUp() override
    {
        // The base comes first: it makes the canvas, Choice and the drop-down that the lines below
        // build on.
        UIDropdown::SetUp();
        // Clones carry their scripts' fields only where the behaviours have their scripts.
        for (const char* name : {"Toggle", "Text", "DropdownItem"})
            GetMonoManager().AddScript(*MonoScript::CreateForClass(FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", name)));
        canvasRect = static_cast<UI::RectTransform*>(choice->GetParent());
        canvasRect->SetSizeDelta(Vector2f(480, 640));
        // Anchors and pivot are all at the bottom left, so the anchored position is simply where
        // the bottom left corner lies. PlaceChoice depends on that.
        Size(choice, {0, 0}, {0, 0}, {0, 0}, {80, 30});
        templ = NewRect("Template", choice);
        // Stretched to Choice's width and hanging by its top edge, which lies 2 above Choice's
        // bottom edge. The template therefore covers y -148 to 2 there, overlapping Choice by 2.
        Size(templ, {0, 0}, {1, 0}, {0.5f, 1}, {0, 150}, {0, 2});
        UI::RectTransform* viewport = NewRect("Viewport", templ);
        // With the pivot on the left, the 18 comes off the right side alone. The viewport keeps
        // the template's full height of 150.
        Size(viewport, {0, 0}, {1, 1}, {0, 1}, {-18, 0});
        UI::RectTransform* content = NewRect("Content", viewport);
        Size(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 28});
        UI::RectTransform* item = NewRect("Item", content);
        // Centred in the 28 high content, the 20 high item leaves 4 above and 4 below. These
        // margins carry over to the opened list: n items need 20 * n + 8.
        Size(item, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 20});
        NewScript(item->GetGameObject(), "Toggle", "PalvoEngine.UI.dll", "PalvoEngine.UI");
        auto* label = reinterpret_cast<PalvoEngine_UI_Text*>(NewScript(NewRect("Item Label", item)->GetGameObject(), "Text", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        PalvoEngine_UI_Dropdown_set_template(drop, reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(templ)), nullptr);
        PalvoEngine_UI_Dropdown_set_itemText(drop, label, nullptr);
        // Needed for the test that reads which item is selected after opening.
        system = reinterpret_cast<PalvoEngine_UI_EventSystem*>(NewScript(*NewGameObject("EventSystem"), "EventSystem", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        AddTexts({"Red", "Green", "Blue"});
        // As in the base, the effects of the set-up are flushed: one frame, then the probe lines
        // and the log, so a test's error count starts at 0.
        Frame();
        TakeProbeLines();
        Dispatched().clear();
    }
    // Writes all five layout values, so a second call fully replaces the first. Leaving out the
    // position puts the pivot back on its anchor.
    static void Size(UI::RectTransform* r, Vector2f min, Vector2f max, Vector2f pivot, Vector2f size, Vector2f position = Vector2f(0, 0))
    {
        r->SetAnchorMin(min);
        r->SetAnchorMax(max);
        r->SetPivot(pivot);
        r->SetSizeDelta(size);
        r->SetAnchoredPosition(position);
    }
    // Choice with its bottom left at (x, y) from the canvas's bottom left; fractions of the canvas size.
    void PlaceChoice(float fx, float fy, float dx = 0, float dy = 0)
    {
        // Reads the size the canvas really has and not the 480 x 640 asked for in SetUp. The
        // offsets dx and dy are added in canvas units after the fractions.
        const Rectf& r = canvasRect->GetCachedRect();
        choice->SetAnchoredPosition(Vector2f(r.width * fx + dx, r.height * fy + dy));
    }
    void Show() { PalvoEngine_UI_Dropdown_Show(drop, nullptr); }
    // The field can still hold a list that the engine has destroyed; such a list counts as none
    // here.
    PalvoEngine_GameObject* List() { return IsLiveObject(drop->m_Dropdown) ? drop->m_Dropdown : nullptr; }
    // Uses the engine's own comparison with null, which treats a destroyed object as null. A plain
    // pointer check would still take it for alive.
    static bool IsLiveObject(void* o) { return PalvoEngine_Object_op_Inequality(static_cast<PalvoEngine_Object*>(o), nullptr, nullptr); }
    // Needs an open list, as the object is used without a check; the tests assert List() first.
    UI::RectTransform* ListRect()
    {
        auto* go = static_cast<Palvo::GameObject*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(List())));
        return static_cast<UI::RectTransform*>(go->FindComponentOfClass(UI::RectTransform::kClassID));
    }
    // Copies the item pointers out of the drop-down's current list. A new Show makes new items, so
    // ask again after opening instead of keeping an old copy.
    std::vector<PalvoEngine_UI_DropdownItem*> Items()
    {
        std::vector<PalvoEngine_UI_DropdownItem*> out;
        auto* list = reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(drop->m_Items);
        for (int32_t i = 0; i < System_Collections_Generic_List_1_System_Object_get_Count(list, nullptr); ++i)
            out.push_back(reinterpret_cast<PalvoEngine_UI_DropdownItem*>(System_Collections_Generic_List_1_System_Object_get_Item(list, i, nullptr)));
        return out;
    }
    // Gives "none" for a null object, so a missing selection shows up as a readable mismatch.
    static std::string NameOf(void* o) { return o ? Text(PalvoEngine_Object_get_name(static_cast<PalvoEngine_Object*>(o), nullptr)) : std::string("none"); }
    static Palvo::GameObject& ObjectOf(void* component) { return ListenerObject(component); }
    // Chooses through the toggle's submit handler, which takes the place of a mouse click: no
    // pointer position or hit test is involved.
    void Click(PalvoEngine_UI_DropdownItem* item) { PalvoEngine_UI_Toggle_OnSubmit(item->m_Toggle, nullptr, nullptr); }
    // Frames of 1/30 s until the list is gone, at most `limit`.
    int FramesUntilGone(int limit)
    {
        // Runs the frame before looking, so the result is the number of frames used and at least
        // 1. On a timeout it is -1, which makes a check for more than 0 fail.
        for (int i = 1; i <= limit; ++i)
        {
            Frame(1.0 / 30);
            if (!List()) return i;
        }
        return -1;
    }

    // The canvas above Choice, which the blocker covers; templ below is the inactive original, not
    // the copy that is shown.
    UI::RectTransform* canvasRect = nullptr;
    UI::RectTransform* templ = nullptr;
    PalvoEngine_UI_EventSystem* system = nullptr;
};

// Opens with the second of three options chosen. The items must be made in option order, the
// matching one switched on and selected, and the content and the list resized to fit: 3 * 20 + 8 =
// 68.
TEST_F(UIDropdownList, OpensOneItemPerOptionWithTheValueOnAndSelected)
{
    PlaceChoice(0.5f, 0.5f);
    SetValue(1);
    TakeProbeLines();
    Show();
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(ErrorCount(), 0);
    const auto items = Items();
    ASSERT_EQ(items.size(), 3u);
    const char* names[] = {"Item 0: Red", "Item 1: Green", "Item 2: Blue"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(ObjectOf(items[i]).IsActive()) << i;
        EXPECT_EQ(NameOf(PalvoEngine_Component_get_gameObject(reinterpret_cast<PalvoEngine_Component*>(items[i]), nullptr)), names[i]);
        // "Item 0: " has 8 characters, so what is left is the option's text. This holds for
        // indices of one digit.
        EXPECT_EQ(Text(items[i]->m_Text->m_Text), std::string(names[i]).substr(8));
        EXPECT_EQ(PalvoEngine_UI_Toggle_get_isOn(items[i]->m_Toggle, nullptr), i == 1) << i;
    }
    // The chosen item is selected and not the first, so keyboard or gamepad movement starts from
    // the current value.
    EXPECT_EQ(NameOf(PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr)), "Item 1: Green");

    // The content's first child is the inactive item template; the content is 3 items + 4 + 4.
    Transform* content = static_cast<Transform*>(ObjectOf(items[0]).FindTransform())->GetParent();
    // Three copies plus the original item they were made from, which stays behind as the first
    // child and must be left out of Items().
    ASSERT_EQ(content->GetChildCount(), 4);
    EXPECT_FALSE(content->GetChild(0).GetGameObject().IsActive());
    EXPECT_FLOAT_EQ(static_cast<UI::RectTransform*>(content)->GetSizeDelta().y, 68);
    EXPECT_FLOAT_EQ(ListRect()->GetSizeDelta().y, 68) << "shrunk from 150 to its content";
    // Items from the top: 4-24, 24-44, 44-64 below the content's top.
    for (size_t k = 0; k < 3; ++k)
    {
        auto* rect = static_cast<UI::RectTransform*>(ObjectOf(items[k]).FindTransform());
        // Positions are measured up from the content's bottom, where the items are anchored. The
        // first gets 4 + 40 + 10 = 54, which is 14 below the top of 68 and so the middle of 4 to
        // 24; the last gets 14. The float cast keeps the subtraction out of unsigned arithmetic.
        EXPECT_FLOAT_EQ(rect->GetAnchoredPosition().y, 4 + 20 * (2 - float(k)) + 10) << k;
        EXPECT_FLOAT_EQ(rect->GetAnchorMin().y, 0);
        EXPECT_FLOAT_EQ(rect->GetSizeDelta().y, 20);
    }
    EXPECT_FALSE(templ->GetGameObject().IsActive()) << "the template stays inactive";
    // Not flipped: as the template.
    EXPECT_FLOAT_EQ(ListRect()->GetPivot().y, 1);
    // The list hangs where the template did, still overlapping Choice by 2.
    EXPECT_FLOAT_EQ(ListRect()->GetAnchoredPosition().y, 2);
}

// Two rounds: first the item that is already on, then another one. Both must close the list, but
// just the second may change the value and report it.
TEST_F(UIDropdownList, ChoosingAnItemSetsTheValueOnceAndClosesChoosingTheSameClosesQuietly)
{
    PlaceChoice(0.5f, 0.5f);
    SetValue(1);
    TakeProbeLines();
    Show();
    ASSERT_EQ(Items().size(), 3u);
    // Green's toggle is already on when it is submitted, so the close has to come from the choice
    // itself and not from a change of value.
    Click(Items()[1]);
    EXPECT_EQ(Value(), 1);
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "the item that is on: no event";
    // The blocker goes at once, while the list stays for the closing delay. Input to the rest of
    // the canvas is thus free again before the list has vanished.
    EXPECT_EQ(drop->m_Blocker, nullptr);
    // 30 frames of 1/30 s are a full second, well past the closing delay, so the limit is reached
    // just when the list does not close.
    EXPECT_GT(FramesUntilGone(30), 0);

    Show();
    ASSERT_EQ(Items().size(), 3u);
    Click(Items()[2]);
    EXPECT_EQ(Value(), 2);
    EXPECT_EQ(Caption(), "Blue");
    // A single line also rules out a second report from another item's toggle.
    EXPECT_EQ(TakeProbeLines(), (Lines{"3 int 2"})) << "exactly one event";
    EXPECT_EQ(drop->m_Blocker, nullptr) << "closing";
    EXPECT_GT(FramesUntilGone(30), 0);
    EXPECT_EQ(ErrorCount(), 0);
}

// A list that would leave the canvas is mirrored on that axis alone: anchors, pivot and offset are
// turned over. Here Choice's bottom is at y 10, so the list would run from 12 down to -56 even
// when shrunk to 68. Mirrored, its bottom edge lies 2 below Choice's top edge, the same overlap as
// before.
TEST_F(UIDropdownList, FlipsAboveNearTheBottomAndSidewaysNearTheRight)
{
    PlaceChoice(0.5f, 0, 0, 10);
    Show();
    ASSERT_NE(List(), nullptr);
    EXPECT_FLOAT_EQ(ListRect()->GetAnchorMin().y, 1) << "above Choice";
    EXPECT_FLOAT_EQ(ListRect()->GetAnchorMax().y, 1);
    EXPECT_FLOAT_EQ(ListRect()->GetPivot().y, 0);
    EXPECT_FLOAT_EQ(ListRect()->GetAnchoredPosition().y, -2);
    EXPECT_FLOAT_EQ(ListRect()->GetPivot().x, 0.5f) << "not flipped sideways";
    // The old list has to be gone before the second half, because Show does nothing while one is
    // still closing.
    PalvoEngine_UI_Dropdown_Hide(drop, nullptr);
    ASSERT_GT(FramesUntilGone(30), 0);

    // A list that opens to the right of Choice, Choice at the right edge: it opens to the left.
    Size(templ, {1, 0}, {1, 0}, {0, 1}, {100, 150}, {0, 2});
    // Choice is 80 wide and starts 90 from the right edge, so it ends 10 short of it. A list 100
    // wide opening to the right would stick out by 90.
    PlaceChoice(1, 0.5f, -90, 0);
    Show();
    ASSERT_NE(List(), nullptr);
    EXPECT_FLOAT_EQ(ListRect()->GetAnchorMin().x, 0);
    EXPECT_FLOAT_EQ(ListRect()->GetAnchorMax().x, 0);
    EXPECT_FLOAT_EQ(ListRect()->GetPivot().x, 1);
    EXPECT_FLOAT_EQ(ListRect()->GetPivot().y, 1) << "not flipped vertically";
}

// The blocker is a button over the whole canvas that catches clicks beside the list and closes it.
// It has to sort above the rest of the interface but below the list, hence 29999 against 30000.
// Both must be on the same sorting layer, as the layer is compared before the order.
TEST_F(UIDropdownList, TheBlockerSortsOneBelowTheListOnItsLayer)
{
    PlaceChoice(0.5f, 0.5f);
    Show();
    ASSERT_NE(List(), nullptr);
    ASSERT_NE(drop->m_Blocker, nullptr);
    auto* blocker = static_cast<Palvo::GameObject*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(drop->m_Blocker)));
    auto* list = static_cast<Palvo::GameObject*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(drop->m_Dropdown)));
    auto* blockerCanvas = static_cast<UI::Canvas*>(blocker->FindComponentOfClass(UI::Canvas::kClassID));
    auto* listCanvas = static_cast<UI::Canvas*>(list->FindComponentOfClass(UI::Canvas::kClassID));
    ASSERT_NE(blockerCanvas, nullptr);
    ASSERT_NE(listCanvas, nullptr);
    EXPECT_TRUE(blockerCanvas->GetOverrideSorting());
    EXPECT_EQ(listCanvas->GetSortingOrder(), 30000);
    EXPECT_EQ(blockerCanvas->GetSortingOrder(), 29999);
    EXPECT_EQ(blockerCanvas->GetSortingLayerID(), listCanvas->GetSortingLayerID());
    // It covers the canvas, and its button closes the list.
    auto* rect = static_cast<UI::RectTransform*>(blocker->FindTransform());
    // Its parent is the canvas and not Choice. Anchors from corner to corner with no size delta
    // then give it exactly the canvas's rectangle.
    EXPECT_EQ(rect->GetParent(), static_cast<Transform*>(canvasRect));
    EXPECT_EQ(rect->GetAnchorMin(), Vector2f(0, 0));
    EXPECT_EQ(rect->GetAnchorMax(), Vector2f(1, 1));
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(0, 0));
    KovraObject* button = PalvoEngine_GameObject_GetComponent_Type(drop->m_Blocker, As<System_Type>(TypeObject(ids::kType_PalvoEngine_UI_Button)), nullptr);
    ASSERT_TRUE(IsLiveObject(button));
    // Submitting the button stands for a click outside the list. The blocker removes itself at
    // once, and the list follows after the delay.
    PalvoEngine_UI_Button_OnSubmit(reinterpret_cast<PalvoEngine_UI_Button*>(button), nullptr, nullptr);
    EXPECT_EQ(drop->m_Blocker, nullptr);
    EXPECT_GT(FramesUntilGone(30), 0);
}

// Hide starts a delayed destroy, and until that has run the drop-down still holds its old list.
// Show takes that for open and returns, so it makes neither a second list nor a new blocker.
TEST_F(UIDropdownList, ShowWhileClosingDoesNothingAndOpensAgainAfterTheDestroy)
{
    PlaceChoice(0.5f, 0.5f);
    Show();
    PalvoEngine_GameObject* first = List();
    ASSERT_NE(first, nullptr);
    PalvoEngine_UI_Dropdown_Hide(drop, nullptr);
    Frame(1.0 / 30);
    Show();
    EXPECT_EQ(List(), first) << "still closing";
    EXPECT_EQ(drop->m_Blocker, nullptr);
    // 0.15 s of real time: gone within the fifth frame of 1/30 s (one already run).
    const int frames = FramesUntilGone(30);
    // Also fails when the wait times out, as that returns -1.
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 4);
    Show();
    EXPECT_NE(List(), nullptr);
    // A newly made list, not the old one kept and shown again.
    EXPECT_NE(List(), first);
    EXPECT_EQ(Items().size(), 3u);
}

// Show looks for a canvas among the parents of Choice, to place the blocker and to test the edges.
// With none it gives up quietly: no list, no blocker and no logged error.
TEST_F(UIDropdownList, NoCanvasAboveOpensNothing)
{
    Transform* loose = static_cast<Transform*>(NewRect("Loose"));
    choice->SetParent(loose);
    Show();
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(drop->m_Blocker, nullptr);
    EXPECT_EQ(ErrorCount(), 0);
}

// Checks that a long list is made in full and that just its content grows. The content is 500 * 20
// + 8 = 10008 high while the list stays at the template's 150, since a list is shrunk to its
// content but not enlarged.
TEST_F(UIDropdownList, FiveHundredOptionsOpenAndScroll)
{
    PalvoEngine_UI_Dropdown_ClearOptions(drop, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < 500; ++i) texts.push_back("Option " + std::to_string(i));
    // The pointers are taken after the strings are complete. Growing the vector of strings would
    // move them and leave earlier pointers dangling.
    std::vector<const char*> raw;
    for (const std::string& t : texts) raw.push_back(t.c_str());
    AddTexts(raw);
    PlaceChoice(0.5f, 0.5f);
    Show();
    ASSERT_NE(List(), nullptr);
    const auto items = Items();
    ASSERT_EQ(items.size(), 500u);
    Transform* content = static_cast<Transform*>(ObjectOf(items[0]).FindTransform())->GetParent();
    EXPECT_FLOAT_EQ(static_cast<UI::RectTransform*>(content)->GetSizeDelta().y, 500 * 20 + 8);
    EXPECT_FLOAT_EQ(ListRect()->GetSizeDelta().y, 150) << "taller content: the list keeps its height";
    auto* last = static_cast<UI::RectTransform*>(ObjectOf(items[499]).FindTransform());
    // The last item sits on the 4 bottom margin, so its centre is 14 above the content's bottom
    // however many items there are.
    EXPECT_FLOAT_EQ(last->GetAnchoredPosition().y, 4 + 10);
    Frame();
    EXPECT_EQ(ErrorCount(), 0);
}

// The template as the content tool writes it also scrolls: a clamped vertical scroll rect over its
// viewport and content, and an item background. 500 options: the list's own scroll rect moves the
// list's content (not the template's) to the bottom, and each item keeps its own quad: the items
// never share one mesh that would pass the vertex limit.
TEST_F(UIDropdownList, FiveHundredOptionsInAScrollingTemplateScrollTheListItself)
{
    // Registered before these scripts are added, so that the list's copies carry their field
    // values as well.
    for (const char* name : {"Image", "ScrollRect"})
        GetMonoManager().AddScript(*MonoScript::CreateForClass(FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", name)));
    // Follows the first children in the order SetUp made them: viewport, content, item.
    auto* viewport = static_cast<UI::RectTransform*>(&templ->GetChild(0));
    auto* content = static_cast<UI::RectTransform*>(&viewport->GetChild(0));
    auto* item = static_cast<UI::RectTransform*>(&content->GetChild(0));
    UI::RectTransform* background = NewRect("Item Background", item);
    Size(background, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    // Every graphic draws through its own renderer, as loaded ones do.
    for (Palvo::GameObject* go : {&background->GetGameObject(), &item->GetChild(0).GetGameObject(), &ObjectOf(caption), &ObjectOf(icon)})
    {
        auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
        go->AddComponentInternal(renderer);
        renderer->OnAfterLoad(4);
    }
    // Added after the renderer, so the image already finds one on its object.
    NewScript(background->GetGameObject(), "Image", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    auto* templateScroll = reinterpret_cast<PalvoEngine_UI_ScrollRect*>(NewScript(templ->GetGameObject(), "ScrollRect", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    // Both references point into the template. In the opened list the copied scroll rect has to
    // point to the copies instead, or scrolling would move the hidden template.
    PalvoEngine_UI_ScrollRect_set_content(templateScroll, reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(content)), nullptr);
    PalvoEngine_UI_ScrollRect_set_viewport(templateScroll, reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(viewport)), nullptr);
    PalvoEngine_UI_ScrollRect_set_horizontal(templateScroll, false, nullptr);
    PalvoEngine_UI_ScrollRect_set_movementType(templateScroll, 2, nullptr);
    PalvoEngine_UI_Dropdown_ClearOptions(drop, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < 500; ++i) texts.push_back("Option " + std::to_string(i));
    std::vector<const char*> raw;
    for (const std::string& t : texts) raw.push_back(t.c_str());
    AddTexts(raw);
    PlaceChoice(0.5f, 0.5f);
    Show();
    ASSERT_NE(List(), nullptr);
    const auto items = Items();
    ASSERT_EQ(items.size(), 500u);
    auto& listObject = *static_cast<Palvo::GameObject*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(List())));
    // Stays null unless a script on the list's root is a ScrollRect. The search goes over the
    // native components and tests the managed class of each script instance.
    PalvoEngine_UI_ScrollRect* listScroll = nullptr;
    for (int32_t i = 0; i < listObject.GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(&listObject.GetComponentAtIndex(i)))
            if (KovraObject* instance = behaviour->GetInstance(); instance && AsInstance<KovraObject>(instance, ClassOf(ids::kType_PalvoEngine_UI_ScrollRect)))
                listScroll = reinterpret_cast<PalvoEngine_UI_ScrollRect*>(instance);
    ASSERT_NE(listScroll, nullptr);
    auto* listContent = static_cast<UI::RectTransform*>(static_cast<Transform*>(ObjectOf(items[0]).FindTransform())->GetParent());
    // Proves that the list has a content of its own; otherwise the next check could pass with the
    // template's.
    ASSERT_NE(listContent, content);
    EXPECT_EQ(listScroll->m_Content, reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(listContent)));
    EXPECT_FLOAT_EQ(listContent->GetSizeDelta().y, 500 * 20 + 8);
    Frame();
    // At value 0 the content starts at the top: normalized 1 of a 10008-high content in a 150 view.
    EXPECT_FLOAT_EQ(PalvoEngine_UI_ScrollRect_get_verticalNormalizedPosition(listScroll, nullptr), 1);
    // Normalized 0 is the bottom. The range is the content's height less the view's, 10008 - 150 =
    // 9858, and the content moves up by that much.
    PalvoEngine_UI_ScrollRect_set_verticalNormalizedPosition(listScroll, 0, nullptr);
    Frame();
    EXPECT_NEAR(listContent->GetAnchoredPosition().y, 10008 - 150, 0.01f);
    EXPECT_FLOAT_EQ(content->GetAnchoredPosition().y, 0) << "the template's content stays";
    // Samples the first, middle and last items, so one that has been scrolled out of view is
    // looked at as well as those in sight.
    for (size_t i : {size_t(0), size_t(250), size_t(499)})
    {
        auto* itemTransform = static_cast<Transform*>(ObjectOf(items[i]).FindTransform());
        UI::CanvasRenderer* renderer = nullptr;
        for (int c = 0; c < itemTransform->GetChildCount(); ++c)
            if (Palvo::GameObject& child = itemTransform->GetChild(c).GetGameObject(); std::string(child.GetName()) == "Item Background")
                renderer = static_cast<UI::CanvasRenderer*>(child.FindComponentOfClass(UI::CanvasRenderer::kClassID));
        ASSERT_NE(renderer, nullptr) << i;
        // Summed over the parts of the mesh, a plain background is one quad of 4 vertices. A mesh
        // shared by the 500 backgrounds would show 2000 here.
        int64_t vertices = 0;
        for (const SubMesh& part : renderer->GetSubMeshes()) vertices += part.vertexCount;
        EXPECT_EQ(vertices, 4) << i;
    }
    EXPECT_EQ(ErrorCount(), 0);
}
}
