/*
 * Pins exact results for two hash functions and for the handle allocator, and checks reference
 * counting of weak pointers. The hash cases compare with fixed tables or with a second route to
 * the same value, so a change to the mixing shows at once. The allocator cases depend on the order
 * of allocate and free calls, because a handle's value records which slot it uses and how often
 * that slot has been given out.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/HandleAllocator.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/WeakPtr.h"

// The published SpookyHash V2 results: the low 32 bits of the first half for messages whose byte i
// is i + 128, seeds 0 and 0.
TEST(SpookyHash, ShortMessagesGiveThePublishedResults)
{
    const uint32_t expected[16] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e, 0x53fe88a1, 0xf9f1a233,
                                   0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886, 0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9};
    uint8_t message[16];
    for (int i = 0; i < 16; ++i)
        message[i] = static_cast<uint8_t>(i + 128);
    // The length is also the index into the table, so expected[0] belongs to the empty message and
    // expected[15] to the first 15 bytes.
    for (int length = 0; length < 16; ++length)
    {
        // These two variables carry the seeds in and the hash out, so they must be set again for
        // every message.
        uint64_t h1 = 0, h2 = 0;
        SpookyHash::Hash128(message, length, &h1, &h2);
        EXPECT_EQ(static_cast<uint32_t>(h1), expected[length]) << length;
    }
}

// 192 bytes is where the block form takes over: below it the result is the short form's, from it
// on it is not, and every byte (the last included) and both seeds matter.
TEST(SpookyHash, LongFormTakesOverAt192Bytes)
{
    std::vector<uint8_t> message(400);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i * 13 + 7);
    // The long form works in blocks of 96 bytes, so 192 and 288 are whole blocks, 193 leaves one
    // byte over, 287 falls one short, and 400 leaves 16 after four blocks.
    for (size_t length : {191u, 192u, 193u, 287u, 288u, 400u})
    {
        uint64_t a1 = 1, a2 = 2, s1 = 1, s2 = 2;
        SpookyHash::Hash128(message.data(), length, &a1, &a2);
        SpookyHash::Short(message.data(), length, &s1, &s2);
        if (length < 192)
        {
            EXPECT_TRUE(a1 == s1 && a2 == s2) << length;
        }
        else
        {
            // One differing half is enough to show that another form ran, so the two halves are
            // tested together.
            EXPECT_FALSE(a1 == s1 && a2 == s2) << length;
        }

        std::vector<uint8_t> changed(message.begin(), message.begin() + length);
        // The copy ends at length, so this flips one bit in the last byte that is hashed. Below, c
        // changes only the message and d changes only the first seed, from 1 to 3.
        changed[length - 1] ^= 1;
        uint64_t c1 = 1, c2 = 2, d1 = 3, d2 = 2;
        SpookyHash::Hash128(changed.data(), length, &c1, &c2);
        SpookyHash::Hash128(message.data(), length, &d1, &d2);
        EXPECT_FALSE(c1 == a1 && c2 == a2) << length;
        EXPECT_FALSE(d1 == a1 && d2 == a2) << length;
    }
}

TEST(SpookyHash, FeedingAHash128UsesItsHalvesAsSeeds)
{
    Hash128 hash;
    // A new hash is all zero and counts as not valid. Its halves serve as seeds, so the first feed
    // must equal a direct call with seeds 0 and 0.
    EXPECT_FALSE(hash.IsValid());
    const uint32_t value = 42;
    SpookyHashInto(hash, &value, sizeof(value));
    uint64_t h1 = 0, h2 = 0;
    SpookyHash::Hash128(&value, sizeof(value), &h1, &h2);
    EXPECT_EQ(hash.GetHalf(0), h1);
    EXPECT_EQ(hash.GetHalf(1), h2);
    // Halves are little-endian over bytes 0-7 and 8-15.
    EXPECT_EQ(hash.bytes[0], static_cast<uint8_t>(h1));
    EXPECT_EQ(hash.bytes[15], static_cast<uint8_t>(h2 >> 56));
    // A second value refines the first.
    SpookyHashInto(hash, &value, sizeof(value));
    // The second round starts from the first result instead of zero, which makes the final hash
    // depend on the order of the values fed in.
    uint64_t r1 = h1, r2 = h2;
    SpookyHash::Hash128(&value, sizeof(value), &r1, &r2);
    EXPECT_EQ(hash.GetHalf(0), r1);
    EXPECT_EQ(hash.GetHalf(1), r2);
}

TEST(Hash128, TextIsTheBytesInOrderAsLowercaseHex)
{
    Hash128 hash;
    EXPECT_EQ(Hash128ToString(hash), "00000000000000000000000000000000");
    // Multiplying by 17 repeats the hex digit: 1 gives 0x11 and 14 gives 0xee. Byte 15 is then
    // replaced with 0xAB, so the text ends in eeab.
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = static_cast<uint8_t>(i * 17);
    hash.bytes[15] = 0xAB;
    EXPECT_EQ(Hash128ToString(hash), "00112233445566778899aabbccddeeab");
}

// Worked by hand from the algorithm: prefixes of "abcd" mix 0-3 tail bytes, or one whole word.
TEST(MurmurHash2A, TailAndLengthAreMixed)
{
    struct Case
    {
        uint32_t seed;
        // Indexed by length: entries 0 to 3 cover the tail bytes and entry 4 one full word without
        // a tail.
        uint32_t expected[5];
    } cases[] = {
        {0, {0x00000000, 0x0803888b, 0x618515af, 0x11589f67, 0x5c193c47}},
        {0x9747b28c, {0xe37c4f59, 0x541bc5c9, 0x2c0e0366, 0x4e0e2aa7, 0xbfd2bf11}},
        {0xd00dd00d, {0xe4263f0f, 0x46308945, 0xd6438175, 0xf02b3ccb, 0x937a9682}},
    };
    for (const Case& c : cases)
        for (uint32_t length = 0; length <= 4; ++length)
            EXPECT_EQ(MurmurHash2A("abcd", length, c.seed), c.expected[length]) << std::hex << c.seed << " " << length;
    // Thirteen bytes make three whole words and one tail byte, so the word loop and the tail are
    // both exercised.
    EXPECT_EQ(MurmurHash2A("MonoBehaviour", 13, 0xd00dd00d), 0x30d8e59bu);
}

TEST(HandleAllocator, FreedSlotsComeBackWithTheNextGeneration)
{
    HandleAllocator handles(kMemDefault);
    // The top 8 bits hold the generation and the low 24 the slot index. The first handle is thus
    // generation 1 of slot 1, and slot 0 is not handed out.
    EXPECT_EQ(handles.Allocate(), 0x01000001u);
    EXPECT_EQ(handles.Allocate(), 0x01000002u);
    handles.Free(0x01000001);
    EXPECT_FALSE(handles.IsValid(0x01000001));
    // Slot 1 is used again before a new slot is opened, now with generation 2. The old handle
    // 0x01000001 names the same slot but fails on its generation.
    EXPECT_EQ(handles.Allocate(), 0x02000001u);
    EXPECT_TRUE(handles.IsValid(0x02000001));
    EXPECT_TRUE(handles.IsValid(0x01000002));

    struct Case
    {
        // The list covers generation 0, the reserved index 0 under two generations, slot 3 which
        // has not been handed out yet, and an index far past the end.
        uint32_t handle;
    } invalid[] = {{0}, {0x00FFFFFF}, {0x01000000}, {0x02000000}, {0x01000003}, {0x01FFFFFF}};
    for (const Case& c : invalid)
        EXPECT_FALSE(handles.IsValid(c.handle)) << std::hex << c.handle;
}

TEST(HandleAllocator, GenerationsWrapAfter255Uses)
{
    HandleAllocator handles(kMemDefault);
    uint32_t handle = 0;
    for (int use = 1; use <= 257; ++use)
    {
        handle = handles.Allocate();
        EXPECT_EQ(handle & HandleAllocator::kIndexMask, 1u);
        // The generation is 8 bits wide: use 255 gives 255, use 256 gives 0 and use 257 gives 1
        // again. The handle of use 257 therefore equals that of use 1.
        EXPECT_EQ(handle >> 24, static_cast<uint32_t>(use % 256)) << use;
        // Freeing inside the loop keeps slot 1 the one that is reused, so a single slot runs
        // through all generations.
        handles.Free(handle);
    }
    EXPECT_EQ(handle >> 24, 1u);
}

TEST(HandleAllocator, FreeAllInvalidatesEverythingAndReusesFromTheTop)
{
    HandleAllocator handles(kMemDefault);
    std::vector<uint32_t> live;
    for (int i = 0; i < 3; ++i)
        live.push_back(handles.Allocate());
    handles.FreeAll();
    for (uint32_t h : live)
        EXPECT_FALSE(handles.IsValid(h));
    // After FreeAll the highest slot comes back first. The count stays at 4, which is the three
    // slots plus the reserved index 0.
    EXPECT_EQ(handles.AllocateIndex(), 3u);
    EXPECT_EQ(handles.AllocateIndex(), 2u);
    EXPECT_EQ(handles.AllocateIndex(), 1u);
    EXPECT_EQ(handles.GetSlotCount(), 4u);

    // Growth keeps earlier handles valid.
    std::vector<uint32_t> many;
    // The three freed slots were just taken again, so these allocations have to open new ones and
    // make the storage grow.
    for (int i = 0; i < 1000; ++i)
        many.push_back(handles.Allocate());
    for (uint32_t h : many)
        ASSERT_TRUE(handles.IsValid(h));
    // Unlike FreeAll, this gives up the slots themselves, the reserved one included, so the count
    // falls to 0.
    handles.Release();
    EXPECT_EQ(handles.GetSlotCount(), 0u);
}

namespace
{
struct Channel
{
    int id;
};
}

TEST(WeakPtr, SeesItsTargetUntilTheOwnerClearsIt)
{
    Channel channel{5};
    // The shared block starts with one reference, which belongs to the owner. The Release at the
    // end of the test gives it back.
    auto* data = PALVO_NEW(WeakPtr<Channel>::SharedData, kMemAudio, &channel, kMemAudio);
    EXPECT_EQ(data->GetLabel(), kMemAudio);
    EXPECT_EQ(data->GetRefCount(), 1);
    {
        WeakPtr<Channel> weak(data);
        WeakPtr<Channel> copy = weak;
        // One reference for the owner and one for each of the two weak pointers.
        EXPECT_EQ(data->GetRefCount(), 3);
        EXPECT_EQ(copy.Get()->id, 5);
        // Clearing the target leaves the block and its count alone, so weak pointers that still
        // exist read null instead of a stale address.
        data->ClearTarget();
        EXPECT_EQ(weak.Get(), nullptr);
    }
    // Leaving the inner scope destroyed both weak pointers, which leaves the owner's reference.
    EXPECT_EQ(data->GetRefCount(), 1);
    data->Release();  // the last reference deletes it
}
