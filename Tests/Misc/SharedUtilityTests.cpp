/*
 * Puts three small runtime helpers through short scenarios with hand-checked results. Mutual
 * reference lists are linked, relinked and emptied step by step, with the two-way invariant
 * checked again after most changes. Vertex welding runs on tiny meshes where the new numbering can
 * be worked out by hand, with and without per-vertex records and with nothing to merge. The last
 * test copies and assigns GUI events, then changes the source, to show that a copy keeps its own
 * command name.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Input/GUIEventData.h"
#include "Runtime/Misc/MutualReferenceList.h"
#include "Runtime/Misc/VertexWelding.h"

namespace
{
// Checks the two-way invariant of every list given.
void ExpectConsistent(std::initializer_list<const MutualReferenceList*> lists)
{
    for (const MutualReferenceList* list : lists)
    {
        for (size_t p = 0; p < list->GetSize(); ++p)
        {
            const auto& link = list->GetLink(p);
            // A negative partner index marks the partner as a single MutualReference, otherwise it
            // is another list. The index must be tested first, because partner needs a cast to the
            // right type.
            if (link.partnerIndex < 0)
            {
                const MutualReference* single = static_cast<const MutualReference*>(link.partner);
                EXPECT_EQ(single->target, list);
                EXPECT_EQ(single->index, static_cast<int64_t>(p));
            }
            else
            {
                const MutualReferenceList* partner = static_cast<const MutualReferenceList*>(link.partner);
                // Following a link and then its back link must return to this list at position p,
                // so an entry that moves has to update its partner's index too.
                const auto& back = partner->GetLink(static_cast<size_t>(link.partnerIndex));
                EXPECT_EQ(back.partner, list);
                EXPECT_EQ(back.partnerIndex, static_cast<int64_t>(p));
            }
        }
    }
}

// Record values are unsigned words, so a float goes in as its bit pattern; memcpy does this
// without breaking the aliasing rules.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
}

TEST(MutualReferenceList, LinksStayTwoWayThroughRemovals)
{
    MutualReferenceList a, b, c;
    MutualReference s1, s2;
    MutualReferenceList::Link(a, b);
    MutualReferenceList::Link(a, c);
    MutualReferenceList::Link(b, c);
    MutualReferenceList::LinkSingle(a, s1);
    MutualReferenceList::Link(a, a);  // a list linked to itself: two entries pointing at each other
    ExpectConsistent({&a, &b, &c});
    // One entry each for b, c and s1, plus two for the self link.
    EXPECT_EQ(a.GetSize(), 5u);

    // Relinking a single link moves it.
    MutualReferenceList::LinkSingle(b, s1);
    EXPECT_EQ(s1.target, &b);
    ExpectConsistent({&a, &b, &c});

    // Unlinking a list whose last entry is a single link updates that link's index.
    MutualReferenceList::LinkSingle(c, s2);
    MutualReferenceList::UnlinkAll(a);
    EXPECT_EQ(a.GetSize(), 0u);
    // Before this, b held a, c and s1, and c held a, b and s2. s2 was third, at index 2, so with
    // two entries left its index has to change.
    EXPECT_EQ(b.GetSize(), 2u);
    EXPECT_EQ(c.GetSize(), 2u);
    ExpectConsistent({&a, &b, &c});

    MutualReferenceList::UnlinkAll(c);
    EXPECT_EQ(s2.target, nullptr);
    EXPECT_EQ(s2.index, -1);
    EXPECT_EQ(b.GetSize(), 1u);
    ExpectConsistent({&b});
    MutualReferenceList::UnlinkSingle(s1);
    EXPECT_EQ(b.GetSize(), 0u);
    MutualReferenceList::UnlinkSingle(s1);  // already unlinked: nothing happens
}

TEST(WeldVertices, MergesEqualPositionsWithMatchingRecords)
{
    // By position alone, vertices 0, 2 and 4 coincide, as do 1 and 3; the records decide which of
    // these may merge.
    std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}};
    std::vector<WeldVertexRecord> records(6);
    for (WeldVertexRecord& r : records)
        std::fill(std::begin(r.values), std::end(r.values), 0u);
    records[2].values[0] = Bits(1e-7f);  // within tolerance of vertex 0
    // Read as a float, the bit pattern 1 is about 1.4e-45 and would pass the tolerance, so only a
    // bitwise compare keeps vertex 3 apart.
    records[3].values[4] = 1;            // bit-compared value differs from vertex 1
    records[4].values[1] = Bits(1e-5f);  // outside tolerance
    std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5};
    std::vector<uint16_t> remap;
    ASSERT_TRUE(WeldVertices(positions, &records, indices, remap));
    // Old index to new index: 2 folds into 0, and the survivors 3, 4 and 5 close up to 2, 3 and 4.
    EXPECT_EQ(remap, (std::vector<uint16_t>{0, 1, 0, 2, 3, 4}));
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 0, 2, 3, 4}));
    ASSERT_EQ(positions.size(), 5u);
    EXPECT_EQ(positions[4], Vector3f(2, 0, 0));
    EXPECT_EQ(records.size(), 5u);
    // Old vertex 3 is now vertex 2, so its record must have moved along with its position.
    EXPECT_EQ(records[2].values[4], 1u);

    // Without records only positions count.
    std::vector<Vector3f> plain = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
    std::vector<uint16_t> tri = {2, 1, 0};
    ASSERT_TRUE(WeldVertices(plain, nullptr, tri, remap));
    EXPECT_EQ(tri, (std::vector<uint16_t>{0, 1, 0}));
}

TEST(WeldVertices, NothingToMergeLeavesEverythingAsItWas)
{
    for (size_t n : {0u, 1u, 3u})
    {
        std::vector<Vector3f> positions;
        for (size_t i = 0; i < n; ++i)
            positions.push_back(Vector3f(static_cast<float>(i), -0.0f, 5.0f));
        const std::vector<Vector3f> before = positions;
        std::vector<uint16_t> indices = {0, 0, 0};
        std::vector<uint16_t> remap;
        // False means nothing merged, but remap is still filled with the identity for all n
        // vertices.
        EXPECT_FALSE(WeldVertices(positions, nullptr, indices, remap)) << n;
        EXPECT_EQ(positions.size(), before.size());
        EXPECT_EQ(indices, (std::vector<uint16_t>{0, 0, 0}));
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(remap[i], i);
    }
}

TEST(GUIEventData, CopiesOwnTheirCommandName)
{
    GUIEventData fresh(2);
    EXPECT_EQ(fresh.type, 11);
    EXPECT_EQ(fresh.displayIndex, 2);
    EXPECT_EQ(fresh.GetCommandName(), nullptr);

    GUIEventData event;
    event.type = 0;
    event.clickCount = 3;
    event.SetCommandName("Copy");
    GUIEventData copy(event);
    GUIEventData assigned;
    assigned.SetCommandName("Old");
    assigned = event;
    // Changing the source after both copies would show through if they shared its string.
    event.SetCommandName("Paste");
    EXPECT_STREQ(copy.GetCommandName(), "Copy");
    EXPECT_STREQ(assigned.GetCommandName(), "Copy");
    EXPECT_EQ(assigned.clickCount, 3);
    GUIEventData& alias = assigned;
    assigned = alias;  // assignment to itself keeps the name
    EXPECT_STREQ(assigned.GetCommandName(), "Copy");
    // Assigning from an event without a name must clear the old "Paste".
    event = fresh;
    EXPECT_EQ(event.GetCommandName(), nullptr);
}
