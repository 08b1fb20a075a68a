#pragma once

#include <cstddef>
#include <cstdint>
#include <sparsehash/dense_hash_map>

#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/VozoreVarSubProgram.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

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
// all at once.
class VariantCache
{
public:
    static constexpr size_t kInitialBuckets = 32;

    VariantCache();
    // Found: true and the cached answer (possibly null).
    bool Find(const ShaderKeywordSet& requested, SubProgram*& answer) const
    {
        auto found = m_Map.find(requested);
        if (found == m_Map.end())
            return false;
        answer = found->second;
        return true;
    }
    void Insert(const ShaderKeywordSet& requested, SubProgram* answer) { m_Map[requested] = answer; }
    // Empty again, at the starting bucket count.
    void Reset();
    size_t size() const { return m_Map.size(); }
    size_t bucket_count() const { return m_Map.bucket_count(); }

private:
    google::dense_hash_map<ShaderKeywordSet, SubProgram*, KeywordSetHash, KeywordSetEqual> m_Map;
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
