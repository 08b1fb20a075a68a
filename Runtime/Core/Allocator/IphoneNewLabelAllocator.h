#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/PointerRegistry.h"
#include "Runtime/Core/Mutex.h"

// Serves the global allocation operators with plain system blocks (no header). The system here
// cannot say safely whether an arbitrary pointer starts one of its blocks, so the blocks handed
// out are kept in a pointer registry; that is what Contains answers from.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;

private:
    void Track(void* block);
    bool Untrack(void* block);

    PointerRegistry m_Registry;
    mutable Mutex m_Mutex;
};
