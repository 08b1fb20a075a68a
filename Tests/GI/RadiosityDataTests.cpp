/*
 * Checks how precomputed realtime GI data is named on disk, read through a small buffering stream,
 * and loaded and unloaded by hash. GIDataTest runs the radiosity builder once on a scene of two
 * patches and keeps the result for the whole process. WriteSystem() lays those blocks out under
 * the names GIDataFileName() gives, so a test can load the set as it is or first replace, delete
 * or shorten one file. Outcomes are read from the manager's sets and from the recorded log lines,
 * which is why the damage test clears LoggedLines() between its steps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Radiosity/RadiosityPrecompute.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

namespace
{
// Puts the given bytes first and fills the rest with 0x10 plus the index, so {0x3f, 0xa0} becomes
// 3f a0 12 13 and so on up to 1f. The filler bytes all differ, which makes a swapped or dropped
// byte show in the file name. The list may hold at most 16 bytes, the size of the hash.
Hash128 MakeHash(std::initializer_list<uint8_t> first)
{
    Hash128 h;
    size_t i = 0;
    for (uint8_t b : first)
        h.bytes[i++] = b;
    for (; i < 16; ++i)
        h.bytes[i] = static_cast<uint8_t>(0x10 + i);
    return h;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // GIDataFileName() puts a two-digit subfolder in front of the name, so the parent has to exist
    // before the open.
    CreateDirectoryRecursive(GetParentPath(path));
    FileAccessor out;
    // ASSERT_TRUE returns from this helper only: after a failure the calling test is marked failed
    // but runs on.
    ASSERT_TRUE(out.Open(path.c_str(), kWritePermission)) << path;
    uint64_t written = 0;
    // data() of an empty vector may be null, so the write is skipped for it.
    if (!bytes.empty())
    {
        ASSERT_TRUE(out.Write(bytes.size(), bytes.data(), &written));
    }
    out.Close();
}

// Lays the values out as 32-bit integers, low byte first: 65536 becomes 00 00 01 00. The cast to
// unsigned makes the shift well defined for negative values, and -1 comes out as four 0xff bytes.
std::vector<uint8_t> Int32s(std::initializer_list<int32_t> values)
{
    std::vector<uint8_t> out;
    for (int32_t v : values)
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
    return out;
}

class GIDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log hooks go in before the file system is created and come out after it is
        // destroyed, so lines logged by either step are still recorded.
        SetLogPreprocessCallback(&RecordLogLine);
        SetConsoleLogCallback(&QuietConsole);
        LoggedLines().clear();
        CreateFileSystem();
    }
    void TearDown() override
    {
        DestroyFileSystem();
        SetLogPreprocessCallback(nullptr);
        SetConsoleLogCallback(nullptr);
        LoggedLines().clear();
    }

    // A system of two facing patches, as the builder writes its blocks.
    static const Radiosity::PrecomputedSystem& Blocks()
    {
        // The lambda runs on the first call only, so the precompute is paid once per process. The
        // scene is kept until exit, and the references handed out stay valid across tests.
        static Radiosity::PrecomputedScene* scene = [] {
            Radiosity::PrecomputeScene input;
            Radiosity::PrecomputeSystem s;
            s.guid.words[0] = 0x1111;
            s.guid.words[1] = 0x2222;
            s.outputWidth = 4;
            s.outputHeight = 2;
            Radiosity::PrecomputeQuad a;
            a.edgeU = {0.5f, 0, 0};
            a.edgeV = {0, 0.5f, 0};
            a.texelWidth = 4;
            a.texelHeight = 1;
            // b is a copy moved to z = 1 with its edges swapped. That turns the cross product of U
            // and V from +z to -z, so the two patches face each other.
            Radiosity::PrecomputeQuad b = a;
            b.origin = {0, 0, 1};
            b.edgeU = {0, 0.5f, 0};
            b.edgeV = {0.5f, 0, 0};
            // a covers texel row 0 and b row 1, each 4 x 1, which together fill the 4 x 2 output.
            b.texelY = 1;
            b.emission[0] = 1;
            s.quads = {a, b};
            input.systems.push_back(s);
            Radiosity::PrecomputedScene* out = new Radiosity::PrecomputedScene();
            std::string error;
            // A lambda that returns a value cannot use ASSERT_TRUE, hence the EXPECT with the
            // builder's error text.
            EXPECT_TRUE(Radiosity::Precompute(input, *out, error)) << error;
            return out;
        }();
        return scene->systems[0];
    }

    static void WriteSystem(const std::string& folder, const Hash128& hash)
    {
        const Radiosity::PrecomputedSystem& b = Blocks();
        WriteFile(JoinPath(folder, GIDataFileName(hash, "iws")), b.inputWorkspace);
        WriteFile(JoinPath(folder, GIDataFileName(hash, "vis")), b.visibility);
        WriteFile(JoinPath(folder, GIDataFileName(hash, "rsc")), b.core);
        WriteFile(JoinPath(folder, GIDataFileName(hash, "caw")), b.materials);
        WriteFile(JoinPath(folder, GIDataFileName(hash, "rgb")), b.directionality);
        // The chart map is written by hand: width 4, height 2, then eight values row by row. Row 0
        // is chart 0 and row 1 is chart 1, matching the texel rows of the two patches in Blocks().
        WriteFile(JoinPath(folder, GIDataFileName(hash, "ecm")), Int32s({4, 2, 0, 0, 0, 0, 1, 1, 1, 1}));
    }
};
}  // namespace

TEST(GIDataFiles, NamesAreTheHashInHexWithTheTagsSuffix)
{
    const Hash128 hash = MakeHash({0x3f, 0xa0});
    EXPECT_EQ(GIDataFileName(hash, "vis"), "3f/3fa012131415161718191a1b1c1d1e1f.vis");
    // iws, rsc and rpc carry a further platform suffix after the tag; vis above and the tags in
    // the loop below do not.
    EXPECT_EQ(GIDataFileName(hash, "iws"), "3f/3fa012131415161718191a1b1c1d1e1f.iws.neo");
    EXPECT_EQ(GIDataFileName(hash, "rsc"), "3f/3fa012131415161718191a1b1c1d1e1f.rsc.neo");
    EXPECT_EQ(GIDataFileName(hash, "rpc"), "3f/3fa012131415161718191a1b1c1d1e1f.rpc.neo");
    for (const char* tag : {"caw", "rgb", "ecm", "pos"})
        EXPECT_EQ(GIDataFileName(hash, tag), std::string("3f/3fa012131415161718191a1b1c1d1e1f.") + tag);
    // The folder is the first hash byte as two digits, so the leading zero of 0x0a must be kept.
    EXPECT_EQ(GIDataFileName(MakeHash({0x0a}), "vis").substr(0, 3), "0a/");

    // Index -1 gives the same suffix as 5. The other indices outside 0 to 5 give "nil", as 2 and 4
    // inside the range do.
    const struct
    {
        int index;
        const char* suffix;
    } table[] = {{0, "ref"}, {1, "sse"}, {2, "nil"}, {3, "ps3"}, {4, "nil"}, {5, "neo"}, {-1, "neo"}, {6, "nil"}, {-2, "nil"}, {100, "nil"}};
    for (const auto& row : table)
        EXPECT_STREQ(GIPlatformSuffix(row.index), row.suffix) << row.index;
}

TEST_F(GIDataTest, StreamServesSmallReadsFromItsWindow)
{
    TestFolder folder;
    std::vector<uint8_t> bytes(8192);
    // Multiplying by 7 gives 256 different values before the pattern repeats, so a read that is
    // off by fewer than 256 bytes is noticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    WriteFile(folder / "data", bytes);
    FileAccessor file;
    ASSERT_TRUE(file.Open((folder / "data").c_str(), kReadPermission));
    {
        // The inner scope ends the stream before file.Close(), so it does not outlive the open
        // file it works on.
        PalvoGeoStream stream(file);
        EXPECT_EQ(stream.GetLength(), 8192);
        uint8_t out[16];
        // Many small reads inside one block: no direct read.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(stream.Read(out, 4, 1), 1u);
        EXPECT_EQ(stream.GetDirectReads(), 0);
        EXPECT_EQ(stream.Tell(), 400);
        // The hundredth read starts at 99 * 4 = 396, and out still holds its bytes.
        EXPECT_EQ(out[0], static_cast<uint8_t>(396 * 7));
        // 10 bytes at 4090 cross a block boundary: read directly.
        stream.Seek(4090);
        // Bytes 4090 to 4099 lie on both sides of 4096, so neither 4096-byte block holds the whole
        // read.
        ASSERT_EQ(stream.Read(out, 1, 10), 10u);
        EXPECT_EQ(stream.GetDirectReads(), 1);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(out[i], static_cast<uint8_t>((4090 + i) * 7));
        // Short at the end: the whole elements read, and the stream is no longer ok.
        stream.Seek(8186);
        // Six bytes are left from 8186 to 8192. One element of 4 fits and the second does not, so
        // the result is 1 and not a byte count.
        EXPECT_EQ(stream.Read(out, 4, 3), 1u);
        EXPECT_FALSE(stream.IsOk());
        // A size times count that overflows reads nothing.
        EXPECT_EQ(stream.Read(out, SIZE_MAX / 2, 4), 0u);
    }
    file.Close();
}

TEST_F(GIDataTest, EngineBlocksAreBoundedByTheirFiles)
{
    // "ecm" of width 0 is an empty map.
    {
        // Width 0 with height 5 and no values behind it counts as success, with a null pointer in
        // place of an array.
        std::vector<uint8_t> b = Int32s({0, 5});
        Radiosity::MemoryStream s(b.data(), b.size());
        ChartIndexMap map;
        EXPECT_TRUE(ReadChartIndexMap(s, map));
        EXPECT_EQ(map.values, nullptr);
        EXPECT_EQ(map.width, 0);
    }
    // Values row by row.
    {
        // The header is width 2 and height 1, followed by the two values.
        std::vector<uint8_t> b = Int32s({2, 1, 7, 9});
        Radiosity::MemoryStream s(b.data(), b.size());
        ChartIndexMap map;
        ASSERT_TRUE(ReadChartIndexMap(s, map));
        EXPECT_EQ(map.values[0], 7u);
        EXPECT_EQ(map.values[1], 9u);
    }
    // Sizes beyond the file, a short header, a short value array.
    for (std::vector<uint8_t> b : {Int32s({65536, 65536, 1}), Int32s({2}), Int32s({2, 2, 1, 2, 3})})
    {
        // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so a size check on a 32-bit product
        // would miss it. The second input ends before the height, and the third has three values
        // where 2 x 2 needs four.
        Radiosity::MemoryStream s(b.data(), b.size());
        ChartIndexMap map;
        EXPECT_FALSE(ReadChartIndexMap(s, map));
    }
    // "pos": the count must be there in full.
    {
        // A count of 1, then one position of four floats; 0x3f800000 is the bit pattern of 1.0f.
        std::vector<uint8_t> b = Int32s({1, 0x3f800000, 0, 0, 0x3f800000});
        Radiosity::MemoryStream s(b.data(), b.size());
        ProbeSetPositions p;
        ASSERT_TRUE(ReadProbeSetPositions(s, p));
        ASSERT_EQ(p.positions.Size(), 1u);
        EXPECT_EQ(p.positions[0].values[0], 1.0f);
    }
    // A count of 2 with floats for one position, a negative count, and a file without even a
    // count.
    for (std::vector<uint8_t> b : {Int32s({2, 0, 0, 0, 0}), Int32s({-1}), Int32s({})})
    {
        Radiosity::MemoryStream s(b.data(), b.size());
        ProbeSetPositions p;
        EXPECT_FALSE(ReadProbeSetPositions(s, p));
    }
}

TEST_F(GIDataTest, SystemLoadsFromTheScenesFolderAndUnloads)
{
    TestFolder folder;
    const Hash128 hash = MakeHash({0x0a, 0x01});
    const std::string gi = folder / "GI/Main";
    WriteSystem(gi, hash);
    RadiosityDataManager manager;
    ASSERT_TRUE(manager.LoadSystem(gi, hash));
    EXPECT_TRUE(LoggedErrors().empty());
    RadiosityData* data = manager.GetSystem(hash);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->inputWorkspace, nullptr);
    EXPECT_NE(data->visibility, nullptr);
    EXPECT_NE(data->systemCore, nullptr);
    EXPECT_NE(data->materials, nullptr);
    ASSERT_NE(data->directionality, nullptr);
    EXPECT_EQ(data->directionality->width, 4u);
    ASSERT_NE(data->chartIndexMap, nullptr);
    // With width 4, index 4 is the first texel of row 1, where WriteSystem() put chart 1.
    EXPECT_EQ(data->chartIndexMap->values[4], 1u);
    // A fresh load waits in the newly loaded set and moves to the loaded set in UnloadUnused(), so
    // the hash is in one of the two at a time.
    EXPECT_EQ(manager.GetNewlyLoadedSystems().count(hash), 1u);
    EXPECT_EQ(manager.GetLoadedSystems().count(hash), 0u);

    // The buffers come on first use: four floats per cluster, and the albedo texture's texels.
    EXPECT_EQ(data->albedoBuffer, nullptr);
    ASSERT_NE(data->GetAlbedoBuffer(), nullptr);
    EXPECT_NE(data->GetEmissiveBuffer(), nullptr);
    EXPECT_NE(data->GetDynamicMaterialWorkspace(), nullptr);
    ASSERT_NE(data->GetAlbedoTextureData(), nullptr);
    // 4 x 2 texels of 4 bytes make 32 bytes. Reading index 31 shows that the buffer reaches that
    // far and starts out zero.
    EXPECT_EQ(data->GetAlbedoTextureData()[4 * 2 * 4 - 1], 0);

    // Wanted: kept after the merge; not wanted: unloaded and freed.
    manager.UnloadUnused(Hash128Set{hash}, Hash128Set{});
    EXPECT_EQ(manager.GetLoadedSystems().count(hash), 1u);
    EXPECT_TRUE(manager.GetNewlyLoadedSystems().empty());
    // The hash is in neither wanted set now, so the system kept by the call before goes.
    manager.UnloadUnused(Hash128Set{}, Hash128Set{});
    EXPECT_EQ(manager.GetSystem(hash), nullptr);
    EXPECT_TRUE(manager.GetLoadedSystems().empty());
    EXPECT_EQ(manager.GetSystemCount(), 0u);
}

TEST_F(GIDataTest, ArchiveScenesFallBackToTheLightmapsFolder)
{
    MemoryFileSystem* archive = new MemoryFileSystem("archive:");
    GetFileSystem().Mount(archive);
    const Hash128 hash = MakeHash({0x3f, 0xa0});
    // The blocks are put only in the Lightmaps folder beside GI, so loading from GI/Main can
    // succeed through the fallback alone.
    WriteSystem("archive:/CAB-main/Lightmaps", hash);
    {
        // The manager is destroyed at the end of this scope, before the archive it loaded from is
        // unmounted and deleted.
        RadiosityDataManager manager;
        EXPECT_TRUE(manager.LoadSystem("archive:/CAB-main/GI/Main", hash));
        EXPECT_TRUE(LoggedErrors().empty());
        // Outside an archive there is no fallback.
        TestFolder folder;
        EXPECT_FALSE(manager.LoadSystem(folder / "GI/Main", MakeHash({1})));
        EXPECT_FALSE(LoggedErrors().empty());
    }
    // The test still owns the mounted file system: it unmounts first and then deletes, so that no
    // deleted file system stays mounted.
    GetFileSystem().Unmount(archive);
    delete archive;
}

TEST_F(GIDataTest, DamagedOrMissingBlocksAreNamedAndLeaveTheSystemOut)
{
    TestFolder folder;
    const std::string gi = folder / "GI/Main";
    const Hash128 hash = MakeHash({0x3f, 0xa0});
    const std::string rsc = GIDataFileName(hash, "rsc");

    // A system core of another version.
    WriteSystem(gi, hash);
    std::vector<uint8_t> other = Blocks().core;
    // One byte changes and the length stays the same, so the rejection comes from the content and
    // not from a short read, though the message is the same.
    other[4] = 35;
    WriteFile(JoinPath(gi, rsc), other);
    RadiosityDataManager manager;
    EXPECT_FALSE(manager.LoadSystem(gi, hash));
    std::vector<std::string> errors = LoggedErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Failed reading from: '" + rsc + "'.\n");
    EXPECT_TRUE(manager.GetNewlyLoadedSystems().empty());

    // A missing directionality image unloads the system although its other blocks loaded.
    LoggedLines().clear();
    // Writing the whole set again also restores the core replaced above, so the missing file is
    // the one defect left.
    WriteSystem(gi, hash);
    DeleteFileOrDirectory(JoinPath(gi, GIDataFileName(hash, "rgb")));
    EXPECT_FALSE(manager.LoadSystem(gi, hash));
    errors = LoggedErrors();
    // Further errors may follow the first, so the count is a lower bound and the first line is the
    // one compared.
    ASSERT_GE(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Failed opening GI file: '" + GIDataFileName(hash, "rgb") + "'.\n");
    RadiosityData* data = manager.GetSystem(hash);
    // Only what loaded after the unload is left (the material data) and the hash is not loaded.
    EXPECT_TRUE(data == nullptr || data->systemCore == nullptr);
    EXPECT_TRUE(manager.GetNewlyLoadedSystems().empty());

    // Every block cut in half: each is named, none is read past its end (AddressSanitizer).
    for (const char* tag : {"iws", "vis", "rsc", "caw", "rgb", "ecm"})
    {
        LoggedLines().clear();
        // Rewriting the set in each round repairs the block cut in the round before. The manager
        // is shared by the rounds, so a failed load must not make the next one count as loaded.
        WriteSystem(gi, hash);
        const std::string name = GIDataFileName(hash, tag);
        FileAccessor in;
        ASSERT_TRUE(in.Open(JoinPath(gi, name).c_str(), kReadPermission));
        std::vector<uint8_t> bytes(in.Size());
        uint64_t read = 0;
        in.Read(bytes.size(), bytes.data(), &read);
        in.Close();
        // For ecm, 40 bytes become 20: the 8-byte header is whole and promises eight values, but
        // three are left.
        bytes.resize(bytes.size() / 2);
        WriteFile(JoinPath(gi, name), bytes);
        EXPECT_FALSE(manager.LoadSystem(gi, hash)) << tag;
        errors = LoggedErrors();
        ASSERT_GE(errors.size(), 1u) << tag;
        EXPECT_EQ(errors[0], "Failed reading from: '" + name + "'.\n");
    }
}

TEST_F(GIDataTest, StreamWritesReachTheFileWhenItGoes)
{
    TestFolder folder;
    const std::string path = folder / "written";
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(path.c_str(), kWritePermission));
        {
            // The stream has to go before file.Close(): its destruction brings the last buffered
            // bytes to the file, as the test's name says.
            PalvoGeoStream stream(file);
            // Small writes are buffered in the window; one past its end goes to the file directly.
            for (uint32_t i = 0; i < 100; ++i)
                ASSERT_EQ(stream.Write(&i, 4, 1), 1u);
            std::vector<uint8_t> big(5000, 0xAB);
            // The 400 buffered bytes must reach the file ahead of these 5000; the checks at
            // offsets 396 and 400 below would show a wrong order.
            ASSERT_EQ(stream.Write(big.data(), 1, big.size()), big.size());
            EXPECT_TRUE(stream.IsOk());
        }
        file.Close();
    }
    FileAccessor in;
    ASSERT_TRUE(in.Open(path.c_str(), kReadPermission));
    ASSERT_EQ(in.Size(), 5400u);
    std::vector<uint8_t> bytes(5400);
    uint64_t read = 0;
    ASSERT_TRUE(in.Read(bytes.size(), bytes.data(), &read));
    in.Close();
    // The value 99 starts at byte 396, with its low byte first on a little-endian machine.
    EXPECT_EQ(bytes[4 * 99], 99);
    EXPECT_EQ(bytes[400], 0xAB);
    EXPECT_EQ(bytes[5399], 0xAB);
}
