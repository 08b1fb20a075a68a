#pragma once

#include <cstdint>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class GfxBuffer;
class VertexDeclaration;

// One frame's batch of UI geometry a canvas hands to the cameras: one vertex stream and an index
// buffer the canvas owns, drawn as a list of ranges, each with its own property sheet. Blocks come
// from a fixed-size pool; the list the renderer joins destroys it.
class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    struct SubDraw
    {
        DrawBuffersRange range;
        ShaderPropertySheet* properties;  // one reference held, or null
    };

    // Joins the camera's intermediate list, or the renderer scene's (drawn by every camera)
    // without one.
    static CanvasBatchIntermediateRenderer* Create(GfxBuffer* vertexBuffer, VertexDeclaration* declaration, int32_t vertexStride,
                                                   GfxBuffer* indexBuffer, const Matrix4x4f& matrix, uint16_t customSortKey,
                                                   const AABB& localBounds, int32_t materialID, uint32_t layer, uint8_t castShadows,
                                                   uint8_t receiveShadows, Camera* camera);

    ~CanvasBatchIntermediateRenderer() override;
    static void operator delete(void* block) noexcept;

    // The sheet is kept for the draw (a reference is taken: it outlives its canvas's next build).
    SubDraw& AddDraw(const DrawBuffersRange& range, ShaderPropertySheet* properties);
    SubDraw& AddDrawRange(const DrawBuffersRange& range, ShaderPropertySheet* properties) { return AddDraw(range, properties); }

    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    uint16_t GetCustomSortKey() const override { return m_CustomSortKey; }
    void SetSortingKey(uint32_t key) { m_SortingKey = key; }

    const dynamic_array<SubDraw>& GetDraws() const { return m_Draws; }
    GfxBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
    GfxBuffer* GetIndexBuffer() const { return m_IndexBuffer; }

private:
    CanvasBatchIntermediateRenderer() = default;
    static void* operator new(size_t size, void* block) noexcept { (void)size; return block; }
    static void operator delete(void*, void*) noexcept {}

    uint16_t m_CustomSortKey = 0;
    GfxBuffer* m_VertexBuffer = nullptr;
    GfxBuffer* m_IndexBuffer = nullptr;
    int32_t m_VertexStride = 0;
    VertexDeclaration* m_VertexDeclaration = nullptr;
    dynamic_array<SubDraw> m_Draws{kMemDynamicArray};
};

// Blocks handed out and not yet returned (for tests).
int GetCanvasBatchRendererBlocksInUse();
