#pragma once
// The component that hosts a script: it binds a MonoScript, the shared message table of the
// script's class and one managed instance, and turns engine events into calls of the instance.
// The same class carries every ScriptableObject (no game object, script kind 1).
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Hooks/ScriptingTypes.h"

struct BehaviourGUIState;

class MonoScript;
struct Coroutine;
struct MessageData;

// The list links of coroutines and of the owner's list head.
struct CoroutineListNode
{
    CoroutineListNode* next = nullptr;
    CoroutineListNode* prev = nullptr;

    bool IsInList() const { return next != nullptr; }
    void MakeEmptyHead() { next = prev = this; }
    bool IsEmptyHead() const { return next == this; }
    void Unlink()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        next = prev = nullptr;
    }
    void InsertAfter(CoroutineListNode& head)
    {
        Unlink();
        next = head.next;
        prev = &head;
        head.next->prev = this;
        head.next = this;
    }
};

// On a line boundary: what a pass reads of a member (the virtual table pointer, the managed object,
// the game object, the Update node, the frame methods) then spans the first two lines, both fetched
// with the node ahead of the walk; at any other place it spans a third line, or a line the walk
// does not fetch.
class alignas(64) MonoBehaviour : public Behaviour
{
    PALVO_DECLARE_CLASS(MonoBehaviour, Behaviour, 114)
    PALVO_DECLARE_TRANSFERS()

public:
    MonoBehaviour(int32_t memoryLabel, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void ResetFromContext() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool IsScriptBehaviour() const override { return true; }
    int GetMessageMask() const override;
    void WillDestroyComponent() override;
    void OnGameObjectDeactivated(int mode) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    // Called by the GUI module for each member of its list: this behaviour's OnGUI for the
    // display's current event; true when it used the event.
    virtual bool DoGUI(bool useLayout, int skinMode, int displayIndex);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        PPtr<MonoScript> script;
        script.SetInstanceID(m_Script);
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        ScriptInstanceThreadScope attached;
        // A changed script gets its new instance before the fields are read into it.
        if (transfer.IsReading() || script.GetInstanceID() != m_Script)
            SetScript(script.GetInstanceID(), nullptr);
        if (ScriptingObject* instance = GetManagedWrapper())
            TransferScriptInstance(transfer, instance, GetClass(), m_ScriptCache);
    }

    // Binding.
    void SetScript(int32_t scriptInstanceID, ScriptingObject* instance);
    void SetClassAndInstance(ScriptingClass* klass, ScriptingObject* instance);
    void SetScriptFrom(const MonoBehaviour& other);
    // Binds a component the persistent manager just produced to its script object, read already
    // but perhaps not integrated yet (so not reached through its reference).
    void SetScriptFromLoadedObject(int32_t scriptInstanceID, MonoScript& script);
    int32_t GetScriptInstanceID() const { return m_Script; }
    // Stores the reference without binding anything (the content tools, which run no scripts).
    void SetScriptReference(int32_t scriptInstanceID) { m_Script = scriptInstanceID; }
    MonoScript* GetScript() const;
    ScriptingClass* GetClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }
    int GetScriptKind() const { return m_ScriptCache != nullptr ? m_ScriptCache->scriptKind : kScriptKindUnclassified; }
    const MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // The script instance is the managed object the engine object caches.
    ScriptingObject* GetInstance() const { return GetManagedWrapper(); }
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    bool CallOnDisableForUnload();

    // Life cycle pieces other code runs.
    void CallAwake();
    bool HasAwakeBeenCalled() const { return m_DidAwake != 0; }
    bool HasStartBeenCalled() const { return m_DidStart != 0; }
    bool IsDormant() const;
    bool IsInstanceAlive() const;
    void CallUpdateMethod(int slot);
    void CallDelayedStart();
    bool CallMessageMethod(int slot);

    // Calls by name.
    const ScriptingMethod* FindMethod(const char* name) const;
    bool CallMethod(const char* name);
    Coroutine* CallMethodOrCoroutine(const ScriptingMethod* method, ScriptingObject* argument);

    // Engine messages.
    void HandleEngineMessage(int messageID, MessageData& data);
    bool CanHandleEngineMessage(int messageID) const;

    // Render, GUI and audio hooks.
    void CallOnRenderObject();
    void RenderImageCallback(Object* source, Object* destination);
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    BehaviourGUIState* GetGUIState() const { return m_GUIState; }
    // Made on first use.
    BehaviourGUIState* GetBehaviourGUIState();
    // Bit n = display n.
    int32_t GetGUIDisplayMask() const { return m_GUIClassValue; }
    void* GetOrCreateAudioFilterDSP();
    void* GetAudioFilterDSPIfCreated();
    void SetAudioFilterBypass(bool bypass);
    const ScriptingMethod* GetAudioFilterReadMethod() const;

    // Invoke and InvokeRepeating. The rate check raises into managed code.
    static bool IsValidInvokeRate(float rate);
    void InvokeDelayed(const char* name, float time, float repeatRate);
    void CancelInvokeByName(const char* name);
    void CancelAllInvokes();
    bool IsInvokingByName(const char* name) const;
    bool IsInvokingAny() const;

    // Coroutines.
    Coroutine* CreateCoroutine(ScriptingObject* enumerator, const ScriptingMethod* method);
    Coroutine* StartCoroutineIfEnumerator(ScriptingObject* returned, const ScriptingMethod* method);
    ScriptingObject* StartCoroutineManaged(ScriptingObject* enumerator);
    Coroutine* StartCoroutineByName(const char* name, ScriptingObject* argument);
    ScriptingObject* StartCoroutineByNameManaged(const char* name, ScriptingObject* argument);
    ScriptingObject* CreateManagedCoroutine(Coroutine* record);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObject* enumerator);
    void StopCoroutineRecord(Coroutine* record);
    void StopAllCoroutines();
    CoroutineListNode& GetCoroutineList() { return m_Coroutines; }

    // The render-object node, for the renderer's list of OnRenderObject receivers.
    BehaviourListNode& GetRenderObjectNode() { return m_RenderObjectNode; }
    BehaviourListNode& GetGUINode() { return m_GUINode; }

private:
    std::string ScriptClassName(bool full) const;
    void ReportMissingScript();
    void ChangeScriptInstance(ScriptingClass* klass, ScriptingObject* instance);
    void RebuildScriptInstance(ScriptingClass* klass, ScriptingObject* instance, MonoScript* script);
    void ReleaseScriptCache();
    void NoteClassChanged();
    void LazyStart();
    void AddToCallLists();
    void RemoveFromCallLists();
    // Update, FixedUpdate and LateUpdate: the common case in one step, the rest CallUpdateMethod.
    template <int Slot>
    void CallFrameMethod();
    // Sets the frame methods the per-frame call may take directly, after any change of what that needs.
    void ArmFrameMethods();
    void AttachRenderAndAudioHooks();
    const ScriptingMethod* Method(int slot) const
    {
        return m_Methods != nullptr && static_cast<size_t>(slot) < m_Methods->size() ? (*m_Methods)[static_cast<size_t>(slot)] : nullptr;
    }
    bool IsScriptableNonTemplate() const;

    // What the Update pass reads of each member sits together, first (the flags in the tail of the
    // Behaviour part): the pass walks 10,000s of these, and each cache line a member spans is one
    // more to wait for.
    uint8_t m_DidAwake = 0;
    uint8_t m_DidStart = 0;
    uint8_t m_UseGUILayout = 1;
    uint8_t m_IsDestroying = 0;
    // Bit i: the per-frame method of slot i is called through its code directly.
    uint8_t m_DirectCalls = 0;
    BehaviourListNode m_UpdateNode;
    // By slot (Update, LateUpdate, FixedUpdate): the method when the per-frame call may skip the
    // general invocation (its code called directly, a script that is never dormant, started and
    // joined to its managers); else null.
    const ScriptingMethod* m_FrameMethods[3] = {};
    int32_t m_Script = 0;
    MonoScriptCache* m_ScriptCache = nullptr;
    const std::vector<const ScriptingMethod*>* m_Methods = nullptr;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    CoroutineListNode m_Coroutines;
    std::string m_Name;
    BehaviourGUIState* m_GUIState = nullptr;
    int32_t m_GUIClassValue = 1;
    void* m_AudioCustomFilter = nullptr;
};

// The receivers of OnRenderObject, newest first; the renderer calls them after the cameras.
BehaviourListNode& GetRenderObjectBehaviours();
void CallRenderObjectBehaviours();

// Script-field reading: the managed object of an instance ID when it is of the expected class.
constexpr uint32_t kThreadedSerialization = 0x800000;
ScriptingObject* InstanceIDToScriptingObject(int32_t instanceID, ScriptingClass* expectedClass, uint32_t transferOptions);
// The required components of a script class (AttributeHelperEngine.GetRequiredComponents).
ScriptingArray* ScriptingGetRequiredComponents(ScriptingClass* klass);
// The class among a script class and its bases that forbids several instances on one game
// object (AttributeHelperEngine.GetParentTypeDisallowingMultipleInclusion), or null.
ScriptingClass* FindDisallowingMultipleType(ScriptingClass* klass);
// How often adding a script component asked a class's attributes what it requires; each class is
// asked once per runtime (and again after a raise).
int GetScriptRequirementQueryCount();
// How many classes' answers are held; none once the runtime's classes have gone.
int GetHeldScriptRequirementCount();
// Why a script with this class check result (MonoScript::GetClassCheckResult, not 0) cannot be
// added; an editor script's reason comes before all but a file name that differs.
std::string ScriptClassCheckMessage(int result, bool isEditorScript, const char* scriptName);
void ResetObjectAndCallOnAfterLoad(Object& object, bool callOnAfterLoad);
// A ScriptableObject of the class: reset, bound and after-loaded (Awake, OnEnable). Null for a
// class that is not a ScriptableObject (logged).
MonoBehaviour* CreateScriptableObjectFromClass(ScriptingClass* klass);

// The script component's internal calls; the engine's call list runs it, which also links the
// class (and its registration) into every program that starts the runtime.
void RegisterScriptComponentCalls();
