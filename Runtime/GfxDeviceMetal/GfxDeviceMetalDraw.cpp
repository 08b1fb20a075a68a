// What happens before each draw (built-in matrices, constants bound), the draws themselves with
// their pipeline, depth-stencil and raster state, and the texture bindings of the open pass.
#include <algorithm>
#include <cstring>

#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace mtl = plat::mtl;

namespace
{
// The factor order matters: a is the left operand, so BuiltinMatrix passes the projection as a and
// the world-view matrix as b.
Matrix4x4f MetalProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}

// Takes its argument by value, so the in-place transpose changes a copy and the caller's matrix
// stays as it was.
Matrix4x4f MetalTransposed(Matrix4x4f m)
{
    m.Transpose();
    return m;
}

// Zero when the matrix cannot be inverted.
Matrix4x4f MetalAffineInverse(const Matrix4x4f& m)
{
    Matrix4x4f out;
    // On failure, whatever the call left in out is replaced, so the constants built from this
    // matrix still hold defined values.
    if (!Matrix4x4f::InvertAffine3D(m, out))
        std::memset(static_cast<void*>(&out), 0, sizeof(out));
    return out;
}

mtl::PrimitiveType MetalPrimitiveType(int32_t topology)
{
    switch (topology)
    {
        case kPrimitiveTriangleStrip: return mtl::PrimitiveTypeTriangleStrip;
        case kPrimitiveLines: return mtl::PrimitiveTypeLine;
        case kPrimitiveLineStrip: return mtl::PrimitiveTypeLineStrip;
        case kPrimitivePoints: return mtl::PrimitiveTypePoint;
        default: return mtl::PrimitiveTypeTriangle;  // triangles, and quads the caller expanded
    }
}
}

// The result says whether the id has an entry, not whether anything was bound: without an encoder,
// or for a stage other than fragment, it is still true. SetTextures then records the binding, and
// DrawBuffers can replay that record once an encoder is open.
bool GfxDeviceMetal::BindMetalTextureAndSampler(int stage, int unit, int samplerUnit, TextureID id)
{
    MetalTextureEntry* entry = FindMetalTextureEntry(id);
    if (entry == nullptr)
        return false;
    mtl::SamplerState* sampler = GetMetalSamplerState(entry->key);
    mtl::RenderCommandEncoder* encoder = GetMetalFrameState().encoder;
    // The layer samples textures in fragment functions only: a vertex stage binds nothing.
    if (encoder != nullptr && stage == kShaderStageFragment)
    {
        encoder->setFragmentTexture(entry->texture, static_cast<uint32_t>(unit));
        // A sampler unit out of range, such as -1, leaves the texture bound and the sampler slot
        // untouched.
        if (samplerUnit >= 0 && samplerUnit < kUnitCount)
            encoder->setFragmentSamplerState(sampler, static_cast<uint32_t>(samplerUnit));
    }
    return true;
}

void GfxDeviceMetal::SetTextures(int stage, int count, const GfxTextureBinding* bindings)
{
    for (int i = 0; i < count; ++i)
    {
        const GfxTextureBinding& binding = bindings[i];
        // Both numbers index the tables below, so they are checked first. A bad binding is skipped
        // and the rest of the list still goes through.
        if (stage < 0 || stage >= kStageCount || binding.unit < 0 || binding.unit >= kUnitCount)
        {
            if (!m_TextureBindingWarned)
                ErrorString("Metal: texture binding beyond the 6 stages and 32 units ignored");
            m_TextureBindingWarned = true;
            continue;
        }
        // Stored only once bound: an id without an entry is tried again next time.
        if (binding.texture != m_TextureBindings[stage][binding.unit] &&
            BindMetalTextureAndSampler(stage, binding.unit, binding.sampler, binding.texture))
        {
            // Texture and sampler unit are recorded together because the replay in DrawBuffers
            // needs both.
            m_TextureBindings[stage][binding.unit] = binding.texture;
            m_TextureSamplerUnits[stage][binding.unit] = binding.sampler;
        }
    }
}

// The entry number is the position in the parameter table that BeforeDrawCall walks. The default
// case is the inverse transpose of the world-view matrix, the form that keeps normals
// perpendicular to their surface under non-uniform scale.
Matrix4x4f GfxDeviceMetal::BuiltinMatrix(int entry, const Matrix4x4f& worldView) const
{
    switch (entry)
    {
        case 0: return MetalProduct(m_BuiltinParamValues.GetMatrix(kBuiltinMatrixProjection), worldView);
        case 1: return worldView;
        case 2: return m_WorldMatrix;
        case 3: return MetalAffineInverse(m_WorldMatrix);
        case 4: return MetalTransposed(worldView);
        default: return MetalTransposed(MetalAffineInverse(worldView));
    }
}

// Writes the per-draw matrices into each usable stage's constants and binds them. The pass is
// opened before the encoder is read, since opening it is what creates the encoder.
void GfxDeviceMetal::BeforeDrawCall()
{
    const Matrix4x4f worldView = GetWorldViewMatrix();
    MetalEnsureRenderPass();
    mtl::RenderCommandEncoder* encoder = GetMetalFrameState().encoder;
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        GpuProgram* program = m_StagePrograms[stage];
        auto* parameters = const_cast<GpuProgramParameters*>(m_StageParameters[stage]);
        // Assigned before any skip, so a stage without a program or parameters holds null here and
        // not a pointer from an earlier draw. Non-null also proves that program and parameters are
        // both set, which the next condition relies on when it dereferences them.
        m_StageMatrixBindings[stage] = program != nullptr && parameters != nullptr ? &parameters->GetBuiltinMatrixBindings() : nullptr;
        if (m_StageMatrixBindings[stage] == nullptr || parameters->GetConstantBuffers().empty() || !program->IsSupported() ||
            m_ConstantRing.contents == nullptr)
            continue;
        // The table gives each matrix's byte offset in the stage's first constant buffer.
        const int32_t size = parameters->GetConstantBuffers()[0].size;
        uint8_t* base = m_ConstantRing.StageData(stage);
        const BuiltinMatrixParamBinding* params = m_StageMatrixBindings[stage]->params;
        // A matrix is 64 bytes and must fit whole. With a buffer of 256 bytes, offset 192 is
        // written (192 + 64 = 256) and offset 196 is left out; a negative index is skipped. The
        // sum is taken in 64 bits so that a large offset cannot wrap.
        for (int entry = 0; entry < kBuiltinPerDrawMatrixCount; ++entry)
            if (params[entry].index >= 0 && static_cast<int64_t>(params[entry].index) + 64 <= size)
            {
                const Matrix4x4f matrix = BuiltinMatrix(entry, worldView);
                std::memcpy(base + params[entry].index, matrix.GetPtr(), 64);
            }
        if (encoder != nullptr)
            m_ConstantRing.Bind(stage, *encoder);
    }
    // Comes once per draw, after the last stage has written and bound its constants; inside the
    // loop it would fall between two stages of the same draw.
    m_ConstantRing.CopyBlockForward();
}

// Builds a pipeline key from the current state, opens the pass through BeforeDrawCall, sends the
// encoder what has changed and then issues one draw per range. The Bound members and dirty flags
// describe the current encoder, so they must be reset whenever another encoder takes over.
void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                                 int rangeCount, VertexDeclaration* declaration, const VertexChannelBindings& bindings)
{
    if (declaration == nullptr)
        return;
    streamCount = std::clamp(streamCount, 0, 4);
    MetalFrameState& state = GetMetalFrameState();
    const RenderSurfaceSetup& setup = state.renderTargets;
    const mtl::PixelFormat depthFormat = GetMetalSurfacePixelFormat(setup.depth);
    const mtl::PixelFormat stencilFormat = GetMetalSurfaceStencilPixelFormat(setup.depth);
    const int colorCount = std::clamp(setup.colorCount, 0, static_cast<int>(RenderSurfaceSetup::kMaxColorSurfaces));

    MetalPipelineKey key;
    // Fields not assigned below keep zero: strides past streamCount, formats past colorCount and
    // needsDefaultAttributes. Equal states therefore give equal keys in those fields.
    std::memset(&key, 0, sizeof(key));
    key.vertexProgram = m_StagePrograms[kShaderStageVertex];
    key.fragmentProgram = m_StagePrograms[kShaderStageFragment];
    key.declaration = declaration;
    key.blend = m_CurrentBlend;
    key.bindings = bindings;
    for (int k = 0; k < streamCount; ++k)
    {
        // The key keeps a stride in a byte, as vertex layouts do.
        if (streams[k].stride > 255)
        {
            if (!m_StrideWarned)
                ErrorString("Metal: a vertex stride above 255 bytes cannot be drawn");
            m_StrideWarned = true;
            return;
        }
        key.strides[k] = static_cast<uint8_t>(streams[k].stride);
    }
    for (int i = 0; i < colorCount; ++i)
        key.colorFormats[i] = GetMetalSurfacePixelFormat(setup.color[i]);
    key.depthFormat = depthFormat;
    key.stencilFormat = stencilFormat;
    // The sample count comes from the first colour target, or from the depth target when there is
    // none. With neither it is 1, and values are held to 1 to 4, so 0 becomes 1 and 8 becomes 4.
    const RenderSurfaceBase* sized = setup.color[0] != nullptr ? setup.color[0] : setup.depth;
    key.sampleCount = static_cast<uint32_t>(std::clamp(sized != nullptr ? sized->samples : 1, 1, 4));
    // Depth writing counts only when the pass has a depth format and a depth state is set.
    key.depthWrite = depthFormat != mtl::PixelFormatInvalid && m_CurrentDepth != nullptr ? m_CurrentDepth->sourceState.depthWrite : 0;
    key.hasStencil = stencilFormat != mtl::PixelFormatInvalid ? 1 : 0;
    const VertexChannelLayout& layout = static_cast<const VertexDeclarationMetal*>(declaration)->GetLayout();
    // A target in use whose source channel is out of range, or absent from the declaration
    // (dimension 0), has no stream to read. One such target is enough to have the default
    // attribute buffer bound for the draw.
    for (int target = 12; target < VertexChannelBindings::kTargetCount; ++target)
    {
        if ((bindings.targetMask & (1u << target)) == 0)
            continue;
        const int source = bindings.source[target];
        if (source < 0 || source >= kShaderChannelCount || layout.channels[source].dimension == 0)
            key.needsDefaultAttributes = 1;
    }

    mtl::RenderPipelineState* pipeline = GetMetalPipelineState(key, colorCount);
    BeforeDrawCall();
    // Read only after BeforeDrawCall: until the pass is open, the state may hold a null encoder.
    mtl::RenderCommandEncoder* encoder = state.encoder;
    // Without a pipeline (its refusal was said once, when it was made) nothing can be encoded.
    if (pipeline == nullptr || encoder == nullptr)
        return;
    if (pipeline != m_BoundPipeline)
    {
        encoder->setRenderPipelineState(pipeline);
        m_BoundPipeline = pipeline;
    }
    // The inverted projection flag is read only inside this block and the raster block, so
    // changing it has an effect here only if both dirty flags are raised too.
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        MetalDepthStencilKey depthKey;
        std::memset(&depthKey, 0, sizeof(depthKey));
        depthKey.depth = m_CurrentDepth;
        depthKey.stencil = m_CurrentStencil;
        depthKey.flip = m_InvertProjectionMatrix ? 1 : 0;
        depthKey.hasDepth = depthFormat != mtl::PixelFormatInvalid ? 1 : 0;
        depthKey.hasStencil = key.hasStencil;
        mtl::DepthStencilState* depthStencil = GetMetalDepthStencilState(depthKey);
        if (depthFormat != mtl::PixelFormatInvalid && depthStencil != nullptr)
            encoder->setDepthStencilState(depthStencil);
        // The reference is unsigned for Metal, so a negative one is raised to 0 before the cast.
        encoder->setStencilReferenceValue(static_cast<uint32_t>(std::max(m_StencilRef, 0)));
    }
    // Without a raster state the flag stays raised, and the next draw tries again.
    if (m_RasterDirty && m_CurrentRaster != nullptr)
    {
        m_RasterDirty = false;
        const GfxRasterStateDesc& raster = m_CurrentRaster->sourceState;
        // A forced mode of -1 means no override. In either source 1 culls front faces, 2 culls
        // back faces and other values cull nothing.
        const int cull = m_ForceCullMode != -1 ? m_ForceCullMode : raster.cullMode;
        encoder->setCullMode(cull == 1 ? mtl::CullModeFront : cull == 2 ? mtl::CullModeBack : mtl::CullModeNone);
        // Each of the three flags reverses the winding. With all three false the inner comparison
        // is true, which differs from false, so the winding is clockwise; inverting the projection
        // alone makes it counter-clockwise. Without culling it stays clockwise.
        const bool counterClockwise = cull != 0 && ((m_NegativeScaleWinding == m_UserBackfaceMode) == m_InvertProjectionMatrix);
        encoder->setFrontFacingWinding(counterClockwise ? mtl::WindingCounterClockwise : mtl::WindingClockwise);
        encoder->setDepthBias(static_cast<float>(raster.depthBias) + m_GlobalDepthBias, raster.slopeScaledDepthBias + m_GlobalSlopeDepthBias, 0.0f);
        encoder->setTriangleFillMode(m_Wireframe ? mtl::TriangleFillModeLines : mtl::TriangleFillModeFill);
    }
    // A new Metal encoder starts with no textures, so the recorded bindings are sent again; -1
    // marks a unit with none.
    if (m_TexturesDirty)
    {
        for (int stage = 0; stage < kStageCount; ++stage)
            for (int unit = 0; unit < kUnitCount; ++unit)
                if (m_TextureBindings[stage][unit] != -1)
                    BindMetalTextureAndSampler(stage, unit, m_TextureSamplerUnits[stage][unit], m_TextureBindings[stage][unit]);
        m_TexturesDirty = false;
    }

    auto* indices = static_cast<BufferMetal*>(indexBuffer);
    GfxDeviceStats::DrawStats& stats = m_Stats.GetDrawStats();
    // Starts at -1 so that a first range with base vertex 0 still binds its streams.
    int64_t previousBaseVertex = -1;
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        // The indexed draw takes no base vertex: the streams start at it instead.
        if (static_cast<int64_t>(range.baseVertex) != previousBaseVertex && streamCount > 0)
        {
            for (int k = 0; k < streamCount; ++k)
            {
                auto* stream = static_cast<BufferMetal*>(streams[k].buffer);
                mtl::Buffer* buffer = stream != nullptr ? stream->CurrentBuffer() : nullptr;
                // With a stride of 32 bytes and base vertex 100 the stream starts at byte 3200.
                // Later ranges with the same base vertex skip this loop.
                const int64_t offset = static_cast<int64_t>(streams[k].stride) * range.baseVertex;
                if (buffer != m_BoundVertexBuffers[k] || offset != m_BoundVertexOffsets[k])
                {
                    // Streams take slots 1 to 4, which leaves slot 5 for the default attributes
                    // below.
                    encoder->setVertexBuffer(buffer, static_cast<size_t>(offset), static_cast<uint32_t>(k + 1));
                    m_BoundVertexBuffers[k] = buffer;
                    m_BoundVertexOffsets[k] = offset;
                }
            }
        }
        previousBaseVertex = range.baseVertex;
        if (key.needsDefaultAttributes != 0)
            encoder->setVertexBuffer(m_DefaultAttributes, 0, 5);
        uint32_t counted;
        if (indices != nullptr)
        {
            // Indices are 16 bits wide and the start is in bytes, so index 300 begins at byte 600.
            encoder->drawIndexedPrimitives(MetalPrimitiveType(range.topology), range.indexCount, mtl::IndexTypeUInt16, indices->CurrentBuffer(),
                                           range.firstIndexByte);
            counted = range.indexCount;
        }
        else
        {
            // firstVertex counts from the base vertex already included in the stream offsets.
            encoder->drawPrimitives(MetalPrimitiveType(range.topology), range.firstVertex, range.vertexCount);
            counted = range.vertexCount;
        }
        const int32_t primitives = static_cast<int32_t>(GetPrimitiveCount(range.topology, counted));
        stats.calls += 1;
        stats.triangles += primitives;
        stats.trianglesSecond += primitives;
        stats.vertices += static_cast<int32_t>(range.vertexCount);
        // Rises once per DrawBuffers call that has a range, while calls rises with each range.
        if (i == 0)
            stats.drawnRanges += 1;
    }
}
