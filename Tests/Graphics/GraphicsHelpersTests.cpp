/*
 * Checks the device-independent helpers of the graphics layer: built-in parameter lookups and the
 * property ids that build on them, frame statistics, GLSL text handling, the vertex declaration
 * cache and the texture-id map. Most tests walk a table of cases and print the row's key on
 * failure. The cache is driven through a subclass that hands out numbered fake pointers, so
 * creation and destruction can be followed without a device. The map tests compare exact bucket
 * and element counts, so a change to its growth or shrink policy shows up here even if lookups
 * still work.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDeviceStats.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GlslUtilities.h"
#include "Runtime/Graphics/VertexDeclarationCache.h"
#include "Runtime/Graphics/FastPropertyName.h"

// --- Built-in parameter names ---

TEST(BuiltinParamNames, FindersAndAliases)
{
    // The function pointer lets finders for different tables share one list of cases. A miss
    // expects index -1, which is also the value the loop starts from.
    struct Case
    {
        bool (*find)(const char*, int*);
        const char* name;
        bool found;
        int index;
    };
    // Several names can lead to one index: palvo_World2Shadow0 and _World2Shadow both give 5.
    // Matching is case-sensitive, so palvo_LODFade is found at 60 while palvo_lodfade is not
    // found.
    const Case cases[] = {
        {&FindBuiltinVectorParam, "glstate_light2_position", true, 10},
        {&FindBuiltinVectorParam, "_ProjectionParams", true, 38},
        {&FindBuiltinVectorParam, "palvo_LODFade", true, 60},
        {&FindBuiltinVectorParam, "_Time", true, 70},
        {&FindBuiltinVectorParam, "palvo_FogEnd", true, 80},
        {&FindBuiltinVectorParam, "palvo_BillboardCameraParams", true, 117},
        {&FindBuiltinVectorParam, "glstate_light3_spotDirection", true, 19},
        {&FindBuiltinMatrixParam, "palvo_World2Shadow0", true, 5},
        {&FindBuiltinMatrixParam, "_World2Shadow", true, 5},
        {&FindBuiltinMatrixParam, "palvo_World2Shadow3", true, 8},
        {&FindBuiltinMatrixParam, "palvo_CameraInvProjection", true, 16},
        {&FindBuiltinTexEnvParam, "_PlanarReflectionTex2", true, 23},
        {&FindBuiltinPerDrawMatrix, "glstate_matrix_invtrans_modelview0", true, 5},
        // A per-draw matrix is not a built-in matrix, and the reverse.
        {&FindBuiltinMatrixParam, "glstate_matrix_mvp", false, -1},
        {&FindBuiltinPerDrawMatrix, "palvo_MatrixV", false, -1},
        {&FindBuiltinVectorParam, "palvo_lodfade", false, -1},
    };
    for (const Case& c : cases)
    {
        int index = -1;
        EXPECT_EQ(c.find(c.name, &index), c.found) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    // The output pointer is optional, for a caller that only wants to know whether the name
    // exists.
    EXPECT_TRUE(FindBuiltinVectorParam("_Time", nullptr));
    // The index lookup never answers with an alias.
    EXPECT_STREQ(GetBuiltinVectorParamName(10), "palvo_LightPosition2");
    EXPECT_STREQ(GetBuiltinMatrixParamName(5), "_World2Shadow");
    EXPECT_STREQ(GetBuiltinTexEnvParamName(0), "white");
    EXPECT_STREQ(GetBuiltinPerDrawMatrixName(2), "_Object2World");
}

TEST(BuiltinParamNames, ChannelSemanticsAndMatrixBindings)
{
    // Unlike the parameter finders, this lookup accepts lower, upper and mixed case. A bare
    // TEXCOORD gives 3, the same as unit 0, and texcoord2 gives 3 + 2 = 5. Unknown and empty names
    // give -1.
    const std::pair<const char*, int> semantics[] = {{"texcoord2", 5}, {"VERTEX", 0}, {"Tangent", 7}, {"TEXCOORD", 3}, {"POSITION", -1}, {"", -1}};
    for (const auto& s : semantics)
        EXPECT_EQ(GetShaderChannelFromName(s.first), s.second) << s.first;

    BuiltinMatrixBinding binding;
    // Set accepts only per-draw matrix names and files the binding under that matrix's own index,
    // here 3. palvo_MatrixV is a built-in matrix but not a per-draw one, so it is turned down.
    EXPECT_TRUE(binding.Set("_World2Object", 7, 4, 4, 0x123));
    EXPECT_FALSE(binding.Set("palvo_MatrixV", 8, 4, 4, 0));
    EXPECT_EQ(binding.params[3].index, 7);
    EXPECT_EQ(binding.params[3].extra, 0x123);
    // A slot that was never set reads -1, which marks it as unbound.
    EXPECT_EQ(binding.params[0].index, -1);
}

TEST(FastPropertyNames, BuiltinTagsAndOrdinaryIds)
{
    FastPropertyName early;
    // Before the table exists, Init can only note the name. InitPropertyNameTable later writes the
    // id into this same object, so a name initialised early must still be alive at start-up.
    early.Init("_EarlyName");
    EXPECT_EQ(early.index, -1) << "waits for start-up";
    InitPropertyNameTable();
    EXPECT_EQ(early.index, 0) << "the first ordinary name";
    EXPECT_EQ(FastPropertyName::FromString("_Second"), 1);
    EXPECT_EQ(FastPropertyName::FromString("_EarlyName"), 0);
    EXPECT_EQ(FastPropertyName::FromString("_earlyname"), 2) << "letter case matters";
    // The top two bits tell the kind and the rest is the index: 0x40000000 for vectors, 0x80000000
    // for matrices, 0xC0000000 for textures. So glstate_matrix_projection is a matrix with index
    // 1. An alias yields the id of its main name, and GetName returns that main name. The casts
    // are needed because ids with the top bit set are negative as int.
    EXPECT_EQ(static_cast<uint32_t>(FastPropertyName::FromString("palvo_LightColor0")), 0x40000000u);
    EXPECT_EQ(static_cast<uint32_t>(FastPropertyName::FromString("glstate_light0_diffuse")), 0x40000000u);
    EXPECT_EQ(static_cast<uint32_t>(FastPropertyName::FromString("white")), 0xC0000000u);
    EXPECT_EQ(static_cast<uint32_t>(FastPropertyName::FromString("glstate_matrix_projection")), 0x80000001u);
    EXPECT_STREQ(FastPropertyName::GetName(0x40000000), "palvo_LightColor0");
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    // Only ordinary ids 0 to 2 were handed out above, so 500 has no name.
    EXPECT_STREQ(FastPropertyName::GetName(500), "<noninit>");
    CleanupPropertyNameTable();
}

// --- Frame statistics ---

TEST(GfxDeviceStatsRecord, ScreenBytes)
{
    struct Case
    {
        int width, height, back, front, depth, samples, bytes;
    };
    // Only the back and depth sizes are multiplied by the sample count; front is counted once. A
    // sample count of 0 is treated as 1: 5000 x (4 + 8) = 60000.
    const Case cases[] = {
        {100, 50, 4, 4, 4, 4, 180000},  // 100 x 50 x (4 + 4 x 8)
        {100, 50, 4, 4, 4, 1, 60000},
        {100, 50, 4, 4, 4, 0, 60000},
        {10, 10, 2, 4, 3, 2, 1400},  // 100 x (4 + 2 x 5)
    };
    GfxDeviceStats fresh;
    EXPECT_EQ(fresh.GetScreenStats().screenBytes, 49152);
    for (const Case& c : cases)
    {
        GfxDeviceStats stats;
        stats.SetScreenParams(c.width, c.height, c.back, c.front, c.depth, c.samples);
        EXPECT_EQ(stats.GetScreenStats().screenBytes, c.bytes) << c.samples;
    }
    GfxDeviceStats kept;
    kept.SetScreenParams(100, 50, 4, 4, 4, 4);
    // Width and height are replaced while the other four stay at 4, giving 100 x 36 = 3600.
    kept.SetScreenParams(10, 10, -1, -1, -1, -1);
    EXPECT_EQ(kept.GetScreenStats().screenBytes, 10 * 10 * (4 + 4 * 8)) << "negative values keep the stored ones";
}

TEST(GfxDeviceStatsRecord, ResetAndCopiesTouchTheirGroupsOnly)
{
    GfxDeviceStats a;
    a.GetDrawStats().calls = 3;
    a.GetDrawStats().extra[15] = 4;
    a.GetClientStats().shadowCasters = 5;
    a.GetScreenStats().renderTextureBytes = 1000;
    GfxDeviceStats b;
    // The destination comes first. Each group holds a different value, so a copy that reached into
    // another group would show.
    GfxDeviceStats::CopyDrawStats(b, a);
    EXPECT_EQ(b.GetDrawStats().calls, 3);
    EXPECT_EQ(b.GetDrawStats().extra[15], 4);
    EXPECT_EQ(b.GetClientStats().shadowCasters, 0);
    GfxDeviceStats::CopyClientStats(b, a);
    EXPECT_EQ(b.GetClientStats().shadowCasters, 5);
    EXPECT_EQ(b.GetScreenStats().renderTextureBytes, 0);

    // The draw reset also clears the client group, although the copy functions treat the two
    // separately.
    a.ResetDrawStats();
    EXPECT_EQ(a.GetDrawStats().calls, 0);
    EXPECT_EQ(a.GetDrawStats().extra[15], 0);
    EXPECT_EQ(a.GetClientStats().shadowCasters, 0);
    EXPECT_EQ(a.GetScreenStats().renderTextureBytes, 1000) << "render-texture bytes are never reset";

    a.BeginRenderTiming();
    EXPECT_TRUE(a.IsTiming());
    a.EndRenderTiming();
    EXPECT_FALSE(a.IsTiming());
    // Only a lower bound can be checked, as the two calls may be too close together to measure.
    EXPECT_GE(a.GetRenderTime(), 0.0f);
}

// --- GLSL source helpers ---

TEST(GlslSourceHelpers, ExtractSections)
{
    struct Case
    {
        const char* source;
        const char* result;
        const char* remainder;
    };
    // A section starts right after the name, so its text keeps the leading newline, while the
    // newline after its #endif goes with the block. The name must match whole, as VERTEXX shows.
    // Nested #if lines are counted, so the inner #endif does not close the section. Repeated
    // sections are joined in order, and one without an #endif stays in the remainder untouched.
    const Case cases[] = {
        {"A\n#ifdef VERTEX\nB\n#endif\nC", "\nB\n", "A\nC"},
        {"A\n#ifdef VERTEXX\nB\n#endif\nC", "", "A\n#ifdef VERTEXX\nB\n#endif\nC"},
        {"#ifdef VERTEX\n#if X\nB\n#endif\n#endif\nC", "\n#if X\nB\n#endif\n", "C"},
        {"A\n#ifdef VERTEX\nB\n#endif\nC\n#ifdef VERTEX\nD\n#endif\nE", "\nB\n\nD\n", "A\nC\nE"},
        {"A\n#ifdef VERTEX\nB\n#endif\nC\n#ifdef VERTEX\nD\n", "\nB\n", "A\nC\n#ifdef VERTEX\nD\n"},
        {"A\n#ifdef FRAGMENT\nF\n#endif\n", "", "A\n#ifdef FRAGMENT\nF\n#endif\n"},
        {"#ifdef VERTEX\nB\n#endif", "\nB\n", ""},
    };
    for (const Case& c : cases)
    {
        // Filled beforehand to prove that the remainder is overwritten, even when the result is
        // empty.
        std::string remainder = "stale";
        EXPECT_EQ(ExtractGlslSection("VERTEX", c.source, &remainder), c.result) << c.source;
        EXPECT_EQ(remainder, c.remainder) << c.source;
        EXPECT_EQ(ExtractGlslSection("VERTEX", c.source, nullptr), c.result);
    }
}

TEST(GlslSourceHelpers, ArrayUniformNames)
{
    struct Case
    {
        const char* name;
        int32_t size;
        bool array, suffix;
    };
    // A name is an array if its size exceeds 1 or if it ends in [0] with at least one character
    // before it. A bare [0] therefore counts as neither array nor suffix.
    const Case cases[] = {{"_Lights[0]", 1, true, true}, {"_Lights", 4, true, false}, {"[0]", 1, false, false},
                          {"_Color", 1, false, false}, {"x[0]", 1, true, true}};
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so a flag that is never written fails the
        // check.
        bool suffix = !c.suffix;
        EXPECT_EQ(IsGlslArrayUniformName(c.name, static_cast<uint32_t>(std::strlen(c.name)), c.size, &suffix), c.array) << c.name;
        EXPECT_EQ(suffix, c.suffix) << c.name;
    }
    EXPECT_TRUE(IsGlslArrayUniformName("a[0]", 4, 1, nullptr));
}

// --- Vertex declaration cache ---

namespace
{
// Each declaration is a fake pointer worth its creation number times 16, so the third is 48, and
// dividing by 16 on destruction recovers the number. The pointers must never be dereferenced. A
// failing creation still counts.
class CountingDeclarationCache : public VertexDeclarationCache
{
public:
    int created = 0;
    std::vector<int> destroyed;
    bool fail = false;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout&) override
    {
        ++created;
        return fail ? nullptr : reinterpret_cast<VertexDeclaration*>(static_cast<uintptr_t>(created * 16));
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override
    {
        destroyed.push_back(static_cast<int>(reinterpret_cast<uintptr_t>(declaration) / 16));
    }
};
}

TEST(VertexDeclarationCacheTest, OneDeclarationPerLayoutBytes)
{
    CountingDeclarationCache cache;
    cache.Clear();  // empty: nothing happens
    EXPECT_TRUE(cache.destroyed.empty());
    VertexChannelLayout a = {};
    a.channels[0] = {0, 0, 0, 3};
    VertexChannelLayout b = a;
    b.channels[7].format = 1;  // any byte differs
    VertexChannelLayout before = a;
    before.channels[0].dimension = 2;  // orders first
    VertexDeclaration* da = cache.GetVertexDeclaration(a);
    EXPECT_EQ(cache.GetVertexDeclaration(a), da);
    EXPECT_NE(cache.GetVertexDeclaration(b), da);
    cache.GetVertexDeclaration(before);
    EXPECT_EQ(cache.created, 3);
    cache.Clear();
    // Creation order was a, b, before. By key, before comes first because its dimension is 2
    // rather than 3, and a precedes b because channel 7 has format 0 rather than 1.
    EXPECT_EQ(cache.destroyed, (std::vector<int>{3, 1, 2})) << "in key order";
    EXPECT_EQ(cache.GetSize(), 0u);

    cache.fail = true;
    // Clear emptied the cache, so this layout has to be created again; the counter goes on from 3.
    EXPECT_EQ(cache.GetVertexDeclaration(a), nullptr);
    EXPECT_EQ(cache.GetVertexDeclaration(a), nullptr);
    EXPECT_EQ(cache.created, 4) << "a failed creation is cached, not retried";
}

// --- Texture-id map ---

TEST(GfxTextureMapTest, GrowsPastHalfFullAndReusesDeletedBuckets)
{
    GfxTextureMap map;
    EXPECT_EQ(map.GetBucketCount(), 32u);
    EXPECT_EQ(map.GetEnlargeThreshold(), 16u);
    EXPECT_EQ(map.GetShrinkThreshold(), 6u);
    // Ids 11 to 26 make exactly 16 elements, equal to the threshold. Id 27 is the seventeenth and
    // doubles the buckets.
    for (int id = 11; id < 27; ++id)
        map.InsertOrAssign(id, reinterpret_cast<void*>(static_cast<uintptr_t>(id * 8)));
    EXPECT_EQ(map.GetBucketCount(), 32u) << "16 elements do not exceed the threshold";
    map.InsertOrAssign(27, reinterpret_cast<void*>(8));
    EXPECT_EQ(map.GetBucketCount(), 64u);
    for (int id = 11; id <= 27; ++id)
        ASSERT_NE(map.Find(id), nullptr) << id;
    EXPECT_EQ(map.Find(11)->value, reinterpret_cast<void*>(88));
    map.InsertOrAssign(11, nullptr);
    EXPECT_EQ(map.Find(11)->value, nullptr) << "assigns in place";

    EXPECT_TRUE(map.Erase(12));
    EXPECT_FALSE(map.Erase(12));
    // The element count includes deleted buckets: it stays 17 after the erase, and reinserting 12
    // turns the deleted bucket live again without adding to it.
    const size_t elements = map.GetElementCount();
    EXPECT_EQ(map.GetDeletedCount(), 1u);
    // InsertNoResize does not make room itself, so the caller resizes for one more element first.
    map.ResizeDelta(1);
    map.InsertNoResize(12, nullptr);
    EXPECT_EQ(map.GetBucketCount(), 64u);
    EXPECT_EQ(map.GetElementCount(), elements) << "the deleted bucket is reused";
    EXPECT_EQ(map.GetDeletedCount(), 0u);
}

TEST(GfxTextureMapTest, ErasedIdsReuseTheirBucketAndCollisionsStayFindable)
{
    GfxTextureMap map;
    map.InsertOrAssign(100, nullptr);
    map.InsertOrAssign(200, nullptr);
    ASSERT_TRUE(map.Erase(100));
    const size_t elements = map.GetElementCount();
    map.InsertOrAssign(100, nullptr);
    EXPECT_EQ(map.GetElementCount(), elements) << "the deleted bucket is reused";
    EXPECT_EQ(map.GetDeletedCount(), 0u);

    // Find two ids sharing their first bucket; erasing the first keeps the second findable.
    int first = 1;
    int second = -1;
    // With 32 buckets, the low five bits of the hash pick the first one, so equal low bits mean a
    // collision.
    for (int id = 2; second < 0; ++id)
        if ((JenkinsIntegerHash(static_cast<uint32_t>(id)) & 31u) == (JenkinsIntegerHash(1u) & 31u))
            second = id;
    GfxTextureMap collide;
    collide.InsertOrAssign(first, nullptr);
    collide.InsertOrAssign(second, reinterpret_cast<void*>(16));
    // The erased bucket must stay marked as deleted. If it looked empty, the search for the second
    // id would stop there.
    ASSERT_TRUE(collide.Erase(first));
    ASSERT_NE(collide.Find(second), nullptr);
    EXPECT_EQ(collide.Find(second)->value, reinterpret_cast<void*>(16));
}

TEST(GfxTextureMapTest, ManyErasesShrinkBeforeTheNextInsert)
{
    GfxTextureMap map;
    for (int id = 11; id < 111; ++id)
        map.InsertOrAssign(id, nullptr);
    // 100 elements are more than half of 128 but not of 256.
    EXPECT_EQ(map.GetBucketCount(), 256u);
    for (int id = 11; id < 108; ++id)
        map.Erase(id);
    EXPECT_EQ(map.GetBucketCount(), 256u) << "erasing never resizes";
    // Ids 108 to 110 survive, and this insert makes four live entries. The resize before it
    // rebuilds the table from live entries alone, which also drops the 97 deleted buckets.
    map.InsertOrAssign(500, nullptr);
    EXPECT_EQ(map.GetBucketCount(), 32u) << "never below 32";
    EXPECT_EQ(map.GetLiveCount(), 4u);
    EXPECT_EQ(map.GetDeletedCount(), 0u);
    for (int id : {108, 109, 110, 500})
        EXPECT_NE(map.Find(id), nullptr);
}
