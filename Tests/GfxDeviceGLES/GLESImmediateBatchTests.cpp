// Immediate mode and dynamic batching, the drawing the device base shares with every device, on
// the GLES device over real contexts: what they draw is read back and compared with pixels worked
// out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ProgramsGLES.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/VertexData.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/GfxDeviceGLES/GLESTestHelpers.h"

namespace GLESImmediateBatch
{
constexpr int kSize = 16;

struct Pixel
{
    uint8_t r, g, b, a;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::string Describe(const Pixel& p)
{
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a) + ")";
}

class GLESImmediateBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\" (EGL surfaceless platform on Mesa): "
                                     << context.error;
        InitPropertyNameTable();
        ClearLogMessageOnceSet();
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        const std::string text = TestProgramHeadGLES() + kVertexColourBodyGLES;
        output.shaderName = "Test/VertexColour";
        program = static_cast<GlslGpuProgramGLES*>(CreateGpuProgram(TestProgramTypeGLES(), text.c_str(), text.size(), output));
        ASSERT_TRUE(program != nullptr && program->IsSupported());
        target = device->CreateRenderColorSurface(device->CreateTextureID(), kSize, kSize, 1, 1, kTexDim2D, 0, 0);
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            device->DestroyGpuProgram(program);
            device->DestroyRenderSurface(target);
        }
        DestroyTestDeviceGLES(device);
        CleanupPropertyNameTable();
    }

    // The target cleared, the program active with _Color, blending replace or add, no culling.
    void Begin(const ColorRGBAf& clear, const Vector4f& colour, bool additive)
    {
        device->SetRenderTargets(TestTargetSetup(target));
        device->SetViewport(RectInt{0, 0, kSize, kSize});
        device->Clear(1, clear, 1.0f, 0);
        device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
        device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{0, 0}));
        const uint8_t destination = additive ? 1 : 0;
        device->SetBlendState(device->CreateBlendState(GfxBlendStateDesc{15, 1, destination, 1, destination, 0, 0, {0, 0}}));
        ShaderPropertySheet sheet;
        sheet.SetVector(FastPropertyName::FromString("_Color"), colour);
        values.clear();
        output.parameters->PrepareValues(&sheet, nullptr, values, 0, nullptr, nullptr);
        GpuProgram* stages[kShaderTypeCount] = {nullptr, program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, output.parameters};
        const uint8_t* blocks[kShaderTypeCount] = {nullptr, values.data()};
        device->SetShadersThreadable(stages, parameters, blocks);
        device->GetFrameStats().ResetDrawStats();
    }
    void Matrices(const Matrix4x4f& projection, const Matrix4x4f& world)
    {
        device->SetProjectionMatrix(projection);
        Matrix4x4f view;
        view.SetIdentity();
        device->SetViewMatrix(view);
        device->SetWorldMatrix(world);
    }
    std::vector<Pixel> Read()
    {
        device->BeforeDrawCall();
        std::vector<Pixel> pixels(kSize * kSize, Pixel{0xCD, 0xCD, 0xCD, 0xCD});
        device->CaptureScreenshot(0, 0, kSize, kSize, reinterpret_cast<uint8_t*>(pixels.data()));
        return pixels;
    }
    // Every pixel against the rule; the first few mismatches are reported.
    template<class Rule>
    static void ExpectImage(const std::vector<Pixel>& pixels, Rule expected)
    {
        int mismatches = 0;
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                const Pixel want = expected(x, y);
                const Pixel got = pixels[static_cast<size_t>(y * kSize + x)];
                if (!(got == want) && ++mismatches <= 8)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << Describe(got) << ", expected " << Describe(want);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }

    GfxDeviceGLES* device = nullptr;
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES* program = nullptr;
    RenderSurfaceBase* target = nullptr;
    std::vector<uint8_t> values;
};

// A unit square of four vertices in one colour (positions, then UNorm8 colours).
void FillQuad(VertexData& vertices, const uint8_t colour[4])
{
    const ChannelFormatDimension formats[kShaderChannelCount] = {{kChannelFormatFloat, 3}, {}, {kChannelFormatColor, 4}};
    vertices.Resize(4, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0xFFu & ~0x5u, kSingleStreamMasks, formats);
    const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const StreamInfo& stream = vertices.GetStream(0);
    for (int v = 0; v < 4; ++v)
    {
        uint8_t* vertex = vertices.GetDataPtr() + stream.offset + static_cast<size_t>(stream.stride) * v;
        std::memcpy(vertex + vertices.GetChannel(kShaderChannelVertex).offset, corners[v], 12);
        std::memcpy(vertex + vertices.GetChannel(kShaderChannelColor).offset, colour, 4);
    }
}

TEST_F(GLESImmediateBatchTest, BuiltinCubeCoversItsOutlineFrontAndBack)
{
    // The view spans -2..2 over 16 pixels: pixel i has its centre at -1.875 + 0.25 i. The cube
    // of half-size 1, turned 45 degrees about the vertical axis, reaches sqrt(2) = 1.414 to
    // either side and 1 up and down: columns 2..13 (centres -1.375..1.375) and rows 4..11
    // (-0.875..0.875). Looking along the axis, every covered pixel lies on one front and one
    // back face; top and bottom are seen edge-on. With additive blending of 0.2 each face adds
    // 51, so the outline reads 102 and the rest stays cleared: a face drawn as half a quad, or
    // missing, shows as 51 or 0.
    Begin(ColorRGBAf(0, 0, 0, 0), Vector4f(0.2f, 0.2f, 0.2f, 0.2f), true);
    Matrix4x4f projection;
    projection.SetOrtho(-2.0f, 2.0f, -2.0f, 2.0f, -4.0f, 4.0f);
    Matrix4x4f turned;
    turned.SetIdentity();
    const float c = 0.70710678f;
    turned.Get(0, 0) = c;
    turned.Get(0, 2) = c;
    turned.Get(2, 0) = -c;
    turned.Get(2, 2) = c;
    Matrices(projection, turned);
    device->ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, 0);

    const GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(stats.calls, 1);
    EXPECT_EQ(stats.triangles, 12) << "six quads as triangles";
    EXPECT_EQ(stats.vertices, 24);
    ExpectImage(Read(), [](int x, int y) {
        const bool inside = x >= 2 && x <= 13 && y >= 4 && y <= 11;
        return inside ? Pixel{102, 102, 102, 102} : Pixel{0, 0, 0, 0};
    });
    EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESImmediateBatchTest, ImmediateStripLongerThanOneBufferGoesOnWithoutAGapOrOverlap)
{
    // 770 vertices zigzag between rows 4 and 12 across the whole width (pixel units): more than
    // the 768 one buffer holds, so the strip is drawn in two parts, the second starting again
    // from the last two vertices of the first. Added once per pixel, every pixel of rows 4..11
    // reads 51 and green from its vertex colour; a seam drawn twice reads 102, a gap 0.
    Begin(ColorRGBAf(0, 0, 0, 0), Vector4f(0.2f, 0.2f, 0.2f, 0.2f), true);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, kSize, 0.0f, kSize, -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    Matrices(projection, identity);
    const int pairs = 385;
    device->ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
    device->ImmediateColor(0.0f, 1.0f, 0.0f, 1.0f);
    for (int k = 0; k < pairs; ++k)
    {
        const float x = static_cast<float>(kSize) * static_cast<float>(k) / static_cast<float>(pairs - 1);
        device->ImmediateVertex(x, 4.0f, 0.0f);
        device->ImmediateVertex(x, 12.0f, 0.0f);
    }
    device->ImmediateEnd();

    const GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(stats.calls, 2);
    EXPECT_EQ(stats.triangles, 766 + 2) << "768 vertices, then the last two again and two more";
    ExpectImage(Read(), [](int, int y) { return y >= 4 && y <= 11 ? Pixel{0, 51, 0, 51} : Pixel{0, 0, 0, 0}; });
    EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESImmediateBatchTest, TwoQuadsBatchedIntoOneDraw)
{
    // A red and a green unit square, moved in pixel units: red to columns and rows 2..5, green
    // stretched to columns 10..13 and rows 8..13. The batch is one GL draw of four triangles,
    // as a triangle list and as quads (which GL lacks: the batch writes them as triangles).
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    VertexData redQuad, greenQuad;
    FillQuad(redQuad, red);
    FillQuad(greenQuad, green);
    Matrix4x4f first, second;
    first.SetTranslate(Vector3f(2.0f, 2.0f, 0.0f));
    first.Scale(Vector3f(4.0f, 4.0f, 1.0f));
    second.SetTranslate(Vector3f(10.0f, 8.0f, 0.0f));
    second.Scale(Vector3f(4.0f, 6.0f, 1.0f));
    VertexChannelLayout layout;
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);

    struct Case
    {
        const char* what;
        int topology;
        std::vector<uint16_t> indices;
    };
    const Case cases[] = {
        {"triangles", kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}},
        {"quads", kPrimitiveQuads, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Begin(ColorRGBAf(0, 0, 1, 1), Vector4f(1, 1, 1, 1), false);
        Matrix4x4f projection, identity;
        projection.SetOrtho(0.0f, kSize, 0.0f, kSize, -1.0f, 1.0f);
        identity.SetIdentity();
        Matrices(projection, identity);
        const uint32_t count = static_cast<uint32_t>(c.indices.size());
        device->BeginDynamicBatching(*output.channelBindings, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 16, declaration, 8,
                                     2 * count, c.topology);
        device->DynamicBatchMesh(first, redQuad, 0, 4, c.indices.data(), count, 0);
        device->DynamicBatchMesh(second, greenQuad, 0, 4, c.indices.data(), count, 0);
        device->EndDynamicBatching(0);

        const GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDrawStats();
        EXPECT_EQ(stats.calls, 1) << "one GL draw";
        EXPECT_EQ(stats.triangles, 4);
        EXPECT_EQ(stats.directCalls, 1);
        EXPECT_EQ(stats.directMerged, 2) << "two meshes in it";
        ExpectImage(Read(), [](int x, int y) {
            if (x >= 2 && x <= 5 && y >= 2 && y <= 5)
                return Pixel{255, 0, 0, 255};
            if (x >= 10 && x <= 13 && y >= 8 && y <= 13)
                return Pixel{0, 255, 0, 255};
            return Pixel{0, 0, 255, 255};
        });
    }
    EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
}  // namespace GLESImmediateBatch
