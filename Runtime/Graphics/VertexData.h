#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/VertexChannelLayout.h"

class StreamedWriteTransfer;
class CheckedReadTransfer;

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
// Stream masks of data stored without channel records: position, normal and tangent in stream 0,
// colour and the texture coordinates in stream 1.
extern const uint32_t kDefaultStreamMasks[4];

// The serialized channel record.
struct SerializedChannelInfo
{
    static constexpr const char* kTransferTypeName = "ChannelInfo";
    uint8_t stream = 0, offset = 0, format = 0, dimension = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};

// The CPU store of a mesh's vertices: eight channels packed into up to four streams that lie one
// after another in one buffer (each stream starts on a 16-byte boundary).
class VertexData
{
public:
    static constexpr const char* kTransferTypeName = "VertexData";
    VertexData();
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;
    // A copy of the source with only the channels of the mask, same streams and formats.
    VertexData(const VertexData& source, uint32_t channelMask);

    // Recomputes channels, streams and sizes for the requested channels (new | kept - removed);
    // formats of new channels come from the table. Touches no buffer.
    void CalculateLayout(uint32_t vertexCount, uint32_t newChannels, uint32_t removedChannels, const uint32_t streamMasks[4],
                         const ChannelFormatDimension formats[kShaderChannelCount]);
    // The same, then a zero-filled buffer of the new layout that keeps the bytes of the channels
    // present in both layouts with the same format.
    void Resize(uint32_t vertexCount, uint32_t newChannels, uint32_t removedChannels, const uint32_t streamMasks[4],
                const ChannelFormatDimension formats[kShaderChannelCount]);
    void ReleaseData();

    // Copies the channels of the mask of the first vertexCount vertices from a layout that may
    // differ, converting where the formats differ. Returns the channels that could not be
    // converted (left untouched, each reported once).
    uint32_t CopyChannelsFrom(uint32_t vertexCount, uint32_t channelMask, const VertexData& source);
    // Views a caller's tightly packed array as one channel in stream 0; the buffer stays the caller's.
    void InitExternalChannel(void* buffer, uint32_t vertexCount, int channel, ChannelFormatDimension format);
    // Opaque white bytes for colour, zero bytes for every other channel.
    void FillDefaultValues(uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask);
    // Reverses the bytes of float and half components in place.
    void SwapEndianness();
    void Swap(VertexData& other);
    void GetStreamMasks(uint32_t out[4]) const;

    // Serialized form: mask, vertex count, channel records, then the buffer as typeless data.
    // Streams are rebuilt on reading. A layout the bytes cannot hold is refused like a channel
    // table of unknown length: no channels.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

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
    bool m_External = false;

    uint32_t m_LayoutSize = 0;  // what the read channel records and vertex count need

    // Maps the read records (0, 6 or 8 of them) and lays the data out; false when they describe
    // no layout the data can hold.
    bool ApplyReadChannels(uint32_t currentChannels, uint32_t vertexCount, const std::vector<SerializedChannelInfo>& records);
    // A new buffer of that size; zeroFill false leaves the data bytes to the caller (the 16 bytes
    // past them are zeroed either way).
    void ReplaceBuffer(uint32_t dataSize, bool zeroFill = true);
    // Refuses the read layout when the records were unsound or the bytes do not match it.
    void FinishRead(bool sound);
};

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    uint32_t currentChannels = m_CurrentChannels;
    uint32_t vertexCount = m_VertexCount;
    transfer.Transfer(currentChannels, "m_CurrentChannels");
    transfer.Transfer(vertexCount, "m_VertexCount");
    std::vector<SerializedChannelInfo> records;
    if (!transfer.IsReading())
    {
        records.resize(kShaderChannelCount);
        for (int c = 0; c < kShaderChannelCount; ++c)
            records[c] = SerializedChannelInfo{m_Channels[c].stream, m_Channels[c].offset, m_Channels[c].format, m_Channels[c].dimension};
    }
    transfer.Transfer(records, "m_Channels");
    if constexpr (std::is_same_v<TransferFunction, StreamedWriteTransfer>)
    {
        // Written from the buffer itself: size, bytes, padding.
        const uint32_t size = m_Data != nullptr ? m_DataSize : 0;
        transfer.Write(size);
        if (size != 0)
            transfer.GetCache().Write(m_Data, size);
        transfer.Align();
    }
    else if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        const bool sound = ApplyReadChannels(currentChannels, vertexCount, records);
        int32_t size = 0;
        if (transfer.BeginArray("m_DataSize", "TypelessData", size))
        {
            ReplaceBuffer(static_cast<uint32_t>(std::max(size, 0)));
            if (size > 0)
                transfer.GetCache().ReadAt(m_Data, static_cast<size_t>(transfer.GetActivePosition() + 4), static_cast<size_t>(size));
            transfer.EndArray();
        }
        else
            m_DataSize = 0;
        FinishRead(sound);
    }
    else if constexpr (requires { transfer.ReadCount(1); })
    {
        const bool sound = ApplyReadChannels(currentChannels, vertexCount, records);
        // Streamed: straight into the aligned buffer.
        // The count is bounded by the bytes left, and a short read zero-fills: the bytes need
        // no clearing first.
        const int32_t size = transfer.ReadCount(1);
        ReplaceBuffer(static_cast<uint32_t>(size), false);
        if (size != 0)
            transfer.ReadRaw(m_Data, static_cast<size_t>(size));
        transfer.Align();
        FinishRead(sound);
    }
    else
    {
        std::vector<uint8_t> none;
        transfer.TransferTypelessData(none, "m_DataSize");
    }
}

// Offsets of the channels of the mask in one interleaved vertex (absent ones untouched); returns the stride.
uint32_t ComputeChannelOffsets(uint32_t channelMask, const ChannelFormatDimension formats[kShaderChannelCount], uint8_t offsets[kShaderChannelCount]);
// ComputeInterleavedChannelLayout over the channels of A or B: A's channels take A's formats, the
// others the defaults.
uint32_t ComputeInterleavedChannelLayoutWithDefaults(uint32_t maskA, const ChannelFormatDimension formatsA[kShaderChannelCount], uint32_t maskB,
                                                     const ChannelFormatDimension defaultFormats[kShaderChannelCount], ChannelInfo out[kShaderChannelCount]);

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
