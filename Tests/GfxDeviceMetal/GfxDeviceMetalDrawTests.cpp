// Draws of the Metal device on the real layer, read back from the drawable: pipelines from the
// current state, streams and constants bound, built-in matrices, textures, raster state, passes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDeviceMetal/BuffersMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantValues.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/GfxDeviceMetal/MetalDeviceFixture.h"

namespace metal_device_test
{
namespace
{
// The position moved by the built-in matrix; the colour input from the mesh or the default buffer.
const char* kDrawVertex = R"(#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; };
struct In { float4 position [[attribute(0)]]; float4 color [[attribute(1)]]; };
struct V { float4 position [[position]]; float4 color; };
vertex V xlatMtlMain(In in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    V o;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
    o.color = in.color;
    return o;
}
)";
const char* kDrawFragment = R"(#include <metal_stdlib>
using namespace metal;
struct FGlobals { float4 _Color; };
struct V { float4 position [[position]]; float4 color; };
fragment half4 xlatMtlMain(V in [[stage_in]], constant FGlobals& f [[buffer(0)]]) {
    return half4(in.color * f._Color);
}
)";
// The texture across the 64 x 32 target, one texel per quarter.
const char* kTexturedFragment = R"(#include <metal_stdlib>
using namespace metal;
struct FGlobals { float4 _Color; };
struct V { float4 position [[position]]; float4 color; };
fragment half4 xlatMtlMain(V in [[stage_in]], constant FGlobals& f [[buffer(0)]], texture2d<half> _MainTex [[texture(0)]],
                           sampler sampler_MainTex [[sampler(0)]]) {
    return half4(_MainTex.sample(sampler_MainTex, in.position.xy / float2(64.0, 32.0))) * half4(f._Color);
}
)";

struct BGRA
{
    uint8_t b, g, r, a;
    bool operator==(const BGRA& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};
std::ostream& operator<<(std::ostream& os, const BGRA& p)
{
    return os << "(r " << int(p.r) << ", g " << int(p.g) << ", b " << int(p.b) << ", a " << int(p.a) << ")";
}
constexpr BGRA kClear{0, 0, 0, 255}, kYellow{0, 255, 255, 255}, kGreen{0, 255, 0, 255}, kRed{0, 0, 255, 255}, kBlue{255, 0, 0, 255},
    kWhite{255, 255, 255, 255};

BGRA PixelAt(const std::vector<uint8_t>& bytes, int x, int y)  // from the top left of the 64 x 32 drawable
{
    const uint8_t* p = &bytes[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4];
    return BGRA{p[0], p[1], p[2], p[3]};
}

// Scaled by (sx, sy), then moved by (x, y).
Matrix4x4f Place(float x, float y, float sx = 1, float sy = 1)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = sx;
    m.Get(1, 1) = sy;
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    return m;
}

template<class T>
void Append(std::vector<uint8_t>& out, const T& value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// A fragment value block: _Color, then the textures.
std::vector<uint8_t> FragmentValues(const ColorRGBAf& color, const std::vector<GfxTextureBinding>& textures = {})
{
    std::vector<uint8_t> values;
    Append(values, int32_t{0});
    Append(values, int32_t{0});
    Append(values, color);
    Append(values, int32_t{-1});
    Append(values, static_cast<int32_t>(textures.size()));
    for (const GfxTextureBinding& t : textures)
        Append(values, t);
    return values;
}

class GfxDeviceMetalDrawTest : public GfxDeviceMetalTest
{
protected:
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        if (device == nullptr)
            return;
        vertex = CreateGpuProgramMetal(kShaderGpuProgramMetalVS, kDrawVertex, std::strlen(kDrawVertex));
        fragment = CreateGpuProgramMetal(kShaderGpuProgramMetalFS, kDrawFragment, std::strlen(kDrawFragment));
        textured = CreateGpuProgramMetal(kShaderGpuProgramMetalFS, kTexturedFragment, std::strlen(kTexturedFragment));
        ASSERT_TRUE(vertex != nullptr && vertex->IsSupported());
        ASSERT_TRUE(fragment != nullptr && fragment->IsSupported());
        ASSERT_TRUE(textured != nullptr && textured->IsSupported());
        vertexParameters.AddConstantBuffer("Globals", 64);
        vertexParameters.AddMatrixParam(0, kMetalValueFloat, "glstate_matrix_mvp", 4, 4, 0, nullptr);
        vertexParameters.MakeReady();
        fragmentParameters.AddConstantBuffer("FGlobals", 16);
        fragmentParameters.AddVectorParam(0, kMetalValueFloat, 4, "_Color", 0, nullptr);
        fragmentParameters.MakeReady();
        Append(vertexValues, int32_t{0});
        Append(vertexValues, int32_t{-1});
        Append(vertexValues, int32_t{0});

        // The quad (0, 0)-(1, 1), counter-clockwise as seen, twice: the second copy's colour is red.
        const float quads[2][4][4] = {{{0, 0, 0.5f, 0}, {1, 0, 0.5f, 0}, {1, 1, 0.5f, 0}, {0, 1, 0.5f, 0}},
                                      {{0, 0, 0.5f, 0}, {1, 0, 0.5f, 0}, {1, 1, 0.5f, 0}, {0, 1, 0.5f, 0}}};
        std::vector<uint8_t> bytes(sizeof(quads));
        std::memcpy(bytes.data(), quads, sizeof(quads));
        // Colour bytes (r, g, b, a) in the fourth float: cyan for the first quad, red for the second.
        for (int q = 0; q < 2; ++q)
            for (int v = 0; v < 4; ++v)
            {
                const uint8_t color[4] = {static_cast<uint8_t>(q == 0 ? 0 : 255), static_cast<uint8_t>(q == 0 ? 255 : 0),
                                          static_cast<uint8_t>(q == 0 ? 255 : 0), 255};
                std::memcpy(&bytes[static_cast<size_t>(q * 4 + v) * 16 + 12], color, 4);
            }
        vertices = device->CreateVertexBuffer();
        device->UpdateBuffer(vertices, 0, 0, bytes.size(), bytes.data(), 0);
        const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
        indices = device->CreateIndexBuffer();
        device->UpdateBuffer(indices, 0, 0, sizeof(quadIndices), quadIndices, 0);
        VertexChannelLayout plain{}, colored{};
        plain.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        colored = plain;
        colored.channels[kShaderChannelColor] = {0, 12, 2, 4};
        plainDeclaration = device->GetVertexDeclaration(plain);
        coloredDeclaration = device->GetVertexDeclaration(colored);
        bindings.Clear();
        bindings.Bind(kShaderChannelVertex, 12);
        bindings.Bind(kShaderChannelColor, 13);

        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetBlendState(device->CreateBlendState(GfxBlendStateDesc{15, 1, 0, 1, 0, 0, 0, {}}));
        device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{0, 0}));
        device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 0, 0}));
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            device->DeleteBuffer(vertices);
            device->DeleteBuffer(indices);
            for (GpuProgram* p : {vertex, fragment, textured})
                device->DestroyGpuProgram(p);
        }
        GfxDeviceMetalTest::TearDown();
    }

    void SetPrograms(GpuProgram* fragmentProgram, const std::vector<uint8_t>& fragmentValues, GpuProgram* vertexProgram = nullptr)
    {
        GpuProgram* programs[kShaderTypeCount] = {nullptr, vertexProgram != nullptr ? vertexProgram : vertex, fragmentProgram};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, &vertexParameters, &fragmentParameters};
        const uint8_t* values[kShaderTypeCount] = {nullptr, vertexValues.data(), fragmentValues.data()};
        device->SetShadersThreadable(programs, parameters, values);
    }

    // The quad moved by `world`; `ranges` of {base vertex} (6 indices each), the mesh's colour when `colored`.
    void DrawQuad(const Matrix4x4f& world, bool colored, std::vector<uint32_t> baseVertices = {0}, uint32_t indexCount = 6)
    {
        device->SetWorldMatrix(world);
        std::vector<DrawBuffersRange> ranges;
        for (uint32_t base : baseVertices)
            ranges.push_back(DrawBuffersRange{kPrimitiveTriangles, 0, indexCount, base, 0, 4, 0});
        const VertexStreamSource stream{vertices, 16};
        device->DrawBuffers(indices, &stream, 1, ranges.data(), static_cast<int>(ranges.size()), colored ? coloredDeclaration : plainDeclaration,
                            bindings);
    }

    std::vector<uint8_t> Picture()
    {
        FinishFrame();
        return ReadBGRA(drawable.get());
    }

    GpuProgram* vertex = nullptr;
    GpuProgram* fragment = nullptr;
    GpuProgram* textured = nullptr;
    GpuProgramParameters vertexParameters, fragmentParameters;
    std::vector<uint8_t> vertexValues;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* plainDeclaration = nullptr;
    VertexDeclaration* coloredDeclaration = nullptr;
    VertexChannelBindings bindings{};
};
}

TEST_F(GfxDeviceMetalDrawTest, TheMeshIsDrawnThroughItsMatrixWithItsConstantsAndMissingInputsReadOnes)
{
    struct Case
    {
        const char* name;
        bool colored;
        int colorSource;  // the colour input's source channel, -1 unbound
        BGRA expected;
    };
    // _Color yellow times the vertex colour: the mesh's cyan gives green, a missing one (1, 1, 1, 1) yellow.
    const Case cases[] = {{"mesh colour", true, kShaderChannelColor, kGreen},
                          {"channel absent", false, kShaderChannelColor, kYellow},
                          {"input unbound", true, -1, kYellow}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bindings.source[13] = static_cast<int8_t>(c.colorSource);
        StartFrame();
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->ResetFrameStats();
        SetPrograms(fragment, FragmentValues(ColorRGBAf(1, 1, 0, 1)));
        // Moved by (-1, -1): the bottom left quarter of the target.
        DrawQuad(Place(-1, -1), c.colored);
        const GfxDeviceStats::DrawStats stats = device->GetFrameStats().GetDrawStats();
        EXPECT_EQ(1, stats.calls);
        EXPECT_EQ(2, stats.triangles);
        EXPECT_EQ(2, stats.trianglesSecond);
        EXPECT_EQ(4, stats.vertices);
        EXPECT_EQ(1, stats.drawnRanges);
        const std::vector<uint8_t> picture = Picture();
        EXPECT_EQ(c.expected, PixelAt(picture, 0, 31));
        EXPECT_EQ(c.expected, PixelAt(picture, 31, 16));
        EXPECT_EQ(kClear, PixelAt(picture, 32, 31));
        EXPECT_EQ(kClear, PixelAt(picture, 0, 15));
        EXPECT_EQ(kClear, PixelAt(picture, 63, 0));
    }
}

TEST_F(GfxDeviceMetalDrawTest, ViewportsAreFlippedOnTheBackBufferOnly)
{
    // The engine's (0, 0, 100, 50) on a back buffer 480 high is Metal's (0, 430, 100, 50).
    RenderSurfaceBase* tall = MetalNewDummySurface(true, 100, 480, true);
    RenderSurfaceBase* texture = device->CreateRenderColorSurface(TextureID{}, 100, 480, 1, 1, kTexDim2D, 0, 0);
    for (RenderSurfaceBase* target : {tall, texture})
    {
        RenderSurfaceSetup setup{};
        setup.color[0] = target;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        device->SetRenderTargets(setup);
        device->SetViewport(RectInt{0, 0, 100, 50});
        EXPECT_EQ((RectInt{0, 0, 100, 50}), device->GetViewport());
        EXPECT_EQ(target == tall ? (RectInt{0, 430, 100, 50}) : (RectInt{0, 0, 100, 50}), GetMetalFrameState().viewport);
    }
    device->DestroyRenderSurface(texture);
    device->DeallocRenderSurface(tall);

    // Drawn: the engine's bottom eight rows of the left half are the drawable's last eight.
    StartFrame();
    device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    device->SetViewport(RectInt{0, 0, 32, 8});
    SetPrograms(fragment, FragmentValues(ColorRGBAf(1, 1, 0, 1)));
    DrawQuad(Place(-1, -1, 2, 2), false);  // the quad over the whole viewport
    const std::vector<uint8_t> picture = Picture();
    EXPECT_EQ(kYellow, PixelAt(picture, 0, 24));
    EXPECT_EQ(kYellow, PixelAt(picture, 31, 31));
    EXPECT_EQ(kClear, PixelAt(picture, 0, 23));
    EXPECT_EQ(kClear, PixelAt(picture, 32, 31));
    EXPECT_EQ(kClear, PixelAt(picture, 0, 0));
}

TEST_F(GfxDeviceMetalDrawTest, EachRangeDrawsFromItsBaseVertex)
{
    StartFrame();
    device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    SetPrograms(fragment, FragmentValues(ColorRGBAf(1, 1, 1, 1)));
    // Vertices 0-3 are cyan, 4-7 red; both ranges draw at the same place, the later on top.
    DrawQuad(Place(-1, -1), true, {0});
    DrawQuad(Place(0, 0), true, {0, 4});
    const std::vector<uint8_t> picture = Picture();
    EXPECT_EQ((BGRA{255, 255, 0, 255}), PixelAt(picture, 10, 25));  // cyan, bottom left
    EXPECT_EQ(kRed, PixelAt(picture, 50, 5));                       // top right: the second range over the first
    EXPECT_EQ(kClear, PixelAt(picture, 50, 25));
}

TEST_F(GfxDeviceMetalDrawTest, CullingAndFillFollowTheRasterStateAsOnGLES)
{
    struct Case
    {
        const char* name;
        int cull;  // 0 off, 1 front, 2 back
        bool userBackface;
        int forcedCull;
        bool wireframe;
        bool filled;  // the quad's inside at (6, 20)
    };
    // The quad is counter-clockwise as seen: its back is shown, as the GLES device culls it.
    const Case cases[] = {
        {"cull off", 0, false, -1, false, true},        {"cull back", 2, false, -1, false, false},
        {"cull front", 1, false, -1, false, true},      {"user back faces flip the winding", 2, true, -1, false, true},
        {"forced cull back", 0, false, 2, false, false}, {"wireframe draws the edges only", 0, false, -1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartFrame();
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{c.cull, 0, 0}));
        device->SetUserBackfaceMode(c.userBackface);
        device->SetForceCullMode(c.forcedCull);
        device->SetWireframe(c.wireframe);
        SetPrograms(fragment, FragmentValues(ColorRGBAf(1, 1, 0, 1)));
        DrawQuad(Place(-1, -1), false);
        const std::vector<uint8_t> picture = Picture();
        EXPECT_EQ(c.filled ? kYellow : kClear, PixelAt(picture, 6, 20));
    }
    device->SetUserBackfaceMode(false);
    device->SetForceCullMode(-1);
    device->SetWireframe(false);
}

TEST_F(GfxDeviceMetalDrawTest, TexturesAndAllStateAreSentAgainAfterAScreenshot)
{
    // Rows from the top: red, green / blue, white; sampled nearest.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    device->UploadTexture2D(41, kTexDim2D, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    device->SetTextureParams(41, kTexDim2D, 0, 1, 1, 0.0f, false, 0, 0);
    StartFrame();
    device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    SetPrograms(textured, FragmentValues(ColorRGBAf(1, 1, 1, 1), {{0, 0, 41}}));
    EXPECT_EQ(41, device->GetCachedTexture(2, 0));
    DrawQuad(Place(-1, -1, 1, 2), false);  // the left half
    std::vector<uint8_t> shot(64 * 32 * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 64, 32, shot.data()));
    EXPECT_EQ(nullptr, device->GetBoundPipeline());
    // The right half after the read-back: a new pass, which must be given everything again.
    DrawQuad(Place(0, -1, 1, 2), false);
    EXPECT_NE(nullptr, device->GetBoundPipeline());
    const std::vector<uint8_t> picture = Picture();
    EXPECT_EQ(kRed, PixelAt(picture, 5, 5));
    EXPECT_EQ(kGreen, PixelAt(picture, 40, 5));
    EXPECT_EQ(kBlue, PixelAt(picture, 5, 25));
    EXPECT_EQ(kWhite, PixelAt(picture, 60, 30));
    device->DeleteTexture(41);
}

TEST_F(GfxDeviceMetalDrawTest, AnIdenticalSecondFrameCreatesNoStates)
{
    size_t counts[2][3] = {};
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        StartFrame();
        device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        SetPrograms(fragment, FragmentValues(ColorRGBAf(1, 1, 0, 1)));
        DrawQuad(Place(-1, -1), false);
        SetPrograms(fragment, FragmentValues(ColorRGBAf(0, 1, 0, 1)));
        DrawQuad(Place(0, 0), true);
        device->PresentFrame();
        const std::vector<uint8_t> picture = Picture();
        EXPECT_EQ(kYellow, PixelAt(picture, 10, 25));
        EXPECT_EQ(kGreen, PixelAt(picture, 50, 5));
        counts[frame][0] = device->GetPipelineStateCount();
        counts[frame][1] = device->GetDepthStencilStateCount();
        counts[frame][2] = device->GetSamplerStateCount();
    }
    EXPECT_EQ(2u, counts[0][0]);  // one per declaration
    EXPECT_EQ(1u, counts[0][1]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(counts[0][i], counts[1][i]) << "cache " << i;
    // A destroyed program's pipelines go with it: a new program may be given its address.
    device->DestroyGpuProgram(fragment);
    fragment = nullptr;
    EXPECT_EQ(0u, device->GetPipelineStateCount());
    EXPECT_FALSE(device->HasActiveShader(2));
}

TEST_F(GfxDeviceMetalDrawTest, AClearAfterATargetChangeIsTheOnePassItOpens)
{
    RenderSurfaceBase* color = device->CreateRenderColorSurface(TextureID{}, 16, 16, 1, 1, kTexDim2D, 0, 0);
    StartFrame();
    auto passes = [] { return MetalCurrentCommandBuffer()->encodedRenderPasses(); };
    const size_t before = passes().size();
    RenderSurfaceSetup setup{};
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    device->SetRenderTargets(setup);
    EXPECT_EQ(before, passes().size());  // no pass until the first clear or draw
    device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    ASSERT_EQ(before + 1, passes().size());
    EXPECT_EQ(LoadActionClear, passes().back().colorAttachments[0].loadAction);
    // A second clear ends that pass and clears in the next.
    device->Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    ASSERT_EQ(before + 2, passes().size());
    EXPECT_EQ(LoadActionClear, passes().back().colorAttachments[0].loadAction);
    // A draw right after a target change opens a pass that loads.
    RenderSurfaceSetup back{};
    back.color[0] = &GetMetalFrameState().backBufferColor;
    back.depth = &GetMetalFrameState().backBufferDepth;
    back.colorCount = 1;
    back.cubemapFace = -1;
    device->SetRenderTargets(back);
    SetPrograms(fragment, FragmentValues(ColorRGBAf(1, 1, 0, 1)));
    DrawQuad(Place(-1, -1), false);
    ASSERT_EQ(before + 3, passes().size());
    EXPECT_EQ(LoadActionLoad, passes().back().colorAttachments[0].loadAction);
    FinishFrame();
    uint8_t px[4] = {};
    ASSERT_TRUE(static_cast<RenderSurfaceMetal*>(color)->texture->getBytes(px, 16 * 4, Region::Make2D(3, 3, 1, 1), 0));
    EXPECT_EQ(0x00, px[2]);  // BGRA: the second clear's green
    EXPECT_EQ(0xff, px[1]);
    device->DestroyRenderSurface(color);
}

TEST_F(GfxDeviceMetalDrawTest, DrawsWithoutAPipelineOrOutsideTheirBuffersLeaveThePicture)
{
    const char* broken = "#include <metal_stdlib>\nusing namespace metal;\nkernel void k() {}\n";
    s_Console.clear();
    SetConsoleLogCallback(&CaptureConsole);
    GpuProgram* unsupported = CreateGpuProgramMetal(kShaderGpuProgramMetalVS, broken, std::strlen(broken));
    SetConsoleLogCallback(nullptr);
    ASSERT_NE(nullptr, unsupported);
    StartFrame();
    device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // A vertex program without function: the layer refuses the pipeline, said once for two draws.
    s_Console.clear();
    SetConsoleLogCallback(&CaptureConsole);
    SetPrograms(fragment, FragmentValues(ColorRGBAf(1, 1, 0, 1)), unsupported);
    DrawQuad(Place(-1, -1), false);
    DrawQuad(Place(-1, -1), false);
    SetConsoleLogCallback(nullptr);
    EXPECT_EQ("Metal: Error creating pipeline state: Pipeline creation failed\nno vertex function\n", s_Console);
    // Twelve indices from a buffer of six: refused by the layer.
    SetPrograms(fragment, FragmentValues(ColorRGBAf(1, 1, 0, 1)));
    DrawQuad(Place(0, 0), false, {0}, 12);
    const std::vector<uint8_t> picture = Picture();
    EXPECT_EQ(kClear, PixelAt(picture, 10, 25));
    EXPECT_EQ(kClear, PixelAt(picture, 50, 5));
    device->DestroyGpuProgram(unsupported);
}

TEST_F(GfxDeviceMetalDrawTest, ABGRABackBufferReadsBackAsFormat14BottomRowFirst)
{
    // Red on top, blue below, in the drawable's BGRA bytes.
    std::vector<uint8_t> pixels(64 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const BGRA p = y < 16 ? kRed : kBlue;
            std::memcpy(&pixels[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4], &p, 4);
        }
    ASSERT_TRUE(drawable->replaceRegion(Region::Make2D(0, 0, 64, 32), 0, pixels.data(), 64 * 4));
    StartFrame();
    int x = 0, y = 0, w = 64, h = 32, format = -1;
    const std::vector<uint8_t> read = MetalReadbackSurface(&GetMetalFrameState().backBufferColor, x, y, w, h, format);
    EXPECT_EQ(14, format);
    ASSERT_EQ(64u * 32u * 4u, read.size());
    EXPECT_EQ(kRed, PixelAt(read, 0, 0));  // as read: the top row first
    // The read committed the frame's command buffer: its callers go on with a new one.
    MetalTakeFrameCommandBuffer();
    MetalAcquireCommandBuffer();
    // Into an engine image of format 14: the bottom row first.
    std::vector<uint8_t> image(64 * 32 * 4);
    ImageReference reference(64, 32, 64 * 4, kTexFormatBGRA32, image.data());
    ASSERT_TRUE(device->ReadbackImage(reference, 0, 0, 64, 32, 0, 0));
    EXPECT_EQ(kBlue, PixelAt(image, 0, 0));
    EXPECT_EQ(kRed, PixelAt(image, 63, 31));
}
}  // namespace metal_device_test

namespace metal_device_test
{
TEST_F(GfxDeviceMetalDrawTest, AMultisampleTargetKeepsItsSamplesForTheFramesNextPassUnlessTheSetupDoesNotCare)
{
    RenderSurfaceBase* color = device->CreateRenderColorSurface(TextureID{}, 64, 32, 4, 1, kTexDim2D, 0, 0);
    ASSERT_NE(nullptr, static_cast<RenderSurfaceMetal*>(color)->secondTexture);
    Texture* resolved = static_cast<RenderSurfaceMetal*>(color)->secondTexture;
    StartFrame();
    RenderSurfaceSetup setup{};
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    device->SetRenderTargets(setup);
    device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    // A depth-only clear ends the pass: the red samples must still be there for the next one.
    device->Clear(2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    SetPrograms(fragment, FragmentValues(ColorRGBAf(1, 1, 0, 1)));
    DrawQuad(Place(-1, -1), false);
    const std::vector<RenderPassDescriptor>& passes = MetalCurrentCommandBuffer()->encodedRenderPasses();
    ASSERT_LE(2u, passes.size());
    EXPECT_EQ(StoreActionStoreAndMultisampleResolve, passes[passes.size() - 2].colorAttachments[0].storeAction);
    EXPECT_EQ(LoadActionLoad, passes.back().colorAttachments[0].loadAction);
    FinishFrame();
    const std::vector<uint8_t> picture = ReadBGRA(resolved);
    EXPECT_EQ(kRed, PixelAt(picture, 50, 5));
    EXPECT_EQ(kYellow, PixelAt(picture, 10, 25));
    // A setup that does not care for the samples resolves them and lets them go.
    setup.colorStoreAction[0] = 1;
    device->BeginFrame();
    device->SetRenderTargets(RenderSurfaceSetup{});
    device->SetRenderTargets(setup);
    device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    device->Clear(2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    const std::vector<RenderPassDescriptor>& later = MetalCurrentCommandBuffer()->encodedRenderPasses();
    EXPECT_EQ(StoreActionMultisampleResolve, later[later.size() - 2].colorAttachments[0].storeAction);
    FinishFrame();
    device->DestroyRenderSurface(color);
}
}  // namespace metal_device_test
