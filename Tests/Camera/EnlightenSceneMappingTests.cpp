// The realtime GI scene mapping: lookups, appending and removing scenes with their indices moved,
// terrain chunks, and a damaged mapping that answers nothing instead of reading past its arrays.
#include <gtest/gtest.h>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/EnlightenSceneMapping.h"

namespace
{
// Puts the value in the first half and 0 in the second, so different values give different hashes.
Hash128 HashOf(uint64_t value)
{
    Hash128 h;
    h.SetHalves(value, 0);
    return h;
}

// The instance hash is a thousand times the id, which keeps it apart from the system hashes used
// here, all of them below 1000.
EnlightenRendererInformation Renderer(int32_t id, int32_t system)
{
    EnlightenRendererInformation r;
    r.renderer.SetInstanceID(id);
    r.systemId = system;
    r.instanceHash = HashOf(static_cast<uint64_t>(id) * 1000);
    return r;
}

// The first two arguments are a span in the renderer array. The radiosity hash is the input hash
// plus 50, so a lookup that returns the wrong one of the two is noticed.
EnlightenSystemInformation System(uint32_t rendererIndex, uint32_t rendererSize, int32_t atlas, uint64_t hash)
{
    EnlightenSystemInformation s;
    s.rendererIndex = rendererIndex;
    s.rendererSize = rendererSize;
    s.atlasIndex = atlas;
    s.inputSystemHash = HashOf(hash);
    s.radiositySystemHash = HashOf(hash + 50);
    return s;
}

EnlightenSystemAtlasInformation Atlas(int32_t firstSystem)
{
    EnlightenSystemAtlasInformation a;
    a.atlasSize = 256;
    a.firstSystemId = firstSystem;
    return a;
}

// Scene 10: renderers 101, 102 in system 0 (atlas 0), 103 in system 1 (atlas 1), which is also
// a 1 x 1 terrain.
EnlightenSceneMapping SceneA()
{
    EnlightenSceneMapping m;
    m.GetRenderers() = {Renderer(101, 0), Renderer(102, 0), Renderer(103, 1)};
    // System 0 covers renderers 0 and 1, system 1 covers renderer 2. Spans and the renderers' own
    // system ids have to agree.
    m.GetSystems() = {System(0, 2, 0, 1), System(2, 1, 1, 2)};
    m.GetSystemAtlases() = {Atlas(0), Atlas(1)};
    m.GetTerrainChunks() = {EnlightenTerrainChunksInformation{1, 1, 1}};
    m.AddSceneRange(EnlightenSceneRange{10, 0, 2});
    // Lookups by renderer id go through this index, so it is built only after the renderer array
    // is filled.
    m.RebuildRendererIndex();
    return m;
}

// Renderers 201 and 202 in one system and atlas, a 1 x 1 terrain.
EnlightenSceneMapping SceneB()
{
    // All indices count from 0 within this scene and no scene range is added: AppendScene moves
    // the indices and records the range itself.
    EnlightenSceneMapping m;
    m.GetRenderers() = {Renderer(201, 0), Renderer(202, 0)};
    m.GetSystems() = {System(0, 2, 0, 3)};
    m.GetSystemAtlases() = {Atlas(0)};
    m.GetTerrainChunks() = {EnlightenTerrainChunksInformation{0, 1, 1}};
    m.RebuildRendererIndex();
    return m;
}

// Sizes are asserted first, since the loops index both mappings by the length of a. A failed
// assertion leaves only this helper, and the calling test goes on.
void ExpectSame(const EnlightenSceneMapping& a, const EnlightenSceneMapping& b)
{
    ASSERT_EQ(a.GetRenderers().size(), b.GetRenderers().size());
    for (size_t i = 0; i < a.GetRenderers().size(); ++i)
    {
        EXPECT_EQ(a.GetRenderers()[i].renderer.GetInstanceID(), b.GetRenderers()[i].renderer.GetInstanceID());
        EXPECT_EQ(a.GetRenderers()[i].systemId, b.GetRenderers()[i].systemId);
        EXPECT_EQ(a.GetRenderers()[i].instanceHash, b.GetRenderers()[i].instanceHash);
    }
    ASSERT_EQ(a.GetSystems().size(), b.GetSystems().size());
    for (size_t i = 0; i < a.GetSystems().size(); ++i)
    {
        EXPECT_EQ(a.GetSystems()[i].rendererIndex, b.GetSystems()[i].rendererIndex);
        EXPECT_EQ(a.GetSystems()[i].rendererSize, b.GetSystems()[i].rendererSize);
        EXPECT_EQ(a.GetSystems()[i].atlasIndex, b.GetSystems()[i].atlasIndex);
        EXPECT_EQ(a.GetSystems()[i].inputSystemHash, b.GetSystems()[i].inputSystemHash);
    }
    ASSERT_EQ(a.GetSystemAtlases().size(), b.GetSystemAtlases().size());
    for (size_t i = 0; i < a.GetSystemAtlases().size(); ++i)
        EXPECT_EQ(a.GetSystemAtlases()[i].firstSystemId, b.GetSystemAtlases()[i].firstSystemId);
    ASSERT_EQ(a.GetTerrainChunks().size(), b.GetTerrainChunks().size());
    for (size_t i = 0; i < a.GetTerrainChunks().size(); ++i)
        EXPECT_EQ(a.GetTerrainChunks()[i].firstSystemId, b.GetTerrainChunks()[i].firstSystemId);
    ASSERT_EQ(a.GetSceneRanges().size(), b.GetSceneRanges().size());
    for (size_t i = 0; i < a.GetSceneRanges().size(); ++i)
    {
        EXPECT_EQ(a.GetSceneRanges()[i].sceneId, b.GetSceneRanges()[i].sceneId);
        EXPECT_EQ(a.GetSceneRanges()[i].firstSystem, b.GetSceneRanges()[i].firstSystem);
        EXPECT_EQ(a.GetSceneRanges()[i].systemCount, b.GetSceneRanges()[i].systemCount);
    }
    // The lookup index is compared too, so a mapping whose arrays match but whose index was left
    // stale does not pass.
    EXPECT_EQ(a.GetRendererIndex(), b.GetRendererIndex());
}

// The least a renderer needs for the lightmap placement test: a static batch id, where 0 means not
// batched, and a dynamic lightmap tiling.
class BatchedRenderer : public BaseRenderer
{
public:
    BatchedRenderer(int staticBatchID, const Vector4f& tiling) : BaseRenderer(kRendererKindMesh), m_ID(staticBatchID)
    {
        // The tiling is a member of the base class, so it can be assigned only in the body, not in
        // the initializer list.
        m_LightmapSTDynamic = tiling;
    }
    int GetStaticBatchMeshID() const override { return m_ID; }
    void Render(int, const VertexChannelBindings&) override {}

private:
    int m_ID;
};
}

TEST(EnlightenSceneMappingTest, LookupsFollowTheIndices)
{
    const EnlightenSceneMapping m = SceneA();
    const EnlightenRendererInformation* r = m.FindRendererInformation(103);
    ASSERT_NE(r, nullptr);
    // The answer points into the mapping's own array rather than at a copy, so it holds only as
    // long as that array is not changed.
    EXPECT_EQ(r, &m.GetRenderers()[2]);
    EXPECT_EQ(m.FindRendererInformation(104), nullptr);
    // Two steps: renderer 102 names system 0, and system 0 has input hash 1.
    EXPECT_EQ(m.GetInputSystemHash(102), HashOf(1));
    EXPECT_EQ(m.GetInputSystemHash(103), HashOf(2));
    EXPECT_EQ(m.GetInputSystemHash(999), Hash128());
    EXPECT_EQ(m.GetSystemRenderers(0), &m.GetRenderers()[0]);
    EXPECT_EQ(m.GetSystemRendererCount(0), 2);
    // Two systems exist, so 2 is the first index past the end. It and -1 below must both be turned
    // away, one from each side.
    EXPECT_EQ(m.GetSystemRenderers(2), nullptr);
    EXPECT_EQ(m.GetSystemRendererCount(-1), 0);
    std::vector<Hash128> radiosity;
    m.GetRadiositySystemHashes(radiosity);
    // The hashes come in the order of the systems.
    EXPECT_EQ(radiosity, (std::vector<Hash128>{HashOf(51), HashOf(52)}));
    EXPECT_EQ(m.FindSystemIndex(HashOf(2)), 1);
    EXPECT_EQ(m.FindSystemIndex(HashOf(7)), -1);
    EXPECT_EQ(m.FindSystemAtlas(HashOf(2)), &m.GetSystemAtlases()[1]);
    EXPECT_EQ(m.FindSystemAtlas(HashOf(7)), nullptr);
    int first = -1, x = 0, y = 0;
    // Renderer 103 belongs to system 1, and a terrain starts at that system. Renderer 101 leads to
    // system 0, where none starts.
    EXPECT_TRUE(m.GetTerrainChunks(103, first, x, y));
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(m.GetTerrainChunks(101, first, x, y));
    EXPECT_TRUE(m.GetTerrainChunkCounts(HashOf(2), x, y));
    EXPECT_FALSE(m.GetTerrainChunkCounts(HashOf(1), x, y));
    // The id is 10 but the answer is the position in the list of ranges, which is also what
    // RemoveScene takes.
    EXPECT_EQ(m.FindSceneIndex(10), 0);
    EXPECT_EQ(m.FindSceneIndex(11), -1);
}

TEST(EnlightenSceneMappingTest, TwoEntriesOfOneRendererAnswerWithTheFirst)
{
    EnlightenSceneMapping m;
    m.GetRenderers() = {Renderer(7, 0), Renderer(3, 0), Renderer(7, 1)};
    m.GetSystems() = {System(0, 2, 0, 1), System(2, 1, 0, 2)};
    m.RebuildRendererIndex();
    // The index holds pairs of renderer id and array position, sorted by id. Id 7 occurs at
    // positions 0 and 2, and only the first is kept.
    EXPECT_EQ(m.GetRendererIndex(), (std::vector<std::pair<int32_t, int32_t>>{{3, 1}, {7, 0}}));
    EXPECT_EQ(m.FindRendererInformation(7), &m.GetRenderers()[0]);
    // Position 0 leads to system 0 and hash 1; the dropped entry would have given hash 2.
    EXPECT_EQ(m.GetInputSystemHash(7), HashOf(1));
}

TEST(EnlightenSceneMappingTest, AppendThenRemoveRestoresTheMapping)
{
    EnlightenSceneMapping m = SceneA();
    // SceneA has 3 renderers, 2 systems and 2 atlases, so the appended renderer spans move by 3
    // and the system and atlas indices by 2.
    m.AppendScene(20, SceneB());
    ASSERT_EQ(m.GetSystems().size(), 3u);
    EXPECT_EQ(m.GetSystems()[2].rendererIndex, 3u);
    EXPECT_EQ(m.GetSystems()[2].atlasIndex, 2);
    EXPECT_EQ(m.GetRenderers()[3].systemId, 2);
    EXPECT_EQ(m.GetRenderers()[4].systemId, 2);
    EXPECT_EQ(m.GetSystemAtlases()[2].firstSystemId, 2);
    EXPECT_EQ(m.GetTerrainChunks()[1].firstSystemId, 2);
    EXPECT_EQ(m.GetSceneRanges()[1].firstSystem, 2);
    EXPECT_EQ(m.GetSceneRanges()[1].systemCount, 1);
    // Found only if the append also brought the lookup index up to date.
    EXPECT_EQ(m.GetInputSystemHash(202), HashOf(3));

    // The pair is the first atlas index that moved and by how much. Nothing follows the last
    // scene, so it is -1 and 0.
    EXPECT_EQ(m.RemoveScene(1), std::make_pair(-1, 0));
    ExpectSame(m, SceneA());
}

TEST(EnlightenSceneMappingTest, RemovingTheFirstSceneMovesTheSecondDown)
{
    EnlightenSceneMapping m = SceneA();
    m.AppendScene(20, SceneB());
    // The second scene's first atlas was 2; two atlases go.
    EXPECT_EQ(m.RemoveScene(0), std::make_pair(2, -2));
    // With everything moved back down, the rest must equal SceneB as it was built, plus the range
    // that AppendScene recorded, now starting at system 0.
    EnlightenSceneMapping expected = SceneB();
    expected.AddSceneRange(EnlightenSceneRange{20, 0, 1});
    ExpectSame(m, expected);
    EXPECT_EQ(m.GetInputSystemHash(201), HashOf(3));
    EXPECT_EQ(m.FindRendererInformation(101), nullptr);
    // The first scene's terrain went with its systems.
    int first = -1, x = 0, y = 0;
    EXPECT_FALSE(m.GetTerrainChunks(103, first, x, y));
}

TEST(EnlightenSceneMappingTest, RemovingARangeWithoutSystemsOnlyDropsTheRange)
{
    EnlightenSceneMapping m = SceneA();
    // Both added ranges start at system 2 and are empty, so the system numbers cannot tell them
    // apart; the position in the list decides which one goes.
    m.AddSceneRange(EnlightenSceneRange{30, 2, 0});
    m.AddSceneRange(EnlightenSceneRange{40, 2, 0});
    EXPECT_EQ(m.RemoveScene(1), std::make_pair(-1, 0));
    ASSERT_EQ(m.GetSceneRanges().size(), 2u);
    EXPECT_EQ(m.GetSceneRanges()[1].sceneId, 40);
    EXPECT_EQ(m.GetSystems().size(), 2u);
    // Position 5 does not exist. The answer is the same as for a removal that moves no atlas, so
    // the returned pair alone does not tell whether a range was dropped.
    EXPECT_EQ(m.RemoveScene(5), std::make_pair(-1, 0));
    EXPECT_EQ(m.GetSceneRanges().size(), 2u);
}

TEST(EnlightenSceneMappingTest, TerrainChunkPlacement)
{
    // A 4 x 2 terrain over systems 0-7, every chunk's system with one renderer; the terrain's
    // renderer is the first system's.
    EnlightenSceneMapping m;
    for (uint32_t i = 0; i < 8; ++i)
    {
        // Only the first renderer gets id 500; the others are 601 to 607, so a question can be
        // asked with a renderer that is part of the terrain but not its first.
        m.GetRenderers().push_back(Renderer(i == 0 ? 500 : static_cast<int32_t>(600 + i), static_cast<int32_t>(i)));
        m.GetSystems().push_back(System(i, 1, 0, 100 + i));
    }
    m.GetSystemAtlases() = {Atlas(0)};
    m.GetTerrainChunks() = {EnlightenTerrainChunksInformation{0, 4, 2}};
    m.RebuildRendererIndex();
    Vector4f st;
    // Hash 105 belongs to system 5, chunk 5 of the terrain. With 4 chunks a row that is column 5 %
    // 4 = 1 and row 5 / 4 = 1, so the scale is (1/4, 1/2) and the offset (0.25, 0.5).
    ASSERT_TRUE(m.GetTerrainChunkUVST(500, HashOf(105), st));
    EXPECT_FLOAT_EQ(st.x, 0.25f);
    EXPECT_FLOAT_EQ(st.y, 0.5f);
    EXPECT_FLOAT_EQ(st.z, 0.25f);
    EXPECT_FLOAT_EQ(st.w, 0.5f);
    ASSERT_TRUE(m.GetTerrainChunkUVST(500, HashOf(100), st));
    EXPECT_FLOAT_EQ(st.z, 0.0f);
    EXPECT_FLOAT_EQ(st.w, 0.0f);
    // No system has this hash, so there is no chunk to place.
    EXPECT_FALSE(m.GetTerrainChunkUVST(500, HashOf(200), st));
    EXPECT_FALSE(m.GetTerrainChunkUVST(601, HashOf(101), st));  // not the terrain's renderer
    int x = 0, y = 0;
    EXPECT_TRUE(m.GetTerrainChunkCounts(HashOf(100), x, y));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 2);
}

TEST(EnlightenSceneMappingTest, DamagedIndicesAnswerNothing)
{
    EnlightenSceneMapping m;
    // Renderer 2 points at system 9 of 2; system 1 at atlas 5 of 1 and at renderers past the
    // end; a terrain at system 9; a range over systems that do not exist.
    m.GetRenderers() = {Renderer(1, 0), Renderer(2, 9)};
    // System 1 claims renderers 7 to 9 of an array of two.
    m.GetSystems() = {System(0, 1, 0, 1), System(7, 3, 5, 2)};
    m.GetSystemAtlases() = {Atlas(0)};
    m.GetTerrainChunks() = {EnlightenTerrainChunksInformation{9, 4, 2}, EnlightenTerrainChunksInformation{1, 2, 2}};
    m.AddSceneRange(EnlightenSceneRange{1, 0, 1});
    m.AddSceneRange(EnlightenSceneRange{2, 1, 5});
    m.RebuildRendererIndex();

    EXPECT_EQ(m.GetInputSystemHash(2), Hash128());
    EXPECT_EQ(m.GetInputSystemHash(1), HashOf(1));
    // The whole span is refused, giving a null pointer and a count of 0, so a caller looping over
    // the count reads nothing.
    EXPECT_EQ(m.GetSystemRenderers(1), nullptr);
    EXPECT_EQ(m.GetSystemRendererCount(1), 0);
    EXPECT_EQ(m.GetSystemAtlas(m.GetSystems()[1]), nullptr);
    EXPECT_EQ(m.FindSystemAtlas(HashOf(2)), nullptr);
    int first = -1, x = 0, y = 0;
    EXPECT_FALSE(m.GetTerrainChunks(1, first, x, y));
    EXPECT_FALSE(m.GetTerrainChunkCounts(HashOf(7), x, y));
    Vector4f st;
    // Hash 2 is found and a terrain does start at its system, but renderer 1 belongs to system 0,
    // where none starts.
    EXPECT_FALSE(m.GetTerrainChunkUVST(1, HashOf(2), st));

    // A full copy, to show that a refused removal changes nothing at all rather than stopping
    // halfway.
    const EnlightenSceneMapping before = m;
    EXPECT_EQ(m.RemoveScene(1), std::make_pair(-1, 0));  // systems 1-5 of 2
    ExpectSame(m, before);
    // Range 0's own spans are sound: it goes with its renderer and atlas, whatever follows it.
    EXPECT_EQ(m.RemoveScene(0), std::make_pair(1, -1));
    // One system, one renderer and one atlas went, so atlas indices from 1 on move down by one.
    EXPECT_EQ(m.GetSystems().size(), 1u);
    EXPECT_EQ(m.GetRenderers().size(), 1u);
    // The remaining renderer named system 9, and 9 - 1 = 8. It is moved like a valid index
    // although no such system exists.
    EXPECT_EQ(m.GetRenderers()[0].systemId, 8);

    // A range whose systems name an atlas out of range is refused whole.
    EnlightenSceneMapping bad;
    bad.GetRenderers() = {Renderer(1, 0)};
    bad.GetSystems() = {System(0, 1, 5, 1)};
    bad.GetSystemAtlases() = {Atlas(0)};
    bad.AddSceneRange(EnlightenSceneRange{1, 0, 1});
    // An empty second range, so the refusal below can come only from the first range's own system.
    bad.AddSceneRange(EnlightenSceneRange{2, 1, 0});
    EXPECT_EQ(bad.RemoveScene(0), std::make_pair(-1, 0));
    // Both counts are unchanged, so the atlas check has to come before anything is erased.
    EXPECT_EQ(bad.GetSystems().size(), 1u);
    EXPECT_EQ(bad.GetSceneRanges().size(), 2u);
}

TEST(EnlightenSceneMappingTest, DynamicLightmapPlacement)
{
    EnlightenRendererInformation entry;
    entry.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.1f, 0.2f);
    // The two renderers differ only in their batch id, so any difference between the results comes
    // from static batching.
    const BatchedRenderer plain(0, Vector4f(0.5f, 0.5f, 0.2f, 0.4f));
    const BatchedRenderer batched(3, Vector4f(0.5f, 0.5f, 0.2f, 0.4f));
    // Without static batching the entry's placement is returned as it is, and the renderer's own
    // tiling plays no part.
    const Vector4f own = GetDynamicLightmapST(plain, &entry);
    EXPECT_FLOAT_EQ(own.x, 0.5f);
    EXPECT_FLOAT_EQ(own.w, 0.2f);
    // (0.5 / 0.5, 0.25 / 0.5, 0.1 - 0.5 x 0.2 / 0.5, 0.2 - 0.25 x 0.4 / 0.5)
    const Vector4f undone = GetDynamicLightmapST(batched, &entry);
    // Applying the renderer's tiling and then this result gives the entry's placement again: in x
    // the scale is 0.5 x 1 = 0.5 and the offset 0.2 x 1 - 0.1 = 0.1.
    EXPECT_FLOAT_EQ(undone.x, 1.0f);
    EXPECT_FLOAT_EQ(undone.y, 0.5f);
    // An absolute tolerance is needed because these offsets come from a subtraction; next to an
    // expected 0 the relative comparison would reject even a tiny rounding remainder.
    EXPECT_NEAR(undone.z, -0.1f, 1e-6f);
    EXPECT_NEAR(undone.w, 0.0f, 1e-6f);
    // Without an entry there is nothing to undo: the result is scale 1 and offset 0, even for a
    // batched renderer with a tiling of its own.
    const Vector4f none = GetDynamicLightmapST(batched, nullptr);
    EXPECT_EQ(none.x, 1.0f);
    EXPECT_EQ(none.y, 1.0f);
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 0.0f);
}
