#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Core/Allocator/MemoryManager.h"

// Base of data objects shared between threads: created with one reference under a memory label
// (with PALVO_NEW), freed under that label when the last reference goes.
class ThreadSharedObject
{
public:
    explicit ThreadSharedObject(int32_t label) : m_RefCount(1), m_Label(label) {}
    virtual ~ThreadSharedObject() {}
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // An increment that is also a full barrier: for a holder taken before handing the object on.
    void AddRefFullBarrier() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            const int32_t label = m_Label;
            this->~ThreadSharedObject();
            DeleteLabelled(this, label);
        }
    }
    // The same, freeing under the label the caller allocated the object with.
    void Release(int32_t label)
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            this->~ThreadSharedObject();
            DeleteLabelled(this, label);
        }
    }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    int32_t GetMemoryLabel() const { return m_Label; }

private:
    std::atomic<int32_t> m_RefCount;
    int32_t m_Label;
};
