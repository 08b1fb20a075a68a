/*
 * Creates GPU programs for shader variants on demand and picks the variant that best fits a
 * requested keyword set. A Program owns its sub-programs and keeps their keyword sets in a
 * parallel list; SelectAndCache scores that list, prepares the winner and stores the answer in a
 * VariantCache. Variants the device rejects leave their keyword sets on a list that later
 * selections skip. Removing variants empties the cache, because it holds plain pointers to them.
 */
#include "Runtime/Shaders/VozoreVarProgram.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GpuProgram.h"

namespace VozoreVar
{
// --- Sub-programs ---

SubProgram::SubProgram(int gpuProgramType, const void* bytes, size_t length, std::vector<int>* usedProperties)
    : m_GpuProgramType(gpuProgramType), m_ProgramBytes(kMemShader), m_UsedProperties(usedProperties)
{
    m_ChannelBindings.Clear();
    // Kept with a terminating zero: devices may read the bytes as text.
    const uint8_t* first = static_cast<const uint8_t*>(bytes);
    m_ProgramBytes.reserve(length + 1);
    if (length != 0)
        m_ProgramBytes.assign(first, first + length);
    m_ProgramBytes.push_back(0);
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram != nullptr && IsGfxDevice())
        GetGfxDevice().DestroyGpuProgram(m_GpuProgram);
}

bool SubProgram::HasUsableGpuProgram() const
{
    return m_GpuProgram != nullptr && m_GpuProgram->IsSupported();
}

// Does nothing once a GPU program exists. If creation fails, the bytes and the name are kept, so a
// later call tries again.
void SubProgram::EnsureGpuProgram()
{
    if (m_GpuProgram != nullptr || m_ProgramBytes.empty() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    CreateGpuProgramOutput output;
    output.shaderName = m_DebugName.c_str();
    // The terminating zero is not counted in the length. The output holds a pointer into
    // m_DebugName, so the name may be cleared only after this call.
    m_GpuProgram = device.CreateGpuProgram(m_GpuProgramType, reinterpret_cast<const char*>(m_ProgramBytes.data()), m_ProgramBytes.size() - 1, output);
    if (m_GpuProgram != nullptr)
        device.SetGpuProgramName(m_GpuProgram, m_DebugName.c_str());
    if (output.parameters != nullptr && output.parameters != &m_Parameters)
        m_Parameters = *output.parameters;
    if (output.channelBindings != nullptr)
        m_ChannelBindings = *output.channelBindings;
    if (m_UsedProperties != nullptr)
    {
        // The ordinary properties the program reads join the pass's list, ascending, once each.
        auto add = [this](int32_t name) {
            if (name < 0 || (static_cast<uint32_t>(name) & 0xC0000000u) != 0)
                return;
            // The list must already be ascending for the binary search: adding 5 to 3, 9 gives 3,
            // 5, 9, and adding 9 again changes nothing.
            auto at = std::lower_bound(m_UsedProperties->begin(), m_UsedProperties->end(), name);
            if (at == m_UsedProperties->end() || *at != name)
                m_UsedProperties->insert(at, name);
        };
        for (const GpuProgramParameters::ValueParameter& p : m_Parameters.GetValueParams())
            add(p.nameIndex);
        for (const GpuProgramParameters::TextureParameter& p : m_Parameters.GetTextureParams())
            add(p.nameIndex);
    }
    if (m_GpuProgram != nullptr)
    {
        m_ProgramBytes.clear_dealloc();
        m_DebugName.clear();
        m_DebugName.shrink_to_fit();
    }
}

// --- The variant cache ---

VariantCache::VariantCache() : m_Buckets(MakeBuckets(kInitialBuckets)), m_BucketCount(kInitialBuckets) {}

VariantCache::~VariantCache()
{
    delete[] m_Buckets;
}

VariantCache::Bucket* VariantCache::MakeBuckets(size_t count)
{
    Bucket* buckets = new Bucket[count];
    for (size_t i = 0; i < count; ++i)
    {
        buckets[i].key.words[0] = kEmptyWord0;
        buckets[i].key.words[1] = 0;
        buckets[i].value = nullptr;
    }
    return buckets;
}

// Returns the key's bucket or the empty one where it belongs. The steps grow by one, giving
// offsets 0, 1, 3, 6 and so on, which reach every bucket only if the count is a power of two. The
// loop ends because Insert keeps at least half the buckets empty. The key that marks empty buckets
// must not be passed in.
VariantCache::Bucket& VariantCache::Position(const ShaderKeywordSet& key) const
{
    const size_t mask = m_BucketCount - 1;
    size_t position = KeywordSetHash()(key) & mask;
    for (size_t probe = 1;; ++probe)
    {
        Bucket& bucket = m_Buckets[position];
        if (bucket.key == key || (bucket.key.words[0] == kEmptyWord0 && bucket.key.words[1] == 0))
            return bucket;
        position = (position + probe) & mask;
    }
}

void VariantCache::Insert(const ShaderKeywordSet& requested, SubProgram* answer)
{
    // This key is the mark of an empty bucket, so its answer is kept outside the table.
    if (requested.words[0] == kEmptyWord0 && requested.words[1] == 0)
    {
        m_HasEmptyKey = true;
        m_EmptyKeyAnswer = answer;
        return;
    }
    Bucket* bucket = &Position(requested);
    if (bucket->key == requested)
    {
        bucket->value = answer;
        return;
    }
    // With 16 buckets, the ninth entry gives 9 > 8 and doubles the table to 32, where 9 fits under
    // 16.
    if (m_Count + 1 > m_BucketCount / 2)
    {
        // Doubled as often as needed to stay at most half full, every entry placed again.
        size_t count = m_BucketCount;
        while (m_Count + 1 > count / 2)
            count *= 2;
        Bucket* old = m_Buckets;
        const size_t oldCount = m_BucketCount;
        m_Buckets = MakeBuckets(count);
        m_BucketCount = count;
        for (size_t i = 0; i < oldCount; ++i)
            if (!(old[i].key.words[0] == kEmptyWord0 && old[i].key.words[1] == 0))
                Position(old[i].key) = old[i];
        delete[] old;
        // The earlier bucket pointer referred to the deleted table, so the position is looked up
        // again.
        bucket = &Position(requested);
    }
    bucket->key = requested;
    bucket->value = answer;
    ++m_Count;
}

void VariantCache::Reset()
{
    if (m_BucketCount != kInitialBuckets)
    {
        delete[] m_Buckets;
        m_Buckets = MakeBuckets(kInitialBuckets);
        m_BucketCount = kInitialBuckets;
    }
    else
    {
        for (size_t i = 0; i < m_BucketCount; ++i)
        {
            m_Buckets[i].key.words[0] = kEmptyWord0;
            m_Buckets[i].key.words[1] = 0;
            m_Buckets[i].value = nullptr;
        }
    }
    m_Count = 0;
    m_HasEmptyKey = false;
    m_EmptyKeyAnswer = nullptr;
}

// --- Programs ---

namespace
{
bool AcceptsEveryProgram()
{
    return GetCurrentRendererKind() == kRendererNull;
}

int Popcount(const ShaderKeywordSet& s)
{
    return s.Count();
}
}

Program::Program(int reserveVariants, int stage)
    : ThreadSharedObject(kMemShader), m_Variants(kMemShader), m_VariantKeywords(kMemShader), m_Stage(stage), m_UnsupportedKeywords(kMemShader)
{
    if (reserveVariants > 0)
    {
        m_Variants.reserve(static_cast<size_t>(reserveVariants));
        m_VariantKeywords.reserve(static_cast<size_t>(reserveVariants));
    }
}

Program::~Program()
{
    for (SubProgram* s : m_Variants)
    {
        if (IsGfxDevice())
            GetGfxDevice().DestroySubProgram(s);
        else
            delete s;
    }
}

// Takes ownership of the sub-program. One without a GPU program is accepted for now and judged in
// SelectAndCache, after creation. A rejected one is deleted, but its keywords stay on the
// unsupported list.
void Program::AddSubProgram(SubProgram* subProgram)
{
    m_HasReceivedVariants = true;
    if (subProgram->GetGpuProgram() == nullptr || subProgram->GetGpuProgram()->IsSupported() || AcceptsEveryProgram())
    {
        m_Variants.push_back(subProgram);
        m_VariantKeywords.push_back(subProgram->GetKeywords());
        return;
    }
    m_UnsupportedKeywords.push_back(subProgram->GetKeywords());
    delete subProgram;
}

bool Program::IsUnsupported(const ShaderKeywordSet& keywords) const
{
    for (const ShaderKeywordSet& s : m_UnsupportedKeywords)
        if (s == keywords)
            return true;
    return false;
}

// Scores each variant as its matched keywords minus 16 for each keyword that was not requested.
// For a request of A and B, a variant with A scores 1, one with none 0, and one with A, B and C 2
// - 16 = -14, so A wins. Ties keep the earlier variant, and -1 means that no variant is left.
int Program::SelectVariant(const ShaderKeywordSet& requested) const
{
    int best = -1;
    int bestScore = INT_MIN;
    for (size_t i = 0; i < m_VariantKeywords.size(); ++i)
    {
        const ShaderKeywordSet& v = m_VariantKeywords[i];
        const ShaderKeywordSet matched{{v.words[0] & requested.words[0], v.words[1] & requested.words[1]}};
        const ShaderKeywordSet extra{{v.words[0] & ~requested.words[0], v.words[1] & ~requested.words[1]}};
        const int score = Popcount(matched) - 16 * Popcount(extra);
        if (score > bestScore && !IsUnsupported(v))
        {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

// Writes status only on failure, so the caller has to initialise it. A failed variant is returned
// but not cached. When no variant is left, null is cached as the answer and actual stays
// untouched.
SubProgram* Program::SelectAndCache(const ShaderKeywordSet& requested, ShaderKeywordSet& actual, int& status)
{
    SubProgram* result = nullptr;
    const int index = SelectVariant(requested);
    if (index >= 0)
    {
        result = m_Variants[static_cast<size_t>(index)];
        actual = m_VariantKeywords[static_cast<size_t>(index)];
        result->EnsureGpuProgram();
        if (!result->HasUsableGpuProgram() && !AcceptsEveryProgram())
        {
            AddUnsupportedKeywords(requested);
            AddUnsupportedKeywords(actual);
            m_HasReceivedVariants = true;
            status = kSubProgramFailed;
            return result;
        }
    }
    m_Cache.Insert(requested, result);
    return result;
}

void Program::AddUnsupportedKeywords(const ShaderKeywordSet& keywords)
{
    if (!IsUnsupported(keywords))
        m_UnsupportedKeywords.push_back(keywords);
}

void Program::RemoveVariants(const dynamic_array<ShaderKeywordSet>& sets)
{
    // Cached answers may point to variants about to be destroyed, so they go first.
    m_Cache.Reset();
    for (const ShaderKeywordSet& set : sets)
    {
        for (size_t i = 0; i < m_Variants.size();)
        {
            if (m_VariantKeywords[i] != set)
            {
                ++i;
                continue;
            }
            SubProgram* removed = m_Variants[i];
            const size_t last = m_Variants.size() - 1;
            // The last variant fills the gap in both lists, which must stay in step. i does not
            // advance, because the moved variant has yet to be compared. The order of the variants
            // can change.
            m_Variants[i] = m_Variants[last];
            m_VariantKeywords[i] = m_VariantKeywords[last];
            m_Variants.resize_uninitialized(last);
            m_VariantKeywords.resize_uninitialized(last);
            if (IsGfxDevice())
                GetGfxDevice().DestroySubProgram(removed);
            else
                delete removed;
        }
    }
}

// Recomputes the flag from the current variants; adding or removing variants does not update it by
// itself.
void Program::UpdateShadowVariantsFlag()
{
    m_HasShadowVariants = false;
    for (const ShaderKeywordSet& s : m_VariantKeywords)
        if ((s.words[0] & kShadowKeywordsMask) != 0)
            m_HasShadowVariants = true;
}
}
