/*
 * Turns shader property names into integer ids and back, so that later code can compare numbers
 * instead of strings. Built-in names get a tag in the top two bits plus their index, while other
 * names get the next free position in the names list. Requests made before the table exists are
 * queued with their targets and answered by InitPropertyNameTable. Nothing here takes a lock, so
 * callers must not add names from several threads at once.
 */
#include "Runtime/Graphics/FastPropertyName.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Utilities/Hashes.h"

namespace
{
// Compares the text, not the pointers, so a caller's own string finds the stored copy.
struct StringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// The map keys own the copied strings; names points at the same copies, and an id without a tag is
// its position there. Built-in names are in the map but not in the list.
struct PropertyNameTable
{
    std::map<const char*, int32_t, StringLess> map;
    std::vector<const char*> names;
};

PropertyNameTable* s_Table;

struct PendingName
{
    FastPropertyName* target;
    const char* name;
};
// Requests made by file initialisers, before the table exists. The fixed list covers what the
// engine's own initialisers ask; more are kept in a block of plain memory (nothing else can be
// relied on that early).
constexpr int kMaxPending = 500;
// Static storage without constructors is zeroed before any initialiser runs, so the queue works
// whichever file's initialiser comes first.
PendingName s_Pending[kMaxPending];
int s_PendingCount;
PendingName* s_MorePending;
int s_MorePendingCount;
int s_MorePendingCapacity;

// Both pointers are kept as they are, so target and name must stay valid until the table is
// created.
void QueuePending(FastPropertyName* target, const char* name)
{
    if (s_PendingCount < kMaxPending)
    {
        s_Pending[s_PendingCount++] = PendingName{target, name};
        return;
    }
    if (s_MorePendingCount == s_MorePendingCapacity)
    {
        const int capacity = s_MorePendingCapacity == 0 ? 64 : s_MorePendingCapacity * 2;
        void* grown = std::realloc(s_MorePending, static_cast<size_t>(capacity) * sizeof(PendingName));
        if (grown == nullptr)
            return;
        s_MorePending = static_cast<PendingName*>(grown);
        s_MorePendingCapacity = capacity;
    }
    s_MorePending[s_MorePendingCount++] = PendingName{target, name};
}

void InitCallback(void*) { InitPropertyNameTable(); }
void CleanupCallback(void*) { CleanupPropertyNameTable(); }
InitCleanupRegistrar s_Registration(&InitCallback, &CleanupCallback, 0, nullptr);
}

void FastPropertyName::Init(FastPropertyName* target, const char* name)
{
    if (s_Table == nullptr)
    {
        QueuePending(target, name);
        return;
    }
    auto found = s_Table->map.find(name);
    if (found != s_Table->map.end())
    {
        target->index = found->second;
        return;
    }
    const size_t length = std::strlen(name);
    // The table keeps its own copy because the caller's string may be gone by the next lookup.
    char* copy = static_cast<char*>(PALVO_MALLOC_ALIGNED(kMemShader, length + 1, 16));
    std::memcpy(copy, name, length + 1);
    int index = -1;
    int32_t id;
    // Vector index 8, for instance, gives id 0x40000008. The result goes into the map as well, so
    // asking again skips these searches.
    if (FindBuiltinVectorParam(name, &index))
        id = static_cast<int32_t>(kBuiltinVectorTag | static_cast<uint32_t>(index));
    else if (FindBuiltinMatrixParam(name, &index))
        id = static_cast<int32_t>(kBuiltinMatrixTag | static_cast<uint32_t>(index));
    else if (FindBuiltinTexEnvParam(name, &index))
        id = static_cast<int32_t>(kBuiltinTexEnvTag | static_cast<uint32_t>(index));
    else
    {
        id = static_cast<int32_t>(s_Table->names.size());
        s_Table->names.push_back(copy);
    }
    target->index = id;
    s_Table->map.emplace(copy, id);
}

const char* FastPropertyName::GetName(int32_t id)
{
    // This test has to come first: -1 has both top bits set and would otherwise be taken for a
    // texture entry with a huge index.
    if (id == -1)
        return "<noninit>";
    const uint32_t tag = static_cast<uint32_t>(id) & kBuiltinTagMask;
    const int index = static_cast<int>(static_cast<uint32_t>(id) & kBuiltinIndexMask);
    if (tag == kBuiltinMatrixTag)
        return GetBuiltinMatrixParamName(index);
    if (tag == kBuiltinTexEnvTag)
        return GetBuiltinTexEnvParamName(index);
    if (tag == kBuiltinVectorTag)
        return GetBuiltinVectorParamName(index);
    if (s_Table != nullptr && static_cast<size_t>(id) < s_Table->names.size())
        return s_Table->names[static_cast<size_t>(id)];
    return "<noninit>";
}

int32_t FastPropertyName::FromString(const char* name)
{
    // A queued request would point at this stack frame.
    if (s_Table == nullptr)
        return -1;
    FastPropertyName result;
    Init(&result, name);
    return result.index;
}

void InitPropertyNameTable()
{
    if (s_Table != nullptr)
        return;
    // The replayed requests search the built-in names, so that index must be ready before them.
    // The table must exist too, or Init would queue them again.
    InitBuiltinParamNames();
    s_Table = new PropertyNameTable();
    const int count = s_PendingCount;
    s_PendingCount = 0;
    for (int i = 0; i < count; ++i)
        FastPropertyName::Init(s_Pending[i].target, s_Pending[i].name);
    PendingName* more = s_MorePending;
    const int moreCount = s_MorePendingCount;
    s_MorePending = nullptr;
    s_MorePendingCount = s_MorePendingCapacity = 0;
    // The overflow follows the fixed list, so new untagged ids are handed out in the order of the
    // requests.
    for (int i = 0; i < moreCount; ++i)
        FastPropertyName::Init(more[i].target, more[i].name);
    std::free(more);
}

uint32_t ComputePropertyNameHash(const char* name)
{
    const uint32_t crc = CRC32End(CRC32Update(CRC32Begin(), name, std::strlen(name)));
    // The hash keeps 28 bits, so a value with any of the top four bits set matches nothing in
    // FindByHash.
    return crc & 0x0FFFFFFFu;
}

int32_t FastPropertyName::FindByHash(uint32_t hash)
{
    if (s_Table == nullptr)
        return -1;
    int32_t found = -1;
    // Scans all names requested so far, built-in ones included. If two share a hash, the one later
    // in string order wins.
    for (const auto& entry : s_Table->map)
        if (ComputePropertyNameHash(entry.first) == hash)
            found = entry.second;
    return found;
}

void CleanupPropertyNameTable()
{
    if (s_Table == nullptr)
        return;
    // The keys are freed through the map because it holds every copy, while the list lacks the
    // built-in ones. Untagged ids given out earlier read as "<noninit>" once the table is gone.
    for (auto& entry : s_Table->map)
        PALVO_FREE(kMemShader, const_cast<char*>(entry.first));
    delete s_Table;
    s_Table = nullptr;
    CleanupBuiltinParamNames();
}
