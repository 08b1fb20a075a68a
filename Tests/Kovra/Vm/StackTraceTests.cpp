/*
 * Checks how a code address is turned into a method index, and then the tool code that produces
 * the symbol map used for it. A map gives the start and length of functions at link-time
 * addresses, while the registered table gives the run-time start of each method. With a map, the
 * address is first placed in a function and that function's start is then looked up in the table;
 * without one, the table alone decides. Both are process-wide, so a test that replaces them ends
 * with RestoreRuntimeLookups.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Tools/kovra-symbolmap/SymbolMap.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/StackTrace.h"

using namespace kovra::vm;

namespace
{
    // Builds a map file in memory: a 4-byte count, then 12 bytes per record. The count is passed
    // separately from the records so that a test can make the two disagree.
    std::vector<uint8_t> MapBytes(int32_t count, const std::vector<std::pair<uint64_t, uint32_t>>& records)
    {
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &count, 4);
        for (auto [start, length] : records)
        {
            // The fields are copied one by one, because a struct of a 64-bit and a 32-bit member
            // is normally padded to 16 bytes and would not match the packed record.
            uint8_t record[12];
            std::memcpy(record, &start, 8);
            std::memcpy(record + 8, &length, 4);
            bytes.insert(bytes.end(), record, record + 12);
        }
        return bytes;
    }

    // The difference between run-time and link-time addresses: the map's 0x1000 is looked up as
    // 0x11000.
    constexpr uintptr_t kSlide = 0x10000;

    // What a test replaced goes back: the executable's own map is loaded again, and a runtime
    // still running is stopped, so that the next test starts one with its own method table.
    void RestoreRuntimeLookups()
    {
        StackTrace::ReleaseMethods();
        StackTrace::ReloadSymbolMap();
        // A null corlib is taken to mean that no runtime is up, and Terminate is then skipped.
        if (g_CoreClasses.corlib) Runtime::Terminate();
    }

    // Methods 7 and 8 at 0x1000 and 0x1100 (link time); a native function at 0x1040 between them.
    void RegisterTable()
    {
        // The entries are given in descending order on purpose of the check: the lookups must work
        // without the caller sorting them.
        const KovraMethodAddress entries[] = {{kSlide + 0x1100, 8}, {kSlide + 0x1000, 7}};
        StackTrace::RegisterMethods(entries, 2);
    }

    TEST(StackTrace, WithASymbolMap)
    {
        RegisterTable();
        // A record's end is exclusive: 0x1000 with length 0x30 covers up to 0x102f, so 0x1030
        // belongs to nothing. Address 0x1050 falls in the record that starts at 0x1040, which the
        // table doesn't list, so the result is -1 and not method 7.
        std::vector<uint8_t> bytes = MapBytes(3, {{0x1000, 0x30}, {0x1040, 0x20}, {0x1100, 0x10}});
        StackTrace::UseSymbolMap(StackTrace::SymbolMapFromBytes(bytes.data(), bytes.size(), kSlide));
        EXPECT_EQ(StackTrace::MethodIndexForAddress(kSlide + 0x1000), 7);
        EXPECT_EQ(StackTrace::MethodIndexForAddress(kSlide + 0x102f), 7);
        EXPECT_EQ(StackTrace::MethodIndexForAddress(kSlide + 0x1030), -1);  // gap
        EXPECT_EQ(StackTrace::MethodIndexForAddress(kSlide + 0x1050), -1);  // native: no table entry at its start
        EXPECT_EQ(StackTrace::MethodIndexForAddress(kSlide + 0x1105), 8);
        EXPECT_EQ(StackTrace::MethodIndexForAddress(kSlide + 0x1110), -1);  // past the last record
        EXPECT_EQ(StackTrace::MethodIndexForAddress(0x100), -1);            // below the slide
        RestoreRuntimeLookups();
    }

    TEST(StackTrace, UnalignedNeighboursKeepTheirOwnMethods)
    {
        // The first function is a single byte long and the second starts at an odd address, so
        // rounding addresses to any alignment would mix the two up.
        const KovraMethodAddress entries[] = {{kSlide + 0x2000, 1}, {kSlide + 0x2001, 2}};
        StackTrace::RegisterMethods(entries, 2);
        std::vector<uint8_t> bytes = MapBytes(2, {{0x2000, 1}, {0x2001, 0x20}});
        StackTrace::UseSymbolMap(StackTrace::SymbolMapFromBytes(bytes.data(), bytes.size(), kSlide));
        EXPECT_EQ(StackTrace::MethodIndexForAddress(kSlide + 0x2000), 1);
        EXPECT_EQ(StackTrace::MethodIndexForAddress(kSlide + 0x2010), 2);
        RestoreRuntimeLookups();
    }

    TEST(StackTrace, WithoutAMapTheTableAlone)
    {
        RegisterTable();
        // With an empty map nothing tells where a function ends, so an address counts for the
        // nearest method start at or below it, provided that a later method start follows.
        StackTrace::UseSymbolMap({});
        EXPECT_EQ(StackTrace::MethodIndexForAddress(kSlide + 0x0fff), -1);  // below every method
        EXPECT_EQ(StackTrace::MethodIndexForAddress(kSlide + 0x1050), 7);   // charged to the method before
        EXPECT_EQ(StackTrace::MethodIndexForAddress(kSlide + 0x1104), -1);  // inside the last: its end is unknown
        RestoreRuntimeLookups();
    }

    TEST(StackTrace, DamagedMapFiles)
    {
        std::vector<uint8_t> whole = MapBytes(3, {{0x1000, 0x30}, {0x1040, 0x20}, {0x1100, 0x10}});
        // The 23 bytes hold the count, one whole record and 7 bytes of the second. The count still
        // says 3, but only the complete record may be used.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + 4 + 12 + 7);
        EXPECT_EQ(StackTrace::SymbolMapFromBytes(cut.data(), cut.size(), kSlide).count, 1u);
        // The claimed count times 12 does not fit in 32 bits. The result must be limited by the
        // bytes actually there, which hold one record.
        std::vector<uint8_t> huge = MapBytes(0x7fffffff, {{0x1000, 0x30}});
        EXPECT_EQ(StackTrace::SymbolMapFromBytes(huge.data(), huge.size(), kSlide).count, 1u);
        std::vector<uint8_t> negative = MapBytes(-5, {{0x1000, 0x30}});
        EXPECT_EQ(StackTrace::SymbolMapFromBytes(negative.data(), negative.size(), kSlide).count, 0u);
        // Three bytes are too few even for the count, so the map is empty.
        EXPECT_EQ(StackTrace::SymbolMapFromBytes(whole.data(), 3, kSlide).count, 0u);
        StackTrace::SymbolMap missing;
        EXPECT_FALSE(StackTrace::MapSymbolFile("/nonexistent/SymbolMap-64", missing, kSlide));
    }

    TEST(SymbolMapTool, SortsDropsDuplicatesAndEncodes)
    {
        // The repeated 0x1000 entry collapses into one, and 0x1010 goes because it lies inside
        // 0x1000 to 0x101f. Three extents remain, in ascending order.
        std::vector<kovra::symbolmap::Extent> extents = {{0x2000, 0x10}, {0x1000, 0x20}, {0x1000, 0x20}, {0x1010, 0x4}, {0x3000, 8}};
        kovra::symbolmap::Normalise(extents);
        ASSERT_EQ(extents.size(), 3u);
        // The count and both record fields are little-endian, in the same 12-byte layout that
        // MapBytes writes.
        std::vector<uint8_t> expected = {3, 0, 0, 0,                                                  //
                                         0x00, 0x10, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0,                 //
                                         0x00, 0x20, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0,                 //
                                         0x00, 0x30, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0};
        EXPECT_EQ(kovra::symbolmap::Encode(extents), expected);
    }

    TEST(SymbolMapTool, ReadsThisExecutable)
    {
        std::vector<kovra::symbolmap::Extent> extents;
        std::string error;
        ASSERT_TRUE(kovra::symbolmap::ReadFunctionExtents("/proc/self/exe", extents, error)) << error;
        EXPECT_GT(extents.size(), 100u);
        // Each extent must begin at or after the end of the one before, so the list is sorted and
        // free of overlaps, while directly adjacent functions are allowed.
        for (size_t i = 1; i < extents.size(); ++i) ASSERT_GE(extents[i].start, extents[i - 1].start + extents[i - 1].length);
        // This path is not an executable, so the read must report failure whether or not the file
        // exists.
        EXPECT_FALSE(kovra::symbolmap::ReadFunctionExtents("/etc/hostname", extents, error));
    }
}
