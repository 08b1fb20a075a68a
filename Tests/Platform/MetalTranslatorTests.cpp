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

// Each test gets its own device and queue. Draw carries a fragment function the whole way from
// source text to pixels that are read back; tests that need another vertex function, other offsets
// or several draws build the same chain by hand.
class MetalTranslatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so the tests use device
        // and queue without checking them again.
        device = Device::CreateSystemDefaultDevice();
        ASSERT_TRUE(device) << "no Metal layer device on this machine";
        queue = device->newCommandQueue();
    }

    // Draws the cover triangle with `fragment` into `count` 1 x 1 RGBA32Float targets; their pixels.
    std::vector<std::vector<float>> Draw(const std::string& fragment, int count, Buffer* constants = nullptr, Texture* texture = nullptr,
                                         SamplerState* sampler = nullptr)
    {
        Error error;
        // The test's text comes after kCover, so a fragment function may take the struct Out
        // declared there as its stage input.
        Ref<Library> library = device->newLibraryWithSource(std::string(kPrelude) + kCover + fragment, &error);
        EXPECT_TRUE(library) << error.localizedFailureReason;
        // ASSERT macros cannot be used in a function that returns a value, hence EXPECT and an
        // early return. Callers must check the size of the result before they index it, since a
        // failed build gives an empty vector.
        if (!library)
            return {};
        RenderPipelineDescriptor d;
        d.vertexFunction = library->newFunctionWithName("vmain");
        d.fragmentFunction = library->newFunctionWithName("fmain");
        // One float2 position per vertex from buffer 0; the stride of 8 below is its two floats of
        // 4 bytes.
        d.vertexDescriptor.attributes[0] = {VertexFormatFloat2, 0, 0};
        d.vertexDescriptor.layouts[0] = {8, VertexStepFunctionPerVertex, 1};
        RenderPassDescriptor pass;
        std::vector<Ref<Texture>> targets;
        for (int i = 0; i < count; ++i)
        {
            // The pixel format is set on the pipeline and on the texture, and the two have to
            // agree for every target.
            d.colorAttachments[i].pixelFormat = PixelFormatRGBA32Float;
            targets.push_back(device->newTextureWithDescriptor(TextureDescriptor::texture2DDescriptor(PixelFormatRGBA32Float, 1, 1, false)));
            pass.colorAttachments[i].texture = targets.back();
            pass.colorAttachments[i].loadAction = LoadActionClear;
            // No test expects a pixel of four nines, so a draw that misses its target cannot pass
            // for a result.
            pass.colorAttachments[i].clearColor = {9, 9, 9, 9};
        }
        Ref<RenderPipelineState> pipeline = device->newRenderPipelineStateWithDescriptor(d, &error);
        EXPECT_TRUE(pipeline) << error.localizedDescription << ": " << error.localizedFailureReason;
        if (!pipeline)
            return {};
        // The corners (-1, 1), (3, 1) and (-1, -3) enclose the whole clip square from -1 to 1,
        // whose corner (1, -1) lies just on the long edge. Three vertices are enough and no inner
        // edge crosses the pixel.
        const float xy[] = {-1, 1, 3, 1, -1, -3};
        Ref<Buffer> positions = device->newBufferWithBytes(xy, sizeof(xy));
        Ref<CommandBuffer> cb = queue->commandBuffer();
        Ref<RenderCommandEncoder> enc = cb->renderCommandEncoderWithDescriptor(pass);
        enc->setRenderPipelineState(pipeline.get());
        enc->setVertexBuffer(positions.get(), 0, 0);
        if (constants != nullptr)
            enc->setFragmentBuffer(constants, 0, 0);
        // The texture decides for both bindings: a sampler passed without a texture is not bound.
        if (texture != nullptr)
            enc->setFragmentTexture(texture, 0), enc->setFragmentSamplerState(sampler, 0);
        enc->drawPrimitives(PrimitiveTypeTriangle, 0, 3);
        enc->endEncoding();
        cb->commit();
        // The pixels are read by the CPU below, so the draw has to be finished first.
        cb->waitUntilCompleted();
        // An error here fails the test but does not stop it, so the pixels are still returned and
        // compared.
        EXPECT_EQ(0u, device->takeGLError());
        std::vector<std::vector<float>> out;
        for (const Ref<Texture>& t : targets)
        {
            // One RGBA32Float pixel is 4 floats, and its 16 bytes are also the row length given to
            // getBytes.
            std::vector<float> px(4);
            EXPECT_TRUE(t->getBytes(px.data(), 16, Region::Make2D(0, 0, 1, 1), 0));
            out.push_back(px);
        }
        return out;
    }

    // Declared before the queue, so the queue's reference is dropped first when the fixture is
    // destroyed.
    Ref<Device> device;
    Ref<CommandQueue> queue;
};

TEST_F(MetalTranslatorTest, MathsBuiltInsKeepTheirMeaning)
{
    // The integer literal -1 beside a float one is deliberate input: GLSL ES does not convert int
    // to float by itself, so the translated call has to. fmod truncates the quotient: -1 / 0.75 is
    // -1.33, cut to -1, which leaves -1 + 0.75 = -0.25.
    const auto px = Draw(R"(fragment float4 fmain() {
    return float4(fmod(-1, 0.75), rsqrt(4.0), saturate(1.5), atan2(1.0, -1.0));
}
)", 1);
    // Draw returns an empty vector when the build fails; stopping here keeps the indexing below in
    // range.
    ASSERT_EQ(1u, px.size());
    EXPECT_FLOAT_EQ(-0.25f, px[0][0]);  // the sign of x, unlike a floored modulo (0.5)
    EXPECT_FLOAT_EQ(0.5f, px[0][1]);
    EXPECT_FLOAT_EQ(1.0f, px[0][2]);
    // The angle of the point (-1, 1) is three quarters of pi. Shader trigonometry is less exact
    // than the other three results, hence the wider tolerance.
    EXPECT_NEAR(2.3562f, px[0][3], 1e-4f);
}

TEST_F(MetalTranslatorTest, ConstantBuffersAreReadAtTheirOwnOffsets)
{
    // Offsets 0, 16, 24, 32, 48, 52, 64; 128 bytes.
    std::vector<uint8_t> bytes(128, 0xAB);
    // Writes the values as consecutive floats. The offset is the lambda's own copy, so moving it
    // on by 4 per value does not touch the caller's. Bytes that are never put keep the 0xAB fill,
    // so a member read from padding gives a wrong number instead of a plausible zero.
    auto put = [&](size_t offset, std::initializer_list<float> values) {
        for (float v : values)
            std::memcpy(&bytes[offset], &v, 4), offset += 4;
    };
    put(0, {1, 2, 3, 4});
    put(16, {5});
    // A float2 is aligned to 8: the float before it ends at 20, so bytes 20 to 23 are padding.
    put(24, {6, 7});
    // A float3 takes 16 bytes in Metal, not 12, so the next member starts at 48 although the
    // values end at 44.
    put(32, {8, 9, 10});
    // The exponent bits are 18, less the bias of 15 gives 3; the fraction is 768 / 1024. So 1.75 *
    // 8 = 14.
    const uint16_t half = 0x4B00;  // 14.0
    std::memcpy(&bytes[48], &half, 2);
    // The half ends at 50 and the float array is aligned to 4, so it starts at 52. Its elements
    // lie 4 bytes apart, not 16 as in a std140 block.
    put(52, {15, 16, 17});
    // Element i of the matrix holds 100 + i, stored column by column, so the value read tells its
    // place: column i / 4, row i % 4. For instance m[3][2] is element 14 and reads 114.
    for (int i = 0; i < 16; ++i)
        put(64 + 4 * static_cast<size_t>(i), {100.0f + static_cast<float>(i)});
    Ref<Buffer> constants = device->newBufferWithBytes(bytes.data(), bytes.size());
    // Five targets of four floats bring out every member in one draw, with the half and the array
    // elements mixed among others so that a shifted read shows up beside correct neighbours.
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
    // Indexing the matrix once yields a column: m[2] is elements 8 to 11, not every fourth value
    // from 2.
    EXPECT_EQ((std::vector<float>{108, 109, 110, 111}), px[4]);
}

// Constants of successive draws side by side in one buffer, across the 8 KiB steps where a draw's
// buffer range starts anew, next to a block of more than 8 KiB: each draw reads its own.
TEST_F(MetalTranslatorTest, EachDrawReadsItsOwnConstantsWhereverTheySitInTheBuffer)
{
    Error error;
    // Index 1 names a different buffer in each function, and the fragment indices skip 2, so
    // bindings have to be kept by stage and by the declared index. Big is 600 * 16 = 9600 bytes,
    // more than one 8 KiB step.
    Ref<Library> library = device->newLibraryWithSource(std::string(kPrelude) + R"(struct In { float2 p [[attribute(0)]]; };
struct Out { float4 position [[position]]; };
struct Shift { float x; };
struct Color { float4 c; };
struct Big { float4 v[600]; };
vertex Out vmain(In in [[stage_in]], constant Shift& s [[buffer(1)]]) {
    Out o;
    o.position = float4(in.p.x + s.x, in.p.y, 0.0, 1.0);
    return o;
}
fragment float4 fmain(constant Color& a [[buffer(0)]], constant Big& big [[buffer(1)]], constant Color& b [[buffer(3)]]) {
    return a.c + b.c + float4(0.0, 0.0, 0.0, big.v[599].w);
}
)",
                                                           &error);
    ASSERT_TRUE(library) << error.localizedFailureReason;
    RenderPipelineDescriptor d;
    d.vertexFunction = library->newFunctionWithName("vmain");
    d.fragmentFunction = library->newFunctionWithName("fmain");
    d.vertexDescriptor.attributes[0] = {VertexFormatFloat2, 0, 0};
    d.vertexDescriptor.layouts[0] = {8, VertexStepFunctionPerVertex, 1};
    d.colorAttachments[0].pixelFormat = PixelFormatRGBA32Float;
    Ref<RenderPipelineState> pipeline = device->newRenderPipelineStateWithDescriptor(d, &error);
    ASSERT_TRUE(pipeline) << error.localizedDescription << ": " << error.localizedFailureReason;
    Ref<Texture> target = device->newTextureWithDescriptor(TextureDescriptor::texture2DDescriptor(PixelFormatRGBA32Float, 4, 1, false));

    // A thin triangle over the centre of pixel 0 of 4; each draw moves it right by its shift.
    const float xy[] = {-0.95f, -1, -0.55f, -1, -0.75f, 3};
    // Pixels of a target 4 wide are 0.5 apart in clip space, the first centred on x = -0.75. At
    // the height of that centre, y = 0, the triangle spans -0.9 to -0.6, so it covers this one
    // centre and no neighbour's.
    Ref<Buffer> positions = device->newBufferWithBytes(xy, sizeof(xy));
    std::vector<float> words(32768 / 4, -50.0f);  // what no draw should read
    // Two Big blocks one after the other, each given 9728 bytes: 9600 rounded up to a multiple of
    // 256, as all the offsets used here are.
    std::vector<float> bigWords(2 * 9728 / 4, -50.0f);
    // Byte offsets per draw. Draws 0 and 1 stay within the first 8 KiB; draw 2 has b at 7936, just
    // before the step at 8192, and a at 8448, just past it; draw 3 has a just past 16384 and b
    // exactly on 24576. No two of the ranges overlap.
    const size_t shiftAt[4] = {1024, 1280, 9216, 17152}, aAt[4] = {0, 256, 8448, 16640}, bAt[4] = {512, 768, 7936, 24576};
    // Draws alternate between the two blocks, so a block left bound from the draw before gives the
    // wrong fourth component.
    const size_t bigAt[4] = {0, 9728, 0, 9728};
    for (size_t k = 0; k < 4; ++k)
    {
        const float f = static_cast<float>(k);
        // A shift of 0.5 is one pixel of the four: draw 3 moves by 1.5, from -0.75 to 0.75, the
        // centre of the last pixel.
        words[shiftAt[k] / 4] = 0.5f * f;
        // Each source fills its own components: a the first two, b the third, the big block the
        // fourth. The sum in the shader therefore shows which binding was wrong.
        const float a[4] = {f, 10 * f, 0, 0}, b[4] = {0, 0, 100 + f, 0};
        std::memcpy(&words[aAt[k] / 4], a, 16);
        std::memcpy(&words[bAt[k] / 4], b, 16);
    }
    // Component w of the last vector, at byte 599 * 16 + 12 = 9596 of its block. These are the
    // last 4 of the 9600 bytes, so a range bound too short would miss them.
    bigWords[(0 + 599 * 16 + 12) / 4] = 1000;
    bigWords[(9728 + 599 * 16 + 12) / 4] = 2000;
    Ref<Buffer> constants = device->newBufferWithBytes(words.data(), words.size() * 4);
    Ref<Buffer> big = device->newBufferWithBytes(bigWords.data(), bigWords.size() * 4);

    RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = target;
    pass.colorAttachments[0].loadAction = LoadActionClear;
    pass.colorAttachments[0].clearColor = {9, 9, 9, 9};
    Ref<CommandBuffer> cb = queue->commandBuffer();
    Ref<RenderCommandEncoder> enc = cb->renderCommandEncoderWithDescriptor(pass);
    enc->setRenderPipelineState(pipeline.get());
    enc->setVertexBuffer(positions.get(), 0, 0);
    for (size_t k = 0; k < 4; ++k)
    {
        // Only offsets and buffers change between the draws, all within one encoder. Each draw has
        // to keep the bindings set just before it, even though they are replaced before the
        // command buffer is committed.
        enc->setVertexBuffer(constants.get(), shiftAt[k], 1);
        enc->setFragmentBuffer(constants.get(), aAt[k], 0);
        enc->setFragmentBuffer(big.get(), bigAt[k], 1);
        enc->setFragmentBuffer(constants.get(), bAt[k], 3);
        enc->drawPrimitives(PrimitiveTypeTriangle, 0, 3);
    }
    enc->endEncoding();
    cb->commit();
    cb->waitUntilCompleted();
    EXPECT_EQ(0u, device->takeGLError());
    std::vector<float> px(16);
    // The whole row is read in one go: 4 pixels of 16 bytes.
    ASSERT_TRUE(target->getBytes(px.data(), 64, Region::Make2D(0, 0, 4, 1), 0));
    // Pixel k belongs to draw k. Draw 2, for instance, gives a = (2, 20), 102 from b and 1000 from
    // the first big block.
    EXPECT_EQ((std::vector<float>{0, 0, 100, 1000, 1, 10, 101, 2000, 2, 20, 102, 1000, 3, 30, 103, 2000}), px);
}

// Draws whose constants sit far apart in one large buffer: the windows they are read through move
// (at and past every window boundary a driver may choose), and each draw still reads its own.
TEST_F(MetalTranslatorTest, ConstantsFarApartInALargeBufferAreEachReadThroughTheirWindow)
{
    Error error;
    // One small block per stage is enough here: what matters is how far apart the two lie in the
    // buffer, not their size.
    Ref<Library> library = device->newLibraryWithSource(std::string(kPrelude) + R"(struct In { float2 p [[attribute(0)]]; };
struct Out { float4 position [[position]]; };
struct Shift { float x; };
struct Color { float4 c; };
vertex Out vmain(In in [[stage_in]], constant Shift& s [[buffer(1)]]) {
    Out o;
    o.position = float4(in.p.x + s.x, in.p.y, 0.0, 1.0);
    return o;
}
fragment float4 fmain(constant Color& a [[buffer(0)]]) { return a.c; }
)",
                                                           &error);
    ASSERT_TRUE(library) << error.localizedFailureReason;
    RenderPipelineDescriptor d;
    d.vertexFunction = library->newFunctionWithName("vmain");
    d.fragmentFunction = library->newFunctionWithName("fmain");
    d.vertexDescriptor.attributes[0] = {VertexFormatFloat2, 0, 0};
    d.vertexDescriptor.layouts[0] = {8, VertexStepFunctionPerVertex, 1};
    d.colorAttachments[0].pixelFormat = PixelFormatRGBA32Float;
    Ref<RenderPipelineState> pipeline = device->newRenderPipelineStateWithDescriptor(d, &error);
    ASSERT_TRUE(pipeline) << error.localizedDescription << ": " << error.localizedFailureReason;
    Ref<Texture> target = device->newTextureWithDescriptor(TextureDescriptor::texture2DDescriptor(PixelFormatRGBA32Float, 4, 1, false));

    const float xy[] = {-0.95f, -1, -0.55f, -1, -0.75f, 3};
    Ref<Buffer> positions = device->newBufferWithBytes(xy, sizeof(xy));
    // 256 KiB of words, so that the offsets below can lie several 64 KiB windows apart.
    std::vector<float> words(262144 / 4, -50.0f);  // what no draw should read
    // Just before and after 8 KiB and 56 KiB steps, and far past a 64 KiB window.
    const size_t shiftAt[4] = {8192 - 256, 57344, 65536 + 8192, 196608 + 256}, colorAt[4] = {57344 - 256, 8192, 131072 + 57344, 65536 - 256};
    // In draw 2 the shift at 73728 and the colour at 188416 are 114688 bytes apart, too far for
    // one 64 KiB window to hold both. The colour offsets also go back, from 57088 to 8192 and from
    // 188416 to 65280, so a window has to move down as well as up.
    for (size_t k = 0; k < 4; ++k)
    {
        const float f = static_cast<float>(k);
        // Offsets are in bytes while the vector holds floats, hence the division by 4. The shift
        // places draw k on pixel k.
        words[shiftAt[k] / 4] = 0.5f * f;
        // The first three components name the draw; the fourth is the same for all.
        const float c[4] = {f, 10 * f, 100 + f, 1000};
        std::memcpy(&words[colorAt[k] / 4], c, 16);
    }
    Ref<Buffer> constants = device->newBufferWithBytes(words.data(), words.size() * 4);

    RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = target;
    pass.colorAttachments[0].loadAction = LoadActionClear;
    pass.colorAttachments[0].clearColor = {9, 9, 9, 9};
    Ref<CommandBuffer> cb = queue->commandBuffer();
    Ref<RenderCommandEncoder> enc = cb->renderCommandEncoderWithDescriptor(pass);
    enc->setRenderPipelineState(pipeline.get());
    enc->setVertexBuffer(positions.get(), 0, 0);
    for (size_t k = 0; k < 4; ++k)
    {
        // The stages are bound at unrelated offsets of the same buffer, so each needs a window of
        // its own.
        enc->setVertexBuffer(constants.get(), shiftAt[k], 1);
        enc->setFragmentBuffer(constants.get(), colorAt[k], 0);
        enc->drawPrimitives(PrimitiveTypeTriangle, 0, 3);
    }
    enc->endEncoding();
    cb->commit();
    cb->waitUntilCompleted();
    EXPECT_EQ(0u, device->takeGLError());
    std::vector<float> px(16);
    ASSERT_TRUE(target->getBytes(px.data(), 64, Region::Make2D(0, 0, 4, 1), 0));
    // A draw that read a neighbour's colour would repeat its numbers, one that read filler would
    // show -50, and one with a wrong shift would leave a pixel at the clear value 9.
    EXPECT_EQ((std::vector<float>{0, 0, 100, 1000, 1, 10, 101, 1000, 2, 20, 102, 1000, 3, 30, 103, 1000}), px);
}

TEST_F(MetalTranslatorTest, SampleOptionsPickTheLevel)
{
    // Level 0 red, level 1 green.
    Ref<Texture> texture = device->newTextureWithDescriptor(TextureDescriptor::texture2DDescriptor(PixelFormatRGBA8Unorm, 2, 2, true));
    // A 2 x 2 texture with mipmaps has two levels, 2 x 2 and 1 x 1. Both are filled by hand below
    // rather than generated, so the colour alone tells which was sampled.
    ASSERT_TRUE(texture);
    const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    ASSERT_TRUE(texture->replaceRegion(Region::Make2D(0, 0, 2, 2), 0, red, 8));
    ASSERT_TRUE(texture->replaceRegion(Region::Make2D(0, 0, 1, 1), 1, green, 4));
    SamplerDescriptor d;
    // Nearest picks one whole level instead of blending two, which lets the test compare with
    // exactly 0 and 1.
    d.mipFilter = SamplerMipFilterNearest;
    Ref<SamplerState> sampler = device->newSamplerStateWithDescriptor(d);
    // A constant coordinate has no slope across pixels, so the first call takes level 0. With
    // position * 0.5 the coordinate moves 0.5 per pixel, which is one texel of two: log2(1) = 0,
    // and the bias lifts that to 1.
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
        // The fragment function takes Out as its stage input for its position, which here is the
        // pixel centre in target coordinates.
        const auto px = Draw(std::string("fragment float4 fmain(Out in [[stage_in]], texture2d<float> t [[texture(0)]], sampler s [[sampler(0)]]) {\n    return ") +
                                 c.call + ";\n}\n",
                             1, nullptr, texture.get(), sampler.get());
        ASSERT_EQ(1u, px.size());
        // Bytes of 0 and 255 read as exactly 0.0 and 1.0, so no tolerance is needed.
        EXPECT_EQ(c.red, px[0][0]);
        EXPECT_EQ(c.green, px[0][1]);
    }
}

TEST_F(MetalTranslatorTest, ConstantSamplersFilterAndWrapAsDeclared)
{
    // Red then green across two texels; the sampler bound beside samples nearest and clamps, so a
    // blend or a wrap comes from the function's own sampler.
    Ref<Texture> texture = device->newTextureWithDescriptor(TextureDescriptor::texture2DDescriptor(PixelFormatRGBA8Unorm, 2, 1, false));
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(texture->replaceRegion(Region::Make2D(0, 0, 2, 1), 0, texels, 8));
    // Passed to Draw with each case although the fragment function declares no sampler argument,
    // so it competes with the constant one for the texture.
    Ref<SamplerState> nearest = device->newSamplerStateWithDescriptor(SamplerDescriptor{});
    // The texel centres lie at 0.25 and 0.75, so u = 0.5 blends both halves equally. 1.25 repeats
    // to 0.25, the red texel, but clamps to the green one; 1.5 mirrors back to 0.5. The
    // coordinates are constant, so the texture counts as magnified and mag_filter alone decides
    // the last case.
    const struct
    {
        const char* sampler;
        float u;
        float red, green;
    } cases[] = {
        {"constexpr sampler c(filter::linear);", 0.5f, 0.5f, 0.5f},
        {"constexpr sampler c(filter::nearest, address::repeat);", 1.25f, 1, 0},
        {"constexpr sampler c(address::clamp_to_edge);", 1.25f, 0, 1},
        {"constexpr sampler c(mag_filter::linear, s_address::mirrored_repeat);", 1.5f, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sampler);
        // std::to_string writes six decimals, such as 1.250000, which holds these values exactly
        // and reads as a float literal in the shader.
        const std::string fragment = std::string(c.sampler) +
                                     "\nfragment float4 fmain(texture2d<float> t [[texture(0)]]) {\n    return t.sample(c, float2(" +
                                     std::to_string(c.u) + ", 0.5));\n}\n";
        const auto px = Draw(fragment, 1, nullptr, texture.get(), nearest.get());
        ASSERT_EQ(1u, px.size());
        // Hardware blends with weights of limited precision, so one step of an 8-bit channel is
        // allowed.
        EXPECT_NEAR(c.red, px[0][0], 1.0f / 255);
        EXPECT_NEAR(c.green, px[0][1], 1.0f / 255);
    }
}

TEST_F(MetalTranslatorTest, SampleCompareComparesTheReferenceWithTheDepth)
{
    // A depth texture cleared to 0.25.
    TextureDescriptor td = TextureDescriptor::texture2DDescriptor(PixelFormatDepth32Float, 1, 1, false);
    Ref<Texture> depth = device->newTextureWithDescriptor(td);
    ASSERT_TRUE(depth);
    RenderPassDescriptor clear;
    clear.depthAttachment.texture = depth;
    clear.depthAttachment.loadAction = LoadActionClear;
    clear.depthAttachment.clearDepth = 0.25;
    Ref<CommandBuffer> cb = queue->commandBuffer();
    // An encoder without a draw is enough: the load action of the pass does the clearing.
    cb->renderCommandEncoderWithDescriptor(clear)->endEncoding();
    cb->commit();
    cb->waitUntilCompleted();
    SamplerDescriptor greater;
    // The opposite of the less used by the first constant samplers, so the result shows whose
    // function was applied: 0.3 against 0.25 gives 0 with less and 1 with greater.
    greater.compareFunction = CompareFunctionGreater;
    Ref<SamplerState> bound = device->newSamplerStateWithDescriptor(greater);
    // The reference goes first: less passes for 0.2 < 0.25.
    const struct
    {
        const char* sampler;  // a constant sampler, or none
        const char* value;
        float expected;
    } cases[] = {
        {"constexpr sampler c(compare_func::less);", "t.sample_compare(c, float2(0.5), 0.2)", 1},
        {"constexpr sampler c(compare_func::less);", "t.sample_compare(c, float2(0.5), 0.3)", 0},
        {"constexpr sampler c(compare_func::greater_equal);", "t.sample_compare(c, float2(0.5), 0.25)", 1},
        {"", "t.sample_compare(s, float2(0.5), 0.3)", 1},  // the bound sampler's function, greater
        {"", "t.sample_compare(s, float2(0.5), 0.2)", 0},
        {"", "t.sample(s, float2(0.5))", 0.25f},  // a plain sample reads the depth
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The sampler argument s is declared in every case, also where the call names the constant
        // c, so both are present and the call has to choose.
        const std::string fragment = std::string(c.sampler) +
                                     "\nfragment float4 fmain(depth2d<float> t [[texture(0)]], sampler s [[sampler(0)]]) {\n    return float4(" +
                                     c.value + ");\n}\n";
        const auto px = Draw(fragment, 1, nullptr, depth.get(), bound.get());
        ASSERT_EQ(1u, px.size());
        EXPECT_FLOAT_EQ(c.expected, px[0][0]);
    }
}

// Needs no drawing: the source alone is parsed, and what the lists hold, their order and their
// markers for absent things are checked.
TEST_F(MetalTranslatorTest, ReflectionGivesTheInputsOfEachFunction)
{
    const std::string source = std::string(kPrelude) + R"(struct U { float4 a; float b; float2 c; float3 d; half e; float f[3]; float4x4 m; };
struct In { float4 position [[attribute(0)]]; float2 texcoord [[attribute(2)]]; };
struct V { float4 position [[position]]; float2 uv; };
vertex V vmain(In in [[stage_in]], constant U& u [[buffer(0)]]) {
    V o;
    o.position = u.m * in.position;
    o.uv = in.texcoord;
    return o;
}
constexpr sampler shadow(compare_func::less, filter::linear);
fragment half4 fmain(V in [[stage_in]], texture2d<half> _MainTex [[texture(1)]], sampler sampler_MainTex [[sampler(3)]],
                     depth2d<float> _Shadow [[texture(0)]], constant float4& tint [[buffer(2)]]) {
    float lit = _Shadow.sample_compare(shadow, in.uv, 0.5);
    return half4(_MainTex.sample(sampler_MainTex, in.uv) * tint * lit + _MainTex.sample(sampler_MainTex, in.uv * 2.0));
}
)";
    std::vector<FunctionReflection> functions;
    std::string errors;
    ASSERT_TRUE(ReflectMetalShadingSource(source, functions, errors)) << errors;
    // Functions come in source order, the vertex function first. The constant sampler declared
    // between them does not count as one.
    ASSERT_EQ(2u, functions.size());
    const FunctionReflection& v = functions[0];
    EXPECT_EQ("vmain", v.name);
    EXPECT_EQ(FunctionTypeVertex, v.type);
    // Attributes keep the declared index, gaps included: position is 0 and texcoord 2, with no
    // entry for 1.
    ASSERT_EQ(2u, v.attributes.size());
    EXPECT_EQ("position", v.attributes[0].name);
    EXPECT_EQ(0u, v.attributes[0].index);
    EXPECT_EQ("texcoord", v.attributes[1].name);
    EXPECT_EQ(2u, v.attributes[1].index);
    ASSERT_EQ(1u, v.buffers.size());
    // The block goes by the name of its struct, not by the parameter's name u.
    EXPECT_EQ("U", v.buffers[0].typeName);
    EXPECT_EQ(0u, v.buffers[0].index);
    // The matrix starts at 64 and is 64 bytes long, which makes 128.
    EXPECT_EQ(128u, v.buffers[0].size);
    // Vectors are given as rows with one column, so float4 is 4 x 1 and a scalar 1 x 1. An
    // arraySize of 0 marks a member that is no array; f[3] has 3.
    const struct
    {
        const char* name;
        uint32_t offset;
        ShaderValueKind kind;
        uint32_t rows, columns, arraySize;
    } members[] = {{"a", 0, ShaderValueFloat, 4, 1, 0},  {"b", 16, ShaderValueFloat, 1, 1, 0}, {"c", 24, ShaderValueFloat, 2, 1, 0},
                   {"d", 32, ShaderValueFloat, 3, 1, 0}, {"e", 48, ShaderValueHalf, 1, 1, 0},  {"f", 52, ShaderValueFloat, 1, 1, 3},
                   {"m", 64, ShaderValueFloat, 4, 4, 0}};
    ASSERT_EQ(std::size(members), v.buffers[0].members.size());
    for (size_t i = 0; i < std::size(members); ++i)
    {
        const ShaderValueReflection& m = v.buffers[0].members[i];
        SCOPED_TRACE(members[i].name);
        EXPECT_EQ(members[i].name, m.name);
        EXPECT_EQ(members[i].offset, m.offset);
        EXPECT_EQ(members[i].kind, m.kind);
        EXPECT_EQ(members[i].rows, m.rows);
        EXPECT_EQ(members[i].columns, m.columns);
        EXPECT_EQ(members[i].arraySize, m.arraySize);
    }
    EXPECT_TRUE(v.textures.empty());

    const FunctionReflection& f = functions[1];
    EXPECT_EQ(FunctionTypeFragment, f.type);
    // Textures are listed in parameter order, not by index: _MainTex with index 1 comes before
    // _Shadow with index 0.
    ASSERT_EQ(2u, f.textures.size());
    EXPECT_EQ("_MainTex", f.textures[0].name);
    EXPECT_EQ(1u, f.textures[0].index);
    EXPECT_EQ("texture2d", f.textures[0].kind);
    EXPECT_EQ("depth2d", f.textures[1].kind);
    // Just the sampler argument is listed; the constant sampler shows up in the units below.
    ASSERT_EQ(1u, f.samplers.size());
    EXPECT_EQ("sampler_MainTex", f.samplers[0].name);
    EXPECT_EQ(3u, f.samplers[0].index);
    ASSERT_EQ(1u, f.buffers.size());
    EXPECT_EQ(2u, f.buffers[0].index);
    EXPECT_EQ(16u, f.buffers[0].size);
    // A reference to a plain float4 is reported as a block of 16 bytes with one member, which
    // takes the parameter's name.
    ASSERT_EQ(1u, f.buffers[0].members.size());
    EXPECT_EQ("tint", f.buffers[0].members[0].name);
    // One unit per pair in first-use order: the comparison with the constant sampler, then the
    // colour texture with its sampler (sampled twice, one unit).
    ASSERT_EQ(2u, f.units.size());
    // The number is the declared texture index, not a place in the list above: 0 is _Shadow, which
    // stands second there.
    EXPECT_EQ(0u, f.units[0].texture);
    // -1 stands for a sampler that is not an argument; its settings are then found in
    // constantSampler.
    EXPECT_EQ(-1, f.units[0].sampler);
    EXPECT_TRUE(f.units[0].compare);
    EXPECT_EQ(CompareFunctionLess, f.units[0].constantSampler.compareFunction);
    EXPECT_EQ(SamplerMinMagFilterLinear, f.units[0].constantSampler.minFilter);
    EXPECT_EQ(1u, f.units[1].texture);
    EXPECT_EQ(3, f.units[1].sampler);
    EXPECT_FALSE(f.units[1].compare);
}

TEST_F(MetalTranslatorTest, TextOutsideTheSubsetFailsWithItsLineAndColumn)
{
    struct Case
    {
        const char* name;
        const char* source;  // after the two prelude lines
        const char* error;
    };
    // Lines and columns count from 1 over the whole text, prelude included. The missing semicolon
    // is reported at column 27, just after the 26 characters of its line, where it was expected,
    // and not at the return on the next line. Other errors point at the offending token, such as
    // the value after address::.
    const Case cases[] = {
        {"unknown type", "fragment float4 f() {\n    floatt4 x = 1;\n    return x;\n}\n", "4:5: error: unknown type name 'floatt4'"},
        {"kernel", "kernel void k() {}\n", "3:1: error: kernel functions are not supported"},
        {"device pointer", "fragment float4 f(device float* p [[buffer(0)]]) { return float4(1.0); }\n",
         "3:19: error: the device address space is not supported"},
        {"missing semicolon", "fragment float4 f() {\n    float4 x = float4(1.0)\n    return x;\n}\n", "4:27: error: expected ';'"},
        {"undeclared name", "fragment float4 f() {\n    return y;\n}\n", "4:12: error: use of undeclared identifier 'y'"},
        {"attribute twice", "struct In {\n    float2 p [[attribute(0)]];\n    float2 q [[attribute(0)]];\n};\n",
         "5:14: error: attribute 0 given twice"},
        {"sampler option", "constexpr sampler s(address::clamp_to_zero);\n", "3:30: error: sampler option 'address::clamp_to_zero' is not supported"},
        {"compare on a colour texture", "fragment float4 f(texture2d<float> t [[texture(0)]], sampler s [[sampler(0)]]) {\n    return t.sample_compare(s, float2(0.5), 0.5);\n}\n",
         "4:14: error: sample_compare takes a depth2d texture"},
        {"texture in a vertex function", "vertex float4 v(texture2d<float> t [[texture(0)]]) { return float4(1.0); }\n",
         "3:17: error: only fragment functions read textures here"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Error error;
        // A rejected source must give no library as well as a message.
        EXPECT_FALSE(device->newLibraryWithSource(std::string(kPrelude) + c.source, &error));
        EXPECT_EQ("Compilation failed", error.localizedDescription);
        // The whole string is compared, so a second message or any trailing text would fail the
        // case too.
        EXPECT_EQ(c.error, error.localizedFailureReason);
    }
}
}  // namespace
