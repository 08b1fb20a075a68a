/*
 * Checks radiosity from the geometry up to the written texels, against values that can be worked
 * out by hand. Form factors are compared with known results; small scenes are precomputed into
 * byte blocks, read back and run through an update manager, whose texel values, pixels and probe
 * coefficients are then checked. The running order is to load the blocks, allocate a system, add
 * it, update, and flush if the manager is threaded before reading anything. Systems work on blocks
 * the test owns, so the manager is released before the blocks go. The last tests feed damaged
 * blocks to the readers and look at how work reaches a thread group.
 */
#include "Platform/Radiosity/RadiosityPrecompute.h"
#include "Platform/Radiosity/RadiositySolver.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

using namespace Radiosity;

namespace
{
Guid MakeGuid(uint64_t a, uint64_t b)
{
    Guid g;
    g.words[0] = a;
    g.words[1] = b;
    return g;
}

// A parallelogram from one corner and two edges, with the rectangle of output texels it fills. The
// facing follows the order of the edges: u x v is the normal, so swapping them turns the quad
// round. Albedo and emission are grey here; a test that wants colour changes the channels
// afterwards.
PrecomputeQuad Quad(Vec3 origin, Vec3 u, Vec3 v, float albedo, float emission, int tx, int ty, int tw, int th)
{
    PrecomputeQuad q;
    q.origin = origin;
    q.edgeU = u;
    q.edgeV = v;
    for (int k = 0; k < 3; ++k)
    {
        q.albedo[k] = albedo;
        q.emission[k] = emission;
    }
    q.texelX = tx;
    q.texelY = ty;
    q.texelWidth = tw;
    q.texelHeight = th;
    return q;
}

// The inside of the unit cube, every face facing in, 4 x 4 texels a face in a 16 x 8 output.
PrecomputeSystem Cube(float albedo, float emission)
{
    // Six faces of 16 texels fill 96 of the 128 output texels. The area from column 8, row 4
    // onwards belongs to no face, and the gamma test uses it to see that uncovered texels are left
    // alone.
    PrecomputeSystem s;
    s.guid = MakeGuid(1, 2);
    s.outputWidth = 16;
    s.outputHeight = 8;
    const Vec3 o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    s.quads.push_back(Quad(o, x, y, albedo, emission, 0, 0, 4, 4));              // floor, +z
    s.quads.push_back(Quad({0, 0, 1}, y, x, albedo, emission, 4, 0, 4, 4));      // ceiling, -z
    s.quads.push_back(Quad(o, y, z, albedo, emission, 8, 0, 4, 4));              // x = 0, +x
    s.quads.push_back(Quad({1, 0, 0}, z, y, albedo, emission, 12, 0, 4, 4));     // x = 1, -x
    s.quads.push_back(Quad(o, z, x, albedo, emission, 0, 4, 4, 4));              // y = 0, +y
    s.quads.push_back(Quad({0, 1, 0}, x, z, albedo, emission, 4, 4, 4, 4));      // y = 1, -y
    return s;
}

// Owns the four blocks of one system and frees them at the end of the scope. It must outlive the
// manager whose systems were allocated from it, which is why each test releases its manager first.
struct LoadedSystem
{
    SystemCore* core = nullptr;
    InputWorkspace* input = nullptr;
    VisibilityData* visibility = nullptr;
    MaterialData* materials = nullptr;
    ~LoadedSystem()
    {
        FreeBlock(core);
        FreeBlock(input);
        FreeBlock(visibility);
        FreeBlock(materials);
    }
};

void Load(const PrecomputedSystem& blocks, LoadedSystem& out)
{
    // The streams read from the precomputed bytes and end with this function; the blocks read from
    // them stay in out. If an assertion fails, the blocks that were read are still freed by out's
    // destructor.
    MemoryStream rsc(blocks.core.data(), blocks.core.size());
    MemoryStream iws(blocks.inputWorkspace.data(), blocks.inputWorkspace.size());
    MemoryStream vis(blocks.visibility.data(), blocks.visibility.size());
    MemoryStream caw(blocks.materials.data(), blocks.materials.size());
    // Only the environment section is asked for, because the closed box test reads it.
    out.core = ReadSystemCore(rsc, kCoreSectionEnvironment);
    out.input = ReadInputWorkspace(iws);
    out.visibility = ReadVisibilityData(vis);
    out.materials = ReadMaterialData(caw);
    ASSERT_NE(out.core, nullptr);
    ASSERT_NE(out.input, nullptr);
    ASSERT_NE(out.visibility, nullptr);
    ASSERT_NE(out.materials, nullptr);
}

// An output texture over bytes of the test's, with the texels' colour space.
class TestUpdater : public IGpuTextureUpdater
{
public:
    // The pixels are borrowed from the test's vector and are never freed here. There is no device
    // to hand them to, so the write steps do nothing but return the same object. Release deletes
    // it, so it must be created with new.
    TestUpdater(uint8_t* pixels, int pitch, int colourSpace) : m_Pixels(pixels), m_Pitch(pitch), m_ColourSpace(colourSpace) {}
    void Release() override { delete this; }
    uint8_t* GetPixels() override { return m_Pixels; }
    int GetRowPitch() override { return m_Pitch; }
    int GetLayer() override { return 0; }
    int GetLayerCount() override { return 1; }
    IGpuTextureUpdater* BeginWrite() override { return this; }
    IGpuTextureUpdater* EndWrite() override { return this; }
    IGpuTextureUpdater* OnUpdated() override { return this; }
    IGpuTextureUpdater* Flush() override { return this; }
    // RGBA8 is the one format accepted, four bytes a texel, which matches the row pitch and the
    // buffer size given by TestSystem.
    bool IsFormat(int format) override { return format == kOutputFormatRGBA8; }
    int GetColourSpace() override { return m_ColourSpace; }

private:
    uint8_t* m_Pixels;
    int m_Pitch;
    int m_ColourSpace;
};

class TestTexture : public IGpuTexture
{
public:
    // Takes over the updater and releases it when the texture itself is destroyed, so the caller
    // of CreateOutputTexture has one object to release.
    explicit TestTexture(IGpuTextureUpdater* updater) : m_Updater(updater) {}
    ~TestTexture() override { m_Updater->Release(); }
    void Release() override { delete this; }
    IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    IGpuTextureUpdater* m_Updater;
};

// Writes its kind-0 output into `pixels`, rows of the system's output width.
class TestSystem : public CpuSystem
{
public:
    TestSystem(const SystemCore* core, const InputWorkspace* input, const VisibilityData* visibility,
        const MaterialData* materials, uint32_t mask, std::vector<uint8_t>* pixels, int colourSpace)
        : CpuSystem(core, input, visibility, materials, mask), m_Pixels(pixels), m_ColourSpace(colourSpace)
    {
    }
    IGpuTexture* CreateOutputTexture(int kind, int) override
    {
        // Other output kinds, or a test that passed no vector, get no texture.
        if (kind != 0 || m_Pixels == nullptr)
            return nullptr;
        // Sizing the vector here also zeroes it, so a texel that is never written can be
        // recognised. The texture keeps a raw pointer into it, so the vector must not be resized
        // while the texture is in use.
        m_Pixels->assign(static_cast<size_t>(GetOutputWidth()) * GetOutputHeight() * 4, 0);
        return new TestTexture(new TestUpdater(m_Pixels->data(), GetOutputWidth() * 4, m_ColourSpace));
    }

private:
    std::vector<uint8_t>* m_Pixels;
    int m_ColourSpace;
};

class TestManager : public CpuUpdateManager
{
public:
    TestManager(const UpdateManagerProperties& p, std::vector<uint8_t>* pixels, int colourSpace)
        : CpuUpdateManager(p), m_Pixels(pixels), m_ColourSpace(colourSpace)
    {
    }
    // Lets the manager's own AllocateSystem produce systems that write into the test's pixels. All
    // systems of one manager share that vector, so only one of them should have an output in its
    // mask.
    CpuSystem* CreateSystem(const SystemCore* core, const InputWorkspace* input, const VisibilityData* visibility,
        const MaterialData* materials, uint32_t mask) override
    {
        return New<TestSystem>("TestSystem", core, input, visibility, materials, mask, m_Pixels, m_ColourSpace);
    }

private:
    std::vector<uint8_t>* m_Pixels;
    int m_ColourSpace;
};

// With both scales at 1, the results are the plain radiosity sums, and the expected numbers need
// no further factor.
WorkerProperties Unscaled()
{
    WorkerProperties w;
    w.bounceScale = 1.0f;
    w.indirectOutputScale = 1.0f;
    return w;
}

const PrecomputedScene& FurnaceBlocks()
{
    // The cube is precomputed once, on first use, and kept for the rest of the run because several
    // tests need it. Each test loads blocks of its own from these bytes, so changing a loaded
    // block does not affect the others.
    static PrecomputedScene* blocks = [] {
        PrecomputeScene scene;
        scene.systems.push_back(Cube(0.5f, 1.0f));
        PrecomputedScene* out = new PrecomputedScene();
        std::string error;
        EXPECT_TRUE(Precompute(scene, *out, error)) << error;
        return out;
    }();
    return *blocks;
}

// Compares just the texels the system covers, and stops at the first that differs. The vector is
// taken as ints so that a failure prints numbers and not characters.
void ExpectTexels(const SystemCore& core, const std::vector<uint8_t>& pixels, std::vector<int> rgbm)
{
    ASSERT_EQ(pixels.size(), static_cast<size_t>(core.outputWidth) * core.outputHeight * 4);
    for (size_t t = 0; t < core.texels.Size(); ++t)
    {
        // Rows are packed with no padding, four bytes a texel: column 5 of row 4 in a 16 wide
        // output starts at byte (4 x 16 + 5) x 4 = 276.
        const uint8_t* p = &pixels[(static_cast<size_t>(core.texels[t].y) * core.outputWidth + core.texels[t].x) * 4];
        ASSERT_EQ(std::vector<int>(p, p + 4), rgbm) << "texel " << t;
    }
}

// Row r runs from rowStart[r] up to, but not including, rowStart[r + 1], so the table has one more
// start than it has rows. An empty row sums to 0.
float RowSum(const SparseRows& rows, uint32_t r)
{
    float sum = 0;
    for (uint32_t e = rows.rowStart[r]; e < rows.rowStart[r + 1]; ++e)
        sum += rows.entries[e].weight;
    return sum;
}
}  // namespace

TEST(RadiosityKit, FormFactorsMatchTheClosedForms)
{
    const Vec3 up{0, 0, 1};
    // A centred unit square one above the element, facing it.
    const Vec3 above[4] = {{-0.5f, -0.5f, 1}, {-0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}, {0.5f, -0.5f, 1}};
    EXPECT_NEAR(PointToPolygonFormFactor({0, 0, 0}, up, above, 4), 0.2395f, 0.001f);
    // The same square seen from behind its plane's normal side, and edge-on, covers the same share.
    const Vec3 reversed[4] = {above[3], above[2], above[1], above[0]};
    // Only the order of the corners is reversed. For a point the winding makes no difference,
    // unlike the parallelogram case further down.
    EXPECT_NEAR(PointToPolygonFormFactor({0, 0, 0}, up, reversed, 4), 0.2395f, 0.001f);
    const Vec3 below[4] = {{-0.5f, -0.5f, -1}, {-0.5f, 0.5f, -1}, {0.5f, 0.5f, -1}, {0.5f, -0.5f, -1}};
    // The square lies wholly below the element's horizon, so the result must be exactly 0 and not
    // merely small.
    EXPECT_EQ(PointToPolygonFormFactor({0, 0, 0}, up, below, 4), 0.0f);

    // Parallel unit squares one apart, the upper facing down.
    const Vec3 floor[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Vec3 ceiling[4] = {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
    EXPECT_NEAR(ParallelogramFormFactor(floor, ceiling, 4, 64), 0.1998f, 0.001f);
    // Perpendicular unit squares sharing the edge x = 0, y in 0..1.
    const Vec3 wall[4] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    EXPECT_NEAR(ParallelogramFormFactor(floor, wall, 4, 64), 0.2000f, 0.001f);
    // A square behind the receiving plane is not seen.
    const Vec3 wallBehind[4] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}};
    // These are the wall's corners in the opposite order, so the normal points to -x while the
    // floor lies at positive x. Between two parallelograms the winding counts, and the share falls
    // to exactly 0.
    EXPECT_EQ(ParallelogramFormFactor(floor, wallBehind, 4, 8), 0.0f);
}

TEST(RadiosityKit, EveryRowOfAClosedBoxSumsToOne)
{
    LoadedSystem s;
    Load(FurnaceBlocks().systems[0], s);
    // A unit face has 4 x 4 patches of 0.25, and six faces make 96. The texels also number 16 a
    // face, so both counts agree.
    ASSERT_EQ(s.core->clusterCount, 96u);  // 16 patches of 0.25 m a face
    ASSERT_EQ(s.core->texels.Size(), 96u);
    // In a closed box every direction ends on some face, so the weights of a row must add up to
    // the whole. A sum below 1 would lose light at each bounce, and one above 1 would add it.
    for (uint32_t r = 0; r < s.visibility->bounce.RowCount(); ++r)
        EXPECT_NEAR(RowSum(s.visibility->bounce, r), 1.0f, 0.005f) << "cluster " << r;
    for (uint32_t r = 0; r < s.core->gather.RowCount(); ++r)
        EXPECT_NEAR(RowSum(s.core->gather, r), 1.0f, 0.005f) << "texel " << r;
    // Nothing of the environment is seen from inside.
    for (size_t i = 0; i < s.core->environment.Size(); ++i)
        EXPECT_EQ(s.core->environment[i], 0.0f);
}

TEST(RadiosityKit, FurnaceConvergesToEmissionOverOneMinusAlbedo)
{
    LoadedSystem s;
    Load(FurnaceBlocks().systems[0], s);
    std::vector<uint8_t> pixels;
    UpdateManagerProperties p;
    // The test never releases the group; it goes to the manager with the properties.
    p.threadGroup = New<BasicThreadGroup>("BasicThreadGroup", 2);
    TestManager* manager = New<TestManager>("TestManager", p, &pixels, kColourSpaceLinear);
    ASSERT_TRUE(manager->SetWorkerProperties(Unscaled()));
    // Mask 1 asks for the kind 0 output, the one TestSystem makes a texture for. That output is
    // what fills pixels.
    CpuSystem* system = manager->AllocateSystem(s.core, s.input, s.visibility, s.materials, 1);
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(manager->AddSystem(system));
    EXPECT_FALSE(manager->AddSystem(system));  // one system of an identifier

    // One bounce at a time: 1, 1 + 0.5, 1 + 0.5 + 0.25, ...
    const float expected[] = {1.0f, 1.5f, 1.75f, 1.875f};
    for (float value : expected)
    {
        // The work is done on other threads, so the texel values can be read only after the flush.
        manager->Update();
        manager->Flush();
        EXPECT_FALSE(manager->IsBusy());
        for (uint32_t t = 0; t < 96; ++t)
        {
            float rgb[3];
            system->GetTexelValue(t, rgb);
            ASSERT_NEAR(rgb[0], value, 0.01f) << "texel " << t;
            // Albedo and emission are grey, so red and blue go through the same arithmetic and
            // must agree exactly.
            ASSERT_EQ(rgb[0], rgb[2]);
        }
    }

    // Until nothing changes.
    manager->EnqueueIntegerCommand(-1);
    // The command is only queued. Without this flush the loop below could read the old pending
    // count and stop before it began.
    manager->Flush();
    int updates = 0;
    // The limit keeps a solution that never settles from hanging the test; the check after the
    // loop then reports it.
    while (system->pendingUpdates.load() > 0 && updates < 1000)
    {
        manager->Update();
        manager->Flush();
        ++updates;
    }
    EXPECT_LT(updates, 1000);
    for (uint32_t t = 0; t < 96; ++t)
    {
        float rgb[3];
        system->GetTexelValue(t, rgb);
        // The bounces add up to 1 + 0.5 + 0.25 and so on, which tends to 1 / (1 - 0.5) = 2.
        EXPECT_NEAR(rgb[1], 2.0f, 0.01f) << "texel " << t;
    }
    // 2 in RGBM of range 5: alpha ceil(0.4 x 255) = 102, colour 2 / (5 x 102 / 255) = 1.
    ExpectTexels(*s.core, pixels, {255, 255, 255, 102});
    // The manager goes while the blocks and the pixel vector still exist, since its systems point
    // into both.
    manager->Release();
}

// A system's blocks written by hand: rows of (dependency, cluster, weight), albedo 0.5.
struct HandSystem
{
    // The blocks are plain members and not blocks from a reader, so nothing here is passed to
    // FreeBlock. The struct must still outlive the manager that uses it.
    SystemCore core;
    InputWorkspace input;
    VisibilityData visibility;
    MaterialData materials;
};

// Flattens a table of rows into one entry list with a start for each row. The total is counted
// first so that both arrays are sized once. Row lengths of 1, 3, 0, 2 and 5 give the starts 0, 1,
// 4, 4, 6 and 11: an empty row has the same start as the row after it.
void FillRows(SparseRows& rows, const std::vector<std::vector<WeightEntry>>& table)
{
    size_t count = 0;
    for (const auto& row : table)
        count += row.size();
    rows.rowStart.Resize(table.size() + 1);
    rows.entries.Resize(count);
    size_t at = 0;
    for (size_t r = 0; r < table.size(); ++r)
    {
        rows.rowStart[r] = static_cast<uint32_t>(at);
        for (const WeightEntry& e : table[r])
            rows.entries[at++] = e;
    }
    // The extra start closes the last row; without it the row would have no end.
    rows.rowStart[table.size()] = static_cast<uint32_t>(at);
}

// Builds the four blocks of one system from tables: a row of bounce for each cluster and a row of
// gather for each texel. The first number of a weight entry picks from the dependency list, where
// 0 is the system itself and 1 is the first of others.
void MakeHandSystem(HandSystem& s, const Guid& self, const std::vector<Guid>& others, const std::vector<std::array<float, 3>>& emission,
    const std::vector<std::vector<WeightEntry>>& bounce, const std::vector<std::vector<WeightEntry>>& gather)
{
    const uint32_t clusters = static_cast<uint32_t>(emission.size());
    // All four blocks carry the same identifier, because the manager refuses a system whose blocks
    // disagree.
    s.core.system = s.input.system = s.visibility.system = s.materials.system = self;
    // The output is a single row of texels, one for each gather row, so texel t sits at column t.
    s.core.outputWidth = static_cast<uint32_t>(gather.size());
    s.core.outputHeight = 1;
    s.core.clusterCount = clusters;
    // Gather rows use the core's list and bounce rows the visibility block's. Both are filled
    // alike, so a dependency number means the same system in either.
    for (KitArray<Guid>* deps : {&s.core.dependencies, &s.visibility.dependencies})
    {
        deps->Resize(others.size() + 1);
        (*deps)[0] = self;
        for (size_t i = 0; i < others.size(); ++i)
            (*deps)[i + 1] = others[i];
    }
    s.core.texels.Resize(gather.size());
    for (size_t t = 0; t < gather.size(); ++t)
        s.core.texels[t] = TexelPosition{static_cast<uint16_t>(t), 0};
    s.input.clusters.Resize(clusters);
    s.materials.clusters.Resize(clusters);
    for (uint32_t c = 0; c < clusters; ++c)
        for (int k = 0; k < 3; ++k)
        {
            s.materials.clusters[c].albedo[k] = 0.5f;
            s.materials.clusters[c].emission[k] = emission[c][static_cast<size_t>(k)];
        }
    FillRows(s.visibility.bounce, bounce);
    FillRows(s.core.gather, gather);
}

// Rows of unequal lengths, empty ones among them, across two systems: each texel and cluster
// takes its own row's weights, in every colour, after one update (B = E) and after two
// (B = E + 0.5 x F x E). Every weight a power of two, so the sums are exact. Alone, and behind a
// dark system of 16,384 clusters added first, which moves the two systems' clusters past what 16
// bits reach.
class RadiosityKitRows : public testing::TestWithParam<uint32_t>
{
};

TEST_P(RadiosityKitRows, OfUnequalLengthsReachTheirOwnClustersAndTexels)
{
    const Guid a = MakeGuid(30, 1), b = MakeGuid(30, 2);
    HandSystem first, second;
    // Texel 2 takes a quarter of the other system's only cluster: 0.25 x (16, 32, 64) = (4, 8,
    // 16). Texel 1 mixes two clusters of its own: 0.5 x (2, 2, 2) + 0.25 x (0, 0, 8) = (1, 1, 3).
    // The last row is empty and must stay black.
    MakeHandSystem(first, a, {b}, {{1, 2, 4}, {8, 0, 0}, {0, 8, 0}, {0, 0, 8}, {2, 2, 2}},
        {{{0, 1, 0.5f}},
            {{0, 0, 0.25f}, {0, 2, 0.5f}, {0, 4, 0.125f}},
            {},
            {{0, 3, 0.5f}, {0, 1, 0.25f}},
            {{0, 0, 0.5f}, {0, 1, 0.5f}, {0, 2, 0.5f}, {0, 3, 0.5f}, {0, 4, 0.5f}}},
        {{{0, 0, 1.0f}},
            {{0, 4, 0.5f}, {0, 3, 0.25f}},
            {{1, 0, 0.25f}},
            {{0, 1, 0.5f}, {0, 2, 0.5f}, {0, 0, 0.25f}},
            {{0, 2, 1.0f}},
            {{0, 3, 0.5f}, {0, 4, 0.5f}},
            {}});
    // The second system has an empty bounce row, so it keeps its emission however many updates are
    // run.
    MakeHandSystem(second, b, {a}, {{16, 32, 64}}, {{}}, {{{0, 0, 1.0f}}});

    const uint32_t darkClusters = GetParam();
    HandSystem dark;
    // No cluster of this system emits or receives anything, and its one texel has an empty row.
    // All it does is take up cluster numbers.
    MakeHandSystem(dark, MakeGuid(30, 3), {}, std::vector<std::array<float, 3>>(darkClusters, {0, 0, 0}),
        std::vector<std::vector<WeightEntry>>(darkClusters), {{}});

    UpdateManagerProperties p;
    // Without threads the update has finished when Update returns, so this test needs no flush.
    p.multithreaded = false;
    CpuUpdateManager* manager = New<CpuUpdateManager>("CpuUpdateManager", p);
    ASSERT_TRUE(manager->SetWorkerProperties(Unscaled()));
    std::vector<HandSystem*> systems = {&first, &second};
    // The dark system has to be added first; after the other two it would not move their clusters.
    if (darkClusters > 0)
        systems.insert(systems.begin(), &dark);
    for (HandSystem* s : systems)
        ASSERT_TRUE(manager->AddSystem(manager->AllocateSystem(&s->core, &s->input, &s->visibility, &s->materials, 0)));
    // Systems are numbered in the order they were added, so a dark system in front shifts the
    // others by one. The identifier check below guards against reading the wrong one.
    const int firstIndex = darkClusters > 0 ? 1 : 0;
    CpuSystem* system = manager->GetSystem(firstIndex);
    ASSERT_EQ(system->GetGuid(), a);

    const float afterOne[7][3] = {{1, 2, 4}, {1, 1, 3}, {4, 8, 16}, {4.25f, 4.5f, 1}, {0, 8, 0}, {1, 1, 5}, {0, 0, 0}};
    const float afterTwo[7][3] = {
        {3, 2, 4}, {2.625f, 2.5f, 5.25f}, {4, 8, 16}, {4.875f, 5.6875f, 1.3125f}, {0, 8, 0}, {2.875f, 2.5f, 7.75f}, {0, 0, 0}};
    // Each pass makes one more update. In the second, cluster 0 gains 0.5 x 0.5 x (8, 0, 0) from
    // cluster 1 and goes from (1, 2, 4) to (3, 2, 4), which texel 0 shows directly.
    for (const auto* expected : {afterOne, afterTwo})
    {
        manager->Update();
        for (uint32_t t = 0; t < 7; ++t)
        {
            float rgb[3];
            system->GetTexelValue(t, rgb);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(rgb[k], expected[t][k]) << "texel " << t << " colour " << k;
        }
        float rgb[3];
        manager->GetSystem(firstIndex + 1)->GetTexelValue(0, rgb);
        EXPECT_EQ(rgb[0], 16.0f);
        EXPECT_EQ(rgb[1], 32.0f);
        EXPECT_EQ(rgb[2], 64.0f);
    }
    manager->Release();
}

// With 0 the dark system is left out; both cases must give the same numbers.
INSTANTIATE_TEST_SUITE_P(RadiosityKit, RadiosityKitRows, testing::Values(0u, 16384u));

TEST(RadiosityKit, GammaOutputEncodesTheGammaValue)
{
    LoadedSystem s;
    Load(FurnaceBlocks().systems[0], s);
    std::vector<uint8_t> pixels;
    UpdateManagerProperties p;
    p.multithreaded = false;
    TestManager* manager = New<TestManager>("TestManager", p, &pixels, kColourSpaceGamma);
    ASSERT_TRUE(manager->SetWorkerProperties(Unscaled()));
    CpuSystem* system = manager->AllocateSystem(s.core, s.input, s.visibility, s.materials, 1);
    ASSERT_TRUE(manager->AddSystem(system));
    // The first update gives the emission, 1, and the second adds half of it. No flush is needed
    // because the manager has no threads.
    manager->Update();
    manager->Update();
    // V = 1.5 after two bounces: gamma 1.5^(1 / 2.2) = 1.2024, alpha ceil(1.2024 / 5 x 255) = 62,
    // colour 1.2024 / (5 x 62 / 255) x 255 = 252.2.
    ExpectTexels(*s.core, pixels, {252, 252, 252, 62});
    // Output texels no texel of the system covers stay as they were.
    EXPECT_EQ(pixels[(4 * 16 + 8) * 4 + 3], 0);
    manager->Release();
}

TEST(RadiosityKit, WorkerCountsGiveIdenticalBytes)
{
    // A floor lit by a red wall standing on its far edge, and a white box of its own system.
    PrecomputeScene scene;
    // A floor side of 2 holds about 16.7 clusters of 0.12, or some 278 over the whole floor, which
    // takes it past the 256 checked below.
    scene.clusterSize = 0.12f;
    scene.visibilityRays = 16;
    PrecomputeSystem floor;
    floor.guid = MakeGuid(10, 1);
    floor.outputWidth = 24;
    floor.outputHeight = 24;
    // The edges z and x give a floor facing up, +y. The wall's edges y and x face it to -z, back
    // over the floor that ends at z = 5.
    floor.quads.push_back(Quad({-3, 0, 3}, {0, 0, 2}, {2, 0, 0}, 1.0f, 0.0f, 0, 0, 24, 24));
    PrecomputeSystem wall;
    wall.guid = MakeGuid(10, 2);
    wall.outputWidth = 12;
    wall.outputHeight = 16;
    wall.quads.push_back(Quad({-3, 0, 5}, {0, 1.5f, 0}, {2, 0, 0}, 0.0f, 1.0f, 0, 0, 12, 16));
    // The wall emits only in red and reflects a little red and nothing else, so no blue can reach
    // the floor.
    wall.quads[0].emission[1] = wall.quads[0].emission[2] = 0.0f;
    wall.quads[0].albedo[0] = 0.3f;
    scene.systems = {floor, wall};
    PrecomputedScene blocks;
    std::string error;
    ASSERT_TRUE(Precompute(scene, blocks, error)) << error;
    ASSERT_GT(blocks.systems[0].clusterCount, 256u);  // more than one chunk

    std::vector<std::vector<uint8_t>> results;
    for (int workers : {1, 2, 8})
    {
        // Blocks, pixels and manager are new for each worker count, so nothing is carried over
        // from one run to the next.
        LoadedSystem a, b;
        Load(blocks.systems[0], a);
        Load(blocks.systems[1], b);
        std::vector<uint8_t> pixels;
        UpdateManagerProperties p;
        p.threadGroup = New<BasicThreadGroup>("BasicThreadGroup", workers);
        TestManager* manager = New<TestManager>("TestManager", p, &pixels, kColourSpaceGamma);
        CpuSystem* sa = manager->AllocateSystem(a.core, a.input, a.visibility, a.materials, 1);
        ASSERT_TRUE(manager->AddSystem(sa));
        // Mask 0 keeps the wall from asking for an output, which would go into the same vector as
        // the floor's.
        ASSERT_TRUE(manager->AddSystem(manager->AllocateSystem(b.core, b.input, b.visibility, b.materials, 0)));
        for (int u = 0; u < 5; ++u)
            manager->Update();
        // The five updates may still be running on the workers, so the pixels are copied only
        // after this.
        manager->Flush();
        results.push_back(pixels);
        manager->Release();
    }
    ASSERT_EQ(results[0].size(), 24u * 24 * 4);
    // The bytes must match exactly: how the clusters are split among workers must not change the
    // order in which floats are summed within a result.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
    // The wall lights the floor red only.
    bool lit = false;
    for (size_t i = 0; i < results[0].size(); i += 4)
    {
        lit = lit || results[0][i] > 0;
        EXPECT_EQ(results[0][i + 2], 0);
    }
    EXPECT_TRUE(lit);
}

TEST(RadiosityKit, ManagerRefusesBlocksThatDoNotFit)
{
    LoadedSystem s;
    Load(FurnaceBlocks().systems[0], s);
    UpdateManagerProperties p;
    p.multithreaded = false;
    CpuUpdateManager* manager = New<CpuUpdateManager>("CpuUpdateManager", p);
    // A missing block is refused, and so, below, is an input workspace that carries another
    // system's identifier.
    EXPECT_EQ(manager->AllocateSystem(nullptr, s.input, s.visibility, s.materials, 1), nullptr);
    s.input->system = MakeGuid(9, 9);
    EXPECT_EQ(manager->AllocateSystem(s.core, s.input, s.visibility, s.materials, 1), nullptr);
    WorkerProperties w;
    // A weight of 0 is outside the accepted range, and the manager says so by returning false.
    w.weight = 0.0f;
    EXPECT_FALSE(manager->SetWorkerProperties(w));
    // A system that was never added is the caller's to release; removing an unknown one is harmless.
    s.input->system = s.core->system;
    // With the identifier put back, the same blocks are accepted. The system is never added, so
    // the removal finds nothing and the count stays 0 through an update.
    CpuSystem* system = manager->AllocateSystem(s.core, s.input, s.visibility, s.materials, 1);
    ASSERT_NE(system, nullptr);
    manager->RemoveSystem(system->GetGuid());
    manager->ReleaseSystem(system);
    manager->Update();
    EXPECT_EQ(manager->GetSystemCount(), 0);
    manager->Release();
}

TEST(RadiosityKit, ProbeGathersHarmonicsOfTheLight)
{
    PrecomputeScene scene;
    // Albedo 0 means there are no bounces to wait for: after one update every face has radiance 1,
    // its own emission.
    scene.systems.push_back(Cube(0.0f, 1.0f));
    PrecomputeProbeSet probes;
    probes.guid = MakeGuid(7, 7);
    probes.positions.push_back({0.5f, 0.5f, 0.5f});
    scene.probeSets.push_back(probes);
    PrecomputedScene blocks;
    std::string error;
    ASSERT_TRUE(Precompute(scene, blocks, error)) << error;
    LoadedSystem s;
    Load(blocks.systems[0], s);
    MemoryStream rpc(blocks.probeSets[0].data(), blocks.probeSets[0].size());
    ProbeSetCore* core = ReadProbeSetCore(rpc);
    ASSERT_NE(core, nullptr);
    // Three colours of four coefficients each. The constant one comes first, at c x 4, followed by
    // the three of first order.
    float output[12] = {};
    UpdateManagerProperties p;
    p.multithreaded = false;
    CpuUpdateManager* manager = New<CpuUpdateManager>("CpuUpdateManager", p);
    ASSERT_TRUE(manager->AddSystem(manager->AllocateSystem(s.core, s.input, s.visibility, s.materials, 0)));
    ProbeSet* set = manager->AllocateProbeSet(core, output, 1);
    ASSERT_TRUE(manager->AddProbeSet(set));
    manager->Update();
    // The update raises the flag when it has written the output. The exchange reads it and clears
    // it in one step.
    EXPECT_TRUE(set->newOutput.exchange(false));
    // Radiance 1 from every direction: the constant coefficient is 4 pi x 0.282095 = 3.545, the
    // first-order ones vanish by symmetry. The clusters' solid angles are approximate near the
    // centre's view of the corners, so the constant is within a few percent.
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(output[c * 4], 3.545f, 0.2f);
        for (int h = 1; h < 4; ++h)
            EXPECT_NEAR(output[c * 4 + h], 0.0f, 0.01f);
    }
    manager->Release();
    // The probe block is not part of LoadedSystem, so it is freed by hand, and only after the
    // manager that used it is gone.
    FreeBlock(core);
}

// Every block cut short, every byte flipped in turn and every count raised past the end: the
// readers give nothing or a block that fits its bytes, and never read past them (AddressSanitizer).
TEST(RadiosityKit, ReadersRejectDamagedBlocks)
{
    // Two facing patches, one cluster each: blocks small enough to cut at every length.
    PrecomputeScene scene;
    PrecomputeSystem pair;
    pair.guid = MakeGuid(3, 4);
    pair.outputWidth = 2;
    pair.outputHeight = 2;
    // The first patch faces +z and the second, half a unit above, faces -z, so each sees the
    // other. Their sides of 0.25 make one cluster apiece.
    pair.quads.push_back(Quad({0, 0, 0}, {0.25f, 0, 0}, {0, 0.25f, 0}, 0.5f, 1.0f, 0, 0, 2, 1));
    pair.quads.push_back(Quad({0, 0, 0.5f}, {0, 0.25f, 0}, {0.25f, 0, 0}, 0.5f, 0.0f, 0, 1, 2, 1));
    scene.systems.push_back(pair);
    PrecomputedScene precomputed;
    std::string error;
    ASSERT_TRUE(Precompute(scene, precomputed, error)) << error;
    const PrecomputedSystem& blocks = precomputed.systems[0];
    // Puts the five readers behind one signature so that the same damage can be tried on each. The
    // lambdas capture nothing and therefore convert to plain function pointers.
    struct Reader
    {
        const char* name;
        const std::vector<uint8_t>* bytes;
        bool (*read)(const std::vector<uint8_t>&);
    };
    // True means that a block came back. It is freed before the return, and after that only its
    // pointer is compared with null.
    auto rsc = [](const std::vector<uint8_t>& b) {
        MemoryStream m(b.data(), b.size());
        SystemCore* block = ReadSystemCore(m, kCoreSectionEnvironment);
        FreeBlock(block);
        return block != nullptr;
    };
    auto iws = [](const std::vector<uint8_t>& b) {
        MemoryStream m(b.data(), b.size());
        InputWorkspace* block = ReadInputWorkspace(m);
        FreeBlock(block);
        return block != nullptr;
    };
    auto vis = [](const std::vector<uint8_t>& b) {
        MemoryStream m(b.data(), b.size());
        VisibilityData* block = ReadVisibilityData(m);
        FreeBlock(block);
        return block != nullptr;
    };
    auto caw = [](const std::vector<uint8_t>& b) {
        MemoryStream m(b.data(), b.size());
        MaterialData* block = ReadMaterialData(m);
        FreeBlock(block);
        return block != nullptr;
    };
    auto rgb = [](const std::vector<uint8_t>& b) {
        MemoryStream m(b.data(), b.size());
        RGBXTexture texture;
        return texture.Read(m, -1);
    };
    const Reader readers[] = {
        {"rsc", &blocks.core, rsc},
        {"iws", &blocks.inputWorkspace, iws},
        {"vis", &blocks.visibility, vis},
        {"caw", &blocks.materials, caw},
        {"rgb", &blocks.directionality, rgb},
    };
    for (const Reader& r : readers)
    {
        const std::vector<uint8_t>& bytes = *r.bytes;
        // The undamaged bytes must be readable first, or the refusals below would prove nothing
        // about the damage.
        ASSERT_TRUE(r.read(bytes)) << r.name;
        // Each cut is copied into a vector of exactly that length, so a read past the end leaves
        // the allocation and the sanitizer can see it.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_FALSE(r.read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))))
                << r.name << " cut at " << cut;
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            std::vector<uint8_t> flipped = bytes;
            flipped[i] ^= 0x5A;
            // The result is ignored because a flipped byte may be an ordinary value, such as a
            // weight, that still makes a readable block. What counts is that the reader stays
            // within its bytes.
            r.read(flipped);
        }
        // Each 32-bit value in the first 64 bytes made huge.
        for (size_t i = 0; i + 4 <= std::min<size_t>(bytes.size(), 64); i += 4)
        {
            std::vector<uint8_t> big = bytes;
            // The highest byte of a little-endian value is set, which makes it at least
            // 0x7F000000, over two billion, and still positive if it is read as signed.
            big[i + 3] = 0x7F;
            r.read(big);
        }
    }
    // Another tag or version is refused.
    for (size_t at : {0, 4})
    {
        // Byte 0 is in the tag and byte 4 in the version. One changed bit in either is enough for
        // a refusal.
        std::vector<uint8_t> other = blocks.core;
        other[at] ^= 1;
        EXPECT_FALSE(rsc(other));
    }
    // The debug section is skipped unless asked for.
    MemoryStream m(blocks.core.data(), blocks.core.size());
    SystemCore* core = ReadSystemCore(m, kCoreSectionEnvironment);
    ASSERT_NE(core, nullptr);
    // The block records which sections were read, so a caller can tell a skipped section from an
    // empty one.
    EXPECT_EQ(core->sections, kCoreSectionEnvironment);
    EXPECT_EQ(core->debug.Size(), 0u);
    FreeBlock(core);
}

TEST(RadiosityKit, BasicGroupRunsTasksOnItsOwnThreads)
{
    LoadedSystem s;
    Load(FurnaceBlocks().systems[0], s);
    // A group that records which threads ran its tasks.
    struct Recording : BasicThreadGroup
    {
        explicit Recording(int n) : BasicThreadGroup(n) {}
        void Execute(TaskRecord* tasks) override
        {
            // The thread and the job are noted before the base class starts the tasks. Both fields
            // keep the last call only, which is enough for the single update made here.
            caller = std::this_thread::get_id();
            TaskRecord wrapped = tasks[0];
            job = wrapped.job;
            BasicThreadGroup::Execute(tasks);
        }
        std::thread::id caller;
        void* job = nullptr;
    };
    UpdateManagerProperties p;
    // The pointer is kept so that the notes can be read later. They are read before the manager is
    // released, because the group was handed over to it.
    Recording* group = New<Recording>("Recording", 1);
    p.threadGroup = group;
    CpuUpdateManager* manager = New<CpuUpdateManager>("CpuUpdateManager", p);
    ASSERT_TRUE(manager->AddSystem(manager->AllocateSystem(s.core, s.input, s.visibility, s.materials, 0)));
    manager->Update();
    // The flush makes sure that the worker has called Execute before its notes are read on this
    // thread.
    manager->Flush();
    EXPECT_NE(group->job, nullptr);
    EXPECT_NE(group->caller, std::this_thread::get_id());  // the manager's worker hands it out
    EXPECT_EQ(manager->GetCompletedUpdates(), 1);
    manager->Release();
}
