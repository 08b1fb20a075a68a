#pragma once

// The binding of animated properties: the registry of custom bindings and of animatable-field
// tables, the generic binder that turns a GenericBinding and a transform of the animated
// hierarchy into a BoundProperty, and the accessors that read and write through it.

#include <cstdint>

#include "Runtime/Serialize/GenericBinding.h"
#include "Runtime/Hooks/ScriptingTypes.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class Transform;

// BoundProperty kinds.
enum BoundPropertyKind : int32_t
{
    kUnboundProperty = 0,
    kBoundFloat = 5,
    kBoundBool = 6,
    kBoundGameObjectActive = 7,
    kBoundScriptObjectReference = 9,
    kFirstCustomBoundKind = 20,
};

// What the binder needs of the script host; installed by it while the managed runtime runs.
struct AnimationScriptingHooks
{
    // The managed class of a MonoScript object; null when it has none.
    ScriptingClass* (*scriptClass)(Object& script);
    // The script class and the live managed instance of a script component.
    ScriptingClass* (*behaviourClass)(Object& behaviour);
    ScriptingObject* (*behaviourInstance)(Object& behaviour);
    // True when klass is parent or derives from it.
    bool (*isClassOrSubclass)(ScriptingClass* klass, ScriptingClass* parent);
    // A top-level field of the class that holds an engine object: its offset in the managed
    // object and the engine ClassID of its type (neither -1, 0 nor 114). False otherwise.
    bool (*objectReferenceField)(ScriptingClass* klass, const char* name, uint32_t& offset, int32_t& classID);
    // The instance ID behind a managed engine object (0 for null), and the managed wrapper of an
    // engine object (null for null).
    int32_t (*instanceIDOf)(ScriptingObject* object);
    ScriptingObject* (*wrapperOf)(Object* object);
};
void SetAnimationScriptingHooks(const AnimationScriptingHooks* hooks);
const AnimationScriptingHooks* GetAnimationScriptingHooks();

struct AnimatableFieldRecord
{
    uint32_t hash;
    uint32_t offset;
    uint32_t kind;
    int32_t classID;  // kind 9: the field type's engine ClassID; -1 otherwise
};

// The animatable fields of one class (or one script class), sorted by hash; header and records
// in one block.
struct AnimatableFieldTable
{
    ScriptingClass* scriptClass;
    int32_t classID;
    uint32_t count;

    const AnimatableFieldRecord* Records() const { return reinterpret_cast<const AnimatableFieldRecord*>(this + 1); }
    AnimatableFieldRecord* Records() { return reinterpret_cast<AnimatableFieldRecord*>(this + 1); }

    // Built from the type tree of the component (of its script's fields when instance is given).
    static AnimatableFieldTable* Build(Object& component, ScriptingObject* instance);
    static void Destroy(AnimatableFieldTable* table);
    // Binds the record whose hash is the attribute, with base as the address offsets count from.
    int32_t Bind(uint32_t attribute, bool objectReferenceCurve, Object& component, uintptr_t base, BoundProperty& out) const;
};

// The node kind of a type-tree node: 5 float, 6 on/off, 0 not animatable.
int32_t GetAnimatableFieldKind(const char* type, uint32_t metaFlags);

class AnimationBindingRegistry
{
public:
    static constexpr int kCustomBindingCount = 26;
    static constexpr int32_t kClassTableCount = 327;

    AnimationBindingRegistry();
    ~AnimationBindingRegistry();
    AnimationBindingRegistry(const AnimationBindingRegistry&) = delete;
    AnimationBindingRegistry& operator=(const AnimationBindingRegistry&) = delete;

    // A later registration of the same custom type replaces the binding.
    void Register(int32_t classID, int32_t customType, IAnimationBinding* binding);
    IAnimationBinding* GetCustomBinding(int32_t customType) const;

    int32_t BindValueCurve(const GenericBinding& binding, Transform& target, BoundProperty& out);
    int32_t BindObjectReferenceCurve(const GenericBinding& binding, Transform& target, BoundProperty& out);

    // Frees the script field tables; the next bind rebuilds them from the current classes.
    void ClearScriptFieldTables();
    size_t GetScriptFieldTableCount() const { return m_ScriptTables.size(); }
    const AnimatableFieldTable* GetClassFieldTable(int32_t classID) const;
    uint32_t GetIsActiveHash() const { return m_IsActiveHash; }

private:
    int32_t BindCustom(const GenericBinding& binding, Transform& target, BoundProperty& out);
    int32_t BindScriptField(const GenericBinding& binding, Transform& target, bool objectReferenceCurve, BoundProperty& out);
    int32_t BindNativeField(const GenericBinding& binding, Transform& target, BoundProperty& out);

    IAnimationBinding* m_CustomBindings[kCustomBindingCount] = {};
    AnimatableFieldTable* m_ClassTables[kClassTableCount] = {};
    dynamic_array<AnimatableFieldTable*> m_ScriptTables{kMemAnimation};
    uint32_t m_IsActiveHash;
};

// Null before engine start-up made it.
AnimationBindingRegistry* GetAnimationBindingRegistry();
// The registry's start-up and clean-up steps (also run from the engine's registration table).
void InitializeAnimationBindingRegistry(void* = nullptr);
void CleanupAnimationBindingRegistry(void* = nullptr);
// The hook of callback list 1.
void ClearScriptFieldTables();

// The first component of the game object that derives from MonoBehaviour and runs the script
// (a MonoScript instance ID) or a class derived from it; null when there is none.
Object* FindScriptComponent(Transform& target, int32_t scriptInstanceID);

float GetBoundFloat(const BoundProperty& bound);
// Whether the stored value changed (only direct field writes can tell).
bool SetBoundFloat(const BoundProperty& bound, float value);
int32_t GetBoundObjectReference(const BoundProperty& bound);
bool SetBoundObjectReference(const BoundProperty& bound, int32_t instanceID);
