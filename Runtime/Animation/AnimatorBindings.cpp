/*
 * Matches the hashed paths of an animation set or avatar skeleton to live transforms and component
 * properties, then copies evaluated values into them every frame. Binding walks the hierarchy,
 * records a target per binding, numbers the value slots by kind and fills the value array with
 * defaults. The frame writers repeat that numbering by walking the records in the same order, so a
 * record that loses its target stays in place. Targets are raw pointers cleared by destroy
 * callbacks, whose user data is the set's own address: a set must not move, and is freed through
 * its destroy function with the allocator that made it.
 */
#include "Runtime/Animation/AnimatorBindings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "Runtime/Animation/Dezedaz/Records.h"
#include "Runtime/Animation/Dezedaz/XformMath.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Hashes.h"

namespace
{
using dezedaz::float4;
using dezedaz::memory::Allocator;
using dezedaz::records::NewArray;

constexpr int32_t kRectTransformClassID = 224;
constexpr int32_t kSkinnedMeshRendererClassID = 137;
// The scale mask contains the bits of the plain one (11 = 3 | 8), so a set that also animates
// scale reports everything a set without scale does.
constexpr int kChangeMaskBound = 3;
constexpr int kChangeMaskScale = 11;
// An absolute tolerance on single components, in the unit of the stored constant: for Euler
// bindings it is compared with degrees, for rotations with quaternion components.
constexpr float kConstantTolerance = 0.00001f;
constexpr float kDegreesPerRadian = 57.295776f;
// Handed to OnAfterLoad as its mode to tell an object that its animated fields changed.
constexpr int kNotifyAnimatedChange = 16;

// Rotation and Euler bindings differ in how their constants are stored (four quaternion components
// against three angles), but both take a slot in the quaternion values.
enum TransformAttribute : uint32_t
{
    kPositionAttribute = 1,
    kRotationAttribute = 2,
    kScaleAttribute = 3,
    kEulerAttribute = 4,
};

// Both kinds draw from one running slot counter, so code that counts or assigns slots has to treat
// them alike.
bool IsRotation(uint32_t attribute)
{
    return attribute == kRotationAttribute || attribute == kEulerAttribute;
}

// Null for an avatar without a skeleton, which callers treat as a skeleton of zero nodes.
const dezedaz::Skeleton* SkeletonOf(const dezedaz::AvatarConstant& avatar)
{
    return avatar.m_AvatarSkeleton.IsNull() ? nullptr : avatar.m_AvatarSkeleton.Get();
}

// The node ids of the avatar skeleton, or of its path-hash table.
std::pair<const uint32_t*, uint32_t> SkeletonIds(const dezedaz::AvatarConstant& avatar)
{
    const dezedaz::Skeleton* skeleton = SkeletonOf(avatar);
    if (skeleton == nullptr || skeleton->nodeHashes.IsNull())
        return {nullptr, 0};
    return {skeleton->nodeHashes.Get(), skeleton->nodeCount};
}

// An index into this table is not a skeleton node index. To get from one to the other, take the
// hash at the path index and look it up among the skeleton's ids.
std::pair<const uint32_t*, uint32_t> PathHashIds(const dezedaz::AvatarConstant& avatar)
{
    if (avatar.pathHashes.IsNull())
        return {nullptr, 0};
    return {avatar.pathHashes.Get(), avatar.pathHashCount};
}

// The first match wins. Entries come parent first and siblings in order, so of two siblings with
// the same name the earlier one receives the curves.
const TransformPathEntry* FindPath(const std::vector<TransformPathEntry>& entries, uint32_t hash)
{
    for (const TransformPathEntry& entry : entries)
        if (entry.pathHash == hash)
            return &entry;
    return nullptr;
}

Vector3f ToVector3(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Copies the components without normalising; the pose writers normalise before they call it, the
// constant comparison takes the stored values as they are.
Quaternionf ToQuaternion(const float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// One target often has several records, such as position, rotation and scale of one transform. A
// single registration is enough because the callback goes through all records of its set.
void AddDestroyCallback(Object* object, ObjectEventCallback callback, void* userData)
{
    if (object != nullptr && !Object::HasEventCallback(object, callback, userData))
        Object::AddEventCallback(object, callback, userData);
}

// Records whose target was destroyed hold null by now, so null is an expected argument.
void RemoveDestroyCallback(Object* object, ObjectEventCallback callback, void* userData)
{
    if (object != nullptr)
        Object::RemoveEventCallback(object, callback, userData);
}

// --- Skeleton bindings ---

void OnSkeletonBindingEvent(void* userData, Object* object, int eventKind)
{
    if (eventKind != kObjectEventWillDestroy)
        return;
    // The user data is the bindings' address, which therefore has to stay valid until
    // DestroySkeletonTransformBindings has removed the callbacks.
    SkeletonTransformBindings& bindings = *static_cast<SkeletonTransformBindings*>(userData);
    for (uint32_t i = 0; i < bindings.nodeCount; ++i)
        if (bindings.nodeTransforms[i] == object)
            bindings.nodeTransforms[i] = nullptr;
    for (uint32_t i = 0; i < bindings.exposedCount; ++i)
        if (bindings.exposed[i].transform == object)
            bindings.exposed[i].transform = nullptr;
}

// The part shared by both kinds of skeleton bindings. The game object is remembered by instance
// ID, 0 when there is none, and a pose is made just for avatars that have a skeleton.
SkeletonTransformBindings* NewSkeletonBindings(Transform& root, const dezedaz::AvatarConstant& avatar, Allocator& allocator)
{
    SkeletonTransformBindings* bindings = dezedaz::records::New<SkeletonTransformBindings>(allocator);
    const Palvo::GameObject* go = root.GetGameObjectPtr();
    bindings->gameObjectID = go != nullptr ? go->GetInstanceID() : 0;
    if (const dezedaz::Skeleton* skeleton = SkeletonOf(avatar))
        bindings->pose = dezedaz::CreateSkeletonPose(*skeleton, allocator);
    return bindings;
}

// --- Bound sets ---

void ClearProperty(BoundProperty& property)
{
    // Resets the record in place instead of removing it, since a property's index is also its slot
    // in the value array.
    property = BoundProperty();
}

void OnBoundSetEvent(void* userData, Object* object, int eventKind)
{
    if (eventKind != kObjectEventWillDestroy)
        return;
    AnimatorBoundSet& bound = *static_cast<AnimatorBoundSet*>(userData);
    // Only the pointer goes; the attribute stays, because WriteBoundTransforms counts slots by
    // attribute and would shift all later values of that kind if the record vanished.
    for (uint32_t i = 0; i < bound.transformCount; ++i)
        if (bound.transforms[i].transform == object)
            bound.transforms[i].transform = nullptr;
    // Float runs and spans keep their addresses into the destroyed object. WriteBoundFloats
    // therefore looks at a run's first record before using its spans, which is sufficient because
    // all fields of a run share one target.
    for (uint32_t i = 0; i < bound.floatCount; ++i)
        if (bound.floats[i].targetObject == object)
            ClearProperty(bound.floats[i]);
    for (uint32_t i = 0; i < bound.objectReferenceCount; ++i)
        if (bound.objectReferences[i].targetObject == object)
            ClearProperty(bound.objectReferences[i]);
}

// Used with the add and the remove function alike, so both see the same callback and user data. A
// target is passed once per record and may be null.
void ForEachBoundTarget(AnimatorBoundSet& bound, void (*each)(Object*, ObjectEventCallback, void*))
{
    for (uint32_t i = 0; i < bound.transformCount; ++i)
        each(bound.transforms[i].transform, &OnBoundSetEvent, &bound);
    for (uint32_t i = 0; i < bound.floatCount; ++i)
        each(bound.floats[i].targetObject, &OnBoundSetEvent, &bound);
    for (uint32_t i = 0; i < bound.objectReferenceCount; ++i)
        each(bound.objectReferences[i].targetObject, &OnBoundSetEvent, &bound);
}

// The current value of a constant transform binding, as its constant is stored.
uint32_t TransformValue(uint32_t attribute, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale, float out[4])
{
    // Returns how many floats were written to out, 0 for an unknown attribute. The caller compares
    // that number with the count the constant is stored with.
    switch (attribute)
    {
        case kPositionAttribute: out[0] = position.x, out[1] = position.y, out[2] = position.z; return 3;
        case kScaleAttribute: out[0] = scale.x, out[1] = scale.y, out[2] = scale.z; return 3;
        case kRotationAttribute: out[0] = rotation.x, out[1] = rotation.y, out[2] = rotation.z, out[3] = rotation.w; return 4;
        case kEulerAttribute:
        {
            // Euler constants are held in degrees, so the angles are converted before the
            // comparison: a quarter turn of about 1.5708 radians becomes 90.
            const Vector3f euler = QuaternionToEuler(rotation, kOrderZXY);
            out[0] = euler.x * kDegreesPerRadian, out[1] = euler.y * kDegreesPerRadian, out[2] = euler.z * kDegreesPerRadian;
            return 3;
        }
        default: return 0;
    }
}

// The transform bindings to keep: every animated one and the constant ones up to the last whose
// value differs from what its target already holds. current(i, out) gives the target's value
// (its count), or -1 for a binding without target.
template<class Current>
uint32_t TrimConstantTransformBindings(const AnimationSetBindings& set, Current current)
{
    // What is kept is a prefix, so the remaining bindings keep their numbering. With 5 animated
    // bindings out of 8 and only binding 6 differing, the result is 7: binding 5 stays although
    // its value matches, binding 7 is dropped.
    uint32_t kept = set.animatedTransformCount;
    // Place of the current binding's constants in the packed array. Position, rotation, position
    // start at 0, 3 and 7.
    uint32_t offset = 0;
    for (uint32_t i = set.animatedTransformCount; i < set.transformBindingCount; ++i)
    {
        const uint32_t attribute = set.transformBindings[i].attribute;
        const uint32_t count = TransformAttributeValueCount(attribute);
        float value[4];
        const int32_t n = current(i, value);
        // A binding without target gives no reason to keep it, but it is still kept when a later
        // binding differs.
        if (n >= 0)
        {
            // A count that does not match, or constants reaching past the stored array, counts as
            // a difference. The binding is then kept, and the short-circuit below avoids reading
            // beyond the array.
            bool differs = static_cast<uint32_t>(n) != count || offset + count > set.constantValueCount;
            // Compared component by component, so a rotation stored as the negated quaternion
            // counts as different although it turns the same way; the cost is one more binding
            // kept.
            for (uint32_t k = 0; !differs && k < count; ++k)
                differs = std::fabs(value[k] - set.constantValues[offset + k]) > kConstantTolerance;
            if (differs)
                kept = i + 1;
        }
        // Advances for bindings without a target too, otherwise every later binding would be
        // compared with another one's constants.
        offset += count;
    }
    return kept;
}

// Every kept transform binding's place among the positions, rotations and scales.
std::vector<int32_t> RunningSlots(const AnimationSetBindings& set, uint32_t kept)
{
    // For the attributes position, rotation, position, scale, Euler the slots are 0, 0, 1, 0, 1.
    // An unknown attribute keeps -1. WriteBoundTransforms counts by the same rule without this
    // table, so the two must change together.
    std::vector<int32_t> slots(kept, -1);
    int32_t positions = 0, rotations = 0, scales = 0;
    for (uint32_t i = 0; i < kept; ++i)
    {
        const uint32_t attribute = set.transformBindings[i].attribute;
        if (attribute == kPositionAttribute)
            slots[i] = positions++;
        else if (IsRotation(attribute))
            slots[i] = rotations++;
        else if (attribute == kScaleAttribute)
            slots[i] = scales++;
    }
    return slots;
}

// Called in binding order, so if two bindings of one kind reach the same node, the later slot
// replaces the earlier. Unknown attributes leave the node as it was.
void SetNodeSlot(dezedaz::TransformValueBinding& node, uint32_t attribute, int32_t slot)
{
    if (attribute == kPositionAttribute)
        node.m_PositionIndex = slot;
    else if (IsRotation(attribute))
        node.m_RotationIndex = slot;
    else if (attribute == kScaleAttribute)
        node.m_ScaleIndex = slot;
}

AnimatorBoundValues* CreateBoundValues(const AnimationSetBindings& set, uint32_t keptTransforms, const dezedaz::AvatarConstant& avatar,
                                       const dezedaz::ControllerConstant* controller, Allocator& allocator)
{
    AnimatorBoundValues* store = dezedaz::records::New<AnimatorBoundValues>(allocator);
    const dezedaz::ValueArrayConstant* layout = set.clipSet != nullptr ? set.clipSet->valueLayout : nullptr;
    // Transform bindings that were trimmed get no value: a layout of 40 entries with 6 trimmed
    // bindings gives arrays of 34. The subtraction below is clamped at 0 because the counts are
    // unsigned.
    const uint32_t trimmed = set.transformBindingCount - keptTransforms;
    const uint32_t total = layout != nullptr ? layout->m_Count : 0;
    const uint32_t valueCount = total > trimmed ? total - trimmed : 0;
    store->values = dezedaz::CreateValueArray(layout, valueCount, allocator);
    store->mask = dezedaz::CreateValueArrayMask(layout, valueCount, allocator);
    // Avatar, controller and clip set are borrowed. DestroyBoundValues leaves them alone, so they
    // have to outlive this store.
    store->avatar = &avatar;
    store->controller = controller;
    store->clipSet = set.clipSet;
    const dezedaz::Skeleton* skeleton = SkeletonOf(avatar);
    store->nodeCount = skeleton != nullptr ? skeleton->nodeCount : 0;
    // One slot record per skeleton node, filled in by the binder through SetNodeSlot; it leads
    // from a node to its position, rotation and scale values.
    store->nodeSlots = NewArray<dezedaz::TransformValueBinding>(store->nodeCount, allocator);
    if (controller != nullptr)
    {
        // Layers carry no skeleton mask here: every layer's flag is set.
        store->layerCount = controller->m_LayerCount;
        store->layerFlags = NewArray<uint8_t>(store->layerCount, allocator, uint8_t(1));
    }
    return store;
}

// Frees what CreateBoundValues allocated, so it needs the same allocator. Null is accepted.
void DestroyBoundValues(AnimatorBoundValues* store, Allocator& allocator)
{
    if (store == nullptr)
        return;
    dezedaz::DestroyValueArray(store->values, allocator);
    dezedaz::DestroyValueArrayMask(store->mask, allocator);
    allocator.Deallocate(store->nodeSlots);
    allocator.Deallocate(store->layerFlags);
    allocator.Deallocate(store);
}

void BindProperties(const AnimationSetBindings& set, const std::vector<TransformPathEntry>& entries, AnimatorBoundSet& bound, Allocator& allocator)
{
    // Both arrays are sized for all bindings, matched or not, so that record i belongs to value i.
    // A path not found in the hierarchy, or the lack of a registry, leaves records unbound, and
    // the writers skip those.
    AnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    bound.floatCount = set.floatBindingCount;
    bound.floats = NewArray<BoundProperty>(set.floatBindingCount, allocator);
    bound.objectReferenceCount = set.objectReferenceBindingCount;
    bound.objectReferences = NewArray<BoundProperty>(set.objectReferenceBindingCount, allocator);
    if (registry == nullptr)
        return;
    for (uint32_t i = 0; i < set.floatBindingCount; ++i)
        if (const TransformPathEntry* entry = FindPath(entries, set.floatBindings[i].path))
            registry->BindValueCurve(set.floatBindings[i], *entry->transform, bound.floats[i]);
    for (uint32_t i = 0; i < set.objectReferenceBindingCount; ++i)
        if (const TransformPathEntry* entry = FindPath(entries, set.objectReferenceBindings[i].path))
            registry->BindObjectReferenceCurve(set.objectReferenceBindings[i], *entry->transform, bound.objectReferences[i]);
}

// Slots past 65535 are left to the property walk: the spans list slots in 16 bits.
constexpr uint32_t kMaxRunSlot = 0xffff;

// Fields that need no more than a store and one notification for their object. Rect transforms are
// left out because a changed field there also has to add a pending position change, which the
// property walk of WriteBoundFloats does.
bool IsRunField(const BoundProperty& property)
{
    return property.kind == kBoundFloat && property.targetObject != nullptr && !property.targetObject->IsDerivedFromClassID(kRectTransformClassID);
}

// The runs of plain float fields: every maximal stretch of them with one target. Each run's
// fields are sorted by address (slot order kept among fields bound twice, so the last slot still
// writes last) and cut into spans of adjacent fields.
void ResolveFloatRuns(AnimatorBoundSet& bound, Allocator& allocator)
{
    // At most 65536 records take part, slots 0 to 65535, which makes the 16-bit casts below
    // lossless.
    const uint32_t limit = std::min(bound.floatCount, kMaxRunSlot + 1);
    uint32_t runs = 0, runFields = 0;
    for (uint32_t i = 0; i < limit; ++i)
    {
        if (!IsRunField(bound.floats[i]))
            continue;
        ++runFields;
        // A run starts where the previous record is no run field or has another target. Targets A,
        // A, B, unbound, B give three runs and four run fields.
        if (i == 0 || !IsRunField(bound.floats[i - 1]) || bound.floats[i - 1].targetObject != bound.floats[i].targetObject)
            ++runs;
    }
    if (runs == 0)
        return;
    bound.floatRuns = NewArray<BoundFloatRun>(runs, allocator);
    // An upper bound: in the worst case no two fields are adjacent and every field becomes a span
    // of its own.
    bound.floatSpans = NewArray<BoundFloatSpan>(runFields, allocator);
    bound.floatSources = NewArray<uint16_t>(runFields, allocator);
    struct Field
    {
        float* address;
        uint32_t slot;
    };
    std::vector<Field> fields;
    // Running index into floatSources across all runs; a span remembers its value at the span's
    // first field.
    uint32_t sources = 0;
    for (uint32_t i = 0; i < limit;)
    {
        if (!IsRunField(bound.floats[i]))
        {
            ++i;
            continue;
        }
        const Object* target = bound.floats[i].targetObject;
        fields.clear();
        uint32_t end = i;
        for (; end < limit && IsRunField(bound.floats[end]) && bound.floats[end].targetObject == target; ++end)
            fields.push_back(Field{reinterpret_cast<float*>(bound.floats[end].target), end});
        // std::less gives a total order even for pointers into unrelated allocations, which the
        // plain operator does not promise.
        std::stable_sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return std::less<float*>()(a.address, b.address); });
        BoundFloatRun& run = bound.floatRuns[bound.floatRunCount++];
        run = BoundFloatRun{i, end - i, bound.floatSpanCount, 0};
        for (size_t k = 0; k < fields.size(); ++k)
        {
            // While the run has no span yet, the last span in the array belongs to the previous
            // run. It must not be extended even if the addresses touch, because that run has
            // another target and is checked and notified separately.
            BoundFloatSpan* span = run.spanCount != 0 ? &bound.floatSpans[bound.floatSpanCount - 1] : nullptr;
            // A field bound twice has the same address again, not the next one, so it opens a new
            // span. Spans are written in order, which lets the later slot win.
            if (span != nullptr && span->fields + span->count == fields[k].address)
            {
                // A span stays direct while its slots rise by one with the addresses. Slots 4, 5,
                // 6 remain direct from 4; with 4, 5, 7 the third field fails the test (4 + 2 is
                // not 7) and the whole span becomes gathered for good. The test has to come before
                // the count is raised.
                if (span->slot != kGatheredFloatSpan && span->slot + span->count != fields[k].slot)
                    span->slot = kGatheredFloatSpan;
                ++span->count;
            }
            else
            {
                bound.floatSpans[bound.floatSpanCount++] = BoundFloatSpan{fields[k].address, 1, sources, fields[k].slot};
                ++run.spanCount;
            }
            // Recorded for direct spans as well, because a span may turn gathered at a later field
            // and then needs the slots of its earlier ones.
            bound.floatSources[sources++] = static_cast<uint16_t>(fields[k].slot);
        }
        i = end;
    }
}

// The per-frame write loops start on a 64-byte line: one that straddles two runs at a fraction of
// the speed, and where a loop lands otherwise moves with any change of the code before it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("align-loops=64")
#endif
// Stores a span's values; from `first` on when the first fields were already written.
void WriteFloatSpan(const BoundFloatSpan& span, const uint16_t* sources, const float* values, size_t first = 0)
{
    // The restrict qualifiers promise the compiler that the animated fields overlap neither the
    // value array nor the slot list. Passing values that live inside a target object would break
    // that promise.
    float* __restrict fields = span.fields;
    const size_t count = span.count;
    if (span.slot != kGatheredFloatSpan)
    {
        // In a direct span field k takes value slot + k, so the loop is a plain copy and needs no
        // slot list.
        const float* __restrict direct = values + span.slot;
        for (size_t k = first; k < count; ++k)
            fields[k] = direct[k];
        return;
    }
    const uint16_t* __restrict slots = sources + span.firstSource;
    const float* __restrict from = values;
    size_t k = first;
    if constexpr (std::endian::native == std::endian::little)
    {
        // Four slots in one load and four fields in one store: a field's store otherwise costs
        // as much as the load of its slot and its value together.
        for (; k + 4 <= count; k += 4)
        {
            // Slots 7, 3, 9, 2 load as 0x0002000900030007: the low 16 bits give 7, the following
            // shifts 3, 9 and 2. That order holds on little-endian machines, hence the condition.
            // memcpy allows the load without requiring 8-byte alignment.
            uint64_t four;
            std::memcpy(&four, slots + k, sizeof four);
            const float a = from[four & 0xffff], b = from[(four >> 16) & 0xffff], c = from[(four >> 32) & 0xffff], d = from[four >> 48];
            fields[k] = a;
            fields[k + 1] = b;
            fields[k + 2] = c;
            fields[k + 3] = d;
        }
    }
    // Writes the up to three fields left over, or the whole span where the block above is compiled
    // out.
    for (; k < count; ++k)
        fields[k] = from[slots[k]];
}

// Stores the span's values and tells whether one of them changed its field: compared up to the
// first change, only stored after it.
bool WriteFloatSpanTellingChange(const BoundFloatSpan& span, const uint16_t* sources, const float* values)
{
    const bool direct = span.slot != kGatheredFloatSpan;
    const uint16_t* slots = sources + span.firstSource;
    for (uint32_t k = 0; k < span.count; ++k)
    {
        const float value = values[direct ? span.slot + k : slots[k]];
        // By the rules of floating-point comparison a NaN counts as changed every time, while 0
        // and -0 count as equal, though the new value is stored in either case.
        const bool changed = span.fields[k] != value;
        span.fields[k] = value;
        if (changed)
        {
            // With a change at field 2 of 5, fields 0 to 2 are already stored and this call writes
            // 3 and 4. The span is complete whichever way the function returns.
            WriteFloatSpan(span, sources, values, k + 1);
            return true;
        }
    }
    return false;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

// The float and object-reference defaults and the controller's default values.
void ReadPropertyDefaults(const AnimatorBoundSet& bound, dezedaz::ValueArray& values)
{
    // Unbound records leave their value as the array was created, and the second bound covers a
    // value array shorter than the bindings.
    for (uint32_t i = 0; i < bound.floatCount && i < values.m_FloatCount; ++i)
        if (bound.floats[i].kind != kUnboundProperty)
            values.m_FloatValues.Get()[i] = GetBoundFloat(bound.floats[i]);
    // Object references travel as integers and take the first integer slots, one per binding.
    for (uint32_t i = 0; i < bound.objectReferenceCount && i < values.m_IntCount; ++i)
        if (bound.objectReferences[i].kind != kUnboundProperty)
            values.m_IntValues.Get()[i] = GetBoundObjectReference(bound.objectReferences[i]);
    const AnimatorBoundValues& store = *bound.values;
    const dezedaz::ControllerConstant* controller = store.controller;
    const dezedaz::ControllerClipSet* clipSet = store.clipSet;
    // Without a controller or its parameter defaults the property values read above are all there
    // is to set.
    if (controller == nullptr || clipSet == nullptr || controller->parameters.IsNull() || controller->defaultValues.IsNull() ||
        clipSet->valueLayout == nullptr)
        return;
    const dezedaz::ValueArrayConstant& parameters = *controller->parameters;
    // An empty map, or one shorter than the parameters, copies nothing.
    if (clipSet->indexMapCount == 0 || clipSet->indexMapCount < parameters.m_Count)
        return;
    // The map leads from a parameter's index to its place in the clip set's layout. This comes
    // after the loops above, so a parameter default prevails over a property value in the same
    // slot.
    dezedaz::ScatterValueArray(parameters, *controller->defaultValues, *clipSet->valueLayout, values, clipSet->indexMap);
}

// The rect argument describes the whole set, not this transform: one rect transform in a set sends
// all its transform writes through the setters that compare first.
void WritePosition(Transform& transform, const float4& value, bool rect)
{
    if (rect)
        transform.SetLocalPositionIfChanged(ToVector3(value));
    else
        transform.StoreLocalPositionMarked(ToVector3(value));
}

void WriteRotation(Transform& transform, const float4& value, bool rect)
{
    // Blending quaternions does not preserve unit length, so the result is normalised before it is
    // stored as a rotation.
    const Quaternionf q = ToQuaternion(dezedaz::math::QuatNormalize(value));
    if (rect)
        transform.SetLocalRotationIfChanged(q);
    else
        transform.StoreLocalRotationMarked(q);
}

void WriteScale(Transform& transform, const float4& value, bool rect)
{
    if (rect)
        transform.SetLocalScaleIfChanged(ToVector3(value));
    else
        transform.StoreLocalScaleMarked(ToVector3(value));
}

// By instance ID: a write between two notifications (an activation, a script's enable) may
// have destroyed the object remembered.
void NotifyAnimated(int32_t targetID)
{
    // ID 0 stands for no remembered object, and an ID that no longer resolves is ignored, so
    // callers need no check of their own.
    if (Object* target = targetID != 0 ? Object::IDToPointer(targetID) : nullptr)
        target->OnAfterLoad(kNotifyAnimatedChange);
}
}  // namespace

// --- Paths ---

void CollectTransformPaths(Transform& root, uint32_t crcState, std::vector<TransformPathEntry>& out, const uint32_t* ids, uint32_t idCount,
                           bool isRoot)
{
    // The state is the unfinished CRC of the path so far. The root flag marks the starting
    // transform, whose name is not part of any path.
    struct Pending
    {
        Transform* transform;
        uint32_t state;
        bool root;
    };
    // Walked with a stack of its own: hierarchies from files may be deep.
    std::vector<Pending> stack{{&root, crcState, isRoot}};
    while (!stack.empty())
    {
        // A copy, because pop_back ends the element's life and the pushes below may reallocate the
        // stack.
        const Pending at = stack.back();
        stack.pop_back();
        const uint32_t hash = CRC32End(at.state);
        // Finishing the hash does not alter the stored state, so children can go on from it. The
        // index is the path's place in the id table passed in; callers treat a negative one as no
        // match.
        out.push_back(TransformPathEntry{hash, at.transform, dezedaz::FindIndexOfID(ids, idCount, hash)});
        const Transform::TransformList& children = at.transform->GetChildrenInternal();
        // Pushed in reverse so that the first child is popped first. The output lists parents
        // before children and siblings in order, which FindPath relies on to choose among equal
        // paths.
        for (size_t c = children.size(); c-- > 0;)
        {
            Transform* child = children[c].Get();
            if (child == nullptr)
                continue;
            const Palvo::GameObject* go = child->GetGameObjectPtr();
            const char* name = go != nullptr ? go->GetName() : "";
            // Children of the starting transform begin a fresh hash without a slash. A root with
            // child Hips and grandchild Spine yields hashes for "Hips" and "Hips/Spine". When
            // isRoot is false, crcState is continued with a slash instead.
            uint32_t state = at.root ? CRC32Begin() : CRC32Update(at.state, "/", 1);
            state = CRC32Update(state, name, std::strlen(name));
            stack.push_back(Pending{child, state, false});
        }
    }
}

// --- Skeleton transforms ---

SkeletonTransformBindings* BindSkeletonTransforms(Transform& root, const dezedaz::AvatarConstant& avatar, Allocator& allocator)
{
    // Only nodes used by the human description receive transforms. For an avatar that is not human
    // nothing gets marked, and the result has a pose and an array of null transforms.
    SkeletonTransformBindings* bindings = NewSkeletonBindings(root, avatar, allocator);
    const dezedaz::Skeleton* skeleton = SkeletonOf(avatar);
    const uint32_t nodeCount = skeleton != nullptr ? skeleton->nodeCount : 0;
    bindings->nodeCount = nodeCount;
    bindings->nodeTransforms = NewArray<Transform*>(nodeCount, allocator, nullptr);
    if (nodeCount == 0)
        return bindings;
    const auto [ids, idCount] = SkeletonIds(avatar);
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(root, CRC32Begin(), entries, ids, idCount);

    // The nodes the human description uses: the first with its ancestors, then each listed one.
    std::vector<uint8_t> marked(nodeCount, 0);
    const int32_t* list = dezedaz::IsHuman(avatar) && !avatar.bodyToAvatarNode.IsNull() ? avatar.bodyToAvatarNode.Get() : nullptr;
    const uint32_t listCount = list != nullptr ? avatar.bodyToAvatarCount : 0;
    const dezedaz::SkeletonNode* nodes = skeleton->nodeList.IsNull() ? nullptr : skeleton->nodeList.Get();
    // If the list is 5, 7, 9 and node 5 has the ancestors 2 and 0, then 5, 2, 0, 7 and 9 are
    // marked. Ancestors of 7 and 9 are not added unless they are on the list or above node 5.
    if (listCount > 0 && nodes != nullptr)
    {
        // Parents come before children, so the walk up always ends.
        for (int32_t n = list[0]; n >= 0 && static_cast<uint32_t>(n) < nodeCount && marked[n] == 0;
             n = nodes[n].parentNode < n ? nodes[n].parentNode : -1)
            marked[n] = 1;
        for (uint32_t i = 0; i < listCount; ++i)
            if (list[i] >= 0 && static_cast<uint32_t>(list[i]) < nodeCount)
                marked[list[i]] = 1;
    }
    for (const TransformPathEntry& entry : entries)
    {
        // The ids searched are the skeleton's own, one per node, so an index that is not negative
        // fits both arrays. The first transform found for a node keeps it.
        const int32_t n = entry.nodeIndex;
        if (n < 0 || marked[n] == 0 || bindings->nodeTransforms[n] != nullptr)
            continue;
        bindings->nodeTransforms[n] = entry.transform;
        bindings->bindingFlags = 3;
    }
    // The pose starts from the bound transforms' local values.
    dezedaz::xform* pose = bindings->pose != nullptr && !bindings->pose->transforms.IsNull() ? bindings->pose->transforms.Get() : nullptr;
    // Only position and rotation are taken over, the same two that WriteSkeletonPoseToTransforms
    // writes back; scale stays as the pose was created.
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        Transform* transform = bindings->nodeTransforms[n];
        if (transform == nullptr)
            continue;
        if (pose != nullptr && n < bindings->pose->nodeCount)
        {
            const Vector3f& p = transform->GetLocalPosition();
            const Quaternionf& q = transform->GetLocalRotation();
            pose[n].t = float4(p.x, p.y, p.z, 0.0f);
            pose[n].q = float4(q.x, q.y, q.z, q.w);
        }
        AddDestroyCallback(transform, &OnSkeletonBindingEvent, bindings);
    }
    return bindings;
}

// Looks at the transforms directly below the root, which stand for skeleton nodes in an optimised
// hierarchy. Two index spaces are in play: the path-hash table for a transform's own path and the
// skeleton ids for a mesh's root bone.
SkeletonTransformBindings* BindExposedTransforms(Transform& root, const dezedaz::AvatarConstant& avatar, Allocator& allocator)
{
    SkeletonTransformBindings* bindings = NewSkeletonBindings(root, avatar, allocator);
    const auto [ids, idCount] = PathHashIds(avatar);
    const auto [nodeIds, nodeIdCount] = SkeletonIds(avatar);
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(root, CRC32Begin(), entries, ids, idCount);
    std::vector<ExposedTransform> kept;
    for (const TransformPathEntry& entry : entries)
    {
        if (entry.transform->GetParent() != &root)
            continue;
        ExposedTransform record{entry.transform, entry.nodeIndex, entry.nodeIndex};
        const Palvo::GameObject* go = entry.transform->GetGameObjectPtr();
        Object* renderer = go != nullptr ? go->FindComponentOfClass(kSkinnedMeshRendererClassID) : nullptr;
        // A skinned mesh follows its root bone rather than its own path, so the bone's hash, if
        // the mesh has one, replaces the bound index.
        const Mesh* mesh = renderer != nullptr ? static_cast<SkinnedMeshRenderer*>(renderer)->GetMesh() : nullptr;
        if (mesh != nullptr && mesh->m_RootBoneNameHash != 0)
            record.boundNodeIndex = dezedaz::FindIndexOfID(nodeIds, nodeIdCount, mesh->m_RootBoneNameHash);
        // A child whose path is unknown is still kept if its mesh names a bone of the skeleton;
        // its path index then stays negative. A mesh whose root bone is not found is dropped even
        // when its own path was known.
        if (record.boundNodeIndex != -1)
            kept.push_back(record);
    }
    bindings->exposedCount = static_cast<uint32_t>(kept.size());
    bindings->exposed = NewArray<ExposedTransform>(bindings->exposedCount, allocator);
    std::copy(kept.begin(), kept.end(), bindings->exposed);
    for (const ExposedTransform& record : kept)
        AddDestroyCallback(record.transform, &OnSkeletonBindingEvent, bindings);
    return bindings;
}

// Serves both kinds of skeleton bindings. The callbacks go first, while the arrays naming their
// targets still exist; one left registered would later be called with a freed address.
void DestroySkeletonTransformBindings(SkeletonTransformBindings* bindings, Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    for (uint32_t i = 0; i < bindings->nodeCount; ++i)
        RemoveDestroyCallback(bindings->nodeTransforms[i], &OnSkeletonBindingEvent, bindings);
    for (uint32_t i = 0; i < bindings->exposedCount; ++i)
        RemoveDestroyCallback(bindings->exposed[i].transform, &OnSkeletonBindingEvent, bindings);
    allocator.Deallocate(bindings->nodeTransforms);
    allocator.Deallocate(bindings->exposed);
    dezedaz::DestroySkeletonPose(bindings->pose, allocator);
    allocator.Deallocate(bindings);
}

void WriteSkeletonPoseToTransforms(const SkeletonTransformBindings& bindings, const dezedaz::SkeletonPose& pose, uint32_t firstNode)
{
    const dezedaz::xform* nodes = pose.transforms.IsNull() ? nullptr : pose.transforms.Get();
    // The smaller count applies, so a pose from another skeleton cannot index past either array.
    // Starting at firstNode lets the caller leave out the leading nodes.
    const uint32_t count = std::min(bindings.nodeCount, pose.nodeCount);
    for (uint32_t n = firstNode; n < count; ++n)
    {
        Transform* transform = bindings.nodeTransforms[n];
        if (transform == nullptr)
            continue;
        // Scale is left untouched, and Transform::FlushChangeFlags is not called, unlike in
        // WriteRootTransformValues.
        transform->StoreLocalPositionMarked(ToVector3(nodes[n].t));
        transform->StoreLocalRotationMarked(ToQuaternion(dezedaz::math::QuatNormalize(nodes[n].q)));
    }
}

// --- Animation sets on hierarchies ---

AnimatorBoundSet* BindAnimationSetToHierarchy(const AnimationSetBindings& set, Transform& root, const dezedaz::AvatarConstant& avatar,
                                              const dezedaz::ControllerConstant* controller, bool allowConstantOptimization,
                                              Allocator& allocator)
{
    const auto [ids, idCount] = SkeletonIds(avatar);
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(root, CRC32Begin(), entries, ids, idCount);

    // Human bones are posed by the human pose, never by generic curves.
    std::vector<const TransformPathEntry*> matches(set.transformBindingCount, nullptr);
    // An unmatched binding keeps a null entry instead of being removed, so the binding index stays
    // valid for the slots and constants below.
    for (uint32_t i = 0; i < set.transformBindingCount; ++i)
    {
        const TransformPathEntry* entry = FindPath(entries, set.transformBindings[i].path);
        if (entry != nullptr && !dezedaz::IsHumanBone(avatar, entry->nodeIndex))
            matches[i] = entry;
    }
    uint32_t kept = set.transformBindingCount;
    if (allowConstantOptimization)
    {
        // Constants are compared with what the transforms hold at this moment. A dropped binding
        // is not written in later frames, so the transform simply keeps its value.
        kept = TrimConstantTransformBindings(set, [&](uint32_t i, float out[4]) -> int32_t {
            if (matches[i] == nullptr)
                return -1;
            const Transform& t = *matches[i]->transform;
            return static_cast<int32_t>(TransformValue(set.transformBindings[i].attribute, t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale(), out));
        });
    }

    AnimatorBoundSet* bound = dezedaz::records::New<AnimatorBoundSet>(allocator);
    // Set only if no constant binding survived: with 5 animated bindings out of 8, keeping 5 sets
    // it and keeping 7 does not. It is also set when the set has no constant bindings at all.
    bound->constantsTrimmed = allowConstantOptimization && kept == set.animatedTransformCount ? 1 : 0;
    bound->transformCount = kept;
    bound->transforms = NewArray<BoundTransform>(kept, allocator);
    const std::vector<int32_t> slots = RunningSlots(set, kept);
    bound->rectTransform = root.GetClassIDFromHeader() == kRectTransformClassID ? 1 : 0;
    for (uint32_t i = 0; i < kept; ++i)
    {
        const uint32_t attribute = set.transformBindings[i].attribute;
        Transform* transform = matches[i] != nullptr ? matches[i]->transform : nullptr;
        // Stored even without a transform, because WriteBoundTransforms advances its slot counters
        // by these records.
        bound->transforms[i] = BoundTransform{attribute, transform};
        if (transform == nullptr)
            continue;
        if (transform->GetClassIDFromHeader() == kRectTransformClassID)
            bound->rectTransform = 1;
        // The wider mask sticks once a scale binding was seen: position, scale, rotation take it
        // through 3, 11, 11.
        bound->changeMask = attribute == kScaleAttribute || bound->changeMask == kChangeMaskScale ? kChangeMaskScale : kChangeMaskBound;
        // The root's slots are kept apart so that WriteRootTransformValues can write it alone,
        // while WriteBoundTransforms can be told to exclude it.
        if (transform == &root)
        {
            if (attribute == kPositionAttribute)
                bound->rootPositionSlot = slots[i];
            else if (IsRotation(attribute))
                bound->rootRotationSlot = slots[i];
            else if (attribute == kScaleAttribute)
                bound->rootScaleSlot = slots[i];
        }
    }
    // The order matters: runs are built from the targets and field addresses that BindProperties
    // has just filled in.
    BindProperties(set, entries, *bound, allocator);
    ResolveFloatRuns(*bound, allocator);

    bound->values = CreateBoundValues(set, kept, avatar, controller, allocator);
    AnimatorBoundValues& store = *bound->values;
    for (uint32_t i = 0; i < kept; ++i)
    {
        // A transform outside the avatar skeleton gets no node slot but is still written through
        // its transform record.
        const int32_t node = matches[i] != nullptr ? matches[i]->nodeIndex : -1;
        if (node >= 0 && static_cast<uint32_t>(node) < store.nodeCount)
            SetNodeSlot(store.nodeSlots[node], set.transformBindings[i].attribute, slots[i]);
    }
    // Registered once all records are complete. The user data is the set itself, so any target
    // destroyed from now on is cleared from it.
    ForEachBoundTarget(*bound, &AddDestroyCallback);

    // Defaults: what the bound transforms and properties hold now.
    dezedaz::ValueArray& values = *store.values;
    for (uint32_t i = 0; i < kept; ++i)
    {
        const BoundTransform& b = bound->transforms[i];
        const int32_t slot = slots[i];
        if (b.transform == nullptr || slot < 0)
            continue;
        // The slot is checked against the array as well, because a clip set's layout may hold
        // fewer values than the bindings ask for, or none without a layout.
        const uint32_t s = static_cast<uint32_t>(slot);
        if (b.attribute == kPositionAttribute && s < values.m_PositionCount)
        {
            const Vector3f& p = b.transform->GetLocalPosition();
            values.m_PositionValues.Get()[s] = float4(p.x, p.y, p.z, 0.0f);
        }
        else if (b.attribute == kScaleAttribute && s < values.m_ScaleCount)
        {
            const Vector3f& v = b.transform->GetLocalScale();
            values.m_ScaleValues.Get()[s] = float4(v.x, v.y, v.z, 1.0f);
        }
        else if (IsRotation(b.attribute) && s < values.m_QuaternionCount)
        {
            // Euler bindings store a quaternion too: the angles matter for constants, not for
            // values.
            const Quaternionf& q = b.transform->GetLocalRotation();
            values.m_QuaternionValues.Get()[s] = float4(q.x, q.y, q.z, q.w);
        }
    }
    ReadPropertyDefaults(*bound, values);
    return bound;
}

// Bones have no transforms in an optimised hierarchy, so transform bindings are matched to
// skeleton nodes by hash and bound->transforms is left unfilled. The walk over the real transforms
// is needed for float and object-reference properties.
AnimatorBoundSet* BindAnimationSetToOptimizedHierarchy(const AnimationSetBindings& set, Transform& root, const dezedaz::AvatarConstant& avatar,
                                                       const dezedaz::ControllerConstant* controller, const SkeletonTransformBindings& exposed,
                                                       bool allowConstantOptimization, Allocator& allocator)
{
    const auto [ids, idCount] = PathHashIds(avatar);
    const auto [nodeIds, nodeIdCount] = SkeletonIds(avatar);
    std::vector<TransformPathEntry> entries;
    CollectTransformPaths(root, CRC32Begin(), entries, ids, idCount);
    std::vector<int32_t> skeletonNodes(set.transformBindingCount, -1);
    for (uint32_t i = 0; i < set.transformBindingCount; ++i)
        skeletonNodes[i] = dezedaz::FindIndexOfID(nodeIds, nodeIdCount, set.transformBindings[i].path);

    // With no bone transforms to read, the avatar's default pose supplies the current values for
    // trimming and later the defaults.
    const dezedaz::SkeletonPose* defaultPose = avatar.defaultPose.IsNull() ? nullptr : avatar.defaultPose.Get();
    const dezedaz::xform* defaults = defaultPose != nullptr && !defaultPose->transforms.IsNull() ? defaultPose->transforms.Get() : nullptr;
    uint32_t kept = set.transformBindingCount;
    if (allowConstantOptimization)
    {
        kept = TrimConstantTransformBindings(set, [&](uint32_t i, float out[4]) -> int32_t {
            const int32_t node = skeletonNodes[i];
            // A path that is no skeleton node, or an avatar without default pose, counts as having
            // no target and gives no reason to keep a constant.
            if (defaults == nullptr || node < 0 || static_cast<uint32_t>(node) >= defaultPose->nodeCount)
                return -1;
            const dezedaz::xform& x = defaults[node];
            return static_cast<int32_t>(TransformValue(set.transformBindings[i].attribute, ToVector3(x.t), ToQuaternion(x.q), ToVector3(x.s), out));
        });
    }

    AnimatorBoundSet* bound = dezedaz::records::New<AnimatorBoundSet>(allocator);
    bound->constantsTrimmed = allowConstantOptimization && kept == set.animatedTransformCount ? 1 : 0;
    bound->rectTransform = root.GetClassIDFromHeader() == kRectTransformClassID ? 1 : 0;

    // Which skeleton nodes a scale binding reaches, down to the human bones.
    const dezedaz::Skeleton* skeleton = SkeletonOf(avatar);
    const uint32_t nodeCount = skeleton != nullptr ? skeleton->nodeCount : 0;
    std::vector<uint8_t> scaled(nodeCount, 0);
    for (uint32_t i = 0; i < kept; ++i)
        if (set.transformBindings[i].attribute == kScaleAttribute && skeletonNodes[i] >= 0)
            scaled[skeletonNodes[i]] = 1;
    const dezedaz::SkeletonNode* nodes = skeleton != nullptr && !skeleton->nodeList.IsNull() ? skeleton->nodeList.Get() : nullptr;
    // Parents have lower indexes than their children, so one forward pass carries the flag all the
    // way down. A human bone clears it, even if set by its own binding, and so ends the
    // inheritance: in the chain 0, 1, 2, 3 with scale on 1 and node 2 human, just node 1 stays
    // flagged.
    for (uint32_t n = 1; n < nodeCount && nodes != nullptr; ++n)
    {
        const int32_t parent = nodes[n].parentNode;
        if (dezedaz::IsHumanBone(avatar, static_cast<int32_t>(n)))
            scaled[n] = 0;
        else if (parent >= 0 && static_cast<uint32_t>(parent) < n && scaled[parent] != 0)
            scaled[n] = 1;
    }
    bound->scaleInheritsCount = exposed.exposedCount;
    bound->scaleInheritsMask = NewArray<uint8_t>(exposed.exposedCount, allocator, uint8_t(0));
    for (uint32_t e = 0; e < exposed.exposedCount; ++e)
    {
        // The path index refers to the path-hash table, so it is turned into its hash and then
        // into a skeleton node. It is negative for a child kept merely for its mesh's root bone,
        // whose mask then stays 0.
        const int32_t path = exposed.exposed[e].pathNodeIndex;
        const int32_t node = path >= 0 && static_cast<uint32_t>(path) < idCount ? dezedaz::FindIndexOfID(nodeIds, nodeIdCount, ids[path]) : -1;
        bound->scaleInheritsMask[e] = node >= 0 ? scaled[node] : 0;
    }
    BindProperties(set, entries, *bound, allocator);
    ResolveFloatRuns(*bound, allocator);

    bound->values = CreateBoundValues(set, kept, avatar, controller, allocator);
    AnimatorBoundValues& store = *bound->values;
    const std::vector<int32_t> slots = RunningSlots(set, kept);
    for (uint32_t i = 0; i < kept; ++i)
    {
        const int32_t node = skeletonNodes[i];
        // These node slots are the sole link from a bone to its values in this mode, and the
        // default pose below is copied through them, so they must be filled first.
        if (node >= 0 && static_cast<uint32_t>(node) < store.nodeCount)
            SetNodeSlot(store.nodeSlots[node], set.transformBindings[i].attribute, slots[i]);
    }
    ForEachBoundTarget(*bound, &AddDestroyCallback);
    if (defaultPose != nullptr)
        dezedaz::CopySkeletonPoseToValues(*defaultPose, store.nodeSlots, store.nodeCount, *store.values);
    ReadPropertyDefaults(*bound, *store.values);
    return bound;
}

// Callbacks are removed first, since that walks the record arrays freed below and unregisters the
// set's own address as user data.
void DestroyAnimatorBoundSet(AnimatorBoundSet* bound, Allocator& allocator)
{
    if (bound == nullptr)
        return;
    ForEachBoundTarget(*bound, &RemoveDestroyCallback);
    DestroyBoundValues(bound->values, allocator);
    allocator.Deallocate(bound->transforms);
    allocator.Deallocate(bound->floats);
    allocator.Deallocate(bound->floatRuns);
    allocator.Deallocate(bound->floatSpans);
    allocator.Deallocate(bound->floatSources);
    allocator.Deallocate(bound->objectReferences);
    allocator.Deallocate(bound->scaleInheritsMask);
    allocator.Deallocate(bound);
}

// --- Per frame ---

void WriteBoundTransforms(const AnimatorBoundSet& bound, const dezedaz::ValueArray& values, const Transform* excluded)
{
    const bool rect = bound.rectTransform != 0;
    const float4* positions = values.m_PositionValues.Get();
    const float4* rotations = values.m_QuaternionValues.Get();
    const float4* scales = values.m_ScaleValues.Get();
    // One counter per kind, advanced for every record of that kind even if its transform is null,
    // excluded or out of range. Skipping a count would give each later transform its neighbour's
    // value.
    uint32_t p = 0, r = 0, s = 0;
    for (uint32_t i = 0; i < bound.transformCount; ++i)
    {
        const BoundTransform& b = bound.transforms[i];
        // The excluded transform is treated like a destroyed one: nothing is written, but its
        // slots still count.
        Transform* transform = b.transform != excluded ? b.transform : nullptr;
        switch (b.attribute)
        {
            case kPositionAttribute:
                if (transform != nullptr && p < values.m_PositionCount)
                    WritePosition(*transform, positions[p], rect);
                ++p;
                break;
            case kRotationAttribute:
            case kEulerAttribute:
                if (transform != nullptr && r < values.m_QuaternionCount)
                    WriteRotation(*transform, rotations[r], rect);
                ++r;
                break;
            case kScaleAttribute:
                if (transform != nullptr && s < values.m_ScaleCount)
                    WriteScale(*transform, scales[s], rect);
                ++s;
                break;
            default: break;
        }
    }
}

void WriteRootTransformValues(const AnimatorBoundSet& bound, const dezedaz::ValueArray& values, Transform& root, bool skipPositionAndRotation)
{
    const bool rect = bound.rectTransform != 0;
    // Rejects -1, meaning the root has no such binding, as well as slots beyond the values given.
    const auto inside = [](int32_t slot, uint32_t count) { return slot >= 0 && static_cast<uint32_t>(slot) < count; };
    // The skip covers position and rotation; a scale binding on the root is written regardless.
    if (!skipPositionAndRotation)
    {
        if (inside(bound.rootPositionSlot, values.m_PositionCount))
            WritePosition(root, values.m_PositionValues.Get()[bound.rootPositionSlot], rect);
        if (inside(bound.rootRotationSlot, values.m_QuaternionCount))
            WriteRotation(root, values.m_QuaternionValues.Get()[bound.rootRotationSlot], rect);
    }
    if (inside(bound.rootScaleSlot, values.m_ScaleCount))
        WriteScale(root, values.m_ScaleValues.Get()[bound.rootScaleSlot], rect);
    // Comes after all the writes so that one flush covers them; it also runs when no slot applied.
    Transform::FlushChangeFlags(root);
}

// Follows the skip rule of WriteRootTransformValues, so a caller can tell beforehand whether that
// has anything to write. It looks at slots only, not at the number of values.
bool HasRootTransformValues(const AnimatorBoundSet& bound, bool skipPositionAndRotation)
{
    if (bound.rootScaleSlot != -1)
        return true;
    return !skipPositionAndRotation && (bound.rootPositionSlot != -1 || bound.rootRotationSlot != -1);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("align-loops=64")
#endif
// Objects are notified once per stretch of changes, not once per field: changed fields on targets
// A, A, B, A lead to notifications for A, B, A. Binding the fields of one object next to each
// other keeps that number low.
void WriteBoundFloats(const AnimatorBoundSet& bound, const dezedaz::ValueArray& values)
{
    // The last object that changed: its pointer to tell the next target from it (a destroyed
    // object's records are cleared, so a live record never points at a freed one), and its
    // instance ID for the notification once anything that may destroy it (a custom write, an
    // activation, a notification) has run since.
    int32_t changedID = 0;
    Object* changed = nullptr;
    bool changedIsRect = false;
    bool calledOut = false;
    auto notify = [&] {
        if (changed == nullptr)
            return;
        if (calledOut)
            NotifyAnimated(changedID);
        else
            changed->OnAfterLoad(kNotifyAnimatedChange);
    };
    // Notifies the remembered object when the target differs; the target's ID and kind are taken
    // before the notification, which may destroy it (and clear its records).
    auto remember = [&](Object* target, bool mayBeRect) {
        if (target == changed)
            return;
        const int32_t targetID = target->GetInstanceID();
        const bool rect = mayBeRect && target->IsDerivedFromClassID(kRectTransformClassID);
        const bool notifying = changed != nullptr;
        notify();
        changed = target;
        changedID = targetID;
        changedIsRect = rect;
        // The notification just sent may have destroyed the new target, so its own notification
        // then has to go through the instance ID.
        calledOut = notifying;
    };
    const uint32_t count = std::min(bound.floatCount, values.m_FloatCount);
    const float* floats = values.m_FloatValues.Get();
    // Runs are stored in rising slot order, so one pointer moves along with i and no search is
    // needed.
    const BoundFloatRun* run = bound.floatRuns;
    const BoundFloatRun* const runsEnd = run + bound.floatRunCount;
    uint32_t i = 0;
    // With 14 values and a run of 6 starting at slot 10, the run would end at 16; it is passed
    // over and slots 10 to 13 are written one by one by the property branch.
    while (i < count)
    {
        // A run reaching past the values given is written property by property, up to them.
        if (run != runsEnd && run->first == i && run->first + run->count > count)
            ++run;
        else if (run != runsEnd && run->first == i)
        {
            const uint32_t end = run->first + run->count;
            const BoundProperty& head = bound.floats[i];
            // A destroyed target clears all its records at once.
            if (head.kind == kBoundFloat)
            {
                // Up to the first change every store leaves the value; after it only the stores
                // remain, the target being the remembered one.
                const BoundFloatSpan* span = bound.floatSpans + run->firstSpan;
                const BoundFloatSpan* const spansEnd = span + run->spanCount;
                bool stored = false;
                // The span containing the first change is finished by the call itself, and span
                // already points to the next one when the loop ends.
                while (span != spansEnd && !stored)
                    stored = WriteFloatSpanTellingChange(*span++, bound.floatSources, floats);
                if (stored)
                {
                    // Notifying the previous object can destroy this target and clear its records,
                    // so the kind is read again before the remaining spans store through raw
                    // addresses. Run fields exclude rect transforms, hence no rect check.
                    remember(head.targetObject, false);
                    if (head.kind == kBoundFloat)
                        for (; span != spansEnd; ++span)
                            WriteFloatSpan(*span, bound.floatSources, floats);
                }
            }
            ++run;
            // Moves past the whole run even if its target is gone, since all its records were
            // cleared together.
            i = end;
            continue;
        }
        const BoundProperty& property = bound.floats[i++];
        if (property.kind == kUnboundProperty)
            continue;
        // Copied first because the write may clear the record that holds it.
        Object* const target = property.targetObject;
        // Kinds other than plain floats and bools may run foreign code on writing, so from here on
        // the remembered object is looked up by ID.
        calledOut = calledOut || (property.kind != kBoundFloat && property.kind != kBoundBool);
        if (!SetBoundFloat(property, floats[i - 1]))
            continue;
        remember(target, true);
        // The notification inside remember may have destroyed the target; a record that is still
        // bound shows that the pointer can be used. A rect transform's changed field also has to
        // be reported as a pending position change.
        if (changedIsRect && property.kind != kUnboundProperty)
            static_cast<Transform*>(target)->AddPendingChanges(kPositionChanged);
    }
    // The loop notifies an object when the next one changes, so the last one is still waiting.
    notify();
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

// Like WriteBoundFloats but without runs: integer i is the instance ID for record i, and
// consecutive changes to one object share a notification.
void WriteBoundObjectReferences(const AnimatorBoundSet& bound, const dezedaz::ValueArray& values)
{
    // Kept as an ID throughout, with 0 for none, because a reference write or a notification may
    // destroy the object in between.
    int32_t changed = 0;
    const uint32_t count = std::min(bound.objectReferenceCount, values.m_IntCount);
    const int32_t* ids = values.m_IntValues.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundProperty& property = bound.objectReferences[i];
        // Unbound records and writes that changed nothing cause no notification.
        if (property.kind == kUnboundProperty || !SetBoundObjectReference(property, ids[i]))
            continue;
        const int32_t target = property.targetObject->GetInstanceID();
        if (target != changed)
        {
            NotifyAnimated(changed);
            changed = target;
        }
    }
    NotifyAnimated(changed);
}
