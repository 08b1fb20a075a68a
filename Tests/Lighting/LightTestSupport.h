#pragma once
// Lights on game objects and a camera whose view is the box |x|, |y| <= 10, 0.3 <= z <= 100
// seen along +z, its screen the x and y of that box.
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Tests/Transform/TransformTestSupport.h"

inline LightCullParameters BoxCamera()
{
    LightCullParameters c;
    c.cullingPlanes[0] = Vector4f(1, 0, 0, 10);
    c.cullingPlanes[1] = Vector4f(-1, 0, 0, 10);
    c.cullingPlanes[2] = Vector4f(0, 1, 0, 10);
    c.cullingPlanes[3] = Vector4f(0, -1, 0, 10);
    c.cullingPlanes[4] = Vector4f(0, 0, 1, -0.3f);
    c.cullingPlanes[5] = Vector4f(0, 0, -1, 100);
    c.planeCount = 6;
    c.worldToClip.SetIdentity();
    c.worldToClip.Get(0, 0) = 0.1f;
    c.worldToClip.Get(1, 1) = 0.1f;
    c.worldToClip.Get(2, 2) = 0.0f;
    c.cameraPosition = Vector3f(0, 0, 0);
    c.viewDirection = Vector3f(0, 0, 1);
    c.nearClip = 0.3f;
    c.farClip = 100.0f;
    c.shadowDistance = 50.0f;
    return c;
}

// The same view as a camera's culling parameters, every layer culled.
inline CullingParameters BoxCameraCulling()
{
    const LightCullParameters box = BoxCamera();
    CullingParameters p;
    for (int i = 0; i < box.planeCount; ++i)
        p.planes[i] = Plane{Vector3f(box.cullingPlanes[i].x, box.cullingPlanes[i].y, box.cullingPlanes[i].z), box.cullingPlanes[i].w};
    p.planeCount = box.planeCount;
    p.paddedPlaneCount = PackPlanesForSimd(p.planes, p.planeCount, p.packedPlanes);
    p.cullingMask = ~0u;
    return p;
}

// A loaded light of that type and range on the transform's game object.
inline Light* AddTestLight(Transform& t, int type, float range)
{
    Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
    light->ResetToDefaults();
    light->GetLightData().m_Type = type;
    light->GetLightData().m_Range = range;
    t.GetGameObject().AddComponentInternal(light);
    light->OnAfterLoad(0);
    return light;
}

class LightCullingTest : public TransformTest
{
protected:
    Light* MakeLight(const char* name, int type, const Vector3f& position = Vector3f(0, 0, 0), float range = 10.0f)
    {
        Transform* t = Make(name);
        t->SetWorldPosition(position);
        return AddTestLight(*t, type, range);
    }
};
