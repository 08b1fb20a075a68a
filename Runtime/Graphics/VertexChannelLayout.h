#pragma once

#include <cstdint>

// Vertex channels: 0 position, 1 normal, 2 colour, 3-6 texture coordinates 0-3, 7 tangent.
enum ShaderChannel
{
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTangent = 7,
    kShaderChannelCount = 8,
};

struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;  // bytes within the stream's vertex
    uint8_t format;
    uint8_t dimension;  // 0: channel absent
};

// The eight channels of a vertex format; vertex declarations are keyed by its raw bytes.
struct VertexChannelLayout
{
    ChannelInfo channels[kShaderChannelCount];
};
static_assert(sizeof(VertexChannelLayout) == 32);
