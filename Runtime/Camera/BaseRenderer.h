#pragma once

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class Mesh;
class ShaderPropertySheet;
struct VertexChannelBindings;
struct BatchRenderRequest;

// Renderer kinds; the byte is also the batch key of the draw-call batcher.
enum RendererKind : uint8_t
{
    kRendererKindMesh = 1,
    kRendererKindSkinnedMesh = 2,
    kRendererKindSprite = 4,
    kRendererKindIntermediate = 10,
};

// Transform-type bits as the transform reports them: 0 no scale, 1 uniform, 2 non-uniform; bit
// value 4 marks a mirroring negative scale (the triangle winding flips).
constexpr uint32_t kTransformTypeNonUniformScale = 2;
constexpr uint32_t kTransformTypeNegativeScale = 4;

// Everything a camera can draw. This holds what batched drawing reads: the kind, the world
// matrix and transform type, and the custom shader properties (one reference held).
class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t kind);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws several renderers of this kind sharing one material pass; the base draws nothing.
    virtual void RenderBatch(const BatchRenderRequest& request, const VertexChannelBindings& channels);
    virtual int GetStaticBatchMeshID() const { return 0; }
    // The mesh a batch draws for this renderer, with its static-batch id (0 when not statically
    // batched), static-batch vertex offset and additional-stream mesh; null when none.
    virtual Mesh* GetMeshForBatch(uint32_t& staticBatchID, uint32_t& staticBatchVertexOffset, Mesh*& additionalStreams);

    // What the renderer scene reads and tells: world bounds (refreshing a dirty transform first),
    // layer, the culling notifications, and the entry index the renderer holds (-1 when outside).
    virtual void GetWorldAABB(AABB& result);
    virtual int32_t GetLayer() const { return 0; }
    virtual void RendererBecameVisible() {}
    virtual void RendererBecameInvisible() {}
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(int32_t handle) { m_SceneHandle = handle; }

    uint8_t GetRendererKind() const { return m_RendererKind; }
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    uint32_t GetTransformType() const { return m_TransformType; }
    void SetWorldMatrix(const Matrix4x4f& matrix, uint32_t transformType)
    {
        m_WorldMatrix = matrix;
        m_TransformType = transformType;
    }
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    // Takes a reference on the sheet and drops the one held before.
    void SetCustomProperties(ShaderPropertySheet* properties);

private:
    uint8_t m_RendererKind;
    Matrix4x4f m_WorldMatrix;
    uint32_t m_TransformType;
    ShaderPropertySheet* m_CustomProperties;
    int32_t m_SceneHandle = -1;
};

// One renderer of a batch, in drawing order.
struct BatchInstanceData
{
    Matrix4x4f matrix;
    BaseRenderer* renderer;
    int32_t nodeIndex;  // the render-node variant names its node here
    int32_t subMeshIndex;
    uint32_t transformType;
    int32_t reserved;
};

// A run of renderers that share one material pass.
struct BatchRenderRequest
{
    const BatchInstanceData* entries;
    uint32_t count;
    uint8_t allowDynamicBatching;
};
