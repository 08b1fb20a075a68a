// A named grab pass drawn by cameras on the GLES device of real headless contexts, read back: a
// quad over each camera's view shows the inverse of what was grabbed behind it. The camera gives
// its grab textures back when it finishes, so every camera and every frame grabs its own picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VozoreVarPassState.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Lighting/StoredShaderSupport.h"

namespace
{
// One named grab pass, then a pass drawing the inverse of the grabbed texture's centre.
const char* const kGrabText = R"(Shader "Test/Grab Behind" { SubShader { Tags { "Queue"="Transparent" }
    GrabPass { "_Behind" }
    Pass {
        Cull Off
        Program "vp" { SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
        Program "fp" { SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
    }
} })";
// One source serves both stages and both language versions: VERTEX or FRAGMENT selects the stage
// and TEX the sampling function. Sampling at (0.5, 0.5) fills the quad with one colour. The
// inverse makes a missing quad visible, since the plain background would then be read back.
const char* const kGrabProgram = R"(#if __VERSION__ >= 300
#define TEX texture
#else
#define TEX texture2D
#endif
uniform mat4 glstate_matrix_mvp;
uniform sampler2D _Behind;
#ifdef VERTEX
VIN vec4 in_POSITION0;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }
#endif
#ifdef FRAGMENT
void main() { FRAG_COLOR = vec4(vec3(1.0) - TEX(_Behind, vec2(0.5)).rgb, 1.0); }
#endif
)";

// Each test draws with a real device made for it. SetUp builds the managers, the shader and the
// grabbing quad by hand; tests add cameras with MakeCamera(), render through the camera registry
// and read a pixel with Centre().
class GrabPassGLESTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        // Without a context the test fails with the reason instead of passing unnoticed.
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        ObjectModelTest::SetUp();
        LoggedLines().clear();
        // The registry is global, so an empty one keeps cameras from elsewhere out of the render
        // calls below.
        GetCameraRegistry() = CameraRegistry();
        CreateTempBufferPool();
        SetManagerByIndex(kScriptMapper, NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject));
        // The factory has to be set before CreateScreenManager(), which uses it. The 8 x 8 screen
        // has the size of the camera targets.
        SetScreenManagerFactory([]() { return new ScreenManager(8, 8); });
        CreateScreenManager();
        QualitySettings* quality = NewObjectWithInstanceID<QualitySettings>(kMemBaseObject);
        quality->ResetToDefaults();
        SetManagerByIndex(kQualitySettings, quality);
        SetManagerByIndex(kRenderSettings, NewObjectWithInstanceID<RenderSettings>(kMemBaseObject));

        const std::string program = TestProgramHeadGLES() + kGrabProgram;
        using stored_shader::Record;
        // A record's position is the GpuProgramIndex in the shader text: 0 and 1 belong to the
        // vertex program for gles and gles3, 2 and 3 to the fragment program.
        std::vector<Bytes> records = {Record(kShaderGpuProgramGLES, program), Record(kShaderGpuProgramGLES3, program),
                                      Record(kShaderGpuProgramGLES, ""), Record(kShaderGpuProgramGLES3, "")};
        Shader* shader = LoadStoredShader(kGrabText, MakeBlob(records));
        // Stops here if the shader cannot run, since that would otherwise show up later as wrong
        // colours.
        ASSERT_TRUE(shader->IsSupported());

        // A quad 2 ahead of the cameras, wider than their view.
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        // The object's transform is the identity, so these are world positions too. Spanning 20
        // units at distance 2 makes the quad cover the centre pixel of every camera.
        const Vector3f corners[4] = {{-10, -10, 2}, {10, -10, 2}, {10, 10, 2}, {-10, 10, 2}};
        mesh->SetVertices(corners, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
        // Culling works from the mesh's bounds, so they have to follow the vertices just set.
        mesh->RecalculateBounds();
        Palvo::GameObject* go = MakeObject();
        MeshFilter* filter = NewObjectWithInstanceID<MeshFilter>(kMemBaseObject);
        go->AddComponentInternal(filter);
        filter->SetSharedMesh(mesh->GetInstanceID());
        MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
        go->AddComponentInternal(renderer);
        // The slot has to exist before a material can be put at index 0.
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(Material::CreateMaterial(shader, 0)), 0);
        go->Activate();
        // IDs are kept instead of pointers, so TearDown can look an object up and skip it if it is
        // already gone.
        objects.push_back(go->GetInstanceID());
    }
    void TearDown() override
    {
        // The grab textures are let go while the temporary buffer pool and the device still exist.
        VozoreVar::ResetGrabPassTextures();
        GetCameraRegistry().SetCurrentCamera(nullptr);
        for (int32_t id : objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        GetCameraRegistry() = CameraRegistry();
        SetManagerByIndex(kQualitySettings, nullptr);
        SetManagerByIndex(kRenderSettings, nullptr);
        DestroyTempBufferPool();
        SetManagerByIndex(kScriptMapper, nullptr);
        ObjectModelTest::TearDown();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        Shader::CleanupShaderRuntime();
        RenderTextureSurfaceMap::Destroy();
        // The device goes last, after the objects, shaders and render surfaces that were created
        // on it.
        DestroyTestDeviceGLES(device);
    }
    // The layout is a count, then an offset and a size for each record, then the records' bytes in
    // the same order.
    static Bytes MakeBlob(const std::vector<Bytes>& records)
    {
        Bytes blob;
        stored_shader::Word(blob, static_cast<uint32_t>(records.size()));
        // The first record starts behind the table: 4 bytes for the count and 8 for each entry, so
        // 36 for four records. Each size then moves the offset on to the next record.
        uint32_t offset = 4 + 8 * static_cast<uint32_t>(records.size());
        for (const Bytes& r : records)
        {
            stored_shader::Word(blob, offset);
            stored_shader::Word(blob, static_cast<uint32_t>(r.size()));
            offset += static_cast<uint32_t>(r.size());
        }
        for (const Bytes& r : records)
            blob.insert(blob.end(), r.begin(), r.end());
        return blob;
    }
    static Palvo::GameObject* MakeObject()
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        return go;
    }
    // A camera at the origin looking along +z into its own 8 x 8 target, cleared to a colour.
    Camera* MakeCamera(float depth, RenderTexture*& target)
    {
        // The new target is handed back through the reference, so the caller can read it after
        // rendering. It is created before the camera is pointed at it.
        target = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
        target->SetWidth(8);
        target->SetHeight(8);
        EXPECT_TRUE(target->Create());
        Palvo::GameObject* go = MakeObject();
        Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        camera->ResetToDefaults();
        go->AddComponentInternal(camera);
        // The solid clear colour is all there is behind the quad, so it is what the pass grabs.
        camera->SetClearFlags(Camera::kClearSolidColor);
        camera->SetDepth(depth);
        go->Activate();
        camera->OnAfterLoad(0);
        // Having a target texture is what makes RenderOffscreenCameras() draw this camera.
        camera->SetTargetTexture(target);
        objects.push_back(go->GetInstanceID());
        return camera;
    }
    std::vector<int> Centre(RenderTexture* target)
    {
        // The readback takes its pixels from the active target, so this one is made active first
        // and deactivated afterwards.
        RenderTexture::SetActive(target);
        // The filler 0xCD is 205, while the expected channels are 0 or 255, so pixels that were
        // not overwritten cannot pass as a result.
        std::vector<uint8_t> pixels(8 * 8 * 4, 0xCD);
        ImageReference image(8, 8, 32, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, 8, 8, 0, 0));
        RenderTexture::SetActive(nullptr);
        // Pixel (4, 4) of the 8-wide image at 4 bytes each: (4 x 8 + 4) x 4 = 144. Alpha is left
        // out.
        const size_t at = (4 * 8 + 4) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    GfxDeviceGLES* device = nullptr;
    std::vector<int32_t> objects;
};
}

TEST_F(GrabPassGLESTest, EachFrameAndEachCameraGrabsItsOwnPicture)
{
    RenderTexture* first = nullptr;
    Camera* a = MakeCamera(0, first);
    CameraRegistry& registry = GetCameraRegistry();
    // Red behind the quad, then green: the quad shows cyan, then magenta.
    a->SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    registry.RenderOffscreenCameras();
    EXPECT_EQ(Centre(first), (std::vector<int>{0, 255, 255}));
    a->SetBackgroundColor(ColorRGBAf(0, 1, 0, 1));
    // A texture kept from the first frame would still hold red and give cyan again, so magenta
    // proves a new grab.
    registry.RenderOffscreenCameras();
    EXPECT_EQ(Centre(first), (std::vector<int>{255, 0, 255})) << "the second frame grabbed again";

    // A second camera in the same frame, blue behind: yellow, while the first stays magenta.
    RenderTexture* second = nullptr;
    // Both cameras draw the same quad, whose pass grabs under one name. If the first camera's
    // green picture were reused, this one would read back magenta and not yellow.
    Camera* b = MakeCamera(1, second);
    b->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    registry.RenderOffscreenCameras();
    EXPECT_EQ(Centre(first), (std::vector<int>{255, 0, 255}));
    EXPECT_EQ(Centre(second), (std::vector<int>{255, 255, 0})) << "the second camera grabbed its own picture";
    // A logged error fails the test even when the colours are right. The failure is not fatal, so
    // every message is listed.
    for (const std::string& error : LoggedErrors())
        ADD_FAILURE() << error;
}
