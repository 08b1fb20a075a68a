#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/Word.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileRead.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/metadata/Records.h"

PALVO_IMPLEMENT_CLASS(MonoBehaviour)
PALVO_IMPLEMENT_TRANSFERS(MonoBehaviour)

namespace
{
constexpr int kModeError = 1;
constexpr int kModeLog = 4;
constexpr int kModeWarning = 512;
constexpr int32_t kCameraClassID = 20;
constexpr int32_t kComponentClassID = 2;
// Start and Main run at the first pass before the fixed steps, after one, or after Update or
// LateUpdate; never in the pass that scheduled them.
constexpr int kDelayedStartMode = 7;
constexpr float kDelayedStartDelay = -10.0f;
constexpr int kInvokeMode = 3;

void Log(const std::string& message, int mode, int32_t instanceID)
{
    LogDebugMessage(message.c_str(), 0, "", 0, mode, instanceID, 0);
}

BehaviourListNode* s_RenderObjectList;
// Animation curves on "m_Enabled" switch script components on and off.
class MonoBehaviourPropertyBinding final : public IAnimationBinding
{
public:
    float GetFloat(const BoundProperty& bound) const override
    {
        return static_cast<Behaviour*>(bound.targetObject)->GetEnabled() ? 1.0f : 0.0f;
    }
    void SetFloat(const BoundProperty& bound, float value) const override
    {
        static_cast<Behaviour*>(bound.targetObject)->SetEnabled(value > 0.001f || value < -0.001f);
    }
    void SetObjectReference(const BoundProperty&, int32_t) const override {}
    int32_t GetObjectReference(const BoundProperty&) const override { return 0; }
    bool ParseAttribute(const std::string& attribute, bool objectReferenceCurve, GenericBinding&) const override
    {
        return !objectReferenceCurve && attribute == "m_Enabled";
    }
    int32_t BindProperty(Object&, const GenericBinding&, BoundProperty&) const override { return kBindingTypeBool; }
    std::string PropertyPathToAttribute(Object&, const char*) const override { return std::string(); }
    std::string AttributeToPropertyPath(const BoundProperty&) const override { return std::string(); }
};

MonoBehaviourPropertyBinding* s_PropertyBinding;

void HandleMessageThunk(void* receiver, int messageID, MessageData& data)
{
    static_cast<MonoBehaviour*>(receiver)->HandleEngineMessage(messageID, data);
}

bool CanHandleMessageThunk(void* receiver, int messageID, MessageData&)
{
    return static_cast<MonoBehaviour*>(receiver)->CanHandleEngineMessage(messageID);
}

void BindScriptComponent(Palvo::Component& component, ScriptingClass* scriptClass, MonoScript* script)
{
    if (component.GetClassIDFromHeader() != MonoBehaviour::kClassID)
        return;
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    if (script == nullptr && scriptClass != nullptr)
        script = FindMonoScriptForClass(scriptClass);
    if (script != nullptr)
        behaviour.SetScript(script->GetInstanceID(), nullptr);
    else
        behaviour.SetClassAndInstance(scriptClass, nullptr);
}

bool IsScriptOfClass(Palvo::Component& component, ScriptingClass* scriptClass)
{
    ScriptingClass* klass = static_cast<MonoBehaviour&>(component).GetClass();
    return klass != nullptr && ScriptingClassHasParent(klass, scriptClass);
}

// The managed class a planned or present component stands for: its script class, else the class
// mapped to its ClassID.
ScriptingClass* ManagedClassOf(int32_t classID, ScriptingClass* scriptClass)
{
    if (scriptClass != nullptr)
        return scriptClass;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && classID >= 0 && static_cast<size_t>(classID) < manager->GetClassIDTableSize()
               ? manager->GetScriptingClassForClassID(classID)
               : nullptr;
}

bool IsSatisfiedBy(ScriptingClass* klass, ScriptingClass* required)
{
    return klass != nullptr && ScriptingClassIsSubclassOf(klass, required);
}

bool AsciiEqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

bool FailWith(std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
    return false;
}

// The script's class check: its MonoScript, when it has one, must name a usable class.
bool CheckScriptClass(ScriptingClass* scriptClass, std::string* error)
{
    MonoScript* script = FindMonoScriptForClass(scriptClass);
    if (script == nullptr)
        return true;
    const int result = script->GetClassCheckResult();
    if (result == 0)
        return true;
    const char* name = script->GetName() != nullptr && script->GetName()[0] != '\0' ? script->GetName() : script->GetScriptClassName().c_str();
    return FailWith(error, ScriptClassCheckMessage(result, script->m_IsEditorScript, name));
}

// What a script class asks of its game object, from its attributes: the class forbidding several
// of it, and the types it requires. Attributes do not change while the classes live, so each class
// is asked once; the table goes when the runtime's classes do (shut-down, a manager's new assemblies),
// as a class record of a later start may sit at the same address.
struct ScriptClassRequirements
{
    ScriptingClass* forbidding = nullptr;
    std::vector<ScriptingClass*> required;  // null where a type does not resolve
};

std::unordered_map<ScriptingClass*, ScriptClassRequirements>* s_ScriptRequirements;
int s_ScriptRequirementQueries;

void ClearScriptRequirements()
{
    delete s_ScriptRequirements;
    s_ScriptRequirements = nullptr;
}

// A class whose attribute helpers raised is asked again next time: `scratch` holds its answer.
const ScriptClassRequirements& RequirementsOf(ScriptingClass* scriptClass, ScriptClassRequirements& scratch)
{
    if (s_ScriptRequirements != nullptr)
    {
        const auto it = s_ScriptRequirements->find(scriptClass);
        if (it != s_ScriptRequirements->end())
            return it->second;
    }
    scratch = ScriptClassRequirements();
    if (scriptClass == nullptr)
        return scratch;
    ++s_ScriptRequirementQueries;
    bool raised = false;
    if (const ScriptingMethod* method = GetCommonScriptingClasses().Method("AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion"))
    {
        ScriptingInvocation invocation(method);
        invocation.arguments.AddObject(ScriptingClassGetTypeObject(scriptClass));
        KovraObject* type = invocation.Invoke();
        raised = raised || invocation.exception != nullptr;
        scratch.forbidding = type != nullptr ? ScriptingTypeObjectGetClass(type) : nullptr;
    }
    if (const ScriptingMethod* method = GetCommonScriptingClasses().Method("AttributeHelperEngine", "GetRequiredComponents"))
    {
        ScriptingInvocation invocation(method);
        invocation.arguments.AddObject(ScriptingClassGetTypeObject(scriptClass));
        ScriptingArray* types = reinterpret_cast<ScriptingArray*>(invocation.Invoke());
        raised = raised || invocation.exception != nullptr;
        for (int32_t i = 0; i < GetScriptingArraySize(types); ++i)
            scratch.required.push_back(ScriptingTypeObjectGetClass(ScriptingArrayGetElement(types, i)));
    }
    if (raised)
        return scratch;
    if (s_ScriptRequirements == nullptr)
    {
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterScriptingCacheCallbacks(&ClearScriptRequirements, &ClearScriptRequirements);
        }
        s_ScriptRequirements = new std::unordered_map<ScriptingClass*, ScriptClassRequirements>();
    }
    return s_ScriptRequirements->emplace(scriptClass, std::move(scratch)).first->second;
}

// Only one script of a kind that forbids several: a present script component of that class or
// one deriving from it refuses the new one.
bool CheckDisallowedMultiple(Palvo::GameObject& go, ScriptingClass* scriptClass, ScriptingClass* forbidding, std::string* error)
{
    if (forbidding == nullptr)
        return true;
    for (int c = 0; c < go.GetComponentCount(); ++c)
    {
        Palvo::Component* component = go.GetComponentPtrAtIndex(c);
        if (component == nullptr || component->GetClassIDFromHeader() != MonoBehaviour::kClassID)
            continue;
        ScriptingClass* existing = static_cast<MonoBehaviour*>(component)->GetClass();
        if (existing == nullptr || !ScriptingClassIsSubclassOf(existing, forbidding))
            continue;
        if (existing == forbidding)
            return FailWith(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!", ScriptingClassGetName(scriptClass),
                                                go.GetName(), ScriptingClassGetName(existing)));
        return FailWith(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only contain "
                                            "one '%s' component.",
                                            ScriptingClassGetName(scriptClass), go.GetName(), ScriptingClassGetName(existing),
                                            ScriptingClassGetName(forbidding)));
    }
    return true;
}

// A script component's own checks (its class, the disallow-multiple rule), then the types its
// class requires (AttributeHelperEngine.GetRequiredComponents), each planned unless a planned or
// present component already is one.
bool CollectScriptRequirements(Palvo::GameObject& go, ScriptingClass* scriptClass, ComponentPlan& toAdd, ComponentPlan& considered,
                               std::string* error)
{
    if (!CheckScriptClass(scriptClass, error))
        return false;
    // The planning below reaches other classes' entries; a class's own entry stays where it is.
    ScriptClassRequirements scratch;
    const ScriptClassRequirements& requirements = RequirementsOf(scriptClass, scratch);
    if (!CheckDisallowedMultiple(go, scriptClass, requirements.forbidding, error))
        return false;
    for (ScriptingClass* required : requirements.required)
    {
        if (required == nullptr)
            continue;
        bool present = false;
        for (const ComponentPlanEntry& entry : considered)
            present = present || IsSatisfiedBy(ManagedClassOf(entry.classID, entry.scriptClass), required);
        for (int c = 0; !present && c < go.GetComponentCount(); ++c)
        {
            Palvo::Component* component = go.GetComponentPtrAtIndex(c);
            if (component == nullptr)
                continue;
            ScriptingClass* own = component->GetClassIDFromHeader() == MonoBehaviour::kClassID ? static_cast<MonoBehaviour*>(component)->GetClass() : nullptr;
            present = IsSatisfiedBy(ManagedClassOf(component->GetClassIDFromHeader(), own), required);
        }
        if (present)
            continue;
        int32_t classID = -1;
        ScriptingClass* requiredScript = nullptr;
        const int32_t engineClassID = Object::GetClassIDByName(ScriptingClassGetName(required));
        if (AsciiEqualsIgnoringCase(ScriptingClassGetNamespace(required), "PalvoEngine") && engineClassID >= 0 &&
            Object::IsDerivedFrom(engineClassID, kComponentClassID))
            classID = engineClassID;
        else if (FindMonoScriptForClass(required) != nullptr)
        {
            classID = MonoBehaviour::kClassID;
            requiredScript = required;
        }
        else
            continue;
        if (!CheckRequiredClassIsConcrete(go, classID, error) || !CollectComponentsToAdd(go, classID, requiredScript, toAdd, considered, error))
            return false;
    }
    return true;
}

const ScriptComponentHooks kScriptComponentHooks = {&BindScriptComponent, &IsScriptOfClass, &CollectScriptRequirements};

void BindProducedBehaviour(Object& object, int32_t scriptInstanceID, Object& script)
{
    if (object.GetClassIDFromHeader() == MonoBehaviour::kClassID && script.GetClassIDFromHeader() == MonoScript::kClassID)
        static_cast<MonoBehaviour&>(object).SetScriptFromLoadedObject(scriptInstanceID, static_cast<MonoScript&>(script));
}

void DelayedStartCallback(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallDelayedStart();
}

void InvokeDelayedCallback(Object* object, void* userData)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethod(static_cast<const char*>(userData));
}

void FreeInvokeName(void* userData)
{
    delete[] static_cast<char*>(userData);
}

char* CopyInvokeName(const char* name)
{
    const char* text = name != nullptr ? name : "";
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

bool InvokeNameMatches(void* userData, void* matchData)
{
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(matchData)) == 0;
}

// Whether the script instance still belongs to its engine object. Asked after every call into
// script code, which may have destroyed the object: it reads the managed object only, never the
// possibly freed behaviour.
bool Alive(ScriptingObject* instance)
{
    return instance != nullptr && ScriptingObjectGetCachedPtr(instance) != nullptr;
}

bool IsActiveGameObject(const MonoBehaviour& behaviour)
{
    Palvo::GameObject* go = behaviour.GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

int MessageSlot(const MessageIdentifier& message)
{
    return kFixedMessageSlotCount + message.messageID;
}

ScriptingClass* CorlibClass(const char* namespaze, const char* name)
{
    return ScriptingClassFromName(ScriptingGetCorlib(), namespaze, name);
}
}

MonoBehaviour::MonoBehaviour(int32_t memoryLabel, ObjectCreationMode mode)
    : Behaviour(memoryLabel, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this), m_RenderObjectNode(this)
{
    m_Coroutines.MakeEmptyHead();
}

MonoBehaviour::~MonoBehaviour()
{
    delete m_GUIState;
    m_GUIState = nullptr;
    m_Coroutines.MakeEmptyHead();
}

namespace
{
// The size-mismatch error of a loaded behaviour names the script its reference resolves to.
std::string ScriptNameForSizeMismatch(Object& object)
{
    MonoScript* script = static_cast<MonoBehaviour&>(object).GetScript();
    return script != nullptr ? script->GetScriptFullClassName() : std::string();
}
}

namespace
{
// As ScriptingInvocationNoArgs::InvokeIgnoringException logs it, for the direct per-frame calls.
bool PassException(Behaviour& member)
{
    try
    {
        throw;
    }
    catch (const KovraExceptionWrapper& wrapper)
    {
        LogManagedException(wrapper.exception(), member.GetInstanceID(), "");
        return true;
    }
    catch (...)
    {
        return false;
    }
}
}

void MonoBehaviour::InitializeClass()
{
    SetScriptBehaviourNameCallback(&ScriptNameForSizeMismatch);
    RegisterClassMessageFunctions(kClassID, &HandleMessageThunk, &CanHandleMessageThunk);
    SetScriptComponentHooks(&kScriptComponentHooks);
    SetProducedScriptBehaviourBinder(&BindProducedBehaviour);
    SetBehaviourPassExceptionHandler(&PassException);
    RegisterRenamedField("GUISkin", "customStyles", "m_CustomStyles");
    RegisterRenamedField("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    s_RenderObjectList = new BehaviourListNode();
    s_RenderObjectList->MakeSentinel();
    if (IAnimation* animation = GetIAnimation())
    {
        s_PropertyBinding = new MonoBehaviourPropertyBinding();
        animation->RegisterBinding(kClassID, 24, s_PropertyBinding);
    }
}

void MonoBehaviour::CleanupClass()
{
    SetScriptBehaviourNameCallback(nullptr);
    SetScriptComponentHooks(nullptr);
    SetProducedScriptBehaviourBinder(nullptr);
    SetBehaviourPassExceptionHandler(nullptr);
    delete s_PropertyBinding;
    s_PropertyBinding = nullptr;
    if (s_RenderObjectList != nullptr)
    {
        while (!s_RenderObjectList->IsEmptySentinel())
            s_RenderObjectList->next->RemoveFromList();
        s_RenderObjectList->prev = s_RenderObjectList->next = nullptr;
        delete s_RenderObjectList;
        s_RenderObjectList = nullptr;
    }
}

BehaviourListNode& GetRenderObjectBehaviours()
{
    return *s_RenderObjectList;
}

void CallRenderObjectBehaviours()
{
    if (s_RenderObjectList == nullptr || s_RenderObjectList->IsEmptySentinel())
        return;
    // The members wait in a list of their own and go back one by one before their call: one that
    // leaves during the walk is not called, one that joins is called from the next walk on.
    BehaviourListNode waiting;
    waiting.MakeSentinel();
    waiting.next = s_RenderObjectList->next;
    waiting.prev = s_RenderObjectList->prev;
    waiting.next->prev = &waiting;
    waiting.prev->next = &waiting;
    s_RenderObjectList->MakeSentinel();
    while (!waiting.IsEmptySentinel())
    {
        BehaviourListNode* node = waiting.next;
        node->RemoveFromList();
        node->InsertBefore(*s_RenderObjectList);
        static_cast<MonoBehaviour*>(node->owner)->CallOnRenderObject();
    }
    waiting.prev = waiting.next = nullptr;
}

void MonoBehaviour::CleanupBeforeDestroy()
{
    RemoveFromCallLists();
    // Records still linked would point at a freed owner.
    if (!m_Coroutines.IsEmptyHead())
        StopAllCoroutines();
    if (IAudio* audio = GetIAudio())
        audio->DestroyAudioCustomFilter(m_AudioCustomFilter);
    m_AudioCustomFilter = nullptr;
    ReleaseScriptCache();
    Super::CleanupBeforeDestroy();
}

// Queries by script class remember answers per game object; a new class is a change of its list.
// Not told on destruction: the game object may already be gone, and the removal tells it.
void MonoBehaviour::NoteClassChanged()
{
    if (Palvo::GameObject* go = GetGameObjectPtr())
        go->NoteComponentsChanged();
}

void MonoBehaviour::ReleaseScriptCache()
{
    m_Methods = nullptr;
    m_DirectCalls = 0;
    for (const ScriptingMethod*& method : m_FrameMethods)
        method = nullptr;
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}

void MonoBehaviour::ResetFromContext()
{
    if (GetInstance() != nullptr && !IsPlayMode())
        CallMethod("Reset");
}

const char* MonoBehaviour::GetName() const
{
    if (Palvo::GameObject* go = GetGameObjectPtr())
        return go->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (Palvo::GameObject* go = GetGameObjectPtr())
        go->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

MonoScript* MonoBehaviour::GetScript() const
{
    PPtr<MonoScript> script;
    script.SetInstanceID(m_Script);
    return script;
}

// The script asset names the class when it is loaded; otherwise the bound class does.
std::string MonoBehaviour::ScriptClassName(bool full) const
{
    if (m_Script != 0)
    {
        ObjectRegistryLock lock;
        Object* object = Object::IDToPointer(m_Script);
        if (object != nullptr && object->GetClassIDFromHeader() == MonoScript::kClassID)
        {
            const MonoScript* script = static_cast<MonoScript*>(object);
            return full ? script->GetScriptFullClassName() : script->GetScriptClassName();
        }
    }
    ScriptingClass* klass = GetClass();
    if (klass == nullptr)
        return "";
    std::string name = full ? ScriptingClassGetNamespace(klass) : "";
    if (!name.empty())
        name += '.';
    name += ScriptingClassGetName(klass);
    return name;
}

std::string MonoBehaviour::GetScriptClassName() const { return ScriptClassName(false); }

std::string MonoBehaviour::GetScriptFullClassName() const { return ScriptClassName(true); }

// ---------------------------------------------------------------------------------------------
// Binding

void MonoBehaviour::SetScript(int32_t scriptInstanceID, ScriptingObject* instance)
{
    if (m_Script == scriptInstanceID)
    {
        ReportMissingScript();
        return;
    }
    m_Script = scriptInstanceID;
    MonoScript* script = GetScript();
    ChangeScriptInstance(script != nullptr ? script->GetClass() : nullptr, instance);
}

void MonoBehaviour::SetClassAndInstance(ScriptingClass* klass, ScriptingObject* instance)
{
    if (klass == nullptr)
    {
        ReportMissingScript();
        return;
    }
    if (MonoScript* script = FindMonoScriptForClass(klass))
    {
        if (IsValidScriptKind(script->GetScriptKind()) && script->GetClass() != nullptr)
        {
            SetScript(script->GetInstanceID(), instance);
            return;
        }
        if (script->GetClass() != nullptr)
            Log(FormatString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", ScriptingClassGetName(klass)),
                kModeError, GetInstanceID());
        else
            Log(FormatString("Instance of %s couldn't be created. All script needs to successfully compile first!", ScriptingClassGetName(klass)),
                kModeError, GetInstanceID());
    }
    ChangeScriptInstance(klass, instance);
}

void MonoBehaviour::SetScriptFromLoadedObject(int32_t scriptInstanceID, MonoScript& script)
{
    m_Script = scriptInstanceID;
    ScriptInstanceThreadScope attached;
    RebuildScriptInstance(script.GetClass(), nullptr, &script);
}

void MonoBehaviour::SetScriptFrom(const MonoBehaviour& other)
{
    MonoScript* script = other.GetScript();
    if (script != nullptr)
        SetScript(other.m_Script, nullptr);
    else
        SetClassAndInstance(other.GetClass(), nullptr);
}

void MonoBehaviour::ChangeScriptInstance(ScriptingClass* klass, ScriptingObject* instance)
{
    const bool registered = IsAddedToManager();
    if (registered)
        UnregisterFromManager();
    RebuildScriptInstance(klass, instance, GetScript());
    if (registered)
        RegisterWithManager();
}

void MonoBehaviour::RebuildScriptInstance(ScriptingClass* klass, ScriptingObject* instance, MonoScript* script)
{
    if (GetInstance() != nullptr)
        SetManagedWrapper(nullptr);
    ReleaseScriptCache();
    NoteClassChanged();
    // The content tools and engine-only programs load script components without a runtime.
    if (!IsScriptingRuntimeInitialized())
        return;

    if (m_ScriptCache == nullptr)
    {
        m_ScriptCache = GetOrBuildScriptCache(script != nullptr ? script->GetClass() : klass, this);
        m_ScriptCache->Retain();
        NoteClassChanged();
    }
    if (!IsValidScriptKind(m_ScriptCache->scriptKind))
    {
        if (IsPlayMode())
            Log(GetScriptKindMessage(m_ScriptCache->scriptKind, GetScriptFullClassName().c_str()), kModeWarning, GetInstanceID());
        return;
    }
    m_Methods = &m_ScriptCache->methods;
    for (int slot : {kSlotUpdate, kSlotLateUpdate, kSlotFixedUpdate})
        if (ScriptingMethodIsDirectlyCallable(Method(slot)))
            m_DirectCalls |= static_cast<uint8_t>(1u << slot);
    ArmFrameMethods();
    if (instance != nullptr)
    {
        ConnectManagedWrapper(instance, this);
        return;
    }
    ScriptingObject* created = ScriptingObjectNew(m_ScriptCache->klass);
    if (created == nullptr)
    {
        if (IsPlayMode())
            Log(FormatString("The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str()), kModeWarning, GetInstanceID());
        return;
    }
    ConnectManagedWrapper(created, this);
    KovraObject* exception = nullptr;
    ScriptingObjectRunDefaultConstructorWithException(created, &exception);
    if (exception != nullptr)
        LogManagedException(exception, GetInstanceID(), "");
}

void MonoBehaviour::ArmFrameMethods()
{
    // Only a state-machine script can be dormant.
    const bool armed = m_DidStart != 0 && IsAddedToManager() && m_ScriptCache != nullptr && !m_ScriptCache->isStateMachineScript;
    for (int slot : {kSlotUpdate, kSlotLateUpdate, kSlotFixedUpdate})
        m_FrameMethods[slot] = armed && ((m_DirectCalls >> slot) & 1) != 0 ? Method(slot) : nullptr;
}

void MonoBehaviour::ReportMissingScript()
{
    if (GetClass() != nullptr || !IsPlayMode())
        return;
    Palvo::GameObject* go = GetGameObjectPtr();
    const char* name = go != nullptr && go->GetName()[0] != '\0' ? go->GetName() : "<null>";
    Log(FormatString("The referenced script on this Behaviour (Game Object '%s') is missing!", name), kModeWarning, GetInstanceID());
}

// ---------------------------------------------------------------------------------------------
// Life cycle

bool MonoBehaviour::IsInstanceAlive() const
{
    ScriptingObject* instance = GetInstance();
    return instance != nullptr && ScriptingObjectGetCachedPtr(instance) != nullptr;
}

bool MonoBehaviour::IsDormant() const
{
    return m_ScriptCache != nullptr && m_ScriptCache->isStateMachineScript && !m_ScriptCache->sharedBetweenAnimators && IsPersistent();
}

bool MonoBehaviour::IsScriptableNonTemplate() const
{
    if (m_ScriptCache == nullptr)
        return false;
    if (m_ScriptCache->isStateMachineScript)
        return m_ScriptCache->sharedBetweenAnimators || !IsPersistent();
    return m_ScriptCache->scriptKind == kScriptKindScriptableObject;
}

bool MonoBehaviour::CallMessageMethod(int slot)
{
    const ScriptingMethod* method = Method(slot);
    ScriptingObject* instance = GetInstance();
    if (method == nullptr || instance == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logInstanceID = GetInstanceID();
    invocation.AdjustArgumentCount();
    invocation.InvokeIfArgumentsMatch();
    return invocation.exception == nullptr;
}

void MonoBehaviour::CallAwake()
{
    ScriptingObject* const instance = GetInstance();
    m_DidAwake = 1;
    if (Method(kSlotAwake) == nullptr)
        return;
    if (!CallMessageMethod(kSlotAwake) && Alive(instance))
        SetEnabled(false);
}

void MonoBehaviour::OnAfterLoad(int mode)
{
    ScriptingObject* const instance = GetInstance();
    // The instance lives across the calls below; `this` may not.
    const int32_t id = GetInstanceID();
    if (Palvo::GameObject* go = GetGameObjectPtr())
        go->UpdateMessageMask();
    if (GetInstance() == nullptr)
    {
        Behaviour::OnAfterLoad(mode);
        return;
    }
    const bool active = IsActiveGameObject(*this);
    if ((mode & 0x10) != 0 && active && !IsDormant() && Method(kSlotOnDidApplyAnimationProperties) != nullptr)
    {
        CallMessageMethod(kSlotOnDidApplyAnimationProperties);
        if (Object::IDToPointer(id) == nullptr)
            return;
    }
    if (!IsDormant() && GetEnabled() && active)
    {
        Behaviour::OnAfterLoad(mode);
        return;
    }
    const bool awakeNow = m_DidAwake == 0 && !IsDormant() && active;
    const bool scriptable = m_DidAwake == 0 && IsScriptableNonTemplate();
    if (!awakeNow && !scriptable)
    {
        Behaviour::OnAfterLoad(mode);
        return;
    }
    CallAwake();
    if (!Alive(instance))
        return;
    if (scriptable && Method(kSlotOnEnable) != nullptr)
    {
        CallMessageMethod(kSlotOnEnable);
        if (!Alive(instance))
            return;
    }
    Behaviour::OnAfterLoad(mode);
}

void MonoBehaviour::RegisterWithManager()
{
    ArmFrameMethods();
    ScriptingObject* const instance = GetInstance();
    if (GetInstance() == nullptr || IsDormant())
        return;
    if (Method(kSlotCoroutineStart) != nullptr || Method(kSlotCoroutineMain) != nullptr)
    {
        if (DelayedCallManager* calls = GetDelayedCallManagerInstance())
            calls->ScheduleCall(&DelayedStartCallback, GetInstanceID(), nullptr, nullptr, kDelayedStartMode, kDelayedStartDelay, 0.0f);
    }
    AddToCallLists();
    if (m_DidAwake == 0)
    {
        CallAwake();
        if (!Alive(instance) || !GetEnabled())
            return;
    }
    if (Method(kSlotOnEnable) != nullptr)
    {
        if (IsActiveGameObject(*this))
            CallMessageMethod(kSlotOnEnable);
        if (!Alive(instance) || !GetEnabled())
            return;
    }
    AttachRenderAndAudioHooks();
}

void MonoBehaviour::AddToCallLists()
{
    MonoScript* script = GetScript();
    const int32_t order = script != nullptr ? script->m_ExecutionOrder : 0;
    // A process without the frame managers (a tool, a test of loading alone) has no lists to join.
    if (auto* manager = GetBehaviourManagerInstance(); manager != nullptr && Method(kSlotUpdate) != nullptr)
        manager->AddBehaviour(m_UpdateNode, order);
    if (auto* manager = GetFixedBehaviourManagerInstance(); manager != nullptr && Method(kSlotFixedUpdate) != nullptr)
        manager->AddBehaviour(m_FixedUpdateNode, order);
    if (auto* manager = GetLateBehaviourManagerInstance(); manager != nullptr && Method(kSlotLateUpdate) != nullptr)
        manager->AddBehaviour(m_LateUpdateNode, order);
    if (Method(kSlotOnRenderObject) != nullptr && s_RenderObjectList != nullptr)
    {
        // At the front of the list.
        m_RenderObjectNode.InsertBefore(*s_RenderObjectList->next);
    }
    if (Method(kSlotOnGUI) != nullptr)
    {
        if (IIMGUI* gui = GetIIMGUI())
        {
            m_GUIClassValue = gui->GetGUITargetDisplayMask(GetClass());
            gui->AddGUIBehaviour(&m_GUINode);
        }
        else
            LogString("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
    }
}

void MonoBehaviour::RemoveFromCallLists()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

namespace
{
void RenderImageThunk(void* behaviour, Object* source, Object* destination)
{
    static_cast<MonoBehaviour*>(behaviour)->RenderImageCallback(source, destination);
}

bool MethodHasAttribute(const ScriptingMethod* method, const char* name)
{
    // An attribute class the engine assembly does not declare is carried by no method.
    ScriptingClass* attribute = FindEngineScriptingClass(name);
    return attribute != nullptr && ScriptingMethodHasAttribute(method, attribute);
}
}

void MonoBehaviour::AttachRenderAndAudioHooks()
{
    Palvo::GameObject* go = GetGameObjectPtr();
    if (const ScriptingMethod* renderImage = Method(kSlotOnRenderImage); renderImage != nullptr && go != nullptr)
    {
        Palvo::Component* camera = go->FindComponentOfExactClass(kCameraClassID);
        IImageEffects* effects = GetIImageEffects();
        if (camera != nullptr && effects != nullptr)
            effects->AddImageEffect(camera, ImageEffectRecord{this, &RenderImageThunk, MethodHasAttribute(renderImage, "ImageEffectTransformsToLDR"),
                                                              MethodHasAttribute(renderImage, "ImageEffectOpaque")});
    }
    SetAudioFilterBypass(false);
}

void MonoBehaviour::UnregisterFromManager()
{
    ArmFrameMethods();
    ScriptingObject* const instance = GetInstance();
    RemoveFromCallLists();
    Palvo::GameObject* go = GetGameObjectPtr();
    if (GetInstance() != nullptr && Method(kSlotOnRenderImage) != nullptr && go != nullptr)
    {
        Palvo::Component* camera = go->FindComponentOfExactClass(kCameraClassID);
        if (IImageEffects* effects = GetIImageEffects(); camera != nullptr && effects != nullptr)
            effects->RemoveImageEffect(camera, this);
    }
    if (IsDormant() || GetInstance() == nullptr)
        return;
    if (Alive(instance) && Method(kSlotOnDisable) != nullptr && m_DidAwake != 0)
        CallMessageMethod(kSlotOnDisable);
    if (Alive(instance) && Method(kSlotOnDisableInternal) != nullptr && m_DidAwake != 0)
        CallMessageMethod(kSlotOnDisableInternal);
    if (!Alive(instance))
        return;
    if (Method(kSlotCoroutineStart) != nullptr || Method(kSlotCoroutineMain) != nullptr)
    {
        if (DelayedCallManager* calls = GetDelayedCallManagerInstance())
            calls->CancelCalls(GetInstanceID(), &DelayedStartCallback);
    }
    SetAudioFilterBypass(true);
}

void MonoBehaviour::WillDestroyComponent()
{
    ScriptingObject* const instance = GetInstance();
    if (m_IsDestroying != 0)
    {
        Log("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour", kModeError, GetInstanceID());
        return;
    }
    m_IsDestroying = 1;
    if (GetInstance() == nullptr || m_DidAwake == 0)
        return;
    if (GetScriptKind() == kScriptKindScriptableObject)
    {
        if (Method(kSlotOnDisable) != nullptr)
            CallMessageMethod(kSlotOnDisable);
        if (Method(kSlotOnDisableInternal) != nullptr && Alive(instance))
            CallMessageMethod(kSlotOnDisableInternal);
    }
    if (Alive(instance) && Method(kSlotOnDestroy) != nullptr)
        CallMessageMethod(kSlotOnDestroy);
}

bool MonoBehaviour::CallOnDisableForUnload()
{
    ScriptingObject* const instance = GetInstance();
    // Asked while unused assets are deleted: a script that is not in memory is not loaded for it.
    Object* script = Object::IDToPointer(m_Script);
    if (script == nullptr || script->GetClassIDFromHeader() != MonoScript::kClassID || instance == nullptr)
        return true;
    if (IsScriptableNonTemplate())
    {
        if (Method(kSlotOnDisable) != nullptr)
            CallMessageMethod(kSlotOnDisable);
        if (Alive(instance) && Method(kSlotOnDisableInternal) != nullptr)
            CallMessageMethod(kSlotOnDisableInternal);
    }
    return Alive(instance);
}

void MonoBehaviour::OnGameObjectDeactivated(int mode)
{
    StopAllCoroutines();
    Behaviour::OnGameObjectDeactivated(mode);
}

void MonoBehaviour::LazyStart()
{
    ScriptingObject* const instance = GetInstance();
    if (m_DidStart != 0)
        return;
    m_DidStart = 1;
    ArmFrameMethods();
    if (const ScriptingMethod* main = Method(kSlotCoroutineMain))
    {
        CallMethodOrCoroutine(main, nullptr);
        if (!Alive(instance))
            return;
    }
    if (const ScriptingMethod* start = Method(kSlotCoroutineStart))
        CallMethodOrCoroutine(start, nullptr);
}

void MonoBehaviour::CallUpdateMethod(int slot)
{
    ScriptingObject* const instance = GetInstance();
    if (instance == nullptr || IsDormant())
        return;
    if (m_DidStart == 0)
    {
        LazyStart();
        // Start may have destroyed the object.
        if (!Alive(instance))
            return;
    }
    const ScriptingMethod* method = Method(slot);
    // A member of the managers' lists is on a game object active in the hierarchy (leaving it
    // unlinks the behaviour); only other callers need the game object looked at.
    if (method == nullptr || (!IsAddedToManager() && !IsActiveGameObject(*this)) || GetGameObjectPtr() == nullptr)
        return;
    ScriptingInvocationNoArgs(method, instance, GetInstanceID(), ((m_DirectCalls >> slot) & 1) != 0).InvokeIgnoringException();
}

// The per-frame call of the managers' lists. A started member of a list (so on an active game
// object) whose method may be called directly needs no more than that call; everything else takes
// the general path. The started and joined tests are made when those change (the method is set
// only while both hold), not on every call. Only the managers' passes call a joined member, and
// they log what the method raises (PassException), so the call is the function's last step.
template <int Slot>
inline void MonoBehaviour::CallFrameMethod()
{
    const ScriptingMethod* const method = m_FrameMethods[Slot];
    ScriptingObject* const instance = GetInstance();
    if (method == nullptr || instance == nullptr || GetGameObjectPtr() == nullptr) [[unlikely]]
    {
        CallUpdateMethod(Slot);
        return;
    }
    reinterpret_cast<void (*)(KovraObject*, const KovraMethodInfo*)>(method->methodPointer)(instance, method);
}

void MonoBehaviour::Update() { CallFrameMethod<kSlotUpdate>(); }
void MonoBehaviour::FixedUpdate() { CallFrameMethod<kSlotFixedUpdate>(); }
void MonoBehaviour::LateUpdate() { CallFrameMethod<kSlotLateUpdate>(); }

void MonoBehaviour::CallDelayedStart()
{
    if (GetInstance() != nullptr)
        LazyStart();
}

// ---------------------------------------------------------------------------------------------
// Calls by name

const ScriptingMethod* MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr)
        return nullptr;
    return ScriptingFindMethodInHierarchy(GetClass(), name, kScriptingInstanceMethodsOnly);
}

bool MonoBehaviour::CallMethod(const char* name)
{
    const ScriptingMethod* method = ScriptingFindMethodInHierarchy(GetClass(), name, kScriptingNoParametersOnly);
    ScriptingObject* instance = GetInstance();
    if (method == nullptr || instance == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logInstanceID = GetInstanceID();
    invocation.AdjustArgumentCount();
    invocation.InvokeIfArgumentsMatch();
    return true;
}

namespace
{
enum ElementType : int
{
    kTypeI4 = 8,
    kTypeR4 = 12,
    kTypeR8 = 13,
    kTypeString = 14,
    kTypeValueType = 17,
    kTypeClass = 18,
    kTypeObject = 28,
};

// Adds the argument when its class fits the parameter (converting between the three number
// kinds); false when it cannot be added.
bool AddConvertedArgument(ScriptingInvocation& invocation, const ScriptingType* parameter, ScriptingObject* argument, void* storage)
{
    const int code = ScriptingTypeGetTypeCode(parameter);
    ScriptingClass* argumentClass = ScriptingObjectGetClass(argument);
    const int argumentCode = ScriptingTypeGetTypeCode(ScriptingClassGetType(argumentClass));
    if (code >= 2 && code <= 13)
    {
        void* value = ScriptingObjectUnbox(argument);
        if (argumentCode == code)
        {
            invocation.arguments.AddStruct(value);
            return true;
        }
        double number = 0.0;
        if (argumentCode == kTypeR4)
            number = *static_cast<float*>(value);
        else if (argumentCode == kTypeR8)
            number = *static_cast<double*>(value);
        else if (argumentCode == kTypeI4)
            number = *static_cast<int32_t*>(value);
        else
            return false;
        if (code == kTypeR8 && (argumentCode == kTypeR4 || argumentCode == kTypeI4))
            *static_cast<double*>(storage) = number;
        else if (code == kTypeR4 && (argumentCode == kTypeR8 || argumentCode == kTypeI4))
            *static_cast<float*>(storage) = static_cast<float>(number);
        else if (code == kTypeI4 && (argumentCode == kTypeR8 || argumentCode == kTypeR4))
            *static_cast<int32_t*>(storage) = static_cast<int32_t>(number);
        else
            return false;
        invocation.arguments.AddStruct(storage);
        return true;
    }
    ScriptingClass* parameterClass = ScriptingClassFromType(parameter);
    bool fits = false;
    if (code == kTypeString)
        fits = argumentClass == CorlibClass("System", "String");
    else if (code == kTypeValueType)
        fits = argumentClass == parameterClass;
    else if (code == kTypeClass)
        fits = ScriptingClassIsSubclassOf(argumentClass, parameterClass);
    else if (code == kTypeObject)
        fits = true;
    if (!fits)
        return false;
    if (code == kTypeValueType)
        invocation.arguments.AddStruct(ScriptingObjectUnbox(argument));
    else
        invocation.arguments.AddObject(argument);
    return true;
}
}

Coroutine* MonoBehaviour::CallMethodOrCoroutine(const ScriptingMethod* method, ScriptingObject* argument)
{
    ScriptingObject* instance = GetInstance();
    if (method == nullptr || instance == nullptr)
        return nullptr;
    const int count = ScriptingMethodGetParamCount(method);
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logInstanceID = GetInstanceID();
    invocation.logException = false;
    if (count > 0 && argument == nullptr)
    {
        Log(FormatString("Failed to call function %s of class %s\nCalling function %s with no parameters but the function requires %d.",
                   ScriptingMethodGetName(method), GetScriptClassName().c_str(), ScriptingMethodGetName(method), count),
            kModeError, GetInstanceID());
        return nullptr;
    }
    if (count > 1)
    {
        Log(FormatString("Failed to call function %s of class %s\nCalling function %s with 1 parameter but the function requires %d.",
                   ScriptingMethodGetName(method), GetScriptClassName().c_str(), ScriptingMethodGetName(method), count),
            kModeError, GetInstanceID());
        return nullptr;
    }
    double storage = 0.0;
    KovraObject* result = nullptr;
    if (count == 1 && !AddConvertedArgument(invocation, ScriptingMethodGetParamType(method, 0), argument, &storage))
    {
        // Managed reflection makes the call when the argument does not fit directly.
        ScriptingInvocation member(GetCommonScriptingClasses().Method("SetupCoroutine", "InvokeMember"));
        member.logException = false;
        member.logInstanceID = GetInstanceID();
        member.arguments.AddObject(instance);
        member.arguments.AddString(ScriptingMethodGetName(method));
        member.arguments.AddObject(argument);
        result = member.Invoke();
        invocation.exception = member.exception;
    }
    else
        result = invocation.Invoke();
    if (invocation.exception != nullptr)
    {
        LogManagedException(invocation.exception, invocation.logInstanceID, "");
        return nullptr;
    }
    // The method may have destroyed this behaviour.
    if (result == nullptr || !Alive(instance))
        return nullptr;
    return StartCoroutineIfEnumerator(result, method);
}

// ---------------------------------------------------------------------------------------------
// Engine messages

bool MonoBehaviour::CanHandleEngineMessage(int messageID) const
{
    return GetInstance() != nullptr && Method(kFixedMessageSlotCount + messageID) != nullptr;
}

void MonoBehaviour::HandleEngineMessage(int messageID, MessageData& data)
{
    const ScriptingMethod* method = Method(kFixedMessageSlotCount + messageID);
    ScriptingObject* instance = GetInstance();
    if (IsDormant() || instance == nullptr || method == nullptr)
        return;
    const EngineMessageTable* table = GetEngineMessageTable();
    const MessageIdentifier* message = table != nullptr ? table->GetMessageIdentifier(messageID) : nullptr;
    if (!GetEnabled() && message != nullptr && (message->options & kMessageScriptHostOption) != 0)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logInstanceID = GetInstanceID();
    switch (data.type)
    {
    case kMessageDataNone:
        break;
    case kMessageDataInt:
        invocation.arguments.AddInt(*static_cast<const int32_t*>(data.data));
        break;
    case kMessageDataBool:
        invocation.arguments.AddBoolean(*static_cast<const int32_t*>(data.data) != 0);
        break;
    case kMessageDataFloat:
        invocation.arguments.AddFloat(*static_cast<const float*>(data.data));
        break;
    case kMessageDataControllerHit:
    {
        ScriptingObject* argument = const_cast<ScriptingObject*>(static_cast<const ScriptingObject*>(data.data));
        if (argument != nullptr)
        {
            const ScriptingType* parameter = ScriptingMethodGetParamType(method, 0);
            ScriptingClass* expected = parameter != nullptr ? ScriptingClassFromType(parameter) : nullptr;
            ScriptingClass* given = ScriptingObjectGetClass(argument);
            if (expected != nullptr && !ScriptingClassIsSubclassOf(given, expected))
            {
                Log(FormatString("%s couldn't be called because the expected parameter %s doesn't match %s.", ScriptingMethodGetName(method),
                           ScriptingClassGetName(expected), ScriptingClassGetName(given)),
                    kModeError, GetInstanceID());
                return;
            }
        }
        invocation.arguments.AddObject(argument);
        break;
    }
    case kMessageDataCollision:
    {
        IPhysics* physics = GetIPhysics();
        invocation.arguments.AddObject(physics != nullptr ? physics->ConvertCollisionToManaged(data.data) : nullptr);
        break;
    }
    case kMessageDataCollision2D:
    {
        IPhysics2D* physics = GetIPhysics2D();
        invocation.arguments.AddObject(physics != nullptr ? physics->ConvertCollisionToManaged(data.data) : nullptr);
        break;
    }
    default:
        invocation.arguments.AddObject(GetOrCreateManagedWrapper(const_cast<Object*>(static_cast<const Object*>(data.data))));
        break;
    }
    invocation.AdjustArgumentCount();
    KovraObject* result = invocation.Invoke();
    if (result != nullptr && invocation.exception == nullptr && Alive(instance))
        StartCoroutineIfEnumerator(result, method);
}

int MonoBehaviour::GetMessageMask() const
{
    if (GetInstance() == nullptr)
        return 0;
    auto has = [this](const MessageIdentifier& message) { return message.messageID >= 0 && Method(MessageSlot(message)) != nullptr; };
    int mask = 0;
    if (has(kOnCollisionStay))
        mask |= 1;
    if (has(kOnCollisionEnter) || has(kOnCollisionExit))
        mask |= 2;
    if (has(kOnWillRenderObject))
        mask |= 0x10;
    if (has(kOnAnimatorMove))
        mask |= 0x40;
    if (has(kOnAnimatorIK))
        mask |= 0x80;
    if (has(kOnCollisionEnter2D) || has(kOnCollisionExit2D) || has(kOnCollisionStay2D))
        mask |= 0x100;
    if (has(kOnTriggerStay))
        mask |= 0x200;
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Render, GUI and audio hooks

void MonoBehaviour::CallOnRenderObject()
{
    ScriptingObject* const instance = GetInstance();
    if (GetInstance() == nullptr)
        return;
    LazyStart();
    if (Alive(instance) && IsActiveGameObject(*this))
        CallMessageMethod(kSlotOnRenderObject);
}

void MonoBehaviour::RenderImageCallback(Object* source, Object* destination)
{
    ScriptingObject* const instance = GetInstance();
    if (IsDormant() || GetInstance() == nullptr)
        return;
    LazyStart();
    const ScriptingMethod* method = Method(kSlotOnRenderImage);
    if (!Alive(instance) || method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.logInstanceID = GetInstanceID();
    invocation.arguments.AddObject(GetOrCreateManagedWrapper(source));
    invocation.arguments.AddObject(GetOrCreateManagedWrapper(destination));
    invocation.Invoke();
}

BehaviourGUIState* MonoBehaviour::GetBehaviourGUIState()
{
    if (m_GUIState == nullptr)
        m_GUIState = new BehaviourGUIState();
    return m_GUIState;
}

bool MonoBehaviour::DoGUI(bool useLayout, int skinMode, int displayIndex)
{
    ScriptingObject* const instance = GetInstance();
    const ScriptingMethod* method = Method(kSlotOnGUI);
    if (instance == nullptr || method == nullptr)
        return false;
    // Started once: every later pass skips the call.
    if (m_DidStart == 0)
        LazyStart();
    if (!Alive(instance))
        return false;
    IIMGUI* gui = GetIIMGUI();
    // The managed object goes along as the call's context: the pass need not look it up again.
    return gui != nullptr && gui->CallBehaviourOnGUI(displayIndex, GetBehaviourGUIState(), useLayout, skinMode, method, instance, GetInstanceID());
}

void* MonoBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    if (m_AudioCustomFilter == nullptr)
    {
        if (Method(kSlotOnAudioFilterRead) == nullptr || !IsActiveGameObject(*this))
            return nullptr;
        m_AudioCustomFilter = audio->CreateAudioCustomFilter(this);
    }
    return audio->GetCustomFilterDSP(m_AudioCustomFilter);
}

void* MonoBehaviour::GetAudioFilterDSPIfCreated()
{
    IAudio* audio = GetIAudio();
    return audio != nullptr && m_AudioCustomFilter != nullptr ? audio->GetExistingCustomFilterDSP(m_AudioCustomFilter) : nullptr;
}

const ScriptingMethod* MonoBehaviour::GetAudioFilterReadMethod() const { return Method(kSlotOnAudioFilterRead); }

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    if (void* dsp = GetOrCreateAudioFilterDSP())
        GetIAudio()->SetDSPBypass(dsp, bypass);
}

// ---------------------------------------------------------------------------------------------
// Invoke

bool MonoBehaviour::IsValidInvokeRate(float rate)
{
    return rate > 0.00001f || rate == 0.0f;
}

void MonoBehaviour::InvokeDelayed(const char* name, float time, float repeatRate)
{
    if (!IsValidInvokeRate(repeatRate))
        ScriptingRaisePalvoException("Invoke repeat rate has to be larger than 0.00001F)");
    if (DelayedCallManager* calls = GetDelayedCallManagerInstance())
        calls->ScheduleCall(&InvokeDelayedCallback, GetInstanceID(), CopyInvokeName(name), &FreeInvokeName, kInvokeMode, time, repeatRate);
}

void MonoBehaviour::CancelInvokeByName(const char* name)
{
    char* copy = CopyInvokeName(name);
    if (DelayedCallManager* calls = GetDelayedCallManagerInstance())
        calls->CancelCalls(GetInstanceID(), &InvokeDelayedCallback, &InvokeNameMatches, copy);
    FreeInvokeName(copy);
}

void MonoBehaviour::CancelAllInvokes()
{
    if (DelayedCallManager* calls = GetDelayedCallManagerInstance())
        calls->CancelCalls(GetInstanceID(), &InvokeDelayedCallback);
}

bool MonoBehaviour::IsInvokingByName(const char* name) const
{
    DelayedCallManager* calls = GetDelayedCallManagerInstance();
    if (calls == nullptr)
        return false;
    char* copy = CopyInvokeName(name);
    const bool found = calls->HasDelayedCall(GetInstanceID(), &InvokeDelayedCallback, &InvokeNameMatches, copy);
    FreeInvokeName(copy);
    return found;
}

bool MonoBehaviour::IsInvokingAny() const
{
    DelayedCallManager* calls = GetDelayedCallManagerInstance();
    return calls != nullptr && calls->HasDelayedCall(GetInstanceID(), &InvokeDelayedCallback);
}

// ---------------------------------------------------------------------------------------------
// Helpers for other code

ScriptingObject* InstanceIDToScriptingObject(int32_t instanceID, ScriptingClass* expectedClass, uint32_t transferOptions)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = nullptr;
    if ((transferOptions & kThreadedSerialization) != 0)
    {
        {
            ObjectRegistryLock lock;
            object = Object::IDToPointer(instanceID);
        }
        // An object of the file being read is found or produced, never activated here: activated
        // early, a game object would count as the previous level's and be unloaded.
        if (object == nullptr)
            object = ResolveReferenceForLoading(instanceID, true);
    }
    else
    {
        PPtr<Object> reference;
        reference.SetInstanceID(instanceID);
        object = reference;
    }
    ScriptingObject* wrapper = GetOrCreateManagedWrapper(object);
    if (wrapper == nullptr)
        return nullptr;
    if (expectedClass != nullptr && !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), expectedClass))
        return nullptr;
    return wrapper;
}

ScriptingArray* ScriptingGetRequiredComponents(ScriptingClass* klass)
{
    const ScriptingMethod* method = GetCommonScriptingClasses().Method("AttributeHelperEngine", "GetRequiredComponents");
    if (method == nullptr || klass == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(ScriptingClassGetTypeObject(klass));
    return reinterpret_cast<ScriptingArray*>(invocation.Invoke());
}

int GetScriptRequirementQueryCount()
{
    return s_ScriptRequirementQueries;
}

int GetHeldScriptRequirementCount()
{
    return s_ScriptRequirements != nullptr ? static_cast<int>(s_ScriptRequirements->size()) : 0;
}

ScriptingClass* FindDisallowingMultipleType(ScriptingClass* klass)
{
    const ScriptingMethod* method = GetCommonScriptingClasses().Method("AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion");
    if (method == nullptr || klass == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(ScriptingClassGetTypeObject(klass));
    KovraObject* type = invocation.Invoke();
    return type != nullptr ? ScriptingTypeObjectGetClass(type) : nullptr;
}

std::string ScriptClassCheckMessage(int result, bool isEditorScript, const char* scriptName)
{
    const char* format = "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
    if (result == -3)
        format = "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!";
    else if (isEditorScript)
        format = "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.";
    else if (result == -5)
        format = "Can't add script behaviour %s. The script can't be an interface!";
    else if (result == -4)
        format = "Can't add script behaviour %s. The script class can't be abstract!";
    else if (result == -1)
        format = "Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.";
    else if (result == -6)
        format = "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
    return FormatString(format, scriptName);
}

void ResetObjectAndCallOnAfterLoad(Object& object, bool callOnAfterLoad)
{
    object.ResetToDefaults();
    object.ResetFromContext();
    if (callOnAfterLoad)
        object.OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

MonoBehaviour* CreateScriptableObjectFromClass(ScriptingClass* klass)
{
    MonoBehaviour* behaviour = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
    behaviour->ResetToDefaults();
    behaviour->SetClassAndInstance(klass, nullptr);
    if (behaviour->GetScriptKind() != kScriptKindScriptableObject)
    {
        Log(FormatString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                   klass != nullptr ? ScriptingClassGetName(klass) : "Unknown"),
            kModeError, 0);
        DestroyObjectLowLevel(behaviour);
        return nullptr;
    }
    ResetObjectAndCallOnAfterLoad(*behaviour, true);
    return behaviour;
}

// ---------------------------------------------------------------------------------------------
// The managed MonoBehaviour's internal calls

namespace
{
MonoBehaviour* BehaviourOrThrow(PalvoEngine_MonoBehaviour* self)
{
    return ScriptingGetNativeOrThrow<MonoBehaviour>(self);
}

std::string NameArg(System_String* name)
{
    return ScriptingStringArg{reinterpret_cast<ScriptingString*>(name)}.ToUtf8();
}

// Coroutines start and stop only on script behaviours with an identity.
MonoBehaviour* CoroutineOwnerOrThrow(PalvoEngine_MonoBehaviour* self, const char* message)
{
    Object* object = ScriptingGetNativeOrThrow<Object>(self);
    if (object->GetInstanceID() == 0 || !object->IsDerivedFromClassID(MonoBehaviour::kClassID))
        ScriptingRaiseArgumentException("%s", message);
    return static_cast<MonoBehaviour*>(object);
}

const char* const kCoroutineStartMessage = "Coroutines can only be started from a MonoBehaviour";
const char* const kCoroutineStopMessage = "Coroutines can only be stopped on a MonoBehaviour";

void MonoBehaviour_Internal_CancelInvokeAll(PalvoEngine_MonoBehaviour* self)
{
    BehaviourOrThrow(self)->CancelAllInvokes();
}

int32_t MonoBehaviour_Internal_IsInvokingAll(PalvoEngine_MonoBehaviour* self)
{
    return BehaviourOrThrow(self)->IsInvokingAny() ? 1 : 0;
}

void MonoBehaviour_Invoke(PalvoEngine_MonoBehaviour* self, System_String* methodName, float time)
{
    MonoBehaviour* behaviour = BehaviourOrThrow(self);
    behaviour->InvokeDelayed(NameArg(methodName).c_str(), time, 0.0f);
}

void MonoBehaviour_InvokeRepeating(PalvoEngine_MonoBehaviour* self, System_String* methodName, float time, float repeatRate)
{
    MonoBehaviour* behaviour = BehaviourOrThrow(self);
    behaviour->InvokeDelayed(NameArg(methodName).c_str(), time, repeatRate);
}

void MonoBehaviour_CancelInvoke(PalvoEngine_MonoBehaviour* self, System_String* methodName)
{
    MonoBehaviour* behaviour = BehaviourOrThrow(self);
    behaviour->CancelInvokeByName(NameArg(methodName).c_str());
}

int32_t MonoBehaviour_IsInvoking(PalvoEngine_MonoBehaviour* self, System_String* methodName)
{
    MonoBehaviour* behaviour = BehaviourOrThrow(self);
    return behaviour->IsInvokingByName(NameArg(methodName).c_str()) ? 1 : 0;
}

PalvoEngine_Coroutine* MonoBehaviour_StartCoroutine_Auto(PalvoEngine_MonoBehaviour* self, KovraObject* routine)
{
    ScriptingCheckNotNull(routine);
    MonoBehaviour* behaviour = CoroutineOwnerOrThrow(self, kCoroutineStartMessage);
    return static_cast<PalvoEngine_Coroutine*>(behaviour->StartCoroutineManaged(routine));
}

PalvoEngine_Coroutine* MonoBehaviour_StartCoroutine(PalvoEngine_MonoBehaviour* self, System_String* methodName, System_Object* value)
{
    // The name is checked before the receiver, and copied: the copy goes when the call returns or raises.
    ScriptingCheckNotNull(methodName);
    MonoBehaviour* behaviour = CoroutineOwnerOrThrow(self, kCoroutineStartMessage);
    const std::string name = NameArg(methodName);
    return static_cast<PalvoEngine_Coroutine*>(behaviour->StartCoroutineByNameManaged(name.c_str(), value));
}

void MonoBehaviour_StopCoroutine(PalvoEngine_MonoBehaviour* self, System_String* methodName)
{
    MonoBehaviour* behaviour = BehaviourOrThrow(self);
    behaviour->StopCoroutineByName(NameArg(methodName).c_str());
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(PalvoEngine_MonoBehaviour* self, KovraObject* routine)
{
    ScriptingCheckNotNull(routine);
    CoroutineOwnerOrThrow(self, kCoroutineStopMessage)->StopCoroutineByEnumerator(routine);
}

void MonoBehaviour_StopCoroutine_Auto(PalvoEngine_MonoBehaviour* self, PalvoEngine_Coroutine* routine)
{
    Coroutine* record = routine != nullptr ? reinterpret_cast<Coroutine*>(routine->m_Ptr) : nullptr;
    ScriptingCheckNotNull(record);
    CoroutineOwnerOrThrow(self, kCoroutineStopMessage)->StopCoroutineRecord(record);
}

void MonoBehaviour_StopAllCoroutines(PalvoEngine_MonoBehaviour* self)
{
    BehaviourOrThrow(self)->StopAllCoroutines();
}

int32_t MonoBehaviour_get_useGUILayout(PalvoEngine_MonoBehaviour* self)
{
    return BehaviourOrThrow(self)->GetUseGUILayout() ? 1 : 0;
}

void MonoBehaviour_set_useGUILayout(PalvoEngine_MonoBehaviour* self, int32_t value)
{
    BehaviourOrThrow(self)->SetUseGUILayout(value != 0);
}
}

void RegisterScriptComponentCalls()
{
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::Internal_CancelInvokeAll", PalvoEngine_MonoBehaviour_Internal_CancelInvokeAll,
                             &MonoBehaviour_Internal_CancelInvokeAll);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::Internal_IsInvokingAll", PalvoEngine_MonoBehaviour_Internal_IsInvokingAll,
                             &MonoBehaviour_Internal_IsInvokingAll);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::Invoke", PalvoEngine_MonoBehaviour_Invoke, &MonoBehaviour_Invoke);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::InvokeRepeating", PalvoEngine_MonoBehaviour_InvokeRepeating, &MonoBehaviour_InvokeRepeating);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::CancelInvoke", PalvoEngine_MonoBehaviour_CancelInvoke_String, &MonoBehaviour_CancelInvoke);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::IsInvoking", PalvoEngine_MonoBehaviour_IsInvoking_String, &MonoBehaviour_IsInvoking);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::StartCoroutine_Auto", PalvoEngine_MonoBehaviour_StartCoroutine_Auto,
                             &MonoBehaviour_StartCoroutine_Auto);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::StartCoroutine", PalvoEngine_MonoBehaviour_StartCoroutine_String_Object, &MonoBehaviour_StartCoroutine);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::StopCoroutine", PalvoEngine_MonoBehaviour_StopCoroutine_String, &MonoBehaviour_StopCoroutine);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto", PalvoEngine_MonoBehaviour_StopCoroutineViaEnumerator_Auto,
                             &MonoBehaviour_StopCoroutineViaEnumerator_Auto);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::StopCoroutine_Auto", PalvoEngine_MonoBehaviour_StopCoroutine_Auto,
                             &MonoBehaviour_StopCoroutine_Auto);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::StopAllCoroutines", PalvoEngine_MonoBehaviour_StopAllCoroutines,
                             &MonoBehaviour_StopAllCoroutines);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::get_useGUILayout", PalvoEngine_MonoBehaviour_get_useGUILayout,
                             &MonoBehaviour_get_useGUILayout);
    ScriptingAddInternalCall("PalvoEngine.MonoBehaviour::set_useGUILayout", PalvoEngine_MonoBehaviour_set_useGUILayout,
                             &MonoBehaviour_set_useGUILayout);
}
