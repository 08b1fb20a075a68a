#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The registration table of start-up and shutdown work. File initialisers append rows before
// main runs; engine static start runs them by order, static clean-up runs them in reverse (a row
// whose shutdown ran starts again at the next start).

typedef void (*InitCleanupCallback)(void* userData);

struct InitCleanupEntry
{
    int32_t order;
    void* userData;
    InitCleanupCallback init;
    InitCleanupCallback cleanup;
    uint8_t done;
};

constexpr int kMaxInitCleanupEntries = 350;

void AddInitCleanupEntry(InitCleanupCallback init, InitCleanupCallback cleanup, int32_t order, void* userData);
void RunInitCallbacks();
void RunCleanupCallbacks();

// Takes out the first row with these callbacks and user data, if any: for a registrant whose life
// ends before the process's (a test's holder on its stack), so that no later walk calls into it.
void RemoveInitCleanupEntry(InitCleanupCallback init, InitCleanupCallback cleanup, void* userData);

// Read access for diagnostics and tests.
int GetInitCleanupEntryCount();
const InitCleanupEntry& GetInitCleanupEntry(int index);

struct InitCleanupRegistrar
{
    InitCleanupRegistrar(InitCleanupCallback init, InitCleanupCallback cleanup, int32_t order = 0, void* userData = nullptr)
    {
        AddInitCleanupEntry(init, cleanup, order, userData);
    }
};

// A static object that lives in the registration table. The creation mode decides when the
// object comes to exist: at registration, from a start-up callback, or on first use.
enum StaticObjectCreationMode : int32_t
{
    kStaticObjectCreateAtRegistration = 0,
    kStaticObjectCreateAtStartup = 1,
    kStaticObjectCreateOnDemand = 2,
};

class StaticObjectHolder
{
public:
    typedef void* (*CreateFunction)(int32_t label, size_t alignment);
    typedef void (*DestroyFunction)(void* object, int32_t label);

    StaticObjectHolder(const char* name, const char* areaName, int32_t label, size_t alignment, int32_t mode,
                       CreateFunction create, DestroyFunction destroy, int32_t order = 0);

    void* Get();             // creates on first use in the on-demand mode
    void* Peek() const { return m_Object.load(std::memory_order_acquire); }
    const char* GetName() const { return m_Name; }
    const char* GetAreaName() const { return m_AreaName; }

private:
    static void StartupCallback(void* holder);
    static void ShutdownCallback(void* holder);
    void Create();

    char m_Name[32];
    char m_AreaName[32];
    // Threads may ask for an on-demand object at once: the first to publish it wins.
    std::atomic<void*> m_Object{nullptr};
    int32_t m_Label;
    size_t m_Alignment;
    int32_t m_Mode;
    CreateFunction m_Create;
    DestroyFunction m_Destroy;
};

// Typed holder: the object is created in labelled memory and destroyed with its destructor.
template<class T>
class StaticObject
{
public:
    StaticObject(const char* name, const char* areaName, int32_t label, size_t alignment, int32_t mode, int32_t order = 0)
        : m_Holder(name, areaName, label, alignment, mode, &CreateT, &DestroyT, order) {}

    T* Get() { return static_cast<T*>(m_Holder.Get()); }
    T* Peek() const { return static_cast<T*>(m_Holder.Peek()); }
    StaticObjectHolder& Holder() { return m_Holder; }

private:
    static void* CreateT(int32_t label, size_t alignment);
    static void DestroyT(void* object, int32_t label);
    StaticObjectHolder m_Holder;
};

#include "Runtime/Core/Allocator/MemoryManager.h"

template<class T>
void* StaticObject<T>::CreateT(int32_t label, size_t alignment)
{
    void* mem = NewLabelled(sizeof(T), label, alignment < alignof(T) ? alignof(T) : alignment, __FILE__, __LINE__);
    return new (mem) T();
}

template<class T>
void StaticObject<T>::DestroyT(void* object, int32_t label)
{
    static_cast<T*>(object)->~T();
    DeleteLabelled(object, label);
}
