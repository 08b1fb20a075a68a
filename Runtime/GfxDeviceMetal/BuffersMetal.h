#pragma once

#include <cstdint>

#include "Platform/Metal/PlatformMetal.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Graphics/VertexDeclarationCache.h"
#include "Runtime/Graphics/VertexChannelLayout.h"

// One Metal buffer of an engine buffer and the range being written (-1, -1 when none).
struct MetalBufferSlot
{
    plat::mtl::Buffer* buffer = nullptr;  // owned
    int64_t writeOffset = -1;
    int64_t writeSize = -1;
    int32_t frame = 0;  // the device frame in which the slot was last taken into use

    // Replaces the buffer when it is missing, of another length or `forceNew`; else copies the
    // data in place. The buffer's length (0 when none could be made).
    size_t Upload(bool forceNew, const void* data, size_t size);
};

// An engine index or vertex buffer: up to four Metal buffers, so a buffer rewritten every frame
// does not overwrite what the GPU still reads.
class BufferMetal : public GfxBuffer
{
public:
    static constexpr int kSlotCount = 4;
    explicit BufferMetal(Kind kind) : GfxBuffer(kind) {}
    ~BufferMetal() override;

    void Update(int mode, const void* data, size_t size);
    // The write address; null when the slot has no buffer or the range leaves it.
    void* BeginWrite(size_t offset, size_t size);
    void EndWrite();
    // The current slot's buffer replaced by a new empty one of the buffer's size.
    void Recreate();

    plat::mtl::Buffer* CurrentBuffer() const { return m_Slots[m_Current].buffer; }
    const MetalBufferSlot& Slot(int index) const { return m_Slots[index]; }
    int CurrentSlot() const { return m_Current; }
    bool IsDynamic() const { return m_Dynamic; }

private:
    MetalBufferSlot m_Slots[kSlotCount];
    bool m_Dynamic = false;
    int32_t m_Current = 0;
    int32_t m_LastWrittenFrame = 0;
};

class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelLayout& layout) : m_Layout(layout) {}
    const VertexChannelLayout& GetLayout() const { return m_Layout; }

private:
    VertexChannelLayout m_Layout;
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
