/*
 * Defines the contract that concrete allocators fulfil and keeps the statistics they share.
 * Derived classes supply the allocation calls and report each block through the two protected
 * Register methods, from which the getters then answer. The counters are plain integers without a
 * lock, so an allocator used by several threads must serialise its updates itself.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Allocator/NonCopyable.h"

class StackAllocator;

// The interface of every allocator behind the memory manager.
class BaseAllocator : public NonCopyable
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;

    // Objects of this class hierarchy live in labelled memory (label NewDelete).
    static void* operator new(size_t size);
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept;
    static void operator delete(void*, void*) noexcept {}

    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void* Reallocate(void* block, size_t size, int alignment) = 0;
    virtual void Deallocate(void* block) = 0;
    // True means the pointer needs no further handling, false that this allocator does not hold
    // it, so a caller can go on to ask another one.
    virtual bool TryDeallocate(void* block);
    virtual bool Contains(const void* pointer) const = 0;
    virtual size_t GetPtrSize(const void* block) const = 0;
    virtual bool IsUsableOnThread() const { return true; }
    virtual bool CheckIntegrity() { return true; }
    virtual size_t GetAllocatedMemorySize() const { return m_TotalRequestedBytes; }
    virtual size_t GetReservedMemorySize() const { return m_TotalReservedBytes; }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakRequestedBytes; }
    virtual size_t GetBookkeepingMemorySize() const { return m_BookKeepingMemoryUsage; }
    virtual int GetNumberOfAllocations() const { return m_NumAllocations; }
    virtual void ThreadInitialize(StackAllocator*) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool /*cleanup*/) {}

    const char* GetName() const { return m_Name; }
    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // Reserved bytes are not touched here; derived classes adjust m_TotalReservedBytes themselves.
    // The peak follows requested bytes only, without bookkeeping.
    void RegisterAllocation(size_t requested, size_t bookkeeping)
    {
        m_TotalRequestedBytes += requested;
        m_BookKeepingMemoryUsage += bookkeeping;
        if (m_TotalRequestedBytes > m_PeakRequestedBytes)
            m_PeakRequestedBytes = m_TotalRequestedBytes;
        ++m_NumAllocations;
    }
    // Must be given the same amounts that were registered for the block, or the unsigned totals
    // drift and can wrap below zero.
    void RegisterDeallocation(size_t requested, size_t bookkeeping)
    {
        m_TotalRequestedBytes -= requested;
        m_BookKeepingMemoryUsage -= bookkeeping;
        --m_NumAllocations;
    }

    // Only the pointer is kept, so the string must outlive the allocator.
    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    int32_t m_NumAllocations = 0;
    uint64_t m_TotalRequestedBytes = 0;
    uint64_t m_TotalReservedBytes = 0;
    uint64_t m_PeakRequestedBytes = 0;
    uint64_t m_BookKeepingMemoryUsage = 0;
};

// Reports a fault found when a block is freed or resized (double free, foreign pointer).
void ReportAllocatorError(const char* format, const void* block, const char* allocatorName);
