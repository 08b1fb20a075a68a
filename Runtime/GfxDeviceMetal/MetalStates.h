#pragma once

#include <cstdint>

#include "Platform/Metal/PlatformMetal.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"

// The engine's state descriptions turned into the layer's pipeline and depth-stencil descriptions.
plat::mtl::BlendFactor MetalBlendFactor(int engineFactor);
plat::mtl::BlendOperation MetalBlendOperation(int engineOperation);
plat::mtl::CompareFunction MetalCompareFunction(int engineFunction);

// Colour attachment of a pipeline: blending is left off for the identity with a full write mask,
// so any other mask always comes with blending on.
plat::mtl::RenderPipelineColorAttachmentDescriptor MetalColorAttachment(const DeviceBlendState* blend, plat::mtl::PixelFormat format);

// Keys are compared as plain memory: zero one before filling it.
struct MetalDepthStencilKey
{
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    uint8_t flip;
    uint8_t hasDepth;
    uint8_t hasStencil;
};

// `index`: how many depth-stencil states were made before this one (its label's number).
plat::mtl::DepthStencilDescriptor MetalDepthStencilDescriptor(const MetalDepthStencilKey& key, int index);
