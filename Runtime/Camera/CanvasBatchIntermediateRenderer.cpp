/*
 * Allocates canvas batch renderers from a shared pool, hands them to a camera's or the scene's
 * intermediate list, and draws their ranges. Create builds the renderer and registers it, AddDraw
 * then fills in the ranges, and Render issues them in that order from one vertex stream and one
 * index buffer. When the owning list deletes a renderer, its destructor drops the property sheet
 * references and operator delete returns the block. The pool's count of blocks in use ties these
 * steps together and tells the engine clean-up whether the scene must be emptied first.
 */
#include "Runtime/Camera/CanvasBatchIntermediateRenderer.h"

#include "Runtime/Core/Allocator/MemoryPool.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"

namespace
{
struct CanvasBatchRendererPool
{
    // Blocks have exactly this class's size and alignment, so a larger derived class would not fit
    // in them.
    MemoryPool pool{false, "CanvasBatchIntermediateRenderer", static_cast<int>(sizeof(CanvasBatchIntermediateRenderer)), 65536, kMemPoolAlloc,
                    static_cast<int>(alignof(CanvasBatchIntermediateRenderer))};
    int inUse = 0;
};

CanvasBatchRendererPool* s_CanvasBatchPool = nullptr;

CanvasBatchRendererPool& CanvasBatchPool()
{
    // Also creates the pool on demand, so Create works whether or not the start-up callback has
    // run.
    if (s_CanvasBatchPool == nullptr)
        s_CanvasBatchPool = PALVO_NEW(CanvasBatchRendererPool, kMemPoolAlloc);
    return *s_CanvasBatchPool;
}

void CreateCanvasBatchPool(void*)
{
    CanvasBatchPool();
}

// The scene's list may still hold renderers from the pool: they go first. With none handed out
// the scene is left alone, so a clean-up never makes one.
void DestroyCanvasBatchPool(void*)
{
    if (s_CanvasBatchPool == nullptr)
        return;
    // Deleting those renderers gives their blocks back through operator delete, so the pool must
    // still exist at this point.
    if (s_CanvasBatchPool->inUse > 0)
        GetRendererScene().ClearIntermediateRenderers();
    PALVO_DELETE(s_CanvasBatchPool, kMemPoolAlloc);
    // Null lets a later start make a fresh pool.
    s_CanvasBatchPool = nullptr;
}

InitCleanupRegistrar s_CanvasBatchPoolRegistrar(&CreateCanvasBatchPool, &DestroyCanvasBatchPool);
}

CanvasBatchIntermediateRenderer* CanvasBatchIntermediateRenderer::Create(GfxBuffer* vertexBuffer, VertexDeclaration* declaration,
                                                                         int32_t vertexStride, GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                                         uint16_t customSortKey, const AABB& localBounds, int32_t materialID,
                                                                         uint32_t layer, uint8_t castShadows, uint8_t receiveShadows,
                                                                         Camera* camera)
{
    CanvasBatchRendererPool& pool = CanvasBatchPool();
    // Placement new skips the global allocator; the matching release is this class's operator
    // delete, which keeps inUse balanced with the increment here.
    void* block = pool.pool.Allocate();
    ++pool.inUse;
    CanvasBatchIntermediateRenderer* renderer = new (block) CanvasBatchIntermediateRenderer();
    renderer->m_VertexBuffer = vertexBuffer;
    renderer->m_VertexDeclaration = declaration;
    renderer->m_VertexStride = vertexStride;
    renderer->m_IndexBuffer = indexBuffer;
    renderer->m_CustomSortKey = customSortKey;
    renderer->Initialize(matrix, localBounds, materialID, layer, castShadows, receiveShadows);
    // From here the list owns the renderer. The returned pointer is for adding draws and must not
    // be deleted by the caller.
    if (camera != nullptr)
        camera->GetIntermediateRenderers().push_back(renderer);
    else
        GetRendererScene().AddIntermediateRenderer(renderer);
    return renderer;
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    // Gives back the one reference AddDraw took for each sheet that is not null.
    for (SubDraw& draw : m_Draws)
        if (draw.properties != nullptr)
            draw.properties->Release();
    m_Draws.clear();
    RendererBecameInvisible();
}

void CanvasBatchIntermediateRenderer::operator delete(void* block) noexcept
{
    if (block == nullptr)
        return;
    CanvasBatchRendererPool& pool = CanvasBatchPool();
    pool.pool.Deallocate(block);
    --pool.inUse;
}

CanvasBatchIntermediateRenderer::SubDraw& CanvasBatchIntermediateRenderer::AddDraw(const DrawBuffersRange& range, ShaderPropertySheet* properties)
{
    if (properties != nullptr)
        properties->AddRef();
    m_Draws.push_back(SubDraw{range, properties});
    // The reference points into the array, so it may dangle once another draw is added.
    return m_Draws.back();
}

void CanvasBatchIntermediateRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    (void)subsetIndex;
    // A batch without ranges, or a run without a graphics device, draws nothing.
    if (m_Draws.empty() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const VertexStreamSource stream{m_VertexBuffer, static_cast<uint32_t>(m_VertexStride)};
    for (const SubDraw& draw : m_Draws)
    {
        // The sheet has to be applied before its own draw call; a draw without one applies nothing
        // here.
        if (draw.properties != nullptr)
            device.ApplySharedShaderProperties(*draw.properties);
        device.DrawBuffers(m_IndexBuffer, &stream, 1, &draw.range, 1, m_VertexDeclaration, channels);
    }
}

int GetCanvasBatchRendererBlocksInUse()
{
    // Reads the count directly so that asking does not create a pool.
    return s_CanvasBatchPool != nullptr ? s_CanvasBatchPool->inUse : 0;
}
