/*
 * Works out where each vertex channel lies in a buffer of up to four interleaved streams, and
 * creates, copies, converts, resizes and reads such buffers. CalculateLayout is the centre: it
 * turns channel masks and formats into the records, strides and sizes that the other methods use
 * to find bytes, and it leaves m_Data alone. Reading runs in a fixed order: ApplyReadChannels
 * builds the layout, ReplaceBuffer takes the stored size, and FinishRead compares the two. The
 * free functions near the end compute single-stream layouts without a VertexData.
 */
#include "Runtime/Graphics/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Math/Half.h"

// The position in the table is the channel number, which is also the channel's bit in every
// channel mask.
const ChannelFormatDimension kDefaultChannelFormats[kShaderChannelCount] = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};

const uint32_t kSingleStreamMasks[4] = {0xFFu, 0, 0, 0};
// 0x83 is bits 0, 1 and 7, and 0x7C is bits 2 to 6, so no channel is in two streams. With the
// default formats the strides are 12 + 12 + 16 = 40 and 4 + 4 * 8 = 36.
const uint32_t kDefaultStreamMasks[4] = {0x83u, 0x7Cu, 0, 0};

namespace
{
// The caller owns the block, and it must be freed under the same kMemVertexData label. A size of 0
// still allocates the 16 tail bytes.
uint8_t* AllocateVertexDataBuffer(uint32_t dataSize)
{
    // Every buffer carries 16 zeroed bytes past its data, so vector loads of the last vertex stay inside.
    const size_t bytes = static_cast<size_t>(dataSize) + 16;
    uint8_t* data = static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemVertexData, bytes, 32));
    std::memset(data, 0, bytes);
    return data;
}

// Three floats take 12 bytes and four colour components take 4. An unknown format or a dimension
// of 0 takes none.
uint32_t ChannelBytes(const ChannelInfo& channel)
{
    return GetChannelFormatSize(channel.format) * channel.dimension;
}
}

uint32_t GetChannelFormatSize(uint32_t format)
{
    // Indexed by the format value, so the order must follow VertexChannelFormat. A format without
    // an entry counts as 0 bytes and would get no room in a stride.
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

// Frees the buffer unless it is marked external, then forgets it either way. Channels, streams and
// sizes stay as they were, so a layout can outlive its buffer.
void VertexData::ReleaseData()
{
    if (m_Data != nullptr && !m_External)
        PALVO_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
    m_External = false;
}

// The new object starts with no channels, so the kept part of the layout is empty and each channel
// comes in as new, with the source's format and stream. Mask bits the source lacks are dropped.
VertexData::VertexData(const VertexData& source, uint32_t channelMask) : VertexData()
{
    uint32_t streams[4];
    source.GetStreamMasks(streams);
    ChannelFormatDimension formats[kShaderChannelCount];
    source.GetChannelFormats(formats);
    CalculateLayout(source.m_VertexCount, channelMask & source.m_CurrentChannels, 0, streams, formats);
    // Without vertices or source bytes the copy has a layout but no buffer.
    if (m_VertexCount == 0 || source.m_Data == nullptr)
        return;
    m_Data = AllocateVertexDataBuffer(m_DataSize);
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyChannelsFrom(m_VertexCount, m_CurrentChannels, source);
}

namespace
{
// Reads one component as a float. Colour maps 0..255 to 0..1, and a signed byte maps -127..127 to
// about -1..1. The memcpy calls avoid reading through a pointer that may not be aligned for the
// type.
float VertexComponentToFloat(const uint8_t* component, uint32_t format)
{
    switch (format)
    {
        case kChannelFormatFloat:
        {
            float value;
            std::memcpy(&value, component, 4);
            return value;
        }
        case kChannelFormatFloat16:
        {
            uint16_t half;
            std::memcpy(&half, component, 2);
            return HalfToFloat(half);
        }
        case kChannelFormatColor:
            return static_cast<float>(*component) / 255.0f;
        default:  // kChannelFormatByte
            return static_cast<float>(static_cast<int8_t>(*component)) * 0.007874016f;
    }
}

// Writes one component, clamping and rounding to nearest for the byte formats. Colour 0.5 gives
// 127.5 + 0.5 = 128, and signed byte 0.5 gives floor(63.5 + 0.5) = 64. Half and raw targets have
// no branch here, so IsVertexConversionSupported must have turned them away first.
void FloatToVertexComponent(float x, uint8_t* component, uint32_t format)
{
    // A value that is not a number becomes 0 in the byte formats.
    if (format != kChannelFormatFloat && x != x)
        x = 0.0f;
    if (format == kChannelFormatFloat)
        std::memcpy(component, &x, 4);
    else if (format == kChannelFormatColor)
        *component = x < 0.0f ? 0 : x > 1.0f ? 255 : static_cast<uint8_t>(x * 255.0f + 0.5f);
    else  // kChannelFormatByte
    {
        // Below -1 counts as -1 (-127); above 1 as 127.
        const float clamped = std::max(x, -1.0f);
        *component = static_cast<uint8_t>(static_cast<int8_t>(clamped > 1.0f ? 127 : static_cast<int>(std::floor(clamped * 127.0f + 0.5f))));
    }
}

// The conversions the channel copy knows: to float from any converted format, from float to bytes.
bool IsVertexConversionSupported(uint32_t from, uint32_t to)
{
    // Equal formats never get here, because CopyChannelsFrom copies their bytes directly. Raw
    // components convert to nothing, and no format converts to half.
    if (to == kChannelFormatFloat)
        return from == kChannelFormatFloat16 || from == kChannelFormatColor || from == kChannelFormatByte;
    return from == kChannelFormatFloat && (to == kChannelFormatColor || to == kChannelFormatByte);
}
}

// Walks each channel with the source's and this object's own strides, so the streams and offsets
// may differ. Both layouts must be set up beforehand, since nothing is allocated here.
uint32_t VertexData::CopyChannelsFrom(uint32_t vertexCount, uint32_t channelMask, const VertexData& source)
{
    uint32_t refused = 0;
    if (m_Data == nullptr || source.m_Data == nullptr)
        return refused;
    // Clamped to both vertex counts, so neither buffer is read or written past its last vertex.
    vertexCount = std::min({vertexCount, m_VertexCount, source.m_VertexCount});
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        // A channel missing on either side is skipped silently and does not appear in the returned
        // mask.
        if (((channelMask >> channel) & 1u) == 0 || !HasChannel(channel) || !source.HasChannel(channel))
            continue;
        const ChannelInfo& from = source.m_Channels[channel];
        const ChannelInfo& to = m_Channels[channel];
        const uint32_t fromStride = source.m_Streams[from.stream].stride;
        const uint32_t toStride = m_Streams[to.stream].stride;
        const uint8_t* src = source.GetChannelPointer(channel, 0);
        uint8_t* dst = GetChannelPointer(channel, 0);
        const uint32_t fromBytes = ChannelBytes(from), toBytes = ChannelBytes(to);
        if (from.format == to.format)
        {
            // When the dimensions differ, the shared leading bytes are copied and the rest of a
            // wider target is zeroed. From 2 floats to 4, 8 bytes are copied and 8 cleared.
            const uint32_t bytes = std::min(fromBytes, toBytes);
            for (uint32_t v = 0; v < vertexCount; ++v, src += fromStride, dst += toStride)
            {
                std::memcpy(dst, src, bytes);
                if (toBytes > bytes)
                    std::memset(dst + bytes, 0, toBytes - bytes);
            }
            continue;
        }
        if (!IsVertexConversionSupported(from.format, to.format))
        {
            ErrorString("Unsupported conversion of vertex formats");
            // The channel's target bytes keep their old content, and the loop goes on with the
            // other channels.
            refused |= 1u << channel;
            continue;
        }
        const uint32_t fromSize = GetChannelFormatSize(from.format), toSize = GetChannelFormatSize(to.format);
        // Only components present on both sides are converted. Colour with 4 components into 3
        // floats converts three and drops the last; 3 floats into 4 signed bytes converts three
        // and zeroes the fourth.
        const uint32_t converted = std::min(from.dimension, to.dimension);
        for (uint32_t v = 0; v < vertexCount; ++v, src += fromStride, dst += toStride)
        {
            for (uint32_t c = 0; c < converted; ++c)
                FloatToVertexComponent(VertexComponentToFloat(src + c * fromSize, from.format), dst + c * toSize, to.format);
            if (toBytes > converted * toSize)
                std::memset(dst + converted * toSize, 0, toBytes - converted * toSize);
        }
    }
    return refused;
}

// The buffer must hold vertexCount elements of the format with no gaps and must outlive this view.
// The stride equals the size of one element.
void VertexData::InitExternalChannel(void* buffer, uint32_t vertexCount, int channel, ChannelFormatDimension format)
{
    ReleaseData();
    std::memset(m_Channels, 0, sizeof(m_Channels));
    // Clearing the mask keeps CalculateLayout from carrying over earlier channels, whose records
    // were just wiped.
    m_CurrentChannels = 0;
    ChannelFormatDimension formats[kShaderChannelCount] = {};
    formats[channel] = format;
    CalculateLayout(vertexCount, 1u << channel, 0xFFu, kSingleStreamMasks, formats);
    m_Data = static_cast<uint8_t*>(buffer);
    // Set last, because ReleaseData resets the flag. It makes a later ReleaseData, and so the
    // destructor, drop the pointer without freeing it.
    m_External = true;
}

void VertexData::FillDefaultValues(uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask)
{
    // Leaving when firstVertex is past the end also keeps the subtraction below from wrapping
    // around.
    if (m_Data == nullptr || firstVertex >= m_VertexCount)
        return;
    // With 10 vertices, a start of 8 and a count of 5, only 2 vertices are filled.
    vertexCount = std::min(vertexCount, m_VertexCount - firstVertex);
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (((channelMask >> channel) & 1u) == 0 || !HasChannel(channel))
            continue;
        const int value = channel == kShaderChannelColor ? 0xFF : 0;
        const uint32_t bytes = ChannelBytes(m_Channels[channel]);
        const uint32_t stride = m_Streams[m_Channels[channel].stream].stride;
        uint8_t* dst = GetChannelPointer(channel, firstVertex);
        for (uint32_t v = 0; v < vertexCount; ++v, dst += stride)
            std::memset(dst, value, bytes);
    }
}

// Only multi-byte numeric components are reversed; single-byte formats have no byte order, and raw
// components are left as stored. Channels, streams and sizes do not change, and a second call
// restores the bytes.
void VertexData::SwapEndianness()
{
    if (m_Data == nullptr)
        return;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Channels[channel];
        if (!HasChannel(channel) || (info.format != kChannelFormatFloat && info.format != kChannelFormatFloat16))
            continue;
        const uint32_t size = GetChannelFormatSize(info.format);
        const uint32_t stride = m_Streams[info.stream].stride;
        uint8_t* vertex = GetChannelPointer(channel, 0);
        for (uint32_t v = 0; v < m_VertexCount; ++v, vertex += stride)
        {
            for (uint32_t c = 0; c < info.dimension; ++c)
                std::reverse(vertex + c * size, vertex + (c + 1) * size);
        }
    }
}

// Exchanges the fields without copying vertex bytes. m_External must travel with m_Data, or
// ownership would end up with the wrong object.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_External, other.m_External);
    std::swap(m_LayoutSize, other.m_LayoutSize);
}

void VertexData::GetStreamMasks(uint32_t out[4]) const
{
    for (int stream = 0; stream < 4; ++stream)
        out[stream] = m_Streams[stream].channelMask;
}

// First step of a read. It drops the old buffer and rebuilds the streams from the stored records,
// allocating nothing. The result must be handed to FinishRead once the bytes are in.
bool VertexData::ApplyReadChannels(uint32_t currentChannels, uint32_t vertexCount, const std::vector<SerializedChannelInfo>& records)
{
    ChannelInfo mapped[kShaderChannelCount] = {};
    const auto take = [&](int channel, const SerializedChannelInfo& r) { mapped[channel] = ChannelInfo{r.stream, r.offset, r.format, r.dimension}; };
    bool sound = true;
    if (records.empty())
    {
        // The oldest data: bit 5 was the tangent.
        currentChannels = (currentChannels & 0x1Fu) | ((currentChannels & 0x20u) << 2);
    }
    else if (records.size() == 6)
    {
        // In the six-record form the first five channels keep their numbers and the sixth record
        // is the tangent. Colour in the colour format is given 4 components whatever the record
        // says.
        for (int c = 0; c < 5; ++c)
            take(c, records[static_cast<size_t>(c)]);
        take(kShaderChannelTangent, records[5]);
        if (mapped[kShaderChannelColor].format == kChannelFormatColor)
            mapped[kShaderChannelColor].dimension = 4;
    }
    else if (records.size() == kShaderChannelCount)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
            take(c, records[static_cast<size_t>(c)]);
    }
    else
        sound = false;

    ReleaseData();
    // With no current channels, the layout below is built from the read data alone.
    std::memset(m_Channels, 0, sizeof(m_Channels));
    m_CurrentChannels = 0;
    uint32_t streams[4] = {0, 0, 0, 0};
    uint32_t present = 0;
    ChannelFormatDimension formats[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount && sound; ++c)
    {
        const ChannelInfo& r = mapped[c];
        formats[c] = ChannelFormatDimension{r.format, r.dimension};
        // A dimension of 0 marks an absent channel, so its other fields are not checked.
        if (r.dimension == 0)
            continue;
        // Checked before the stream number is used as an index into the four masks, and before the
        // format is used for sizes.
        if (r.stream > 3 || r.format > kChannelFormatRaw32 || r.dimension > 4)
            sound = false;
        else
        {
            streams[r.stream] |= 1u << c;
            present |= 1u << c;
        }
    }
    if (!sound)
    {
        // The vertex count is kept, but no channel is, so the layout needs 0 bytes.
        CalculateLayout(vertexCount, 0, 0xFFu, kSingleStreamMasks, kDefaultChannelFormats);
        m_LayoutSize = 0;
        return false;
    }
    // If any record describes a channel, the records decide and the stored mask is ignored.
    // Otherwise the mask picks channels with default formats and streams; an old mask of 0x3F has
    // become 0x9F by now.
    if (present != 0)
        CalculateLayout(vertexCount, present, 0xFFu & ~present, streams, formats);
    else
        CalculateLayout(vertexCount, currentChannels & 0xFFu, 0xFFu & ~currentChannels, kDefaultStreamMasks, kDefaultChannelFormats);
    // Stored offsets must lie inside their stream's vertex, and the layout must fit 32-bit sizes.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (mapped[c].dimension != 0 && mapped[c].offset >= m_Streams[mapped[c].stream].stride)
            sound = false;
    }
    // Computed in 64 bits because CalculateLayout adds up offsets in 32 bits, which could wrap.
    // The 64 spare bytes cover the gaps between four streams, at most 15 each.
    if (static_cast<uint64_t>(vertexCount) * m_VertexSize + 64 > 0xFFFFFFFFull)
        sound = false;
    // Remembered separately because ReplaceBuffer overwrites m_DataSize with the stored size.
    m_LayoutSize = m_DataSize;
    return sound;
}

// Changes only the buffer and m_DataSize; channels and streams stay. The bytes may therefore
// disagree with the layout until FinishRead has compared them.
void VertexData::ReplaceBuffer(uint32_t dataSize, bool zeroFill)
{
    ReleaseData();
    m_DataSize = dataSize;
    if (zeroFill)
        m_Data = AllocateVertexDataBuffer(dataSize);
    else
    {
        // Adding 16 in size_t keeps a size near the 32-bit limit from wrapping where size_t is 64
        // bits.
        m_Data = static_cast<uint8_t*>(PALVO_MALLOC_ALIGNED(kMemVertexData, static_cast<size_t>(dataSize) + 16, 32));
        std::memset(m_Data + dataSize, 0, 16);
    }
}

// Last step of a read. A layout with no buffer at all passes, but a buffer whose size differs from
// m_LayoutSize is refused, even one of size 0.
void VertexData::FinishRead(bool sound)
{
    if (sound && (m_Data == nullptr || m_DataSize == m_LayoutSize))
        return;
    ErrorString("Unknown shader channel count");
    // The bytes stay (they were read) but no channel describes them.
    const uint32_t keep = m_DataSize;
    // Dropping the channels makes GetChannelPointer return null for them. The call also sets
    // m_DataSize to 0, so the real size is put back afterwards.
    CalculateLayout(m_VertexCount, 0, 0xFFu, kSingleStreamMasks, kDefaultChannelFormats);
    m_DataSize = keep;
}

// Packs channels in ascending order without padding. Position and normal as 3 floats and colour as
// 4 bytes get offsets 0, 12 and 24 and a stride of 28.
uint32_t ComputeChannelOffsets(uint32_t channelMask, const ChannelFormatDimension formats[kShaderChannelCount], uint8_t offsets[kShaderChannelCount])
{
    uint32_t stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (((channelMask >> channel) & 1u) == 0)
            continue;
        offsets[channel] = static_cast<uint8_t>(stride);
        stride += GetChannelFormatSize(formats[channel].format) * formats[channel].dimension;
    }
    return stride;
}

// A channel in both masks takes A's format. The formats are merged first, so the packing itself is
// left to ComputeInterleavedChannelLayout.
uint32_t ComputeInterleavedChannelLayoutWithDefaults(uint32_t maskA, const ChannelFormatDimension formatsA[kShaderChannelCount], uint32_t maskB,
                                                     const ChannelFormatDimension defaultFormats[kShaderChannelCount], ChannelInfo out[kShaderChannelCount])
{
    ChannelFormatDimension formats[kShaderChannelCount];
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        formats[channel] = ((maskA >> channel) & 1u) ? formatsA[channel] : defaultFormats[channel];
    return ComputeInterleavedChannelLayout(maskA | maskB, formats, out);
}

// Kept channels reuse the format already in m_Channels, so those records must be valid for every
// bit set in m_CurrentChannels. The stream masks must not overlap, or a shared channel would take
// room in two streams while its record names the later one.
void VertexData::CalculateLayout(uint32_t vertexCount, uint32_t newChannels, uint32_t removedChannels, const uint32_t streamMasks[4],
                                 const ChannelFormatDimension formats[kShaderChannelCount])
{
    // A channel both new and removed stays. Current 0x83, new 0x04 and removed 0x80 give 0x07.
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
        // The mask is rebuilt from what the streams accept, so a requested channel that is in no
        // stream mask is dropped.
        m_CurrentChannels |= info.channelMask;
        uint32_t stride = 0;
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
        {
            if (((info.channelMask >> channel) & 1u) == 0)
                continue;
            ChannelInfo& record = m_Channels[channel];
            record.stream = static_cast<uint8_t>(stream);
            record.offset = static_cast<uint8_t>(stride);
            if ((newChannels >> channel) & 1u)
            {
                record.format = formats[channel].format;
                record.dimension = formats[channel].dimension;
            }
            stride += ChannelBytes(record);
        }
        // Each used stream starts on a multiple of 16, and the end of the last one is not rounded.
        // With 3 vertices and strides of 40 and 12, stream 0 takes 120 bytes, stream 1 starts at
        // 128 and the total is 164.
        runningOffset = (runningOffset + 15u) & ~15u;
        info.offset = runningOffset;
        info.stride = static_cast<uint8_t>(stride);
        m_VertexSize += stride;
        runningOffset += vertexCount * stride;
    }
    // Absent channels get zeroed records. GetLayout copies the records whole and the declaration
    // cache compares layouts byte by byte, so leftovers would make equal layouts look different.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (((m_CurrentChannels >> channel) & 1u) == 0)
            m_Channels[channel] = ChannelInfo{0, 0, 0, 0};
    }
    m_DataSize = runningOffset;
}

void VertexData::Resize(uint32_t vertexCount, uint32_t newChannels, uint32_t removedChannels, const uint32_t streamMasks[4],
                        const ChannelFormatDimension formats[kShaderChannelCount])
{
    // CalculateLayout overwrites the records and streams in place, so the old ones are saved first
    // to locate the old bytes.
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[4];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    uint8_t* oldData = m_Data;
    // A resize to 0 vertices therefore ends with no buffer.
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
                // New channels and those whose format changed are not converted; they keep the
                // zero bytes of the new buffer.
                if ((((oldMask & m_CurrentChannels) >> channel) & 1u) == 0 || from.format != to.format)
                    continue;
                // If the dimension shrank, the extra components are cut off; if it grew, the added
                // ones stay zero.
                const uint32_t bytes = std::min(ChannelBytes(from), ChannelBytes(to));
                const StreamInfo& source = oldStreams[from.stream];
                const StreamInfo& destination = m_Streams[to.stream];
                for (uint32_t v = 0; v < keep; ++v)
                    std::memcpy(m_Data + destination.offset + v * destination.stride + to.offset,
                                oldData + source.offset + v * source.stride + from.offset, bytes);
            }
        }
    }
    if (oldData != nullptr)
        PALVO_FREE(kMemVertexData, oldData);
}

// The vertex index is not checked against the count. With a stream at 128, a stride of 12 and a
// channel offset of 4, vertex 2 is at 128 + 24 + 4 = 156.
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

// Writes only the records of channels in the mask, so the caller must clear the others if it reads
// them.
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

// Offsets follow the order of the place calls, not the channel numbers. With default formats, a
// mesh with position and two texture coordinates plus defaulted normal and colour gets position 0,
// normal 12, colour 24, texture coordinates 28 and 36, and stride 44.
uint32_t ComputeBatchChannelLayout(uint32_t meshMask, const ChannelFormatDimension meshFormats[kShaderChannelCount], uint32_t defaultMask,
                                   const ChannelFormatDimension defaultFormats[kShaderChannelCount], VertexChannelLayout& out)
{
    // Zeroes absent channels too, so that equal layouts have equal bytes.
    std::memset(&out, 0, sizeof(out));
    uint32_t stride = 0;
    auto place = [&](int channel, const ChannelFormatDimension& f) {
        out.channels[channel] = ChannelInfo{0, static_cast<uint8_t>(stride), f.format, f.dimension};
        stride += GetChannelFormatSize(f.format) * f.dimension;
    };
    // The mesh's own channel wins when both masks have the bit.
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
        // Only these two take defaults at this point; a default bit on a later texture coordinate
        // places nothing.
        if (((meshMask >> channel) & 1u) == 0 && ((defaultMask >> channel) & 1u) != 0)
            place(channel, defaultFormats[channel]);
    }
    // Ascending with no gaps, which lets the mesh's channels be copied as one run.
    for (int channel = kShaderChannelColor; channel < kShaderChannelTangent; ++channel)
    {
        if ((meshMask >> channel) & 1u)
            place(channel, meshFormats[channel]);
    }
    placeEither(kShaderChannelTangent);
    return stride;
}
