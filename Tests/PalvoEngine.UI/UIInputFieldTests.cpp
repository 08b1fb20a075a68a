// The input field through the runtime on real objects: settings and content types, the text
// setter's events and caret, editing and character validation.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Classes/Palvo/AppLayerServicesInstall.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Platform/Application/PlatformInput.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Player/Player.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Utilities/CopyBuffer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/PalvoEngine.UI/MonoFontSupport.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_input_field_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Field = PalvoEngine_UI_InputField;
using Lines = std::vector<std::string>;

// The platform the engine reports: the running one unless a test picks another.
int32_t& PlatformChoice()
{
    // A negative value means that no test has chosen a platform. The static lives inside the
    // function, so it is initialised on first use, whatever order the namespace-scope objects are
    // constructed in.
    static int32_t platform = -1;
    return platform;
}
int32_t PlatformDouble()
{
    // The choice is read again on each call, so a test can switch platform halfway and the next
    // query sees it. Zero counts as a choice; a negative value falls through to the running
    // platform.
    return PlatformChoice() >= 0 ? PlatformChoice() : GetRuntimePlatform();
}
void RegisterPlatformDouble()
{
    ScriptingAddInternalCall("PalvoEngine.Application::get_platform", PalvoEngine_Application_get_platform, &PlatformDouble);
}
// Constructed during static initialisation, so the registration function is handed over before
// gtest runs the first test.
EngineCallRegistrar s_PlatformDouble(&RegisterPlatformDouble);

// The base fixture: an input manager of its own, one canvas, and helpers that call the translated
// methods directly or write the field's members. Derived fixtures add a font, a key queue or the
// on-screen keyboard on top, and depend on this SetUp having run first.
class UIInputField : public UITest
{
protected:
    void SetUp() override
    {
        // The shared set-up comes first because the manager, canvas and scripts below are created
        // on top of it; TearDown undoes the steps the other way round.
        UITest::SetUp();
        // In-place editing: a platform without the on-screen keyboard.
        PlatformChoice() = 13;
        // The fixture makes this manager and destroys it itself in TearDown. Tests keep the
        // pointer to set the composition string that the field reads while text is being composed.
        input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        input->ResetToDefaults();
        SetManagerByIndex(kInputManager, input);
        canvas = NewCanvas("UI");
        canvasRect = static_cast<UI::RectTransform*>(ListenerObject(canvas).FindTransform());
    }
    void TearDown() override
    {
        // The choice is a static that outlives the fixture; without this reset, a test that picked
        // 8 or 31 would pass its platform on to later tests.
        PlatformChoice() = -1;
        // The manager slot is emptied before the object is destroyed, so it never holds a pointer
        // to a dead manager.
        SetManagerByIndex(kInputManager, nullptr);
        DestroyObjectLowLevel(input);
        UITest::TearDown();
    }

    // Builds a field under the canvas. With `withText` it also gets a child label, its renderer
    // and a Text script, linked through `m_TextComponent`; no font is set here, which the
    // activation test relies on. Tests of plain text logic leave the label out.
    Field* NewField(bool withText = false)
    {
        UI::RectTransform* rect = NewRect("Field", canvasRect);
        auto* f = reinterpret_cast<Field*>(NewScript(rect->GetGameObject(), "InputField", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        if (withText)
        {
            UI::RectTransform* label = NewRect("Label", rect);
            auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
            label->GetGameObject().AddComponentInternal(renderer);
            renderer->OnAfterLoad(4);
            f->m_TextComponent = reinterpret_cast<PalvoEngine_UI_Text*>(NewScript(label->GetGameObject(), "Text", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        }
        return f;
    }
    // Value changes logged as "<id> 'text'", end-edit events as "<id + 10> 'text'".
    ScriptTests_FieldListener* Listen(Field* f, int32_t id)
    {
        // Two listeners are needed because both events arrive through the same OnText method, so
        // the id is what tells them apart in the log: with id 1, a value change logs "1 'x'" and
        // an end-edit logs "11 'x'".
        auto* l = reinterpret_cast<ScriptTests_FieldListener*>(NewScript(*NewGameObject("Listener"), "FieldListener"));
        l->id = id;
        auto* ends = reinterpret_cast<ScriptTests_FieldListener*>(NewScript(*NewGameObject("Listener"), "FieldListener"));
        ends->id = id + 10;
        // The object instantiation of AddListener is called for string events, hence the casts of
        // the event and the delegate. The delegate itself is still created with the string type.
        PalvoEngine_Events_SerializedEvent_1_System_Object_AddListener(
            reinterpret_cast<PalvoEngine_Events_SerializedEvent_1_System_Object*>(f->m_EndEditEvent),
            As<PalvoEngine_Events_ListenerDelegate_1_System_Object>(NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_String, ends,
                                                                              ids::kMethod_ScriptTests_FieldListener_OnText)),
            nullptr);
        PalvoEngine_Events_SerializedEvent_1_System_Object_AddListener(
            reinterpret_cast<PalvoEngine_Events_SerializedEvent_1_System_Object*>(f->m_ValueChangedEvent),
            As<PalvoEngine_Events_ListenerDelegate_1_System_Object>(NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_String, l,
                                                                              ids::kMethod_ScriptTests_FieldListener_OnText)),
            nullptr);
        // Lines logged before this point are dropped, so the next Heard() starts from the moment
        // of listening. Text set before Listen therefore never appears in the expectations.
        ProbeLinesClear();
        // The value-change listener is the one returned, so that a test can also use it as a
        // validation callback; the end-edit listener is reached through the log alone.
        return l;
    }
    // Reading the log also empties it, so each expectation covers the events since the previous
    // call. A bare Heard() is used to throw away events that a test's preparation caused.
    static Lines Heard()
    {
        Lines lines = ProbeLines();
        ProbeLines().clear();
        return lines;
    }
    // Goes through the property setter, so it sends the value event and clamps the caret, unlike a
    // direct write to `m_Text`.
    static void SetText(Field* f, const char* s) { PalvoEngine_UI_InputField_set_text(f, Str(s), nullptr); }
    static std::string Shown(Field* f) { return Text(f->m_Text); }
    // Writes both ends straight into the members. The property setters ignore writes during
    // composition and the move methods apply their own rules, so neither could set up an arbitrary
    // selection, such as a focus before its anchor.
    static void Caret(Field* f, int32_t anchor, int32_t focus)
    {
        f->m_CaretPosition = anchor;
        f->m_CaretSelectPosition = focus;
    }
    // Appends one UTF-16 unit at a time, as separate keystrokes would, so validation, the limit
    // and the value event apply per character. No focus is needed for this path.
    static void Type(Field* f, const std::u16string& units)
    {
        for (char16_t c : units)
            PalvoEngine_UI_InputField_Append_Char(f, c, nullptr);
    }

    InputManager* input = nullptr;
    PalvoEngine_Canvas* canvas = nullptr;
    UI::RectTransform* canvasRect = nullptr;
};

// ---- settings ------------------------------------------------------------------------------------
TEST_F(UIInputField, ContentTypesFixTheirSettingsAndADependentChangeMakesThemCustom)
{
    Field* f = NewField();
    EXPECT_EQ(f->m_AsteriskChar, u'*');
    EXPECT_EQ(f->m_CaretBlinkRate, 0.85f);
    EXPECT_EQ(f->m_CaretWidth, 1);
    EXPECT_EQ(f->m_SelectionColor.b, 1.0f);
    EXPECT_EQ(f->m_SelectionColor.a, 192.0f / 255.0f);

    PalvoEngine_UI_InputField_set_contentType(f, 8, nullptr);
    EXPECT_EQ((std::vector<int32_t>{f->m_LineType, f->m_InputType, f->m_KeyboardType, f->m_CharacterValidation}), (std::vector<int32_t>{0, 2, 4, 1}));
    PalvoEngine_UI_InputField_set_keyboardType(f, 0, nullptr);
    // Changing the keyboard by hand no longer matches type 8, so the content type becomes 9. The
    // other three values stay as type 8 left them; only the keyboard goes from 4 to 0.
    EXPECT_EQ(f->m_ContentType, 9);
    EXPECT_EQ((std::vector<int32_t>{f->m_LineType, f->m_InputType, f->m_KeyboardType, f->m_CharacterValidation}), (std::vector<int32_t>{0, 2, 0, 1}));

    // Every fixed type: line, input, keyboard, validation (-1: the line type kept).
    struct Case { int32_t type, line, input, keyboard, validation; };
    for (const Case& c : std::vector<Case>{{0, -1, 0, 0, 0}, {1, -1, 1, 0, 0}, {2, 0, 0, 4, 1}, {3, 0, 0, 2, 2}, {4, 0, 0, 1, 3},
                                           {5, 0, 0, 0, 4}, {6, 0, 0, 7, 5}, {7, 0, 2, 0, 0}})
    {
        Field* g = NewField();
        // Starts from line type 2, which no row sets, so a kept value (2) can be told from a
        // forced one (0).
        g->m_LineType = 2;
        PalvoEngine_UI_InputField_set_contentType(g, c.type, nullptr);
        EXPECT_EQ(g->m_ContentType, c.type);
        EXPECT_EQ(g->m_LineType, c.line < 0 ? 2 : c.line) << c.type;
        EXPECT_EQ((std::vector<int32_t>{g->m_InputType, g->m_KeyboardType, g->m_CharacterValidation}), (std::vector<int32_t>{c.input, c.keyboard, c.validation})) << c.type;
    }

    // Type 0 does not fix the line type, so changing it leaves the content type at 0. Type 2 does
    // fix it, so the same change below turns the content type into 9 while validation 1 stays in
    // force.
    Field* standard = NewField();
    PalvoEngine_UI_InputField_set_lineType(standard, 1, nullptr);
    EXPECT_EQ(standard->m_ContentType, 0);
    EXPECT_TRUE(PalvoEngine_UI_InputField_get_multiLine(standard, nullptr));
    Field* number = NewField();
    PalvoEngine_UI_InputField_set_contentType(number, 2, nullptr);
    PalvoEngine_UI_InputField_set_lineType(number, 1, nullptr);
    EXPECT_EQ(number->m_ContentType, 9);
    EXPECT_EQ(number->m_CharacterValidation, 1);

    // A negative limit is stored as 0 rather than kept, so later comparisons against the limit
    // never meet a negative number.
    PalvoEngine_UI_InputField_set_characterLimit(f, -5, nullptr);
    EXPECT_EQ(f->m_CharacterLimit, 0);
    PalvoEngine_UI_InputField_set_characterLimit(f, 8, nullptr);
    EXPECT_EQ(f->m_CharacterLimit, 8);
}

TEST_F(UIInputField, TheTextSetterSendsOnChangeAndKeepsBothCaretEndsInside)
{
    Field* f = NewField(true);
    Listen(f, 1);
    SetText(f, "Hello");
    // Setting an equal text is no change: one event is logged for the two calls.
    SetText(f, "Hello");
    EXPECT_EQ(Heard(), (Lines{"1 'Hello'"}));

    // Both ends stand at 5, the end of "Hello". "Hi" has length 2, so both must come down to 2 or
    // they would point past the text.
    Caret(f, 5, 5);
    SetText(f, "Hi");
    EXPECT_EQ(f->m_CaretPosition, 2);
    EXPECT_EQ(f->m_CaretSelectPosition, 2);

    // A missing value is stored as the empty text.
    PalvoEngine_UI_InputField_set_text(f, nullptr, nullptr);
    EXPECT_EQ(Shown(f), "");
    EXPECT_EQ(Heard(), (Lines{"1 'Hi'", "1 ''"}));

    // Only the moving end past the new length: it is clamped too, so Delete cuts inside the text.
    SetText(f, "Hello");
    // A selection whose anchor, 1, still fits "Hey" while its focus, 5, does not. After clamping
    // to 3, Backspace removes the range 1 to 3 and leaves "H"; an unclamped 5 would make it cut
    // beyond the end.
    Caret(f, 1, 5);
    SetText(f, "Hey");
    EXPECT_EQ(f->m_CaretPosition, 1);
    EXPECT_EQ(f->m_CaretSelectPosition, 3);
    PalvoEngine_UI_InputField_Backspace(f, nullptr);
    EXPECT_EQ(Shown(f), "H");
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(UIInputField, TheCaretColourFollowsTheTextUnlessCustom)
{
    Field* f = NewField(true);
    PalvoEngine_Color red{1, 0, 0, 1};
    // The colour goes to the label, not to the field, so reading red back shows that the caret
    // colour is taken from the Text component while no custom colour is in use.
    PalvoEngine_UI_Graphic_set_color(reinterpret_cast<PalvoEngine_UI_Graphic*>(f->m_TextComponent), red, nullptr);
    PalvoEngine_Color c = PalvoEngine_UI_InputField_get_caretColor(f, nullptr);
    EXPECT_EQ((std::vector<float>{c.r, c.g, c.b, c.a}), (std::vector<float>{1, 0, 0, 1}));
    PalvoEngine_UI_InputField_set_customCaretColor(f, true, nullptr);
    c = PalvoEngine_UI_InputField_get_caretColor(f, nullptr);
    // The flag alone is switched on and no colour is assigned, so this is the field's default
    // custom colour: 50/255 in each channel, with full alpha.
    EXPECT_EQ((std::vector<float>{c.r, c.g, c.b, c.a}), (std::vector<float>{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1}));
}

// ---- validation ----------------------------------------------------------------------------------
TEST_F(UIInputField, CharacterValidationAcceptsConvertsOrRefuses)
{
    // `anchor` and `focus` are the caret ends before the key, and `expected` is the character
    // Validate returns: the typed one, its converted case, or 0 when it is refused.
    struct Case { int32_t validation; const char* text; int32_t anchor, focus; char16_t typed, expected; };
    // In the Name rows the case depends on what stands before the caret: 'd' after "john " becomes
    // 'D', 'H' after "Jo" becomes 'h', and 'N' after "O'" stays upper case. A second space or a
    // second apostrophe is refused. The last two rows check that case conversion also works
    // outside ASCII.
    const std::vector<Case> cases = {
        // Integer and Decimal.
        {1, "", 0, 0, u'-', u'-'},
        {1, "-5", 0, 0, u'3', 0},
        {1, "-5", 0, 0, u'-', 0},
        {1, "12", 1, 1, u'-', 0},
        {1, "12", 1, 0, u'-', u'-'},
        {1, "12", 2, 2, u'7', u'7'},
        {1, "12", 2, 2, u'.', 0},
        {2, "1.5", 3, 3, u'.', 0},
        {2, "15", 2, 2, u'.', u'.'},
        {1, "12", 2, 2, u'x', 0},
        // Alphanumeric.
        {3, "a", 1, 1, u'Z', u'Z'},
        {3, "a", 1, 1, u'-', 0},
        // Name.
        {4, "", 0, 0, u'j', u'J'},
        {4, "john ", 5, 5, u'd', u'D'},
        {4, "Jo", 2, 2, u'H', u'h'},
        {4, "O'", 2, 2, u'N', u'N'},
        {4, "Jo ", 3, 3, u' ', 0},
        {4, "O'", 2, 2, u' ', 0},
        {4, "O", 1, 1, u'\'', u'\''},
        {4, "O'Neil", 6, 6, u'\'', 0},
        {4, "Jo", 2, 2, u'1', 0},
        {4, "Ana ", 4, 4, u'\u00E9', u'\u00C9'},
        {4, "Bo", 2, 2, u'\u0416', u'\u0436'},
        // E-mail.
        {5, "a", 1, 1, u'@', u'@'},
        {5, "a@b", 3, 3, u'@', 0},
        {5, "a.", 2, 2, u'.', 0},
        {5, "a", 1, 1, u'.', u'.'},
        {5, "ab", 2, 2, u' ', 0},
        {5, "a", 1, 1, u'+', u'+'},
        {5, "a", 1, 1, u'~', u'~'},
        {5, "a", 1, 1, u'(', 0},
    };
    for (const Case& c : cases)
    {
        // A fresh field per row, so neither the text nor the selection of one case can influence
        // the next.
        Field* f = NewField();
        f->m_CharacterValidation = c.validation;
        SetText(f, c.text);
        // Validate is given the anchor as position but also looks at the selection. With "12" and
        // the anchor at 1, '-' is refused for focus 1 and accepted for focus 0, because replacing
        // the selected '1' puts the sign at the start.
        Caret(f, c.anchor, c.focus);
        EXPECT_EQ(PalvoEngine_UI_InputField_Validate(f, f->m_Text, c.anchor, c.typed, nullptr), c.expected)
            << c.validation << " '" << c.text << "' " << static_cast<char>(c.typed);
    }
}

TEST_F(UIInputField, TypingInsertsAtTheCaretWithinTheLimit)
{
    Field* f = NewField();
    PalvoEngine_UI_InputField_set_contentType(f, 2, nullptr);
    Listen(f, 1);
    // Content type 2 brings Integer validation: '-' is taken at position 0, 'x' and '.' are
    // refused, and the digits pass. Seven keys less two refusals would be wrong here, as the
    // string has six: four remain, giving four events and caret 4.
    Type(f, u"-1x2.3");
    EXPECT_EQ(Shown(f), "-123");
    EXPECT_EQ(f->m_CaretPosition, 4);
    EXPECT_EQ(Heard(), (Lines{"1 '-'", "1 '-1'", "1 '-12'", "1 '-123'"}));

    // At the limit after deleting the selection: the selection goes, nothing is inserted, no event.
    Field* g = NewField();
    Listen(g, 2);
    SetText(g, "abcde");
    // Discards the event of the SetText above so that the empty log after Insert proves something.
    Heard();
    // Lowering the limit does not cut the stored text: five characters remain under a limit of 3.
    // Removing the selected 'a' leaves four, still over the limit, so 'z' finds no room.
    PalvoEngine_UI_InputField_set_characterLimit(g, 3, nullptr);
    Caret(g, 0, 1);
    PalvoEngine_UI_InputField_Insert(g, u'z', nullptr);
    EXPECT_EQ(Shown(g), "bcde");
    EXPECT_EQ(Heard(), Lines{});

    // Backspace at 0 without a selection: nothing, no event; then one character and the selection.
    Caret(g, 0, 0);
    PalvoEngine_UI_InputField_Backspace(g, nullptr);
    EXPECT_EQ(Heard(), Lines{});
    // With no selection, Backspace removes the character before the caret: index 1 of "bcde" is
    // 'c', which leaves "bde" and caret 1.
    Caret(g, 2, 2);
    PalvoEngine_UI_InputField_Backspace(g, nullptr);
    EXPECT_EQ(Shown(g), "bde");
    EXPECT_EQ(g->m_CaretPosition, 1);
    // The selection runs backwards, from anchor 3 to focus 1. The deletion has to order the ends
    // itself, removes "de", and collapses both ends to 1.
    Caret(g, 3, 1);
    PalvoEngine_UI_InputField_ForwardSpace(g, nullptr);
    EXPECT_EQ(Shown(g), "b");
    EXPECT_EQ((std::vector<int32_t>{g->m_CaretPosition, g->m_CaretSelectPosition}), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(Heard(), (Lines{"2 'bde'", "2 'b'"}));

    // Read-only: every edit ignored.
    g->m_ReadOnly = true;
    Type(g, u"q");
    PalvoEngine_UI_InputField_Backspace(g, nullptr);
    EXPECT_EQ(Shown(g), "b");
}

TEST_F(UIInputField, ACallbackReplacesValidationAndPastedControlsAreDropped)
{
    Field* f = NewField();
    // Integer validation is switched on so that the outcome shows which rule ran: it would accept
    // '7' and refuse 'a', and the callback does the opposite.
    f->m_CharacterValidation = 1;
    auto* l = Listen(f, 1);
    l->refused = u'7';
    PalvoEngine_UI_InputField_set_onValidateInput(
        f, As<PalvoEngine_UI_InputField_ValidateInputCallback>(NewDelegate(ids::kType_PalvoEngine_UI_InputField_ValidateInputCallback, l, ids::kMethod_ScriptTests_FieldListener_Refuse)),
        nullptr);
    Type(f, u"7a8");
    EXPECT_EQ(Shown(f), "a8") << "the callback, not Integer validation, decides";

    Field* g = NewField();
    // The literal is split after \x01 because 'b' is a hexadecimal digit and would otherwise join
    // the escape. Of the control characters, 0x01 and 0x1f are dropped, while tab, line feed,
    // carriage return and 0x7f stay.
    PalvoEngine_UI_InputField_Append_String(g, Str("a\x01" "b\tc\x1f\nd\re\x7f"), nullptr);
    EXPECT_EQ(Shown(g), "ab\tc\nd\re\x7f");

    // With the on-screen keyboard the text comes from it: typing does nothing.
    PlatformChoice() = 8;
    Type(g, u"z");
    EXPECT_EQ(Shown(g), "ab\tc\nd\re\x7f");
}

// ---- label and caret, over DejaVu Sans Mono at 20: 12 px a glyph, 23 px a line ------------------
class UIInputFieldLabel : public UIInputField
{
protected:
    // Adds what text layout needs: graphics limits, a device for textures and a fixed-width font,
    // so that tests can state positions in whole glyphs and lines.
    void SetUp() override
    {
        UIInputField::SetUp();
        // The capabilities are global, so the whole structure is copied before two of its values
        // are overwritten and is put back in TearDown.
        savedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().npotSupport = 2;
        // Both device pointers are set before the text module starts and the font is made, so font
        // work finds the recording device from the beginning.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        TextRendering::StartTextRenderingModule();
        TextRenderingPrivate::Font* font = NewMonoFont();
        // A failed ASSERT leaves just this function, but gtest then skips the test body and still
        // runs TearDown, so the globals changed above are restored even when the font cannot be
        // made.
        ASSERT_NE(font, nullptr) << "DejaVuSansMono.ttf";
        mono = reinterpret_cast<PalvoEngine_Font*>(GetOrCreateManagedWrapper(font));
    }
    void TearDown() override
    {
        // This delegate is a static of the managed Font class and outlives the test. If it were
        // kept, a later font texture rebuild could call into labels of a test that has ended.
        StaticFields<PalvoEngine_Font_StaticFields>(ClassOf(ids::kType_PalvoEngine_Font))->textureRebuilt = nullptr;
        TextRendering::StopTextRenderingModule();
        UIInputField::TearDown();
        // The global pointers refer to a member of this fixture, so they must be cleared before
        // the fixture is destroyed. This waits until the base TearDown is done, so that objects
        // released there still find a device.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GetGraphicsCaps() = savedCaps;
    }

    // A field whose label is w x h, in "Mono" 20.
    Field* LabelledField(float w, float h, int32_t lineType = 0)
    {
        Field* f = NewField(true);
        // Written to the member directly, so the content type stays as it is; the property setter
        // could change it to 9.
        f->m_LineType = lineType;
        PalvoEngine_UI_Text* t = f->m_TextComponent;
        UI::RectTransform* rect = NativeRect(t);
        // With both anchors at one point, the size delta is the rectangle's size. The pivot at (0,
        // 0) makes local coordinates start at the lower left corner, so glyph n begins at x = 12n.
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(0, 0));
        rect->SetPivot(Vector2f(0, 0));
        rect->SetSizeDelta(Vector2f(w, h));
        PalvoEngine_UI_Text_set_font(t, mono, nullptr);
        PalvoEngine_UI_Text_set_fontSize(t, 20, nullptr);
        return f;
    }
    // Switches the native Behaviour behind the managed wrapper, so enabling and disabling go
    // through the engine object rather than a managed flag.
    static void SetEnabled(void* component, bool on) { static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(static_cast<ScriptingObject*>(component)))->SetEnabled(on); }
    static UI::RectTransform* NativeRect(void* component) { return static_cast<UI::RectTransform*>(ListenerObject(component).FindTransform()); }
    static std::string Label(Field* f) { return Text(PalvoEngine_UI_Text_get_text(f->m_TextComponent, nullptr)); }
    // A shortcut to the focused state that needs no event system: it sets the flag, places the
    // caret and lets UpdateLabel work out the visible range. Unlike real activation, it does not
    // select the whole text or remember it for a cancel.
    static void Focus(Field* f, int32_t caret)
    {
        f->m_AllowInput = true;
        Caret(f, caret, caret);
        PalvoEngine_UI_InputField_UpdateLabel(f, nullptr);
    }
    static std::string NameOf(void* o) { return Text(PalvoEngine_Object_get_name(static_cast<PalvoEngine_Object*>(o), nullptr)); }
    // Anchor first, focus second, so {3, 0} is a selection made from the end back to the start.
    static std::vector<int32_t> Ends(Field* f) { return {f->m_CaretPosition, f->m_CaretSelectPosition}; }

    GraphicsCapabilities savedCaps;
    RecordingGfxDevice device;
    PalvoEngine_Font* mono = nullptr;
};

TEST_F(UIInputFieldLabel, ThePlaceholderShowsOnlyWhileUnfocusedAndEmpty)
{
    Field* f = LabelledField(100, 30);
    UI::RectTransform* hint = NewRect("Hint", canvasRect);
    auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
    hint->GetGameObject().AddComponentInternal(renderer);
    renderer->OnAfterLoad(4);
    f->m_Placeholder = reinterpret_cast<PalvoEngine_UI_Graphic*>(NewScript(hint->GetGameObject(), "Text", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    // Disabled beforehand, so that finding it enabled afterwards proves the label update did it.
    SetEnabled(f->m_Placeholder, false);
    PalvoEngine_UI_InputField_ForceLabelUpdate(f, nullptr);
    EXPECT_TRUE(PalvoEngine_Behaviour_get_enabled(reinterpret_cast<PalvoEngine_Behaviour*>(f->m_Placeholder), nullptr));
    Focus(f, 0);
    EXPECT_FALSE(PalvoEngine_Behaviour_get_enabled(reinterpret_cast<PalvoEngine_Behaviour*>(f->m_Placeholder), nullptr)) << "focused, though still empty";
    // Losing focus alone would allow the hint again; it stays hidden because the text "x" is no
    // longer empty.
    f->m_AllowInput = false;
    SetText(f, "x");
    EXPECT_FALSE(PalvoEngine_Behaviour_get_enabled(reinterpret_cast<PalvoEngine_Behaviour*>(f->m_Placeholder), nullptr));
}

TEST_F(UIInputFieldLabel, PasswordsShowOneAsteriskPerCharacterCompositionIncluded)
{
    Field* f = LabelledField(200, 30);
    PalvoEngine_UI_InputField_set_contentType(f, 7, nullptr);
    SetText(f, "abcde");
    EXPECT_EQ(Label(f), "*****");
    // The composition string belongs to the input manager, not to the field's text. The focused
    // label adds its two characters to the five stored, which gives seven asterisks.
    input->SetCompositionString("xy");
    Focus(f, 5);
    EXPECT_EQ(Label(f), "*******");
    input->SetCompositionString("");
    f->m_AsteriskChar = u'#';
    // Neither clearing the composition nor writing the character member refreshes the label, so
    // the update is asked for explicitly.
    PalvoEngine_UI_InputField_UpdateLabel(f, nullptr);
    EXPECT_EQ(Label(f), "#####");
}

TEST_F(UIInputFieldLabel, ALongSingleLineKeepsTheCaretInsideTheRange)
{
    // Five glyphs fit the 60 units.
    Field* f = LabelledField(60, 30);
    SetText(f, "abcdefghij");
    EXPECT_EQ(Label(f), "abcdefghij") << "unfocused: the whole text, no layout";
    // Focus makes the field lay the text out: 60 units hold 60 / 12 = 5 glyphs, and with the caret
    // at 0 the range is 0 to 5.
    Focus(f, 0);
    EXPECT_EQ(Label(f), "abcde");
    // Moving to the end puts the caret at 10. The range shifts just far enough to have it at its
    // right edge, and the label changes without a separate UpdateLabel call.
    PalvoEngine_UI_InputField_MoveTextEnd(f, false, nullptr);
    EXPECT_EQ((std::vector<int32_t>{f->m_DrawStart, f->m_DrawEnd}), (std::vector<int32_t>{5, 10}));
    EXPECT_EQ(Label(f), "fghij");
    // 'k' goes in at caret 10 and makes the text 11 long, so the five visible characters become 6
    // to 11, "ghijk".
    Type(f, u"k");
    PalvoEngine_UI_InputField_UpdateLabel(f, nullptr);
    EXPECT_EQ(Label(f), "ghijk");
    PalvoEngine_UI_InputField_MoveTextStart(f, false, nullptr);
    EXPECT_EQ(Label(f), "abcde");
    EXPECT_TRUE(f->m_CaretVisible);
}

TEST_F(UIInputFieldLabel, OnTheLastLineOfATallTextTheVisibleLinesEndThere)
{
    // Two 23-unit lines fit the 50.
    Field* f = LabelledField(100, 50, 2);
    // The lines start at 0, 3, 6 and 9 and the text is 11 long. With the caret on the last line,
    // two lines of 23 take 46 of the 50 units, so the range begins at 6.
    SetText(f, "aa\nbb\ncc\ndd");
    Focus(f, 11);
    EXPECT_EQ((std::vector<int32_t>{f->m_DrawStart, f->m_DrawEnd}), (std::vector<int32_t>{6, 11}));
    EXPECT_EQ(Label(f), "cc\ndd");
    // Back to the top: the range keeps the caret's line first and grows downwards.
    PalvoEngine_UI_InputField_MoveTextStart(f, false, nullptr);
    // The range is 0 to 6, so the line feed that ends the second line is part of the visible text.
    EXPECT_EQ(Label(f), "aa\nbb\n");
}

TEST_F(UIInputFieldLabel, CaretMovesCollapseSelectionsAndFollowWordsAndLines)
{
    Field* f = LabelledField(200, 30);
    SetText(f, "hello");
    // Without shift, a move over a selection goes to its edge in that direction instead of
    // stepping a character. The reversed pair (3, 1) below checks that the lower end is found by
    // value and not by role.
    Caret(f, 1, 3);
    PalvoEngine_UI_InputField_MoveRight(f, false, false, nullptr);
    EXPECT_EQ(Ends(f), (std::vector<int32_t>{3, 3})) << "the selection's end, no further";
    Caret(f, 3, 1);
    PalvoEngine_UI_InputField_MoveLeft(f, false, false, nullptr);
    EXPECT_EQ(Ends(f), (std::vector<int32_t>{1, 1}));
    PalvoEngine_UI_InputField_MoveUp_Boolean(f, false, nullptr);
    EXPECT_EQ(Ends(f), (std::vector<int32_t>{0, 0})) << "single line: up goes to 0";

    // Words: after the next ' ', '.' or ','; back to a word's start.
    SetText(f, "one two.three,x");
    // The word starts in "one two.three,x" are 0, 4, 8 and 14, and the length is 15. From 10,
    // inside "three", left gives 8 and right gives 14; with shift the anchor stays at 10 and only
    // the focus moves.
    struct Case { int32_t from; bool right, shift; int32_t anchor, focus; };
    for (const Case& c : std::vector<Case>{{1, true, false, 4, 4}, {4, true, false, 8, 8}, {8, true, false, 14, 14}, {14, true, false, 15, 15},
                                           {1, false, false, 0, 0}, {10, false, false, 8, 8}, {10, true, true, 10, 14}, {10, false, true, 10, 8}})
    {
        Caret(f, c.from, c.from);
        if (c.right) PalvoEngine_UI_InputField_MoveRight(f, c.shift, true, nullptr);
        else PalvoEngine_UI_InputField_MoveLeft(f, c.shift, true, nullptr);
        EXPECT_EQ(Ends(f), (std::vector<int32_t>{c.anchor, c.focus})) << c.from << (c.right ? " right" : " left");
    }

    // Lines: up from a selection collapses to its start, then moves to the same x above.
    Field* m = LabelledField(200, 100, 2);
    SetText(m, "abc\ndef");
    // Moving between lines needs the laid-out text, so the label is updated before the caret is
    // placed by hand.
    Focus(m, 0);
    // In "abc\ndef" the second line starts at 4. The selection 5 to 6 collapses to 5, the place
    // after 'd', and the same x one line up is index 1, after 'a'.
    Caret(m, 5, 6);
    PalvoEngine_UI_InputField_MoveUp_Boolean(m, false, nullptr);
    EXPECT_EQ(Ends(m), (std::vector<int32_t>{1, 1}));
    Caret(m, 5, 5);
    PalvoEngine_UI_InputField_MoveDown_Boolean_Boolean(m, false, false, nullptr);
    EXPECT_EQ(Ends(m), (std::vector<int32_t>{5, 5})) << "last line without goToLastChar: stays";
    PalvoEngine_UI_InputField_MoveDown_Boolean(m, false, nullptr);
    EXPECT_EQ(Ends(m), (std::vector<int32_t>{7, 7})) << "last line: the end";
    // With shift, the anchor stays at 1 and the focus goes down to the same column: the second
    // line's start, 4, plus 1 gives 5.
    Caret(m, 1, 1);
    PalvoEngine_UI_InputField_MoveDown_Boolean(m, true, nullptr);
    EXPECT_EQ(Ends(m), (std::vector<int32_t>{1, 5}));

    // Anchor and focus writes are ignored while composing.
    input->SetCompositionString("x");
    // The write goes through the property on purpose: a direct write to the member would not meet
    // the composition check. The anchor keeps the 1 set above.
    PalvoEngine_UI_InputField_set_selectionAnchorPosition(m, 0, nullptr);
    EXPECT_EQ(m->m_CaretPosition, 1);
    input->SetCompositionString("");
}

// ---- the caret mesh ------------------------------------------------------------------------------
class UIInputFieldMesh : public UIInputFieldLabel
{
protected:
    // The label as the canvas would draw it: its drawing generator over the visible text.
    static void Draw(Field* f)
    {
        // No canvas renders in these tests, so the generator is filled by hand with the label's
        // current text and rectangle. Call this once the label text is final, after Focus or
        // LateUpdate, and before measuring corners; otherwise positions belong to an older layout.
        PalvoEngine_UI_Text* t = f->m_TextComponent;
        PalvoEngine_Rect r = PalvoEngine_RectTransform_get_rect(PalvoEngine_UI_Graphic_get_rectTransform(t, nullptr), nullptr);
        PalvoEngine_TextGenerator_Populate(PalvoEngine_UI_Text_get_generator(t, nullptr), PalvoEngine_UI_Text_get_text(t, nullptr),
                                           PalvoEngine_UI_Text_GetGenerationSettings(t, PalvoEngine_Vector2{r.m_Width, r.m_Height}, nullptr), nullptr);
    }
    // The caret mesh's corners after a geometry update, "(x, y)" each.
    static std::vector<Vector3f> Corners(Field* f)
    {
        PalvoEngine_UI_InputField_UpdateGeometry(f, nullptr);
        // No mesh exists after the field has been disabled, so this reports no corners instead of
        // following a null wrapper. An existing mesh without vertices gives the same empty result.
        if (!f->m_CaretMesh) return {};
        auto* mesh = static_cast<Mesh*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(f->m_CaretMesh)));
        std::vector<Vector3f> corners(mesh->GetVertexCount());
        if (!corners.empty()) mesh->GetVertices(corners.data());
        return corners;
    }
};

TEST_F(UIInputFieldMesh, TheCaretObjectHoldsTheCaretOrTheHighlight)
{
    Field* f = LabelledField(100, 30);
    SetText(f, "abc");
    EXPECT_TRUE(Corners(f).empty()) << "unfocused";
    // Although nothing is drawn while unfocused, the geometry update has already created the caret
    // object. Its name comes from the field's object, "Field", with " Caret" added.
    ASSERT_NE(f->m_CaretRenderer, nullptr);
    EXPECT_EQ(NameOf(PalvoEngine_Component_get_gameObject(reinterpret_cast<PalvoEngine_Component*>(f->m_CaretRenderer), nullptr)), "Field Caret");

    Focus(f, 3);
    Draw(f);
    f->m_CaretVisible = false;
    EXPECT_TRUE(Corners(f).empty()) << "hidden blink phase";
    f->m_CaretVisible = true;
    f->m_CaretWidth = 3;
    std::vector<Vector3f> caret = Corners(f);
    // One rectangle means four vertices. Corners 0 and 1 share the lower edge and corner 2 lies
    // above corner 1, so their differences give the caret's width and height directly.
    ASSERT_EQ(caret.size(), 4u);
    // After three 12-unit glyphs; the 23-unit line from the top of the 30-unit rectangle.
    EXPECT_EQ(caret[1].x - caret[0].x, 3.0f);
    EXPECT_EQ(caret[2].y - caret[1].y, 23.0f);

    // Two selected glyphs of 12 units make a highlight 24 wide. The hidden phase is set on
    // purpose, to show that blinking does not affect a selection.
    Caret(f, 0, 2);
    f->m_CaretVisible = false;
    std::vector<Vector3f> highlight = Corners(f);
    ASSERT_EQ(highlight.size(), 4u) << "a selection is drawn in every phase";
    EXPECT_EQ(highlight[1].x - highlight[0].x, 24.0f);

    f->m_AllowInput = false;
    EXPECT_TRUE(Corners(f).empty());

    // Disabled: the mesh goes; enabled again, the same caret object is drawn into.
    PalvoEngine_CanvasRenderer* renderer = f->m_CaretRenderer;
    SetEnabled(f, false);
    EXPECT_EQ(f->m_CaretMesh, nullptr);
    SetEnabled(f, true);
    // Focus was taken away before the disabling, and enabling does not give it back, so the flag
    // is set by hand before geometry is expected again.
    f->m_AllowInput = true;
    EXPECT_EQ(Corners(f).size(), 4u);
    EXPECT_EQ(f->m_CaretRenderer, renderer);
}

TEST_F(UIInputFieldMesh, ASelectionOverThreeLinesIsThreeRectangles)
{
    Field* f = LabelledField(100, 100, 2);
    SetText(f, "abc\ndef\nghi");
    Focus(f, 0);
    Draw(f);
    // The lines start at 0, 4 and 8, so 1 to 9 takes "bc" and the line feed, then "def" and its
    // line feed, then 'g'. Each line contributes four vertices, so the rectangles begin at corners
    // 0, 4 and 8.
    Caret(f, 1, 9);
    std::vector<Vector3f> c = Corners(f);
    ASSERT_EQ(c.size(), 12u);
    // Line 1 from 'b' to its end (the line feed), line 2 whole, line 3 up to 'g'.
    EXPECT_EQ(c[0].x, c[8].x + 12.0f);
    // The second and third lines are selected from their first character, so both rectangles start
    // at the label's left edge, one glyph left of the first rectangle.
    EXPECT_EQ(c[4].x, c[8].x);
    EXPECT_EQ(c[9].x - c[8].x, 12.0f);
    EXPECT_EQ(c[0].y - c[4].y, 23.0f);
}

TEST_F(UIInputFieldMesh, AKeyboardWithItsOwnInputLineLeavesNoCaretObject)
{
    PlatformChoice() = 8;
    Field* f = LabelledField(100, 30);
    SetText(f, "abc");
    // Focus is on, so the missing geometry comes from the platform's own input line and not from
    // an unfocused field.
    f->m_AllowInput = true;
    EXPECT_FALSE(PalvoEngine_UI_InputField_get_shouldHideMobileInput(f, nullptr));
    EXPECT_TRUE(Corners(f).empty());
    EXPECT_EQ(f->m_CaretRenderer, nullptr);
    // Hiding the platform's input line means the field has to show the caret itself, so the same
    // update now creates the caret object.
    f->m_HideMobileInput = true;
    PalvoEngine_UI_InputField_UpdateGeometry(f, nullptr);
    EXPECT_NE(f->m_CaretRenderer, nullptr);
}

// ---- activation ----------------------------------------------------------------------------------
// The focusing press shows as pressed; from then every state shows highlighted (245) until the field
// is deactivated, after which the stored state shows again.
TEST_F(UIInputFieldLabel, AfterTheFocusingPressEveryStateShowsHighlightedUntilDeactivation)
{
    NewScript(*NewGameObject("EventSystem"), "EventSystem", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    Field* f = LabelledField(200, 30);
    // The label doubles as the target graphic, so the tint of each state can be read from its
    // renderer.
    f->m_TargetGraphic = reinterpret_cast<PalvoEngine_UI_Graphic*>(f->m_TextComponent);
    // Stores a state, applies it at once without a fade, and returns the red channel on a 0 to 255
    // scale: 255 normal, 245 highlighted, 200 pressed.
    auto shown = [f](int32_t state) {
        f->m_CurrentSelectionState = state;
        PalvoEngine_UI_Selectable_InternalEvaluateAndTransitionToSelectionState(f, true, nullptr);
        return PalvoEngine_CanvasRenderer_GetColor(PalvoEngine_UI_Graphic_get_canvasRenderer(f->m_TargetGraphic, nullptr), nullptr).r * 255.0f;
    };
    EXPECT_FLOAT_EQ(shown(0), 255.0f);
    EXPECT_FLOAT_EQ(shown(1), 245.0f);
    EXPECT_FLOAT_EQ(shown(2), 200.0f) << "the first press";
    // The first pressed state sets this flag. While it is set, states 0 and 2 both show 245, which
    // the next two checks confirm.
    EXPECT_TRUE(f->m_FocusTransitionDone);
    EXPECT_FLOAT_EQ(shown(0), 245.0f);
    EXPECT_FLOAT_EQ(shown(2), 245.0f) << "a later press";

    // Deactivation takes effect only on a focused field, so the field is really activated first;
    // LateUpdate is what turns the request into focus.
    PalvoEngine_UI_InputField_ActivateInputField(f, nullptr);
    PalvoEngine_UI_InputField_LateUpdate(f, nullptr);
    ASSERT_TRUE(f->m_AllowInput);
    PalvoEngine_UI_InputField_DeactivateInputField(f, nullptr);
    EXPECT_FALSE(f->m_FocusTransitionDone);
    EXPECT_FLOAT_EQ(shown(0), 255.0f);
    EXPECT_FLOAT_EQ(shown(2), 200.0f);
}

TEST_F(UIInputFieldLabel, ActivationWaitsForLateUpdateAndDeactivationSendsTheEnd)
{
    NewScript(*NewGameObject("EventSystem"), "EventSystem", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    // This field has a Text component but no font. Activation gives up before recording a request,
    // so a later LateUpdate has nothing to carry out.
    Field* bare = NewField(true);
    PalvoEngine_UI_InputField_ActivateInputField(bare, nullptr);
    EXPECT_FALSE(bare->m_ActivateNextUpdate) << "no font";

    Field* f = LabelledField(200, 30);
    SetText(f, "abc");
    Listen(f, 1);
    PalvoEngine_UI_InputField_ActivateInputField(f, nullptr);
    // Activation just records the request; focus, the selection and the saved original text come
    // with the following LateUpdate.
    EXPECT_FALSE(f->m_AllowInput);
    PalvoEngine_UI_InputField_LateUpdate(f, nullptr);
    EXPECT_TRUE(f->m_AllowInput);
    EXPECT_EQ(Ends(f), (std::vector<int32_t>{3, 0})) << "in place: all selected";
    EXPECT_EQ(Text(f->m_OriginalText), "abc");

    // A cancelled edit restores the text of activation; the end-edit event still comes.
    Type(f, u"xy");
    f->m_WasCanceled = true;
    // The log shows the order: two value events from typing over the selected "abc", one from
    // restoring it, and then the end-edit event, which carries the restored text.
    PalvoEngine_UI_InputField_DeactivateInputField(f, nullptr);
    EXPECT_FALSE(f->m_AllowInput);
    EXPECT_EQ(Shown(f), "abc");
    EXPECT_EQ(Heard(), (Lines{"1 'x'", "1 'xy'", "1 'abc'", "11 'abc'"}));
    PalvoEngine_UI_InputField_DeactivateInputField(f, nullptr);
    EXPECT_EQ(Heard(), Lines{}) << "once";

    // Platform 31: selection does not activate, a left click does, a right one not.
    PlatformChoice() = 31;
    f->m_ActivateNextUpdate = false;  // left by the selection that activation made
    PalvoEngine_UI_InputField_OnSelect(f, nullptr, nullptr);
    EXPECT_FALSE(f->m_ActivateNextUpdate);
    auto* click = As<PalvoEngine_UI_PointerEventInfo>(NewObject(ids::kType_PalvoEngine_UI_PointerEventInfo));
    PalvoEngine_UI_PointerEventInfo__ctor(click, PalvoEngine_UI_EventSystem_get_current(nullptr), nullptr);
    // Button 1 is the right button and 0 the left. The same event object is reused, so the button
    // alone makes the difference between the two clicks.
    click->button = 1;
    PalvoEngine_UI_InputField_OnPointerClick(f, click, nullptr);
    EXPECT_FALSE(f->m_ActivateNextUpdate);
    click->button = 0;
    PalvoEngine_UI_InputField_OnPointerClick(f, click, nullptr);
    EXPECT_TRUE(f->m_ActivateNextUpdate);
}

TEST_F(UIInputFieldMesh, APressPlacesTheCaretOnlyOnceFocusedAndHalfwayIsTheNextIndex)
{
    NewScript(*NewGameObject("EventSystem"), "EventSystem", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    static_cast<UI::Canvas*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(canvas)))->SetStoredRenderMode(0);  // overlay
    Field* f = LabelledField(200, 30);
    SetText(f, "abcd");
    PalvoEngine_UI_InputField_ActivateInputField(f, nullptr);
    PalvoEngine_UI_InputField_LateUpdate(f, nullptr);
    Draw(f);
    EXPECT_EQ(Ends(f), (std::vector<int32_t>{4, 0}));

    // Glyph 1 spans x 12 to 24: 17.9 is nearer its left edge, 18 is halfway and goes on.
    EXPECT_EQ(PalvoEngine_UI_InputField_GetCharacterIndexFromPosition(f, PalvoEngine_Vector2{17.9f, 15}, nullptr), 1);
    EXPECT_EQ(PalvoEngine_UI_InputField_GetCharacterIndexFromPosition(f, PalvoEngine_Vector2{18.0f, 15}, nullptr), 2);
    // A point far right of the last glyph gives the text's length, 4, which is the caret position
    // after 'd'.
    EXPECT_EQ(PalvoEngine_UI_InputField_GetCharacterIndexFromPosition(f, PalvoEngine_Vector2{500.0f, 15}, nullptr), 4);

    auto* press = As<PalvoEngine_UI_PointerEventInfo>(NewObject(ids::kType_PalvoEngine_UI_PointerEventInfo));
    PalvoEngine_UI_PointerEventInfo__ctor(press, PalvoEngine_UI_EventSystem_get_current(nullptr), nullptr);
    // Screen points are the overlay canvas's world units: the label's local (30, 15) there.
    PalvoEngine_Vector3 world = PalvoEngine_Transform_TransformPoint(
        PalvoEngine_Component_get_transform(reinterpret_cast<PalvoEngine_Component*>(f->m_TextComponent), nullptr), PalvoEngine_Vector3{30, 15, 0}, nullptr);
    press->position = PalvoEngine_Vector2{world.x, world.y};
    // Taking focus away by hand makes the next press a focusing one, which must not disturb the
    // selection made at activation. Setting the flag again lets the identical press place the
    // caret.
    f->m_AllowInput = false;
    PalvoEngine_UI_InputField_OnPointerDown(f, press, nullptr);
    EXPECT_EQ(Ends(f), (std::vector<int32_t>{4, 0})) << "a focusing press keeps select-all";
    f->m_AllowInput = true;
    PalvoEngine_UI_InputField_OnPointerDown(f, press, nullptr);
    EXPECT_EQ(Ends(f), (std::vector<int32_t>{3, 3})) << "x 30 is past halfway of glyph 2 (24-36)";
}

// ---- keys and commands, in place (platform 13: control is the command modifier) -----------------
class UIInputFieldKeys : public UIInputFieldLabel
{
protected:
    void SetUp() override
    {
        UIInputFieldLabel::SetUp();
        // The event queue is shared by the whole process. It is cleared before and after each test
        // so that keys left unread cannot reach another field.
        GetGUIEventManagerInstance()->Clear();
        // Cut and copy overwrite the process's copy buffer, so its content is kept here and put
        // back in TearDown.
        savedClipboard = GetCopyBuffer();
        system = reinterpret_cast<PalvoEngine_UI_EventSystem*>(NewScript(*NewGameObject("EventSystem"), "EventSystem", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    void TearDown() override
    {
        GetGUIEventManagerInstance()->Clear();
        SetCopyBuffer(savedClipboard);
        UIInputFieldLabel::TearDown();
    }
    // Queues a key event; nothing happens until Update lets a field read the queue. In
    // `modifiers`, 1 is shift and 2 is control, and they can be combined.
    static void Key(int32_t keyCode, char16_t character = 0, int32_t modifiers = 0)
    {
        GUIEventData e(0);
        e.type = 4;
        e.keyCode = static_cast<uint16_t>(keyCode);
        e.character = character;
        e.modifiers = modifiers;
        GetGUIEventManagerInstance()->QueueEvent(e);
    }
    static void Command(int32_t type, const char* name)
    {
        GUIEventData e(0);
        e.type = type;
        e.SetCommandName(name);
        GetGUIEventManagerInstance()->QueueEvent(e);
    }
    // One update-selected event; whether it was marked used.
    bool Update(Field* f)
    {
        // A new payload for each call, so the returned flag can only come from this update.
        auto* info = As<PalvoEngine_UI_EventInfo>(NewObject(ids::kType_PalvoEngine_UI_EventInfo));
        PalvoEngine_UI_EventInfo__ctor(info, system, nullptr);
        PalvoEngine_UI_InputField_OnUpdateSelected(f, info, nullptr);
        return reinterpret_cast<PalvoEngine_UI_EventInfoBase*>(info)->m_Used;
    }
    // A field activated in place holding `text`, the caret at its end.
    Field* Editing(const char* text, int32_t lineType = 0, float w = 300, float h = 100)
    {
        Field* f = LabelledField(w, h, lineType);
        SetText(f, text);
        PalvoEngine_UI_InputField_ActivateInputField(f, nullptr);
        PalvoEngine_UI_InputField_LateUpdate(f, nullptr);
        // Activation selects the whole text, and the next typed key would replace it. Collapsing
        // both ends to the length makes typing append instead.
        const int32_t n = Length(f->m_Text);
        Caret(f, n, n);
        return f;
    }
    static int32_t Length(System_String* s) { return s ? s->length : 0; }
    static int32_t Queued() { return GetGUIEventManagerInstance()->GetEventCount(); }

    std::string savedClipboard;
    PalvoEngine_UI_EventSystem* system = nullptr;
};

TEST_F(UIInputFieldKeys, ReturnEscapeAndTabFollowTheLineType)
{
    Field* unfocused = LabelledField(300, 100);
    Key(97, u'a');
    // An unfocused field leaves the queue alone as well: the key is still there afterwards and has
    // to be cleared before the next field is updated.
    EXPECT_FALSE(Update(unfocused)) << "not focused: the payload stays unused";
    EXPECT_EQ(Queued(), 1);
    GetGUIEventManagerInstance()->Clear();

    Field* submit = Editing("ab", 1);
    Listen(submit, 1);
    Key(13, u'\r');
    EXPECT_TRUE(Update(submit));
    EXPECT_FALSE(submit->m_AllowInput);
    EXPECT_EQ(Shown(submit), "ab");
    // Line type 1 submits on return: the text did not change, so the end-edit event comes alone.
    EXPECT_EQ(Heard(), (Lines{"11 'ab'"}));

    Field* newline = Editing("ab", 2);
    Key(13, u'\r');
    Key(9, u'\t');
    Update(newline);
    EXPECT_TRUE(newline->m_AllowInput);
    EXPECT_EQ(Shown(newline), "ab\n\t") << "return becomes a line feed, tab is typed";

    Field* single = Editing("ab");
    Key(9, u'\t');
    // A line feed can also arrive as a bare character with key code 0, so the single-line rule has
    // to look at the character and not just at the return key.
    Key(0, u'\n');
    Update(single);
    EXPECT_EQ(Shown(single), "ab") << "single line: tab and line feed ignored";

    // Escape: deactivation restores the text of activation.
    Field* cancel = Editing("abc");
    Listen(cancel, 2);
    // Both events are handled within one update: 'x' is appended and reported, then escape
    // restores "abc", which is a value change of its own before the end-edit event.
    Key(120, u'x');
    Key(27);
    Update(cancel);
    EXPECT_TRUE(PalvoEngine_UI_InputField_get_wasCanceled(cancel, nullptr));
    EXPECT_FALSE(cancel->m_AllowInput);
    EXPECT_EQ(Shown(cancel), "abc");
    EXPECT_EQ(Heard(), (Lines{"2 'abcx'", "2 'abc'", "12 'abc'"}));
}

TEST_F(UIInputFieldKeys, AFinishingKeyLeavesLaterEventsQueued)
{
    Field* f = Editing("");
    Key(97, u'a');
    Key(98, u'b');
    Key(13, u'\r');
    Key(99, u'c');
    // The update works through the queue until return ends the edit. Reading on would put 'c' into
    // a field that is no longer focused, or lose it.
    Update(f);
    EXPECT_EQ(Shown(f), "ab");
    EXPECT_FALSE(f->m_AllowInput);
    EXPECT_EQ(Queued(), 1) << "'c' waits for the next update";
}

TEST_F(UIInputFieldKeys, ControlKeysSelectMoveByWordsAndUseTheClipboard)
{
    Field* f = Editing("one two");
    Key(97, u'a', 2);
    Update(f);
    EXPECT_EQ(Ends(f), (std::vector<int32_t>{7, 0}));
    // Shift turns the shortcut off, so 'a' is typed and replaces the selection left by the
    // previous control+A.
    Key(97, u'a', 2 | 1);
    Update(f);
    EXPECT_EQ(Shown(f), "a") << "control+shift+A is the character";

    SetText(f, "one two");
    Caret(f, 7, 7);
    // Key 276 moves left, and with control it goes by words: from 7, the end of "one two", to 4,
    // the start of "two".
    Key(276, 0, 2);
    Update(f);
    EXPECT_EQ(Ends(f), (std::vector<int32_t>{4, 4}));
    Key(276, 0, 2 | 1);
    Update(f);
    EXPECT_EQ(Ends(f), (std::vector<int32_t>{4, 0})) << "shift extends by a word";
    // Key 279 with shift sends the focus to the end of the text. The anchor stays at 4, so a
    // selection that ran back to 0 now runs forward to 7.
    Key(279, 0, 1);
    Update(f);
    EXPECT_EQ(Ends(f), (std::vector<int32_t>{4, 7}));

    // Copy, paste, cut.
    Caret(f, 0, 3);
    Key(99, u'c', 2);
    Update(f);
    EXPECT_EQ(GetCopyBuffer(), "one");
    Caret(f, 7, 7);
    Key(118, u'v', 2);
    Update(f);
    EXPECT_EQ(Shown(f), "one twoone");
    // The range 3 to 7 of "one twoone" is " two" with its leading space, so the cut leaves
    // "oneone".
    Caret(f, 3, 7);
    Key(120, u'x', 2);
    Update(f);
    EXPECT_EQ(GetCopyBuffer(), " two");
    EXPECT_EQ(Shown(f), "oneone");

    // A password's text never reaches the clipboard; cut still deletes.
    Field* p = Editing("secret");
    // Only the input type is switched, which is enough for copying to be blocked. The buffer still
    // holds " two" from the cut above, so finding it empty shows that it was overwritten.
    p->m_InputType = 2;
    Listen(p, 3);
    Caret(p, 0, 3);
    Key(120, u'x', 2);
    Update(p);
    EXPECT_EQ(GetCopyBuffer(), "");
    EXPECT_EQ(Shown(p), "ret");
    EXPECT_EQ(Heard(), (Lines{"3 'ret'"}));

    // The select-all command, asked or performed.
    Caret(p, 1, 1);
    // Type 13 asks whether the command is accepted and type 14 performs it. Even the question
    // selects the text, whereas the unrelated "copy" command below leaves the caret where it was.
    Command(13, "select-all");
    EXPECT_TRUE(Update(p));
    EXPECT_EQ(Ends(p), (std::vector<int32_t>{3, 0}));
    Caret(p, 1, 1);
    Command(14, "copy");
    Update(p);
    EXPECT_EQ(Ends(p), (std::vector<int32_t>{1, 1}));
}

TEST_F(UIInputFieldKeys, AnEmptyKeyDuringCompositionRefreshesTheLabel)
{
    Field* f = Editing("ab");
    PalvoEngine_UI_InputField_UpdateLabel(f, nullptr);
    input->SetCompositionString("x");
    EXPECT_EQ(Label(f), "ab");
    Key(0);
    Update(f);
    // The composition is cleared before the label is read, so "abx" can only have been written
    // during the update, when the empty key was handled.
    input->SetCompositionString("");
    EXPECT_EQ(Label(f), "abx");
    EXPECT_EQ(Shown(f), "ab");
}

// ---- the on-screen keyboard's read-back (platform 8, the headless system keyboard) ---------------
class UIInputFieldKeyboard : public UIInputFieldLabel
{
protected:
    void SetUp() override
    {
        UIInputFieldLabel::SetUp();
        // This has to follow the base SetUp, which selects platform 13. The keyboard state is
        // shared by the process, so it is reset before the services are installed and again after
        // they are removed.
        PlatformChoice() = 8;
        PlatformTextInput::Shared().Reset();
        InstallAppLayerServices();
        NewScript(*NewGameObject("EventSystem"), "EventSystem", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    }
    void TearDown() override
    {
        UninstallAppLayerServices();
        PlatformTextInput::Shared().Reset();
        UIInputFieldLabel::TearDown();
    }
    // A field holding `text` whose keyboard the system shows.
    Field* Opened(const char* text, int32_t lineType = 0)
    {
        Field* f = LabelledField(300, 100, lineType);
        SetText(f, text);
        // Opening takes three steps: activation records the request, LateUpdate asks for the
        // keyboard, and PalvoShowPendingKeyboard lets the system show it. The checks are EXPECT
        // because a gtest ASSERT cannot be used in a function that returns a value.
        PalvoEngine_UI_InputField_ActivateInputField(f, nullptr);
        PalvoEngine_UI_InputField_LateUpdate(f, nullptr);
        PalvoShowPendingKeyboard();
        EXPECT_TRUE(PlatformTextInput::Shared().IsShown());
        EXPECT_EQ(PlatformTextInput::Shared().Text(), text);
        return f;
    }
    static std::string Keyboard() { return PlatformTextInput::Shared().Text(); }
};

TEST_F(UIInputFieldKeyboard, TheReadBackFollowsTheKeyboard)
{
    Field* f = Opened("ab");
    Listen(f, 1);
    // This types into the system keyboard, not into the field. The field learns of it at the next
    // LateUpdate, so several characters typed in between arrive as one change.
    PlatformTextInput::Shared().Type("c");
    PalvoEngine_UI_InputField_LateUpdate(f, nullptr);
    EXPECT_EQ(Shown(f), "abc");
    EXPECT_EQ(Heard(), (Lines{"1 'abc'"}));

    // Cancelled: the text of activation comes back and the end-edit event still comes.
    PlatformTextInput::Shared().Type("d");
    PlatformTextInput::Shared().PressCancel();
    PalvoEngine_UI_InputField_LateUpdate(f, nullptr);
    EXPECT_FALSE(f->m_AllowInput);
    EXPECT_TRUE(f->m_WasCanceled);
    EXPECT_EQ(Shown(f), "ab");
    Lines heard = Heard();
    // Guards the call to back() on the next line. Only the last event is pinned down; what value
    // events come before it is left open.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "11 'ab'");
}

TEST_F(UIInputFieldKeyboard, ALineFeedSubmitsAReadOnlyFieldAndTheLimitWriteBack)
{
    Field* submit = Opened("ab", 1);
    Listen(submit, 1);
    // The keyboard holds "abc\nd". The read-back stops at the line feed, keeps "abc" and submits,
    // so 'd' is dropped.
    PlatformTextInput::Shared().Type("c\nd");
    PalvoEngine_UI_InputField_LateUpdate(submit, nullptr);
    EXPECT_FALSE(submit->m_AllowInput);
    EXPECT_EQ(Shown(submit), "abc");
    EXPECT_EQ(Heard(), (Lines{"11 'abc'"})) << "the end only: no value event for that read-back";

    Field* fixed = Opened("ro");
    // Made read-only after opening, because the case needs a keyboard that is already shown. Its
    // "rox" is then overwritten with the field's "ro" and no event is sent.
    fixed->m_ReadOnly = true;
    Listen(fixed, 2);
    PlatformTextInput::Shared().Type("x");
    PalvoEngine_UI_InputField_LateUpdate(fixed, nullptr);
    EXPECT_EQ(Keyboard(), "ro");
    EXPECT_EQ(Shown(fixed), "ro");
    EXPECT_EQ(Heard(), Lines{});

    Field* limited = Opened("ab");
    PalvoEngine_UI_InputField_set_characterLimit(limited, 3, nullptr);
    Listen(limited, 3);
    // The keyboard holds "abcde" and the limit is 3, so the field takes "abc". Writing that back
    // keeps the two from disagreeing at the next read.
    PlatformTextInput::Shared().Type("cde");
    PalvoEngine_UI_InputField_LateUpdate(limited, nullptr);
    EXPECT_EQ(Shown(limited), "abc");
    EXPECT_EQ(Keyboard(), "abc") << "the cut text is given back";
    EXPECT_EQ(Heard(), (Lines{"3 'abc'"}));
}

// The read-back appends at the end of the text it builds: the caret (at 0 from an empty text) is
// not where a '-' goes, and a submitting line feed past the limit still leaves the text cut.
TEST_F(UIInputFieldKeyboard, TheReadBackKeepsNumbersAndTheLimitWhateverIsTyped)
{
    // For "-1.5-.2" with type 3, '-', '1', '.' and '5' pass, the second '-' and the second '.' are
    // refused, and '2' is appended, giving "-1.52". Type 2 treats "-1-2" the same way and keeps
    // "-12".
    struct Case { int32_t contentType; const char* typed; const char* kept; };
    for (const Case& c : std::vector<Case>{{2, "-1-2", "-12"}, {3, "-1.5-.2", "-1.52"}, {8, "12-3", "123"}})
    {
        Field* f = Opened("");
        // The type changes after the keyboard is up, so the whole typed string is filtered by the
        // new validation in a single read-back.
        PalvoEngine_UI_InputField_set_contentType(f, c.contentType, nullptr);
        PlatformTextInput::Shared().Type(c.typed);
        PalvoEngine_UI_InputField_LateUpdate(f, nullptr);
        EXPECT_EQ(Shown(f), c.kept) << c.typed;
        // Ends this edit before the next round opens a keyboard for another field.
        PalvoEngine_UI_InputField_DeactivateInputField(f, nullptr);
    }

    Field* submit = Opened("ab", 1);
    PalvoEngine_UI_InputField_set_characterLimit(submit, 3, nullptr);
    Listen(submit, 1);
    // The keyboard holds "abcde\nf". The limit cuts the text to "abc", yet the line feed beyond
    // the cut is still noticed and submits.
    PlatformTextInput::Shared().Type("cde\nf");
    PalvoEngine_UI_InputField_LateUpdate(submit, nullptr);
    EXPECT_FALSE(submit->m_AllowInput);
    EXPECT_EQ(Shown(submit), "abc");
    EXPECT_EQ(Heard(), (Lines{"11 'abc'"}));
}

// Rate 0.85: a period of 1/0.85 s, the caret shown for its first half (0.588 s).
TEST_F(UIInputFieldKeys, TheCaretBlinksFromActivationAndStopsAtRateZero)
{
    Field* f = Editing("ab");
    EXPECT_TRUE(f->m_BlinkCoroutine != nullptr);
    EXPECT_TRUE(f->m_CaretVisible);
    // Twenty-five frames make 0.5 s, so Frame() without an argument advances 0.02 s. That is still
    // inside the shown half, which ends at 0.588 s; five more frames reach 0.6 s and pass it.
    for (int i = 0; i < 25; ++i)
        Frame();
    EXPECT_TRUE(f->m_CaretVisible) << "0.5 s";
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(f->m_CaretVisible) << "0.6 s";
    // Sixty frames in total make 1.2 s, just past the full period of 1 / 0.85 = 1.176 s, so the
    // shown half has begun again.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_TRUE(f->m_CaretVisible) << "1.2 s: the next period";

    PalvoEngine_UI_InputField_set_caretBlinkRate(f, 0.0f, nullptr);
    EXPECT_TRUE(f->m_CaretVisible) << "at once";
    Frame();
    EXPECT_TRUE(f->m_BlinkCoroutine == nullptr) << "ended at its next step";
    // Another 0.8 s, enough for the old rate to have reached its hidden half, so a caret still
    // visible shows that the blinking has really stopped.
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_TRUE(f->m_CaretVisible);
}

// Held outside the text, the selection's end steps one character every 0.05 s on a single line,
// one line every 0.1 s on several; the first step comes with the drag itself.
TEST_F(UIInputFieldKeys, DraggingOutsideStepsTheSelectionEndAndScrolls)
{
    auto* drag = As<PalvoEngine_UI_PointerEventInfo>(NewObject(ids::kType_PalvoEngine_UI_PointerEventInfo));
    PalvoEngine_UI_PointerEventInfo__ctor(drag, system, nullptr);
    drag->button = 0;

    Field* f = Editing("abcdefghijklmnop", 0, 100, 30);
    PalvoEngine_UI_InputField_UpdateLabel(f, nullptr);
    const int32_t start = f->m_DrawStart;
    // Eight 12-unit glyphs fit the 100 units, so with the caret at 16 the range starts well inside
    // the text. The check keeps room for the steps to the left, which would otherwise stop at 0.
    ASSERT_GT(start, 3);
    // The label's lower left lies at (-50, -50) on the screen.
    drag->position = PalvoEngine_Vector2{-100, -35};
    PalvoEngine_UI_InputField_OnBeginDrag(f, drag, nullptr);
    PalvoEngine_UI_InputField_OnDrag(f, drag, nullptr);
    EXPECT_TRUE(reinterpret_cast<PalvoEngine_UI_EventInfoBase*>(drag)->m_Used);
    // The drag first puts the focus at the first visible character and then takes one step left at
    // once, without waiting for the 0.05 s interval.
    EXPECT_EQ(f->m_CaretSelectPosition, start - 1);
    EXPECT_EQ(f->m_CaretPosition, 16) << "the anchor stays";
    // Short frames of 0.01 s bracket the interval: at 0.04 s no further step is due, and at 0.06 s
    // exactly one has been taken.
    for (int i = 0; i < 4; ++i)
        Frame(0.01);
    EXPECT_EQ(f->m_CaretSelectPosition, start - 1) << "0.04 s";
    for (int i = 0; i < 2; ++i)
        Frame(0.01);
    EXPECT_EQ(f->m_CaretSelectPosition, start - 2) << "0.06 s";
    EXPECT_EQ(f->m_DrawStart, start - 2) << "the visible range follows";
    PalvoEngine_UI_InputField_OnEndDrag(f, drag, nullptr);
    // A further 0.1 s would be time for two steps if releasing the button had not ended the
    // stepping.
    for (int i = 0; i < 10; ++i)
        Frame(0.01);
    EXPECT_EQ(f->m_CaretSelectPosition, start - 2) << "released: no more steps";
    EXPECT_TRUE(f->m_DragCoroutine == nullptr);

    // Six lines of 23 in a 50-high label, dragged above its top.
    Field* g = Editing("a\nb\nc\nd\ne\nf", 2, 100, 50);
    PalvoEngine_UI_InputField_UpdateLabel(g, nullptr);
    const int32_t top = g->m_DrawStart;
    // Each line is a letter and a line feed, so one line up is two indices. Two such steps are
    // expected, hence at least 4 before the start of the text.
    ASSERT_GE(top, 4);
    drag->position = PalvoEngine_Vector2{10, 500};
    PalvoEngine_UI_InputField_OnBeginDrag(g, drag, nullptr);
    PalvoEngine_UI_InputField_OnDrag(g, drag, nullptr);
    EXPECT_EQ(g->m_CaretSelectPosition, top - 2) << "the first visible line's start, then one line up";
    // The same bracketing for the slower line interval: 0.09 s is short of 0.1 s, and two more
    // frames give 0.11 s and a second line.
    for (int i = 0; i < 9; ++i)
        Frame(0.01);
    EXPECT_EQ(g->m_CaretSelectPosition, top - 2) << "0.09 s";
    for (int i = 0; i < 2; ++i)
        Frame(0.01);
    EXPECT_EQ(g->m_CaretSelectPosition, top - 4) << "0.11 s";
    PalvoEngine_UI_InputField_OnEndDrag(g, drag, nullptr);
}
}  // namespace ui_input_field_tests
