// The UI core through the runtime on real objects: the indexed set, the pools, the change-only
// setters, value events, the rebuild queue's phases and refusals, clipping, tweens and the graphic
// registry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_core_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Lines = std::vector<std::string>;
using Set = PalvoEngine_UI_IndexedSet_1_System_Object;

// Fixture for the core tests. The managed methods are called as plain functions whose trailing
// nullptr is passed everywhere, and the static helpers below shorten the calls that many tests
// repeat.
class UICore : public UITest
{
protected:
    // The type id picks the element type of the set that is created, but the result is viewed as
    // the System_Object form whatever that type is. This lets the sorting test use the same Add,
    // Sort and IndexOf functions on a set of rebuild elements.
    static Set* NewSet(int32_t type = ids::kType_PalvoEngine_UI_IndexedSet_1_System_Object)
    {
        return reinterpret_cast<Set*>(palvo_ui::NewIndexedSet(type));
    }
    static System_Object* NewPlain()
    {
        auto* o = As<System_Object>(NewObject(ids::kType_System_Object));
        System_Object__ctor(o, nullptr);
        return o;
    }
    // Reads the set through Count and the indexer because its GetEnumerator raises. The copy shows
    // the list order only; a test that wants to check the lookup map as well has to call IndexOf
    // or Contains.
    static std::vector<System_Object*> Items(Set* set)
    {
        std::vector<System_Object*> items;
        for (int32_t i = 0; i < PalvoEngine_UI_IndexedSet_1_System_Object_get_Count(set, nullptr); ++i)
            items.push_back(PalvoEngine_UI_IndexedSet_1_System_Object_get_Item(set, i, nullptr));
        return items;
    }
    static PalvoEngine_UI_CanvasRebuildQueue* Queue() { return PalvoEngine_UI_CanvasRebuildQueue_get_instance(nullptr); }
    // Raises the canvas event that drives the rebuild queue and the clippers, so one call stands
    // for one frame of UI work without rendering anything.
    static void RunQueue() { PalvoEngine_Canvas_SendWillRenderCanvases(nullptr); }
    static void Layout(KovraObject* e) { PalvoEngine_UI_CanvasRebuildQueue_RegisterForLayoutRebuild(e, nullptr); }
    static void Graphic(KovraObject* e) { PalvoEngine_UI_CanvasRebuildQueue_RegisterForGraphicRebuild(e, nullptr); }
};

TEST_F(UICore, IndexedSetMovesTheLastItemIntoAGapAndRefusesPositions)
{
    Set* set = NewSet();
    System_Object *a = NewPlain(), *b = NewPlain(), *c = NewPlain(), *d = NewPlain();
    for (System_Object* o : {a, b, c, d})
        PalvoEngine_UI_IndexedSet_1_System_Object_Add(set, o, nullptr);
    // The set is a, b, c, d and b sits at index 1. Removal moves the last item, d, into that slot
    // and shortens the list, which gives a, d, c. Callers therefore can't rely on insertion order
    // after a removal.
    EXPECT_TRUE(PalvoEngine_UI_IndexedSet_1_System_Object_Remove(set, b, nullptr));
    EXPECT_EQ(Items(set), (std::vector<System_Object*>{a, d, c}));
    // The map entry of the moved item has to follow it: d was at 3 and must now answer 1. A stale
    // entry would make a later removal of d hit the wrong slot.
    EXPECT_EQ(PalvoEngine_UI_IndexedSet_1_System_Object_IndexOf(set, d, nullptr), 1);
    EXPECT_EQ(PalvoEngine_UI_IndexedSet_1_System_Object_IndexOf(set, b, nullptr), -1);
    EXPECT_FALSE(PalvoEngine_UI_IndexedSet_1_System_Object_Remove(set, b, nullptr));

    EXPECT_FALSE(PalvoEngine_UI_IndexedSet_1_System_Object_AddUnique(set, a, nullptr));
    // The two ways of adding treat a duplicate differently: AddUnique reports it by returning
    // false, while Add raises.
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_UI_IndexedSet_1_System_Object_Add(set, a, nullptr); }).className, "ArgumentException");
    EXPECT_EQ(Items(set), (std::vector<System_Object*>{a, d, c})) << "neither changes the order";

    // Removing the last item keeps the others where they are.
    EXPECT_TRUE(PalvoEngine_UI_IndexedSet_1_System_Object_Remove(set, c, nullptr));
    EXPECT_EQ(Items(set), (std::vector<System_Object*>{a, d}));

    EXPECT_EQ(RaisedBy([&] { PalvoEngine_UI_IndexedSet_1_System_Object_Insert(set, 0, b, nullptr); }).className, "NotSupportedException");
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_UI_IndexedSet_1_System_Object_GetEnumerator(set, nullptr); }).className, "NotImplementedException");

    // The indexer's set replaces an item and its map entry.
    PalvoEngine_UI_IndexedSet_1_System_Object_set_Item(set, 0, b, nullptr);
    // The set held a, d before the assignment and holds b, d after it. Both lookups go through the
    // map, so they fail if only the list slot was overwritten.
    EXPECT_FALSE(PalvoEngine_UI_IndexedSet_1_System_Object_Contains(set, a, nullptr));
    EXPECT_EQ(PalvoEngine_UI_IndexedSet_1_System_Object_IndexOf(set, b, nullptr), 0);
}

TEST_F(UICore, SortingRenumbersTheSet)
{
    Set* set = NewSet(ids::kType_PalvoEngine_UI_IndexedSet_1_PalvoEngine_UI_IRebuildElement);
    // Each probe gets an id equal to its depth and they are added in the order 3, 1, 2, 0, so
    // after a sort by depth the id must equal the index.
    std::vector<KovraObject*> probes = {NewRebuildProbe(3, 3), NewRebuildProbe(1, 1), NewRebuildProbe(2, 2), NewRebuildProbe(0, 0)};
    for (KovraObject* p : probes)
        PalvoEngine_UI_IndexedSet_1_System_Object_Add(set, As<System_Object>(p), nullptr);
    // The delegate has no target object because only the comparison method is needed. It is
    // created with the comparison type of the set's real element type and then viewed as the
    // object form, like the set itself.
    auto* byDepth = reinterpret_cast<System_Comparison_1_System_Object*>(
        NewDelegate(ids::kType_System_Comparison_1_PalvoEngine_UI_IRebuildElement, nullptr, ids::kMethod_PalvoEngine_UI_CanvasRebuildQueue_CompareByDepth));
    PalvoEngine_UI_IndexedSet_1_System_Object_Sort(set, byDepth, nullptr);
    std::vector<System_Object*> sorted = Items(set);
    ASSERT_EQ(sorted.size(), 4u);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(reinterpret_cast<ScriptTests_RebuildProbe*>(sorted[i])->id, i);
        // Checks the map after the sort, not just the list. The probe with id 3 was added at index
        // 0 and ends at index 3; without renumbering, IndexOf would still answer 0 for it.
        EXPECT_EQ(PalvoEngine_UI_IndexedSet_1_System_Object_IndexOf(set, sorted[i], nullptr), i);
    }
}

TEST_F(UICore, PoolsLogAReleaseOnTopAndHandListsBackEmpty)
{
    auto* pool = As<PalvoEngine_UI_ObjectPool_1_System_Object>(NewObject(ids::kType_PalvoEngine_UI_ObjectPool_1_System_Object));
    // The callbacks are passed as null, so the pool must create, hand out and take back objects
    // without them.
    PalvoEngine_UI_ObjectPool_1_System_Object__ctor(pool, nullptr, nullptr, nullptr);
    System_Object* x = PalvoEngine_UI_ObjectPool_1_System_Object_Get(pool, nullptr);
    System_Object* y = PalvoEngine_UI_ObjectPool_1_System_Object_Get(pool, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_NE(x, y);
    EXPECT_EQ(PalvoEngine_UI_ObjectPool_1_System_Object_get_countAll(pool, nullptr), 2);
    EXPECT_EQ(PalvoEngine_UI_ObjectPool_1_System_Object_get_countActive(pool, nullptr), 2);

    PalvoEngine_UI_ObjectPool_1_System_Object_Release(pool, x, nullptr);
    // The second release finds x already on top of the stack, logs one error and does not push it
    // again, so the inactive count stays at 1.
    PalvoEngine_UI_ObjectPool_1_System_Object_Release(pool, x, nullptr);
    EXPECT_EQ(ErrorCount(), 1);
    EXPECT_EQ(PalvoEngine_UI_ObjectPool_1_System_Object_get_countInactive(pool, nullptr), 1) << "x is held once";
    PalvoEngine_UI_ObjectPool_1_System_Object_Release(pool, y, nullptr);
    // The pool is a stack: x was released before y, so y comes out first and x second. Both are
    // reused, which is why countAll is still 2 at the end.
    EXPECT_EQ(PalvoEngine_UI_ObjectPool_1_System_Object_Get(pool, nullptr), y);
    EXPECT_EQ(PalvoEngine_UI_ObjectPool_1_System_Object_Get(pool, nullptr), x);
    PalvoEngine_UI_ObjectPool_1_System_Object_Release(pool, x, nullptr);
    PalvoEngine_UI_ObjectPool_1_System_Object_Release(pool, y, nullptr);
    // Only the top of the stack is compared on release. With y on top, the repeated x goes
    // unnoticed, so the absence of an error does not prove that an object was released once.
    PalvoEngine_UI_ObjectPool_1_System_Object_Release(pool, x, nullptr);
    EXPECT_EQ(ErrorCount(), 1) << "x, y, x logs nothing";
    EXPECT_EQ(PalvoEngine_UI_ObjectPool_1_System_Object_get_countAll(pool, nullptr), 2);

    // Each element form has its own pool; what comes back is cleared.
    System_Collections_Generic_List_1_PalvoEngine_Vector2* points = PalvoEngine_UI_ListPool_1_PalvoEngine_Vector2_Get(nullptr);
    System_Collections_Generic_List_1_PalvoEngine_Vector2_Add(points, PalvoEngine_Vector2{1, 2}, nullptr);
    PalvoEngine_UI_ListPool_1_PalvoEngine_Vector2_Release(points, nullptr);
    System_Collections_Generic_List_1_PalvoEngine_Vector2* again = PalvoEngine_UI_ListPool_1_PalvoEngine_Vector2_Get(nullptr);
    // Getting the same list back shows that it was reused, and its size of 0 that the point added
    // before the release is gone.
    EXPECT_EQ(again, points);
    EXPECT_EQ(again->_size, 0);
    System_Collections_Generic_List_1_System_Object* components = palvo_ui::GetComponentList();
    // The helper returns the list typed as a list of System_Object, but its runtime class must be
    // the list of Component. Code that checks the class of the list would otherwise see the wrong
    // type.
    EXPECT_EQ(components->klass, ClassOf(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Component)) << "a list of the pool's own element type";
    System_Collections_Generic_List_1_System_Object_Add(components, As<System_Object>(NewRebuildProbe(1)), nullptr);
    palvo_ui::ReleaseComponentList(components);
    EXPECT_EQ(palvo_ui::GetComponentList()->_size, 0);
    // Every value form of the list pools runs.
    PalvoEngine_UI_ListPool_1_PalvoEngine_Vector3_Release(PalvoEngine_UI_ListPool_1_PalvoEngine_Vector3_Get(nullptr), nullptr);
    PalvoEngine_UI_ListPool_1_PalvoEngine_Vector4_Release(PalvoEngine_UI_ListPool_1_PalvoEngine_Vector4_Get(nullptr), nullptr);
    PalvoEngine_UI_ListPool_1_PalvoEngine_Color32_Release(PalvoEngine_UI_ListPool_1_PalvoEngine_Color32_Get(nullptr), nullptr);
    PalvoEngine_UI_ListPool_1_System_Int32_Release(PalvoEngine_UI_ListPool_1_System_Int32_Get(nullptr), nullptr);
    PalvoEngine_UI_ListPool_1_PalvoEngine_UIVertex_Release(PalvoEngine_UI_ListPool_1_PalvoEngine_UIVertex_Get(nullptr), nullptr);
    // The one error is still the double release of x above, so none of the list pools logged
    // anything.
    EXPECT_EQ(ErrorCount(), 1);
}

TEST_F(UICore, SettersStoreOnlyChanges)
{
    System_Object* field = nullptr;
    System_Object* o = As<System_Object>(NewRebuildProbe(1));
    // SetClass compares the stored reference with the new one and returns true only when it stored
    // something. Null counts as an ordinary value on both sides: null to null is no change, while
    // object to null is a change that clears the field.
    EXPECT_FALSE(PalvoEngine_UI_SetPropertyUtility_SetClass_Object(&field, nullptr, nullptr)) << "none to none";
    EXPECT_TRUE(PalvoEngine_UI_SetPropertyUtility_SetClass_Object(&field, o, nullptr));
    EXPECT_FALSE(PalvoEngine_UI_SetPropertyUtility_SetClass_Object(&field, o, nullptr)) << "the same object";
    EXPECT_TRUE(PalvoEngine_UI_SetPropertyUtility_SetClass_Object(&field, nullptr, nullptr));
    EXPECT_EQ(field, nullptr);

    struct ColorCase
    {
        PalvoEngine_Color next;
        bool changed;
    };
    const float nan = std::nanf("");
    // Each case starts from opaque white. An equal colour is refused and a differing alpha alone
    // is enough to store.
    for (const ColorCase& c : {ColorCase{{1, 1, 1, 1}, false}, ColorCase{{1, 1, 1, 0.5f}, true}, ColorCase{{1, nan, 1, 0.5f}, true}})
    {
        PalvoEngine_Color stored{1, 1, 1, 1};
        EXPECT_EQ(PalvoEngine_UI_SetPropertyUtility_SetColor(&stored, c.next, nullptr), c.changed) << c.next.g << " " << c.next.a;
        // Only alpha is compared, because NaN is unequal to itself and a check on green would fail
        // even when the value had been stored correctly.
        EXPECT_EQ(stored.a, c.next.a);
    }

    // One call per stored value form.
    bool flag = false;
    int32_t number = 3;
    float value = 0.5f;
    PalvoEngine_Vector2 point{1, 2};
    EXPECT_FALSE(PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean(&flag, false, nullptr));
    EXPECT_TRUE(PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&number, 4, nullptr));
    EXPECT_FALSE(PalvoEngine_UI_SetPropertyUtility_SetStruct_Single(&value, 0.5f, nullptr));
    // The points differ only in y, 2 against 3, so a comparison that stopped at x would miss the
    // change.
    EXPECT_TRUE(PalvoEngine_UI_SetPropertyUtility_SetStruct_Vector2(&point, PalvoEngine_Vector2{1, 3}, nullptr));
    EXPECT_EQ(number, 4);
    EXPECT_EQ(point.y, 3.0f);
}

TEST_F(UICore, ComponentsAnswerWhetherTheyAreActiveAndDestroyed)
{
    UI::RectTransform* rect = NewRect("Component");
    auto* c = reinterpret_cast<PalvoEngine_UI_UIComponent*>(NewScript(rect->GetGameObject(), "LayoutPassProbe"));
    // The native behaviour is fetched while it still exists. The script object and the native
    // object have separate lifetimes, and this pointer must not be used after the destruction at
    // the end of the test.
    auto* behaviour = static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(c)));
    EXPECT_TRUE(PalvoEngine_UI_UIComponent_IsActive(c, nullptr));
    EXPECT_FALSE(PalvoEngine_UI_UIComponent_IsDestroyed(c, nullptr));
    behaviour->SetEnabled(false);
    EXPECT_FALSE(PalvoEngine_UI_UIComponent_IsActive(c, nullptr)) << "disabled";
    // Enabled again before the game object is deactivated, so that the next answer depends on the
    // game object alone.
    behaviour->SetEnabled(true);
    rect->GetGameObject().Deactivate(kDefaultAwakeFromLoad);
    EXPECT_FALSE(PalvoEngine_UI_UIComponent_IsActive(c, nullptr)) << "its game object inactive";
    // Destroys the native side together with the game object. From here on only the script object
    // c may be touched; rect and behaviour point to destroyed objects.
    DestroyObjectImmediate(&rect->GetGameObject());
    EXPECT_TRUE(PalvoEngine_UI_UIComponent_IsDestroyed(c, nullptr)) << "the script object outlives its native object";
}

TEST_F(UICore, ValueEventsCallListenersInOrderAndSkipDestroyedTargets)
{
    ScriptTests_UIListener* a = NewListener(1);
    ScriptTests_UIListener* b = NewListener(2);
    auto* colors = As<PalvoEngine_UI_ColorTweenCallback>(NewObject(ids::kType_PalvoEngine_UI_ColorTweenCallback));
    PalvoEngine_UI_ColorTweenCallback__ctor(colors, nullptr);
    // Listeners a and b are added in this order and the expected lines, prefixed with the
    // listener's id, must keep it.
    PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Color_AddListener(colors, ColorHandler(a), nullptr);
    PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Color_AddListener(colors, ColorHandler(b), nullptr);
    PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Color_Invoke(colors, PalvoEngine_Color{0.25f, 0.5f, 0.75f, 1}, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 color 0.25 0.5 0.75 1", "2 color 0.25 0.5 0.75 1"}));

    auto* vectors = As<PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Vector2>(NewObject(ids::kType_PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Vector2));
    PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Vector2__ctor(vectors, nullptr);
    PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Vector2_AddListener(
        vectors,
        As<PalvoEngine_Events_ListenerDelegate_1_PalvoEngine_Vector2>(NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_PalvoEngine_Vector2, a, ids::kMethod_ScriptTests_UIListener_OnVector)),
        nullptr);
    PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Vector2_Invoke(vectors, PalvoEngine_Vector2{0.5f, -1}, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 vector 0.5 -1"}));

    // The event still holds the handler of a, since nothing removed it. The next Invoke has to
    // notice that the target is destroyed, pass over it without raising an exception and still
    // reach b.
    DestroyObjectImmediate(&ListenerObject(a));
    PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Color_Invoke(colors, PalvoEngine_Color{0, 0, 0, 0}, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"2 color 0 0 0 0"}));
    EXPECT_TRUE(Dispatched().empty());

    auto* call = As<PalvoEngine_Events_ListenerCall_1_PalvoEngine_Color>(NewObject(ids::kType_PalvoEngine_Events_ListenerCall_1_PalvoEngine_Color));
    PalvoEngine_Events_ListenerCall_1_PalvoEngine_Color__ctor_ListenerDelegate_1_PalvoEngine_Color_(call, ColorHandler(b), nullptr);
    // A one-argument call is given two arguments. It must raise before it reaches the listener; b
    // is alive, so the empty probe output shows that it was not called.
    KovraArray* two = NewArray(ClassOf(ids::kType_System_Object), 2);
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_Events_ListenerCall_1_PalvoEngine_Color_Invoke(call, two, nullptr); }).className, "ArgumentException");
    EXPECT_TRUE(TakeProbeLines().empty());
}

TEST_F(UICore, RegisteringTwiceRebuildsOnceAndLogsNothing)
{
    KovraObject* p = NewRebuildProbe(1);
    // Layout and graphic registrations are kept in separate queues, so the same element is
    // accepted once by each and only the repeat within a queue returns false.
    EXPECT_TRUE(PalvoEngine_UI_CanvasRebuildQueue_TryRegisterForLayoutRebuild(p, nullptr));
    EXPECT_FALSE(PalvoEngine_UI_CanvasRebuildQueue_TryRegisterForLayoutRebuild(p, nullptr));
    EXPECT_TRUE(PalvoEngine_UI_CanvasRebuildQueue_TryRegisterForGraphicRebuild(p, nullptr));
    EXPECT_FALSE(PalvoEngine_UI_CanvasRebuildQueue_TryRegisterForGraphicRebuild(p, nullptr));
    RunQueue();
    // This is the full order of one run: three layout phases, the layout completion, two graphic
    // phases and the graphic completion. The other queue tests expect parts of this sequence.
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 prelayout", "1 layout", "1 postlayout", "1 layout-complete", "1 prerender", "1 lateprerender", "1 graphic-complete"}));
    EXPECT_TRUE(Dispatched().empty());
    RunQueue();
    EXPECT_TRUE(TakeProbeLines().empty()) << "the queues were emptied";
}

// Layout registration is refused inside the layout phases and taken inside the graphic phases (for
// the next frame); graphic registration inside the layout phases is rebuilt the same frame.
TEST_F(UICore, RegistrationsMadeFromInsideThePhases)
{
    ScriptTests_RebuildProbe* one = NewRebuildProbe(1);
    ScriptTests_RebuildProbe* two = NewRebuildProbe(2);
    ScriptTests_RebuildProbe* three = NewRebuildProbe(3);
    // Makes probe 1 try, during the layout phase, to register probe 2 for layout. The set being
    // walked may not grow, so the attempt is refused with an error and no line of probe 2 appears.
    Act(one, 1, 2, two);
    Layout(one);
    RunQueue();
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 prelayout", "1 layout", "1 refused", "1 postlayout", "1 layout-complete"}));
    EXPECT_EQ(ErrorCount(), 1);
    EXPECT_TRUE(Logged("inside a layout rebuild loop"));

    // The same request made in the prerender phase is accepted, because the layout phases are
    // over. Probe 2 shows up only in the second run.
    Act(three, 3, 2, two);
    Graphic(three);
    RunQueue();
    EXPECT_EQ(TakeProbeLines(), (Lines{"3 prerender", "3 added", "3 lateprerender", "3 graphic-complete"}));
    RunQueue();
    EXPECT_EQ(TakeProbeLines(), (Lines{"2 prelayout", "2 layout", "2 postlayout", "2 layout-complete"}));

    // Here probe 1 registers probe 2 for graphics during prelayout. The graphic phases are still
    // to come, so probe 2 is rebuilt in the same run, and the error count stays at the 1 from the
    // first step.
    Act(one, 0, 3, two);
    Layout(one);
    RunQueue();
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 prelayout", "1 added", "1 layout", "1 postlayout", "1 layout-complete", "2 prerender", "2 lateprerender", "2 graphic-complete"}));
    EXPECT_EQ(ErrorCount(), 1);
}

TEST_F(UICore, LayoutRunsShallowFirstAndSurvivesAThrow)
{
    // Registered in the order 3, 1, 2 with depth equal to id, yet visited as 1, 2, 3, so the queue
    // sorts by depth before the first phase.
    for (int32_t id : {3, 1, 2})
        Layout(NewRebuildProbe(id, id));
    RunQueue();
    Lines lines = TakeProbeLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3), (Lines{"1 prelayout", "2 prelayout", "3 prelayout"}));

    ScriptTests_RebuildProbe* thrower = NewRebuildProbe(1, 0);
    // Probe 1 logs its layout line and then throws. The exception is caught per element and
    // reported once: probe 2 still gets its layout call, and probe 1 itself still takes part in
    // the later phase and the completion.
    Act(thrower, 1, 1, nullptr);
    Layout(thrower);
    Layout(NewRebuildProbe(2, 1));
    RunQueue();
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 prelayout", "2 prelayout", "1 layout", "2 layout", "1 postlayout", "2 postlayout", "1 layout-complete", "2 layout-complete"}));
    ASSERT_EQ(Dispatched().size(), 1u);
    EXPECT_EQ(Dispatched()[0].rfind("4 InvalidOperationException", 0), 0u) << Dispatched()[0];
}

TEST_F(UICore, DestroyedAndUnregisteredElements)
{
    ScriptTests_RebuildProbe* gone = NewRebuildProbe(1);
    // An element that reports itself destroyed is dropped from both queues before the phases. It
    // gets no rebuild calls but does get both completion calls.
    gone->reportDestroyed = true;
    Layout(gone);
    Graphic(gone);
    RunQueue();
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 layout-complete", "1 graphic-complete"}));

    // Unregistering during the layout phases: refused for layout, done for graphics.
    ScriptTests_RebuildProbe* one = NewRebuildProbe(1, 0);
    ScriptTests_RebuildProbe* two = NewRebuildProbe(2, 1);
    // Probe 1 is shallower and acts first, in prelayout. The graphic removal takes effect at once,
    // so "2 graphic-complete" appears in the middle of that phase and no prerender follows. The
    // layout removal is refused with an error, so probe 2 goes through every layout phase.
    Act(one, 0, 4, two);
    Layout(one);
    Layout(two);
    Graphic(two);
    RunQueue();
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 prelayout", "2 graphic-complete", "2 prelayout", "1 layout", "2 layout", "1 postlayout", "2 postlayout", "1 layout-complete",
                                       "2 layout-complete"}));
    EXPECT_EQ(ErrorCount(), 1);
    EXPECT_TRUE(Logged("from rebuild list while we are already inside a rebuild loop"));

    // An element whose engine object is gone is skipped by every phase.
    ScriptTests_RebuildProbe* destroyed = NewRebuildProbe(5);
    Graphic(destroyed);
    // Destroyed after registration, so the entry is still in the graphic queue when it runs. Only
    // the completion call is made.
    DestroyObjectImmediate(&ListenerObject(destroyed));
    RunQueue();
    EXPECT_EQ(TakeProbeLines(), (Lines{"5 graphic-complete"}));
}

TEST_F(UICore, ClipRectanglesAndTheClipperRegistry)
{
    struct Case
    {
        std::vector<PalvoEngine_Rect> masks;
        PalvoEngine_Rect expected;
        bool valid;
    };
    // In the first case the overlap runs from max(0, 50) = 50 to min(100, 150) = 100 on both axes,
    // which gives a 50 by 50 rectangle. Touching masks have zero width, separate masks a negative
    // one, and both are invalid, as is an empty list; invalid results are the zero rectangle.
    const Case cases[] = {
        {{Rect(0, 0, 100, 100), Rect(50, 50, 100, 100)}, Rect(50, 50, 50, 50), true},
        {{Rect(0, 0, 100, 100), Rect(100, 0, 50, 50)}, Rect(0, 0, 0, 0), false},
        {{Rect(0, 0, 100, 100), Rect(200, 0, 50, 50)}, Rect(0, 0, 0, 0), false},
        {{}, Rect(0, 0, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        KovraArray* rects = NewArray(ClassOf(ids::kType_PalvoEngine_Rect), int32_t(c.masks.size()));
        for (size_t i = 0; i < c.masks.size(); ++i)
            StoreValue<PalvoEngine_Rect>(rects, int64_t(i), c.masks[i]);
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails the check.
        bool valid = !c.valid;
        PalvoEngine_Rect r = PalvoEngine_UI_ClipRectHelper_ComputeCompoundClipRect(rects, &valid, nullptr);
        EXPECT_EQ(valid, c.valid) << c.masks.size();
        EXPECT_EQ(Values(r), Values(c.expected));
    }
    // Touching rectangles intersect in a line, not the zero rectangle.
    EXPECT_EQ(Values(PalvoEngine_UI_ClipRectHelper_IntersectRects(Rect(0, 0, 100, 100), Rect(100, 0, 50, 50), nullptr)), Values(Rect(100, 0, 0, 50)));

    // Clippers are registered without going through the rebuild queue, so the queue is requested
    // here to make sure that it exists before RunQueue raises the canvas event.
    Queue();
    KovraObject* a = NewClipper(1);
    KovraObject* b = NewClipper(2);
    KovraObject* c = NewClipper(3);
    // The second b is ignored, leaving a, b, c. Registering null and unregistering an unknown
    // clipper change nothing. Removing a then moves the last entry, c, into its slot, which is why
    // 3 clips before 2.
    for (KovraObject* clipper : {a, b, c, b})
        PalvoEngine_UI_ClipperRegistry_Register(clipper, nullptr);
    PalvoEngine_UI_ClipperRegistry_Register(nullptr, nullptr);
    PalvoEngine_UI_ClipperRegistry_Unregister(NewClipper(9), nullptr);
    PalvoEngine_UI_ClipperRegistry_Unregister(a, nullptr);
    RunQueue();
    EXPECT_EQ(TakeProbeLines(), (Lines{"3 clip", "2 clip"}));
}

TEST_F(UICore, ATweenOnAnInactiveHostAppliesItsEndValueOnce)
{
    ScriptTests_UIListener* host = NewListener(1);
    PalvoEngine_UI_ColorTween tween = ColorTween({1, 0, 0, 0}, {0, 1, 0, 1}, 2, 1.0f, false);
    PalvoEngine_UI_ColorTween_AddOnChangedCallback(&tween, ColorHandler(host), nullptr);
    ListenerObject(host).Deactivate(kDefaultAwakeFromLoad);
    // An inactive host can't run the tween over time, so the end value is applied directly. It is
    // 1 0 0 1: mode 2 takes the colour from the start value and only alpha from the target. The
    // two frames afterwards show that nothing more is sent.
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween_StartTween(ColorRunner(host), tween, nullptr);
    Frame();
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 color 1 0 0 1"}));

    // Without a host: a warning and nothing applied.
    auto* lonely = As<PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween>(NewObject(ids::kType_PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween));
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween__ctor(lonely, nullptr);
    // This runner was never given a host through Init. The tween still carries the listener's
    // callback, so the empty output means that no value was applied.
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween_StartTween(lonely, tween, nullptr);
    EXPECT_TRUE(TakeProbeLines().empty());
    EXPECT_TRUE(Logged("no host behaviour"));
}

TEST_F(UICore, AnAlphaTweenKeepsTheStartColourAndEndsAtTheTarget)
{
    ScriptTests_UIListener* host = NewListener(1);
    PalvoEngine_UI_ColorTween tween = ColorTween({1, 0, 0, 0}, {0, 1, 0, 1}, 2, 0.1f, false);
    PalvoEngine_UI_ColorTween_AddOnChangedCallback(&tween, ColorHandler(host), nullptr);
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween_StartTween(ColorRunner(host), tween, nullptr);
    // Reads the lines without taking them, so the first step is still part of the list examined
    // below.
    EXPECT_EQ(ProbeLines().size(), 1u) << "the first step runs inside StartTween";
    for (int i = 0; i < 10; ++i)
        Frame();
    Lines lines = TakeProbeLines();
    ASSERT_GE(lines.size(), 3u);
    // Lies below every valid alpha, so the first line passes and each later one is held to not
    // falling behind its predecessor.
    float previous = -1;
    for (const std::string& line : lines)
    {
        float r, g, b, alpha;
        ASSERT_EQ(std::sscanf(line.c_str(), "1 color %f %f %f %f", &r, &g, &b, &alpha), 4) << line;
        EXPECT_EQ(std::vector<float>({r, g, b}), std::vector<float>({1, 0, 0})) << line;
        EXPECT_GE(alpha, previous) << line;
        previous = alpha;
    }
    // The last step must land exactly on the target, with no remainder from the frame length. Ten
    // frames have to cover the 0.1 duration for this to hold.
    EXPECT_EQ(lines.back(), "1 color 1 0 0 1");
}

TEST_F(UICore, ASecondStartReplacesTheFirstAndUnscaledTweensIgnoreTimeScale)
{
    ScriptTests_UIListener* host = NewListener(1);
    auto* runner = ColorRunner(host);
    // Mode 0 animates colour and alpha together, and the last argument makes the tween ignore the
    // time scale.
    PalvoEngine_UI_ColorTween toRed = ColorTween({0, 0, 0, 0}, {1, 0, 0, 1}, 0, 0.1f, true);
    PalvoEngine_UI_ColorTween toBlue = ColorTween({0, 0, 0, 0}, {0, 0, 1, 1}, 0, 0.1f, true);
    PalvoEngine_UI_ColorTween_AddOnChangedCallback(&toRed, ColorHandler(host), nullptr);
    PalvoEngine_UI_ColorTween_AddOnChangedCallback(&toBlue, ColorHandler(host), nullptr);
    time->SetTimeScale(0.0f);
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween_StartTween(runner, toRed, nullptr);
    // Discards what the first tween sent when it started. Any red component seen after this point
    // would come from a first tween that was still running.
    TakeProbeLines();
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween_StartTween(runner, toBlue, nullptr);
    for (int i = 0; i < 10; ++i)
        Frame();
    Lines lines = TakeProbeLines();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("1 color 0 0 ", 0), 0u) << "only the second tween runs: " << line;
    EXPECT_EQ(lines.back(), "1 color 0 0 1 1") << "time scale 0 does not stop an unscaled tween";
}

TEST_F(UICore, FloatTweensDeliverTheirValues)
{
    ScriptTests_UIListener* host = NewListener(1);
    // Zero-initialised, so there is no callback yet and TweenValue must simply do nothing.
    PalvoEngine_UI_FloatTween tween{};
    tween.m_StartValue = 2;
    tween.m_TargetValue = 4;
    tween.m_Duration = 0;
    PalvoEngine_UI_FloatTween_TweenValue(&tween, 0.5f, nullptr);
    EXPECT_TRUE(TakeProbeLines().empty()) << "no callback yet";
    PalvoEngine_UI_FloatTween_AddOnChangedCallback(
        &tween, As<PalvoEngine_Events_ListenerDelegate_1_System_Single>(NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Single, host, ids::kMethod_ScriptTests_UIListener_OnFloat)),
        nullptr);
    // The progress 1.5 is clamped to 1, which gives 2 + (4 - 2) * 1 = 4; unclamped it would be 5.
    // The second expected line comes from StartTween, without a frame in between.
    PalvoEngine_UI_FloatTween_TweenValue(&tween, 1.5f, nullptr);
    auto* runner = As<PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween>(NewObject(ids::kType_PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween));
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween__ctor(runner, nullptr);
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween_Init(runner, host, nullptr);
    PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween_StartTween(runner, tween, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 float 4", "1 float 4"})) << "clamped; a zero duration ends at once";
}

TEST_F(UICore, TheGraphicRegistryKeepsOneEntryAndEmptiedSets)
{
    PalvoEngine_Canvas* canvas = NewCanvas("UI");
    auto* graphic = As<PalvoEngine_UI_Graphic>(NewScript(NewRect("Graphic")->GetGameObject(), "ModernQuadGraphic"));
    // Asked for before any registration, this returns the shared empty list, which is kept to
    // compare with the canvas's own set later.
    KovraObject* empty = PalvoEngine_UI_GraphicRegistry_GetGraphicsForCanvas(canvas, nullptr);
    PalvoEngine_UI_GraphicRegistry_RegisterGraphicForCanvas(canvas, graphic, nullptr);
    PalvoEngine_UI_GraphicRegistry_RegisterGraphicForCanvas(canvas, graphic, nullptr);
    // A null canvas is ignored here and in the unregister call below, so the set holds one entry
    // after three registrations.
    PalvoEngine_UI_GraphicRegistry_RegisterGraphicForCanvas(nullptr, graphic, nullptr);
    KovraObject* set = PalvoEngine_UI_GraphicRegistry_GetGraphicsForCanvas(canvas, nullptr);
    EXPECT_NE(set, empty);
    EXPECT_EQ(palvo_ui::SetCount(set), 1);
    // Removes the graphic but leaves the canvas's entry in the registry, so a later registration
    // can fill the same set again.
    PalvoEngine_UI_GraphicRegistry_UnregisterGraphicForCanvas(canvas, graphic, nullptr);
    PalvoEngine_UI_GraphicRegistry_UnregisterGraphicForCanvas(nullptr, graphic, nullptr);
    EXPECT_EQ(PalvoEngine_UI_GraphicRegistry_GetGraphicsForCanvas(canvas, nullptr), set) << "an emptied set, not the shared list";
    EXPECT_EQ(palvo_ui::SetCount(set), 0);
}
}
