/*
 * Checks a byte stream between one writer and one reader, in a fixed ring and in a buffer that
 * grows. The writer reserves space, fills it and submits; the reader reads and then releases,
 * which gives the space back. The two sides mirror each other's calls, with the same sizes and
 * alignments in the same order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Threads/StreamingRingBuffer.h"
#include "Tests/Allocator/AllocatorTestSupport.h"

namespace
{
// Odd sizes, so that values, padding and wrap points fall everywhere in the ring.
uint32_t ChunkSize(uint32_t i)
{
    // The remainder is 0 to 610, so sizes run from 1 to 611 and fit the 700-byte scratch vector; i
    // = 1 gives 1 + 110 = 111.
    return 1 + (i * 97 + 13) % 611;
}

TEST(StreamingRingBuffer, OneProducerAndOneConsumerPassOddSizedBlocksInOrder)
{
    StreamingRingBuffer ring(StreamingRingBuffer::kModeRing, 4096);
    constexpr uint32_t kMessages = 20000;
    std::thread producer([&] {
        std::vector<uint8_t> data(700);
        for (uint32_t i = 0; i < kMessages; ++i)
        {
            const uint32_t size = ChunkSize(i);
            ring.WriteValue<uint32_t>(i);
            ring.WriteValue<uint32_t>(size);
            // Alignments cycle through 4, 8, 16 and 32. The producer sends the index and the size
            // but not the alignment, so the consumer works it out from i again.
            const uint32_t alignment = 4u << (i % 4);
            Fill(data.data(), size, static_cast<uint8_t>(i));
            std::memcpy(ring.WriteReserve(size, alignment), data.data(), size);
            ring.WriteSubmitData();
        }
    });
    // Written by the consumer alone and read after join, so a plain integer is enough.
    uint32_t bad = 0;
    std::thread consumer([&] {
        for (uint32_t i = 0; i < kMessages; ++i)
        {
            const uint32_t index = ring.ReadValue<uint32_t>();
            const uint32_t size = ring.ReadValue<uint32_t>();
            const void* block = ring.ReadData(size, 4u << (i % 4));
            if (index != i || size != ChunkSize(i) || !IsAligned(block, 4u << (i % 4)) || !Holds(block, size, static_cast<uint8_t>(i)))
                ++bad;
            ring.ReadReleaseData();
        }
    });
    producer.join();
    consumer.join();
    EXPECT_EQ(0u, bad);
}

TEST(StreamingRingBuffer, StreamsABlockThreeTimesTheRingWhileTheReaderConsumes)
{
    StreamingRingBuffer ring(StreamingRingBuffer::kModeRing, 8192);
    // 24653 bytes through an 8192-byte ring: the writer can finish only if the reader frees space
    // meanwhile, so the two need separate threads. The last argument passed by both is 4096 - 64 =
    // 4032.
    const uint32_t size = 3 * 8192 + 77;
    std::vector<uint8_t> source(size), received(size);
    Fill(source.data(), size, 42);
    int waits = 0;
    ring.SetWriterWaitCallback([](int starting, double, void* user) { *static_cast<int*>(user) += starting; }, &waits);
    std::thread producer([&] { ring.WriteStreamingData(source.data(), size, 16, ring.GetHalfSize() - 64); });
    bool ok = false;
    std::thread consumer([&] { ok = ring.ReadStreamingData(received.data(), size, 16, ring.GetHalfSize() - 64); });
    producer.join();
    consumer.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(source, received);
}

TEST(StreamingRingBuffer, AWriteThatDoesNotFitBeforeTheEndStartsTheNextLap)
{
    StreamingRingBuffer ring(StreamingRingBuffer::kModeRing, 256);
    const uint8_t* base = static_cast<const uint8_t*>(ring.GetBuffer());
    EXPECT_EQ(base, ring.WriteReserve(200));
    ring.WriteSubmitData();
    EXPECT_EQ(base, ring.ReadData(200));
    // Both sides run on one thread here, so the 200 bytes are released before the next reserve; a
    // writer left waiting for the reader would never return.
    ring.ReadReleaseData();
    // 200 + 100 passes the end: both sides move to offset 0 of the next lap.
    EXPECT_EQ(base, ring.WriteReserve(100));
    ring.WriteSubmitData();
    EXPECT_EQ(base, ring.ReadData(100));
    ring.ReadReleaseData();
    EXPECT_EQ(base + 104, ring.WriteReserve(8, 8)) << "aligned after the 100 bytes";
    ring.WriteSubmitData();
    EXPECT_EQ(base + 104, ring.ReadData(8, 8));
    EXPECT_TRUE(IsAligned(base, 64));
}

TEST(StreamingRingBuffer, GrowableBufferGrowsInStepsAndReadsBack)
{
    StreamingRingBuffer buffer(StreamingRingBuffer::kModeGrowable, 0);
    buffer.WriteValue<uint32_t>(7);
    EXPECT_EQ(4u, buffer.GetAllocatedSize());
    EXPECT_EQ(8192u, buffer.GetHalfSize() * 2) << "grown by the step, not by the request";
    std::vector<uint8_t> big(20000);
    Fill(big.data(), big.size(), 9);
    std::memcpy(buffer.WriteReserve(20000), big.data(), big.size());
    EXPECT_EQ(8192u + 20000u, buffer.GetHalfSize() * 2) << "a request larger than the step grows by the request";
    // 4 + 20000 + 5000 = 25004 bytes of payload, within the 28192 now reserved.
    buffer.WriteStreamingData(big.data(), 5000, 4, 1000);
    EXPECT_EQ(7u, buffer.ReadValue<uint32_t>());
    EXPECT_TRUE(Holds(buffer.ReadData(20000), 20000, 9));
    std::vector<uint8_t> back(5000);
    EXPECT_TRUE(buffer.ReadStreamingData(back.data(), 5000, 4, 1000));
    EXPECT_TRUE(Holds(back.data(), 5000, 9));
    EXPECT_EQ(nullptr, buffer.ReadData(4)) << "nothing past what was written";

    // A read-only view over the finished stream reads the same.
    StreamingRingBuffer view;
    view.CreateReadOnly(buffer.GetBuffer(), buffer.GetAllocatedSize());
    EXPECT_EQ(7u, view.ReadValue<uint32_t>());
    EXPECT_TRUE(Holds(view.ReadData(20000), 20000, 9));
    // A null destination still consumes the 5000 bytes: the next read finds the end of the stream.
    EXPECT_TRUE(view.ReadStreamingData(nullptr, 5000, 4, 1000));
    EXPECT_EQ(nullptr, view.ReadData(1));

    buffer.ResetGrowable();
    EXPECT_EQ(0u, buffer.GetAllocatedSize());
}
}
