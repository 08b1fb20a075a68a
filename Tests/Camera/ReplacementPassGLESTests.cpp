// The replacement and depth passes on the GLES device of real headless contexts: drawn through a
// threaded client and its worker, a pass leaves the same pixels as on the device directly, and
// both are the pixels worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/Threaded/GfxDeviceClient.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestHelpers.h"

namespace
{
// With the view running from -1 to 1, one pixel spans 2/16 = 0.125 units. The cube's edges at 0,
// 0.5 and -0.25, 0.25 are whole multiples of that, so no pixel is partly covered.
constexpr int kSize = 16;

// The factory function receives a single int, which it ignores here, so the level picked in SetUp
// reaches it through this global.
int g_Level = 0;
GfxDevice* CreateDeviceAtTestLevel(int) { return CreateGfxDeviceGLES(g_Level); }

// A colour written by the replacement sub-shader tagged "Opaque"; the object's own shader would
// write white.
const char kReplacementBody[] =
    "uniform mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\nVIN vec4 in_POSITION0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n#endif\n"
    "#ifdef FRAGMENT\nvoid main() { FRAG_COLOR = vec4(0.25, 0.5, 1.0, 1.0); }\n#endif\n";
// Shares its vertex stage with the replacement body, so both cover the same pixels and only the
// colour tells which shader drew.
const char kWhiteBody[] =
    "uniform mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\nVIN vec4 in_POSITION0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n#endif\n"
    "#ifdef FRAGMENT\nvoid main() { FRAG_COLOR = vec4(1.0); }\n#endif\n";

// Holds the state that outlives a single device: the factory, the temp buffer pool and the context
// name. DrawWith makes and destroys the device itself, so one test can draw several times with
// different flags.
class ReplacementPassGLESTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        context = TestContextNameFromEnvironment();
        // The level has to be stored before a device is created, because the factory reads it at
        // that moment.
        g_Level = TestContextLevelFor(context);
        SetGLESGfxDeviceFactory(&CreateDeviceAtTestLevel);
        ObjectModelTest::SetUp();
        CreateTempBufferPool();
    }
    void TearDown() override
    {
        // DrawWith already clears the current camera at its end; clearing it here as well means
        // none is left current when the object model goes down.
        GetCameraRegistry().SetCurrentCamera(nullptr);
        DestroyTempBufferPool();
        ObjectModelTest::TearDown();
        Shader::CleanupShaderRuntime();
        SetGLESGfxDeviceFactory(nullptr);
    }

    // A shader of one pass with the body's program for this context, tagged as given.
    Shader* MakeShader(const std::string& name, const std::string& tags, const char* body)
    {
        // The sources "v" and "f" are placeholders that give the parser a complete pass for either
        // context; the loop below sets the real program of both stages.
        const std::string text = "Shader \"" + name + "\" { SubShader { Tags { " + tags +
                                 " } Pass { Program \"vp\" { SubProgram \"gles \" { \"v\" } SubProgram \"gles3 \" { \"v\" } }"
                                 " Program \"fp\" { SubProgram \"gles \" { \"f\" } SubProgram \"gles3 \" { \"f\" } } } } }";
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        EXPECT_TRUE(shader->SetScript(text));
        VozoreVar::Pass& pass = shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
        const std::string program = TestProgramHeadFor(context) + body;
        for (int stage : {kShaderStageVertex, kShaderStageFragment})
        {
            // One text holds both stages, parted by the VERTEX and FRAGMENT defines, and it goes
            // to the vertex stage alone. The fragment stage gets a sub-program without source of
            // its own.
            const std::string source = stage == kShaderStageVertex ? program : std::string();
            VozoreVar::Program* p = PALVO_NEW(VozoreVar::Program, kMemShader, 1, stage);
            p->AddSubProgram(new VozoreVar::SubProgram(TestProgramTypeFor(context), source.data(), source.size(), nullptr));
            pass.GetState().SetProgram(stage, p);
            // Gives up this function's own reference once the pass state has the program; the
            // pointer is not used after this.
            p->Release();
        }
        return shader;
    }

    // The scene drawn once on the device of the flags: a cube of 0.5 at (0.25, 0, 5) in an
    // orthographic view of -1..1, its own shader white, replaced by the "Opaque" sub-shader of
    // the replacement. The pixels come back rows from the bottom.
    std::vector<uint8_t> DrawWith(uint32_t flags)
    {
        // The capabilities are global and outlast a device, so each draw starts from fresh ones
        // and the second device does not inherit what the first one left.
        GetGraphicsCaps() = GraphicsCapabilities();
        CreateGfxTextureMap();
        GfxDevice* device = CreateClientGfxDevice(kRendererOpenGLES3, flags);
        EXPECT_NE(device, nullptr);
        if (device == nullptr)
            return {};
        SetGfxDevice(device);
        // The filler is 205 in every byte, a value found in no expected pixel (0, 64, 128 or 255),
        // so a readback that writes nothing cannot pass.
        std::vector<uint8_t> pixels(kSize * kSize * 4, 0xCD);
        {
            Shader* replacement = MakeShader("Test/Replacement", "\"RenderType\"=\"Opaque\"", kReplacementBody);
            Shader* own = MakeShader("Test/Own", "\"RenderType\"=\"Opaque\"", kWhiteBody);
            Material* material = Material::CreateMaterial(own, 0);
            Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
            std::vector<Vector3f> corners;
            // The three bits of the index choose the signs of x, y and z. Corner 5 is binary 101,
            // which gives (0.25, -0.25, 0.25).
            for (int i = 0; i < 8; ++i)
                corners.emplace_back((i & 1) ? 0.25f : -0.25f, (i & 2) ? 0.25f : -0.25f, (i & 4) ? 0.25f : -0.25f);
            mesh->SetVertices(corners.data(), 8);
            // Twelve triangles, two to a face. The first six indices use corners 0 to 3, where the
            // z bit is clear, which is the face nearest to the camera.
            const uint16_t indices[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                          2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
            mesh->SetIndices(indices, 36, 0, kPrimitiveTriangles, true);
            Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
            Transform* transform = NewObjectWithInstanceID<Transform>(kMemBaseObject);
            transform->ResetToDefaults();
            go->AddComponentInternal(transform);
            // Puts the cube at x 0 to 0.5 and z 4.75 to 5.25, within the depth range 0.1 to 10. It
            // lies off centre in x, so a frame mirrored left to right would not match.
            transform->SetLocalPosition(Vector3f(0.25f, 0.0f, 5.0f));
            MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
            go->AddComponentInternal(renderer);
            renderer->SetMesh(mesh);
            renderer->SetMaterialCount(1);
            PPtr<Material> slot;
            slot.SetInstanceID(material->GetInstanceID());
            renderer->SetMaterial(slot, 0);
            // A camera without a transform looks down the world's +z.
            Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
            // The pass call below takes no camera argument; the current camera is passed through
            // the registry instead.
            GetCameraRegistry().SetCurrentCamera(camera);

            RenderSurfaceBase* color = device->CreateRenderColorSurface(device->CreateTextureID(), kSize, kSize, 1, 1, kTexDim2D, 0, 0);
            RenderSurfaceBase* depth = device->CreateRenderDepthSurface(0, kSize, kSize, 1, kTexDim2D, 2, 0);
            device->SetRenderTargets(TestTargetSetup(color, depth));
            device->SetViewport(RectInt{0, 0, kSize, kSize});
            // The uncovered pixels keep this clear colour, which is why the test expects 0, 0, 0
            // outside the cube. Depth starts at 1, the far end, so the cube passes the depth test.
            device->Clear(7, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
            Matrix4x4f projection;
            projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
            device->SetProjectionMatrix(projection);

            // The node is filled by hand in place of a culling step. Its bounds and matrix are
            // taken from the renderer, so the mesh and the position must be set before this point.
            VisibleNode node{};
            node.renderer = renderer;
            renderer->GetWorldAABB(node.worldAABB);
            node.worldMatrix = renderer->GetWorldMatrix();
            node.transformType = renderer->GetTransformType();
            // The cube's own shader and the replacement both carry RenderType Opaque; that shared
            // value selects the replacement sub-shader for this node.
            RenderReplacementPass(&node, 1, replacement, "RenderType", GetGlobalShaderState());

            // The image wraps the vector's own memory with rows of 16 * 4 = 64 bytes, so the
            // readback fills the returned pixels directly.
            ImageReference image(kSize, kSize, kSize * 4, kTexFormatRGBA32, pixels.data());
            EXPECT_TRUE(device->ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
            device->FinishRendering();
            // The back buffer is bound again before the two surfaces are destroyed, so that
            // neither is a current target when it goes.
            device->SetRenderTargets(TestTargetSetup(device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface()));
            device->DestroyRenderSurface(depth);
            device->DestroyRenderSurface(color);
            GetCameraRegistry().SetCurrentCamera(nullptr);
            DestroyObjectLowLevel(camera);
            // Users go before what they use: the renderer before its mesh and material, the
            // material before its shader. The second FinishRendering then completes the work while
            // the device still exists.
            DestroyObjectLowLevel(renderer);
            DestroyObjectLowLevel(mesh);
            DestroyObjectLowLevel(material);
            DestroyObjectLowLevel(own);
            DestroyObjectLowLevel(replacement);
            device->FinishRendering();
        }
        SetGfxDevice(nullptr);
        // The created device may itself be the real one, and is then destroyed through the real
        // device's own path; otherwise the client object is deleted. Doing both for one object
        // would destroy it twice.
        if (GetRealGfxDevicePtr() == device)
            DestroyRealGfxDevice();
        else
            PALVO_DELETE(device, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        DestroyGfxTextureMap();
        return pixels;
    }

    std::string context;
};
}

// Equal frames alone would also result if both paths were wrong in the same way, so each frame is
// checked against computed pixels too.
TEST_F(ReplacementPassGLESTest, ThroughTheWorkerTheSamePixelsAsDirect)
{
    const std::vector<uint8_t> direct = DrawWith(kGfxCreateDirect);
    const std::vector<uint8_t> threaded = DrawWith(kGfxCreateThreaded);
    // DrawWith returns an empty vector when no device could be made. The assert ends the test in
    // that case, before the loop indexes the 1024 bytes of the direct frame.
    ASSERT_EQ(direct.size(), static_cast<size_t>(kSize * kSize * 4));
    EXPECT_TRUE(direct == threaded) << "the client's frame differs from the direct one";
    // The cube covers x 0..0.5, y -0.25..0.25 of the -1..1 view: pixels 8..11 by 6..9.
    int mismatches = 0;
    // A coordinate c maps to pixel (c + 1) * 8: x 0 gives 8 and 0.5 gives 12, y -0.25 gives 6 and
    // 0.25 gives 10. The upper ends are exclusive, hence 11 and 9.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const bool cube = x >= 8 && x <= 11 && y >= 6 && y <= 9;
            // 0.25 * 255 is 63.75 and rounds to 64, but 0.5 * 255 is 127.5 and may become 127 or
            // 128. The comparison below therefore allows a difference of 1.
            const uint8_t want[4] = {static_cast<uint8_t>(cube ? 64 : 0), static_cast<uint8_t>(cube ? 128 : 0), static_cast<uint8_t>(cube ? 255 : 0), 255};
            for (const std::vector<uint8_t>* pixels : {&direct, &threaded})
            {
                const uint8_t* got = &(*pixels)[static_cast<size_t>((y * kSize + x) * 4)];
                // The counter rises only after a channel has failed, and it goes on rising past 8.
                // Reports stop at eight, while the final check still sees the full count.
                if ((std::abs(got[0] - want[0]) > 1 || std::abs(got[1] - want[1]) > 1 || std::abs(got[2] - want[2]) > 1) && ++mismatches <= 8)
                    ADD_FAILURE() << (pixels == &direct ? "direct" : "threaded") << " pixel " << x << "," << y << ": " << int(got[0]) << ","
                                  << int(got[1]) << "," << int(got[2]);
            }
        }
    EXPECT_EQ(mismatches, 0);
}
