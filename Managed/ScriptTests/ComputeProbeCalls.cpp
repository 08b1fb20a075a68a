// The compute probe's internal call: kernels dispatched through the device, their results read
// back and printed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Shaders/ShaderCaseScene.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Checks compute support by running four small GLSL kernels and printing what they leave behind: a
// buffer of squares, an atomic counter, a stored image and the arguments of an indirect draw. Each
// kernel goes through Dispatch, which compiles, binds, runs and destroys it, while pixels come
// back through ReadPixel. Without a GL device that has compute shaders only the support line is
// printed. At the end the run puts the viewport and back buffer targets in place, then frees its
// surfaces and buffers.
constexpr uint32_t kTextureSlot = 0x80000000u;
// Creation flag of the one buffer that the device later reads as draw arguments; the other three
// buffers pass 0.
constexpr uint32_t kIndirectArguments = 0x100;


// Describes a render target with one colour surface and its depth surface. The memset gives the
// fields not named below a zero value, so it has to come before the assignments.
RenderSurfaceSetup SetupFor(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderSurfaceSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    setup.cubemapFace = -1;
    return setup;
}

// Compiles, dispatches over `groups` groups and destroys one kernel.
void Dispatch(GfxDevice& device, const std::string& text, unsigned groupsX, unsigned groupsY, std::initializer_list<ComputeBufferBinding> writes)
{
    // The source goes in as bytes with an explicit length, so the terminating zero is not part of
    // it.
    ComputeProgramHandle kernel = device.CreateComputeProgram(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const std::vector<ComputeBufferBinding> list(writes);
    // Only the last pair of arguments is filled: the kernels here write to their bindings and take
    // no other resources. Binding has to precede the dispatch that uses it.
    device.UpdateComputeResources(0, nullptr, 0, nullptr, 0, nullptr, static_cast<unsigned>(list.size()), list.data());
    // The third group count is fixed at 1, so the number of threads is groupsX times groupsY times
    // the local size in the kernel text.
    device.DispatchComputeProgram(kernel, groupsX, groupsY, 1);
    device.DestroyComputeProgram(kernel);
}

// A pass drawing a triangle over the whole target from gl_VertexID, in red.
VozoreVar::RuntimeShader* BuildRedTriangle(bool core)
{
    // The program type and the #version line must agree, so both follow the same flag.
    const int programType = core ? kShaderGpuProgramGLCore32 : kShaderGpuProgramGLES3;
    // Vertex IDs 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3). That one triangle
    // covers the whole clip square from -1 to 1, so no vertex buffer is needed.
    const std::string text = std::string(core ? "#version 330\n" : "#version 300 es\nprecision highp float;\n") +
                             "#ifdef VERTEX\nvoid main() { gl_Position = vec4(float((gl_VertexID & 1) * 4) - 1.0, "
                             "float((gl_VertexID & 2) * 2) - 1.0, 0.0, 1.0); }\n#endif\n"
                             "#ifdef FRAGMENT\nout vec4 colour;\nvoid main() { colour = vec4(1.0, 0.0, 0.0, 1.0); }\n#endif\n";
    return MakeOpaqueTextShader("Compute probe", programType, text);
}

// Reads an RGBA32 pixel of the colour surface.
void ReadPixel(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth, int size, int x, int y, uint8_t out[4])
{
    // The readback works on the bound target, so the surface is bound first. It stays bound
    // afterwards, and the caller has to restore its own targets.
    device.SetRenderTargets(SetupFor(color, depth));
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size * 4), 0);
    ImageReference image(size, size, size * 4, kTexFormatRGBA32, pixels.data());
    device.ReadbackImage(image, 0, 0, size, size, 0, 0);
    // Rows are size * 4 bytes long with no padding. Pixel (16, 32) of a 64 wide image starts at
    // (32 * 64 + 16) * 4 = byte 8256. Both x and y must be below size.
    std::memcpy(out, &pixels[static_cast<size_t>((y * size + x) * 4)], 4);
}

void ComputeProbe_Run()
{
    // Without a device the kind is -1, which skips the query, and the test below stops at its
    // first operand before it asks for the capabilities.
    const int renderer = IsGfxDevice() ? GetCurrentRendererKind() : -1;
    const bool compute = IsGfxDevice() && GetGraphicsCaps().hasComputeShaders &&
                         (renderer == kRendererOpenGLES3 || renderer == kRendererOpenGLCore);
    // Printed before the early return, so a run without compute support still leaves one line.
    EmitProbeLine(std::string("ComputeProbe compute ") + (compute ? "True" : "False"));
    if (!compute)
        return;
    GfxDevice& device = GetGfxDevice();
    const bool core = renderer == kRendererOpenGLCore;
    // The ES text needs default precisions for floats and images; the desktop text goes without
    // them. This head comes first in each kernel because #version must precede other code.
    const std::string head = core ? "#version 430\n" : "#version 310 es\nprecision highp float;\nprecision highp image2D;\n";
    char line[160];

    // Squares: 4 groups of 64 threads write i * i.
    const ComputeBufferID squares = device.CreateComputeBufferID();
    // 256 elements of 4 bytes, one for each of the 4 * 64 threads, so no thread index falls
    // outside the buffer.
    device.CreateComputeBuffer(squares, 256, 4, 0);
    Dispatch(device,
             head + "layout(local_size_x = 64) in;\nlayout(std430, binding = 0) buffer Squares { uint v[]; };\n"
                    "void main() { uint i = gl_GlobalInvocationID.x; v[i] = i * i; }\n",
             4, 1, {{squares, 0, -1, 0}});
    std::vector<uint32_t> values(256, 0);
    device.GetComputeBufferData(squares, values.data(), values.size() * 4);
    // The squares of 0 to 255 add up to 255 * 256 * 511 / 6 = 5559680, and the first four values
    // are 0, 1, 4 and 9.
    uint64_t sum = 0;
    for (uint32_t v : values)
        sum += v;
    std::snprintf(line, sizeof(line), "ComputeProbe squares %u %u %u %u sum %llu", values[0], values[1], values[2], values[3],
                  static_cast<unsigned long long>(sum));
    EmitProbeLine(line);

    // The hidden counter of a buffer counts the even threads of 256; its count is copied out.
    const ComputeBufferID counted = device.CreateComputeBufferID();
    device.CreateComputeBuffer(counted, 4, 4, 0);
    // The binding's 2 and 8 repeat the binding and offset of the atomic counter in the kernel
    // text, so they must change together. Of the thread indices 0 to 255, 128 are even.
    Dispatch(device,
             head + "layout(local_size_x = 64) in;\nlayout(binding = 2, offset = 8) uniform atomic_uint evens;\n"
                    "void main() { if ((gl_GlobalInvocationID.x & 1u) == 0u) atomicCounterIncrement(evens); }\n",
             4, 1, {{counted, 0, 2, 8}});
    const ComputeBufferID count = device.CreateComputeBufferID();
    device.CreateComputeBuffer(count, 1, 4, 0);
    // The count is read through a separate one-element buffer, since the counter is not among the
    // data of the counted buffer.
    device.CopyComputeBufferCount(counted, count, 0);
    uint32_t counter = 0;
    device.GetComputeBufferData(count, &counter, 4);
    std::snprintf(line, sizeof(line), "ComputeProbe counter %u", counter);
    EmitProbeLine(line);

    // Image stores (4x, 4y, 0, 255) into a 64x64 render texture.
    RenderSurfaceBase* image = device.CreateRenderColorSurface(device.CreateTextureID(), 64, 64, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceBase* noDepth = device.CreateRenderDepthSurface(0, 64, 64, 1, kTexDim2D, 0, 0);
    // 8 by 8 groups of 8 by 8 threads give exactly one thread for each of the 64 by 64 pixels.
    // Dividing by 255 cancels the scaling of the rgba8 format, so pixel (16, 32) should read 64
    // 128 0 255.
    Dispatch(device,
             head + "layout(local_size_x = 8, local_size_y = 8) in;\nlayout(rgba8, binding = 0) writeonly uniform image2D img;\n"
                    "void main() { ivec2 p = ivec2(gl_GlobalInvocationID.xy);\n"
                    "  imageStore(img, p, vec4(float(4 * p.x) / 255.0, float(4 * p.y) / 255.0, 0.0, 1.0)); }\n",
             8, 8, {{image->textureID, kTextureSlot | 0, -1, 0}});
    uint8_t pixel[4] = {};
    ReadPixel(device, image, noDepth, 64, 16, 32, pixel);
    std::snprintf(line, sizeof(line), "ComputeProbe image (16, 32) = %u %u %u %u", pixel[0], pixel[1], pixel[2], pixel[3]);
    EmitProbeLine(line);

    // A kernel writes the arguments {3, 1, 0, 0}; the draw reads them.
    const ComputeBufferID arguments = device.CreateComputeBufferID();
    device.CreateComputeBuffer(arguments, 4, 4, kIndirectArguments);
    // In the GL indirect layout these are vertex count 3, one instance, first vertex 0 and a last
    // word of 0. The kernel must run before the draw, as the CPU never writes these values.
    Dispatch(device,
             head + "layout(local_size_x = 1) in;\nlayout(std430, binding = 0) buffer Args { uint a[4]; };\n"
                    "void main() { a[0] = 3u; a[1] = 1u; a[2] = 0u; a[3] = 0u; }\n",
             1, 1, {{arguments, 0, -1, 0}});
    RenderSurfaceBase* target = device.CreateRenderColorSurface(device.CreateTextureID(), 16, 16, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceBase* targetDepth = device.CreateRenderDepthSurface(0, 16, 16, 1, kTexDim2D, 0, 0);
    device.SetRenderTargets(SetupFor(target, targetDepth));
    // Saved before the 16 by 16 viewport replaces it and put back once the pixel has been read.
    const RectInt viewport = device.GetViewport();
    device.SetViewport(RectInt{0, 0, 16, 16});
    // The blue clear makes a missing draw visible: the centre reads 255 0 0 if the red triangle
    // was drawn and 0 0 255 if it was not.
    device.Clear(1, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    VozoreVar::RuntimeShader* shader = BuildRedTriangle(core);
    ShaderPropertySheet* sheet = PALVO_NEW(ShaderPropertySheet, kMemMaterial, kMemMaterial);
    // A null result from ApplyPass skips the draw, and the line below then reports the clear
    // colour.
    if (shader->GetActiveSubShader().GetPass(0).ApplyPass(0, sheet, GetGlobalShaderState(), nullptr, 0) != nullptr)
        device.DrawNullGeometryIndirect(kPrimitiveTriangles, arguments, 0);
    ReadPixel(device, target, targetDepth, 16, 8, 8, pixel);
    std::snprintf(line, sizeof(line), "ComputeProbe indirect centre %u %u %u", pixel[0], pixel[1], pixel[2]);
    EmitProbeLine(line);

    device.SetViewport(viewport);
    // The back buffer is bound again before the surfaces are destroyed, so the device does not
    // keep a destroyed surface as its target.
    device.SetRenderTargets(SetupFor(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface()));
    sheet->Release();
    delete shader;
    for (RenderSurfaceBase* surface : {image, noDepth, target, targetDepth})
        device.DestroyRenderSurface(surface);
    for (ComputeBufferID id : {squares, counted, count, arguments})
    {
        // The buffer goes first, as its destruction still needs the ID that the next call gives
        // back.
        device.DestroyComputeBuffer(id);
        device.FreeComputeBufferID(id);
    }
}

void RegisterComputeProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.ComputeProbe::Run", ScriptTests_ComputeProbe_Run, &ComputeProbe_Run);
}

EngineCallRegistrar s_ComputeProbeCalls(&RegisterComputeProbeCalls);
}
