// Text generation and fonts on the managed side: the generator's cache of string and settings, the
// settings a non-dynamic font cannot take, the result lists, the visible character count and the
// font's texture-rebuilt notice. The engine's generator and fonts are doubles registered under the
// text module's names, over the module's own calls.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KovraSet/InternalCalls.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace text_tests
{
using namespace kovra::vm::translated;
using Lines = std::vector<std::string>;

// What the generation call was given (after the managed side's checks).
struct Generation
{
    // UTF-8 copy of the managed string, or "<null>" when none was passed, which keeps a null apart
    // from an empty string.
    std::string text;
    PalvoEngine_Font* font;
    PalvoEngine_Color color;
    int32_t fontSize, fontStyle, bestFit, verticalMode, horizontalMode, updateBounds, allowOutOfBounds;
};
// What the doubles answer and what they count. SetUp assigns a fresh one, so the defaults here are
// the state in which each test starts.
struct TextDoubles
{
    std::vector<Generation> generations;
    // The result the generation double returns. Changing it between two calls shows whether the
    // second was answered from the cache.
    int32_t valid = 1;
    int32_t vertexCount = 0;
    // False by default, so a test that wants its settings passed on unchanged, without warnings,
    // has to set it first.
    bool dynamicFont = false;
    PalvoEngine_Rect extents{};
    int32_t inits = 0, disposals = 0, vertexFills = 0, characterFills = 0, lineFills = 0;
};
// The doubles are plain functions and share this one object. It is built at the first call, so it
// doesn't depend on the order in which file-scope objects are constructed.
TextDoubles& Doubles()
{
    static TextDoubles doubles;
    return doubles;
}
// Its address serves as the engine pointer; the value is never read.
int32_t s_Record;

// Gives the generator a non-null engine pointer, as its constructor expects of the engine, and
// counts the call so that the test can tell it was made once.
void Init(PalvoEngine_TextGenerator* self)
{
    ++Doubles().inits;
    self->m_Ptr = reinterpret_cast<intptr_t>(&s_Record);
}
// Counts the call and leaves m_Ptr as it is; there is no engine record to free.
void Dispose(PalvoEngine_TextGenerator*)
{
    ++Doubles().disposals;
}
// Parameters the tests don't look at are unnamed. Most are int32_t, so a wrong position would
// still compile: the order has to follow the signature listed in
// EveryCallIsDeclaredWithItsSignature, where the vertical mode comes before the horizontal one.
int32_t Populate(PalvoEngine_TextGenerator*, System_String* str, PalvoEngine_Font* font, PalvoEngine_Color* color, int32_t fontSize, float, float,
                 int32_t fontStyle, int32_t, int32_t bestFit, int32_t, int32_t, int32_t verticalMode, int32_t horizontalMode, int32_t updateBounds, int32_t,
                 float, float, float, float, int32_t allowOutOfBounds, int32_t)
{
    // start_char is the first UTF-16 unit of the characters stored inside the string object, so
    // its address is the start of the text.
    const std::string text = str != nullptr ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&str->start_char)) : "<null>";
    // The colour comes by pointer and is copied during the call, so the record stays right after
    // the caller's colour is gone. The font is kept as a pointer.
    Doubles().generations.push_back(
        Generation{text, font, *color, fontSize, fontStyle, bestFit, verticalMode, horizontalMode, updateBounds, allowOutOfBounds});
    return Doubles().valid;
}
int32_t VertexCount(PalvoEngine_TextGenerator*)
{
    return Doubles().vertexCount;
}
// The rectangle goes back through the pointer, not as a return value, as the declared signature
// with Rect& demands.
void RectExtents(PalvoEngine_TextGenerator*, PalvoEngine_Rect* value)
{
    *value = Doubles().extents;
}
// This and the next two fills count the request and leave the list untouched. The tests therefore
// check how often the engine is asked, not what a list holds.
void FillVertices(PalvoEngine_TextGenerator*, System_Object*)
{
    ++Doubles().vertexFills;
}
void FillCharacters(PalvoEngine_TextGenerator*, System_Object*)
{
    ++Doubles().characterFills;
}
void FillLines(PalvoEngine_TextGenerator*, System_Object*)
{
    ++Doubles().lineFills;
}
// One flag answers for every font, so fonts in the same test can't differ in this; a test switches
// the flag between its calls instead.
int32_t FontIsDynamic(PalvoEngine_Font*)
{
    return Doubles().dynamicFont ? 1 : 0;
}

// Covers the calls these tests reach. Others of the family, such as get_lineCount and
// HasCharacter, get no double here, so a test that needs them has to add one.
void RegisterTextDoubles()
{
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::Init", PalvoEngine_TextGenerator_Init, &Init);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::Dispose_cpp", PalvoEngine_TextGenerator_Dispose_cpp, &Dispose);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", PalvoEngine_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp,
                             &Populate);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::get_vertexCount", PalvoEngine_TextGenerator_get_vertexCount, &VertexCount);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::INTERNAL_get_rectExtents", PalvoEngine_TextGenerator_INTERNAL_get_rectExtents, &RectExtents);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::GetVerticesInternal", PalvoEngine_TextGenerator_GetVerticesInternal, &FillVertices);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::GetCharactersInternal", PalvoEngine_TextGenerator_GetCharactersInternal, &FillCharacters);
    ScriptingAddInternalCall("PalvoEngine.TextGenerator::GetLinesInternal", PalvoEngine_TextGenerator_GetLinesInternal, &FillLines);
    ScriptingAddInternalCall("PalvoEngine.Font::get_dynamic", PalvoEngine_Font_get_dynamic, &FontIsDynamic);
}
// A file-scope object, so it is constructed before the tests run. It takes the function's address
// and touches none of the doubles' state.
EngineCallRegistrar s_TextDoubles(&RegisterTextDoubles);

class ManagedText : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        // Replaces the whole state, counters included, so expected counts can be written as
        // absolute numbers in each test.
        Doubles() = TextDoubles();
        // Drops probe lines left from before, so the first check in a test sees its own lines.
        TakeProbeLines();
    }
    void TearDown() override
    {
        // The event is a static field shared by all fonts: a handler left here would also run in
        // later tests. It is cleared before the base fixture takes down what it set up.
        StaticFields<PalvoEngine_Font_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Font))->textureRebuilt = nullptr;
        EngineApiTest::TearDown();
    }

    // Allocation and construction are separate steps: the lists and the engine's Init come from
    // the constructor called here, not from NewObject.
    static PalvoEngine_TextGenerator* NewGenerator()
    {
        auto* generator = As<PalvoEngine_TextGenerator>(NewObject(kovra::ids::kType_PalvoEngine_TextGenerator));
        PalvoEngine_TextGenerator__ctor_0(generator, nullptr);
        return generator;
    }
    // A live font wrapper: only the doubles stand behind it.
    static PalvoEngine_Font* NewFont(int32_t instanceID)
    {
        auto* font = As<PalvoEngine_Font>(NewObject(kovra::ids::kType_PalvoEngine_Font));
        font->m_InstanceID = instanceID;
        // Any non-zero value marks the wrapper as live. It points to nothing, so a font made here
        // may reach the doubles but not a real engine call.
        font->m_CachedPtr = 1;
        return font;
    }
    static PalvoEngine_TextGenerationSettings Settings(PalvoEngine_Font* font)
    {
        // Value-initialised, so what isn't set below is zero: size 0, style 0, no best fit and
        // both overflow modes 0. Tests rely on this when they change a single field.
        PalvoEngine_TextGenerationSettings s{};
        s.font = font;
        s.color = PalvoEngine_Color{0.5f, 0.25f, 1.0f, 1.0f};
        s.lineSpacing = 1.0f;
        s.scaleFactor = 1.0f;
        s.extents = PalvoEngine_Vector2{200.0f, 50.0f};
        s.pivot = PalvoEngine_Vector2{0.5f, 0.5f};
        return s;
    }
    // Makes a managed string at each call. Two calls with the same text therefore pass different
    // objects, and a cache hit means that characters were compared.
    static bool Populate(PalvoEngine_TextGenerator* generator, const char* text, const PalvoEngine_TextGenerationSettings& settings)
    {
        return PalvoEngine_TextGenerator_Populate(generator, text != nullptr ? Str(text) : nullptr, settings, nullptr);
    }
};

// The text family's calls as their documentation names them, parameter lists included.
TEST_F(ManagedText, EveryCallIsDeclaredWithItsSignature)
{
    // Each name has to match in full, parameter types included, with no spaces; the adjacent
    // literals of the long one join into a single string.
    const char* const names[] = {
        "PalvoEngine.TextGenerator::Init()",
        "PalvoEngine.TextGenerator::Dispose_cpp()",
        "PalvoEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(PalvoEngine.TextGenerator,System.String,PalvoEngine.Font,PalvoEngine.Color&,System."
        "Int32,System.Single,System.Single,PalvoEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System."
        "Boolean,PalvoEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean)",
        "PalvoEngine.TextGenerator::INTERNAL_get_rectExtents(PalvoEngine.Rect&)",
        "PalvoEngine.TextGenerator::get_vertexCount()",
        "PalvoEngine.TextGenerator::GetVerticesInternal(System.Object)",
        "PalvoEngine.TextGenerator::GetCharactersInternal(System.Object)",
        "PalvoEngine.TextGenerator::get_lineCount()",
        "PalvoEngine.TextGenerator::GetLinesInternal(System.Object)",
        "PalvoEngine.Font::get_material()",
        "PalvoEngine.Font::HasCharacter(System.Char)",
        "PalvoEngine.Font::get_dynamic()",
        "PalvoEngine.Font::get_fontSize()",
    };
    std::set<std::string> declared;
    // The table ends with a null pointer and has no stored length.
    for (const char* const* name = kovra::icalls::kInternalCallNames; *name != nullptr; ++name)
        declared.insert(*name);
    // Checks one direction: each name here must be declared, while further declared calls go
    // unnoticed.
    for (const char* name : names)
        EXPECT_TRUE(declared.count(name) != 0) << "not declared: " << name;
}

// The lists are made with room for the first string (vertices (capacity + 1) * 4, characters
// capacity + 1, lines 20) before the engine's generator; the finaliser disposes through the
// disposable interface.
TEST_F(ManagedText, AGeneratorMakesItsListsThenItsEngineRecord)
{
    PalvoEngine_TextGenerator* generator = NewGenerator();
    EXPECT_EQ(Doubles().inits, 1);
    EXPECT_EQ(generator->m_Ptr, reinterpret_cast<intptr_t>(&s_Record));
    // _items is the list's backing array, so its length is room and not a count of entries. The
    // default capacity is 50: (50 + 1) * 4 = 204 vertices and 50 + 1 = 51 characters.
    EXPECT_EQ(generator->m_Verts->_items->length, 204u);
    EXPECT_EQ(generator->m_Characters->_items->length, 51u);
    EXPECT_EQ(generator->m_Lines->_items->length, 20u);
    // Calls the finaliser directly, so the check doesn't have to wait for a garbage collection.
    PalvoEngine_TextGenerator_Finalize(generator, nullptr);
    EXPECT_EQ(Doubles().disposals, 1);
}

// Equal settings and the same characters are answered from the cache with the first validity;
// colours within Approximately's tolerance and allowOutOfBounds take no part, every other change
// (and Invalidate) regenerates.
TEST_F(ManagedText, OnlyARealChangeRegenerates)
{
    PalvoEngine_Font* font = NewFont(40);
    // Keeps the settings unaltered on their way to the engine and the warnings out of this test.
    Doubles().dynamicFont = true;
    PalvoEngine_TextGenerator* generator = NewGenerator();
    const PalvoEngine_TextGenerationSettings settings = Settings(font);
    EXPECT_TRUE(Populate(generator, "abc", settings));
    // From here on a real generation returns false. The true expected below can therefore come
    // from nowhere but the cache.
    Doubles().valid = 0;
    EXPECT_TRUE(Populate(generator, "abc", settings)) << "the first generation's validity";
    EXPECT_EQ(Doubles().generations.size(), 1u);

    PalvoEngine_TextGenerationSettings close = settings;
    // Floats just above 0.5 are about 6e-8 apart, so adding 1e-7 does change the stored value: an
    // exact comparison would regenerate, the tolerant one must not.
    close.color.r += 1e-7f;
    PalvoEngine_TextGenerationSettings outOfBounds = settings;
    outOfBounds.allowOutOfBounds = true;
    for (const PalvoEngine_TextGenerationSettings& same : {close, outOfBounds})
        Populate(generator, "abc", same);
    EXPECT_EQ(Doubles().generations.size(), 1u);

    PalvoEngine_TextGenerationSettings red = settings;
    red.color.r = 1.0f;
    PalvoEngine_TextGenerationSettings bigger = settings;
    bigger.fontSize = 20;
    PalvoEngine_TextGenerationSettings wider = settings;
    wider.extents.x = 300.0f;
    PalvoEngine_TextGenerationSettings otherFont = settings;
    otherFont.font = NewFont(41);
    size_t expected = 1;
    // The cache holds the last settings alone, so going back to the original is a change as well.
    // Each of the four cases adds two generations, which takes expected from 1 to 9; the back step
    // also makes the next case differ in one field.
    for (const PalvoEngine_TextGenerationSettings& changed : {red, bigger, wider, otherFont})
    {
        Populate(generator, "abc", changed);
        EXPECT_EQ(Doubles().generations.size(), ++expected);
        Populate(generator, "abc", settings);
        EXPECT_EQ(Doubles().generations.size(), ++expected);
    }
    Populate(generator, "abd", settings);
    EXPECT_EQ(Doubles().generations.size(), ++expected) << "another string";
    Populate(generator, "abd", settings);
    EXPECT_EQ(Doubles().generations.size(), expected) << "the same characters in another string object";
    PalvoEngine_TextGenerator_Invalidate(generator, nullptr);
    // False because the double's result has been 0 since the second call: after Invalidate the
    // text is generated again and the new validity is returned.
    EXPECT_FALSE(Populate(generator, "abd", settings));
    EXPECT_EQ(Doubles().generations.size(), ++expected);
}

// A non-dynamic font (or none) gets size and style 0 and no best fit, with one warning for each,
// at every generation; the caller's settings are what the cache compares. A dynamic font takes
// them as they are.
TEST_F(ManagedText, ANonDynamicFontLosesSizeStyleAndBestFitWithAWarningEachTime)
{
    PalvoEngine_TextGenerator* generator = NewGenerator();
    PalvoEngine_TextGenerationSettings settings = Settings(NewFont(42));
    settings.fontSize = 14;
    settings.fontStyle = 1;
    settings.bestFit = true;
    Populate(generator, "warn", settings);
    // Must be a cache hit although the engine got size 0. If the cache kept the altered settings,
    // 14 against 0 would differ and this call would generate and warn again.
    Populate(generator, "warn", settings);
    ASSERT_EQ(Doubles().generations.size(), 1u);
    // A reference into the vector, good until the next generation is appended, which may move the
    // elements. It is used before that happens.
    const Generation& g = Doubles().generations[0];
    EXPECT_EQ((std::vector<int32_t>{g.fontSize, g.fontStyle, g.bestFit}), (std::vector<int32_t>{0, 0, 0}));
    // Size and style share one warning and best fit has its own, so three altered settings make
    // two lines.
    ASSERT_EQ(LoggedLines().size(), 2u);
    EXPECT_NE(LoggedLines()[0].message.find("dynamic fonts"), std::string::npos) << LoggedLines()[0].message;
    EXPECT_NE(LoggedLines()[1].message.find("Best fit"), std::string::npos) << LoggedLines()[1].message;
    EXPECT_TRUE((LoggedLines()[0].mode & kLogScriptingWarning) && (LoggedLines()[1].mode & kLogScriptingWarning)) << "warnings";

    PalvoEngine_TextGenerator_Invalidate(generator, nullptr);
    Populate(generator, "warn", settings);
    // Two more lines for the forced generation: the warnings belong to each generation, not to the
    // first use of a font.
    EXPECT_EQ(LoggedLines().size(), 4u);

    // Size 14 and style 1 are still set and best fit is now off, so a single line is added: 4 + 1
    // = 5.
    settings.font = nullptr;
    settings.bestFit = false;
    Populate(generator, "warn", settings);
    EXPECT_EQ(LoggedLines().size(), 5u) << "no font: the size warning alone";

    LoggedLines().clear();
    // Switches the answer for every font; the new font and best fit below make the settings differ
    // from the last ones, so the call does generate.
    Doubles().dynamicFont = true;
    settings.font = NewFont(43);
    settings.bestFit = true;
    Populate(generator, "warn", settings);
    const Generation& dynamic = Doubles().generations.back();
    EXPECT_EQ((std::vector<int32_t>{dynamic.fontSize, dynamic.fontStyle, dynamic.bestFit}), (std::vector<int32_t>{14, 1, 1}));
    EXPECT_TRUE(LoggedLines().empty());
}

// (vertexCount - 4) / 4 characters, truncated, at least 0 and at most the string's length; none
// without a string.
TEST_F(ManagedText, TheVisibleCharactersCountFourVerticesEach)
{
    struct CountCase
    {
        const char* text;
        int32_t vertices;
        int32_t visible;
    };
    // Worked through: 12 gives (12 - 4) / 4 = 2; 7 gives 3 / 4, truncated to 0; 0 gives -1, raised
    // to 0; 100 gives 24, cut to the 3 characters of "abc"; 11 gives 7 / 4, truncated to 1.
    const CountCase cases[] = {{"abc", 12, 2}, {"abc", 7, 0}, {"abc", 4, 0}, {"abc", 0, 0}, {"abc", 100, 3},
                               {"abcdefgh", 11, 1}, {"", 12, 0}, {nullptr, 12, 0}};
    Doubles().dynamicFont = true;
    for (const CountCase& c : cases)
    {
        // A new generator for each case, so no text or settings carry over from the one before.
        PalvoEngine_TextGenerator* generator = NewGenerator();
        Populate(generator, c.text, Settings(NewFont(44)));
        // Set after the generation and still seen by the getter: the vertex count is asked from
        // the engine at the read, not stored while generating.
        Doubles().vertexCount = c.vertices;
        EXPECT_EQ(PalvoEngine_TextGenerator_get_characterCountVisible(generator, nullptr), c.visible)
            << (c.text != nullptr ? c.text : "null") << " " << c.vertices;
    }
}

// Each list is filled from the engine once per generation and is always the same list.
TEST_F(ManagedText, ResultListsAreFilledOncePerGeneration)
{
    Doubles().dynamicFont = true;
    PalvoEngine_TextGenerator* generator = NewGenerator();
    Populate(generator, "abc", Settings(NewFont(45)));
    auto* verts = PalvoEngine_TextGenerator_get_verts(generator, nullptr);
    EXPECT_EQ(PalvoEngine_TextGenerator_get_verts(generator, nullptr), verts);
    PalvoEngine_TextGenerator_get_characters(generator, nullptr);
    PalvoEngine_TextGenerator_get_characters(generator, nullptr);
    PalvoEngine_TextGenerator_get_lines(generator, nullptr);
    EXPECT_EQ((std::vector<int32_t>{Doubles().vertexFills, Doubles().characterFills, Doubles().lineFills}), (std::vector<int32_t>{1, 1, 1}));
    // The longer text forces a second generation, which marks all three lists as stale without
    // filling any.
    Populate(generator, "abcd", Settings(NewFont(45)));
    EXPECT_EQ(PalvoEngine_TextGenerator_get_verts(generator, nullptr), verts);
    PalvoEngine_TextGenerator_get_lines(generator, nullptr);
    // The characters stay at 1 because nobody read them after the second generation: a list is
    // filled when it is read, not when the text is generated.
    EXPECT_EQ((std::vector<int32_t>{Doubles().vertexFills, Doubles().characterFills, Doubles().lineFills}), (std::vector<int32_t>{2, 1, 2}));
    PalvoEngine_TextGenerator_GetVertices(generator, verts, nullptr);
    EXPECT_EQ(Doubles().vertexFills, 3) << "asked directly, the engine always fills";
}

// The preferred sizes work on a copy: overflow in both directions (height: vertically only) with
// bounds updated. That copy becomes the last settings, so the caller's own settings regenerate.
TEST_F(ManagedText, PreferredSizesLeaveTheCallersSettingsAndRegenerateThem)
{
    Doubles().dynamicFont = true;
    // Width and height differ, so a method that returned the wrong side of the rectangle would
    // fail.
    Doubles().extents = PalvoEngine_Rect{0.0f, 0.0f, 120.0f, 36.0f};
    PalvoEngine_TextGenerator* generator = NewGenerator();
    const PalvoEngine_TextGenerationSettings settings = Settings(NewFont(46));
    Populate(generator, "size", settings);
    EXPECT_EQ(PalvoEngine_TextGenerator_GetPreferredWidth(generator, Str("size"), settings, nullptr), 120.0f);
    EXPECT_EQ(PalvoEngine_TextGenerator_GetPreferredHeight(generator, Str("size"), settings, nullptr), 36.0f);
    // The caller's populate is entry 0, the width 1 and the height 2. All three used the same text
    // and settings, so the copies must have differed from what the cache held.
    ASSERT_EQ(Doubles().generations.size(), 3u);
    const Generation& width = Doubles().generations[1];
    const Generation& height = Doubles().generations[2];
    EXPECT_EQ((std::vector<int32_t>{width.horizontalMode, width.verticalMode, width.updateBounds}), (std::vector<int32_t>{1, 1, 1}));
    // The height keeps the caller's horizontal mode, 0, because wrapping at the given width
    // decides how many lines there are.
    EXPECT_EQ((std::vector<int32_t>{height.horizontalMode, height.verticalMode, height.updateBounds}), (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(settings.horizontalMode, 0);
    Populate(generator, "size", settings);
    EXPECT_EQ(Doubles().generations.size(), 4u);
}

// No handler and no callback: nothing. Otherwise the event, then the font's own callback; a null
// font raises after the event.
TEST_F(ManagedText, ARebuiltTextureRunsTheEventThenTheFontsCallback)
{
    PalvoEngine_Font* font = NewFont(47);
    PalvoEngine_Font_InvokeTextureRebuilt_Internal(font, nullptr);
    EXPECT_TRUE(TakeProbeLines().empty());

    auto* handler = As<System_Action_1_PalvoEngine_Font>(
        NewDelegate(kovra::ids::kType_System_Action_1_PalvoEngine_Font, nullptr, kovra::ids::kMethod_ScriptTests_EventRecorder_TextureRebuilt));
    PalvoEngine_Font_add_textureRebuilt(handler, nullptr);
    // The event is static and serves all fonts, while this callback is a field of the one font.
    // That is why a null font can still run the event but not the step after it.
    font->m_FontTextureRebuildCallback = As<PalvoEngine_Font_FontTextureRebuildCallback>(
        NewDelegate(kovra::ids::kType_PalvoEngine_Font_FontTextureRebuildCallback, nullptr, kovra::ids::kMethod_ScriptTests_EventRecorder_FontCallback));
    PalvoEngine_Font_InvokeTextureRebuilt_Internal(font, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"texture rebuilt", "font callback"}));

    EXPECT_EQ(RaisedBy([] { PalvoEngine_Font_InvokeTextureRebuilt_Internal(nullptr, nullptr); }).className, "NullReferenceException");
    // The line was written before the exception: the event had already run when the null font was
    // reached.
    EXPECT_EQ(TakeProbeLines(), (Lines{"texture rebuilt"}));

    // Both have to go for the last call to stay silent; with either left, its line would appear.
    PalvoEngine_Font_remove_textureRebuilt(handler, nullptr);
    font->m_FontTextureRebuildCallback = nullptr;
    PalvoEngine_Font_InvokeTextureRebuilt_Internal(font, nullptr);
    EXPECT_TRUE(TakeProbeLines().empty());
}

// The simple vertex: at the origin, facing back, white, tangent (1, 0, 0, -1), no texture coordinates.
TEST_F(ManagedText, TheSimpleVertexHasTheDefaults)
{
    const PalvoEngine_UIVertex v = StaticFields<PalvoEngine_UIVertex_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_UIVertex))->simpleVert;
    // Compared as vectors, so a failure prints all the components together and not just the first
    // that differs.
    EXPECT_EQ((std::vector<float>{v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z}),
              (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f}));
    EXPECT_EQ((std::vector<int>{v.color.r, v.color.g, v.color.b, v.color.a}), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ((std::vector<float>{v.tangent.x, v.tangent.y, v.tangent.z, v.tangent.w}), (std::vector<float>{1.0f, 0.0f, 0.0f, -1.0f}));
    EXPECT_EQ((std::vector<float>{v.uv0.x, v.uv0.y, v.uv1.x, v.uv1.y}), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    // Position 12, normal 12, colour 4, two texture coordinates of 8 each and tangent 16 add up to
    // 60 bytes, so there is no padding between the fields.
    EXPECT_EQ(sizeof(PalvoEngine_UIVertex), 60u);
    EXPECT_EQ(sizeof(PalvoEngine_UICharInfo), 12u);
    EXPECT_EQ(sizeof(PalvoEngine_UILineInfo), 12u);
}
}
