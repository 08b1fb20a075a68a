#pragma once
// The native buffer an array or list field passes through on its way to or from a stream: the
// managed elements are copied into the engine's own value type, the stream moves the buffer as it
// moves an engine container, and readers copy it back into a managed array.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "Runtime/Mono/ScriptSerialization.h"

// An element that is an object reference: the instance ID of the engine object.
struct ScriptInstanceIDElement
{
    int32_t instanceID = 0;
};

void* AllocateScriptArrayStorage(size_t bytes);
// The first element of a managed array.
void* ScriptArrayElements(ScriptingArray* array);
void FreeScriptArrayStorage(void* storage);

template<class T>
class ScriptArrayBuffer
{
public:
    static constexpr size_t kMaxLength = 2147483647u;

    ScriptArrayBuffer() = default;
    ScriptArrayBuffer(const ScriptArrayBuffer&) = delete;
    ScriptArrayBuffer& operator=(const ScriptArrayBuffer&) = delete;
    ~ScriptArrayBuffer() { Destroy(); }

    size_t size() const { return static_cast<size_t>(m_End - m_First); }
    size_t capacity() const { return static_cast<size_t>(m_EndOfStorage - m_First); }
    bool empty() const { return m_End == m_First; }
    T* data() { return m_First; }
    const T* data() const { return m_First; }
    T& operator[](size_t i) { return m_First[i]; }
    const T& operator[](size_t i) const { return m_First[i]; }
    T* begin() { return m_First; }
    T* end() { return m_End; }

    // Growing appends default elements (the storage at least doubles); shrinking destroys the tail.
    void Resize(size_t n)
    {
        CheckLength(n);
        if (n > capacity())
        {
            size_t cap = capacity();
            size_t grown = cap >= kMaxLength / 2 ? kMaxLength : (cap * 2 > n ? cap * 2 : n);
            Reallocate(grown);
        }
        if constexpr (std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T>)
        {
            // Value-initialised plain elements are zero bytes: one fill, not a store per element.
            if (size() < n)
            {
                std::memset(static_cast<void*>(m_End), 0, (n - size()) * sizeof(T));
                m_End = m_First + n;
            }
        }
        else
        {
            while (size() < n)
                new (m_End++) T();
        }
        while (size() > n)
            (--m_End)->~T();
    }

    // Afterwards the capacity equals n.
    void ResizeTrimmed(size_t n)
    {
        CheckLength(n);
        size_t length = size();
        if (n > length)
        {
            if (capacity() != n)
                Reallocate(n);
            Resize(n);
        }
        else if (n < length)
        {
            while (size() > n)
                (--m_End)->~T();
            Reallocate(n);
        }
    }

    // For a reader that then fills every element at once: an empty buffer gets exactly n slots,
    // left unset (zeroing them first would only be overwritten).
    void ResizeTrimmedForOverwrite(size_t n)
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        if (!empty())
        {
            ResizeTrimmed(n);
            return;
        }
        CheckLength(n);
        if (n == 0)
        {
            Destroy();
            return;
        }
        if (capacity() != n)
        {
            Destroy();
            m_First = static_cast<T*>(AllocateScriptArrayStorage(n * sizeof(T)));
            m_EndOfStorage = m_First + n;
        }
        m_End = m_First + n;
    }

    // Instruction flags and element class, for reference elements.
    ScriptingClass* elementClass = nullptr;
    unsigned transferFlags = 0;

private:
    static void CheckLength(size_t n)
    {
        if (n > kMaxLength)
            throw std::length_error("ScriptArrayBuffer");
    }

    void Reallocate(size_t newCapacity)
    {
        T* fresh = newCapacity != 0 ? static_cast<T*>(AllocateScriptArrayStorage(newCapacity * sizeof(T))) : nullptr;
        size_t length = size();
        for (size_t i = 0; i < length; ++i)
        {
            new (fresh + i) T(std::move(m_First[i]));
            m_First[i].~T();
        }
        FreeScriptArrayStorage(m_First);
        m_First = fresh;
        m_End = fresh + length;
        m_EndOfStorage = fresh + newCapacity;
    }

    void Destroy()
    {
        while (m_End != m_First)
            (--m_End)->~T();
        FreeScriptArrayStorage(m_First);
        m_First = m_End = m_EndOfStorage = nullptr;
    }

    T* m_First = nullptr;
    T* m_End = nullptr;
    T* m_EndOfStorage = nullptr;
};

// Managed to native: the buffer takes the reference's count of elements.
template<class T>
void CopyFromManaged(ScriptArrayBuffer<T>& buffer, const ScriptArrayRef& source)
{
    static_assert(std::is_trivially_copyable_v<T>);
    size_t count = source.count > 0 ? static_cast<size_t>(source.count) : 0;
    buffer.Resize(count);
    if (count != 0)
        std::memcpy(buffer.data(), ScriptArrayElements(source.array), count * sizeof(T));
}
void CopyFromManaged(ScriptArrayBuffer<std::string>& buffer, const ScriptArrayRef& source);
void CopyFromManaged(ScriptArrayBuffer<ScriptInstanceIDElement>& buffer, const ScriptArrayRef& source);

// Native to managed: a reference whose count differs from the buffer's length gets a new array of
// the element class (a null field counts as -1); one of the right length is overwritten in place.
void* ScriptArrayPrepareManaged(ScriptArrayRef& target, ScriptingClass* elementClass, size_t length);
template<class T>
void CopyToManaged(const ScriptArrayBuffer<T>& buffer, ScriptArrayRef& target, ScriptingClass* elementClass)
{
    static_assert(std::is_trivially_copyable_v<T>);
    void* elements = ScriptArrayPrepareManaged(target, elementClass, buffer.size());
    if (!buffer.empty())
        std::memcpy(elements, buffer.data(), buffer.size() * sizeof(T));
}
void CopyToManaged(const ScriptArrayBuffer<std::string>& buffer, ScriptArrayRef& target, ScriptingClass* elementClass);
void CopyToManaged(const ScriptArrayBuffer<ScriptInstanceIDElement>& buffer, ScriptArrayRef& target, ScriptingClass* elementClass);
