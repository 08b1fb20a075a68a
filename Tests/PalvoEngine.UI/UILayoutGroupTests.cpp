// The layout groups, the fitters and the canvas scaler through the runtime on real objects: totals,
// distribution along and across the axis, the children that take part, the grid's cell counts and
// placement, self-sized rectangles and the scale a canvas gets from the screen.
#include <gtest/gtest.h>

#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Managed/ScriptTests/UIGraphicFixtures.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_layout_group_tests
{
using namespace kovra::vm::translated;

// Drives the layout components with small hierarchies whose numbers can be worked out by hand,
// then compares the reported totals and resulting rectangles. The fixtures stack: the base one
// supplies a canvas and builder helpers, one derived from it adds grids, another a fake screen.
// Layout tests either force one rebuild directly or let the rebuild queue run as it would before
// rendering, and which one a test uses matters to what it proves. Aspect ratio tests call neither,
// and scaler tests advance whole frames instead. Objects are built and resized natively, while
// settings and totals go through the managed calls, so helpers convert between the two sides.
class UILayoutGroups : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        PalvoEngine_Canvas* canvas = NewCanvas("UI");
        canvasRect = static_cast<UI::RectTransform*>(ListenerObject(canvas).FindTransform());
    }

    static PalvoEngine_RectTransform* Managed(UI::RectTransform* rect) { return reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(rect)); }
    // Lays out this rect at once, bypassing the queue. Tests that ask whether a change requested a
    // rebuild must use RunQueue instead, since this call would hide a missing request.
    static void Rebuild(UI::RectTransform* rect) { PalvoEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(Managed(rect), nullptr); }
    static void RunQueue()
    {
        // The result is dropped: the call is there so that the queue exists before the canvas
        // event on the next line is sent.
        PalvoEngine_UI_CanvasRebuildQueue_get_instance(nullptr);
        PalvoEngine_Canvas_SendWillRenderCanvases(nullptr);
    }

    // A rect w x h at the canvas's lower left corner with a group of that class.
    template<class G>
    G* NewGroup(const char* className, float w, float h, UI::RectTransform** rect, Transform* parent = nullptr)
    {
        *rect = NewRect(className, parent ? parent : canvasRect);
        (*rect)->SetAnchorMin(Vector2f(0, 0));
        (*rect)->SetAnchorMax(Vector2f(0, 0));
        (*rect)->SetSizeDelta(Vector2f(w, h));
        // The cast is unchecked, so G has to be the type that className names. Both anchors sit on
        // one point, which makes the size delta the real size, so w and h are what the group has
        // to share out.
        return reinterpret_cast<G*>(NewScript((*rect)->GetGameObject(), className, "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    // Takes a managed component and toggles its native counterpart. The void pointer lets one
    // helper serve groups, elements, fitters and scalers, but it must be a Behaviour, as nothing
    // here checks that.
    static void SetEnabled(void* component, bool on) { static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(static_cast<ScriptingObject*>(component)))->SetEnabled(on); }
    template<class T>
    static T* Add(UI::RectTransform* rect, const char* className)
    {
        return reinterpret_cast<T*>(NewScript(rect->GetGameObject(), className, "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    static PalvoEngine_UI_LayoutElement* Element(UI::RectTransform* rect)
    {
        // Adds a new component on each call and never looks for an existing one. Calling it twice
        // on a rect therefore gives two reporters, which some tests rely on.
        return reinterpret_cast<PalvoEngine_UI_LayoutElement*>(NewScript(rect->GetGameObject(), "LayoutElement", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    // A child whose layout element reports these sizes (negative: not reported).
    static UI::RectTransform* NewChild(UI::RectTransform* parent, float minW, float prefW, float minH = -1, float prefH = -1)
    {
        // Flexible sizes are not set here, so a child grows past its preferred size only when the
        // group's force expand makes it.
        UI::RectTransform* child = NewRect("Child", parent);
        PalvoEngine_UI_LayoutElement* e = Element(child);
        PalvoEngine_UI_LayoutElement_set_minWidth(e, minW, nullptr);
        PalvoEngine_UI_LayoutElement_set_preferredWidth(e, prefW, nullptr);
        PalvoEngine_UI_LayoutElement_set_minHeight(e, minH, nullptr);
        PalvoEngine_UI_LayoutElement_set_preferredHeight(e, prefH, nullptr);
        return child;
    }
    // Distance of the child's left (top) edge from its parent's left (top) edge; pivot 0.5.
    static float Left(UI::RectTransform* r) { return r->GetAnchoredPosition().x - 0.5f * r->GetSizeDelta().x; }
    // Anchored y points up, hence the sign change. An item at y -20 with height 30 gives 20 - 15 =
    // 5. The result is only a distance from the parent's edge once a group has anchored the child
    // to that edge.
    static float Top(UI::RectTransform* r) { return -r->GetAnchoredPosition().y - 0.5f * r->GetSizeDelta().y; }
    static void SetPadding(PalvoEngine_UI_LayoutGroup* g, int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        // Edits the group's existing offset object in place instead of assigning one to the group.
        // Callers rebuild afterwards before reading any result.
        PalvoEngine_RectOffset* p = PalvoEngine_UI_LayoutGroup_get_padding(g, nullptr);
        PalvoEngine_RectOffset_set_left(p, left, nullptr);
        PalvoEngine_RectOffset_set_right(p, right, nullptr);
        PalvoEngine_RectOffset_set_top(p, top, nullptr);
        PalvoEngine_RectOffset_set_bottom(p, bottom, nullptr);
    }

    // Default parent of every group made by NewGroup; filled in SetUp.
    UI::RectTransform* canvasRect = nullptr;
};

// Two children with minimum 50 and preferred 100 plus one spacing of 10 give totals of 110 and
// 210. The widths in the table fall above, between and below those two totals, so each sharing
// rule is reached.
TEST_F(UILayoutGroups, AHorizontalRowSharesItsWidth)
{
    struct Case
    {
        float width;
        bool expand;
        int32_t alignment;
        float childWidth, x0, x1;
    };
    const Case cases[] = {
        {300, false, 0, 100, 0, 110},  // preferred fits, upper left
        {300, false, 1, 100, 45, 155}, // upper centre: the surplus 90 halved
        {300, true, 0, 145, 0, 155},   // expand: (300 - 210) / 2 each
        {160, false, 0, 75, 0, 85},    // half-way from min to preferred
        {80, false, 0, 50, 0, 60},     // below the minimum: overflows to 110
    };
    for (const Case& c : cases)
    {
        UI::RectTransform* rect;
        // Each case gets its own group and children, so no size or setting carries over from the
        // case before.
        auto* g = NewGroup<PalvoEngine_UI_HorizontalLayoutGroup>("HorizontalLayoutGroup", c.width, 100, &rect);
        PalvoEngine_UI_LinearLayoutGroup_set_spacing(g, 10, nullptr);
        // Set in both directions because expansion is on unless turned off; leaving it alone would
        // make the non-expanding cases stretch.
        PalvoEngine_UI_LinearLayoutGroup_set_childForceExpandWidth(g, c.expand, nullptr);
        PalvoEngine_UI_LayoutGroup_set_childAlignment(g, c.alignment, nullptr);
        UI::RectTransform* a = NewChild(rect, 50, 100);
        UI::RectTransform* b = NewChild(rect, 50, 100);
        Rebuild(rect);
        SCOPED_TRACE(testing::Message() << "width " << c.width << " expand " << c.expand << " alignment " << c.alignment);
        EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_minWidth(g, nullptr), 110.0f);
        EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredWidth(g, nullptr), 210.0f);
        // Forced expansion counts each child as flexible 1 although neither reports a flexible
        // size, so two children give 2.
        EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_flexibleWidth(g, nullptr), c.expand ? 2.0f : 0.0f);
        // At width 160 the row lies (160 - 110) / (210 - 110) = 0.5 of the way between its totals,
        // so each child gets 50 + 0.5 * 50 = 75. The values are exact in a float, which is why
        // plain equality is enough.
        EXPECT_EQ(a->GetSizeDelta().x, c.childWidth);
        EXPECT_EQ(b->GetSizeDelta().x, c.childWidth);
        EXPECT_EQ(Left(a), c.x0);
        EXPECT_EQ(Left(b), c.x1);
        // Across the axis the expanded height fills the rect.
        EXPECT_EQ(a->GetSizeDelta().y, 100.0f);
    }

    // No children: the totals are the padding alone.
    UI::RectTransform* rect;
    auto* g = NewGroup<PalvoEngine_UI_HorizontalLayoutGroup>("HorizontalLayoutGroup", 300, 100, &rect);
    SetPadding(g, 3, 4, 5, 6);
    // Spacing belongs between children only. With none, a total that took off one trailing spacing
    // regardless would come out as 7 - 10 = -3 rather than 7.
    PalvoEngine_UI_LinearLayoutGroup_set_spacing(g, 10, nullptr);
    Rebuild(rect);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_minWidth(g, nullptr), 7.0f);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredWidth(g, nullptr), 7.0f);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_flexibleWidth(g, nullptr), 0.0f);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_minHeight(g, nullptr), 11.0f);
}

// A group reads each child's sizes as the lookups answer them: of equal priorities the largest
// value, a negative value taking no part, a disabled reporter ignored, preferred never below min.
TEST_F(UILayoutGroups, ChildrenWithSeveralReportersGiveTheLookupsAnswers)
{
    UI::RectTransform* rect;
    auto* g = NewGroup<PalvoEngine_UI_HorizontalLayoutGroup>("HorizontalLayoutGroup", 300, 100, &rect);
    PalvoEngine_UI_LinearLayoutGroup_set_childForceExpandWidth(g, false, nullptr);
    UI::RectTransform* a = NewRect("A", rect);
    // The two active elements each hold part of the answer: the larger minimum, 20, is on this
    // one, and the only preferred and flexible widths are on the second. No single component could
    // give all three results.
    PalvoEngine_UI_LayoutElement* first = Element(a);
    PalvoEngine_UI_LayoutElement_set_minWidth(first, 20, nullptr);
    PalvoEngine_UI_LayoutElement* second = Element(a);
    PalvoEngine_UI_LayoutElement_set_minWidth(second, 10, nullptr);
    PalvoEngine_UI_LayoutElement_set_preferredWidth(second, 50, nullptr);
    PalvoEngine_UI_LayoutElement_set_flexibleWidth(second, 2, nullptr);
    PalvoEngine_UI_LayoutElement* off = Element(a);
    PalvoEngine_UI_LayoutElement_set_minWidth(off, 100, nullptr);
    PalvoEngine_UI_LayoutElement_set_preferredWidth(off, 200, nullptr);
    PalvoEngine_UI_LayoutElement_set_flexibleWidth(off, 5, nullptr);
    // Its values are larger than the others on purpose. If a disabled element still counted, a's
    // minimum would read 100, its preferred width 200 and its flexible width 5.
    SetEnabled(off, false);
    UI::RectTransform* b = NewChild(rect, 60, 40);
    Rebuild(rect);

    EXPECT_EQ(PalvoEngine_UI_LayoutSizeLookup_GetMinWidth(Managed(a), nullptr), 20.0f);
    EXPECT_EQ(PalvoEngine_UI_LayoutSizeLookup_GetPreferredWidth(Managed(a), nullptr), 50.0f);
    EXPECT_EQ(PalvoEngine_UI_LayoutSizeLookup_GetFlexibleWidth(Managed(a), nullptr), 2.0f);
    // 20 from a and 60 from b, with no padding or spacing. The preferred total is 50 + 60 = 110,
    // which leaves 300 - 110 = 190 to give away.
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_minWidth(g, nullptr), 80.0f);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredWidth(g, nullptr), 110.0f) << "b's preferred 40 counts as its minimum 60";
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_flexibleWidth(g, nullptr), 2.0f);
    // The surplus 190 goes to a's flexible 2: 50 + 190.
    EXPECT_EQ(a->GetSizeDelta().x, 240.0f);
    // b reports no flexible width and expansion is off, so it receives none of the surplus and
    // starts right where a ends.
    EXPECT_EQ(b->GetSizeDelta().x, 60.0f);
    EXPECT_EQ(Left(a), 0.0f);
    EXPECT_EQ(Left(b), 240.0f);
    // Across the axis no one reports a height; the expanded height (on by default) fills the rect.
    EXPECT_EQ(a->GetSizeDelta().y, 100.0f);
}

// The rect is 130 high and the preferred total is 120, so 10 units stay unused. They must remain
// below the last item, not spread between the items or added to them.
TEST_F(UILayoutGroups, AVerticalMenuStacksItsItemsFromTheTop)
{
    UI::RectTransform* rect;
    auto* g = NewGroup<PalvoEngine_UI_VerticalLayoutGroup>("VerticalLayoutGroup", 100, 130, &rect);
    SetPadding(g, 5, 5, 5, 5);
    PalvoEngine_UI_LinearLayoutGroup_set_spacing(g, 10, nullptr);
    // Only the height is switched off. Width expansion stays on, and that is what stretches the
    // items to 100 - 5 - 5 = 90 although they report no width.
    PalvoEngine_UI_LinearLayoutGroup_set_childForceExpandHeight(g, false, nullptr);
    std::vector<UI::RectTransform*> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(NewChild(rect, -1, -1, 20, 30));
    Rebuild(rect);
    // Padding 10, two spacings of 10 and three items: 10 + 20 + 60 = 90 at the minimum, 10 + 20 +
    // 90 = 120 at the preferred height.
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_minHeight(g, nullptr), 90.0f);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredHeight(g, nullptr), 120.0f);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_flexibleHeight(g, nullptr), 0.0f);
    // Item centres: the first is 5 + 15 = 20 below the top, and each next one is 30 + 10 = 40
    // further down.
    const float y[] = {-20, -60, -100};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(items[i]->GetAnchoredPosition().x, 50.0f) << i;
        EXPECT_EQ(items[i]->GetAnchoredPosition().y, y[i]) << i;
        EXPECT_EQ(items[i]->GetSizeDelta().x, 90.0f) << i;
        EXPECT_EQ(items[i]->GetSizeDelta().y, 30.0f) << i;
        EXPECT_EQ(items[i]->GetAnchorMin().y, 1.0f) << "anchored to the top edge";
    }
}

// Four children cover the ways in and out of a layout: a plain one, an inactive one, one whose
// only element ignores layout, and one with an ignoring and a non-ignoring element.
TEST_F(UILayoutGroups, ChildrenThatTakePartAndTheStartOffset)
{
    UI::RectTransform* rect;
    auto* g = NewGroup<PalvoEngine_UI_HorizontalLayoutGroup>("HorizontalLayoutGroup", 200, 50, &rect);
    PalvoEngine_UI_LinearLayoutGroup_set_childForceExpandWidth(g, false, nullptr);
    SetPadding(g, 10, 20, 0, 0);
    PalvoEngine_UI_LayoutGroup_set_childAlignment(g, 2, nullptr);  // upper right
    UI::RectTransform* placed = NewChild(rect, -1, 100);

    UI::RectTransform* inactive = NewChild(rect, -1, 100);
    inactive->GetGameObject().SetActive(false);
    UI::RectTransform* ignored = NewRect("Ignored", rect);
    PalvoEngine_UI_LayoutElement_set_ignoreLayout(Element(ignored), true, nullptr);
    UI::RectTransform* mixed = NewRect("Mixed", rect);
    PalvoEngine_UI_LayoutElement_set_ignoreLayout(Element(mixed), true, nullptr);
    // This second element does not ignore layout, and that brings the child back in. Its width of
    // 0 lets the test see the placement without changing the totals or the other child's position.
    PalvoEngine_UI_LayoutElement_set_preferredWidth(Element(mixed), 0, nullptr);
    // A marker position the layout would not produce. Finding it unchanged after the rebuild shows
    // that the group never wrote to these two.
    for (UI::RectTransform* r : {inactive, ignored})
        r->SetAnchoredPosition(Vector2f(-7, -7));
    Rebuild(rect);

    // Content 100 in 200 with padding 10 + 20: 10 + (200 - 130) = 80.
    EXPECT_EQ(Left(placed), 80.0f);
    for (UI::RectTransform* r : {inactive, ignored})
    {
        EXPECT_EQ(r->GetAnchoredPosition().x, -7.0f);
        EXPECT_EQ(r->GetAnchoredPosition().y, -7.0f);
    }
    EXPECT_EQ(mixed->GetAnchorMin().y, 1.0f) << "one ignorer that does not ignore places the child";
    // Directly after the placed child: 80 + 100 = 180, which is also the right padding edge, 200 -
    // 20.
    EXPECT_EQ(Left(mixed), 180.0f);
    // 10 + 20 of padding, 100 for the placed child and 0 for the mixed one. Either excluded child
    // would show up here if it were counted, the inactive one as another 100.
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredWidth(g, nullptr), 130.0f);
}

TEST_F(UILayoutGroups, OnlyTheTopGroupRebuildsOnItsOwnSize)
{
    UI::RectTransform* outer;
    NewGroup<PalvoEngine_UI_VerticalLayoutGroup>("VerticalLayoutGroup", 200, 100, &outer);
    UI::RectTransform* middle;
    // Starts at 10 x 10 so that reaching 200 later proves the outer group sized it.
    NewGroup<PalvoEngine_UI_HorizontalLayoutGroup>("HorizontalLayoutGroup", 10, 10, &middle, outer);
    UI::RectTransform* leaf = NewChild(middle, -1, 30);
    Rebuild(outer);
    // Drains whatever building the hierarchy queued. A leftover request would otherwise run after
    // the resize below and make it look as if the middle group had asked for a rebuild.
    RunQueue();
    ASSERT_EQ(middle->GetSizeDelta().x, 200.0f);
    ASSERT_EQ(leaf->GetSizeDelta().x, 200.0f);

    // Only the width differs from what the outer group gave. Had this queued a rebuild, the outer
    // group would have put the middle back to 200; had the middle rebuilt alone, the leaf would
    // have become 150.
    middle->SetSizeDelta(Vector2f(150, 100));
    RunQueue();
    EXPECT_EQ(middle->GetSizeDelta().x, 150.0f) << "the middle group asked for no rebuild";
    EXPECT_EQ(leaf->GetSizeDelta().x, 200.0f);

    // Resizing the top group does queue a rebuild, and it runs down the whole tree: the middle
    // loses its hand-set 150 and the leaf follows it to 120.
    outer->SetSizeDelta(Vector2f(120, 100));
    RunQueue();
    EXPECT_EQ(middle->GetSizeDelta().x, 120.0f);
    EXPECT_EQ(leaf->GetSizeDelta().x, 120.0f);
}

class UIGridGroups : public UILayoutGroups
{
protected:
    // Leaves the new group's rect in the fixture's member, replacing the one from an earlier call,
    // so Rebuild(rect) always means the latest grid. The cells are bare rects because the grid
    // dictates their size. When a vector is passed, they are appended in child order, the order in
    // which they are placed.
    PalvoEngine_UI_GridLayoutGroup* NewGrid(float w, float h, int32_t children, std::vector<UI::RectTransform*>* cells = nullptr)
    {
        auto* g = NewGroup<PalvoEngine_UI_GridLayoutGroup>("GridLayoutGroup", w, h, &rect);
        for (int32_t i = 0; i < children; ++i)
        {
            UI::RectTransform* c = NewRect("Cell", rect);
            if (cells) cells->push_back(c);
        }
        return g;
    }
    // Turns a position into (column, row). It holds only for cells of 100 x 100 without spacing,
    // the grid's state in the tests that use it.
    static std::pair<float, float> Cell(UI::RectTransform* r) { return {Left(r) / 100, Top(r) / 100}; }
    UI::RectTransform* rect = nullptr;
};

// In a width of 250 two columns fit, so five cells need three rows and the height is 300. The
// preferred width is nevertheless three columns, 300, so it does not come from the current width;
// the minimum is a single column.
TEST_F(UIGridGroups, AFlexibleGridFillsRowsFromTheCorner)
{
    std::vector<UI::RectTransform*> cells;
    auto* g = NewGrid(250, 300, 5, &cells);
    Rebuild(rect);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredWidth(g, nullptr), 300.0f);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_minWidth(g, nullptr), 100.0f);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredHeight(g, nullptr), 300.0f);
    // Negative means not reported: a grid never asks for surplus space.
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_flexibleWidth(g, nullptr), -1.0f);
    const std::pair<float, float> expected[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(Cell(cells[i]), expected[i]) << i;
        EXPECT_EQ(cells[i]->GetSizeDelta().x, 100.0f);
    }
    // Filling now begins at the far end of both axes, so the first cell lands in the last of 2
    // columns and the last of 3 rows, (1, 2).
    PalvoEngine_UI_GridLayoutGroup_set_startCorner(g, 3, nullptr);  // lower right
    Rebuild(rect);
    EXPECT_EQ(Cell(cells[0]), (std::pair<float, float>{1, 2}));
}

// With a fixed count, minimum and preferred width are equal, as the column count no longer depends
// on the rect. In the flexible case the count of 2 is ignored: the minimum is one cell, and the
// preferred width is three cells and two spacings, 3 * 100 + 2 * 10 = 320.
TEST_F(UIGridGroups, CellCountsUnderEachConstraint)
{
    struct Case
    {
        int32_t constraint, count, children;
        float width, spacingX;
        float minWidth, preferredWidth, height;
    };
    const Case cases[] = {
        {1, 3, 7, 300, 0, 300, 300, 300},  // 3 fixed columns of 7: 3 rows
        {2, 2, 4, 300, 0, 200, 200, 200},  // 2 fixed rows of 4: 2 columns
        {0, 2, 5, 210, 10, 100, 320, 300}, // exactly 2 cells and a spacing: 2 columns, 3 rows
    };
    for (const Case& c : cases)
    {
        auto* g = NewGrid(c.width, 300, c.children);
        PalvoEngine_UI_GridLayoutGroup_set_constraint(g, c.constraint, nullptr);
        PalvoEngine_UI_GridLayoutGroup_set_constraintCount(g, c.count, nullptr);
        PalvoEngine_UI_GridLayoutGroup_set_spacing(g, PalvoEngine_Vector2{c.spacingX, 0}, nullptr);
        Rebuild(rect);
        SCOPED_TRACE(testing::Message() << "constraint " << c.constraint << " children " << c.children);
        EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_minWidth(g, nullptr), c.minWidth);
        EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredWidth(g, nullptr), c.preferredWidth);
        // The third case sits on a boundary: 100 + 10 + 100 fills 210 exactly. Losing the second
        // column to rounding would give five rows and a height of 500 instead of 300.
        EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredHeight(g, nullptr), c.height);
    }
}

// A count below 1 from loaded data, and a cell plus spacing of 0, would divide by zero.
TEST_F(UIGridGroups, CountsBelowOneAndEmptyCellsDivideByNothing)
{
    std::vector<UI::RectTransform*> cells;
    auto* g = NewGrid(250, 300, 3, &cells);
    // The setter raises the value to 1. The later steps therefore write the field itself, since
    // that is the only way here to get a 0 into the group.
    PalvoEngine_UI_GridLayoutGroup_set_constraintCount(g, 0, nullptr);
    EXPECT_EQ(PalvoEngine_UI_GridLayoutGroup_get_constraintCount(g, nullptr), 1);

    PalvoEngine_UI_GridLayoutGroup_set_constraint(g, 1, nullptr);
    g->m_ConstraintCount = 0;  // as loaded
    Rebuild(rect);
    // A stored 0 is treated as 1 during layout: one column of three rows, with the third cell at
    // (0, 2).
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredWidth(g, nullptr), 100.0f);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredHeight(g, nullptr), 300.0f);
    EXPECT_EQ(Cell(cells[2]), (std::pair<float, float>{0, 2}));
    // Now one fixed row. Its three columns take 300 in a rect 250 wide and overflow, since a fixed
    // row count does not wrap.
    g->m_Constraint = 2;
    Rebuild(rect);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredHeight(g, nullptr), 100.0f);
    EXPECT_EQ(Cell(cells[2]), (std::pair<float, float>{2, 0}));

    // No width per column: any number fits, so one row.
    g->m_Constraint = 0;
    // Spacing is 0 as well, so each column advances by nothing and dividing the width by that step
    // is undefined. All cells share one row; only the height and Top can show it, because the
    // cells lie on top of each other.
    PalvoEngine_UI_GridLayoutGroup_set_cellSize(g, PalvoEngine_Vector2{0, 100}, nullptr);
    Rebuild(rect);
    EXPECT_EQ(PalvoEngine_UI_LayoutGroup_get_preferredHeight(g, nullptr), 100.0f);
    EXPECT_EQ(Top(cells[2]), 0.0f);
    EXPECT_EQ(ErrorCount(), 0);
}

// ---- fitters ---------------------------------------------------------------------------------
TEST_F(UILayoutGroups, AContentSizeFitterTakesWhatTheObjectReports)
{
    // Stands in for a text: an object that reports a preferred width. Its starting size of 10 x 10
    // matches no reported value, so any change must come from the fitter.
    UI::RectTransform* text = NewChild(canvasRect, -1, 180);
    text->SetAnchorMin(Vector2f(0, 0));
    text->SetAnchorMax(Vector2f(0, 0));
    text->SetSizeDelta(Vector2f(10, 10));
    auto* fitter = Add<PalvoEngine_UI_ContentSizeFitter>(text, "ContentSizeFitter");
    Rebuild(text);
    EXPECT_EQ(text->GetSizeDelta().x, 10.0f) << "unconstrained changes nothing";
    EXPECT_EQ(text->GetSizeDelta().y, 10.0f);
    PalvoEngine_UI_ContentSizeFitter_set_horizontalFit(fitter, 2, nullptr);
    Rebuild(text);
    EXPECT_EQ(text->GetSizeDelta().x, 180.0f);
    EXPECT_EQ(text->GetSizeDelta().y, 10.0f);

    // The minimum of a vertical group: padding 5 + 5, two items of 20 and a spacing of 10.
    UI::RectTransform* rect;
    auto* g = NewGroup<PalvoEngine_UI_VerticalLayoutGroup>("VerticalLayoutGroup", 100, 300, &rect);
    SetPadding(g, 0, 0, 5, 5);
    PalvoEngine_UI_LinearLayoutGroup_set_spacing(g, 10, nullptr);
    NewChild(rect, -1, -1, 20, 30);
    NewChild(rect, -1, -1, 20, 30);
    // Mode 1 takes the minimum and mode 2 above the preferred size. Here the group and the fitter
    // share one object, so the fitter reads the group's own totals: 10 + 40 + 10 = 60, where the
    // preferred height would be 80.
    PalvoEngine_UI_ContentSizeFitter_set_verticalFit(Add<PalvoEngine_UI_ContentSizeFitter>(rect, "ContentSizeFitter"), 1, nullptr);
    Rebuild(rect);
    EXPECT_EQ(rect->GetSizeDelta().y, 60.0f);
    EXPECT_EQ(rect->GetSizeDelta().x, 100.0f);
}

// There is deliberately no Rebuild or RunQueue in this test: the setters and enabling must resize
// the rect before they return.
TEST_F(UILayoutGroups, AnAspectRatioFitterActsAtOnce)
{
    struct Case
    {
        int32_t mode;
        float ratio, w, h;
        Vector2f delta;
    };
    const Case cases[] = {
        {2, 2, 10, 50, Vector2f(100, 50)},  // height controls width
        {1, 2, 50, 10, Vector2f(50, 25)},   // width controls height
    };
    for (const Case& c : cases)
    {
        UI::RectTransform* rect = NewRect("Fitted", canvasRect);
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(0, 0));
        rect->SetSizeDelta(Vector2f(c.w, c.h));
        auto* fitter = Add<PalvoEngine_UI_AspectRatioFitter>(rect, "AspectRatioFitter");
        PalvoEngine_UI_AspectRatioFitter_set_aspectRatio(fitter, c.ratio, nullptr);
        // The mode is set last, once size and ratio are in place, so this call does the fitting.
        // Height 50 at ratio 2 gives width 100; width 50 at ratio 2 gives height 25.
        PalvoEngine_UI_AspectRatioFitter_set_aspectMode(fitter, c.mode, nullptr);
        EXPECT_EQ(rect->GetSizeDelta().x, c.delta.x) << c.mode;
        EXPECT_EQ(rect->GetSizeDelta().y, c.delta.y) << c.mode;
    }

    // Fit in and envelope a 400 x 200 parent at ratio 1.
    UI::RectTransform* parent = NewRect("Parent", canvasRect);
    parent->SetAnchorMin(Vector2f(0, 0));
    parent->SetAnchorMax(Vector2f(0, 0));
    parent->SetSizeDelta(Vector2f(400, 200));
    UI::RectTransform* rect = NewRect("Fitted", parent);
    auto* fitter = Add<PalvoEngine_UI_AspectRatioFitter>(rect, "AspectRatioFitter");
    // The largest square inside 400 x 200 is 200 x 200. The anchors are stretched over the parent,
    // so the delta is the difference from the parent's size: 200 - 400 = -200 across and 0 down.
    PalvoEngine_UI_AspectRatioFitter_set_aspectMode(fitter, 3, nullptr);
    EXPECT_EQ(rect->GetSizeDelta().x, -200.0f);
    EXPECT_EQ(rect->GetSizeDelta().y, 0.0f);
    EXPECT_EQ(rect->GetAnchorMax().x, 1.0f);
    // Enveloping needs a square that covers the parent, 400 x 400, hence a delta of 0 across and
    // 400 - 200 = 200 down.
    PalvoEngine_UI_AspectRatioFitter_set_aspectMode(fitter, 4, nullptr);
    EXPECT_EQ(rect->GetSizeDelta().x, 0.0f);
    EXPECT_EQ(rect->GetSizeDelta().y, 200.0f);

    // An inactive fitter changes nothing until it is enabled.
    SetEnabled(fitter, false);
    // The new ratio is stored but not applied while disabled. Enabling then uses it: a width of
    // 400 would give only 100 of height, so height 200 decides, and the width becomes 800, a delta
    // of 400.
    PalvoEngine_UI_AspectRatioFitter_set_aspectRatio(fitter, 4, nullptr);
    EXPECT_EQ(rect->GetSizeDelta().y, 200.0f);
    SetEnabled(fitter, true);
    EXPECT_EQ(rect->GetSizeDelta().x, 400.0f) << "envelope at 4: 800 x 200";
    EXPECT_EQ(rect->GetSizeDelta().y, 0.0f);
}

TEST_F(UILayoutGroups, DisablingAFitterQueuesARebuildOfItsRect)
{
    for (const char* fitterClass : {"ContentSizeFitter", "AspectRatioFitter"})
    {
        UI::RectTransform* rect = NewRect("Fitted", canvasRect);
        // The probe sits on the same object as the fitter and leaves lines when layout reaches it,
        // which makes an otherwise invisible rebuild observable.
        reinterpret_cast<ScriptTests_GroupProbe*>(NewScript(rect->GetGameObject(), "GroupProbe"))->id = 7;
        void* fitter = Add<void>(rect, fitterClass);
        // Creating the components may queue a rebuild of its own. Running it and discarding its
        // lines first ensures that anything recorded afterwards comes from the disabling.
        RunQueue();
        TakeProbeLines();
        SetEnabled(fitter, false);
        RunQueue();
        EXPECT_FALSE(TakeProbeLines().empty()) << fitterClass;
    }
}

// ---- canvas scaler ---------------------------------------------------------------------------
struct TestScreen : ScreenManager
{
    TestScreen() : ScreenManager(1600, 600) {}
    float GetDPI() const override { return dpi; }
    // Static because the factory creates the screen and the tests hold no pointer to it. It
    // outlives each screen, so SetUp has to reset it.
    static float dpi;
};
float TestScreen::dpi = 0;

class UICanvasScaler : public UILayoutGroups
{
protected:
    void SetUp() override
    {
        UILayoutGroups::SetUp();
        TestScreen::dpi = 0;
        // The factory must be in place before CreateScreenManager is called, or the fake screen
        // would not be the one created.
        SetScreenManagerFactory([]() -> ScreenManager* { return new TestScreen(); });
        CreateScreenManager();
    }
    void TearDown() override
    {
        DestroyScreenManager();
        // Cleared so that later fixtures do not receive this screen. Teardown runs in the reverse
        // order of SetUp, with the base fixture last.
        SetScreenManagerFactory(nullptr);
        UILayoutGroups::TearDown();
    }
    // A root overlay canvas (world space with `world`) with a scaler.
    PalvoEngine_UI_CanvasScaler* NewScaler(UI::Canvas** native, bool world = false, Transform* parent = nullptr)
    {
        // The render mode is stored on the native canvas before the scaler is added, so the scaler
        // sees the final mode from its first moment.
        PalvoEngine_Canvas* canvas = NewCanvas("Scaled", parent);
        *native = static_cast<UI::Canvas*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(canvas)));
        (*native)->SetStoredRenderMode(world ? 2 : 0);
        return reinterpret_cast<PalvoEngine_UI_CanvasScaler*>(NewScript(ListenerObject(canvas), "CanvasScaler", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
};

// The width ratio is 1600 / 800 = 2 and the height ratio 600 / 600 = 1. A weight of 0.5 gives the
// square root of 2, not 1.5, because the blend is between logarithms. Expand takes the smaller
// ratio and shrink the larger.
TEST_F(UICanvasScaler, ScaleWithScreenSizeAgainstTheReference)
{
    struct Case
    {
        int32_t match;
        float weight, factor;
    };
    const Case cases[] = {
        {0, 0, 2}, {0, 1, 1}, {0, 0.5f, 1.41421356f}, // 1600 x 600 against 800 x 600
        {1, 0, 1}, {2, 0, 2},                        // expand, shrink
    };
    for (const Case& c : cases)
    {
        UI::Canvas* canvas;
        PalvoEngine_UI_CanvasScaler* scaler = NewScaler(&canvas);
        PalvoEngine_UI_CanvasScaler_set_uiScaleMode(scaler, 1, nullptr);
        PalvoEngine_UI_CanvasScaler_set_screenMatchMode(scaler, c.match, nullptr);
        PalvoEngine_UI_CanvasScaler_set_matchWidthOrHeight(scaler, c.weight, nullptr);
        // The factor is read only after a frame has given the scaler its chance to update the
        // canvas.
        Frame();
        EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), c.factor) << c.match << " " << c.weight;
        EXPECT_EQ(canvas->GetReferencePixelsPerUnit(), 100.0f);
    }
}

TEST_F(UICanvasScaler, PhysicalSizeWorldSpaceAndNestedCanvases)
{
    UI::Canvas* canvas;
    PalvoEngine_UI_CanvasScaler* scaler = NewScaler(&canvas);
    PalvoEngine_UI_CanvasScaler_set_uiScaleMode(scaler, 2, nullptr);
    TestScreen::dpi = 326;
    Frame();
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 326.0f / 72.0f);
    // 100 * 72 / 96 = 75: the screen's 326 has no part in it, unlike in the scale factor.
    EXPECT_FLOAT_EQ(canvas->GetReferencePixelsPerUnit(), 75.0f);
    // A DPI of 0 means that the screen does not know it. Used as it is, it would scale the canvas
    // to 0.
    TestScreen::dpi = 0;
    Frame();
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 96.0f / 72.0f) << "the fallback DPI";

    UI::Canvas* world;
    PalvoEngine_UI_CanvasScaler* worldScaler = NewScaler(&world, true);
    PalvoEngine_UI_CanvasScaler_set_uiScaleMode(worldScaler, 1, nullptr);
    // In world space this value becomes the factor and the scale mode is not consulted; mode 1
    // would have given 2 on this screen.
    PalvoEngine_UI_CanvasScaler_set_dynamicPixelsPerUnit(worldScaler, 3, nullptr);
    Frame();
    EXPECT_EQ(world->GetScaleFactor(), 3.0f);

    // A canvas inside another one is left to its root.
    UI::Canvas* nested;
    PalvoEngine_UI_CanvasScaler* nestedScaler = NewScaler(&nested, false, static_cast<Transform*>(canvas->GetGameObject().FindTransform()));
    // The nested check means nothing if the canvas is a root, so the test stops here in that case.
    ASSERT_FALSE(nested->IsRootCanvas());
    // A value unlike any other in the test, so a nested scaler that wrote to the root canvas would
    // show up as 7.
    PalvoEngine_UI_CanvasScaler_set_scaleFactor(nestedScaler, 7, nullptr);
    Frame();
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 96.0f / 72.0f);

    // Disabling hands back 1 and 100.
    SetEnabled(scaler, false);
    // Read without a Frame in between: the reset happens while disabling, not at the next update.
    EXPECT_EQ(canvas->GetScaleFactor(), 1.0f);
    EXPECT_EQ(canvas->GetReferencePixelsPerUnit(), 100.0f);
}

TEST_F(UICanvasScaler, TheReferenceStaysAwayFromZeroAndUnchangedFramesWriteOnce)
{
    UI::Canvas* canvas;
    PalvoEngine_UI_CanvasScaler* scaler = NewScaler(&canvas);
    struct Case
    {
        float x, storedX;
    };
    for (Case c : {Case{0, 0.00001f}, Case{-0.000001f, -0.00001f}, Case{480, 480}})
    {
        // The screen size is divided by this value, so components too close to 0 are moved out to
        // 0.00001. The sign is kept, and 0 itself goes to the positive side. Ordinary values such
        // as 480 pass unchanged.
        PalvoEngine_UI_CanvasScaler_set_referenceResolution(scaler, PalvoEngine_Vector2{c.x, 600}, nullptr);
        PalvoEngine_Vector2 stored = PalvoEngine_UI_CanvasScaler_get_referenceResolution(scaler, nullptr);
        EXPECT_EQ(stored.x, c.storedX);
        EXPECT_EQ(stored.y, 600.0f);
    }
    PalvoEngine_UI_CanvasScaler_set_uiScaleMode(scaler, 1, nullptr);
    PalvoEngine_UI_CanvasScaler_set_referenceResolution(scaler, PalvoEngine_Vector2{800, 600}, nullptr);
    Frame();
    // Establishes that the scaler has written its 2. Without that, the 5 below could survive
    // merely because the scaler had not run yet.
    ASSERT_EQ(canvas->GetScaleFactor(), 2.0f);
    // Someone else changes the canvas; the scaler's value has not moved, so it writes nothing.
    canvas->SetScaleFactor(5);
    Frame();
    EXPECT_EQ(canvas->GetScaleFactor(), 5.0f);
}
}
