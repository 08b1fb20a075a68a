#pragma once

#include <cstdint>

#include "Runtime/Threads/ThreadSharedObject.h"

// The record behind weak pointers: its owner clears the target when the target goes away. Made
// with PALVO_NEW under its label; releasing the last reference frees it under that label.
class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(int32_t label) : ThreadSharedObject(label) {}
    virtual void* GetTarget() const = 0;
    int32_t GetLabel() const { return GetMemoryLabel(); }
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
