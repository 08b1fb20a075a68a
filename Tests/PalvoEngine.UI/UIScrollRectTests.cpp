// The scroll view through the runtime on real objects: the receivers called with payloads built
// here, frames of 1/50 s for the glide and the spring, the wheel and the normalized position.
#include <gtest/gtest.h>

#include <cmath>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/AppBridge/AppLayerServices.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_scroll_rect_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Scroll = PalvoEngine_UI_ScrollRect;

// The numbers set_movementType takes: no edges at all, edges that stretch and spring back, and
// edges that cannot be passed.
constexpr int32_t kUnrestricted = 0, kElastic = 1, kClamped = 2;

// Tests read the content's anchored y as the scroll offset: 0 shows the top, 600 the bottom, and a
// growing y moves the content up. Values below 0 or above 600 lie past an edge, where the movement
// type decides what happens.
class UIScrollRect : public UITest
{
protected:
    // A 300 x 300 view at the world origin (local -150..150) holding a 300 x 900 content pinned
    // by its top to the view's top: 600 hidden below.
    void SetUp() override
    {
        UITest::SetUp();
        view = NewRect("Scroll");
        view->SetSizeDelta(Vector2f(300, 300));
        content = NewRect("Content", view);
        // The content stretches sideways with the view and is pinned to its top edge, so a size
        // delta of (0, 900) means as wide as the view and 900 high.
        content->SetAnchorMin(Vector2f(0, 1));
        content->SetAnchorMax(Vector2f(1, 1));
        content->SetPivot(Vector2f(0.5f, 1));
        content->SetSizeDelta(Vector2f(0, 900));
        content->SetAnchoredPosition(Vector2f(0, 0));
        scroll = reinterpret_cast<Scroll*>(NewScript(view->GetGameObject(), "ScrollRect", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        PalvoEngine_UI_ScrollRect_set_content(scroll, Managed(content), nullptr);
        // With the horizontal axis closed, drags and glides change y alone, and a sideways wheel
        // step has to be turned into a vertical one.
        PalvoEngine_UI_ScrollRect_set_horizontal(scroll, false, nullptr);
        // This frame completes the first layout before a test begins; the layout test later relies
        // on its having happened.
        Frame();
    }

    static PalvoEngine_RectTransform* Managed(UI::RectTransform* rect) { return reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(rect)); }
    static PalvoEngine_Vector2 V(float x, float y) { return PalvoEngine_Vector2{x, y}; }
    // Builds a fresh payload with no event system behind it, holding just the position and button.
    // Button 0 is the left one and 1 the right.
    PalvoEngine_UI_PointerEventInfo* Pointer(float x, float y, int32_t button = 0)
    {
        auto* p = As<PalvoEngine_UI_PointerEventInfo>(NewObject(ids::kType_PalvoEngine_UI_PointerEventInfo));
        PalvoEngine_UI_PointerEventInfo__ctor(p, nullptr, nullptr);
        p->position = V(x, y);
        p->button = button;
        return p;
    }
    // Press at (0, 0), move to (0, dy) in one step, release.
    void Drag(float dy, int32_t button = 0, bool release = true)
    {
        // The order matters: the first call is the press, the second fixes the start point, and
        // the third places the content by the pointer's distance from that start. No frame runs in
        // between, so neither spring nor glide blurs the result. With release false the drag stays
        // open and the stretched position can be read.
        PalvoEngine_UI_ScrollRect_OnInitializePotentialDrag(scroll, Pointer(0, 0, button), nullptr);
        PalvoEngine_UI_ScrollRect_OnBeginDrag(scroll, Pointer(0, 0, button), nullptr);
        PalvoEngine_UI_ScrollRect_OnDrag(scroll, Pointer(0, dy, button), nullptr);
        if (release) PalvoEngine_UI_ScrollRect_OnEndDrag(scroll, Pointer(0, dy, button), nullptr);
    }
    void Wheel(float x, float y)
    {
        PalvoEngine_UI_PointerEventInfo* p = Pointer(0, 0);
        p->scrollDelta = V(x, y);
        PalvoEngine_UI_ScrollRect_OnScroll(scroll, p, nullptr);
    }
    float Y() const { return content->GetAnchoredPosition().y; }
    PalvoEngine_Vector2 Velocity() { return PalvoEngine_UI_ScrollRect_get_velocity(scroll, nullptr); }
    // Sets the sideways speed to 0 as well, since the whole vector is replaced.
    void SetVelocity(float y) { PalvoEngine_UI_ScrollRect_set_velocity(scroll, V(0, y), nullptr); }
    void Movement(int32_t type) { PalvoEngine_UI_ScrollRect_set_movementType(scroll, type, nullptr); }
    float Normalized() { return PalvoEngine_UI_ScrollRect_get_verticalNormalizedPosition(scroll, nullptr); }

    UI::RectTransform* view = nullptr;
    UI::RectTransform* content = nullptr;
    Scroll* scroll = nullptr;
};

TEST_F(UIScrollRect, DefaultsAreThePartsTable)
{
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_movementType(scroll, nullptr), kElastic);
    // Exact comparison is fine here because these floats are stored and read back, not computed.
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_elasticity(scroll, nullptr), 0.1f);
    EXPECT_TRUE(PalvoEngine_UI_ScrollRect_get_inertia(scroll, nullptr));
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_decelerationRate(scroll, nullptr), 0.135f);
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_scrollSensitivity(scroll, nullptr), 1.0f);
    EXPECT_TRUE(PalvoEngine_UI_ScrollRect_get_vertical(scroll, nullptr));
    EXPECT_NE(PalvoEngine_UI_ScrollRect_get_onValueChanged(scroll, nullptr), nullptr);
    EXPECT_EQ(Y(), 0.0f) << "at rest at the top, nothing moved it";
}

TEST_F(UIScrollRect, AReleasedGlideKeepsItsRateAfterOneSecondAndStopsBelowOne)
{
    // Without edges, neither a clamp nor a spring can alter the speed, so only the deceleration is
    // measured.
    Movement(kUnrestricted);
    SetVelocity(1000);
    float previousY = Y();
    // 50 frames of 1/50 s make one second. Each frame multiplies the speed by 0.135 to the power
    // 0.02, about 0.961, and fifty of those give 0.135.
    for (int i = 0; i < 50; ++i)
    {
        Frame();
        EXPECT_GT(Y(), previousY) << "gliding up, frame " << i;
        previousY = Y();
    }
    EXPECT_NEAR(Velocity().y, 1000 * 0.135f, 0.05f) << "0.135 of the speed left after one second";

    float lastNonZero = Velocity().y;
    // Going from 135 to below 1 takes roughly 123 more frames; the limit of 500 only keeps a speed
    // that never reaches 0 from looping for ever.
    for (int i = 0; i < 500 && Velocity().y != 0; ++i)
    {
        lastNonZero = Velocity().y;
        Frame();
    }
    EXPECT_EQ(Velocity().y, 0.0f);
    EXPECT_GE(lastNonZero, 1.0f) << "it stops only once the speed falls below 1";
    // One more frame of decay takes the last speed seen below 1, so the glide was cut at the first
    // frame that allowed it and not later.
    EXPECT_LT(lastNonZero * std::pow(0.135f, 0.02f), 1.0f);
    const float rest = Y();
    Frame();
    Frame();
    EXPECT_EQ(Y(), rest) << "at rest nothing moves";
}

TEST_F(UIScrollRect, AnElasticPullPastTheTopStretchesThenSpringsBackToRest)
{
    // The drag is left open so the stretch can be read before the spring acts. 100 x 0.55 / 300 is
    // 0.1833, 1 - 1 / 1.1833 is 0.1549, and 300 times that is 46.479, so the content follows less
    // than half of the pull.
    Drag(-100, 0, false);
    // 300 (1 - 1 / (100 0.55 / 300 + 1)) past the edge.
    EXPECT_NEAR(Y(), -46.479f, 0.01f);
    PalvoEngine_UI_ScrollRect_OnEndDrag(scroll, Pointer(0, -100), nullptr);

    float previousY = Y();
    int frames = 0;
    // No frame ran during the drag, so the speed can still be 0 at release; the first pass is
    // therefore unconditional, and after it a speed of 0 means the spring has finished.
    for (; frames < 200 && (frames == 0 || Velocity().y != 0); ++frames)
    {
        Frame();
        EXPECT_GE(Y(), previousY) << "frame " << frames;
        EXPECT_LE(Y(), 1e-4f) << "never overshoots the edge, frame " << frames;
        previousY = Y();
    }
    EXPECT_NEAR(Y(), 0.0f, 1e-4f);
    EXPECT_EQ(Velocity().y, 0.0f) << "arrives with velocity 0";
    EXPECT_LT(frames, 50) << "within a second (smoothing 0.1 s)";
    const float rest = Y();
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Y(), rest);
    EXPECT_EQ(Velocity().y, 0.0f);
}

TEST_F(UIScrollRect, ClampedNeverPassesAnEdge)
{
    Movement(kClamped);
    // The pull asks for y = -100, which the clamp turns into 0 with no stretch.
    Drag(-100);
    EXPECT_EQ(Y(), 0.0f) << "pulled down past the top: stays at the top";
    // The push asks for y = 1000, but only 900 - 300 = 600 is hidden.
    Drag(1000);
    EXPECT_EQ(Y(), 600.0f) << "pushed up past the bottom: stops with the bottom at the view's";

    // A fling into the bottom edge: held there while its speed decays, zeroed only below 1.
    SetVelocity(5000);
    Frame();
    EXPECT_EQ(Y(), 600.0f);
    // The edge stops the content but not the speed, which loses just its normal share: 5000 x
    // 0.961 is about 4804.
    EXPECT_NEAR(Velocity().y, 5000 * std::pow(0.135f, 0.02f), 0.5f);
    // Decaying from 5000 to below 1 takes about 213 frames, so 400 leaves ample room. ASSERT ends
    // the test at the first frame that moves, instead of reporting hundreds of them.
    for (int i = 0; i < 400; ++i)
    {
        Frame();
        ASSERT_EQ(Y(), 600.0f) << "frame " << i;
    }
    EXPECT_EQ(Velocity().y, 0.0f);
    // A negative wheel step moves the content up, so unclamped this would give 650.
    Wheel(0, -50);
    EXPECT_EQ(Y(), 600.0f) << "a wheel step is clamped too";
}

// Content shorter than the view is treated as if padded to the view's size, with the padding
// placed according to the pivot. That leaves a single resting place instead of a range to scroll
// through.
TEST_F(UIScrollRect, ContentSmallerThanTheViewIsHeldAtItsPivotsEdge)
{
    struct Case
    {
        // Pivot and anchor share the same edge, which makes y = 0 the resting place in both cases.
        // Both start positions leave the 100 high content wholly inside the view, yet it must
        // still be pulled back.
        float pivotY, anchorY, startY;
    };
    // Pivot at the top: held at the view's top; pivot at the bottom: at its bottom.
    const Case cases[] = {{1, 1, -50}, {0, 0, 40}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pivot " << c.pivotY);
        // Anchors and pivot go first because the size delta and the anchored position are measured
        // from them.
        content->SetAnchorMin(Vector2f(0, c.anchorY));
        content->SetAnchorMax(Vector2f(1, c.anchorY));
        content->SetPivot(Vector2f(0.5f, c.pivotY));
        content->SetSizeDelta(Vector2f(0, 100));
        content->SetAnchoredPosition(Vector2f(0, c.startY));
        // 100 frames are two seconds, far longer than the 0.1 s smoothing needs to settle.
        for (int i = 0; i < 100; ++i)
            Frame();
        EXPECT_NEAR(Y(), 0.0f, 1e-4f) << "sprung back to its pivot's edge";
        EXPECT_EQ(Velocity().y, 0.0f);
        // Read at the edge: 0; below it (the view's bottom past the padded content's): 1.
        content->SetAnchoredPosition(Vector2f(0, 0));
        // The padded content is exactly as high as the view, so there is no hidden length to
        // divide by; the position can only be reported as 0 or 1, depending on the side.
        EXPECT_EQ(Normalized(), 0.0f);
        content->SetAnchoredPosition(Vector2f(0, -10));
        EXPECT_EQ(Normalized(), 1.0f);
        content->SetAnchoredPosition(Vector2f(0, 10));
        EXPECT_EQ(Normalized(), 0.0f);
        content->SetAnchoredPosition(Vector2f(0, 0));
        Movement(kClamped);
        Wheel(0, -30);
        EXPECT_NEAR(Y(), 0.0f, 0.01f) << "cannot be scrolled";
        // The next case expects the spring again, so the elastic mode has to be put back.
        Movement(kElastic);
    }
}

TEST_F(UIScrollRect, TheWheelMovesTheContentBySensitivityOnTheOpenAxis)
{
    // A vertical-only view turns a sideways wheel into a vertical step.
    Wheel(3, 0);
    EXPECT_EQ(Y(), 3.0f);
    EXPECT_EQ(content->GetAnchoredPosition().x, 0.0f);

    // Wheel down (positive in the payload) moves the content down by the sensitivity.
    content->SetAnchoredPosition(Vector2f(0, 100));
    PalvoEngine_UI_ScrollRect_set_scrollSensitivity(scroll, 35, nullptr);
    // 1 x 35 is negated and added to 100, giving 65. No frame follows, so the position is read
    // exactly as the step left it.
    Wheel(0, 1);
    EXPECT_EQ(Y(), 65.0f);
    EXPECT_EQ(Velocity().y, 0.0f) << "a wheel step does not glide";

    // A horizontal-only view turns a vertical wheel into a horizontal step (content up is positive).
    PalvoEngine_UI_ScrollRect_set_horizontal(scroll, true, nullptr);
    PalvoEngine_UI_ScrollRect_set_vertical(scroll, false, nullptr);
    PalvoEngine_UI_ScrollRect_set_scrollSensitivity(scroll, 1, nullptr);
    // The vertical amount is negated before it is turned sideways, giving x = -2. That lies past
    // the edge of content as wide as the view; elastic mode lets the step through, and no frame
    // runs to spring it back.
    Wheel(0, 2);
    EXPECT_EQ(content->GetAnchoredPosition().x, -2.0f);
    EXPECT_EQ(Y(), 65.0f);
}

TEST_F(UIScrollRect, TheNormalizedPositionMapsTheHiddenLength)
{
    // The content's top is at 150 + 300 = 450 and its bottom at 450 - 900 = -450, while the view's
    // bottom is at -150.
    content->SetAnchoredPosition(Vector2f(0, 300));
    EXPECT_NEAR(Normalized(), 0.5f, 1e-6f) << "(-150 - -450) / 600";
    PalvoEngine_UI_ScrollRect_set_verticalNormalizedPosition(scroll, 1, nullptr);
    EXPECT_NEAR(Y(), 0.0f, 1e-4f) << "1 shows the top";
    EXPECT_NEAR(Normalized(), 1.0f, 1e-6f);
    PalvoEngine_UI_ScrollRect_set_verticalNormalizedPosition(scroll, 0, nullptr);
    EXPECT_NEAR(Y(), 600.0f, 1e-4f) << "0 shows the bottom";

    // 0.00001 of 600 is 0.006: under 0.01, so nothing moves and the glide goes on.
    SetVelocity(50);
    const float before = Y();
    PalvoEngine_UI_ScrollRect_set_verticalNormalizedPosition(scroll, 0.00001f, nullptr);
    EXPECT_EQ(Y(), before);
    EXPECT_EQ(Velocity().y, 50.0f);
    // This asks for a move of 300, well over the threshold, so the content is placed and the speed
    // on that axis is dropped.
    PalvoEngine_UI_ScrollRect_set_verticalNormalizedPosition(scroll, 0.5f, nullptr);
    EXPECT_NEAR(Y(), 300.0f, 1e-4f);
    EXPECT_EQ(Velocity().y, 0.0f) << "a placed axis stops";
}

TEST_F(UIScrollRect, TheRightButtonDragsNothing)
{
    content->SetAnchoredPosition(Vector2f(0, 100));
    SetVelocity(50);
    // The whole sequence runs with button 1, so each of the four receivers has to ignore it for
    // both the position and the speed to survive.
    Drag(80, 1);
    EXPECT_EQ(Y(), 100.0f);
    EXPECT_EQ(Velocity().y, 50.0f) << "not even the press that may start a drag stops the glide";
    SetVelocity(0);
    // 100 + 80 stays within 0 to 600, so no rubber offset applies and the result is exact.
    Drag(80, 0);
    EXPECT_EQ(Y(), 180.0f) << "the left button does";
}

TEST_F(UIScrollRect, TimeScaleZeroStillGlidesAndSprings)
{
    time->SetTimeScale(0.0f);
    Movement(kUnrestricted);
    SetVelocity(100);
    // One frame at speed 100 covers about 100 x 0.961 x 0.02 = 1.9, so more than 1 shows that a
    // full unscaled step was taken.
    Frame();
    EXPECT_GT(Y(), 1.0f) << "inertia runs on unscaled time";
    Movement(kElastic);
    SetVelocity(0);
    // 40 below the top edge, so the spring has something to pull back.
    content->SetAnchoredPosition(Vector2f(0, -40));
    Frame();
    EXPECT_GT(Y(), -40.0f) << "the spring too";
    // EXPECT lets the test carry on after a failure, so the normal scale is restored even then.
    time->SetTimeScale(1.0f);
}

TEST_F(UIScrollRect, AViewWithNoHeightAddsNoRubberOffset)
{
    // 0 high: no length to stretch against; -55 high: 100 0.55 / -55 + 1 is 0, a division by zero.
    for (float height : {0.0f, -55.0f})
    {
        SCOPED_TRACE(testing::Message() << "height " << height);
        view->SetSizeDelta(Vector2f(300, height));
        content->SetAnchoredPosition(Vector2f(0, 0));
        // Pulls past the top, which is where the stretch formula divides by the view's height.
        Drag(-100);
        EXPECT_TRUE(std::isfinite(Y()));
        if (height == 0)
        {
            EXPECT_EQ(Y(), 0.0f) << "held at the edge";
        }
        // A bad position or speed would carry over from frame to frame, so the spring runs for a
        // while before both are checked again.
        for (int i = 0; i < 10; ++i)
            Frame();
        EXPECT_TRUE(std::isfinite(Y()));
        EXPECT_TRUE(std::isfinite(Velocity().y));
    }
}

TEST_F(UIScrollRect, AChangeIsReportedOnceWithTheNormalizedPosition)
{
    ScriptTests_UIListener* listener = NewListener(7);
    PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Vector2_AddListener(
        PalvoEngine_UI_ScrollRect_get_onValueChanged(scroll, nullptr),
        As<PalvoEngine_Events_ListenerDelegate_1_PalvoEngine_Vector2>(
            NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_PalvoEngine_Vector2, listener, ids::kMethod_ScriptTests_UIListener_OnVector)),
        nullptr);
    // Discards whatever was logged so far, so that the next read covers just the frame at rest.
    TakeProbeLines();
    Frame();
    EXPECT_TRUE(TakeProbeLines().empty()) << "at rest nothing is reported";
    Movement(kUnrestricted);
    // Without inertia the wheel step leaves no speed behind, so the content moves exactly once.
    PalvoEngine_UI_ScrollRect_set_inertia(scroll, false, nullptr);
    Wheel(0, -150);
    Frame();
    // The second frame finds nothing changed and must add no line; a repeated report would make
    // the list below longer than one entry.
    Frame();
    // Content 150 up: (-150 - -600) / 600; horizontally the content is the view's width, left of it.
    EXPECT_EQ(TakeProbeLines(), (std::vector<std::string>{"7 vector 0 0.75"}));
}

TEST_F(UIScrollRect, ItNeverContributesLayoutSizesAndRebuildsOnce)
{
    // A negative size means that the scroll view leaves the value to other layout elements.
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_minWidth(scroll, nullptr), -1.0f);
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_preferredHeight(scroll, nullptr), -1.0f);
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_flexibleHeight(scroll, nullptr), -1.0f);
    EXPECT_EQ(PalvoEngine_UI_ScrollRect_get_layoutPriority(scroll, nullptr), -1);
    EXPECT_TRUE(scroll->m_HasRebuiltLayout) << "the first frame forced the canvases' update";
    // The managed script is traced back to its native behaviour, because enabling and disabling
    // happen there. Disabling must forget the finished layout and drop any speed.
    static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(scroll)))->SetEnabled(false);
    EXPECT_FALSE(scroll->m_HasRebuiltLayout);
    EXPECT_EQ(Velocity().y, 0.0f);
    static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(scroll)))->SetEnabled(true);
    // No frame runs after enabling, so the content is placed correctly only if the setter brings
    // the layout up to date itself.
    PalvoEngine_UI_ScrollRect_set_verticalNormalizedPosition(scroll, 0, nullptr);
    EXPECT_TRUE(scroll->m_HasRebuiltLayout) << "placing the content forces the layout first";
    EXPECT_NEAR(Y(), 600.0f, 1e-4f);
}

TEST_F(UIScrollRect, ContentDestroyedWhileDraggingIsIgnored)
{
    PalvoEngine_UI_ScrollRect_OnInitializePotentialDrag(scroll, Pointer(0, 0), nullptr);
    PalvoEngine_UI_ScrollRect_OnBeginDrag(scroll, Pointer(0, 0), nullptr);
    // Destroyed at once, between the start of the drag and its first move, while the scroll view
    // still refers to it.
    DestroyObjectImmediate(&content->GetGameObject());
    // Y() would follow this pointer, so it must not be called from here on.
    content = nullptr;
    PalvoEngine_UI_ScrollRect_OnDrag(scroll, Pointer(0, 50), nullptr);
    Wheel(0, 1);
    Frame();
    PalvoEngine_UI_ScrollRect_OnEndDrag(scroll, Pointer(0, 50), nullptr);
    EXPECT_FALSE(PalvoEngine_UI_ScrollRect_IsActive(scroll, nullptr));
    EXPECT_EQ(ErrorCount(), 0);
}

// ---- through the standalone input module ---------------------------------------------------------
std::vector<TouchRecord>& Touches()
{
    // Kept in a static because the services take plain function pointers, which cannot carry a
    // fixture along.
    static std::vector<TouchRecord> touches;
    return touches;
}
int TouchCount() { return static_cast<int>(Touches().size()); }
bool TouchAt(int index, TouchRecord* destination)
{
    // An index outside the current list returns false and leaves the destination untouched.
    if (index < 0 || index >= TouchCount()) return false;
    *destination = Touches()[size_t(index)];
    return true;
}

// Feeds touches in at the platform end instead of calling the receivers. The input manager reads
// them through the replaced services, the input module turns them into pointer events, and a probe
// raycaster sends those to the scroll view.
class UIScrollRectInput : public UIScrollRect
{
protected:
    void SetUp() override
    {
        UIScrollRect::SetUp();
        input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        input->ResetToDefaults();
        SetManagerByIndex(kInputManager, input);
        // A copy of the whole table is taken before two of its entries are replaced, so TearDown
        // can put everything back.
        savedServices = GetAppLayerServices();
        GetAppLayerServices().getTouchCount = &TouchCount;
        GetAppLayerServices().getTouchRecord = &TouchAt;
        Touches().clear();
        auto* raycasters = reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(PalvoEngine_UI_RaycasterRegistry_GetRaycasters(nullptr));
        // Empties the shared registry so that no raycaster registered earlier competes with the
        // probe created below.
        System_Collections_Generic_List_1_System_Object_Clear(raycasters, nullptr);
        Palvo::GameObject& events = *NewGameObject("Events");
        NewScript(events, "EventSystem", "PalvoEngine.UI.dll", "PalvoEngine.UI");
        NewScript(events, "StandaloneInputModule", "PalvoEngine.UI.dll", "PalvoEngine.UI");
        // Every pointer is over the scroll view.
        auto* raycaster = reinterpret_cast<ScriptTests_RaycasterProbe*>(NewScript(*NewGameObject("Raycaster"), "RaycasterProbe"));
        PalvoEngine_UI_UIRaycastHit hit{};
        hit.gameObject = Wrapper<PalvoEngine_GameObject>(&view->GetGameObject());
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(raycaster->hits, hit, nullptr);
        TouchFrame({});
        TouchFrame({});
    }
    void TearDown() override
    {
        Touches().clear();
        GetAppLayerServices() = savedServices;
        // The manager is taken out of its slot before it is destroyed, so the slot never points to
        // a dead object.
        SetManagerByIndex(kInputManager, nullptr);
        DestroyObjectLowLevel(input);
        UIScrollRect::TearDown();
    }
    // The test uses phase 0 for the press, 1 for a move and 3 for the release. The raw position
    // follows the filtered one.
    static TouchRecord Touch(float y, int32_t phase)
    {
        TouchRecord t{};
        t.positionX = t.rawPositionX = 0;
        t.positionY = t.rawPositionY = y;
        t.phase = phase;
        return t;
    }
    void TouchFrame(std::vector<TouchRecord> touches)
    {
        // The touches must be in place before the input manager samples them, and its per-frame
        // state has to last through Frame(), so it is cleared afterwards. Emptying the list last
        // means a finger stays down only if the next call passes it again.
        Touches() = std::move(touches);
        input->ProcessAxes(0.02f);
        Frame();
        input->ClearFrameInput();
        Touches().clear();
    }

    InputManager* input = nullptr;
    AppLayerServices savedServices{};
};

TEST_F(UIScrollRectInput, AFingerDragsFromItsFirstMovePastTheThreshold)
{
    // Inertia would carry the content on after the release and blur the exact distance.
    PalvoEngine_UI_ScrollRect_set_inertia(scroll, false, nullptr);
    TouchFrame({Touch(0, 0)});
    for (float y : {20.0f, 40.0f, 60.0f, 80.0f, 100.0f})
        TouchFrame({Touch(y, 1)});
    // The finger lifts where it last moved, so the release adds no distance.
    TouchFrame({Touch(100, 3)});
    // The drag begins at the first move, 20 up: the content follows the other 80.
    EXPECT_EQ(Y(), 80.0f);
    TouchFrame({});
    EXPECT_EQ(Y(), 80.0f) << "no inertia: it stays";
    EXPECT_NEAR(Normalized(), 1 - 80.0f / 600, 1e-6f);
}
}
