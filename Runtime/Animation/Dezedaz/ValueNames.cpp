/*
 * Turns value names into CRC-32 identifiers and builds the constants that say which identifier
 * sits at which place of a value array. The predefined names are hashed once into a static table,
 * and GetValueNameId reads identifiers from it by index. Constants take their memory, both the
 * struct and its entries, from the caller's allocator, so DestroyValueArrayConstant must be given
 * the same one. FindValueIndex then leads from an identifier back to a place in the array.
 */
#include "Runtime/Animation/Dezedaz/ValueNames.h"

#include <cstring>
#include <new>

#include "Runtime/Utilities/Hashes.h"

namespace dezedaz
{
uint32_t CRC32OfText(const char* text, size_t length)
{
    return CRC32End(CRC32Update(CRC32Begin(), text, length));
}

uint32_t CRC32OfText(const char* text)
{
    return CRC32OfText(text, std::strlen(text));
}

namespace
{
// The order is part of the contract: ValueNameIndex names places in this list, such as 43 for
// GravityWeight and 92 for PositionX. A name inserted earlier in the list shifts them, and
// kValueNameCount must change along with it.
const char* const kPredefinedValueNames[kValueNameCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W",
    "Result", "Min", "Max", "Value", "MinMin", "MinMax", "MaxMin", "MaxMax", "In", "Out",
    "RangeA", "RangeB", "RangeC", "RangeD", "RangeE",
    "WeightA", "WeightB", "WeightC", "WeightD", "WeightE",
    "OutA", "OutB", "OutC", "OutD", "OutE",
    "Num", "Den", "Rem", "DampTime", "DeltaTime", "PreviousValue", "GravityWeight",
    "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight", "XI", "XO",
    "Condition", "StateTime", "StateSpeed", "StateExitTime", "DoTransition", "NextStateStartTime", "TransitionDuration",
    "TransitionOffset", "TransitionStartTime", "StateMachineWeight", "TransitionTime", "BlendWeight", "StateWeight",
    "StabilizeFeet", "RootX", "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource",
    "LookAt", "LeftFootX", "RightFootX",
    "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ", "LeftFootStableT", "LeftFootStableQ",
    "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ", "RootStableT", "RootStableQ",
    "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX", "RightFootSafeX",
    "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW", "ScaleX", "ScaleY",
    "ScaleZ", "DynamicCurve",
};

struct ValueNameTable
{
    ValueName entries[kValueNameCount];
    ValueNameTable()
    {
        for (int i = 0; i < kValueNameCount; ++i)
            entries[i] = ValueName{CRC32OfText(kPredefinedValueNames[i]), kPredefinedValueNames[i]};
    }
};
}  // namespace

const ValueName* GetValueNameTable()
{
    // A function-local static is constructed once even when several threads arrive together, which
    // gives the thread guarantee stated in the header.
    static const ValueNameTable table;
    return table.entries;
}

uint32_t GetValueNameId(int index)
{
    return GetValueNameTable()[index].id;
}

void InitValueArrayConstant(ValueArrayConstant* constant, uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    constant->m_Count = count;
    ValueConstant* entries = nullptr;
    if (count != 0)
    {
        entries = static_cast<ValueConstant*>(allocator.Allocate(sizeof(ValueConstant) * count, alignof(ValueConstant)));
        // Identifiers start at 0 for the caller to fill in; until then a search for id 0 finds
        // entry 0.
        for (uint32_t i = 0; i < count; ++i)
            entries[i] = ValueConstant{0, 0, type, i};
    }
    // A count of 0 stores null, which DestroyValueArrayConstant tests for before it frees the
    // entries.
    constant->m_ValueArray.Set(entries);
}

ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = new (allocator.Allocate(sizeof(ValueArrayConstant), alignof(ValueArrayConstant))) ValueArrayConstant();
    InitValueArrayConstant(constant, type, count, allocator);
    return constant;
}

ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant* constant, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* copy = new (allocator.Allocate(sizeof(ValueArrayConstant), alignof(ValueArrayConstant))) ValueArrayConstant();
    copy->m_Count = count;
    if (count != 0)
    {
        ValueConstant* entries = static_cast<ValueConstant*>(allocator.Allocate(sizeof(ValueConstant) * count, alignof(ValueConstant)));
        // count must not exceed the source's m_Count, since that many entries are read unchecked.
        // Entries are four plain integers, so a byte copy is enough.
        std::memcpy(entries, constant->m_ValueArray.Get(), sizeof(ValueConstant) * count);
        copy->m_ValueArray.Set(entries);
    }
    return copy;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The entries go first, because they are reached through the constant that is freed last.
    if (!constant->m_ValueArray.IsNull())
        allocator.Deallocate(constant->m_ValueArray.Get());
    allocator.Deallocate(constant);
}

int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (entries[i].m_ID == id)
            return static_cast<int32_t>(i);
    return -1;
}
}  // namespace dezedaz
