#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

// The engine's growable array of plain values: element pointer, memory label, size and capacity.
// It may look at memory it does not own (a view over a record that someone else keeps): it never
// frees such memory, and copies it into an owned block before it changes its size. Growing by one
// element doubles the capacity; reserving grows it exactly.
template<class T, size_t Align = alignof(T)>
class dynamic_array
{
    static_assert(std::is_trivially_copyable_v<T>, "dynamic_array holds plain values");

public:
    explicit dynamic_array(int32_t label = kMemDynamicArray) : m_Label(label) {}
    // A copy that owns its memory, under the given label.
    dynamic_array(const dynamic_array& other, int32_t label) : m_Label(label) { assign(other.begin(), other.end()); }
    dynamic_array(const dynamic_array& other) : dynamic_array(other, other.m_Label) {}
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    ~dynamic_array() { FreeOwned(); }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Size == 0; }
    bool owns_data() const { return m_Owns; }
    int32_t label() const { return m_Label; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& back() { return m_Data[m_Size - 1]; }

    void reserve(size_t count)
    {
        if (count > m_Capacity || !m_Owns)
            Reallocate(count > m_Size ? count : m_Size);
    }
    void push_back(const T& value)
    {
        const T copy = value;  // value may live in this array
        GrowForOne();
        m_Data[m_Size++] = copy;
    }
    void insert(size_t index, const T& value)
    {
        const T copy = value;
        GrowForOne();
        std::memmove(m_Data + index + 1, m_Data + index, (m_Size - index) * sizeof(T));
        m_Data[index] = copy;
        ++m_Size;
    }
    // Appends the values at the end; a block that must grow at least doubles its capacity.
    void append(const T* first, size_t count)
    {
        if (count == 0)
            return;
        if (m_Size + count > m_Capacity || !m_Owns)
        {
            const size_t doubled = m_Capacity * 2;
            Reallocate(m_Size + count > doubled ? m_Size + count : doubled);
        }
        std::memcpy(static_cast<void*>(m_Data + m_Size), first, count * sizeof(T));
        m_Size += count;
    }
    // New elements are zero.
    void resize_initialized(size_t count)
    {
        const size_t old = m_Size;
        resize_uninitialized(count);
        if (count > old)
            std::memset(static_cast<void*>(m_Data + old), 0, (count - old) * sizeof(T));
    }
    void resize_uninitialized(size_t count)
    {
        if (count > m_Capacity || (!m_Owns && count != m_Size))
            Reallocate(count);
        m_Size = count;
    }
    void assign(const T* first, const T* last)
    {
        const size_t count = static_cast<size_t>(last - first);
        if (count > m_Capacity || !m_Owns)
        {
            FreeOwned();
            m_Data = nullptr;
            m_Size = m_Capacity = 0;
            m_Owns = true;
            Reallocate(count);
        }
        if (count != 0)
            std::memcpy(static_cast<void*>(m_Data), first, count * sizeof(T));
        m_Size = count;
    }
    // Looks at memory it does not own; what it owned before is freed.
    void assign_external(T* first, T* last)
    {
        FreeOwned();
        m_Data = first;
        m_Size = m_Capacity = static_cast<size_t>(last - first);
        m_Owns = false;
    }
    // Size 0, capacity kept (a view forgets the memory it looked at).
    void clear()
    {
        if (!m_Owns)
            clear_dealloc();
        m_Size = 0;
    }
    // Size and capacity 0; owned memory is freed.
    void clear_dealloc()
    {
        FreeOwned();
        m_Data = nullptr;
        m_Size = m_Capacity = 0;
        m_Owns = true;
    }

private:
    void GrowForOne()
    {
        if (m_Size == m_Capacity || !m_Owns)
            Reallocate(m_Capacity == 0 ? 1 : (m_Size == m_Capacity ? m_Capacity * 2 : m_Capacity));
    }
    void Reallocate(size_t capacity)
    {
        T* block = nullptr;
        if (capacity != 0)
        {
            const size_t alignment = Align < kDefaultMemoryAlignment ? kDefaultMemoryAlignment : Align;
            if (m_Owns && m_Data != nullptr)
                block = static_cast<T*>(ReallocateLabelled(m_Data, capacity * sizeof(T), alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
            else
            {
                block = static_cast<T*>(AllocateLabelled(capacity * sizeof(T), alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
                const size_t keep = m_Size < capacity ? m_Size : capacity;
                if (keep != 0)
                    std::memcpy(static_cast<void*>(block), m_Data, keep * sizeof(T));
            }
        }
        else
            FreeOwned();
        m_Data = block;
        m_Capacity = capacity;
        if (m_Size > capacity)
            m_Size = capacity;
        m_Owns = true;
    }
    void FreeOwned()
    {
        if (m_Owns && m_Data != nullptr)
            FreeLabelled(m_Data, m_Label);
    }

    T* m_Data = nullptr;
    int32_t m_Label;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    bool m_Owns = true;
};
