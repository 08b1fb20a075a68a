// Hit tests of UI rectangles with and without a camera, and the pixel snapping of points and
// rectangles against their canvas.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Tests/UI/UITestSupport.h"

namespace
{
using UI::RectTransformUtility::ParentSnapOffset;
using UI::RectTransformUtility::PixelAdjustPoint;
using UI::RectTransformUtility::PixelAdjustRect;
using UI::RectTransformUtility::RectangleContainsScreenPoint;

constexpr float kHalfTurn = 3.14159265f;

class RectTransformUtilityTest : public CanvasTest
{
protected:
    // A rectangle of size w x h whose own space starts at its pivot's corner (0, 0).
    UI::RectTransform* Box(const char* name, float w, float h, Transform* parent = nullptr)
    {
        UI::RectTransform* r = Node(name, parent);
        r->SetAnchorMin(Vector2f(0, 0));
        r->SetAnchorMax(Vector2f(0, 0));
        r->SetPivot(Vector2f(0, 0));
        r->SetAnchoredPosition(Vector2f(0, 0));
        r->SetSizeDelta(Vector2f(w, h));
        return r;
    }
};

TEST_F(RectTransformUtilityTest, WithoutACameraEdgesAreInsideAndJustOutsideIsNot)
{
    UI::RectTransform* r = Box("Box", 100, 50);
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    const Case cases[] = {
        {{50, 25}, true},       {{0, 25}, true},        {{100, 25}, true},   {{50, 0}, true},    {{50, 50}, true}, {{0, 0}, true},
        {{100, 50}, true},      {{100.01f, 25}, false}, {{-0.01f, 25}, false}, {{50, 50.01f}, false}, {{50, -0.01f}, false},
        {{200, 25}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectangleContainsScreenPoint(r, c.point, nullptr), c.inside) << c.point.x << ", " << c.point.y;
    EXPECT_FALSE(RectangleContainsScreenPoint(nullptr, Vector2f(0, 0), nullptr));
}

TEST_F(RectTransformUtilityTest, ThroughACameraBothFacesHitAndEdgeOnNothing)
{
    // 1024 x 768 screen, camera at the origin looking along +z: the centre pixel's ray is the z axis.
    Camera* camera = MakeSceneCamera();
    UI::RectTransform* r = Box("Card", 4, 4);
    r->SetPivot(Vector2f(0.5f, 0.5f));
    r->SetLocalPosition(Vector3f(0, 0, 10));
    EXPECT_TRUE(RectangleContainsScreenPoint(r, Vector2f(512, 384), camera));
    // The screen's corner looks 5.77 units down at z 10: past the card's 2.
    EXPECT_FALSE(RectangleContainsScreenPoint(r, Vector2f(0, 0), camera));

    r->SetLocalRotation(EulerToQuaternion(Vector3f(0, kHalfTurn, 0)));
    EXPECT_TRUE(RectangleContainsScreenPoint(r, Vector2f(512, 384), camera)) << "the back face";

    // Edge-on to an orthographic camera, whose rays all run along +z beside the card's plane (the
    // one ray inside the plane hits or not by the rounding of the turn).
    camera->SetOrthographic(true);
    r->SetLocalRotation(EulerToQuaternion(Vector3f(0, kHalfTurn / 2, 0)));
    for (const Vector2f& p : {Vector2f(520, 384), Vector2f(500, 300), Vector2f(513, 385), Vector2f(511, 384)})
        EXPECT_FALSE(RectangleContainsScreenPoint(r, p, camera)) << "edge-on " << p.x << ", " << p.y;
}

TEST_F(RectTransformUtilityTest, ThePointAndTheRectangleSnapToWholePixels)
{
    UI::Canvas* canvas = MakeCanvas("Canvas", UI::kCanvasOverlay);
    UI::RectTransform& canvasRect = RectOf(*canvas);
    canvasRect.SetPivot(Vector2f(0, 0));
    canvasRect.SetSizeDelta(Vector2f(100, 100));
    canvasRect.SetLocalPosition(Vector3f(0, 0, 0));
    ASSERT_EQ(canvas->GetScaleFactor(), 1.0f);
    UI::RectTransform* element = Box("Element", 10.2f, 5.2f, &canvasRect);
    ASSERT_EQ(element->GetLocalPosition(), Vector3f(0, 0, 0));

    const Vector2f p = PixelAdjustPoint(Vector2f(10.4f, 20.6f), element, canvas);
    EXPECT_EQ(p, Vector2f(10, 21));

    // Edge midpoints (0, 2.6), (5.1, 0), (10.2, 2.6), (5.1, 5.2) snap to 0, 0, 10 and 5.
    const Rectf r = PixelAdjustRect(element, canvas);
    EXPECT_EQ(r, Rectf(0, 0, 10, 5));

    // No canvas, no element: the input.
    EXPECT_EQ(PixelAdjustPoint(Vector2f(10.4f, 20.6f), element, nullptr), Vector2f(10.4f, 20.6f));
    EXPECT_EQ(PixelAdjustPoint(Vector2f(10.4f, 20.6f), nullptr, canvas), Vector2f(10.4f, 20.6f));
    EXPECT_EQ(PixelAdjustRect(element, nullptr), Rectf(0, 0, 10.2f, 5.2f));
    EXPECT_EQ(PixelAdjustRect(nullptr, canvas), Rectf(0, 0, 0, 0));
}

TEST_F(RectTransformUtilityTest, AWorldCanvasLeavesBothUnchanged)
{
    UI::Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    UI::RectTransform* element = Box("Element", 10.2f, 5.2f, &RectOf(*canvas));
    EXPECT_EQ(PixelAdjustPoint(Vector2f(10.4f, 20.6f), element, canvas), Vector2f(10.4f, 20.6f));
    EXPECT_EQ(PixelAdjustRect(element, canvas), Rectf(0, 0, 10.2f, 5.2f));
}

TEST_F(RectTransformUtilityTest, EachParentAddsWhatItsSnapMoves)
{
    UI::RectTransform* top = Box("Top", 10, 10);
    UI::RectTransform* half = Box("Half", 10, 10, top);
    UI::RectTransform* six = Box("Six", 10, 10, half);
    UI::RectTransform* leaf = Box("Leaf", 10, 10, six);
    half->SetLocalPosition(Vector3f(0.5f, 0, 0));
    six->SetLocalPosition(Vector3f(0.6f, 0, 0));
    // floor(0.5 + 0.4999) - 0.5 = -0.5; floor(0.6 + 0.4999) - 0.6 = 0.4.
    EXPECT_FLOAT_EQ(ParentSnapOffset(leaf, half, 1).x, 0.4f);
    EXPECT_FLOAT_EQ(ParentSnapOffset(six, top, 1).x, -0.5f);
    EXPECT_FLOAT_EQ(ParentSnapOffset(leaf, top, 1).x, -0.1f);
    EXPECT_EQ(ParentSnapOffset(leaf, top, 1).z, 0.0f);
}
}  // namespace
