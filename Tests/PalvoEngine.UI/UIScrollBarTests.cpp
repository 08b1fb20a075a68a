// The scroll view's bars through the runtime: hiding and showing with the content, the viewport
// making room for expanding bars, and the value listener moving with a reassigned bar.
#include <gtest/gtest.h>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_scroll_bar_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Scroll = PalvoEngine_UI_ScrollRect;
using Bar = PalvoEngine_UI_Scrollbar;

// These are the numbers the visibility setters take. Both modes hide a bar that is not needed.
// kExpand also resizes the viewport and the bars, so layout checks depend on which one is set.
constexpr int32_t kAutoHide = 1, kExpand = 2;

// Each test wires only the bars it needs, because SetUp creates both bars but assigns neither to
// the scroll rect. Content sizes are judged against the 300 x 300 viewport, and a bar's room comes
// off that viewport only in expanding mode.
class UIScrollBars : public UITest
{
protected:
    // A 300 x 300 scroll rect with a stretched viewport child holding the content (top left
    // pinned), a 20 wide vertical bar on its right and a 20 high horizontal bar at its bottom.
    void SetUp() override
    {
        UITest::SetUp();
        root = NewRect("Scroll");
        root->SetSizeDelta(Vector2f(300, 300));
        viewport = NewRect("Viewport", root);
        // With the anchors spread over the whole parent, the size delta is the difference from the
        // parent's size: (0, 0) means 300 x 300, and (-20, -20) would mean 280 x 280.
        viewport->SetAnchorMin(Vector2f(0, 0));
        viewport->SetAnchorMax(Vector2f(1, 1));
        viewport->SetSizeDelta(Vector2f(0, 0));
        content = NewRect("Content", viewport);
        // Both anchors sit on one point, so here the size delta is the content's real size. The
        // tests can therefore set heights such as 200 or 600 directly, whatever happens to the
        // viewport.
        content->SetAnchorMin(Vector2f(0, 1));
        content->SetAnchorMax(Vector2f(0, 1));
        content->SetPivot(Vector2f(0, 1));
        content->SetSizeDelta(Vector2f(300, 900));
        vRect = NewRect("Vertical", root);
        vRect->SetAnchorMin(Vector2f(1, 0));
        vRect->SetAnchorMax(Vector2f(1, 1));
        vRect->SetPivot(Vector2f(1, 1));
        vRect->SetSizeDelta(Vector2f(20, 0));
        hRect = NewRect("Horizontal", root);
        hRect->SetAnchorMin(Vector2f(0, 0));
        hRect->SetAnchorMax(Vector2f(1, 0));
        hRect->SetPivot(Vector2f(0, 0));
        hRect->SetSizeDelta(Vector2f(0, 20));
        // Direction 2 runs upward, so value 1 is the top of the content and 0 its bottom;
        // direction 0 is the sideways bar.
        vBar = NewBar(vRect, 2);
        hBar = NewBar(hRect, 0);
        scroll = reinterpret_cast<Scroll*>(NewScript(root->GetGameObject(), "ScrollRect", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        PalvoEngine_UI_ScrollRect_set_content(scroll, Managed(content), nullptr);
        PalvoEngine_UI_ScrollRect_set_viewport(scroll, Managed(viewport), nullptr);
    }

    static PalvoEngine_RectTransform* Managed(UI::RectTransform* rect) { return reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(rect)); }
    static Bar* NewBar(UI::RectTransform* rect, int32_t direction)
    {
        auto* bar = reinterpret_cast<Bar*>(NewScript(rect->GetGameObject(), "Scrollbar", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        PalvoEngine_UI_Scrollbar_set_direction(bar, direction, nullptr);
        return bar;
    }
    // Runs the canvases' layout pass without advancing a frame, for tests that check what layout
    // alone decides.
    static void Update() { PalvoEngine_Canvas_ForceUpdateCanvases(nullptr); }
    static bool ActiveSelf(UI::RectTransform* rect) { return rect->GetGameObject().IsActive(); }

    UI::RectTransform* root = nullptr;
    UI::RectTransform* viewport = nullptr;
    UI::RectTransform* content = nullptr;
    UI::RectTransform* vRect = nullptr;
    UI::RectTransform* hRect = nullptr;
    Bar* vBar = nullptr;
    Bar* hBar = nullptr;
    Scroll* scroll = nullptr;
};

TEST_F(UIScrollBars, AnAutoHidingBarFollowsTheContentsHeight)
{
    PalvoEngine_UI_ScrollRect_set_verticalScrollbar(scroll, vBar, nullptr);
    PalvoEngine_UI_ScrollRect_set_verticalScrollbarVisibility(scroll, kAutoHide, nullptr);
    // 200 fits in the 300 high viewport, so nothing is left to scroll.
    content->SetSizeDelta(Vector2f(300, 200));
    Frame();
    EXPECT_FALSE(ActiveSelf(vRect)) << "short content: the bar is hidden";
    content->SetSizeDelta(Vector2f(300, 600));
    Frame(); // this step finds the new bounds
    Frame();
    EXPECT_TRUE(ActiveSelf(vRect)) << "active again at the next step";
    EXPECT_NEAR(PalvoEngine_UI_Scrollbar_get_size(vBar, nullptr), 0.5f, 1e-6f) << "300 of 600 shown";
    EXPECT_NEAR(PalvoEngine_UI_Scrollbar_get_value(vBar, nullptr), 1.0f, 1e-6f) << "at the top";
}

TEST_F(UIScrollBars, ExpandingBarsOfAViewportElsewhereOnlyHide)
{
    UI::RectTransform* elsewhere = NewRect("Elsewhere");
    elsewhere->SetSizeDelta(Vector2f(300, 300));
    // Keeping the local values leaves the content's anchors, pivot and size delta as SetUp made
    // them. Only the parent changes, before the scroll rect is told about its new viewport.
    content->SetParent(elsewhere, kKeepLocalValues);
    PalvoEngine_UI_ScrollRect_set_viewport(scroll, Managed(elsewhere), nullptr);
    PalvoEngine_UI_ScrollRect_set_verticalScrollbar(scroll, vBar, nullptr);
    PalvoEngine_UI_ScrollRect_set_verticalScrollbarVisibility(scroll, kExpand, nullptr);
    content->SetSizeDelta(Vector2f(300, 200));
    Update();
    Frame();
    // Expanding needs a viewport that is a child of the scroll rect. Here it is a separate root,
    // so both flags stay false even though the vertical bar asks for kExpand.
    EXPECT_FALSE(scroll->m_VSliderExpand);
    EXPECT_FALSE(scroll->m_HSliderExpand);
    EXPECT_EQ(elsewhere->GetSizeDelta(), Vector2f(300, 300)) << "the view is left alone";
    EXPECT_FALSE(ActiveSelf(vRect)) << "the bar still hides";
}

TEST_F(UIScrollBars, AHorizontalBarTakingRoomMakesTheVerticalOneNeeded)
{
    PalvoEngine_UI_ScrollRect_set_verticalScrollbar(scroll, vBar, nullptr);
    PalvoEngine_UI_ScrollRect_set_horizontalScrollbar(scroll, hBar, nullptr);
    PalvoEngine_UI_ScrollRect_set_verticalScrollbarVisibility(scroll, kExpand, nullptr);
    PalvoEngine_UI_ScrollRect_set_horizontalScrollbarVisibility(scroll, kExpand, nullptr);
    // Wider than the view, 290 high: fits 300, not the 280 left beside the horizontal bar.
    content->SetSizeDelta(Vector2f(310, 290));
    // The needs feed each other. 310 is wider than 300, so the horizontal bar shows and takes 20
    // of the height; 290 no longer fits in 280, so the vertical bar shows too and takes 20 of the
    // width.
    Update();
    EXPECT_TRUE(scroll->m_VSliderExpand);
    EXPECT_TRUE(scroll->m_HSliderExpand);
    EXPECT_EQ(viewport->GetSizeDelta(), Vector2f(-20, -20));
    EXPECT_EQ(hRect->GetSizeDelta(), Vector2f(-20, 20)) << "each bar spans its side less the other's thickness";
    EXPECT_EQ(vRect->GetSizeDelta(), Vector2f(20, -20));
}

TEST_F(UIScrollBars, AReassignedBarCarriesTheListener)
{
    content->SetSizeDelta(Vector2f(300, 900));
    // The sideways bar is used here only as a first holder of the vertical slot, so that the next
    // assignment has a bar to detach.
    PalvoEngine_UI_ScrollRect_set_verticalScrollbar(scroll, hBar, nullptr);
    PalvoEngine_UI_ScrollRect_set_verticalScrollbar(scroll, vBar, nullptr);
    Update();
    Frame();
    // Value 0 shows the bottom: 900 of content less 300 of view puts the content 600 up.
    PalvoEngine_UI_Scrollbar_set_value(vBar, 0, nullptr);
    EXPECT_NEAR(content->GetAnchoredPosition().y, 600.0f, 1e-3f) << "the new bar moves the content to its bottom";
    // Value 1 stands for the top, so a listener still attached to this bar would bring y back to
    // 0.
    PalvoEngine_UI_Scrollbar_set_value(hBar, 1, nullptr);
    EXPECT_NEAR(content->GetAnchoredPosition().y, 600.0f, 1e-3f) << "the old one no longer does";
}
}
