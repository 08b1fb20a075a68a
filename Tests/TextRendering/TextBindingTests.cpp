// The font and text generator calls through the runtime, over DejaVu Sans as a dynamic font of 16
// px: results copied into the scripts' lists, failed populates, null lists and pointers, disposal,
// the font's properties and the rebuilt notice.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KovraSet/InternalCalls.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Mono/EngineCallTable.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"
#include "libkovra/vm/MetadataCache.h"

namespace text_binding_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Vertices = System_Collections_Generic_List_1_PalvoEngine_UIVertex;
using Characters = System_Collections_Generic_List_1_PalvoEngine_UICharInfo;
using LineList = System_Collections_Generic_List_1_PalvoEngine_UILineInfo;

// Each test drives the translated script calls against a real native font and generator, with a
// recording device in place of the graphics one. SetUp builds the font and its script wrapper, the
// helpers make generators and script lists, and TearDown undoes the process-wide state that was
// changed.
class TextCalls : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        // The capabilities are global to the process, so the whole struct is saved before the
        // limits are changed and put back at the end of TearDown.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().npotSupport = 2;
        // The device has to be in place before the font is loaded, because loading a dynamic font
        // already creates and uploads its texture.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        TextRendering::StartTextRenderingModule();
        // Discards lines recorded so far, so that a test comparing the probe lines sees only its
        // own.
        TakeProbeLines();
        font = NewObjectWithInstanceID<TextRenderingPrivate::Font>(kMemFont);
        font->ResetToDefaults();
        font->SetName("Arial");
        font->m_ConvertCase = -2;
        font->m_FontSize = 16;
        font->m_FontNames = {"Arial"};
        // The font is named Arial but its outlines come from this file, and the expected widths
        // and heights below depend on it. If the file cannot be opened, the iterators give an
        // empty m_FontData and no error is reported here.
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        font->m_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The texture must be assigned before OnAfterLoad, since a dynamic font without one cannot
        // cache glyphs.
        font->m_Texture = PPtr<Texture>(NewObjectWithInstanceID<Texture2D>(kMemTexture));
        font->OnAfterLoad(1);
        managedFont = Wrapper<PalvoEngine_Font>(font);
    }
    void TearDown() override
    {
        // Nothing finalises them before the runtime goes.
        for (PalvoEngine_TextGenerator* generator : generators)
            PalvoEngine_TextGenerator_Dispose(generator, nullptr);
        // The event is a static field, so a handler left behind by a test that stopped early would
        // otherwise stay subscribed.
        StaticFields<PalvoEngine_Font_StaticFields>(ClassOf(ids::kType_PalvoEngine_Font))->textureRebuilt = nullptr;
        // The order matters: generators are disposed first, while the module and the runtime still
        // exist, then the module stops, then the runtime goes, and the device is taken away last.
        TextRendering::StopTextRenderingModule();
        EngineApiTest::TearDown();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }

    // Allocation does not run the constructor, so it is called by hand, and that is what gives the
    // generator its native object. The generator is remembered for disposal in TearDown.
    PalvoEngine_TextGenerator* NewGenerator()
    {
        auto* generator = As<PalvoEngine_TextGenerator>(NewObject(ids::kType_PalvoEngine_TextGenerator));
        PalvoEngine_TextGenerator__ctor_0(generator, nullptr);
        generators.push_back(generator);
        return generator;
    }
    // Reads the native object straight from the wrapper's field. After a dispose the field is 0,
    // so the result is null.
    static TextRendering::NativeTextGenerator* NativeOf(PalvoEngine_TextGenerator* generator)
    {
        return reinterpret_cast<TextRendering::NativeTextGenerator*>(generator->m_Ptr);
    }
    // "II" at 64 px in 200 x 100 from the top left.
    bool Populate(PalvoEngine_TextGenerator* generator, PalvoEngine_Font* withFont, const char* text = "II")
    {
        PalvoEngine_Color white{1, 1, 1, 1};
        return PalvoEngine_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(generator, Str(text), withFont, &white, 64, 1.0f, 1.0f, 0, false, false, 0, 0, 0,
                                                                            0, false, 0, 200.0f, 100.0f, 0.0f, 1.0f, false, false, nullptr);
    }
    template<class L>
    static L* NewList(int32_t type, void (*ctor)(L*, int32_t, const KovraMethodInfo*), uint32_t method, int32_t capacity)
    {
        auto* list = reinterpret_cast<L*>(ScriptingObjectNew(kovra::vm::MetadataCache::GetClassFromTypeIndex(type)));
        ctor(list, capacity, MethodOf(method));
        return list;
    }
    static Vertices* VertexList(int32_t capacity)
    {
        return NewList<Vertices>(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UIVertex, &System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor_Int32,
                                 ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor_Int32, capacity);
    }
    static Characters* CharacterList(int32_t capacity)
    {
        return NewList<Characters>(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UICharInfo,
                                   &System_Collections_Generic_List_1_PalvoEngine_UICharInfo__ctor_Int32,
                                   ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UICharInfo__ctor_Int32, capacity);
    }
    static LineList* LinesList(int32_t capacity)
    {
        return NewList<LineList>(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UILineInfo,
                                 &System_Collections_Generic_List_1_PalvoEngine_UILineInfo__ctor_Int32,
                                 ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UILineInfo__ctor_Int32, capacity);
    }
    template<class T, class L>
    static T* Items(L* list)
    {
        return static_cast<T*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArray*>(list->_items), 0, sizeof(T)));
    }
    template<class L>
    static int32_t Length(L* list)
    {
        return ScriptingArrayLength(reinterpret_cast<ScriptingArray*>(list->_items));
    }
    static System_Object* O(void* list) { return static_cast<System_Object*>(list); }

    RecordingGfxDevice device{kRendererOpenGLES3};
    GraphicsCapabilities m_SavedCaps;
    TextRenderingPrivate::Font* font = nullptr;
    PalvoEngine_Font* managedFont = nullptr;
    std::vector<PalvoEngine_TextGenerator*> generators;
};

TEST_F(TextCalls, EveryCallIsDeclaredAndRegistered)
{
    ExpectEngineCallsDeclaredAndRegistered({
        "PalvoEngine.Font::get_material",
        "PalvoEngine.Font::HasCharacter",
        "PalvoEngine.Font::get_dynamic",
        "PalvoEngine.Font::get_fontSize",
        "PalvoEngine.TextGenerator::Init",
        "PalvoEngine.TextGenerator::Dispose_cpp",
        "PalvoEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
        "PalvoEngine.TextGenerator::INTERNAL_get_rectExtents",
        "PalvoEngine.TextGenerator::get_vertexCount",
        "PalvoEngine.TextGenerator::GetVerticesInternal",
        "PalvoEngine.TextGenerator::GetCharactersInternal",
        "PalvoEngine.TextGenerator::get_lineCount",
        "PalvoEngine.TextGenerator::GetLinesInternal",
    });
}

TEST_F(TextCalls, PopulateAndTheResultLists)
{
    PalvoEngine_TextGenerator* generator = NewGenerator();
    ASSERT_NE(generator->m_Ptr, 0);
    ASSERT_TRUE(Populate(generator, managedFont));
    // Four vertices per character entry, and the end of the text has an entry of its own: (2 + 1)
    // x 4 = 12.
    EXPECT_EQ(PalvoEngine_TextGenerator_get_vertexCount(generator, nullptr), 12);
    EXPECT_EQ(PalvoEngine_TextGenerator_get_lineCount(generator, nullptr), 1);
    PalvoEngine_Rect extents{};
    PalvoEngine_TextGenerator_INTERNAL_get_rectExtents(generator, &extents, nullptr);
    // The comparison is exact, so the extra 0.0001 that the extents carry beyond the requested 200
    // x 100 has to be written out.
    EXPECT_EQ((std::vector<float>{extents.m_XMin, extents.m_YMin, extents.m_Width, extents.m_Height}),
              (std::vector<float>{0.0f, 0.0f, 200.0001f, 100.0001f}));

    // An array with room is kept; the count and the version change.
    Vertices* roomy = VertexList(20);
    // Kept to prove that the call wrote into the same array rather than an equally long new one.
    KovraArray* const held = roomy->_items;
    const int32_t version = roomy->_version;
    PalvoEngine_TextGenerator_GetVerticesInternal(generator, O(roomy), nullptr);
    EXPECT_EQ(roomy->_items, held);
    EXPECT_EQ(Length(roomy), 20);
    EXPECT_EQ(roomy->_size, 12);
    EXPECT_EQ(roomy->_version, version + 1);
    // The y axis points up from the top left, so the text lies at negative y. 'I' at 64 px starts
    // 6 to the right and is 47 high, which puts its edges at -12 and -12 - 47 = -59.
    EXPECT_EQ(Items<PalvoEngine_UIVertex>(roomy)[0].position.x, 6.0f);
    EXPECT_EQ(Items<PalvoEngine_UIVertex>(roomy)[0].position.y, -12.0f);
    EXPECT_EQ(Items<PalvoEngine_UIVertex>(roomy)[2].position.y, -59.0f);
    // A short one is replaced by one of exactly the count.
    Vertices* tight = VertexList(0);
    PalvoEngine_TextGenerator_GetVerticesInternal(generator, O(tight), nullptr);
    // The new array has exactly 12 places, with no spare room of the kind a list leaves when it
    // grows by itself.
    EXPECT_EQ(Length(tight), 12);
    EXPECT_EQ(tight->_size, 12);

    // Room for one of the three entries, so this list's array is replaced as well.
    Characters* characters = CharacterList(1);
    PalvoEngine_TextGenerator_GetCharactersInternal(generator, O(characters), nullptr);
    ASSERT_EQ(characters->_size, 3);
    EXPECT_EQ(Length(characters), 3);
    const PalvoEngine_UICharInfo* c = Items<PalvoEngine_UICharInfo>(characters);
    // Each 'I' advances 19, so the cursor stands at 0, 19 and 38. The third entry is the end of
    // the text, with width 0.
    EXPECT_EQ((std::vector<float>{c[0].cursorPos.x, c[1].cursorPos.x, c[2].cursorPos.x}), (std::vector<float>{0.0f, 19.0f, 38.0f}));
    EXPECT_EQ((std::vector<float>{c[0].charWidth, c[1].charWidth, c[2].charWidth}), (std::vector<float>{19.0f, 19.0f, 0.0f}));

    LineList* lines = LinesList(4);
    PalvoEngine_TextGenerator_GetLinesInternal(generator, O(lines), nullptr);
    ASSERT_EQ(lines->_size, 1);
    const PalvoEngine_UILineInfo l = Items<PalvoEngine_UILineInfo>(lines)[0];
    EXPECT_EQ(l.startCharIdx, 0);
    EXPECT_EQ(l.height, 74);
    EXPECT_EQ(l.topY, 0.0f);
}

TEST_F(TextCalls, AFailedPopulateCountsNoVertices)
{
    PalvoEngine_TextGenerator* generator = NewGenerator();
    // A successful populate comes first, so that there are old results which the failed one must
    // not report.
    ASSERT_TRUE(Populate(generator, managedFont));
    EXPECT_FALSE(Populate(generator, nullptr));
    EXPECT_EQ(PalvoEngine_TextGenerator_get_vertexCount(generator, nullptr), 0);
    EXPECT_EQ(PalvoEngine_TextGenerator_get_lineCount(generator, nullptr), 0);
    // The native vertices of the earlier populate are still there; only the reported count is 0.
    // Code that reads the native vector after a failure would therefore see old geometry.
    EXPECT_EQ(NativeOf(generator)->vertices.size(), 12u);
    // A null text is the empty one.
    PalvoEngine_Color white{1, 1, 1, 1};
    EXPECT_TRUE(PalvoEngine_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(generator, nullptr, managedFont, &white, 16, 1.0f, 1.0f, 0, false, false, 0, 0,
                                                                             0, 0, false, 0, 200.0f, 100.0f, 0.0f, 1.0f, false, false, nullptr));
    // Empty text still has the entry for its end, which gives four vertices.
    EXPECT_EQ(PalvoEngine_TextGenerator_get_vertexCount(generator, nullptr), 4);
}

TEST_F(TextCalls, NullListsAndPointersRaise)
{
    PalvoEngine_TextGenerator* generator = NewGenerator();
    ASSERT_TRUE(Populate(generator, managedFont));
    // The generator is alive and populated here, so the exception can only come from the missing
    // list.
    EXPECT_EQ(RaisedText([&] { PalvoEngine_TextGenerator_GetVerticesInternal(generator, nullptr, nullptr); }),
              "ArgumentException: The results list cannot be null");
    EXPECT_EQ(RaisedText([&] { PalvoEngine_TextGenerator_GetCharactersInternal(generator, nullptr, nullptr); }),
              "ArgumentException: The results list cannot be null");
    EXPECT_EQ(RaisedText([&] { PalvoEngine_TextGenerator_GetLinesInternal(generator, nullptr, nullptr); }),
              "ArgumentException: The results list cannot be null");

    // Disposed: the pointer is cleared, a second dispose does nothing and every call raises.
    PalvoEngine_TextGenerator_Dispose_cpp(generator, nullptr);
    EXPECT_EQ(generator->m_Ptr, 0);
    PalvoEngine_TextGenerator_Dispose_cpp(generator, nullptr);
    // Has room and a known version, so that any write by the failing call would show.
    Vertices* list = VertexList(2);
    const int32_t version = list->_version;
    // The list is checked first.
    EXPECT_EQ(RaisedText([&] { PalvoEngine_TextGenerator_GetVerticesInternal(generator, nullptr, nullptr); }),
              "ArgumentException: The results list cannot be null");
    EXPECT_EQ(RaisedText([&] { PalvoEngine_TextGenerator_GetVerticesInternal(generator, O(list), nullptr); }), "NullReferenceException: GetRef");
    // The exception comes before the list is touched, so a script that catches it still has its
    // list as it was.
    EXPECT_EQ(list->_version, version);
    EXPECT_EQ(RaisedText([&] { PalvoEngine_TextGenerator_GetCharactersInternal(generator, O(CharacterList(0)), nullptr); }), "NullReferenceException: GetRef");
    EXPECT_EQ(RaisedText([&] { PalvoEngine_TextGenerator_GetLinesInternal(generator, O(LinesList(0)), nullptr); }), "NullReferenceException: GetRef");
    EXPECT_EQ(RaisedText([&] { PalvoEngine_TextGenerator_get_vertexCount(generator, nullptr); }), "NullReferenceException: GetRef");
    EXPECT_EQ(RaisedText([&] { PalvoEngine_TextGenerator_get_lineCount(generator, nullptr); }), "NullReferenceException: GetRef");
    EXPECT_EQ(RaisedText([&] {
                  PalvoEngine_Rect r{};
                  PalvoEngine_TextGenerator_INTERNAL_get_rectExtents(generator, &r, nullptr);
              }),
              "NullReferenceException: GetRef");
    // Populating raises as well, rather than returning false as it does for a null font.
    EXPECT_EQ(RaisedText([&] { Populate(generator, managedFont); }), "NullReferenceException: GetRef");
}

TEST_F(TextCalls, FontProperties)
{
    EXPECT_TRUE(PalvoEngine_Font_get_dynamic(managedFont, nullptr));
    EXPECT_EQ(PalvoEngine_Font_get_fontSize(managedFont, nullptr), 16);
    EXPECT_TRUE(PalvoEngine_Font_HasCharacter(managedFont, u'I', nullptr));
    // The tab is a control character and has no glyph, although the font is dynamic and could add
    // missing characters.
    EXPECT_FALSE(PalvoEngine_Font_HasCharacter(managedFont, u'\t', nullptr));
    // SetUp gives the font no material, and the getter hands that back as null instead of raising.
    EXPECT_EQ(PalvoEngine_Font_get_material(managedFont, nullptr), nullptr);
    // A wrapper without its font.
    auto* orphan = As<PalvoEngine_Font>(NewObject(ids::kType_PalvoEngine_Font));
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Font_get_fontSize(orphan, nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Font_get_dynamic(orphan, nullptr); }).className, "NullReferenceException");
}

TEST_F(TextCalls, ARebuiltFontTellsScriptsOnce)
{
    // The delegate has no target object, as the recorder's method is bound without an instance.
    auto* handler = As<System_Action_1_PalvoEngine_Font>(
        NewDelegate(ids::kType_System_Action_1_PalvoEngine_Font, nullptr, ids::kMethod_ScriptTests_EventRecorder_TextureRebuilt));
    PalvoEngine_Font_add_textureRebuilt(handler, nullptr);
    // Loading again clears the texture and sends the rebuilt notice. The load in SetUp happened
    // before the handler was added, so exactly one line is expected.
    font->OnAfterLoad(0);
    EXPECT_EQ(TakeProbeLines(), (std::vector<std::string>{"texture rebuilt"}));
    // Unsubscribes through the script-side accessor, the counterpart of the add above.
    PalvoEngine_Font_remove_textureRebuilt(handler, nullptr);
}
}  // namespace text_binding_tests
