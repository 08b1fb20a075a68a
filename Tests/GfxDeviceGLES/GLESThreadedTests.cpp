// The threaded client and its worker thread over the real GLES device: a frame cleared, drawn and
// read back through them equals, byte for byte, the same frame made on the device directly, and
// both equal the pixels worked out by hand. Run on ES 3.2, ES 2.0 and desktop core, and under
// ThreadSanitizer by the test command.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/Threaded/GfxDeviceClient.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/VertexData.h"
#include "Runtime/Graphics/ComputeKernel.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Graphics/VozoreVarSubProgram.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/GfxDeviceGLES/GLESTestHelpers.h"

namespace
{
constexpr int kSize = 16;

int g_Level = 0;
GfxDevice* CreateDeviceAtTestLevel(int) { return CreateGfxDeviceGLES(g_Level); }

// A unit square: positions, then UNorm8 colours (1.0, 0.6, 0.2, 1.0 give 255, 153, 51, 255).
struct QuadVertex
{
    float position[3];
    uint8_t colour[4];
};
const QuadVertex kQuad[4] = {
    {{0, 0, 0}, {255, 153, 51, 255}}, {{1, 0, 0}, {255, 153, 51, 255}}, {{1, 1, 0}, {255, 153, 51, 255}}, {{0, 1, 0}, {255, 153, 51, 255}}};
const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// The frame, made through either device: a blue clear, the square through DrawBuffers moved and
// scaled to pixels 4..11, and an immediate-mode green square on pixels 0..3 x 12..15. The pixels
// come back through ReadbackImage.
std::vector<uint8_t> DrawFrame(GfxDevice& device, bool client, const std::string& context)
{
    const std::string text = TestProgramHeadFor(context) + kVertexColourBodyGLES;
    CreateGpuProgramOutput output;
    output.shaderName = "Test/ThreadedFrame";
    GpuProgram* program = device.CreateGpuProgram(TestProgramTypeFor(context), text.c_str(), text.size(), output);
    EXPECT_TRUE(program != nullptr && program->IsSupported() && output.parameters != nullptr && output.channelBindings != nullptr);
    if (program == nullptr || output.parameters == nullptr || output.channelBindings == nullptr)
        return {};
    RenderSurfaceBase* target = device.CreateRenderColorSurface(device.CreateTextureID(), kSize, kSize, 1, 1, kTexDim2D, 0, 0);
    // A render texture without depth has a depth surface of format 0 (no storage), as the engine
    // makes it: a setup with no depth entry means the back buffer's depth to the client.
    RenderSurfaceBase* noDepth = device.CreateRenderDepthSurface(0, kSize, kSize, 1, kTexDim2D, 0, 0);
    GfxBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateBuffer(vertices, 0, 0, sizeof(kQuad), kQuad, 0);
    GfxBuffer* indices = device.CreateIndexBuffer();
    device.UpdateBuffer(indices, 0, 0, sizeof(kQuadIndices), kQuadIndices, 0);
    VertexChannelLayout layout;
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);

    device.SetRenderTargets(TestTargetSetup(target, noDepth));
    device.SetViewport(RectInt{0, 0, kSize, kSize});
    device.Clear(1, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    device.SetRasterState(device.CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
    device.SetDepthState(device.CreateDepthState(GfxDepthStateDesc{0, 0}));
    device.SetBlendState(device.CreateBlendState(GfxBlendStateDesc{15, 1, 0, 1, 0, 0, 0, {0, 0}}));

    ShaderPropertySheet sheet;
    sheet.SetVector(FastPropertyName::FromString("_Color"), Vector4f(1, 1, 1, 1));
    // The client reads the stage's parameters when the worker runs the call: the sub-program
    // lives until the frame is read back.
    VozoreVar::SubProgram vertex(TestProgramTypeFor(context), nullptr, 0, nullptr);
    vertex.AdoptGpuProgram(program);
    vertex.GetParameters() = *output.parameters;
    if (client)
    {
        VozoreVar::SubProgram* stages[kShaderTypeCount] = {nullptr, &vertex};
        device.SetShadersMainThread(stages, &sheet, nullptr);
    }
    else
    {
        std::vector<uint8_t> values;
        output.parameters->PrepareValues(&sheet, nullptr, values, 0, nullptr, nullptr);
        GpuProgram* stages[kShaderTypeCount] = {nullptr, program};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, output.parameters};
        const uint8_t* blocks[kShaderTypeCount] = {nullptr, values.data()};
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(stages, parameters, blocks);
    }
    Matrix4x4f projection, view, world;
    projection.SetOrtho(0.0f, kSize, 0.0f, kSize, -1.0f, 1.0f);
    view.SetIdentity();
    world.SetTranslate(Vector3f(4.0f, 4.0f, 0.0f));
    world.Scale(Vector3f(8.0f, 8.0f, 1.0f));
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    const VertexStreamSource stream = {vertices, sizeof(QuadVertex)};
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4, 1};
    device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, *output.channelBindings);

    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    device.ImmediateColor(0.0f, 1.0f, 0.0f, 1.0f);
    device.ImmediateVertex(0.0f, 12.0f, 0.0f);
    device.ImmediateVertex(4.0f, 12.0f, 0.0f);
    device.ImmediateVertex(4.0f, 16.0f, 0.0f);
    device.ImmediateVertex(0.0f, 16.0f, 0.0f);
    device.ImmediateEnd();

    std::vector<uint8_t> pixels(kSize * kSize * 4, 0xCD);
    ImageReference image(kSize, kSize, kSize * 4, kTexFormatRGBA32, pixels.data());
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));

    device.SetRenderTargets(TestTargetSetup(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface()));
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
    device.DestroyRenderSurface(noDepth);
    device.DestroyRenderSurface(target);
    device.DestroyGpuProgram(vertex.TakeGpuProgram());
    return pixels;
}

class GLESThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        InitPropertyNameTable();
        context = TestContextNameFromEnvironment();
        g_Level = TestContextLevelFor(context);
        SetGLESGfxDeviceFactory(&CreateDeviceAtTestLevel);
        console = std::make_unique<ConsoleCapture>();
    }
    void TearDown() override
    {
        console.reset();
        SetGLESGfxDeviceFactory(nullptr);
        CleanupPropertyNameTable();
    }
    // The device for the flags, made as engine start-up makes it, with fresh capabilities.
    GfxDevice* Create(uint32_t flags)
    {
        GetGraphicsCaps() = GraphicsCapabilities();
        CreateGfxTextureMap();
        GfxDevice* device = CreateClientGfxDevice(kRendererOpenGLES3, flags);
        if (device != nullptr)
            SetGfxDevice(device);
        return device;
    }
    static void Destroy(GfxDevice* device)
    {
        SetGfxDevice(nullptr);
        if (GetRealGfxDevicePtr() == device)
            DestroyRealGfxDevice();
        else
            PALVO_DELETE(device, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        DestroyGfxTextureMap();
    }

    std::string context;
    std::unique_ptr<ConsoleCapture> console;
};
}

TEST_F(GLESThreadedTest, FrameThroughTheWorkerEqualsTheDirectFrame)
{
    GfxDevice* direct = Create(kGfxCreateDirect);
    ASSERT_NE(direct, nullptr) << "no GLES device on a headless " << context << " context";
    const std::vector<uint8_t> directPixels = DrawFrame(*direct, false, context);
    Destroy(direct);

    GfxDevice* device = Create(kGfxCreateThreaded);
    ASSERT_NE(device, nullptr) << "no threaded client over a GLES device on " << context;
    GfxDeviceClient& client = *static_cast<GfxDeviceClient*>(device);
    ASSERT_TRUE(client.IsThreaded());
    ASSERT_NE(client.GetWorker(), nullptr);
    const std::vector<uint8_t> threadedPixels = DrawFrame(client, true, context);
    client.FinishRendering();
    // The worker lets go of the context as its thread ends, so the device is destroyed with its
    // context current on this thread.
    Destroy(device);
    EXPECT_EQ(console->Text().find("cannot be made current"), std::string::npos) << console->Text();

    ASSERT_EQ(directPixels.size(), static_cast<size_t>(kSize * kSize * 4));
    EXPECT_TRUE(directPixels == threadedPixels) << "the client's frame differs from the direct one";
    int mismatches = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const bool green = x <= 3 && y >= 12;
            const bool orange = x >= 4 && x <= 11 && y >= 4 && y <= 11;
            const uint8_t want[4] = {static_cast<uint8_t>(green ? 0 : orange ? 255 : 0), static_cast<uint8_t>(green ? 255 : orange ? 153 : 0),
                                     static_cast<uint8_t>(green ? 0 : orange ? 51 : 255), 255};
            for (const std::vector<uint8_t>* pixels : {&directPixels, &threadedPixels})
            {
                const uint8_t* got = &(*pixels)[static_cast<size_t>((y * kSize + x) * 4)];
                if (std::memcmp(got, want, 4) != 0 && ++mismatches <= 8)
                    ADD_FAILURE() << (pixels == &directPixels ? "direct" : "threaded") << " pixel " << x << "," << y << ": " << int(got[0])
                                  << "," << int(got[1]) << "," << int(got[2]) << "," << int(got[3]);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A kernel dispatched through the client and its worker writes i * i plus a uniform into 256
// numbers that read back through the client; ES 2.0 answers no program.
TEST_F(GLESThreadedTest, DispatchThroughTheWorkerWritesSquares)
{
    GfxDevice* device = Create(kGfxCreateThreaded);
    ASSERT_NE(device, nullptr) << "no threaded client over a GLES device on " << context;
    GfxDeviceClient& client = *static_cast<GfxDeviceClient*>(device);
    ASSERT_TRUE(client.IsThreaded());
    const std::string text = std::string(context == "glcore" ? "#version 430\n" : "#version 310 es\n") +
                             "layout(local_size_x = 64) in;\n"
                             "layout(std430, binding = 0) buffer Squares { uint v[]; };\n"
                             "uniform uint base;\n"
                             "void main() { uint i = gl_GlobalInvocationID.x; v[i] = i * i + base; }\n";
    ComputeProgramHandle kernel = client.CreateComputeProgram(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // The uniform travels to the worker with its values; the reflection is asked for its location.
    ComputeConstantBufferList constantBuffers;
    ComputeUniformList uniforms;
    ComputeResourceList resources;
    client.ResolveComputeProgramResources(kernel, constantBuffers, uniforms, resources, false);
    const uint32_t base = 1;
    const uint32_t wrong = 1000;
    for (const ComputeUniformParam& u : uniforms.uniforms)
    {
        client.SetComputeUniform(kernel, u, 4, &wrong);
        client.SetComputeUniform(kernel, u, 4, &base);
    }
    const ComputeBufferID out = client.CreateComputeBufferID();
    client.CreateComputeBuffer(out, 256, 4, 0);
    const ComputeBufferBinding target{out, 0, -1, 0};
    client.UpdateComputeResources(0, nullptr, 0, nullptr, 0, nullptr, 1, &target);
    client.DispatchComputeProgram(kernel, 4, 1, 1);
    std::vector<uint32_t> squares(256, 0xCDCDCDCDu);
    client.GetComputeBufferData(out, squares.data(), squares.size() * 4);
    client.DestroyComputeBuffer(out);
    client.DestroyComputeProgram(kernel);
    client.FinishRendering();
    const bool compute = GetGraphicsCaps().hasComputeShaders;
    Destroy(device);

    EXPECT_EQ(compute, context != "gles2");
    EXPECT_EQ(uniforms.uniforms.size(), compute ? 1u : 0u);
    if (!compute)
    {
        EXPECT_EQ(squares[255], 0xCDCDCDCDu) << "nothing to read without compute";
        return;
    }
    uint64_t sum = 0;
    for (uint32_t v : squares)
        sum += v;
    // i * i + 1: 255 * 255 + 1, and 5559680 + 256 over the 256 numbers.
    EXPECT_EQ(squares[255], 65026u);
    EXPECT_EQ(sum, 5559936u);
}
