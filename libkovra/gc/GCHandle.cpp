/*
 * Keeps four tables of slots, one for each handle kind, and turns a slot number and its kind into
 * the 32-bit handle that callers hold. A bitmap records which slots are live, and a parallel array
 * holds the targets: plain pointers in collector-scanned memory for the strong kinds, hidden links
 * that the collector can clear for the weak ones. Allocation searches from a hint, wraps around
 * and doubles the table when it is full. Later calls decode the handle and check its bit before
 * touching the entry. One mutex guards all the tables, as growing replaces both arrays.
 */
#include "libkovra/gc/GCHandle.h"

#include <cstring>

#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/os/Threading.h"
#include "libkovra/utils/Memory.h"

namespace kovra::gc
{
namespace
{
// One bit in bitmap for each element of entries, so slotCount is a multiple of 32: it starts at 32
// and doubles. It is 0, with both arrays null, until the first handle. hint is the bitmap word
// where the next search starts.
struct HandleTable
{
    uint32_t* bitmap;
    void** entries;
    uint32_t slotCount;
    uint8_t kind;
    uint32_t hint : 24;
};

// Indexed by kind, so the order must match the values of GCHandleKind.
HandleTable g_Tables[4] = {
    {nullptr, nullptr, 0, kHandleWeak, 0},
    {nullptr, nullptr, 0, kHandleWeakTrackResurrection, 0},
    {nullptr, nullptr, 0, kHandleNormal, 0},
    {nullptr, nullptr, 0, kHandlePinned, 0},
};

// Created on first use and never deleted, so it remains usable while static objects are being
// destroyed at exit.
os::FastMutex& HandleMutex()
{
    static os::FastMutex* mutex = new os::FastMutex();
    return *mutex;
}

// Relies on both weak kinds having lower values than the strong ones.
bool IsWeak(const HandleTable& table) { return table.kind <= kHandleWeakTrackResurrection; }

// Strong entries live in uncollectable memory that the collector scans, which is what keeps their
// objects alive. Weak entries come from the runtime's allocator, so each array must be released by
// the function that matches its kind.
void** NewEntries(const HandleTable& table, uint32_t count)
{
    size_t bytes = sizeof(void*) * count;
    if (IsWeak(table))
        return static_cast<void**>(utils::RuntimeCalloc(count, sizeof(void*)));
    return static_cast<void**>(AllocateFixed(bytes, 0));
}

// Lowest clear bit of the first word in [from, to) that is not full; -1 when all are full.
int64_t FindFreeSlot(HandleTable& table, uint32_t from, uint32_t to)
{
    for (uint32_t word = from; word < to; ++word)
    {
        uint32_t bits = table.bitmap[word];
        if (bits != 0xFFFFFFFFu)
        {
            // Remembers the word for the next search. With word 1 holding 0x0000000F, the lowest
            // clear bit is 4 and the slot is 1 * 32 + 4 = 36.
            table.hint = word;
            return int64_t(word) * 32 + __builtin_ctz(~bits);
        }
    }
    return -1;
}

// Doubles a full table and returns the first new slot: 32 slots become 64, the result is 32 and
// the hint is word 1. Handles stay valid, since slots keep their numbers. The caller holds the
// mutex.
uint32_t Grow(HandleTable& table)
{
    uint32_t oldCount = table.slotCount;
    uint32_t newCount = oldCount * 2;
    uint32_t* bitmap = static_cast<uint32_t*>(utils::RuntimeCalloc(newCount / 32, sizeof(uint32_t)));
    memcpy(bitmap, table.bitmap, oldCount / 32 * sizeof(uint32_t));
    utils::RuntimeFree(table.bitmap);
    table.bitmap = bitmap;

    void** entries = NewEntries(table, newCount);
    if (IsWeak(table))
    {
        // No collection may clear a link between reading an old entry and linking the new one.
        GarbageCollector::Disable();
        memcpy(entries, table.entries, oldCount * sizeof(void*));
        for (uint32_t slot = 0; slot < oldCount; ++slot)
        {
            // The collector knows a weak link by the address of its entry, so each one is removed
            // at its old place and added at its new one. A target already collected reads as null
            // and gets no new link.
            void* target = GarbageCollector::GetWeakLink(&table.entries[slot]);
            if (table.entries[slot] != nullptr)
                GarbageCollector::RemoveWeakLink(&table.entries[slot]);
            entries[slot] = nullptr;
            if (target != nullptr)
                GarbageCollector::AddWeakLink(&entries[slot], target);
        }
        utils::RuntimeFree(table.entries);
        GarbageCollector::Enable();
    }
    else
    {
        memcpy(entries, table.entries, oldCount * sizeof(void*));
        FreeFixed(table.entries);
    }
    table.entries = entries;
    table.slotCount = newCount;
    table.hint = oldCount / 32;
    return oldCount;
}

uint32_t AllocateHandle(HandleTable& table, void* object)
{
    os::FastMutexLock lock(HandleMutex());
    if (table.slotCount == 0)
    {
        table.slotCount = 32;
        table.entries = NewEntries(table, 32);
        table.bitmap = static_cast<uint32_t*>(utils::RuntimeCalloc(1, sizeof(uint32_t)));
        table.hint = 0;
    }
    uint32_t words = table.slotCount / 32;
    uint32_t hint = table.hint;
    int64_t slot = FindFreeSlot(table, hint, words);
    // Free does not move the hint back, so slots released below it are found only by this second
    // search.
    if (slot < 0 && hint > 0)
        slot = FindFreeSlot(table, 0, hint);
    if (slot < 0)
        slot = Grow(table);

    uint32_t index = static_cast<uint32_t>(slot);
    table.bitmap[index / 32] |= 1u << (index % 32);
    if (IsWeak(table))
    {
        table.entries[index] = nullptr;
        if (object != nullptr)
            GarbageCollector::AddWeakLink(&table.entries[index], object);
    }
    else
        table.entries[index] = object;
    // The kind is stored plus one, so no handle is 0. Slot 5 of the normal table gives (5 << 3) |
    // 3 = 43.
    return (index << 3) | (uint32_t(table.kind) + 1);
}

// The table and slot a handle names while it is live; null otherwise. Called under the handle mutex.
HandleTable* LiveTable(uint32_t handle, uint32_t* slot)
{
    // Handle 0 decodes to kind -1 and is refused here. 43 gives 43 & 7 = 3, so kind 2, and slot 43
    // >> 3 = 5.
    int32_t kind = GCHandle::GetHandleType(handle);
    if (kind < 0 || kind > 3)
        return nullptr;
    HandleTable& table = g_Tables[kind];
    uint32_t index = handle >> 3;
    if (index >= table.slotCount || (table.bitmap[index / 32] & (1u << (index % 32))) == 0)
        return nullptr;
    *slot = index;
    return &table;
}
}

// A null object still takes a slot and gets a live handle, whose target can be set later.
uint32_t GCHandle::New(void* object, bool pinned) { return AllocateHandle(g_Tables[pinned ? kHandlePinned : kHandleNormal], object); }

uint32_t GCHandle::GetTargetHandle(void* object, uint32_t handle, int32_t kind)
{
    if (kind >= 0 && kind <= 3)
        return AllocateHandle(g_Tables[kind], object);
    if (kind != -1)
        return 0;
    // Taken only for a replacement, since AllocateHandle above locks for itself. A handle that is
    // not live is returned unchanged and nothing is stored.
    os::FastMutexLock lock(HandleMutex());
    uint32_t slot;
    HandleTable* table = LiveTable(handle, &slot);
    if (table == nullptr)
        return handle;
    if (IsWeak(*table))
    {
        // The old target's link goes first, so the entry is never registered for two objects.
        if (table->entries[slot] != nullptr)
            GarbageCollector::RemoveWeakLink(&table->entries[slot]);
        if (object != nullptr)
            GarbageCollector::AddWeakLink(&table->entries[slot], object);
    }
    else
        table->entries[slot] = object;
    return handle;
}

void* GCHandle::GetTarget(uint32_t handle)
{
    // Needed even for a read: Grow may be releasing the entries array on another thread.
    os::FastMutexLock lock(HandleMutex());
    uint32_t slot;
    HandleTable* table = LiveTable(handle, &slot);
    if (table == nullptr)
        return nullptr;
    if (IsWeak(*table))
        return GarbageCollector::GetWeakLink(&table->entries[slot]);
    return table->entries[slot];
}

// Does nothing for 0 or a handle already freed. Once its slot is given out again, the same value
// names the new object.
void GCHandle::Free(uint32_t handle)
{
    os::FastMutexLock lock(HandleMutex());
    uint32_t slot;
    HandleTable* table = LiveTable(handle, &slot);
    if (table == nullptr)
        return;
    if (IsWeak(*table))
    {
        if (table->entries[slot] != nullptr)
            GarbageCollector::RemoveWeakLink(&table->entries[slot]);
    }
    else
        table->entries[slot] = nullptr;
    table->bitmap[slot / 32] &= ~(1u << (slot % 32));
}

uint32_t GCHandle::SlotCount(int32_t kind)
{
    if (kind < 0 || kind > 3)
        return 0;
    os::FastMutexLock lock(HandleMutex());
    return g_Tables[kind].slotCount;
}

void GCHandle::ReleaseTables()
{
    os::FastMutexLock lock(HandleMutex());
    for (HandleTable& table : g_Tables)
    {
        if (table.slotCount == 0)
            continue;
        if (IsWeak(table))
        {
            // The links must go before the array does, or a later collection would write its null
            // into released memory.
            for (uint32_t slot = 0; slot < table.slotCount; ++slot)
                if (table.entries[slot] != nullptr)
                    GarbageCollector::RemoveWeakLink(&table.entries[slot]);
            utils::RuntimeFree(table.entries);
        }
        else
            FreeFixed(table.entries);
        utils::RuntimeFree(table.bitmap);
        table.entries = nullptr;
        table.bitmap = nullptr;
        table.slotCount = 0;
        table.hint = 0;
    }
}
}
