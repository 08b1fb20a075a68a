// The animation runtime's memory, its value-name table and the humanoid curve attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Dezedaz/Clip.h"
#include "Runtime/Animation/Dezedaz/ClipMuscleAttributes.h"
#include "Runtime/Animation/Dezedaz/Memory.h"
#include "Runtime/Animation/Dezedaz/ValueNames.h"

using dezedaz::memory::ChainedAllocator;

namespace
{
// Follows the next links from the first block, so an allocator that has opened none counts as
// zero.
size_t BlockCount(const ChainedAllocator& allocator)
{
    size_t n = 0;
    for (const ChainedAllocator::Block* b = allocator.GetFirstBlock(); b != nullptr; b = b->next)
        ++n;
    return n;
}

// The end of the range may equal the end of the block, so a request that fills it exactly is
// inside. The bound is the capacity, not the cursor.
bool Inside(const ChainedAllocator::Block& block, const void* p, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(p);
    return bytes >= block.data && bytes + size <= block.data + block.capacity;
}
}  // namespace

TEST(ChainedAllocator, BlocksOfSixtyFourOpenAsTheRequestsNeedAndEveryRequestLiesInsideItsBlock)
{
    ChainedAllocator allocator(64);
    void* first = allocator.Allocate(40, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(BlockCount(allocator), 1u);
    EXPECT_EQ(allocator.GetFirstBlock()->capacity, 64u);
    EXPECT_TRUE(Inside(*allocator.GetFirstBlock(), first, 40));

    // The first request took 40 of 64 bytes, which leaves at most 24. A request has to lie in one
    // block, so the second one opens another.
    void* second = allocator.Allocate(40, 16);
    EXPECT_EQ(BlockCount(allocator), 2u);
    EXPECT_EQ(allocator.GetLastBlock()->capacity, 64u);
    EXPECT_TRUE(Inside(*allocator.GetLastBlock(), second, 40));

    void* third = allocator.Allocate(100, 16);
    EXPECT_EQ(BlockCount(allocator), 3u);
    // A request larger than the block size gets a block to suit it: 100 bytes plus 15, the most
    // that aligning to 16 can skip. Wherever the data starts, the aligned request still fits.
    EXPECT_EQ(allocator.GetLastBlock()->capacity, 115u);
    EXPECT_TRUE(Inside(*allocator.GetLastBlock(), third, 100));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(third) % 16, 0u);
    // Written to the last byte: the address checker sees any byte past what the block was given.
    std::memset(first, 1, 40);
    std::memset(second, 2, 40);
    std::memset(third, 3, 100);
    // The oversized block holds its whole capacity, not only the request.
    std::memset(allocator.GetLastBlock()->data, 4, allocator.GetLastBlock()->capacity);
    allocator.Deallocate(third);
    EXPECT_EQ(BlockCount(allocator), 3u);
}

TEST(ChainedAllocator, ReserveMakesOneBlockAndNothingForZero)
{
    ChainedAllocator allocator(64);
    allocator.Reserve(0);
    EXPECT_EQ(allocator.GetFirstBlock(), nullptr);
    EXPECT_EQ(allocator.GetCursor(), nullptr);

    allocator.Reserve(300);
    ASSERT_EQ(BlockCount(allocator), 1u);
    EXPECT_EQ(allocator.GetFirstBlock()->capacity, 300u);
    // The two requests need 296 of the 300 bytes, and aligning the start to 4 can skip at most 3,
    // so both fit without a second block.
    void* a = allocator.Allocate(200, 4);
    void* b = allocator.Allocate(96, 4);
    EXPECT_EQ(BlockCount(allocator), 1u);
    EXPECT_TRUE(Inside(*allocator.GetFirstBlock(), a, 200));
    EXPECT_TRUE(Inside(*allocator.GetFirstBlock(), b, 96));

    const uint8_t* cursor = allocator.GetCursor();
    allocator.Reserve(0);
    EXPECT_EQ(allocator.GetCursor(), cursor);
    EXPECT_EQ(BlockCount(allocator), 1u);

    // With blocks there, a reservation always starts a new block of at least the block size.
    allocator.Reserve(10);
    // The 10 bytes asked for are raised to the block size of 64, and the cursor moves to the new
    // block although the old one stays in the chain.
    EXPECT_EQ(BlockCount(allocator), 2u);
    EXPECT_EQ(allocator.GetLastBlock()->capacity, 64u);
    EXPECT_EQ(allocator.GetCursor(), allocator.GetLastBlock()->data);
    allocator.Release();
    EXPECT_EQ(allocator.GetFirstBlock(), nullptr);
}

TEST(OffsetPtr, ARecordCopiedToAnotherAddressReadsTheSame)
{
    // The size is large enough for the record and its array to share one block, which makes
    // everything from the record to the cursor one run of bytes that can be copied.
    ChainedAllocator allocator(4096);
    dezedaz::ValueArrayConstant* constant = dezedaz::CreateValueArrayConstant(6, 3, allocator);
    ASSERT_EQ(constant->m_Count, 3u);
    constant->m_ValueArray[1].m_ID = 77;
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(constant);
    const size_t size = static_cast<size_t>(allocator.GetCursor() - begin);

    void* moved = std::aligned_alloc(16, 256);
    std::memset(moved, 0, 256);
    std::memcpy(moved, begin, size);
    const dezedaz::ValueArrayConstant* copy = static_cast<const dezedaz::ValueArrayConstant*>(moved);
    ASSERT_FALSE(copy->m_ValueArray.IsNull());
    // The copy's pointer resolves against its own address, so it lands in the copied array. A
    // stored absolute address would make the two equal and leave the copy reading the old block.
    EXPECT_NE(copy->m_ValueArray.Get(), constant->m_ValueArray.Get());
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(copy->m_ValueArray[i].m_Type, 6u);
        EXPECT_EQ(copy->m_ValueArray[i].m_Index, i);
    }
    EXPECT_EQ(copy->m_ValueArray[1].m_ID, 77u);
    std::free(moved);

    // A zero offset is null wherever the field lies.
    dezedaz::OffsetPtr<int> none;
    EXPECT_EQ(none.Get(), nullptr);
}

TEST(ValueArrayConstant, LookupCopiesAndTheEmptyCases)
{
    ChainedAllocator allocator(4096);
    dezedaz::ValueArrayConstant* constant = dezedaz::CreateValueArrayConstant(1, 4, allocator);
    const uint32_t ids[4] = {5, 9, 5, 2};
    for (uint32_t i = 0; i < 4; ++i)
        constant->m_ValueArray[i].m_ID = ids[i];
    // Identifier 5 stands at 0 and 2, and the search gives the first. An absent identifier or a
    // null table gives -1, since 0 is a real position.
    EXPECT_EQ(dezedaz::FindValueIndex(constant, 5), 0);
    EXPECT_EQ(dezedaz::FindValueIndex(constant, 2), 3);
    EXPECT_EQ(dezedaz::FindValueIndex(constant, 7), -1);
    EXPECT_EQ(dezedaz::FindValueIndex(nullptr, 5), -1);

    dezedaz::ValueArrayConstant* empty = dezedaz::CreateValueArrayConstant(1, 0, allocator);
    // A table with no values is still a record, but its array is null, so the search must not read
    // an element of it.
    EXPECT_TRUE(empty->m_ValueArray.IsNull());
    EXPECT_EQ(dezedaz::FindValueIndex(empty, 0), -1);

    dezedaz::ValueArrayConstant* copy = dezedaz::CopyValueArrayConstant(constant, 2, allocator);
    ASSERT_EQ(copy->m_Count, 2u);
    EXPECT_EQ(copy->m_ValueArray[0].m_ID, 5u);
    EXPECT_EQ(copy->m_ValueArray[1].m_ID, 9u);
    EXPECT_EQ(copy->m_ValueArray[1].m_Index, 1u);
    dezedaz::DestroyValueArrayConstant(nullptr, allocator);
}

TEST(ValueNames, IdentifiersAreTheCrcOfTheNames)
{
    // The expected numbers are literals, not a CRC worked out here, so a change to the hash or to
    // the order of the table shows up.
    EXPECT_EQ(dezedaz::GetValueNameId(0), 3187964512u);  // "T"
    EXPECT_EQ(dezedaz::GetValueNameId(43), 2105523844u); // "GravityWeight"
    EXPECT_EQ(dezedaz::GetValueNameId(92), 4174552735u); // "PositionX"
    EXPECT_STREQ(dezedaz::GetValueNameTable()[95].name, "QuaternionX");
    EXPECT_STREQ(dezedaz::GetValueNameTable()[102].name, "DynamicCurve");
    EXPECT_EQ(dezedaz::GetValueNameTable(), dezedaz::GetValueNameTable());
}

TEST(ClipMuscleAttributes, NamesAreFoundByTheirCrcAtTheirPositions)
{
    dezedaz::InitClipMuscleAttributes();
    EXPECT_EQ(dezedaz::FindClipMuscleAttribute(154468001u), 0);  // "MotionT.x"
    struct Case
    {
        const char* name;
        int32_t position;
    };
    // The rows sit at both ends of each run of names, such as 94 and 133 for the fingers, so a
    // name added or lost inside a run moves the later positions. The two rows that differ only in
    // letter case must miss.
    const Case cases[] = {
        {"MotionT.x", 0},
        {"RootQ.w", 13},
        {"LeftFootT.x", 14},
        {"RightHandQ.w", 41},
        {"Spine Front-Back", 42},
        {"Right Hand In-Out", 93},
        {"LeftHand.Thumb.1 Stretched", 94},
        {"RightHand.Little.3 Stretched", 133},
        {"SpineTDOF.x", 134},
        {"RightShoulderTDOF.z", 154},
        {"motionT.x", -1},
        {"RootQ.W", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dezedaz::FindClipMuscleAttribute(dezedaz::CRC32OfText(c.name)), c.position) << c.name;
}

TEST(ClipMuscleConstant, ANewOneHoldsItsDefaults)
{
    // Zeroed memory would not pass here: the -1 indices, the stop time of 1 and the unit scale and
    // rotation have to come from the initialisers.
    const dezedaz::ClipMuscleConstant muscle;
    for (int32_t index : muscle.m_IndexArray)
        EXPECT_EQ(index, -1);
    EXPECT_EQ(muscle.m_StopTime, 1.0f);
    EXPECT_TRUE(muscle.m_KeepOriginalPositionY);
    EXPECT_FALSE(muscle.m_LoopTime);
    EXPECT_TRUE(muscle.m_Clip.IsNull());
    EXPECT_EQ(muscle.m_DeltaPose.m_RootX, dezedaz::xform());
    EXPECT_EQ(muscle.m_DeltaPose.m_RootX.q, dezedaz::float4(0, 0, 0, 1));
    EXPECT_EQ(muscle.m_DeltaPose.m_GoalArray[3].m_X.s, dezedaz::float4(1, 1, 1, 1));
    EXPECT_EQ(muscle.m_DeltaPose.m_LeftHandPose.m_GrabX.q.w, 1.0f);
    EXPECT_EQ(muscle.m_DeltaPose.m_DoFArray[51], 0.0f);
    const dezedaz::ValueConstant value;
    EXPECT_EQ(value.m_Type, 10u);
}
