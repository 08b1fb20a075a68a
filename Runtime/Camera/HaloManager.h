#pragma once

// The glowing discs of lights that ask for a halo: one manager for the process, drawn by the
// render loops at queue 3000 as one strip of view-space geometry.

#include <cstdint>
#include <vector>

#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Graphics/MeshVertexFormat.h"

class Light;
class Material;

struct HaloRecord
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f viewPosition{0.0f, 0.0f, 0.0f};  // written while drawing
    ColorRGBA32 color{0, 0, 0, 255};
    float size = 1.0f;
    int32_t handle = 0;
    uint32_t layerMask = 1;
};

class HaloManager : public Renderable
{
public:
    static constexpr int32_t kRenderQueue = 3000;
    static constexpr uint32_t kVerticesPerHalo = 21;
    static constexpr uint32_t kHalosPerJob = 64;

    // Made with the graphics settings' class and registered with the camera registry.
    static void Create();
    static void Destroy();

    // One more than the last record's handle (1 for the first).
    int32_t AddHalo();
    // An unknown handle changes nothing; the light is not kept.
    void UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask, Light* light, float size);
    void DeleteHalo(int32_t handle);
    void RenderRenderable(const CullResults& results, GlobalShaderState& state) override;

    const std::vector<HaloRecord>& GetHalos() const { return m_Halos; }

private:
    Material* GetMaterial();

    std::vector<HaloRecord> m_Halos;
    int32_t m_MaterialID = 0;
    // Position, colour and first texture coordinate; kept no longer than the manager.
    CachedVertexFormat m_VertexFormat{13};
};

// Null outside the graphics settings' class span.
HaloManager* GetHaloManager();
