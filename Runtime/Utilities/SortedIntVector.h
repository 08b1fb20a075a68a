#pragma once

#include <algorithm>
#include <vector>

// Inserts value into a sorted vector unless it is there already.
inline void InsertIntoSortedIntVector(std::vector<int>& sorted, int value)
{
    auto at = std::lower_bound(sorted.begin(), sorted.end(), value);
    if (at == sorted.end() || *at != value)
        sorted.insert(at, value);
}
