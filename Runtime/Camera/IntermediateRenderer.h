#pragma once

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"

// A renderer of one frame that belongs to no game object: a world matrix, bounds, one material
// and a layer. The list it is put into destroys it.
class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer() : BaseRenderer(kRendererKindIntermediate) {}

    // Layers above 31 are stored as 0. The renderer counts as visible at once.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t materialID, uint32_t layer, uint8_t castShadows,
                    uint8_t receiveShadows);

    int32_t GetLayer() const override { return static_cast<int32_t>(m_Layer); }
    int GetMaterialCount() const override { return 1; }
    // The one material, whatever index is asked for.
    int32_t GetMaterialID(int) const override { return m_MaterialID; }

private:
    int32_t m_MaterialID = 0;
    uint32_t m_Layer = 0;
};
