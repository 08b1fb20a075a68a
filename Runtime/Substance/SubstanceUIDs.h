#pragma once
// The two halves of an output's 64-bit UID (current low, package high) and the system inputs
// a link may bake.
#include <algorithm>
#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/TransferTraits.h"

inline uint32_t SubstanceLowUID(uint64_t uid)
{
    return static_cast<uint32_t>(uid);
}

inline uint32_t SubstanceHighUID(uint64_t uid)
{
    return static_cast<uint32_t>(uid >> 32);
}

inline void SubstanceSetLowUID(uint64_t& uid, uint32_t value)
{
    uid = (uid & 0xFFFFFFFF00000000ull) | value;
}

inline bool IsSubstanceSystemInput(const std::string& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

inline bool SetHolds(const vector_set<uint32_t>& set, uint32_t value)
{
    return std::binary_search(set.begin(), set.end(), value);
}

inline void SetInsert(vector_set<uint32_t>& set, uint32_t value)
{
    auto at = std::lower_bound(set.begin(), set.end(), value);
    if (at == set.end() || *at != value)
        set.insert(at, value);
}
