/*
 * Resolves the hashed attribute of an animation binding to a place in memory or a handler, and
 * then reads and writes values through the resulting BoundProperty. The registry sends a binding
 * to a custom handler, a script field, a native field or the game object's active state. Field
 * lookups use tables built from a component's type tree, sorted by hash and cached per native
 * class or script class. Script access goes through the hooks in s_ScriptingHooks. Script tables
 * are thrown away when script classes reload.
 */
#include "Runtime/Animation/AnimationBinding.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Animation/Dezedaz/ValueNames.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Hashes.h"

namespace
{
constexpr int32_t kGameObjectClassID = 1;
constexpr int32_t kBindingAnimatorClassID = 95;
constexpr int32_t kMonoBehaviourClassID = 114;
constexpr int32_t kMonoScriptClassID = 115;
// Meta flags of type-tree nodes: an integer shown as a boolean, a field never animated.
constexpr uint32_t kMetaFlagIntegerAsBoolean = 1u << 8;
constexpr uint32_t kMetaFlagNotAnimatable = 1u << 23;
// Marks an offset as relative to the script instance instead of the native component. Native
// tables skip fields that have it; script tables keep them and strip the bit before storing.
constexpr uint32_t kOffsetBit = kSecondRangeOffsetBit;

const AnimationScriptingHooks* s_ScriptingHooks = nullptr;
AnimationBindingRegistry* s_Registry = nullptr;

bool OnOff(float value)
{
    // The small dead zone around zero keeps blending residue from switching something on: 0.0005
    // is off, while 0.5 and -1 are on.
    return value > 0.001f || value < -0.001f;
}

// Gathers the fields of one type tree that curves can drive. It holds the tree by reference, so
// the tree must outlive it.
struct FieldCollector
{
    const TypeTree& tree;
    bool script;
    ScriptingClass* scriptClass;
    std::vector<AnimatableFieldRecord> records;

    // Every node below the root, depth first, with the running path state of each level.
    void Collect()
    {
        const int count = tree.NodeCount();
        // Entry n is the unfinished CRC of the path down to the current node at level n. For a
        // level 1 node "a" with a child "b", the child continues from states[1] and hashes "a.b".
        // The root's name is left out. This relies on parents coming before their children in the
        // tree.
        std::vector<uint32_t> states;
        for (int i = 1; i < count; ++i)
        {
            const TypeTreeNode& node = tree[i];
            const size_t level = node.level;
            // A second node at level 0 ends the walk; going on would also make level - 1 wrap
            // around.
            if (level == 0)
                break;
            states.resize(level + 1);
            uint32_t state = level == 1 ? CRC32Begin() : CRC32Update(states[level - 1], ".", 1);
            state = CRC32Update(state, node.name.data(), node.name.size());
            states[level] = state;
            // The finished hash goes to Visit, while the running state stays in the array for the
            // node's children.
            Visit(node, tree.Offsets()[i], CRC32End(state));
        }
    }

    void Visit(const TypeTreeNode& node, uint32_t offset, uint32_t hash)
    {
        const int32_t kind = GetAnimatableFieldKind(node.type.c_str(), node.metaFlags);
        if (!script)
        {
            if ((offset & kOffsetBit) == 0 && kind != 0)
                records.push_back(AnimatableFieldRecord{hash, offset, static_cast<uint32_t>(kind), -1});
            return;
        }
        if ((offset & kOffsetBit) == 0)
            return;
        if (kind != 0)
        {
            // This marker has the second-range bit set too, so it gets past the test above and
            // must be excluded by itself.
            if (offset != kNoFieldOffset)
                records.push_back(AnimatableFieldRecord{hash, offset & ~kOffsetBit, static_cast<uint32_t>(kind), -1});
            return;
        }
        const AnimationScriptingHooks* hooks = s_ScriptingHooks;
        uint32_t fieldOffset = 0;
        int32_t classID = -1;
        // Fields that are neither float nor bool may still be object references, which the hook
        // decides for top-level fields. The class ID it returns is kept so that
        // SetBoundObjectReference can check what is stored.
        if (node.level == 1 && hooks != nullptr && hooks->objectReferenceField(scriptClass, node.name.c_str(), fieldOffset, classID))
            records.push_back(AnimatableFieldRecord{hash, fieldOffset, kBoundScriptObjectReference, classID});
    }
};

void ClearBoundProperty(BoundProperty& out)
{
    out.target = 0;
    out.kind = kUnboundProperty;
    out.targetObject = nullptr;
}

Object* ResolveScript(int32_t instanceID)
{
    Object* script = instanceID != 0 ? ResolveInstanceID(instanceID) : nullptr;
    // An ID that resolves to something other than a script is treated like no script.
    return script != nullptr && script->IsDerivedFromClassID(kMonoScriptClassID) ? script : nullptr;
}

void InitializeRegistryStep(void*) { InitializeAnimationBindingRegistry(); }
void CleanupRegistryStep(void*) { CleanupAnimationBindingRegistry(); }
InitCleanupRegistrar s_RegistryRegistrar(&InitializeRegistryStep, &CleanupRegistryStep);
}  // namespace

void SetAnimationScriptingHooks(const AnimationScriptingHooks* hooks)
{
    // The pointer is kept, not a copy, so the hooks must stay alive while they are installed. With
    // null, script components are not found and script bindings fail.
    s_ScriptingHooks = hooks;
}

const AnimationScriptingHooks* GetAnimationScriptingHooks()
{
    return s_ScriptingHooks;
}

// Returns 0 for a field curves cannot drive. The not-animatable flag outranks the type, and a
// UInt8 qualifies only if its flags present it as a boolean.
int32_t GetAnimatableFieldKind(const char* type, uint32_t metaFlags)
{
    if ((metaFlags & kMetaFlagNotAnimatable) != 0)
        return 0;
    if (std::strcmp(type, "float") == 0)
        return kBoundFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBoundBool;
    if (std::strcmp(type, "UInt8") == 0 && (metaFlags & kMetaFlagIntegerAsBoolean) != 0)
        return kBoundBool;
    return 0;
}

// --- Field tables ---

AnimatableFieldTable* AnimatableFieldTable::Build(Object& component, ScriptingObject* instance)
{
    TypeTree tree;
    GenerateTypeTree(component, tree, 0);
    ScriptingClass* scriptClass = nullptr;
    if (instance != nullptr && s_ScriptingHooks != nullptr)
        scriptClass = s_ScriptingHooks->behaviourClass(component);
    // A non-null instance selects script fields; null selects the native ones.
    FieldCollector collector{tree, instance != nullptr, scriptClass, {}};
    collector.Collect();
    // Bind does a binary search, so the records must be in hash order.
    std::sort(collector.records.begin(), collector.records.end(),
              [](const AnimatableFieldRecord& a, const AnimatableFieldRecord& b) { return a.hash < b.hash; });
    const size_t count = collector.records.size();
    // Header and records share one block, with the records after the header, which is why Destroy
    // needs a single free.
    void* block = PALVO_MALLOC_ALIGNED(kMemAnimation, sizeof(AnimatableFieldTable) + count * sizeof(AnimatableFieldRecord), alignof(AnimatableFieldTable));
    AnimatableFieldTable* table = new (block) AnimatableFieldTable{scriptClass, component.GetClassIDFromHeader(), static_cast<uint32_t>(count)};
    std::copy(collector.records.begin(), collector.records.end(), table->Records());
    return table;
}

void AnimatableFieldTable::Destroy(AnimatableFieldTable* table)
{
    if (table != nullptr)
        PALVO_FREE(kMemAnimation, table);
}

// Looks up the attribute and fills out if the field suits the curve: value curves take bool and
// float fields, object reference curves take script references. Returns the binding type, or for a
// reference the field's class ID. A miss or a mismatch gives -1 and an unbound property.
int32_t AnimatableFieldTable::Bind(uint32_t attribute, bool objectReferenceCurve, Object& component, uintptr_t base, BoundProperty& out) const
{
    const AnimatableFieldRecord* begin = Records();
    const AnimatableFieldRecord* end = begin + count;
    const AnimatableFieldRecord* found =
        std::lower_bound(begin, end, attribute, [](const AnimatableFieldRecord& r, uint32_t hash) { return r.hash < hash; });
    if (found != end && found->hash == attribute)
    {
        int32_t type = -1;
        if (!objectReferenceCurve && found->kind == kBoundBool)
            type = kBindingTypeBool;
        else if (!objectReferenceCurve && found->kind == kBoundFloat)
            type = kBindingTypeFloat;
        else if (objectReferenceCurve && found->kind == kBoundScriptObjectReference)
            type = found->classID;
        if (type != -1)
        {
            out.targetObject = &component;
            // The base is the component's address for native tables and the script instance's for
            // script tables, matching how the offsets were stored.
            out.target = base + found->offset;
            out.kind = static_cast<int32_t>(found->kind);
            out.valueClassID = found->kind == kBoundScriptObjectReference ? found->classID : 0;
            return type;
        }
    }
    ClearBoundProperty(out);
    return -1;
}

// --- The registry ---

AnimationBindingRegistry::AnimationBindingRegistry() : m_IsActiveHash(dezedaz::CRC32OfText("m_IsActive")) {}

AnimationBindingRegistry::~AnimationBindingRegistry()
{
    ClearScriptFieldTables();
    for (AnimatableFieldTable*& table : m_ClassTables)
    {
        AnimatableFieldTable::Destroy(table);
        table = nullptr;
    }
}

void AnimationBindingRegistry::Register(int32_t, int32_t customType, IAnimationBinding* binding)
{
    // Types outside the array are ignored, and a later registration replaces an earlier one. The
    // registry does not delete the bindings, so they stay with whoever registered them.
    if (customType >= 0 && customType < kCustomBindingCount)
        m_CustomBindings[customType] = binding;
}

IAnimationBinding* AnimationBindingRegistry::GetCustomBinding(int32_t customType) const
{
    return customType >= 0 && customType < kCustomBindingCount ? m_CustomBindings[customType] : nullptr;
}

void AnimationBindingRegistry::ClearScriptFieldTables()
{
    for (AnimatableFieldTable* table : m_ScriptTables)
        AnimatableFieldTable::Destroy(table);
    m_ScriptTables.clear();
}

const AnimatableFieldTable* AnimationBindingRegistry::GetClassFieldTable(int32_t classID) const
{
    return classID >= 0 && classID < kClassTableCount ? m_ClassTables[classID] : nullptr;
}

// Returns the value type of the bound property, or -1 if the binding cannot be resolved. A custom
// type takes precedence over the class ID.
int32_t AnimationBindingRegistry::BindValueCurve(const GenericBinding& binding, Transform& target, BoundProperty& out)
{
    if (binding.classID >= kClassTableCount || binding.customType >= kCustomBindingCount)
        return -1;
    if (binding.customType != 0)
        return BindCustom(binding, target, out);
    switch (binding.classID)
    {
        case kMonoBehaviourClassID: return BindScriptField(binding, target, false, out);
        // This succeeds without touching out, so the caller must not expect a target in it.
        case kBindingAnimatorClassID: return kBindingTypeFloat;
        case kGameObjectClassID:
        {
            Palvo::GameObject* go = target.GetGameObjectPtr();
            // The active state can be bound only for an object with a nonzero path.
            if (binding.attribute != m_IsActiveHash || binding.path == 0 || go == nullptr)
                return -1;
            // There is no field address here; reads and writes go through the game object in
            // targetObject.
            out.target = 0;
            out.kind = kBoundGameObjectActive;
            out.targetObject = go;
            return kBindingTypeBool;
        }
        default: return BindNativeField(binding, target, out);
    }
}

int32_t AnimationBindingRegistry::BindObjectReferenceCurve(const GenericBinding& binding, Transform& target, BoundProperty& out)
{
    if (binding.classID >= kClassTableCount || binding.customType >= kCustomBindingCount)
        return -1;
    if (binding.customType != 0)
        return BindCustom(binding, target, out);
    if (binding.classID == kMonoBehaviourClassID)
        return BindScriptField(binding, target, true, out);
    // Native fields have no route for object references.
    return -1;
}

int32_t AnimationBindingRegistry::BindCustom(const GenericBinding& binding, Transform& target, BoundProperty& out)
{
    Palvo::GameObject* go = target.GetGameObjectPtr();
    Object* component = nullptr;
    if (binding.classID == kMonoBehaviourClassID)
        component = FindScriptComponent(target, binding.script);
    else if (go != nullptr)
        component = go->FindComponentOfClass(binding.classID);
    const IAnimationBinding* custom = GetCustomBinding(binding.customType);
    if (custom == nullptr || component == nullptr)
        return -1;
    // Filled in a local first, so out keeps its old contents if the handler refuses the property.
    BoundProperty prepared;
    // The custom type doubles as the kind. It must differ from the built-in kinds, or the switches
    // in GetBoundFloat and SetBoundFloat would treat the property as plain memory instead of
    // calling the handler.
    prepared.kind = binding.customType;
    prepared.binding = custom;
    prepared.targetObject = component;
    const int32_t type = custom->BindProperty(*component, binding, prepared);
    if (type == -1)
        return -1;
    out = prepared;
    return type;
}

int32_t AnimationBindingRegistry::BindScriptField(const GenericBinding& binding, Transform& target, bool objectReferenceCurve, BoundProperty& out)
{
    const AnimationScriptingHooks* hooks = s_ScriptingHooks;
    Object* component = FindScriptComponent(target, binding.script);
    // No null check on the hooks is needed, since FindScriptComponent returns a component only
    // when they are installed.
    ScriptingObject* instance = component != nullptr ? hooks->behaviourInstance(*component) : nullptr;
    ScriptingClass* klass = component != nullptr ? hooks->behaviourClass(*component) : nullptr;
    if (instance == nullptr || klass == nullptr)
        return -1;
    AnimatableFieldTable* table = nullptr;
    for (AnimatableFieldTable* candidate : m_ScriptTables)
    {
        if (candidate->scriptClass == klass)
        {
            table = candidate;
            break;
        }
    }
    if (table == nullptr)
    {
        // Offsets are relative, so a table built from this instance serves other instances of the
        // same script class as well.
        table = AnimatableFieldTable::Build(*component, instance);
        m_ScriptTables.push_back(table);
    }
    return table->Bind(binding.attribute, objectReferenceCurve, *component, reinterpret_cast<uintptr_t>(instance), out);
}

int32_t AnimationBindingRegistry::BindNativeField(const GenericBinding& binding, Transform& target, BoundProperty& out)
{
    Palvo::GameObject* go = target.GetGameObjectPtr();
    Object* component = go != nullptr ? go->FindComponentOfClass(binding.classID) : nullptr;
    if (component == nullptr)
        return -1;
    // Keyed by the component's own class: offsets found in one class's layout never serve
    // another class derived from the same base.
    const int32_t classID = component->GetClassIDFromHeader();
    // Checked again because the component found may be of a class derived from the one the binding
    // names.
    if (classID < 0 || classID >= kClassTableCount)
        return -1;
    // A reference to the slot, so the table built on first use goes straight into the cache.
    AnimatableFieldTable*& table = m_ClassTables[classID];
    if (table == nullptr)
        table = AnimatableFieldTable::Build(*component, nullptr);
    return table->Bind(binding.attribute, false, *component, reinterpret_cast<uintptr_t>(component), out);
}

// Returns the first component whose script class is the requested one or derives from it. Null
// covers a missing game object, an unknown script and absent hooks.
Object* FindScriptComponent(Transform& target, int32_t scriptInstanceID)
{
    const AnimationScriptingHooks* hooks = s_ScriptingHooks;
    Palvo::GameObject* go = target.GetGameObjectPtr();
    Object* script = ResolveScript(scriptInstanceID);
    ScriptingClass* scriptClass = script != nullptr && hooks != nullptr ? hooks->scriptClass(*script) : nullptr;
    if (go == nullptr || scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Object* component = go->GetComponentPtrAtIndex(i);
        if (component == nullptr || !component->IsDerivedFromClassID(kMonoBehaviourClassID))
            continue;
        ScriptingClass* klass = hooks->behaviourClass(*component);
        if (klass != nullptr && hooks->isClassOrSubclass(klass, scriptClass))
            return component;
    }
    return nullptr;
}

AnimationBindingRegistry* GetAnimationBindingRegistry()
{
    return s_Registry;
}

void InitializeAnimationBindingRegistry(void*)
{
    if (s_Registry != nullptr)
        return;
    // The CRC table must be ready before the registry is created, because its constructor hashes
    // an attribute name.
    dezedaz::InitializeCRC32Table();
    s_Registry = PALVO_NEW(AnimationBindingRegistry, kMemAnimation);
    GetGlobalCallbacks().scriptClassesReloaded.Register(&ClearScriptFieldTables);
}

void CleanupAnimationBindingRegistry(void*)
{
    if (s_Registry == nullptr)
        return;
    // Unregistered before deletion, and the pointer is reset so the registry can be initialized
    // again.
    GetGlobalCallbacks().scriptClassesReloaded.Unregister(&ClearScriptFieldTables);
    PALVO_DELETE(s_Registry, kMemAnimation);
    s_Registry = nullptr;
}

void ClearScriptFieldTables()
{
    if (s_Registry != nullptr)
        s_Registry->ClearScriptFieldTables();
}

// --- Reading and writing ---

float GetBoundFloat(const BoundProperty& bound)
{
    // Bools and active states read as 1 or 0. A property without a handler, such as an unbound
    // one, reads as 0.
    switch (bound.kind)
    {
        case kBoundFloat: return *reinterpret_cast<const float*>(bound.target);
        case kBoundBool: return *reinterpret_cast<const uint8_t*>(bound.target) != 0 ? 1.0f : 0.0f;
        case kBoundGameObjectActive: return static_cast<Palvo::GameObject*>(bound.targetObject)->IsActive() ? 1.0f : 0.0f;
        default: return bound.binding != nullptr ? bound.binding->GetFloat(bound) : 0.0f;
    }
}

// Returns true only if a field written directly in memory changed. Active state and custom
// handlers return false even when they applied the value, so false does not mean that nothing
// happened.
bool SetBoundFloat(const BoundProperty& bound, float value)
{
    switch (bound.kind)
    {
        case kBoundGameObjectActive:
            static_cast<Palvo::GameObject*>(bound.targetObject)->SetActive(OnOff(value));
            return false;
        case kBoundBool:
        {
            uint8_t& byte = *reinterpret_cast<uint8_t*>(bound.target);
            // Normalised to 0 or 1: a byte holding 2 that is set to on becomes 1 and is reported
            // as changed.
            const uint8_t stored = OnOff(value) ? 1 : 0;
            const bool changed = byte != stored;
            byte = stored;
            return changed;
        }
        case kBoundFloat:
        {
            float& field = *reinterpret_cast<float*>(bound.target);
            const bool changed = field != value;
            field = value;
            return changed;
        }
        default:
            if (bound.binding != nullptr)
                bound.binding->SetFloat(bound, value);
            return false;
    }
}

int32_t GetBoundObjectReference(const BoundProperty& bound)
{
    if (bound.kind == kBoundScriptObjectReference)
    {
        const AnimationScriptingHooks* hooks = s_ScriptingHooks;
        ScriptingObject* held = *reinterpret_cast<ScriptingObject* const*>(bound.target);
        return hooks != nullptr && held != nullptr ? hooks->instanceIDOf(held) : 0;
    }
    return bound.binding != nullptr ? bound.binding->GetObjectReference(bound) : 0;
}

bool SetBoundObjectReference(const BoundProperty& bound, int32_t instanceID)
{
    if (bound.kind == kBoundScriptObjectReference)
    {
        const AnimationScriptingHooks* hooks = s_ScriptingHooks;
        // Without hooks no wrapper can be obtained, so the field keeps its value.
        if (hooks == nullptr)
            return false;
        // Only objects of the field's class go into the field: a clip's reference to anything
        // else stores none, as a reference to no object does.
        Object* object = instanceID != 0 ? ResolveInstanceID(instanceID) : nullptr;
        if (object != nullptr && !object->IsDerivedFromClassID(bound.valueClassID))
            object = nullptr;
        ScriptingObject* wrapper = object != nullptr ? hooks->wrapperOf(object) : nullptr;
        ScriptingObject*& field = *reinterpret_cast<ScriptingObject**>(bound.target);
        const bool changed = field != wrapper;
        field = wrapper;
        return changed;
    }
    if (bound.binding != nullptr)
        bound.binding->SetObjectReference(bound, instanceID);
    return false;
}
