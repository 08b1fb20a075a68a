#include "Runtime/Core/InitCleanup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Plain static storage: filled by file initialisers before main, so it must need no constructor.
InitCleanupEntry s_Entries[kMaxInitCleanupEntries];
int32_t s_EntryCount;

void CopyName(char (&dst)[32], const char* src)
{
    if (src == nullptr)
        src = "";
    std::strncpy(dst, src, sizeof(dst) - 1);
    dst[sizeof(dst) - 1] = '\0';
}
}

void AddInitCleanupEntry(InitCleanupCallback init, InitCleanupCallback cleanup, int32_t order, void* userData)
{
    if (s_EntryCount >= kMaxInitCleanupEntries)
    {
        // A limit on the program, not on input: the build registers more rows than the table holds.
        std::fputs("Too many start-up registrations\n", stderr);
        std::abort();
    }
    InitCleanupEntry& e = s_Entries[s_EntryCount];
    e.order = order;
    e.userData = userData;
    e.init = init;
    e.cleanup = cleanup;
    e.done = 0;
    ++s_EntryCount;
}

void RunInitCallbacks()
{
    // Stable, so rows of one order keep their registration order (insertion sort: the table is
    // small and this runs before allocation may be wanted).
    for (int32_t i = 1; i < s_EntryCount; ++i)
    {
        const InitCleanupEntry row = s_Entries[i];
        int32_t j = i;
        for (; j > 0 && s_Entries[j - 1].order > row.order; --j)
            s_Entries[j] = s_Entries[j - 1];
        s_Entries[j] = row;
    }
    // The count is re-read after every callback: rows added during the walk run at its end.
    for (int32_t i = 0; i < s_EntryCount; ++i)
    {
        InitCleanupEntry& e = s_Entries[i];
        if (e.init != nullptr && !e.done)
        {
            e.init(e.userData);
            s_Entries[i].done = 1;
        }
    }
}

void RunCleanupCallbacks()
{
    for (int32_t i = s_EntryCount - 1; i >= 0; --i)
    {
        if (s_Entries[i].cleanup != nullptr)
        {
            s_Entries[i].cleanup(s_Entries[i].userData);
            // What the row's start-up made is gone, so a later start (a host that starts the
            // engine again) runs it again. A row without a shutdown callback keeps its one start.
            s_Entries[i].done = 0;
        }
    }
}

void RemoveInitCleanupEntry(InitCleanupCallback init, InitCleanupCallback cleanup, void* userData)
{
    for (int32_t i = 0; i < s_EntryCount; ++i)
    {
        const InitCleanupEntry& e = s_Entries[i];
        if (e.init == init && e.cleanup == cleanup && e.userData == userData)
        {
            for (int32_t j = i + 1; j < s_EntryCount; ++j)
                s_Entries[j - 1] = s_Entries[j];
            --s_EntryCount;
            return;
        }
    }
}

int GetInitCleanupEntryCount()
{
    return s_EntryCount;
}

const InitCleanupEntry& GetInitCleanupEntry(int index)
{
    return s_Entries[index];
}

StaticObjectHolder::StaticObjectHolder(const char* name, const char* areaName, int32_t label, size_t alignment, int32_t mode,
                                       CreateFunction create, DestroyFunction destroy, int32_t order)
    : m_Label(label), m_Alignment(alignment), m_Mode(mode), m_Create(create), m_Destroy(destroy)
{
    CopyName(m_Name, name);
    CopyName(m_AreaName, areaName);
    if (mode == kStaticObjectCreateAtRegistration)
        Create();
    AddInitCleanupEntry(mode == kStaticObjectCreateAtStartup ? &StartupCallback : nullptr, &ShutdownCallback, order, this);
}

void* StaticObjectHolder::Get()
{
    if (m_Object.load(std::memory_order_acquire) == nullptr && m_Mode != kStaticObjectCreateAtRegistration &&
        m_Mode != kStaticObjectCreateAtStartup)
        Create();
    return m_Object.load(std::memory_order_acquire);
}

void StaticObjectHolder::Create()
{
    if (m_Object.load(std::memory_order_acquire) != nullptr)
        return;
    void* made = m_Create(m_Label, m_Alignment);
    void* expected = nullptr;
    if (!m_Object.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        m_Destroy(made, m_Label);
}

void StaticObjectHolder::StartupCallback(void* holder)
{
    static_cast<StaticObjectHolder*>(holder)->Create();
}

void StaticObjectHolder::ShutdownCallback(void* holder)
{
    StaticObjectHolder* self = static_cast<StaticObjectHolder*>(holder);
    if (void* object = self->m_Object.exchange(nullptr, std::memory_order_acq_rel))
        self->m_Destroy(object, self->m_Label);
}
