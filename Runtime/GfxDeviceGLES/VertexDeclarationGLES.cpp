/*
 * Applies a mesh's vertex layout to GL attributes for one draw. SetVertexAttributesGLES walks the
 * shader's input slots, finds the mesh channel bound to each, picks the stream or a default buffer
 * that feeds it, and sets the attribute MapVertexInputGLES names. Afterwards it disables the
 * attributes this draw left unset. The declaration cache supplies the layout objects it reads.
 */
#include "Runtime/GfxDeviceGLES/VertexDeclarationGLES.h"

#include <algorithm>
#include <bit>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"

// Clear runs here because virtual calls made from the base destructor would no longer reach this
// class's DestroyVertexDeclaration.
VertexDeclarationCacheGLES::~VertexDeclarationCacheGLES() { Clear(); }

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelLayout& layout)
{
    return PalvoNewObject<VertexDeclarationGLES>(kMemGfxDevice, 16, __FILE__, __LINE__, layout);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    PALVO_DELETE(static_cast<VertexDeclarationGLES*>(declaration), kMemGfxDevice);
}

VertexInputMappingGLES MapVertexInputGLES(int slot)
{
    if (slot == 0)
        return {0, 0};
    if (slot == 1)
        return {1, 1};
    if (slot == 2)
        return {2, 0};
    if (slot == 3)
        return {-1, 0};
    // Slots 4 to 11 close the gap left by slot 3, giving attributes 3 to 10; from slot 12
    // numbering restarts at 0, so slot 14 yields attribute 2 with kind 1.
    if (slot >= 4 && slot <= 11)
        return {slot - 1, 0};
    return {slot - 12, 1};
}

bool SetVertexAttributesGLES(ApiWrapperGLES& api, GfxDevice& device, const VertexChannelBindings& bindings,
                             const VertexDeclarationGLES& declaration, const VertexStreamSource* streams, uint32_t vertexOffset,
                             int streamCount, int defaultVertexCount)
{
    const int maxAttributes = std::min(GetGraphicsCaps().gles.maxVertexAttributes, kMaxVertexAttribsGLES);
    uint32_t used = 0;
    bool repeatable = true;
    // The shifted mask ends the loop once no higher slot is requested: a mask of 0b101 stops after
    // slot 2.
    for (int slot = 0; slot < VertexChannelBindings::kTargetCount && (bindings.targetMask >> slot) != 0; ++slot)
    {
        if ((bindings.targetMask & (1u << slot)) == 0)
            continue;
        const int channel = bindings.source[slot];
        if (channel < 0 || channel >= kShaderChannelCount)
            continue;
        const ChannelInfo& entry = declaration.GetLayout().channels[channel];
        if (entry.dimension == 0 || entry.stream > streamCount)
            continue;
        GfxBuffer* buffer;
        uint32_t stride;
        if (entry.stream == streamCount)
        {
            repeatable = false;
            if (defaultVertexCount == 0)
                continue;
            const int kind = channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
            buffer = device.GetDefaultVertexBuffer(kind, defaultVertexCount);
            stride = 8;
        }
        else
        {
            buffer = streams[entry.stream].buffer;
            stride = streams[entry.stream].stride;
        }
        if (buffer == nullptr)
            continue;
        const int components = entry.format == 2 ? 4 : entry.dimension;
        // Widened before multiplying, so a large base vertex cannot wrap at 32 bits. Stride 32,
        // vertexOffset 100 and entry offset 12 give byte 3212.
        const uint64_t offset = static_cast<uint64_t>(stride) * vertexOffset + entry.offset;
        const VertexInputMappingGLES mapping = MapVertexInputGLES(slot);
        if (mapping.attribute < 0)
        {
            ConsolePrintf("Warning: unspecified texcoord bound\n");
            repeatable = false;
            continue;
        }
        const int kind = entry.format == 4 ? 2 : mapping.kind;
        if (mapping.attribute >= maxAttributes)
        {
            ConsolePrintf("Warning: Exceeds maximum vertex attributes.\n");
            repeatable = false;
            continue;
        }
        DrawBufferGLES* glBuffer = static_cast<DrawBufferGLES*>(buffer);
        if (DataBufferGLES* data = glBuffer->GetDataBuffer())
            data->MarkDrawn();
        SetVertexAttribGLES(api, mapping.attribute, glBuffer->GetGLName(), kind, components, entry.format, stride, offset);
        used |= 1u << mapping.attribute;
    }
    // With the state shadow valid only arrays it holds enabled need a call; without, every one.
    const uint32_t unused = ((1u << maxAttributes) - 1u) & ~1u & ~used;
    // Clearing the lowest set bit visits each stale attribute once. Attribute 0 was masked out of
    // the set above, so it is not disabled here even when unused.
    for (uint32_t stale = api.state.cacheValid ? unused & api.state.enabledAttribs : unused; stale != 0; stale &= stale - 1)
        DisableVertexAttribGLES(api, std::countr_zero(stale));
    return repeatable;
}
