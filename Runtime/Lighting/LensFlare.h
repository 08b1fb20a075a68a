#pragma once

// Lens flares: lights feed their flares into one manager; cameras with an enabled flare layer
// fade each flare in and out by its visibility and draw its elements as view-space quads along
// the line from the light through the screen centre, batched by texture.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Graphics/MeshVertexFormat.h"

class Camera;
class Flare;
class Material;

struct FlareEntry
{
    ColorRGBAf color;       // the light's colour times its intensity
    Vector3f position;      // world position, or a directional flare's direction
    int32_t flare;          // instance ID of the asset
    uint32_t layerMask;     // 1 << the light's layer
    uint32_t ignoreLayers;  // layers the visibility ray passes through
    float strength;
    float fadeSpeed;        // per second
    uint8_t directional;
    uint8_t used;
};

class FlareManager
{
public:
    // Elements one vertex job takes; a flare's elements stay in one job, so a flare draws its
    // first 64.
    static constexpr uint32_t kElementsPerJob = 64;
    static constexpr uint32_t kFlaresPerVisibilityJob = 10;

    FlareManager();
    FlareManager(const FlareManager&) = delete;
    FlareManager& operator=(const FlareManager&) = delete;

    // The first unused slot again (its fades back at 0), else a new one.
    int AddFlare();
    // Indices outside the slots change nothing.
    void UpdateFlare(int index, const Flare* flare, const Vector3f& position, bool directional, const ColorRGBAf& color, float strength,
                     float fadeSpeed, uint32_t layerMask, uint32_t ignoreLayers);
    void DeleteFlare(int index);
    // The camera's fades, one 0 per slot (an existing entry starts again).
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    // For the registry's current camera: advance the fades, then draw.
    void RenderFlares();

    const std::vector<FlareEntry>& GetFlares() const { return m_Flares; }
    // Null for a camera without an entry.
    const std::vector<float>* GetFades(Camera* camera) const;
    Material* GetMaterial() const;

private:
    void UpdateVisibility(Camera& camera, std::vector<float>& fades);
    void Draw(Camera& camera, const std::vector<float>& fades);

    std::map<Camera*, std::vector<float>> m_Cameras;
    std::vector<FlareEntry> m_Flares;
    int32_t m_MaterialID = 0;
    CachedVertexFormat m_VertexFormat{13};
};

// Made on first use, gone with the engine's clean-up.
FlareManager& GetFlareManager();
FlareManager* GetFlareManagerPtr();

// On a camera's game object: that camera draws the flares while the layer is enabled.
class FlareLayer : public Behaviour
{
    PALVO_DECLARE_CLASS(FlareLayer, Behaviour, 124)

public:
    FlareLayer(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode) {}
    // Nothing per class; these keep Behaviour's own from running a second time.
    static void InitializeClass() {}
    static void CleanupClass() {}

    void RegisterWithManager() override;
    void UnregisterFromManager() override;

private:
    Camera* FindCamera() const;
};
