#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/PointerRegistry.h"
#include "Runtime/Core/Mutex.h"

// Blocks straight from the system, each with a small header, and a registry of the blocks handed
// out so that ownership questions are answered without a search.
template<class LLAlloc>
class PalvoDefaultAllocator : public BaseAllocator
{
public:
    explicit PalvoDefaultAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    // The ownership test and the unregistering in one pass under the mutex.
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;

private:
    static constexpr size_t kBookkeepingPerBlock = 23;

    void RegisterBlock(void* user, size_t size);
    bool UnregisterBlock(void* user);

    PointerRegistry m_Registry;
    mutable Mutex m_Mutex;
};

struct LowLevelAllocator;
extern template class PalvoDefaultAllocator<LowLevelAllocator>;
