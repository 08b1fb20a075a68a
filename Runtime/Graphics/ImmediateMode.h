#pragma once

#include <cstdint>

#include "Runtime/Graphics/GfxDeviceTypes.h"

class GfxDevice;
class GfxBuffer;

// One immediate-mode vertex: position, normal, colour and four texture coordinates (88 bytes).
struct ImmediateModeVertex
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateModeVertex) == 88);

// The device's immediate-mode collection: created with the device, destroyed by
// GfxDevice::CleanupSharedBuffers.
struct ImmediateModeData
{
    static constexpr int kMaxVertices = 768;

    explicit ImmediateModeData(GfxDevice* owner, bool useDynamicBuffer, bool alternativeBindings);

    GfxDevice* device;
    VertexChannelBindings activeBindings;
    VertexChannelBindings defaultBindings;
    const void* vertexFormat;
    GfxBuffer* vertexBuffer;
    GfxBuffer* quadIndexBuffer;
    uint8_t* writePointer;
    DynamicVBOChunkHandle chunk;
    ImmediateModeVertex current;
    ImmediateModeVertex saved;
    int32_t primitiveKind;
    int32_t count;
    bool useDynamicBuffer;
};
