#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/DynamicVBO.h"

class GfxDevice;

// The dynamic vertex buffer of devices that stream through their own index and vertex buffers.
// Mode 1: each chunk takes the next buffer, sized exactly; mode 2: chunks are packed one after
// another into buffers that grow to powers of two and never below the minimum sizes.
class GenericDynamicVBO : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, uint32_t mode, uint64_t minVertexBytes, uint64_t minIndexBytes);
    ~GenericDynamicVBO() override;

    void EndFrame(uint32_t frame) override;
    DynamicVBOChunkState* GetChunkState(const DynamicVBOChunkHandle& handle, bool create) override;
    void* AllocateVertexSpace(uint32_t bytes, const DynamicVBOChunkHandle& handle) override;
    void* AllocateIndexSpace(uint32_t bytes, const DynamicVBOChunkHandle& handle) override;
    void DrawChunkBuffers(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings, uint32_t presentChannels,
                          VertexDeclaration* declaration, const DrawBuffersRange& range, uint32_t stride) override;
    void FinishChunkWrite(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override;

    uint32_t GetMode() const { return m_Mode; }
    const std::vector<GfxBuffer*>& GetVertexBuffers() const { return m_VertexBuffers; }
    const std::vector<GfxBuffer*>& GetIndexBuffers() const { return m_IndexBuffers; }

private:
    struct Space
    {
        std::vector<GfxBuffer*>* buffers;
        uint32_t* offset;
        int64_t* cursor;
        uint64_t minimum;
        bool index;
    };
    void* Allocate(const Space& space, uint32_t bytes, const DynamicVBOChunkHandle& handle);

    GfxDevice& m_Device;
    uint32_t m_Mode;
    std::vector<GfxBuffer*> m_VertexBuffers;
    std::vector<GfxBuffer*> m_IndexBuffers;
    uint32_t m_VertexOffset = 0;
    uint32_t m_IndexOffset = 0;
    int64_t m_VertexCursor = -1;
    int64_t m_IndexCursor = -1;
    uint64_t m_MinVertexBytes;
    uint64_t m_MinIndexBytes;
};
