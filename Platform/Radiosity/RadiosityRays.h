#pragma once

// Occlusion rays against a set of quads (Embree stays behind this header).

#include <cstddef>

namespace Radiosity
{
class RayScene
{
public:
    // corners: twelve floats (four corners) per quad.
    RayScene(const float* corners, size_t count);
    ~RayScene();
    RayScene(const RayScene&) = delete;
    RayScene& operator=(const RayScene&) = delete;

    // Whether a ray from origin along direction meets a quad between 1e-4 and far (in units of
    // the direction's length).
    bool Occluded(const float origin[3], const float direction[3], float far) const;

private:
    void* m_Device;
    void* m_Scene;
};
}  // namespace Radiosity
