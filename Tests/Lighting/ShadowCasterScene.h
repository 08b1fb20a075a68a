/*
 * Builds the input of shadow-caster culling by hand and gets the casters in two ways that can be
 * compared. The constructor fills the box lists, the camera's parameters and shadow cull data,
 * then the lights, and has their shadow records collected. Cull runs the engine's culling and
 * waits, after which CulledCasters copies out one light's list; PlainCull works out the same lists
 * box by box. Both give box indices in ascending order, so equal lists compare equal. The results
 * hold raw pointers into the scene's own members, so a scene must not be copied or moved.
 */
#pragma once
// A scene for shadow-caster culling without the object model: 10,000 unit boxes over 200 x 200
// (a 100 x 100 grid, 2 apart, on y = 0) seen by a camera at (0, 30, -110) looking along +z
// tilted 30 degrees down (fov 60, aspect 4:3, near 0.3, far 1000, shadow distance 150), lit by
// one shadowed directional light and eight shadowed spot lights over the grid. The plain loop
// culls the same casters with the same plane sets.
#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/SharedLightData.h"

namespace shadow_caster_scene
{
// Puts the normalized forward on the z axis and builds x and y at right angles to it. The forward
// may have any length but zero, which would divide by zero.
inline Matrix4x4f BasisLookingAlong(const Vector3f& position, const Vector3f& forward)
{
    const Vector3f z = forward / Magnitude(forward);
    // Close to vertical, the y axis would be almost parallel to z and the cross product would
    // shrink to nothing. The spots look along (0, -1, 0) and take this branch; the sun, with z.y
    // of about -0.94, doesn't.
    const Vector3f up = std::fabs(z.y) > 0.99f ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
    Vector3f x = Cross(up, z);
    x = x / Magnitude(x);
    const Vector3f y = Cross(z, x);
    Matrix4x4f m;
    m.SetPositionAndBasis(position, x, y, z);
    return m;
}
}  // namespace shadow_caster_scene

struct ShadowCasterScene
{
    static constexpr int kSide = 100;
    static constexpr int kCount = kSide * kSide;

    // Gives the nodes a concrete renderer to point at. Culling draws nothing, so Render stays
    // empty and one instance serves every box.
    struct DrawlessRenderer : BaseRenderer
    {
        DrawlessRenderer() : BaseRenderer(kRendererKindMesh) {}
        void Render(int, const VertexChannelBindings&) override {}
    };
    DrawlessRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    CullResults results;

    ShadowCasterScene()
    {
        using shadow_caster_scene::BasisLookingAlong;
        for (int i = 0; i < kCount; ++i)
        {
            SceneNode n{};
            n.renderer = &renderer;
            n.staticOrder = -1;
            nodes.push_back(n);
            // The index gives the column as i % 100 and the row as i / 100: box 205 is column 5,
            // row 2, centred at x = -89, z = -95.
            bounds.push_back(AABB(Vector3f(-99.0f + 2.0f * static_cast<float>(i % kSide), 0.5f, -99.0f + 2.0f * static_cast<float>(i / kSide)),
                                  Vector3f(0.5f, 0.5f, 0.5f)));
        }
        CullingParameters& p = results.parameters;
        // Taken after the loop, since a growing vector moves its elements and would leave these
        // pointers dangling. Only the static list is filled, which is why CulledCasters reads that
        // output.
        p.lists[kRendererListStatic] = RendererCullList{nodes.data(), bounds.data(), static_cast<uint32_t>(kCount)};
        p.cullingMask = ~0u;
        p.renderPath = 1;

        // The camera.
        const Vector3f position(0, 30, -110);
        // 30 degrees down: sine 0.5, cosine 0.8660254. It has to be of unit length, as it also
        // serves as a plane normal below.
        const Vector3f view(0, -0.5f, 0.8660254f);
        Matrix4x4f worldToCamera, flip, projection;
        Matrix4x4f::InvertGeneral(BasisLookingAlong(position, view), worldToCamera);
        // The basis looks along +z but the projection expects -z ahead, so z is negated after the
        // world-to-camera step and before the projection.
        flip.SetScale(Vector3f(1, 1, -1));
        flip *= worldToCamera;
        projection.SetPerspective(60.0f, 4.0f / 3.0f, 0.3f, 1000.0f);
        projection *= flip;
        auto data = std::make_shared<ShadowCullData>();
        ShadowCullData& d = *data;
        d.cameraWorldToClip = d.shadowWorldToClip = projection;
        Matrix4x4f::InvertGeneral(projection, d.clipToWorld);
        d.cameraPosition = position;
        d.viewDirection = view;
        d.viewportWidth = 640.0f;
        d.viewportHeight = 480.0f;
        d.nearClip = 0.3f;
        d.farClip = 1000.0f;
        d.shadowDistance = 150.0f;
        d.distanceRatio = 0.15f;
        ExtractFrustumPlanes(projection, d.shadowPlanes);
        // 30 x -0.5 - 110 x 0.8660254 is about -110.26. The far shadow plane's distance is then
        // about 39.74, and at the camera it evaluates to 150, the shadow distance.
        const float along = Dot(view, position);
        d.shadowPlanes[4] = Plane{view, -along - 0.3f};
        d.shadowPlanes[5] = Plane{-view, along + 150.0f};
        d.distanceOffset = along;
        for (int i = 0; i < 6; ++i)
            d.cameraPlanes[i] = d.shadowPlanes[i];
        // The camera planes start as a copy of the shadow planes, so just the far one has to move
        // out, from 150 to 1000.
        d.cameraPlanes[5].distance = along + 1000.0f;
        d.shadowRangePlane = d.shadowPlanes[5];
        d.cullingParameters = &results.parameters;
        for (int i = 0; i < 6; ++i)
            p.planes[i] = d.cameraPlanes[i];
        p.planeCount = 6;
        // Packs a copy for the SIMD tests, so it has to follow the loop that fills p.planes.
        p.paddedPlaneCount = PackPlanesForSimd(p.planes, 6, p.packedPlanes);
        p.worldToClip = projection;
        p.position = position;
        results.shadowCullData = data;

        // The lights: the sun slanting down, eight spots looking straight down.
        auto lights = std::make_shared<ActiveLights>();
        auto add = [&](int type, const Matrix4x4f& localToWorld) {
            SharedLightData* light = PALVO_NEW(SharedLightData, kMemDefault, kMemDefault);
            light->m_Type = type;
            light->m_Range = 30.0f;
            light->m_SpotAngle = 60.0f;
            light->m_Shadows.m_Type = 1;
            light->m_LocalToWorld = localToWorld;
            Matrix4x4f::InvertGeneral(localToWorld, light->m_WorldToLocal);
            // Comes after the type, range, angle and matrices are set, so that what it works out
            // matches them.
            light->Precalc();
            ActiveLight a{};
            a.light = light;
            a.type = type;
            a.onScreen = 1;
            a.castsVisibleShadows = 1;
            a.cullingMask = ~0u;
            lights->lights.push_back(a);
        };
        add(kLightDirectional, BasisLookingAlong(Vector3f(0, 0, 0), Vector3f(0.3f, -1.0f, 0.2f)));
        for (int i = 0; i < 8; ++i)
            add(kLightSpot, BasisLookingAlong(Vector3f(-70.0f + 20.0f * static_cast<float>(i), 15.0f, -40.0f + 10.0f * static_cast<float>(i)),
                                              Vector3f(0, -1, 0)));
        results.activeLights = lights;
        // Has to run after activeLights is set, since it goes through those lights.
        CollectShadowCastingLights(results, 0, static_cast<int>(lights->lights.size()));
    }

    int GetLightCount() const { return static_cast<int>(results.activeLights->lights.size()); }
    // The light must have a record, or this dereferences null. Here all nine lights are set up to
    // cast shadows.
    ShadowCasterCullData& Record(int light) const
    {
        return *static_cast<ShadowCasterCullData*>(results.activeLights->lights[static_cast<size_t>(light)].shadowCasterEntry);
    }

    // The engine's culling of every light's casters, waited for.
    void Cull()
    {
        // The culling may still be running in jobs when this returns, so each record is waited for
        // before its output is read.
        CullShadowCasters(GetLightCount(), results.parameters, results);
        for (int i = 0; i < GetLightCount(); ++i)
            Record(i).Wait();
    }
    std::vector<int32_t> CulledCasters(int light) const
    {
        const ShadowCasterOutput& out = Record(light).outputs[kRendererListStatic];
        return std::vector<int32_t>(out.indices, out.indices + out.count);
    }

    // The same plane sets and filters in one plain loop per light.
    void PlainCull(std::vector<std::vector<int32_t>>& out) const
    {
        const ShadowCullData& d = *results.shadowCullData;
        const uint8_t all[6] = {0, 0, 0, 0, 0, 0};
        out.resize(static_cast<size_t>(GetLightCount()));
        for (int l = 0; l < GetLightCount(); ++l)
        {
            const ActiveLight& a = results.activeLights->lights[static_cast<size_t>(l)];
            // A directional light is described by its direction, the others by their position;
            // that is why the sun could be placed at the origin.
            const Vector3f lightVector = a.type == kLightDirectional ? a.light->m_LocalToWorld.GetAxisZ() : a.light->m_LocalToWorld.GetPosition();
            ShadowCasterPlanes planes;
            CalculateShadowCasterCullingPlanes(false, d.shadowPlanes, d.clipToWorld, d.cameraPosition, a.type, lightVector, planes, all, 1.0f,
                                               d.distanceRatio);
            ShadowCasterCullInput input;
            input.data = &d;
            // A box's layer has to pass both the light's mask and the camera's.
            input.casterLayerMask = a.light->m_CullingMask & results.parameters.cullingMask;
            std::vector<int32_t>& list = out[static_cast<size_t>(l)];
            // resize keeps lists that were already there, so a reused vector would otherwise carry
            // over old indices.
            list.clear();
            for (int i = 0; i < kCount; ++i)
            {
                const AABB& box = bounds[static_cast<size_t>(i)];
                if (IntersectAABBPlanes(box, planes.planes, planes.count) && IsNodeVisible(nodes[static_cast<size_t>(i)], results.parameters) &&
                    IsShadowCasterCandidate(input, nodes[static_cast<size_t>(i)], box))
                    list.push_back(i);
            }
        }
    }
};
