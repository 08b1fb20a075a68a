// A realtime reflection probe rendered through the probe camera on the GLES device of real
// headless contexts, read back: six quads around it, coloured by direction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// Counts the forward passes that reach queue 2000: one per rendered face.
class FaceCounter : public Renderable
{
public:
    // Draws nothing, so the counter leaves the rendered pixels alone.
    void RenderRenderable(const CullResults&, GlobalShaderState&) override { ++faces; }
    // Never reset, so tests compare running totals: 6 after one full cube, 12 after two.
    int faces = 0;
};

// Stands up by hand what a probe render needs: a device, the managers, shaders, six coloured quads
// and one realtime probe. The manager and the camera registry are given the addresses of the
// fixture's own probe and counter, so both must be taken out again before the fixture dies.
class ReflectionProbeGLESTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        ObjectModelTest::SetUp();
        // Cleared so that ExpectNoErrors reports only what this test logs.
        LoggedLines().clear();
        CreateTempBufferPool();
        // The mapper has to exist before the first UseShippedShader call, which adds the loaded
        // shader to it.
        mapper = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
        SetManagerByIndex(kScriptMapper, mapper);
        // The factory must be set before CreateScreenManager, and TearDown clears it after the
        // manager is destroyed.
        SetScreenManagerFactory([]() { return new ScreenManager(64, 64); });
        CreateScreenManager();
        quality = NewObjectWithInstanceID<QualitySettings>(kMemBaseObject);
        quality->ResetToDefaults();
        // Update runs nothing while the quality level has realtime probes off. Every level is
        // switched on, so the tests do not depend on which one is current.
        for (QualitySetting& level : quality->m_QualitySettings)
            level.realtimeReflectionProbes = true;
        SetManagerByIndex(kQualitySettings, quality);
        settings = NewObjectWithInstanceID<RenderSettings>(kMemBaseObject);
        SetManagerByIndex(kRenderSettings, settings);

        for (const char* name : {"Hidden/BlitCopy", "Hidden/CubeBlend", "Hidden/CubeCopy", "Hidden/CubeBlur"})
            UseShippedShader(name);
        Shader* unlit = UseShippedShader("Sample/Unlit Color");
        const struct
        {
            int axis;
            float sign;
            ColorRGBAf color;
        } quads[6] = {
            {0, 1, {1, 0, 0, 1}}, {0, -1, {0, 1, 0, 1}}, {1, 1, {0, 0, 1, 1}},
            {1, -1, {1, 1, 0, 1}}, {2, 1, {1, 1, 1, 1}}, {2, -1, {1, 0, 1, 1}},
        };
        for (const auto& q : quads)
        {
            Vector3f corners[4];
            // The other two axes follow in cyclic order: for axis 1, u is 2 and v is 0.
            const int u = (q.axis + 1) % 3, v = (q.axis + 2) % 3;
            const float cu[4] = {-1, 1, 1, -1}, cv[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i)
            {
                corners[i] = Vector3f(0, 0, 0);
                // At distance 3 a 90 degree cube face spans -3 to 3, so the quad from -1 to 1
                // covers its middle third. On 16 texels each is 0.375 wide, which puts the centre
                // texel that FaceCentre reads well inside the quad.
                corners[i][q.axis] = 3.0f * q.sign;
                corners[i][u] = cu[i];
                corners[i][v] = cv[i];
            }
            Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
            mesh->SetVertices(corners, 4);
            // Two triangles share the diagonal from 0 to 2. The winding does not change with the
            // sign, so one quad of each opposite pair turns its back to the probe; the expected
            // colours depend on the shader drawing both sides.
            const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
            mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
            mesh->RecalculateBounds();
            Material* material = Material::CreateMaterial(unlit, 0);
            material->SetColor(FastPropertyName::FromString("_Color"), q.color);
            Palvo::GameObject* go = MakeObject();
            MeshFilter* filter = NewObjectWithInstanceID<MeshFilter>(kMemBaseObject);
            go->AddComponentInternal(filter);
            filter->SetSharedMesh(mesh->GetInstanceID());
            MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
            go->AddComponentInternal(renderer);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(material), 0);
            go->Activate();
            // Ids are kept rather than pointers, so TearDown can look each one up and pass over an
            // object that is already gone.
            objects.push_back(go->GetInstanceID());
        }
        probeObject = MakeObject();
        probeObject->Activate();
        probe.transform = static_cast<Transform*>(probeObject->FindTransform());
        probe.mode = ReflectionProbe::kRealtime;
        probe.resolution = 16;
        probe.hdr = false;
        probe.clearFlags = Camera::kClearSolidColor;
        // Half grey reads back as 128 in eight bits, which the card test compares exactly.
        probe.backgroundColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
        probe.boxSize = Vector3f(10, 10, 10);
        // The list holds the address of the fixture's member; the settings above are in place
        // before the manager first sees it.
        GetReflectionProbes()->AddProbe(&probe);
        GetCameraRegistry().AddRenderable(&counter, 2000);
    }
    // Registered addresses go first, then the scene objects while the managers still exist, then
    // the managers, and the device last, since the shader and texture cleanup comes before it is
    // destroyed.
    void TearDown() override
    {
        if (GetReflectionProbes() != nullptr)
            GetReflectionProbes()->RemoveProbe(&probe);
        GetCameraRegistry().RemoveRenderable(&counter);
        GetCameraRegistry().SetCurrentCamera(nullptr);
        // Renderers and cameras leave the scene and the registry only through a full destroy.
        if (GetReflectionProbes() != nullptr)
            if (Camera* camera = GetReflectionProbes()->GetProbeCamera())
                objects.push_back(camera->GetGameObjectPtr()->GetInstanceID());
        for (int32_t id : objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        SetManagerByIndex(kQualitySettings, nullptr);
        SetManagerByIndex(kRenderSettings, nullptr);
        DestroyTempBufferPool();
        SetManagerByIndex(kScriptMapper, nullptr);
        ObjectModelTest::TearDown();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        Shader::CleanupShaderRuntime();
        RenderTextureSurfaceMap::Destroy();
        DestroyTestDeviceGLES(device);
    }
    // Loads the shader's baked text and blob and enters it in the mapper under its name. The
    // checks are non-fatal, so a missing shader is reported by name.
    Shader* UseShippedShader(const char* name)
    {
        std::string text;
        Bytes blob;
        EXPECT_TRUE(GetBakedShader(name, text, blob)) << name;
        Shader* shader = LoadStoredShader(text, blob);
        EXPECT_NE(shader->GetRuntimeShader(), nullptr) << name;
        mapper->GetShaders().Add(shader->GetInstanceID(), name);
        return shader;
    }
    // The object comes back inactive with only a Transform; callers add their components and then
    // activate it.
    static Palvo::GameObject* MakeObject()
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        return go;
    }
    // Binds one cube face as the render target, reads it back whole, and returns the four bytes of
    // the texel just past the middle.
    std::vector<uint8_t> FaceCentre(RenderTexture* cube, int face)
    {
        EXPECT_TRUE(RenderTexture::SetActive(cube, 0, face));
        const int size = cube->GetWidth();
        // The 0xCD fill matches no expected colour, so a readback that wrote nothing cannot pass.
        std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4, 0xCD);
        ImageReference image(size, size, size * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, size, size, 0, 0));
        RenderTexture::SetActive(nullptr);
        // For size 16 this is row 8, column 8: (8 x 16 + 8) x 4 = 544.
        const size_t at = (static_cast<size_t>(size / 2) * size + size / 2) * 4;
        return std::vector<uint8_t>(pixels.begin() + at, pixels.begin() + at + 4);
    }
    void ExpectFaces()
    {
        // +X red, -X green, +Y blue, -Y yellow, +Z white, -Z magenta.
        const std::vector<uint8_t> colors[6] = {
            {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 255}, {255, 0, 255, 255},
        };
        // Returns from this helper only; the calling test carries on.
        ASSERT_NE(probe.realtimeTexture, nullptr);
        for (int face = 0; face < 6; ++face)
            EXPECT_EQ(FaceCentre(probe.realtimeTexture, face), colors[face]) << "face " << face;
    }
    void ExpectNoErrors()
    {
        for (const std::string& error : LoggedErrors())
            ADD_FAILURE() << error;
    }

    GfxDeviceGLES* device = nullptr;
    ScriptMapper* mapper = nullptr;
    QualitySettings* quality = nullptr;
    RenderSettings* settings = nullptr;
    Palvo::GameObject* probeObject = nullptr;
    ReflectionProbe probe;
    FaceCounter counter;
    std::vector<int32_t> objects;
};
}

TEST_F(ReflectionProbeGLESTest, OneFacePerFrameThenTheTwoConvolutionSteps)
{
    ReflectionProbes& manager = *GetReflectionProbes();
    // Time slicing 1 queues eight steps, six faces and two convolution steps, and each Update call
    // below runs one of them.
    manager.RequestUpdate(probe, 1, 0, false);
    for (int frame = 1; frame <= 6; ++frame)
    {
        EXPECT_FALSE(manager.Update()) << "frame " << frame;
        EXPECT_EQ(counter.faces, frame);
        EXPECT_FALSE(probe.realtimeValid);
    }
    EXPECT_FALSE(manager.Update());  // the first convolution step
    EXPECT_EQ(counter.faces, 6);
    EXPECT_FALSE(probe.realtimeValid);
    // True is returned only on the call that completes the request, the eighth here.
    EXPECT_TRUE(manager.Update());   // the rest, and the finished texture
    EXPECT_TRUE(probe.realtimeValid);
    EXPECT_FALSE(probe.updatePending);
    EXPECT_EQ(manager.GetQueuedRequestCount(), 0u);
    ExpectFaces();
    EXPECT_EQ(GetReflectionProbeRenderDepth(), 0);

    // The probe's entry now samples the finished texture; an anchored renderer gets it alone.
    ReflectionProbeBlendData d;
    // The lookup arrays are filled by Rebuild, so without it the entry would not yet carry the
    // finished texture.
    manager.Rebuild();
    // Bounds at x = 50 are far outside the probe's box, which ends at 5. Only the anchor, the
    // probe's own transform, can select it, hence the factor of exactly 1.
    manager.BlendForRenderer(AABB(Vector3f(50, 0, 0), Vector3f(1, 1, 1)), probe.transform->GetInstanceID(), 1, d);
    EXPECT_EQ(d.blendFactor, 1.0f);
    EXPECT_EQ(d.probes[0].textureID, probe.realtimeTexture->GetTextureID());
    ExpectNoErrors();
}

TEST_F(ReflectionProbeGLESTest, TwoBouncesRenderTwiceInOneFrame)
{
    ReflectionProbes& manager = *GetReflectionProbes();
    settings->m_ReflectionBounces = 2;
    // Time slicing 2 finishes everything within one Update. Two bounces render the six faces
    // twice, 12 in all; the single bounce further down adds 6 more for 18.
    manager.RequestUpdate(probe, 2, 0, false);
    EXPECT_TRUE(manager.Update());
    EXPECT_EQ(counter.faces, 12);
    ExpectFaces();

    settings->m_ReflectionBounces = 1;
    manager.RequestUpdate(probe, 2, 0, false);
    EXPECT_TRUE(manager.Update());
    EXPECT_EQ(counter.faces, 18);
    ExpectNoErrors();
}

// A card probe at the centre looks back along its -z from its near plane: the magenta -Z quad
// (x and y from -1 to 1, 3 away) fills the middle half of its 16x16 texture, orthographic over
// its scale (2, 1): x from -2 to 2, y from -1 to 1; the left and right quarters show the grey
// background. It is not convolved: the finished texture is the rendered one.
TEST_F(ReflectionProbeGLESTest, ACardProbeRendersWhatLiesBeforeItOverItsScaledExtent)
{
    ReflectionProbes& manager = *GetReflectionProbes();
    probe.transform->SetLocalScale(Vector3f(2, 1, 1));
    probe.type = ReflectionProbe::kCard;
    // The type and scale changed after the probe was added, so the arrays are rebuilt before the
    // request to list it as a card.
    manager.Rebuild();
    manager.RequestUpdate(probe, 0, 0, false);
    EXPECT_FALSE(manager.Update());  // rendered
    // A card renders one view where a cube renders six faces.
    EXPECT_EQ(counter.faces, 1);
    EXPECT_FALSE(manager.Update());  // no convolution for a card
    EXPECT_TRUE(manager.Update());
    ASSERT_TRUE(probe.realtimeValid);
    RenderTexture* card = probe.realtimeTexture;
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetDimension(), kTexDim2D);
    ASSERT_TRUE(RenderTexture::SetActive(card, 0, 0));
    std::vector<uint8_t> pixels(16 * 16 * 4, 0xCD);
    ImageReference image(16, 16, 16 * 4, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 16, 16, 0, 0));
    RenderTexture::SetActive(nullptr);
    // Returns the four bytes of a texel: (5, 8) starts at (8 x 16 + 5) x 4 = 532.
    const auto at = [&](int x, int y) { return std::vector<uint8_t>(pixels.begin() + (y * 16 + x) * 4, pixels.begin() + (y * 16 + x) * 4 + 4); };
    const std::vector<uint8_t> magenta = {255, 0, 255, 255}, grey = {128, 128, 128, 255};
    // Sixteen columns over 4 units are 0.25 each, so the quad covers columns 4 to 11. Column 5 is
    // centred at x = -0.625, inside it, and column 1 at -1.625, outside. The quad fills the full
    // height, so the rows near both edges must look like the middle one.
    for (int y : {1, 8, 14})
    {
        EXPECT_EQ(at(1, y), grey) << "row " << y;
        EXPECT_EQ(at(5, y), magenta) << "row " << y;
        EXPECT_EQ(at(10, y), magenta) << "row " << y;
        EXPECT_EQ(at(14, y), grey) << "row " << y;
    }
    manager.Rebuild();
    ASSERT_EQ(manager.GetCardData().size(), 1u);
    EXPECT_EQ(manager.GetCardData()[0].textureID, card->GetTextureID());
    EXPECT_EQ(GetReflectionProbeRenderDepth(), 0);
    ExpectNoErrors();
}

// The frame's off-screen camera pass runs the manager's update: a realtime probe that refreshes
// every frame renders its six faces in the first pass, convolves in the second and is finished in
// the third; later frames request it again.
TEST_F(ReflectionProbeGLESTest, TheOffscreenCameraPassUpdatesRealtimeProbes)
{
    // No test code calls RequestUpdate here; the refresh mode alone has to bring the request about
    // in the camera pass.
    probe.refreshMode = 1;
    probe.timeSlicing = 0;
    CameraRegistry& registry = GetCameraRegistry();
    registry.RenderOffscreenCameras();
    EXPECT_EQ(counter.faces, 6);
    // All six faces are drawn, yet the request stays pending and the texture invalid until the
    // convolution is done.
    EXPECT_TRUE(probe.updatePending);
    EXPECT_FALSE(probe.realtimeValid);
    registry.RenderOffscreenCameras();
    EXPECT_FALSE(probe.realtimeValid);
    registry.RenderOffscreenCameras();
    EXPECT_TRUE(probe.realtimeValid);
    EXPECT_FALSE(probe.updatePending);
    ExpectFaces();
    // The fourth pass must start a new request because the third cleared the pending flag; its six
    // faces bring the total to 12.
    registry.RenderOffscreenCameras();
    EXPECT_EQ(counter.faces, 12) << "refreshed again";
    EXPECT_EQ(GetReflectionProbeRenderDepth(), 0);
    ExpectNoErrors();
}
