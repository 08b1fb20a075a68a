/*
 * Resolves renderers, systems, atlases and terrain chunks through arrays that refer to each other
 * by index, and splices whole scenes into and out of those arrays. A renderer entry names its
 * system, a system names its first renderer and its atlas, and atlases and terrains name their
 * first system, so inserting or erasing entries means shifting the references in the other arrays.
 * Lookups by renderer ID use a sorted side index that AppendScene and RemoveScene rebuild; code
 * that edits the renderer array directly has to call RebuildRendererIndex itself.
 */
#include "Runtime/Camera/EnlightenSceneMapping.h"

#include <algorithm>

#include "Runtime/Camera/BaseRenderer.h"

namespace
{
// The index is taken as 64-bit signed so that both index types in the arrays compare correctly: an
// int32_t of -1 stays negative, and a uint32_t of 4294967295 stays large instead of turning into
// -1.
template<class T>
bool InRange(const std::vector<T>& array, int64_t index)
{
    return index >= 0 && index < static_cast<int64_t>(array.size());
}
}

const EnlightenSystemInformation* EnlightenSceneMapping::SystemAt(int64_t index) const
{
    return InRange(m_Systems, index) ? &m_Systems[static_cast<size_t>(index)] : nullptr;
}

// Checks only the first entry, not the system's whole span; GetSystemRendererCount checks the
// span.
const EnlightenRendererInformation* EnlightenSceneMapping::FirstRendererOf(int64_t systemIndex) const
{
    const EnlightenSystemInformation* system = SystemAt(systemIndex);
    if (system == nullptr || !InRange(m_Renderers, system->rendererIndex))
        return nullptr;
    return &m_Renderers[system->rendererIndex];
}

const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(int32_t rendererID) const
{
    const auto it = std::lower_bound(m_RendererIndex.begin(), m_RendererIndex.end(), rendererID,
                                     [](const std::pair<int32_t, int32_t>& entry, int32_t id) { return entry.first < id; });
    // The stored position is checked too, because the renderer array can be shortened through
    // GetRenderers without the index being rebuilt.
    if (it == m_RendererIndex.end() || it->first != rendererID || !InRange(m_Renderers, it->second))
        return nullptr;
    return &m_Renderers[static_cast<size_t>(it->second)];
}

Hash128 EnlightenSceneMapping::GetInputSystemHash(int32_t rendererID) const
{
    const EnlightenRendererInformation* entry = FindRendererInformation(rendererID);
    const EnlightenSystemInformation* system = entry != nullptr ? SystemAt(entry->systemId) : nullptr;
    return system != nullptr ? system->inputSystemHash : Hash128();
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemRenderers(int systemIndex) const
{
    // Asking for the count first gives null for a system without renderers, whose rendererIndex
    // may well point at another system's entry.
    return GetSystemRendererCount(systemIndex) > 0 ? FirstRendererOf(systemIndex) : nullptr;
}

int EnlightenSceneMapping::GetSystemRendererCount(int systemIndex) const
{
    const EnlightenSystemInformation* system = SystemAt(systemIndex);
    // Added in 64 bits, since in 32 bits an index of 4294967295 and a size of 2 would wrap to 1
    // and pass.
    if (system == nullptr || uint64_t(system->rendererIndex) + system->rendererSize > m_Renderers.size())
        return 0;
    return static_cast<int>(system->rendererSize);
}

void EnlightenSceneMapping::GetRadiositySystemHashes(std::vector<Hash128>& out) const
{
    out.clear();
    out.reserve(m_Systems.size());
    for (const EnlightenSystemInformation& system : m_Systems)
        out.push_back(system.radiositySystemHash);
}

// A linear scan; when systems share a hash, the lowest index answers. FindSystem passes the -1 of
// a miss on to SystemAt, which turns it into null.
int EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return static_cast<int>(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystem(const Hash128& inputSystemHash) const
{
    return SystemAt(FindSystemIndex(inputSystemHash));
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation& system) const
{
    return InRange(m_SystemAtlases, system.atlasIndex) ? &m_SystemAtlases[static_cast<size_t>(system.atlasIndex)] : nullptr;
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::FindSystemAtlas(const Hash128& inputSystemHash) const
{
    const EnlightenSystemInformation* system = FindSystem(inputSystemHash);
    return system != nullptr ? GetSystemAtlas(*system) : nullptr;
}

// The outputs are written only on success.
bool EnlightenSceneMapping::GetTerrainChunks(int32_t rendererID, int& firstSystem, int& chunksX, int& chunksY) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = FirstRendererOf(terrain.firstSystemId);
        if (first != nullptr && first->renderer.GetInstanceID() == rendererID)
        {
            firstSystem = terrain.firstSystemId;
            chunksX = terrain.numChunksInX;
            chunksY = terrain.numChunksInY;
            return true;
        }
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkCounts(const Hash128& inputSystemHash, int& chunksX, int& chunksY) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenSystemInformation* first = SystemAt(terrain.firstSystemId);
        if (first != nullptr && first->inputSystemHash == inputSystemHash)
        {
            chunksX = terrain.numChunksInX;
            chunksY = terrain.numChunksInY;
            return true;
        }
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkUVST(int32_t rendererID, const Hash128& inputSystemHash, Vector4f& out) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = FirstRendererOf(terrain.firstSystemId);
        // Both counts are tested separately because two negative ones have a positive product and
        // would get through the loop below with negative scales.
        if (first == nullptr || first->renderer.GetInstanceID() != rendererID || terrain.numChunksInX <= 0 || terrain.numChunksInY <= 0)
            continue;
        const int64_t chunks = int64_t(terrain.numChunksInX) * terrain.numChunksInY;
        for (int64_t j = 0; j < chunks; ++j)
        {
            const EnlightenSystemInformation* system = SystemAt(terrain.firstSystemId + j);
            // The chunk systems are consecutive, so the first index past the array ends this
            // terrain. This also bounds the loop by the system count, however large the stored
            // grid is.
            if (system == nullptr)
                break;
            if (system->inputSystemHash != inputSystemHash)
                continue;
            const float x = static_cast<float>(terrain.numChunksInX);
            const float y = static_cast<float>(terrain.numChunksInY);
            // In a 4 x 2 grid, chunk j = 7 is column 3 of row 1, which gives scale (0.25, 0.5) and
            // offset (0.75, 0.5).
            out = Vector4f(1.0f / x, 1.0f / y, static_cast<float>(j % terrain.numChunksInX) / x, static_cast<float>(j / terrain.numChunksInX) / y);
            return true;
        }
    }
    return false;
}

// Answers the position in the scene ranges, which is what RemoveScene takes, not a system index.
int EnlightenSceneMapping::FindSceneIndex(int32_t sceneId) const
{
    for (size_t i = 0; i < m_SceneRanges.size(); ++i)
        if (m_SceneRanges[i].sceneId == sceneId)
            return static_cast<int>(i);
    return -1;
}

// The old sizes are taken first, and only entries from there on are shifted. With 10 renderers, 3
// systems and 2 atlases here, an appended system with rendererIndex 4 and atlasIndex 0 ends up
// with 14 and 2, and a renderer with systemId 1 gets 4. The other mapping must not be this one, as
// a vector cannot insert its own range. Entry pointers handed out earlier may dangle afterwards.
void EnlightenSceneMapping::AppendScene(int32_t sceneId, const EnlightenSceneMapping& other)
{
    const size_t r = m_Renderers.size(), s = m_Systems.size(), a = m_SystemAtlases.size(), t = m_TerrainChunks.size();
    m_SceneRanges.push_back(EnlightenSceneRange{sceneId, static_cast<int32_t>(s), static_cast<int32_t>(other.m_Systems.size())});
    m_Renderers.insert(m_Renderers.end(), other.m_Renderers.begin(), other.m_Renderers.end());
    m_Systems.insert(m_Systems.end(), other.m_Systems.begin(), other.m_Systems.end());
    m_SystemAtlases.insert(m_SystemAtlases.end(), other.m_SystemAtlases.begin(), other.m_SystemAtlases.end());
    m_TerrainChunks.insert(m_TerrainChunks.end(), other.m_TerrainChunks.begin(), other.m_TerrainChunks.end());
    for (size_t i = r; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += static_cast<int32_t>(s);
    for (size_t i = s; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += static_cast<uint32_t>(r);
        m_Systems[i].atlasIndex += static_cast<int32_t>(a);
    }
    for (size_t i = a; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += static_cast<int32_t>(s);
    for (size_t i = t; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += static_cast<int32_t>(s);
    RebuildRendererIndex();
}

// Only the range's first and last system are read to find the spans, so the systems of a scene
// must have their renderers and atlases in ascending, unbroken order. Removing atlases 2 and 3
// from the middle answers (4, -2), with which an index of 5 becomes 3.
std::pair<int, int> EnlightenSceneMapping::RemoveScene(int rangeIndex)
{
    const std::pair<int, int> none(-1, 0);
    if (!InRange(m_SceneRanges, rangeIndex))
        return none;
    // A copy, because the range itself is erased below while its values are still needed.
    const EnlightenSceneRange range = m_SceneRanges[static_cast<size_t>(rangeIndex)];
    const bool last = static_cast<size_t>(rangeIndex) + 1 == m_SceneRanges.size();
    const int64_t first = range.firstSystem, count = range.systemCount;
    if (count == 0)
    {
        m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);
        return none;
    }
    // The spans come from the range's systems; any that points outside its array leaves the
    // mapping as it is.
    if (count < 0 || !InRange(m_Systems, first) || !InRange(m_Systems, first + count - 1))
        return none;
    const EnlightenSystemInformation& firstSystem = m_Systems[static_cast<size_t>(first)];
    const EnlightenSystemInformation& lastSystem = m_Systems[static_cast<size_t>(first + count - 1)];
    const int64_t rendererBegin = firstSystem.rendererIndex;
    const int64_t rendererEnd = int64_t(lastSystem.rendererIndex) + lastSystem.rendererSize;
    const int64_t atlasBegin = firstSystem.atlasIndex, atlasLast = lastSystem.atlasIndex;
    // Every check comes before the first erase, so a refusal leaves all arrays untouched. An empty
    // renderer span is accepted; the atlas span includes its last index and so holds at least one.
    if (rendererBegin > rendererEnd || rendererEnd > static_cast<int64_t>(m_Renderers.size()) || atlasBegin > atlasLast ||
        !InRange(m_SystemAtlases, atlasBegin) || !InRange(m_SystemAtlases, atlasLast))
        return none;

    const int64_t renderersRemoved = rendererEnd - rendererBegin;
    const int64_t atlasesRemoved = atlasLast - atlasBegin + 1;
    m_Renderers.erase(m_Renderers.begin() + rendererBegin, m_Renderers.begin() + rendererEnd);
    m_Systems.erase(m_Systems.begin() + first, m_Systems.begin() + first + count);
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);
    m_SystemAtlases.erase(m_SystemAtlases.begin() + atlasBegin, m_SystemAtlases.begin() + atlasLast + 1);

    // After the erase, the entries from the old begin onward are those that followed the scene.
    // Lowering all of them by the full count relies on the arrays keeping scenes in the same
    // order.
    for (size_t i = static_cast<size_t>(rendererBegin); i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId -= static_cast<int32_t>(count);
    for (size_t i = static_cast<size_t>(first); i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex -= static_cast<uint32_t>(renderersRemoved);
        m_Systems[i].atlasIndex -= static_cast<int32_t>(atlasesRemoved);
    }
    for (size_t i = static_cast<size_t>(rangeIndex); i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].firstSystem -= static_cast<int32_t>(count);
    for (size_t i = static_cast<size_t>(atlasBegin); i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId -= static_cast<int32_t>(count);
    std::vector<EnlightenTerrainChunksInformation> terrains;
    terrains.reserve(m_TerrainChunks.size());
    // Terrains are sorted out by value, not by position. With systems 3 and 4 removed, a terrain
    // starting at 5 moves to 3, those starting at 3 or 4 are dropped, and one starting at 2 stays.
    for (EnlightenTerrainChunksInformation terrain : m_TerrainChunks)
    {
        if (terrain.firstSystemId >= first + count)
            terrain.firstSystemId -= static_cast<int32_t>(count);
        else if (terrain.firstSystemId >= first)
            continue;
        terrains.push_back(terrain);
    }
    m_TerrainChunks.swap(terrains);
    RebuildRendererIndex();
    if (last)
        return none;
    return std::pair<int, int>(static_cast<int>(atlasLast + 1), -static_cast<int>(atlasesRemoved));
}

void EnlightenSceneMapping::RebuildRendererIndex()
{
    std::vector<std::pair<int32_t, int32_t>> index;
    index.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        index.emplace_back(m_Renderers[i].renderer.GetInstanceID(), static_cast<int32_t>(i));
    // The sort must be stable: it keeps equal IDs in position order, and std::unique then keeps
    // the first of each run. The ascending order is what FindRendererInformation searches by.
    std::stable_sort(index.begin(), index.end(),
                     [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) { return a.first < b.first; });
    // The first entry of an ID, the lowest position, answers for it.
    index.erase(std::unique(index.begin(), index.end(),
                            [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) { return a.first == b.first; }),
                index.end());
    index.shrink_to_fit();
    m_RendererIndex.swap(index);
}

// For a statically batched renderer, the result r is chosen so that applying the renderer's own
// tiling t and then r equals applying the entry's s. With s.x 0.5, s.z 0.25, t.x 0.25 and t.z 0.5,
// r has scale 2 and offset -0.75: u = 1 goes to 0.75 through t and stays 0.75 through r, the same
// as 0.5 * 1 + 0.25. The scales t.x and t.y must not be 0. A static batch mesh ID of 0 means no
// batching, and s is returned as it is.
Vector4f GetDynamicLightmapST(const BaseRenderer& renderer, const EnlightenRendererInformation* entry)
{
    if (entry == nullptr)
        return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    const Vector4f& s = entry->dynamicLightmapSTInSystem;
    if (renderer.GetStaticBatchMeshID() == 0)
        return s;
    const Vector4f& t = renderer.GetLightmapSTDynamic();
    return Vector4f(s.x / t.x, s.y / t.y, s.z - s.x * t.z / t.x, s.w - s.y * t.w / t.y);
}
