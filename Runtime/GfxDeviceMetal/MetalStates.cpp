/*
 * Translates the engine's blend, depth, stencil and vertex layout descriptions into Metal
 * descriptors. The small lookups at the top map single engine values and answer out-of-range input
 * with a harmless default. The attachment and depth-stencil functions build on them, and
 * MetalPipelineDescriptor joins the attachments with the shader functions and a vertex layout
 * worked out from the channel bindings. Only descriptors are filled in here; no Metal state object
 * is created.
 */
#include "Runtime/GfxDeviceMetal/MetalStates.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "Platform/Application/SystemVersion.h"
#include "Runtime/GfxDeviceMetal/BuffersMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"

namespace mtl = plat::mtl;

// The table is indexed by the engine's own order, so its rows must not be rearranged. Anything
// outside 0 to 10 becomes Zero.
mtl::BlendFactor MetalBlendFactor(int engineFactor)
{
    static const mtl::BlendFactor kTable[] = {
        mtl::BlendFactorZero,
        mtl::BlendFactorOne,
        mtl::BlendFactorDestinationColor,
        mtl::BlendFactorSourceColor,
        mtl::BlendFactorOneMinusDestinationColor,
        mtl::BlendFactorSourceAlpha,
        mtl::BlendFactorOneMinusSourceColor,
        mtl::BlendFactorDestinationAlpha,
        mtl::BlendFactorOneMinusDestinationAlpha,
        mtl::BlendFactorSourceAlphaSaturated,
        mtl::BlendFactorOneMinusSourceAlpha,
    };
    return engineFactor >= 0 && engineFactor < 11 ? kTable[engineFactor] : mtl::BlendFactorZero;
}

// Values 0 to 4 are cast straight across, which holds only while both enumerations number these
// operations alike.
mtl::BlendOperation MetalBlendOperation(int engineOperation)
{
    // The engine's further operations (logic and advanced ones) have no Metal form: Add.
    return engineOperation >= 0 && engineOperation <= 4 ? static_cast<mtl::BlendOperation>(engineOperation) : mtl::BlendOperationAdd;
}

// Both 0 and 8 map to Always. For stencil faces 0 has a further meaning:
// MetalDepthStencilDescriptor gives such a face no descriptor.
mtl::CompareFunction MetalCompareFunction(int engineFunction)
{
    static const mtl::CompareFunction kTable[] = {
        mtl::CompareFunctionAlways,    mtl::CompareFunctionNever,   mtl::CompareFunctionLess,
        mtl::CompareFunctionEqual,     mtl::CompareFunctionLessEqual, mtl::CompareFunctionGreater,
        mtl::CompareFunctionNotEqual,  mtl::CompareFunctionGreaterEqual, mtl::CompareFunctionAlways,
    };
    return engineFunction >= 0 && engineFunction < 9 ? kTable[engineFunction] : mtl::CompareFunctionAlways;
}

mtl::RenderPipelineColorAttachmentDescriptor MetalColorAttachment(const DeviceBlendState* blend, mtl::PixelFormat format)
{
    mtl::RenderPipelineColorAttachmentDescriptor a;
    a.pixelFormat = format;
    // Without a blend state or a real format, everything but the pixel format keeps the
    // descriptor's defaults.
    if (blend == nullptr || format == mtl::PixelFormatInvalid)
        return a;
    const GfxBlendStateDesc& d = blend->sourceState;
    const bool identity = d.srcBlend == 1 && d.dstBlend == 0 && d.srcBlendAlpha == 1 && d.dstBlendAlpha == 0 && d.blendOp == 0 &&
                          d.blendOpAlpha == 0;
    // Identity factors with mask 7 still turn blending on: the factors One and Zero with Add leave
    // the colour unchanged, and the code goes on to set the mask. Returning early there would lose
    // the mask.
    a.blendingEnabled = !identity || d.renderTargetWriteMask != 15;
    if (!a.blendingEnabled)
        return a;
    a.rgbBlendOperation = MetalBlendOperation(d.blendOp);
    a.alphaBlendOperation = MetalBlendOperation(d.blendOpAlpha);
    a.sourceRGBBlendFactor = MetalBlendFactor(d.srcBlend);
    a.destinationRGBBlendFactor = MetalBlendFactor(d.dstBlend);
    a.sourceAlphaBlendFactor = MetalBlendFactor(d.srcBlendAlpha);
    a.destinationAlphaBlendFactor = MetalBlendFactor(d.dstBlendAlpha);
    a.writeMask = d.renderTargetWriteMask;
    return a;
}

mtl::DepthStencilDescriptor MetalDepthStencilDescriptor(const MetalDepthStencilKey& key, int index)
{
    mtl::DepthStencilDescriptor d;
    // A stencil state without a stencil buffer leaves both faces unset, so the descriptor does not
    // ask for a test that has nothing to read.
    if (key.stencil != nullptr && key.hasStencil != 0)
    {
        // The enable byte is not consulted: a face with a compare function has its descriptor.
        const GfxStencilStateDesc& s = key.stencil->sourceState;
        // Both faces share the read and write masks; only the function and the three operations
        // differ. The & 7 keeps each operation within Metal's eight values.
        auto face = [&](uint8_t func, uint8_t pass, uint8_t fail, uint8_t zfail) {
            mtl::StencilDescriptor f;
            f.stencilCompareFunction = MetalCompareFunction(func);
            f.stencilFailureOperation = static_cast<mtl::StencilOperation>(fail & 7);
            f.depthFailureOperation = static_cast<mtl::StencilOperation>(zfail & 7);
            f.depthStencilPassOperation = static_cast<mtl::StencilOperation>(pass & 7);
            f.readMask = s.readMask;
            f.writeMask = s.writeMask;
            return f;
        };
        if (s.stencilFuncFront != 0)
            d.hasFrontFaceStencil = true, d.frontFaceStencil = face(s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront, s.stencilZFailOpFront);
        if (s.stencilFuncBack != 0)
            d.hasBackFaceStencil = true, d.backFaceStencil = face(s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack, s.stencilZFailOpBack);
    }
    // Systems before 8.1 judge facing before the projection's flip: an inverted projection swaps
    // which face is which.
    if (!IsIOS81OrNewer && key.flip != 0)
    {
        // The flags have to move with the descriptors: if only the front face was set, swapping
        // the descriptors alone would leave the flag on the empty one.
        std::swap(d.frontFaceStencil, d.backFaceStencil);
        std::swap(d.hasFrontFaceStencil, d.hasBackFaceStencil);
    }
    if (key.depth != nullptr)
    {
        d.depthCompareFunction = MetalCompareFunction(key.depth->sourceState.depthFunc);
        // Depth writing needs both the state's wish and a depth buffer in the key, whereas the
        // compare function is taken from the state either way.
        d.depthWriteEnabled = key.depth->sourceState.depthWrite != 0 && key.hasDepth != 0;
    }
    char label[32];
    std::snprintf(label, sizeof(label), "DepthState_#%i", index);
    d.label = label;
    return d;
}

namespace
{
// Relies on Metal numbering the formats of one component type consecutively: format 0 with
// dimension 3 gives Float + 2, which is Float3. Half and byte vectors start at two components, so
// dimension 1 is Invalid for them. Format 2 ignores the dimension.
mtl::VertexFormat VertexFormatOf(const ChannelInfo& c)
{
    switch (c.format)
    {
        case 0:
            if (c.dimension >= 1 && c.dimension <= 4)
                return static_cast<mtl::VertexFormat>(mtl::VertexFormatFloat + c.dimension - 1);
            break;
        case 1:
            if (c.dimension >= 2 && c.dimension <= 4)
                return static_cast<mtl::VertexFormat>(mtl::VertexFormatHalf2 + c.dimension - 2);
            break;
        case 2:
            return mtl::VertexFormatUChar4Normalized;
        case 3:
            if (c.dimension >= 2 && c.dimension <= 4)
                return static_cast<mtl::VertexFormat>(mtl::VertexFormatUChar2 + c.dimension - 2);
            break;
        default:
            break;
    }
    return mtl::VertexFormatInvalid;
}

mtl::Function* FunctionOf(const GpuProgram* program)
{
    return program != nullptr ? static_cast<const GpuProgramMetal*>(program)->GetFunction() : nullptr;
}
}

mtl::RenderPipelineDescriptor MetalPipelineDescriptor(const MetalPipelineKey& key, int colorCount, uint32_t defaultChannel)
{
    mtl::RenderPipelineDescriptor d;
    d.depthAttachmentPixelFormat = static_cast<mtl::PixelFormat>(key.depthFormat);
    d.stencilAttachmentPixelFormat = static_cast<mtl::PixelFormat>(key.stencilFormat);
    d.sampleCount = key.sampleCount;
    // Metal has eight colour attachments and the key holds eight formats, so a larger count is cut
    // off.
    for (int i = 0; i < colorCount && i < 8; ++i)
        d.colorAttachments[i] = MetalColorAttachment(key.blend, static_cast<mtl::PixelFormat>(key.colorFormats[i]));
    // The descriptor takes its own reference to each function, leaving the program's reference
    // untouched.
    d.vertexFunction = mtl::Ref<mtl::Function>::retained(FunctionOf(key.vertexProgram));
    d.fragmentFunction = mtl::Ref<mtl::Function>::retained(FunctionOf(key.fragmentProgram));
    if (key.fragmentProgram != nullptr)
        d.label = static_cast<const GpuProgramMetal*>(key.fragmentProgram)->GetName();

    ChannelInfo fallback;
    // The channel word is reinterpreted byte for byte, so ChannelInfo must not be larger than four
    // bytes.
    std::memcpy(&fallback, &defaultChannel, sizeof(fallback));
    const auto* declaration = static_cast<const VertexDeclarationMetal*>(key.declaration);
    bool used[5] = {};
    for (int a = 0; a < 16; ++a)
    {
        // Binding targets 12 to 27 are the generic attributes 0 to 15. A mask with bit 14 set, for
        // example, fills attribute 2.
        if ((key.bindings.targetMask & (1u << (a + 12))) == 0)
            continue;
        const int source = a + 12 < VertexChannelBindings::kTargetCount ? key.bindings.source[a + 12] : -1;
        ChannelInfo c = fallback;
        if (source >= 0 && source < kShaderChannelCount && declaration != nullptr)
            c = declaration->GetLayout().channels[source];
        // A channel the mesh does not have shows up with dimension 0. The shader still reads that
        // attribute, so it is pointed at the default buffer instead.
        if (c.dimension == 0)
            c = fallback;
        // Streams sit one buffer index higher than their number: stream 0 is read from buffer 1,
        // and the default stream 4 from buffer 5. The layouts below must use the same shift.
        d.vertexDescriptor.attributes[a] = {VertexFormatOf(c), c.offset, static_cast<uint32_t>(c.stream) + 1};
        if (c.stream < 5)
            used[c.stream] = true;
    }
    for (int k = 0; k < 4; ++k)
        if (used[k] && key.strides[k] != 0)
            d.vertexDescriptor.layouts[k + 1] = {key.strides[k], mtl::VertexStepFunctionPerVertex, 1};
    // Every vertex reads the same four floats of the default attribute buffer.
    if (used[4])
        d.vertexDescriptor.layouts[5] = {16, mtl::VertexStepFunctionConstant, 0};
    return d;
}
