#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Utilities/Hashes.h"

// An open-addressing hash map with quadratic (triangular) probing and deleted markers, kept at
// most half full. Keys equal to the empty or the deleted key are reserved. Values are pointers
// the map never owns.
template<class Key, class Hash>
class DenseIdMap
{
public:
    struct Bucket
    {
        Key key;
        void* value;
    };

    static constexpr size_t kMinBuckets = 32;

    DenseIdMap(Key emptyKey, Key deletedKey, int32_t label);
    ~DenseIdMap();
    DenseIdMap(const DenseIdMap&) = delete;
    DenseIdMap& operator=(const DenseIdMap&) = delete;

    // The bucket holding key, or null.
    Bucket* Find(Key key);
    // The caller made room first with ResizeDelta(1).
    std::pair<Bucket*, bool> InsertNoResize(Key key, void* value);
    void ResizeDelta(size_t delta, size_t minBuckets = 0);
    bool Erase(Key key);
    // Find; overwrite when present, else make room and insert.
    void InsertOrAssign(Key key, void* value);

    size_t GetBucketCount() const { return m_BucketCount; }
    size_t GetElementCount() const { return m_Elements; }  // occupied and deleted buckets
    size_t GetDeletedCount() const { return m_Deleted; }
    size_t GetLiveCount() const { return m_Elements - m_Deleted; }
    size_t GetEnlargeThreshold() const { return m_EnlargeThreshold; }
    size_t GetShrinkThreshold() const { return m_ShrinkThreshold; }
    const Bucket* GetBuckets() const { return m_Buckets; }
    bool IsLive(const Bucket& bucket) const { return bucket.key != m_EmptyKey && bucket.key != m_DeletedKey; }

private:
    // Index of key, or of the insertion position with found false.
    std::pair<size_t, bool> Probe(Key key) const;
    void Rebuild(size_t size);
    void SetSize(size_t size);
    static size_t SizeFor(size_t count, size_t minBuckets);

    size_t m_Deleted = 0;
    Key m_EmptyKey;
    Key m_DeletedKey;
    Bucket* m_Buckets = nullptr;
    size_t m_BucketCount = 0;
    size_t m_Elements = 0;
    size_t m_ShrinkThreshold = 0;
    size_t m_EnlargeThreshold = 0;
    bool m_ConsiderShrink = false;
    int32_t m_Label;
};

struct TextureIdHash
{
    uint32_t operator()(int32_t id) const { return JenkinsIntegerHash(static_cast<uint32_t>(id)); }
};

struct PointerKeyHash
{
    uint32_t operator()(intptr_t key) const
    {
        const uint64_t bits = static_cast<uint64_t>(key);
        return JenkinsIntegerHash(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
    }
};

// The process-wide map from texture id to the device's record of that texture.
class GfxTextureMap : public DenseIdMap<int32_t, TextureIdHash>
{
public:
    GfxTextureMap();
};

// Builds the map (32 buckets) in its process-wide slot, replacing an earlier one.
void CreateGfxTextureMap();
void DestroyGfxTextureMap();
GfxTextureMap* GetGfxTextureMap();
