#pragma once

// The radiosity kit's foundation: identifiers, the allocator every kit allocation goes through,
// the stream the kit reads and writes its blocks with, and the colour conversions of its output.
// The kit is a realtime cluster radiosity solver: precomputed blocks per system (clusters, their
// form factors and the texels' gather weights), a worker that bounces light between clusters and
// gathers it into output textures, and probe sets that gather it into harmonics.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace Radiosity
{
// A system, probe set, environment or atlas identifier: sixteen bytes, compared as two unsigned
// 64-bit words (bytes 0-7 and 8-15, little-endian), the first word first.
struct Guid
{
    uint64_t words[2] = {0, 0};

    bool IsValid() const { return words[0] != 0 || words[1] != 0; }
    bool operator==(const Guid& other) const { return words[0] == other.words[0] && words[1] == other.words[1]; }
    bool operator!=(const Guid& other) const { return !(*this == other); }
    bool operator<(const Guid& other) const
    {
        return words[0] != other.words[0] ? words[0] < other.words[0] : words[1] < other.words[1];
    }
    static Guid FromBytes(const uint8_t bytes[16]);
    void ToBytes(uint8_t bytes[16]) const;
};

// Every kit allocation: a size, an alignment (a power of two) and a tracking label.
class IAllocator
{
public:
    virtual ~IAllocator() {}
    virtual void* Allocate(size_t size, size_t alignment, const char* label) = 0;
    virtual void Free(void* block, const char* label) = 0;  // null is ignored
};

// Aligned blocks from the C library; the kit's allocator until a host installs its own.
class AnsiAllocator : public IAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* label) override;
    void Free(void* block, const char* label) override;
};

// The host's allocator (null: the kit's own). Install it before anything is allocated and
// uninstall it after everything is freed.
void SetAllocator(IAllocator* allocator);
IAllocator& GetAllocator();
void* Allocate(size_t size, size_t alignment, const char* label);
void Free(void* block, const char* label);

template<class T, class... Args>
T* New(const char* label, Args&&... args)
{
    void* block = Allocate(sizeof(T), alignof(T) < 16 ? 16 : alignof(T), label);
    return block != nullptr ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template<class T>
void Delete(T* object, const char* label)
{
    if (object == nullptr)
        return;
    object->~T();
    Free(object, label);
}

// A fixed-length array of trivially copyable elements in kit memory.
template<class T>
class KitArray
{
public:
    KitArray() = default;
    KitArray(const KitArray&) = delete;
    KitArray& operator=(const KitArray&) = delete;
    ~KitArray() { Reset(); }

    // Zeroed elements; false (and empty) when the memory is not there.
    bool Resize(size_t count)
    {
        Reset();
        if (count == 0)
            return true;
        if (count > SIZE_MAX / sizeof(T))
            return false;
        m_Data = static_cast<T*>(Allocate(count * sizeof(T), 16, "KitArray"));
        if (m_Data == nullptr)
            return false;
        for (size_t i = 0; i < count; ++i)
            new (&m_Data[i]) T();
        m_Size = count;
        return true;
    }
    void Reset()
    {
        Free(m_Data, "KitArray");
        m_Data = nullptr;
        m_Size = 0;
    }
    size_t Size() const { return m_Size; }
    T* Data() { return m_Data; }
    const T* Data() const { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }

private:
    T* m_Data = nullptr;
    size_t m_Size = 0;
};

// The kit's byte stream. Read and Write move whole elements and answer how many they moved.
class IStream
{
public:
    virtual ~IStream() {}
    virtual size_t Write(const void* source, size_t size, size_t count) = 0;
    virtual size_t Read(void* destination, size_t size, size_t count) = 0;
    virtual int64_t Tell() = 0;
    virtual bool Seek(int64_t position) = 0;
    // Set once a read met the end of the data.
    virtual bool IsAtEnd() = 0;
    virtual bool IsOk() = 0;
    // The length of the data in bytes, -1 when unknown. Readers bound every count by what
    // remains before they allocate for it, so a stream of unknown length reads no arrays.
    virtual int64_t GetLength() = 0;
};

// A stream over bytes in memory: what the precompute writes blocks into and tests read from.
class MemoryStream : public IStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    MemoryStream(const void* bytes, size_t size);

    size_t Write(const void* source, size_t size, size_t count) override;
    size_t Read(void* destination, size_t size, size_t count) override;
    int64_t Tell() override { return static_cast<int64_t>(m_Position); }
    bool Seek(int64_t position) override;
    bool IsAtEnd() override { return m_AtEnd; }
    bool IsOk() override { return m_Ok; }
    int64_t GetLength() override { return static_cast<int64_t>(m_Bytes.size()); }

    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }
    std::vector<uint8_t> TakeBytes() { return std::move(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Position = 0;
    bool m_AtEnd = false;
    bool m_Ok = true;
};

// The kit's colour conversions: linear to the gamma colour space, and the 8-bit RGBM form of its
// output (rgb x alpha x range decodes it).
float LinearToGammaSpace(float value);
float GammaToLinearSpace(float value);
void EncodeRGBM(const float rgb[3], float range, uint8_t out[4]);
}  // namespace Radiosity
