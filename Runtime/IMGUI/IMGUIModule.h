#pragma once

#include <cstdint>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/GUIEventData.h"
#include "Runtime/Hooks/ScriptingTypes.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"

struct BehaviourListNode;
class GUIStyle;
class MemoryPool;

// What the GUI needs of the script host: its behaviours and the managed GUI entry points. The
// script host fills the table at start-up; a null entry is skipped (and answers false / null).
// Exceptions raised by the managed entry points are logged by the host and go no further.
struct IMGUIScriptingHooks
{
    // MonoBehaviour::DoGUI of the node's behaviour.
    bool (*doGUI)(BehaviourListNode& node, bool useLayout, int skinMode, int displayIndex);
    BehaviourGUIState* (*getBehaviourGUIState)(BehaviourListNode& node);
    int32_t (*getDisplayMask)(BehaviourListNode& node);
    bool (*getUseGUILayout)(BehaviourListNode& node);

    void (*makeMasterEventCurrent)(int displayIndex);
    void (*beginGUI)(int skinMode, int32_t instanceID, int useLayout);
    void (*endGUI)(int layoutKind);
    // Runs OnGUI on the behaviour's managed object; the exception it raised, or null.
    ScriptingObject* (*invokeOnGUI)(int32_t instanceID, const ScriptingMethod* method, void* methodContext);
    bool (*endGUIFromException)(ScriptingObject* exception);
    void (*logException)(ScriptingObject* exception, int32_t instanceID);
    void (*setMouseMoved)();
    // False when the managed query is missing or raised; else its answer in `value`.
    bool (*getGUITargetAttrValue)(ScriptingClass* scriptClass, int32_t& value);
    ScriptingClass* (*getGUIStyleClass)();

    // The windows' managed references: pinned GC handles, and the window function's call.
    uint32_t (*newPinnedHandle)(ScriptingObject* object);
    void (*freeHandle)(uint32_t handle);
    ScriptingObject* (*handleTarget)(uint32_t handle);
    // The native record of a managed GUIStyle; null when it has none.
    GUIStyle* (*nativeStyle)(ScriptingObject* style);
    // GUI.CallWindowDelegate; the exception it raised, or null.
    ScriptingObject* (*callWindowDelegate)(ScriptingObject* function, int32_t id, ScriptingObject* skin, int32_t forceRect, float width, float height,
                                           ScriptingObject* style);
};

void SetIMGUIScriptingHooks(const IMGUIScriptingHooks* hooks);
const IMGUIScriptingHooks* GetIMGUIScriptingHooks();

// One behaviour of the pass's call list.
struct GUICallEntry
{
    GUICallEntry* prev;
    GUICallEntry* next;
    BehaviourListNode* behaviour;
    bool (*callGUI)(BehaviourListNode& node, bool useLayout, int skinMode, int displayIndex);
    BehaviourGUIState* (*getState)(BehaviourListNode& node);
    int32_t depth;
};
static_assert(sizeof(GUICallEntry) <= 48);

struct GUIDisplayPersistentState
{
    int32_t keyboardControl = 0;
    bool focusShown = true;
    GUIWindowList* windowList = nullptr;
};

class GUIEventDispatcher
{
public:
    GUIEventDispatcher();
    ~GUIEventDispatcher();
    GUIEventDispatcher(const GUIEventDispatcher&) = delete;
    GUIEventDispatcher& operator=(const GUIEventDispatcher&) = delete;

    void AddBehaviour(BehaviourListNode& node);
    BehaviourListNode& Behaviours() { return *m_Behaviours; }

    void ClearCallList();
    void AppendCall(BehaviourListNode& node, int32_t depth, const IMGUIScriptingHooks& hooks);
    void SortCallListByDepth();
    int GetCallCount() const { return m_CallCount; }
    GUICallEntry* FirstCall() const { return m_CallCount != 0 ? m_CallHead : nullptr; }
    GUICallEntry* LastCall() const { return m_CallCount != 0 ? m_CallTail : nullptr; }

    bool repaintRequested = false;
    float lastEventTime[kGUIDisplayCount] = {};
    GUIEventData lastEvent[kGUIDisplayCount];
    GUIDisplayPersistentState persistent[kGUIDisplayCount];

private:
    BehaviourListNode* m_Behaviours;
    GUICallEntry* m_CallHead = nullptr;
    GUICallEntry* m_CallTail = nullptr;
    int m_CallCount = 0;
    MemoryPool* m_Pool = nullptr;
};

class IMGUIModule final : public IIMGUI
{
public:
    bool CallBehaviourOnGUI(int displayIndex, BehaviourGUIState* state, bool useLayout, int skinMode, const KovraMethodInfo* method, void* methodContext,
                            int32_t instanceID) override;
    void AddGUIBehaviour(void* node) override;
    KovraClass* GetGUIStyleClass() override;
    int32_t GetGUITargetDisplayMask(KovraClass* scriptClass) override;
};

// Module start-up and shutdown: the dispatcher, the eight display states and the shared control
// state, and the two player-loop hooks (43: the queued events, 42: a display's repaint).
void StartupIMGUI();
void ShutdownIMGUI();
bool IsIMGUIStarted();

void ProcessGUIEventQueue();
void RepaintDisplayGUI(int displayIndex);
// One pass of an event over the GUI behaviours of its display. Displays outside 0-7 are skipped.
void DoGUIEvent(GUIEventData& event, bool fromQueue);

GUIEventDispatcher& GetGUIEventDispatcher();
// Display 0-7; null outside that range or before start-up.
GUIDisplayState* GetGUIDisplayState(int displayIndex);
GUISharedControlState& GetGUISharedControlState();

// The current display: a stack of at most 128 indices; peek answers 0 when empty.
bool PushGUIDisplay(int displayIndex);
int PopGUIDisplay();
int PeekGUIDisplay();
// The display state of the peeked index. Inline: every GUI internal call asks it; the stack's
// push and pop keep the pointer.
namespace imgui_detail
{
extern GUIDisplayState* g_CurrentDisplayState;
}
inline GUIDisplayState& GetCurrentGUIDisplayState()
{
    return *imgui_detail::g_CurrentDisplayState;
}


