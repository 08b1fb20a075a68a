#include "Runtime/GfxDeviceMetal/MetalStates.h"

#include <cstdio>

namespace mtl = plat::mtl;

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

mtl::BlendOperation MetalBlendOperation(int engineOperation)
{
    // The engine's further operations (logic and advanced ones) have no Metal form: Add.
    return engineOperation >= 0 && engineOperation <= 4 ? static_cast<mtl::BlendOperation>(engineOperation) : mtl::BlendOperationAdd;
}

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
    if (blend == nullptr || format == mtl::PixelFormatInvalid)
        return a;
    const GfxBlendStateDesc& d = blend->sourceState;
    const bool identity = d.srcBlend == 1 && d.dstBlend == 0 && d.srcBlendAlpha == 1 && d.dstBlendAlpha == 0 && d.blendOp == 0 &&
                          d.blendOpAlpha == 0;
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
    if (key.stencil != nullptr && key.hasStencil != 0)
    {
        // The enable byte is not consulted: a face with a compare function has its descriptor.
        const GfxStencilStateDesc& s = key.stencil->sourceState;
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
    // The layer judges facing as the picture shows it whatever the projection: the faces stay as given.
    if (key.depth != nullptr)
    {
        d.depthCompareFunction = MetalCompareFunction(key.depth->sourceState.depthFunc);
        d.depthWriteEnabled = key.depth->sourceState.depthWrite != 0 && key.hasDepth != 0;
    }
    char label[32];
    std::snprintf(label, sizeof(label), "DepthState_#%i", index);
    d.label = label;
    return d;
}
