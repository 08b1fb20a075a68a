/*
 * Owns the GUI system's global state and drives events through the behaviours and windows of a
 * display. The player loop enters by ProcessGUIEventQueue for input and RepaintDisplayGUI for
 * painting, and both end in DoGUIEvent, which runs a layout pass, sorts the behaviours by depth
 * and then delivers the event itself. Input walks from the lowest depth up, painting from the
 * highest down. Keyboard focus and windows live in the dispatcher between events and are lent to
 * the display state during one. StartupIMGUI has to run before the accessors that return
 * references.
 */
#include "Runtime/IMGUI/IMGUIModule.h"

#include <new>
#include <vector>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/MemoryPool.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Time/TimeManager.h"

// Cached state for the top of the display stack; refreshed by push, pop, startup and shutdown.
GUIDisplayState* imgui_detail::g_CurrentDisplayState = nullptr;

namespace
{
// Borrowed pointer: the table belongs to whoever set it.
const IMGUIScriptingHooks* s_Hooks;
IMGUIModule* s_Module;
// Also serves as the started flag, since startup creates it and shutdown nulls it.
GUIEventDispatcher* s_Dispatcher;
// One object shared by the states of all displays.
GUISharedControlState* s_Shared;
GUIDisplayState* s_States[kGUIDisplayCount];

constexpr int kDisplayStackCapacity = 128;
int32_t s_DisplayStack[kDisplayStackCapacity];
// Index of the top entry; -1 means empty.
int s_DisplayTop = -1;

// The state of the peeked index (display 0 for an index outside 0-7 or an empty stack).
void UpdateCurrentDisplayState()
{
    const int display = s_DisplayTop < 0 ? 0 : s_DisplayStack[s_DisplayTop];
    imgui_detail::g_CurrentDisplayState = s_States[display >= 0 && display < kGUIDisplayCount ? display : 0];
}

const IMGUIScriptingHooks& Hooks()
{
    static const IMGUIScriptingHooks kNone{};
    return s_Hooks != nullptr ? *s_Hooks : kNone;
}

bool ValidDisplay(int index)
{
    return index >= 0 && index < kGUIDisplayCount;
}

void ProcessGUIEventQueueHook(int)
{
    ProcessGUIEventQueue();
}

void RepaintDisplayGUIHook(int displayIndex)
{
    RepaintDisplayGUI(displayIndex);
}

// The interface pointer is set before startup runs, and DestroyIMGUIModule undoes the steps in
// reverse.
void CreateIMGUIModule(ModuleCallbacks&)
{
    s_Module = PALVO_NEW(IMGUIModule, kMemDefault);
    SetIIMGUI(s_Module);
    StartupIMGUI();
}

void DestroyIMGUIModule(ModuleCallbacks&)
{
    ShutdownIMGUI();
    // Cleared only while it still points to this module, so a replacement set by someone else
    // stays.
    if (GetIIMGUI() == s_Module)
        SetIIMGUI(nullptr);
    PALVO_DELETE(s_Module, kMemDefault);
    s_Module = nullptr;
}

void RegisterIMGUIModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.startup.Register(&CreateIMGUIModule);
    callbacks.shutdown.Register(&DestroyIMGUIModule);
}

StaticModuleRegistrar s_IMGUIModuleRegistrar(&RegisterIMGUIModule);

constexpr int kProcessEventsHook = 43;
constexpr int kRepaintHook = 42;
}  // namespace

// Keeps the pointer and makes no copy, so the table must outlive its use here. Null brings back
// the empty defaults of Hooks.
void SetIMGUIScriptingHooks(const IMGUIScriptingHooks* hooks)
{
    s_Hooks = hooks;
}

const IMGUIScriptingHooks* GetIMGUIScriptingHooks()
{
    return s_Hooks;
}

// The behaviour list is circular around a sentinel, which spares inserts and walks a null check.
// Each last event starts with its own display index, so a repaint before any input has something
// to copy.
GUIEventDispatcher::GUIEventDispatcher()
{
    m_Behaviours = new BehaviourListNode();
    m_Behaviours->MakeSentinel();
    for (int i = 0; i < kGUIDisplayCount; ++i)
        lastEvent[i] = GUIEventData(i);
}

// The call list goes first because its entries live in the pool deleted at the end. Window lists
// rest in the persistent slots between events, which is why they are deleted here and not with the
// display states.
GUIEventDispatcher::~GUIEventDispatcher()
{
    ClearCallList();
    for (GUIDisplayPersistentState& display : persistent)
    {
        delete display.windowList;
        display.windowList = nullptr;
    }
    // Behaviours still listed keep their nodes; they just leave the list.
    while (!m_Behaviours->IsEmptySentinel())
        m_Behaviours->next->RemoveFromList();
    m_Behaviours->prev = m_Behaviours->next = nullptr;
    delete m_Behaviours;
    delete m_Pool;
}

// Inserting before the sentinel appends at the tail. A behaviour already listed is unlinked first,
// so adding it again moves it to the end and never lists it twice.
void GUIEventDispatcher::AddBehaviour(BehaviourListNode& node)
{
    if (&node == m_Behaviours)
        return;
    if (node.IsInList())
        node.RemoveFromList();
    node.InsertBefore(*m_Behaviours);
}

// Walks by count and reads next before the entry goes back to the pool. The pool may not exist
// yet, but then the count is 0 and it is not touched.
void GUIEventDispatcher::ClearCallList()
{
    GUICallEntry* entry = m_CallHead;
    for (int i = 0; i < m_CallCount; ++i)
    {
        GUICallEntry* next = entry->next;
        m_Pool->Deallocate(entry);
        entry = next;
    }
    m_CallHead = m_CallTail = nullptr;
    m_CallCount = 0;
}

void GUIEventDispatcher::AppendCall(BehaviourListNode& node, int32_t depth, const IMGUIScriptingHooks& hooks)
{
    if (m_Pool == nullptr)
        m_Pool = new MemoryPool(false, "mempoolalloc", 48, 32768, kMemPoolAlloc);
    // Copies the two hooks into the entry, so later calls do not need the table again. The old
    // tail becomes prev, which the repaint walk follows.
    GUICallEntry* entry = new (m_Pool->Allocate()) GUICallEntry{m_CallTail, nullptr, &node, hooks.doGUI, hooks.getBehaviourGUIState, depth};
    if (m_CallTail != nullptr)
        m_CallTail->next = entry;
    else
        m_CallHead = entry;
    m_CallTail = entry;
    ++m_CallCount;
}

namespace
{
// Merges two null-terminated chains through a dummy head on the stack. Only next is relinked; prev
// stays stale until SortCallListByDepth rebuilds it.
GUICallEntry* MergeByDepth(GUICallEntry* a, GUICallEntry* b)
{
    GUICallEntry head{};
    GUICallEntry* tail = &head;
    while (a != nullptr && b != nullptr)
    {
        // Equal depths keep the first list's entry first: stable.
        GUICallEntry*& take = b->depth < a->depth ? b : a;
        // take refers to a or b itself, so advancing it below moves on the list the entry came
        // from.
        tail->next = take;
        tail = take;
        take = take->next;
    }
    tail->next = a != nullptr ? a : b;
    return head.next;
}

// Merge sort over next. Depths 2, 0, 2, 1 split into 2, 0 and 2, 1, sort to 0, 2 and 1, 2, and
// merge to 0, 1, 2, 2 with the two equal entries in their old order.
GUICallEntry* SortList(GUICallEntry* list, int count)
{
    if (count < 2)
    {
        // This is where the halves get cut apart: each chain of one entry ends here, so the merges
        // find a null.
        if (list != nullptr)
            list->next = nullptr;
        return list;
    }
    const int half = count / 2;
    // The second half must be found before the first is sorted, since sorting relinks the entries
    // leading to it. A count of 5 gives halves of 2 and 3.
    GUICallEntry* second = list;
    for (int i = 0; i < half; ++i)
        second = second->next;
    GUICallEntry* firstSorted = SortList(list, half);
    GUICallEntry* secondSorted = SortList(second, count - half);
    return MergeByDepth(firstSorted, secondSorted);
}
}  // namespace

void GUIEventDispatcher::SortCallListByDepth()
{
    if (m_CallCount < 2)
        return;
    // Cut the list into a null-terminated chain first: SortList splits by count.
    m_CallTail->next = nullptr;
    m_CallHead = SortList(m_CallHead, m_CallCount);
    // The merge left prev and the tail out of date, and painting starts from the tail.
    GUICallEntry* prev = nullptr;
    for (GUICallEntry* e = m_CallHead; e != nullptr; e = e->next)
    {
        e->prev = prev;
        prev = e;
    }
    m_CallTail = prev;
}

// A second call does nothing while the system is running.
void StartupIMGUI()
{
    if (s_Dispatcher != nullptr)
        return;
    // A slot someone else already fills (a host's own display step) stays theirs.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    if (hooks.hooks[kProcessEventsHook] == nullptr)
        hooks.hooks[kProcessEventsHook] = &ProcessGUIEventQueueHook;
    if (hooks.hooks[kRepaintHook] == nullptr)
        hooks.hooks[kRepaintHook] = &RepaintDisplayGUIHook;
    s_Dispatcher = new GUIEventDispatcher();
    s_Shared = new GUISharedControlState();
    // The shared state has to exist by now, as every display state receives its pointer.
    for (int i = 0; i < kGUIDisplayCount; ++i)
        s_States[i] = new GUIDisplayState(i, s_Shared);
    s_DisplayTop = -1;
    UpdateCurrentDisplayState();
}

// Takes out its own loop hooks only, then deletes the display states before the shared state they
// were given.
void ShutdownIMGUI()
{
    if (s_Dispatcher == nullptr)
        return;
    if (GetPlayerLoopHooks().hooks[kProcessEventsHook] == &ProcessGUIEventQueueHook)
        GetPlayerLoopHooks().hooks[kProcessEventsHook] = nullptr;
    if (GetPlayerLoopHooks().hooks[kRepaintHook] == &RepaintDisplayGUIHook)
        GetPlayerLoopHooks().hooks[kRepaintHook] = nullptr;
    for (GUIDisplayState*& state : s_States)
    {
        delete state;
        state = nullptr;
    }
    delete s_Dispatcher;
    s_Dispatcher = nullptr;
    delete s_Shared;
    s_Shared = nullptr;
    s_DisplayTop = -1;
    // The states are null by now, so this clears the cached pointer too.
    UpdateCurrentDisplayState();
    ReleaseGUIClipResources();
    ReleaseGUIStyleResources();
    ResetGUIContentState();
}

bool IsIMGUIStarted()
{
    return s_Dispatcher != nullptr;
}

// Dereferences the pointer directly, so callers need IsIMGUIStarted to hold; the same goes for
// GetGUISharedControlState.
GUIEventDispatcher& GetGUIEventDispatcher()
{
    return *s_Dispatcher;
}

// Null for an index out of range, and also before startup or after shutdown.
GUIDisplayState* GetGUIDisplayState(int displayIndex)
{
    return ValidDisplay(displayIndex) ? s_States[displayIndex] : nullptr;
}

GUISharedControlState& GetGUISharedControlState()
{
    return *s_Shared;
}

// On false nothing was pushed, so the caller must not pop. The index is stored as given; one out
// of range selects display 0's state but is still what peek and pop return.
bool PushGUIDisplay(int displayIndex)
{
    if (s_DisplayTop + 1 >= kDisplayStackCapacity)
    {
        LogDebugMessage("GUI display stack is full (128 nested GUI passes): the pass is skipped", 0, "", 0, kLogError, 0, 0);
        return false;
    }
    s_DisplayStack[++s_DisplayTop] = displayIndex;
    UpdateCurrentDisplayState();
    return true;
}

// An empty stack answers 0 and stays empty.
int PopGUIDisplay()
{
    if (s_DisplayTop < 0)
        return 0;
    const int display = s_DisplayStack[s_DisplayTop--];
    UpdateCurrentDisplayState();
    return display;
}

int PeekGUIDisplay()
{
    return s_DisplayTop < 0 ? 0 : s_DisplayStack[s_DisplayTop];
}

namespace
{
void MovePersistentIn(GUIDisplayState& state, GUIDisplayPersistentState& persistent)
{
    state.keyboardControl = persistent.keyboardControl;
    state.focusShown = persistent.focusShown ? 1 : 0;
    state.windowList = persistent.windowList;
}

// Hands back the window list, including one DoWindow created during the event, and nulls the
// state's pointer so that the dispatcher alone holds it between events.
void MovePersistentOut(GUIDisplayState& state, GUIDisplayPersistentState& persistent)
{
    persistent.keyboardControl = state.keyboardControl;
    persistent.focusShown = state.focusShown != 0;
    persistent.windowList = state.windowList;
    state.windowList = nullptr;
}

// Passes true for layout because DoGUIEvent lists only behaviours that use layout.
bool CallEntry(const GUICallEntry& entry, int display)
{
    return entry.callGUI != nullptr && entry.callGUI(*entry.behaviour, true, 0, display);
}
}  // namespace

// Delivers one event to its display. fromQueue selects input delivery, otherwise the event is
// painted. The final type is written back to event, which is how ProcessGUIEventQueue learns that
// it was used; the early returns leave event unchanged.
void DoGUIEvent(GUIEventData& event, bool fromQueue)
{
    const int d = event.displayIndex;
    if (s_Dispatcher == nullptr || !ValidDisplay(d))
        return;
    const IMGUIScriptingHooks& hooks = Hooks();
    GUIEventDispatcher& dispatcher = *s_Dispatcher;
    GUIDisplayState& S = *s_States[d];

    if (hooks.makeMasterEventCurrent != nullptr)
        hooks.makeMasterEventCurrent(d);
    *S.currentEvent = event;
    // Returns before the persistent state is lent out, so a full stack leaves focus and windows
    // where they were.
    if (!PushGUIDisplay(d))
        return;
    MovePersistentIn(S, dispatcher.persistent[d]);
    S.pixelsPerPoint = 1.0f;

    BehaviourListNode& list = dispatcher.Behaviours();
    if (list.IsEmptySentinel())
    {
        ReleaseWindowHandles(S.windowList);
        MovePersistentOut(S, dispatcher.persistent[d]);
        dispatcher.repaintRequested = false;
        PopGUIDisplay();
        return;
    }

    // Remembered because the layout pass overwrites the type and a handler may change it to used.
    const int32_t T = S.currentEvent->type;
    int tabDirection = 0;
    // Character 9 is tab. Modifier bit 0 alone picks the direction: set gives -1, clear gives 1.
    if (T == kGUIKeyDown && (S.currentEvent->character == 9 || S.currentEvent->character == 25))
        tabDirection = (S.currentEvent->modifiers & 1) != 0 ? -1 : 1;

    // Behaviours with layout wait for the layout step; the others get the event at once.
    // The hooks are read once: the calls they make could otherwise make the compiler read them
    // again per behaviour.
    const auto getDisplayMask = hooks.getDisplayMask;
    const auto getUseGUILayout = hooks.getUseGUILayout;
    const auto doGUI = hooks.doGUI;
    bool used = false;
    std::vector<BehaviourListNode*> collected;
    for (BehaviourListNode* node = list.next; node != &list;)
    {
        // Read before any hook runs, so the walk goes on from the old successor even if the call
        // relinks this node.
        BehaviourListNode* next = node->next;
        const int32_t mask = getDisplayMask != nullptr ? getDisplayMask(*node) : 1;
        // One bit per display: mask 5 covers displays 0 and 2. Without a mask hook the value 1
        // means display 0 alone.
        if ((mask & (1 << d)) != 0)
        {
            const bool layout = getUseGUILayout != nullptr && getUseGUILayout(*node);
            if (layout)
                collected.push_back(node);
            else if (!used && doGUI != nullptr)
                used = doGUI(*node, false, 0, d);
        }
        node = next;
    }

    // Entries of the previous event are kept until this point.
    dispatcher.ClearCallList();
    if (!collected.empty())
    {
        S.currentEvent->type = kGUILayout;
        // Marks the windows as unused; the calls below declare them again, and EndWindows drops
        // the rest.
        BeginWindows(S, true);
        for (BehaviourListNode* node : collected)
        {
            if (hooks.doGUI != nullptr)
                hooks.doGUI(*node, true, 0, d);
            // The depth is read right after the behaviour ran, since its script may have set it
            // during that call.
            dispatcher.AppendCall(*node, S.depth, hooks);
        }
        S.clipStack.BeginClipPass(*S.currentEvent);
        EndWindows(S);
        S.clipStack.EndClipPass(*S.currentEvent);
        dispatcher.SortCallListByDepth();
        S.currentEvent->type = T;
    }

    if (!fromQueue)
    {
        // Starts from zero, so what remains afterwards is a request made during this repaint.
        S.repaintRequested = 0;
        dispatcher.repaintRequested = false;
        BeginWindows(S, false);
        bool windowsDrawn = false;
        // Highest depth first, so lower depths paint over it. Depths 0, 1 and 3 run as 3, 1, the
        // windows, then 0.
        for (GUICallEntry* entry = dispatcher.LastCall(); entry != nullptr; entry = entry->prev)
        {
            CallEntry(*entry, d);
            // Behaviours of depth 1 and more lie under the windows, the others above them.
            if (!windowsDrawn && (entry->prev == nullptr || entry->prev->depth < 1))
            {
                windowsDrawn = true;
                S.clipStack.BeginClipPass(*S.currentEvent);
                EndWindows(S);
                S.clipStack.EndClipPass(*S.currentEvent);
            }
        }
    }
    else
    {
        // Carries over a request from an earlier event, which would otherwise be lost before the
        // next repaint.
        S.repaintRequested = dispatcher.repaintRequested ? 1 : 0;
        bool windowsDone = false;
        if (!used)
            for (GUICallEntry* entry = dispatcher.FirstCall(); entry != nullptr; entry = entry->next)
            {
                // Windows get their turn before the first behaviour of depth 1 or more, or before
                // the last entry if there is none. Depths 0, 1 and 3 run as 0, the windows, 1, 3.
                const bool windowsNow = !windowsDone && (entry->depth >= 1 || entry->next == nullptr);
                if (windowsNow)
                {
                    windowsDone = true;
                    BeginWindows(S, true);
                }
                const bool entryUsed = CallEntry(*entry, d);
                // Stands before the break, so the window pass is closed and its handles released
                // even when the event was used.
                if (windowsNow)
                    EndWindows(S);
                if (entryUsed)
                {
                    used = true;
                    break;
                }
            }
        // A press that nobody used takes the keyboard focus away.
        if (T == kGUIMouseDown && !used)
            S.keyboardControl = 0;
        if ((T == kGUIMouseDown || T == kGUIMouseUp) && used)
            S.repaintRequested = 1;
    }

    if (tabDirection != 0 && !used && dispatcher.GetCallCount() != 0)
    {
        std::vector<BehaviourGUIState*> lists;
        // With a focused window, tab stays among that window's controls; otherwise it goes through
        // the behaviours in depth order.
        if (BehaviourGUIState* window = GetFocusedWindowGUIState(S))
            lists.push_back(window);
        else
            for (GUICallEntry* entry = dispatcher.FirstCall(); entry != nullptr; entry = entry->next)
                lists.push_back(entry->getState != nullptr ? entry->getState(*entry->behaviour) : nullptr);
        MoveKeyboardFocus(S, lists.data(), static_cast<int>(lists.size()), tabDirection > 0);
    }

    // Must precede the hand-over below, which nulls S.windowList.
    ReleaseWindowHandles(S.windowList);
    MovePersistentOut(S, dispatcher.persistent[d]);
    dispatcher.repaintRequested = S.repaintRequested != 0;
    if (dispatcher.repaintRequested && hooks.setMouseMoved != nullptr)
        hooks.setMouseMoved();
    event.type = S.currentEvent->type;
    PopGUIDisplay();
}

// Sends the queued events through DoGUIEvent and removes those that came back as used.
void ProcessGUIEventQueue()
{
    GUIEventManager* manager = GetGUIEventManagerInstance();
    if (s_Dispatcher == nullptr || manager == nullptr)
        return;
    // Done before delivery and for mouse moves too, which are skipped below, so repaints still see
    // the latest event.
    for (int d = 0; d < kGUIDisplayCount; ++d)
        if (const GUIEventData* latest = manager->FindLastEventOfDisplay(d))
            s_Dispatcher->lastEvent[d] = *latest;
    std::vector<int> usedEvents;
    for (int i = 0; i < manager->GetEventCount(); ++i)
    {
        // DoGUIEvent writes the type back, so it works on a copy and the queue keeps its own.
        GUIEventData copy = manager->GetEvent(i);
        if (copy.type == kGUIMouseMove || !ValidDisplay(copy.displayIndex))
            continue;
        if (copy.type == kGUIMouseDown || copy.type == kGUIMouseUp || copy.type == kGUIKeyDown)
            if (TimeManager* time = GetTimeManagerPtr())
                s_Dispatcher->lastEventTime[copy.displayIndex] = static_cast<float>(time->GetRealtime());
        DoGUIEvent(copy, true);
        if (copy.type == kGUIUsed)
            usedEvents.push_back(i);
    }
    // Removing from the back keeps the remaining indices valid: with 1 and 4 used, taking 1 first
    // would shift 4 to 3. The count is checked again because the queue may have shrunk during the
    // calls.
    for (size_t k = usedEvents.size(); k-- > 0;)
        if (usedEvents[k] < manager->GetEventCount())
            manager->RemoveEvent(usedEvents[k]);
}

void RepaintDisplayGUI(int displayIndex)
{
    if (s_Dispatcher == nullptr || !ValidDisplay(displayIndex))
        return;
    // A copy, so the stored event keeps its type while this one becomes a repaint.
    GUIEventData event = s_Dispatcher->lastEvent[displayIndex];
    event.type = kGUIRepaint;
    event.displayIndex = displayIndex;
    DoGUIEvent(event, false);
}

// Runs one behaviour's GUI method inside its own clip pass and answers whether the event ends up
// used. An exception skips endGUI; if it is no early exit it is logged and the answer is false
// whatever the event's type.
bool IMGUIModule::CallBehaviourOnGUI(int displayIndex, BehaviourGUIState* state, bool useLayout, int skinMode, const KovraMethodInfo* method,
                                     void* methodContext, int32_t instanceID)
{
    GUIDisplayState* S = GetGUIDisplayState(displayIndex);
    if (S == nullptr)
        return false;
    const IMGUIScriptingHooks& hooks = Hooks();
    GUIEventData& event = *S->currentEvent;
    S->clipStack.BeginClipPass(event);
    BeginBehaviourGUI(*S, state);
    if (hooks.beginGUI != nullptr)
        hooks.beginGUI(skinMode, instanceID, useLayout ? 1 : 0);
    ScriptingObject* exception = hooks.invokeOnGUI != nullptr ? hooks.invokeOnGUI(instanceID, method, methodContext) : nullptr;
    if (exception != nullptr)
    {
        const bool early = hooks.endGUIFromException != nullptr && hooks.endGUIFromException(exception);
        // The event gets its absolute mouse position back, so the next behaviour starts from it.
        S->clipStack.ClearClipStack(*S->currentEvent);
        EndBehaviourGUI(*S);
        if (!early)
        {
            if (hooks.logException != nullptr)
                hooks.logException(exception, instanceID);
            return false;
        }
        return S->currentEvent->type == kGUIUsed;
    }
    if (hooks.endGUI != nullptr)
        hooks.endGUI(useLayout ? 1 : 0);
    EndBehaviourGUI(*S);
    S->clipStack.EndClipPass(*S->currentEvent);
    return S->currentEvent->type == kGUIUsed;
}

// node must point to a BehaviourListNode, as the cast cannot check it. Before startup the call is
// ignored.
void IMGUIModule::AddGUIBehaviour(void* node)
{
    if (s_Dispatcher != nullptr && node != nullptr)
        s_Dispatcher->AddBehaviour(*static_cast<BehaviourListNode*>(node));
}

KovraClass* IMGUIModule::GetGUIStyleClass()
{
    const IMGUIScriptingHooks& hooks = Hooks();
    return hooks.getGUIStyleClass != nullptr ? hooks.getGUIStyleClass() : nullptr;
}

// Answers a display bit mask. No class, no hook, no attribute and the value -1 all give 1, the
// same default DoGUIEvent uses for display 0.
int32_t IMGUIModule::GetGUITargetDisplayMask(KovraClass* scriptClass)
{
    const IMGUIScriptingHooks& hooks = Hooks();
    int32_t value = -1;
    if (scriptClass == nullptr || hooks.getGUITargetAttrValue == nullptr || !hooks.getGUITargetAttrValue(scriptClass, value) || value == -1)
        return 1;
    return value;
}
