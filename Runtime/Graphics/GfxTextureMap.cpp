/*
 * Implements the hash map and the process-wide texture map built on it. Lookup, insertion and
 * erasure go through one probe routine, while resizing happens in ResizeDelta, which has to run
 * before InsertNoResize. Erasing leaves a marker that keeps probe chains intact; markers go away
 * when an insertion reuses them or a rebuild copies just the live buckets. Bucket pointers
 * therefore stay valid across an erase but not across a resize.
 */
#include "Runtime/Graphics/GfxTextureMap.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

template<class Key, class Hash>
DenseIdMap<Key, Hash>::DenseIdMap(Key emptyKey, Key deletedKey, int32_t label) : m_EmptyKey(emptyKey), m_DeletedKey(deletedKey), m_Label(label)
{
    SetSize(kMinBuckets);
}

template<class Key, class Hash>
DenseIdMap<Key, Hash>::~DenseIdMap()
{
    PALVO_FREE(m_Label, m_Buckets);
}

template<class Key, class Hash>
void DenseIdMap<Key, Hash>::SetSize(size_t size)
{
    m_Buckets = static_cast<Bucket*>(PALVO_MALLOC_ALIGNED(m_Label, size * sizeof(Bucket), 16));
    // Probing stops at an empty key, so each new bucket must be given one before use.
    for (size_t i = 0; i < size; ++i)
        m_Buckets[i] = Bucket{m_EmptyKey, nullptr};
    m_BucketCount = size;
    // For 32 buckets the thresholds are 16 and 6 (6.4 truncated).
    m_EnlargeThreshold = static_cast<size_t>(static_cast<float>(size) * 0.5f);
    m_ShrinkThreshold = static_cast<size_t>(static_cast<float>(size) * 0.2f);
}

template<class Key, class Hash>
std::pair<size_t, bool> DenseIdMap<Key, Hash>::Probe(Key key) const
{
    // The mask works because the bucket count is a power of two: sizes start at 32 and only double
    // or halve.
    const size_t mask = m_BucketCount - 1;
    size_t index = Hash()(key) & mask;
    size_t firstDeleted = SIZE_MAX;
    // Growing steps visit offsets 0, 1, 3, 6 and so on, which reach every bucket of a power-of-two
    // table. The loop for an absent key ends only at an empty bucket, so the table must never fill
    // up.
    for (size_t i = 1;; ++i)
    {
        const Key k = m_Buckets[index].key;
        if (k == m_EmptyKey)
            return {firstDeleted != SIZE_MAX ? firstDeleted : index, false};
        // A marker does not end the search, since the key may lie further along the chain. The
        // first one seen is remembered as the place to insert.
        if (m_Deleted != 0 && k == m_DeletedKey)
        {
            if (firstDeleted == SIZE_MAX)
                firstDeleted = index;
        }
        else if (k == key)
        {
            return {index, true};
        }
        index = (index + i) & mask;
    }
}

template<class Key, class Hash>
typename DenseIdMap<Key, Hash>::Bucket* DenseIdMap<Key, Hash>::Find(Key key)
{
    const std::pair<size_t, bool> r = Probe(key);
    return r.second ? &m_Buckets[r.first] : nullptr;
}

template<class Key, class Hash>
std::pair<typename DenseIdMap<Key, Hash>::Bucket*, bool> DenseIdMap<Key, Hash>::InsertNoResize(Key key, void* value)
{
    const std::pair<size_t, bool> r = Probe(key);
    Bucket& bucket = m_Buckets[r.first];
    if (r.second)
        return {&bucket, false};
    // m_Elements already counts deleted buckets, so reusing one only lowers m_Deleted. Either way
    // the live count rises by one.
    if (m_Deleted != 0 && bucket.key == m_DeletedKey)
        --m_Deleted;
    else
        ++m_Elements;
    bucket = Bucket{key, value};
    return {&bucket, true};
}

template<class Key, class Hash>
bool DenseIdMap<Key, Hash>::Erase(Key key)
{
    Bucket* bucket = Find(key);
    if (bucket == nullptr)
        return false;
    *bucket = Bucket{m_DeletedKey, nullptr};
    ++m_Deleted;
    // Shrinking waits for the next ResizeDelta, so erasing never moves buckets.
    m_ConsiderShrink = true;
    return true;
}

template<class Key, class Hash>
size_t DenseIdMap<Key, Hash>::SizeFor(size_t count, size_t minBuckets)
{
    size_t size = kMinBuckets;
    // Exactly half full already counts as too full: 15 entries fit 32 buckets, 16 ask for 64.
    while (size < minBuckets || static_cast<float>(count) >= static_cast<float>(size) * 0.5f)
        size *= 2;
    return size;
}

template<class Key, class Hash>
void DenseIdMap<Key, Hash>::ResizeDelta(size_t delta, size_t minBuckets)
{
    if (m_ConsiderShrink)
    {
        const size_t live = GetLiveCount();
        if (live < m_ShrinkThreshold && m_BucketCount > kMinBuckets)
        {
            // Halves until the live entries fill at least a fifth. With 128 buckets and 5 live, 64
            // is still too large (5 < 12.8), so the size becomes 32.
            size_t size = m_BucketCount / 2;
            while (size > kMinBuckets && static_cast<float>(live) < static_cast<float>(size) * 0.2f)
                size /= 2;
            Rebuild(size);
        }
        m_ConsiderShrink = false;
    }
    if (m_BucketCount > minBuckets && m_Elements + delta <= m_EnlargeThreshold)
        return;
    const size_t needed = SizeFor(m_Elements + delta, minBuckets);
    if (needed <= m_BucketCount)
        return;
    // Markers count when deciding to rebuild but not when choosing the size. With 32 buckets, 16
    // elements of which 10 are deleted, and one to add, 17 asks for 64, yet 7 fits 32, so the
    // table is rebuilt at its old size without markers.
    Rebuild(SizeFor(GetLiveCount() + delta, minBuckets));
}

template<class Key, class Hash>
void DenseIdMap<Key, Hash>::Rebuild(size_t size)
{
    Bucket* oldBuckets = m_Buckets;
    const size_t oldCount = m_BucketCount;
    const size_t live = GetLiveCount();
    size_t newSize = kMinBuckets;
    while (newSize < size || static_cast<float>(newSize) * 0.5f <= static_cast<float>(live))
        newSize *= 2;
    SetSize(newSize);
    const size_t mask = m_BucketCount - 1;
    for (size_t i = 0; i < oldCount; ++i)
    {
        const Bucket& b = oldBuckets[i];
        if (b.key == m_EmptyKey || b.key == m_DeletedKey)
            continue;
        size_t index = Hash()(b.key) & mask;
        // The new table has no markers and the old keys are unique, so the first empty bucket will
        // do without comparing keys.
        for (size_t probe = 1; m_Buckets[index].key != m_EmptyKey; ++probe)
            index = (index + probe) & mask;
        m_Buckets[index] = b;
    }
    m_Deleted = 0;
    m_Elements = live;
    PALVO_FREE(m_Label, oldBuckets);
}

template<class Key, class Hash>
void DenseIdMap<Key, Hash>::InsertOrAssign(Key key, void* value)
{
    if (Bucket* bucket = Find(key))
    {
        bucket->value = value;
        return;
    }
    ResizeDelta(1);
    InsertNoResize(key, value);
}

// The member bodies are in this source file, so a new key and hash pair needs its own
// instantiation here.
template class DenseIdMap<int32_t, TextureIdHash>;
template class DenseIdMap<intptr_t, PointerKeyHash>;

// Ids -1 and -2 mark empty and deleted buckets and must not be used as keys.
GfxTextureMap::GfxTextureMap() : DenseIdMap<int32_t, TextureIdHash>(-1, -2, kMemSTL) {}

namespace
{
GfxTextureMap* s_TextureMap;
}

void CreateGfxTextureMap()
{
    DestroyGfxTextureMap();
    s_TextureMap = PALVO_NEW(GfxTextureMap, kMemRenderer);
}

void DestroyGfxTextureMap()
{
    PALVO_DELETE(s_TextureMap, kMemRenderer);
    s_TextureMap = nullptr;
}

GfxTextureMap* GetGfxTextureMap()
{
    return s_TextureMap;
}
