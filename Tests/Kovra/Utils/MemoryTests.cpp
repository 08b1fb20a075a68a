/*
 * Exercises four small utilities without starting a runtime: a region allocator, a tagged stack
 * shared between threads, a set of startup callbacks and a reader of constants stored as bytes.
 * The allocator tests look at the region list after allocating, to see which region served a
 * request. The stack tests use nodes owned by the test, which must outlive their time on the
 * stack. The callback and string tests hand plain functions to the code, so results come back
 * through file-level globals that those tests reset themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "libkovra/utils/BlobConstant.h"
#include "libkovra/utils/Memory.h"

using namespace kovra::utils;

TEST(RegionPool, RegionSizes)
{
    struct Case
    {
        size_t request, size;
    };
    // A region has a floor of 16384 bytes, and larger requests round up to a multiple of 4096:
    // 16385 becomes 5 * 4096 = 20480, while 20480 is already a multiple and stays.
    const Case cases[] = {
        {1, 16384}, {16384, 16384}, {16385, 20480}, {20000, 20480}, {20480, 20480}, {20481, 24576}, {524288, 524288},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegionPool::RegionSizeFor(c.request), c.size) << c.request;

    // The constructor argument sizes a first region that exists before any allocation is made.
    RegionPool general(524288);
    ASSERT_EQ(general.Regions().size(), 1u);
    EXPECT_EQ(general.Regions()[0]->size, 524288u);
}

TEST(RegionPool, BlocksAreEightAligned)
{
    RegionPool pool;
    uint8_t* a = static_cast<uint8_t*>(pool.Allocate(1));
    uint8_t* b = static_cast<uint8_t*>(pool.Allocate(1));
    uint8_t* c = static_cast<uint8_t*>(pool.Allocate(9));
    // A zero-byte request still returns a usable position in the region: it lands right after c,
    // whose 9 bytes were rounded up to 16.
    uint8_t* d = static_cast<uint8_t*>(pool.Allocate(0));
    EXPECT_EQ(b - a, 8);
    EXPECT_EQ(c - b, 8);
    EXPECT_EQ(d - c, 16);
}

TEST(RegionPool, FullRegionIsAbandonedForANewOne)
{
    RegionPool pool;
    // 16288 is a multiple of 8, so rounding adds nothing and exactly 96 bytes stay free.
    pool.Allocate(16384 - 96);
    ASSERT_EQ(pool.Regions()[0]->free, 96u);

    // 104 is the next multiple of 8 above the 96 bytes left, the smallest rounded request that
    // cannot fit.
    uint8_t* big = static_cast<uint8_t*>(pool.Allocate(104));
    ASSERT_EQ(pool.Regions().size(), 2u);
    RegionPool::Region* second = pool.Regions()[1];
    EXPECT_EQ(second->size, 16384u);
    EXPECT_EQ(big, second->start);

    // Small requests keep coming from the newest region, never the old one's 96 free bytes.
    uint8_t* small = static_cast<uint8_t*>(pool.Allocate(8));
    EXPECT_EQ(small, second->start + 104);
    EXPECT_EQ(pool.Regions()[0]->free, 96u);

    // The second region has 16384 - 104 - 8 = 16272 bytes left, too few for 20000, so a third is
    // added with its size rounded up to 20480.
    pool.Allocate(20000);
    ASSERT_EQ(pool.Regions().size(), 3u);
    EXPECT_EQ(pool.Regions()[2]->size, 20480u);
}

TEST(RegionPool, ZeroedBlocks)
{
    RegionPool pool;
    // The arguments multiply: 10 * 24 gives the 240 bytes checked below.
    uint8_t* block = static_cast<uint8_t*>(pool.AllocateZeroed(10, 24));
    for (int i = 0; i < 240; ++i)
        ASSERT_EQ(block[i], 0) << i;
}

TEST(TaggedStack, EmptyPopLeavesHead)
{
    TaggedStack stack;
    stack.Init();
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.Top(), nullptr);
    // A pop that finds nothing must not count as a change, so the tag stays where Init put it.
    EXPECT_EQ(stack.Tag(), 0u);
}

TEST(TaggedStack, LastInFirstOutAndTagCountsChanges)
{
    TaggedStack stack;
    stack.Init();
    TaggedStackNode a, b;
    stack.Push(&a);
    stack.Push(&b);
    EXPECT_EQ(stack.Tag(), 2u);
    EXPECT_EQ(stack.Pop(), &b);
    EXPECT_EQ(stack.Pop(), &a);
    EXPECT_EQ(stack.Pop(), nullptr);
    // Two pushes and two successful pops make 4; the empty pop between them adds nothing.
    EXPECT_EQ(stack.Tag(), 4u);
}

TEST(TaggedStack, ManyThreadsLoseAndDuplicateNothing)
{
    constexpr int kThreads = 4;
    // Threads wait while holding up to two nodes and wanting a third, so 4 threads need at least 4
    // * 2 + 1 = 9 nodes to avoid waiting on each other forever. 64 leaves ample room.
    constexpr int kNodes = 64;
    constexpr int kRounds = 20000;
    TaggedStack stack;
    stack.Init();
    std::vector<TaggedStackNode> nodes(kNodes);
    for (TaggedStackNode& node : nodes)
        stack.Push(&node);

    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            // The gate holds early threads back until all are created, so that their rounds
            // overlap.
            while (!go.load())
                std::this_thread::yield();
            // Popping a few and pushing them back in other orders exposes a lost or doubled node.
            TaggedStackNode* held[3];
            for (int round = 0; round < kRounds; ++round)
            {
                int n = 0;
                while (n < 3)
                {
                    if (TaggedStackNode* node = stack.Pop())
                        held[n++] = node;
                }
                // The start index rotates with the round: in round 1 the order is held[1],
                // held[2], held[0].
                for (int i = 0; i < n; ++i)
                    stack.Push(held[(i + round) % n]);
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();

    // The drain runs after the joins, so nothing else touches the stack. A repeated node fails the
    // insert and ends the test at once, which also stops a list that loops back on itself from
    // being walked forever.
    std::set<TaggedStackNode*> seen;
    while (TaggedStackNode* node = stack.Pop())
        ASSERT_TRUE(seen.insert(node).second) << "node popped twice";
    EXPECT_EQ(seen.size(), size_t(kNodes));
}

namespace
{
int g_FirstRuns;
int g_SecondRuns;
std::vector<StartupCallbackSet::Callback> g_Order;
void First()
{
    ++g_FirstRuns;
    g_Order.push_back(&First);
}
void Second()
{
    ++g_SecondRuns;
    g_Order.push_back(&Second);
}
}

TEST(StartupCallbacks, EachRunsOnceInAddressOrder)
{
    g_FirstRuns = 0;
    g_SecondRuns = 0;
    g_Order.clear();
    // Its address serves as the handle that Register returns unchanged.
    int registration = 0;
    EXPECT_EQ(StartupCallbackSet::Register(&registration, &Second), &registration);
    StartupCallbackSet::Register(&registration, &First);
    StartupCallbackSet::Register(&registration, &Second);
    StartupCallbackSet::RunAll();
    EXPECT_EQ(g_FirstRuns, 1);
    EXPECT_EQ(g_SecondRuns, 1);
    ASSERT_EQ(g_Order.size(), 2u);
    // The linker decides which of the two functions has the lower address, so the test compares
    // the recorded pointers and does not expect a fixed order of names.
    EXPECT_LT(reinterpret_cast<uintptr_t>(g_Order[0]), reinterpret_cast<uintptr_t>(g_Order[1]));
}

namespace
{
// Stands in for managed strings: a heap copy of the UTF-8 bytes.
std::vector<std::string*> g_Strings;
// The list owns the strings; the caller gets a plain pointer, and the test that installs this
// factory deletes them at its end.
void* NewTestString(const char* bytes, uint32_t count)
{
    g_Strings.push_back(new std::string(bytes, count));
    return g_Strings.back();
}
}

TEST(BlobConstants, ScalarsAreCopiedBySize)
{
    const uint8_t blob[8] = {0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A};
    struct Case
    {
        uint8_t type;
        size_t bytes;
    };
    const Case cases[] = {
        {kElementBoolean, 1}, {kElementI1, 1}, {kElementU1, 1}, {kElementChar, 2}, {kElementI2, 2}, {kElementU2, 2},
        {kElementI4, 4},      {kElementU4, 4}, {kElementR4, 4}, {kElementI8, 8},   {kElementU8, 8}, {kElementR8, 8},
    };
    for (const Case& c : cases)
    {
        // One byte more than the widest scalar, so that even an 8-byte copy has a guard byte
        // behind it. The filler 0xAA does not occur in the blob, so an overrun would show.
        uint8_t destination[9];
        memset(destination, 0xAA, sizeof(destination));
        EXPECT_EQ(ReadConstantFromBlob(c.type, blob, destination), 0);
        EXPECT_EQ(memcmp(destination, blob, c.bytes), 0) << int(c.type);
        EXPECT_EQ(destination[c.bytes], 0xAA) << int(c.type);
    }
    // The bytes 78 56 34 12 are read with the lowest first, giving 0x12345678.
    uint32_t i4 = 0;
    ReadConstantFromBlob(kElementI4, blob, &i4);
    EXPECT_EQ(i4, 0x12345678u);
}

TEST(BlobConstants, ReferencesAndUnknownTypes)
{
    SetBlobStringFactory(NewTestString);
    // Pointing the variable at itself makes it non-null, so a null written by the reader can be
    // told from no write at all.
    void* reference = &reference;

    // A string constant is a four-byte length, lowest byte first, followed by its bytes. Length 0
    // gives a real empty string, whereas a null blob further down gives a null reference.
    const uint8_t empty[4] = {0, 0, 0, 0};
    EXPECT_EQ(ReadConstantFromBlob(kElementString, empty, &reference), 0);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(*static_cast<std::string*>(reference), "");

    const uint8_t text[7] = {3, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(ReadConstantFromBlob(kElementString, text, &reference), 0);
    EXPECT_EQ(*static_cast<std::string*>(reference), "abc");

    EXPECT_EQ(ReadConstantFromBlob(kElementString, nullptr, &reference), 0);
    EXPECT_EQ(reference, nullptr);

    // For these types the blob's content is ignored: the result is null although text holds a
    // valid string.
    for (uint8_t type : {kElementClass, kElementGenericInst, kElementObject, kElementSzArray})
    {
        reference = &reference;
        EXPECT_EQ(ReadConstantFromBlob(type, text, &reference), 0);
        EXPECT_EQ(reference, nullptr);
    }

    // A type the reader does not handle returns -1 and must leave the destination alone.
    uint64_t untouched = 0x1122334455667788ull;
    EXPECT_EQ(ReadConstantFromBlob(0x11 /* value type */, text, &untouched), -1);
    EXPECT_EQ(ReadConstantFromBlob(0x01 /* void */, text, &untouched), -1);
    EXPECT_EQ(untouched, 0x1122334455667788ull);

    for (std::string* s : g_Strings)
        delete s;
    g_Strings.clear();
}
