/*
 * Turns property names into integer ids and back. Names known as built-in vectors, matrices or
 * textures get an id made of a tag and their built-in index; other names are numbered in order of
 * first use. Requests made before the table exists are queued, and InitPropertyNameTable replays
 * them once the built-in names are ready.
 */
#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"

namespace
{
struct StringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct PropertyNameTable
{
    // Owns the name copies for both containers, as its keys. Built-in names appear here but not in
    // `names`, which is indexed by the untagged ids.
    std::map<const char*, int32_t, StringLess> map;
    std::vector<const char*> names;
};

PropertyNameTable* s_Table;

struct PendingName
{
    // Both pointers are kept as given, so target and name must live until the table is created.
    FastPropertyName* target;
    const char* name;
};
constexpr int kMaxPending = 500;
// Zero-initialised before dynamic initialisers run, so static objects elsewhere can queue requests
// whatever their construction order.
PendingName s_Pending[kMaxPending];
int s_PendingCount;

void InitCallback(void*) { InitPropertyNameTable(); }
void CleanupCallback(void*) { CleanupPropertyNameTable(); }
InitCleanupRegistrar s_Registration(&InitCallback, &CleanupCallback, 0, nullptr);
}

void FastPropertyName::Init(FastPropertyName* target, const char* name)
{
    if (s_Table == nullptr)
    {
        if (s_PendingCount < kMaxPending)
            s_Pending[s_PendingCount++] = PendingName{target, name};
        return;
    }
    auto found = s_Table->map.find(name);
    if (found != s_Table->map.end())
    {
        target->index = found->second;
        return;
    }
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(PALVO_MALLOC_ALIGNED(kMemShader, length + 1, 16));
    std::memcpy(copy, name, length + 1);
    int index = -1;
    int32_t id;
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
    // Tested ahead of the tags, because -1 has all bits set and so the tag bits too.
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
    // The cast makes a negative id huge, so it fails the bound and ends at "<noninit>".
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
    InitBuiltinParamNames();
    // Must exist before the replay, or Init would queue the requests again.
    s_Table = new PropertyNameTable();
    const int count = s_PendingCount;
    s_PendingCount = 0;
    for (int i = 0; i < count; ++i)
        FastPropertyName::Init(s_Pending[i].target, s_Pending[i].name);
}

void CleanupPropertyNameTable()
{
    if (s_Table == nullptr)
        return;
    // Freed through the map because it holds the built-in names' copies as well. Deleting it
    // afterwards compares no keys.
    for (auto& entry : s_Table->map)
        PALVO_FREE(kMemShader, const_cast<char*>(entry.first));
    delete s_Table;
    s_Table = nullptr;
    CleanupBuiltinParamNames();
}
