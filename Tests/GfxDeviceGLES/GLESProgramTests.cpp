// GLSL programs, their parameters and drawing through the GLES device on real headless contexts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ProgramParamsGLES.h"
#include "Runtime/GfxDeviceGLES/ProgramsGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/GfxDeviceGLES/TestQuadSceneGLES.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Mesh/GenericDynamicVBO.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/GfxDeviceGLES/GLCallCounter.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"

namespace
{
// Each test draws into a square target of this many pixels. The coordinates 12 and 15 and the
// quad's span 4..11 are written out as numbers in the tests, so a change here has to be carried
// through to them.
constexpr int kSize = 16;

// The ids are compared with the nameIndex of parameters and used to fill property sheets. The
// tests call this in their bodies, between the InitPropertyNameTable of SetUp and the
// CleanupPropertyNameTable of TearDown.
int32_t NameId(const char* name) { return FastPropertyName::FromString(name); }


// One text for both stages: what stands before the first #ifdef goes into each of them, so both
// see the matrix and _Color. VIN and FRAG_COLOR are not defined here; they come from the dialect
// head that Make puts in front.
const char* const kQuadBody =
    "uniform mat4 glstate_matrix_mvp;\n"
    "uniform vec4 _Color;\n"
    "#ifdef VERTEX\n"
    "VIN vec4 in_POSITION0;\n"
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "void main() { FRAG_COLOR = _Color; }\n"
    "#endif\n";

// A drawing test goes through Make, BindTarget, SetProgram, PixelMatrices, DrawBuffers and Read.
// What Make and Buffer create is recorded here and destroyed by TearDown, so a test that stops at
// an ASSERT leaves nothing behind.
class GLESProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once; gtest then skips the test body but still runs
        // TearDown, which is why TearDown has to cope with a device that is null.
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\" (EGL surfaceless platform on Mesa): "
                                     << context.error;
        InitPropertyNameTable();
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        api = &device->GetApi();
        ClearLogMessageOnceSet();
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            // Buffers, programs and the target are destroyed through the device, so they have to
            // go before the device itself.
            for (GfxBuffer* b : buffers)
                device->DeleteBuffer(b);
            for (GpuProgram* p : programs)
                device->DestroyGpuProgram(p);
            device->DestroyRenderSurface(target);
        }
        DestroyTestDeviceGLES(device);
        // The outputs hold the parameters and channel bindings made along with the programs, so
        // they are dropped after the programs and the device that worked with them.
        outputs.clear();
        CleanupPropertyNameTable();
    }

    // A program on the device from a body after the dialect head; its holder stays alive.
    GlslGpuProgramGLES* Make(const std::string& body, const char* shaderName = "Test")
    {
        const std::string text = TestProgramHeadGLES() + body;
        // Each output is allocated on its own, so references from Params() and Channels() stay
        // valid when a later Make makes the vector grow and move its elements.
        outputs.emplace_back(new CreateGpuProgramOutput());
        outputs.back()->shaderName = shaderName;
        GpuProgram* program = CreateGpuProgram(TestProgramTypeGLES(), text.c_str(), text.size(), *outputs.back());
        // A null program is not recorded for destruction, but its output stays at the back of the
        // vector, so Params() and Channels() then refer to that failed attempt.
        if (program != nullptr)
            programs.push_back(program);
        // The cast is unchecked and relies on TestProgramTypeGLES() giving a program of this
        // class. Null stays null through it, so callers can test the result.
        return static_cast<GlslGpuProgramGLES*>(program);
    }
    // This and Channels() belong to the program made last, whichever program the test is drawing
    // with. Before the first Make the vector is empty and back() is undefined.
    GpuProgramParameters& Params() { return *outputs.back()->parameters; }
    VertexChannelBindings& Channels() { return *outputs.back()->channelBindings; }

    void BindTarget(float r, float g, float b)
    {
        // The target is created at the first call and kept, so a test can bind it several times.
        // The clear below is what removes the pixels of an earlier step.
        if (target == nullptr)
            target = device->CreateRenderColorSurface(device->CreateTextureID(), kSize, kSize, 1, 1, kTexDim2D, 0, 0);
        RenderSurfaceSetup setup;
        // The members not set below are zero instead of whatever was on the stack.
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = target;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        device->SetRenderTargets(setup);
        device->SetViewport(RectInt{0, 0, kSize, kSize});
        // The quads are wound either way.
        device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
        // The clear follows SetRenderTargets so that it reaches this target. Alpha is fixed at 1,
        // so background pixels are expected to read 255 there.
        device->Clear(1, ColorRGBAf(r, g, b, 1.0f), 1.0f, 0);
    }
    std::vector<uint8_t> Read()
    {
        device->BeforeDrawCall();
        // The fill shows up a capture that writes nothing: 0xCD is 205, more than the tolerance of
        // 1 away from the colour values these tests expect.
        std::vector<uint8_t> pixels(kSize * kSize * 4, 0xCD);
        device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
        return pixels;
    }
    // The tolerance of 1 allows for rounding to eight bits: 0.5 * 255 is 127.5, which may be
    // stored as 127 or 128.
    static void ExpectPixel(const std::vector<uint8_t>& pixels, int x, int y, int r, int g, int b, int a)
    {
        // Four bytes a pixel, row after row: pixel 3,8 starts at (8 * 16 + 3) * 4 = 524. The
        // position is not checked, so x and y must lie in 0..15.
        const uint8_t* p = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
        EXPECT_NEAR(p[0], r, 1) << "at " << x << "," << y;
        EXPECT_NEAR(p[1], g, 1) << "at " << x << "," << y;
        EXPECT_NEAR(p[2], b, 1) << "at " << x << "," << y;
        EXPECT_NEAR(p[3], a, 1) << "at " << x << "," << y;
    }
    GfxBuffer* Buffer(bool index, const void* data, size_t size)
    {
        GfxBuffer* b = index ? device->CreateIndexBuffer() : device->CreateVertexBuffer();
        device->UpdateBuffer(b, 0, 0, size, data, 0);
        // Recorded for TearDown; a test must not delete the buffer itself, or it would be deleted
        // twice.
        buffers.push_back(b);
        return b;
    }
    VertexDeclaration* PositionDeclaration(int dimension = 3)
    {
        VertexChannelLayout layout;
        std::memset(&layout, 0, sizeof(layout));
        // Channel 0 gets float components at offset 0 of stream 0; the zeroed rest of the layout
        // has dimension 0. With the default of three components a vertex takes 12 bytes, the
        // stride the tests give their streams.
        layout.channels[0] = ChannelInfo{0, 0, 0, static_cast<uint8_t>(dimension)};
        return device->GetVertexDeclaration(layout);
    }
    // The program active with the sheet's values, as the shared code prepares them.
    void SetProgram(GlslGpuProgramGLES* program, const ShaderPropertySheet& sheet)
    {
        // The values are built afresh in a member, not in a local, so the block whose address goes
        // to the device is still there after this function returns.
        values.clear();
        // The parameters come from the program made last, so the program passed in has to be that
        // one; otherwise its values would be laid out for another program.
        Params().PrepareValues(&sheet, nullptr, values, 0, nullptr, nullptr);
        // Entry 0 is null and the single program stands in entry 1; the entries not listed are
        // null as well. One GLSL program carries both the vertex and the fragment stage. The three
        // arrays use the same indices.
        GpuProgram* stages[kShaderTypeCount] = {nullptr, program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, &Params()};
        const uint8_t* blocks[kShaderTypeCount] = {nullptr, values.data()};
        device->SetShadersThreadable(stages, parameters, blocks);
    }
    // Projection mapping the target's pixels, the unit quad scaled to pixels 4..11.
    void PixelMatrices()
    {
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, kSize, 0.0f, kSize, -1.0f, 1.0f);
        device->SetProjectionMatrix(projection);
        Matrix4x4f view;
        view.SetIdentity();
        device->SetViewMatrix(view);
        Matrix4x4f world;
        // The translation comes first and the scale is applied to the unit quad before it: corner
        // 0 lands on 4 and corner 1 on 4 + 8 * 1 = 12, which covers the pixel centres 4.5 to 11.5.
        world.SetTranslate(Vector3f(4.0f, 4.0f, 0.0f));
        world.Scale(Vector3f(8.0f, 8.0f, 1.0f));
        // The world matrix is set last because SetViewMatrix resets it; set earlier, the quad
        // would be drawn with an identity world and cover a single pixel.
        device->SetWorldMatrix(world);
    }

    GfxDeviceGLES* device = nullptr;
    // Taken from the device in SetUp and not owned here; it must not be used once the device is
    // destroyed.
    ApiWrapperGLES* api = nullptr;
    RenderSurfaceBase* target = nullptr;
    std::vector<std::unique_ptr<CreateGpuProgramOutput>> outputs;
    std::vector<GpuProgram*> programs;
    std::vector<GfxBuffer*> buffers;
    std::vector<uint8_t> values;
};

// The four corners go round the unit square, three floats each. As a triangle list they need
// kQuadIndices, whose two triangles share the diagonal from corner 0 to corner 2.
const float kQuad[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
const uint16_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};

// Splitting works on text alone, so this is a plain TEST without a device or a GL context.
TEST(GLESProgramSource, StagesAreSplitFromOneText)
{
    struct Case
    {
        const char* text;
        const char* vertex;
        const char* fragment;
        const char* geometry;
    };
    // A stage gets the common text followed by its own section, trimmed at both ends. The common
    // "C\n" and the section "\nF\n" give "C\n\nF": the empty line comes from the line break before
    // the #ifdef and the one after it. A stage without a section gets the common text.
    const Case cases[] = {
        // No section: the whole text is both stages.
        {"  void main() {}\n", "void main() {}", "void main() {}", ""},
        // A name running on into letters opens no section.
        {"#ifdef VERTEXLIGHTS\nA\n#endif\n#ifdef VERTEX\nB\n#endif\n", "#ifdef VERTEXLIGHTS\nA\n#endif\n\nB", "#ifdef VERTEXLIGHTS\nA\n#endif", ""},
        // A nested block ends at its own "#endif".
        {"C\n#ifdef VERTEX\n#if X\nV\n#endif\nW\n#endif\n#ifdef FRAGMENT\nF\n#endif\n", "C\n\n#if X\nV\n#endif\nW", "C\n\nF", ""},
        // A geometry section of two characters or less gets no common text; a longer one does.
        {"C\n#ifdef GEOMETRY\nG#endif\n", "C", "C", "G"},
        {"C\n#ifdef GEOMETRY\nGGG\n#endif\n", "C", "C", "C\n\nGGG"},
    };
    for (const Case& c : cases)
    {
        const ProgramSourcesGLES s = SplitProgramSourceGLES(c.text, std::strlen(c.text));
        EXPECT_EQ(s.vertex, c.vertex) << c.text;
        EXPECT_EQ(s.fragment, c.fragment) << c.text;
        EXPECT_EQ(s.geometry, c.geometry) << c.text;
    }
}

TEST(GLESProgramSource, ES2FragmentsGetADefaultPrecisionAfterTheirHead)
{
    // The capabilities are shared by the whole process, so the GLES part is saved and put back at
    // the end. The loop uses EXPECT, not ASSERT, so a mismatch cannot leave the test before that.
    GraphicsCapabilitiesGLES saved = GetGraphicsCaps().gles;
    struct Case
    {
        int level;
        bool highp;
        const char* source;
        const char* expected;
    };
    // GLSL ES gives floats in fragment shaders no default precision, so level 1 needs the line
    // added. It goes after the leading directives, indented ones too, because #version has to stay
    // in front. fragmentDefaultHighp picks highp or mediump; at level 2 the text is left as it is.
    const Case cases[] = {
        {1, false, "#version 100\n  #define A 1\nvoid main() {}", "#version 100\n  #define A 1\nprecision mediump float;\nvoid main() {}"},
        {1, true, "void main() {}", "precision highp float;\nvoid main() {}"},
        {1, false, "#define X", "#define Xprecision mediump float;\n"},
        // Named anywhere, even in a comment: left alone.
        {1, false, "// precision mediump float\nvoid main() {}", "// precision mediump float\nvoid main() {}"},
        {2, false, "void main() {}", "void main() {}"},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().gles.level = c.level;
        GetGraphicsCaps().gles.fragmentDefaultHighp = c.highp;
        EXPECT_EQ(PrepareFragmentSourceGLES(c.source), c.expected) << c.source;
    }
    GetGraphicsCaps().gles = saved;
}

TEST_F(GLESProgramTest, QuadDrawnWithTheBuiltinMatricesAndAColourUniform)
{
    GlslGpuProgramGLES* program = Make(kQuadBody);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetImplementationKind(), 6);
    EXPECT_EQ(Channels().source[0], kShaderChannelVertex);
    // GL chooses the location at link time, so it is asked for here instead of being compared with
    // a fixed number.
    EXPECT_EQ(Params().GetBuiltinMatrixBindings().params[0].index, api->glGetUniformLocation(program->GetGLProgram(), "glstate_matrix_mvp"));

    BindTarget(0.0f, 0.0f, 1.0f);
    ShaderPropertySheet sheet;
    // The bytes expected below follow from this: 1 gives 255, 0.5 * 255 = 127.5 gives 128 and 0.25
    // * 255 = 63.75 gives 64.
    sheet.SetVector(NameId("_Color"), Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    SetProgram(program, sheet);
    PixelMatrices();
    GfxBuffer* vertices = Buffer(false, kQuad, sizeof(kQuad));
    GfxBuffer* indices = Buffer(true, kQuadIndices, sizeof(kQuadIndices));
    const VertexStreamSource stream = {vertices, 12};
    // Six indices, a base vertex of 0, four vertices and one instance. The base vertex is the
    // fourth entry and the instance count the last, as the tests for those two show.
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4, 1};
    // Reset just before the draws, so the counts below belong to these two calls of DrawBuffers
    // alone.
    device->GetFrameStats().ResetDrawStats();
    device->DrawBuffers(indices, &stream, 1, &range, 1, PositionDeclaration(), Channels());
    // Without a vertex declaration nothing is drawn or counted.
    device->DrawBuffers(indices, &stream, 1, &range, 1, nullptr, Channels());

    const GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDrawStats();
    // One, although DrawBuffers was called twice: the call without a declaration must not be
    // counted.
    EXPECT_EQ(stats.calls, 1);
    EXPECT_EQ(stats.triangles, 2);
    EXPECT_EQ(stats.vertices, 4);
    const std::vector<uint8_t> pixels = Read();
    ExpectPixel(pixels, 0, 0, 0, 0, 255, 255);
    ExpectPixel(pixels, 15, 15, 0, 0, 255, 255);
    // Pixels 3 and 12 lie just outside the quad, 4 and 11 just inside, so an edge that is off by
    // one pixel shows.
    ExpectPixel(pixels, 3, 8, 0, 0, 255, 255);
    ExpectPixel(pixels, 4, 4, 255, 128, 64, 255);
    ExpectPixel(pixels, 8, 8, 255, 128, 64, 255);
    ExpectPixel(pixels, 11, 11, 255, 128, 64, 255);
    ExpectPixel(pixels, 12, 8, 0, 0, 255, 255);

    // A sheet with one value changes only that value.
    ShaderPropertySheet green;
    // The sheet is applied to the program already active, without another SetProgram, and holds no
    // matrix; the projection and view set before have to stay in force for the next draw.
    green.SetVector(NameId("_Color"), Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
    device->ApplyShaderProperties(green);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0.0f, 0.0f, 0.0f));
    // Scaled by 2 at the origin, the quad covers pixels 0 and 1 in each direction.
    world.Scale(Vector3f(2.0f, 2.0f, 1.0f));
    device->SetWorldMatrix(world);
    device->DrawBuffers(indices, &stream, 1, &range, 1, PositionDeclaration(), Channels());
    const std::vector<uint8_t> after = Read();
    ExpectPixel(after, 0, 0, 0, 255, 0, 255);
    ExpectPixel(after, 1, 1, 0, 255, 0, 255);
    // The target was not cleared between the draws, so the first quad still shows here; the
    // smaller one must not have touched it.
    ExpectPixel(after, 8, 8, 255, 128, 64, 255);
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A draw from the inputs of the draw before leaves the attributes as they are, unless something
// set an attribute in between or the state was reset: then it binds its own buffer again.
TEST_F(GLESProgramTest, RepeatedDrawsBindTheirBufferAgainAfterAttributesChanged)
{
    GlslGpuProgramGLES* program = Make(kQuadBody);
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    // The quad half a unit to the right: pixels 8..15 instead of 4..11.
    const float shifted[] = {0.5f, 0, 0, 1.5f, 0, 0, 1.5f, 1, 0, 0.5f, 1, 0};
    GfxBuffer* quad = Buffer(false, kQuad, sizeof(kQuad));
    GfxBuffer* right = Buffer(false, shifted, sizeof(shifted));
    GfxBuffer* indices = Buffer(true, kQuadIndices, sizeof(kQuadIndices));
    const VertexStreamSource quadStream = {quad, 12};
    const VertexStreamSource rightStream = {right, 12};
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4, 1};
    ShaderPropertySheet sheet;
    sheet.SetVector(NameId("_Color"), Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    // Each step draws into a cleared target; the pixel at 5 is the quad's only, at 13 the right one's.
    const auto drawAndExpect = [&](const VertexStreamSource& stream, bool left) {
        // Target, program and matrices are set again in each step, so the steps differ just in the
        // stream and in what was done to the attribute state before them.
        BindTarget(0.0f, 0.0f, 1.0f);
        SetProgram(program, sheet);
        PixelMatrices();
        device->DrawBuffers(indices, &stream, 1, &range, 1, PositionDeclaration(), Channels());
        const std::vector<uint8_t> pixels = Read();
        // Where the quad is missing the blue clear colour is expected, so each step checks both
        // that the right buffer was drawn and that the other was not.
        ExpectPixel(pixels, 5, 8, left ? 255 : 0, left ? 128 : 0, left ? 64 : 255, 255);
        ExpectPixel(pixels, 13, 8, left ? 0 : 255, left ? 0 : 128, left ? 255 : 64, 255);
    };
    drawAndExpect(quadStream, true);
    // The same inputs as the draw before: this is the case in which the attributes may be left as
    // they are, and the picture must not change.
    drawAndExpect(quadStream, true);
    // Attribute 0 pointed elsewhere by other GLES code (as a blit does).
    SetVertexAttribGLES(*api, 0, static_cast<DrawBufferGLES*>(right)->GetGLName(), 0, 3, 0, 12, 0);
    // Attribute 0 now points at the other buffer. A draw that still took its inputs as unchanged
    // would paint pixel 13 instead of pixel 5.
    drawAndExpect(quadStream, true);
    // Here nothing but the buffer in the stream changes; stride, declaration and program are the
    // same, so the buffer has to be part of what is compared.
    drawAndExpect(rightStream, false);
    // Every array disabled by a state reset.
    device->InvalidateState();
    // The stream is that of the draw before, so it must be the reset that makes the draw set up
    // its arrays again.
    drawAndExpect(rightStream, false);
    // The shadow lost: GL is told again.
    api->state.cacheValid = false;
    drawAndExpect(quadStream, true);
    // Put back by hand, so that the shadow state is in use again for the rest of the test and for
    // TearDown.
    api->state.cacheValid = true;
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESProgramTest, BaseVertexAndAttributeOffsetDrawTheSameQuad)
{
    GlslGpuProgramGLES* program = Make(kQuadBody);
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    // Quad 0 lies outside the target; the range draws quad 1 through a base vertex of 4.
    const float twoQuads[] = {-9, -9, 0, -8, -9, 0, -8, -8, 0, -9, -8, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    GfxBuffer* vertices = Buffer(false, twoQuads, sizeof(twoQuads));
    GfxBuffer* indices = Buffer(true, kQuadIndices, sizeof(kQuadIndices));
    const VertexStreamSource stream = {vertices, 12};
    // The base vertex 4 is added to the indices 0..3, giving vertices 4..7, the second quad.
    // Without it the first quad would be drawn, which the matrices put at 4 + 8 * -9 = -68 to 4 +
    // 8 * -8 = -60, off the target.
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 4, 0, 4, 1};
    const bool probed = GetGraphicsCaps().gles.hasBaseVertex;
    for (bool baseVertex : {true, false})
    {
        // The capability is switched off for the second round but never on where the context lacks
        // it; there both rounds draw without base vertex support. The pixels must be the same
        // either way.
        GetGraphicsCaps().gles.hasBaseVertex = baseVertex && probed;
        BindTarget(0.0f, 0.0f, 0.0f);
        ShaderPropertySheet sheet;
        sheet.SetVector(NameId("_Color"), Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
        SetProgram(program, sheet);
        PixelMatrices();
        device->DrawBuffers(indices, &stream, 1, &range, 1, PositionDeclaration(), Channels());
        const std::vector<uint8_t> pixels = Read();
        ExpectPixel(pixels, 8, 8, 255, 255, 255, 255);
        ExpectPixel(pixels, 0, 0, 0, 0, 0, 255);
    }
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESProgramTest, UniformsSamplersAndBlocksAreEnumerated)
{
    // GL lists only active uniforms, so each one declared here is used in an expression. The index
    // into big is known only at run time, which keeps the compiler from cutting the array down to
    // the elements it sees used.
    std::string body =
        "struct LightSource { highp vec4 position; highp vec4 diffuse; };\n"
        "uniform LightSource _glesLightSource[4];\n"
        "uniform vec4 colors[3];\n"
        "uniform float single[1];\n"
        "uniform highp ivec2 counts;\n"
        "uniform mat3 rotation;\n"
        "uniform sampler2D _MainTex;\n"
        "uniform samplerCube _Sky;\n"
        "uniform sampler2D hlslcc_zcmp_Depth;\n"
        "uniform vec4 big[120];\n"
        "#ifdef VERTEX\n"
        "VIN vec4 in_POSITION0;\n"
        "void main() { gl_Position = in_POSITION0 + _glesLightSource[2].position + vec4(rotation * vec3(1.0), float(counts.y))"
        " + big[int(in_POSITION0.w)]; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "void main() { FRAG_COLOR = colors[0] + colors[1] + colors[2] + single[0] + TEX2D(_MainTex, vec2(0.5)) + TEXCUBE(_Sky, vec3(1.0))"
        " + TEX2D(hlslcc_zcmp_Depth, vec2(0.5)); }\n"
        "#endif\n";
    const bool es2 = GetGLESTestContext().name == "gles2";
    // GLSL ES 1.00 has separate lookup functions for 2D and cube textures, later GLSL one
    // overloaded texture(). The defines go before the body, and Make then puts the dialect head in
    // front of both.
    body = std::string(es2 ? "#define TEX2D texture2D\n#define TEXCUBE textureCube\n" : "#define TEX2D texture\n#define TEXCUBE texture\n") + body;
    // The capture starts before Make because the message about the array size is written while the
    // program is created.
    ConsoleCapture capture;
    GlslGpuProgramGLES* program = Make(body);
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    const GLuint gl = program->GetGLProgram();
    // An array of 120 is cut to 99 elements, with its message.
    EXPECT_NE(capture.Text().find("GLSL: array sizes larger than 99 not supported"), std::string::npos) << capture.Text();
    const GpuProgramParameters& params = Params();
    // Gives the first parameter with the name, or null if there is none; the pointer refers into
    // the parameters of the program just made.
    auto find = [&](const char* name) -> const GpuProgramParameters::ValueParameter* {
        for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
            if (p.nameIndex == NameId(name))
                return &p;
        return nullptr;
    };
    struct Expected
    {
        const char* name;
        const char* glName;
        int type;
        int columns;
        int matrix;
    };
    // An array is entered once as a whole with 0 columns and again for its elements, the index
    // appended to the name: colors[1] becomes "colors1". Floats have type 0 and integers type 1; a
    // mat3 has 3 columns and the matrix flag.
    const Expected expected[] = {
        {"palvo_LightPosition2", "_glesLightSource[2].position", 0, 4, 0},
        {"colors", "colors", 0, 0, 0},
        {"colors0", "colors[0]", 0, 4, 0},
        {"colors1", "colors[1]", 0, 4, 0},
        {"colors2", "colors[2]", 0, 4, 0},
        {"single0", "single[0]", 0, 1, 0},
        {"counts", "counts", 1, 2, 0},
        {"rotation", "rotation", 0, 3, 1},
        {"big", "big", 0, 0, 0},
        {"big9", "big[9]", 0, 4, 0},
        {"big10", "big[10]", 0, 4, 0},
        {"big98", "big[98]", 0, 4, 0},
    };
    for (const Expected& e : expected)
    {
        const GpuProgramParameters::ValueParameter* p = find(e.name);
        ASSERT_NE(p, nullptr) << e.name;
        // For a whole array GL gives the location of its first element, so "colors" and "colors0"
        // are expected to have the same index.
        EXPECT_EQ(p->index, api->glGetUniformLocation(gl, e.glName)) << e.name;
        EXPECT_EQ(p->type, e.type) << e.name;
        EXPECT_EQ(p->colCount, e.columns) << e.name;
        EXPECT_EQ(p->isMatrix, e.matrix) << e.name;
    }
    // The 99 elements kept are 0 to 98, so 99 is the first that must be missing.
    EXPECT_EQ(find("big99"), nullptr);
    EXPECT_EQ(find("gl_ModelViewMatrix"), nullptr);
    // Samplers take units 0, 1, 2 in the order GL reports them, and GL holds the unit; the
    // depth-compare sampler is registered under the texture's own name.
    ASSERT_EQ(params.GetTextureParams().size(), 3u);
    // The order in which GL reports the samplers is not fixed, so each unit is looked up by the
    // name found there instead of expecting a particular texture on it.
    for (int unit = 0; unit < 3; ++unit)
    {
        const GpuProgramParameters::TextureParameter& t = params.GetTextureParams()[static_cast<size_t>(unit)];
        EXPECT_EQ(t.index, unit);
        EXPECT_EQ(t.samplerIndex, -1);
        const bool cube = t.nameIndex == NameId("_Sky");
        // GL knows the depth-compare sampler under its prefixed name, while the parameter is
        // registered as "_Depth"; the query needs the name GL uses.
        const char* glName = cube ? "_Sky" : t.nameIndex == NameId("_MainTex") ? "_MainTex" : "hlslcc_zcmp_Depth";
        if (!cube && t.nameIndex != NameId("_MainTex"))
        {
            EXPECT_EQ(t.nameIndex, NameId("_Depth"));
        }
        EXPECT_EQ(t.dim, cube ? 4 : 2);
        // The start value differs from the units 0..2, so a query that writes nothing fails for
        // unit 0 as well.
        GLint held = -1;
        api->glGetUniformiv(gl, api->glGetUniformLocation(gl, glName), &held);
        EXPECT_EQ(held, unit);
    }
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kStateReady);
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESProgramTest, UniformBlockMembersLandInTheConstantBufferAndReachTheDraw)
{
    if (GetGLESTestContext().name == "gles2")
        GTEST_SUCCEED() << "ES 2.0 has no uniform blocks: the plain-uniform path is the quad test";
    else
    {
        // In std140 an array of vec4 takes 16 bytes an element: pad fills bytes 0 to 31 and tint
        // 32 to 79. The pad term times 0.0 uses the array without changing the colour.
        const std::string body =
            "layout(std140) uniform Material { vec4 pad[2]; vec4 tint[3]; };\n"
            "uniform mat4 glstate_matrix_mvp;\n"
            "#ifdef VERTEX\n"
            "VIN vec4 in_POSITION0;\n"
            "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n"
            "#endif\n"
            "#ifdef FRAGMENT\n"
            "void main() { FRAG_COLOR = tint[1] + pad[0] * 0.0; }\n"
            "#endif\n";
        GlslGpuProgramGLES* program = Make(body);
        ASSERT_TRUE(program != nullptr && program->IsSupported());
        const GpuProgramParameters& params = Params();
        ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
        const GpuProgramParameters::ConstantBuffer& block = params.GetConstantBuffers()[0];
        EXPECT_EQ(block.nameIndex, NameId("Material"));
        // Two plus three elements of 16 bytes.
        EXPECT_EQ(block.size, 80);
        // The array at offset 32: its elements at 32, 48 and 64.
        struct Member
        {
            const char* name;
            int offset;
            int columns;
        };
        for (const Member& m : {Member{"tint", 32, 0}, Member{"tint0", 32, 4}, Member{"tint1", 48, 4}, Member{"tint2", 64, 4}})
        {
            // The checks sit inside the search loop, so without this flag a member that is missing
            // altogether would pass unnoticed.
            bool found = false;
            for (const GpuProgramParameters::ValueParameter& p : block.valueParams)
            {
                if (p.nameIndex != NameId(m.name))
                    continue;
                found = true;
                EXPECT_EQ(p.index, m.offset) << m.name;
                EXPECT_EQ(p.colCount, m.columns) << m.name;
            }
            EXPECT_TRUE(found) << m.name;
        }
        BindTarget(0.0f, 0.0f, 0.0f);
        ShaderPropertySheet sheet;
        // Just the element the fragment stage reads is set, so the colour appears only if the
        // value reaches byte 48 of the block.
        sheet.SetVector(NameId("tint1"), Vector4f(0.0f, 0.5f, 1.0f, 1.0f));
        SetProgram(program, sheet);
        PixelMatrices();
        GfxBuffer* vertices = Buffer(false, kQuad, sizeof(kQuad));
        const VertexStreamSource stream = {vertices, 12};
        // No index buffer and no indices: the four vertices are drawn in order as a strip.
        const DrawBuffersRange range = {kPrimitiveTriangleStrip, 0, 0, 0, 0, 4, 1};
        const float strip[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
        // Both arrays are 48 bytes, so this replaces the whole content. As a strip, the order of
        // kQuad would give two overlapping triangles and leave the left part of the square open.
        device->UpdateBuffer(vertices, 0, 0, sizeof(strip), strip, 0);
        device->DrawBuffers(nullptr, &stream, 1, &range, 1, PositionDeclaration(), Channels());
        const std::vector<uint8_t> pixels = Read();
        ExpectPixel(pixels, 8, 8, 0, 128, 255, 255);
        ExpectPixel(pixels, 0, 0, 0, 0, 0, 255);
        EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(GLESProgramTest, UniformCacheSendsOnlyChangedBits)
{
    GlslGpuProgramGLES* program = Make(kQuadBody);
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    // glUniform calls act on the current program, so this one has to be active before values are
    // sent to its location.
    device->DeviceSetProgram(program->GetGLProgram(), false, 0);
    const GLint location = api->glGetUniformLocation(program->GetGLProgram(), "_Color");
    // Counting starts here, after the program is made and bound, so the counts cover just the
    // calls below.
    GLCallCounter counter(*api);
    const float a[4] = {1.0f, 2.0f, 3.0f, 0.0f};
    const float negativeZero[4] = {1.0f, 2.0f, 3.0f, -0.0f};
    SetUniformCachedGLES(*api, program->GetUniformCache(), 4, 0, location, a);
    SetUniformCachedGLES(*api, program->GetUniformCache(), 4, 0, location, a);
    EXPECT_EQ(counter.Count(kEntryUniform4fv), 1);
    // 0.0 and -0.0 compare equal as floats but differ in the sign bit. The cache has to compare
    // bits, so this goes out as a second call, while the exact repeat above did not.
    SetUniformCachedGLES(*api, program->GetUniformCache(), 4, 0, location, negativeZero);
    EXPECT_EQ(counter.Count(kEntryUniform4fv), 2);
    GLfloat held[4] = {};
    const auto getUniform = reinterpret_cast<PFNGLGETUNIFORMFVPROC>(GetGLProcAddressGLES("glGetUniformfv"));
    ASSERT_NE(getUniform, nullptr);
    getUniform(program->GetGLProgram(), location, held);
    EXPECT_EQ(held[1], 2.0f);
}

TEST_F(GLESProgramTest, ProjectionKeepsTheCombinedMatrixGoingOutWithEveryDraw)
{
    GlslGpuProgramGLES* program = Make(kQuadBody);
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    BindTarget(0.0f, 0.0f, 0.0f);
    ShaderPropertySheet sheet;
    // The sheet is empty because no colour is needed: the test counts calls and draws nothing.
    SetProgram(program, sheet);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    device->SetWorldMatrix(world);
    Matrix4x4f view;
    view.SetIdentity();
    device->SetViewMatrix(view);
    // The view resets the world matrix.
    EXPECT_EQ(device->GetWorldMatrix().GetPtr()[12], 0.0f);
    // The view is still the identity matrix and serves as the projection too.
    device->SetProjectionMatrix(view);
    GLCallCounter counter(*api);
    device->BeforeDrawCall();
    device->BeforeDrawCall();
    device->BeforeDrawCall();
    // Nothing changes between the three calls, yet each sends the combined matrix, the one matrix
    // uniform this program has. It does not go through a check that drops repeated values.
    EXPECT_EQ(counter.Count(kEntryUniformMatrix4fv), 3);
}

TEST_F(GLESProgramTest, TangentTakesTheFirstFreeSlotAfterTheTextureCoordinates)
{
    struct Case
    {
        const char* inputs;
        int slot;
        GLint location;
    };
    // With three texture coordinates the tangent moves one place on: slot 7 and location 6,
    // against slot 6 and location 5 without any.
    const Case cases[] = {
        {"VIN vec4 in_TEXCOORD0; VIN vec4 in_TEXCOORD1; VIN vec4 in_TEXCOORD2; VIN vec4 in_TANGENT0;\n", 7, 6},
        {"VIN vec4 in_TANGENT0;\n", 6, 5},
    };
    for (const Case& c : cases)
    {
        // An attribute that is declared but not used is dropped at link time and its location
        // reads -1. So the tangent goes into the position, and the texture coordinates are added
        // just where the case declares them.
        const std::string body = std::string("#ifdef VERTEX\nVIN vec4 in_POSITION0;\n") + c.inputs +
                                 "void main() { gl_Position = in_POSITION0 + in_TANGENT0"
                                 + (std::strstr(c.inputs, "TEXCOORD2") ? " + in_TEXCOORD0 + in_TEXCOORD1 + in_TEXCOORD2" : "") +
                                 "; }\n#endif\n#ifdef FRAGMENT\nvoid main() { FRAG_COLOR = vec4(1.0); }\n#endif\n";
        GlslGpuProgramGLES* program = Make(body);
        ASSERT_TRUE(program != nullptr && program->IsSupported()) << c.inputs;
        EXPECT_EQ(Channels().source[c.slot], kShaderChannelTangent) << c.inputs;
        EXPECT_EQ(api->glGetAttribLocation(program->GetGLProgram(), "in_TANGENT0"), c.location) << c.inputs;
    }
}

TEST_F(GLESProgramTest, BrokenProgramsStayUnsupportedWithTheirMessage)
{
    ConsoleCapture capture;
    GlslGpuProgramGLES* program = Make("#ifdef VERTEX\nvoid main() { gl_Position = undefinedThing; }\n#endif\n"
                                       "#ifdef FRAGMENT\nvoid main() { FRAG_COLOR = vec4(1.0); }\n#endif\n",
                                       "Broken/Shader");
    // A program that fails to compile still comes back as an object; the failure shows in
    // IsSupported() and in the GL name 0.
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(program->GetGLProgram(), 0u);
    EXPECT_NE(capture.Text().find("Note: Creation of internal variant of shader 'Broken/Shader' failed.\n"), std::string::npos)
        << capture.Text();
    // Without vertex textures a vertex stage that names one, even in a comment, is not made.
    const int32_t vertexTextures = GetGraphicsCaps().gles.hasVertexTextures;
    GetGraphicsCaps().gles.hasVertexTextures = 0;
    GlslGpuProgramGLES* refused = Make("#ifdef VERTEX\n// tex2D\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                                       "#ifdef FRAGMENT\nvoid main() { FRAG_COLOR = vec4(1.0); }\n#endif\n");
    // Put back straight after Make and before the checks, so a failing check cannot leave the
    // shared capabilities changed.
    GetGraphicsCaps().gles.hasVertexTextures = vertexTextures;
    EXPECT_FALSE(refused->IsSupported());
    EXPECT_EQ(refused->GetShader(1), 0u);
    EXPECT_NE(capture.Text().find("GLES20: vprog textures are used, but not supported."), std::string::npos) << capture.Text();
    // An empty text makes a supported program without GL objects.
    CreateGpuProgramOutput output;
    // Built on the stack and not through Make, so TearDown does not try to destroy it. The output
    // is declared first and therefore outlives it.
    GlslGpuProgramGLES empty("", 0, output);
    EXPECT_TRUE(empty.IsSupported());
    EXPECT_EQ(empty.GetGLProgram(), 0u);
}

TEST_F(GLESProgramTest, MeshWithoutThePositionsTheShaderReadsDrawsNothingAndSaysSoOnce)
{
    GlslGpuProgramGLES* program = Make(kQuadBody);
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    BindTarget(0.0f, 0.0f, 0.0f);
    ShaderPropertySheet sheet;
    sheet.SetVector(NameId("_Color"), Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    SetProgram(program, sheet);
    PixelMatrices();
    VertexChannelLayout layout;
    std::memset(&layout, 0, sizeof(layout));
    // The mesh has normals alone. The stream and its buffer are complete, so the missing position
    // channel is the one reason not to draw.
    layout.channels[kShaderChannelNormal] = ChannelInfo{0, 0, 0, 3};
    GfxBuffer* vertices = Buffer(false, kQuad, sizeof(kQuad));
    const VertexStreamSource stream = {vertices, 12};
    const DrawBuffersRange range = {kPrimitiveTriangleStrip, 0, 0, 0, 0, 4, 1};
    RunInitCallbacks();  // the set that keeps messages to once
    ConsoleCapture capture;
    device->GetFrameStats().ResetDrawStats();
    device->DrawBuffers(nullptr, &stream, 1, &range, 1, device->GetVertexDeclaration(layout), Channels());
    device->DrawBuffers(nullptr, &stream, 1, &range, 1, device->GetVertexDeclaration(layout), Channels());
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 0);
    const std::string text = capture.Text();
    const std::string message = "The shader reads vertex positions that the mesh does not have; nothing is drawn.";
    ASSERT_NE(text.find(message), std::string::npos) << text;
    // The search goes on one character after the first find, so a second copy of the message from
    // the second draw would be found.
    EXPECT_EQ(text.find(message, text.find(message) + 1), std::string::npos) << text;
    // The uniform colour is white, so a black pixel shows that neither call drew the quad.
    ExpectPixel(Read(), 8, 8, 0, 0, 0, 255);
}

TEST_F(GLESProgramTest, DynamicBufferPacksChunksAndDrawsThem)
{
    // A local, so it is destroyed at the end of the test body, before TearDown destroys the device
    // it refers to.
    GenericDynamicVBO vbo(*device, 2, 0x100000, 0x10000);
    DynamicVBOChunkHandle first, second;
    ASSERT_TRUE(vbo.GetChunk(24, 100, 0, kPrimitiveTriangles, first));
    // The first chunk is released with its full 100 vertices before the next is asked for; how
    // much was used decides where the next can start.
    vbo.ReleaseChunk(first, 100, 0);
    ASSERT_TRUE(vbo.GetChunk(24, 100, 0, kPrimitiveTriangles, second));
    vbo.ReleaseChunk(second, 100, 0);
    EXPECT_EQ(vbo.GetChunkState(first, false)->vertexOffset, 0u);
    // 100 vertices of 24 bytes put the second chunk at 2400, right behind the first in the same
    // buffer.
    EXPECT_EQ(vbo.GetChunkState(second, false)->vertexOffset, 2400u);
    EXPECT_EQ(vbo.GetChunkState(first, false)->vertexBuffer, vbo.GetChunkState(second, false)->vertexBuffer);
    EXPECT_EQ(vbo.GetVertexBuffers()[0]->GetBufferSize(), 0x100000u);
    vbo.EndFrame(DynamicVBO::NextFrame());

    // Next frame: a chunk starts at 0 again and draws a quad read back from the target.
    GlslGpuProgramGLES* program = Make(kQuadBody);
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    BindTarget(0.0f, 0.0f, 0.0f);
    ShaderPropertySheet sheet;
    sheet.SetVector(NameId("_Color"), Vector4f(0.0f, 1.0f, 1.0f, 1.0f));
    SetProgram(program, sheet);
    PixelMatrices();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 6, kPrimitiveTriangles, chunk));
    // The chunk's pointers are written between GetChunk and ReleaseChunk. The sizes match what was
    // asked for: 4 * 12 = 48 bytes of vertices and 6 * 2 = 12 bytes of indices.
    std::memcpy(chunk.vbPtr, kQuad, sizeof(kQuad));
    std::memcpy(chunk.ibPtr, kQuadIndices, sizeof(kQuadIndices));
    vbo.ReleaseChunk(chunk, 4, 6);
    EXPECT_EQ(vbo.GetChunkState(chunk, false)->vertexOffset, 0u);
    vbo.DrawChunk(chunk, Channels(), 1, PositionDeclaration(), nullptr);
    const std::vector<uint8_t> pixels = Read();
    ExpectPixel(pixels, 8, 8, 0, 255, 255, 255);
    ExpectPixel(pixels, 0, 0, 0, 0, 0, 255);
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESProgramTest, InstancesAreDrawnWhereTheContextHasInstancing)
{
    // gl_InstanceID does not exist in GLSL ES 1.00, so there INSTANCE is 0.0 and any second
    // instance lies exactly on the first.
    GlslGpuProgramGLES* program = Make(
        "#if __VERSION__ >= 300\n#define INSTANCE float(gl_InstanceID)\n#else\n#define INSTANCE 0.0\n#endif\n"
        "uniform mat4 glstate_matrix_mvp;\n"
        "#ifdef VERTEX\n"
        "VIN vec4 in_POSITION0;\n"
        "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.x + 2.0 * INSTANCE, in_POSITION0.y, 0.0, 1.0); }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "void main() { FRAG_COLOR = vec4(1.0, 1.0, 0.0, 1.0); }\n"
        "#endif\n");
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    BindTarget(0.0f, 0.0f, 0.0f);
    ShaderPropertySheet sheet;
    SetProgram(program, sheet);
    PixelMatrices();
    Matrix4x4f world;
    world.SetIdentity();
    world.Scale(Vector3f(4.0f, 4.0f, 1.0f));
    // This replaces the world matrix of PixelMatrices but keeps its projection. The unit quad now
    // covers pixels 0..3, and the shader's shift of 2 units becomes 2 * 4 = 8 pixels, which puts
    // instance 1 on 8..11.
    device->SetWorldMatrix(world);
    GfxBuffer* vertices = Buffer(false, kQuad, sizeof(kQuad));
    GfxBuffer* indices = Buffer(true, kQuadIndices, sizeof(kQuadIndices));
    const VertexStreamSource stream = {vertices, 12};
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4, 2};
    device->DrawBuffers(indices, &stream, 1, &range, 1, PositionDeclaration(), Channels());
    const std::vector<uint8_t> pixels = Read();
    ExpectPixel(pixels, 1, 1, 255, 255, 0, 255);
    // The gap between the two instances stays black, which tells two quads from one that is
    // stretched.
    ExpectPixel(pixels, 5, 1, 0, 0, 0, 255);
    // The second instance lies 8 pixels on where GLSL has the instance number (not GLSL ES 1.00).
    if (GetGraphicsCaps().hasInstancing && GetGLESTestContext().name != "gles2")
        ExpectPixel(pixels, 9, 1, 255, 255, 0, 255);
    else
        ExpectPixel(pixels, 9, 1, 0, 0, 0, 255);
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESProgramTest, ElementArrayBindingsMarkTheDrawStateDirty)
{
    GfxBuffer* indices = Buffer(true, kQuadIndices, sizeof(kQuadIndices));
    GLuint name = static_cast<DrawBufferGLES*>(indices)->GetGLName();
    // Cleared first, so the bits found afterwards were set by the bind and are not left over from
    // creating the buffer.
    device->GetState().dirtyBits = 0;
    BindElementArrayBufferGLES(*api, name);
    EXPECT_EQ(device->GetState().dirtyBits, 7u);
    // Deleting the bound element-array buffer unbinds it and marks them again.
    GLuint copy = CreateBufferGLES(*api, 0, 12, nullptr, GL_STATIC_DRAW);
    BindElementArrayBufferGLES(*api, copy);
    // Binding the copy has marked the state as well; it is cleared again so that the check sees
    // the effect of the delete alone.
    device->GetState().dirtyBits = 0;
    DeleteBufferGLES(*api, copy);
    EXPECT_EQ(device->GetState().dirtyBits, 7u);
    // GL itself is asked, not the shadow state. The start value of -1 makes sure that the 0 was
    // really written by the query.
    GLint bound = -1;
    api->glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(GLESProgramTest, IntegerUniformsGetTruncatedValues)
{
    // Unsigned uniforms take the unsigned entry: the signed one is an invalid operation on them.
    const bool es2 = GetGLESTestContext().name == "gles2";
    // GLSL ES 1.00 has no unsigned types, so the test falls back to signed ones there; the
    // parameter then has type 1 instead of 5.
    const std::string type = es2 ? "ivec2" : "uvec2";
    GlslGpuProgramGLES* program = Make("uniform highp " + type + " counts;\n"
                                       "#ifdef VERTEX\nVIN vec4 in_POSITION0;\n"
                                       "void main() { gl_Position = in_POSITION0 * float(counts.x + counts.y); }\n#endif\n"
                                       "#ifdef FRAGMENT\nvoid main() { FRAG_COLOR = vec4(1.0); }\n#endif\n");
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    ASSERT_EQ(Params().GetValueParams().size(), 1u);
    EXPECT_EQ(Params().GetValueParams()[0].type, es2 ? 1 : 5);
    ShaderPropertySheet sheet;
    // The sheet holds floats. The fractions tell truncation from rounding: 3.9 has to become 3,
    // while rounding would give 4.
    sheet.SetVector(NameId("counts"), Vector4f(3.9f, 7.2f, 0.0f, 0.0f));
    SetProgram(program, sheet);
    GLint held[2] = {};
    // Activating the program has already sent the values, so they can be read back without a draw.
    api->glGetUniformiv(program->GetGLProgram(), api->glGetUniformLocation(program->GetGLProgram(), "counts"), held);
    EXPECT_EQ(held[0], 3);
    EXPECT_EQ(held[1], 7);
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESProgramTest, TestSceneQuadCoversTheMiddleOfTheTarget)
{
    // The scene draws on its own, without SetProgram or PixelMatrices. It is a local and so is
    // gone before TearDown destroys the device.
    TestQuadSceneGLES scene(*device);
    ASSERT_TRUE(scene.IsReady());
    BindTarget(0.2f, 0.4f, 0.6f);
    scene.Draw(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    const std::vector<uint8_t> pixels = Read();
    // Clear colour 0.2, 0.4, 0.6 -> 51, 102, 153; the quad spans pixels 4 to 11.
    for (const int corner : {0, 15})
    {
        // With 0 and 15 for corner, this line and the next reach all four corners of the target.
        ExpectPixel(pixels, corner, corner, 51, 102, 153, 255);
        ExpectPixel(pixels, corner, 15 - corner, 51, 102, 153, 255);
    }
    ExpectPixel(pixels, 3, 8, 51, 102, 153, 255);
    ExpectPixel(pixels, 4, 4, 255, 128, 0, 255);
    ExpectPixel(pixels, 8, 8, 255, 128, 0, 255);
    ExpectPixel(pixels, 11, 11, 255, 128, 0, 255);
    ExpectPixel(pixels, 12, 8, 51, 102, 153, 255);
    EXPECT_EQ(api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
}

