// RectTransform's managed helpers over real layout rectangles: corners, offsets, edges and sizes
// from the parent, the reapply event (also as the engine sends it), and what bad arguments do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace rect_transform_tests
{
using namespace kovra::vm::translated;
using Lines = std::vector<std::string>;

class ManagedRectTransform : public EngineApiTest
{
protected:
    void TearDown() override
    {
        StaticFields<PalvoEngine_RectTransform_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_RectTransform))->reapplyDrivenProperties = nullptr;
        EngineApiTest::TearDown();
    }

    static PalvoEngine_RectTransform* Managed(UI::RectTransform* rect) { return Wrapper<PalvoEngine_RectTransform>(rect); }

    static PalvoEngine_RectTransform_ReapplyDrivenProperties* Handler(uint32_t method)
    {
        return As<PalvoEngine_RectTransform_ReapplyDrivenProperties>(
            NewDelegate(kovra::ids::kType_PalvoEngine_RectTransform_ReapplyDrivenProperties, nullptr, method));
    }
    static PalvoEngine_RectTransform_ReapplyDrivenProperties* Event()
    {
        return StaticFields<PalvoEngine_RectTransform_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_RectTransform))->reapplyDrivenProperties;
    }

    static KovraArray* Corners(int32_t length)
    {
        KovraArray* corners = NewArray(ClassOf(kovra::ids::kType_PalvoEngine_Vector3), length);
        for (int32_t i = 0; i < length; ++i)
            StoreValue<PalvoEngine_Vector3>(corners, i, PalvoEngine_Vector3{7.0f, 7.0f, 7.0f});
        return corners;
    }
    static std::vector<Vector3f> Read(KovraArray* corners)
    {
        std::vector<Vector3f> out;
        for (uint32_t i = 0; i < corners->length; ++i)
        {
            const PalvoEngine_Vector3 v = LoadElement<PalvoEngine_Vector3>(corners, i);
            out.push_back(Vector3f(v.x, v.y, v.z));
        }
        return out;
    }
};

void ExpectVector2(const Vector2f& v, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
}

// A 100 x 50 rectangle pivoted at its middle is (-50, -25, 100, 50): corners from the bottom left,
// clockwise, z 0; a fifth element is left alone. Moved to (1, 2, 3), its world corners follow.
TEST_F(ManagedRectTransform, CornersRunClockwiseFromTheBottomLeftAndOnlyFourAreWritten)
{
    UI::RectTransform* panel = NewRect("Panel");
    panel->SetSizeDelta(Vector2f(100.0f, 50.0f));
    KovraArray* corners = Corners(5);
    PalvoEngine_RectTransform_GetLocalCorners(Managed(panel), corners, nullptr);
    const Vector3f kept(7.0f, 7.0f, 7.0f);
    EXPECT_EQ(Read(corners), (std::vector<Vector3f>{{-50, -25, 0}, {-50, 25, 0}, {50, 25, 0}, {50, -25, 0}, kept}));

    panel->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    KovraArray* world = Corners(5);
    PalvoEngine_RectTransform_GetWorldCorners(Managed(panel), world, nullptr);
    EXPECT_EQ(Read(world), (std::vector<Vector3f>{{-49, -23, 3}, {-49, 27, 3}, {51, 27, 3}, {51, -23, 3}, kept}));
    EXPECT_TRUE(LoggedLines().empty());
}

// Null and three-element arrays are reported, with each helper's own message, and stay as they were.
TEST_F(ManagedRectTransform, TooFewCornersAreLoggedAndNothingIsWritten)
{
    PalvoEngine_RectTransform* panel = Managed(NewRect("Panel"));
    using Corners3 = void (*)(PalvoEngine_RectTransform*, KovraArray*, const KovraMethodInfo*);
    for (Corners3 helper : {&PalvoEngine_RectTransform_GetLocalCorners, &PalvoEngine_RectTransform_GetWorldCorners})
    {
        LoggedLines().clear();
        KovraArray* three = Corners(3);
        EXPECT_EQ(RaisedText([&] { helper(panel, nullptr, nullptr); }), "");
        EXPECT_EQ(RaisedText([&] { helper(panel, three, nullptr); }), "");
        EXPECT_EQ(Read(three), (std::vector<Vector3f>(3, Vector3f(7.0f, 7.0f, 7.0f))));
        std::vector<std::string> errors;
        for (const LoggedLine& line : LoggedLines())
            if (line.mode & kLogScriptingError)
                errors.push_back(line.message);
        ASSERT_EQ(errors.size(), 2u);
        const char* name = helper == &PalvoEngine_RectTransform_GetLocalCorners ? "GetLocalCorners" : "GetWorldCorners";
        EXPECT_NE(errors[0].find(name), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0], errors[1]);
    }
}

// offsetMin (-60, -25) from (-50, -25): the left edge moves 10 out, the pivot half of it.
// offsetMax with pivot (0.2, 0.5), position (10, 0), size (100, 40): the upper right corner is at
// (10 + 100 * 0.8, 0 + 40 * 0.5) = (90, 20); moving it to (100, 30) gives d = (10, 10), size
// (110, 50), position (10 + 10 * 0.2, 0 + 10 * 0.5) = (12, 5), and the lower left stays (-10, -20).
TEST_F(ManagedRectTransform, OffsetsMoveOneCornerAndKeepTheOther)
{
    UI::RectTransform* a = NewRect("A");
    a->SetSizeDelta(Vector2f(100.0f, 50.0f));
    PalvoEngine_RectTransform_set_offsetMin(Managed(a), PalvoEngine_Vector2{-60.0f, -25.0f}, nullptr);
    ExpectVector2(a->GetSizeDelta(), 110.0f, 50.0f, "min: size");
    ExpectVector2(a->GetAnchoredPosition(), -5.0f, 0.0f, "min: position");

    UI::RectTransform* b = NewRect("B");
    b->SetPivot(Vector2f(0.2f, 0.5f));
    b->SetAnchoredPosition(Vector2f(10.0f, 0.0f));
    b->SetSizeDelta(Vector2f(100.0f, 40.0f));
    const PalvoEngine_Vector2 before = PalvoEngine_RectTransform_get_offsetMax(Managed(b), nullptr);
    ExpectVector2(Vector2f(before.x, before.y), 90.0f, 20.0f, "max before");
    PalvoEngine_RectTransform_set_offsetMax(Managed(b), PalvoEngine_Vector2{100.0f, 30.0f}, nullptr);
    ExpectVector2(b->GetSizeDelta(), 110.0f, 50.0f, "max: size");
    ExpectVector2(b->GetAnchoredPosition(), 12.0f, 5.0f, "max: position");
    const PalvoEngine_Vector2 min = PalvoEngine_RectTransform_get_offsetMin(Managed(b), nullptr);
    ExpectVector2(Vector2f(min.x, min.y), -10.0f, -20.0f, "min kept");
}

// Each edge puts the anchors of its axis at its side and the rectangle inset from it; the other
// axis is left as it was. An edge outside 0-3 counts as the left.
TEST_F(ManagedRectTransform, EdgesSetTheirAxisOnly)
{
    struct EdgeCase
    {
        int32_t edge;
        Vector2f anchor, size, position;
    };
    // Pivot (0.25, 0.5), inset 10, size 30; the rest starts at anchors (0.5, 0.5), size (100, 100), position (3, 4).
    const EdgeCase cases[] = {
        {2, {0.5f, 1.0f}, {100.0f, 30.0f}, {3.0f, -10.0f - 0.5f * 30.0f}},   // top: -inset - (1 - pivot) size
        {3, {0.5f, 0.0f}, {100.0f, 30.0f}, {3.0f, 0.5f * 30.0f + 10.0f}},    // bottom: pivot size + inset
        {1, {1.0f, 0.5f}, {30.0f, 100.0f}, {-10.0f - 0.75f * 30.0f, 4.0f}},  // right
        {0, {0.0f, 0.5f}, {30.0f, 100.0f}, {0.25f * 30.0f + 10.0f, 4.0f}},   // left
        {7, {0.0f, 0.5f}, {30.0f, 100.0f}, {0.25f * 30.0f + 10.0f, 4.0f}},   // not an edge: left
    };
    for (const EdgeCase& c : cases)
    {
        UI::RectTransform* rect = NewRect("Edge");
        rect->SetPivot(Vector2f(0.25f, 0.5f));
        rect->SetAnchoredPosition(Vector2f(3.0f, 4.0f));
        PalvoEngine_RectTransform_SetInsetAndSizeFromParentEdge(Managed(rect), c.edge, 10.0f, 30.0f, nullptr);
        const std::string what = "edge " + std::to_string(c.edge);
        ExpectVector2(rect->GetAnchorMin(), c.anchor.x, c.anchor.y, what.c_str());
        ExpectVector2(rect->GetAnchorMax(), c.anchor.x, c.anchor.y, what.c_str());
        ExpectVector2(rect->GetSizeDelta(), c.size.x, c.size.y, what.c_str());
        ExpectVector2(rect->GetAnchoredPosition(), c.position.x, c.position.y, what.c_str());
    }
}

// Under a parent 400 wide, anchors 0.25-0.75 take 200 of it: a width of 200 is a size delta of 0.
// Without a layout parent (none, or a plain transform) the size delta is the width itself. An axis
// outside 0-1 raises the indexer's exception and changes nothing.
TEST_F(ManagedRectTransform, SizesFromTheCurrentAnchorsCountTheParentsShare)
{
    UI::RectTransform* root = NewRect("Root");
    root->SetSizeDelta(Vector2f(400.0f, 300.0f));
    UI::RectTransform* child = NewRect("Child", root);
    child->SetAnchorMin(Vector2f(0.25f, 0.5f));
    child->SetAnchorMax(Vector2f(0.75f, 0.5f));
    PalvoEngine_RectTransform_SetSizeWithCurrentAnchors(Managed(child), 0, 200.0f, nullptr);
    ExpectVector2(child->GetSizeDelta(), 0.0f, 100.0f, "under a layout parent");

    UI::RectTransform* alone = NewRect("Alone");
    alone->SetAnchorMin(Vector2f(0.25f, 0.5f));
    alone->SetAnchorMax(Vector2f(0.75f, 0.5f));
    PalvoEngine_RectTransform_SetSizeWithCurrentAnchors(Managed(alone), 0, 200.0f, nullptr);
    ExpectVector2(alone->GetSizeDelta(), 200.0f, 100.0f, "no parent");

    UI::RectTransform* underPlain = NewRect("UnderPlain");
    underPlain->SetParent(static_cast<Transform*>(NewGameObject("Plain")->FindTransform()), kKeepLocalValues);
    PalvoEngine_RectTransform_SetSizeWithCurrentAnchors(Managed(underPlain), 1, 200.0f, nullptr);
    ExpectVector2(underPlain->GetSizeDelta(), 100.0f, 200.0f, "under a plain transform");

    const Raised bad = RaisedBy([&] { PalvoEngine_RectTransform_SetSizeWithCurrentAnchors(Managed(child), 2, 50.0f, nullptr); });
    EXPECT_EQ(bad.Text(), "IndexOutOfRangeException: Invalid Vector2 index!");
    ExpectVector2(child->GetSizeDelta(), 0.0f, 100.0f, "after axis 2");
}

// No handler: nothing happens. Two handlers run in the order they were added, each with the
// transform; the engine's own reapply notice (a deactivated rectangle) reaches them the same way.
TEST_F(ManagedRectTransform, ReapplyRunsEveryHandlerInOrder)
{
    UI::RectTransform* rect = NewRect("Driven");
    PalvoEngine_RectTransform* driven = Managed(rect);
    TakeProbeLines();
    PalvoEngine_RectTransform_SendReapplyDrivenProperties(driven, nullptr);
    EXPECT_TRUE(TakeProbeLines().empty());

    PalvoEngine_RectTransform_add_reapplyDrivenProperties(Handler(kovra::ids::kMethod_ScriptTests_EventRecorder_ReapplyFirst), nullptr);
    PalvoEngine_RectTransform_add_reapplyDrivenProperties(Handler(kovra::ids::kMethod_ScriptTests_EventRecorder_ReapplySecond), nullptr);
    PalvoEngine_RectTransform_SendReapplyDrivenProperties(driven, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"reapply first Driven", "reapply second Driven"}));

    rect->GetGameObject().SetActive(false);
    EXPECT_EQ(TakeProbeLines(), (Lines{"reapply first Driven", "reapply second Driven"}));
}

// Removing takes out the handler's last entry; null handlers change nothing; a delegate of another
// class is refused by the cast and leaves the event as it was.
TEST_F(ManagedRectTransform, TheEventTakesOnlyItsOwnDelegateClass)
{
    auto* first = Handler(kovra::ids::kMethod_ScriptTests_EventRecorder_ReapplyFirst);
    PalvoEngine_RectTransform_add_reapplyDrivenProperties(first, nullptr);
    auto* held = Event();
    PalvoEngine_RectTransform_add_reapplyDrivenProperties(nullptr, nullptr);
    EXPECT_EQ(Event(), held);
    PalvoEngine_RectTransform_remove_reapplyDrivenProperties(nullptr, nullptr);
    EXPECT_EQ(Event(), held);

    auto* other = reinterpret_cast<PalvoEngine_RectTransform_ReapplyDrivenProperties*>(
        NewDelegate(kovra::ids::kType_PalvoEngine_Canvas_WillRenderCanvases, nullptr, kovra::ids::kMethod_ScriptTests_EventRecorder_WillRender));
    PalvoEngine_RectTransform_remove_reapplyDrivenProperties(first, nullptr);
    EXPECT_EQ(Event(), nullptr);
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_RectTransform_add_reapplyDrivenProperties(other, nullptr); }).className, "InvalidCastException");
    EXPECT_EQ(Event(), nullptr);

    PalvoEngine_RectTransform_add_reapplyDrivenProperties(first, nullptr);
    PalvoEngine_RectTransform_add_reapplyDrivenProperties(first, nullptr);
    PalvoEngine_RectTransform_remove_reapplyDrivenProperties(first, nullptr);
    PalvoEngine_RectTransform* once = Managed(NewRect("Once"));
    TakeProbeLines();
    PalvoEngine_RectTransform_SendReapplyDrivenProperties(once, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"reapply first Once"}));
}
}
