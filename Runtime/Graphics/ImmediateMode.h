#pragma once

#include <cstdint>

#include "Runtime/Graphics/GfxDeviceTypes.h"

class GfxDevice;
class GfxBuffer;
class MeshVertexFormat;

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
// GfxDevice::CleanupSharedBuffers. Vertices are collected into 768-vertex buffers (a chunk of
// the dynamic vertex buffer object, or the data's own vertex buffer) and drawn when the
// primitive ends or the buffer fills.
struct ImmediateModeData
{
    static constexpr int kMaxVertices = 768;
    static constexpr int kVertexSize = 88;
    static constexpr int kQuadCount = 192;

    explicit ImmediateModeData(GfxDevice* owner, bool useDynamicBuffer, bool alternativeBindings);
    ~ImmediateModeData();
    ImmediateModeData(const ImmediateModeData&) = delete;
    ImmediateModeData& operator=(const ImmediateModeData&) = delete;

    // Starts a buffer to write into; false when none could be had.
    bool BeginWrite();
    // Draws what was collected and ends the buffer.
    void Flush();
    void ResetCurrentVertex();

    GfxDevice* device;
    VertexChannelBindings activeBindings;
    VertexChannelBindings defaultBindings;
    MeshVertexFormat* vertexFormat;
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

// Primitives drawn from count vertices of an immediate-mode primitive kind.
uint32_t GetImmediatePrimitiveCount(int32_t kind, uint32_t count);
