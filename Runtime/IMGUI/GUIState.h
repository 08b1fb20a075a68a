#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

struct GUIEventData;
class GUIWindowList;

// Event types the GUI distinguishes.
enum GUIEventType : int32_t
{
    kGUIMouseDown = 0,
    kGUIMouseUp = 1,
    kGUIMouseMove = 2,
    kGUIMouseDrag = 3,
    kGUIKeyDown = 4,
    kGUIKeyUp = 5,
    kGUIScrollWheel = 6,
    kGUIRepaint = 7,
    kGUILayout = 8,
    kGUIDragUpdated = 9,
    kGUIDragPerform = 10,
    kGUIIgnore = 11,
    kGUIUsed = 12,
    kGUIValidateCommand = 13,
    kGUIExecuteCommand = 14,
    kGUIDragExited = 15,
    kGUIContextClick = 16,
};

constexpr int kGUIDisplayCount = 8;

// One control a behaviour's OnGUI asked an ID for, in call order.
struct ControlIDRecord
{
    int32_t hint;
    int32_t id;
    uint8_t focusable;
    uint8_t padding[3];
    Rectf rect;
};
static_assert(sizeof(ControlIDRecord) == 28);

struct ControlIDList
{
    std::vector<ControlIDRecord> records;
    int32_t cursor = 0;
};

// Per GUI behaviour (and per GUI window): its control IDs and the tab search of the last key press.
struct BehaviourGUIState
{
    int32_t tabSearchState = 1;
    int32_t firstFocusable = -1;
    int32_t lastFocusable = -1;
    int32_t previousFocusable = -1;
    int32_t nextFocusable = -1;
    bool holdsKeyboardFocus = false;
    ControlIDList ids;
};

struct GUISharedControlState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    bool hoverAllowed = true;
};

struct GUIDisplayState
{
    explicit GUIDisplayState(int32_t displayIndex, GUISharedControlState* shared);
    ~GUIDisplayState();
    GUIDisplayState(const GUIDisplayState&) = delete;
    GUIDisplayState& operator=(const GUIDisplayState&) = delete;

    // The current event becomes `event`; an owned one is freed first.
    void SetCurrentEvent(GUIEventData* event, bool owned);

    int32_t keyboardControl = 0;
    GUIWindowList* windowList = nullptr;
    ColorRGBA color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBA backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBA contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t depth = 0;
    int32_t focusShown = 1;
    BehaviourGUIState* behaviourState = nullptr;
    GUIClipStack clipStack;
    int32_t repaintRequested = 0;
    GUISharedControlState* shared;
    GUIEventData* currentEvent = nullptr;
    bool ownsCurrentEvent = false;
    int32_t nestingDepth = 0;
    float pixelsPerPoint = 1.0f;
    int32_t displayIndex;
};

// The GUI state snapshot kept around window functions.
struct GUIStateSnapshot
{
    Matrix4x4f matrix;
    ColorRGBA color;
    ColorRGBA contentColor;
    ColorRGBA backgroundColor;
    bool enabled;
};

void BeginBehaviourGUI(GUIDisplayState& state, BehaviourGUIState* behaviour);
void EndBehaviourGUI(GUIDisplayState& state);

// Focus types: 1 and above 2 are focusable (keyboard, native); 0 and 2 are not.
int32_t GetControlID(GUIDisplayState& state, int32_t hint, int32_t focusType, const Rectf* rect = nullptr);
void MoveKeyboardFocus(GUIDisplayState& state, BehaviourGUIState* const* lists, int count, bool forward);

int32_t GetFilteredEventType(const GUIDisplayState& state, const GUIEventData& event);
int32_t GetEventTypeForControl(const GUIDisplayState& state, const GUIEventData& event, int32_t controlID);

GUIStateSnapshot SaveGUIState(const GUIDisplayState& state);
void RestoreGUIState(GUIDisplayState& state, GUIEventData& event, const GUIStateSnapshot& snapshot);

// The native label and button on a display state; on repaint they draw with the style.
class GUIStyle;
struct GUIContentRecord;
void DoLabel(GUIDisplayState& state, const Rectf& rect, const GUIContentRecord* content, GUIStyle* style);
bool DoButton(GUIDisplayState& state, const Rectf& rect, const GUIContentRecord* content, GUIStyle* style);

constexpr int32_t kButtonHint = 2001146706;
