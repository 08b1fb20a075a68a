// A system's albedo and emission through the runtime manager on the GLES device of real headless
// contexts: its renderers' meta passes (the sample's realtime GI shader as the content tool bakes
// it) into its texture data, and from there into the solver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/GI/GIGLESSupport.h"
#include "Tests/GI/GIScene.h"
#include "Tests/Lighting/LightingGLESFixture.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
class GIAlbedoGLESTest : public LightingGLESTest
{
protected:
    void SetUp() override
    {
        LightingGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateFileSystem();
        CreateTempBufferPool();
        settings = NewObjectWithInstanceID<LightmapSettings>(kMemBaseObject);
        settings->ResetToDefaults();
        SetManagerByIndex(kLightmapSettings, settings);
        manager = GetEnlightenRuntimeManager();
        ASSERT_NE(manager, nullptr);
        manager->SetSynchronousUpdate(true);
        manager->SetProcessorCountForTesting(4);
    }
    void TearDown() override
    {
        if (manager != nullptr)
            manager->RemoveAllSystems();
        SetManagerByIndex(kLightmapSettings, nullptr);
        DestroyTempBufferPool();
        LightingGLESTest::TearDown();
        DestroyFileSystem();
    }
    // The floor (white) and the wall (black, emitting red) each one quad filling its system.
    void LoadScene()
    {
        std::string text;
        Bytes blob;
        ASSERT_TRUE(GetBakedShader("Sample/Realtime GI", text, blob));
        Shader* shader = LoadStoredShader(text, blob);
        const ColorRGBAf colours[2] = {ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1)};
        const ColorRGBAf emissions[2] = {ColorRGBAf(0, 0, 0, 1), ColorRGBAf(1, 0, 0, 1)};
        const std::string gi = folder / "GI/Main";
        WriteTwoSystemBlocks(gi);
        MapTwoSystems(*settings);
        EnlightenSceneMapping& m = settings->GetEnlightenSceneMapping();
        for (int i = 0; i < 2; ++i)
        {
            Material* material = Material::CreateMaterial(shader, 0);
            material->SetColor(FastPropertyName::FromString("_Color"), colours[i]);
            material->SetColor(FastPropertyName::FromString("_EmissionColor"), emissions[i]);
            material->SetLightmapFlags(i == 1 ? 1u : 4u);
            MeshRenderer* renderer = LightmapUVQuadRenderer();
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(material), 0);
            EnlightenRendererInformation r;
            r.renderer = PPtr<Object>(renderer);
            r.systemId = i;
            m.GetRenderers().push_back(r);
            m.GetSystems()[static_cast<size_t>(i)].rendererIndex = static_cast<uint32_t>(i);
            m.GetSystems()[static_cast<size_t>(i)].rendererSize = 1;
        }
        manager->SyncSceneGI(gi);
        ASSERT_EQ(manager->GetSystemCount(), 2u);
    }
    static void ExpectAll(const uint8_t* texels, size_t count, int r, int g, int b, int a, const char* what)
    {
        for (size_t t = 0; t < count; ++t)
        {
            EXPECT_NEAR(texels[t * 4], r, 1) << what << " " << t;
            EXPECT_NEAR(texels[t * 4 + 1], g, 1) << what << " " << t;
            EXPECT_NEAR(texels[t * 4 + 2], b, 1) << what << " " << t;
            EXPECT_NEAR(texels[t * 4 + 3], a, 1) << what << " " << t;
        }
    }

    TestFolder folder;
    LightmapSettings* settings = nullptr;
    EnlightenRuntimeManager* manager = nullptr;
};
}  // namespace

TEST_F(GIAlbedoGLESTest, MetaPassImagesFillTheSystemsDataAndReachTheSolver)
{
    LoadScene();
    RadiosityData* floor = manager->FindSystemData(TwoSystems().input[0]);
    RadiosityData* wall = manager->FindSystemData(TwoSystems().input[1]);
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(floor->GetEmissiveTextureData(), nullptr);
    std::memset(floor->emissiveTextureData, 0xEE, 8 * 8 * 4);

    // Emission off: the albedo rendered, the emissive data zero.
    ASSERT_TRUE(manager->UpdateSystemAlbedoAndEmission(TwoSystems().input[0], false, false));
    ExpectAll(floor->albedoTextureData, 64, 247, 247, 247, 255, "floor albedo");
    ExpectAll(floor->emissiveTextureData, 64, 0, 0, 0, 0, "floor emission off");
    // The wall emits with flags 2: its material is realtime-emissive.
    ASSERT_TRUE(manager->UpdateSystemAlbedoAndEmission(TwoSystems().input[1], true, false));
    ExpectAll(wall->albedoTextureData, 48, 0, 0, 0, 255, "wall albedo");
    ExpectAll(wall->emissiveTextureData, 48, 255, 0, 0, 255, "wall emission");

    // Handed over, then solved: the wall's rendered emission lights the floor as the stored one did.
    ASSERT_TRUE(manager->IssueAlbedoUpdate(TwoSystems().input[1]));
    manager->Update();
    AtlasedSystem* solved = manager->FindSystem(TwoSystems().input[0]);
    ASSERT_NE(solved, nullptr);
    float rgb[3];
    solved->GetTexelValue(60, rgb);
    EXPECT_GT(rgb[0], 0.05f);
}
