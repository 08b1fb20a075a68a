// The vertex helper, graphics on a canvas through the rebuild queue, and the layout lookup and
// rebuilder, through the runtime on real objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Managed/ScriptTests/UIGraphicFixtures.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

// Exercises the translated UI runtime end to end: each test builds real native and managed
// objects, changes them, runs the rebuild queue and checks what came out. Results are read back
// from the canvas renderer's vertex counts, the graphics' dirty flags and three logs: populations,
// probe lines and dispatched exceptions. The first two logs are drained by the helpers that take
// them, so an expectation covers just what was logged since the last take. The graphics fixture
// supplies the canvas, the graphics on it and the queue run, and the layout fixture builds on it
// with size reporters, groups and access to the rebuilder pool.
extern "C" size_t GC_get_total_bytes(void);

namespace ui_graphic_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Lines = std::vector<std::string>;
using Helper = PalvoEngine_UI_VertexHelper;

// Gives each test a fresh canvas. Graphics made through it hang under that canvas unless a parent
// is passed, and nothing is drawn until RunQueue is called.
class UIGraphics : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // The population log lives outside the fixture, so entries left by an earlier test would
        // otherwise show up in this one's first take.
        UIPopulations().clear();
        canvas = NewCanvas("UI");
        canvasRect = static_cast<UI::RectTransform*>(ListenerObject(canvas).FindTransform());
    }

    // Allocation and construction are separate steps for managed objects here, so the constructor
    // has to be called by hand before the helper is used.
    static Helper* NewHelper()
    {
        auto* h = As<Helper>(NewObject(ids::kType_PalvoEngine_UI_VertexHelper));
        PalvoEngine_UI_VertexHelper__ctor_0(h, nullptr);
        return h;
    }
    static PalvoEngine_Mesh* NewMesh()
    {
        auto* m = As<PalvoEngine_Mesh>(NewObject(ids::kType_PalvoEngine_Mesh));
        PalvoEngine_Mesh__ctor(m, nullptr);
        return m;
    }
    // A null vertex array counts as zero vertices, so an empty mesh can be compared with 0 either
    // way.
    static uint32_t VertexCountOf(PalvoEngine_Mesh* m)
    {
        KovraArray* vertices = PalvoEngine_Mesh_get_vertices(m, nullptr);
        return vertices ? vertices->length : 0;
    }
    // Fields other than position and colour stay zero from the value initialisation. The x value
    // serves as a tag that shows where a vertex ended up after copying or reordering.
    static PalvoEngine_UIVertex Record(float x)
    {
        PalvoEngine_UIVertex v{};
        v.position = {x, 0, 0};
        v.color = {255, 255, 255, 255};
        return v;
    }
    // Uses the overload that takes just position, colour and one uv, which leaves the helper to
    // fill in the normal, the tangent and the other uv sets.
    static void AddPlain(Helper* h, float x)
    {
        PalvoEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(h, PalvoEngine_Vector3{x, 0, 0}, PalvoEngine_Color32{1, 2, 3, 4}, PalvoEngine_Vector2{0.5f, 0.25f}, nullptr);
    }
    // The bound is the list's _size, the number of live entries, since the backing array of a
    // managed list may be longer.
    static std::vector<int32_t> Indices(Helper* h)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < h->m_Indices->_size; ++i)
            out.push_back(System_Collections_Generic_List_1_System_Int32_get_Item(h->m_Indices, i, nullptr));
        return out;
    }

    // A graphic of that class on a rect (anchors and pivot at the corner) under the canvas, with
    // its canvas renderer unless told otherwise.
    template<class G = PalvoEngine_UI_Graphic>
    G* NewGraphic(const char* name, float w, float h, const char* className = "ModernQuadGraphic", bool withRenderer = true, Transform* parent = nullptr)
    {
        UI::RectTransform* rect = NewRect(name, parent ? parent : canvasRect);
        // With both anchors on the same point the size delta is the rectangle's size itself,
        // whatever the canvas measures: 80 gives 80 and -10 gives a negative width. The zero pivot
        // puts the local corner at (0, 0), which the expected quad corners rely on.
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(0, 0));
        rect->SetPivot(Vector2f(0, 0));
        rect->SetSizeDelta(Vector2f(w, h));
        // The renderer goes on before the script, so it is already there when the graphic's own
        // code first runs.
        if (withRenderer)
        {
            auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
            rect->GetGameObject().AddComponentInternal(renderer);
            renderer->OnAfterLoad(4);
        }
        // The string conversion makes this compare text; two const char pointers would compare
        // addresses. Image needs its own assembly and namespace, while the other class names use
        // NewScript's defaults. The cast is unchecked, so G must match className.
        if (std::string(className) == "Image")
            return reinterpret_cast<G*>(NewScript(rect->GetGameObject(), "Image", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        return reinterpret_cast<G*>(NewScript(rect->GetGameObject(), className));
    }
    // Callers dereference the result directly, so use this for graphics that were created with a
    // renderer.
    static UI::CanvasRenderer* RendererOf(void* graphic) { return static_cast<UI::CanvasRenderer*>(ListenerObject(graphic).FindComponentOfClass(UI::CanvasRenderer::kClassID)); }
    // Sums over the submeshes, so the count covers the whole mesh the renderer holds.
    static uint32_t RendererVertices(void* graphic)
    {
        uint32_t n = 0;
        for (const SubMesh& s : RendererOf(graphic)->GetSubMeshes())
            n += s.vertexCount;
        return n;
    }
    static void SetColor(PalvoEngine_UI_Graphic* g, PalvoEngine_Color c) { PalvoEngine_UI_Graphic_set_color(g, c, nullptr); }
    // The swap empties the log while returning it, so two takes in a row give the second one
    // nothing unless a rebuild ran between them.
    static Lines TakePopulations()
    {
        Lines lines;
        lines.swap(UIPopulations());
        return lines;
    }
    // The instance is fetched for its effect alone and must come first, so that the queue exists
    // when the canvas event goes out. The event then makes the queue rebuild whatever is waiting.
    static void RunQueue()
    {
        PalvoEngine_UI_CanvasRebuildQueue_get_instance(nullptr);
        PalvoEngine_Canvas_SendWillRenderCanvases(nullptr);
    }

    PalvoEngine_Canvas* canvas = nullptr;
    UI::RectTransform* canvasRect = nullptr;
};

TEST_F(UIGraphics, TheVertexHelperFillsItsListsAndMeshes)
{
    Helper* h = NewHelper();
    EXPECT_EQ(PalvoEngine_UI_VertexHelper_get_currentVertCount(h, nullptr), 0);
    EXPECT_EQ(PalvoEngine_UI_VertexHelper_get_currentIndexCount(h, nullptr), 0);
    PalvoEngine_Mesh* mesh = NewMesh();
    PalvoEngine_UI_VertexHelper_FillMesh(h, mesh, nullptr);
    EXPECT_EQ(VertexCountOf(mesh), 0u);

    // The vertex is read back to see what the short overload fills in: a zero second uv, a normal
    // facing -z and a tangent along x with w at -1.
    AddPlain(h, 7);
    PalvoEngine_UIVertex v{};
    PalvoEngine_UI_VertexHelper_PopulateUIVertex(h, &v, 0, nullptr);
    EXPECT_EQ((std::vector<float>{v.uv1.x, v.uv1.y}), (std::vector<float>{0, 0}));
    EXPECT_EQ((std::vector<float>{v.normal.x, v.normal.y, v.normal.z}), (std::vector<float>{0, 0, -1}));
    EXPECT_EQ((std::vector<float>{v.tangent.x, v.tangent.y, v.tangent.z, v.tangent.w}), (std::vector<float>{1, 0, 0, -1}));
    EXPECT_EQ((std::vector<int>{v.color.r, v.color.g, v.color.b, v.color.a}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(v.position.x, 7.0f);
    // Brings the helper to four vertices, so that the quad added next starts at a non-zero index.
    for (float x : {8.0f, 9.0f, 10.0f})
        AddPlain(h, x);

    KovraArray* quad = NewArray(ClassOf(ids::kType_PalvoEngine_UIVertex), 4);
    for (int32_t i = 0; i < 4; ++i)
        StoreValue<PalvoEngine_UIVertex>(quad, i, Record(float(100 + i)));
    PalvoEngine_UI_VertexHelper_AddUIVertexQuad(h, quad, nullptr);
    // Quad indices are offset by the vertices already held: the pattern 0, 1, 2, 2, 3, 0 plus 4
    // gives 4, 5, 6, 6, 7, 4.
    EXPECT_EQ(Indices(h), (std::vector<int32_t>{4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(PalvoEngine_UI_VertexHelper_get_currentVertCount(h, nullptr), 8);

    // A quad alone, as an unindexed stream and back.
    Helper* single = NewHelper();
    PalvoEngine_UI_VertexHelper_AddUIVertexQuad(single, quad, nullptr);
    auto* stream = PalvoEngine_UI_ListPool_1_PalvoEngine_UIVertex_Get(nullptr);
    PalvoEngine_UI_VertexHelper_GetUIVertexStream(single, stream, nullptr);
    // The stream holds one vertex per index, so the two corners shared by both triangles appear
    // twice: four vertices become six, in the order 100, 101, 102, 102, 103, 100.
    ASSERT_EQ(stream->_size, 6);
    std::vector<float> xs;
    for (int32_t i = 0; i < 6; ++i)
        xs.push_back(System_Collections_Generic_List_1_PalvoEngine_UIVertex_get_Item(stream, i, nullptr).position.x);
    EXPECT_EQ(xs, (std::vector<float>{100, 101, 102, 102, 103, 100}));
    // The helper held eight vertices and six indices before this call. Afterwards it holds the
    // stream's six vertices, and the indices just count up because a stream shares no vertices.
    PalvoEngine_UI_VertexHelper_AddUIVertexTriangleStream(h, stream, nullptr);
    EXPECT_EQ(PalvoEngine_UI_VertexHelper_get_currentVertCount(h, nullptr), 6) << "the stream replaces what the helper held";
    EXPECT_EQ(Indices(h), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));

    // A short quad adds what it has, then raises before any triangle.
    KovraArray* three = NewArray(ClassOf(ids::kType_PalvoEngine_UIVertex), 3);
    Helper* shortQuad = NewHelper();
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_UI_VertexHelper_AddUIVertexQuad(shortQuad, three, nullptr); }).className, "IndexOutOfRangeException");
    EXPECT_EQ(PalvoEngine_UI_VertexHelper_get_currentVertCount(shortQuad, nullptr), 3);
    EXPECT_EQ(PalvoEngine_UI_VertexHelper_get_currentIndexCount(shortQuad, nullptr), 0);
    // Three vertices occupy 0 to 2, so 3 is the first index out of range.
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_UI_VertexHelper_PopulateUIVertex(shortQuad, &v, 3, nullptr); }).className, "ArgumentOutOfRangeException");

    // Dispose gives up the helper's lists, so even Clear raises afterwards; a disposed helper
    // can't be reused.
    PalvoEngine_UI_VertexHelper_Dispose(shortQuad, nullptr);
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_UI_VertexHelper_Clear(shortQuad, nullptr); }).className, "NullReferenceException");
}

// Pins the limit from both sides: 64999 vertices fill the mesh, and one more, making exactly
// 65000, is refused. The mesh is cleared before the count is checked, so the failed fill also
// loses the 64999 vertices of the earlier one.
TEST_F(UIGraphics, TheMeshFillStopsAt65000Vertices)
{
    Helper* h = NewHelper();
    for (int32_t i = 0; i < 64999; ++i)
        AddPlain(h, float(i));
    PalvoEngine_Mesh* mesh = NewMesh();
    PalvoEngine_UI_VertexHelper_FillMesh(h, mesh, nullptr);
    EXPECT_EQ(VertexCountOf(mesh), 64999u);
    AddPlain(h, 0);
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_UI_VertexHelper_FillMesh(h, mesh, nullptr); }).className, "ArgumentException");
    EXPECT_EQ(VertexCountOf(mesh), 0u) << "the mesh is left cleared";
}

TEST_F(UIGraphics, AGraphicRebuildsOnlyWhatChanged)
{
    auto* g = NewGraphic("Quad", 80, 80);
    RunQueue();
    // A population line is the object's name followed by the number of vertices it produced.
    EXPECT_EQ(TakePopulations(), (Lines{"Quad 4"}));
    EXPECT_EQ(RendererVertices(g), 4u);
    EXPECT_FALSE(g->m_VertsDirty);
    EXPECT_FALSE(g->m_MaterialDirty);
    EXPECT_EQ(RendererOf(g)->GetMaterialCount(), 1);

    // White is the colour a new graphic already has, so the setter sees no change.
    SetColor(g, PalvoEngine_Color{1, 1, 1, 1});
    EXPECT_FALSE(g->m_VertsDirty) << "an equal colour queues nothing";
    RunQueue();
    EXPECT_TRUE(TakePopulations().empty());

    SetColor(g, PalvoEngine_Color{1, 1, 1, 0.5f});
    EXPECT_TRUE(g->m_VertsDirty);
    EXPECT_FALSE(g->m_MaterialDirty) << "the colour lives in the vertices";
    RunQueue();
    EXPECT_EQ(TakePopulations(), (Lines{"Quad 4"}));

    // A disabled graphic ignores dirtying; enabling marks everything again.
    auto* behaviour = static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(g)));
    behaviour->SetEnabled(false);
    EXPECT_EQ(RendererVertices(g), 0u) << "disabling clears the renderer";
    PalvoEngine_UI_Graphic_SetVerticesDirty(g, nullptr);
    PalvoEngine_UI_Graphic_SetMaterialDirty(g, nullptr);
    EXPECT_FALSE(g->m_VertsDirty);
    EXPECT_FALSE(g->m_MaterialDirty);
    RunQueue();
    EXPECT_TRUE(TakePopulations().empty());
    behaviour->SetEnabled(true);
    EXPECT_TRUE(g->m_VertsDirty);
    EXPECT_TRUE(g->m_MaterialDirty);

    // A culled renderer keeps the flags through the rebuild.
    RendererOf(g)->SetCull(true);
    RunQueue();
    EXPECT_TRUE(TakePopulations().empty());
    EXPECT_TRUE(g->m_VertsDirty);
    EXPECT_TRUE(g->m_MaterialDirty);
    RendererOf(g)->SetCull(false);
    PalvoEngine_UI_Graphic_SetVerticesDirty(g, nullptr);
    RunQueue();
    EXPECT_EQ(TakePopulations(), (Lines{"Quad 4"}));
    // Only the vertices were marked after culling ended. The material flag clears as well because
    // it had survived from the moment the graphic was enabled.
    EXPECT_FALSE(g->m_MaterialDirty);
    EXPECT_TRUE(Dispatched().empty());
}

TEST_F(UIGraphics, BothMeshPathsDrawTheQuadAndANegativeRectangleDrawsNothing)
{
    auto* legacy = NewGraphic("Legacy", 80, 80, "QuadGraphic");
    // A width of -10 makes the rectangle negative. The class's populate step isn't called at all,
    // which is why only Legacy appears in the population log.
    auto* shrunk = NewGraphic("Shrunk", -10, 80);
    auto* modifier = reinterpret_cast<ScriptTests_MeshModifierProbe*>(NewScript(ListenerObject(shrunk), "MeshModifierProbe"));
    modifier->id = 1;
    RunQueue();
    EXPECT_EQ(TakePopulations(), (Lines{"Legacy 4"}));
    EXPECT_EQ(RendererVertices(legacy), 4u);
    EXPECT_EQ(RendererVertices(shrunk), 0u);
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 modify 0"})) << "the modifiers still run, on the empty helper";

    // The quad's corners are the rectangle's, uv from (0, 0) to (1, 1), in the graphic's colour.
    auto* g = NewGraphic("Colored", 30, 20);
    SetColor(g, PalvoEngine_Color{1, 0, 0, 1});
    Helper* h = NewHelper();
    // Called directly, without the queue or a renderer mesh, so the helper's raw vertices can be
    // inspected.
    PalvoEngine_UI_Graphic_OnPopulateMesh_VertexHelper(g, h, nullptr);
    ASSERT_EQ(PalvoEngine_UI_VertexHelper_get_currentVertCount(h, nullptr), 4);
    // Each row is x, y, u, v. The corners run from the origin up the left side, across to (30, 20)
    // and down the right side.
    const float expected[4][4] = {{0, 0, 0, 0}, {0, 20, 0, 1}, {30, 20, 1, 1}, {30, 0, 1, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        PalvoEngine_UIVertex v{};
        PalvoEngine_UI_VertexHelper_PopulateUIVertex(h, &v, i, nullptr);
        EXPECT_EQ((std::vector<float>{v.position.x, v.position.y, v.uv0.x, v.uv0.y}), std::vector<float>(expected[i], expected[i] + 4)) << i;
        EXPECT_EQ((std::vector<int>{v.color.r, v.color.g, v.color.b, v.color.a}), (std::vector<int>{255, 0, 0, 255}));
    }
    EXPECT_EQ(Indices(h), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
}

// The engine remembers that a game object has no mesh modifier; each change of its components
// between rebuilds shows in the next one, and the enabled state changes nothing.
TEST_F(UIGraphics, ModifiersChangedBetweenRebuildsAreSeen)
{
    auto* g = NewGraphic("Quad", 80, 80);
    // Forces one rebuild and returns what the modifiers logged. It also checks that the graphic
    // really populated, so an empty result means no modifier ran rather than no rebuild.
    auto rebuild = [&] {
        PalvoEngine_UI_Graphic_SetVerticesDirty(g, nullptr);
        RunQueue();
        EXPECT_EQ(TakePopulations(), (Lines{"Quad 4"}));
        return TakeProbeLines();
    };
    EXPECT_TRUE(rebuild().empty());
    // The second run is the one that can use the remembered answer, so the modifier added next
    // must make the engine forget it.
    EXPECT_TRUE(rebuild().empty());

    auto* modifier = reinterpret_cast<ScriptTests_MeshModifierProbe*>(NewScript(ListenerObject(g), "MeshModifierProbe"));
    modifier->id = 1;
    EXPECT_EQ(rebuild(), (Lines{"1 modify 4"})) << "added";
    auto* native = static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(modifier)));
    native->SetEnabled(false);
    EXPECT_EQ(rebuild(), (Lines{"1 modify 4"})) << "disabled";
    DestroyObjectImmediate(native);
    EXPECT_TRUE(rebuild().empty()) << "destroyed";

    // Attaches a component that has no script class yet. Setting the class later changes no
    // component list, so that step must reset the remembered answer by itself.
    MonoBehaviour* later = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
    later->ResetToDefaults();
    ListenerObject(g).AddComponentInternal(later);
    EXPECT_TRUE(rebuild().empty()) << "no script yet";
    later->SetClassAndInstance(FindScriptingClass("ScriptTests.dll", "ScriptTests", "MeshModifierProbe"), nullptr);
    // The id was never assigned on this instance, hence the 0.
    EXPECT_EQ(rebuild(), (Lines{"0 modify 4"})) << "script set later";
}

// A graphic whose renderer is missing raises into the queue, which logs it and draws the rest; too
// many vertices raise once per rebuild and leave the previous mesh and the dirty flag.
TEST_F(UIGraphics, BadGraphicsAreLoggedAndTheRestStillDraw)
{
    NewGraphic("Orphan", 80, 80, "ModernQuadGraphic", false);
    auto* good = NewGraphic("Good", 80, 80);
    RunQueue();
    EXPECT_EQ(TakePopulations(), (Lines{"Good 4"})) << "Orphan is stopped before it populates";
    ASSERT_EQ(Dispatched().size(), 1u);
    // rfind with position 0 matches only at the start, so a result of 0 means the entry begins
    // with this text; the rest of the message is left open.
    EXPECT_EQ(Dispatched()[0].rfind("4 NullReferenceException", 0), 0u) << Dispatched()[0];
    EXPECT_EQ(RendererVertices(good), 4u);
    Dispatched().clear();

    auto* modifier = reinterpret_cast<ScriptTests_MeshModifierProbe*>(NewScript(ListenerObject(good), "MeshModifierProbe"));
    // The graphic's own four vertices are fine; the modifier adds enough to pass the mesh limit,
    // so the failure comes after populating, when the mesh is filled.
    modifier->extraVertices = 70000;
    for (int round = 0; round < 2; ++round)
    {
        PalvoEngine_UI_Graphic_SetVerticesDirty(good, nullptr);
        RunQueue();
        // The log was cleared before the loop, so it holds one entry after the first round and two
        // after the second: a single exception per rebuild, and a failed graphic can be queued
        // again.
        ASSERT_EQ(Dispatched().size(), size_t(round + 1));
        EXPECT_EQ(Dispatched().back().rfind("4 ArgumentException: Mesh can not have more than 65000 vertices", 0), 0u) << Dispatched().back();
        EXPECT_EQ(RendererVertices(good), 4u) << "the renderer keeps its previous mesh";
        EXPECT_TRUE(good->m_VertsDirty);
    }
}

TEST_F(UIGraphics, TheRegistryFollowsEnabledGraphics)
{
    auto* a = NewGraphic("A", 10, 10);
    auto* b = NewGraphic("B", 10, 10);
    // The set is fetched once and read again after the change, so this also shows that it is the
    // registry's live set and not a snapshot.
    KovraObject* set = PalvoEngine_UI_GraphicRegistry_GetGraphicsForCanvas(canvas, nullptr);
    ASSERT_EQ(palvo_ui::SetCount(set), 2);
    EXPECT_EQ(palvo_ui::SetItem(set, 0), a);
    static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(a)))->SetEnabled(false);
    ASSERT_EQ(palvo_ui::SetCount(set), 1);
    EXPECT_EQ(palvo_ui::SetItem(set, 0), b);
}

// The first two runs are warm-up, letting pools and buffers reach their working size. The colour
// must differ each time, since an equal one queues nothing and the measured run would have no
// work.
TEST_F(UIGraphics, RebuildingDirtyQuadsMakesNoGarbage)
{
    std::vector<PalvoEngine_UI_Graphic*> quads;
    for (int i = 0; i < 100; ++i)
        quads.push_back(NewGraphic("Q", 10, 10, "Image"));
    RunQueue();
    for (PalvoEngine_UI_Graphic* q : quads)
        SetColor(q, PalvoEngine_Color{0.5f, 0.5f, 0.5f, 1});
    RunQueue();
    for (PalvoEngine_UI_Graphic* q : quads)
        SetColor(q, PalvoEngine_Color{0.25f, 0.5f, 0.5f, 1});
    // The collector's running total of allocated bytes, which a collection doesn't lower. Equality
    // therefore means the run allocated nothing managed. The colours are set before the reading,
    // so only the queue run is measured.
    const size_t before = GC_get_total_bytes();
    RunQueue();
    EXPECT_EQ(GC_get_total_bytes(), before);
    // Shows that the measured run really did rebuild the quads, and that the zero isn't that of an
    // idle queue.
    EXPECT_FALSE(quads.back()->m_VertsDirty);
    EXPECT_EQ(RendererVertices(quads.back()), 4u);
}

// ---- layout ----------------------------------------------------------------------------------
class UILayout : public UIGraphics
{
protected:
    // Reports fixed widths at a given priority. A negative width stands for no value, and the
    // lookup passes over it.
    ScriptTests_SizeReporter* Reporter(UI::RectTransform* rect, int32_t priority, float minW, float prefW)
    {
        auto* r = reinterpret_cast<ScriptTests_SizeReporter*>(NewScript(rect->GetGameObject(), "SizeReporter"));
        r->priority = priority;
        r->minW = minW;
        r->prefW = prefW;
        return r;
    }
    // The id becomes the first number of the component's probe lines. The cast is unchecked, so T
    // must be the managed type that className names.
    template<class T>
    T* Add(UI::RectTransform* rect, const char* className, int32_t id)
    {
        auto* t = reinterpret_cast<T*>(NewScript(rect->GetGameObject(), className));
        t->id = id;
        return t;
    }
    PalvoEngine_UI_LayoutElement* Element(UI::RectTransform* rect)
    {
        return reinterpret_cast<PalvoEngine_UI_LayoutElement*>(NewScript(rect->GetGameObject(), "LayoutElement", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    static PalvoEngine_RectTransform* Managed(UI::RectTransform* rect) { return reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(rect)); }
    static float Preferred(UI::RectTransform* rect) { return PalvoEngine_UI_LayoutSizeLookup_GetPreferredWidth(Managed(rect), nullptr); }
    static void Mark(UI::RectTransform* rect) { PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(Managed(rect), nullptr); }
    // The pool is a static of the rebuilder class and not of a test, so tests compare its counts
    // with each other or with an earlier reading, never with fixed numbers.
    static PalvoEngine_UI_ObjectPool_1_System_Object* Pool()
    {
        return reinterpret_cast<PalvoEngine_UI_ObjectPool_1_System_Object*>(
            StaticFields<PalvoEngine_UI_LayoutRebuilder_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_LayoutRebuilder))->s_Rebuilders);
    }
};

TEST_F(UILayout, TheLookupTakesTheHighestPriorityThenTheLargestValue)
{
    UI::RectTransform* text = NewRect("Text", canvasRect);
    Reporter(text, 0, -1, 120);
    PalvoEngine_UI_LayoutElement* element = Element(text);
    PalvoEngine_UI_LayoutElement_set_preferredWidth(element, 80, nullptr);
    // The element's priority of 1 beats the reporter's 0, so 80 wins although 120 is larger.
    EXPECT_EQ(Preferred(text), 80.0f);
    PalvoEngine_UI_LayoutElement_set_preferredWidth(element, -1, nullptr);
    // At -1 the element has no say, and the lookup falls back to the lower priority.
    EXPECT_EQ(Preferred(text), 120.0f);
    // A value other than 120 is set before disabling, so that a lookup which still read the
    // element would return 30.
    PalvoEngine_UI_LayoutElement_set_preferredWidth(element, 30, nullptr);
    static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(element)))->SetEnabled(false);
    EXPECT_EQ(Preferred(text), 120.0f) << "a disabled element is ignored";

    struct Case
    {
        std::vector<std::pair<float, float>> reporters;  // (min, preferred) at priority 0
        float min, preferred;
    };
    // First row: at equal priority the larger value wins, and with both minimums negative the
    // minimum is 0. Second row: a preferred width of 40 is raised to the minimum of 100. Third
    // row: with no reporters everything is 0.
    const Case cases[] = {
        {{{-1, 50}, {-1, 70}}, 0, 70},
        {{{100, 40}}, 100, 100},
        {{}, 0, 0},
    };
    for (const Case& c : cases)
    {
        UI::RectTransform* rect = NewRect("Reported", canvasRect);
        for (auto [min, preferred] : c.reporters)
            Reporter(rect, 0, min, preferred);
        EXPECT_EQ(PalvoEngine_UI_LayoutSizeLookup_GetMinWidth(Managed(rect), nullptr), c.min);
        EXPECT_EQ(Preferred(rect), c.preferred);
        EXPECT_EQ(PalvoEngine_UI_LayoutSizeLookup_GetFlexibleSize(Managed(rect), 0, nullptr), 0.0f);
        // Axis 1 is the height, for which the reporters were given nothing.
        EXPECT_EQ(PalvoEngine_UI_LayoutSizeLookup_GetPreferredSize(Managed(rect), 1, nullptr), 0.0f);
    }
    EXPECT_EQ(PalvoEngine_UI_LayoutSizeLookup_GetMinWidth(nullptr, nullptr), 0.0f);
}

TEST_F(UILayout, NestedGroupsQueueTheOuterRootOnce)
{
    UI::RectTransform* outer = NewRect("Outer", canvasRect);
    UI::RectTransform* inner = NewRect("Inner", outer);
    UI::RectTransform* leaf = NewRect("Leaf", inner);
    auto* outerGroup = Add<ScriptTests_GroupProbe>(outer, "GroupProbe", 1);
    Add<ScriptTests_GroupProbe>(inner, "GroupProbe", 2);
    Add<ScriptTests_SizeReporter>(leaf, "SizeReporter", 3);
    // Two marks on the same leaf climb to the same outermost group, so the queue runs a single
    // rebuild.
    Mark(leaf);
    Mark(leaf);
    RunQueue();
    // Calculation goes from the leaf up, because a group needs its children's sizes; setting goes
    // from the root down, because a child needs the size its parent gave it. The horizontal axis
    // finishes before the vertical one starts. The leaf only reports sizes, so it has no set
    // lines.
    EXPECT_EQ(TakeProbeLines(), (Lines{"3 calc-h", "2 calc-h", "1 calc-h", "1 set-h", "2 set-h", "3 calc-v", "2 calc-v", "1 calc-v", "1 set-v", "2 set-v"}));

    // With the outer group disabled the inner one is its own root.
    static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(outerGroup)))->SetEnabled(false);
    Mark(leaf);
    RunQueue();
    EXPECT_EQ(TakeProbeLines(), (Lines{"3 calc-h", "2 calc-h", "2 set-h", "3 calc-v", "2 calc-v", "2 set-v"}));

    // A rect with no controller and no group above queues nothing.
    Mark(NewRect("Alone", canvasRect));
    RunQueue();
    EXPECT_TRUE(TakeProbeLines().empty());
}

TEST_F(UILayout, SelfControllersRunBeforeGroupsAndImmediateRebuildsKeepThePool)
{
    UI::RectTransform* rect = NewRect("Both", canvasRect);
    Add<ScriptTests_GroupProbe>(rect, "GroupProbe", 1);
    Add<ScriptTests_SelfControllerProbe>(rect, "SelfControllerProbe", 2);
    // Runs at once, so the probe lines are there without RunQueue.
    PalvoEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(Managed(rect), nullptr);
    // The self controller was added after the group but still sets first on each axis, so the
    // group lays out its children with the rect's final size.
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 calc-h", "2 self-h", "1 set-h", "1 calc-v", "2 self-v", "1 set-v"}));
    const int32_t free = PalvoEngine_UI_ObjectPool_1_System_Object_get_countInactive(Pool(), nullptr);
    const int32_t all = PalvoEngine_UI_ObjectPool_1_System_Object_get_countAll(Pool(), nullptr);
    PalvoEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(Managed(rect), nullptr);
    // The second rebuild took one rebuilder from the pool and put it back: as many are free as
    // before, and no new one was made.
    EXPECT_EQ(PalvoEngine_UI_ObjectPool_1_System_Object_get_countInactive(Pool(), nullptr), free);
    EXPECT_EQ(PalvoEngine_UI_ObjectPool_1_System_Object_get_countAll(Pool(), nullptr), all);
    TakeProbeLines();

    // A queued rebuild goes back to the pool at its completion.
    Mark(rect);
    RunQueue();
    // With nothing left in the queue every rebuilder is back, so the free count equals the total.
    EXPECT_EQ(PalvoEngine_UI_ObjectPool_1_System_Object_get_countInactive(Pool(), nullptr), PalvoEngine_UI_ObjectPool_1_System_Object_get_countAll(Pool(), nullptr));
}

TEST_F(UILayout, ALayoutElementMarksOnlyRealChanges)
{
    UI::RectTransform* group = NewRect("Group", canvasRect);
    UI::RectTransform* child = NewRect("Child", group);
    Add<ScriptTests_GroupProbe>(group, "GroupProbe", 1);
    PalvoEngine_UI_LayoutElement* element = Element(child);
    // Flushes whatever the setup itself queued, so the lines checked below come from the setters
    // alone.
    RunQueue();
    TakeProbeLines();
    EXPECT_EQ(PalvoEngine_UI_LayoutElement_get_preferredWidth(element, nullptr), -1.0f);
    EXPECT_EQ(PalvoEngine_UI_LayoutElement_get_layoutPriority(element, nullptr), 1);
    PalvoEngine_UI_LayoutElement_set_preferredWidth(element, -1, nullptr);
    RunQueue();
    EXPECT_TRUE(TakeProbeLines().empty()) << "the same value triggers no rebuild";
    PalvoEngine_UI_LayoutElement_set_minHeight(element, 5, nullptr);
    RunQueue();
    // A change of height alone still reruns both axes, from the group above the changed child.
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 calc-h", "1 set-h", "1 calc-v", "1 set-v"}));
}
}
