#pragma once

// Where the realtime global illumination finds each renderer's lighting: renderers, their
// precomputed systems, the systems' atlases and terrain chunk grids, with the scene ranges that
// additively loaded scenes appended. Indices stored in the arrays are checked on every use, so a
// mapping read from damaged data answers nothing rather than reading past an array.

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"

class BaseRenderer;

struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    // Scale x, y and offset x, y of the renderer's area inside its system's lightmap.
    Vector4f dynamicLightmapSTInSystem{1.0f, 1.0f, 0.0f, 0.0f};
    int32_t systemId = 0;
    Hash128 instanceHash;
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;
};

// A terrain split into X x Y systems that follow each other from the first, row by row.
struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;
};

struct EnlightenSceneRange
{
    int32_t sceneId = 0;
    int32_t firstSystem = 0;
    int32_t systemCount = 0;
};

class EnlightenSceneMapping
{
public:
    const EnlightenRendererInformation* FindRendererInformation(int32_t rendererID) const;
    // Zeros when the renderer or its system is not found.
    Hash128 GetInputSystemHash(int32_t rendererID) const;
    // The system's first renderer entry, and how many follow; null and 0 for a system out of
    // range or whose renderers lie outside the renderer array.
    const EnlightenRendererInformation* GetSystemRenderers(int systemIndex) const;
    int GetSystemRendererCount(int systemIndex) const;
    void GetRadiositySystemHashes(std::vector<Hash128>& out) const;
    int FindSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystem(const Hash128& inputSystemHash) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation& system) const;
    const EnlightenSystemAtlasInformation* FindSystemAtlas(const Hash128& inputSystemHash) const;
    // The terrain entry whose first system's first renderer is the renderer.
    bool GetTerrainChunks(int32_t rendererID, int& firstSystem, int& chunksX, int& chunksY) const;
    // The terrain entry whose first system has that hash.
    bool GetTerrainChunkCounts(const Hash128& inputSystemHash, int& chunksX, int& chunksY) const;
    // The scale and offset of the terrain chunk whose system has that hash.
    bool GetTerrainChunkUVST(int32_t rendererID, const Hash128& inputSystemHash, Vector4f& out) const;
    int FindSceneIndex(int32_t sceneId) const;

    // Appends another scene's mapping under a new range, its indices moved past the entries here.
    void AppendScene(int32_t sceneId, const EnlightenSceneMapping& other);
    // Cuts a range's systems, their renderers and atlases out and lowers the indices after them.
    // Answers (the first atlas index after the removed atlases, minus the removed atlas count),
    // with which the owner lowers the dynamic lightmap indices at or above the first; (-1, 0) when
    // the range was the last one, had no systems (only the range is dropped) or points outside
    // the arrays (nothing changes).
    std::pair<int, int> RemoveScene(int rangeIndex);
    void RebuildRendererIndex();
    void ResetScenes() { m_SceneRanges.clear(); }
    void AddSceneRange(const EnlightenSceneRange& range) { m_SceneRanges.push_back(range); }

    std::vector<EnlightenRendererInformation>& GetRenderers() { return m_Renderers; }
    std::vector<EnlightenSystemInformation>& GetSystems() { return m_Systems; }
    std::vector<EnlightenSystemAtlasInformation>& GetSystemAtlases() { return m_SystemAtlases; }
    std::vector<EnlightenTerrainChunksInformation>& GetTerrainChunks() { return m_TerrainChunks; }
    std::vector<Hash128>& GetProbesets() { return m_Probesets; }
    const std::vector<EnlightenRendererInformation>& GetRenderers() const { return m_Renderers; }
    const std::vector<EnlightenSystemInformation>& GetSystems() const { return m_Systems; }
    const std::vector<EnlightenSystemAtlasInformation>& GetSystemAtlases() const { return m_SystemAtlases; }
    const std::vector<EnlightenTerrainChunksInformation>& GetTerrainChunks() const { return m_TerrainChunks; }
    const std::vector<EnlightenSceneRange>& GetSceneRanges() const { return m_SceneRanges; }
    // (renderer instance ID, renderer entry), ascending, one pair per ID.
    const std::vector<std::pair<int32_t, int32_t>>& GetRendererIndex() const { return m_RendererIndex; }

private:
    const EnlightenSystemInformation* SystemAt(int64_t index) const;
    // The first renderer entry of the system, or null.
    const EnlightenRendererInformation* FirstRendererOf(int64_t systemIndex) const;

    std::vector<EnlightenRendererInformation> m_Renderers;
    std::vector<EnlightenSystemInformation> m_Systems;
    std::vector<EnlightenSystemAtlasInformation> m_SystemAtlases;
    std::vector<EnlightenTerrainChunksInformation> m_TerrainChunks;
    std::vector<Hash128> m_Probesets;
    std::vector<std::pair<int32_t, int32_t>> m_RendererIndex;
    std::vector<EnlightenSceneRange> m_SceneRanges;
};

// The renderer's lightmap scale and offset in its system: a statically batched renderer's entry
// is undone by the renderer's own dynamic tiling; (1, 1, 0, 0) without an entry.
Vector4f GetDynamicLightmapST(const BaseRenderer& renderer, const EnlightenRendererInformation* entry);
