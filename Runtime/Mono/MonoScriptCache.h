#pragma once
// The shared record of one script class: its kind and the table that maps every message the engine
// may send to the class's method of that name, checked once per class.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Hooks/ScriptingTypes.h"

class Object;
struct MonoScriptCache;

enum ScriptKind : int32_t
{
    kScriptKindUnclassified = -1,
    kScriptKindBehaviour = 0,
    kScriptKindScriptableObject = 1,
    kScriptKindNotDerived = -2,
    kScriptKindAbstract = -4,
    kScriptKindGeneric = -6,
    kScriptKindNoClass = -7,
};

// Fixed entries of every method table; registered engine messages follow from entry 28.
enum ScriptMessageSlot : int
{
    kSlotUpdate = 0,
    kSlotLateUpdate,
    kSlotFixedUpdate,
    kSlotAwake,
    kSlotStart,
    kSlotMain,
    kSlotOnRenderObject,
    kSlotOnEnable,
    kSlotOnDisable,
    kSlotOnDisableInternal,
    kSlotCoroutineStart,
    kSlotCoroutineMain,
    kSlotOnRenderImage,
    kSlotOnDrawGizmos,
    kSlotOnGUI,
    kSlotOnValidate,
    kSlotOnSerializeNetworkView,
    kSlotOnNetworkInstantiate,
    kSlotOnDestroy,
    kSlotOnAudioFilterRead,
    kSlotOnDidApplyAnimationProperties,
    kFixedMessageSlotCount = 28,
};

// Decides whether a found method may fill its slot; logs why not.
typedef bool (*MessageSignatureRule)(MonoScriptCache& cache, const ScriptingMethod* method, const char* className, int ownerInstanceID);

struct MonoScriptCache
{
    std::atomic<int32_t> refCount{1};
    ScriptingClass* klass = nullptr;
    std::vector<const ScriptingMethod*> methods;
    int32_t scriptKind = kScriptKindUnclassified;
    int32_t key = 0;
    bool isStateMachineScript = false;
    bool sharedBetweenAnimators = false;
    void* transferCommands = nullptr;

    static MonoScriptCache* Build(ScriptingClass* klass, const std::string& keyString, Object* owner);
    void Retain();
    void Release();

    const ScriptingMethod* GetMethod(int slot) const
    {
        return slot >= 0 && static_cast<size_t>(slot) < methods.size() ? methods[static_cast<size_t>(slot)] : nullptr;
    }
};

// "assembly:namespace:Outer+Inner+Name"; "ClassNotFound" for null.
std::string GetScriptClassKeyString(ScriptingClass* klass);
int32_t GetScriptClassKey(const std::string& keyString);
// The registered cache of the class, or a new one (count 1, unregistered); the caller retains it.
MonoScriptCache* GetOrBuildScriptCache(ScriptingClass* klass, Object* owner);

void RegisterMessageMethodName(int slot, MessageSignatureRule rule, const char* name);
// The expected-class check shared with the animator's rules: each parameter must be System.Object
// or a class the expected one derives from.
bool CheckMessageSignature(const ScriptingMethod* method, const char* className, ScriptingClass* const* expected,
                           const char* const* expectedNames, int count, int ownerInstanceID);

typedef void (*RPCMethodCallback)(const char* methodName);
void SetRPCMethodCallback(RPCMethodCallback callback);

inline bool IsValidScriptKind(int kind) { return kind == kScriptKindBehaviour || kind == kScriptKindScriptableObject; }
// The text for an invalid kind (placeholder: the class name, "Unknown" when empty).
std::string GetScriptKindMessage(int kind, const char* className);
