/*
 * Turns vertex layouts into device vertex declarations and supplies default data for channels a
 * mesh lacks. The manager keeps one format per distinct layout; the format builds declarations on
 * request and caches them by wanted mask and second format. BuildDeclaration numbers the default
 * streams after those of the mesh and the second layout, while AddDefaultVertexStreams appends the
 * matching buffers to the draw record. Both rely on DefaultStreamKind and walk the channels in the
 * same order, so the mesh and additional streams must already be in the record when the default
 * ones are appended.
 */
#include "Runtime/Graphics/MeshVertexFormat.h"

#include <algorithm>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/VertexData.h"

namespace
{
StaticObject<MeshVertexFormatManager> s_FormatManager("MeshVertexFormatManager", "Managers", kMemDefault, 16, kStaticObjectCreateOnDemand);

// Default streams: kind 1 feeds normal and tangent, kind 0 the others; the byte offset in the
// 8-byte element gives the value.
int DefaultStreamKind(int channel)
{
    return channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
}

uint8_t DefaultStreamOffset(int channel)
{
    switch (channel)
    {
        case kShaderChannelNormal: return 0;
        case kShaderChannelColor: return 0;
        default: return 4;  // position, uv0-uv3 (zeros) and tangent (1, 0, 0, 0)
    }
}

uint32_t DefaultChannelMask()
{
    return GetGraphicsCaps().requiredVertexChannels;
}
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    return *s_FormatManager.Get();
}

MeshVertexFormat::MeshVertexFormat(uint32_t id, const VertexChannelLayout& layout, bool useRealDevice, GfxDevice* owner)
    : m_ID(id), m_ChannelMask(0), m_Layout(layout), m_UseRealDevice(useRealDevice), m_Owner(owner)
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (layout.channels[channel].dimension != 0)
            m_ChannelMask |= 1u << channel;
    }
}

int MeshVertexFormat::GetStreamCount() const
{
    // Starting at 1 keeps stream 0 reserved even for a layout without channels, so default streams
    // are then numbered from 1.
    int count = 1;
    for (const ChannelInfo& channel : m_Layout.channels)
    {
        if (channel.dimension != 0)
            count = std::max(count, channel.stream + 1);
    }
    return count;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(uint32_t wanted, const MeshVertexFormat* second)
{
    GfxDevice* device = m_Owner != nullptr ? m_Owner : m_UseRealDevice ? GetRealGfxDevicePtr() : GetGfxDevicePtr();
    if (device == nullptr)
        return nullptr;
    // A missing texture coordinate may borrow a present one, so those four are always allowed.
    wanted &= m_ChannelMask | DefaultChannelMask() | 0x78u;
    // The mask is trimmed first, so requests that differ only in channels nobody can supply share
    // one entry. It fills the low 32 bits and the second format's ID the high 32; the manager
    // numbers from 1, so a high half of 0 means no second format. Mask 0x0B with second format 2
    // gives 0x20000000B.
    const uint64_t key = static_cast<uint64_t>(wanted) | (second != nullptr ? static_cast<uint64_t>(second->GetID()) << 32 : 0);
    auto found = std::lower_bound(m_Cache.begin(), m_Cache.end(), key, [](const CacheEntry& e, uint64_t k) { return e.key < k; });
    if (found != m_Cache.end() && found->key == key)
    {
        // Answers belong to the device that made them.
        if (found->device != device)
        {
            found->device = device;
            found->declaration = BuildDeclaration(*device, wanted, second);
        }
        return found->declaration;
    }
    VertexDeclaration* declaration = BuildDeclaration(*device, wanted, second);
    // The iterator is still the sorted insertion point, because BuildDeclaration does not touch
    // the cache.
    m_Cache.insert(found, CacheEntry{key, device, declaration});
    return declaration;
}

VertexDeclaration* MeshVertexFormat::BuildDeclaration(GfxDevice& device, uint32_t wanted, const MeshVertexFormat* second) const
{
    int nextStream = GetStreamCount();
    VertexChannelLayout secondLayout = {};
    if (second != nullptr)
    {
        secondLayout = second->GetLayout();
        for (ChannelInfo& channel : secondLayout.channels)
        {
            // The second layout counts its streams from 0, so they move behind the mesh's: with
            // two mesh streams, its stream 0 becomes 2.
            if (channel.dimension != 0)
                channel.stream = static_cast<uint8_t>(channel.stream + nextStream);
        }
        nextStream += second->GetStreamCount();
    }
    VertexChannelLayout out = {};
    int defaultStreams[2] = {-1, -1};
    const ChannelInfo* lastTexCoord = nullptr;
    const uint32_t defaults = DefaultChannelMask();
    // Stops after the highest wanted channel. Unwanted channels below it are still visited,
    // because a present texture coordinate can be lent to a later one: with only uv0 present and
    // uv1 wanted, uv1 takes uv0's stream and offset.
    for (int i = 0; i < kShaderChannelCount && (1u << i) <= wanted; ++i)
    {
        const ChannelInfo* source = &m_Layout.channels[i];
        // A channel present in both layouts is read from the second one.
        if (second != nullptr && secondLayout.channels[i].dimension != 0)
            source = &secondLayout.channels[i];
        const bool present = source->dimension != 0;
        const bool texCoord = i >= kShaderChannelTexCoord0 && i < kShaderChannelTangent;
        if (texCoord && present)
            lastTexCoord = source;
        if (((wanted >> i) & 1u) == 0)
            continue;
        if (present)
            out.channels[i] = *source;
        else if (texCoord && lastTexCoord != nullptr)
            out.channels[i] = *lastTexCoord;
        else if ((defaults >> i) & 1u)
        {
            // Channels of one kind share a stream, numbered on first need. After two mesh streams,
            // a missing normal takes stream 2, a missing colour stream 3, and a missing tangent
            // reuses 2.
            int& stream = defaultStreams[DefaultStreamKind(i)];
            if (stream < 0)
                stream = nextStream++;
            out.channels[i] = ChannelInfo{static_cast<uint8_t>(stream), DefaultStreamOffset(i), kChannelFormatColor, 4};
        }
    }
    return device.GetVertexDeclaration(out);
}

MeshVertexFormat& MeshVertexFormatManager::GetMeshVertexFormat(const VertexChannelLayout& layout)
{
    auto found = m_Formats.find(layout);
    if (found != m_Formats.end())
        return found->second;
    // Inserting into a std::map does not move its other nodes, so the reference stays valid and
    // CachedVertexFormat can keep its address.
    return m_Formats.emplace(layout, MeshVertexFormat(++m_LastID, layout, false)).first->second;
}

MeshVertexFormat& MeshVertexFormatManager::GetMeshVertexFormatForChannels(uint32_t channelMask)
{
    VertexChannelLayout layout = {};
    ComputeInterleavedChannelLayout(channelMask, kDefaultChannelFormats, layout.channels);
    return GetMeshVertexFormat(layout);
}

const char* const kTooManyVertexStreamsMessage = "Mesh draw needs more than 4 vertex streams (mesh, additional and default streams); the draw is skipped";

bool AddDefaultVertexStreams(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount, uint32_t wanted, uint32_t present)
{
    const uint32_t missing = wanted & ~present & DefaultChannelMask();
    bool added[2] = {false, false};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (((missing >> channel) & 1u) == 0)
            continue;
        const int kind = DefaultStreamKind(channel);
        if (added[kind])
            continue;
        // Tested only when a new stream is needed, so a full record still succeeds if nothing is
        // missing. On failure, a default stream appended earlier in the loop stays in the record.
        if (buffers.streamCount >= MeshBuffers::kMaxStreams)
            return false;
        added[kind] = true;
        buffers.streams[buffers.streamCount++] = {device.GetDefaultVertexBuffer(kind, static_cast<int>(vertexCount)), 8};
    }
    return true;
}

bool AddDefaultVertexStreamsForRange(GfxDevice& device, MeshBuffers& buffers, const DrawBuffersRange& range, uint32_t wanted, uint32_t present)
{
    // Default data is indexed like the mesh's own vertices, so it has to start at vertex 0: base
    // 100, first 20 and count 30 ask for 150 vertices.
    return AddDefaultVertexStreams(device, buffers, range.baseVertex + range.firstVertex + range.vertexCount, wanted, present);
}
