// The sample's lit shader ("Sample/Lit Color", as the content tool bakes it) on the GLES device of
// real headless contexts, read back: a white quad facing up under a directional main light, a
// point light through the additive pass and the same point light as a vertex light.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Lighting/ForwardLightList.h"
#include "Runtime/Lighting/ForwardLightParams.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ObjectLightLists.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Lighting/LightingGLESFixture.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
class ForwardLightsGLESTest : public LightingGLESTest
{
protected:
    void SetUp() override
    {
        LightingGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        InitializeBuiltinTextures();
        ASSERT_NE(GetBuiltinAttenuationTexture(), nullptr);
        std::string text;
        Bytes blob;
        ASSERT_TRUE(GetBakedShader("Sample/Lit Color", text, blob));
        material = Material::CreateMaterial(LoadStoredShader(text, blob), 0);
        // Base, additive, shadow caster, pre-pass base and final, meta; the deferred pass is dropped
        // on a device without deferred shading.
        ASSERT_EQ(material->GetPassCount(), 6);
        material->SetColor(FastPropertyName::FromString("_Color"), ColorRGBAf(1, 1, 1, 1));
        quad = MakeQuad();

        // Seen from above, straight down onto the quad: clip x = world x, clip y = -world z,
        // depth = world y.
        Matrix4x4f view;
        view.SetIdentity();
        const float rows[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                view.Get(r, c) = rows[r][c];
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetViewMatrix(view);
        device->SetProjectionMatrix(identity);
        SetBuiltinVector("palvo_AmbientSky", Vector4f(0, 0, 0, 0));
    }
    void TearDown() override
    {
        lights.Release();
        CleanupBuiltinTextures();
        LightingGLESTest::TearDown();
    }

    // The 2 x 2 quad on y = 0 around the origin, its normals up.
    static Mesh* MakeQuad()
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
        const Vector3f positions[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
        const Vector3f normals[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
        return mesh;
    }
    void SetBuiltinVector(const char* name, const Vector4f& value)
    {
        InitBuiltinParamNames();
        int index = -1;
        ASSERT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        device->GetBuiltinParamValues().GetVector(index) = value;
    }
    // A white light of that type on its own game object; the rotation turns its forward axis.
    Light* MakeLight(int type, const Vector3f& position, const Quaternionf& rotation, const ColorRGBAf& lightColor, float range)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        go->Activate();
        t->SetLocalPosition(position);
        t->SetLocalRotation(rotation);
        Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
        light->ResetToDefaults();
        light->GetLightData().m_Type = type;
        light->GetLightData().m_Range = range;
        go->AddComponentInternal(light);
        light->OnAfterLoad(0);
        light->SetColor(lightColor);
        return light;
    }
    // The camera's active lights as light culling leaves them: the light holds one reference.
    void AddActiveLight(const Light& light)
    {
        ActiveLight a{};
        a.light = light.AcquireLightData();
        a.cullingMask = 0xFFFFFFFFu;
        a.lightmapKind = 2;
        a.type = a.light->m_Type;
        a.renderMode = kLightRenderModeAuto;
        a.fade = 1.0f;
        lights.lights.push_back(a);
        if (a.type == kLightDirectional)
            lights.hasMainLight = 1;
    }
    // The quad's forward light list within a budget of per-pixel lights.
    const ForwardLightList& BuildList(int budget)
    {
        std::vector<ObjectLightEntry> entries;
        for (size_t i = 0; i < lights.lights.size(); ++i)
            entries.push_back(ObjectLightEntry{static_cast<int32_t>(i), 1.0f});
        ObjectLightNode node{};
        node.localToWorld.SetIdentity();
        node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 0, 1));
        node.localAABB = node.worldAABB;
        ForwardLightSettings settings;
        settings.maxPixelLights = budget;
        settings.base.SetZero();
        const size_t at = BuildForwardLightList(buffer, entries.data(), static_cast<uint32_t>(entries.size()), lights, node, settings);
        return GetForwardLightList(buffer, at);
    }
    // Clears to black, draws the quad with the pass and reads the target.
    std::vector<uint8_t> Draw(int pass)
    {
        device->Clear(7, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        const VertexChannelBindings* bindings = material->SetPass(pass, GetGlobalShaderState(), 0);
        EXPECT_NE(bindings, nullptr);
        if (bindings == nullptr)
            return std::vector<uint8_t>(static_cast<size_t>(kTargetSize) * kTargetSize * 4, 0xCD);
        Matrix4x4f world;
        world.SetIdentity();
        DrawMeshNow(*bindings, *quad, world, 0, 0);
        return ReadTarget();
    }
    LightShaderState State()
    {
        GlobalShaderState& global = GetGlobalShaderState();
        return LightShaderState{global.keywords, global.properties};
    }

    Material* material = nullptr;
    Mesh* quad = nullptr;
    ActiveLights lights;
    dynamic_array<uint8_t> buffer;
};
}  // namespace

// A directional light of colour (1, 0.5, 0.25) at 60 degrees from the quad's normal: N.L = 0.5.
TEST_F(ForwardLightsGLESTest, TheBasePassLightsTheQuadWithTheMainLight)
{
    // Forward (-sin 60, -cos 60, 0): a quarter turn about x (forward straight down), then -60
    // degrees about z.
    Light* sun = MakeLight(kLightDirectional, Vector3f(0, 0, 0), Quaternionf(0.61237244f, -0.35355339f, -0.35355339f, 0.61237244f),
                           ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), 10.0f);
    const Vector3f forward = sun->GetLightData().m_LocalToWorld.GetAxisZ();
    ASSERT_NEAR(forward.x, -0.8660254f, 1e-4f);
    ASSERT_NEAR(forward.y, -0.5f, 1e-4f);
    ASSERT_NEAR(forward.z, 0.0f, 1e-4f);
    AddActiveLight(*sun);
    const ForwardLightList& list = BuildList(4);
    ASSERT_NE(list.mainLight, nullptr);
    LightShaderState state = State();
    SetupForwardBaseLights(list, state, *device);
    // (1, 0.5, 0.25) x 0.5 of white.
    ExpectCentre(Draw(0), 128, 64, 32, 2, "main light at 60 degrees");
}

// A white point light of range 4 two units above the quad's centre: (d / r)^2 = 0.25, so the
// attenuation is 1 / (1 + 25 x 0.25) and 255 of it is 35; N.L = 1.
TEST_F(ForwardLightsGLESTest, APointLightThroughTheAdditivePassAndAsAVertexLight)
{
    Light* point = MakeLight(kLightPoint, Vector3f(0, 2, 0), Quaternionf(0, 0, 0, 1), ColorRGBAf(1, 1, 1, 1), 4.0f);
    LightShaderState state = State();
    SetupForwardAddLight(point->GetLightData(), state, 1.0f, *device);
    ExpectCentre(Draw(1), 35, 35, 35, 2, "the additive pass");

    // With a budget of 0 the light is the base pass's first vertex light.
    AddActiveLight(*point);
    const ForwardLightList& list = BuildList(0);
    ASSERT_EQ(list.perPixelCount, 0);
    ASSERT_EQ(list.perVertexCount, 1);
    SetupForwardBaseLights(list, state, *device);
    ExpectCentre(Draw(0), 35, 35, 35, 3, "a vertex light of the base pass");
}
