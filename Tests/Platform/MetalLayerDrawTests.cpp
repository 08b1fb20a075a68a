// Draws of the Metal-like layer on the real ES 3.2 context, read back from the GPU.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Metal/PlatformMetal.h"

using namespace plat::mtl;

namespace
{
std::mutex g_Mutex;
std::vector<std::string> g_Messages;
void Collect(const char* text)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Messages.emplace_back(text);
}

// Position (float2) from buffer 0, colour (float4) from buffer 1.
const char* kVertex = R"(#version 310 es
layout(location = 0) in vec2 in_pos;
layout(location = 1) in vec4 in_color;
out vec4 v_color;
void main() { gl_Position = vec4(in_pos, 0.5, 1.0); v_color = in_color; }
)";
const char* kFragment = R"(#version 310 es
precision highp float;
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = v_color; }
)";

struct Pixel
{
    uint8_t r, g, b, a;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& os, const Pixel& p)
{
    return os << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}
constexpr Pixel kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

class MetalLayerDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageHandler(&Collect);
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            g_Messages.clear();
        }
        device = Device::CreateSystemDefaultDevice();
        ASSERT_TRUE(device) << "no Metal layer device on this machine";
        queue = device->newCommandQueue();
        library = device->newLibraryWithGLSLFunctions({{"vmain", FunctionTypeVertex, kVertex}, {"fmain", FunctionTypeFragment, kFragment}});
        ASSERT_TRUE(library);
    }
    void TearDown() override { SetMessageHandler(nullptr); }

    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        return g_Messages;
    }

    // Colour read once per draw from buffer 1: the constant step.
    RenderPipelineDescriptor Describe(PixelFormat format = PixelFormatRGBA8Unorm, uint32_t samples = 1)
    {
        RenderPipelineDescriptor d;
        d.vertexFunction = library->newFunctionWithName("vmain");
        d.fragmentFunction = library->newFunctionWithName("fmain");
        d.colorAttachments[0].pixelFormat = format;
        d.sampleCount = samples;
        d.vertexDescriptor.attributes[0] = {VertexFormatFloat2, 0, 0};
        d.vertexDescriptor.layouts[0] = {8, VertexStepFunctionPerVertex, 1};
        d.vertexDescriptor.attributes[1] = {VertexFormatFloat4, 0, 1};
        d.vertexDescriptor.layouts[1] = {16, VertexStepFunctionConstant, 0};
        return d;
    }

    Ref<RenderPipelineState> Pipeline(const RenderPipelineDescriptor& d)
    {
        Error error;
        Ref<RenderPipelineState> p = device->newRenderPipelineStateWithDescriptor(d, &error);
        EXPECT_TRUE(p) << error.localizedDescription << ": " << error.localizedFailureReason;
        return p;
    }

    Ref<Texture> Target(uint32_t size, uint32_t samples = 1)
    {
        TextureDescriptor d = TextureDescriptor::texture2DDescriptor(PixelFormatRGBA8Unorm, size, size, false);
        if (samples > 1)
            d.textureType = TextureType2DMultisample, d.sampleCount = samples;
        return device->newTextureWithDescriptor(d);
    }

    // One pass cleared to `clear` over `target` (resolved into `resolve` when given), `draw` encoded in it.
    void Pass(Texture* target, ClearColor clear, const std::function<void(RenderCommandEncoder&)>& draw, Texture* resolve = nullptr)
    {
        RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = Ref<Texture>::retained(target);
        pass.colorAttachments[0].loadAction = LoadActionClear;
        pass.colorAttachments[0].clearColor = clear;
        pass.colorAttachments[0].storeAction = resolve != nullptr ? StoreActionMultisampleResolve : StoreActionStore;
        pass.colorAttachments[0].resolveTexture = Ref<Texture>::retained(resolve);
        Ref<CommandBuffer> cb = queue->commandBuffer();
        Ref<RenderCommandEncoder> enc = cb->renderCommandEncoderWithDescriptor(pass);
        ASSERT_TRUE(enc);
        draw(*enc);
        enc->endEncoding();
        cb->commit();
        cb->waitUntilCompleted();
        EXPECT_EQ(0u, device->takeGLError());
    }

    // Binds positions and one colour, then draws them as a triangle list.
    void DrawTriangles(RenderCommandEncoder& enc, RenderPipelineState* pipeline, const std::vector<float>& xy, const float (&color)[4])
    {
        Ref<Buffer> positions = device->newBufferWithBytes(xy.data(), xy.size() * 4);
        Ref<Buffer> colors = device->newBufferWithBytes(color, 16);
        enc.setRenderPipelineState(pipeline);
        enc.setVertexBuffer(positions.get(), 0, 0);
        enc.setVertexBuffer(colors.get(), 0, 1);
        enc.drawPrimitives(PrimitiveTypeTriangle, 0, static_cast<uint32_t>(xy.size() / 2));
    }

    std::vector<Pixel> Read(Texture* t)
    {
        std::vector<Pixel> out(static_cast<size_t>(t->width()) * t->height());
        EXPECT_TRUE(t->getBytes(out.data(), t->width() * 4, Region::Make2D(0, 0, t->width(), t->height()), 0));
        return out;
    }

    Ref<Device> device;
    Ref<CommandQueue> queue;
    Ref<Library> library;
};

const float kWhiteColor[4] = {1, 1, 1, 1};

TEST_F(MetalLayerDrawTest, WindingIsSeenInThePictureWithRowZeroOnTop)
{
    // Top left, top right, bottom left: clockwise as the picture shows it.
    const std::vector<float> clockwise = {-1, 1, 1, 1, -1, -1};
    struct Case
    {
        Winding winding;
        CullMode cull;
        bool drawn;
    };
    const Case cases[] = {
        {WindingClockwise, CullModeBack, true},          {WindingClockwise, CullModeFront, false},
        {WindingCounterClockwise, CullModeBack, false},  {WindingCounterClockwise, CullModeFront, true},
        {WindingCounterClockwise, CullModeNone, true},
    };
    Ref<RenderPipelineState> pipeline = Pipeline(Describe());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "winding " << c.winding << " cull " << c.cull);
        Ref<Texture> target = Target(8);
        Pass(target.get(), {0, 0, 0, 1}, [&](RenderCommandEncoder& enc) {
            enc.setFrontFacingWinding(c.winding);
            enc.setCullMode(c.cull);
            DrawTriangles(enc, pipeline.get(), clockwise, kWhiteColor);
        });
        const std::vector<Pixel> px = Read(target.get());
        EXPECT_EQ(c.drawn ? kWhite : kBlack, px[1 * 8 + 1]);  // row 1, column 1: inside
        EXPECT_EQ(kBlack, px[6 * 8 + 6]);                     // the other half
    }
}

TEST_F(MetalLayerDrawTest, ViewportOriginIsTheTopLeftCorner)
{
    Ref<RenderPipelineState> pipeline = Pipeline(Describe());
    Ref<Texture> target = Target(8);
    Pass(target.get(), {0, 0, 0, 1}, [&](RenderCommandEncoder& enc) {
        enc.setViewport({0, 0, 4, 4, 0, 1});
        DrawTriangles(enc, pipeline.get(), {-1, 1, 1, 1, -1, -1, 1, 1, 1, -1, -1, -1}, kWhiteColor);
    });
    const std::vector<Pixel> px = Read(target.get());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(x < 4 && y < 4 ? kWhite : kBlack, px[y * 8 + x]) << "row " << y << " column " << x;
}

TEST_F(MetalLayerDrawTest, WriteMaskFourteenKeepsTheClearsAlphaAndBlendingFollowsThePipeline)
{
    struct Case
    {
        uint32_t writeMask;
        bool blending;
        float color[4];
        Pixel expected;
    };
    // Cleared to (0, 0, 1, 0.5).
    const Case cases[] = {
        {14, false, {1, 1, 1, 1}, {255, 255, 255, 128}},
        {15, false, {1, 1, 1, 1}, {255, 255, 255, 255}},
        {8, false, {1, 1, 1, 1}, {255, 0, 255, 128}},
        // Source alpha over: 0.5 red over the clear's blue.
        {15, true, {1, 0, 0, 0.5f}, {128, 0, 128, 191}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mask " << c.writeMask << " blending " << c.blending);
        RenderPipelineDescriptor d = Describe();
        d.colorAttachments[0].writeMask = c.writeMask;
        if (c.blending)
        {
            auto& a = d.colorAttachments[0];
            a.blendingEnabled = true;
            a.sourceRGBBlendFactor = BlendFactorSourceAlpha, a.destinationRGBBlendFactor = BlendFactorOneMinusSourceAlpha;
            a.sourceAlphaBlendFactor = BlendFactorOne, a.destinationAlphaBlendFactor = BlendFactorOneMinusSourceAlpha;
        }
        Ref<RenderPipelineState> pipeline = Pipeline(d);
        Ref<Texture> target = Target(4);
        Pass(target.get(), {0, 0, 1, 0.5}, [&](RenderCommandEncoder& enc) {
            DrawTriangles(enc, pipeline.get(), {-1, 1, 3, 1, -1, -3}, c.color);
        });
        const Pixel p = Read(target.get())[5];
        // Unorm rounding of the halves may land on either neighbour.
        EXPECT_NEAR(c.expected.r, p.r, 1);
        EXPECT_NEAR(c.expected.g, p.g, 1);
        EXPECT_NEAR(c.expected.b, p.b, 1);
        EXPECT_NEAR(c.expected.a, p.a, 1);
    }
}

TEST_F(MetalLayerDrawTest, FourSamplesBlendOnlyThePixelsTheEdgeCrosses)
{
    Ref<RenderPipelineState> pipeline = Pipeline(Describe(PixelFormatRGBA8Unorm, 4));
    Ref<Texture> ms = Target(8, 4);
    Ref<Texture> resolved = Target(8);
    ASSERT_TRUE(ms && resolved);
    // The lower-left half: its edge runs from the top-left corner to the bottom-right one.
    Pass(ms.get(), {0, 0, 0, 1}, [&](RenderCommandEncoder& enc) { DrawTriangles(enc, pipeline.get(), {-1, 1, 1, -1, -1, -1}, kWhiteColor); },
         resolved.get());
    const std::vector<Pixel> px = Read(resolved.get());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const Pixel p = px[y * 8 + x];
            SCOPED_TRACE(testing::Message() << "row " << y << " column " << x << " " << p);
            if (x == y)
            {
                EXPECT_GT(p.r, 0);
                EXPECT_LT(p.r, 255);
                EXPECT_EQ(p.r, p.g);
                EXPECT_EQ(p.r, p.b);
            }
            else
                EXPECT_EQ(y > x ? kWhite : kBlack, p);
        }
}

TEST_F(MetalLayerDrawTest, AnInputBoundToTheDefaultBufferReadsItsFourFloats)
{
    // A float target shows the value itself.
    Ref<RenderPipelineState> pipeline = Pipeline(Describe(PixelFormatRGBA32Float));
    Ref<Texture> target = device->newTextureWithDescriptor(TextureDescriptor::texture2DDescriptor(PixelFormatRGBA32Float, 2, 2, false));
    Pass(target.get(), {0.25, 0.25, 0.25, 0.25}, [&](RenderCommandEncoder& enc) {
        DrawTriangles(enc, pipeline.get(), {-1, 1, 3, 1, -1, -3}, kWhiteColor);
    });
    float out[16] = {};
    ASSERT_TRUE(target->getBytes(out, 32, Region::Make2D(0, 0, 2, 2), 0));
    for (float v : out)
        EXPECT_EQ(1.0f, v);
}

TEST_F(MetalLayerDrawTest, AWireframeQuadLightsItsEdgesNotItsTriangles)
{
    Ref<RenderPipelineState> pipeline = Pipeline(Describe());
    Ref<Texture> target = Target(16);
    // Corners on pixel centres 4.5 and 11.5; the shared edge runs from top left to bottom right.
    const float e = 0.4375f;
    const float xy[] = {-e, e, e, e, e, -e, -e, -e};
    const uint16_t indices[] = {0, 1, 2, 2, 3, 0};
    Ref<Buffer> positions = device->newBufferWithBytes(xy, sizeof(xy));
    Ref<Buffer> colors = device->newBufferWithBytes(kWhiteColor, 16);
    Ref<Buffer> indexBuffer = device->newBufferWithBytes(indices, sizeof(indices));
    Pass(target.get(), {0, 0, 0, 1}, [&](RenderCommandEncoder& enc) {
        enc.setRenderPipelineState(pipeline.get());
        enc.setVertexBuffer(positions.get(), 0, 0);
        enc.setVertexBuffer(colors.get(), 0, 1);
        enc.setTriangleFillMode(TriangleFillModeLines);
        enc.drawIndexedPrimitives(PrimitiveTypeTriangle, 6, IndexTypeUInt16, indexBuffer.get(), 0);
    });
    const std::vector<Pixel> px = Read(target.get());
    const struct
    {
        int x, y;
        bool lit;
    } points[] = {{8, 4, true}, {4, 8, true}, {11, 8, true}, {8, 11, true}, {7, 7, true}, {9, 6, false}, {6, 9, false}, {1, 1, false}};
    for (const auto& p : points)
        EXPECT_EQ(p.lit ? kWhite : kBlack, px[p.y * 16 + p.x]) << "row " << p.y << " column " << p.x;
}

TEST_F(MetalLayerDrawTest, DrawsOutsideTheirBuffersOrWithoutPipelineAreRefused)
{
    Ref<RenderPipelineState> pipeline = Pipeline(Describe());
    Ref<Texture> target = Target(4);
    const float xy[] = {-1, 1, 3, 1, -1, -3};
    const uint16_t indices[] = {0, 1, 2, 3};
    Ref<Buffer> positions = device->newBufferWithBytes(xy, sizeof(xy));
    Ref<Buffer> colors = device->newBufferWithBytes(kWhiteColor, 16);
    Ref<Buffer> indexBuffer = device->newBufferWithBytes(indices, sizeof(indices));
    const std::function<void(RenderCommandEncoder&)> draws[] = {
        [&](RenderCommandEncoder& enc) { enc.drawPrimitives(PrimitiveTypeTriangle, 0, 3); },  // no pipeline
        [&](RenderCommandEncoder& enc) { enc.drawPrimitives(PrimitiveTypeTriangle, 1, 3); },  // vertex 3 of 3
        [&](RenderCommandEncoder& enc) { enc.drawIndexedPrimitives(PrimitiveTypeTriangle, 3, IndexTypeUInt16, indexBuffer.get(), 4); },
        [&](RenderCommandEncoder& enc) { enc.drawIndexedPrimitives(PrimitiveTypeTriangle, 3, IndexTypeUInt32, indexBuffer.get(), 0); },
        [&](RenderCommandEncoder& enc) { enc.drawIndexedPrimitives(PrimitiveTypeTriangle, 3, IndexTypeUInt16, indexBuffer.get(), 1); },
    };
    for (size_t i = 0; i < std::size(draws); ++i)
    {
        SCOPED_TRACE(testing::Message() << "draw " << i);
        const size_t before = Messages().size();
        Pass(target.get(), {0, 0, 0, 1}, [&](RenderCommandEncoder& enc) {
            if (i > 0)
                enc.setRenderPipelineState(pipeline.get());
            enc.setVertexBuffer(positions.get(), 0, 0);
            enc.setVertexBuffer(colors.get(), 0, 1);
            draws[i](enc);
        });
        EXPECT_EQ(before + 1, Messages().size());
        EXPECT_EQ(kBlack, Read(target.get())[5]);
    }
}

TEST_F(MetalLayerDrawTest, PipelinesAreRefusedWithAReason)
{
    struct Case
    {
        const char* name;
        std::function<void(RenderPipelineDescriptor&)> change;
        const char* description;
        const char* reasonPart;
    };
    Ref<Library> broken = device->newLibraryWithGLSLFunctions({{"bad", FunctionTypeFragment, "#version 310 es\nvoid main() { x = 1; }\n"},
                                                               {"uint", FunctionTypeFragment,
                                                                "#version 310 es\nlayout(location = 0) out highp uvec4 o;\nvoid main() { o = uvec4(1u); }\n"}});
    ASSERT_TRUE(broken);
    const Case cases[] = {
        {"undescribed input", [](RenderPipelineDescriptor& d) { d.vertexDescriptor.attributes[1] = {}; }, "Pipeline creation failed",
         "vertex attribute 1"},
        {"buffer without layout", [](RenderPipelineDescriptor& d) { d.vertexDescriptor.layouts[0] = {0, VertexStepFunctionPerVertex, 1}; },
         "Pipeline creation failed", "buffer 0 has no layout"},
        {"no vertex function", [](RenderPipelineDescriptor& d) { d.vertexFunction = Ref<Function>(); }, "Pipeline creation failed",
         "no vertex function"},
        {"fragment does not compile", [&](RenderPipelineDescriptor& d) { d.fragmentFunction = broken->newFunctionWithName("bad"); },
         "Compilation failed", "fragment function \"bad\""},
        // An output must suit its attachment's format.
        {"float output, integer attachment", [](RenderPipelineDescriptor& d) { d.colorAttachments[0].pixelFormat = PixelFormatRGBA32Uint; },
         "Pipeline creation failed", "fragment output 0 is not an integer but colour attachment 0's pixel format 123 is"},
        {"integer output, float attachment", [&](RenderPipelineDescriptor& d) { d.fragmentFunction = broken->newFunctionWithName("uint"); },
         "Pipeline creation failed", "fragment output 0 is an integer but colour attachment 0's pixel format 70 is not"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderPipelineDescriptor d = Describe();
        c.change(d);
        Error error;
        EXPECT_FALSE(device->newRenderPipelineStateWithDescriptor(d, &error));
        EXPECT_EQ(c.description, error.localizedDescription);
        EXPECT_NE(std::string::npos, error.localizedFailureReason.find(c.reasonPart)) << error.localizedFailureReason;
    }
    EXPECT_FALSE(device->newLibraryWithGLSLFunctions({{"a", FunctionTypeVertex, kVertex}, {"a", FunctionTypeFragment, kFragment}}));
    EXPECT_FALSE(library->newFunctionWithName("missing"));
    // Outputs to attachments without a format are dropped, as in a depth-only pass; matching kinds pass.
    RenderPipelineDescriptor depthOnly = Describe(PixelFormatInvalid);
    depthOnly.depthAttachmentPixelFormat = PixelFormatDepth32Float;
    EXPECT_TRUE(Pipeline(depthOnly));
    RenderPipelineDescriptor integer = Describe(PixelFormatRGBA32Uint);
    integer.fragmentFunction = broken->newFunctionWithName("uint");
    EXPECT_TRUE(Pipeline(integer));
}
}  // namespace
