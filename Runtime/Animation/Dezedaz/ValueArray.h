#pragma once

// Typed values laid out after a ValueArrayConstant: parameters, clip curve values and the
// generic output of a node, with a per-value mask and a per-value weight.

#include <cstdint>

#include "Runtime/Animation/Dezedaz/Memory.h"
#include "Runtime/Animation/Dezedaz/ValueNames.h"

namespace dezedaz
{
// "m_Type" codes of a ValueConstant and the group each selects.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kInt32Type = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
};

// Six groups, each a count and its values: bool (bools and triggers), int, float, position,
// quaternion, scale.
template<class B, class I, class F, class P, class Q, class S>
struct ValueArrayGroups
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<B> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<I> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<F> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<P> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<Q> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<S> m_ScaleValues;
};

struct ValueArray : ValueArrayGroups<uint8_t, int32_t, float, float4, float4, float4>
{
};
// One flag (0 or 1) per value; a mask made from a constant has no bool flags.
struct ValueArrayMask : ValueArrayGroups<uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t>
{
};
// One weight per value; no bool weights.
struct ValueArrayWeight : ValueArrayGroups<float, float, float, float, float, float>
{
};

// A null constant gives six empty groups.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator);
// Values for the constant's first valueCount entries only.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, uint32_t valueCount, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator);
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, uint32_t valueCount, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator);

// The mask and weight operations touch the int, float, position, quaternion and scale groups.
void FillValueArrayMask(ValueArrayMask& mask, bool flag);
inline void ClearValueArrayMask(ValueArrayMask& mask) { FillValueArrayMask(mask, false); }
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void InvertValueArrayMask(ValueArrayMask& mask);
void FillValueArrayWeight(ValueArrayWeight& weights, float value);

// Per group the first min(source, destination) values.
void CopyValueArray(const ValueArray& source, ValueArray& destination);
// Per group the values whose flag is set (bools under the mask's bool flags, as far as they go).
void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
// map: per destination entry the source entry to take, or -1. Entries of different types, of no
// group, or whose index lies outside its group (or outside the map's constant) copy nothing.
void GatherValueArray(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant,
                      ValueArray& destination, const int32_t* map);
// map: per source entry the destination entry to write, or -1.
void ScatterValueArray(const ValueArrayConstant& sourceConstant, const ValueArray& source, const ValueArrayConstant& destinationConstant,
                       ValueArray& destination, const int32_t* map);
}  // namespace dezedaz
