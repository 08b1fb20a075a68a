#pragma once
// The GUI windows of one display: declared by scripts in every pass, kept with their rect and
// depth between passes, drawn above the behaviours of depth 1 and more and given input first.

#include <cstdint>
#include <vector>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Hooks/ScriptingTypes.h"

struct GUIWindowRecord
{
    int32_t id = 0;
    BehaviourGUIState state;
    Rectf rect;
    GUIContentRecord title;
    int32_t depth = -1;
    bool used = false;
    bool moved = false;
    bool forceRect = false;
    // Pinned GC handles; 0 when released.
    uint32_t function = 0;
    uint32_t skin = 0;
    uint32_t style = 0;
    ColorRGBA color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBA backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBA contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t enabled = 1;
    Matrix4x4f matrix;
};

class GUIWindowList
{
public:
    GUIWindowList() = default;
    ~GUIWindowList();
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;

    GUIWindowRecord* Find(int32_t id) const;

    std::vector<GUIWindowRecord*> windows;
    int32_t focusedID = -1;
    bool needsSort = false;
    GUIWindowRecord* current = nullptr;
};

// Declares a window from a script's OnGUI; answers the rect the window has after the declaration.
Rectf DoWindow(GUIDisplayState& state, int32_t id, const Rectf& rect, ScriptingObject* function, const GUIContentRecord& title, ScriptingObject* style,
               ScriptingObject* skin, bool forceRect);
void BeginWindows(GUIDisplayState& state, bool pushClip);
void EndWindows(GUIDisplayState& state);
void CallWindow(GUIWindowRecord& window, GUIDisplayState& state);
GUIWindowRecord* FindWindowUnderMouse(GUIWindowList& list, GUIDisplayState& state);
Rectf GetWindowRect(GUIDisplayState& state, int32_t id);
void MoveWindow(GUIDisplayState& state, int32_t id, const Rectf& rect);
void ReleaseWindowHandles(GUIWindowList* list);
// The focused window's own control IDs, or null when no window has the focus.
BehaviourGUIState* GetFocusedWindowGUIState(GUIDisplayState& state);

constexpr const char* kWindowInsideWindowMessage =
    "GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a OnGUI code path.";
