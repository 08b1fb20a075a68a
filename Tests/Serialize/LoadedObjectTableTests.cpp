/*
 * Checks the table from instance ID to record against a std::set that takes the same insertions
 * and removals. Each record holds three times its key, so an entry reached under the wrong key is
 * noticed, and walking the table must visit as many entries as its size reports.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "Runtime/Serialize/LoadedObjectTable.h"

namespace
{
struct Record
{
    int64_t value = 0;
};

size_t Visited(LoadedObjectTable<Record>& table)
{
    size_t count = 0;
    for (const auto& entry : table)
    {
        // Widened before multiplying: 2000000000 * 3 does not fit in 32 bits.
        EXPECT_EQ(entry.second.value, int64_t{entry.first} * 3);
        ++count;
    }
    return count;
}
}

// Dense IDs in steps of two, as a load makes them, plus a far range and negative ones; erasing
// every third while others stay must leave each remaining key reachable past the holes.
TEST(LoadedObjectTable, ErasedHolesKeepLaterKeysReachable)
{
    LoadedObjectTable<Record> table;
    std::set<int32_t> expected;
    const auto add = [&](int32_t key) {
        EXPECT_TRUE(table.emplace(key, Record{int64_t{key} * 3}).second);
        expected.insert(key);
    };
    for (int32_t key = 10002; key < 10002 + 2 * 5000; key += 2)
        add(key);
    for (int32_t key = 2000000000; key < 2000000000 + 300; ++key)
        add(key);
    for (int32_t key = -10002; key > -10302; key -= 2)
        add(key);
    EXPECT_FALSE(table.emplace(10002, Record{1}).second);  // an existing entry is kept
    EXPECT_EQ(table.find(10002)->second.value, 10002 * 3);

    int n = 0;
    for (auto it = expected.begin(); it != expected.end();)
    {
        // Removes the first, fourth, seventh key and so on in ascending order: 1817 of the 5450
        // keys go and 3633 stay.
        if (n++ % 3 == 0)
        {
            table.erase(table.find(*it));
            it = expected.erase(it);
        }
        else
            ++it;
    }
    EXPECT_EQ(table.size(), expected.size());
    // The range also covers odd keys and the gap around zero, which were never added, so misses
    // are probed as well as hits. The far range has its own loop, since walking up to it would
    // take two billion steps.
    for (int32_t key = -10400; key < 10002 + 2 * 5000; ++key)
        EXPECT_EQ(table.count(key), expected.count(key)) << key;
    for (int32_t key = 2000000000; key < 2000000000 + 300; ++key)
        EXPECT_EQ(table.count(key), expected.count(key)) << key;
    EXPECT_EQ(Visited(table), expected.size());
}

TEST(LoadedObjectTable, EmptiedAndClearedTablesFindNothingAndTakeKeysAgain)
{
    LoadedObjectTable<Record> table;
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(table.find(2) == table.end());
    EXPECT_FALSE(table.emplace(0, Record{0}).second);  // ID 0 names no object
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(Visited(table), 0u);
    table.reserve(1000);
    for (int32_t key = 2; key <= 2000; key += 2)
        table.emplace(key, Record{int64_t{key} * 3});
    for (int32_t key = 2; key <= 2000; key += 2)
        table.erase(table.find(key));
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(Visited(table), 0u);
    // These go into a table emptied by erasing, not by clear.
    for (int32_t key = 1; key <= 64; ++key)
        table.emplace(key, Record{int64_t{key} * 3});
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(table.find(7) == table.end());
    // A successful insertion shows that clear left no trace of the earlier 7.
    EXPECT_TRUE(table.emplace(7, Record{21}).second);
    EXPECT_EQ(table.find(7)->second.value, 21);
    EXPECT_EQ(Visited(table), 1u);
}
