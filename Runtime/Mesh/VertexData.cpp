/*
 * Lays out vertex channels in up to four streams inside one buffer and moves existing data when
 * the layout changes. CalculateLayout works out offsets, strides and the total size without
 * touching the buffer; Resize calls it, allocates a zeroed buffer, copies what both layouts share
 * and frees the old one. A vertex value is found from its stream's offset and stride plus the
 * channel's offset, as GetChannelPointer does. The two free functions at the end compute
 * single-stream layouts without a VertexData.
 */
#include "Runtime/Mesh/VertexData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

// Indexed by channel number, so the order has to match the shader channel constants.
const ChannelFormatDimension kDefaultChannelFormats[kShaderChannelCount] = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};

// Puts all eight channels into stream 0, which interleaves them.
const uint32_t kSingleStreamMasks[4] = {0xFFu, 0, 0, 0};

namespace
{
// The padding isn't part of m_DataSize, so code that copies by that size leaves it out. The caller
// owns the block and frees it under kMemVertexData.
uint8_t* AllocateVertexDataBuffer(uint32_t dataSize)
{
    // Every buffer carries 16 zeroed bytes past its data, so vector loads of the last vertex stay inside.
    const size_t bytes = static_cast<size_t>(dataSize) + 16;
    uint8_t* data = static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemVertexData, bytes, 32));
    std::memset(data, 0, bytes);
    return data;
}

uint32_t ChannelBytes(const ChannelInfo& channel)
{
    return GetChannelFormatSize(channel.format) * channel.dimension;
}
}

// An unknown format has size 0, so a channel using it takes no room in the stride.
uint32_t GetChannelFormatSize(uint32_t format)
{
    static const uint8_t kSizes[] = {4, 2, 1, 1, 4};
    return format < sizeof(kSizes) ? kSizes[format] : 0;
}

VertexData::VertexData() : m_VertexSize(0), m_Data(nullptr), m_CurrentChannels(0), m_VertexCount(0), m_DataSize(0)
{
    std::memset(m_Channels, 0, sizeof(m_Channels));
    std::memset(m_Streams, 0, sizeof(m_Streams));
}

VertexData::~VertexData()
{
    ReleaseData();
}

// Frees only the buffer; the layout and counts stay. Clearing the pointer makes a second call
// harmless.
void VertexData::ReleaseData()
{
    if (m_Data != nullptr)
        PALVO_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
}

// Rebuilds the layout for a new channel set. The data pointer isn't touched, so a buffer made for
// the old layout no longer matches afterwards; Resize therefore saves the old layout first.
void VertexData::CalculateLayout(uint32_t vertexCount, uint32_t newChannels, uint32_t removedChannels, const uint32_t streamMasks[4],
                                 const ChannelFormatDimension formats[kShaderChannelCount])
{
    // Adding wins over removing when a channel is in both masks. Current 0b0011, new 0b1000 and
    // removed 0b0001 give 0b1010. This has to be read before m_CurrentChannels is cleared below.
    const uint32_t requested = (newChannels | (m_CurrentChannels & ~removedChannels)) & 0xFFu;
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint32_t runningOffset = 0;
    for (int stream = 0; stream < 4; ++stream)
    {
        StreamInfo& info = m_Streams[stream];
        info = StreamInfo{requested & streamMasks[stream], 0, 0};
        if (info.channelMask == 0)
            continue;
        // The mask is collected again from the streams, so a requested channel that no stream mask
        // contains is dropped.
        m_CurrentChannels |= info.channelMask;
        uint32_t stride = 0;
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
        {
            if (((info.channelMask >> channel) & 1u) == 0)
                continue;
            ChannelInfo& record = m_Channels[channel];
            record.stream = static_cast<uint8_t>(stream);
            record.offset = static_cast<uint8_t>(stride);
            // Only newly requested channels take their format from the argument; a channel that is
            // merely kept stays in its stored format.
            if ((newChannels >> channel) & 1u)
            {
                record.format = formats[channel].format;
                record.dimension = formats[channel].dimension;
            }
            stride += ChannelBytes(record);
        }
        // Each used stream starts on a multiple of 16. Ten vertices of 12 bytes end at 120, so the
        // next stream starts at 128.
        runningOffset = (runningOffset + 15u) & ~15u;
        info.offset = runningOffset;
        info.stride = static_cast<uint8_t>(stride);
        m_VertexSize += stride;
        runningOffset += vertexCount * stride;
    }
    // Clears the records of absent channels, so no old format or offset is left for
    // GetChannelFormats or GetLayout to report.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (((m_CurrentChannels >> channel) & 1u) == 0)
            m_Channels[channel] = ChannelInfo{0, 0, 0, 0};
    }
    m_DataSize = runningOffset;
}

// Changes the vertex count and channels while keeping the data that still fits. With a count of 0
// there is no buffer afterwards, but the layout is still updated.
void VertexData::Resize(uint32_t vertexCount, uint32_t newChannels, uint32_t removedChannels, const uint32_t streamMasks[4],
                        const ChannelFormatDimension formats[kShaderChannelCount])
{
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[4];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    uint8_t* oldData = m_Data;
    m_Data = nullptr;

    CalculateLayout(vertexCount, newChannels, removedChannels, streamMasks, formats);
    if (vertexCount != 0)
    {
        m_Data = AllocateVertexDataBuffer(m_DataSize);
        if (oldData != nullptr)
        {
            const uint32_t keep = std::min(oldCount, vertexCount);
            for (int channel = 0; channel < kShaderChannelCount; ++channel)
            {
                const ChannelInfo& from = oldChannels[channel];
                const ChannelInfo& to = m_Channels[channel];
                // Values are moved as raw bytes, so a channel whose format changed is not
                // converted and stays zero in the new buffer.
                if ((((oldMask & m_CurrentChannels) >> channel) & 1u) == 0 || from.format != to.format)
                    continue;
                // A change of dimension keeps the shared leading components: going from 2 to 4
                // copies two and leaves the others zero, and going from 4 to 2 drops the last two.
                const uint32_t bytes = std::min(ChannelBytes(from), ChannelBytes(to));
                const StreamInfo& source = oldStreams[from.stream];
                const StreamInfo& destination = m_Streams[to.stream];
                for (uint32_t v = 0; v < keep; ++v)
                    std::memcpy(m_Data + destination.offset + v * destination.stride + to.offset,
                                oldData + source.offset + v * source.stride + from.offset, bytes);
            }
        }
    }
    // The old buffer is the source of the copy above, so it can only be freed here.
    if (oldData != nullptr)
        PALVO_FREE(kMemVertexData, oldData);
}

// Null means there is no buffer or the channel is absent. The vertex index must be below the
// vertex count, and the next vertex's value is one stream stride further on.
uint8_t* VertexData::GetChannelPointer(int channel, uint32_t vertex) const
{
    if (m_Data == nullptr || !HasChannel(channel))
        return nullptr;
    const ChannelInfo& info = m_Channels[channel];
    const StreamInfo& stream = m_Streams[info.stream];
    return m_Data + stream.offset + static_cast<size_t>(vertex) * stream.stride + info.offset;
}

void VertexData::GetChannelFormats(ChannelFormatDimension out[kShaderChannelCount]) const
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        out[channel] = ChannelFormatDimension{m_Channels[channel].format, m_Channels[channel].dimension};
}

VertexChannelLayout VertexData::GetLayout() const
{
    VertexChannelLayout layout;
    std::memcpy(layout.channels, m_Channels, sizeof(layout.channels));
    return layout;
}

// Packs the channels of the mask in ascending order and returns the stride. Entries of out for
// channels not in the mask are left untouched, so the caller has to initialise them.
uint32_t ComputeInterleavedChannelLayout(uint32_t channelMask, const ChannelFormatDimension formats[kShaderChannelCount],
                                         ChannelInfo out[kShaderChannelCount])
{
    uint32_t stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (((channelMask >> channel) & 1u) == 0)
            continue;
        out[channel] = ChannelInfo{0, static_cast<uint8_t>(stride), formats[channel].format, formats[channel].dimension};
        stride += GetChannelFormatSize(formats[channel].format) * formats[channel].dimension;
    }
    return stride;
}

// Builds one interleaved layout from the mesh's channels plus defaults for missing ones, and
// returns its stride. The mesh's own format wins when both masks have a channel.
uint32_t ComputeBatchChannelLayout(uint32_t meshMask, const ChannelFormatDimension meshFormats[kShaderChannelCount], uint32_t defaultMask,
                                   const ChannelFormatDimension defaultFormats[kShaderChannelCount], VertexChannelLayout& out)
{
    std::memset(&out, 0, sizeof(out));
    uint32_t stride = 0;
    auto place = [&](int channel, const ChannelFormatDimension& f) {
        out.channels[channel] = ChannelInfo{0, static_cast<uint8_t>(stride), f.format, f.dimension};
        stride += GetChannelFormatSize(f.format) * f.dimension;
    };
    auto placeEither = [&](int channel) {
        if ((meshMask >> channel) & 1u)
            place(channel, meshFormats[channel]);
        else if ((defaultMask >> channel) & 1u)
            place(channel, defaultFormats[channel]);
    };
    placeEither(kShaderChannelVertex);
    placeEither(kShaderChannelNormal);
    // Defaults are written before the copied run, the mesh's own channels in one run after them.
    for (int channel : {kShaderChannelColor, kShaderChannelTexCoord0})
    {
        if (((meshMask >> channel) & 1u) == 0 && ((defaultMask >> channel) & 1u) != 0)
            place(channel, defaultFormats[channel]);
    }
    for (int channel = kShaderChannelColor; channel < kShaderChannelTangent; ++channel)
    {
        if ((meshMask >> channel) & 1u)
            place(channel, meshFormats[channel]);
    }
    // The tangent comes last and outside the run, because it may come from either the mesh or the
    // defaults.
    placeEither(kShaderChannelTangent);
    return stride;
}
