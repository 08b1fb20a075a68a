// Batch building (depths, sort, draw groups and sub-batches, their values) and vertex generation,
// through canvases on the recording device and on element lists made by hand.
#include <cmath>
#include <limits>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/UI/UITestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"

using UI::BatchElement;
using UI::BatchSortRecord;
using UI::Canvas;
using UI::CanvasRenderer;
using UI::UIVertex;

namespace
{
// A flat element over (x0, y0)-(x1, y1) in canvas space.
BatchElement TestElement(int32_t index, float x0, float y0, float x1, float y1, int32_t material, uint32_t texture = 7)
{
    BatchElement e{};
    e.elementIndex = index;
    e.materialID = material;
    e.textureID = texture;
    e.overlapA = Vector4f(x0, y0, -x1, -y1);
    e.overlapB = Vector4f(x1, y1, -x0, -y0);
    e.flat = 1;
    e.valid = 1;
    return e;
}

struct DepthCase
{
    const char* what;
    std::vector<BatchElement> elements;
    std::vector<std::pair<int32_t, int32_t>> order;  // (element, depth) in drawing order
};

class CanvasBatchTest : public CanvasTest
{
protected:
    UI::CanvasDrawData& Data(Canvas& c) { return c.GetDrawData(); }
    // The groups as (marker, material, sub-batch count).
    static std::vector<std::tuple<int, int32_t, int>> Groups(Canvas& c)
    {
        std::vector<std::tuple<int, int32_t, int>> out;
        for (const UI::CanvasDrawGroup& g : c.GetDrawData().GetDrawGroups())
            out.emplace_back(g.nestedCanvasMarker, g.materialID, g.subBatchCount);
        return out;
    }
};
}  // namespace

TEST(CanvasBatchDepths, DepthsAndDrawingOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<DepthCase> cases;
    cases.push_back({"two of one state apart share depth 0", {TestElement(0, 0, 0, 10, 10, 5), TestElement(1, 200, 0, 210, 10, 5)}, {{0, 0}, {1, 0}}});
    cases.push_back({"a third of another material over the first sorts after both",
                     {TestElement(0, 0, 0, 10, 10, 5), TestElement(1, 200, 0, 210, 10, 5), TestElement(2, 5, 5, 15, 15, 3)},
                     {{0, 0}, {1, 0}, {2, 1}}});
    cases.push_back({"one of the same state over another keeps its depth", {TestElement(0, 0, 0, 10, 10, 5), TestElement(1, 5, 5, 15, 15, 5)}, {{0, 0}, {1, 0}}});
    cases.push_back({"touching edges do not overlap", {TestElement(0, 0, 0, 10, 10, 5), TestElement(1, 10, 0, 20, 10, 3)}, {{1, 0}, {0, 0}}});
    cases.push_back({"another texture over it goes above", {TestElement(0, 0, 0, 10, 10, 5, 1), TestElement(1, 5, 5, 15, 15, 5, 2)}, {{0, 0}, {1, 1}}});
    {
        // Overlapping in a cell the first does not reach: cells of 120 units.
        DepthCase c{"an overlap across cells", {TestElement(0, 100, 0, 130, 10, 5), TestElement(1, 125, 0, 300, 10, 3)}, {{0, 0}, {1, 1}}};
        cases.push_back(c);
        // Left of and below 0 the cells count down: (-10, -10)-(-5, -5) lies in cell (-1, -1).
        cases.push_back({"an overlap in a cell below zero", {TestElement(0, -10, -10, -5, -5, 5), TestElement(1, -8, -8, -6, -6, 3)}, {{0, 0}, {1, 1}}});
        // Just past a cell's edge: the first also
        // covers the next cell, where the second lies and overlaps it; on both sides of zero.
        cases.push_back({"a rectangle just past a cell edge reaches the next cell",
                         {TestElement(0, 0, 0, 120.00001f, 10, 5), TestElement(1, 120, 0, 130, 10, 3)}, {{0, 0}, {1, 1}}});
        cases.push_back({"a rectangle just past a cell edge below zero reaches the next cell",
                         {TestElement(0, -120.00001f, 0, 0, 10, 5), TestElement(1, -130, 0, -120, 10, 3)}, {{0, 0}, {1, 1}}});
    }
    {
        BatchElement barrier = TestElement(1, 300, 0, 310, 10, 3);
        barrier.flat = 0;
        cases.push_back({"a non-flat element is drawn between what comes before and after it",
                         {TestElement(0, 0, 0, 10, 10, 5), barrier, TestElement(2, 500, 0, 510, 10, 5)},
                         {{0, 0}, {1, 1}, {2, 2}}});
        BatchElement marker = TestElement(1, 0, 0, 1000, 1000, 0);
        marker.nestedCanvasMarker = 1;
        cases.push_back({"markers are barriers too; a run of them counts up",
                         {TestElement(0, 0, 0, 10, 10, 5), marker, marker, TestElement(3, 0, 0, 10, 10, 5)},
                         {{0, 0}, {1, 1}, {2, 2}, {3, 3}}});
        cases.back().elements[2].elementIndex = 2;
    }
    {
        // Not finite, or over more than 65536 cells: ordered as a barrier, the grid never that big.
        BatchElement huge = TestElement(1, -1e8f, -1e8f, 1e8f, 1e8f, 5);
        BatchElement undefined = TestElement(2, nan, nan, nan, nan, 5);
        cases.push_back({"unbounded elements are barriers", {TestElement(0, 0, 0, 10, 10, 5), huge, undefined}, {{0, 0}, {1, 1}, {2, 2}}});
    }
    // Apart, so all at depth 0: material compared signed, then texture unsigned, then element.
    cases.push_back({"one depth orders by signed material, then unsigned texture, then element",
                     {TestElement(0, 0, 0, 10, 10, 3, 1), TestElement(1, 200, 0, 210, 10, -2, 0xFFFFFFF0u), TestElement(2, 400, 0, 410, 10, -300, 5),
                      TestElement(3, 600, 0, 610, 10, 70000, 2), TestElement(4, 800, 0, 810, 10, -2, 7), TestElement(5, 1000, 0, 1010, 10, 3, 0),
                      TestElement(6, 1200, 0, 1210, 10, 3, 0)},
                     {{2, 0}, {4, 0}, {1, 0}, {5, 0}, {6, 0}, {0, 0}, {3, 0}}});
    {
        // Depths past 255: element i at depth i, the first and last flat in other materials.
        DepthCase c{"a long run of barriers counts past one byte", {TestElement(0, 0, 0, 10, 10, 9)}, {{0, 0}}};
        for (int32_t i = 1; i < 300; ++i)
        {
            BatchElement barrier = TestElement(i, 0, 0, 10, 10, 9);
            barrier.flat = 0;
            c.elements.push_back(barrier);
            c.order.emplace_back(i, i);
        }
        c.elements.push_back(TestElement(300, 0, 0, 10, 10, 1));
        c.order.emplace_back(300, 300);
        cases.push_back(c);
    }
    {
        // Twenty apart in one cell, then one of another material over the first of them.
        DepthCase c{"an overlap with an early entry of a full cell", {}, {}};
        for (int32_t i = 0; i < 20; ++i)
        {
            c.elements.push_back(TestElement(i, 5.0f * i, 0, 5.0f * i + 4, 4, 5));
            c.order.emplace_back(i, 0);
        }
        c.elements.push_back(TestElement(20, 1, 1, 3, 3, 3));
        c.order.emplace_back(20, 1);
        cases.push_back(c);
    }
    // Squares of 15 units inside a cell: rectangles that only touch at a square's edge, or that
    // share a square without overlapping, against overlaps the squares must not hide.
    cases.push_back({"touching at a square's edge", {TestElement(0, 0, 0, 15, 10, 5), TestElement(1, 15, 0, 30, 10, 3)}, {{1, 0}, {0, 0}}});
    cases.push_back({"a sliver over a square's edge", {TestElement(0, 0, 0, 15.001f, 10, 5), TestElement(1, 14.999f, 0, 30, 10, 3)}, {{0, 0}, {1, 1}}});
    cases.push_back({"in one square without overlapping", {TestElement(0, 0, 0, 5, 5, 5), TestElement(1, 6, 6, 10, 10, 3)}, {{1, 0}, {0, 0}}});
    cases.push_back({"a zero width on a square's edge still overlaps what spans it",
                     {TestElement(0, 10, 0, 20, 10, 5), TestElement(1, 15, 2, 15, 8, 3)},
                     {{0, 0}, {1, 1}}});
    cases.push_back({"slivers just below zero share the cell's last square",
                     {TestElement(0, -0.000001f, 0, 0, 10, 5), TestElement(1, -10, 0, -0.0000005f, 10, 3)},
                     {{0, 0}, {1, 1}}});
    // Cell 8,333,333 runs from 999,999,960 to 1,000,000,080; floats there are 64 apart.
    cases.push_back({"far out, in one cell", {TestElement(0, 1e9f, 0, 1000000064.0f, 10, 5), TestElement(1, 1e9f, 0, 1000000064.0f, 10, 3)}, {{0, 0}, {1, 1}}});
    for (const DepthCase& c : cases)
    {
        std::vector<BatchSortRecord> sorted(c.elements.size());
        UI::SortBatchElements(c.elements.data(), static_cast<uint32_t>(c.elements.size()), sorted.data());
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const BatchSortRecord& r : sorted)
            got.emplace_back(r.elementIndex, r.depth);
        EXPECT_EQ(got, c.order) << c.what;
    }
}

// The cells of 120 units an overlap rectangle covers, at and around multiples of 120, below zero
// and far out; too far, not finite or too many cells: none (the element is a barrier).
TEST(CanvasBatchDepths, GridCellsOfAnOverlapRectangle)
{
    struct Case
    {
        const char* what;
        float x0, y0, x1, y1;
        bool found;
        UI::BatchCellRange cells;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"one cell, edges on multiples", 0, 0, 120, 120, true, {0, 1, 0, 1}},
        {"below zero the cells count down", -120, -240, -0.5f, 119.99f, true, {-1, 0, -2, 1}},
        {"just below and above multiples", 119.99999f, 240.00002f, 360, 480.00003f, true, {0, 3, 2, 5}},
        {"a width of zero on a multiple covers no cell", 240, 0, 240, 10, true, {2, 2, 0, 1}},
        {"max below min covers no cell", 240, 0, 100, 10, true, {2, 2, 0, 1}},
        // 1e11 as a float is 99,999,997,952: 833,333,316.27 cells.
        {"far out", 1e11f, 0, 1e11f, 10, true, {833333316, 833333317, 0, 1}},
        {"past 1.2e11", 2e11f, 0, 2e11f, 10, false, {}},
        {"not finite", nan, 0, 10, 10, false, {}},
        {"infinite", 0, 0, std::numeric_limits<float>::infinity(), 10, false, {}},
        {"300 x 300 cells", 0, 0, 36000, 36000, false, {}},
    };
    for (const Case& c : cases)
    {
        UI::BatchCellRange got{-7, -7, -7, -7};
        ASSERT_EQ(UI::BatchCellRangeOf(TestElement(0, c.x0, c.y0, c.x1, c.y1, 5), got), c.found) << c.what;
        if (c.found)
        {
            EXPECT_EQ(std::vector<int32_t>({got.x0, got.x1, got.y0, got.y1}), std::vector<int32_t>({c.cells.x0, c.cells.x1, c.cells.y0, c.cells.y1}))
                << c.what;
        }
    }
}

// The squares of 15 units (bit 8 y + x) of its one cell that a rectangle's inside touches; every
// bit over two cells or without an inside.
TEST(CanvasBatchDepths, SquaresOfARectangleInItsCell)
{
    struct Case
    {
        const char* what;
        float x0, y0, x1, y1;
        uint64_t squares;
    };
    const Case cases[] = {
        {"the first square", 0, 0, 10, 10, 0x01ull},
        {"edges on multiples of 15", 20, 20, 30, 30, 0x0200ull},
        {"up to the cell's far edges", 100, 100, 120, 120, 0xC0C0000000000000ull},
        {"a full row", 0, 0, 120, 15, 0xFFull},
        {"below zero: the cell's last square", -10, -10, -5, -5, 0x8000000000000000ull},
        {"over two cells", 100, 0, 130, 10, ~0ull},
        {"a width of zero", 15, 0, 15, 10, ~0ull},
        {"max below min", 30, 0, 20, 10, ~0ull},
        {"no cell", 240, 0, 240, 10, ~0ull},
        // Cell 8,333,333 starts at square 66,666,664; 1e9 / 15 and 1,000,000,064 / 15 fall in
        // squares 66,666,666 and 66,666,670.
        {"far out", 1e9f, 0, 1000000064.0f, 10, 0x7Cull},
    };
    for (const Case& c : cases)
    {
        const BatchElement e = TestElement(0, c.x0, c.y0, c.x1, c.y1, 5);
        EXPECT_EQ(UI::BatchSubCellMask(e), c.squares) << c.what;
    }
}

TEST(CanvasBatchDepths, SameBatchStateAndGamma)
{
    BatchElement a = TestElement(0, 0, 0, 1, 1, 5);
    BatchElement b = a;
    EXPECT_TRUE(UI::SameBatchState(a, b));
    a.clipEnabled = b.clipEnabled = 1;
    a.clipRect = Rectf(1, 2, 3, 4);
    b.clipRect = Rectf(1.0000005f, 2, 3, 4);
    EXPECT_TRUE(UI::SameBatchState(a, b)) << "within 0.000001";
    b.clipRect.x = 1.00001f;
    EXPECT_FALSE(UI::SameBatchState(a, b));
    b.clipRect.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(UI::SameBatchState(a, b)) << "a NaN difference is never equal";
    b = a;
    b.alphaOnlyTexture = 1;
    EXPECT_FALSE(UI::SameBatchState(a, b));

    EXPECT_NEAR(UI::CanvasGammaToLinear(0.5f), 0.214041f, 1e-6f);
    EXPECT_NEAR(UI::CanvasGammaToLinear(0.04f), 0.04f / 12.92f, 1e-9f);
    EXPECT_EQ(UI::CanvasGammaToLinear(1.0f), 1.0f);
    EXPECT_NEAR(UI::CanvasGammaToLinear(2.0f), 4.594794f, 1e-5f) << "2 to the power 2.2";
}

// The first two of one material apart share a sub-batch; a third of a material with a lower id
// over the first would come first at depth 0, but at depth 1 it draws after them.
TEST_F(CanvasBatchTest, OverlapsOrderTheGroups)
{
    Material* over = NewUIMaterial();
    Material* under = NewUIMaterial();
    ASSERT_LT(under->GetInstanceID(), over->GetInstanceID());
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    Transform& root = TransformOf(*canvas);
    Element("A", root, Rectf(0, 0, 10, 10), over);
    Element("B", root, Rectf(300, 0, 10, 10), over);
    Element("C", root, Rectf(5, 5, 10, 10), under);
    Update(*canvas);
    EXPECT_EQ(Groups(*canvas), (std::vector<std::tuple<int, int32_t, int>>{{0, over->GetInstanceID(), 1}, {0, under->GetInstanceID(), 1}}));
    EXPECT_EQ(SubBatches(*canvas), (std::vector<ui_test::SubBatchView>{{0, 12, 0, 8}, {24, 6, 8, 4}}));
}

// Rebuilds of one canvas: an element that moves within its cell, onto another and back off it
// is placed by where it is now, not where it was at the last build.
TEST_F(CanvasBatchTest, ARebuildPlacesAMovedElementWhereItIsNow)
{
    Material* over = NewUIMaterial();
    Material* under = NewUIMaterial();
    ASSERT_LT(under->GetInstanceID(), over->GetInstanceID());
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    Transform& root = TransformOf(*canvas);
    Element("A", root, Rectf(0, 0, 10, 10), over);
    Element("B", root, Rectf(300, 0, 10, 10), over);
    CanvasRenderer* c = Element("C", root, Rectf(60, 60, 10, 10), under);
    const int32_t o = over->GetInstanceID(), u = under->GetInstanceID();
    const std::vector<std::tuple<int, int32_t, int>> apart{{0, u, 1}, {0, o, 1}}, onA{{0, o, 1}, {0, u, 1}};
    const std::vector<ui_test::SubBatchView> apartBatches{{0, 6, 0, 4}, {12, 12, 4, 8}}, onABatches{{0, 12, 0, 8}, {24, 6, 8, 4}};
    struct Step
    {
        const char* what;
        Rectf rect;
        bool overlapsA;
    };
    // C stays in A's cell of 120 throughout; only its squares of 15 change.
    for (const Step& step : {Step{"apart, same cell", Rectf(60, 60, 10, 10), false}, Step{"unchanged", Rectf(60, 60, 10, 10), false},
                             Step{"moved onto A", Rectf(5, 5, 10, 10), true}, Step{"unchanged on A", Rectf(5, 5, 10, 10), true},
                             Step{"moved off again", Rectf(60, 60, 10, 10), false}, Step{"next square to A", Rectf(15, 0, 10, 10), false}})
    {
        c->SetMesh(ui_test::MakeQuadMesh(step.rect));
        Update(*canvas);
        EXPECT_EQ(Groups(*canvas), step.overlapsA ? onA : apart) << step.what;
        EXPECT_EQ(SubBatches(*canvas), step.overlapsA ? onABatches : apartBatches) << step.what;
    }
}

TEST_F(CanvasBatchTest, NothingIsBatchedAcrossANonFlatElement)
{
    Material* other = NewUIMaterial();
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    Transform& root = TransformOf(*canvas);
    Element("A", root, Rectf(0, 0, 10, 10));
    ui_test::QuadOptions raised;
    raised.z = 0.01f;
    CanvasRenderer* raisedElement = Element("Raised", root, Rectf(300, 0, 10, 10), other, raised);
    Element("C", root, Rectf(600, 0, 10, 10));
    Update(*canvas);
    const int32_t m = material->GetInstanceID(), o = other->GetInstanceID();
    EXPECT_EQ(Groups(*canvas), (std::vector<std::tuple<int, int32_t, int>>{{0, m, 1}, {0, o, 1}, {0, m, 1}}));

    // Within 0.001 of 0 it is flat: the two of one material are batched before it.
    ui_test::QuadOptions barely;
    barely.z = 0.0009f;
    raisedElement->SetMesh(ui_test::MakeQuadMesh(Rectf(300, 0, 10, 10), barely));
    Update(*canvas);
    const bool materialFirst = m < o;
    EXPECT_EQ(Groups(*canvas), materialFirst ? (std::vector<std::tuple<int, int32_t, int>>{{0, m, 1}, {0, o, 1}})
                                             : (std::vector<std::tuple<int, int32_t, int>>{{0, o, 1}, {0, m, 1}}));
}

TEST_F(CanvasBatchTest, ZeroWidthIsDroppedOnScreenAndKeptInTheWorld)
{
    for (int mode : {UI::kCanvasOverlay, UI::kCanvasInWorld})
    {
        Canvas* canvas = MakeCanvas("C", mode);
        Element("Thin", TransformOf(*canvas), Rectf(0, 0, 0, 10));
        Element("Wide", TransformOf(*canvas), Rectf(100, 0, 10, 10));
        Update(*canvas);
        ASSERT_EQ(Data(*canvas).GetSubBatchesInUse(), 1) << mode;
        EXPECT_EQ(Data(*canvas).GetSubBatch(0).range.vertexCount, mode == UI::kCanvasOverlay ? 4u : 8u) << mode;
        DestroyObjectImmediate(&canvas->GetGameObject());
    }
}

TEST_F(CanvasBatchTest, ASubBatchEndsBeforeItWouldPass65535Vertices)
{
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    for (const char* name : {"Big1", "Big2"})
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        std::vector<Vector3f> positions(40000);
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = Vector3f(static_cast<float>(i % 200), static_cast<float>(i / 200), 0.0f);
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        const uint16_t triangle[3] = {0, 1, 39999};  // a sub-mesh over all 40,000
        mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles, true);
        mesh->RecalculateBounds();
        CanvasRenderer* r = Add<CanvasRenderer>(*Node(name, &TransformOf(*canvas)));
        r->SetMesh(mesh);
        r->SetMaterialCount(1);
        r->SetMaterial(material, 0);
    }
    Update(*canvas);
    EXPECT_EQ(Groups(*canvas), (std::vector<std::tuple<int, int32_t, int>>{{0, material->GetInstanceID(), 2}}));
    EXPECT_EQ(SubBatches(*canvas), (std::vector<ui_test::SubBatchView>{{0, 3, 0, 40000}, {6, 3, 40000, 40000}}));
}

TEST_F(CanvasBatchTest, NoGroupsWithoutAlphaOrVertices)
{
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    CanvasRenderer* element = Element("E", TransformOf(*canvas), Rectf(0, 0, 10, 10));
    UI::CanvasGroup* group = Add<UI::CanvasGroup>(TransformOf(*canvas));
    group->SetAlpha(0.0f);
    Update(*canvas);
    EXPECT_TRUE(Data(*canvas).GetDrawGroups().empty()) << "the canvas alpha is 0";
    group->SetAlpha(1.0f);
    canvas->GetRenderRecords().SetFlags(UI::kCanvasBatchesDirty);
    Update(*canvas);
    EXPECT_EQ(Data(*canvas).GetDrawGroups().size(), 1u);
    // An element whose colour's alpha is 0 is dropped.
    element->SetColor(ColorRGBAf(1, 1, 1, 0));
    Update(*canvas);
    EXPECT_TRUE(Data(*canvas).GetDrawGroups().empty());
}

TEST_F(CanvasBatchTest, ADestroyedMaterialDropsItsElementAndTheRecordStays)
{
    Material* doomed = NewUIMaterial();
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    Element("Kept", TransformOf(*canvas), Rectf(0, 0, 10, 10));
    Element("Dropped", TransformOf(*canvas), Rectf(100, 0, 10, 10), doomed);
    Update(*canvas);
    EXPECT_EQ(Data(*canvas).GetDrawGroups().size(), 2u);
    DestroyObjectImmediate(doomed);
    canvas->GetRenderRecords().SetFlags(UI::kCanvasBatchesDirty);
    Update(*canvas);
    EXPECT_EQ(canvas->GetRenderRecords().records.size(), 2u);
    EXPECT_EQ(Groups(*canvas), (std::vector<std::tuple<int, int32_t, int>>{{0, material->GetInstanceID(), 1}}));
}

// The sheet of each sub-batch: the texture, the alpha-only add, the clip switch and rectangle.
TEST_F(CanvasBatchTest, SubBatchValues)
{
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    CanvasRenderer* plain = Element("Plain", TransformOf(*canvas), Rectf(0, 0, 10, 10));
    CanvasRenderer* clipped = Element("Clipped", TransformOf(*canvas), Rectf(100, 0, 10, 10));
    clipped->EnableRectClipping(Rectf(100, 0, 5, 10));
    // An alpha-only texture adds (1, 1, 1, 0) to what is sampled.
    Texture2D* alpha = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    ASSERT_TRUE(alpha->InitTexture(4, 4, 1, 0, 1, 1, nullptr));
    plain->SetTexture(alpha);
    EXPECT_TRUE(plain->IsAlphaOnlyTexture());
    Update(*canvas);
    ASSERT_EQ(Data(*canvas).GetSubBatchesInUse(), 2);
    const float inf = std::numeric_limits<float>::infinity();
    struct Want
    {
        float useClip;
        Vector4f rect;
        float add;
        uint32_t texture;
    } const want[2] = {{1.0f, Vector4f(100, 0, 105, 10), 0.0f, 0u}, {0.0f, Vector4f(-inf, -inf, inf, inf), 1.0f, plain->GetTextureID()}};
    // Texture 0 (the clipped one's) sorts first.
    for (int i = 0; i < 2; ++i)
    {
        const ShaderPropertySheet& sheet = *Data(*canvas).GetSubBatch(i).properties;
        EXPECT_EQ(sheet.GetFloatAt(sheet.FindFloatOffset(FastPropertyName::FromString("_UseClipRect"))), want[i].useClip);
        const Vector4f rect = sheet.GetVectorAt(sheet.FindVectorOffset(FastPropertyName::FromString("_ClipRect")));
        EXPECT_EQ(rect.x, want[i].rect.x);
        EXPECT_EQ(rect.w, want[i].rect.w);
        const Vector4f add = sheet.GetVectorAt(sheet.FindVectorOffset(FastPropertyName::FromString("_TextureSampleAdd")));
        EXPECT_EQ(add.x, want[i].add);
        EXPECT_EQ(add.w, 0.0f);
        const int texture = sheet.FindTextureOffset(FastPropertyName::FromString("_MainTex"));
        ASSERT_GE(texture, 0);
        EXPECT_EQ(static_cast<uint32_t>(sheet.GetTextureAt(texture).textureID), want[i].texture);
    }
}

// --- Vertices -------------------------------------------------------------------------------------------

TEST_F(CanvasBatchTest, VerticesWithoutColoursOrNormals)
{
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    CanvasRenderer* r = Element("E", TransformOf(*canvas), Rectf(0, 0, 10, 20));
    r->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    // Turned a quarter about y and scaled by 2: normals and tangents turn and stay of unit length.
    Transform& t = TransformOf(*r);
    t.SetLocalRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    t.SetLocalScale(Vector3f(2, 2, 2));
    t.SetLocalPosition(Vector3f(1, 2, 3));
    Update(*canvas);
    const std::vector<UIVertex> v = Written<UIVertex>(Data(*canvas).GetVertexBuffer());
    ASSERT_EQ(v.size(), 4u);
    for (const UIVertex& vertex : v)
    {
        EXPECT_EQ(std::vector<int>(vertex.color, vertex.color + 4), (std::vector<int>{255, 128, 64, 255})) << "the item colour times 255, rounded";
        ExpectNear(vertex.normal, Vector3f(-1, 0, 0));
        ExpectNear(Vector3f(vertex.tangent.x, vertex.tangent.y, vertex.tangent.z), Vector3f(0, 0, -1));
        EXPECT_EQ(vertex.tangent.w, -1.0f);
    }
    // Vertex 3 is (10, 20, 0): scaled (20, 40, 0), turned (0, 40, -20), moved (1, 42, -17).
    ExpectNear(v[3].position, Vector3f(1, 42, -17));
    EXPECT_EQ(v[3].uv0.x, 1.0f);
    EXPECT_EQ(v[3].uv0.y, 1.0f);
}

TEST_F(CanvasBatchTest, VertexColoursTimesTheItemColour)
{
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    ui_test::QuadOptions coloured;
    coloured.colors = true;
    coloured.normals = true;
    CanvasRenderer* r = Element("E", TransformOf(*canvas), Rectf(0, 0, 10, 10), nullptr, coloured);
    r->SetColor(ColorRGBAf(1.0f, 0.5f, 1.0f, 0.6f));
    Update(*canvas);
    const std::vector<UIVertex> v = Written<UIVertex>(Data(*canvas).GetVertexBuffer());
    ASSERT_EQ(v.size(), 4u);
    // (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 128) times (1, 0.5, 1, 0.6).
    EXPECT_EQ(std::vector<int>(v[0].color, v[0].color + 4), (std::vector<int>{255, 0, 0, 153}));
    EXPECT_EQ(std::vector<int>(v[1].color, v[1].color + 4), (std::vector<int>{0, 128, 0, 153}));
    EXPECT_EQ(std::vector<int>(v[3].color, v[3].color + 4), (std::vector<int>{255, 128, 255, 77}));
    ExpectNear(v[0].normal, Vector3f(0, 0, 1));  // the mesh's own normal
}

// Meshes of one layout, then one with colours and normals, then the first layout again: each
// item's vertices come from its own mesh's streams.
TEST_F(CanvasBatchTest, ItemsOfMeshesInTurnOfTwoLayouts)
{
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    ui_test::QuadOptions coloured;
    coloured.colors = true;
    coloured.normals = true;
    Element("A", TransformOf(*canvas), Rectf(0, 0, 10, 10))->SetColor(ColorRGBAf(0, 0, 1, 1));
    Element("B", TransformOf(*canvas), Rectf(100, 0, 10, 10))->SetColor(ColorRGBAf(0, 1, 0, 1));
    Element("C", TransformOf(*canvas), Rectf(200, 0, 10, 10), nullptr, coloured);
    Element("D", TransformOf(*canvas), Rectf(300, 0, 10, 10))->SetColor(ColorRGBAf(1, 0, 0, 1));
    Update(*canvas);
    const std::vector<UIVertex> v = Written<UIVertex>(Data(*canvas).GetVertexBuffer());
    ASSERT_EQ(v.size(), 16u);
    // Vertex 3 of each is its rectangle's (x + 10, 10).
    for (const auto& [item, x] : std::vector<std::pair<int, float>>{{0, 10}, {1, 110}, {2, 210}, {3, 310}})
        ExpectNear(v[static_cast<size_t>(4 * item + 3)].position, Vector3f(x, 10, 0));
    EXPECT_EQ(std::vector<int>(v[3].color, v[3].color + 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(std::vector<int>(v[7].color, v[7].color + 4), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(std::vector<int>(v[8].color, v[8].color + 4), (std::vector<int>{255, 0, 0, 255})) << "the mesh's own colour";
    ExpectNear(v[8].normal, Vector3f(0, 0, 1));
    EXPECT_EQ(std::vector<int>(v[15].color, v[15].color + 4), (std::vector<int>{255, 0, 0, 255}));
    ExpectNear(v[15].normal, Vector3f(0, 0, -1));
    EXPECT_EQ(v[15].uv0.x, 1.0f);
}

// Items in turn unturned, turned and unturned again, of one colour: each item's default normal
// and tangent follow its own matrix.
TEST_F(CanvasBatchTest, EachItemTurnsItsDefaultNormalByItsOwnMatrix)
{
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    Element("A", TransformOf(*canvas), Rectf(0, 0, 10, 10));
    CanvasRenderer* b = Element("B", TransformOf(*canvas), Rectf(100, 0, 10, 10));
    TransformOf(*b).SetLocalRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    Element("C", TransformOf(*canvas), Rectf(200, 0, 10, 10));
    Update(*canvas);
    const std::vector<UIVertex> v = Written<UIVertex>(Data(*canvas).GetVertexBuffer());
    ASSERT_EQ(v.size(), 12u);
    // A quarter turn about y takes (0, 0, -1) to (-1, 0, 0) and (1, 0, 0) to (0, 0, -1).
    const std::pair<Vector3f, Vector3f> expected[3] = {{{0, 0, -1}, {1, 0, 0}}, {{-1, 0, 0}, {0, 0, -1}}, {{0, 0, -1}, {1, 0, 0}}};
    for (size_t item = 0; item < 3; ++item)
        for (size_t k = 0; k < 4; ++k)
        {
            const UIVertex& vertex = v[4 * item + k];
            ExpectNear(vertex.normal, expected[item].first);
            ExpectNear(Vector3f(vertex.tangent.x, vertex.tangent.y, vertex.tangent.z), expected[item].second);
        }
}

// The bounds are those of the elements placed in sub-batches: not of one that is not drawn.
TEST_F(CanvasBatchTest, BoundsOfTheDrawnElements)
{
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    Element("A", TransformOf(*canvas), Rectf(0, 0, 10, 20));
    Element("B", TransformOf(*canvas), Rectf(100, 50, 10, 10));
    Element("Hidden", TransformOf(*canvas), Rectf(-500, -500, 10, 10))->SetColor(ColorRGBAf(1, 1, 1, 0));
    Update(*canvas);
    const MinMaxAABB& bounds = Data(*canvas).GetBounds();
    ExpectNear(bounds.m_Min, Vector3f(0, 0, 0));
    ExpectNear(bounds.m_Max, Vector3f(110, 60, 0));
}

TEST_F(CanvasBatchTest, LinearRenderingTurnsTheColoursLinear)
{
    UseLinearColorSpace();
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    CanvasRenderer* r = Element("E", TransformOf(*canvas), Rectf(0, 0, 10, 10));
    r->SetColor(ColorRGBAf(0.5f, 1.0f, 0.0f, 0.5f));
    Update(*canvas);
    const std::vector<UIVertex> v = Written<UIVertex>(Data(*canvas).GetVertexBuffer());
    ASSERT_EQ(v.size(), 4u);
    // 0.5 is 0.214041 linear: byte 55; alpha stays 0.5: byte 128.
    EXPECT_EQ(std::vector<int>(v[0].color, v[0].color + 4), (std::vector<int>{55, 255, 0, 128}));
}

// The indices of a sub-batch count from its first vertex: the first element's are its own less its
// first vertex, the next element's are further on by the first's vertex count.
TEST_F(CanvasBatchTest, IndicesAreRebasedPerSubBatch)
{
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    Element("A", TransformOf(*canvas), Rectf(0, 0, 10, 10));
    Element("B", TransformOf(*canvas), Rectf(100, 0, 10, 10));
    // Two sub-meshes over vertices 0-3 and 4-7, the second of another texture: a sub-batch each.
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    const Vector3f positions[8] = {{300, 0, 0}, {310, 0, 0}, {300, 10, 0}, {310, 10, 0}, {400, 0, 0}, {410, 0, 0}, {400, 10, 0}, {410, 10, 0}};
    mesh->SetVertices(positions, 8);
    mesh->SetSubMeshCount(2, false);
    const uint16_t first[6] = {0, 2, 1, 1, 2, 3}, second[6] = {4, 6, 5, 5, 6, 7};
    mesh->SetIndices(first, 6, 0, kPrimitiveTriangles, true);
    mesh->SetIndices(second, 6, 1, kPrimitiveTriangles, true);
    mesh->RecalculateBounds();
    ASSERT_EQ(mesh->GetSubMesh(1).firstVertex, 4u);
    CanvasRenderer* two = Add<CanvasRenderer>(*Node("Two", &TransformOf(*canvas)));
    two->SetMesh(mesh);
    two->SetMaterialCount(2);
    two->SetMaterial(material, 0);
    two->SetMaterial(material, 1);
    Update(*canvas);
    // A, B and Two's first share the state; Two's second sub-mesh too: one sub-batch of 16.
    ASSERT_EQ(SubBatches(*canvas), (std::vector<ui_test::SubBatchView>{{0, 24, 0, 16}}));
    const std::vector<uint16_t> indices = Written<uint16_t>(Data(*canvas).GetIndexBuffer());
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7, 8, 10, 9, 9, 10, 11, 12, 14, 13, 13, 14, 15}));

    // Another texture for Two: its sub-meshes start a sub-batch at vertex 8, counted from there.
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    two->SetTexture(texture);
    ASSERT_NE(two->GetTextureID(), 0u);
    Update(*canvas);
    ASSERT_EQ(SubBatches(*canvas), (std::vector<ui_test::SubBatchView>{{0, 12, 0, 8}, {24, 12, 8, 8}}));
    const std::vector<uint16_t> rebased = Written<uint16_t>(Data(*canvas).GetIndexBuffer());
    EXPECT_EQ(std::vector<uint16_t>(rebased.begin() + 12, rebased.end()), (std::vector<uint16_t>{0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7}));
}
