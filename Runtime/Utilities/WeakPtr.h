#pragma once

#include <atomic>
#include <cstdint>

// An object whose reference count changes atomically, so references may be taken and released
// from several threads. It starts with one reference; releasing the last one deletes it.
class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    virtual ~ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> m_RefCount{1};
};

// The record behind weak pointers: its owner clears the target when the target goes away.
class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(int32_t label) : m_Label(label) {}
    virtual void* GetTarget() const = 0;
    int32_t GetLabel() const { return m_Label; }

private:
    int32_t m_Label;
};

template<class T>
class WeakPtr
{
public:
    class SharedData final : public WeakPtrSharedData
    {
    public:
        SharedData(T* target, int32_t label) : WeakPtrSharedData(label), m_Target(target) {}
        void* GetTarget() const override { return m_Target; }
        void ClearTarget() { m_Target = nullptr; }

    private:
        T* m_Target;
    };

    WeakPtr() = default;
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data != nullptr)
            m_Data->AddRef();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    WeakPtr& operator=(const WeakPtr& other)
    {
        if (other.m_Data != nullptr)
            other.m_Data->AddRef();
        if (m_Data != nullptr)
            m_Data->Release();
        m_Data = other.m_Data;
        return *this;
    }
    ~WeakPtr()
    {
        if (m_Data != nullptr)
            m_Data->Release();
    }

    // The target, or null once its owner has cleared it.
    T* Get() const { return m_Data != nullptr ? static_cast<T*>(m_Data->GetTarget()) : nullptr; }

private:
    SharedData* m_Data = nullptr;
};
