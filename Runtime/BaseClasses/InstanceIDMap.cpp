#include "Runtime/BaseClasses/InstanceIDMap.h"

#include <cstring>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/Hashes.h"

namespace
{
// An open-addressing table with the empty key -1 and the deleted key -2, probed quadratically
// (offsets 1, 3, 6, ...), that grows and shrinks at the points a dense_hash_map with the default
// factors does: occupied (live and deleted) entries past half the buckets grow it, an insert after
// an erase shrinks it while the live entries stay under a fifth.
constexpr int32_t kEmptyKey = -1;
constexpr int32_t kDeletedKey = -2;
constexpr size_t kSmallestBuckets = 4;
constexpr size_t kShrinkFloorBuckets = 32;
constexpr float kEnlargeFactor = 0.5f;
constexpr float kShrinkFactor = 0.2f;
// Sized so that the map starts with 131072 buckets (at most half of them filled before growth).
constexpr size_t kInitialExpectedObjects = 65535;

struct Bucket
{
    int32_t key;
    Object* object;
};
static_assert(sizeof(Bucket) == 16, "two buckets a 32-byte store");

size_t EnlargeSize(size_t buckets) { return static_cast<size_t>(static_cast<float>(buckets) * kEnlargeFactor); }
size_t ShrinkSize(size_t buckets) { return static_cast<size_t>(static_cast<float>(buckets) * kShrinkFactor); }

// The smallest power of two, at least `wanted`, that keeps `entries` below its enlarge size.
size_t MinBuckets(size_t entries, size_t wanted)
{
    size_t count = kSmallestBuckets;
    while (count < wanted || entries >= EnlargeSize(count))
        count *= 2;
    return count;
}

// A table of whole large pages (the first one, 131072 buckets, is 2 MiB) starts on a large page of
// a labelled block one large page longer, with the hint to back it with large pages: filling it
// then faults once per large page instead of once per small page. The word before such a table
// holds its block. Every key byte of a new table is 0xFF: the empty key in every bucket, set in
// one pass of the widest stores memset has (an empty bucket's object is never read).
Bucket* AllocateBuckets(size_t count)
{
    const size_t bytes = count * sizeof(Bucket);
    const size_t large = PalvoLargePageSize();
    Bucket* table;
    if (bytes < large)
        table = static_cast<Bucket*>(NewLabelled(bytes, kMemBaseObject, 64, __FILE__, __LINE__));
    else
    {
        void* block = NewLabelled(bytes + large + sizeof(void*), kMemBaseObject, 64, __FILE__, __LINE__);
        if (block == nullptr)
            return nullptr;
        const uintptr_t at = (reinterpret_cast<uintptr_t>(block) + sizeof(void*) + large - 1) & ~static_cast<uintptr_t>(large - 1);
        std::memcpy(reinterpret_cast<void*>(at - sizeof(void*)), &block, sizeof(block));
        PalvoAdviseLargePages(reinterpret_cast<void*>(at), bytes);
        table = reinterpret_cast<Bucket*>(at);
    }
    if (table != nullptr)
        std::memset(table, 0xFF, bytes);
    return table;
}

void FreeBuckets(Bucket* table, size_t count)
{
    void* block = table;
    if (table != nullptr && count * sizeof(Bucket) >= PalvoLargePageSize())
        std::memcpy(&block, reinterpret_cast<const uint8_t*>(table) - sizeof(void*), sizeof(block));
    DeleteLabelled(block, kMemBaseObject);
}

class IDMap
{
public:
    bool Create(size_t expected)
    {
        m_Count = MinBuckets(expected, 0);
        m_Buckets = AllocateBuckets(m_Count);
        m_Occupied = m_Deleted = 0;
        m_ConsiderShrink = false;
        ResetThresholds();
        return m_Buckets != nullptr;
    }
    void Destroy()
    {
        FreeBuckets(m_Buckets, m_Count);
        m_Buckets = nullptr;
        m_Count = 0;
    }

    size_t Size() const { return m_Occupied - m_Deleted; }
    size_t BucketCount() const { return m_Count; }

    Object* Find(int32_t key) const
    {
        const size_t mask = m_Count - 1;
        size_t at = InstanceIDHash(key) & mask;
        for (size_t probe = 1;; ++probe)
        {
            const Bucket& b = m_Buckets[at];
            if (b.key == key)
                return b.object;
            if (b.key == kEmptyKey)
                return nullptr;
            at = (at + probe) & mask;
        }
    }

    // Keeps an existing entry; the size check runs first either way.
    void Insert(int32_t key, Object* object)
    {
        ResizeForOneMore();
        const size_t mask = m_Count - 1;
        size_t at = InstanceIDHash(key) & mask;
        size_t firstDeleted = SIZE_MAX;
        for (size_t probe = 1;; ++probe)
        {
            const Bucket& b = m_Buckets[at];
            if (b.key == key)
                return;
            if (b.key == kEmptyKey)
                break;
            if (b.key == kDeletedKey && firstDeleted == SIZE_MAX)
                firstDeleted = at;
            at = (at + probe) & mask;
        }
        if (firstDeleted != SIZE_MAX)
        {
            at = firstDeleted;
            --m_Deleted;
        }
        else
            ++m_Occupied;
        m_Buckets[at] = Bucket{key, object};
    }

    void Erase(int32_t key)
    {
        const size_t mask = m_Count - 1;
        size_t at = InstanceIDHash(key) & mask;
        for (size_t probe = 1;; ++probe)
        {
            Bucket& b = m_Buckets[at];
            if (b.key == key)
            {
                b.key = kDeletedKey;
                ++m_Deleted;
                m_ConsiderShrink = true;
                return;
            }
            if (b.key == kEmptyKey)
                return;
            at = (at + probe) & mask;
        }
    }

    // A sparse table is mostly empty: four buckets' keys are tested at once and skipped together.
    void ForEach(void (*visit)(int32_t, Object*, void*), void* userData) const
    {
        const Bucket* const end = m_Buckets + m_Count;
        for (const Bucket* group = m_Buckets; group < end; group += 4)
        {
#if defined(__SSE2__)
            if (group + 4 <= end)
            {
                const __m128i* g = reinterpret_cast<const __m128i*>(group);
                const __m128i k01 = _mm_unpacklo_epi32(_mm_load_si128(g), _mm_load_si128(g + 1));
                const __m128i k23 = _mm_unpacklo_epi32(_mm_load_si128(g + 2), _mm_load_si128(g + 3));
                const __m128i keys = _mm_unpacklo_epi64(k01, k23);
                const __m128i unused = _mm_or_si128(_mm_cmpeq_epi32(keys, _mm_set1_epi32(kEmptyKey)), _mm_cmpeq_epi32(keys, _mm_set1_epi32(kDeletedKey)));
                if (_mm_movemask_epi8(unused) == 0xFFFF)
                    continue;
            }
#endif
            for (const Bucket* b = group; b < group + 4 && b < end; ++b)
            {
                if (b->key != kEmptyKey && b->key != kDeletedKey)
                    visit(b->key, b->object, userData);
            }
        }
    }

private:
    void ResetThresholds()
    {
        m_EnlargeThreshold = EnlargeSize(m_Count);
        m_ShrinkThreshold = ShrinkSize(m_Count);
    }

    // Moves the live entries, in bucket order, into a table of MinBuckets(live, wanted) buckets.
    void Rebuild(size_t wanted)
    {
        const size_t count = MinBuckets(Size(), wanted);
        Bucket* table = AllocateBuckets(count);
        if (table == nullptr)
            return;
        const size_t mask = count - 1;
        for (size_t i = 0; i < m_Count; ++i)
        {
            const Bucket& b = m_Buckets[i];
            if (b.key == kEmptyKey || b.key == kDeletedKey)
                continue;
            size_t at = InstanceIDHash(b.key) & mask;
            for (size_t probe = 1; table[at].key != kEmptyKey; ++probe)
                at = (at + probe) & mask;
            table[at] = b;
        }
        FreeBuckets(m_Buckets, m_Count);
        m_Buckets = table;
        m_Count = count;
        m_Occupied = Size();
        m_Deleted = 0;
        ResetThresholds();
    }

    void MaybeShrink()
    {
        const size_t live = Size();
        if (m_ShrinkThreshold > 0 && live < m_ShrinkThreshold && m_Count > kShrinkFloorBuckets)
        {
            size_t count = m_Count / 2;
            while (count > kShrinkFloorBuckets && static_cast<float>(live) < static_cast<float>(count) * kShrinkFactor)
                count /= 2;
            Rebuild(count);
        }
        m_ConsiderShrink = false;
    }

    void ResizeForOneMore()
    {
        if (m_ConsiderShrink)
            MaybeShrink();
        if (m_Count >= kSmallestBuckets && m_Occupied + 1 <= m_EnlargeThreshold)
            return;
        // Deleted entries count towards growing, not towards the size grown to.
        const size_t needed = MinBuckets(m_Occupied + 1, 0);
        if (needed <= m_Count)
            return;
        size_t resizeTo = MinBuckets(Size() + 1, m_Count);
        if (resizeTo < needed && Size() + 1 >= ShrinkSize(resizeTo * 2))
            resizeTo *= 2;
        Rebuild(resizeTo);
    }

    Bucket* m_Buckets = nullptr;
    size_t m_Count = 0;
    size_t m_Occupied = 0;
    size_t m_Deleted = 0;
    size_t m_EnlargeThreshold = 0;
    size_t m_ShrinkThreshold = 0;
    bool m_ConsiderShrink = false;
};

IDMap s_IDMapStorage;
IDMap* s_Map;
}

uint32_t InstanceIDHash(int32_t instanceID)
{
    return JenkinsIntegerHash(static_cast<uint32_t>(instanceID));
}

void CreateInstanceIDMap()
{
    if (s_Map != nullptr)
        return;
    if (s_IDMapStorage.Create(kInitialExpectedObjects))
        s_Map = &s_IDMapStorage;
}

void DestroyInstanceIDMap()
{
    if (s_Map == nullptr)
        return;
    s_Map->Destroy();
    s_Map = nullptr;
}

void InstanceIDMapInsert(int32_t instanceID, Object* object)
{
    CreateInstanceIDMap();
    if (s_Map != nullptr && instanceID != kEmptyKey && instanceID != kDeletedKey)
        s_Map->Insert(instanceID, object);
}

void InstanceIDMapErase(int32_t instanceID)
{
    if (s_Map != nullptr && instanceID != kEmptyKey && instanceID != kDeletedKey)
        s_Map->Erase(instanceID);
}

Object* InstanceIDMapFind(int32_t instanceID)
{
    if (s_Map == nullptr || instanceID == kEmptyKey || instanceID == kDeletedKey)
        return nullptr;
    return s_Map->Find(instanceID);
}

size_t InstanceIDMapSize()
{
    return s_Map == nullptr ? 0 : s_Map->Size();
}

size_t InstanceIDMapBucketCount()
{
    return s_Map == nullptr ? 0 : s_Map->BucketCount();
}

void InstanceIDMapForEach(void (*visit)(int32_t, Object*, void*), void* userData)
{
    if (s_Map != nullptr)
        s_Map->ForEach(visit, userData);
}

Object* LoadObjectByInstanceID(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    const PersistentManagerHooks* pm = GetPersistentManagerHooks();
    if (pm == nullptr || pm->loadObject == nullptr)
        return nullptr;
    return pm->loadObject(instanceID);
}

Object* ResolveReferenceForLoading(int32_t instanceID, bool threadSafe)
{
    if (threadSafe)
    {
        const PersistentManagerHooks* pm = GetPersistentManagerHooks();
        if (pm != nullptr && pm->loadObjectThreadSafe != nullptr)
            return pm->loadObjectThreadSafe(instanceID);
        // Without serialized files only the id map can hold the object.
        ObjectRegistryLock lock;
        return InstanceIDMapFind(instanceID);
    }
    return ResolveInstanceID(instanceID);
}

Object* ResolveInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = InstanceIDMapFind(instanceID))
        return object;
    return LoadObjectByInstanceID(instanceID);
}

Object* InstanceIDToObjectThreadSafe(int32_t instanceID, unsigned options)
{
    if ((options & kTransferSerializedFile) == 0)
        return ResolveReferenceForLoading(instanceID, false);
    Object* found;
    {
        ObjectRegistryLock lock;
        found = InstanceIDMapFind(instanceID);
    }
    if (found != nullptr)
        return found;
    const PersistentManagerHooks* pm = GetPersistentManagerHooks();
    if (pm != nullptr && pm->findObjectBeingLoaded != nullptr)
        return pm->findObjectBeingLoaded(instanceID);
    return nullptr;
}

bool IsObjectAvailable(int32_t instanceID)
{
    if (InstanceIDMapFind(instanceID) != nullptr)
        return true;
    const PersistentManagerHooks* pm = GetPersistentManagerHooks();
    if (pm == nullptr || pm->isObjectLoadable == nullptr)
        return false;
    return pm->isObjectLoadable(instanceID);
}

void ClearIDsOfLoadedObjects(int32_t* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (InstanceIDMapFind(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    }
}

LocalSerializedObjectIdentifier InstanceIDToFileLocalID(int32_t instanceID)
{
    const PersistentManagerHooks* pm = GetPersistentManagerHooks();
    if (instanceID == 0 || pm == nullptr || pm->instanceIDToLocalIdentifier == nullptr)
        return LocalSerializedObjectIdentifier{0, 0};
    return pm->instanceIDToLocalIdentifier(instanceID);
}

int32_t FileLocalIDToInstanceID(LocalSerializedObjectIdentifier identifier)
{
    const PersistentManagerHooks* pm = GetPersistentManagerHooks();
    if (identifier.pathID == 0 || pm == nullptr || pm->localIdentifierToInstanceID == nullptr)
        return 0;
    return pm->localIdentifierToInstanceID(identifier);
}
