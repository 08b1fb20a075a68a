#pragma once

#include <cstdint>

#include "Platform/Metal/PlatformMetal.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"

class GpuProgram;
class VertexDeclaration;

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

// What decides a render pipeline state. Zero it before filling it: keys compare as plain memory.
struct MetalPipelineKey
{
    const GpuProgram* vertexProgram;
    const GpuProgram* fragmentProgram;
    const VertexDeclaration* declaration;
    const DeviceBlendState* blend;
    VertexChannelBindings bindings;
    uint8_t strides[4];
    uint64_t colorFormats[8];
    uint64_t depthFormat;
    uint64_t stencilFormat;
    uint32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t needsDefaultAttributes;
};

// The pipeline description of a key over `colorCount` attachments; `defaultChannel` is the channel
// word of the default attribute buffer (stream 4). Functions are the programs' (none without).
plat::mtl::RenderPipelineDescriptor MetalPipelineDescriptor(const MetalPipelineKey& key, int colorCount, uint32_t defaultChannel);
