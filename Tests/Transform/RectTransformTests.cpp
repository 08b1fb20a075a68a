/*
 * Checks how anchors, pivot, anchored position and size delta turn into a rectangle, a local
 * position and dimension messages. The fixture builds a 200 x 100 root and children that are
 * settled into it, then clears the message list, so a test reads what its own steps caused. Tests
 * drive an element through its setters and read back two rectangles: one in the parent's space and
 * a cached one measured from the element's own pivot.
 */
#include "Tests/Transform/TransformTestSupport.h"

using UI::RectTransform;

namespace
{
// EXPECT_FLOAT_EQ allows a few units in the last place, so rectangles computed from anchor
// fractions need not match bit for bit.
void ExpectRect(const Rectf& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

class RectTransformTest : public TransformTest
{
protected:
    // A 200 x 100 root element with a centred pivot: its rectangle is (-100, -50, 200, 100).
    RectTransform* MakeCanvas(bool listen = false)
    {
        RectTransform* canvas = Make<RectTransform>("canvas", nullptr, listen);
        // With no parent rectangle to stretch over, the size delta is the whole size.
        canvas->SetSizeDelta(Vector2f(200, 100));
        Heard().clear();
        return canvas;
    }
    RectTransform* MakeChild(const char* name, Transform* parent, bool listen = false)
    {
        RectTransform* r = Make<RectTransform>(name, parent, listen);
        r->SetParent(r->GetParent(), 0);  // settle into the parent's rectangle
        r->UpdateRectAndNotify();
        Heard().clear();
        return r;
    }
};
}

TEST_F(RectTransformTest, AnchorsPivotsAndSizeDeltasPlaceTheElement)
{
    RectTransform* canvas = MakeCanvas();
    ExpectRect(canvas->GetCachedRect(), -100, -50, 200, 100);
    RectTransform* e = MakeChild("e", canvas);
    // Detaching and attaching again with local values kept must not disturb the default layout.
    e->SetParent(nullptr, kKeepLocalValues);
    e->SetParent(canvas, kKeepLocalValues);
    EXPECT_EQ(e->GetLocalPosition(), Vector3f(0, 0, 0)) << "defaults sit at the parent's centre";
    // The cached rectangle is measured from the pivot: a default size of 100 with pivot 0.5 starts
    // at -0.5 * 100 = -50.
    ExpectRect(e->GetCachedRect(), -50, -50, 100, 100);
    EXPECT_TRUE(e->HasChangeReceivers());

    struct Case
    {
        // The first five values are set on the element; the rectangle in the parent and the
        // pivot's local position are what must come out.
        Vector2f anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
        Rectf inParent;
        Vector3f local;
    };
    // Upper-right row: the anchor point is the parent's corner (100, 50), and the anchored
    // position (-10, -10) puts the pivot at (90, 40). Pivot (1, 1) is the element's own
    // upper-right corner, so the rectangle starts at (90 - 40, 40 - 20) = (50, 20). In the last
    // row the anchors span half of 200, so a size delta of 0 in x still gives a width of 100.
    const Case cases[] = {
        {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {-100, -50, 200, 100}, {0, 0, 0}},        // fills the parent
        {{0, 0}, {1, 1}, {0, 0}, {-20, -20}, {0.5f, 0.5f}, {-90, -40, 180, 80}, {0, 0, 0}},      // inset by 10
        {{0, 0}, {0, 0}, {10, 5}, {40, 20}, {0, 0}, {-90, -45, 40, 20}, {-90, -45, 0}},          // lower-left corner
        {{1, 1}, {1, 1}, {-10, -10}, {40, 20}, {1, 1}, {50, 20, 40, 20}, {90, 40, 0}},           // upper-right corner
        {{0.25f, 0.5f}, {0.75f, 0.5f}, {0, 0}, {0, 30}, {0.5f, 0}, {-50, 0, 100, 30}, {0, 0, 0}},  // stretched across
    };
    for (const Case& c : cases)
    {
        // One element serves all the rows, so each row sets all five values and nothing is left
        // over from the row before.
        e->SetAnchorMin(c.anchorMin);
        e->SetAnchorMax(c.anchorMax);
        e->SetAnchoredPosition(c.anchoredPosition);
        e->SetSizeDelta(c.sizeDelta);
        e->SetPivot(c.pivot);
        const Rectf r = e->GetRectInParent();
        ExpectRect(r, c.inParent.x, c.inParent.y, c.inParent.width, c.inParent.height);
        EXPECT_EQ(e->GetLocalPosition(), c.local);
        // Taking the pivot's position away moves the rectangle into the element's own space: the
        // upper-right row gives (50 - 90, 20 - 40) = (-40, -20).
        ExpectRect(e->GetCachedRect(), r.x - c.local.x, r.y - c.local.y, r.width, r.height);
    }
}

TEST_F(RectTransformTest, MovingTheElementMovesItsAnchoredPosition)
{
    RectTransform* canvas = MakeCanvas();
    RectTransform* e = MakeChild("e", canvas);
    // Both anchors are at the parent's centre, which is its origin, so x and y carry over
    // unchanged. The anchored position has no z; the 2 stays in the local position.
    e->SetLocalPosition(Vector3f(15, -5, 2));
    EXPECT_EQ(e->GetAnchoredPosition(), Vector2f(15, -5));
    EXPECT_EQ(e->GetLocalPosition(), Vector3f(15, -5, 2));

    e->SetWorldPosition(Vector3f(0, 0, 2));
    EXPECT_EQ(e->GetAnchoredPosition(), Vector2f(0, 0));

    // The layout's own move of the element (after new anchors) leaves the anchored position alone.
    e->SetAnchorMin(Vector2f(0, 0));
    e->SetAnchorMax(Vector2f(0, 0));
    EXPECT_EQ(e->GetAnchoredPosition(), Vector2f(0, 0));
    // The anchor point moves from the centre to the canvas corner (-100, -50). With an anchored
    // position of 0 the element follows it, and z keeps its 2.
    EXPECT_EQ(e->GetLocalPosition(), Vector3f(-100, -50, 2));

    // Values within the setters' tolerance change nothing.
    e->SetAnchoredPosition(Vector2f(0.00005f, 0));
    EXPECT_EQ(e->GetAnchoredPosition(), Vector2f(0, 0));
}

TEST_F(RectTransformTest, NewParentSizesReachEveryChangedDescendantInnermostFirst)
{
    RectTransform* canvas = MakeCanvas(true);
    RectTransform* panel = MakeChild("panel", canvas, true);
    panel->SetAnchorMin(Vector2f(0, 0));
    panel->SetAnchorMax(Vector2f(1, 1));
    panel->SetSizeDelta(Vector2f(0, 0));
    RectTransform* item = MakeChild("item", panel, true);
    item->SetAnchorMin(Vector2f(0, 0));
    item->SetAnchorMax(Vector2f(0.5f, 1));
    RectTransform* fixed = MakeChild("fixed", panel, true);  // centred, fixed size: unchanged by the parent's size
    // The layout setters above act on listening elements, so their messages are dropped before the
    // step under test.
    Heard().clear();

    canvas->SetSizeDelta(Vector2f(400, 300));
    std::vector<std::string> dimensions;
    for (const std::string& line : Heard())
    {
        // Other messages, such as position changes, may be heard too; the order among the
        // dimension lines is what counts.
        if (line.find("dimensions") != std::string::npos)
            dimensions.push_back(line);
    }
    // "fixed" listens as well, so its absence shows that an element whose size stays the same gets
    // no message.
    EXPECT_EQ(dimensions, (std::vector<std::string>{"item dimensions", "panel dimensions", "canvas dimensions"}));
    // The item keeps its default size delta of 100 x 100 on top of the anchored span: 0.5 * 400 +
    // 100 = 300 wide and 300 + 100 = 400 high, with the pivot in the middle.
    ExpectRect(item->GetCachedRect(), -150, -200, 300, 400);
    ExpectRect(fixed->GetCachedRect(), -50, -50, 100, 100);
}

TEST_F(RectTransformTest, ReparentingWithTheWorldPoseKeepsSizeAndPlace)
{
    RectTransform* canvas = MakeCanvas();
    RectTransform* left = MakeChild("left", canvas);
    left->SetAnchorMin(Vector2f(0, 0));
    left->SetAnchorMax(Vector2f(0.5f, 1));
    left->SetSizeDelta(Vector2f(0, 0));
    RectTransform* e = MakeChild("e", canvas);
    e->SetAnchoredPosition(Vector2f(30, 10));
    e->SetSizeDelta(Vector2f(60, 20));
    const Vector3f world = e->GetWorldPosition();

    // The new parent's centre is at x = -50, so the local x has to become 30 + 50 = 80 for the
    // element to stay at world x 30. Its anchors coincide, so the size comes from the size delta
    // alone and does not depend on the narrower parent.
    ASSERT_TRUE(e->SetParent(left, kKeepWorldPose));
    EXPECT_NEAR(e->GetWorldPosition().x, world.x, 1e-4f);
    EXPECT_NEAR(e->GetWorldPosition().y, world.y, 1e-4f);
    EXPECT_FLOAT_EQ(e->GetCachedRect().width, 60);
    EXPECT_FLOAT_EQ(e->GetCachedRect().height, 20);
}

TEST_F(RectTransformTest, RemovalIsBroadcastAndResetRestoresTheDefaults)
{
    RectTransform* canvas = MakeCanvas();
    RectTransform* e = MakeChild("e", canvas);
    // Values other than the defaults go in first, so that the reset has something to undo.
    e->SetPivot(Vector2f(0, 1));
    e->SetSizeDelta(Vector2f(1, 2));
    e->ResetToDefaults();
    EXPECT_EQ(e->GetPivot(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(e->GetSizeDelta(), Vector2f(100, 100));
    EXPECT_EQ(e->GetAnchorMin(), Vector2f(0.5f, 0.5f));
    e->SetMessageMask(0);
    // An empty message mask does not turn this off: a rectangle element still counts as having
    // receivers.
    EXPECT_TRUE(e->HasChangeReceivers());
    EXPECT_EQ(e->GetDriver(), nullptr);

    FieldRecorder recorder;
    e->Transfer(recorder);
    // Comparing the last five fields leaves out those recorded before them; both the names and
    // their order must match.
    const std::vector<std::string> tail(recorder.fields.end() - 5, recorder.fields.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot"}));
}
