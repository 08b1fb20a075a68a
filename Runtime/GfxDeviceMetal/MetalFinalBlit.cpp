/*
 * Draws a texture over a whole render surface as one quad. Prepare has to run before Draw: it
 * compiles the shaders and fills the buffers once, builds a pipeline for the target's pixel format
 * and remembers the target. Draw closes any encoder open in the shared frame state, then encodes a
 * pass of its own into the current command buffer.
 */
#include "Runtime/GfxDeviceMetal/MetalFinalBlit.h"

#include <cstring>

#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace mtl = plat::mtl;

// Position and texture coordinate share one float4, xy and zw. The function names, attribute 0 and
// texture 0 must match what Prepare and Draw set up.
const char* const kMetalBlitShaderSource = R"(#include <metal_stdlib>
using namespace metal;
struct VertexIn { float4 in_pos [[attribute(0)]]; };
struct VertexOut { float4 position [[position]]; float2 uv; };
struct FragmentOut { half4 color [[color(0)]]; };
constexpr sampler blitSampler(address::clamp_to_edge, filter::linear);
vertex VertexOut vprog(VertexIn in [[stage_in]]) {
    VertexOut o;
    o.position = float4(in.in_pos.x, in.in_pos.y, 0.0, 1.0);
    o.uv = float2(in.in_pos.z, in.in_pos.w);
    return o;
}
fragment FragmentOut fshader(VertexOut in [[stage_in]], texture2d<half> source [[texture(0)]]) {
    FragmentOut o;
    o.color = half4(source.sample(blitSampler, in.uv));
    return o;
}
)";

namespace
{
// x, y, u, v: the top-left clip corner samples (0, 0).
const float kQuad[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
// Two triangles over the corners top-left, bottom-left, bottom-right and bottom-right, top-right,
// top-left.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};
}

MetalFinalBlit::~MetalFinalBlit() = default;

bool MetalFinalBlit::Prepare(mtl::Device* device, RenderSurfaceBase* target)
{
    if (!m_Compiled && device != nullptr)
    {
        // Set before compiling, so a shader that fails is not compiled again at each call. A call
        // without a device leaves it unset and a later one can still try.
        m_Compiled = true;
        mtl::Library* library = NewMetalLibraryFromSource(kMetalBlitShaderSource, std::strlen(kMetalBlitShaderSource));
        if (library != nullptr)
        {
            m_VertexFunction = library->newFunctionWithName("vprog");
            m_FragmentFunction = library->newFunctionWithName("fshader");
            library->release();
        }
        m_Vertices = device->newBufferWithBytes(kQuad, sizeof(kQuad));
        m_Indices = device->newBufferWithBytes(kQuadIndices, sizeof(kQuadIndices));
        m_VertexDescriptor.attributes[0] = {mtl::VertexFormatFloat4, 0, 0};
        // The stride of 16 bytes is four floats, one corner of kQuad.
        m_VertexDescriptor.layouts[0] = {16, mtl::VertexStepFunctionPerVertex, 1};
    }
    const mtl::PixelFormat format = GetMetalSurfacePixelFormat(target);
    // The pipeline depends on the target only through its pixel format, so a target of equal
    // format just replaces m_Target. The previous target is read again here and must still exist.
    // An invalid format never matches and leads to a rebuild.
    if (m_Target != nullptr && GetMetalSurfacePixelFormat(m_Target) != mtl::PixelFormatInvalid && GetMetalSurfacePixelFormat(m_Target) == format)
    {
        m_Target = target;
        return m_VertexFunction.get() != nullptr;
    }
    mtl::RenderPipelineDescriptor desc;
    desc.colorAttachments[0].pixelFormat = format;
    desc.vertexFunction = m_VertexFunction;
    desc.fragmentFunction = m_FragmentFunction;
    desc.vertexDescriptor = m_VertexDescriptor;
    desc.label = "Final Blit";
    mtl::Error error;
    m_Pipeline = device != nullptr ? device->newRenderPipelineStateWithDescriptor(desc, &error) : mtl::Ref<mtl::RenderPipelineState>();
    // Counts attempts, including those that yield no pipeline.
    ++m_PipelineBuilds;
    if (!m_Pipeline)
        ConsolePrintf("Metal: Error creating pipeline state: %s\n%s\n", error.localizedDescription.c_str(), error.localizedFailureReason.c_str());
    m_Target = target;
    // Reports only whether the vertex function exists; a missing pipeline is noticed in Draw.
    return m_VertexFunction.get() != nullptr;
}

void MetalFinalBlit::Draw(TextureID source)
{
    MetalFrameState& state = GetMetalFrameState();
    // Metal allows one open encoder per command buffer, so the current one is ended before the
    // blit's own begins. Clearing the pointer shows later code that it needs a new encoder.
    if (state.encoder != nullptr)
    {
        state.encoder->endEncoding();
        state.encoder->release();
        state.encoder = nullptr;
    }
    const auto* target = static_cast<const RenderSurfaceMetal*>(m_Target);
    mtl::Texture* texture = GetMetalTexture(source);
    mtl::CommandBuffer* commandBuffer = MetalAcquireCommandBuffer();
    if (!m_Pipeline || texture == nullptr || target == nullptr || target->texture == nullptr || commandBuffer == nullptr)
    {
        // Logged once per object, as the same cause would recur with each draw. "no target" also
        // stands for a missing command buffer.
        if (!m_Warned)
            ConsolePrintf("Metal: final blit skipped: %s\n", !m_Pipeline ? "no pipeline" : texture == nullptr ? "no source texture" : "no target");
        m_Warned = true;
        return;
    }
    mtl::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = mtl::Ref<mtl::Texture>::retained(target->texture);
    // The old contents need not be loaded, since the quad covers every pixel.
    pass.colorAttachments[0].loadAction = mtl::LoadActionDontCare;
    pass.colorAttachments[0].storeAction = mtl::StoreActionStore;
    mtl::Ref<mtl::RenderCommandEncoder> encoder = commandBuffer->renderCommandEncoderWithDescriptor(pass);
    if (!encoder)
        return;
    encoder->setRenderPipelineState(m_Pipeline.get());
    encoder->setCullMode(mtl::CullModeNone);
    encoder->setVertexBuffer(m_Vertices.get(), 0, 0);
    encoder->setFragmentTexture(texture, 0);
    encoder->drawIndexedPrimitives(mtl::PrimitiveTypeTriangle, 6, mtl::IndexTypeUInt16, m_Indices.get(), 0);
    // The pass is only encoded; committing the command buffer is left to its owner.
    encoder->endEncoding();
}
