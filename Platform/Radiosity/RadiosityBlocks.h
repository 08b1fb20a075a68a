#pragma once

// The precomputed blocks of the radiosity kit and their stored form. Every kit block starts with
// the kit's tag and its version; the rest is little-endian. A reader gives null for anything
// else, and bounds every count by the bytes left in its stream before it allocates.

#include "Platform/Radiosity/RadiosityCore.h"

namespace Radiosity
{
constexpr uint32_t kBlockTag = 0xAD105174u;
constexpr uint32_t kInputWorkspaceVersion = 16;
constexpr uint32_t kMaterialDataVersion = 11;
constexpr uint32_t kSystemCoreVersion = 36;
constexpr uint32_t kProbeSetCoreVersion = 29;

// The optional sections of a system core: a debug record no solver reads, the texels'
// environment fractions, and the cluster under each albedo texel.
enum : uint32_t
{
    kCoreSectionDebug = 1,
    kCoreSectionEnvironment = 4,
    kCoreSectionAlbedoClusters = 8,
};
// An albedo texel no cluster covers.
constexpr uint32_t kNoCluster = 0xFFFFFFFFu;

// The six faces of the environment cube: +x, -x, +y, -y, +z, -z.
constexpr int kEnvironmentFaces = 6;

struct ClusterGeometry
{
    float centre[3];
    float normal[3];
    float area;
    float corners[4][3];
    // The unoccluded cosine-weighted share of each environment face seen from the centre.
    float environment[kEnvironmentFaces];
};

// A cluster's geometry, one record per cluster of the system.
struct InputWorkspace
{
    Guid system;
    KitArray<ClusterGeometry> clusters;
};

// One weight of a row: a cluster of one of the block's dependencies (index 0 is the system itself).
struct WeightEntry
{
    uint32_t dependency;
    uint32_t cluster;
    float weight;
};

// Rows of weights: row r holds entries [rowStart[r], rowStart[r + 1]).
struct SparseRows
{
    KitArray<uint32_t> rowStart;
    KitArray<WeightEntry> entries;

    uint32_t RowCount() const { return rowStart.Size() > 0 ? static_cast<uint32_t>(rowStart.Size() - 1) : 0; }
};

// The cluster-to-cluster form factors times visibility: row i is what cluster i sees.
struct VisibilityData
{
    Guid system;
    KitArray<Guid> dependencies;
    SparseRows bounce;
};

struct ClusterMaterial
{
    float albedo[3];
    float emission[3];
};

// Each cluster's albedo and emission, until the host renders its own.
struct MaterialData
{
    Guid system;
    KitArray<ClusterMaterial> clusters;
};

struct TexelPosition
{
    uint16_t x;
    uint16_t y;
};

// What the solver needs of a system: its output size, its texels and their gather weights.
struct SystemCore
{
    Guid system;
    uint32_t outputWidth = 0;
    uint32_t outputHeight = 0;
    uint32_t albedoWidth = 0;
    uint32_t albedoHeight = 0;
    uint32_t clusterCount = 0;
    KitArray<Guid> dependencies;
    KitArray<TexelPosition> texels;
    SparseRows gather;
    // The optional sections present in memory.
    uint32_t sections = 0;
    // Six fractions per texel (kCoreSectionEnvironment).
    KitArray<float> environment;
    // The cluster each albedo texel lies on, or kNoCluster (kCoreSectionAlbedoClusters).
    KitArray<uint32_t> albedoClusters;
    // The debug record's bytes (kCoreSectionDebug).
    KitArray<uint8_t> debug;
};

// An RGBA image of 8-bit texels, rows bottom first.
struct RGBXTexture
{
    uint32_t width = 0;
    uint32_t height = 0;
    KitArray<uint8_t> pixels;

    // layout -1 is the default layout, the only one there is.
    bool Read(IStream& stream, int layout);
    bool Write(IStream& stream) const;
};

struct ProbeWeight
{
    uint32_t dependency;
    uint32_t cluster;
    // The cluster's share of each first-order harmonic coefficient.
    float harmonics[4];
};

// Per probe, the clusters it sees and their harmonic weights.
struct ProbeSetCore
{
    Guid probeSet;
    KitArray<Guid> dependencies;
    KitArray<uint32_t> rowStart;
    KitArray<ProbeWeight> entries;

    uint32_t ProbeCount() const { return rowStart.Size() > 0 ? static_cast<uint32_t>(rowStart.Size() - 1) : 0; }
};

InputWorkspace* ReadInputWorkspace(IStream& stream);
VisibilityData* ReadVisibilityData(IStream& stream);
MaterialData* ReadMaterialData(IStream& stream);
// sectionMask picks the optional sections loaded; the others are skipped.
SystemCore* ReadSystemCore(IStream& stream, uint32_t sectionMask);
ProbeSetCore* ReadProbeSetCore(IStream& stream);

bool WriteInputWorkspace(IStream& stream, const InputWorkspace& block);
bool WriteVisibilityData(IStream& stream, const VisibilityData& block);
bool WriteMaterialData(IStream& stream, const MaterialData& block);
bool WriteSystemCore(IStream& stream, const SystemCore& block);
bool WriteProbeSetCore(IStream& stream, const ProbeSetCore& block);

template<class T>
void FreeBlock(T* block)
{
    Delete(block, "RadiosityBlock");
}
}  // namespace Radiosity

namespace Radiosity
{
// The host's working buffers of a system: the material workspace made from its material data,
// and the albedo and emission buffers of its input workspace (four floats per cluster each).
size_t GetMaterialWorkspaceSize(const MaterialData& materials);
void InitMaterialWorkspace(const MaterialData& materials, void* workspace);
size_t GetInputBufferSize(const InputWorkspace& input);
void InitAlbedoBuffer(const InputWorkspace& input, void* buffer);
void InitEmissiveBuffer(const InputWorkspace& input, void* buffer);
}  // namespace Radiosity
