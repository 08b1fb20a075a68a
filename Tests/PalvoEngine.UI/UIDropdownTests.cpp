// The drop-down through the runtime: its value clamped and always reported, the caption of the
// chosen option, options cleared without losing the value, and templates that cannot be a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_dropdown_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Lines = std::vector<std::string>;
using Drop = PalvoEngine_UI_Dropdown;

class UIDropdown : public UITest
{
protected:
    // "Choice" on a canvas, with a caption text and a caption image.
    void SetUp() override
    {
        UITest::SetUp();
        PalvoEngine_Canvas* canvas = NewCanvas("UI");
        choice = NewRect("Choice", static_cast<Transform*>(ListenerObject(canvas).FindTransform()));
        drop = reinterpret_cast<Drop*>(NewScript(choice->GetGameObject(), "Dropdown", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        caption = reinterpret_cast<PalvoEngine_UI_Text*>(NewScript(NewRect("Label", choice)->GetGameObject(), "Text", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        captionRect = NewRect("Icon", choice);
        icon = reinterpret_cast<PalvoEngine_UI_Image*>(NewScript(captionRect->GetGameObject(), "Image", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        PalvoEngine_UI_Dropdown_set_captionText(drop, caption, nullptr);
        PalvoEngine_UI_Dropdown_set_captionImage(drop, icon, nullptr);
        ScriptTests_UIListener* listener = NewListener(3);
        PalvoEngine_Events_SerializedEvent_1_System_Int32_AddListener(
            PalvoEngine_UI_Dropdown_get_onValueChanged(drop, nullptr),
            As<PalvoEngine_Events_ListenerDelegate_1_System_Int32>(
                NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Int32, listener, ids::kMethod_ScriptTests_UIListener_OnInt)),
            nullptr);
        Frame();
        TakeProbeLines();
    }
    static System_String* Str(const char* s) { return reinterpret_cast<System_String*>(ScriptingStringNew(s)); }
    void AddTexts(std::vector<const char*> texts)
    {
        auto* list = As<System_Collections_Generic_List_1_System_String>(NewObject(ids::kType_System_Collections_Generic_List_1_System_String));
        System_Collections_Generic_List_1_System_Object__ctor(reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(list), nullptr);
        for (const char* t : texts)
            System_Collections_Generic_List_1_System_Object_Add(reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(list), As<System_Object>(Str(t)), nullptr);
        PalvoEngine_UI_Dropdown_AddOptions_List_1_System_String_(drop, list, nullptr);
    }
    std::string Caption() { return Text(caption->m_Text); }
    bool IconEnabled() { return static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(icon)))->GetEnabled(); }
    int32_t Value() { return PalvoEngine_UI_Dropdown_get_value(drop, nullptr); }
    void SetValue(int32_t v) { PalvoEngine_UI_Dropdown_set_value(drop, v, nullptr); }

    UI::RectTransform* choice = nullptr;
    UI::RectTransform* captionRect = nullptr;
    Drop* drop = nullptr;
    PalvoEngine_UI_Text* caption = nullptr;
    PalvoEngine_UI_Image* icon = nullptr;
};

TEST_F(UIDropdown, AValuePastTheEndIsTheLastOptionAndIsAlwaysReported)
{
    AddTexts({"Red", "Green", "Blue"});
    EXPECT_EQ(Caption(), "Red");
    SetValue(10);
    EXPECT_EQ(Value(), 2);
    EXPECT_EQ(Caption(), "Blue");
    EXPECT_EQ(TakeProbeLines(), (Lines{"3 int 2"}));
    SetValue(12);
    EXPECT_EQ(Value(), 2);
    EXPECT_EQ(TakeProbeLines(), (Lines{"3 int 2"})) << "reported again although it was 2";
    SetValue(2);
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "the same value does nothing";
    SetValue(-4);
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(Caption(), "Red");
}

TEST_F(UIDropdown, WithoutOptionsTheCaptionIsEmptyAndTheValueStays)
{
    EXPECT_EQ(Caption(), "");
    EXPECT_FALSE(IconEnabled()) << "no option image: the caption image is off";
    SetValue(1);
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(TakeProbeLines(), Lines{});
}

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
    EXPECT_EQ(Value(), 2);
}

TEST_F(UIDropdown, ATemplateWithoutItsOwnItemToggleIsRefused)
{
    AddTexts({"Red", "Green", "Blue"});
    // No toggle at all; then a toggle on the template itself.
    UI::RectTransform* templ = NewRect("Template", choice);
    PalvoEngine_UI_Dropdown_set_template(drop, reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(templ)), nullptr);
    Dispatched().clear();
    PalvoEngine_UI_Dropdown_Show(drop, nullptr);
    EXPECT_EQ(ErrorCount(), 1);
    EXPECT_TRUE(Logged("no Toggle below the template"));
    EXPECT_FALSE(drop->validTemplate);
    EXPECT_FALSE(templ->GetGameObject().IsActive()) << "left inactive";
    EXPECT_EQ(drop->m_Dropdown, nullptr) << "never opens";

    NewScript(templ->GetGameObject(), "Toggle", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    Dispatched().clear();
    PalvoEngine_UI_Dropdown_Show(drop, nullptr);
    EXPECT_EQ(ErrorCount(), 1) << "checked again, refused again";
    EXPECT_FALSE(drop->validTemplate);
    EXPECT_EQ(drop->m_Dropdown, nullptr);

    // An item below it passes and gets its DropdownItem; the template gets its own canvas.
    UI::RectTransform* item = NewRect("Item", templ);
    NewScript(item->GetGameObject(), "Toggle", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    UI::RectTransform* other = NewRect("Template 2", choice);
    UI::RectTransform* item2 = NewRect("Item", other);
    NewScript(item2->GetGameObject(), "Toggle", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    PalvoEngine_UI_Dropdown_set_template(drop, reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(other)), nullptr);
    Dispatched().clear();
    PalvoEngine_UI_Dropdown_Show(drop, nullptr);
    EXPECT_EQ(ErrorCount(), 0);
    EXPECT_TRUE(drop->validTemplate);
    EXPECT_FALSE(other->GetGameObject().IsActive());
    auto* canvas = static_cast<UI::Canvas*>(other->GetGameObject().FindComponentOfClass(UI::Canvas::kClassID));
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->GetOverrideSorting());
    EXPECT_EQ(canvas->GetSortingOrder(), 30000);
}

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
}
