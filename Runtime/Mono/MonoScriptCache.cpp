/*
 * Builds the per-class record that scripts of one managed class share: its kind, a table of the
 * methods the engine calls on it, and a few flags. GetOrBuildScriptCache turns the class into a
 * key string and a hash, asks the script manager for a cache under that hash, and calls Build when
 * there is none. Build classifies the class, collects its methods and checks each candidate's
 * signature, logging an error for most rejected ones. The name and rule tables and the remote-call
 * callback are file-wide state read during Build, so changes to them reach only caches built
 * later. Retain and Release govern the cache's lifetime.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include <cstring>
#include <unordered_map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
const char* const kLogFile = "Runtime/Mono/MonoScriptCache";
constexpr int kScriptErrorMode = 2052;

RPCMethodCallback s_RPCCallback;

// ownerInstanceID ties the message to the script being built; 0 stands in when there is no owner,
// and likewise when there is no manager.
void LogScriptError(const std::string& message, int ownerInstanceID)
{
    MonoManager* manager = GetMonoManagerPtr();
    LogDebugMessage(message.c_str(), 0, kLogFile, 0, kScriptErrorMode, ownerInstanceID, manager != nullptr ? manager->GetInstanceID() : 0);
}

ScriptingClass* SystemObjectClass()
{
    return ScriptingClassFromName(ScriptingGetCorlib(), "System", "Object");
}

ScriptingClass* EngineClass(const char* name)
{
    return GetCommonScriptingClasses().Class("PalvoEngine", name);
}

ScriptingClass* ParameterClass(const ScriptingMethod* method, int index)
{
    const ScriptingType* type = ScriptingMethodGetParamType(method, index);
    return type != nullptr ? ScriptingClassFromType(type) : nullptr;
}

// An expected class named "Namespace.Name" in the engine's managed assembly, or in the core library.
ScriptingClass* ExpectedClass(const char* fullName)
{
    // Splits at the last dot, so "PalvoEngine.RenderTexture" gives "PalvoEngine" and
    // "RenderTexture". The name must contain a dot, because the pointer arithmetic below relies on
    // finding one.
    const char* dot = std::strrchr(fullName, '.');
    const std::string namespaze(fullName, static_cast<size_t>(dot - fullName));
    return FindScriptingClass("PalvoEngine.dll", namespaze.c_str(), dot + 1);
}

// Keeps classes and names parallel, one entry per expected parameter. A class that is not found
// stays in the list as null, so the positions and the count still hold.
bool CheckExpected(const ScriptingMethod* method, const char* className, std::initializer_list<const char*> names, int ownerInstanceID)
{
    std::vector<ScriptingClass*> classes;
    for (const char* name : names)
        classes.push_back(ExpectedClass(name));
    return CheckMessageSignature(method, className, classes.data(), names.begin(), static_cast<int>(names.size()), ownerInstanceID);
}

bool RenderImageRule(MonoScriptCache&, const ScriptingMethod* method, const char* className, int owner)
{
    return CheckExpected(method, className, {"PalvoEngine.RenderTexture", "PalvoEngine.RenderTexture"}, owner);
}

bool SerializeNetworkViewRule(MonoScriptCache&, const ScriptingMethod* method, const char* className, int owner)
{
    // The second parameter is optional. Methods with none, or with three or more, take the path
    // below and are reported as needing exactly 2.
    if (ScriptingMethodGetParamCount(method) == 1)
        return CheckExpected(method, className, {"PalvoEngine.BitStream"}, owner);
    return CheckExpected(method, className, {"PalvoEngine.BitStream", "PalvoEngine.NetworkMessageInfo"}, owner);
}

bool NetworkInstantiateRule(MonoScriptCache&, const ScriptingMethod* method, const char* className, int owner)
{
    return CheckExpected(method, className, {"PalvoEngine.NetworkMessageInfo"}, owner);
}

bool AudioFilterReadRule(MonoScriptCache&, const ScriptingMethod* method, const char* className, int owner)
{
    // The array class is derived from its element class instead of being looked up by name, so
    // this rule fills its own arrays and bypasses CheckExpected.
    ScriptingClass* single = ScriptingClassFromName(ScriptingGetCorlib(), "System", "Single");
    ScriptingClass* classes[2] = {single != nullptr ? ScriptingArrayClassOf(single) : nullptr,
                                  ScriptingClassFromName(ScriptingGetCorlib(), "System", "Int32")};
    const char* names[2] = {"System.Single[]", "System.Int32"};
    return CheckMessageSignature(method, className, classes, names, 2, owner);
}

// 28 named slots and the terminating empty one.
const char* s_MessageNames[kFixedMessageSlotCount + 1] = {
    "Update",        "LateUpdate",     "FixedUpdate", "Awake",        "Start",          "Main",
    "OnRenderObject", "OnEnable",      "OnDisable",   "OnDisableINTERNAL", "Start",     "Main",
    "OnRenderImage", "OnDrawGizmos",   "OnGUI",       "OnValidate",   "OnSerializeNetworkView",
    "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead", "OnDidApplyAnimationProperties",
};
// Parallel to s_MessageNames by index: 12 is OnRenderImage, 16 OnSerializeNetworkView, 17
// OnNetworkInstantiate and 19 OnAudioFilterRead. A null rule means the method may take no
// parameters. Inserting a name above without moving its rule here would check the wrong message.
// Entries not listed are null in both arrays until RegisterMessageMethodName sets them.
MessageSignatureRule s_MessageRules[kFixedMessageSlotCount] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    &RenderImageRule, nullptr, nullptr, nullptr, &SerializeNetworkViewRule, &NetworkInstantiateRule, nullptr, &AudioFilterReadRule,
};

// Methods of the class and its bases up to the engine's Object, derived first.
std::vector<const ScriptingMethod*> CollectMethods(ScriptingClass* klass)
{
    // If the engine's Object is not found or is not among the bases, the walk runs on to the root
    // class.
    ScriptingClass* engineObject = EngineClass("Object");
    std::vector<const ScriptingMethod*> methods;
    for (ScriptingClass* c = klass; c != nullptr; c = ScriptingClassGetParent(c))
    {
        ScriptingClassGetMethods(c, methods);
        if (c == engineObject)
            break;
    }
    return methods;
}

bool ReturnsEnumerator(const ScriptingMethod* method)
{
    const ScriptingType* type = ScriptingMethodGetReturnType(method);
    ScriptingClass* returned = type != nullptr ? ScriptingClassFromType(type) : nullptr;
    // Compares for the exact IEnumerator class, so a return type that merely implements it does
    // not count. The null test keeps a missing return class from equalling a failed lookup.
    return returned != nullptr && returned == ScriptingClassFromName(ScriptingGetCorlib(), "System.Collections", "IEnumerator");
}

// The engine ClassID of the class or of its nearest base that is an engine class.
int EngineClassIDOf(ScriptingClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    for (ScriptingClass* c = klass; c != nullptr && manager != nullptr; c = ScriptingClassGetParent(c))
    {
        const int id = manager->GetClassIDForScriptingClass(c);
        // IDs from 100000 up are not taken as engine classes here, so the walk goes on to the
        // parent. A null class or a missing manager ends in -1.
        if (id >= 0 && id < 100000)
            return id;
    }
    return -1;
}

// Decides whether a method may receive a message from the engine's message table. No parameters
// always passes and two or more never do. A single one passes if it is the message's named script
// class, System.Object, or a match for the numeric parameterType. Only an accepted method is
// written to the slot; otherwise the slot keeps the null that Build put there.
void CheckEngineMessage(MonoScriptCache& cache, const MessageIdentifier& message, const ScriptingMethod* method, int slot, int owner)
{
    const int count = ScriptingMethodGetParamCount(method);
    std::string reason;
    bool accepted = false;
    if (count >= 2)
        reason = "The message must have 0 or 1 parameters.\n";
    else if (count == 0)
        accepted = true;
    else if (message.parameterType == 0)
        reason = "The message may not have any parameters.\n";
    else
    {
        ScriptingClass* parameter = ParameterClass(method, 0);
        const int32_t code = message.parameterType;
        if (message.scriptParameterName != nullptr && parameter != nullptr && cache.klass != nullptr)
        {
            MonoManager* manager = GetMonoManagerPtr();
            const ScriptingImage* engineImage = manager != nullptr ? manager->GetCoreTypes().engineImage : nullptr;
            accepted = parameter == ScriptingClassFromName(engineImage, "PalvoEngine", message.scriptParameterName);
        }
        if (!accepted && parameter != nullptr && parameter == SystemObjectClass())
            accepted = true;
        // Codes from 100000 up need the parameter's own class to map to exactly that ID, with no
        // walk through its bases; 100003 accepts whatever the parameter is.
        if (!accepted && code >= 100000)
        {
            MonoManager* manager = GetMonoManagerPtr();
            accepted = code == 100003 || (manager != nullptr && parameter != nullptr && manager->GetClassIDForScriptingClass(parameter) == code);
        }
        else if (!accepted && code > 0)
        {
            // Below 100000 the code is an engine ClassID. A script class without an ID of its own
            // is judged by its nearest engine base, which must be that class or derive from it.
            const int id = EngineClassIDOf(parameter);
            accepted = id >= 0 && Object::IsDerivedFrom(id, code);
        }
        if (!accepted)
        {
            reason = "This message parameter has to be of type: ";
            if (message.scriptParameterName != nullptr)
                reason += message.scriptParameterName;
            else if (code > 0 && code < 100000 && Object::GetClassNameByID(code) != nullptr)
                reason += Object::GetClassNameByID(code);
            reason += "\n";
        }
    }
    if (accepted)
    {
        cache.methods[static_cast<size_t>(slot)] = method;
        return;
    }
    std::string text = "Script error: ";
    text += message.name;
    text += "\n";
    text += reason;
    text += "The message will be ignored.";
    LogScriptError(text, owner);
}
}

// The parts are assembly, namespace and nesting path. For Inner inside Mid inside Outer, nesting
// holds Mid then Outer, and the reverse walk yields "Game:Ns:Outer+Mid+Inner" when the first two
// parts are Game and Ns. Unresolved classes share the key "ClassNotFound", and so one registry
// entry.
std::string GetScriptClassKeyString(ScriptingClass* klass)
{
    if (klass == nullptr)
        return "ClassNotFound";
    std::vector<ScriptingClass*> nesting;
    for (ScriptingClass* outer = ScriptingClassGetNestingClass(klass); outer != nullptr; outer = ScriptingClassGetNestingClass(outer))
        nesting.push_back(outer);
    std::string key = ScriptingClassGetAssemblyName(klass);
    key += ':';
    key += ScriptingClassGetNamespace(klass);
    key += ':';
    for (auto it = nesting.rbegin(); it != nesting.rend(); ++it)
    {
        key += ScriptingClassGetName(*it);
        key += '+';
    }
    key += ScriptingClassGetName(klass);
    return key;
}

// Lookup and Build both hash through here; a different seed in either place would keep registered
// caches from being found.
int32_t GetScriptClassKey(const std::string& keyString)
{
    return static_cast<int32_t>(MurmurHash2A(keyString.data(), static_cast<uint32_t>(keyString.size()), 0xd00dd00d));
}

bool CheckMessageSignature(const ScriptingMethod* method, const char* className, ScriptingClass* const* expected,
                           const char* const* expectedNames, int count, int ownerInstanceID)
{
    const char* methodName = ScriptingMethodGetName(method);
    if (ScriptingMethodGetParamCount(method) == count)
    {
        ScriptingClass* object = SystemObjectClass();
        bool matches = true;
        for (int i = 0; i < count && matches; ++i)
        {
            ScriptingClass* parameter = ParameterClass(method, i);
            // The engine passes an object of the expected class, so the parameter may be that
            // class, one of its bases or System.Object, but not a more derived class. Where the
            // expected class is null, only System.Object passes.
            matches = parameter != nullptr &&
                      (parameter == object || (expected[i] != nullptr && (expected[i] == parameter || ScriptingClassIsSubclassOf(expected[i], parameter))));
        }
        if (matches)
            return true;
        std::string text = "Script error(";
        text += className;
        text += "): ";
        text += methodName;
        text += ".\nThe function parameters have to be of type: ";
        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                text += " and ";
            text += expectedNames[i];
        }
        text += ".\nThe function will be ignored.";
        LogScriptError(text, ownerInstanceID);
        return false;
    }
    std::string text = "Script error (";
    text += className;
    text += "): ";
    text += methodName;
    text += ".\nThe function must have exactly ";
    text += std::to_string(count);
    text += " parameters.\nThe function will be ignored.";
    LogScriptError(text, ownerInstanceID);
    return false;
}

// The owner serves only to label logged errors and may be null. The result is not registered yet;
// that happens in Retain.
MonoScriptCache* MonoScriptCache::Build(ScriptingClass* klass, const std::string& keyString, Object* owner)
{
    MonoScriptCache* cache = new MonoScriptCache();
    cache->klass = klass;
    cache->key = GetScriptClassKey(keyString);
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;

    ScriptingClass* behaviour = EngineClass("MonoBehaviour");
    ScriptingClass* scriptable = EngineClass("ScriptableObject");
    // The first match wins: an abstract class derived from MonoBehaviour is reported as abstract,
    // and a generic one as generic, before its base is looked at.
    if (klass == nullptr)
        cache->scriptKind = kScriptKindNoClass;
    else if (ScriptingClassIsAbstract(klass))
        cache->scriptKind = kScriptKindAbstract;
    else if (ScriptingClassIsGenericDefinition(klass) || ScriptingClassIsGenericInstance(klass))
        cache->scriptKind = kScriptKindGeneric;
    else if (ScriptingClassIsSubclassOf(klass, behaviour))
        cache->scriptKind = kScriptKindBehaviour;
    else if (ScriptingClassIsSubclassOf(klass, scriptable))
        cache->scriptKind = kScriptKindScriptableObject;
    else
        cache->scriptKind = kScriptKindNotDerived;
    // For a kind that is not valid the method table is never sized and no messages are checked, so
    // test the kind before indexing methods.
    if (!IsValidScriptKind(cache->scriptKind))
        return cache;

    const EngineMessageTable* messages = GetEngineMessageTable();
    const int messageCount = messages != nullptr ? messages->GetMessageCount() : 0;
    // Fixed slots come first, then one per engine message: message 3 lives at
    // kFixedMessageSlotCount + 3. Null means the class does not handle the message.
    cache->methods.assign(static_cast<size_t>(kFixedMessageSlotCount + messageCount), nullptr);

    // A derived class's method replaces its base's of the same name; static methods do not count.
    const std::vector<const ScriptingMethod*> collected = CollectMethods(klass);
    std::unordered_map<std::string, const ScriptingMethod*> byName;
    // collected is derived first, so walking it backwards writes Base.Awake and then overwrites it
    // with Derived.Awake. Among overloads in one class, the one collected first wins by the same
    // rule, and only that one is checked below.
    for (auto it = collected.rbegin(); it != collected.rend(); ++it)
        if (ScriptingMethodIsInstance(*it))
            byName[ScriptingMethodGetName(*it)] = *it;

    const char* className = ScriptingClassGetName(klass);
    for (int slot = 0; slot < kFixedMessageSlotCount; ++slot)
    {
        // An empty slot must be skipped before the lookup, since a std::string cannot be made from
        // a null pointer.
        if (s_MessageNames[slot] == nullptr)
            continue;
        auto found = byName.find(s_MessageNames[slot]);
        if (found == byName.end())
            continue;
        const ScriptingMethod* method = found->second;
        // A slot with a rule leaves the whole verdict to it; the parameter and coroutine tests
        // below apply only to slots without one.
        if (s_MessageRules[slot] != nullptr)
        {
            if (!s_MessageRules[slot](*cache, method, className, ownerID))
                method = nullptr;
        }
        else if (ScriptingMethodGetParamCount(method) > 0)
        {
            LogScriptError(std::string("Script error (") + className + "): " + s_MessageNames[slot] + "() can not take parameters.", ownerID);
            method = nullptr;
        }
        else if (ReturnsEnumerator(method) && slot != kSlotCoroutineStart && slot != kSlotCoroutineMain)
        {
            // Start and Main have two slots each. One returning IEnumerator is dropped silently
            // from the plain slot because the coroutine slot takes it; one that does not is stored
            // in both. Elsewhere, an IEnumerator result is an error.
            if (slot != kSlotStart && slot != kSlotMain)
                LogScriptError(std::string("Script error (") + className + "): " + s_MessageNames[slot] + "() can not be a coroutine.", ownerID);
            method = nullptr;
        }
        cache->methods[static_cast<size_t>(slot)] = method;
    }

    for (int k = 0; k < messageCount; ++k)
    {
        const MessageIdentifier* message = messages->GetMessageIdentifier(k);
        if (message == nullptr || (message->options & 1) == 0)
            continue;
        auto found = byName.find(message->name);
        if (found != byName.end())
            CheckEngineMessage(*cache, *message, found->second, kFixedMessageSlotCount + k, ownerID);
    }

    // Every remote-call method of the class and its bases goes to the networking module's callback.
    ScriptingClass* rpc = EngineClass("RPC");
    // Uses collected and not byName, so methods hidden or overridden by a derived class are
    // reported too, and the callback can get the same name more than once.
    if (s_RPCCallback != nullptr && rpc != nullptr)
        for (const ScriptingMethod* method : collected)
            if (ScriptingMethodIsInstance(method) && ScriptingMethodHasAttribute(method, rpc))
                s_RPCCallback(ScriptingMethodGetName(method));
    cache->isStateMachineScript = ScriptingClassIsSubclassOf(klass, EngineClass("StateMachineBehaviour"));
    cache->sharedBetweenAnimators = ScriptingClassHasAttribute(klass, EngineClass("SharedBetweenAnimatorsAttribute"));
    return cache;
}

void MonoScriptCache::Retain()
{
    MonoManager* manager = GetMonoManagerPtr();
    // Without a manager there is no registry: the caller's reference is the only one.
    if (manager == nullptr)
        return;
    // Only the cache's users are counted here; registering makes the cache available to later
    // GetOrBuildScriptCache calls for the same key.
    refCount.fetch_add(1);
    manager->RegisterScriptCache(this);
}

void MonoScriptCache::Release()
{
    // fetch_sub returns the count before the subtraction: from 2, one is left and the manager is
    // told; from 1, none is left and the cache frees its command table and itself. The caller must
    // not use its pointer afterwards.
    const int32_t left = refCount.fetch_sub(1) - 1;
    if (left > 0)
    {
        if (MonoManager* manager = GetMonoManagerPtr())
            manager->ReleaseScriptCache(key);
        return;
    }
    FreeScriptTransferCommandTable(static_cast<ScriptTransferCommandTable*>(transferCommands));
    delete this;
}

// When a cache is found, owner is ignored and nothing is checked again, so signature errors are
// logged for the script that caused the build, not for each one sharing it.
MonoScriptCache* GetOrBuildScriptCache(ScriptingClass* klass, Object* owner)
{
    const std::string keyString = GetScriptClassKeyString(klass);
    if (MonoManager* manager = GetMonoManagerPtr())
        if (MonoScriptCache* cache = manager->FindScriptCache(GetScriptClassKey(keyString)))
            return cache;
    return MonoScriptCache::Build(klass, keyString, owner);
}

// Call this before the caches that need it are built, as existing ones keep their methods. The
// name pointer is stored, not copied, so the text must outlive its use. A null name disables the
// slot, a null rule allows no parameters, and a slot out of range is ignored.
void RegisterMessageMethodName(int slot, MessageSignatureRule rule, const char* name)
{
    if (slot < 0 || slot >= kFixedMessageSlotCount)
        return;
    s_MessageNames[slot] = name;
    s_MessageRules[slot] = rule;
}

// Only later builds report to the callback; classes whose cache already exists are not replayed.
// Null turns reporting off.
void SetRPCMethodCallback(RPCMethodCallback callback)
{
    s_RPCCallback = callback;
}

// A null or empty className is shown as "Unknown". Kinds without a problem to report give an empty
// string, so callers can test for that.
std::string GetScriptKindMessage(int kind, const char* className)
{
    const std::string name = className != nullptr && className[0] != '\0' ? className : "Unknown";
    switch (kind)
    {
    case kScriptKindNoClass:
        return "The referenced script on this Behaviour is missing!";
    case kScriptKindGeneric:
        return "The class named '" + name + "' is generic. Generic MonoBehaviours are not supported!";
    case kScriptKindAbstract:
        return "The class named '" + name + "' is abstract. The script class can't be abstract!";
    case kScriptKindNotDerived:
        return "The class named '" + name + "' is not derived from MonoBehaviour or ScriptableObject!";
    default:
        return "";
    }
}
