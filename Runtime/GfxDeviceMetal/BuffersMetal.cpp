/*
 * Keeps engine index and vertex buffers in Metal buffers and hands out CPU write addresses into
 * them. A static buffer uses slot 0 alone, while a dynamic one fills four slots and moves to the
 * next on the first write of each device frame. Update sets the mode and sizes the slots, and
 * BeginWrite and EndWrite then bracket changes to the current slot. The device methods at the end
 * forward to this class, tolerate null buffers and keep the upload statistics.
 */
#include "Runtime/GfxDeviceMetal/BuffersMetal.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

namespace mtl = plat::mtl;

// A size of 0 or a missing device makes no buffer, yet an old one is still released, so the slot
// ends empty and the answer is 0. With null data a matching buffer is left as it is.
size_t MetalBufferSlot::Upload(bool forceNew, const void* data, size_t size)
{
    if (buffer == nullptr || buffer->length() != size || forceNew)
    {
        mtl::Device* device = GetMetalFrameState().device;
        mtl::Buffer* made = nullptr;
        if (device != nullptr && size != 0)
            made = data != nullptr ? device->newBufferWithBytes(data, size).detach() : device->newBufferWithLength(size).detach();
        if (buffer != nullptr)
            buffer->release();  // command buffers that use it keep their own reference
        buffer = made;
    }
    else if (data != nullptr)
    {
        // The range is marked as being written for the length of the copy, then set back to -1,
        // -1.
        writeOffset = 0;
        writeSize = static_cast<int64_t>(size);
        std::memcpy(buffer->contents(), data, size);
        writeOffset = writeSize = -1;
    }
    return buffer != nullptr ? buffer->length() : 0;
}

BufferMetal::~BufferMetal()
{
    for (MetalBufferSlot& slot : m_Slots)
        if (slot.buffer != nullptr)
            slot.buffer->release();
}

void BufferMetal::Update(int mode, const void* data, size_t size)
{
    const int previous = GetUsage();
    m_Dynamic = mode != 0;
    const int count = m_Dynamic ? kSlotCount : 1;
    // Reuse in place needs the same mode as before, and that mode must be 1 or 2. Going from 1 to
    // 1 may reuse, while 1 to 2 or 0 to 0 makes new buffers.
    const bool forceNew = mode != previous || (mode != 1 && mode != 2);
    // Each dynamic slot gets the same data, so whichever one a later rotation selects starts with
    // valid contents.
    for (int i = 0; i < count; ++i)
        SetBufferSize(m_Slots[i].Upload(forceNew, data, size));
    // A buffer turned static gives up slots 1 to 3; m_Current must then return to 0, the one slot
    // still filled.
    for (int i = count; i < kSlotCount; ++i)
    {
        if (m_Slots[i].buffer != nullptr)
            m_Slots[i].buffer->release();
        m_Slots[i] = MetalBufferSlot{};
    }
    if (!m_Dynamic)
        m_Current = 0;
    SetUsage(mode);
}

void* BufferMetal::BeginWrite(size_t offset, size_t size)
{
    if (m_Dynamic)
    {
        const int32_t frame = GetMetalFrameState().frameNumber.load(std::memory_order_acquire);
        // Later writes in the same frame stay in the slot already chosen, so several partial
        // writes add up. After a move, bytes outside the written range are those of the slot's
        // previous turn or the last Update, not of the preceding frame.
        if (m_LastWrittenFrame != frame)
        {
            m_LastWrittenFrame = frame;
            m_Current = (m_Current + 1) % kSlotCount;
            // Four frames later the GPU may still be reading this slot: wait for it rather than
            // overwrite what it draws.
            MetalWaitForFrame(m_Slots[m_Current].frame);
            m_Slots[m_Current].frame = frame;
        }
    }
    MetalBufferSlot& slot = m_Slots[m_Current];
    // Comparing with length minus offset avoids a sum that could wrap. For length 256 and offset
    // 192, size 64 fits and 65 gives null.
    if (slot.buffer == nullptr || offset > slot.buffer->length() || size > slot.buffer->length() - offset)
        return nullptr;
    slot.writeOffset = static_cast<int64_t>(offset);
    slot.writeSize = static_cast<int64_t>(size);
    return static_cast<uint8_t*>(slot.buffer->contents()) + offset;
}

void BufferMetal::EndWrite()
{
    m_Slots[m_Current].writeOffset = -1;
    m_Slots[m_Current].writeSize = -1;
}

void BufferMetal::Recreate()
{
    m_Slots[m_Current].Upload(true, nullptr, GetBufferSize());
}

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelLayout& layout)
{
    return PALVO_NEW(VertexDeclarationMetal, kMemGfxDevice, layout);
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    PALVO_DELETE(declaration, kMemGfxDevice);
}

// ---- the device's buffer operations

namespace
{
void CountUpload(GfxDevice& device, const GfxBuffer& buffer, size_t bytes)
{
    GfxDeviceStats::DrawStats& stats = device.GetFrameStats().GetDrawStats();
    if (buffer.GetKind() == GfxBuffer::kIndexBuffer)
    {
        ++stats.indexBufferUploads;
        stats.indexBufferUploadBytes += static_cast<int32_t>(bytes);
    }
    else
    {
        ++stats.vertexBufferUploads;
        stats.vertexBufferUploadBytes += static_cast<int32_t>(bytes);
    }
}
}

GfxBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    BufferMetal* buffer = PALVO_NEW(BufferMetal, kMemGfxDevice, GfxBuffer::kIndexBuffer);
    RegisterBuffer(buffer);
    return buffer;
}

GfxBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    BufferMetal* buffer = PALVO_NEW(BufferMetal, kMemGfxDevice, GfxBuffer::kVertexBuffer);
    RegisterBuffer(buffer);
    return buffer;
}

// Null data sizes the buffer without counting an upload. The usage value goes straight in as the
// update mode, where 0 means static.
void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, int usage, int, size_t size, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    static_cast<BufferMetal*>(buffer)->Update(usage, data, size);
    if (data != nullptr)
        CountUpload(*this, *buffer, size);
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    CountUpload(*this, *buffer, buffer->GetBufferSize());
    return static_cast<BufferMetal*>(buffer)->BeginWrite(offset, size);
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t)
{
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->EndWrite();
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Unregistered first, while the pointer still names a live object.
    UnregisterBuffer(buffer);
    PALVO_DELETE(static_cast<BufferMetal*>(buffer), kMemGfxDevice);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer == nullptr || name == nullptr)
        return;
    if (mtl::Buffer* metal = static_cast<BufferMetal*>(buffer)->CurrentBuffer())
        metal->setLabel(name);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}
