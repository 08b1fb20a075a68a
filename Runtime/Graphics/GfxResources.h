#pragma once

#include <cstddef>
#include <cstdint>

// Bases of the device objects that rendering code holds: buffers, vertex declarations and GPU
// skinning pose buffers. Each device derives its own.

class GfxBuffer;

// A link of a circular list; the list's sentinel is a bare node pointing to itself.
struct GfxBufferListNode
{
    GfxBufferListNode* prev;
    GfxBufferListNode* next;
};

struct GfxBufferLink : GfxBufferListNode
{
    GfxBuffer* owner;
};

class GfxBuffer
{
public:
    enum Kind : int32_t
    {
        kVertexBuffer = 0,
        kIndexBuffer = 1,
    };
    enum Usage : int32_t
    {
        kUsageStatic = 0,
        kUsageDynamic = 1,
    };

    explicit GfxBuffer(Kind kind) : m_Kind(kind) {}
    virtual ~GfxBuffer() {}
    GfxBuffer(const GfxBuffer&) = delete;
    GfxBuffer& operator=(const GfxBuffer&) = delete;

    // The device buffer behind a threaded device's proxy; a real buffer is its own.
    virtual GfxBuffer* GetRealBuffer() { return this; }

    Kind GetKind() const { return m_Kind; }
    size_t GetBufferSize() const { return m_Size; }
    int32_t GetUsage() const { return m_Usage; }
    bool IsInList() const { return m_Link.next != nullptr; }

protected:
    // Devices record what they allocated.
    void SetBufferSize(size_t size) { m_Size = size; }
    void SetUsage(int32_t usage) { m_Usage = usage; }

private:
    friend class GfxDevice;
    // Link into the device's list of buffers of this kind; null while unlinked.
    GfxBufferLink m_Link{{nullptr, nullptr}, this};
    Kind m_Kind;
    int32_t m_Usage = kUsageStatic;
    size_t m_Size = 0;
};

class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() {}
};

class GPUSkinPoseBuffer
{
public:
    virtual ~GPUSkinPoseBuffer() {}
};
