// The shading-language subset, translated and drawn on the real ES 3.2 context: every value is read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Metal/PlatformMetal.h"

using namespace plat::mtl;

namespace
{
const char* kPrelude = "#include <metal_stdlib>\nusing namespace metal;\n";

// A triangle over the whole target; `fragment` follows.
const char* kCover = R"(struct In { float2 p [[attribute(0)]]; };
struct Out { float4 position [[position]]; };
vertex Out vmain(In in [[stage_in]]) {
    Out o;
    o.position = float4(in.p, 0.0, 1.0);
    return o;
}
)";

class MetalTranslatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = Device::CreateSystemDefaultDevice();
        ASSERT_TRUE(device) << "no Metal layer device on this machine";
        queue = device->newCommandQueue();
    }

    // Draws the cover triangle with `fragment` into `count` 1 x 1 RGBA32Float targets; their pixels.
    std::vector<std::vector<float>> Draw(const std::string& fragment, int count, Buffer* constants = nullptr, Texture* texture = nullptr,
                                         SamplerState* sampler = nullptr)
    {
        Error error;
        Ref<Library> library = device->newLibraryWithSource(std::string(kPrelude) + kCover + fragment, &error);
        EXPECT_TRUE(library) << error.localizedFailureReason;
        if (!library)
            return {};
        RenderPipelineDescriptor d;
        d.vertexFunction = library->newFunctionWithName("vmain");
        d.fragmentFunction = library->newFunctionWithName("fmain");
        d.vertexDescriptor.attributes[0] = {VertexFormatFloat2, 0, 0};
        d.vertexDescriptor.layouts[0] = {8, VertexStepFunctionPerVertex, 1};
        RenderPassDescriptor pass;
        std::vector<Ref<Texture>> targets;
        for (int i = 0; i < count; ++i)
        {
            d.colorAttachments[i].pixelFormat = PixelFormatRGBA32Float;
            targets.push_back(device->newTextureWithDescriptor(TextureDescriptor::texture2DDescriptor(PixelFormatRGBA32Float, 1, 1, false)));
            pass.colorAttachments[i].texture = targets.back();
            pass.colorAttachments[i].loadAction = LoadActionClear;
            pass.colorAttachments[i].clearColor = {9, 9, 9, 9};
        }
        Ref<RenderPipelineState> pipeline = device->newRenderPipelineStateWithDescriptor(d, &error);
        EXPECT_TRUE(pipeline) << error.localizedDescription << ": " << error.localizedFailureReason;
        if (!pipeline)
            return {};
        const float xy[] = {-1, 1, 3, 1, -1, -3};
        Ref<Buffer> positions = device->newBufferWithBytes(xy, sizeof(xy));
        Ref<CommandBuffer> cb = queue->commandBuffer();
        Ref<RenderCommandEncoder> enc = cb->renderCommandEncoderWithDescriptor(pass);
        enc->setRenderPipelineState(pipeline.get());
        enc->setVertexBuffer(positions.get(), 0, 0);
        if (constants != nullptr)
            enc->setFragmentBuffer(constants, 0, 0);
        if (texture != nullptr)
            enc->setFragmentTexture(texture, 0), enc->setFragmentSamplerState(sampler, 0);
        enc->drawPrimitives(PrimitiveTypeTriangle, 0, 3);
        enc->endEncoding();
        cb->commit();
        cb->waitUntilCompleted();
        EXPECT_EQ(0u, device->takeGLError());
        std::vector<std::vector<float>> out;
        for (const Ref<Texture>& t : targets)
        {
            std::vector<float> px(4);
            EXPECT_TRUE(t->getBytes(px.data(), 16, Region::Make2D(0, 0, 1, 1), 0));
            out.push_back(px);
        }
        return out;
    }

    Ref<Device> device;
    Ref<CommandQueue> queue;
};

TEST_F(MetalTranslatorTest, MathsBuiltInsKeepTheirMeaning)
{
    const auto px = Draw(R"(fragment float4 fmain() {
    return float4(fmod(-1, 0.75), rsqrt(4.0), saturate(1.5), atan2(1.0, -1.0));
}
)", 1);
    ASSERT_EQ(1u, px.size());
    EXPECT_FLOAT_EQ(-0.25f, px[0][0]);  // the sign of x, unlike a floored modulo (0.5)
    EXPECT_FLOAT_EQ(0.5f, px[0][1]);
    EXPECT_FLOAT_EQ(1.0f, px[0][2]);
    EXPECT_NEAR(2.3562f, px[0][3], 1e-4f);
}

TEST_F(MetalTranslatorTest, ConstantBuffersAreReadAtTheirOwnOffsets)
{
    // Offsets 0, 16, 24, 32, 48, 52, 64; 128 bytes.
    std::vector<uint8_t> bytes(128, 0xAB);
    auto put = [&](size_t offset, std::initializer_list<float> values) {
        for (float v : values)
            std::memcpy(&bytes[offset], &v, 4), offset += 4;
    };
    put(0, {1, 2, 3, 4});
    put(16, {5});
    put(24, {6, 7});
    put(32, {8, 9, 10});
    const uint16_t half = 0x4B00;  // 14.0
    std::memcpy(&bytes[48], &half, 2);
    put(52, {15, 16, 17});
    for (int i = 0; i < 16; ++i)
        put(64 + 4 * static_cast<size_t>(i), {100.0f + static_cast<float>(i)});
    Ref<Buffer> constants = device->newBufferWithBytes(bytes.data(), bytes.size());
    const auto px = Draw(R"(struct U { float4 a; float b; float2 c; float3 d; half e; float f[3]; float4x4 m; };
struct F {
    float4 c0 [[color(0)]];
    float4 c1 [[color(1)]];
    float4 c2 [[color(2)]];
    float4 c3 [[color(3)]];
    float4 c4 [[color(4)]];
};
fragment F fmain(constant U& u [[buffer(0)]]) {
    F o;
    o.c0 = u.a;
    o.c1 = float4(u.b, u.c, u.e);
    o.c2 = float4(u.d, u.f[0]);
    o.c3 = float4(u.f[1], u.f[2], u.m[0][1], u.m[3][2]);
    o.c4 = u.m[2];
    return o;
}
)", 5, constants.get());
    ASSERT_EQ(5u, px.size());
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), px[0]);
    EXPECT_EQ((std::vector<float>{5, 6, 7, 14}), px[1]);
    EXPECT_EQ((std::vector<float>{8, 9, 10, 15}), px[2]);
    EXPECT_EQ((std::vector<float>{16, 17, 101, 114}), px[3]);  // column 0 row 1, column 3 row 2
    EXPECT_EQ((std::vector<float>{108, 109, 110, 111}), px[4]);
}

TEST_F(MetalTranslatorTest, SampleOptionsPickTheLevel)
{
    // Level 0 red, level 1 green.
    Ref<Texture> texture = device->newTextureWithDescriptor(TextureDescriptor::texture2DDescriptor(PixelFormatRGBA8Unorm, 2, 2, true));
    ASSERT_TRUE(texture);
    const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    ASSERT_TRUE(texture->replaceRegion(Region::Make2D(0, 0, 2, 2), 0, red, 8));
    ASSERT_TRUE(texture->replaceRegion(Region::Make2D(0, 0, 1, 1), 1, green, 4));
    SamplerDescriptor d;
    d.mipFilter = SamplerMipFilterNearest;
    Ref<SamplerState> sampler = device->newSamplerStateWithDescriptor(d);
    const struct
    {
        const char* call;
        float red, green;
    } cases[] = {
        {"t.sample(s, float2(0.5))", 1, 0},
        {"t.sample(s, float2(0.5), level(1))", 0, 1},
        // One texel per pixel: level 0 unbiased, level 1 with a bias of 1.
        {"t.sample(s, in.position.xy * 0.5)", 1, 0},
        {"t.sample(s, in.position.xy * 0.5, bias(1.0))", 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        const auto px = Draw(std::string("fragment float4 fmain(Out in [[stage_in]], texture2d<float> t [[texture(0)]], sampler s [[sampler(0)]]) {\n    return ") +
                                 c.call + ";\n}\n",
                             1, nullptr, texture.get(), sampler.get());
        ASSERT_EQ(1u, px.size());
        EXPECT_EQ(c.red, px[0][0]);
        EXPECT_EQ(c.green, px[0][1]);
    }
}

TEST_F(MetalTranslatorTest, TextOutsideTheSubsetFailsWithItsLineAndColumn)
{
    struct Case
    {
        const char* name;
        const char* source;  // after the two prelude lines
        const char* error;
    };
    const Case cases[] = {
        {"unknown type", "fragment float4 f() {\n    floatt4 x = 1;\n    return x;\n}\n", "4:5: error: unknown type name 'floatt4'"},
        {"kernel", "kernel void k() {}\n", "3:1: error: kernel functions are not supported"},
        {"device pointer", "fragment float4 f(device float* p [[buffer(0)]]) { return float4(1.0); }\n",
         "3:19: error: the device address space is not supported"},
        {"missing semicolon", "fragment float4 f() {\n    float4 x = float4(1.0)\n    return x;\n}\n", "4:27: error: expected ';'"},
        {"undeclared name", "fragment float4 f() {\n    return y;\n}\n", "4:12: error: use of undeclared identifier 'y'"},
        {"attribute twice", "struct In {\n    float2 p [[attribute(0)]];\n    float2 q [[attribute(0)]];\n};\n",
         "5:14: error: attribute 0 given twice"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Error error;
        EXPECT_FALSE(device->newLibraryWithSource(std::string(kPrelude) + c.source, &error));
        EXPECT_EQ("Compilation failed", error.localizedDescription);
        EXPECT_EQ(c.error, error.localizedFailureReason);
    }
}
}  // namespace
