// The UI event system through the runtime: payloads, dispatch to receivers, the raycaster
// registry, the event system's selection, module choice and hit order, and the module base's
// helpers, on real objects.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace ui_event_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Lines = std::vector<std::string>;
using Hit = PalvoEngine_UI_UIRaycastHit;
using HitList = System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit;
using Functor = PalvoEngine_UI_EventFunctor_1_System_Object;

// Shared fixture for every test here: static helpers build managed payloads, scripts and cameras,
// and send events through the generated dispatch calls. Probe scripts write lines such as "1
// down", and TakeProbeLines both returns and drops them, so each expectation sees just what
// happened since the previous one. A test that skips a read leaves its lines for the next
// expectation.
class UIEvents : public UITest
{
protected:
    static PalvoEngine_GameObject* Managed(Palvo::GameObject& go) { return Wrapper<PalvoEngine_GameObject>(&go); }
    // Goes from a managed script to its native half through the cached pointer. The casts check
    // nothing at run time, so the argument has to be a script whose native object is a Behaviour.
    static Behaviour* NativeOf(void* script) { return static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(static_cast<ScriptingObject*>(script))); }

    // The id becomes the prefix of the lines this receiver writes, so ids must differ within a
    // test for the order of calls to be readable.
    static ScriptTests_EventReceiverProbe* NewReceiver(Palvo::GameObject& go, int32_t id)
    {
        auto* r = reinterpret_cast<ScriptTests_EventReceiverProbe*>(NewScript(go, "EventReceiverProbe"));
        r->id = id;
        return r;
    }
    static PalvoEngine_UI_EventSystem* NewEventSystem(Palvo::GameObject& go)
    {
        return reinterpret_cast<PalvoEngine_UI_EventSystem*>(NewScript(go, "EventSystem", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    // Creation takes two steps, the allocation by type id and then the constructor call, and the
    // defaults the tests read come with the second. The system may be null for tests that never go
    // through an event system.
    static PalvoEngine_UI_PointerEventInfo* NewPointer(PalvoEngine_UI_EventSystem* system = nullptr)
    {
        auto* p = As<PalvoEngine_UI_PointerEventInfo>(NewObject(ids::kType_PalvoEngine_UI_PointerEventInfo));
        PalvoEngine_UI_PointerEventInfo__ctor(p, system, nullptr);
        return p;
    }
    // A plain payload, neither pointer nor axis. It suits events that need no extra data, such as
    // cancel, and is the wrong type for a move.
    static PalvoEngine_UI_EventInfo* NewBase(PalvoEngine_UI_EventSystem* system = nullptr)
    {
        auto* p = As<PalvoEngine_UI_EventInfo>(NewObject(ids::kType_PalvoEngine_UI_EventInfo));
        PalvoEngine_UI_EventInfo__ctor(p, system, nullptr);
        return p;
    }
    static HitList* NewHits()
    {
        auto* list = As<HitList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit));
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit__ctor(list, nullptr);
        return list;
    }
    // The generated getter takes a non-const list, hence the const_cast; nothing is written. The
    // hit comes back by value, so changing it does not change the list.
    static Hit HitAt(const HitList* list, int32_t i) { return System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_get_Item(const_cast<HitList*>(list), i, nullptr); }
    // EXPECT is used because gtest's ASSERT macros need a function returning void. On failure the
    // error text is reported and null is still returned.
    static Camera* NewCamera(const char* name)
    {
        std::string error;
        auto* camera = static_cast<Camera*>(AddComponentByName(*NewGameObject(name), "Camera", &error));
        EXPECT_NE(camera, nullptr) << error;
        return camera;
    }
    // Each handler getter returns a functor typed for its own receiver interface, while the shared
    // dispatch body takes the Object form. The cast changes the static type alone; the functor
    // stays the same object.
    static Functor* F(void* functor) { return reinterpret_cast<Functor*>(functor); }

    // The shared Object body learns which receiver interface to look for from the method argument.
    // Functor and method must therefore name the same event, here pointer down, or receivers of
    // one kind would be handed to the functor of another.
    static bool SendDown(Palvo::GameObject& go, PalvoEngine_UI_EventInfo* data)
    {
        return PalvoEngine_UI_EventDispatch_Execute_Object(Managed(go), data, F(PalvoEngine_UI_EventDispatch_get_pointerDownHandler(nullptr)),
                                                           MethodOf(ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IPointerDownReceiver));
    }
    // Null becomes the text "none", so a missing object shows up as a readable mismatch and its
    // name is never asked for.
    static std::string NameOf(PalvoEngine_GameObject* go)
    {
        return go ? Text(PalvoEngine_Object_get_name(go, nullptr)) : std::string("none");
    }
};

// ---- payloads ------------------------------------------------------------------------------------
TEST_F(UIEvents, PointerPressKeepsTheLastPressAndAClearedHitIsEmpty)
{
    PalvoEngine_UI_PointerEventInfo* p = NewPointer();
    EXPECT_EQ(p->pointerId, -1);
    EXPECT_TRUE(p->useDragThreshold);
    EXPECT_EQ(p->hovered->_size, 0);
    PalvoEngine_GameObject* a = Managed(*NewGameObject("A"));
    PalvoEngine_GameObject* b = Managed(*NewGameObject("B"));
    // Writing A and then B moves A to lastPress. The second write of B must change nothing: if it
    // shifted the values again, lastPress would become B and the object pressed before it would be
    // lost.
    PalvoEngine_UI_PointerEventInfo_set_pointerPress(p, a, nullptr);
    PalvoEngine_UI_PointerEventInfo_set_pointerPress(p, b, nullptr);
    PalvoEngine_UI_PointerEventInfo_set_pointerPress(p, b, nullptr);
    EXPECT_EQ(NameOf(p->lastPress), "A") << "the same object written twice leaves lastPress";
    PalvoEngine_UI_PointerEventInfo_set_pointerPress(p, nullptr, nullptr);
    EXPECT_EQ(NameOf(p->lastPress), "B") << "none moves the object to lastPress";
    EXPECT_EQ(p->m_PointerPress, nullptr);

    // The hit of a fresh payload has no object, so its text is empty, yet its normal points up (0,
    // 1, 0). That differs from the all-zero hit FindFirstRaycast returns when it finds nothing, so
    // the two kinds of empty are not interchangeable.
    Hit hit = p->pointerCurrentRaycast;
    EXPECT_EQ(Text(PalvoEngine_UI_UIRaycastHit_ToString(&hit, nullptr)), "");
    EXPECT_EQ(hit.worldNormal.x, 0.0f);
    EXPECT_EQ(hit.worldNormal.y, 1.0f);
    EXPECT_EQ(hit.worldNormal.z, 0.0f);
    // The camera getter has to cope with a hit that came from no raycaster and answer null.
    EXPECT_EQ(PalvoEngine_UI_PointerEventInfo_get_enterEventCamera(p, nullptr), nullptr);
}

// ---- dispatch ------------------------------------------------------------------------------------
TEST_F(UIEvents, ExecuteReachesEnabledReceiversInOrderPastOneThatRaises)
{
    Palvo::GameObject& go = *NewGameObject("Target");
    ScriptTests_EventReceiverProbe* first = NewReceiver(go, 1);
    PalvoEngine_UI_EventInfo* data = NewPointer();
    // Enabling goes through the native Behaviour, the state by which dispatch decides who may
    // receive. With the one receiver off, Execute finds nobody and returns false.
    NativeOf(first)->SetEnabled(false);
    EXPECT_FALSE(SendDown(go, data)) << "a disabled receiver alone";
    EXPECT_EQ(TakeProbeLines(), Lines{});

    NativeOf(first)->SetEnabled(true);
    NewReceiver(go, 2);
    // The probe writes its line before it raises, so "1 down" still appears. The line from
    // receiver 2 then proves that the exception was caught per receiver and did not end the loop.
    first->raise = true;
    EXPECT_TRUE(SendDown(go, data));
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 down", "2 down"}));
    EXPECT_TRUE(Logged("InvalidOperationException")) << "the raised exception is logged";
}

TEST_F(UIEvents, HierarchySendsReachTheFirstReceiverUpTheChain)
{
    // The receiver sits on the parent alone, so the search starting at the child has to climb one
    // level. The returned object is the one that took the event, not the one it was sent to.
    UI::RectTransform* parent = NewRect("Parent");
    UI::RectTransform* child = NewRect("Child", parent);
    NewReceiver(parent->GetGameObject(), 1);
    auto* up = PalvoEngine_UI_EventDispatch_ExecuteHierarchy_Object(Managed(child->GetGameObject()), NewPointer(),
                                                                    F(PalvoEngine_UI_EventDispatch_get_pointerDownHandler(nullptr)),
                                                                    MethodOf(ids::kMethod_PalvoEngine_UI_EventDispatch_ExecuteHierarchy_IPointerDownReceiver));
    EXPECT_EQ(NameOf(up), "Parent");
    EXPECT_EQ(TakeProbeLines(), Lines{"1 down"});

    // This lookup takes neither payload nor functor: it answers which object would receive the
    // event. A null start gives null.
    const KovraMethodInfo* handler = MethodOf(ids::kMethod_PalvoEngine_UI_EventDispatch_GetEventHandler_IPointerDownReceiver);
    EXPECT_EQ(NameOf(PalvoEngine_UI_EventDispatch_GetEventHandler_Object(Managed(child->GetGameObject()), handler)), "Parent");
    EXPECT_EQ(PalvoEngine_UI_EventDispatch_GetEventHandler_Object(nullptr, handler), nullptr);
    // Deactivating the parent also makes the child inactive in the hierarchy, although the child's
    // own setting is untouched. The search starts from that child and must not find the receiver
    // above it.
    parent->GetGameObject().Deactivate(kDefaultAwakeFromLoad);
    EXPECT_EQ(PalvoEngine_UI_EventDispatch_GetEventHandler_Object(Managed(child->GetGameObject()), handler), nullptr) << "inside an inactive parent";
}

TEST_F(UIEvents, AMoveWithAPlainPayloadIsRefusedAndLogged)
{
    Palvo::GameObject& go = *NewGameObject("Target");
    NewReceiver(go, 1);
    // The result is true even though the receiver is never called: it says that an enabled
    // receiver was found, not that the call succeeded. The payload type is checked afterwards, and
    // the resulting exception is logged, not passed to the caller.
    EXPECT_TRUE(PalvoEngine_UI_EventDispatch_Execute_Object(Managed(go), NewBase(), F(PalvoEngine_UI_EventDispatch_get_moveHandler(nullptr)),
                                                            MethodOf(ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IMoveReceiver)));
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "the receiver is not called";
    EXPECT_TRUE(Logged("ArgumentException"));
    EXPECT_TRUE(Logged("Invalid type: PalvoEngine.UI.EventInfo passed to event expecting PalvoEngine.UI.AxisEventInfo"));
}

// ---- raycaster registry --------------------------------------------------------------------------
TEST_F(UIEvents, ARaycasterEnabledTwiceIsListedOnceAndDefaultsToTheLowestPriorities)
{
    // The registry's list is shared by the whole process and may already hold entries, so the
    // checks compare with the size found here, not with fixed numbers. Reading it as a list of
    // Object is enough because only the size is used.
    auto* list = reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(PalvoEngine_UI_RaycasterRegistry_GetRaycasters(nullptr));
    int32_t before = list->_size;
    // Adding the script enables it, and that alone registers the raycaster. The direct OnEnable
    // call that follows is thus a second registration and must not add a duplicate, which would
    // make one raycaster report its hits twice.
    auto* r = reinterpret_cast<PalvoEngine_UI_RaycasterBase*>(NewScript(*NewGameObject("Raycaster"), "RaycasterProbe"));
    EXPECT_EQ(list->_size, before + 1);
    PalvoEngine_UI_RaycasterBase_OnEnable(r, nullptr);
    EXPECT_EQ(list->_size, before + 1) << "enabled twice";
    // Disabling removes the single entry. The direct OnDisable call after it finds nothing to
    // remove and has to leave the other entries alone.
    NativeOf(r)->SetEnabled(false);
    EXPECT_EQ(list->_size, before);
    PalvoEngine_UI_RaycasterBase_OnDisable(r, nullptr);
    EXPECT_EQ(list->_size, before) << "not registered: nothing changes";
    // INT_MIN is the lowest int32 value, so a raycaster that keeps these defaults never ranks
    // above one that supplies a priority of its own.
    EXPECT_EQ(PalvoEngine_UI_RaycasterBase_get_sortOrderPriority(r, nullptr), INT_MIN);
    EXPECT_EQ(PalvoEngine_UI_RaycasterBase_get_renderOrderPriority(r, nullptr), INT_MIN);
}

// ---- event system --------------------------------------------------------------------------------
TEST_F(UIEvents, TheFirstEnabledSystemIsCurrentUntilItIsDisabled)
{
    // Creation order matters: each system is enabled as it is created, so First becomes current
    // before Second exists.
    PalvoEngine_UI_EventSystem* first = NewEventSystem(*NewGameObject("First"));
    NewEventSystem(*NewGameObject("Second"));
    EXPECT_EQ(PalvoEngine_UI_EventSystem_get_current(nullptr), first);
    NativeOf(first)->SetEnabled(false);
    EXPECT_EQ(PalvoEngine_UI_EventSystem_get_current(nullptr), nullptr) << "the other does not take over";
}

TEST_F(UIEvents, SelectionSendsDeselectAndSelectOnlyOnAChange)
{
    PalvoEngine_UI_EventSystem* system = NewEventSystem(*NewGameObject("Events"));
    Palvo::GameObject& a = *NewGameObject("A");
    Palvo::GameObject& b = *NewGameObject("B");
    NewReceiver(a, 1);
    ScriptTests_EventReceiverProbe* rb = NewReceiver(b, 2);
    // Going from no selection to A sends one select and no deselect, as there is no earlier object
    // to tell. Repeating the call must stay silent, and going back to null sends the deselect
    // alone.
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(system, Managed(a), nullptr);
    EXPECT_EQ(TakeProbeLines(), Lines{"1 select"});
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(system, Managed(a), nullptr);
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "selecting the selection";
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(system, nullptr, nullptr);
    EXPECT_EQ(TakeProbeLines(), Lines{"1 deselect"});

    // Makes receiver 2 ask for A while it is still handling its own select. If that nested request
    // were carried out, "2 deselect" and "1 select" would follow and the selection would end as A.
    // Instead it is refused with a log line and B stays selected.
    rb->reselect = Managed(a);
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(system, Managed(b), nullptr);
    EXPECT_EQ(TakeProbeLines(), Lines{"2 select"}) << "the nested change is ignored";
    EXPECT_EQ(NameOf(PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr)), "B");
    EXPECT_TRUE(Logged("Attempting to select A"));
    // The flag that refuses nested changes must be down again once the outer call returns; left
    // set, it would block every later selection.
    EXPECT_FALSE(PalvoEngine_UI_EventSystem_get_alreadySelecting(system, nullptr));
}

TEST_F(UIEvents, ASupportedModuleThatDoesNotAskIsChosenAndProcessesFromTheNextFrame)
{
    Palvo::GameObject& go = *NewGameObject("Events");
    NewEventSystem(go);
    auto* module = reinterpret_cast<ScriptTests_InputModuleProbe*>(NewScript(go, "InputModuleProbe"));
    module->id = 1;
    // Drops any lines written while the module was being added, so that the next read holds the
    // first frame's lines alone.
    TakeProbeLines();
    // The first frame only chooses the module: it is updated, then activated, and does not
    // process. In the second frame nothing changes hands, so update is followed by process.
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 update", "1 activate"}));
    Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 update", "1 process"}));
}

TEST_F(UIEvents, HitsSortByCameraDepthThenDistanceThenIndex)
{
    PalvoEngine_UI_EventSystem* system = NewEventSystem(*NewGameObject("Events"));
    auto* list = reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(PalvoEngine_UI_RaycasterRegistry_GetRaycasters(nullptr));
    // Empties the shared registry before the probes are created, so that hits from raycasters of
    // earlier tests cannot mix into the order. It must come before the loop, since each probe
    // registers itself when added.
    System_Collections_Generic_List_1_System_Object_Clear(list, nullptr);
    Camera* low = NewCamera("Low");
    Camera* high = NewCamera("High");
    // Raises this camera above the default depth of the other one. Low is registered first and its
    // hits are nearer, so High's hits can lead the result only if camera depth is compared before
    // distance.
    high->SetDepth(1);
    struct Source
    {
        Camera* camera;
        std::vector<std::pair<const char*, float>> hits;  // name, distance
    };
    const Source sources[] = {{low, {{"L1", 1}, {"L2", 1}}}, {high, {{"H1", 5}, {"H2", 2}, {"H3", 2}}}};
    for (const Source& s : sources)
    {
        // Each probe reports the hits stored in its own list, and its camera supplies the depth
        // the sort compares. Both have to be filled in before RaycastAll runs.
        auto* r = reinterpret_cast<ScriptTests_RaycasterProbe*>(NewScript(*NewGameObject("Raycaster"), "RaycasterProbe"));
        r->cameraOfProbe = Wrapper<PalvoEngine_Camera>(s.camera);
        for (const auto& [name, distance] : s.hits)
        {
            // All fields start at zero, so apart from object and distance the hits of one probe
            // are equal and no other sort key can decide between them.
            Hit h{};
            h.gameObject = Managed(*NewGameObject(name));
            h.distance = distance;
            System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(r->hits, h, nullptr);
        }
    }
    HitList* results = NewHits();
    PalvoEngine_UI_EventSystem_RaycastAll(system, NewPointer(system), results, nullptr);
    Lines order;
    for (int32_t i = 0; i < results->_size; ++i)
        order.push_back(NameOf(HitAt(results, i).gameObject));
    // High's hits come first: H2 and H3 tie at 2 and keep their order, then H1 at 5. Low's two
    // follow, tied at 1, although they are nearest of all.
    EXPECT_EQ(order, (Lines{"H2", "H3", "H1", "L1", "L2"}));
}

// Hits that come in order stay as they are; one pair out of order anywhere, even the last, still
// gets the whole list sorted.
TEST_F(UIEvents, HitsInOrderOrWithOnePairOutOfOrderComeBackNearestFirst)
{
    PalvoEngine_UI_EventSystem* system = NewEventSystem(*NewGameObject("Events"));
    auto* list = reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(PalvoEngine_UI_RaycasterRegistry_GetRaycasters(nullptr));
    System_Collections_Generic_List_1_System_Object_Clear(list, nullptr);
    // A single raycaster supplies all hits, so camera depth cannot separate them and distance
    // alone decides, with the position in the list breaking ties.
    auto* r = reinterpret_cast<ScriptTests_RaycasterProbe*>(NewScript(*NewGameObject("Raycaster"), "RaycasterProbe"));
    struct Case
    {
        std::vector<float> distances;  // of hits "A", "B", "C", "D" in that order
        Lines order;
    };
    // The out-of-order pair is last in {1, 2, 3, 0}, first in {2, 1, 3, 4} and everywhere in {4,
    // 3, 2, 1}. A check for sorted input that stopped early would miss the first of these and
    // leave "D" at the end. Four equal distances must come back in list order.
    const Case cases[] = {
        {{1, 2, 3, 4}, {"A", "B", "C", "D"}},
        {{1, 2, 3, 0}, {"D", "A", "B", "C"}},
        {{2, 1, 3, 4}, {"B", "A", "C", "D"}},
        {{4, 3, 2, 1}, {"D", "C", "B", "A"}},
        {{1, 1, 1, 1}, {"A", "B", "C", "D"}},
    };
    const char* names[] = {"A", "B", "C", "D"};
    for (const Case& c : cases)
    {
        // The same raycaster serves every case, so its hits are cleared first; otherwise the
        // second case would return eight hits instead of four.
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Clear(r->hits, nullptr);
        for (size_t i = 0; i < c.distances.size(); ++i)
        {
            Hit h{};
            h.gameObject = Managed(*NewGameObject(names[i]));
            h.distance = c.distances[i];
            System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(r->hits, h, nullptr);
        }
        HitList* results = NewHits();
        PalvoEngine_UI_EventSystem_RaycastAll(system, NewPointer(system), results, nullptr);
        Lines order;
        for (int32_t i = 0; i < results->_size; ++i)
            order.push_back(NameOf(HitAt(results, i).gameObject));
        EXPECT_EQ(order, c.order) << c.order.front();
    }
}

// ---- module base ---------------------------------------------------------------------------------
TEST_F(UIEvents, MoveDirectionsAndTheFirstHitWithAnObject)
{
    // The vector (0.3, 0.5) is about 0.58 long and gives no direction, while (0.5, -0.5), about
    // 0.71 long, does. In the second the axes are equally strong, and the tie goes to the vertical
    // one.
    EXPECT_EQ(PalvoEngine_UI_InputModuleBase_DetermineMoveDirection_Single_Single(0.3f, 0.5f, nullptr), 4) << "None";
    EXPECT_EQ(PalvoEngine_UI_InputModuleBase_DetermineMoveDirection_Single_Single(0.5f, -0.5f, nullptr), 3) << "Down";
    HitList* hits = NewHits();
    // This hit has no object but a distinct distance and normal. If the search returned it by
    // mistake, 3 and 1 would show up in place of the zeros expected from an empty result.
    Hit empty{};
    empty.distance = 3;
    empty.worldNormal = PalvoEngine_Vector3{0, 1, 0};
    System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(hits, empty, nullptr);
    Hit first = PalvoEngine_UI_InputModuleBase_FindFirstRaycast(hits, nullptr);
    EXPECT_EQ(first.distance, 0.0f);
    EXPECT_EQ(first.worldNormal.y, 0.0f) << "all zero, normal too";
}

TEST_F(UIEvents, EnterAndExitFollowThePointerUpToTheCommonAncestor)
{
    // The tree is Parent with children A and B, and Inner under B. The receiver ids 0 to 3 stand
    // for Parent, A, B and Inner.
    Palvo::GameObject& events = *NewGameObject("Events");
    NewEventSystem(events);
    auto* module = reinterpret_cast<PalvoEngine_UI_InputModuleBase*>(NewScript(events, "InputModuleProbe"));
    UI::RectTransform* parent = NewRect("Parent");
    UI::RectTransform* a = NewRect("A", parent);
    UI::RectTransform* b = NewRect("B", parent);
    UI::RectTransform* inner = NewRect("Inner", b);
    NewReceiver(parent->GetGameObject(), 0);
    NewReceiver(a->GetGameObject(), 1);
    NewReceiver(b->GetGameObject(), 2);
    NewReceiver(inner->GetGameObject(), 3);
    // One payload has to serve all three calls, because it remembers which objects the pointer is
    // over. A new payload would know of no earlier objects and no exits would be sent.
    PalvoEngine_UI_PointerEventInfo* p = NewPointer();
    TakeProbeLines();
    // The walk starts at Inner and climbs to the root, so the hovered list becomes Inner, B,
    // Parent.
    PalvoEngine_UI_InputModuleBase_HandlePointerExitAndEnter(module, p, Managed(inner->GetGameObject()), nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"3 enter", "2 enter", "0 enter"})) << "nothing to nested: nearest first";
    // Parent is the nearest ancestor common to Inner and A, so exits stop below it (Inner, B) and
    // so do enters (A). Parent stays in the hovered list, which now reads Parent, A.
    PalvoEngine_UI_InputModuleBase_HandlePointerExitAndEnter(module, p, Managed(a->GetGameObject()), nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"3 exit", "2 exit", "1 enter"})) << "the parent gets neither";
    // With no new object there is no common ancestor to stop at. Everything still hovered gets an
    // exit in list order, Parent before A, and the list is emptied.
    PalvoEngine_UI_InputModuleBase_HandlePointerExitAndEnter(module, p, nullptr, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"0 exit", "1 exit"})) << "exits in list order";
    EXPECT_EQ(p->hovered->_size, 0);
}

// ---- graphic raycaster ---------------------------------------------------------------------------
class UIGraphicRaycaster : public UIEvents
{
protected:
    // Builds an overlay canvas with a raycaster on top of the base fixture. The order counts: base
    // set-up first, then the screen, then the canvas, and last the raycaster, which goes on the
    // canvas's own object.
    void SetUp() override
    {
        UIEvents::SetUp();
        // The factory must be in place before CreateScreenManager is called. The 300 by 400 size
        // is what the tests' points rely on: (150, 200) is the centre, and 301 across or 401 up
        // lies outside.
        SetScreenManagerFactory([]() -> ScreenManager* { return new ScreenManager(300, 400); });
        CreateScreenManager();
        canvasRect = NewRect("UI");
        UI::Canvas* native = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
        // The render mode is stored before the canvas joins its object and runs its load step, so
        // it is already an overlay canvas when it starts.
        native->SetStoredRenderMode(UI::kCanvasOverlay);
        canvasRect->GetGameObject().AddComponentInternal(native);
        native->OnAfterLoad(4);
        canvas = reinterpret_cast<PalvoEngine_Canvas*>(GetOrCreateManagedWrapper(native));
        raycaster = reinterpret_cast<PalvoEngine_UI_GraphicRaycaster*>(NewScript(ListenerObject(canvas), "GraphicRaycaster", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    // Undoes SetUp in reverse, with the base fixture last. The camera registry is replaced by an
    // empty one so that no camera of this test is found by the next.
    void TearDown() override
    {
        GetCameraRegistry() = CameraRegistry();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        UIEvents::TearDown();
    }
    // Adds a graphic covering x to x + w and y to y + h. With both anchors and the pivot at (0,
    // 0), position and size are measured from the parent's lower left corner: 50, 50, 100, 100
    // covers 50 to 150 on each axis. Without a parent it goes under the overlay canvas. It cannot
    // be hit until the next Draw gives it a depth.
    PalvoEngine_UI_Graphic* NewGraphic(const char* name, float x, float y, float w, float h, UI::RectTransform* parent = nullptr)
    {
        UI::RectTransform* rect = NewRect(name, parent ? parent : canvasRect);
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(0, 0));
        rect->SetPivot(Vector2f(0, 0));
        rect->SetAnchoredPosition(Vector2f(x, y));
        rect->SetSizeDelta(Vector2f(w, h));
        // The renderer is in place before the graphic script is added, so the graphic has one from
        // the moment it is enabled.
        auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
        rect->GetGameObject().AddComponentInternal(renderer);
        renderer->OnAfterLoad(4);
        return reinterpret_cast<PalvoEngine_UI_Graphic*>(NewScript(rect->GetGameObject(), "ModernQuadGraphic"));
    }
    // The canvas draws: its graphics get their depths.
    void Draw(UI::Canvas* extra = nullptr)
    {
        // Called for its effect, with the result dropped: the rebuild queue has to exist before
        // the will-render event goes out, or the new graphics would not be rebuilt for it.
        PalvoEngine_UI_CanvasRebuildQueue_get_instance(nullptr);
        PalvoEngine_Canvas_SendWillRenderCanvases(nullptr);
        auto* native = static_cast<UI::Canvas*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(canvas)));
        native->UpdateBatches(false);
        // Batching can leave work running in jobs. Waiting here makes sure the depths are written
        // before a cast reads them.
        native->GetDrawData().WaitForJobs();
        // The extra canvas is batched in the same way. The will-render event above is sent once
        // and serves both canvases.
        if (extra)
        {
            extra->UpdateBatches(false);
            extra->GetDrawData().WaitForJobs();
        }
    }
    // Calls the raycaster directly, not through the event system, so the order seen is the
    // raycaster's own. Each cast starts with a new payload and an empty hit list. Distances are
    // appended to the caller's vector without clearing it, so a vector used for two casts holds
    // both sets.
    Lines Cast(float x, float y, std::vector<float>* distances = nullptr, PalvoEngine_UI_GraphicRaycaster* with = nullptr)
    {
        if (!with) with = raycaster;
        PalvoEngine_UI_PointerEventInfo* p = NewPointer();
        p->position = PalvoEngine_Vector2{x, y};
        HitList* hits = NewHits();
        PalvoEngine_UI_GraphicRaycaster_Raycast_PointerEventInfo_List_1_PalvoEngine_UI_UIRaycastHit_(with, p, hits, nullptr);
        Lines names;
        for (int32_t i = 0; i < hits->_size; ++i)
        {
            names.push_back(NameOf(HitAt(hits, i).gameObject));
            if (distances) distances->push_back(HitAt(hits, i).distance);
        }
        return names;
    }

    PalvoEngine_Canvas* canvas = nullptr;
    UI::RectTransform* canvasRect = nullptr;
    PalvoEngine_UI_GraphicRaycaster* raycaster = nullptr;
};

TEST_F(UIGraphicRaycaster, OverlayHitsAreFrontMostFirstAtDistanceZero)
{
    // Back covers 0 to 100 and Front 50 to 150 on both axes, so (75, 75) lies in both and (10, 10)
    // in Back alone.
    NewGraphic("Back", 0, 0, 100, 100);
    NewGraphic("Front", 50, 50, 100, 100);
    Draw();
    // Asks for both 2D (1) and 3D (2) objects to block, the strictest setting, to show that an
    // overlay canvas ignores it.
    PalvoEngine_UI_GraphicRaycaster_set_blockingObjects(raycaster, 3, nullptr);
    std::vector<float> distances;
    EXPECT_EQ(Cast(75, 75, &distances), (Lines{"Front", "Back"})) << "the later drawn first";
    EXPECT_EQ(distances, (std::vector<float>{0, 0})) << "overlay: no blocking whatever the setting";
    EXPECT_EQ(Cast(10, 10), Lines{"Back"});
    EXPECT_EQ(PalvoEngine_UI_GraphicRaycaster_get_eventCamera(raycaster, nullptr), nullptr);
    EXPECT_EQ(PalvoEngine_UI_GraphicRaycaster_get_sortOrderPriority(raycaster, nullptr), 0) << "the canvas's sorting order";
}

// Past a few hits the order still comes from the depths: 70 stacked graphics, the last drawn first.
TEST_F(UIGraphicRaycaster, ManyStackedHitsComeDeepestFirst)
{
    constexpr int kStacked = 70;
    std::vector<std::string> names;
    for (int i = 0; i < kStacked; ++i)
    {
        names.push_back("G" + std::to_string(i));
        NewGraphic(names.back().c_str(), 0, 0, 100, 100);
    }
    Draw();
    const Lines hits = Cast(50, 50);
    // A fatal check, because the loop below indexes all 70 entries and would read past the end of
    // a shorter list.
    ASSERT_EQ(hits.size(), size_t(kStacked));
    // The order is reversed against creation: hit 0 is G69 and hit 69 is G0.
    for (int i = 0; i < kStacked; ++i)
        EXPECT_EQ(hits[size_t(i)], names[size_t(kStacked - 1 - i)]) << i;
}

TEST_F(UIGraphicRaycaster, PointsOffTheScreenUndrawnAndNonTargetGraphicsHitNothing)
{
    // Big reaches from -100 to 19900 on both axes, so every outside point tested below still lies
    // within it. The screen bounds are the one thing that can reject those points.
    PalvoEngine_UI_Graphic* big = NewGraphic("Big", -100, -100, 20000, 20000);
    Draw();
    // Added after Draw, so its depth is still -1. It does cover (10, 10), which means that only
    // the missing depth keeps it out of the result.
    PalvoEngine_UI_Graphic* late = NewGraphic("Late", 0, 0, 50, 50);
    EXPECT_EQ(PalvoEngine_UI_Graphic_get_depth(late, nullptr), -1);
    EXPECT_EQ(Cast(10, 10), Lines{"Big"}) << "not yet drawn: never reported";
    const std::pair<float, float> outside[] = {{-50, -50}, {10000, 10000}, {301, 10}, {10, 401}};
    for (const auto& [x, y] : outside)
        EXPECT_EQ(Cast(x, y), Lines{}) << x << ", " << y;
    PalvoEngine_UI_Graphic_set_raycastTarget(big, false, nullptr);
    EXPECT_EQ(Cast(10, 10), Lines{}) << "raycastTarget off";
    EXPECT_EQ(ErrorCount(), 0);
}

// A 3D cast that meets a wall at a set distance along every ray.
class WallDouble : public IRaycast
{
public:
    // Answers no hits. Of the casts in this double, the single Raycast below is the one that finds
    // the wall.
    int IntersectSegments(const RaycastSegment*, int, SegmentHit*, uint32_t, bool, int, int, bool) override { return 0; }
    bool Raycast(const Ray&, RaycastHit& hit, float maxDistance, uint32_t, int) override
    {
        // A wall beyond the cast's length is a miss; one exactly at the limit still counts as met.
        if (distance > maxDistance) return false;
        // Clears the caller's hit first, so no field keeps a value from an earlier cast. Only the
        // distance is then filled in.
        hit = RaycastHit{};
        hit.distance = distance;
        return true;
    }
    void RaycastAll(const Ray&, dynamic_array<RaycastHit, alignof(RaycastHit)>&, float, uint32_t, int) override {}
    Palvo::GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
    float distance = 0;
};

// Adds a main camera and a second canvas in the world, with its own raycaster and a graphic, next
// to the overlay canvas of the base fixture. Tests move the world canvas with PlaceAt and cast
// through worldRaycaster.
class UIWorldRaycaster : public UIGraphicRaycaster
{
protected:
    void SetUp() override
    {
        UIGraphicRaycaster::SetUp();
        Palvo::GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
        eye->SetTag(kMainCameraTag);
        // The camera was created before its object got the main camera tag. Switching the object
        // off and on runs the camera's disable and enable steps again with the tag in place.
        eye->SetActive(false);
        eye->SetActive(true);
        camera = static_cast<Camera*>(eye->FindComponentOfClass(Camera::kClassID));
        worldRect = NewRect("World");
        world = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
        worldRect->GetGameObject().AddComponentInternal(world);
        world->OnAfterLoad(4);
        // With a size of zero the corner that children are anchored to falls on the canvas's own
        // position. Plate, placed at -2 with size 4, is thus centred there and stays centred when
        // the canvas turns.
        worldRect->SetSizeDelta(Vector2f(0, 0));
        worldRaycaster = reinterpret_cast<PalvoEngine_UI_GraphicRaycaster*>(NewScript(worldRect->GetGameObject(), "GraphicRaycaster", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        NewGraphic("Plate", -2, -2, 4, 4, worldRect);
        Draw(world);
    }
    void TearDown() override
    {
        // The wall double is a local variable of a test body and is gone by now, so the global
        // pointer to it is cleared before the base tear-down destroys anything else.
        SetIRaycast(nullptr);
        UIGraphicRaycaster::TearDown();
    }
    // The world canvas this far in front of the main camera at the origin.
    void PlaceAt(float z) { worldRect->SetLocalPosition(Vector3f(0, 0, z)); }
    // Points are in screen pixels, so (150, 200) sends the ray through the middle of the view,
    // where a canvas placed by PlaceAt lies.
    Lines CastWorld(float x, float y, std::vector<float>* distances = nullptr) { return Cast(x, y, distances, worldRaycaster); }

    Camera* camera = nullptr;
    UI::RectTransform* worldRect = nullptr;
    UI::Canvas* world = nullptr;
    PalvoEngine_UI_GraphicRaycaster* worldRaycaster = nullptr;
};

// The plate 10 in front lies 10 along the centre ray, 9.7 from where the ray starts on the near
// plane; turned 180 degrees it faces away and counts only when reversed graphics are allowed.
TEST_F(UIWorldRaycaster, AWorldGraphicFacingAwayIsSkippedUnlessAllowed)
{
    // Moving the canvas after it was drawn needs no new Draw: the graphics keep their depths and
    // the cast uses the current transform.
    PlaceAt(10);
    std::vector<float> distances;
    EXPECT_EQ(CastWorld(150, 200, &distances), Lines{"Plate"});
    ASSERT_EQ(distances.size(), 1u);
    EXPECT_NEAR(distances[0], 9.7f, 1e-4f) << "from the near plane at 0.3";
    // The angle is in radians, half a turn about the vertical axis. The plate still lies under the
    // centre ray, so only the way it faces can remove it.
    worldRect->SetLocalRotation(EulerToQuaternion(Vector3f(0, 3.14159265f, 0)));
    EXPECT_EQ(CastWorld(150, 200), Lines{}) << "turned 180 degrees";
    PalvoEngine_UI_GraphicRaycaster_set_ignoreReversedGraphics(worldRaycaster, false, nullptr);
    EXPECT_EQ(CastWorld(150, 200), Lines{"Plate"}) << "reversed graphics allowed";
}

// A wall 5 in front of the camera is met 4.7 along the ray: it hides the plate at 10 (9.7 along
// it) but not the plate at 4 (3.7), and only when 3D objects block.
TEST_F(UIWorldRaycaster, AColliderInFrontHidesTheGraphicsBehindIt)
{
    WallDouble wall;
    wall.distance = 4.7f;
    SetIRaycast(&wall);
    PlaceAt(10);
    EXPECT_EQ(CastWorld(150, 200), Lines{"Plate"}) << "nothing blocks by default";
    PalvoEngine_UI_GraphicRaycaster_set_blockingObjects(worldRaycaster, 2, nullptr);
    EXPECT_EQ(CastWorld(150, 200), Lines{}) << "ThreeD: behind the wall";
    PalvoEngine_UI_GraphicRaycaster_set_blockingObjects(worldRaycaster, 1, nullptr);
    EXPECT_EQ(CastWorld(150, 200), Lines{"Plate"}) << "TwoD: the 3D wall does not count";
    // Back to ThreeD before the last check; with TwoD still set, the plate would be reported at
    // any distance and the comparison of 3.7 with 4.7 would not be tested.
    PalvoEngine_UI_GraphicRaycaster_set_blockingObjects(worldRaycaster, 2, nullptr);
    PlaceAt(4);
    EXPECT_EQ(CastWorld(150, 200), Lines{"Plate"}) << "in front of the wall";
}

// The camera draws on the left half of the 300 x 400 screen: a point on the right half is
// outside its view and hits nothing, though its ray would meet the wide graphic.
TEST_F(UIWorldRaycaster, APointOutsideTheCamerasViewportHitsNothing)
{
    NewGraphic("Wide", -50, -50, 100, 100, worldRect);
    // A second Draw is needed because Wide was added after SetUp drew the canvas and has no depth
    // yet.
    Draw(world);
    PlaceAt(10);
    // Half of 300 pixels leaves the camera 0 to 150 across, so the middle of its view moves to
    // (75, 200), and 160 lies 10 pixels outside.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    // Both graphics lie under the centre ray; Wide comes first because it was added, and so drawn,
    // after Plate.
    EXPECT_EQ(CastWorld(75, 200), (Lines{"Wide", "Plate"})) << "the centre of the view";
    EXPECT_EQ(CastWorld(160, 200), Lines{}) << "right of the view";
    EXPECT_EQ(CastWorld(75, 401), Lines{}) << "above the screen";
}

// ---- event trigger -------------------------------------------------------------------------------
class UIEventTrigger : public UIEvents
{
protected:
    using Entry = PalvoEngine_UI_EventTriggerEntry;
    static PalvoEngine_UI_EventTrigger* NewTrigger(Palvo::GameObject& go)
    {
        return reinterpret_cast<PalvoEngine_UI_EventTrigger*>(NewScript(go, "EventTrigger", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    // Each log lives on an object of its own, apart from the trigger, so it can hear an event only
    // through the callback it is added to. Its id prefixes the lines it writes.
    static ScriptTests_TriggerLog* NewLog(int32_t id)
    {
        auto* log = reinterpret_cast<ScriptTests_TriggerLog*>(NewScript(*NewGameObject("Log"), "TriggerLog"));
        log->id = id;
        return log;
    }
    // A new entry listened to by the log (none: no listener), appended to the trigger's list.
    static Entry* AddEntry(PalvoEngine_UI_EventTrigger* trigger, ScriptTests_TriggerLog* log)
    {
        auto* entry = As<Entry>(NewObject(ids::kType_PalvoEngine_UI_EventTriggerEntry));
        // The constructor has to run before a listener is added: it supplies the callback object
        // used just below, and the default kind.
        PalvoEngine_UI_EventTriggerEntry__ctor(entry, nullptr);
        if (log)
            PalvoEngine_Events_SerializedEvent_1_System_Object_AddListener(
                reinterpret_cast<PalvoEngine_Events_SerializedEvent_1_System_Object*>(entry->callback),
                As<PalvoEngine_Events_ListenerDelegate_1_System_Object>(NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_PalvoEngine_UI_EventInfo, log,
                                                                                  ids::kMethod_ScriptTests_TriggerLog_OnEvent)),
                nullptr);
        // Reading the triggers creates the list when the trigger has none yet, so the first entry
        // needs no special case.
        System_Collections_Generic_List_1_System_Object_Add(reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(PalvoEngine_UI_EventTrigger_get_triggers(trigger, nullptr)),
                                                            As<System_Object>(entry), nullptr);
        // The list holds this same object, so a caller can still change its kind or callback after
        // it was added.
        return entry;
    }
    static bool SendClick(Palvo::GameObject& go, PalvoEngine_UI_EventInfo* data)
    {
        return PalvoEngine_UI_EventDispatch_Execute_Object(Managed(go), data, F(PalvoEngine_UI_EventDispatch_get_pointerClickHandler(nullptr)),
                                                           MethodOf(ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IPointerClickReceiver));
    }
    static bool SendEnter(Palvo::GameObject& go, PalvoEngine_UI_EventInfo* data)
    {
        return PalvoEngine_UI_EventDispatch_Execute_Object(Managed(go), data, F(PalvoEngine_UI_EventDispatch_get_pointerEnterHandler(nullptr)),
                                                           MethodOf(ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IPointerEnterReceiver));
    }
    static bool SendCancel(Palvo::GameObject& go, PalvoEngine_UI_EventInfo* data)
    {
        return PalvoEngine_UI_EventDispatch_Execute_Object(Managed(go), data, F(PalvoEngine_UI_EventDispatch_get_cancelHandler(nullptr)),
                                                           MethodOf(ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_ICancelReceiver));
    }
};

// A new entry answers PointerClick (4) and nothing else, until its kind becomes PointerEnter (0).
TEST_F(UIEventTrigger, ANewEntryFiresOnClickUntilItsKindChanges)
{
    Palvo::GameObject& go = *NewGameObject("Pad");
    PalvoEngine_UI_EventTrigger* trigger = NewTrigger(go);
    ScriptTests_TriggerLog* log = NewLog(1);
    Entry* entry = AddEntry(trigger, log);
    EXPECT_EQ(entry->eventID, 4);
    PalvoEngine_UI_EventInfo* data = NewPointer();
    // Dispatch reports success although no entry matches, because the trigger itself receives the
    // event. The result therefore says nothing about whether a callback ran; the probe lines do.
    EXPECT_TRUE(SendEnter(go, data));
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "enter";
    EXPECT_TRUE(SendClick(go, data));
    EXPECT_EQ(TakeProbeLines(), Lines{"1 event"});
    // Compares pointers: the callback gets the very payload that was sent, not a copy.
    EXPECT_EQ(log->last, data);
    // Changed on an entry already in the list. The trigger compares kinds when an event arrives,
    // so the change applies to the next event without adding the entry again.
    entry->eventID = 0;
    SendClick(go, data);
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "click after the change";
    SendEnter(go, data);
    EXPECT_EQ(TakeProbeLines(), Lines{"1 event"});
}

// With no entries the trigger still receives pointer down, drop and scroll, so none of them
// bubbles past its object, and nothing is logged; reading the list creates it.
TEST_F(UIEventTrigger, WithoutEntriesItStopsBubblingAndDoesNothing)
{
    UI::RectTransform* parent = NewRect("Parent");
    UI::RectTransform* mid = NewRect("Mid", parent);
    UI::RectTransform* child = NewRect("Child", mid);
    NewReceiver(parent->GetGameObject(), 1);
    // The trigger sits between the child that gets the event and the parent that has a receiver.
    // If it did not take the event, the search would go on to Parent and "1 down" would appear.
    PalvoEngine_UI_EventTrigger* trigger = NewTrigger(mid->GetGameObject());
    EXPECT_EQ(trigger->m_Delegates, nullptr) << "none until first read";
    // Each row pairs a functor with the method for the same receiver interface; mixing rows would
    // search for one kind of receiver and call another.
    const struct
    {
        void* functor;
        uint32_t method;
        const char* kind;
    } sends[] = {
        {PalvoEngine_UI_EventDispatch_get_pointerDownHandler(nullptr), ids::kMethod_PalvoEngine_UI_EventDispatch_ExecuteHierarchy_IPointerDownReceiver, "down"},
        {PalvoEngine_UI_EventDispatch_get_dropHandler(nullptr), ids::kMethod_PalvoEngine_UI_EventDispatch_ExecuteHierarchy_IDropReceiver, "drop"},
        {PalvoEngine_UI_EventDispatch_get_scrollHandler(nullptr), ids::kMethod_PalvoEngine_UI_EventDispatch_ExecuteHierarchy_IScrollReceiver, "scroll"},
    };
    for (const auto& send : sends)
    {
        auto* at = PalvoEngine_UI_EventDispatch_ExecuteHierarchy_Object(Managed(child->GetGameObject()), NewPointer(), F(send.functor), MethodOf(send.method));
        EXPECT_EQ(NameOf(at), "Mid") << send.kind;
    }
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "the parent's receiver hears nothing";
    System_Collections_Generic_List_1_PalvoEngine_UI_EventTriggerEntry* list = PalvoEngine_UI_EventTrigger_get_triggers(trigger, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->_size, 0);
    EXPECT_EQ(PalvoEngine_UI_EventTrigger_get_triggers(trigger, nullptr), list) << "created once";
    EXPECT_EQ(ErrorCount(), 0);
}

// Two click entries fire in list order with the one payload.
TEST_F(UIEventTrigger, TwoEntriesOfOneKindFireInOrderWithOnePayload)
{
    Palvo::GameObject& go = *NewGameObject("Pad");
    PalvoEngine_UI_EventTrigger* trigger = NewTrigger(go);
    // The second log is created before the first, so the order of the lines can come only from the
    // order in which the entries were added.
    ScriptTests_TriggerLog* second = NewLog(2);
    ScriptTests_TriggerLog* first = NewLog(1);
    AddEntry(trigger, first);
    AddEntry(trigger, second);
    PalvoEngine_UI_EventInfo* data = NewPointer();
    SendClick(go, data);
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 event", "2 event"}));
    EXPECT_EQ(first->last, data);
    EXPECT_EQ(second->last, data);
}

// A callback that raises ends the visit of that event: the later entry is not called, and the
// dispatcher logs the exception; the next event starts again from the first entry.
TEST_F(UIEventTrigger, ARaisingCallbackEndsThatEventsVisit)
{
    Palvo::GameObject& go = *NewGameObject("Pad");
    PalvoEngine_UI_EventTrigger* trigger = NewTrigger(go);
    ScriptTests_TriggerLog* first = NewLog(1);
    // Unlike separate receivers on one object, where one that raises does not stop the next, the
    // entries of a trigger are visited inside a single receiver call. An exception leaves that
    // call, and the entries after it are lost for this event.
    first->raise = true;
    AddEntry(trigger, first);
    AddEntry(trigger, NewLog(2));
    SendClick(go, NewPointer());
    EXPECT_EQ(TakeProbeLines(), Lines{"1 event"});
    EXPECT_TRUE(Logged("InvalidOperationException"));
    first->raise = false;
    SendClick(go, NewPointer());
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 event", "2 event"}));
}

// Stored kinds outside 0-16 never fire and an entry without a callback is passed over; nothing
// raises.
TEST_F(UIEventTrigger, UnknownKindsAndMissingCallbacksAreSkipped)
{
    Palvo::GameObject& go = *NewGameObject("Pad");
    PalvoEngine_UI_EventTrigger* trigger = NewTrigger(go);
    // Each log's id equals the kind stored in its entry, so a line names the kind that fired.
    AddEntry(trigger, NewLog(17))->eventID = 17;
    AddEntry(trigger, NewLog(-1))->eventID = -1;
    // This entry keeps the default click kind and stands before the last click entry. The click
    // has to pass over its missing callback to reach the log with id 4.
    AddEntry(trigger, nullptr)->callback = nullptr;
    AddEntry(trigger, NewLog(16))->eventID = 16;
    AddEntry(trigger, NewLog(4));
    PalvoEngine_UI_EventInfo* data = NewPointer();
    SendEnter(go, data);
    SendClick(go, data);
    // Cancel is kind 16, the highest valid one, and is content with a plain payload. Its entry was
    // added before the click entry but fires later because the events are sent in that order.
    SendCancel(go, NewBase());
    EXPECT_EQ(TakeProbeLines(), (Lines{"4 event", "16 event"}));
    EXPECT_EQ(ErrorCount(), 0);
}

// Entries stored under the former name "delegates" load into the list the trigger reads; the
// obsolete list is not stored and stays empty.
TEST_F(UIEventTrigger, EntriesStoredAsDelegatesLoadIntoTriggers)
{
    CheckedReadTransfer::RegisterPrimitiveConverters();
    Palvo::GameObject& go = *NewGameObject("Pad");
    PalvoEngine_UI_EventTrigger* trigger = NewTrigger(go);
    // Describes the stored layout, one row per node with its nesting level first: an array called
    // "delegates" whose elements hold nothing but an eventID. The loader has to match that old
    // name to the current list and do without a stored callback.
    TypeTree tree = MakeStoredTree({{0, "MonoBehaviour", "Base", -1},
                                    {1, "vector", "delegates", -1},
                                    {2, "Array", "Array", -1, 0, true},
                                    {3, "int", "size", 4},
                                    {3, "EventTriggerEntry", "data", -1},
                                    {4, "int", "eventID", 4}});
    ByteFixture bytes;
    // The bytes follow the tree: the array size 2, then one eventID for each element, 0 and 9.
    bytes.Int(2).Int(0).Int(9);
    MemoryCacheReader source(bytes.bytes.data(), bytes.bytes.size(), 8);
    CheckedReadTransfer transfer(0);
    transfer.GetCache().InitRead(source, 0, bytes.bytes.size());
    transfer.Setup(TypeTreeCursor{&tree, 0}, 0, bytes.bytes.size(), 0, 0);
    transfer.BeginNode("Base", "MonoBehaviour", nullptr, true);
    // Reads into the live trigger between BeginNode and EndNode, which enclose the root object's
    // fields and have to stay paired.
    TransferScriptInstance(transfer, reinterpret_cast<KovraObject*>(trigger), FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", "EventTrigger"), nullptr);
    transfer.EndNode();
    EXPECT_FALSE(transfer.GetCache().HasFailed());
    auto* list = reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(PalvoEngine_UI_EventTrigger_get_triggers(trigger, nullptr));
    // A fatal check, since the loop below reads two elements from the list.
    ASSERT_EQ(list->_size, 2);
    const int32_t kinds[] = {0, 9};
    for (int32_t i = 0; i < 2; ++i)
    {
        auto* entry = reinterpret_cast<Entry*>(System_Collections_Generic_List_1_System_Object_get_Item(list, i, nullptr));
        EXPECT_EQ(entry->eventID, kinds[i]);
    }
    EXPECT_EQ(trigger->delegates, nullptr);
}
} // namespace ui_event_tests
