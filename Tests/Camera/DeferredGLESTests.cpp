// The deferred paths on the GLES device of real headless contexts, read back: the sample's lit
// shader and the lighting shaders as the content tool bakes them, a quad facing the camera under
// a directional light and the ambient, drawn forward, through the light pre-pass and (on ES 3.2)
// through the G-buffer. The test device reports neither deferred capability: the tests set them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ObjectLightLists.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
constexpr int kSize = 64;

Shader* BakedShader(const char* name)
{
    std::string text;
    Bytes blob;
    EXPECT_TRUE(GetBakedShader(name, text, blob)) << name;
    Shader* shader = LoadStoredShader(text, blob);
    EXPECT_NE(shader->GetRuntimeShader(), nullptr) << name;
    return shader;
}

Palvo::GameObject* MakeObject(const Vector3f& position)
{
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    t->ResetToDefaults();
    go->AddComponentInternal(t);
    t->SetLocalPosition(position);
    return go;
}

// The content tool's light volumes (and the error shader the empty material takes), found by the
// loops as built-in resources.
int32_t s_DeferredGLESLightMeshes[3] = {0, 0, 0};
int32_t s_DeferredGLESErrorShader = 0;
int32_t DeferredGLESLightMeshByFileID(const std::string&, int64_t fileID)
{
    if (fileID == kErrorShaderFileID)
        return s_DeferredGLESErrorShader;
    return fileID >= kIcosphereMeshFileID && fileID <= kPyramidMeshFileID ? s_DeferredGLESLightMeshes[fileID - kIcosphereMeshFileID] : 0;
}
int32_t DeferredGLESLightMeshClass(int32_t id)
{
    if (id != 0 && id == s_DeferredGLESErrorShader)
        return 48;
    for (int32_t mesh : s_DeferredGLESLightMeshes)
        if (mesh == id && id != 0)
            return 43;
    return -1;
}
const ResourcePersistenceHooks kDeferredGLESLightMeshHooks{&DeferredGLESLightMeshByFileID, &DeferredGLESLightMeshClass};

class DeferredGLESTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        ObjectModelTest::SetUp();
        LoggedLines().clear();
        // Shaders keep their deferred passes only on a device with deferred shading: set before they load.
        GetGraphicsCaps().hasDeferredShading = UsesDeferredShading();
        GetGraphicsCaps().hasPrePassRenderLoop = true;
        InitializeBuiltinTextures();
        SetScreenManagerFactory([]() { return new ScreenManager(kSize, kSize); });
        CreateScreenManager();
        CreateTempBufferPool();
        ScriptMapper* mapper = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
        SetManagerByIndex(kScriptMapper, mapper);
        mapper->GetShaders().Add(BakedShader("Hidden/BlitCopy")->GetInstanceID(), "Hidden/BlitCopy");
        mapper->GetShaders().Add(BakedShader("Hidden/Internal-CombineDepthNormals")->GetInstanceID(), "Hidden/Internal-CombineDepthNormals");

        graphics = NewObjectWithInstanceID<GraphicsSettings>(kMemBaseObject);
        graphics->m_Deferred.m_Shader.SetInstanceID(BakedShader("Hidden/Internal-DeferredShading")->GetInstanceID());
        graphics->m_LegacyDeferred.m_Shader.SetInstanceID(BakedShader("Hidden/Internal-PrePassLighting")->GetInstanceID());
        graphics->m_DeferredReflections.m_Mode = 0;
        SetManagerByIndex(kGraphicsSettings, graphics);

        // A flat ambient of 0.2.
        settings = NewObjectWithInstanceID<RenderSettings>(kMemBaseObject);
        settings->ResetToDefaults();
        settings->m_AmbientMode = 3;
        settings->m_AmbientSkyColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
        settings->m_AmbientIntensity = 1.0f;
        SetManagerByIndex(kRenderSettings, settings);

        // The quad at z = 2, 2 x 2, its normal towards the camera at the origin looking along +z.
        mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetSubMeshCount(1, false);
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
        mesh->RecalculateBounds();
        material = Material::CreateMaterial(BakedShader("Sample/Lit Color"), 0);
        material->SetColor(FastPropertyName::FromString("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        Palvo::GameObject* quad = MakeObject(Vector3f(0, 0, 2));
        renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
        quad->AddComponentInternal(renderer);
        renderer->SetSharedMesh(mesh->GetInstanceID());
        renderer->SetMaterialCount(1);
        PPtr<Material> slot;
        slot.SetInstanceID(material->GetInstanceID());
        renderer->SetMaterial(slot, 0);
        quad->Activate();

        // The sun shines along +z onto the quad: N.L = 1.
        Palvo::GameObject* sunObject = MakeObject(Vector3f(0, 0, 0));
        sun = NewObjectWithInstanceID<Light>(kMemBaseObject);
        sun->ResetToDefaults();
        sun->GetLightData().m_Type = kLightDirectional;
        sunObject->AddComponentInternal(sun);
        sunObject->Activate();
        sun->OnAfterLoad(0);
        sun->SetColor(ColorRGBAf(1, 1, 1, 1));

        Palvo::GameObject* cameraObject = MakeObject(Vector3f(0, 0, 0));
        camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        cameraObject->AddComponentInternal(camera);
        cameraObject->Activate();
        camera->OnAfterLoad(0);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera->SetClearFlags(Camera::kClearSolidColor);
        target = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
        target->SetWidth(kSize);
        target->SetHeight(kSize);
        target->SetDepthFormat(2);
        ASSERT_TRUE(target->Create());
        camera->SetTargetTexture(target);
        GetCameraRegistry().SetCurrentCamera(camera);
        // The quad's world matrix and bounds, as the player loop brings them up to date.
        UpdateAllRenderers();
    }
    void TearDown() override
    {
        results.reset();
        if (usesLightMeshes)
        {
            SetResourcePersistenceHooks(nullptr);
            GetBuiltinResources().UnloadAll();
        }
        GetCameraRegistry().SetCurrentCamera(nullptr);
        if (camera != nullptr)
            RenderLoop::ReleaseBuiltinTextures(*camera->GetRenderLoop());
        DestroyTempBufferPool();
        GetGraphicsCaps().hasPrePassRenderLoop = false;
        GetGraphicsCaps().hasDeferredShading = false;
        SetManagerByIndex(kGraphicsSettings, nullptr);
        SetManagerByIndex(kRenderSettings, nullptr);
        SetManagerByIndex(kScriptMapper, nullptr);
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        CleanupBuiltinTextures();
        ObjectModelTest::TearDown();
        Shader::CleanupShaderRuntime();
        RenderTextureSurfaceMap::Destroy();
        DestroyTestDeviceGLES(device);
    }
    virtual bool UsesDeferredShading() const { return false; }
    // The light volumes the content tool writes, as the built-in resources.
    void UseLightMeshes()
    {
        RecipeOptions options;
        options.without = {"Shader", "Material", "Texture2D", "Font", "MonoScript", "MonoBehaviour"};
        RecipeFile file = BuildBuiltinResources(options);
        for (const RecipeFile::Entry& entry : file.objects)
            if (entry.pathID >= kIcosphereMeshFileID && entry.pathID <= kPyramidMeshFileID)
                s_DeferredGLESLightMeshes[entry.pathID - kIcosphereMeshFileID] = entry.object->GetInstanceID();
        s_DeferredGLESErrorShader = BakedShader("Hidden/InternalErrorShader")->GetInstanceID();
        SetResourcePersistenceHooks(&kDeferredGLESLightMeshHooks);
        GetBuiltinResources().Build();
        usesLightMeshes = true;
    }
    // A white light of the type at the position, looking along +z.
    Light* MakeLight(int type, const Vector3f& position, float range, float spotAngle, Texture* cookie)
    {
        Palvo::GameObject* go = MakeObject(position);
        Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
        light->ResetToDefaults();
        SharedLightData& d = light->GetLightData();
        d.m_Type = type;
        d.m_Range = range;
        d.m_SpotAngle = spotAngle;
        d.m_Cookie = cookie != nullptr ? cookie->GetInstanceID() : 0;
        go->AddComponentInternal(light);
        go->Activate();
        light->OnAfterLoad(0);
        light->SetColor(ColorRGBAf(1, 1, 1, 1));
        return light;
    }
    // An Alpha8 cookie of one value.
    Texture2D* MakeFlatCookie(uint8_t value)
    {
        Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatAlpha8, 0, 1, 1, nullptr));
        ImageReference level;
        EXPECT_TRUE(texture->GetWriteImageReference(level, 0, 0));
        for (int y = 0; y < 4; ++y)
            std::memset(level.GetData() + y * level.GetRowBytes(), value, 4);
        texture->Apply(false, false);
        return texture;
    }
    // The camera's frame through the path: the quad visible, the sun its main light.
    void RenderFrame(int path) { RenderFrameLitBy(path, sun, LightVolumePlacement{true, true}); }
    // The same lit by one light alone: the sun as the main light, any other as an additional one
    // whose volume reaches the near and far planes as placed.
    struct LightVolumePlacement
    {
        bool reachesNear;
        bool reachesFar;
    };
    void RenderFrameLitBy(int path, Light* light, LightVolumePlacement placement)
    {
        camera->SetRenderingPath(path);
        results = std::make_unique<CullResults>();
        results->parameters.renderPath = camera->CalculateRenderingPath();
        ASSERT_EQ(results->parameters.renderPath, path);
        VisibleNode node{};
        node.renderer = renderer;
        node.worldMatrix = renderer->GetWorldMatrix();
        renderer->GetWorldAABB(node.worldAABB);
        node.localAABB = renderer->GetLocalAABB();
        node.transformType = renderer->GetTransformType();
        results->visibleNodes.push_back(node);
        results->activeLights = std::make_unique<ActiveLights>();
        const bool directional = light->GetType() == kLightDirectional;
        ActiveLight active{};
        active.light = light->AcquireLightData();
        active.cullingMask = 0xFFFFFFFFu;
        active.lightmapKind = 2;
        active.type = light->GetType();
        active.renderMode = kLightRenderModeAuto;
        active.screenRect = Rectf(0, 0, 1, 1);
        active.intersectsNearPlane = placement.reachesNear ? 1 : 0;
        active.intersectsFarPlane = placement.reachesFar ? 1 : 0;
        active.onScreen = 1;
        active.fade = 1.0f;
        const Vector3f position = active.light->m_LocalToWorld.GetPosition();
        active.positionAndRange = Vector4f(position.x, position.y, position.z, active.light->m_Range);
        results->activeLights->lights.push_back(active);
        results->activeLights->hasMainLight = directional ? 1 : 0;
        results->activeLights->directionalCount = directional ? 1 : 0;
        results->activeLights->onScreenSpotCount = light->GetType() == kLightSpot ? 1 : 0;
        results->activeLights->onScreenPointCount = light->GetType() == kLightPoint ? 1 : 0;
        results->objectLightOffsets.push_back(0);
        results->objectLightOffsets.push_back(1);
        results->objectLightList.push_back(ObjectLightEntry{0, 1.0f});
        results->valid = true;
        // The loop itself, so its built-in textures stay registered for reading back.
        RenderLoop::ReleaseBuiltinTextures(*camera->GetRenderLoop());
        if (!device->IsInsideFrame())
            device->BeginFrame();
        camera->SetupRender(GetGlobalShaderState(), camera->GetMatrices(), kRenderFlagSetupTarget);
        DoRenderLoop(*camera->GetRenderLoop(), results->parameters.renderPath, *results, nullptr);
    }
    // The centre pixel of a render texture, or another one.
    std::vector<uint8_t> Centre(RenderTexture* texture, int x = kSize / 2, int y = kSize / 2)
    {
        // A texture without depth of its own is read beside the target's (never the screen's).
        RenderSurfaceBase* color = texture->GetColorSurface();
        RenderSurfaceBase* depth = texture->GetDepthSurface() != nullptr ? texture->GetDepthSurface() : target->GetDepthSurface();
        RenderTexture::SetActiveMultiple(1, &color, depth, &texture, 0, -1, 0);
        std::vector<uint8_t> pixel(4, 0xCD);
        ImageReference image(1, 1, 4, kTexFormatRGBA32, pixel.data());
        EXPECT_TRUE(device->ReadbackImage(image, x, y, 1, 1, 0, 0));
        return pixel;
    }
    // An HDR camera drawing into a target of the device's HDR format.
    void UseHDRTarget()
    {
        if (hdrTarget == nullptr)
        {
            hdrTarget = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
            hdrTarget->SetWidth(kSize);
            hdrTarget->SetHeight(kSize);
            hdrTarget->SetColorFormat(device->GetDefaultHDRRTFormat());
            hdrTarget->SetDepthFormat(2);
            ASSERT_TRUE(hdrTarget->Create());
        }
        camera->SetHDR(true);
        camera->SetTargetTexture(hdrTarget);
        GetCameraRegistry().SetCurrentCamera(camera);  // re-registered by the new target
    }
    void UseLDRTarget()
    {
        camera->SetHDR(false);
        camera->SetTargetTexture(target);
        GetCameraRegistry().SetCurrentCamera(camera);
    }
    // The centre pixel of the HDR target as floats, in the type the context reads its format as.
    std::vector<float> CentreFloat(RenderTexture* texture)
    {
        RenderSurfaceBase* color = texture->GetColorSurface();
        RenderSurfaceBase* depth = texture->GetDepthSurface();
        RenderTexture::SetActiveMultiple(1, &color, depth, &texture, 0, -1, 0);
        device->GetFramebufferManager().ApplyRenderTarget(*device);
        ApiWrapperGLES& api = device->GetApi();
        if (GetGLESTestContext().name != "gles2")
            BindFramebufferGLES(api, 1, GetBoundFramebufferGLES(api, 0));
        GLint format = 0, type = 0;
        api.glGetIntegerv(0x8B9B, &format);  // implementation colour read format
        api.glGetIntegerv(0x8B9A, &type);    // and type
        std::vector<float> pixel(4, -1.0f);
        if (type == GL_FLOAT)
            api.glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
        else if (format == GL_RGBA && (type == 0x140B || type == 0x8D61))  // half floats (ES 3.x, ES 2.0 extension)
        {
            uint16_t half[4] = {0, 0, 0, 0};
            api.glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, type, half);
            for (int i = 0; i < 4; ++i)
            {
                const int exponent = (half[i] >> 10) & 0x1F;
                const float mantissa = static_cast<float>(half[i] & 0x3FF) / 1024.0f;
                pixel[i] = exponent == 0 ? std::ldexp(mantissa, -14) : std::ldexp(1.0f + mantissa, exponent - 15);
            }
        }
        else
            ADD_FAILURE() << "not a float format: " << format << ", type " << type;
        EXPECT_EQ(api.glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "reading format " << format << " type " << type;
        return pixel;
    }
    // The sun at the intensity: the forward LDR picture, then the HDR camera through the path, whose
    // target holds the hand-worked linear colour (within 1 %: half floats, an 8-bit G-buffer albedo)
    // and, when asked, the forward bytes.
    void ExpectHDRMatches(int path, float intensity, const float (&expected)[3], bool likeForward)
    {
        sun->SetIntensity(intensity);
        UseLDRTarget();
        RenderFrame(1);
        const std::vector<uint8_t> forward = Centre(target);
        UseHDRTarget();
        RenderFrame(path);
        ASSERT_TRUE(camera->GetUsingHDR());
        const std::vector<float> hdr = CentreFloat(hdrTarget);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(hdr[c], expected[c], std::max(0.01f, expected[c] * 0.01f)) << "channel " << c;
            if (likeForward)
            {
                EXPECT_NEAR(hdr[c] * 255.0f, forward[c], 3.0f) << "channel " << c << " against the forward picture";
            }
        }
    }
    static void ExpectColour(const std::vector<uint8_t>& p, int r, int g, int b, int tolerance, const std::string& what)
    {
        EXPECT_NEAR(p[0], r, tolerance) << what;
        EXPECT_NEAR(p[1], g, tolerance) << what;
        EXPECT_NEAR(p[2], b, tolerance) << what;
    }
    void ExpectNoErrors()
    {
        for (const std::string& error : LoggedErrors())
            ADD_FAILURE() << error;
        EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    GfxDeviceGLES* device = nullptr;
    GraphicsSettings* graphics = nullptr;
    RenderSettings* settings = nullptr;
    Mesh* mesh = nullptr;
    Material* material = nullptr;
    MeshRenderer* renderer = nullptr;
    Light* sun = nullptr;
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
    RenderTexture* hdrTarget = nullptr;
    std::unique_ptr<CullResults> results;
    bool usesLightMeshes = false;
};

// One point or spot light on the quad's centre, 1.5 or 1 from it: (distance / range)^2 = 0.25
// everywhere, so the attenuation texture gives 1 / (1 + 25 x 0.25) = 0.1379; the spot's flat cookie
// 128 / 255 halves it. Drawn as a quad (reaching both planes), as a volume with its front faces
// culled (reaching the near plane only) and as a stencil-marked volume (reaching neither).
struct DeferredGLESLightCase
{
    const char* what;
    int type;
    Vector3f position;
    float range;
    bool reachesNear, reachesFar;
    int r, g, b;  // (0.25, 0.5, 0.75) x (ambient 0.2 + the light) of 255
    bool likeForward;  // the forward loop lights it the same (it has no spot cone)
};
const DeferredGLESLightCase kDeferredGLESLightCases[] = {
    // 0.3379 x (0.25, 0.5, 0.75) x 255 = 21.5, 43.1, 64.6.
    {"point light as a quad", kLightPoint, Vector3f(0, 0, 1), 2.0f, true, true, 22, 43, 65, true},
    {"point light, front faces culled", kLightPoint, Vector3f(0, 0, 1), 2.0f, true, false, 22, 43, 65, true},
    {"point light, marked volume", kLightPoint, Vector3f(0, 0, 1.7f), 0.6f, false, false, 22, 43, 65, true},
    // 0.2 + 0.1379 x 0.502 = 0.2692: 17.2, 34.3, 51.5.
    {"spot light as a quad", kLightSpot, Vector3f(0, 0, 0.5f), 3.0f, true, true, 17, 34, 51, false},
    {"spot light, marked volume", kLightSpot, Vector3f(0, 0, 0.5f), 3.0f, false, false, 17, 34, 51, false},
};
}  // namespace

// (0.25, 0.5, 0.75) x (ambient 0.2 + sun 1): 76.5, 153, 229.5 of 255.
TEST_F(DeferredGLESTest, TheLitQuadThroughTheLightPrePassMatchesTheForwardPicture)
{
    RenderFrame(1);
    const std::vector<uint8_t> forward = Centre(target);
    ExpectColour(forward, 77, 153, 230, 2, "forward");
    RenderFrame(2);
    ExpectColour(Centre(target), forward[0], forward[1], forward[2], 3, "through the light pre-pass");
    ASSERT_NE(RenderLoop::GetBuiltinTexture(*camera->GetRenderLoop(), 8), nullptr) << "the light buffer";
    ExpectNoErrors();
}

// The quad seen head on at view depth 2 of the far plane's 1000: its view normal (0, 0, 1) projects
// to (0.5, 0.5); 0.002 packs into 0.002 - 0.51 / 255 = 0 and fract(0.51) = 130 / 255. The corner
// pixel sees nothing and keeps the clear (0.5, 0.5, 1, 1).
void ExpectDeferredDepthNormals(const std::vector<uint8_t>& centre, const std::vector<uint8_t>& corner)
{
    EXPECT_NEAR(centre[0], 128, 1);
    EXPECT_NEAR(centre[1], 128, 1);
    EXPECT_NEAR(centre[2], 0, 1);
    EXPECT_NEAR(centre[3], 130, 2);
    EXPECT_NEAR(corner[0], 128, 1);
    EXPECT_NEAR(corner[1], 128, 1);
    EXPECT_EQ(corner[2], 255);
    EXPECT_EQ(corner[3], 255);
}

TEST_F(DeferredGLESTest, TheLightPrePassCombinesTheDepthNormalsTexture)
{
    camera->SetDepthTextureMode(2);
    RenderFrame(2);
    RenderTexture* depthNormals = RenderLoop::GetBuiltinTexture(*camera->GetRenderLoop(), 4);
    ASSERT_NE(depthNormals, nullptr);
    ExpectDeferredDepthNormals(Centre(depthNormals), Centre(depthNormals, 0, 0));
    ExpectNoErrors();
}

// Deferred shading needs several colour targets: this runs on ES 3.2 only.
class DeferredShadingGLESTest : public DeferredGLESTest
{
protected:
    bool UsesDeferredShading() const override { return true; }
    static void ReadAlbedo(int)
    {
        if (RenderTexture* albedo = RenderLoop::GetBuiltinTexture(*s_Test->camera->GetRenderLoop(), 10))
            s_AlbedoAfterGBuffer = s_Test->Centre(albedo);
    }
    static inline DeferredShadingGLESTest* s_Test = nullptr;
    static inline std::vector<uint8_t> s_AlbedoAfterGBuffer = std::vector<uint8_t>(4, 0xCD);
};

TEST_F(DeferredShadingGLESTest, TheLitQuadThroughTheGBufferMatchesTheForwardPicture)
{
    ASSERT_GE(GetGraphicsCaps().maxRenderTargets, 4);
    // G-buffer target 0 is read back while the frame is drawn, once the G-buffer pass ends.
    s_Test = this;
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    std::vector<uint8_t>& stream = buffer->GetStream();
    const int32_t kind = kRenderCommandIssuePluginEventCallback;
    stream.resize(8);
    std::memcpy(stream.data(), &kind, 4);
    const uint64_t callback = reinterpret_cast<uintptr_t>(&ReadAlbedo);
    const int32_t record[2] = {0, 0};
    stream.insert(stream.end(), reinterpret_cast<const uint8_t*>(&callback), reinterpret_cast<const uint8_t*>(&callback) + 8);
    stream.insert(stream.end(), reinterpret_cast<const uint8_t*>(record), reinterpret_cast<const uint8_t*>(record) + 8);
    camera->GetCommandBuffers().Add(kCameraEventAfterGBuffer, buffer);
    buffer->Release();
    RenderFrame(1);
    const std::vector<uint8_t> forward = Centre(target);
    RenderFrame(3);
    ExpectColour(Centre(target), forward[0], forward[1], forward[2], 3, "through the G-buffer");
    ASSERT_NE(RenderLoop::GetBuiltinTexture(*camera->GetRenderLoop(), 10), nullptr);
    ExpectColour(s_AlbedoAfterGBuffer, 64, 128, 191, 1, "G-buffer target 0 holds the material colour");
    ExpectNoErrors();
}

TEST_F(DeferredGLESTest, TheLightPrePassLightsPointAndSpotLightsFromTheDepthTexture)
{
    UseLightMeshes();
    Texture2D* cookie = MakeFlatCookie(128);
    for (const DeferredGLESLightCase& c : kDeferredGLESLightCases)
    {
        SCOPED_TRACE(c.what);
        Light* light = MakeLight(c.type, c.position, c.range, 60.0f, c.type == kLightSpot ? cookie : nullptr);
        if (c.likeForward)
        {
            RenderFrameLitBy(1, light, {c.reachesNear, c.reachesFar});
            ExpectColour(Centre(target), c.r, c.g, c.b, 2, "forward");
        }
        RenderFrameLitBy(2, light, {c.reachesNear, c.reachesFar});
        ExpectColour(Centre(target), c.r, c.g, c.b, 3, "through the light pre-pass");
    }
    ExpectNoErrors();
}

// With the content tool's reflections on and no probe, the default reflection (no cube: black, and
// the material reflects nothing) fills the reflection buffer with alpha 1 over the cleared 0, and
// adding it leaves the forward picture.
TEST_F(DeferredShadingGLESTest, TheDefaultReflectionFillsTheReflectionBufferAndLeavesThePicture)
{
    graphics->m_DeferredReflections.m_Shader.SetInstanceID(BakedShader("Hidden/Internal-DeferredReflections")->GetInstanceID());
    graphics->m_DeferredReflections.m_Mode = 1;
    RenderFrame(1);
    const std::vector<uint8_t> forward = Centre(target);
    RenderFrame(3);
    ExpectColour(Centre(target), forward[0], forward[1], forward[2], 3, "through the G-buffer with reflections");
    RenderTexture* reflections = RenderLoop::GetBuiltinTexture(*camera->GetRenderLoop(), 14);
    ASSERT_NE(reflections, nullptr);
    const std::vector<uint8_t> reflected = Centre(reflections);
    ExpectColour(reflected, 0, 0, 0, 1, "nothing reflected");
    EXPECT_EQ(reflected[3], 255) << "the default reflection drawn";
    ExpectNoErrors();
}

TEST_F(DeferredShadingGLESTest, TheGBufferCombinesTheDepthNormalsTexture)
{
    camera->SetDepthTextureMode(2);
    RenderFrame(3);
    RenderTexture* depthNormals = RenderLoop::GetBuiltinTexture(*camera->GetRenderLoop(), 4);
    ASSERT_NE(depthNormals, nullptr);
    ExpectDeferredDepthNormals(Centre(depthNormals), Centre(depthNormals, 0, 0));
    ExpectNoErrors();
}

TEST_F(DeferredShadingGLESTest, TheGBufferLightsPointAndSpotLightsFromTheDepthTexture)
{
    UseLightMeshes();
    Texture2D* cookie = MakeFlatCookie(128);
    for (const DeferredGLESLightCase& c : kDeferredGLESLightCases)
    {
        SCOPED_TRACE(c.what);
        Light* light = MakeLight(c.type, c.position, c.range, 60.0f, c.type == kLightSpot ? cookie : nullptr);
        RenderFrameLitBy(3, light, {c.reachesNear, c.reachesFar});
        ExpectColour(Centre(target), c.r, c.g, c.b, 3, "through the G-buffer");
    }
    ExpectNoErrors();
}

// An HDR camera's lights add linear light: (0.25, 0.5, 0.75) x (ambient 0.2 + sun 1) = (0.3, 0.6,
// 0.9), as forward. A sun of intensity 2 has the final colour 2^2.2 = 4.595 (the deferred lights
// take the light's linear colour; the forward passes do not, so no forward match): (0.25, 0.5,
// 0.75) x 4.795 = (1.199, 2.397, 3.596), beyond what an LDR target holds.
struct DeferredGLESHdrCase
{
    float intensity;
    float expected[3];
    bool likeForward;
};
const DeferredGLESHdrCase kDeferredGLESHdrCases[] = {{1.0f, {0.3f, 0.6f, 0.9f}, true}, {2.0f, {1.199f, 2.397f, 3.596f}, false}};

TEST_F(DeferredGLESTest, AnHDRCameraThroughTheLightPrePassAddsLinearLight)
{
    // ES 2.0 renders half floats through its extension; the HDR format must hold more than 1.
    ASSERT_EQ(device->GetDefaultHDRRTFormat(), 2) << "no half-float render textures";
    for (const DeferredGLESHdrCase& c : kDeferredGLESHdrCases)
    {
        SCOPED_TRACE(c.intensity);
        ExpectHDRMatches(2, c.intensity, c.expected, c.likeForward);
    }
    ExpectNoErrors();
}

TEST_F(DeferredShadingGLESTest, AnHDRCameraThroughTheGBufferAddsLinearLight)
{
    for (const DeferredGLESHdrCase& c : kDeferredGLESHdrCases)
    {
        SCOPED_TRACE(c.intensity);
        ExpectHDRMatches(3, c.intensity, c.expected, c.likeForward);
    }
    ExpectNoErrors();
}
