/*
 * Checks the bytes a BlobWriter leaves in its vector. Each test pushes a root block, writes fields
 * at the cursor, and then compares the stored 64-bit offset, the reported placement and the cursor
 * with values worked out by hand. Blocks and pointers depend on order: a non-null pointer asks for
 * a new block, and the next Push supplies its target.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/BlobWriter.h"

namespace
{
int64_t StoredOffset(const std::vector<uint8_t>& blob, size_t at)
{
    int64_t v;
    std::memcpy(&v, blob.data() + at, 8);
    return v;
}
}

TEST(BlobWriter, PointersAreStoredRelativeToTheirField)
{
    struct Case
    {
        size_t alignment;
        int64_t offset;
        size_t size;
    };
    // A 40-byte root with a pointer field at 8 to a 12-byte record.
    for (const Case& c : {Case{8, 32, 52}, Case{16, 40, 60}})
    {
        std::vector<uint8_t> blob;
        BlobWriter writer(blob, 0);
        EXPECT_TRUE(writer.NeedsNewBlock());
        writer.Push(40, nullptr, c.alignment);
        const uint64_t plain = 0x1122334455667788ull;
        writer.WriteValue(&plain, 8);
        BlobWriter::Placement placement;
        writer.WriteOffsetPtr(true, &placement, c.alignment);
        EXPECT_TRUE(writer.NeedsNewBlock());
        writer.Push(12, nullptr, c.alignment);
        // The target starts at the root's 40 bytes rounded up to the alignment. With 8 it stays at
        // 40, so the offset is 40 - 8 = 32 and the size 40 + 12 = 52; with 16 it moves to 48,
        // giving 40 and 60.
        EXPECT_EQ(blob.size(), c.size) << c.alignment;
        EXPECT_EQ(StoredOffset(blob, 8), c.offset) << c.alignment;
        EXPECT_EQ(placement.field, 8u);
        EXPECT_EQ(placement.target, 8u + static_cast<size_t>(c.offset));
        // This is the size before padding, so it stays 40 even when the target moves to 48.
        EXPECT_EQ(placement.sizeBefore, 40u);
    }
}

TEST(BlobWriter, NullPointersAndPointerWidths)
{
    std::vector<uint8_t> blob;
    BlobWriter writer(blob, 0);
    writer.Push(16, nullptr, 16);
    BlobWriter::Placement placement;
    writer.WriteOffsetPtr(false, &placement, 16);
    // A null pointer stores offset 0 and opens no block, yet the cursor still moves past the
    // field.
    EXPECT_FALSE(writer.NeedsNewBlock());
    EXPECT_EQ(StoredOffset(blob, 0), 0);
    EXPECT_EQ(placement.field, BlobWriter::kNoPlacement);
    EXPECT_EQ(writer.Current().cursor, 8u);

    // Platforms without 64-bit pointers advance by 4 per pointer field.
    std::vector<uint8_t> small;
    BlobWriter narrow(small, 0, 9);
    EXPECT_FALSE(narrow.Uses64BitPointers());
    narrow.Push(8, nullptr, 4);
    narrow.WriteOffsetPtr(false, nullptr, 4);
    EXPECT_EQ(narrow.Current().cursor, 4u);
    for (int platform : {-2, 19, 20, 25})
        EXPECT_TRUE(BlobWriter::Uses64BitPointers(platform)) << platform;
}
