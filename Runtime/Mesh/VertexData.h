#pragma once

#include <cstdint>

#include "Runtime/Mesh/VertexChannelLayout.h"

// Component formats of a vertex channel.
enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,  // unsigned normalised byte
    kChannelFormatByte = 3,   // signed normalised byte
    kChannelFormatRaw32 = 4,  // copied as is
};

// Bytes per component of a format (0 for an unknown one).
uint32_t GetChannelFormatSize(uint32_t format);

// Format and dimension of one channel, as layouts are requested.
struct ChannelFormatDimension
{
    uint8_t format;
    uint8_t dimension;
};

struct StreamInfo
{
    uint32_t channelMask;
    uint32_t offset;  // bytes from the start of the data to the stream's first vertex
    uint8_t stride;
};

// The default channel formats of meshes: position and normal 3 floats, colour 4 bytes, texture
// coordinates 2 floats, tangent 4 floats.
extern const ChannelFormatDimension kDefaultChannelFormats[kShaderChannelCount];
// Stream masks of the layout that puts every channel in stream 0.
extern const uint32_t kSingleStreamMasks[4];

// The CPU store of a mesh's vertices: eight channels packed into up to four streams that lie one
// after another in one buffer (each stream starts on a 16-byte boundary).
class VertexData
{
public:
    VertexData();
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Recomputes channels, streams and sizes for the requested channels (new | kept - removed);
    // formats of new channels come from the table. Touches no buffer.
    void CalculateLayout(uint32_t vertexCount, uint32_t newChannels, uint32_t removedChannels, const uint32_t streamMasks[4],
                         const ChannelFormatDimension formats[kShaderChannelCount]);
    // The same, then a zero-filled buffer of the new layout that keeps the bytes of the channels
    // present in both layouts with the same format.
    void Resize(uint32_t vertexCount, uint32_t newChannels, uint32_t removedChannels, const uint32_t streamMasks[4],
                const ChannelFormatDimension formats[kShaderChannelCount]);
    void ReleaseData();

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPtr() const { return m_Data; }
    bool HasChannel(int channel) const { return (m_CurrentChannels >> channel) & 1u; }
    // The first byte of a channel of one vertex; null when the channel or the buffer is absent.
    uint8_t* GetChannelPointer(int channel, uint32_t vertex) const;
    // The {format, dimension} pairs of the eight channels.
    void GetChannelFormats(ChannelFormatDimension out[kShaderChannelCount]) const;
    // The channel records as a layout key.
    VertexChannelLayout GetLayout() const;

private:
    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[4];
    uint64_t m_VertexSize;
    uint8_t* m_Data;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint32_t m_DataSize;
};

// One interleaved stream 0 for the channels of the mask, in ascending order: fills their records
// and returns the stride (0 for an empty mask).
uint32_t ComputeInterleavedChannelLayout(uint32_t channelMask, const ChannelFormatDimension formats[kShaderChannelCount],
                                         ChannelInfo out[kShaderChannelCount]);

// The interleaved layout of a dynamic batch vertex, in the order the batch transform writes it:
// position, normal, defaulted colour and first texture coordinate, the mesh's own channels among
// colour and the texture coordinates (copied as one run), tangent. Channels of the mesh mask take
// the mesh formats, defaulted ones the default formats. Returns the stride.
uint32_t ComputeBatchChannelLayout(uint32_t meshMask, const ChannelFormatDimension meshFormats[kShaderChannelCount], uint32_t defaultMask,
                                   const ChannelFormatDimension defaultFormats[kShaderChannelCount], VertexChannelLayout& out);
