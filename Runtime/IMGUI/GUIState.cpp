/*
 * Runs immediate-mode controls against one display's state. BeginBehaviourGUI rewinds the
 * behaviour's ID list; controls then take an ID from GetControlID, filter the event through
 * GetEventTypeForControl and mark it used once they consume it. Key-down passes also note the
 * focused control's neighbours, which MoveKeyboardFocus reads afterwards. The hot control and the
 * ID counter sit in the shared state.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/GUIEventData.h"

GUIDisplayState::GUIDisplayState(int32_t index, GUISharedControlState* sharedState) : shared(sharedState), displayIndex(index)
{
    currentEvent = new GUIEventData(index);
    ownsCurrentEvent = true;
    // The clip stack keeps the address of this object's field, so the state must not move in
    // memory.
    clipStack.SetPixelsPerPointSource(&pixelsPerPoint);
}

GUIDisplayState::~GUIDisplayState()
{
    if (ownsCurrentEvent)
        delete currentEvent;
}

void GUIDisplayState::SetCurrentEvent(GUIEventData* event, bool owned)
{
    // Deleting here would free the event still in use. Ownership can be gained this way but not
    // given up.
    if (event == currentEvent)
    {
        ownsCurrentEvent = ownsCurrentEvent || owned;
        return;
    }
    if (ownsCurrentEvent)
        delete currentEvent;
    currentEvent = event;
    ownsCurrentEvent = owned;
}

void BeginBehaviourGUI(GUIDisplayState& state, BehaviourGUIState* behaviour)
{
    state.behaviourState = behaviour;
    state.color = state.backgroundColor = state.contentColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    state.enabled = 1;
    state.changed = 0;
    state.depth = 1;
    if (behaviour != nullptr)
    {
        behaviour->tabSearchState = 1;
        behaviour->firstFocusable = behaviour->lastFocusable = behaviour->previousFocusable = behaviour->nextFocusable = -1;
        behaviour->holdsKeyboardFocus = false;
        // Rewound so that controls called in the same order find the same IDs as in the last pass.
        behaviour->ids.cursor = 0;
    }
    ++state.nestingDepth;
}

void EndBehaviourGUI(GUIDisplayState& state)
{
    state.behaviourState = nullptr;
    --state.nestingDepth;
}

// IDs stay stable by matching hints in call order, from the cursor on. With records A (5), B (6),
// A (7), two calls with hint A return 5 and 7 and leave the cursor at 3; a call with B then finds
// nothing ahead and appends a new record. A used event returns -1 and does not move the cursor.
int32_t GetControlID(GUIDisplayState& state, int32_t hint, int32_t focusType, const Rectf* rect)
{
    BehaviourGUIState* behaviour = state.behaviourState;
    if (behaviour == nullptr)
        return state.shared->nextControlID++;
    const GUIEventData& event = *state.currentEvent;
    if (event.type == kGUIUsed)
        return -1;
    const bool focusable = focusType == 1 || focusType > 2;
    ControlIDList& list = behaviour->ids;
    ControlIDRecord* record = nullptr;
    for (size_t i = static_cast<size_t>(list.cursor); i < list.records.size(); ++i)
    {
        if (list.records[i].hint == hint)
        {
            if (list.records[i].id != 0)
            {
                record = &list.records[i];
                list.cursor = static_cast<int32_t>(i + 1);
            }
            break;
        }
    }
    if (record == nullptr)
    {
        list.records.push_back(ControlIDRecord{hint, state.shared->nextControlID++, static_cast<uint8_t>(focusable ? 1 : 0), {0, 0, 0},
                                               Rectf(-1.0f, -1.0f, -1.0f, -1.0f)});
        list.cursor = static_cast<int32_t>(list.records.size());
        record = &list.records.back();
    }
    const int32_t id = record->id;
    // State 1 looks for the focused control, 2 takes the next focusable one, 3 is done. With
    // controls 10, 11 and 12 and focus on 11, previous becomes 10, next 12, first 10 and last 12.
    if (event.type == kGUIKeyDown && state.enabled == 1 && focusable)
    {
        if (behaviour->tabSearchState == 2)
        {
            behaviour->nextFocusable = id;
            behaviour->tabSearchState = 3;
        }
        else if (behaviour->tabSearchState == 1)
        {
            if (behaviour->firstFocusable == -1)
                behaviour->firstFocusable = id;
            if (id == state.keyboardControl)
            {
                behaviour->tabSearchState = 2;
                behaviour->holdsKeyboardFocus = true;
            }
            else
                behaviour->previousFocusable = id;
        }
        behaviour->lastFocusable = id;
    }
    if (rect != nullptr && event.type != kGUILayout && event.type != kGUIUsed && focusable)
        record->rect = *rect;
    return id;
}

void MoveKeyboardFocus(GUIDisplayState& state, BehaviourGUIState* const* lists, int count, bool forward)
{
    int focused = -1;
    for (int i = 0; i < count; ++i)
        if (lists[i] != nullptr && lists[i]->holdsKeyboardFocus)
        {
            focused = i;
            break;
        }
    int32_t result = -1;
    if (focused >= 0)
    {
        const int32_t neighbour = forward ? lists[focused]->nextFocusable : lists[focused]->previousFocusable;
        if (neighbour != -1)
            result = neighbour;
    }
    // No neighbour in the focused list, so the others are tried. Of 3 lists with 1 focused,
    // forward visits 2, 0, 1 and backward 0, 2, 1; ending on the focused list lets focus wrap
    // round inside it.
    if (result == -1 && count > 0)
    {
        // Each list once, the focused one last.
        int start;
        if (forward)
            start = focused >= 0 ? (focused + 1) % count : 0;
        else
            start = focused >= 0 ? (focused - 1 + count) % count : count - 1;
        for (int step = 0; step < count && result == -1; ++step)
        {
            const int i = forward ? (start + step) % count : (start - step + count) % count;
            if (lists[i] == nullptr)
                continue;
            result = forward ? lists[i]->firstFocusable : lists[i]->lastFocusable;
        }
    }
    state.keyboardControl = result == -1 ? 0 : result;
}

namespace
{
bool MouseInClip(const GUIDisplayState& state)
{
    // The flag outlives the pass that set it, so it counts only while there is a record.
    return state.clipStack.GetRecordCount() > 0 && state.clipStack.IsMouseInClip();
}
}  // namespace

int32_t GetFilteredEventType(const GUIDisplayState& state, const GUIEventData& event)
{
    const int32_t type = event.type;
    if (state.enabled == 0)
        return (type == kGUIRepaint || type == kGUILayout || type == kGUIUsed) ? type : kGUIIgnore;
    const bool mouseKind = type == kGUIMouseDown || type == kGUIMouseUp || type == kGUIDragUpdated || type == kGUIDragPerform || type == kGUIContextClick;
    // Only the kinds listed above are dropped outside the clip; drags, keys and the wheel pass.
    if (MouseInClip(state) || type > 16 || !mouseKind)
        return type;
    return kGUIIgnore;
}

int32_t GetEventTypeForControl(const GUIDisplayState& state, const GUIEventData& event, int32_t controlID)
{
    const int32_t hot = state.shared->hotControl;
    if (hot == 0)
        return GetFilteredEventType(state, event);
    const int32_t type = event.type;
    const bool enabled = state.enabled != 0;
    // The hot control also gets mouse events outside the clip, so a button sees the release after
    // the pointer has left it. The range tests rely on the numeric order of the event types.
    if (type >= kGUIMouseDown && type <= kGUIMouseDrag)
        return enabled && (MouseInClip(state) || controlID == hot) ? type : kGUIIgnore;
    if (type >= kGUIKeyDown && type <= kGUIScrollWheel)
        return enabled && (MouseInClip(state) || controlID == hot || controlID == state.keyboardControl) ? type : kGUIIgnore;
    return type;
}

GUIStateSnapshot SaveGUIState(const GUIDisplayState& state)
{
    return GUIStateSnapshot{state.clipStack.GetGUIMatrix(), state.color, state.contentColor, state.backgroundColor, state.enabled != 0};
}

void RestoreGUIState(GUIDisplayState& state, GUIEventData& event, const GUIStateSnapshot& snapshot)
{
    state.clipStack.SetGUIMatrix(event, snapshot.matrix);
    state.color = snapshot.color;
    state.contentColor = snapshot.contentColor;
    state.backgroundColor = snapshot.backgroundColor;
    // Stored as exactly 1 or 0, because GetControlID tests for 1.
    state.enabled = snapshot.enabled ? 1 : 0;
}

// Takes no control ID, so labels do not move the ID cursor.
void DoLabel(GUIDisplayState& state, const Rectf& rect, const GUIContentRecord* content, GUIStyle* style)
{
    if (state.currentEvent == nullptr || state.currentEvent->type != kGUIRepaint || style == nullptr || content == nullptr)
        return;
    DrawStyle(*style, state, rect, *content, false, false, false, false);
}

bool DoButton(GUIDisplayState& state, const Rectf& rect, const GUIContentRecord* content, GUIStyle* style)
{
    GUIEventData& event = *state.currentEvent;
    // Taken for every event type, even with nothing to draw, so that the ID cursor keeps step
    // between passes.
    const int32_t id = GetControlID(state, kButtonHint, 0, &rect);
    const int32_t type = GetEventTypeForControl(state, event, id);
    const bool inside = event.mousePositionX >= rect.x && event.mousePositionX < rect.x + rect.width && event.mousePositionY >= rect.y &&
                        event.mousePositionY < rect.y + rect.height;
    switch (type)
    {
    case kGUIMouseDown:
        if (inside)
        {
            state.shared->hotControl = id;
            event.type = kGUIUsed;
        }
        return false;
    case kGUIMouseUp:
        // Only the button that took the press reacts. It lets go of the hot control even when the
        // pointer is outside, but counts a click only inside.
        if (id == state.shared->hotControl)
        {
            state.shared->hotControl = 0;
            event.type = kGUIUsed;
            if (inside)
            {
                state.changed = 1;
                return true;
            }
        }
        return false;
    case kGUIMouseDrag:
        if (id == state.shared->hotControl)
            event.type = kGUIUsed;
        return false;
    case kGUIKeyDown:
        // Character 32 is the space, which presses the button that has keyboard focus.
        if (event.character == 32 && id == state.keyboardControl)
        {
            event.type = kGUIUsed;
            state.changed = 1;
            return true;
        }
        return false;
    case kGUIRepaint:
        if (style != nullptr && content != nullptr)
            DrawStyleWithControlID(*style, state, rect, *content, id, false);
        return false;
    default:
        return false;
    }
}
