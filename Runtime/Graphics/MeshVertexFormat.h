#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Graphics/VertexChannelLayout.h"

class GfxDevice;
class VertexDeclaration;

// One distinct vertex layout, shared by every mesh that has it. It turns a set of wanted
// channels (and an optional second layout of additional streams) into a device vertex
// declaration and keeps the answer.
class MeshVertexFormat
{
public:
    // owner: the device that makes this format's declarations (null: the current device, or the
    // real one when useRealDevice is set).
    MeshVertexFormat(uint32_t id, const VertexChannelLayout& layout, bool useRealDevice, GfxDevice* owner = nullptr);

    VertexDeclaration* GetVertexDeclaration(uint32_t wantedChannels, const MeshVertexFormat* second = nullptr);
    // Highest stream used by a present channel, plus 1 (1 with no channel).
    int GetStreamCount() const;
    uint32_t GetID() const { return m_ID; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const VertexChannelLayout& GetLayout() const { return m_Layout; }

private:
    struct CacheEntry
    {
        uint64_t key;
        GfxDevice* device;
        VertexDeclaration* declaration;
    };
    VertexDeclaration* BuildDeclaration(GfxDevice& device, uint32_t wanted, const MeshVertexFormat* second) const;

    uint32_t m_ID;
    uint32_t m_ChannelMask;
    VertexChannelLayout m_Layout;
    std::vector<CacheEntry> m_Cache;  // sorted by key
    bool m_UseRealDevice;
    GfxDevice* m_Owner;
};

// The formats of every layout met so far, by layout key, numbered from 1 in order of creation.
class MeshVertexFormatManager
{
public:
    MeshVertexFormat& GetMeshVertexFormat(const VertexChannelLayout& layout);
    // The format of one interleaved stream of the mask with the default channel formats.
    MeshVertexFormat& GetMeshVertexFormatForChannels(uint32_t channelMask);

private:
    struct LayoutLess
    {
        bool operator()(const VertexChannelLayout& a, const VertexChannelLayout& b) const { return std::memcmp(&a, &b, sizeof(a)) < 0; }
    };
    std::map<VertexChannelLayout, MeshVertexFormat, LayoutLess> m_Formats;
    uint32_t m_LastID = 0;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();

// The draw buffers of a mesh: index buffer, up to four vertex streams and the declaration.
struct MeshBuffers
{
    static constexpr int kMaxStreams = 4;
    class GfxBuffer* indexBuffer;
    int32_t streamCount;
    VertexStreamSource streams[kMaxStreams];
    VertexDeclaration* vertexDeclaration;

    void Clear() { std::memset(this, 0, sizeof(*this)); }
};

// Appends the device's default-data streams for wanted channels that no stream provides (only
// channels of the capabilities' default mask), at most one per default kind. False when one is
// needed and the record is full: the declaration would name a stream the draw does not bind.
bool AddDefaultVertexStreams(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount, uint32_t wantedChannels, uint32_t presentChannels);
// The same for a draw range: the streams reach its base vertex + first vertex + vertex count.
bool AddDefaultVertexStreamsForRange(GfxDevice& device, MeshBuffers& buffers, const DrawBuffersRange& range, uint32_t wantedChannels,
                                     uint32_t presentChannels);

// Logged when a mesh's streams, its additional streams and the default streams need more than
// the record's four; the draw is refused.
extern const char* const kTooManyVertexStreamsMessage;

// A channel mask and the format of its interleaved layout, asked of the manager on first use.
struct CachedVertexFormat
{
    uint32_t channelMask;
    MeshVertexFormat* format = nullptr;

    explicit CachedVertexFormat(uint32_t mask) : channelMask(mask) {}
    MeshVertexFormat& Get()
    {
        if (format == nullptr)
            format = &GetMeshVertexFormatManager().GetMeshVertexFormatForChannels(channelMask);
        return *format;
    }
};
