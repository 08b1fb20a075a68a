/*
 * Checks the handle tables of the garbage collector: how a handle number is built from slot and
 * kind, how slots are freed and reused, and when weak targets turn null. Handles come from New or
 * GetTargetHandle and are read back with GetTarget. The tests compare exact handle numbers, so
 * they rely on the fixture releasing the tables in between. GetTargetHandle does two jobs: with
 * handle 0 it takes a slot of the given kind, and with an existing handle it rewrites that slot's
 * target. The collection tests create their objects through OnCollectorThread and then collect on
 * the test's own thread.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Tests/Kovra/Gc/GcTestSupport.h"
#include "libkovra/gc/GCHandle.h"

using namespace kovra::gc;

namespace
{
class Handles : public testing::Test
{
protected:
    void SetUp() override { GarbageCollector::Initialize(); }
    // Each test counts slots from empty tables, as after a runtime shutdown.
    void TearDown() override { GCHandle::ReleaseTables(); }
    static void* NewObject() { return GC_MALLOC(32); }
};
}

TEST_F(Handles, FirstSlotsAndValues)
{
    void* object = NewObject();
    // The low three bits hold the kind plus one, and the bits above hold the slot, counted per
    // kind. The first four handles are slot 0 of four tables; the second pinned one is slot 1, so
    // (1 << 3) | 4 = 12.
    EXPECT_EQ(GCHandle::GetTargetHandle(object, 0, kHandleWeak), 1u);
    EXPECT_EQ(GCHandle::GetTargetHandle(object, 0, kHandleWeakTrackResurrection), 2u);
    EXPECT_EQ(GCHandle::New(object, false), 3u);
    EXPECT_EQ(GCHandle::New(object, true), 4u);
    EXPECT_EQ(GCHandle::New(object, true), 12u);
    for (uint32_t handle : {1u, 2u, 3u, 4u, 12u})
        EXPECT_EQ(GCHandle::GetTarget(handle), object) << handle;
    EXPECT_EQ(GCHandle::GetHandleType(12), kHandlePinned);
    EXPECT_EQ(GCHandle::GetHandleType(1), kHandleWeak);
}

TEST_F(Handles, FreedSlotIsReusedAndTableGrowsByDoubling)
{
    std::vector<uint32_t> handles;
    for (int i = 0; i < 32; ++i)
        handles.push_back(GCHandle::New(NewObject(), false));
    // 32 handles fill the first table exactly, so it has not grown yet.
    EXPECT_EQ(GCHandle::SlotCount(kHandleNormal), 32u);
    GCHandle::Free(handles[5]);
    EXPECT_EQ(GCHandle::GetTarget(handles[5]), nullptr);
    // The lowest clear bit of the hint word is taken again.
    uint32_t again = GCHandle::New(NewObject(), false);
    EXPECT_EQ(again, (5u << 3) | 3u);

    void* thirtyThird = NewObject();
    uint32_t grown = GCHandle::New(thirtyThird, false);
    // With no clear bit left the table doubles, and the first new slot is 32: (32 << 3) | 3 = 259.
    EXPECT_EQ(grown, (32u << 3) | 3u);
    EXPECT_EQ(GCHandle::SlotCount(kHandleNormal), 64u);
    EXPECT_EQ(GCHandle::GetTarget(grown), thirtyThird);
    // Old entries were carried over.
    EXPECT_NE(GCHandle::GetTarget(handles[0]), nullptr);
    EXPECT_NE(GCHandle::GetTarget(handles[31]), nullptr);
    EXPECT_EQ(GCHandle::New(NewObject(), false), (33u << 3) | 3u);
}

TEST_F(Handles, InvalidAndStaleHandles)
{
    void* object = NewObject();
    uint32_t handle = GCHandle::New(object, false);
    // Low bits 0, 5, 6 and 7 name no table, slot 40 lies past the 32 normal slots, and no weak
    // handle was made in this test. Reading gives null, freeing does nothing, and setting a target
    // hands the number back unchanged.
    for (uint32_t bad : {0u, 5u, 6u, 7u, (handle & ~7u) | 5u, (40u << 3) | 3u, (3000u << 3) | 1u})
    {
        EXPECT_EQ(GCHandle::GetTarget(bad), nullptr) << bad;
        GCHandle::Free(bad);
        EXPECT_EQ(GCHandle::GetTargetHandle(object, bad, -1), bad);
    }
    // The type is just the low three bits minus one: 7 - 1 = 6.
    EXPECT_EQ(GCHandle::GetHandleType(7), 6); // not checked
    EXPECT_EQ(GCHandle::GetTarget(handle), object);

    GCHandle::Free(handle);
    EXPECT_EQ(GCHandle::GetTarget(handle), nullptr);
    GCHandle::Free(handle);
    // Setting through a freed handle returns the number but stores nothing, so a stale handle
    // cannot bring its slot back to life.
    EXPECT_EQ(GCHandle::GetTargetHandle(NewObject(), handle, -1), handle);
    EXPECT_EQ(GCHandle::GetTarget(handle), nullptr);

    // Kind 7 allocates nothing: the next normal handle still takes slot 0.
    EXPECT_EQ(GCHandle::GetTargetHandle(object, 0, 7), 0u);
    EXPECT_EQ(GCHandle::GetTargetHandle(object, 0, 4), 0u);
    EXPECT_EQ(GCHandle::New(object, false), 3u);
}

TEST_F(Handles, ReplaceTarget)
{
    void* first = NewObject();
    void* second = NewObject();
    // A null target still takes a slot, which can be given an object later.
    uint32_t weak = GCHandle::GetTargetHandle(nullptr, 0, kHandleWeak);
    EXPECT_EQ(GCHandle::GetTarget(weak), nullptr);
    EXPECT_EQ(GCHandle::GetTargetHandle(first, weak, -1), weak);
    EXPECT_EQ(GCHandle::GetTarget(weak), first);
    GCHandle::GetTargetHandle(second, weak, -1);
    EXPECT_EQ(GCHandle::GetTarget(weak), second);
    GCHandle::GetTargetHandle(nullptr, weak, -1);
    EXPECT_EQ(GCHandle::GetTarget(weak), nullptr);

    uint32_t pinned = GCHandle::New(first, true);
    GCHandle::GetTargetHandle(second, pinned, -1);
    EXPECT_EQ(GCHandle::GetTarget(pinned), second);
}

TEST_F(Handles, WeakHandlesClearWhenTheirObjectIsCollected)
{
    uint32_t weakOnly = 0, weakAndNormal = 0, normal = 0, pinned = 0, weakNull = 0;
    // Only handle numbers leave the lambda; an object address copied to a local out here could
    // keep its object alive.
    OnCollectorThread([&] {
        weakOnly = GCHandle::GetTargetHandle(GC_MALLOC(64), 0, kHandleWeak);
        void* kept = GC_MALLOC(64);
        weakAndNormal = GCHandle::GetTargetHandle(kept, 0, kHandleWeakTrackResurrection);
        normal = GCHandle::New(kept, false);
        pinned = GCHandle::New(GC_MALLOC(64), true);
        weakNull = GCHandle::GetTargetHandle(nullptr, 0, kHandleWeak);
    });
    GarbageCollector::Collect();
    EXPECT_EQ(GCHandle::GetTarget(weakOnly), nullptr);
    EXPECT_EQ(GCHandle::GetTarget(weakNull), nullptr);
    // Live targets are read on a helper thread, so their addresses never sit on this stack.
    OnCollectorThread([&] {
        EXPECT_NE(GCHandle::GetTarget(weakAndNormal), nullptr);
        EXPECT_EQ(GCHandle::GetTarget(weakAndNormal), GCHandle::GetTarget(normal));
        EXPECT_NE(GCHandle::GetTarget(pinned), nullptr);
    });
    // Freeing a cleared weak handle just clears its slot.
    GCHandle::Free(weakOnly);
    // Slot 0 is the lowest free weak slot again, below the one weakNull holds, so the same number
    // comes back.
    EXPECT_EQ(GCHandle::GetTargetHandle(nullptr, 0, kHandleWeak), weakOnly);

    // Once the normal handle lets go, the weak one follows after the next collection.
    GCHandle::Free(normal);
    GarbageCollector::Collect();
    EXPECT_EQ(GCHandle::GetTarget(weakAndNormal), nullptr);
}

TEST_F(Handles, WeakTableGrowthKeepsLinksWorking)
{
    // 40 objects overflow the first 32 weak slots, so the table moves to a larger one while
    // earlier weak links are live. The collection must then clear the slots in the new table.
    constexpr int kCount = 40;
    std::vector<uint32_t> weak(kCount), strong(kCount);
    OnCollectorThread([&] {
        for (int i = 0; i < kCount; ++i)
        {
            void* object = GC_MALLOC(48);
            weak[i] = GCHandle::GetTargetHandle(object, 0, kHandleWeak);
            // Every other object is held by a normal handle too.
            strong[i] = i % 2 == 0 ? GCHandle::New(object, false) : 0;
        }
    });
    EXPECT_EQ(GCHandle::SlotCount(kHandleWeak), 64u);
    GarbageCollector::Collect();
    OnCollectorThread([&] {
        for (int i = 0; i < kCount; ++i)
        {
            // Even entries compare two reads of the same object; odd ones had no strong handle and
            // must have been cleared.
            if (i % 2 == 0)
                EXPECT_EQ(GCHandle::GetTarget(weak[i]), GCHandle::GetTarget(strong[i])) << i;
            else
                EXPECT_EQ(GCHandle::GetTarget(weak[i]), nullptr) << i;
        }
    });
}
