/*
 * Builds an Embree scene from a flat array of quad corners and answers yes-or-no occlusion queries
 * against it. The constructor copies the corners and commits the scene, the queries then only read
 * it, and the destructor gives both handles back.
 */
#include "Platform/Radiosity/RadiosityRays.h"

#include <embree3/rtcore.h>

namespace Radiosity
{
RayScene::RayScene(const float* corners, size_t count)
{
    RTCDevice device = rtcNewDevice("threads=1");
    RTCScene scene = rtcNewScene(device);
    if (count > 0)
    {
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_QUAD);
        float* vertices = static_cast<float*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), count * 4));
        unsigned* indices = static_cast<unsigned*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT4, 4 * sizeof(unsigned), count));
        for (size_t q = 0; q < count; ++q)
            for (int k = 0; k < 4; ++k)
            {
                for (size_t a = 0; a < 3; ++a)
                    vertices[(q * 4 + static_cast<size_t>(k)) * 3 + a] = corners[q * 12 + static_cast<size_t>(k) * 3 + a];
                indices[q * 4 + static_cast<size_t>(k)] = static_cast<unsigned>(q * 4 + static_cast<size_t>(k));
            }
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene, geometry);
        // The scene holds its own reference after the attach, so this drops only the local one.
        rtcReleaseGeometry(geometry);
    }
    rtcCommitScene(scene);
    m_Device = device;
    m_Scene = scene;
}

RayScene::~RayScene()
{
    rtcReleaseScene(static_cast<RTCScene>(m_Scene));
    rtcReleaseDevice(static_cast<RTCDevice>(m_Device));
}

bool RayScene::Occluded(const float origin[3], const float direction[3], float far) const
{
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRay ray;
    ray.org_x = origin[0];
    ray.org_y = origin[1];
    ray.org_z = origin[2];
    ray.dir_x = direction[0];
    ray.dir_y = direction[1];
    ray.dir_z = direction[2];
    // Starting a little way along the ray keeps a surface the origin lies on from hiding it.
    ray.tnear = 1e-4f;
    ray.tfar = far;
    ray.time = 0.0f;
    ray.mask = 0xFFFFFFFFu;
    ray.id = 0;
    ray.flags = 0;
    rtcOccluded1(static_cast<RTCScene>(m_Scene), &context, &ray);
    // Embree sets tfar to minus infinity on a hit and leaves it alone on a miss, so the sign is
    // the answer.
    return ray.tfar < 0.0f;
}
}  // namespace Radiosity
