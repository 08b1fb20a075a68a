// Lightmap settings: the stored form with its older versions, decode values, the texture-id
// caches, and what additive loads and unloads of real scene files do to lightmaps, GI systems and
// renderers' lightmap indices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Serialize/PersistentManagerTestSupport.h"

PALVO_IMPLEMENT_TRANSFERS(StoredAsset)

namespace
{
const uint8_t kNoSceneIdentifier[16] = {};

// Scene objects are not kept by path: the loaded renderers are taken from the load result.
std::vector<int32_t>& LoadedRenderers()
{
    // The callback below is a plain function with no fixture to write to, so the list is a static
    // shared with it. It outlives a test, which is why SetUp empties it.
    static std::vector<int32_t> ids;
    return ids;
}
// Runs after each scene awakes and appends, so the IDs of several loads pile up in load order, and
// within one load in the order of the queue's bucket. The class check is needed because the bucket
// can hold other kinds of object.
void RecordLoadedRenderers(RuntimeScene*, AwakeFromLoadQueue* loaded, int)
{
    for (const AwakeFromLoadQueue::Item& item : loaded->GetBucket(7))
    {
        if (item.classID == MeshRenderer::kClassID)
            LoadedRenderers().push_back(item.instanceID);
    }
}
MeshRenderer* LoadedRenderer(size_t i)
{
    EXPECT_LT(i, LoadedRenderers().size());
    // EXPECT_LT records the failure but does not leave the function, so the bad index has to be
    // turned away here before it reaches the vector. Callers check for null.
    if (i >= LoadedRenderers().size())
        return nullptr;
    PPtr<MeshRenderer> r;
    r.SetInstanceID(LoadedRenderers()[i]);
    return r;
}

// Takes the place of the GI backend and writes down the load and rebuild requests as text, in call
// order. A test can then compare the whole sequence at once, for example "load " followed by the
// scene's handle, and notice an extra or missing call as well as a wrong one.
class RecordingEnlighten : public IEnlighten
{
public:
    bool UpdateRendererEmission(Object*, const ColorRGBAf&) override { return false; }
    void LoadSceneGI(int32_t sceneHandle) override { calls.push_back("load " + std::to_string(sceneHandle)); }
    void RebuildSystems(const char* folder) override { calls.push_back(std::string("rebuild '") + folder + "'"); }
    std::vector<std::string> calls;
};

// A renderer of the renderer scene, as the other loaded scenes' renderers are there.
class IndexedRenderer : public BaseRenderer
{
public:
    IndexedRenderer(uint16_t lightmap, uint16_t dynamic) : BaseRenderer(kRendererKindMesh) { SetLightmapIndices(lightmap, dynamic); }
    void UpdateTransformInfo() override {}
    void Render(int, const VertexChannelBindings&) override {}
    int32_t GetLayer() const override { return 0; }
};

class LightmapSettingsTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        pm().ReserveInstanceIDs();
        // The recorder fills both device slots, so code that asks for either one reaches it and no
        // graphics context is needed.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        SetIEnlighten(&gi);
        LoadedRenderers().clear();
        GetGlobalCallbacks().afterSceneAwake.Register(&RecordLoadedRenderers);
    }
    void TearDown() override
    {
        // A removal moves the scene's last entry into the freed one: each renderer leaves by the
        // handle it holds now.
        for (const std::unique_ptr<IndexedRenderer>& renderer : held)
            GetRendererScene().RemoveRenderer(renderer->GetSceneHandle());
        // The GI recorder and the device are members of the fixture and die with it, so the global
        // pointers to them are cleared before that. Otherwise the next user of those globals would
        // follow a dangling pointer.
        SetIEnlighten(nullptr);
        GetGlobalCallbacks().afterSceneAwake.Unregister(&RecordLoadedRenderers);
        DestroyPreloadManager();
        GetRuntimeSceneManager()->ClearScenes();
        SetManagerByIndex(kLightmapSettings, nullptr);
        SetManagerByIndex(kPlayerSettings, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        PersistentManagerTest::TearDown();
    }

    // A manager with `lightmaps` entries (no textures), `atlases` atlases of one system each.
    LightmapSettings* NewSettings(int lightmaps, int mode, int atlases = 0)
    {
        LightmapSettings* s = NewObjectWithInstanceID<LightmapSettings>(kMemBaseObject);
        s->ResetToDefaults();
        s->SetLightmapsMode(mode);
        s->SetLightmaps(std::vector<LightmapData>(static_cast<size_t>(lightmaps)));
        EnlightenSceneMapping& m = s->GetEnlightenSceneMapping();
        for (int i = 0; i < atlases; ++i)
        {
            // System i points at atlas i and atlas i names system i as its first, so the two lists
            // agree within the scene. The hash starts with i + 1, which keeps the systems distinct
            // and their hashes non-zero: two atlases give hashes starting with 1 and 2.
            EnlightenSystemInformation system;
            system.atlasIndex = i;
            system.inputSystemHash.bytes[0] = static_cast<uint8_t>(i + 1);
            m.GetSystems().push_back(system);
            EnlightenSystemAtlasInformation atlas;
            atlas.atlasSize = 64;
            atlas.firstSystemId = i;
            m.GetSystemAtlases().push_back(atlas);
        }
        return s;
    }
    MeshRenderer* NewRenderer(uint16_t lightmap, uint16_t dynamic)
    {
        MeshRenderer* r = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
        r->ResetToDefaults();
        r->SetLightmapIndices(lightmap, dynamic);
        return r;
    }
    // The entries of a scene: every renderer among them on an active game object of its own with
    // a transform, those two stored from path ID `first` on.
    static std::vector<Entry> SceneEntries(std::vector<Entry> entries, int64_t first)
    {
        // The count is taken before the loop because the loop appends to the same vector. Access
        // goes by index for the same reason, as push_back may move the storage and would
        // invalidate iterators.
        const size_t count = entries.size();
        for (size_t i = 0; i < count; ++i)
        {
            MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(entries[i].object);
            if (renderer == nullptr)
                continue;
            Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
            go->SetName("Lit");
            Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
            t->ResetToDefaults();
            go->AddComponentInternal(t);
            go->AddComponentInternal(renderer);
            go->SetActive(true);
            // Each renderer uses up two path IDs, game object first. With two renderers and first
            // = 4, the objects get 4 and 6 and the transforms 5 and 7. The caller has to pass a
            // first value above the IDs its own entries use.
            entries.push_back({go, first++});
            entries.push_back({t, first++});
        }
        return entries;
    }
    RuntimeScene* LoadLevel(const char* level, int32_t mode)
    {
        // The level name has to match one already written with WriteFile. A failed load is
        // reported here, yet null is still returned, so the caller goes on with it.
        RuntimeScene* scene = GetRuntimeSceneManager()->LoadSceneSynchronously(std::string("Assets/") + level + ".level", level, "",
                                                                               kNoSceneIdentifier, 0, mode);
        EXPECT_NE(scene, nullptr);
        return scene;
    }
    IndexedRenderer& AddSceneRenderer(uint16_t lightmap, uint16_t dynamic)
    {
        // The fixture owns the renderer and the scene gets a plain pointer. The returned reference
        // survives later calls, because growth of the vector moves the unique_ptrs and not the
        // renderers they point to.
        held.emplace_back(new IndexedRenderer(lightmap, dynamic));
        GetRendererScene().AddRenderer(held.back().get());
        return *held.back();
    }
    void UseLinearColorSpace()
    {
        GetGraphicsCaps().hasSRGBReadWrite = true;
        PlayerSettings* settings = NewObjectWithInstanceID<PlayerSettings>(kMemBaseObject);
        settings->m_ActiveColorSpace = 1;
        SetManagerByIndex(kPlayerSettings, settings);
        // Checks that the capability flag and the player setting together really switch the active
        // space, since the decode values tested afterwards depend on it. The assertion leaves this
        // helper alone, not the calling test.
        ASSERT_EQ(GetActiveColorSpace(), 1);
    }
    std::vector<std::string> Warnings()
    {
        std::vector<std::string> out;
        for (const LoggedLine& l : LoggedLines())
        {
            // The mode is a set of bits, so the warning bit is tested by mask and lines carrying
            // further bits still count.
            if (l.mode & kLogScriptingWarning)
                out.push_back(l.message);
        }
        return out;
    }

    RecordingGfxDevice device{kRendererOpenGLES3};
    RecordingEnlighten gi;
    std::vector<std::unique_ptr<IndexedRenderer>> held;
};

void ExpectFour(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.w, w, 1e-5f);
}
}

TEST_F(LightmapSettingsTest, AdditiveLoadRenumbersItsRenderersAndAppendsLightmapsAndSystems)
{
    // L = 5 lightmaps and A = 2 atlases held when the additive scene comes in.
    WriteFile("level0", {{NewSettings(5, 1, 2), 1}});
    WriteFile("level1", SceneEntries({{NewSettings(1, 2, 1), 1}, {NewRenderer(2, 0xFFFF), 2}, {NewRenderer(0xFFFE, 1), 3}}, 4));
    RuntimeScene* first = LoadLevel("level0", LoadSceneOperation::kLoadFirstScene);
    LightmapSettings* settings = GetLightmapSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->GetEnlightenSceneMapping().GetSceneRanges().size(), 1u);
    EXPECT_EQ(settings->GetEnlightenSceneMapping().GetSceneRanges()[0].systemCount, 2);

    RuntimeScene* added = LoadLevel("level1", LoadSceneOperation::kLoadAdditive);
    // The additive scene brings its own settings object, but the manager of the first scene stays
    // in place and takes over the new entries.
    EXPECT_EQ(GetLightmapSettings(), settings);
    ASSERT_EQ(LoadedRenderers().size(), 2u);
    MeshRenderer* a = LoadedRenderer(0);
    MeshRenderer* b = LoadedRenderer(1);
    ASSERT_TRUE(a && b);
    // 2 + 5 = 7. The incoming scene has just one lightmap, so index 2 was already outside its
    // list: the shift adds the number of lightmaps held and does not check the index against the
    // incoming count.
    EXPECT_EQ(a->GetLightmapIndex(), 7);
    // 0xFFFF and 0xFFFE are special values and pass through unshifted. The other index of each
    // renderer still moves, so b's dynamic index becomes 1 + 2 = 3, counted in atlases and not in
    // lightmaps.
    EXPECT_EQ(a->GetLightmapIndexDynamic(), 0xFFFF);
    EXPECT_EQ(b->GetLightmapIndex(), 0xFFFE);
    EXPECT_EQ(b->GetLightmapIndexDynamic(), 3);

    EXPECT_EQ(settings->GetLightmaps().size(), 6u);
    // On a mode conflict the mode already held wins and the load goes on with a single warning.
    EXPECT_EQ(settings->GetLightmapsMode(), 1);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"The loaded level has a different lightmaps mode than the current one. Current: 1. "
                                                   "Loaded: 2. Will use: 1."});
    const std::vector<LightmapSceneRange>& ranges = settings->GetLightmapSceneRanges();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(std::make_tuple(ranges[1].sceneHandle, ranges[1].firstLightmap, ranges[1].lightmapCount),
              std::make_tuple(added->GetHandle(), 5, 1));
    EXPECT_EQ(ranges[0].sceneHandle, first->GetHandle());
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    ASSERT_EQ(mapping.GetSystemAtlases().size(), 3u);
    // The added system pointed at atlas 0 of its own scene. With two atlases already held, it must
    // now point at 2.
    EXPECT_EQ(mapping.GetSystems()[2].atlasIndex, 2);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 2u);
    EXPECT_EQ(mapping.GetSceneRanges()[1].firstSystem, 2);
    EXPECT_EQ(gi.calls, (std::vector<std::string>{"load " + std::to_string(first->GetHandle()),
                                                  "load " + std::to_string(added->GetHandle())}));

    // Unloading the last-loaded scene moves nothing, but GI rebuilds without its systems.
    IndexedRenderer& other = AddSceneRenderer(4, 1);
    gi.calls.clear();
    ASSERT_TRUE(GetRuntimeSceneManager()->UnloadScene(added));
    // The removed scene owned lightmap 5 and atlas 2. Indices 4 and 1 are the last ones below
    // those ranges, so an off-by-one in the removal would show here.
    EXPECT_EQ(other.GetLightmapIndex(), 4);
    EXPECT_EQ(other.GetLightmapIndexDynamic(), 1);
    EXPECT_EQ(settings->GetLightmaps().size(), 5u);
    EXPECT_EQ(settings->GetEnlightenSceneMapping().GetSystemAtlases().size(), 2u);
    EXPECT_EQ(gi.calls, std::vector<std::string>{"rebuild ''"});
}

TEST_F(LightmapSettingsTest, UnloadingTheMiddleSceneMovesTheLaterIndicesDown)
{
    WriteFile("level0", {{NewSettings(2, 1), 1}});
    WriteFile("level1", {{NewSettings(3, 1, 1), 1}});
    WriteFile("level2", {{NewSettings(4, 1, 1), 1}});
    LoadLevel("level0", LoadSceneOperation::kLoadFirstScene);
    RuntimeScene* middle = LoadLevel("level1", LoadSceneOperation::kLoadAdditive);
    LoadLevel("level2", LoadSceneOperation::kLoadAdditiveNoPlayerStep);
    LightmapSettings* settings = GetLightmapSettings();
    ASSERT_EQ(settings->GetLightmapSceneRanges().size(), 3u);
    // The ranges lie end to end in load order: 2 + 3 = 5, so the scenes own lightmaps 0 to 1, 2 to
    // 4 and 5 to 8.
    EXPECT_EQ(settings->GetLightmapSceneRanges()[2].firstLightmap, 5);

    // Renderers of the first and last scenes; the atlas of the last moves from 1 to 0.
    std::vector<IndexedRenderer*> renderers;
    // Indices 2 to 4 are left out because they belong to the scene about to go. Just the renderer
    // at 5 gets a dynamic index, the one atlas of the last scene, and the rest carry 0xFFFF to
    // show that it is not shifted.
    for (uint16_t index : {0, 1, 5, 6, 7, 8})
        renderers.push_back(&AddSceneRenderer(index, index == 5 ? 1 : 0xFFFF));
    ASSERT_TRUE(GetRuntimeSceneManager()->UnloadScene(middle));
    std::vector<int> now;
    for (IndexedRenderer* r : renderers)
        now.push_back(r->GetLightmapIndex());
    // Removing three lightmaps moves 5, 6, 7 and 8 down to 2, 3, 4 and 5, while 0 and 1 lie before
    // the gap and keep their places.
    EXPECT_EQ(now, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(renderers[2]->GetLightmapIndexDynamic(), 0);
    EXPECT_EQ(renderers[0]->GetLightmapIndexDynamic(), 0xFFFF);
    ASSERT_EQ(settings->GetLightmapSceneRanges().size(), 2u);
    // The range of the last scene has to move with its renderers, from 5 to 2. If it stayed
    // behind, a later unload would remove the wrong entries.
    EXPECT_EQ(settings->GetLightmapSceneRanges()[1].firstLightmap, 2);
    EXPECT_EQ(settings->GetLightmaps().size(), 6u);
    // The texture-ID cache is indexed like the lightmap list, so it has to shrink with it, from
    // nine entries to six.
    EXPECT_EQ(settings->GetLightmapTextureIDCount(), 6u);
}

TEST_F(LightmapSettingsTest, LightmapLimit)
{
    // 65531 + 3 would pass 65533: refused, with the renderers already moved.
    WriteFile("level0", {{NewSettings(65531, 1), 1}});
    WriteFile("level1", SceneEntries({{NewSettings(3, 1), 1}, {NewRenderer(1, 0xFFFF), 2}}, 3));
    LoadLevel("level0", LoadSceneOperation::kLoadFirstScene);
    LoadLevel("level1", LoadSceneOperation::kLoadAdditive);
    LightmapSettings* settings = GetLightmapSettings();
    EXPECT_EQ(settings->GetLightmaps().size(), 65531u);
    const std::vector<std::string> errors = LoggedErrors();
    // The trailing space belongs to the message, and the count of one also rules out the error
    // being logged twice for the same load.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Can't append 3 lightmaps, since that would exceed the 65533 lightmaps limit. "), 1);
    MeshRenderer* refused = LoadedRenderer(0);
    ASSERT_NE(refused, nullptr);
    // 1 + 65531 = 65532. Renumbering happens before the append is refused and is not rolled back,
    // so this index points past the 65531 entries that remain.
    EXPECT_EQ(refused->GetLightmapIndex(), 65532);
    // Past the cache: texture ids 0.
    EXPECT_EQ(settings->GetLightmapTextureIDs(65532), (std::pair<TextureID, TextureID>(0, 0)));
    // A refused append leaves no range behind either, so unloading that scene has nothing to take
    // out of the list.
    EXPECT_EQ(settings->GetLightmapSceneRanges().size(), 1u);

    // 65530 + 3 is exactly the limit.
    LoggedLines().clear();
    settings->SetLightmaps(std::vector<LightmapData>(65530));
    settings->AppendLightmaps(99, std::vector<LightmapData>(3));
    // With 65533 entries the highest index is 65532, which stays clear of the special values
    // 0xFFFE (65534) and 0xFFFF (65535).
    EXPECT_EQ(settings->GetLightmaps().size(), 65533u);
    EXPECT_TRUE(LoggedErrors().empty());
    // An empty append is tried on a full list, where it must leave the size as it is.
    settings->AppendLightmaps(99, std::vector<LightmapData>(0));
    EXPECT_EQ(settings->GetLightmaps().size(), 65533u);
}

TEST_F(LightmapSettingsTest, AdditiveSceneWithOnlyLightProbes)
{
    LightProbes* probes = NewObjectWithInstanceID<LightProbes>(kMemBaseObject);
    probes->SetName("Level1 Probes");
    // Mode 0 differs from the held mode 1 on purpose: a merge would log the mode warning, so the
    // empty warning list further down shows that none took place.
    LightmapSettings* loadedSettings = NewSettings(0, 0);
    loadedSettings->SetLightProbes(probes);
    // The first scene's mapping has a renderer record but no systems: no scene range.
    LightmapSettings* first = NewSettings(1, 1);
    first->GetEnlightenSceneMapping().GetRenderers().push_back(EnlightenRendererInformation());
    WriteFile("level0", {{first, 1}});
    WriteFile("level1", SceneEntries({{loadedSettings, 1}, {probes, 2}, {NewRenderer(0, 0), 3}}, 4));
    LoadLevel("level0", LoadSceneOperation::kLoadFirstScene);
    LightmapSettings* settings = GetLightmapSettings();
    ASSERT_EQ(settings->GetEnlightenSceneMapping().GetRenderers().size(), 1u);
    EXPECT_TRUE(settings->GetEnlightenSceneMapping().GetSceneRanges().empty());
    // Null before the additive load, so the probes found afterwards can only have come from the
    // second scene.
    EXPECT_EQ(settings->GetLightProbes(), nullptr);
    LoadLevel("level1", LoadSceneOperation::kLoadAdditive);
    LightProbes* loaded = settings->GetLightProbes();
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Level1 Probes");
    EXPECT_EQ(GetLightProbes(), loaded);
    // The settings refer to a probes object, but that object was stored without any probe data, so
    // the question is still answered with no.
    EXPECT_FALSE(settings->HasLightProbes());
    EXPECT_EQ(settings->GetLightmaps().size(), 1u);
    EXPECT_EQ(settings->GetLightmapSceneRanges().size(), 1u);
    EXPECT_TRUE(Warnings().empty()) << "no merge, so no mode check";
    ASSERT_NE(LoadedRenderer(0), nullptr);
    // One lightmap is already held, so a merge would have turned index 0 into 1.
    EXPECT_EQ(LoadedRenderer(0)->GetLightmapIndex(), 0);
}

TEST_F(LightmapSettingsTest, TextureIDCachesAndDecodeValues)
{
    LightmapSettings* s = NewSettings(0, 1);
    PlayerSettings* player = NewObjectWithInstanceID<PlayerSettings>(kMemBaseObject);
    SetManagerByIndex(kPlayerSettings, player);
    ASSERT_EQ(GetActiveColorSpace(), 0);
    // Gamma space with no lightmap set. These values change to (5, 1) further down once a texture
    // with lightmap format 2 is in the list.
    ExpectFour(s->GetLightmapDecodeValues(), 1.0f, 0.01f, 0, 0);
    // The second value is 1 / 2.2 in gamma space. In linear space, at the end of the test, it
    // becomes 1.
    ExpectFour(s->GetDynamicLightmapDecodeValues(), 5.0f, 0.45454547f, 0, 0);

    InitializeBuiltinTextures();
    // The black texture stands in for missing maps and has to exist before the list is set. Its ID
    // must not be zero, or a missing map could not be told apart from an index past the end.
    ASSERT_NE(GetBuiltinBlackTextureID(), 0);
    Texture2D* map = NewObjectWithInstanceID<Texture2D>(kMemBaseObject);
    map->SetLightmapFormat(2);
    map->SetStoredColorSpace(1);
    ASSERT_NE(map->GetTextureID(), 0);
    LightmapData data;
    data.m_Lightmap = PPtr<Texture2D>(map);
    s->SetLightmaps({data, LightmapData()});
    // The first entry has no second texture and the second entry has neither, so black fills those
    // places. Index 2 is beyond the list and gives zeros instead of black.
    EXPECT_EQ(s->GetLightmapTextureIDs(0), std::make_pair(map->GetTextureID(), GetBuiltinBlackTextureID()));
    EXPECT_EQ(s->GetLightmapTextureIDs(1), std::make_pair(GetBuiltinBlackTextureID(), GetBuiltinBlackTextureID()));
    EXPECT_EQ(s->GetLightmapTextureIDs(2), (std::pair<TextureID, TextureID>(0, 0)));
    ExpectFour(s->GetLightmapDecodeValues(), 5.0f, 1.0f, 0, 0);

    const DynamicLightmapTextureIDs triples[2] = {{{11, 12, 13}}, {{21, 22, 23}}};
    s->SetDynamicLightmapTextureIDs(triples, 2);
    EXPECT_EQ(s->GetDynamicLightmapTextureIDs(1).ids[2], 23);
    EXPECT_EQ(s->GetDynamicLightmapTextureIDs(2).ids[0], 0);
    // A count of zero empties the cache even though the pointer still leads to two valid triples.
    s->SetDynamicLightmapTextureIDs(triples, 0);
    EXPECT_EQ(s->GetDynamicLightmapTextureIDs(0).ids[0], 0);

    UseLinearColorSpace();
    // The texture is stored with colour space 1, so in linear space the range 5 is raised to the
    // exponent: 5 to the power 2.2 is about 34.4932.
    ExpectFour(s->GetLightmapDecodeValues(), 34.493244f, 2.2f, 0, 0);
    // The lightmap list is not set again after this change, yet the next values differ, so the
    // decode values are worked out from the texture when asked for and not kept from SetLightmaps.
    map->SetStoredColorSpace(0);
    ExpectFour(s->GetLightmapDecodeValues(), 5.0f, 1.0f, 0, 0);
    ExpectFour(s->GetDynamicLightmapDecodeValues(), 5.0f, 1.0f, 0, 0);
    CleanupBuiltinTextures();
}

namespace
{
// Reads bytes laid out as the given type tree describes instead of in the current layout, which is
// how data of older versions comes in. The cursor starts at node 0, the root, and the byte count
// has to match the fields the tree lists.
void ReadLightmapSettingsChecked(LightmapSettings& s, const TypeTree& stored, const Bytes& bytes)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer transfer(0);
    transfer.GetCache().InitRead(source, 0, bytes.size());
    ReadObjectChecked(s, transfer, TypeTreeCursor{&stored, 0}, 0, bytes.size(), 0);
}
}

TEST_F(LightmapSettingsTest, StoredFormAndOlderVersions)
{
    LightmapSettings* s = NewSettings(1, 2);
    EXPECT_EQ(s->GetRuntimeCPUUsage(), 25);
    GISettings& gi = s->GetGISettingsForWriting();
    gi.m_IndirectOutputScale = 0.5f;
    gi.m_EnvironmentLightingMode = 1;
    gi.m_EnableRealtimeLightmaps = false;
    EnlightenRendererInformation renderer;
    renderer.systemId = 3;
    renderer.instanceHash.bytes[0] = 0xAB;
    s->GetEnlightenSceneMapping().GetRenderers().push_back(renderer);
    s->GetEnlightenSceneMapping().GetProbesets().push_back(renderer.instanceHash);

    // The bytes of the float 1.0 (0x3F800000) in little-endian order. By the same rule 0.5 appears
    // below as 0, 0, 0, 0x3F.
    const std::initializer_list<uint8_t> one = {0, 0, 0x80, 0x3F};
    Bytes expected;
    auto add = [&](std::initializer_list<uint8_t> b) { expected.insert(expected.end(), b); };
    auto zeros = [&](size_t n) { expected.insert(expected.end(), n, 0); };
    add({1, 0, 0, 0});            // m_Renderers: 1
    zeros(12);                    // renderer reference
    add(one), add(one), zeros(8); // scale-offset (1, 1, 0, 0)
    add({3, 0, 0, 0});            // systemId
    add({0xAB}), zeros(15);       // instanceHash
    zeros(4);                     // m_Systems
    add({1, 0, 0, 0, 0xAB}), zeros(15);  // m_Probesets
    zeros(8);                     // atlases, terrain chunks
    zeros(12);                    // m_LightProbes
    add({1, 0, 0, 0}), zeros(24); // m_Lightmaps: one entry of two null references
    add({2, 0, 0, 0});            // m_LightmapsMode
    add(one), add({0, 0, 0, 0x3F}), add(one), add(one);  // bounce, indirect 0.5, albedo, coherence
    add({1, 0, 0, 0});            // environment mode
    // Two one-byte flags and two bytes of padding, so the integer after them starts on a multiple
    // of four.
    add({1, 0, 0, 0});            // baked on, realtime off, aligned
    add({25, 0, 0, 0});           // m_RuntimeCPUUsage
    // The pieces add up to 156 bytes. Comparing the whole buffer makes an added, resized or
    // reordered field fail here, which matters because the streamed read below has no type tree to
    // find fields by.
    EXPECT_EQ(WriteObjectStream(*s), expected);

    // Starts with mode 1 and no renderer records, so the mode 2 and the record checked below must
    // come from the stream.
    LightmapSettings* read = NewSettings(0, 1);
    ReadObjectStream<StreamedReadTransfer>(*read, expected);
    EXPECT_EQ(read->GetLightmapsMode(), 2);
    EXPECT_EQ(read->GetGISettings().m_IndirectOutputScale, 0.5f);
    EXPECT_FALSE(read->GetGISettings().m_EnableRealtimeLightmaps);
    ASSERT_EQ(read->GetEnlightenSceneMapping().GetRenderers().size(), 1u);
    EXPECT_EQ(read->GetEnlightenSceneMapping().GetRenderers()[0].instanceHash.bytes[0], 0xAB);
    EXPECT_EQ(read->GetEnlightenSceneMapping().GetRendererIndex().size(), 1u) << "the index is rebuilt after a read";

    // The type tree's outline: the mapping's records and the GI settings' version.
    TypeTree tree;
    GenerateTypeTree(*s, tree, 0);
    std::vector<std::string> outline;
    int giVersion = 0;
    uint32_t stFlags = 0;
    for (const TypeTreeNode& node : tree.Nodes())
    {
        // Keeps the top two levels in full and, deeper down, just the nodes whose type starts with
        // "Enlighten": rfind with position 0 can match only at the beginning of the string.
        if (node.level <= 1 || node.type.rfind("Enlighten", 0) == 0)
            outline.push_back(std::to_string(node.level) + " " + node.type + " " + node.name);
        if (node.type == "GISettings")
            giVersion = node.version;
        if (node.name == "dynamicLightmapSTInSystem")
            stFlags = node.metaFlags;
    }
    EXPECT_EQ(outline, (std::vector<std::string>{"0 LightmapSettings Base", "1 EnlightenSceneMapping m_EnlightenSceneMapping",
                                                 "4 EnlightenRendererInformation data", "4 EnlightenSystemInformation data",
                                                 "4 EnlightenSystemAtlasInformation data",
                                                 "4 EnlightenTerrainChunksInformation data", "1 PPtr<LightProbes> m_LightProbes",
                                                 "1 vector m_Lightmaps", "1 int m_LightmapsMode", "1 GISettings m_GISettings",
                                                 "1 int m_RuntimeCPUUsage"}));
    EXPECT_EQ(tree.Nodes()[0].version, 6);
    EXPECT_EQ(giVersion, 2);
    EXPECT_EQ(stFlags & 0x200000u, 0x200000u);

    // Version 1: mode 1, baked on, realtime off; its GI settings of version 1 with "m_DynamicEnv"
    // false give environment mode 1, and without it 0.
    const TypeTree v1 = MakeStoredTree({{0, "LightmapSettings", "Base", -1, 0, false, 1},
                                        {1, "int", "m_LightmapsMode", 4, 0},
                                        {1, "GISettings", "m_GISettings", -1, 0, false, 1},
                                        {2, "bool", "m_DynamicEnv", 1, 0x4000}});
    // Mode 0 and baked off are the opposite of what is expected, so mode 1 and baked on must be
    // set by the read and cannot be left over from before.
    LightmapSettings* old = NewSettings(0, 0);
    old->GetGISettingsForWriting().m_EnableBakedLightmaps = false;
    // The stored mode is 2, but version 1 data ends up with mode 1 whatever it holds. The fifth
    // byte is m_DynamicEnv, false, and the last three are its padding.
    ReadLightmapSettingsChecked(*old, v1, {2, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(old->GetLightmapsMode(), 1);
    EXPECT_TRUE(old->GetGISettings().m_EnableBakedLightmaps);
    EXPECT_FALSE(old->GetGISettings().m_EnableRealtimeLightmaps);
    EXPECT_EQ(old->GetGISettings().m_EnvironmentLightingMode, 1u);

    const TypeTree v4 = MakeStoredTree({{0, "LightmapSettings", "Base", -1, 0, false, 4},
                                        {1, "int", "m_LightmapsMode", 4, 0},
                                        {1, "GISettings", "m_GISettings", -1, 0, false, 1},
                                        {2, "unsigned int", "m_EnvironmentLightingMode", 4, 0}});
    LightmapSettings* v4read = NewSettings(0, 0);
    // From version 4 the stored mode 2 is kept. The GI settings are still version 1, so their
    // environment mode follows from m_DynamicEnv, which is absent here, and the stored 3 is not
    // taken over.
    ReadLightmapSettingsChecked(*v4read, v4, {2, 0, 0, 0, 3, 0, 0, 0});
    EXPECT_EQ(v4read->GetLightmapsMode(), 2);
    EXPECT_EQ(v4read->GetGISettings().m_EnvironmentLightingMode, 0u);
    EXPECT_TRUE(v4read->GetGISettings().m_EnableRealtimeLightmaps);
}

TEST_F(LightmapSettingsTest, ProbesThroughTheSettings)
{
    LightmapSettings* s = NewSettings(0, 1);
    SphericalHarmonicsL2 out;
    // Starts at a value other than -1, so the check below shows that the call resets the cell when
    // there are no probes.
    int32_t cell = 4;
    s->GetInterpolatedProbe(Vector3f(0, 0, 0), cell, out);
    EXPECT_EQ(cell, -1);
    EXPECT_FALSE(s->GetProbeCoefficients(0, out));
    EXPECT_FALSE(s->HasLightProbeTetrahedra());

    LightProbes* probes = NewObjectWithInstanceID<LightProbes>(kMemBaseObject);
    LightProbeData d;
    // One position cannot form a tetrahedron, so the probes count as present while the tetrahedra
    // query still says no.
    d.m_Positions = {Vector3f(0, 0, 0)};
    d.m_Tetrahedralization.m_HullRays = {Vector3f(0, 1, 0)};
    SphericalHarmonicsL2 baked;
    baked.SetZero();
    baked.sh[0] = 2.0f;
    probes->SetData(d, {baked});
    std::vector<RealtimeProbeSH> realtime(1);
    realtime[0].channels[0] = Vector4f(4, 0, 0, 0);
    probes->SetRealtimeProbeData(&realtime);
    s->SetLightProbes(probes);
    // The scale is set after the baked and realtime data are in place and still affects the
    // result, so it is applied when coefficients are requested. It weights just the realtime part;
    // the baked 2 enters in full.
    s->GetGISettingsForWriting().m_IndirectOutputScale = 0.25f;
    EXPECT_TRUE(s->HasLightProbes());
    EXPECT_FALSE(s->HasLightProbeTetrahedra());
    ASSERT_TRUE(s->GetProbeCoefficients(0, out));
    EXPECT_EQ(out.sh[0], 3.0f);  // 2 + 0.25 x 4
}
