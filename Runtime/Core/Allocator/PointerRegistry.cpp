/*
 * Keeps the set of registered addresses as bits in a sparse tree whose nodes are made on demand
 * and freed as soon as they empty. An address is split into a high word, which selects an entry,
 * and indices that lead down to one bit. A small table of recent leaves lets Register, Unregister
 * and Contains skip the walk. Each change must keep three things in agreement: the bits, the
 * counts in the nodes and that table.
 */
#include "Runtime/Core/Allocator/PointerRegistry.h"

#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"

// Nodes: 128 (bits 25-31), 128 (bits 18-24), 32 (bits 13-17) children, then 16 words of 32 bits
// indexed by bits 9-12 with the bit chosen by bits 4-8. Each node ends with its count.
struct PointerRegistry::Level4
{
    // 512 bits at 16 bytes each, so one leaf covers 8 KiB.
    uint32_t bits[16];
    uint32_t count;
};
struct PointerRegistry::Level3
{
    // Spans 32 leaves, 256 KiB.
    Level4* children[32];
    uint64_t count;
};
struct PointerRegistry::Level2
{
    // Spans 128 x 256 KiB, 32 MiB.
    Level3* children[128];
    uint64_t count;
};
struct PointerRegistry::Level1
{
    // Spans 128 x 32 MiB, the whole 4 GiB under one high word.
    Level2* children[128];
    uint64_t count;
};

namespace
{
// Nodes come straight from the low-level allocator, as the registry serves allocators and must not
// call back into one. Zeroed memory is already a valid empty node: null children, clear bits,
// count 0.
template<class T>
T* NewNode(size_t& bookkeeping)
{
    T* node = static_cast<T*>(LowLevelAllocator::Calloc(1, sizeof(T)));
    if (node != nullptr)
        bookkeeping += sizeof(T);
    return node;
}

template<class T>
void FreeNode(T* node, size_t& bookkeeping)
{
    bookkeeping -= sizeof(T);
    LowLevelAllocator::Free(node);
}

struct Indices
{
    uint32_t high, i1, i2, i3, i4, bit;
};

// Example: 0x100002250 gives high 1, i1 0, i2 0, i3 1, i4 1 and bit 5. The low four bits are
// dropped, so addresses within the same 16 bytes share a bit.
Indices Split(const void* pointer)
{
    const uint64_t a = reinterpret_cast<uintptr_t>(pointer);
    return Indices{static_cast<uint32_t>(a >> 32), static_cast<uint32_t>((a >> 25) & 127), static_cast<uint32_t>((a >> 18) & 127),
                   static_cast<uint32_t>((a >> 13) & 31), static_cast<uint32_t>((a >> 9) & 15), static_cast<uint32_t>((a >> 4) & 31)};
}
}

PointerRegistry::Entry* PointerRegistry::FindEntry(uint32_t highWord) const
{
    for (int i = 0; i < m_EntriesInUse; ++i)
    {
        // The root test matters because an unused entry has highWord 0 and would otherwise match
        // addresses below 4 GiB.
        if (m_Entries[i].root != nullptr && m_Entries[i].highWord == highWord)
            return const_cast<Entry*>(&m_Entries[i]);
    }
    return nullptr;
}

PointerRegistry::Level4* PointerRegistry::FindLeaf(const void* pointer) const
{
    const uint64_t key = LeafKey(pointer);
    const LeafSlot& slot = SlotOf(key);
    // An empty slot cannot match: kNoLeaf has all bits set, while a key has been shifted right by
    // 13.
    if (slot.key == key)
        return slot.leaf;
    const Indices ix = Split(pointer);
    const Entry* entry = FindEntry(ix.high);
    if (entry == nullptr)
        return nullptr;
    const Level2* l2 = entry->root->children[ix.i1];
    if (l2 == nullptr)
        return nullptr;
    const Level3* l3 = l2->children[ix.i2];
    return l3 != nullptr ? l3->children[ix.i3] : nullptr;
}

bool PointerRegistry::Register(const void* pointer)
{
    const uint64_t key = LeafKey(pointer);
    const Indices ix = Split(pointer);
    LeafSlot& slot = SlotOf(key);
    // On a hit the whole walk is skipped. Keys 64 apart, that is addresses 512 KiB apart, share a
    // slot and replace each other.
    if (slot.key != key)
    {
        Entry* entry = FindEntry(ix.high);
        if (entry == nullptr)
        {
            // Released entries leave holes, so the search for a free one starts from 0 rather than
            // from m_EntriesInUse.
            for (int i = 0; i < kEntries && entry == nullptr; ++i)
            {
                if (m_Entries[i].root == nullptr)
                    entry = &m_Entries[i];
            }
            if (entry == nullptr)
            {
                // The logger allocates, and its blocks may land in yet another area.
                static thread_local bool reporting = false;
                // The flag stops a nested Register on this thread from logging again and
                // recursing.
                if (!reporting)
                {
                    reporting = true;
                    LogDebugMessage("Using memoryadresses from more that 16GB of memory", 0, "", __LINE__, kLogError, 0, 0);
                    reporting = false;
                }
                return false;
            }
            // FindEntry looks only below this mark, so it has to cover the new entry; it is not
            // lowered when entries are released.
            if (entry - m_Entries >= m_EntriesInUse)
                m_EntriesInUse = static_cast<int>(entry - m_Entries) + 1;
            entry->root = NewNode<Level1>(m_BookkeepingBytes);
            if (entry->root == nullptr)
                return false;
            entry->highWord = ix.high;
        }
        Level1* l1 = entry->root;
        Level2*& l2 = l1->children[ix.i1];
        if (l2 == nullptr)
        {
            // On failure the nodes already linked stay in the tree, and a later attempt walks
            // through them. The slot is written only once the path is complete.
            if ((l2 = NewNode<Level2>(m_BookkeepingBytes)) == nullptr)
                return false;
            ++l1->count;
        }
        Level3*& l3 = l2->children[ix.i2];
        if (l3 == nullptr)
        {
            if ((l3 = NewNode<Level3>(m_BookkeepingBytes)) == nullptr)
                return false;
            ++l2->count;
        }
        Level4*& l4 = l3->children[ix.i3];
        if (l4 == nullptr)
        {
            if ((l4 = NewNode<Level4>(m_BookkeepingBytes)) == nullptr)
                return false;
            ++l3->count;
        }
        slot.key = key;
        slot.leaf = l4;
    }
    Level4* l4 = slot.leaf;
    const uint32_t mask = 1u << ix.bit;
    // Registering an address twice leaves the count alone, so it stays equal to the number of set
    // bits.
    if ((l4->bits[ix.i4] & mask) == 0)
    {
        l4->bits[ix.i4] |= mask;
        ++l4->count;
    }
    return true;
}

bool PointerRegistry::Unregister(const void* pointer)
{
    const uint64_t key = LeafKey(pointer);
    const Indices ix = Split(pointer);
    LeafSlot& slot = SlotOf(key);
    Level4* l4 = FindLeaf(pointer);
    const uint32_t mask = 1u << ix.bit;
    if (l4 == nullptr || (l4->bits[ix.i4] & mask) == 0)
        return false;
    l4->bits[ix.i4] &= ~mask;
    if (--l4->count != 0)
    {
        // The leaf is remembered, so freeing its neighbours next avoids the walk.
        slot.key = key;
        slot.leaf = l4;
        return true;
    }
    // Empty nodes go at once, up to the root.
    if (slot.key == key)
    {
        // Must come before the leaf is freed, or FindLeaf would return a dangling node.
        slot.key = kNoLeaf;
        slot.leaf = nullptr;
    }
    Entry* entry = FindEntry(ix.high);
    Level1* l1 = entry->root;
    Level2* l2 = l1->children[ix.i1];
    Level3* l3 = l2->children[ix.i2];
    FreeNode(l4, m_BookkeepingBytes);
    l3->children[ix.i3] = nullptr;
    // Climbing stops at the first node that still has children; a parent loses its child only when
    // the child's own count has reached 0.
    if (--l3->count != 0)
        return true;
    FreeNode(l3, m_BookkeepingBytes);
    l2->children[ix.i2] = nullptr;
    if (--l2->count != 0)
        return true;
    FreeNode(l2, m_BookkeepingBytes);
    l1->children[ix.i1] = nullptr;
    if (--l1->count != 0)
        return true;
    FreeNode(l1, m_BookkeepingBytes);
    entry->root = nullptr;
    entry->highWord = 0;
    return true;
}

bool PointerRegistry::Contains(const void* pointer) const
{
    const Indices ix = Split(pointer);
    const Level4* l4 = FindLeaf(pointer);
    return l4 != nullptr && (l4->bits[ix.i4] & (1u << ix.bit)) != 0;
}
