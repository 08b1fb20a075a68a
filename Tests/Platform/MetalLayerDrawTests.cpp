// Draws of the Metal-like layer on the real ES 3.2 context, read back from the GPU.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <GLES3/gl32.h>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Platform/Metal/PlatformMetal.h"

using namespace plat::mtl;

namespace
{
// The message handler takes only the text, so messages land in this shared list. Collect, SetUp
// and Messages take the lock, which lets the handler run on a thread other than the test's.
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

// Four bytes in red, green, blue, alpha order with no padding, so a vector of these can be handed
// directly to getBytes and glReadPixels as RGBA8 rows.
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

// Gives each test its own device, queue and shader library. The usual path is a descriptor from
// Describe, built by Pipeline, a texture from Target, draws encoded inside Pass and the result
// fetched by Read; Pass waits for completion, so Read can follow it directly.
class MetalLayerDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler and the empty list come before the device, so messages from creating it are
        // kept and none from an earlier test remain.
        SetMessageHandler(&Collect);
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            g_Messages.clear();
        }
        device = Device::CreateSystemDefaultDevice();
        // A fatal failure in SetUp makes the test framework skip the test's body, so tests use
        // device and library without checking them.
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
        // With the constant step and rate 0, the vertices of a draw share the first 16 bytes of
        // buffer 1, so a buffer holding one colour is long enough.
        d.vertexDescriptor.layouts[1] = {16, VertexStepFunctionConstant, 0};
        return d;
    }

    Ref<RenderPipelineState> Pipeline(const RenderPipelineDescriptor& d)
    {
        // A refused pipeline is reported here and returned as null. EXPECT does not stop the test,
        // so a caller that must not go on asserts the result itself.
        Error error;
        Ref<RenderPipelineState> p = device->newRenderPipelineStateWithDescriptor(d, &error);
        EXPECT_TRUE(p) << error.localizedDescription << ": " << error.localizedFailureReason;
        return p;
    }

    Ref<Texture> Target(uint32_t size, uint32_t samples = 1)
    {
        TextureDescriptor d = TextureDescriptor::texture2DDescriptor(PixelFormatRGBA8Unorm, size, size, false);
        // One sample stays an ordinary 2D texture, which Read can fetch. More samples need the
        // multisample type, and the tests resolve such a texture into another before reading.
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
        // Without a resolve texture the target's own contents are stored for a later read or copy.
        // With one, the samples are combined into it at the end of the pass.
        pass.colorAttachments[0].storeAction = resolve != nullptr ? StoreActionMultisampleResolve : StoreActionStore;
        pass.colorAttachments[0].resolveTexture = Ref<Texture>::retained(resolve);
        Ref<CommandBuffer> cb = queue->commandBuffer();
        Ref<RenderCommandEncoder> enc = cb->renderCommandEncoderWithDescriptor(pass);
        // ASSERT leaves only this function; the calling test carries on and then judges a target
        // that was not drawn.
        ASSERT_TRUE(enc);
        draw(*enc);
        // The order is fixed: encoding ends before the buffer is committed, and the wait comes
        // last so that the pixels exist when the caller reads them.
        enc->endEncoding();
        cb->commit();
        cb->waitUntilCompleted();
        // A pass must leave no GL error behind, even when the layer refuses its draw.
        EXPECT_EQ(0u, device->takeGLError());
    }

    // Binds positions and one colour, then draws them as a triangle list.
    void DrawTriangles(RenderCommandEncoder& enc, RenderPipelineState* pipeline, const std::vector<float>& xy, const float (&color)[4])
    {
        // Sizes are in bytes, 4 per float. Both local references end on return, before the pass is
        // committed, so the draw must by then have used the buffers or hold them itself.
        Ref<Buffer> positions = device->newBufferWithBytes(xy.data(), xy.size() * 4);
        Ref<Buffer> colors = device->newBufferWithBytes(color, 16);
        enc.setRenderPipelineState(pipeline);
        enc.setVertexBuffer(positions.get(), 0, 0);
        enc.setVertexBuffer(colors.get(), 0, 1);
        enc.drawPrimitives(PrimitiveTypeTriangle, 0, static_cast<uint32_t>(xy.size() / 2));
    }

    std::vector<Pixel> Read(Texture* t)
    {
        // Rows are tightly packed from the top, so column x of row y is at y * width + x. This
        // fits formats of 4 bytes per pixel; the tests with float targets call getBytes
        // themselves.
        std::vector<Pixel> out(static_cast<size_t>(t->width()) * t->height());
        EXPECT_TRUE(t->getBytes(out.data(), t->width() * 4, Region::Make2D(0, 0, t->width(), t->height()), 0));
        return out;
    }

    Ref<Device> device;
    Ref<CommandQueue> queue;
    Ref<Library> library;
};

const float kWhiteColor[4] = {1, 1, 1, 1};

// A hand-written block whose name starts with W, at a fragment buffer past the ones read through
// windows, is bound at its own offset like any other block.
TEST_F(MetalLayerDrawTest, AHandWrittenBlockPastTheWindowedBuffersIsReadAtItsOffset)
{
    Ref<Library> own = device->newLibraryWithGLSLFunctions({{"vmain", FunctionTypeVertex, kVertex},
                                                            {"fmain", FunctionTypeFragment, R"(#version 310 es
precision highp float;
layout(std140, binding = 26) uniform Wide { vec4 c; };
layout(location = 0) out vec4 o_color;
void main() { o_color = c; }
)"}});
    ASSERT_TRUE(own);
    RenderPipelineDescriptor d = Describe();
    d.fragmentFunction = own->newFunctionWithName("fmain");
    Ref<RenderPipelineState> pipeline = Pipeline(d);
    ASSERT_TRUE(pipeline);
    std::vector<float> words(2048, 0.0f);  // black everywhere but at 256
    const float green[4] = {0, 1, 0, 1};
    std::memcpy(&words[256 / 4], green, 16);
    Ref<Buffer> constants = device->newBufferWithBytes(words.data(), words.size() * 4);
    Ref<Texture> target = Target(4);
    const float white[4] = {1, 1, 1, 1};
    // Three colours tell the outcomes apart: blue is the clear, so nothing was drawn; black means
    // the block was read at offset 0; green means offset 256 was honoured.
    Pass(target.get(), {0, 0, 1, 1}, [&](RenderCommandEncoder& enc) {
        // The block's binding 26 is reached as fragment buffer 10, 16 lower.
        enc.setFragmentBuffer(constants.get(), 256, 10);
        // One oversized triangle covers the whole clip square, since its long side from (3, -1) to
        // (-1, 3) passes through the corner (1, 1). White is bound because the vertex function
        // still reads a colour; this fragment function ignores it.
        DrawTriangles(enc, pipeline.get(), {-1, -1, 3, -1, -1, 3}, white);
    });
    EXPECT_EQ((std::vector<Pixel>(16, Pixel{0, 255, 0, 255})), Read(target.get()));
}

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
    // With clockwise as front the triangle is a front face, so culling back faces keeps it and
    // culling front faces drops it; with counter-clockwise as front both results swap. The last
    // case culls nothing, so facing does not matter.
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
        // This pixel's centre is 1.5 of 8, or (-0.625, 0.625) in clip space, in the upper-left
        // half. Pixel (6, 6) is at (0.625, -0.625), beyond the slanted edge.
        EXPECT_EQ(c.drawn ? kWhite : kBlack, px[1 * 8 + 1]);  // row 1, column 1: inside
        EXPECT_EQ(kBlack, px[6 * 8 + 6]);                     // the other half
    }
}

TEST_F(MetalLayerDrawTest, ViewportAndScissorOriginIsTheTopLeftCorner)
{
    // Multisampled passes lie the other way up in GL: the caller sees no difference. (A multisampled
    // scissor is compared with GL's below: the driver lets it reach into the pixels beside it.)
    struct Case
    {
        uint32_t samples;
        Viewport viewport;
        ScissorRect scissor;
        int x0, y0, x1, y1;  // the white rectangle, ends excluded
    };
    // Ends are origin plus size: the viewport at (2, 1) of 4 x 6 covers columns 2 to 5 and rows 1
    // to 6, and the scissor at (5, 1) of 2 x 3 covers columns 5 and 6, rows 1 to 3. Counted from
    // the bottom, the first two cases would light rows 4 to 7.
    const Case cases[] = {
        {1, {0, 0, 4, 4, 0, 1}, {0, 0, 8, 8}, 0, 0, 4, 4},
        {4, {0, 0, 4, 4, 0, 1}, {0, 0, 8, 8}, 0, 0, 4, 4},
        {4, {2, 1, 4, 6, 0, 1}, {0, 0, 8, 8}, 2, 1, 6, 7},
        {1, {0, 0, 8, 8, 0, 1}, {5, 1, 2, 3}, 5, 1, 7, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.samples << " samples, viewport " << c.viewport.originX << ", " << c.viewport.originY
                                        << " scissor " << c.scissor.x << ", " << c.scissor.y);
        Ref<RenderPipelineState> pipeline = Pipeline(Describe(PixelFormatRGBA8Unorm, c.samples));
        Ref<Texture> target = Target(8, c.samples);
        // With one sample the target is its own result, so the read below serves both kinds.
        Ref<Texture> resolved = c.samples > 1 ? Target(8) : target;
        Pass(target.get(), {0, 0, 0, 1}, [&](RenderCommandEncoder& enc) {
            enc.setViewport(c.viewport);
            enc.setScissorRect(c.scissor);
            // Two triangles fill the clip square, so the white area is exactly what viewport and
            // scissor leave.
            DrawTriangles(enc, pipeline.get(), {-1, 1, 1, 1, -1, -1, 1, 1, 1, -1, -1, -1}, kWhiteColor);
        }, c.samples > 1 ? resolved.get() : nullptr);
        const std::vector<Pixel> px = Read(resolved.get());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1 ? kWhite : kBlack, px[y * 8 + x]) << "row " << y << " column " << x;
    }
}

// Fragment positions count rows from the top, half a pixel in, whatever the sample count.
TEST_F(MetalLayerDrawTest, FragmentPositionsCountRowsFromTheTop)
{
    Error error;
    // Written in the Metal shading language and translated by the layer, unlike the GLSL functions
    // of the other tests, because the subject is what the position input holds in a fragment
    // function.
    Ref<Library> translated = device->newLibraryWithSource(R"(#include <metal_stdlib>
using namespace metal;
struct In { float2 p [[attribute(0)]]; };
struct Out { float4 position [[position]]; };
vertex Out vpos(In in [[stage_in]]) {
    Out o;
    o.position = float4(in.p, 0.0, 1.0);
    return o;
}
fragment float4 fpos(Out in [[stage_in]]) { return float4(in.position.x, in.position.y, 0.0, 1.0); }
)", &error);
    ASSERT_TRUE(translated) << error.localizedFailureReason;
    for (uint32_t samples : {1u, 4u})
    {
        SCOPED_TRACE(testing::Message() << samples << " samples");
        RenderPipelineDescriptor d;
        d.vertexFunction = translated->newFunctionWithName("vpos");
        d.fragmentFunction = translated->newFunctionWithName("fpos");
        // A float format stores 2.5 as it is; an 8-bit normalised one would clamp it to 1.
        d.colorAttachments[0].pixelFormat = PixelFormatRGBA32Float;
        d.sampleCount = samples;
        d.vertexDescriptor.attributes[0] = {VertexFormatFloat2, 0, 0};
        d.vertexDescriptor.layouts[0] = {8, VertexStepFunctionPerVertex, 1};
        Ref<RenderPipelineState> pipeline = Pipeline(d);
        ASSERT_TRUE(pipeline);
        TextureDescriptor td = TextureDescriptor::texture2DDescriptor(PixelFormatRGBA32Float, 4, 4, false);
        // Must be created before the descriptor is switched to multisampling just below, because
        // the same descriptor then makes the multisampled target.
        Ref<Texture> resolved = device->newTextureWithDescriptor(td);
        if (samples > 1)
            td.textureType = TextureType2DMultisample, td.sampleCount = samples;
        Ref<Texture> target = samples > 1 ? device->newTextureWithDescriptor(td) : resolved;
        ASSERT_TRUE(target && resolved);
        // A single triangle over the whole target, so no edge crosses a pixel and the resolve
        // combines equal samples.
        const float xy[] = {-1, 1, 3, 1, -1, -3};
        Ref<Buffer> positions = device->newBufferWithBytes(xy, sizeof(xy));
        Pass(target.get(), {0, 0, 0, 0}, [&](RenderCommandEncoder& enc) {
            enc.setRenderPipelineState(pipeline.get());
            enc.setVertexBuffer(positions.get(), 0, 0);
            enc.drawPrimitives(PrimitiveTypeTriangle, 0, 3);
        }, samples > 1 ? resolved.get() : nullptr);
        float out[4 * 4 * 4] = {};
        ASSERT_TRUE(resolved->getBytes(out, 4 * 16, Region::Make2D(0, 0, 4, 4), 0));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                // Row 1, column 2 must hold 2.5 and 1.5. Halves are exact in float, so plain
                // equality works, and an untouched pixel would show the clear's 0.
                EXPECT_EQ(x + 0.5f, out[(y * 4 + x) * 4 + 0]) << "row " << y << " column " << x;
                EXPECT_EQ(y + 0.5f, out[(y * 4 + x) * 4 + 1]) << "row " << y << " column " << x;
            }
    }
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
            // Red is 1 * 0.5 + 0 * 0.5 and blue is 0 * 0.5 + 1 * 0.5, so both come out at 128.
            a.sourceRGBBlendFactor = BlendFactorSourceAlpha, a.destinationRGBBlendFactor = BlendFactorOneMinusSourceAlpha;
            // Source alpha is not weighted by itself: 0.5 * 1 + 0.5 * 0.5 = 0.75, which is 191 of
            // 255.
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
                // Some but not all samples of a diagonal pixel are covered. The exact shade
                // depends on where the samples lie, so only the open range is checked; equal
                // channels show a mix of black and white.
                EXPECT_GT(p.r, 0);
                EXPECT_LT(p.r, 255);
                EXPECT_EQ(p.r, p.g);
                EXPECT_EQ(p.r, p.b);
            }
            else
                EXPECT_EQ(y > x ? kWhite : kBlack, p);
        }
}

// The same triangles through GL itself on a context of this thread: default clip origin, a
// multisample renderbuffer resolved by a blit, rows read bottom-up and turned over.
#define PALVO_REFERENCE_GL_ENTRIES(X)                                                                                                 \
    X(CreateProgram) X(CreateShader) X(ShaderSource) X(CompileShader) X(AttachShader) X(LinkProgram) X(UseProgram)                  \
    X(GenVertexArrays) X(BindVertexArray) X(GenBuffers) X(BindBuffer) X(BufferData) X(VertexAttribPointer)                          \
    X(EnableVertexAttribArray) X(VertexAttrib4f) X(GenRenderbuffers) X(BindRenderbuffer) X(RenderbufferStorageMultisample)          \
    X(RenderbufferStorage) X(GenFramebuffers) X(BindFramebuffer) X(FramebufferRenderbuffer) X(Viewport) X(ClearColor) X(Clear)      \
    X(DrawArrays) X(BlitFramebuffer) X(ReadPixels) X(GetError) X(Enable) X(Disable) X(Scissor)
// Gives the expected picture for the layer's multisampled output. Open has to succeed first: Draw
// calls the loaded pointers unchecked and needs the context current on its thread. The entry list
// is expanded twice, to declare the pointers and to load them, so a further function needs just
// its name added there.
class ReferenceGL
{
public:
    bool Open()
    {
        std::string error;
        m_Context = PlatformCreateHeadlessGLContext({kPlatformGLES, 3, 2}, error);
        // If the context exists but cannot be made current, m_Context stays set and the destructor
        // still destroys it.
        if (m_Context == nullptr || !PlatformMakeGLContextCurrent(m_Context))
            return false;
// Builds the GL name from the member's: CreateProgram is looked up as glCreateProgram and cast to
// the type the GL header declares.
#define PALVO_REFERENCE_GL_LOAD(name) name = reinterpret_cast<decltype(&::gl##name)>(PlatformGetGLProcAddress("gl" #name));
        PALVO_REFERENCE_GL_ENTRIES(PALVO_REFERENCE_GL_LOAD)
#undef PALVO_REFERENCE_GL_LOAD
        return ReadPixels != nullptr;
    }
    ~ReferenceGL()
    {
        if (m_Context != nullptr)
        {
            // The thread lets go of the context before it is destroyed. The GL objects Draw
            // creates belong to the context and live until this point.
            PlatformMakeGLContextCurrent(nullptr);
            PlatformDestroyGLContext(m_Context);
        }
    }

    // White triangles over black at `size` x `size`, `samples` samples, inside `scissor` (x, y from
    // the top left, width, height; none when empty); rows from the top.
    std::vector<Pixel> Draw(const std::vector<float>& xy, int size, int samples, std::vector<int> scissor = {})
    {
        const GLuint program = CreateProgram();
        for (auto [stage, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kFragment}})
        {
            const GLuint shader = CreateShader(stage);
            ShaderSource(shader, 1, &text, nullptr);
            CompileShader(shader);
            AttachShader(program, shader);
        }
        LinkProgram(program);
        UseProgram(program);
        GLuint vao = 0, vbo = 0, renderbuffers[2] = {}, framebuffers[2] = {};
        GenVertexArrays(1, &vao);
        BindVertexArray(vao);
        GenBuffers(1, &vbo);
        BindBuffer(GL_ARRAY_BUFFER, vbo);
        BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(xy.size() * 4), xy.data(), GL_STATIC_DRAW);
        VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        EnableVertexAttribArray(0);
        // Attribute 1 has no array enabled, so GL uses this constant white for the vertices, the
        // counterpart of the constant step in Describe.
        VertexAttrib4f(1, 1, 1, 1, 1);
        GenRenderbuffers(2, renderbuffers);
        GenFramebuffers(2, framebuffers);
        BindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        // The first renderbuffer holds the samples, the second the resolved picture; glReadPixels
        // cannot read a multisampled framebuffer in ES.
        RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size, size);
        BindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
        for (int i = 0; i < 2; ++i)
        {
            BindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
            FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[i]);
        }
        BindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
        Viewport(0, 0, size, size);
        ClearColor(0, 0, 0, 1);
        // Cleared before the scissor test is enabled, since that test would confine the clear to
        // the rectangle too.
        Clear(GL_COLOR_BUFFER_BIT);
        if (!scissor.empty())
        {
            Enable(GL_SCISSOR_TEST);
            // GL counts from the bottom, so the lower edge is size - y - height: y 1 and height 3
            // at size 16 start at 12 and cover GL rows 12 to 14, which are rows 1 to 3 from the
            // top.
            Scissor(scissor[0], size - scissor[1] - scissor[3], scissor[2], scissor[3]);
        }
        DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(xy.size() / 2));
        // Switched off before the blit, which the scissor test would also clip.
        Disable(GL_SCISSOR_TEST);
        BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
        BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
        // Source and destination rectangles are the same, as ES requires when a blit resolves
        // samples.
        BlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
        std::vector<Pixel> bottomUp(static_cast<size_t>(size) * size), picture;
        ReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), GetError());
        // GL's row size - 1 is the top one; appending from there downwards gives the row order
        // that Read returns.
        for (int row = size - 1; row >= 0; --row)
            picture.insert(picture.end(), bottomUp.begin() + row * size, bottomUp.begin() + (row + 1) * size);
        return picture;
    }

private:
#define PALVO_REFERENCE_GL_DECLARE(name) decltype(&::gl##name) name = nullptr;
    PALVO_REFERENCE_GL_ENTRIES(PALVO_REFERENCE_GL_DECLARE)
#undef PALVO_REFERENCE_GL_DECLARE
    PlatformGLContext* m_Context = nullptr;
};

// Each sample lies where GL puts it on the picture: anti-aliased edges come out as a GL device's.
TEST_F(MetalLayerDrawTest, MultisampledEdgesAreGLsOwn)
{
    ReferenceGL reference;
    ASSERT_TRUE(reference.Open());
    // The edges cut pixels at several slopes. kThree has 12 values, hence 6 vertices and two
    // triangles.
    const std::vector<float> kSlanted = {-0.9f, 0.8f, 0.7f, 0.3f, -0.2f, -0.85f};
    const std::vector<float> kThree = {0.1f, 0.95f, 0.95f, -0.6f, -0.5f, -0.1f, -0.95f, -0.3f, -0.4f, -0.95f, 0.3f, -0.7f};
    const std::vector<float> kQuad = {-1, 1, 1, 1, -1, -1, 1, 1, 1, -1, -1, -1};
    struct Case
    {
        uint32_t samples;
        const std::vector<float>* xy;
        std::vector<int> scissor;  // x, y from the top left, width, height
    };
    // An empty scissor means none is set on either side. The one in the last case cuts through the
    // slanted triangle.
    const Case cases[] = {
        {2, &kSlanted, {}}, {2, &kThree, {}}, {4, &kSlanted, {}}, {4, &kThree, {}},
        {4, &kQuad, {5, 1, 2, 3}}, {2, &kSlanted, {3, 2, 9, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.samples << " samples, " << c.xy->size() / 6 << " triangles, scissor " << c.scissor.size());
        Ref<RenderPipelineState> pipeline = Pipeline(Describe(PixelFormatRGBA8Unorm, c.samples));
        Ref<Texture> ms = Target(16, c.samples);
        Ref<Texture> resolved = Target(16);
        ASSERT_TRUE(ms && resolved);
        Pass(ms.get(), {0, 0, 0, 1}, [&](RenderCommandEncoder& enc) {
            if (!c.scissor.empty())
                enc.setScissorRect({static_cast<uint64_t>(c.scissor[0]), static_cast<uint64_t>(c.scissor[1]),
                                    static_cast<uint64_t>(c.scissor[2]), static_cast<uint64_t>(c.scissor[3])});
            DrawTriangles(enc, pipeline.get(), *c.xy, kWhiteColor);
        }, resolved.get());
        const std::vector<Pixel> got = Read(resolved.get());
        const std::vector<Pixel> expected = reference.Draw(*c.xy, 16, static_cast<int>(c.samples), c.scissor);
        int blended = 0;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(expected[i], got[i]) << "row " << i / 16 << " column " << i % 16;
            blended += got[i].r > 0 && got[i].r < 255;
        }
        // kQuad fills the target, so its outline shades no pixel; its case checks instead that the
        // inside of the scissor is solid white. The comparison is by address, so cases have to
        // point at these very vectors.
        if (c.xy != &kQuad)
        {
            EXPECT_GT(blended, 2);  // the edges are anti-aliased at all
            continue;
        }
        // Rows 1 to 3 and columns 5 and 6 in the quad's case. The pixels around them are held only
        // to GL's result above.
        for (int y = c.scissor[1]; y < c.scissor[1] + c.scissor[3]; ++y)
            for (int x = c.scissor[0]; x < c.scissor[0] + c.scissor[2]; ++x)
            {
                EXPECT_EQ(kWhite, got[static_cast<size_t>(y * 16 + x)]) << "row " << y << " column " << x;
            }
    }
}

// Copies between multisampled textures keep the caller's rows.
TEST_F(MetalLayerDrawTest, CopiesBetweenMultisampledTexturesKeepTheRows)
{
    Ref<RenderPipelineState> pipeline = Pipeline(Describe(PixelFormatRGBA8Unorm, 4));
    Ref<Texture> from = Target(8, 4), to = Target(8, 4), resolved = Target(8);
    ASSERT_TRUE(from && to && resolved);
    // `from`: its top two rows white. `to`: red.
    Pass(from.get(), {0, 0, 0, 1}, [&](RenderCommandEncoder& enc) {
        // The strip reaches from 1 down to 0.5 in clip space; one of 8 rows is 0.25 high, so it
        // fills two. No resolve texture is given, so the samples themselves are stored for the
        // copy.
        DrawTriangles(enc, pipeline.get(), {-1, 1, 1, 1, -1, 0.5f, 1, 1, 1, 0.5f, -1, 0.5f}, kWhiteColor);
    });
    Pass(to.get(), {1, 0, 0, 1}, [](RenderCommandEncoder&) {});
    Ref<CommandBuffer> cb = queue->commandBuffer();
    Ref<BlitCommandEncoder> blit = cb->blitCommandEncoder();
    // Rows 0 to 3 of `from` (white, white, black, black), columns 0 to 3, into rows 4 to 7 of `to`.
    blit->copyFromTexture(from.get(), 0, 0, Origin{0, 0, 0}, Size{4, 4, 1}, to.get(), 0, 0, Origin{0, 4, 0});
    blit->endEncoding();
    // Not waited for: the resolve pass goes to the same queue afterwards, and waiting for that one
    // covers the copy as well.
    cb->commit();
    RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = to;
    // Loading is needed here; a clear would wipe out the rows just copied.
    pass.colorAttachments[0].loadAction = LoadActionLoad;
    pass.colorAttachments[0].storeAction = StoreActionMultisampleResolve;
    pass.colorAttachments[0].resolveTexture = resolved;
    Ref<CommandBuffer> resolve = queue->commandBuffer();
    // An empty pass is enough, because the resolve happens when the pass ends.
    resolve->renderCommandEncoderWithDescriptor(pass)->endEncoding();
    resolve->commit();
    resolve->waitUntilCompleted();
    const Pixel kRed{255, 0, 0, 255};
    const std::vector<Pixel> px = Read(resolved.get());
    // Left half: rows 4 and 5 white, 6 and 7 black. Rows taken from the wrong end of the source
    // would be black throughout, and rows put at the wrong end would leave white above row 4.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(x < 4 && (y == 4 || y == 5) ? kWhite : x < 4 && y > 5 ? kBlack : kRed, px[y * 8 + x]) << "row " << y << " column " << x;
    // The copy and the resolve did not go through Pass, so its error check is repeated here.
    EXPECT_EQ(0u, device->takeGLError());
}

TEST_F(MetalLayerDrawTest, AnInputBoundToTheDefaultBufferReadsItsFourFloats)
{
    // A float target shows the value itself.
    Ref<RenderPipelineState> pipeline = Pipeline(Describe(PixelFormatRGBA32Float));
    Ref<Texture> target = device->newTextureWithDescriptor(TextureDescriptor::texture2DDescriptor(PixelFormatRGBA32Float, 2, 2, false));
    // The clear's 0.25 differs from the drawn 1 in each channel, alpha included, so an undrawn
    // pixel is noticed.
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
    // On 16 pixels a clip coordinate c lies at (c + 1) * 8: 0.4375 gives 11.5 and -0.4375 gives
    // 4.5. The corners run top left, top right, bottom right, bottom left.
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
    // The first four points lie on the sides. (7, 7) is on the shared diagonal, which is lit too;
    // (9, 6) and (6, 9) are inside one triangle each and must stay dark, and (1, 1) is outside the
    // quad.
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
    // Draw 2 starts 4 bytes in and needs 6 of the 4 left. Draw 3 needs 12 bytes of the 8 there
    // are. Draw 4 would fit, 1 + 6 = 7, but its offset is not a multiple of the 2-byte index.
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
        // The refused draw gives one message, neither silence nor repeats. The pass itself still
        // runs: the pixel has the clear's black where a triangle would have put white.
        EXPECT_EQ(before + 1, Messages().size());
        EXPECT_EQ(kBlack, Read(target.get())[5]);
    }
}

TEST_F(MetalLayerDrawTest, PipelinesAreRefusedWithAReason)
{
    // A case makes one change to a working descriptor, and expects the description in full but
    // only a piece of the reason.
    struct Case
    {
        const char* name;
        std::function<void(RenderPipelineDescriptor&)> change;
        const char* description;
        const char* reasonPart;
    };
    // Creating the library succeeds even though "bad" does not compile; the failure surfaces when
    // a pipeline is built with it. "uint" is valid and serves both a refusal and an acceptance.
    Ref<Library> broken = device->newLibraryWithGLSLFunctions({{"bad", FunctionTypeFragment, "#version 310 es\nvoid main() { x = 1; }\n"},
                                                               {"uint", FunctionTypeFragment,
                                                                "#version 310 es\nlayout(location = 0) out highp uvec4 o;\nvoid main() { o = uvec4(1u); }\n"}});
    ASSERT_TRUE(broken);
    // The numbers in the reasons are pixel format values: 123 goes with PixelFormatRGBA32Uint and
    // 70 with the PixelFormatRGBA8Unorm that Describe sets.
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
    // Two functions of one library cannot share a name, even across stages; looking up an unknown
    // name gives an empty reference.
    EXPECT_FALSE(device->newLibraryWithGLSLFunctions({{"a", FunctionTypeVertex, kVertex}, {"a", FunctionTypeFragment, kFragment}}));
    EXPECT_FALSE(library->newFunctionWithName("missing"));
    // Outputs to attachments without a format are dropped, as in a depth-only pass; matching kinds pass.
    RenderPipelineDescriptor depthOnly = Describe(PixelFormatInvalid);
    // The colour attachment has no format here, so the fragment function's output has nowhere to
    // go, yet the pipeline must build.
    depthOnly.depthAttachmentPixelFormat = PixelFormatDepth32Float;
    EXPECT_TRUE(Pipeline(depthOnly));
    // The function refused for a float attachment above is accepted for an integer one.
    RenderPipelineDescriptor integer = Describe(PixelFormatRGBA32Uint);
    integer.fragmentFunction = broken->newFunctionWithName("uint");
    EXPECT_TRUE(Pipeline(integer));
}
}  // namespace
