// The forward loop on the recording device with the scene's light probes and lightmaps: a
// probe-lit renderer's harmonics and a lightmapped renderer's lightmap texture.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/ForwardLightList.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Lighting/LightProbeTestSupport.h"
#include "Tests/Camera/RenderLoopTestSupport.h"

namespace
{
// Drives the camera's render loop by hand, from cull results through draw records and light sets
// to the draws, and checks what the recording device received. The fixture makes its camera
// current and installs its own lightmap settings as the manager, and the test fills those settings
// with probes and one lightmap before the forward loop is prepared. Two renderers at the same
// place then differ only in having a lightmap.
class ForwardLightingInputsTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        UseCamera(64, 64);
        camera = MakeSceneCamera();
        GetCameraRegistry().SetCurrentCamera(camera);
        settings = NewObjectWithInstanceID<LightmapSettings>(kMemBaseObject);
        settings->ResetToDefaults();
        SetManagerByIndex(kLightmapSettings, settings);
    }
    void TearDown() override
    {
        // Both globals are cleared before the base teardown, so that neither still points at this
        // test's objects afterwards.
        SetManagerByIndex(kLightmapSettings, nullptr);
        GetCameraRegistry().SetCurrentCamera(nullptr);
        RenderLoopTest::TearDown();
    }
    void UseProbes() { settings->SetLightProbes(MakeCornerProbes()); }

    Camera* camera = nullptr;
    LightmapSettings* settings = nullptr;
    // Stays empty, so the harmonics checked below can come from the probes alone.
    ActiveLights lights;
};
}

TEST_F(ForwardLightingInputsTest, ProbeHarmonicsAndLightmapsReachTheDraws)
{
    UseProbes();
    Texture2D* lightmap = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    // An ID of 0 could let the texture check at the end pass without a bound lightmap.
    ASSERT_NE(lightmap->GetTextureID(), 0);
    LightmapData data;
    data.m_Lightmap = PPtr<Texture2D>(lightmap);
    settings->SetLightmaps({data});

    Material* material = MakeMaterial(MakePassShader("Test/Base", {"ForwardBase"}));
    TestRenderer& probeLit = AddRenderer("probe", Vector3f(0.25f, 0.25f, 0.25f), {material});
    probeLit.SetProbeUsages(1, 0);
    TestRenderer& baked = AddRenderer("baked", Vector3f(0.25f, 0.25f, 0.25f), {material});
    baked.SetProbeUsages(1, 0);
    // Index 0 is the one entry set above. The probe usages are equal, so this call alone keeps the
    // probes away from this renderer.
    baked.SetLightmaps(0, 0xFFFF, Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0));
    CullResults& r = MakeResults();
    RenderLoop::SetupContext(*camera->GetRenderLoop(), r, nullptr);
    BuildDrawRecords(*camera->GetRenderLoop(), r, ReplacementData());

    ForwardRenderLoop loop(camera->GetRenderLoop()->context, camera->GetRenderLoop()->opaqueRecords, true, false, &lights);
    loop.Prepare();
    // The sort has to finish before the records are read by index.
    SyncJobFence(loop.GetSortFence());
    const DrawRecordArray& records = camera->GetRenderLoop()->opaqueRecords;
    ASSERT_EQ(records.size(), 2u);
    for (size_t i = 0; i < records.size(); ++i)
    {
        // The sorted order is not assumed; the renderer's address tells which record this is.
        const bool isProbeLit = records[i].node->renderer == &probeLit;
        ASSERT_NE(loop.GetLightSet(i), nullptr);
        // The probes at the centroid, (1 + 2 + 3 + 4) / 4; a lightmapped renderer takes none.
        EXPECT_NEAR(loop.GetLightSet(i)->sh.sh[0], isProbeLit ? 2.5f : 0.0f, 1e-5f) << (isProbeLit ? "probe" : "baked");
    }
    // The corner probes have a single inner cell, 0, and the renderer keeps it as its hint.
    EXPECT_EQ(probeLit.GetLightProbeCellHint(), 0);

    loop.Render(false, 0);
    EXPECT_EQ(DrawLog().size(), 2u);
    // "palvo_Lightmap" holds the lightmapped renderer's texture as a 2D texture.
    EXPECT_EQ(GetGfxDevice().GetBuiltinParamValues().GetTexEnv(10).values[0], lightmap->GetTextureID());
    EXPECT_EQ(GetGfxDevice().GetBuiltinParamValues().GetTexEnv(10).values[1], kTexDim2D);
}
