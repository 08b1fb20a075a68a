#pragma once

// The GI data files of a scene (one file per block, named by hash and tag), the stream through
// which the radiosity kit reads them, the engine's own "ecm" and "pos" blocks, and the manager of
// the loaded blocks per hash.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "Platform/Radiosity/RadiosityBlocks.h"
#include "Runtime/Utilities/Hash128.h"

class FileAccessor;

// First word first, as the kit orders its identifiers.
struct GIHashLess
{
    bool operator()(const Hash128& a, const Hash128& b) const
    {
        return a.GetHalf(0) != b.GetHalf(0) ? a.GetHalf(0) < b.GetHalf(0) : a.GetHalf(1) < b.GetHalf(1);
    }
};
typedef std::set<Hash128, GIHashLess> Hash128Set;

const char* GIPlatformSuffix(int index);
std::string GIDataFileName(const Hash128& hash, const char* tag);
bool OpenGIDataFile(FileAccessor& accessor, const std::string& folder, const std::string& name, bool quiet);

// The kit's stream over an open file, with a 4096-byte window aligned to 4096 bytes.
class PalvoGeoStream : public Radiosity::IStream
{
public:
    explicit PalvoGeoStream(FileAccessor& accessor) : m_Accessor(accessor) {}
    ~PalvoGeoStream() override;
    size_t Write(const void* source, size_t size, size_t count) override;
    size_t Read(void* destination, size_t size, size_t count) override;
    int64_t Tell() override { return static_cast<int64_t>(m_Position); }
    bool Seek(int64_t position) override
    {
        m_Position = static_cast<uint64_t>(position);
        return true;
    }
    bool IsAtEnd() override { return m_AtEnd != 0; }
    bool IsOk() override { return m_Ok != 0; }
    int64_t GetLength() override;

    // Direct file reads so far (tests see which requests the window served).
    int GetDirectReads() const { return m_DirectReads; }

private:
    bool FlushWrites();

    FileAccessor& m_Accessor;
    uint8_t m_Ok = 1;
    uint8_t m_AtEnd = 0;
    uint64_t m_Position = 0;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowLength = 0;
    bool m_WindowDirty = false;
    int m_DirectReads = 0;
    uint8_t m_Buffer[4096];
};

// "ecm": the chart index of each texel.
struct ChartIndexMap
{
    uint32_t* values = nullptr;  // GI memory, 16-byte aligned
    int32_t width = 0;
    int32_t height = 0;
    ~ChartIndexMap();
};
bool ReadChartIndexMap(Radiosity::IStream& stream, ChartIndexMap& map);

// "pos": one record of four floats per probe.
struct ProbePosition
{
    float values[4];
};
struct ProbeSetPositions
{
    Radiosity::KitArray<ProbePosition> positions;
};
bool ReadProbeSetPositions(Radiosity::IStream& stream, ProbeSetPositions& positions);

struct RadiosityData
{
    Radiosity::InputWorkspace* inputWorkspace = nullptr;
    Radiosity::VisibilityData* visibility = nullptr;
    Radiosity::SystemCore* systemCore = nullptr;
    Radiosity::MaterialData* materials = nullptr;
    Radiosity::RGBXTexture* directionality = nullptr;
    ChartIndexMap* chartIndexMap = nullptr;
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissiveTextureData = nullptr;
    void* dynamicMaterialWorkspace = nullptr;
    void* albedoBuffer = nullptr;
    void* emissiveBuffer = nullptr;

    void* GetAlbedoBuffer() { return albedoBuffer != nullptr || EnsureBuffers() ? albedoBuffer : nullptr; }
    void* GetEmissiveBuffer() { return emissiveBuffer != nullptr || EnsureBuffers() ? emissiveBuffer : nullptr; }
    void* GetDynamicMaterialWorkspace()
    {
        return dynamicMaterialWorkspace != nullptr || EnsureBuffers() ? dynamicMaterialWorkspace : nullptr;
    }
    uint8_t* GetAlbedoTextureData() { return albedoTextureData != nullptr || EnsureBuffers() ? albedoTextureData : nullptr; }
    uint8_t* GetEmissiveTextureData() { return emissiveTextureData != nullptr || EnsureBuffers() ? emissiveTextureData : nullptr; }
    bool EnsureBuffers();
    void FreeBuffers();
};

struct ProbeSetData
{
    Radiosity::ProbeSetCore* core = nullptr;
    ProbeSetPositions* positions = nullptr;
};

class RadiosityDataManager
{
public:
    ~RadiosityDataManager();
    bool LoadSystem(const std::string& folder, const Hash128& hash);
    bool LoadProbeSet(const std::string& folder, const Hash128& hash);
    void UnloadSystem(const Hash128& hash);
    void UnloadProbeSet(const Hash128& hash);
    // Moves the newly loaded into the loaded sets, then unloads what is not wanted.
    void UnloadUnused(const Hash128Set& wantedSystems, const Hash128Set& wantedProbeSets);
    void MergeNewlyLoaded();
    void UnloadAll();

    RadiosityData* GetSystem(const Hash128& hash);
    ProbeSetData* GetProbeSet(const Hash128& hash);
    const Hash128Set& GetLoadedSystems() const { return m_LoadedSystems; }
    const Hash128Set& GetNewlyLoadedSystems() const { return m_NewSystems; }
    const Hash128Set& GetLoadedProbeSets() const { return m_LoadedProbeSets; }
    const Hash128Set& GetNewlyLoadedProbeSets() const { return m_NewProbeSets; }
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }

private:
    Hash128Set m_LoadedSystems;
    Hash128Set m_NewSystems;
    std::map<Hash128, RadiosityData, GIHashLess> m_Systems;
    Hash128Set m_LoadedProbeSets;
    Hash128Set m_NewProbeSets;
    std::map<Hash128, ProbeSetData, GIHashLess> m_ProbeSets;
};
