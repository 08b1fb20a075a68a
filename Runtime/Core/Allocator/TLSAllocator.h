#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"

// Serves TempAlloc from the calling thread's own allocator (a StackAllocator), which each engine
// thread registers at its start and gives back at its end.
template<class T>
class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;
    bool IsUsableOnThread() const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookkeepingMemorySize() const override;
    void ThreadInitialize(StackAllocator* allocator) override;
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's allocator, or none.
    static T* GetCurrentAllocator();
    static void SetCurrentAllocator(T* allocator);

private:
    T* m_Table[kMaxThreads] = {};
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
