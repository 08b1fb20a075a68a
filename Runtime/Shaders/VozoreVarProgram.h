#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Graphics/VozoreVarSubProgram.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Threads/ThreadSharedObject.h"

namespace VozoreVar
{
// Hash of a requested keyword set: its first word only, where the keywords that change every
// frame (lights, shadows, fog, lightmaps) lie.
struct KeywordSetHash
{
    size_t operator()(const ShaderKeywordSet& set) const
    {
        uint64_t h = set.words[0];
        h = h + (h << 12) + 0x7ED55D16u;
        h = h ^ (h >> 19) ^ 0xC761C23Cu;
        h = h + (h << 5) + 0x165667B1u;
        return static_cast<size_t>(h);
    }
};

struct KeywordSetEqual
{
    bool operator()(const ShaderKeywordSet& a, const ShaderKeywordSet& b) const { return a == b; }
};

// Requested keyword set to the sub-program chosen for it (null: none fits). Entries only ever go
// all at once. Open addressing with quadratic probing over a power-of-two table at most half full;
// the empty key (first word all ones, second 0) marks a free bucket, so a request for that very
// set is kept beside the table.
class VariantCache
{
public:
    static constexpr size_t kInitialBuckets = 32;

    VariantCache();
    ~VariantCache();
    VariantCache(const VariantCache&) = delete;
    VariantCache& operator=(const VariantCache&) = delete;

    // Found: true and the cached answer (possibly null).
    bool Find(const ShaderKeywordSet& requested, SubProgram*& answer) const
    {
        const uint64_t w0 = requested.words[0], w1 = requested.words[1];
        if (w0 == kEmptyWord0 && w1 == 0) [[unlikely]]
        {
            answer = m_EmptyKeyAnswer;
            return m_HasEmptyKey;
        }
        const size_t mask = m_BucketCount - 1;
        size_t position = KeywordSetHash()(requested) & mask;
        for (size_t probe = 1;; ++probe)
        {
            const Bucket& bucket = m_Buckets[position];
            if (bucket.key.words[0] == w0 && bucket.key.words[1] == w1)
            {
                answer = bucket.value;
                return true;
            }
            if (bucket.key.words[0] == kEmptyWord0 && bucket.key.words[1] == 0)
                return false;
            position = (position + probe) & mask;
        }
    }
    void Insert(const ShaderKeywordSet& requested, SubProgram* answer);
    // Empty again, at the starting bucket count.
    void Reset();
    size_t size() const { return m_Count + (m_HasEmptyKey ? 1 : 0); }
    size_t bucket_count() const { return m_BucketCount; }

private:
    static constexpr uint64_t kEmptyWord0 = ~uint64_t{0};
    struct Bucket
    {
        ShaderKeywordSet key;
        SubProgram* value;
    };
    static Bucket* MakeBuckets(size_t count);
    // The bucket holding the key, or the free one where it would go.
    Bucket& Position(const ShaderKeywordSet& key) const;

    Bucket* m_Buckets;
    size_t m_BucketCount;
    size_t m_Count = 0;
    SubProgram* m_EmptyKeyAnswer = nullptr;
    bool m_HasEmptyKey = false;
};

// Status of a sub-program request.
enum
{
    kSubProgramFine = 0,
    kSubProgramFailed = 2,
};

// The variants of one stage of one pass. Shared by the pass state and by recorded device commands.
class Program : public ThreadSharedObject
{
public:
    Program(int reserveVariants, int stage);
    // Destroys the variants through the device.
    ~Program() override;

    void AddSubProgram(SubProgram* subProgram);
    bool HasSubPrograms() const { return m_HasReceivedVariants && !m_Variants.empty(); }
    // The variant for the requested keywords, its GPU program made on first use. actual receives
    // the chosen variant's keywords; status kSubProgramFailed when its program could not be made
    // (the variant is then kept out of every later choice for that request).
    SubProgram* GetSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& actual, int& status)
    {
        status = kSubProgramFine;
        actual = requested;
        if (m_GpuProgramID == -1 && m_Variants.empty())
            return nullptr;
        // The common case, the keywords of the last frame: one probe of the cache.
        SubProgram* cached = nullptr;
        if (m_Cache.Find(requested, cached))
        {
            if (cached != nullptr)
                actual = cached->GetKeywords();
            return cached;
        }
        return SelectAndCache(requested, actual, status);
    }
    // The index of the best variant: most requested keywords, each unrequested one costing 16;
    // the first of equals; -1 when none is usable.
    int SelectVariant(const ShaderKeywordSet& requested) const;
    void AddUnsupportedKeywords(const ShaderKeywordSet& keywords);
    // Removes the variants built for any of the sets, and empties the cache.
    void RemoveVariants(const dynamic_array<ShaderKeywordSet>& sets);
    void UpdateShadowVariantsFlag();

    bool HasShadowVariants() const { return m_HasShadowVariants; }
    int GetStage() const { return m_Stage; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }
    void SetGpuProgramID(int32_t id) { m_GpuProgramID = id; }
    size_t GetVariantCount() const { return m_Variants.size(); }
    SubProgram* GetVariant(size_t index) const { return m_Variants[index]; }
    const ShaderKeywordSet& GetVariantKeywords(size_t index) const { return m_VariantKeywords[index]; }
    const dynamic_array<ShaderKeywordSet>& GetUnsupportedKeywords() const { return m_UnsupportedKeywords; }
    const VariantCache& GetCache() const { return m_Cache; }

private:
    bool IsUnsupported(const ShaderKeywordSet& keywords) const;
    SubProgram* SelectAndCache(const ShaderKeywordSet& requested, ShaderKeywordSet& actual, int& status);

    dynamic_array<SubProgram*> m_Variants;
    dynamic_array<ShaderKeywordSet> m_VariantKeywords;
    VariantCache m_Cache;
    int32_t m_GpuProgramID = -1;
    int32_t m_Stage;
    dynamic_array<ShaderKeywordSet> m_UnsupportedKeywords;
    bool m_HasReceivedVariants = false;
    bool m_HasShadowVariants = false;
};
}
