// The managed style, its state and offset wrappers and the GUI settings through the runtime: the
// ownership of part wrappers, copies, the internal calls' bad input, rounding and padding sums.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/TextRendering/Font.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;

// Drives the translated managed GUI classes the way generated code would, passing each call its
// method info, and checks the result against the native record behind m_Ptr. The tests write
// native fields directly and read them back through managed getters, or the reverse, so a value
// that was copied can be told from one that is shared. Failures are observed as raised exception
// classes or as logged lines. Each test builds its own styles between SetUp and TearDown.
class GUIStyleManaged : public EngineApiTest
{
protected:
    // The base fixture comes up before IMGUI, and TearDown undoes the two in reverse, so IMGUI
    // starts and stops while the base set-up is in place.
    void SetUp() override
    {
        EngineApiTest::SetUp();
        StartupIMGUI();
    }
    void TearDown() override
    {
        ShutdownIMGUI();
        EngineApiTest::TearDown();
    }
    static PalvoEngine_GUIStyle* NewStyle()
    {
        auto* s = As<PalvoEngine_GUIStyle>(NewObject(ids::kType_PalvoEngine_GUIStyle));
        PalvoEngine_GUIStyle__ctor_0(s, MethodOf(ids::kMethod_PalvoEngine_GUIStyle__ctor_0));
        return s;
    }
    // Gives a reference into the record itself, so a write here bypasses the managed setters.
    // m_Ptr is not checked: call it just on a style whose constructor has run.
    static GUIStyle& Native(PalvoEngine_GUIStyle* s) { return *reinterpret_cast<GUIStyle*>(s->m_Ptr); }
    static PalvoEngine_RectOffset* Padding(PalvoEngine_GUIStyle* s)
    {
        return PalvoEngine_GUIStyle_get_padding(s, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_padding));
    }
    static int32_t Left(PalvoEngine_RectOffset* o) { return PalvoEngine_RectOffset_get_left(o, MethodOf(ids::kMethod_PalvoEngine_RectOffset_get_left)); }
    // Compares whole messages, not substrings, so a changed full stop in the engine's text makes
    // the count 0.
    static int CountLogged(const std::string& text)
    {
        int count = 0;
        for (const LoggedLine& line : LoggedLines())
            count += line.message == text ? 1 : 0;
        return count;
    }
};
}  // namespace

TEST_F(GUIStyleManaged, PartWrappersAreCachedAndSettingCopiesIntoTheStyle)
{
    PalvoEngine_GUIStyle* a = NewStyle();
    PalvoEngine_GUIStyle* b = NewStyle();
    // The fields run left, right, top, bottom: left reads back as 1 below, and vertical as 3 + 4 =
    // 7.
    Native(b).m_Padding = RectOffset{1, 2, 3, 4};
    PalvoEngine_RectOffset* cached = Padding(a);
    EXPECT_EQ(cached, Padding(a));
    EXPECT_EQ(cached->m_SourceStyle, a);
    // The setter copies the four values from b's record into a's. The wrapper fetched earlier
    // still points at a's record, so it shows the new values without being fetched again.
    PalvoEngine_GUIStyle_set_padding(a, Padding(b), MethodOf(ids::kMethod_PalvoEngine_GUIStyle_set_padding));
    EXPECT_EQ(Padding(a), cached) << "the wrapper is kept";
    EXPECT_EQ(Left(cached), 1);
    EXPECT_EQ(PalvoEngine_RectOffset_get_vertical(cached, MethodOf(ids::kMethod_PalvoEngine_RectOffset_get_vertical)), 7);
    // Changes the source after the assignment: had a taken over b's pointer, the left read through
    // a's wrapper would now be 9.
    Native(b).m_Padding.left = 9;
    EXPECT_EQ(Left(cached), 1) << "copied, not shared";

    // A state wrapper points into the record; a standalone state starts black with no background.
    PalvoEngine_GUIStyleState* normal = PalvoEngine_GUIStyle_get_normal(a, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_normal));
    EXPECT_EQ(reinterpret_cast<GUIStyleState*>(normal->m_Ptr), &Native(a).m_Normal);
    auto* standalone = As<PalvoEngine_GUIStyleState>(NewObject(ids::kType_PalvoEngine_GUIStyleState));
    PalvoEngine_GUIStyleState__ctor_0(standalone, MethodOf(ids::kMethod_PalvoEngine_GUIStyleState__ctor_0));
    PalvoEngine_Color red{1, 0, 0, 1};
    PalvoEngine_GUIStyleState_set_textColor(standalone, red, MethodOf(ids::kMethod_PalvoEngine_GUIStyleState_set_textColor));
    PalvoEngine_GUIStyle_set_hover(a, standalone, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_set_hover));
    EXPECT_EQ(Native(a).m_Hover.textColor, ColorRGBAf(1, 0, 0, 1));
    // Active was not assigned, so it still has the default black, which shows that the hover
    // setter wrote to its own slot alone.
    EXPECT_EQ(Native(a).m_Active.textColor, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(RaisedBy([a] { PalvoEngine_GUIStyle_set_hover(a, nullptr, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_set_hover)); }).className,
              "NullReferenceException");

    // A copy changes on its own.
    auto* copy = As<PalvoEngine_GUIStyle>(NewObject(ids::kType_PalvoEngine_GUIStyle));
    // The object is allocated without the parameterless constructor, so this constructor has to
    // make the new record as well as fill it from a.
    PalvoEngine_GUIStyle__ctor_GUIStyle(copy, a, MethodOf(ids::kMethod_PalvoEngine_GUIStyle__ctor_GUIStyle));
    EXPECT_NE(copy->m_Ptr, a->m_Ptr);
    // This 1 has been copied twice, from b to a by the padding setter and from a to the copy by
    // the constructor.
    EXPECT_EQ(Native(copy).m_Padding.left, 1);
    Native(copy).m_Padding.left = 5;
    PalvoEngine_GUIStyle_set_name(copy, Str("copy"), MethodOf(ids::kMethod_PalvoEngine_GUIStyle_set_name));
    EXPECT_EQ(Native(a).m_Padding.left, 1);
    EXPECT_EQ(Native(a).m_Name, "");
    EXPECT_EQ(Text(PalvoEngine_GUIStyle_get_name(copy, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_name))), "copy");
}

TEST_F(GUIStyleManaged, BadIndicesAndMissingRecordsRaise)
{
    PalvoEngine_GUIStyle* s = NewStyle();
    // One bad call with the exception class it must raise. The call is stored, not made, so that
    // it runs inside RaisedBy, and the label names the failing case in the output.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* raised;
    };
    // The indices lie just outside the range: 7 is still a valid state, as the last check of this
    // test shows, while 8 and -1 are not. The two assign cases also pass 0 as the source pointer,
    // yet the index error is the one expected, so the index has to be judged before the source is
    // read.
    const Case cases[] = {
        {"state 8", [s] { PalvoEngine_GUIStyle_GetStyleStatePtr(s, 8, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_GetStyleStatePtr)); },
         "IndexOutOfRangeException"},
        {"state -1", [s] { PalvoEngine_GUIStyle_AssignStyleState(s, -1, 0, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_AssignStyleState)); },
         "IndexOutOfRangeException"},
        {"offset 4", [s] { PalvoEngine_GUIStyle_GetRectOffsetPtr(s, 4, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_GetRectOffsetPtr)); },
         "IndexOutOfRangeException"},
        {"assign offset 4", [s] { PalvoEngine_GUIStyle_AssignRectOffset(s, 4, 0, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_AssignRectOffset)); },
         "IndexOutOfRangeException"},
        {"copy of a null style",
         [] {
             auto* c = As<PalvoEngine_GUIStyle>(NewObject(ids::kType_PalvoEngine_GUIStyle));
             PalvoEngine_GUIStyle__ctor_GUIStyle(c, nullptr, MethodOf(ids::kMethod_PalvoEngine_GUIStyle__ctor_GUIStyle));
         },
         "NullReferenceException"},
        {"a style whose record is gone",
         [] {
             // No constructor runs on this object, so it has no native record, and even a plain
             // getter has to raise.
             auto* c = As<PalvoEngine_GUIStyle>(NewObject(ids::kType_PalvoEngine_GUIStyle));
             PalvoEngine_GUIStyle_get_fontSize(c, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_fontSize));
         },
         "NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        const Raised raised = RaisedBy(c.call);
        EXPECT_EQ(raised.className, c.raised) << c.what;
        // The message is compared for the null cases alone; index errors are matched by class.
        if (raised.className == "NullReferenceException")
        {
            EXPECT_EQ(raised.message, "GetRef") << c.what;
        }
    }
    // The upper edge of the range: index 7 gives the address of the on-focused state inside the
    // style's own record, not that of a copy.
    EXPECT_EQ(PalvoEngine_GUIStyle_GetStyleStatePtr(s, 7, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_GetStyleStatePtr)),
              reinterpret_cast<intptr_t>(&Native(s).m_OnFocused));
}

TEST_F(GUIStyleManaged, DrawingANullContentWithAControlIDIsLoggedAndDrawsNothing)
{
    PalvoEngine_GUIStyle* s = NewStyle();
    PalvoEngine_Rect r{};
    // A rect with a real area, so an empty size cannot be why nothing is drawn.
    r.m_Width = r.m_Height = 10;
    PalvoEngine_GUIStyle_Draw_Rect_GUIContent_Int32_Boolean(s, r, nullptr, 5, false, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_Draw_Rect_GUIContent_Int32_Boolean));
    // The two messages tell the sides apart: the first comes from the managed check, the second is
    // the one CalcSize logs for a null content. One and zero together mean the call stopped before
    // going native.
    EXPECT_EQ(CountLogged("The GUI content to draw with a style is null: nothing is drawn."), 1);
    EXPECT_EQ(CountLogged("GUIContent is null. Use GUIContent.none."), 0) << "the native side is not asked";
}

// Outside repaint the cursor is not even coloured: without a current skin a repaint would raise.
TEST_F(GUIStyleManaged, TheCursorIsDrawnOnlyOnRepaint)
{
    PalvoEngine_GUIStyle* s = NewStyle();
    // Has to come before the next line, which follows currentEvent of the same display, 0, without
    // a check.
    PalvoEngine_Event_Internal_MakeMasterEventCurrent(0, MethodOf(ids::kMethod_PalvoEngine_Event_Internal_MakeMasterEventCurrent));
    // Held by reference, so setting the type below changes the very event that DrawCursor looks
    // at.
    GUIEventData& event = *GetGUIDisplayState(0)->currentEvent;
    PalvoEngine_Rect r{};
    auto draw = [&] {
        PalvoEngine_GUIStyle_DrawCursor(s, r, nullptr, 1, 0, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_DrawCursor));
    };
    event.type = kGUILayout;
    // An empty text means nothing was raised, although the content is null here too.
    EXPECT_EQ(RaisedText(draw), "");
    event.type = kGUIRepaint;
    // The same call now gets past the event check and raises, which relies on no skin being
    // current when this test runs.
    EXPECT_EQ(RaisedBy(draw).className, "NullReferenceException");
}

TEST_F(GUIStyleManaged, LineHeightRoundsHalvesToEvenAndPaddedSizesRoundUp)
{
    PalvoEngine_GUIStyle* s = NewStyle();
    TextRenderingPrivate::Font* font = NewObjectWithInstanceID<TextRenderingPrivate::Font>(kMemFont);
    font->ResetToDefaults();
    // The style refers to its font by instance ID, not by pointer.
    Native(s).m_Font.SetInstanceID(font->GetInstanceID());
    // Plain half-up rounding would give 15 and 3 for 14.5 and 2.5, so those two pairs tell the
    // rules apart; 15.5 gives 16 under both.
    for (const auto& [native, rounded] : {std::pair{14.5f, 14.0f}, std::pair{15.5f, 16.0f}, std::pair{2.5f, 2.0f}})
    {
        // The spacing changes under the same style, so a line height remembered from the previous
        // round would fail.
        font->m_LineSpacing = native;
        EXPECT_EQ(PalvoEngine_GUIStyle_get_lineHeight(s, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_lineHeight)), rounded) << native;
    }

    Native(s).m_Padding = RectOffset{1, 2, 3, 4};
    const PalvoEngine_Vector2 padded =
        PalvoEngine_GUIStyle_CalcPaddedSize(s, PalvoEngine_Vector2{10.2f, 5.0f}, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_CalcPaddedSize));
    // 10.2 + 1 + 2 = 13.2, rounded up to 14. The height is 5 + 3 + 4 = 12, already whole.
    EXPECT_EQ(padded.x, 14.0f);
    EXPECT_EQ(padded.y, 12.0f);
    // A fixed height replaces the computed 12 outright. It goes back to 0, meaning none, before
    // the CalcSize check, which would otherwise measure 30.
    Native(s).m_FixedHeight = 30;
    EXPECT_EQ(PalvoEngine_GUIStyle_CalcPaddedSize(s, PalvoEngine_Vector2{10.2f, 5.0f}, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_CalcPaddedSize)).y, 30.0f);

    // A null content warns at every call and measures as empty: one line height plus padding.
    Native(s).m_FixedHeight = 0;
    font->m_LineSpacing = 10;
    for (int i = 0; i < 2; ++i)
    {
        const PalvoEngine_Vector2 size = PalvoEngine_GUIStyle_CalcSize(s, nullptr, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_CalcSize));
        // Line height 10 plus top 3 and bottom 4.
        EXPECT_EQ(size.y, 17.0f);
    }
    EXPECT_EQ(CountLogged("GUIContent is null. Use GUIContent.none."), 2);
}

TEST_F(GUIStyleManaged, CursorFlashSpeedAsksTheNativeSideWhileNegative)
{
    auto* settings = As<PalvoEngine_GUISettings>(NewObject(ids::kType_PalvoEngine_GUISettings));
    PalvoEngine_GUISettings__ctor(settings, MethodOf(ids::kMethod_PalvoEngine_GUISettings__ctor));
    const KovraMethodInfo* get = MethodOf(ids::kMethod_PalvoEngine_GUISettings_get_cursorFlashSpeed);
    EXPECT_EQ(PalvoEngine_GUISettings_get_cursorFlashSpeed(settings, get), 2.0f);
    PalvoEngine_GUISettings_set_cursorFlashSpeed(settings, 0.5f, MethodOf(ids::kMethod_PalvoEngine_GUISettings_set_cursorFlashSpeed));
    EXPECT_EQ(PalvoEngine_GUISettings_get_cursorFlashSpeed(settings, get), 0.5f);
    PalvoEngine_GUISettings_set_cursorFlashSpeed(settings, 0.0f, MethodOf(ids::kMethod_PalvoEngine_GUISettings_set_cursorFlashSpeed));
    // Zero is a speed like any other and reads back as set, not as the initial 2.
    EXPECT_EQ(PalvoEngine_GUISettings_get_cursorFlashSpeed(settings, get), 0.0f);
    const PalvoEngine_Color selection = PalvoEngine_GUISettings_get_selectionColor(settings, MethodOf(ids::kMethod_PalvoEngine_GUISettings_get_selectionColor));
    EXPECT_EQ(selection.r, 0.5f);
    EXPECT_EQ(selection.b, 1.0f);
}

namespace
{
// Adds skin helpers to the style fixture and inherits its set-up and tear-down.
class GUISkinManaged : public GUIStyleManaged
{
protected:
    static PalvoEngine_GUISkin* NewSkin()
    {
        auto* skin = As<PalvoEngine_GUISkin>(NewObject(ids::kType_PalvoEngine_GUISkin));
        PalvoEngine_GUISkin__ctor(skin, MethodOf(ids::kMethod_PalvoEngine_GUISkin__ctor));
        // As the engine does for a skin it makes: a native object bound to the instance.
        AttachEngineObjectToScriptableInstance(reinterpret_cast<ScriptingObject*>(skin));
        // Drops whatever making the skin has logged, so the tests count just the messages of their
        // own calls.
        LoggedLines().clear();
        return skin;
    }
    static PalvoEngine_GUIStyle* Find(PalvoEngine_GUISkin* skin, const char* name)
    {
        return PalvoEngine_GUISkin_FindStyle(skin, Str(name), MethodOf(ids::kMethod_PalvoEngine_GUISkin_FindStyle));
    }
    static void Refresh(PalvoEngine_GUISkin* skin) { PalvoEngine_GUISkin_Refresh(skin, MethodOf(ids::kMethod_PalvoEngine_GUISkin_Refresh)); }
    static void SetName(PalvoEngine_GUIStyle* style, const char* name)
    {
        PalvoEngine_GUIStyle_set_name(style, Str(name), MethodOf(ids::kMethod_PalvoEngine_GUIStyle_set_name));
    }
};
}  // namespace

TEST_F(GUISkinManaged, TheStyleTableIgnoresCaseAndTheLaterCustomStyleWins)
{
    PalvoEngine_GUISkin* skin = NewSkin();
    ASSERT_NE(skin->m_CustomStyles, nullptr);
    EXPECT_EQ(skin->m_CustomStyles->length, 1u);
    PalvoEngine_GUIStyle* first = NewStyle();
    PalvoEngine_GUIStyle* second = NewStyle();
    SetName(first, "Fancy");
    SetName(second, "FANCY");
    // Slot 1 is left null, so building the table also has to cope with gaps in the array.
    KovraArray* custom = NewArray(ClassOf(ids::kType_PalvoEngine_GUIStyle), 3);
    StoreReference(custom, 0, first);
    StoreReference(custom, 2, second);
    // The setter rebuilds the table itself: the lookups below follow with no Refresh in between.
    PalvoEngine_GUISkin_set_customStyles(skin, custom, MethodOf(ids::kMethod_PalvoEngine_GUISkin_set_customStyles));
    // "Fancy" and "FANCY" fall on one key, and the style at index 2 replaces the one at index 0.
    EXPECT_EQ(Find(skin, "fAnCy"), second);
    EXPECT_EQ(Find(skin, "Button"), skin->m_button);
    EXPECT_EQ(Text(PalvoEngine_GUIStyle_get_name(skin->m_button, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_name))), "button");
    EXPECT_EQ(Find(skin, "nothing"), nullptr);

    // A slot's name is its fixed one again after a refresh.
    SetName(skin->m_window, "renamed");
    Refresh(skin);
    EXPECT_EQ(Text(PalvoEngine_GUIStyle_get_name(skin->m_window, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_name))), "window");
    EXPECT_EQ(Find(skin, "renamed"), nullptr);

    // Without custom styles the table is still built, after a message.
    LoggedLines().clear();
    PalvoEngine_GUISkin_set_customStyles(skin, nullptr, MethodOf(ids::kMethod_PalvoEngine_GUISkin_set_customStyles));
    EXPECT_EQ(CountLogged("The skin has no custom styles: only its own twenty are in its table."), 1);
    EXPECT_EQ(Find(skin, "label"), skin->m_label);
    // The earlier custom entries are gone, so the table is built afresh and not merely added to.
    EXPECT_EQ(Find(skin, "fancy"), nullptr);

    // The error style: red text, stretching in height.
    PalvoEngine_GUIStyle* error = PalvoEngine_GUISkin_get_error(MethodOf(ids::kMethod_PalvoEngine_GUISkin_get_error));
    EXPECT_TRUE(Native(error).m_StretchHeight);
    EXPECT_EQ(Native(error).m_Normal.textColor, ColorRGBAf(1, 0, 0, 1));
}

TEST_F(GUISkinManaged, ActivatingASkinSetsTheStylesDefaultFont)
{
    PalvoEngine_GUISkin* skin = NewSkin();
    TextRenderingPrivate::Font* font = NewObjectWithInstanceID<TextRenderingPrivate::Font>(kMemFont);
    font->ResetToDefaults();
    auto* wrapper = reinterpret_cast<PalvoEngine_Font*>(GetOrCreateManagedWrapper(font));
    PalvoEngine_GUISkin_set_font(skin, wrapper, MethodOf(ids::kMethod_PalvoEngine_GUISkin_set_font));
    // Setting a font on a skin that is not current leaves the default at 0, which stands for no
    // font.
    EXPECT_EQ(GetStyleDefaultFontID(), 0) << "not the current skin yet";
    PalvoEngine_GUISkin_Activate(skin, MethodOf(ids::kMethod_PalvoEngine_GUISkin_Activate));
    EXPECT_EQ(GetStyleDefaultFontID(), font->GetInstanceID());
    // This style has no font of its own, so the lookup falls back to the default that Activate has
    // set.
    GUIStyle plain;
    EXPECT_EQ(GetStyleFont(plain), font);
    PalvoEngine_GUIStyle_SetDefaultFont(nullptr, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_SetDefaultFont));
    EXPECT_EQ(GetStyleDefaultFontID(), 0);
    // Activate left the skin in this static field. It is cleared by hand because the cursor test
    // expects its exception from having no current skin.
    StaticFields<PalvoEngine_GUISkin_StaticFields>(ClassOf(ids::kType_PalvoEngine_GUISkin))->currentSkin = nullptr;
}
