// A mesh renderer's render node drawn on the GLES device of real headless contexts, read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Shaders/ShaderCaseScene.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"

namespace
{
// Side of the square target in pixels. The probe positions and expected colours in the tests are
// worked out for 64, so changing it means recomputing them.
constexpr int kSize = 64;

// Fixture that draws on a real GLES device in a headless context and compares pixels. A test
// builds a pass, binds a cleared target, sets the matrices, applies the pass to get its vertex
// bindings, draws, and then reads the target back. The fixture owns the device, the two surfaces
// and the shader, and frees them in TearDown.
class MeshRendererGLESTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        // A failure here leaves SetUp at once and the test body is skipped, but TearDown still
        // runs, which is why it checks the device for null.
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\" (EGL surfaceless platform on Mesa): "
                                     << context.error;
        ObjectModelTest::SetUp();
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        // The shader and both surfaces go before the device they were made on. A null shader is
        // fine for delete, as when set-up stopped early.
        delete shader;
        if (device != nullptr)
        {
            device->DestroyRenderSurface(color);
            device->DestroyRenderSurface(depth);
        }
        DestroyTestDeviceGLES(device);
        ObjectModelTest::TearDown();
    }

    // One text for both stages, split by VERTEX and FRAGMENT. The colour reads back as 255, 128,
    // 64, since 0.5 * 255 = 127.5 and 0.25 * 255 = 63.75 are rounded to whole bytes.
    static constexpr const char* kOrangePass =
        "uniform mat4 glstate_matrix_mvp;\n"
        "#ifdef VERTEX\nVIN vec4 in_POSITION0;\n"
        "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { FRAG_COLOR = vec4(1.0, 0.5, 0.25, 1.0); }\n#endif\n";

    // One pass of the given body (default: positions through the built-in matrix, a constant
    // colour); VIN, VOUT, FIN and FRAG_COLOR name the vertex inputs, the varyings on either side and the output.
    void BuildPass(const char* body = kOrangePass)
    {
        const char* head = nullptr;
        int programType = 0;
        // Chooses the text put in front of the body. It has to come first because the #version
        // line must precede the rest of the shader, and its macros let one body compile in all
        // three dialects.
        switch (GetCurrentRendererKind())
        {
            case kRendererOpenGLES2:
                programType = kShaderGpuProgramGLES;
                // This dialect writes the built-in gl_FragColor, so no output is declared. Its
                // fragment stage has no default float precision, hence the precision line.
                head = "#version 100\n#define VIN attribute\n#define VOUT varying\n#define FIN varying\n#define FRAG_COLOR gl_FragColor\nprecision highp float;\n";
                break;
            case kRendererOpenGLES3:
                programType = kShaderGpuProgramGLES3;
                // There is no gl_FragColor in this dialect, so the fragment stage declares its own
                // output. The declaration sits inside FRAGMENT to keep it out of the vertex stage.
                head = "#version 300 es\n#define VIN in\n#define VOUT out\n#define FIN in\n#define FRAG_COLOR fragColor\nprecision highp float;\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
                break;
            default:
                programType = kShaderGpuProgramGLCore32;
                head = "#version 330\n#define VIN in\n#define VOUT out\n#define FIN in\n#define FRAG_COLOR fragColor\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
                break;
        }
        const std::string text = std::string(head) + body;
        // Replaces the pointer without freeing an earlier shader, so call BuildPass at most once
        // per test; TearDown deletes the one that is held.
        shader = MakeOpaqueTextShader("Orange", programType, text);
    }

    // Gives the test a fresh target, replacing the one from an earlier call. It may be called
    // several times in a test, so each picture starts from an empty background.
    void BindTarget()
    {
        // Colour and depth are always created together, so testing one pointer is enough for both.
        if (color != nullptr)
        {
            device->DestroyRenderSurface(color);
            device->DestroyRenderSurface(depth);
        }
        color = device->CreateRenderColorSurface(device->CreateTextureID(), kSize, kSize, 1, 1, kTexDim2D, 0, 0);
        depth = device->CreateRenderDepthSurface(0, kSize, kSize, 1, kTexDim2D, 2, 0);
        RenderSurfaceSetup setup;
        // Clears the fields that aren't set below, which would otherwise hold whatever was on the
        // stack.
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        device->SetRenderTargets(setup);
        device->SetViewport(RectInt{0, 0, kSize, kSize});
        // Clears to opaque black, which is why pixels outside the drawn shape are expected to be
        // 0, 0, 0. The depth of 1 is the far end, so the first draw isn't hidden.
        device->Clear(7, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    }

    // Pixels with rows from the top.
    std::vector<uint8_t> Read()
    {
        device->BeforeDrawCall();
        // The filler byte is 205, unlike the black background, so pixels the capture failed to
        // write don't pass for an empty target.
        std::vector<uint8_t> bottomUp(static_cast<size_t>(kSize) * kSize * 4, 0xCD);
        device->CaptureScreenshot(0, 0, kSize, kSize, bottomUp.data());
        std::vector<uint8_t> pixels(bottomUp.size());
        // The capture delivers the bottom row first. Row 0 of the result is copied from row 63 of
        // the capture, row 63 from row 0.
        for (int y = 0; y < kSize; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * kSize * 4], &bottomUp[static_cast<size_t>(kSize - 1 - y) * kSize * 4], kSize * 4);
        return pixels;
    }
    // Allows a difference of 2 per channel for rounding and doesn't look at alpha. Rows count from
    // the top, so the pixel at x 48, y 32 starts at byte (32 * 64 + 48) * 4 = 8384.
    static void ExpectRgb(const std::vector<uint8_t>& pixels, int x, int y, int r, int g, int b)
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
        EXPECT_NEAR(p[0], r, 2) << x << "," << y;
        EXPECT_NEAR(p[1], g, 2) << x << "," << y;
        EXPECT_NEAR(p[2], b, 2) << x << "," << y;
    }

    // The unit cube around the origin: 8 corners, 12 triangles.
    Mesh* Cube()
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
        std::vector<Vector3f> corners;
        // Each bit of i picks the sign of one axis: bit 0 is x, bit 1 is y and bit 2 is z. Corner
        // 5, binary 101, is (0.5, -0.5, 0.5).
        for (int i = 0; i < 8; ++i)
            corners.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        mesh->SetVertices(corners.data(), 8);
        // Two triangles per face. The first six indices use corners 0 to 3, which have bit 2
        // clear, and so form the face at z = -0.5.
        const uint16_t indices[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                      2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
        mesh->SetIndices(indices, 36, 0, kPrimitiveTriangles, true);
        return mesh;
    }

    GfxDeviceGLES* device = nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    VozoreVar::RuntimeShader* shader = nullptr;
};
}

TEST_F(MeshRendererGLESTest, CubeDrawsThroughItsRenderNodeAndItsRenderer)
{
    BuildPass();
    BindTarget();
    // With identity view and projection, world positions are clip positions, so the covered pixels
    // follow directly from the cube's placement.
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);

    Mesh* mesh = Cube();
    // Moved right by half the target: the cube covers clip x 0..1 and y -0.5..0.5. The node
    // takes the matrix from the transform.
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* transform = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    transform->ResetToDefaults();
    go->AddComponentInternal(transform);
    transform->SetLocalPosition(Vector3f(0.5f, 0.0f, 0.0f));
    MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
    go->AddComponentInternal(renderer);
    renderer->SetMesh(mesh);

    RenderNodeQueue queue;
    const uint32_t node = renderer->FillRenderNode(queue, RenderNode::kNoSource, RenderNode::kNoSource, -1);
    ASSERT_NE(node, MeshRenderer::kNoRenderNode);
    VozoreVar::Pass& pass = shader->GetActiveSubShader().GetPass(0);
    // Applying the pass also yields the vertex bindings that the draw needs, so it has to come
    // before the draw.
    const VertexChannelBindings* bindings = pass.ApplyPass(0, nullptr, GetGlobalShaderState(), nullptr, 0);
    ASSERT_NE(bindings, nullptr);
    DrawMeshRenderNode(queue, node, *bindings, 0);

    const std::vector<uint8_t> pixels = Read();
    // Clip x 0 to 1 covers columns 32 to 63, and clip y -0.5 to 0.5 covers rows 16 to 47. Column
    // 33, row 17 is therefore one pixel in from the corner, while rows 8 and 56 lie clear of the
    // cube.
    ExpectRgb(pixels, 48, 32, 255, 128, 64);  // the cube
    ExpectRgb(pixels, 33, 17, 255, 128, 64);  // just inside its top left
    ExpectRgb(pixels, 16, 32, 0, 0, 0);       // left of it
    ExpectRgb(pixels, 48, 8, 0, 0, 0);        // above it
    ExpectRgb(pixels, 48, 56, 0, 0, 0);       // below it
    // Emptied while the renderer and the mesh its node was filled from still exist.
    queue.Clear();

    // The same cube through the renderer itself, its world matrix set as the render loops do.
    BindTarget();
    device->SetWorldMatrixAndType(renderer->GetWorldMatrix(), static_cast<int>(renderer->GetTransformType()));
    // Applied again after the target was rebound, so that the second draw uses bindings from its
    // own pass set-up.
    bindings = pass.ApplyPass(0, nullptr, GetGlobalShaderState(), nullptr, 0);
    ASSERT_NE(bindings, nullptr);
    renderer->Render(0, *bindings);
    const std::vector<uint8_t> direct = Read();
    ExpectRgb(direct, 48, 32, 255, 128, 64);
    ExpectRgb(direct, 33, 17, 255, 128, 64);
    ExpectRgb(direct, 16, 32, 0, 0, 0);
    ExpectRgb(direct, 48, 8, 0, 0, 0);
    // The mesh's device buffers go while the device is still there.
    DestroyObjectLowLevel(renderer);
    DestroyObjectLowLevel(mesh);
}

TEST_F(MeshRendererGLESTest, APositionOnlyMeshReadsNormalAndColourFromTheDefaultStreams)
{
    // Normal (0, 0, 1) and white give (1, 0.5, 0.25): anything else shows in the red or blue.
    BuildPass("uniform mat4 glstate_matrix_mvp;\n"
              "#ifdef VERTEX\nVOUT vec4 v_tint;\nVIN vec4 in_POSITION0;\nVIN vec3 in_NORMAL0;\nVIN vec4 in_COLOR0;\n"
              "void main() {\n"
              "  gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);\n"
              "  v_tint = vec4(in_NORMAL0.z - in_NORMAL0.x, in_COLOR0.g * 0.5 + in_NORMAL0.y, in_COLOR0.b * 0.25, in_COLOR0.r * in_COLOR0.a);\n"
              "}\n#endif\n"
              "#ifdef FRAGMENT\nFIN vec4 v_tint;\nvoid main() { FRAG_COLOR = vec4(v_tint.rgb * v_tint.a, 1.0); }\n#endif\n");
    BindTarget();
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0.5f, 0.0f, 0.0f));
    device->SetWorldMatrixAndType(world, 0);

    Mesh* mesh = Cube();
    // Guards the point of the test: if the cube ever gained normals or colours, the default
    // streams would no longer be what is read.
    ASSERT_EQ(mesh->GetChannelMask(), 1u) << "positions only";
    VozoreVar::Pass& pass = shader->GetActiveSubShader().GetPass(0);
    const VertexChannelBindings* bindings = pass.ApplyPass(0, nullptr, GetGlobalShaderState(), nullptr, 0);
    ASSERT_NE(bindings, nullptr);
    // The pass wants bits 0 to 2 and the mesh has only bit 0, so normal and colour have to come
    // from elsewhere.
    ASSERT_EQ(bindings->sourceMask, 0x07u) << "the pass reads position, normal and colour";
    // Draws the mesh directly with an explicit matrix, without a game object, renderer or render
    // node.
    DrawMeshNow(*bindings, *mesh, world, 0, 0);

    const std::vector<uint8_t> pixels = Read();
    // Normal (0, 0, 1) gives red 1 - 0 = 1. White gives green 1 * 0.5 + 0, blue 1 * 0.25 and a
    // factor of 1. Colour inputs of zero would make that factor 0 and turn the cube black.
    ExpectRgb(pixels, 48, 32, 255, 128, 64);
    ExpectRgb(pixels, 16, 32, 0, 0, 0);
    DestroyObjectLowLevel(mesh);
}

TEST_F(MeshRendererGLESTest, ASpriteDrawsThroughTheDynamicBufferMirroredByItsFlip)
{
    // Red from the first texture coordinate, green from the vertex colour's green.
    BuildPass("uniform mat4 glstate_matrix_mvp;\n"
              "#ifdef VERTEX\nVOUT vec4 v_tint;\nVIN vec4 in_POSITION0;\nVIN vec4 in_COLOR0;\nVIN vec2 in_TEXCOORD0;\n"
              "void main() {\n"
              "  gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);\n"
              "  v_tint = vec4(in_TEXCOORD0.x, in_COLOR0.g, 0.0, 1.0);\n"
              "}\n#endif\n"
              "#ifdef FRAGMENT\nFIN vec4 v_tint;\nvoid main() { FRAG_COLOR = v_tint; }\n#endif\n");
    // Set once for both rounds of the loop below, since BindTarget changes the target and viewport
    // but sets no matrices.
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);
    device->SetWorldMatrixAndType(identity, 0);

    // A quad over the whole target, u running 0 to 1 from left to right.
    Sprite* sprite = NewObjectWithInstanceID<Sprite>(kMemSprites);
    // The quad is written straight into the shared render data, so the sprite needs no texture or
    // rectangle to get its geometry.
    SharedSpriteRenderData& shared = sprite->GetRenderData().GetSharedData();
    shared.vertices = {{{-1.0f, -1.0f, 0.0f}, {0.0f, 0.0f}},
                       {{1.0f, -1.0f, 0.0f}, {1.0f, 0.0f}},
                       {{1.0f, 1.0f, 0.0f}, {1.0f, 1.0f}},
                       {{-1.0f, 1.0f, 0.0f}, {0.0f, 1.0f}}};
    shared.indices = {0, 1, 2, 2, 3, 0};
    SpriteRenderer* renderer = NewObjectWithInstanceID<SpriteRenderer>(kMemBaseObject);
    renderer->SetSprite(sprite->GetInstanceID());
    // Only the green value of 0.5 shows in the picture, as 128: the shader takes red from the
    // texture coordinate and writes a constant 0 for blue.
    renderer->SetColor(ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f));
    VozoreVar::Pass& pass = shader->GetActiveSubShader().GetPass(0);

    for (const bool flip : {false, true})
    {
        // A new target for each round, so the mirrored picture can't be mistaken for what the
        // first round left behind.
        BindTarget();
        renderer->SetFlipX(flip);
        const VertexChannelBindings* bindings = pass.ApplyPass(0, nullptr, GetGlobalShaderState(), nullptr, 0);
        ASSERT_NE(bindings, nullptr);
        renderer->Render(0, *bindings);
        const std::vector<uint8_t> pixels = Read();
        // u at pixel column x is (x + 0.5) / 64, or 1 minus that when mirrored; green 0.5 throughout.
        ExpectRgb(pixels, 3, 32, flip ? 241 : 14, 128, 0);
        // Column 60 mirrors column 3, since 63 - 3 = 60. Here u is 60.5 / 64 = 0.945, which gives
        // 241; mirrored it is 0.055, which gives 14. The two probes swap values when the flip is
        // set.
        ExpectRgb(pixels, 60, 32, flip ? 14 : 241, 128, 0);
    }
    // The renderer goes before the sprite it refers to, and both go while the device still exists.
    DestroyObjectLowLevel(renderer);
    DestroyObjectLowLevel(sprite);
}
