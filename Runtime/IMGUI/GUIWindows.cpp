/*
 * Keeps a display's script windows between passes and runs their functions. DoWindow creates or
 * refreshes a record and pins the script objects it needs. BeginWindows hands an input event to at
 * most one window; EndWindows paints the windows on repaint and, on layout, drops the ones not
 * declared again and lays out the rest. Both reach script code through CallWindow. A sorted list
 * has the front window at index 0, and hit tests and painting rely on that order.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/GUIEventData.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Falls back to an empty table, so callers test the single function pointer they need and not the
// table as well.
const IMGUIScriptingHooks& WindowHooks()
{
    static const IMGUIScriptingHooks kNone = {};
    const IMGUIScriptingHooks* hooks = GetIMGUIScriptingHooks();
    return hooks != nullptr ? *hooks : kNone;
}

// Zeroes the caller's handle, which makes a second release of the same record do nothing.
void FreeHandle(uint32_t& handle)
{
    if (handle != 0)
    {
        if (WindowHooks().freeHandle != nullptr)
            WindowHooks().freeHandle(handle);
        handle = 0;
    }
}

// Answers 0, the value for no handle, when there is nothing to pin or no hook to pin it with.
uint32_t PinHandle(ScriptingObject* object)
{
    if (object == nullptr || WindowHooks().newPinnedHandle == nullptr)
        return 0;
    return WindowHooks().newPinnedHandle(object);
}

ScriptingObject* Target(uint32_t handle)
{
    return handle != 0 && WindowHooks().handleTarget != nullptr ? WindowHooks().handleTarget(handle) : nullptr;
}

void ReleaseRecordHandles(GUIWindowRecord& window)
{
    FreeHandle(window.function);
    FreeHandle(window.skin);
    FreeHandle(window.style);
}

// Half-open test: x 10 with width 100 takes 10 up to but not including 110, so two windows sharing
// an edge never both contain a point.
bool Contains(const Rectf& r, float px, float py)
{
    return r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height;
}

// Lower depth is nearer the front. Renumbering makes depth equal the index, which leaves -1 free
// to mean in front of everything: depths A 0, B 1, C -1 become C 0, A 1, B 2. The sort is stable,
// so several new windows at -1 keep the order of their declaration.
void SortWindows(GUIWindowList& list)
{
    std::stable_sort(list.windows.begin(), list.windows.end(), [](const GUIWindowRecord* a, const GUIWindowRecord* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < list.windows.size(); ++i)
        list.windows[i]->depth = static_cast<int32_t>(i);
}

void SortIfNeeded(GUIWindowList& list)
{
    if (list.needsSort)
        SortWindows(list);
}

GUIWindowRecord* FocusedWindow(GUIWindowList& list)
{
    return list.focusedID == -1 ? nullptr : list.Find(list.focusedID);
}
}  // namespace

// The list owns its records. Their handles are plain integers, so deleting a record without
// releasing them first would leave the script objects pinned.
GUIWindowList::~GUIWindowList()
{
    for (GUIWindowRecord* window : windows)
    {
        ReleaseRecordHandles(*window);
        delete window;
    }
}

GUIWindowRecord* GUIWindowList::Find(int32_t id) const
{
    for (GUIWindowRecord* window : windows)
        if (window->id == id)
            return window;
    return nullptr;
}

Rectf DoWindow(GUIDisplayState& state, int32_t id, const Rectf& rect, ScriptingObject* function, const GUIContentRecord& title, ScriptingObject* style,
               ScriptingObject* skin, bool forceRect)
{
    // Made on the first declaration; MovePersistentOut later carries the pointer into the
    // dispatcher, which deletes it.
    if (state.windowList == nullptr)
        state.windowList = new GUIWindowList();
    GUIWindowList& list = *state.windowList;
    // current is set while CallWindow runs. Refusing here keeps the vector from growing while the
    // callers of CallWindow walk it.
    if (list.current != nullptr)
    {
        LogDebugMessage(kWindowInsideWindowMessage, 0, "Runtime/IMGUI/GUIWindows", 0, kLogError, 0, 0);
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    GUIWindowRecord* window = list.Find(id);
    if (window == nullptr)
    {
        window = new GUIWindowRecord();
        window->id = id;
        list.windows.push_back(window);
        list.needsSort = true;
    }
    // A rect set by MoveWindow wins over the script's older one for one declaration. A window
    // moved from x 10 to 30 ignores the 10 passed next and answers 30; after that the script's
    // rect counts again.
    if (window->moved)
        window->moved = false;
    else
        window->rect = rect;
    window->title = title;
    // A window can be declared in the layout pass and again in the event pass, so the old pins go
    // first; overwriting them would lose the handles.
    ReleaseRecordHandles(*window);
    window->style = PinHandle(style);
    window->function = PinHandle(function);
    window->skin = PinHandle(skin);
    // Keeps the record through the sweep in EndWindows at the end of the layout pass.
    window->used = true;
    window->enabled = state.enabled;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->matrix = state.clipStack.GetGUIMatrix();
    window->forceRect = forceRect;
    return window->rect;
}

// The first hit is the front window, provided the list is sorted.
GUIWindowRecord* FindWindowUnderMouse(GUIWindowList& list, GUIDisplayState& state)
{
    for (GUIWindowRecord* window : list.windows)
    {
        // The window's matrix is applied to a copy, so the mouse is tested in that window's space
        // while the real event keeps its position.
        GUIEventData copy = *state.currentEvent;
        state.clipStack.SetGUIMatrix(copy, window->matrix);
        if (Contains(window->rect, copy.mousePositionX, copy.mousePositionY))
            return window;
    }
    return nullptr;
}

void BeginWindows(GUIDisplayState& state, bool pushClip)
{
    GUIWindowList* list = state.windowList;
    GUIEventData& event = *state.currentEvent;
    const int32_t type = event.type;
    // Repaint calls no window from here; the painting is done in EndWindows.
    if (type == kGUIRepaint)
    {
        // Behind a window nothing is drawn hovered.
        state.shared->hoverAllowed = list == nullptr || FindWindowUnderMouse(*list, state) == nullptr;
        return;
    }
    if (list == nullptr)
        return;
    const GUIStateSnapshot snapshot = SaveGUIState(state);
    if (pushClip)
        state.clipStack.BeginClipPass(event);
    // New or removed windows may have left the order stale, and the hit test below depends on it.
    SortIfNeeded(*list);
    GUIWindowRecord* target = nullptr;
    switch (type)
    {
    case kGUIMouseDown:
        // Cleared before the search, so a press outside all windows leaves none focused.
        list->focusedID = -1;
        target = FindWindowUnderMouse(*list, state);
        if (target != nullptr)
        {
            // -1 sorts before the renumbered depths 0 and up, so the pressed window comes to the
            // front.
            target->depth = -1;
            list->focusedID = target->id;
            SortWindows(*list);
        }
        break;
    case kGUIMouseUp:
    case kGUIMouseMove:
    case kGUIMouseDrag:
        // While a control is hot, a drag stays with the focused window even when the mouse leaves
        // its rect.
        target = state.shared->hotControl != 0 ? FocusedWindow(*list) : FindWindowUnderMouse(*list, state);
        break;
    case kGUIScrollWheel:
    case kGUIDragUpdated:
    case kGUIDragPerform:
    case kGUIDragExited:
        target = FindWindowUnderMouse(*list, state);
        break;
    case kGUILayout:
        // Starts the sweep: DoWindow sets the flag again during this pass, and EndWindows removes
        // records still unmarked.
        for (GUIWindowRecord* window : list->windows)
            window->used = false;
        break;
    default:
        target = FocusedWindow(*list);
        break;
    }
    if (target != nullptr && target->function != 0)
        CallWindow(*target, state);
    RestoreGUIState(state, *state.currentEvent, snapshot);
    if (pushClip)
        state.clipStack.EndClipPass(*state.currentEvent);
}

void EndWindows(GUIDisplayState& state)
{
    GUIWindowList* list = state.windowList;
    if (list == nullptr)
        return;
    const GUIStateSnapshot snapshot = SaveGUIState(state);
    const int32_t type = state.currentEvent->type;
    if (type == kGUIRepaint)
    {
        GUIWindowRecord* target = FindWindowUnderMouse(*list, state);
        // Indices, not iterators: a window function may declare (and be refused) but never adds.
        for (size_t i = list->windows.size(); i-- > 0;)
        {
            // Walks from the back, so index 0 is painted last and ends on top.
            GUIWindowRecord* window = list->windows[i];
            state.shared->hoverAllowed = window == target;
            CallWindow(*window, state);
        }
        state.shared->hoverAllowed = true;
    }
    else if (type == kGUILayout)
    {
        // Going down, an erase shifts only entries already visited.
        for (size_t i = list->windows.size(); i-- > 0;)
        {
            GUIWindowRecord* window = list->windows[i];
            if (window->used)
                continue;
            ReleaseRecordHandles(*window);
            delete window;
            list->windows.erase(list->windows.begin() + static_cast<std::ptrdiff_t>(i));
            // Closes the gap in the depths: 0 and 2 become 0 and 1.
            list->needsSort = true;
        }
        if (list->focusedID != -1 && list->Find(list->focusedID) == nullptr)
            list->focusedID = -1;
        SortIfNeeded(*list);
        for (size_t i = 0; i < list->windows.size(); ++i)
            CallWindow(*list->windows[i], state);
    }
    RestoreGUIState(state, *state.currentEvent, snapshot);
    // Pins made in the layout pass must survive it, because BeginWindows calls the same functions
    // for the event that follows.
    if (type != kGUILayout)
        ReleaseWindowHandles(list);
}

// Runs one window inside its own matrix, clip and control state, then puts back what the caller
// had. The display must have a window list and a current event.
void CallWindow(GUIWindowRecord& window, GUIDisplayState& state)
{
    GUIWindowList& list = *state.windowList;
    GUIEventData& event = *state.currentEvent;
    // Comes before the mouse test, which compares against a rect in the window's own space.
    state.clipStack.SetGUIMatrix(event, window.matrix);
    list.current = &window;
    const bool mouseInside = Contains(window.rect, state.currentEvent->mousePositionX, state.currentEvent->mousePositionY);
    if (event.type == kGUIRepaint && mouseInside)
        state.repaintRequested = 1;
    const bool focused = list.focusedID == window.id;
    const int32_t savedFocusShown = state.focusShown;
    state.focusShown = (savedFocusShown != 0 && focused) ? 1 : 0;
    BehaviourGUIState* savedBehaviour = state.behaviourState;
    const int32_t savedDepth = state.depth;
    BeginBehaviourGUI(state, &window.state);
    // After BeginBehaviourGUI, which resets them: the window runs with the state it was declared in.
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled;
    const IMGUIScriptingHooks& hooks = WindowHooks();
    ScriptingObject* styleObject = Target(window.style);
    // Painted before the clip is pushed, since the rect is still in the coordinates outside the
    // window.
    if (event.type == kGUIRepaint && styleObject != nullptr && hooks.nativeStyle != nullptr)
        if (GUIStyle* style = hooks.nativeStyle(styleObject))
            DrawStyle(*style, state, window.rect, window.title, mouseInside, false, focused, false);
    state.clipStack.PushClip(*state.currentEvent, window.rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f));
    state.focusShown = focused ? 1 : 0;
    if (hooks.callWindowDelegate != nullptr)
    {
        ScriptingObject* exception = hooks.callWindowDelegate(Target(window.function), window.id, Target(window.skin), window.forceRect ? 1 : 0,
                                                              window.rect.width, window.rect.height, styleObject);
        if (exception != nullptr)
        {
            // A true answer marks the exception as an early exit from the GUI, which is not
            // logged.
            const bool early = hooks.endGUIFromException != nullptr && hooks.endGUIFromException(exception);
            if (!early && hooks.logException != nullptr)
                hooks.logException(exception, 0);
        }
    }
    EndBehaviourGUI(state);
    state.behaviourState = savedBehaviour;
    state.depth = savedDepth;
    state.clipStack.PopClip(*state.currentEvent);
    list.current = nullptr;
    state.focusShown = savedFocusShown;
}

Rectf GetWindowRect(GUIDisplayState& state, int32_t id)
{
    GUIWindowRecord* window = state.windowList != nullptr ? state.windowList->Find(id) : nullptr;
    return window != nullptr ? window->rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

// Sets moved on a real change only; otherwise an unchanged rect would make the next DoWindow
// ignore what the script passes.
void MoveWindow(GUIDisplayState& state, int32_t id, const Rectf& rect)
{
    GUIWindowRecord* window = state.windowList != nullptr ? state.windowList->Find(id) : nullptr;
    if (window == nullptr)
        return;
    const Rectf& r = window->rect;
    if (r.x != rect.x || r.y != rect.y || r.width != rect.width || r.height != rect.height)
    {
        window->rect = rect;
        window->moved = true;
    }
}

// The records stay, with rect, depth and focus; just their pins go.
void ReleaseWindowHandles(GUIWindowList* list)
{
    if (list == nullptr)
        return;
    for (GUIWindowRecord* window : list->windows)
        ReleaseRecordHandles(*window);
}

BehaviourGUIState* GetFocusedWindowGUIState(GUIDisplayState& state)
{
    if (state.windowList == nullptr)
        return nullptr;
    GUIWindowRecord* window = FocusedWindow(*state.windowList);
    return window != nullptr ? &window->state : nullptr;
}
