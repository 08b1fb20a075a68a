/*
 * Merges the curve bindings of a list of clips into one sorted set, gives the merged properties
 * slots, and writes for each clip the maps from slots to its own curve numbers. The passes depend
 * on each other: MergeClip settles which entries are constant, AssignSlot numbers them with
 * animated entries first, and FillClipMaps then looks the bindings up again. The binding lists and
 * the value layout follow that same entry order, so item i in the float or object reference list
 * is slot i of its kind. The caller's allocator supplies the result and is needed again to destroy
 * it.
 */
#include "Runtime/Animation/AnimationSetBindings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/Records.h"
#include "Runtime/Animation/Dezedaz/ValueNames.h"

namespace
{
using dezedaz::memory::Allocator;
using dezedaz::records::NewArray;

constexpr uint16_t kTransformClassID = 4;
constexpr uint16_t kAnimatorClassID = 95;
// Animator float curves of this custom type feed the human pose, not a value slot.
constexpr uint8_t kHumanCurveCustomType = 8;
// Euler curves carry their rotation order as the custom type, from this one.
constexpr uint8_t kFirstEulerOrderCustomType = 10;
// Taken for an Euler curve whose custom type lies outside 10 to 15.
constexpr int16_t kDefaultEulerOrder = 4;
// The integer stride of the clips' object reference tables: one instance ID per entry.
constexpr int32_t kObjectReferenceStride = 4;
// Clip set flag: some clip carries root motion.
constexpr uint32_t kClipSetRootMotion = 1;
// Only this many leading entries of a muscle clip's m_IndexArray are tested for the root motion
// flag.
constexpr int kRootMotionIndexEntries = 7;

// Ranks Euler rotation with quaternion rotation, so a path rotated one way in one clip and the
// other way in another ends up with a single rotation slot.
uint32_t OrderedAttribute(uint32_t attribute)
{
    return attribute == 4 ? 2u : attribute;
}

// Decides identity as well as order: bindings that compare equal share one map entry. Transforms
// come first, by attribute and then path. Their remaining fields are ignored, so Euler curves with
// different rotation orders still merge.
struct BindingOrder
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        const bool transformA = a.classID == kTransformClassID, transformB = b.classID == kTransformClassID;
        if (transformA != transformB)
            return transformA;
        if (transformA)
        {
            const uint32_t attributeA = OrderedAttribute(a.attribute), attributeB = OrderedAttribute(b.attribute);
            if (attributeA == attributeB)
                return a.path < b.path;
            return attributeA < attributeB;
        }
        if (a.classID != b.classID)
            return static_cast<int32_t>(a.classID) < static_cast<int32_t>(b.classID);
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script != b.script)
            return a.script < b.script;
        return OrderedAttribute(a.attribute) < OrderedAttribute(b.attribute);
    }
};

// An entry leaves the new state on its first merge and can then only go from constant to animated,
// never back.
enum EntryState
{
    kNewEntry,
    kConstantEntry,
    kAnimatedEntry,
};

// The binding is the one from the first clip that brought the property, so a rotation may show
// attribute 2 here while a later clip uses 4. Four values are enough for the largest count, a
// quaternion.
struct MergedEntry
{
    GenericBinding binding;
    EntryState state = kNewEntry;
    uint32_t kind = kSetNoSlotEntry;
    int32_t slot = -1;
    uint32_t valueCount = 0;
    float values[4] = {};
};

using MergedSet = std::map<GenericBinding, MergedEntry, BindingOrder>;

bool IsTransform(const GenericBinding& binding)
{
    return binding.classID == kTransformClassID;
}

const dezedaz::Clip* CurvesOf(const dezedaz::ClipMuscleConstant& muscle)
{
    return muscle.m_Clip.IsNull() ? nullptr : muscle.m_Clip.Get();
}

// The constant values of a binding whose first curve is `index`, when the clip holds it
// constant and its constant curves reach that far.
bool ConstantValues(const dezedaz::Clip* curves, uint64_t index, uint32_t count, const float*& values)
{
    if (curves == nullptr)
        return false;
    // A clip numbers its curves streamed first, then dense, then constant. The sum is widened to
    // 64 bits so that large counts cannot wrap.
    const uint64_t varying = uint64_t(curves->m_StreamedClip.curveCount) + curves->m_DenseClip.m_CurveCount;
    if (index < varying)
        return false;
    // With 10 streamed and 5 dense curves, index 17 is constant value 2, and a count of 3 then
    // needs at least 5 constant values.
    const uint64_t first = index - varying;
    if (first + count > curves->m_ConstantClip.m_DataCount || curves->m_ConstantClip.data.IsNull())
        return false;
    values = curves->m_ConstantClip.data.Get() + first;
    return true;
}

// Folds one clip into the set. Only transform bindings can stay constant; floats and object
// references become animated whatever their curves hold. A clip that lacks a property does not
// change that property's state.
void MergeClip(const AnimationClip& clip, const dezedaz::ClipMuscleConstant& muscle, MergedSet& set)
{
    const dezedaz::Clip* curves = CurvesOf(muscle);
    // Bindings do not store their curve number. It is the sum of the value counts before them, so
    // this walk and the one in FillClipMaps must both count every binding, even one that gets no
    // slot.
    uint64_t index = 0;
    for (const GenericBinding& binding : clip.m_ClipBindingConstant.genericBindings)
    {
        const uint32_t count = BindingValueCount(binding);
        // An existing entry is kept as it is; the new binding only finds it.
        MergedEntry& entry = set.try_emplace(binding, MergedEntry{binding}).first->second;
        const float* values = nullptr;
        // Clip data comes from files: a binding whose constants the clip does not hold is animated.
        if (IsTransform(binding) && ConstantValues(curves, index, count, values))
        {
            // The first clip's values become the reference for later clips. They are compared bit
            // by bit, so 0.0 against -0.0 makes the entry animated, as does a three-value Euler
            // constant against a four-value quaternion.
            if (entry.state == kNewEntry)
            {
                entry.state = kConstantEntry;
                entry.valueCount = count;
                std::copy(values, values + count, entry.values);
            }
            else if (entry.state == kConstantEntry &&
                     (entry.valueCount != count || std::memcmp(entry.values, values, count * sizeof(float)) != 0))
                entry.state = kAnimatedEntry;
        }
        else
            entry.state = kAnimatedEntry;
        index += count;
    }
}

struct SlotCounts
{
    int32_t position = 0, rotation = 0, scale = 0, floats = 0, objectReferences = 0;
};

// Each kind has its own counter. Since entries arrive animated first, the constant slots of a kind
// come after its animated ones.
void AssignSlot(MergedEntry& entry, SlotCounts& counts)
{
    const GenericBinding& b = entry.binding;
    if (IsTransform(b))
    {
        switch (b.attribute)
        {
            case 1: entry.kind = kSetPositionEntry, entry.slot = counts.position++; break;
            case 3: entry.kind = kSetScaleEntry, entry.slot = counts.scale++; break;
            case 2:
            case 4: entry.kind = kSetRotationEntry, entry.slot = counts.rotation++; break;
            // Other transform attributes get no slot, yet they stay in the transform list and keep
            // a place in the value layout.
            default: entry.kind = kSetNoSlotEntry, entry.slot = -1; break;
        }
    }
    else if (b.isPPtrCurve != 0)
        entry.kind = kSetObjectReferenceEntry, entry.slot = counts.objectReferences++;
    else if (b.classID == kAnimatorClassID && b.customType == kHumanCurveCustomType)
        entry.kind = kSetNoSlotEntry, entry.slot = -1;
    else
        entry.kind = kSetFloatEntry, entry.slot = counts.floats++;
}

// A clip curve index as a map entry; one past what 16 bits hold feeds nothing.
int16_t MapEntry(uint64_t index)
{
    return index <= 32767 ? static_cast<int16_t>(index) : int16_t(-1);
}

// Walks the clip's bindings in the same order as MergeClip and stores each one's first curve index
// in its slot. It needs the final slot numbers and counts, so it can run only after all entries
// have been assigned.
void FillClipMaps(const AnimationClip& clip, const dezedaz::ClipMuscleConstant& muscle, const MergedSet& set, const SlotCounts& counts,
                  dezedaz::ControllerClipEntry& out, Allocator& allocator)
{
    // Every clip gets maps covering the slots of the whole set; -1 marks a slot for which this
    // clip has no curve.
    out.positionMap = NewArray<int16_t>(static_cast<uint32_t>(counts.position), allocator, -1);
    out.rotationMap = NewArray<int16_t>(static_cast<uint32_t>(counts.rotation), allocator, -1);
    out.eulerRotationMap = NewArray<int16_t>(static_cast<uint32_t>(counts.rotation), allocator, -1);
    out.eulerRotationOrder = NewArray<int16_t>(static_cast<uint32_t>(counts.rotation), allocator, -1);
    out.scaleMap = NewArray<int16_t>(static_cast<uint32_t>(counts.scale), allocator, -1);
    out.floatMap = NewArray<int16_t>(static_cast<uint32_t>(counts.floats), allocator, -1);
    out.objectReferenceMap = NewArray<int16_t>(static_cast<uint32_t>(counts.objectReferences), allocator, -1);
    uint64_t index = 0, animatedEnd = 0;
    for (const GenericBinding& binding : clip.m_ClipBindingConstant.genericBindings)
    {
        const uint32_t count = BindingValueCount(binding);
        // The lookup is not checked because the clip's bindings were all merged into this set
        // earlier.
        const MergedEntry& entry = set.find(binding)->second;
        const int16_t curve = MapEntry(index);
        switch (entry.kind)
        {
            case kSetFloatEntry: out.floatMap[entry.slot] = curve; break;
            case kSetObjectReferenceEntry: out.objectReferenceMap[entry.slot] = curve; break;
            case kSetPositionEntry: out.positionMap[entry.slot] = curve; break;
            case kSetScaleEntry: out.scaleMap[entry.slot] = curve; break;
            case kSetRotationEntry:
                // The clip's own attribute decides here, not the merged entry's: two clips sharing
                // a rotation slot may fill different maps for it.
                if (binding.attribute == 2)
                    out.rotationMap[entry.slot] = curve;
                else
                {
                    out.eulerRotationMap[entry.slot] = curve;
                    // Custom type 10 gives order 0 and 15 gives 5; 16 or 0 falls outside the range
                    // and takes the default.
                    const int order = int(binding.customType) - kFirstEulerOrderCustomType;
                    out.eulerRotationOrder[entry.slot] = order >= 0 && order <= 5 ? static_cast<int16_t>(order) : kDefaultEulerOrder;
                }
                break;
            default: break;
        }
        index += count;
        // Constants after the last animated binding are left out of the curve count. With an
        // animated position followed by a constant rotation, index ends at 7 but animatedEnd stays
        // at 3.
        if (entry.state == kAnimatedEntry)
            animatedEnd = index;
    }
    int64_t curveCount = static_cast<int64_t>(animatedEnd);
    // Curves named in the index array must be covered too: an entry of 5 raises a count of 3 to 6,
    // while -1 adds nothing.
    for (int32_t k : muscle.m_IndexArray)
        curveCount = std::max<int64_t>(curveCount, int64_t(k) + 1);
    out.curveCount = static_cast<intptr_t>(curveCount);
}

// The copy belongs to the allocator and outlives the vector; DestroyAnimationSetBindings gives it
// back.
template<class T>
T* CopyToAllocator(const std::vector<T>& values, Allocator& allocator)
{
    T* data = NewArray<T>(static_cast<uint32_t>(values.size()), allocator);
    std::copy(values.begin(), values.end(), data);
    return data;
}
}  // namespace

uint32_t TransformAttributeValueCount(uint32_t attribute)
{
    switch (attribute)
    {
        case 1:
        case 3:
        case 4: return 3;
        case 2: return 4;
        default: return 1;
    }
}

uint32_t BindingValueCount(const GenericBinding& binding)
{
    return IsTransform(binding) ? TransformAttributeValueCount(binding.attribute) : 1;
}

AnimationSetBindings* CreateAnimationSetBindings(AnimationClip* const* clips, uint32_t clipCount, Allocator& allocator)
{
    dezedaz::ControllerClipSet* clipSet = dezedaz::CreateControllerClipSet(clipCount, 1, 0, allocator);
    clipSet->integerStride = kObjectReferenceStride;
    MergedSet set;
    // A null here marks a clip that takes no part, and the map pass below skips it.
    std::vector<const dezedaz::ClipMuscleConstant*> muscles(clipCount, nullptr);
    for (uint32_t c = 0; c < clipCount; ++c)
    {
        AnimationClip* clip = clips[c];
        // Set even for a null clip, so entry c always stands for clips[c].
        clipSet->clipEntries[c].clip = clip;
        const dezedaz::ClipMuscleConstant* muscle = clip != nullptr ? clip->GetMuscleClip() : nullptr;
        if (muscle == nullptr)
            continue;
        muscles[c] = muscle;
        // This points into the clip's own mapping, so it holds only while the clip keeps that
        // array in place.
        clipSet->clipEntries[c].objectReferenceTable = clip->m_ClipBindingConstant.pptrCurveMapping.data();
        for (int k = 0; k < kRootMotionIndexEntries; ++k)
            if (muscle->m_IndexArray[k] != -1)
                clipSet->flagBits |= kClipSetRootMotion;
        MergeClip(*clip, *muscle, set);
    }

    // Animated entries first, then the constant ones, each in set order.
    std::vector<MergedEntry*> order;
    // The pointers stay valid because map nodes do not move and nothing is added to the set from
    // here on. No entry is still new, as every merge sets one of these two states.
    for (EntryState state : {kAnimatedEntry, kConstantEntry})
        for (auto& [key, entry] : set)
            if (entry.state == state)
                order.push_back(&entry);
    SlotCounts counts;
    // Must finish before the maps are built, since the totals in counts give their sizes.
    for (MergedEntry* entry : order)
        AssignSlot(*entry, counts);

    std::vector<GenericBinding> floats, objectReferences;
    std::vector<TransformBindingKey> transforms;
    std::vector<float> constants;
    uint32_t animatedTransforms = 0;
    for (const MergedEntry* entry : order)
    {
        const GenericBinding& b = entry->binding;
        if (IsTransform(b))
        {
            transforms.push_back(TransformBindingKey{b.path, b.attribute});
            // Animated transforms all precede constant ones, so the size after the last animated
            // one is the split point. Two animated positions and one constant rotation give 2,
            // with four floats in constants.
            if (entry->state == kAnimatedEntry)
                animatedTransforms = static_cast<uint32_t>(transforms.size());
            else
                constants.insert(constants.end(), entry->values, entry->values + entry->valueCount);
        }
        else if (entry->kind == kSetObjectReferenceEntry)
            objectReferences.push_back(b);
        else if (entry->kind == kSetFloatEntry)
            floats.push_back(b);
    }

    for (uint32_t c = 0; c < clipCount; ++c)
        if (muscles[c] != nullptr)
            FillClipMaps(*clips[c], *muscles[c], set, counts, clipSet->clipEntries[c], allocator);

    // One value per slot: floats, object references, then the transforms in their order.
    const uint32_t valueCount = static_cast<uint32_t>(floats.size() + objectReferences.size() + transforms.size());
    dezedaz::ValueArrayConstant* layout = dezedaz::CreateValueArrayConstant(kSetNoSlotEntry, valueCount, allocator);
    // Without any binding the array may be null; the loops below then do not run.
    dezedaz::ValueConstant* values = layout->m_ValueArray.IsNull() ? nullptr : layout->m_ValueArray.Get();
    uint32_t v = 0;
    for (uint32_t i = 0; i < floats.size(); ++i, ++v)
        values[v] = dezedaz::ValueConstant{floats[i].attribute, 0, kSetFloatEntry, i};
    for (uint32_t i = 0; i < objectReferences.size(); ++i, ++v)
        values[v] = dezedaz::ValueConstant{objectReferences[i].attribute, 0, kSetObjectReferenceEntry, i};
    // Counting again over the same order yields the same numbers that AssignSlot gave out.
    SlotCounts perKind;
    for (const TransformBindingKey& t : transforms)
    {
        dezedaz::ValueConstant& value = values[v++];
        // An attribute without a slot keeps this default value, so later values do not shift.
        value = dezedaz::ValueConstant();
        switch (t.attribute)
        {
            case 1: value = dezedaz::ValueConstant{t.path, 0, kSetPositionEntry, uint32_t(perKind.position++)}; break;
            case 3: value = dezedaz::ValueConstant{t.path, 0, kSetScaleEntry, uint32_t(perKind.scale++)}; break;
            case 2:
            case 4: value = dezedaz::ValueConstant{t.path, 0, kSetRotationEntry, uint32_t(perKind.rotation++)}; break;
            default: break;
        }
    }
    clipSet->valueLayout = layout;
    // The search returns a position in the whole layout, while the clip set wants that value's
    // index within its kind, or -1 if the name is not found.
    const int32_t gravity = dezedaz::FindValueIndex(layout, dezedaz::GetAnimatorConstantNameID(dezedaz::kGravityWeightValueName));
    clipSet->gravityWeightIndex = gravity >= 0 ? static_cast<int32_t>(values[gravity].m_Index) : -1;

    AnimationSetBindings* result = dezedaz::records::New<AnimationSetBindings>(allocator);
    result->floatBindingCount = static_cast<uint32_t>(floats.size());
    result->floatBindings = CopyToAllocator(floats, allocator);
    result->objectReferenceBindingCount = static_cast<uint32_t>(objectReferences.size());
    result->objectReferenceBindings = CopyToAllocator(objectReferences, allocator);
    result->animatedTransformCount = animatedTransforms;
    result->transformBindingCount = static_cast<uint32_t>(transforms.size());
    result->transformBindings = CopyToAllocator(transforms, allocator);
    result->constantValueCount = static_cast<uint32_t>(constants.size());
    result->constantValues = CopyToAllocator(constants, allocator);
    result->clipSet = clipSet;
    return result;
}

// Accepts null. The allocator must be the one used for creation, and the bindings object goes last
// because its fields are read until then.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    allocator.Deallocate(bindings->floatBindings);
    allocator.Deallocate(bindings->objectReferenceBindings);
    allocator.Deallocate(bindings->transformBindings);
    allocator.Deallocate(bindings->constantValues);
    dezedaz::DestroyControllerClipSet(bindings->clipSet, allocator);
    allocator.Deallocate(bindings);
}
