// The text graphic through the runtime on real objects, over DejaVu Sans Mono as a dynamic font:
// every printing glyph advances 1233/2048 em (12 px at size 20, 24 px at 40) and a line is
// (1901 + 483)/2048 em (23 px at 20).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Managed/ScriptTests/UIGraphicFixtures.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_text_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using TextGraphic = PalvoEngine_UI_Text;

// Adds a recording graphics device, the text rendering module, a canvas and a dynamic font of size
// 16 to the UI fixture. Tests make texts with NewText, drive rebuilds with RunQueue and judge the
// result by vertex counts on the canvas renderer or by positions from Populated.
class UIText : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // The capabilities are process-wide state, so the copy is taken before the two overrides
        // and written back at the end of TearDown.
        savedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().npotSupport = 2;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        TextRendering::StartTextRenderingModule();
        canvas = NewCanvas("UI");
        canvasRect = static_cast<UI::RectTransform*>(ListenerObject(canvas).FindTransform());
        mono = NewFont("Mono", 16, true);
    }
    void TearDown() override
    {
        // The event lives in a static field of the font class, so a handler left by a test is
        // dropped here; the tracker test expects to start from null.
        StaticFields<PalvoEngine_Font_StaticFields>(ClassOf(ids::kType_PalvoEngine_Font))->textureRebuilt = nullptr;
        TextRendering::StopTextRenderingModule();
        UITest::TearDown();
        // The device stays set while the base fixture tears down its objects and is taken away
        // afterwards, since it is a member of this fixture and dies with it.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GetGraphicsCaps() = savedCaps;
    }

    // A loaded font of that size with its own texture: dynamic over DejaVu Sans Mono's bytes, or a
    // bitmap font without them.
    static PalvoEngine_Font* NewFont(const char* name, int size, bool dynamicFont)
    {
        auto* font = NewObjectWithInstanceID<TextRenderingPrivate::Font>(kMemFont);
        font->ResetToDefaults();
        font->SetName(name);
        font->m_ConvertCase = dynamicFont ? -2 : 0;
        font->m_FontSize = size;
        font->m_FontNames = {name};
        if (dynamicFont)
        {
            // The glyph widths expected by the tests rest on this system font being installed. A
            // stream that did not open yields an empty range, so the font would then carry no
            // bytes.
            std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
            font->m_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // A texture per font keeps a rebuild of one font apart from the others.
        font->m_Texture = PPtr<Texture>(NewObjectWithInstanceID<Texture2D>(kMemTexture));
        font->OnAfterLoad(1);
        return reinterpret_cast<PalvoEngine_Font*>(GetOrCreateManagedWrapper(font));
    }

    // A text w x h at the canvas's lower left corner (pivot there too), with its canvas renderer.
    TextGraphic* NewText(const char* name, float w, float h, PalvoEngine_Font* font, const char* text, Transform* parent = nullptr)
    {
        UI::RectTransform* rect = NewRect(name, parent ? parent : canvasRect);
        // With both anchors on the same point the size delta is the rect's size itself, so w and h
        // hold whatever the size of the canvas.
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(0, 0));
        rect->SetPivot(Vector2f(0, 0));
        rect->SetSizeDelta(Vector2f(w, h));
        auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
        // The renderer is in place before the text script is added, so the graphic finds it on its
        // own object from the start.
        rect->GetGameObject().AddComponentInternal(renderer);
        renderer->OnAfterLoad(4);
        auto* t = reinterpret_cast<TextGraphic*>(NewScript(rect->GetGameObject(), "Text", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        PalvoEngine_UI_Text_set_font(t, font, nullptr);
        // Size 20 is what the tests count on: 12 px per glyph, and the "equal size" step of the
        // setter test.
        PalvoEngine_UI_Text_set_fontSize(t, 20, nullptr);
        PalvoEngine_UI_Text_set_text(t, Str(text), nullptr);
        return t;
    }
    // A null C string stays a null managed string, which lets tests tell null from empty.
    static System_String* Str(const char* s) { return s ? reinterpret_cast<System_String*>(ScriptingStringNew(s)) : nullptr; }
    static void SetEnabled(void* component, bool on) { static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(static_cast<ScriptingObject*>(component)))->SetEnabled(on); }
    static UI::CanvasRenderer* RendererOf(void* graphic) { return static_cast<UI::CanvasRenderer*>(ListenerObject(graphic).FindComponentOfClass(UI::CanvasRenderer::kClassID)); }
    // Sums over the sub-meshes. A drawn glyph is a quad of 4 vertices, so "Palvo" gives 20.
    static uint32_t RendererVertices(void* graphic)
    {
        uint32_t n = 0;
        for (const SubMesh& s : RendererOf(graphic)->GetSubMeshes())
            n += s.vertexCount;
        return n;
    }
    static void RunQueue()
    {
        // Fetching the instance first makes sure the queue exists before the canvases announce
        // that they are about to render.
        PalvoEngine_UI_CanvasRebuildQueue_get_instance(nullptr);
        PalvoEngine_Canvas_SendWillRenderCanvases(nullptr);
    }
    static System_Action_1_PalvoEngine_Font* Subscribed() { return StaticFields<PalvoEngine_Font_StaticFields>(ClassOf(ids::kType_PalvoEngine_Font))->textureRebuilt; }
    static PalvoEngine_UI_VertexHelper* NewHelper()
    {
        auto* h = As<PalvoEngine_UI_VertexHelper>(NewObject(ids::kType_PalvoEngine_UI_VertexHelper));
        PalvoEngine_UI_VertexHelper__ctor_0(h, nullptr);
        return h;
    }
    // The helper's positions after the text populated it.
    static std::vector<PalvoEngine_Vector3> Populated(TextGraphic* t)
    {
        PalvoEngine_UI_VertexHelper* h = NewHelper();
        PalvoEngine_UI_Text_OnPopulateMesh(t, h, nullptr);
        std::vector<PalvoEngine_Vector3> out;
        // The list's backing array can be longer than its contents, so _size and not the array
        // length bounds the copy. Copying into a vector also frees the caller from the managed
        // array.
        auto* items = static_cast<PalvoEngine_Vector3*>(ScriptingArrayElementAddress(reinterpret_cast<ScriptingArray*>(h->m_Positions->_items), 0, sizeof(PalvoEngine_Vector3)));
        out.assign(items, items + h->m_Positions->_size);
        return out;
    }
    // A layout group stand-in on the text's object: its "<id> set-h" lines show a queued layout rebuild.
    static void WatchLayout(TextGraphic* t)
    {
        reinterpret_cast<ScriptTests_GroupProbe*>(NewScript(ListenerObject(t), "GroupProbe"))->id = 7;
        // Adding the probe may queue a rebuild of its own. Running the queue and taking the lines
        // here means that a later LayoutRebuilt reports just what the test did.
        RunQueue();
        TakeProbeLines();
    }
    // Has a side effect: it runs the queue, which also rebuilds dirty vertices. A test therefore
    // has to check m_VertsDirty before calling this, and each call leaves a clean start for the
    // next step.
    static bool LayoutRebuilt()
    {
        RunQueue();
        return !TakeProbeLines().empty();
    }

    RecordingGfxDevice device{kRendererOpenGLES3};
    GraphicsCapabilities savedCaps;
    PalvoEngine_Canvas* canvas = nullptr;
    UI::RectTransform* canvasRect = nullptr;
    PalvoEngine_Font* mono = nullptr;
};

TEST_F(UIText, FontDataDefaultsClampsAndAnchorPivots)
{
    PalvoEngine_UI_FontData* d = PalvoEngine_UI_FontData_CreateDefault(nullptr);
    EXPECT_EQ(d->m_FontSize, 14);
    EXPECT_EQ(d->m_MinSize, 10);
    EXPECT_EQ(d->m_MaxSize, 40);
    EXPECT_TRUE(d->m_RichText);
    EXPECT_EQ(d->m_LineSpacing, 1.0f);
    // The size is clamped to 0..300, then the minimum may not exceed the size and the maximum may
    // not fall below it. So 500 becomes 300, the minimum 600 comes down to 300 and the maximum 10
    // goes up to 300.
    d->m_FontSize = 500;
    d->m_MinSize = 600;
    d->m_MaxSize = 10;
    PalvoEngine_UI_FontData_OnAfterDeserialize(d, nullptr);
    EXPECT_EQ(d->m_FontSize, 300);
    EXPECT_EQ(d->m_MinSize, 300);
    EXPECT_EQ(d->m_MaxSize, 300);
    // The same rule at the lower end: -5 becomes 0, which pulls the minimum 7 down to 0 and lifts
    // the maximum -1 to 0.
    d->m_FontSize = -5;
    d->m_MinSize = 7;
    d->m_MaxSize = -1;
    PalvoEngine_UI_FontData_OnAfterDeserialize(d, nullptr);
    EXPECT_EQ(d->m_FontSize, 0);
    EXPECT_EQ(d->m_MinSize, 0);
    EXPECT_EQ(d->m_MaxSize, 0);

    // Anchors 0 to 8 run left to right, top row first: x is half the column and y is 1, 0.5 or 0
    // by row. Anchor 5 is row 1, column 2, so (1, 0.5). The last two entries, 9 and -1, are out of
    // range and give (0, 0).
    const float pivots[][2] = {{0, 1}, {0.5f, 1}, {1, 1}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {0, 0}, {0, 0}};
    const int32_t anchors[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
    for (int i = 0; i < 11; ++i)
    {
        PalvoEngine_Vector2 p = PalvoEngine_UI_Text_GetAnchorPivot(anchors[i], nullptr);
        EXPECT_EQ(p.x, pivots[i][0]) << anchors[i];
        EXPECT_EQ(p.y, pivots[i][1]) << anchors[i];
    }
}

TEST_F(UIText, SettersMarkOnlyWhatChanged)
{
    // NewText passes the null on to the text setter, so the label starts empty; WatchLayout then
    // runs the queue, which is why no vertices are dirty below.
    TextGraphic* t = NewText("Label", 200, 50, mono, nullptr);
    WatchLayout(t);
    EXPECT_EQ(Text(t->m_Text), "");
    EXPECT_FALSE(t->m_VertsDirty);

    PalvoEngine_UI_Text_set_text(t, nullptr, nullptr);
    EXPECT_FALSE(t->m_VertsDirty) << "null over empty marks nothing";
    EXPECT_FALSE(LayoutRebuilt());

    PalvoEngine_UI_Text_set_text(t, Str("Palvo"), nullptr);
    EXPECT_TRUE(t->m_VertsDirty);
    EXPECT_TRUE(LayoutRebuilt());
    EXPECT_FALSE(t->m_VertsDirty);

    PalvoEngine_UI_Text_set_text(t, nullptr, nullptr);
    EXPECT_EQ(Text(t->m_Text), "") << "null over text stores the empty string";
    EXPECT_TRUE(t->m_VertsDirty);
    EXPECT_FALSE(LayoutRebuilt()) << "and dirties vertices only";

    // The LayoutRebuilt just above has cleared the flag, so a dirty flag here can come from this
    // setter alone.
    PalvoEngine_UI_Text_set_alignByGeometry(t, true, nullptr);
    EXPECT_TRUE(t->m_VertsDirty);
    EXPECT_FALSE(LayoutRebuilt()) << "alignByGeometry dirties no layout";

    PalvoEngine_UI_Text_set_fontSize(t, 20, nullptr);
    EXPECT_FALSE(t->m_VertsDirty) << "an equal size marks nothing";
    EXPECT_FALSE(LayoutRebuilt());
    PalvoEngine_UI_Text_set_fontSize(t, 30, nullptr);
    EXPECT_TRUE(t->m_VertsDirty);
    EXPECT_TRUE(LayoutRebuilt());
}

TEST_F(UIText, PixelsPerUnitFollowTheFontKindAndTheCanvas)
{
    PalvoEngine_Font* bitmap = NewFont("Bitmap", 32, false);
    TextGraphic* t = NewText("Label", 200, 50, bitmap, "Palvo");
    // For a bitmap font the ratio is the font's size over the text's size: 32 / 16 = 2. A text
    // size of 0 would divide by zero, and the ratio is then 1.
    PalvoEngine_UI_Text_set_fontSize(t, 16, nullptr);
    EXPECT_EQ(PalvoEngine_UI_Text_get_pixelsPerUnit(t, nullptr), 2.0f);
    PalvoEngine_UI_Text_set_fontSize(t, 0, nullptr);
    EXPECT_EQ(PalvoEngine_UI_Text_get_pixelsPerUnit(t, nullptr), 1.0f);
    PalvoEngine_TextGenerationSettings s = PalvoEngine_UI_Text_GetGenerationSettings(t, PalvoEngine_Vector2{200, 50}, nullptr);
    EXPECT_EQ(s.fontSize, 0) << "a bitmap font keeps its own size";

    // On a canvas of scale 2 a dynamic font is laid out at 40 px: 24 px between two glyphs, 12 units.
    static_cast<UI::Canvas*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(canvas)))->SetScaleFactor(2);
    TextGraphic* scaled = NewText("Scaled", 200, 50, mono, "PP");
    EXPECT_EQ(PalvoEngine_UI_Text_get_pixelsPerUnit(scaled, nullptr), 2.0f);
    s = PalvoEngine_UI_Text_GetGenerationSettings(scaled, PalvoEngine_Vector2{200, 50}, nullptr);
    EXPECT_EQ(s.fontSize, 20);
    EXPECT_EQ(s.scaleFactor, 2.0f);
    // 40 px times 1233/2048 is about 24 px per advance, and dividing by the 2 pixels per unit
    // gives 12. Vertices 0 and 4 are the same corner of two equal letters, so the glyph's own
    // offset cancels out.
    std::vector<PalvoEngine_Vector3> p = Populated(scaled);
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[4].x - p[0].x, 12.0f);
}

TEST_F(UIText, TheGeneratorsLastQuadIsNeverDrawn)
{
    TextGraphic* t = NewText("Label", 200, 50, mono, "P");
    EXPECT_EQ(Populated(t).size(), 4u) << "8 generated vertices: one quad";
    PalvoEngine_UI_Text_set_text(t, Str(""), nullptr);
    EXPECT_EQ(Populated(t).size(), 0u) << "4 generated vertices: none";
    PalvoEngine_UI_Text_set_text(t, Str("Palvo"), nullptr);
    RunQueue();
    EXPECT_EQ(RendererVertices(t), 20u);
}

TEST_F(UIText, AFitterTakesTheTextsPreferredSize)
{
    // Starts at 10 x 10, smaller than the text in both directions, so the sizes below can come
    // from the fitter alone.
    TextGraphic* t = NewText("Label", 10, 10, mono, "Palvo Palvo Pal");
    auto* fitter = reinterpret_cast<PalvoEngine_UI_ContentSizeFitter*>(NewScript(ListenerObject(t), "ContentSizeFitter", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    PalvoEngine_UI_ContentSizeFitter_set_horizontalFit(fitter, 2, nullptr);
    PalvoEngine_UI_ContentSizeFitter_set_verticalFit(fitter, 2, nullptr);
    RunQueue();
    auto* rect = static_cast<UI::RectTransform*>(ListenerObject(t).FindTransform());
    // "Palvo Palvo Pal" has 15 characters with its two spaces, 15 * 12 = 180. The height is a
    // single line, so the width is measured without wrapping at the old 10 units.
    EXPECT_EQ(rect->GetSizeDelta().x, 180.0f) << "15 advances of 12";
    EXPECT_EQ(rect->GetSizeDelta().y, 23.0f);
    EXPECT_EQ(PalvoEngine_UI_Text_get_minWidth(t, nullptr), 0.0f);
    EXPECT_EQ(PalvoEngine_UI_Text_get_flexibleWidth(t, nullptr), -1.0f);
}

TEST_F(UIText, TheTrackerSubscribesOnceWhileTextsUseAFont)
{
    EXPECT_EQ(Subscribed(), nullptr);
    TextGraphic* first = NewText("First", 200, 50, mono, "Palvo");
    System_Action_1_PalvoEngine_Font* handler = Subscribed();
    ASSERT_NE(handler, nullptr);
    TextGraphic* second = NewText("Second", 200, 50, mono, "Palvo");
    EXPECT_EQ(Subscribed(), handler) << "the second text of the font does not subscribe again";
    PalvoEngine_Font* other = NewFont("Other", 16, true);
    // Moves the second text to another font, so each font now has one text. Disabling the first
    // empties mono's entry but not the tracker, and disabling the second empties the tracker too.
    PalvoEngine_UI_Text_set_font(second, other, nullptr);
    EXPECT_EQ(Subscribed(), handler);
    SetEnabled(first, false);
    EXPECT_EQ(Subscribed(), handler) << "another font is still tracked";
    SetEnabled(second, false);
    EXPECT_EQ(Subscribed(), nullptr) << "the last untracked unsubscribes";
    SetEnabled(first, true);
    EXPECT_NE(Subscribed(), nullptr);
    SetEnabled(first, false);
}

TEST_F(UIText, ATextureRebuildRegeneratesTheFontsTexts)
{
    TextGraphic* t = NewText("Label", 200, 50, mono, "Palvo");
    RunQueue();
    ASSERT_EQ(RendererVertices(t), 20u);
    auto* native = static_cast<TextRenderingPrivate::Font*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(mono)));

    // Outside the rebuild phases the text is marked for the next one.
    native->OnAfterLoad(0);
    // Loading the font again announces a texture rebuild, which reaches the text through the
    // tracker's handler.
    EXPECT_TRUE(t->m_VertsDirty);
    RunQueue();
    EXPECT_FALSE(t->m_VertsDirty);

    // Inside one its geometry is made at once: an emptied renderer gets the mesh back.
    RendererOf(t)->Clear();
    // Guards the check below: with the renderer proven empty, 20 vertices can only come from
    // geometry made during the notification, as no queue runs in between.
    ASSERT_EQ(RendererVertices(t), 0u);
    PalvoEngine_UI_CanvasRebuildQueue* queue = PalvoEngine_UI_CanvasRebuildQueue_get_instance(nullptr);
    // Set by hand to stand for the graphic phase of a rebuild, and reset straight after the
    // notification so that the queue does not believe it is still inside one.
    queue->m_PerformingGraphicUpdate = true;
    native->OnAfterLoad(0);
    queue->m_PerformingGraphicUpdate = false;
    EXPECT_EQ(RendererVertices(t), 20u);
    EXPECT_FALSE(t->m_VertsDirty);
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(UIText, BadInputKeepsOrDrawsNothing)
{
    // A text without a font draws nothing and logs nothing.
    TextGraphic* bare = NewText("Bare", 200, 50, nullptr, "Palvo");
    RunQueue();
    EXPECT_EQ(RendererVertices(bare), 0u);
    EXPECT_EQ(ErrorCount(), 0);

    // Past the mesh limit the fill is refused, logged, and the renderer keeps its mesh.
    TextGraphic* t = NewText("Label", 200, 50, mono, "Palvo");
    RunQueue();
    ASSERT_EQ(RendererVertices(t), 20u);
    // Overflow in both directions lets the glyphs run past the 200 x 50 rect; without it most of
    // the string would be cut and the mesh limit never reached.
    PalvoEngine_UI_Text_set_horizontalOverflow(t, 1, nullptr);
    PalvoEngine_UI_Text_set_verticalOverflow(t, 1, nullptr);
    // At 4 vertices a glyph the limit of 65000 is passed after 16250 glyphs, far fewer than the
    // characters given.
    PalvoEngine_UI_Text_set_text(t, Str(std::string(100000, 'a').c_str()), nullptr);
    RunQueue();
    // The generator cuts the string first, which still leaves far more than 65000 vertices.
    ASSERT_FALSE(Dispatched().empty());
    // A search with rfind from position 0 matches at the start alone, so this is a prefix test;
    // the leading 4 is the log type of an exception.
    EXPECT_EQ(Dispatched().back().rfind("4 ArgumentException: Mesh can not have more than 65000 vertices", 0), 0u) << Dispatched().back();
    EXPECT_EQ(RendererVertices(t), 20u) << "the previous mesh is kept";

    // Losing the font leaves the mesh as it was.
    PalvoEngine_UI_Text_set_text(t, Str("Palvo"), nullptr);
    RunQueue();
    PalvoEngine_UI_Text_set_font(t, nullptr, nullptr);
    // "Pal" would take 12 vertices, so the 20 expected below show that the mesh of "Palvo" was
    // neither replaced nor emptied.
    PalvoEngine_UI_Text_set_text(t, Str("Pal"), nullptr);
    RunQueue();
    EXPECT_EQ(RendererVertices(t), 20u);
}
}  // namespace ui_text_tests
