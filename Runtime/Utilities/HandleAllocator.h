#pragma once

#include <cstdint>

// Hands out reusable 24-bit indices guarded by 8-bit generations: a handle is index | generation << 24.
// A freed slot is the next one handed out, with its generation one higher, so stale handles no
// longer pass IsValid. Index 0 is never valid. Used by one thread at a time.
class HandleAllocator
{
public:
    static constexpr uint32_t kIndexMask = 0x00FFFFFF;

    explicit HandleAllocator(int32_t label);
    ~HandleAllocator() { Release(); }
    HandleAllocator(const HandleAllocator&) = delete;
    HandleAllocator& operator=(const HandleAllocator&) = delete;

    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }
    // Freeing a handle that is not in use corrupts the free list: test IsValid first.
    void Free(uint32_t handle) { FreeIndex(handle & kIndexMask); }
    void FreeIndex(uint32_t index);
    bool IsValid(uint32_t handle) const;
    void FreeAll();
    // Frees the slot array; the allocator must not be used afterwards.
    void Release();

    uint32_t GetSlotCount() const { return m_Count; }

private:
    uint32_t* m_Slots = nullptr;
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
    uint32_t m_FreeHead = 0;
    int32_t m_Label;
};
