/*
 * Sets up a one-frame renderer from plain values, deriving its world bounds from the local bounds
 * and the matrix.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t materialID, uint32_t layer,
                                      uint8_t castShadows, uint8_t receiveShadows)
{
    m_MaterialID = materialID;
    m_Layer = layer > 31 ? 0 : layer;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    SetWorldMatrix(matrix, static_cast<uint32_t>(matrix.GetScaleType(1e-5f)));
    RendererTransformData& data = TransformData();
    data.localAABB = localBounds;
    TransformAABB(localBounds, matrix, WorldAABB());
    RendererBecameVisible();
    // Transform and world bounds were both filled in above, so neither stays marked for
    // recomputing.
    m_TransformDirty = 0;
    m_BoundsDirty = 0;
}
