/*
 * Creates, frees, fills and copies value sets that are stored by type in separate arrays: bools,
 * ints, floats, positions, quaternions and scales. A constant array lists the entries; counting
 * their types gives the size of each group, and an entry's m_Index is the place of its value
 * within the group of its type. The bulk functions run through the groups of two sets side by side
 * and stop at the shorter count. Gather and scatter go entry by entry instead, to move values
 * between different layouts.
 */
#include "Runtime/Animation/Dezedaz/ValueArray.h"

#include <algorithm>
#include <new>

namespace dezedaz
{
namespace
{
// Number of values in each group. Triggers are counted in b, because they share the bool array.
struct GroupCounts
{
    uint32_t b = 0, i = 0, f = 0, p = 0, q = 0, s = 0;
};

// Over the first `limit` entries.
GroupCounts CountByType(const ValueArrayConstant* constant, uint32_t limit = UINT32_MAX)
{
    GroupCounts counts;
    if (constant == nullptr)
        return counts;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    // The default limit leaves m_Count as it is. For the types float, bool, trigger, float and a
    // limit of 3, the result is f = 1 and b = 2.
    const uint32_t n = std::min(constant->m_Count, limit);
    for (uint32_t k = 0; k < n; ++k)
    {
        switch (entries[k].m_Type)
        {
            case kBoolType:
            case kTriggerType: ++counts.b; break;
            case kInt32Type: ++counts.i; break;
            case kFloatType: ++counts.f; break;
            case kPositionType: ++counts.p; break;
            case kQuaternionType: ++counts.q; break;
            case kScaleType: ++counts.s; break;
            // Other types get no storage, and CopyEntryValue passes over them as well.
            default: break;
        }
    }
    return counts;
}

// Raw memory is constructed element by element as copies of initial. An empty group gets a null
// pointer and no allocation, which DestroyGroups recognises by IsNull.
template<class T>
void AllocateGroup(uint32_t& count, OffsetPtr<T>& values, uint32_t n, const T& initial, memory::Allocator& allocator)
{
    count = n;
    if (n == 0)
    {
        values.Set(nullptr);
        return;
    }
    T* data = static_cast<T*>(allocator.Allocate(sizeof(T) * n, alignof(T)));
    for (uint32_t k = 0; k < n; ++k)
        new (data + k) T(initial);
    values.Set(data);
}

template<class Groups>
Groups* AllocateGroups(memory::Allocator& allocator)
{
    return new (allocator.Allocate(sizeof(Groups), alignof(Groups))) Groups();
}

// Accepts null. Groups must have all six members, so masks and weights carry a bool group too.
// Memory is returned without running element destructors, so elements must not need one. The
// struct goes last, since it holds the offsets.
template<class Groups>
void DestroyGroups(Groups* groups, memory::Allocator& allocator)
{
    if (groups == nullptr)
        return;
    const auto release = [&allocator](auto& values) {
        if (!values.IsNull())
            allocator.Deallocate(values.Get());
    };
    release(groups->m_BoolValues);
    release(groups->m_IntValues);
    release(groups->m_FloatValues);
    release(groups->m_PositionValues);
    release(groups->m_QuaternionValues);
    release(groups->m_ScaleValues);
    allocator.Deallocate(groups);
}

// Calls op(destination values, source values, count) for the five masked groups.
template<class D, class S, class Op>
void ForMaskedGroups(D& destination, const S& source, Op op)
{
    // Bools are left out, as the mask and weight creators below do not allocate that group. The
    // smaller count bounds each call, so for sets of different size just the common front is
    // processed.
    op(destination.m_IntValues.Get(), source.m_IntValues.Get(), std::min(destination.m_IntCount, source.m_IntCount));
    op(destination.m_FloatValues.Get(), source.m_FloatValues.Get(), std::min(destination.m_FloatCount, source.m_FloatCount));
    op(destination.m_PositionValues.Get(), source.m_PositionValues.Get(), std::min(destination.m_PositionCount, source.m_PositionCount));
    op(destination.m_QuaternionValues.Get(), source.m_QuaternionValues.Get(), std::min(destination.m_QuaternionCount, source.m_QuaternionCount));
    op(destination.m_ScaleValues.Get(), source.m_ScaleValues.Get(), std::min(destination.m_ScaleCount, source.m_ScaleCount));
}

template<class D, class Op>
void ForMaskedGroups(D& groups, Op op)
{
    op(groups.m_IntValues.Get(), groups.m_IntCount);
    op(groups.m_FloatValues.Get(), groups.m_FloatCount);
    op(groups.m_PositionValues.Get(), groups.m_PositionCount);
    op(groups.m_QuaternionValues.Get(), groups.m_QuaternionCount);
    op(groups.m_ScaleValues.Get(), groups.m_ScaleCount);
}

// Destination, source and mask may differ in size, so the smallest of the three bounds the loop.
// Where the mask is zero or has ended, the destination keeps its value: {1, 2, 3} copied over {7,
// 8, 9} with mask {1, 0} gives {1, 8, 9}.
template<class T, class M>
void CopyMaskedGroup(T* destination, uint32_t destinationCount, const T* source, uint32_t sourceCount, const M* mask, uint32_t maskCount)
{
    const uint32_t n = std::min({destinationCount, sourceCount, maskCount});
    for (uint32_t k = 0; k < n; ++k)
        if (mask[k] != 0)
            destination[k] = source[k];
}

// Copies one value from source entry `from` to destination entry `to` when both name the same
// group and both indices lie inside it.
void CopyEntryValue(const ValueConstant& from, const ValueArray& source, const ValueConstant& to, ValueArray& destination)
{
    // The types themselves are compared, so a bool entry is not copied to a trigger entry although
    // both live in the bool array.
    if (from.m_Type != to.m_Type)
        return;
    // Generic, so that one pair of index checks serves the element types of all groups. An index
    // at or past its group's count skips the copy.
    const auto copy = [&](auto* d, uint32_t dCount, const auto* s, uint32_t sCount) {
        if (from.m_Index < sCount && to.m_Index < dCount)
            d[to.m_Index] = s[from.m_Index];
    };
    switch (from.m_Type)
    {
        case kBoolType:
        case kTriggerType: copy(destination.m_BoolValues.Get(), destination.m_BoolCount, source.m_BoolValues.Get(), source.m_BoolCount); break;
        case kInt32Type: copy(destination.m_IntValues.Get(), destination.m_IntCount, source.m_IntValues.Get(), source.m_IntCount); break;
        case kFloatType: copy(destination.m_FloatValues.Get(), destination.m_FloatCount, source.m_FloatValues.Get(), source.m_FloatCount); break;
        case kPositionType:
            copy(destination.m_PositionValues.Get(), destination.m_PositionCount, source.m_PositionValues.Get(), source.m_PositionCount);
            break;
        case kQuaternionType:
            copy(destination.m_QuaternionValues.Get(), destination.m_QuaternionCount, source.m_QuaternionValues.Get(), source.m_QuaternionCount);
            break;
        case kScaleType: copy(destination.m_ScaleValues.Get(), destination.m_ScaleCount, source.m_ScaleValues.Get(), source.m_ScaleCount); break;
        default: break;
    }
}
}  // namespace

ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    return CreateValueArray(constant, UINT32_MAX, allocator);
}

// valueCount limits the entries that are looked at, not the values per group. Values start
// neutral: zero, the identity quaternion (0, 0, 0, 1) or scale 1. A null constant gives a set
// whose six groups are empty. The result is released by DestroyValueArray with the same allocator.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, uint32_t valueCount, memory::Allocator& allocator)
{
    const GroupCounts n = CountByType(constant, valueCount);
    ValueArray* values = AllocateGroups<ValueArray>(allocator);
    AllocateGroup(values->m_BoolCount, values->m_BoolValues, n.b, uint8_t(0), allocator);
    AllocateGroup(values->m_IntCount, values->m_IntValues, n.i, int32_t(0), allocator);
    AllocateGroup(values->m_FloatCount, values->m_FloatValues, n.f, 0.0f, allocator);
    AllocateGroup(values->m_PositionCount, values->m_PositionValues, n.p, float4(0, 0, 0, 0), allocator);
    AllocateGroup(values->m_QuaternionCount, values->m_QuaternionValues, n.q, float4(0, 0, 0, 1), allocator);
    AllocateGroup(values->m_ScaleCount, values->m_ScaleValues, n.s, float4(1, 1, 1, 1), allocator);
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    DestroyGroups(values, allocator);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    return CreateValueArrayMask(constant, UINT32_MAX, allocator);
}

// One byte per value, all 0 at first, so nothing is selected until the mask is filled. Bool and
// trigger entries get no mask bytes here.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, uint32_t valueCount, memory::Allocator& allocator)
{
    const GroupCounts n = CountByType(constant, valueCount);
    ValueArrayMask* mask = AllocateGroups<ValueArrayMask>(allocator);
    AllocateGroup(mask->m_IntCount, mask->m_IntValues, n.i, uint8_t(0), allocator);
    AllocateGroup(mask->m_FloatCount, mask->m_FloatValues, n.f, uint8_t(0), allocator);
    AllocateGroup(mask->m_PositionCount, mask->m_PositionValues, n.p, uint8_t(0), allocator);
    AllocateGroup(mask->m_QuaternionCount, mask->m_QuaternionValues, n.q, uint8_t(0), allocator);
    AllocateGroup(mask->m_ScaleCount, mask->m_ScaleValues, n.s, uint8_t(0), allocator);
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    DestroyGroups(mask, allocator);
}

// One float per value, not per component: a position or quaternion has a single weight. All
// weights start at 0.
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    const GroupCounts n = CountByType(constant);
    ValueArrayWeight* weights = AllocateGroups<ValueArrayWeight>(allocator);
    AllocateGroup(weights->m_IntCount, weights->m_IntValues, n.i, 0.0f, allocator);
    AllocateGroup(weights->m_FloatCount, weights->m_FloatValues, n.f, 0.0f, allocator);
    AllocateGroup(weights->m_PositionCount, weights->m_PositionValues, n.p, 0.0f, allocator);
    AllocateGroup(weights->m_QuaternionCount, weights->m_QuaternionValues, n.q, 0.0f, allocator);
    AllocateGroup(weights->m_ScaleCount, weights->m_ScaleValues, n.s, 0.0f, allocator);
    return weights;
}

void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator)
{
    DestroyGroups(weights, allocator);
}

void FillValueArrayMask(ValueArrayMask& mask, bool flag)
{
    ForMaskedGroups(mask, [flag](uint8_t* values, uint32_t count) { std::fill(values, values + count, uint8_t(flag ? 1 : 0)); });
}

// Bytes are copied as they are, so a nonzero byte other than 1 survives. Destination bytes past
// the source's count stay unchanged.
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForMaskedGroups(destination, source, [](uint8_t* d, const uint8_t* s, uint32_t count) { std::copy(s, s + count, d); });
}

void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    // Any nonzero byte counts as set, so 2 and 4 give 1, where a bitwise and would give 0.
    // Destination bytes past the source's count are left as they were, not cleared.
    ForMaskedGroups(destination, source, [](uint8_t* d, const uint8_t* s, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k)
            d[k] = (d[k] != 0 && s[k] != 0) ? 1 : 0;
    });
}

void InvertValueArrayMask(ValueArrayMask& mask)
{
    // Testing against zero instead of flipping bits keeps the result at 0 or 1: a 1 becomes 0, not
    // 254.
    ForMaskedGroups(mask, [](uint8_t* values, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k)
            values[k] = values[k] != 0 ? 0 : 1;
    });
}

void FillValueArrayWeight(ValueArrayWeight& weights, float value)
{
    ForMaskedGroups(weights, [value](float* values, uint32_t count) { std::fill(values, values + count, value); });
}

// Copies all six groups, bools included, purely by position. Entry types and indices are not
// consulted, so the two sets need the same layout for the values to keep their meaning. With three
// source floats and five in the destination, the last two stay as they were.
void CopyValueArray(const ValueArray& source, ValueArray& destination)
{
    const auto copy = [](auto* d, uint32_t dCount, const auto* s, uint32_t sCount) { std::copy(s, s + std::min(dCount, sCount), d); };
    copy(destination.m_BoolValues.Get(), destination.m_BoolCount, source.m_BoolValues.Get(), source.m_BoolCount);
    copy(destination.m_IntValues.Get(), destination.m_IntCount, source.m_IntValues.Get(), source.m_IntCount);
    copy(destination.m_FloatValues.Get(), destination.m_FloatCount, source.m_FloatValues.Get(), source.m_FloatCount);
    copy(destination.m_PositionValues.Get(), destination.m_PositionCount, source.m_PositionValues.Get(), source.m_PositionCount);
    copy(destination.m_QuaternionValues.Get(), destination.m_QuaternionCount, source.m_QuaternionValues.Get(), source.m_QuaternionCount);
    copy(destination.m_ScaleValues.Get(), destination.m_ScaleCount, source.m_ScaleValues.Get(), source.m_ScaleCount);
}

// Group by group, values are taken where the mask byte is nonzero. Bools go by the mask's own bool
// group, which CreateValueArrayMask does not allocate; with a bool count of 0, no bool is copied.
void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyMaskedGroup(destination.m_BoolValues.Get(), destination.m_BoolCount, source.m_BoolValues.Get(), source.m_BoolCount, mask.m_BoolValues.Get(),
                    mask.m_BoolCount);
    CopyMaskedGroup(destination.m_IntValues.Get(), destination.m_IntCount, source.m_IntValues.Get(), source.m_IntCount, mask.m_IntValues.Get(),
                    mask.m_IntCount);
    CopyMaskedGroup(destination.m_FloatValues.Get(), destination.m_FloatCount, source.m_FloatValues.Get(), source.m_FloatCount,
                    mask.m_FloatValues.Get(), mask.m_FloatCount);
    CopyMaskedGroup(destination.m_PositionValues.Get(), destination.m_PositionCount, source.m_PositionValues.Get(), source.m_PositionCount,
                    mask.m_PositionValues.Get(), mask.m_PositionCount);
    CopyMaskedGroup(destination.m_QuaternionValues.Get(), destination.m_QuaternionCount, source.m_QuaternionValues.Get(),
                    source.m_QuaternionCount, mask.m_QuaternionValues.Get(), mask.m_QuaternionCount);
    CopyMaskedGroup(destination.m_ScaleValues.Get(), destination.m_ScaleCount, source.m_ScaleValues.Get(), source.m_ScaleCount,
                    mask.m_ScaleValues.Get(), mask.m_ScaleCount);
}

// Pull form: map has one item per destination entry and names the source entry to read. A
// destination entry mapped to -1 or past the source's end keeps its value, so defaults set before
// the call survive. Map {2, -1} fills entry 0 from source entry 2, if their types agree, and
// leaves entry 1 alone.
void GatherValueArray(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant,
                      ValueArray& destination, const int32_t* map)
{
    const ValueConstant* from = sourceConstant.m_ValueArray.Get();
    const ValueConstant* to = destinationConstant.m_ValueArray.Get();
    for (uint32_t i = 0; i < destinationConstant.m_Count; ++i)
    {
        const int32_t m = map[i];
        if (m < 0 || static_cast<uint32_t>(m) >= sourceConstant.m_Count)
            continue;
        CopyEntryValue(from[m], source, to[i], destination);
    }
}

// Push form: map has one item per source entry, not per destination entry, and names the entry to
// write. Items that are negative or out of range are skipped. If several sources name one target,
// the last that can be copied wins: with map {1, 1} and equal types, destination entry 1 ends up
// with source entry 1.
void ScatterValueArray(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant,
                       ValueArray& destination, const int32_t* map)
{
    const ValueConstant* from = sourceConstant.m_ValueArray.Get();
    const ValueConstant* to = destinationConstant.m_ValueArray.Get();
    for (uint32_t i = 0; i < sourceConstant.m_Count; ++i)
    {
        const int32_t m = map[i];
        if (m < 0 || static_cast<uint32_t>(m) >= destinationConstant.m_Count)
            continue;
        CopyEntryValue(from[i], source, to[m], destination);
    }
}
}  // namespace dezedaz
