/*
 * Forwards each allocation call to the stack allocator of the calling thread, held in a
 * thread-local pointer, so those calls take no lock. A table of the same allocators, guarded by a
 * mutex, exists so that any thread can add up memory totals. A thread must call ThreadInitialize
 * before it can allocate here and ThreadCleanup when done; in between, blocks have to be freed on
 * the thread that made them.
 */
#include "Runtime/Core/Allocator/TLSAllocator.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/NeverDestroyed.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Mutex.h"

namespace
{
// Constant-initialised, so usable before any static initialiser has run.
thread_local StackAllocator* t_CurrentStackAllocator = nullptr;
// Never destroyed, so totals and cleanup can still lock it during static destruction.
NeverDestroyed<Mutex> s_TableMutex;
// The thread-local pointer is shared by all instances, so a second instance would hand out the
// same stacks; the constructor reports that.
int s_InstanceCount = 0;
}

template<class T>
T* TLSAllocator<T>::GetCurrentAllocator()
{
    return t_CurrentStackAllocator;
}

template<class T>
void TLSAllocator<T>::SetCurrentAllocator(T* allocator)
{
    t_CurrentStackAllocator = allocator;
}

template<class T>
TLSAllocator<T>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    if (s_InstanceCount > 0)
        LogDebugMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "", __LINE__, kLogError, 0, 0);
    ++s_InstanceCount;
}

template<class T>
TLSAllocator<T>::~TLSAllocator()
{
    --s_InstanceCount;
}

template<class T>
void* TLSAllocator<T>::Allocate(size_t size, int alignment)
{
    T* a = GetCurrentAllocator();
    // A thread without a stack gets null, which IsUsableOnThread lets callers find out beforehand.
    return a != nullptr ? a->Allocate(size, alignment) : nullptr;
}

template<class T>
void* TLSAllocator<T>::Reallocate(void* block, size_t size, int alignment)
{
    T* a = GetCurrentAllocator();
    return a != nullptr ? a->Reallocate(block, size, alignment) : nullptr;
}

template<class T>
void TLSAllocator<T>::Deallocate(void* block)
{
    if (T* a = GetCurrentAllocator())
        a->Deallocate(block);
}

template<class T>
bool TLSAllocator<T>::TryDeallocate(void* block)
{
    T* a = GetCurrentAllocator();
    // False means either that this thread has no stack or that its stack refused the block.
    return a != nullptr && a->TryDeallocate(block);
}

template<class T>
bool TLSAllocator<T>::Contains(const void* pointer) const
{
    T* a = GetCurrentAllocator();
    return a != nullptr && a->Contains(pointer);
}

template<class T>
size_t TLSAllocator<T>::GetPtrSize(const void* block) const
{
    T* a = GetCurrentAllocator();
    return a != nullptr ? a->GetPtrSize(block) : 0;
}

template<class T>
bool TLSAllocator<T>::IsUsableOnThread() const
{
    return GetCurrentAllocator() != nullptr;
}

template<class T>
size_t TLSAllocator<T>::GetAllocatedMemorySize() const
{
    // ThreadCleanup removes its slot under this mutex before destroying the allocator, so those
    // found in the table stay alive during the sum.
    Mutex::AutoLock lock(s_TableMutex.value);
    size_t total = 0;
    for (T* a : m_Table)
        total += a != nullptr ? a->GetAllocatedMemorySize() : 0;
    return total;
}

template<class T>
size_t TLSAllocator<T>::GetReservedMemorySize() const
{
    Mutex::AutoLock lock(s_TableMutex.value);
    size_t total = 0;
    for (T* a : m_Table)
        total += a != nullptr ? a->GetReservedMemorySize() : 0;
    return total;
}

template<class T>
size_t TLSAllocator<T>::GetBookkeepingMemorySize() const
{
    Mutex::AutoLock lock(s_TableMutex.value);
    size_t total = 0;
    for (T* a : m_Table)
        total += a != nullptr ? a->GetBookkeepingMemorySize() : 0;
    return total;
}

// Takes over the allocator: it must be built in memory allocated under kMemManager, because
// ThreadCleanup destroys and frees it that way. If the table is full the thread can still
// allocate, but the totals leave its stack out.
template<class T>
void TLSAllocator<T>::ThreadInitialize(StackAllocator* allocator)
{
    SetCurrentAllocator(allocator);
    Mutex::AutoLock lock(s_TableMutex.value);
    for (T*& slot : m_Table)
    {
        if (slot == nullptr)
        {
            slot = allocator;
            break;
        }
    }
}

template<class T>
void TLSAllocator<T>::ThreadCleanup()
{
    T* a = GetCurrentAllocator();
    if (a == nullptr)
        return;
    // Cleared first, so that nothing run by the destruction below can reach the dying allocator
    // through this thread's pointer.
    SetCurrentAllocator(nullptr);
    {
        Mutex::AutoLock lock(s_TableMutex.value);
        for (T*& slot : m_Table)
        {
            if (slot == a)
            {
                slot = nullptr;
                break;
            }
        }
    }
    // The destructor returns the stack's block; the object's own memory is separate and is freed
    // afterwards.
    a->~T();
    FreeLabelled(a, kMemManager);
}

template<class T>
void TLSAllocator<T>::FrameMaintenance(bool cleanup)
{
    // Touches only the calling thread's stack, so each thread has to make this call for itself.
    if (T* a = GetCurrentAllocator())
        a->FrameMaintenance(cleanup);
}

// The member definitions live in this source file, so the one instantiation in use is generated
// here for others to link against.
template class TLSAllocator<StackAllocator>;
