// The GUI pass over fake behaviours: who gets which event in what order, used events, focus
// cycling, the display mask query; control IDs, the native button and event filtering; the
// clip stack and GUI matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

namespace
{
// Both lookup maps keep raw pointers into this struct, one keyed by the address of its node and
// one by instanceID, so an instance must stay where it is once Add has registered it.
struct FakeBehaviour
{
    BehaviourListNode node;
    int32_t instanceID = 0;
    // One bit per display: 1 selects display 0, 2 selects display 1, and 0xFF covers displays 0 to
    // 7.
    int32_t mask = 1;
    // When true, the pass runs OnGUI with a layout event ahead of the actual one, so one
    // DoGUIEvent shows up as two entries in seen.
    bool layout = false;
    // Lives as long as the behaviour rather than for one pass, which is what lets control IDs
    // handed out in one event be found again in the next.
    BehaviourGUIState state;
    // What OnGUI does with the display state it runs on.
    std::function<void(GUIDisplayState&)> onGUI;
    // Raw event types this behaviour's OnGUI saw, in order.
    std::vector<int32_t> seen;
    // seen alone can't show how two behaviours interleave; pointing both at one vector does.
    std::vector<int32_t>* log = nullptr;  // a shared order log: instance IDs
};

// Only the addresses of these ints matter: they give two distinct non-null exception pointers that
// are compared and passed around but not read through here.
int s_ExceptionObject;
int s_ExitExceptionObject;
ScriptingObject* const kException = reinterpret_cast<ScriptingObject*>(&s_ExceptionObject);
ScriptingObject* const kExitException = reinterpret_cast<ScriptingObject*>(&s_ExitExceptionObject);

// Some hooks receive only the list node and the invoke hook only an instance ID, hence two maps to
// the same objects. Lookups use at(), so a behaviour that skipped Add throws instead of yielding
// null.
std::map<BehaviourListNode*, FakeBehaviour*> s_ByNode;
std::map<int32_t, FakeBehaviour*> s_ByID;
std::vector<std::string> s_Calls;  // managed entry points in order
// Set by FakeDoGUI and read by FakeInvoke and FakeCallWindow, whose signatures carry no display
// number.
int s_Display;
// What FakeInvoke returns as the raised exception; null means a normal return. It stays in force
// for later events until a test changes it or SetUp resets it.
ScriptingObject* s_Raise;
// The answer of the display mask attribute hook. The value is delivered even when s_AttrOk is
// false, so a test can tell whether the caller honours the success flag.
int32_t s_AttrValue;
bool s_AttrOk;

// Closes the loop between the pass and the module: the pass hands over a node, this finds its fake
// and calls CallBehaviourOnGUI, which comes back through the invoke hook to FakeInvoke with the
// instance ID.
bool FakeDoGUI(BehaviourListNode& node, bool useLayout, int skinMode, int display)
{
    FakeBehaviour* b = s_ByNode.at(&node);
    // Must precede the call below, since FakeInvoke runs inside it and picks its display state by
    // this number.
    s_Display = display;
    return GetIIMGUI()->CallBehaviourOnGUI(display, &b->state, useLayout, skinMode, nullptr, nullptr, b->instanceID);
}

ScriptingObject* FakeInvoke(int32_t instanceID, const ScriptingMethod*, void*)
{
    FakeBehaviour* b = s_ByID.at(instanceID);
    GUIDisplayState& state = *GetGUIDisplayState(s_Display);
    // Recorded before onGUI runs, because the callback may overwrite the type with kGUIUsed.
    b->seen.push_back(state.currentEvent->type);
    if (b->log != nullptr)
        b->log->push_back(instanceID);
    if (b->onGUI)
        b->onGUI(state);
    // The exception is returned after onGUI has run, so a test can first push a clip or use the
    // event and then observe how the pass cleans up.
    ScriptingObject* raise = s_Raise;
    return raise;
}

// The windows' managed side: pinned handles are counted, a window function is a C++ one per fake
// function object, and a null function raises as the managed call would.
std::map<uint32_t, ScriptingObject*> s_Handles;
// Starts at 1, so 0 is never a handle given out here. SetUp doesn't reset it, so a handle left
// from an earlier test can't match a new one.
uint32_t s_NextHandle = 1;
// Keyed by the fake function pointer. A pointer with no entry behaves like a null function: the
// window call raises kException.
std::map<ScriptingObject*, std::function<void(GUIDisplayState&, int32_t)>> s_WindowFunctions;
std::vector<std::string> s_WindowCalls;  // "id type forceRect width height"

// A fresh handle is taken on every call, even for an object already pinned, so pinning twice has
// to be matched by two frees.
uint32_t FakePin(ScriptingObject* object)
{
    s_Handles[s_NextHandle] = object;
    return s_NextHandle++;
}

void FakeFree(uint32_t handle)
{
    // erase returns how many entries it removed; a second free of the same handle finds none,
    // returns 0 and fails the expectation.
    EXPECT_EQ(s_Handles.erase(handle), 1u) << "handle " << handle << " freed twice or never taken";
}

// Null means either an unknown or freed handle, or a handle whose pinned object was itself null.
ScriptingObject* FakeTarget(uint32_t handle)
{
    auto it = s_Handles.find(handle);
    return it != s_Handles.end() ? it->second : nullptr;
}

ScriptingObject* FakeCallWindow(ScriptingObject* function, int32_t id, ScriptingObject*, int32_t forceRect, float width, float height, ScriptingObject*)
{
    // The state is fetched through s_Display, so this relies on FakeDoGUI having run for the
    // display whose windows are being called.
    GUIDisplayState& state = *GetGUIDisplayState(s_Display);
    // Logged before the function is looked up, so a call that then raises still leaves its line.
    // For example "7 8 1 100 50" is window 7, event type 8 (the layout event), forced rect, 100 by
    // 50.
    s_WindowCalls.push_back(std::to_string(id) + " " + std::to_string(state.currentEvent->type) + " " + std::to_string(forceRect) + " " +
                            std::to_string(static_cast<int>(width)) + " " + std::to_string(static_cast<int>(height)));
    auto it = s_WindowFunctions.find(function);
    if (function == nullptr || it == s_WindowFunctions.end())
        return kException;
    it->second(state, id);
    return nullptr;
}

// The initialisers are positional and must follow the member order of IMGUIScriptingHooks. The
// lambdas capture nothing, so that they convert to plain function pointers; that is why their
// state sits in statics. SetUp installs the address of this object, so it has to have static
// lifetime.
const IMGUIScriptingHooks kHooks = {
    &FakeDoGUI,
    [](BehaviourListNode& node) { return &s_ByNode.at(&node)->state; },
    [](BehaviourListNode& node) { return s_ByNode.at(&node)->mask; },
    [](BehaviourListNode& node) { return s_ByNode.at(&node)->layout; },
    [](int display) { s_Calls.push_back("MakeMasterEventCurrent " + std::to_string(display)); },
    [](int skinMode, int32_t id, int useLayout) {
        // The three numbers are skin mode, instance ID and layout flag: "BeginGUI 0 10 0" is the
        // first added behaviour running without layout.
        s_Calls.push_back("BeginGUI " + std::to_string(skinMode) + " " + std::to_string(id) + " " + std::to_string(useLayout));
    },
    [](int kind) { s_Calls.push_back("EndGUI " + std::to_string(kind)); },
    &FakeInvoke,
    [](ScriptingObject* e) {
        s_Calls.push_back("EndGUIFromException");
        // True marks the deliberate early exit, after which the pass logs nothing; for other
        // exceptions it goes on to the LogException hook.
        return e == kExitException;
    },
    [](ScriptingObject*, int32_t id) { s_Calls.push_back("LogException " + std::to_string(id)); },
    []() { s_Calls.push_back("SetMouseMoved"); },
    [](ScriptingClass*, int32_t& value) {
        // Written before the success flag is returned, so a failed query still leaves a plausible
        // value behind.
        value = s_AttrValue;
        return s_AttrOk;
    },
    nullptr,
    &FakePin,
    &FakeFree,
    &FakeTarget,
    [](ScriptingObject*) -> GUIStyle* { return nullptr; },
    &FakeCallWindow,
};

// The position is in absolute display coordinates. Clips pushed during the pass shift it on the
// live event, and tests that look at the position afterwards expect it shifted back.
GUIEventData Event(int32_t type, float x = 0, float y = 0, int32_t display = 0)
{
    GUIEventData e(display);
    e.type = type;
    e.mousePositionX = x;
    e.mousePositionY = y;
    return e;
}

// A key press on display 0 with the mouse at the origin. The tests use character 9 for Tab, 25 for
// back-tab and 32 for space; modifier 1 is Shift.
GUIEventData Key(uint16_t character, int32_t modifiers = 0)
{
    GUIEventData e = Event(kGUIKeyDown);
    e.character = character;
    e.modifiers = modifiers;
    return e;
}

// Gives every test a started GUI module with the fake hooks installed. The recording containers
// are statics that outlive a fixture, so SetUp and TearDown between them have to empty what a test
// may have filled.
class IMGUIPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorded log is shared between tests, so it's emptied first; otherwise a check for
        // no errors could fail on another test's lines.
        LoggedLines().clear();
        SetLogPreprocessCallback(&RecordLogLine);
        SetConsoleLogCallback(&QuietConsole);
        RunInitCallbacks();
        StartupIMGUI();
        // Needed before the first event, because FakeDoGUI reaches the module through GetIIMGUI.
        SetIIMGUI(&module);
        SetIMGUIScriptingHooks(&kHooks);
        s_Calls.clear();
        s_WindowCalls.clear();
        s_WindowFunctions.clear();
        s_Handles.clear();
        s_Raise = nullptr;
        s_AttrOk = true;
        s_AttrValue = 1;
    }
    void TearDown() override
    {
        // Nodes are unlinked while the behaviours and the module still exist: both are fixture
        // members and are destroyed only after this body ends.
        for (FakeBehaviour& b : behaviours)
            b.node.RemoveFromList();
        s_ByNode.clear();
        s_ByID.clear();
        SetIMGUIScriptingHooks(nullptr);
        // The global must not keep pointing at module, which dies with the fixture.
        SetIIMGUI(nullptr);
        ShutdownIMGUI();
        RunCleanupCallbacks();
        SetLogPreprocessCallback(nullptr);
        SetConsoleLogCallback(nullptr);
    }

    // Registers a behaviour with IDs 10, 20, 30 and so on in order of addition; the tests rely on
    // these numbers. The returned reference stays valid across later calls because appending to a
    // deque doesn't move its elements, which a vector would not guarantee.
    FakeBehaviour& Add(bool layout, int32_t mask = 1)
    {
        behaviours.emplace_back();
        FakeBehaviour& b = behaviours.back();
        b.instanceID = static_cast<int32_t>(behaviours.size()) * 10;
        b.layout = layout;
        b.mask = mask;
        s_ByNode[&b.node] = &b;
        s_ByID[b.instanceID] = &b;
        // Comes last, so that a hook called for this node from here on already finds it in the
        // maps with its mask and layout flag set.
        module.AddGUIBehaviour(&b.node);
        return b;
    }

    // Dereferences without a check, so d has to be 0 to 7; GetGUIDisplayState returns null for 8.
    GUIDisplayState& Display(int d = 0) { return *GetGUIDisplayState(d); }
    // Compares whole strings, so "EndGUI 0" does not also count "EndGUIFromException". Calls add
    // up over the test, since only SetUp clears the list.
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : s_Calls)
            n += c == call;
        return n;
    }

    IMGUIModule module;
    std::deque<FakeBehaviour> behaviours;
};

// A button on every OnGUI call at this rect; the clicks it reported.
void Button(FakeBehaviour& b, Rectf rect, int* clicks)
{
    // rect is copied into the callback, but clicks is a pointer to the test's counter, which
    // therefore has to outlive every event sent to the behaviour.
    b.onGUI = [rect, clicks](GUIDisplayState& s) {
        if (DoButton(s, rect, nullptr, nullptr))
            ++*clicks;
    };
}
}  // namespace

TEST_F(IMGUIPassTest, EmptyListOnlyMakesTheMasterEventCurrent)
{
    // Set beforehand so that the check below proves the pass clears the request even with no
    // behaviour to run.
    GetGUIEventDispatcher().repaintRequested = true;
    GUIEventData press = Event(kGUIMouseDown, 5, 5);
    DoGUIEvent(press, true);
    EXPECT_EQ(s_Calls, std::vector<std::string>{"MakeMasterEventCurrent 0"});
    EXPECT_EQ(press.type, kGUIMouseDown);
    EXPECT_FALSE(GetGUIEventDispatcher().repaintRequested);
    // Zero is also the answer for an empty stack, so this shows that the pass left no display
    // pushed.
    EXPECT_EQ(PeekGUIDisplay(), 0);
}

TEST_F(IMGUIPassTest, DisplayMaskSelectsTheDisplays)
{
    // Mask 2 has only bit 1 set: display 0 tests bit 0 and skips the behaviour, display 1 finds
    // its bit and runs it.
    FakeBehaviour& second = Add(false, 2);
    GUIEventData onZero = Event(kGUIRepaint, 0, 0, 0);
    DoGUIEvent(onZero, false);
    EXPECT_TRUE(second.seen.empty());
    GUIEventData onOne = Event(kGUIRepaint, 0, 0, 1);
    DoGUIEvent(onOne, false);
    EXPECT_EQ(second.seen, std::vector<int32_t>{kGUIRepaint});
}

TEST_F(IMGUIPassTest, WithoutLayoutEachBehaviourGetsTheEventOnceAndTheCallListStaysEmpty)
{
    FakeBehaviour& a = Add(false);
    FakeBehaviour& b = Add(false);
    GUIEventData press = Event(kGUIMouseDown);
    DoGUIEvent(press, true);
    EXPECT_EQ(a.seen, std::vector<int32_t>{kGUIMouseDown});
    EXPECT_EQ(b.seen, std::vector<int32_t>{kGUIMouseDown});
    // The call list is filled only by behaviours that want layout; with none, the event goes
    // straight down the behaviour list.
    EXPECT_EQ(GetGUIEventDispatcher().GetCallCount(), 0);
    EXPECT_EQ(Count("BeginGUI 0 10 0"), 1);
    EXPECT_EQ(Count("BeginGUI 0 20 0"), 1);
    EXPECT_EQ(Count("EndGUI 0"), 2);
}

TEST_F(IMGUIPassTest, TwoLayoutBehavioursGetLayoutThenTheEventUntilOneUsesIt)
{
    std::vector<int32_t> order;
    FakeBehaviour& a = Add(true);
    FakeBehaviour& b = Add(true);
    a.log = b.log = &order;
    GUIEventData press = Event(kGUIMouseDown, 1, 1);
    DoGUIEvent(press, true);
    // Both layout events come before the first press, so every behaviour has laid out before any
    // of them can react to the input.
    EXPECT_EQ(order, (std::vector<int32_t>{10, 20, 10, 20}));
    EXPECT_EQ(a.seen, (std::vector<int32_t>{kGUILayout, kGUIMouseDown}));
    EXPECT_EQ(b.seen, (std::vector<int32_t>{kGUILayout, kGUIMouseDown}));
    EXPECT_EQ(press.type, kGUIMouseDown);

    // The first uses the press: the second sees only the layout event.
    a.seen.clear();
    b.seen.clear();
    // Only the press is marked used. Using the layout event as well would mix up the two steps
    // this test keeps apart.
    a.onGUI = [](GUIDisplayState& s) {
        if (s.currentEvent->type == kGUIMouseDown)
            s.currentEvent->type = kGUIUsed;
    };
    GUIEventData again = Event(kGUIMouseDown, 1, 1);
    DoGUIEvent(again, true);
    EXPECT_EQ(a.seen, (std::vector<int32_t>{kGUILayout, kGUIMouseDown}));
    EXPECT_EQ(b.seen, std::vector<int32_t>{kGUILayout});
    EXPECT_EQ(again.type, kGUIUsed);
    // The count covers both presses of this test, so 1 also shows that the first, unused press
    // asked for nothing.
    EXPECT_EQ(Count("SetMouseMoved"), 1) << "a used press asks for a repaint";
}

TEST_F(IMGUIPassTest, RepaintWalksTheCallListFromTheBack)
{
    std::vector<int32_t> order;
    FakeBehaviour& a = Add(true);
    FakeBehaviour& b = Add(true);
    a.log = b.log = &order;
    GUIEventData repaint = Event(kGUIRepaint);
    DoGUIEvent(repaint, false);
    // Layout goes 10, 20 and the repaint 20, 10. Behaviour 10 gets input first and is painted
    // last, so what is drawn on top is also what reacts first.
    EXPECT_EQ(order, (std::vector<int32_t>{10, 20, 20, 10}));
}

TEST_F(IMGUIPassTest, TabMovesFocusForwardShiftTabBackAndAUsedTabNothing)
{
    // Three keyboard-focusable controls in each of two behaviours.
    FakeBehaviour& a = Add(true);
    FakeBehaviour& b = Add(true);
    std::vector<int32_t> ids;
    // The last argument 1 makes a control reachable by keyboard. IDs are collected in the layout
    // step only and capped at six, so the later Tab passes, which lay out again, can't add
    // duplicates.
    auto controls = [&ids](GUIDisplayState& s) {
        for (int i = 0; i < 3; ++i)
        {
            const int32_t id = GetControlID(s, 7, 1);
            if (s.currentEvent->type == kGUILayout && ids.size() < 6)
                ids.push_back(id);
        }
    };
    a.onGUI = controls;
    b.onGUI = controls;
    // Sent as a repaint; the layout flag of both behaviours makes the pass insert the layout step
    // in which the IDs are collected.
    GUIEventData layout = Event(kGUIRepaint);
    DoGUIEvent(layout, false);
    // An assertion rather than an expectation, as the table below indexes ids[0] to ids[5] and
    // must not run with fewer.
    ASSERT_EQ(ids.size(), 6u);

    struct Step
    {
        int32_t from;
        uint16_t character;
        int32_t modifiers;
        int32_t to;
    };
    // ids[0] to ids[2] belong to the first behaviour and ids[3] to ids[5] to the second, so
    // stepping from ids[2] to ids[3], or back, crosses the border between them.
    const Step steps[] = {
        {0, 9, 0, ids[0]},        // nothing focused: the first control
        {ids[0], 9, 0, ids[1]},   // forward inside the behaviour
        {ids[2], 9, 0, ids[3]},   // forward into the next behaviour
        {ids[5], 9, 0, ids[0]},   // past the last: wraps to the first
        {ids[1], 9, 1, ids[0]},   // Shift+Tab back
        {ids[3], 25, 1, ids[2]},  // back-tab: the preceding behaviour's last
        {ids[0], 9, 1, ids[5]},   // from the very first: wraps to the last
    };
    for (const Step& step : steps)
    {
        // The focus is set directly before each key, so no step depends on the result of the one
        // before.
        GetGUIEventDispatcher().persistent[0].keyboardControl = step.from;
        GUIEventData tab = Key(step.character, step.modifiers);
        DoGUIEvent(tab, true);
        EXPECT_EQ(GetGUIEventDispatcher().persistent[0].keyboardControl, step.to) << "from " << step.from << " char " << step.character;
    }

    // Focus moves only if the Tab is still unused after the scripts have run, so a script can keep
    // the key for itself.
    a.onGUI = [](GUIDisplayState& s) {
        if (s.currentEvent->type == kGUIKeyDown)
            s.currentEvent->type = kGUIUsed;
    };
    GetGUIEventDispatcher().persistent[0].keyboardControl = ids[1];
    GUIEventData used = Key(9);
    DoGUIEvent(used, true);
    EXPECT_EQ(GetGUIEventDispatcher().persistent[0].keyboardControl, ids[1]);
}

TEST_F(IMGUIPassTest, TabWithNoFocusableControlClearsFocus)
{
    FakeBehaviour& a = Add(true);
    // Focus type 0 registers a control that Tab can't reach, so the search finds controls but no
    // candidate.
    a.onGUI = [](GUIDisplayState& s) { GetControlID(s, 7, 0); };
    // 99 is a stale focus that no control here is meant to own; it must become 0 rather than
    // survive the failed search.
    GetGUIEventDispatcher().persistent[0].keyboardControl = 99;
    GUIEventData tab = Key(9);
    DoGUIEvent(tab, true);
    EXPECT_EQ(GetGUIEventDispatcher().persistent[0].keyboardControl, 0);
}

TEST_F(IMGUIPassTest, AnUnusedPressClearsKeyboardControl)
{
    Add(false);
    // 42 only has to be non-zero, so that clearing it is visible. The release further down starts
    // from the same value and must leave it alone.
    GetGUIEventDispatcher().persistent[0].keyboardControl = 42;
    GUIEventData press = Event(kGUIMouseDown);
    DoGUIEvent(press, true);
    EXPECT_EQ(GetGUIEventDispatcher().persistent[0].keyboardControl, 0);
    GetGUIEventDispatcher().persistent[0].keyboardControl = 42;
    GUIEventData release = Event(kGUIMouseUp);
    DoGUIEvent(release, true);
    EXPECT_EQ(GetGUIEventDispatcher().persistent[0].keyboardControl, 42);
}

TEST_F(IMGUIPassTest, DisplayMaskQueryFallsBackToOne)
{
    // Only the address is used, as a non-null class pointer; the variable itself is never read.
    int klass;
    ScriptingClass* script = reinterpret_cast<ScriptingClass*>(&klass);
    // 6 is binary 110, displays 1 and 2, and is passed through. Minus one is not taken as a mask
    // and becomes 1, which is display 0.
    s_AttrValue = 6;
    EXPECT_EQ(module.GetGUITargetDisplayMask(script), 6);
    s_AttrValue = -1;
    EXPECT_EQ(module.GetGUITargetDisplayMask(script), 1);
    // A usable value again, so the result 1 below can come only from the failure flag.
    s_AttrValue = 6;
    s_AttrOk = false;  // the query raised
    EXPECT_EQ(module.GetGUITargetDisplayMask(script), 1);
    s_AttrOk = true;
    EXPECT_EQ(module.GetGUITargetDisplayMask(nullptr), 1);
    SetIMGUIScriptingHooks(nullptr);  // no managed query at all
    EXPECT_EQ(module.GetGUITargetDisplayMask(script), 1);
}

TEST_F(IMGUIPassTest, ExceptionsEndTheGUIAndOnlyOthersAreLogged)
{
    FakeBehaviour& a = Add(false);
    // The clip is pushed and deliberately not popped, as when an exception cuts a script short
    // between the two calls. The pass has to unwind it itself.
    a.onGUI = [](GUIDisplayState& s) { s.clipStack.PushClip(*s.currentEvent, Rectf(10, 10, 5, 5), Vector2f(0, 0), Vector2f(0, 0)); };
    s_Raise = kExitException;
    GUIEventData press = Event(kGUIMouseDown, 40, 50);
    DoGUIEvent(press, true);
    EXPECT_EQ(Count("LogException 10"), 0);
    EXPECT_EQ(Count("EndGUIFromException"), 1);
    // The exception path closes the GUI through EndGUIFromException, which takes the place of the
    // normal EndGUI.
    EXPECT_EQ(Count("EndGUI 0"), 0);
    EXPECT_EQ(press.type, kGUIMouseDown) << "the early exit does not use the event";
    // Inside the clip at x 10 the mouse was at 40 - 10 = 30; reading 40 again shows the leftover
    // clip was undone on the event too.
    EXPECT_EQ(Display().currentEvent->mousePositionX, 40.0f) << "the event keeps its absolute position";
    EXPECT_EQ(Display().nestingDepth, 0);
    EXPECT_TRUE(LoggedErrors().empty());

    // s_Raise still holds the exit exception, so this event is marked used and then the exit is
    // raised.
    a.onGUI = [](GUIDisplayState& s) { s.currentEvent->type = kGUIUsed; };
    GUIEventData usedFirst = Event(kGUIMouseDown);
    DoGUIEvent(usedFirst, true);
    EXPECT_EQ(usedFirst.type, kGUIUsed) << "used before the exit: counts as used";

    s_Raise = kException;
    a.onGUI = nullptr;
    GUIEventData other = Event(kGUIMouseDown);
    DoGUIEvent(other, true);
    // The earlier two events raised exit exceptions and logged nothing, so this single entry
    // belongs to the last one.
    EXPECT_EQ(Count("LogException 10"), 1);
}

TEST_F(IMGUIPassTest, UsedEventsLeaveTheQueueMovesNeverReachAScript)
{
    FakeBehaviour& a = Add(false);
    a.onGUI = [](GUIDisplayState& s) {
        if (s.currentEvent->type == kGUIKeyDown)
            s.currentEvent->type = kGUIUsed;
    };
    GUIEventManager& queue = *GetGUIEventManagerInstance();
    queue.QueueEvent(Event(kGUIMouseMove, 3, 3));
    queue.QueueEvent(Key('a'));
    queue.QueueEvent(Event(kGUIMouseDown, 4, 4));
    queue.QueueEvent(Key('b'));
    ProcessGUIEventQueue();
    // Three of the four queued events arrive, in queue order; the mouse move is held back from the
    // script.
    EXPECT_EQ(a.seen, (std::vector<int32_t>{kGUIKeyDown, kGUIMouseDown, kGUIKeyDown}));
    // Both keys were used and removed. The move and the unused press stay, still in their original
    // order.
    ASSERT_EQ(queue.GetEventCount(), 2);
    EXPECT_EQ(queue.GetEvent(0).type, kGUIMouseMove);
    EXPECT_EQ(queue.GetEvent(1).type, kGUIMouseDown);
    // The repaint starts from the newest event of the display.
    a.seen.clear();
    RepaintDisplayGUI(0);
    EXPECT_EQ(a.seen, std::vector<int32_t>{kGUIRepaint});
    // The newest event is remembered even though it was used and has already left the queue.
    EXPECT_EQ(GetGUIEventDispatcher().lastEvent[0].character, 'b');
}

TEST_F(IMGUIPassTest, EventsOfDisplaysOutsideZeroToSevenAreSkipped)
{
    // The mask accepts displays 0 to 7, so a skipped event can't be explained by the behaviour's
    // own mask.
    FakeBehaviour& a = Add(false, 0xFF);
    GUIEventManager& queue = *GetGUIEventManagerInstance();
    queue.QueueEvent(Event(kGUIMouseDown, 1, 1, 9));
    queue.QueueEvent(Event(kGUIMouseDown, 1, 1, -1));
    ProcessGUIEventQueue();
    RepaintDisplayGUI(9);
    GUIEventData direct = Event(kGUIMouseDown, 1, 1, 8);
    DoGUIEvent(direct, true);
    EXPECT_TRUE(a.seen.empty());
    // Skipping is not using: both events are still in the queue after processing.
    EXPECT_EQ(queue.GetEventCount(), 2);
    EXPECT_EQ(GetGUIDisplayState(8), nullptr);
}

TEST_F(IMGUIPassTest, NestedPassesPastTheDisplayStackAreRefused)
{
    FakeBehaviour& a = Add(false);
    int depth = 0;
    int deepest = 0;
    a.onGUI = [&](GUIDisplayState&) {
        ++depth;
        deepest = std::max(deepest, depth);
        // Goes well past the limit of 128 but stays finite, so the recursion would still end if
        // the limit did not hold.
        if (depth < 200)
        {
            GUIEventData inner = Event(kGUIRepaint);
            DoGUIEvent(inner, false);
        }
        --depth;
    };
    GUIEventData outer = Event(kGUIRepaint);
    DoGUIEvent(outer, false);
    EXPECT_EQ(deepest, 128);
    const std::vector<std::string> errors = LoggedErrors();
    // OnGUI sends one inner pass per level, so only the deepest level meets the full stack and the
    // message appears exactly once.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "GUI display stack is full (128 nested GUI passes): the pass is skipped"), 1);
    EXPECT_EQ(PeekGUIDisplay(), 0);
    EXPECT_EQ(PopGUIDisplay(), 0) << "every pass popped what it pushed";
    EXPECT_EQ(Display().nestingDepth, 0);
}

// Control IDs and the native button.

TEST_F(IMGUIPassTest, TheNthButtonKeepsTheNthIDAndAnInsertedOneTakesTheFirst)
{
    FakeBehaviour& a = Add(false);
    int buttons = 2;
    bool insertOther = false;
    std::vector<int32_t> ids;
    a.onGUI = [&](GUIDisplayState& s) {
        // One OnGUI call per event, as this behaviour has no layout step; clearing here leaves
        // only the newest call's IDs.
        ids.clear();
        if (insertOther)
            ids.push_back(GetControlID(s, kButtonHint, 0));
        for (int i = 0; i < buttons; ++i)
            ids.push_back(GetControlID(s, kButtonHint, 0));
    };
    GUIEventData repaint = Event(kGUIRepaint);
    DoGUIEvent(repaint, false);
    const std::vector<int32_t> first = ids;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], first[1]);
    // The same event object can be sent again because nothing has marked it used.
    DoGUIEvent(repaint, false);
    EXPECT_EQ(ids, first);
    buttons = 3;
    DoGUIEvent(repaint, false);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], first[0]);
    EXPECT_EQ(ids[1], first[1]);
    EXPECT_EQ(ids[2], first[1] + 1) << "appended from the shared counter";
    buttons = 2;
    // IDs are matched by hint and order of request, not by which control asks. The inserted
    // control takes first[0], the former first button gets first[1], and the second one moves on
    // to first[1] + 1.
    insertOther = true;
    DoGUIEvent(repaint, false);
    EXPECT_EQ(ids, (std::vector<int32_t>{first[0], first[1], first[1] + 1}));
    // A used event gives no ID.
    a.onGUI = [&](GUIDisplayState& s) {
        // With the event already used, GetControlID answers -1 instead of matching or creating a
        // record.
        s.currentEvent->type = kGUIUsed;
        ids.assign(1, GetControlID(s, kButtonHint, 0));
    };
    DoGUIEvent(repaint, false);
    EXPECT_EQ(ids, std::vector<int32_t>{-1});
}

TEST_F(IMGUIPassTest, ButtonClicksOnlyWhenPressedAndReleasedInside)
{
    FakeBehaviour& a = Add(false);
    int clicks = 0;
    Button(a, Rectf(10, 10, 20, 20), &clicks);
    struct Case
    {
        const char* what;
        float downX, upX;
        int32_t downAfter, upAfter;
        int clicks;
    };
    // The button spans x 10 to 30 with the right edge excluded, so 15 hits and 30 misses. In the
    // third case the release is used without a click, since the pressed button holds the hot
    // control until the button goes up.
    const Case cases[] = {
        {"inside", 15, 15, kGUIUsed, kGUIUsed, 1},
        {"outside both", 50, 50, kGUIMouseDown, kGUIMouseUp, 0},
        {"pressed inside, released outside", 15, 50, kGUIUsed, kGUIUsed, 0},
        {"right edge is outside", 30, 30, kGUIMouseDown, kGUIMouseUp, 0},
    };
    for (const Case& c : cases)
    {
        clicks = 0;
        GUIEventData down = Event(kGUIMouseDown, c.downX, 15);
        DoGUIEvent(down, true);
        EXPECT_EQ(down.type, c.downAfter) << c.what;
        GUIEventData up = Event(kGUIMouseUp, c.upX, 15);
        DoGUIEvent(up, true);
        EXPECT_EQ(up.type, c.upAfter) << c.what;
        EXPECT_EQ(clicks, c.clicks) << c.what;
        // Whatever the outcome, no hot control may remain, or it would keep capturing the mouse in
        // the next case.
        EXPECT_EQ(GetGUISharedControlState().hotControl, 0) << c.what;
    }
}

TEST_F(IMGUIPassTest, DraggingOutAndReleasingClearsHotWithoutClick)
{
    FakeBehaviour& a = Add(false);
    int clicks = 0;
    Button(a, Rectf(10, 10, 20, 20), &clicks);
    GUIEventData down = Event(kGUIMouseDown, 15, 15);
    DoGUIEvent(down, true);
    // The press makes the button hot, and that is what lets it claim the drag and the release far
    // outside its rect.
    EXPECT_NE(GetGUISharedControlState().hotControl, 0);
    GUIEventData drag = Event(kGUIMouseDrag, 60, 15);
    DoGUIEvent(drag, true);
    EXPECT_EQ(drag.type, kGUIUsed) << "the hot button keeps the drag";
    GUIEventData up = Event(kGUIMouseUp, 60, 15);
    DoGUIEvent(up, true);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(GetGUISharedControlState().hotControl, 0);
}

TEST_F(IMGUIPassTest, SpaceClicksTheFocusedButton)
{
    FakeBehaviour& a = Add(false);
    int clicks = 0;
    int32_t id = 0;
    a.onGUI = [&](GUIDisplayState& s) {
        if (DoButton(s, Rectf(10, 10, 20, 20), nullptr, nullptr))
            ++clicks;
        // Read after DoButton, because the first record exists only once the button has asked for
        // its ID; at(0) would throw before that.
        id = s.behaviourState->ids.records.at(0).id;
    };
    // This pass serves only to create the button's ID, which is needed below to give it focus.
    GUIEventData repaint = Event(kGUIRepaint);
    DoGUIEvent(repaint, false);
    GUIEventData space = Key(32);
    DoGUIEvent(space, true);
    EXPECT_EQ(clicks, 0) << "not focused";
    // Keyboard focus is simply the ID stored for the display, so setting it here makes the second
    // space count where the first did not.
    GetGUIEventDispatcher().persistent[0].keyboardControl = id;
    GUIEventData focused = Key(32);
    DoGUIEvent(focused, true);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(focused.type, kGUIUsed);
}

TEST_F(IMGUIPassTest, FilteredTypesWhenDisabledOrOutsideTheClip)
{
    FakeBehaviour& a = Add(false);
    std::vector<int32_t> filtered;
    bool disable = true;
    a.onGUI = [&](GUIDisplayState& s) {
        // Written on both paths, so the second round doesn't inherit the disabled state from the
        // first.
        s.enabled = disable ? 0 : 1;
        if (!disable)
            s.clipStack.PushClip(*s.currentEvent, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0));
        // Asked for while the clip is still pushed: the mouse at (50, 50) lies outside its 10 by
        // 10 area, and after the pop it would count as inside again.
        filtered.push_back(GetFilteredEventType(s, *s.currentEvent));
        if (!disable)
            s.clipStack.PopClip(*s.currentEvent);
    };
    const int32_t types[] = {kGUIMouseDown, kGUIKeyDown, kGUIRepaint, kGUILayout, kGUIScrollWheel};
    for (int32_t type : types)
    {
        GUIEventData e = Event(type, 50, 50);
        DoGUIEvent(e, type != kGUIRepaint);
    }
    // Disabling hides input of every kind tried here, keys and wheel included, while layout and
    // repaint still get through so that a disabled control keeps its place and is drawn.
    EXPECT_EQ(filtered, (std::vector<int32_t>{kGUIIgnore, kGUIIgnore, kGUIRepaint, kGUILayout, kGUIIgnore}));
    filtered.clear();
    disable = false;
    for (int32_t type : types)
    {
        GUIEventData e = Event(type, 50, 50);
        DoGUIEvent(e, type != kGUIRepaint);
    }
    EXPECT_EQ(filtered, (std::vector<int32_t>{kGUIIgnore, kGUIKeyDown, kGUIRepaint, kGUILayout, kGUIScrollWheel}))
        << "outside the clip only presses, releases and drag-and-drop are ignored";
}

// The clip stack.

class GUIClipTest : public ::testing::Test
{
protected:
    // Tests the clip stack on its own, without module, hooks or behaviours. Every test starts
    // inside an open clip pass with the mouse at (50, 40).
    void SetUp() override
    {
        LoggedLines().clear();
        SetLogPreprocessCallback(&RecordLogLine);
        SetConsoleLogCallback(&QuietConsole);
        event = Event(kGUIMouseDown, 50, 40);
        event.mouseDeltaX = 5;
        event.mouseDeltaY = 4;
        clip.BeginClipPass(event);
    }
    void TearDown() override
    {
        SetLogPreprocessCallback(nullptr);
        SetConsoleLogCallback(nullptr);
    }
    // Pushing and popping rewrite the mouse position of the event they are given, so the stack and
    // its event belong together for a whole pass.
    GUIClipStack clip;
    GUIEventData event;
};

TEST_F(GUIClipTest, TopLevelReachesFarOffScreenAndKeepsAbsoluteCoordinates)
{
    ASSERT_EQ(clip.GetRecordCount(), 1);
    const GUIClipRecord& top = clip.Innermost();
    EXPECT_EQ(top.visible.x, -10000.0f);
    // The area starts at -10000 and is 40000 wide, which puts its far edge at 30000.
    EXPECT_EQ(top.visible.GetXMax(), 30000.0f);
    EXPECT_EQ(top.visible.GetYMax(), 30000.0f);
    EXPECT_EQ(event.mousePositionX, 50.0f);
    EXPECT_EQ(event.mousePositionY, 40.0f);
    EXPECT_TRUE(clip.IsMouseInClip());
    // A window partly off screen is not cut.
    clip.PushClip(event, Rectf(-500, -200, 1000, 300), Vector2f(0, 0), Vector2f(0, 0));
    EXPECT_EQ(clip.Innermost().visible.x, -500.0f);
    EXPECT_EQ(clip.Innermost().visible.width, 1000.0f);
    clip.PopClip(event);
    clip.EndClipPass(event);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(GUIClipTest, RectLeftOfItsParentStartsAtTheEdgeWithNegativeScroll)
{
    clip.PushClip(event, Rectf(100, 100, 200, 100), Vector2f(0, 0), Vector2f(0, 0));
    // Absolute, this rect runs from 100 - 30 = 70 to 150. The parent starts at 100, so 50 units
    // stay visible and the cut-off 30 become the negative scroll offset.
    clip.PushClip(event, Rectf(-30, 10, 80, 20), Vector2f(0, 0), Vector2f(0, 0));
    const GUIClipRecord& r = clip.Innermost();
    EXPECT_EQ(r.visible.x, 100.0f);
    EXPECT_EQ(r.visible.y, 110.0f);
    EXPECT_EQ(r.visible.width, 50.0f);
    EXPECT_EQ(r.scrollOffset.x, -30.0f);
    EXPECT_EQ(r.physical.x, -30.0f);
    // Local x = 0 is still the rect's own left edge: absolute 70.
    EXPECT_EQ(clip.UnclipPoint(Vector2f(70, 115)).x, 0.0f);
    // The visible area in the rect's own coordinates: its left end is at absolute 100, and 100 -
    // 70 = 30.
    EXPECT_EQ(clip.GetVisibleRect().x, 30.0f);
}

TEST_F(GUIClipTest, MouseIsRelativeInsideAClipAndAbsoluteAfterIt)
{
    // The mouse becomes (50 - 20, 40 - 30) = (30, 10). The delta is a difference of two positions,
    // so moving the origin leaves it at 5.
    clip.PushClip(event, Rectf(20, 30, 100, 60), Vector2f(0, 0), Vector2f(0, 0));
    EXPECT_EQ(event.mousePositionX, 30.0f);
    EXPECT_EQ(event.mousePositionY, 10.0f);
    EXPECT_EQ(event.mouseDeltaX, 5.0f);
    EXPECT_TRUE(clip.IsMouseInClip());
    // In the outer clip's coordinates this one covers x 60 to 70, while the mouse is at 30, so it
    // counts as outside.
    clip.PushClip(event, Rectf(60, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0));
    EXPECT_FALSE(clip.IsMouseInClip());
    clip.PopClip(event);
    clip.PopClip(event);
    EXPECT_EQ(event.mousePositionX, 50.0f);
    EXPECT_EQ(event.mousePositionY, 40.0f);
    clip.EndClipPass(event);
    EXPECT_EQ(event.mouseDeltaX, 5.0f);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(GUIClipTest, ScrollWheelKeepsItsDelta)
{
    GUIEventData wheel = Event(kGUIScrollWheel, 50, 40);
    wheel.mouseDeltaX = 0;
    wheel.mouseDeltaY = 3;
    // Starts the pass over with another event, replacing the one SetUp opened. For a wheel event
    // the delta fields hold the scroll amount, which must not be converted like a position.
    clip.BeginClipPass(wheel);
    clip.PushClip(wheel, Rectf(20, 30, 100, 60), Vector2f(0, 0), Vector2f(0, 0));
    EXPECT_EQ(wheel.mousePositionX, 30.0f);
    EXPECT_EQ(wheel.mouseDeltaY, 3.0f);
}

TEST_F(GUIClipTest, SingularMatrixIsRefusedAndTheOldOneKept)
{
    Matrix4x4f scale;
    // A scale of 2 halves the mouse position, 50 to 25, because the event is taken back through
    // the inverse matrix.
    scale.SetScale(Vector3f(2, 2, 1));
    clip.SetGUIMatrix(event, scale);
    EXPECT_EQ(event.mousePositionX, 25.0f);
    Matrix4x4f flat;
    // A zero on the Z axis makes the determinant zero, so there is no inverse to map the mouse
    // with.
    flat.SetScale(Vector3f(1, 1, 0));
    clip.SetGUIMatrix(event, flat);
    // Assigned twice to show that the message is logged for every refusal, not just the first.
    clip.SetGUIMatrix(event, flat);
    EXPECT_EQ(clip.GetGUIMatrix().Get(0, 0), 2.0f);
    EXPECT_EQ(event.mousePositionX, 25.0f);
    const std::string message = "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?";
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{message, message}));
}

TEST_F(GUIClipTest, UnbalancedStacksAreReported)
{
    struct Case
    {
        const char* what;
        std::function<void(GUIClipStack&, GUIEventData&)> act;
        std::vector<std::string> errors;
        int recordsAfter;
    };
    // PopClip on the top level reports at once and the end of the pass adds nothing, whereas an
    // emptied stack is noticed only by EndClipPass. With one extra clip, 1 record remains, as
    // ending the pass removes just one.
    const std::vector<Case> cases = {
        {"balanced", [](GUIClipStack&, GUIEventData&) {}, {}, 0},
        {"one pushed too many",
         [](GUIClipStack& c, GUIEventData& e) { c.PushClip(e, Rectf(0, 0, 5, 5), Vector2f(0, 0), Vector2f(0, 0)); },
         {"GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"},
         1},
        {"popping the top level", [](GUIClipStack& c, GUIEventData& e) { c.PopClip(e); }, {"Invalid GUIClip stack popping"}, 0},
        {"emptied", [](GUIClipStack& c, GUIEventData& e) { c.ClearClipStack(e); },
         {"GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)"}, 0},
    };
    for (const Case& c : cases)
    {
        LoggedLines().clear();
        GUIEventData e = Event(kGUIRepaint, 1, 1);
        // Has to start from a clean stack by itself, since the case with one extra push leaves a
        // record behind for the next round.
        clip.BeginClipPass(e);
        c.act(clip, e);
        clip.EndClipPass(e);
        EXPECT_EQ(LoggedErrors(), c.errors) << c.what;
        EXPECT_EQ(clip.GetRecordCount(), c.recordsAfter) << c.what;
    }
    LoggedLines().clear();
    GUIEventData e = Event(kGUIUsed);
    clip.BeginClipPass(e);
    clip.PushClip(e, Rectf(0, 0, 5, 5), Vector2f(0, 0), Vector2f(0, 0));
    clip.EndClipPass(e);
    EXPECT_TRUE(LoggedErrors().empty()) << "a used event is not checked";
    // The unchecked pass above also left a record; removing it gives the empty stack that the next
    // push must refuse.
    clip.ClearClipStack(e);
    clip.PushClip(e, Rectf(0, 0, 5, 5), Vector2f(0, 0), Vector2f(0, 0));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"GUIClip pushing empty stack not allowed."});
    // With no record to measure from, the result is 0 and not the 3 that was passed in.
    EXPECT_EQ(clip.UnclipPoint(Vector2f(3, 3)).x, 0.0f);
}

TEST(GUICameraUtil, OrthoMatrixFromRectSpansNearMinusOneToFarHundred)
{
    // Left 0, right 200, bottom 100, top 0: y grows downward.
    const Matrix4x4f m = OrthoMatrixFromRect(Rectf(0, 100, 200, -100));
    EXPECT_FLOAT_EQ(m.Get(0, 0), 2.0f / 200.0f);
    EXPECT_FLOAT_EQ(m.Get(1, 1), 2.0f / -100.0f);
    EXPECT_FLOAT_EQ(m.Get(2, 2), -2.0f / 101.0f);
    EXPECT_FLOAT_EQ(m.Get(0, 3), -1.0f);
    EXPECT_FLOAT_EQ(m.Get(1, 3), 1.0f);
    EXPECT_FLOAT_EQ(m.Get(2, 3), -99.0f / 101.0f);
}

// ---- windows -------------------------------------------------------------------------------------
namespace
{
// As with the exceptions, only the addresses count: they are the keys under which a test registers
// its window functions.
int s_FunctionA;
int s_FunctionB;
ScriptingObject* const kFunctionA = reinterpret_cast<ScriptingObject*>(&s_FunctionA);
ScriptingObject* const kFunctionB = reinterpret_cast<ScriptingObject*>(&s_FunctionB);

const GUIContentRecord kTitle;

class GUIWindowTest : public IMGUIPassTest
{
protected:
    // Sends one event and then checks that the handles pinned for window functions and their other
    // objects were freed within the same pass. Calling DoGUIEvent directly would lose that check.
    void Pass(int32_t type, float x = 0, float y = 0)
    {
        GUIEventData e = Event(type, x, y);
        DoGUIEvent(e, type != kGUIRepaint);
        EXPECT_TRUE(s_Handles.empty()) << "GC handles left after a pass of type " << type;
    }
    // A pass whose layout step declares; its move lies far from every window.
    void Declare() { Pass(kGUIMouseMove, 1e6f, 1e6f); }
    // Display 0 only, and dereferenced unchecked, so the display's window list must already exist.
    GUIWindowList& List() { return *GetGUIEventDispatcher().persistent[0].windowList; }
    // Window IDs from front to back.
    std::vector<int32_t> Order()
    {
        std::vector<int32_t> ids;
        for (GUIWindowRecord* w : List().windows)
            ids.push_back(w->id);
        return ids;
    }
};
}  // namespace

TEST_F(GUIWindowTest, APressBringsTheWindowUnderItToTheFrontWithFocusAndAPressOutsideClearsIt)
{
    FakeBehaviour& b = Add(true);
    b.onGUI = [](GUIDisplayState& s) {
        DoWindow(s, 1, Rectf(0, 0, 100, 100), kFunctionA, kTitle, nullptr, nullptr, false);
        DoWindow(s, 2, Rectf(50, 50, 100, 100), kFunctionB, kTitle, nullptr, nullptr, false);
    };
    s_WindowFunctions[kFunctionA] = [](GUIDisplayState&, int32_t) {};
    s_WindowFunctions[kFunctionB] = [](GUIDisplayState&, int32_t) {};
    Declare();
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2}));  // declaration order while both are new
    // Window 1 covers 0 to 100 and window 2 covers 50 to 150, so (120, 120) belongs to window 2
    // alone and (75, 75) to both.
    Pass(kGUIMouseDown, 120, 120);                      // only window 2 lies there
    EXPECT_EQ(Order(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(List().windows[0]->depth, 0);
    EXPECT_EQ(List().focusedID, 2);
    Pass(kGUIMouseDown, 75, 75);  // both: the front one takes it
    EXPECT_EQ(List().focusedID, 2);
    Pass(kGUIMouseDown, 300, 300);
    // Minus one means that no window has focus. A press on empty space clears the focus but leaves
    // the stacking order as it was.
    EXPECT_EQ(List().focusedID, -1);
    EXPECT_EQ(Order(), (std::vector<int32_t>{2, 1}));
}

TEST_F(GUIWindowTest, AWindowLeftOutOfALayoutEventGoesAndComesBackInFront)
{
    FakeBehaviour& b = Add(true);
    bool declareOne = true;
    b.onGUI = [&declareOne](GUIDisplayState& s) {
        if (declareOne)
            DoWindow(s, 1, Rectf(0, 0, 100, 100), kFunctionA, kTitle, nullptr, nullptr, false);
        DoWindow(s, 2, Rectf(200, 0, 100, 100), kFunctionB, kTitle, nullptr, nullptr, false);
    };
    s_WindowFunctions[kFunctionA] = [](GUIDisplayState&, int32_t) {};
    s_WindowFunctions[kFunctionB] = [](GUIDisplayState&, int32_t) {};
    Declare();
    // Puts window 2 in front and gives it focus, so that the later return of window 1 has an order
    // to change.
    Pass(kGUIMouseDown, 250, 50);
    EXPECT_EQ(Order(), (std::vector<int32_t>{2, 1}));
    declareOne = false;
    Declare();
    EXPECT_EQ(Order(), std::vector<int32_t>{2});
    declareOne = true;
    Declare();
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2}));
    // Coming back in front does not take the focus, which stays with the window that was pressed.
    EXPECT_EQ(List().focusedID, 2);
}

TEST_F(GUIWindowTest, AMovedWindowKeepsTheMovedRectAtItsNextDeclaration)
{
    FakeBehaviour& b = Add(true);
    std::vector<Rectf> answers;  // every declaration: the layout step's, then the move event's
    b.onGUI = [&answers](GUIDisplayState& s) { answers.push_back(DoWindow(s, 7, Rectf(10, 20, 100, 50), kFunctionA, kTitle, nullptr, nullptr, true)); };
    bool move = true;
    // Moves the window in the first call only. That call is in the layout step, after the first
    // declaration has already been answered with the script's own rect.
    s_WindowFunctions[kFunctionA] = [&move](GUIDisplayState& s, int32_t id) {
        if (move && s.currentEvent->type == kGUILayout)
            MoveWindow(s, id, Rectf(30, 40, 100, 50));
        move = false;
    };
    Declare();
    Declare();
    // Two declarations for each of the two passes. The moved rect overrides just the one after the
    // move, so answers[1] is 30 and answers[2] is the script's 10 again.
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].x, 10.0f);
    EXPECT_EQ(answers[1].x, 30.0f);  // after the window function moved it
    EXPECT_EQ(answers[1].y, 40.0f);
    EXPECT_EQ(answers[2].x, 10.0f);  // moved only once: the script's rect again
    // Force rect and the rect's size reach the window call.
    EXPECT_EQ(s_WindowCalls.front(), "7 8 1 100 50");
}

TEST_F(GUIWindowTest, AWindowDeclaredInsideAWindowFunctionIsRefusedWithTheMessage)
{
    FakeBehaviour& b = Add(true);
    b.onGUI = [](GUIDisplayState& s) { DoWindow(s, 1, Rectf(0, 0, 100, 100), kFunctionA, kTitle, nullptr, nullptr, false); };
    std::vector<Rectf> inner;
    s_WindowFunctions[kFunctionA] = [&inner](GUIDisplayState& s, int32_t) {
        inner.push_back(DoWindow(s, 2, Rectf(5, 5, 50, 50), kFunctionB, kTitle, nullptr, nullptr, false));
    };
    Declare();
    // The window function ran once although the pass sends two events: the layout reaches it,
    // while the far-off mouse move does not.
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].x, 0.0f);
    EXPECT_EQ(inner[0].y, 0.0f);
    EXPECT_EQ(inner[0].width, 0.0f);
    EXPECT_EQ(inner[0].height, 0.0f);
    // The refused window gets an empty rect and is not added to the list either.
    EXPECT_EQ(Order(), std::vector<int32_t>{1});
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].message, "GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a OnGUI code path.");
    EXPECT_EQ(LoggedLines()[0].mode, kLogError);
}

TEST_F(GUIWindowTest, NothingBehindAWindowIsDrawnHovered)
{
    FakeBehaviour& b = Add(true);
    std::vector<bool> behaviourHover;
    b.onGUI = [&behaviourHover](GUIDisplayState& s) {
        // Only the repaint is recorded, because the layout step before it runs this callback too
        // and would add a second entry.
        if (s.currentEvent->type == kGUIRepaint)
            behaviourHover.push_back(s.shared->hoverAllowed);
        DoWindow(s, 1, Rectf(0, 0, 100, 100), kFunctionA, kTitle, nullptr, nullptr, false);
        DoWindow(s, 2, Rectf(50, 0, 100, 100), kFunctionB, kTitle, nullptr, nullptr, false);
    };
    std::map<int32_t, bool> windowHover;
    auto record = [&windowHover](GUIDisplayState& s, int32_t id) {
        if (s.currentEvent->type == kGUIRepaint)
            windowHover[id] = s.shared->hoverAllowed;
    };
    s_WindowFunctions[kFunctionA] = record;
    s_WindowFunctions[kFunctionB] = record;
    // The layout step has already declared both windows, so the repaint knows what lies under the
    // mouse and denies hover to the behaviour from the very first pass.
    Pass(kGUIRepaint, 75, 50);  // over both; window 1 is in front
    EXPECT_EQ(behaviourHover, std::vector<bool>{false});
    EXPECT_TRUE(windowHover[1]);
    EXPECT_FALSE(windowHover[2]);
    Pass(kGUIRepaint, 300, 300);
    EXPECT_EQ(behaviourHover, (std::vector<bool>{false, true}));
    EXPECT_FALSE(windowHover[1]);
    // The flag is changed for one part of the pass at a time and must be allowed again at the end,
    // or it would leak into the next one.
    EXPECT_TRUE(Display().shared->hoverAllowed);
}

TEST_F(GUIWindowTest, WithoutALayoutBehaviourTheWindowsGetNoInput)
{
    FakeBehaviour& b = Add(false);
    b.onGUI = [](GUIDisplayState& s) { DoWindow(s, 1, Rectf(0, 0, 100, 100), kFunctionA, kTitle, nullptr, nullptr, false); };
    s_WindowFunctions[kFunctionA] = [](GUIDisplayState&, int32_t) {};
    // The press lies inside the declared rect, so it is the lack of a layout step, not the
    // position, that keeps the window from being called.
    Pass(kGUIMouseDown, 10, 10);
    Pass(kGUIMouseUp, 10, 10);
    EXPECT_TRUE(s_WindowCalls.empty());
    EXPECT_EQ(List().focusedID, -1);
}

TEST_F(GUIWindowTest, ANullFunctionIsReportedAndThePassGoesOn)
{
    FakeBehaviour& b = Add(true);
    b.onGUI = [](GUIDisplayState& s) {
        DoWindow(s, 1, Rectf(0, 0, 100, 100), nullptr, kTitle, nullptr, nullptr, false);
        DoWindow(s, 2, Rectf(200, 0, 100, 100), kFunctionA, kTitle, nullptr, nullptr, false);
    };
    s_WindowFunctions[kFunctionA] = [](GUIDisplayState&, int32_t) {};
    Declare();
    // A window without a function still runs the call (which raises); the next window runs too.
    EXPECT_EQ(s_WindowCalls, (std::vector<std::string>{"1 8 0 100 100", "2 8 0 100 100"}));
    // Logged with ID 0 and not the behaviour's 10: the window call runs outside any behaviour's
    // OnGUI.
    EXPECT_EQ(Count("LogException 0"), 1);
    EXPECT_EQ(Count("EndGUIFromException"), 1);
}

TEST_F(GUIWindowTest, AThousandWindowsDeclaredOnceThenDroppedLeaveNothing)
{
    FakeBehaviour& b = Add(true);
    bool declare = true;
    b.onGUI = [&declare](GUIDisplayState& s) {
        // Testing declare in the loop condition lets the second pass declare nothing. The two
        // extra arguments are non-null here, unlike in the other tests, so the handle check in
        // Pass also covers whatever is pinned for them.
        for (int32_t id = 0; declare && id < 1000; ++id)
            DoWindow(s, id, Rectf(static_cast<float>(id), 0, 10, 10), kFunctionA, kTitle, kFunctionB, kFunctionB, false);
    };
    s_WindowFunctions[kFunctionA] = [](GUIDisplayState&, int32_t) {};
    Declare();
    EXPECT_EQ(List().windows.size(), 1000u);
    declare = false;
    Declare();
    EXPECT_TRUE(List().windows.empty());
}

// A lifted touch posts a release at its point, then one at (3.4028235e38, 3.4028235e38).
TEST_F(GUIWindowTest, TheFarReleaseOfALiftedTouchNeitherClicksNorFocusesNorMoves)
{
    FakeBehaviour& b = Add(true);
    b.onGUI = [](GUIDisplayState& s) { DoWindow(s, 1, Rectf(100, 100, 200, 100), kFunctionA, kTitle, nullptr, nullptr, false); };
    int clicks = 0;
    s_WindowFunctions[kFunctionA] = [&clicks](GUIDisplayState& s, int32_t) {
        // The rect is local to the window at (100, 100), so the button covers x 110 to 160 and y
        // 110 to 140 on the display, and a press at (120, 120) hits it.
        if (DoButton(s, Rectf(10, 10, 50, 30), nullptr, nullptr))
            ++clicks;
    };
    // Practically the largest finite float. Subtracting a window's offset of 100 is lost in
    // rounding, so the position stays just as far away in window coordinates.
    constexpr float kFar = 3.4028235e38f;
    Declare();
    Pass(kGUIMouseDown, 120, 120);
    Pass(kGUIMouseUp, 120, 120);
    Pass(kGUIMouseUp, kFar, kFar);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(List().focusedID, 1);
    EXPECT_EQ(List().windows[0]->rect.x, 100.0f);
    // Pressed, then only the far release: the button stays unclicked and the hot control is
    // released by nothing but the window.
    Pass(kGUIMouseDown, 120, 120);
    // The button is still hot from the press, so even this release has to reach it and let go; the
    // click count stays at 1 because the point is outside.
    Pass(kGUIMouseUp, kFar, kFar);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Display().shared->hotControl, 0);
    // Outside the window, which starts at 100, so the press clears the focus and the far release
    // must not bring it back.
    Pass(kGUIMouseDown, 50, 50);
    Pass(kGUIMouseUp, kFar, kFar);
    EXPECT_EQ(List().focusedID, -1);
    EXPECT_EQ(List().windows[0]->rect.x, 100.0f);
}
