// The stream cooked meshes pass through: its growth steps and where reads stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Physics/MemoryStream.h"

TEST(MemoryStream, OwnedBufferGrowsByAPageOrTwiceTheWriteWhenAWriteReachesItsCapacity)
{
    std::vector<uint8_t> bytes(5000, 0xAB);
    MemoryStream stream(nullptr, 0);
    EXPECT_EQ(stream.write(bytes.data(), 10), 10u);
    EXPECT_EQ(stream.GetCapacity(), 4096u);
    // 10 + 4086 is exactly the capacity: the test is strictly below, so this write grows.
    stream.write(bytes.data(), 4086);
    EXPECT_EQ(stream.GetCapacity(), 8192u);
    EXPECT_EQ(stream.GetWrittenLength(), 4096u);
    stream.write(bytes.data(), 4095);
    EXPECT_EQ(stream.GetCapacity(), 8192u) << "8191 is below the capacity";
    stream.write(bytes.data(), 5000);
    EXPECT_EQ(stream.GetCapacity(), 18192u) << "a write above 4096 grows by twice its size";
    EXPECT_EQ(stream.GetWrittenLength(), 13191u);
    EXPECT_EQ(stream.GetData()[13190], 0xAB);
}

TEST(MemoryStream, ReadsStopAtTheWrittenLengthOrTheWrappedSize)
{
    const uint8_t written[3] = {1, 2, 3};
    MemoryStream owned(nullptr, 64);
    owned.write(written, 3);
    uint8_t out[16] = {};
    // The capacity is 64, but only three bytes were written.
    EXPECT_EQ(owned.read(out, 16), 3u);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 4)), (std::vector<uint8_t>{1, 2, 3, 0}));
    EXPECT_EQ(owned.read(out, 1), 0u);

    uint8_t wrapped[8] = {10, 11, 12, 13, 14, 15, 16, 17};
    MemoryStream reader(wrapped, 8);
    EXPECT_EQ(reader.read(out, 5), 5u);
    EXPECT_EQ(reader.read(out, 5), 3u);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 3)), (std::vector<uint8_t>{15, 16, 17}));
    EXPECT_EQ(reader.read(out, 5), 0u);
    EXPECT_EQ(reader.GetReadPosition(), 8u);
    // The caller's bytes are never regrown or freed by the stream.
    EXPECT_EQ(reader.write(written, 3), 0u);
    EXPECT_EQ(reader.GetData(), wrapped);
}
