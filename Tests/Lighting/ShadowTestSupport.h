#pragma once
// Cameras over scene boxes with quality and graphics settings installed as managers and a device
// record that can render shadows, for the shadow tests.
#include <set>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Tests/Camera/CameraTestSupport.h"
#include "Tests/Lighting/LightTestSupport.h"

// A quaternion component of a quarter turn: cos 45 degrees.
inline constexpr float kR = 0.70710678f;

class ShadowTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        quality = NewObjectWithInstanceID<QualitySettings>(kMemBaseObject);
        quality->ResetToDefaults();
        SetManagerByIndex(kQualitySettings, quality);
        graphics = NewObjectWithInstanceID<GraphicsSettings>(kMemBaseObject);
        SetManagerByIndex(kGraphicsSettings, graphics);
        GraphicsCapabilities& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = caps.hasShadows = caps.hasRenderToCubemap = caps.hasNativeShadowMaps = true;
        caps.npotRenderTextureSupport = 2;
        caps.isES20 = false;
        Level().shadows = 2;
        Level().shadowDistance = 100.0f;
    }
    void TearDown() override
    {
        SetManagerByIndex(kQualitySettings, nullptr);
        SetManagerByIndex(kGraphicsSettings, nullptr);
        CameraSceneTest::TearDown();
    }
    QualitySetting& Level() { return quality->m_QualitySettings[static_cast<size_t>(quality->GetCurrentIndex())]; }
    void SetScreenSpaceShadows(bool on) { graphics->m_ShaderSettings.useScreenSpaceShadows = on; }

    // A light on its own game object, shadowed with that type; the rotation turns its forward axis.
    Light* MakeShadowLight(int type, const Vector3f& position, const Quaternionf& rotation, int shadowType = 1, float range = 10.0f)
    {
        Transform* t = Make("Light");
        t->SetWorldPosition(position);
        t->SetLocalRotation(rotation);
        Light* light = AddTestLight(*t, type, range);
        light->GetLightData().m_Shadows.m_Type = shadowType;
        return light;
    }

    // The boxes a light's caster record kept, waiting for its jobs.
    std::set<size_t> CasterBoxes(const CullResults& results, const Light& light)
    {
        std::set<size_t> out;
        for (const ActiveLight& a : results.activeLights->lights)
        {
            if (a.light->m_OwnerInstanceID != light.GetInstanceID() || a.shadowCasterEntry == nullptr)
                continue;
            ShadowCasterCullData& record = *static_cast<ShadowCasterCullData*>(a.shadowCasterEntry);
            record.Wait();
            for (int k = 0; k < kRendererListCount; ++k)
                for (uint32_t i = 0; i < record.outputs[k].count; ++i)
                {
                    const SceneNode& node = results.parameters.lists[k].nodes[record.outputs[k].indices[i]];
                    for (size_t b = 0; b < boxes.size(); ++b)
                        if (node.renderer == boxes[b].get())
                            out.insert(b);
                }
        }
        return out;
    }

    QualitySettings* quality = nullptr;
    GraphicsSettings* graphics = nullptr;
};
