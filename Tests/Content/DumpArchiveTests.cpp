// The content tool's dump of archives whose directory names places outside the extraction folder
// or bytes outside the archive's data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/palvo-content/DumpArchive.h"

namespace
{
// The output folder `out` sits one level below `root`, so a path that climbs out of it with `..`
// still lands inside `root`, where the tests can look for it and `TearDown` removes it.
class DumpArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        const char* base = std::getenv("PALVO_TEST_TMP");
        // The process ID keeps test runs that go on at once apart. Tests within one process share
        // the path, so the folder is emptied before use.
        root = std::filesystem::path(base != nullptr ? base : "/tmp") / ("dump-archive-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "out");
    }
    void TearDown() override
    {
        std::filesystem::remove_all(root);
        DestroyFileSystem();
    }
    // An uncompressed archive of 8 data bytes "abcdefgh" with the given nodes (path, offset, size).
    std::string Write(const std::vector<std::tuple<std::string, uint64_t, uint64_t>>& nodes, const char* name = "test.palvo3d")
    {
        const std::string path = (root / name).string();
        ArchiveStorageWriter writer;
        EXPECT_TRUE(writer.Open(path.c_str(), true, false));
        EXPECT_TRUE(writer.BeginBlock(false, kCompressionNone, 0, 1024));
        EXPECT_TRUE(writer.AddData("abcdefgh", 8));
        // The writer has to accept these nodes as given, even with `..` in the path or a range
        // past the 8 bytes, because the broken directories are built through it.
        for (const auto& [name, offset, size] : nodes)
            EXPECT_TRUE(writer.AddNode(name.c_str(), 0, offset, size));
        uint32_t crc = 0;
        EXPECT_TRUE(writer.Finish(&crc));
        return path;
    }
    std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::path root;
};
}

TEST_F(DumpArchiveTest, NodesNamingPlacesOutsideTheFolderAreNotExtracted)
{
    // The good nodes stand first and last around the refused ones: offset 0, size 3 is "abc" and
    // offset 7, size 1 is "h".
    const std::string archive = Write({{"a/b", 0, 3}, {"../escape", 3, 1}, {"/absolute", 4, 1}, {"c/./d", 5, 1}, {"e//f", 6, 1}, {"last", 7, 1}});
    ASSERT_TRUE(IsArchiveFile(archive));
    EXPECT_EQ(DumpArchive(archive, (root / "out").string()), 1) << "a refused node fails the command";
    EXPECT_EQ(Read(root / "out" / "a" / "b"), "abc");
    EXPECT_EQ(Read(root / "out" / "last"), "h") << "the nodes after a refused one are still written";
    EXPECT_FALSE(std::filesystem::exists(root / "escape"));
    EXPECT_FALSE(std::filesystem::exists("/absolute"));
    // Not even the parent folder `c` may be left behind, so the path has to be refused before its
    // directories are created.
    EXPECT_FALSE(std::filesystem::exists(root / "out" / "c"));
    EXPECT_FALSE(std::filesystem::exists(root / "out" / "e"));
}

TEST_F(DumpArchiveTest, ANodePastTheDataIsRefusedWithoutReading)
{
    // `huge` starts inside the data at offset 4, so a check of the offset alone would let it
    // through; its end is what lies past byte 8.
    const std::string archive = Write({{"inside", 0, 4}, {"huge", 4, 1ull << 40}});
    EXPECT_EQ(DumpArchive(archive, (root / "out").string()), 1);
    EXPECT_EQ(Read(root / "out" / "inside"), "abcd");
    EXPECT_FALSE(std::filesystem::exists(root / "out" / "huge"));
    // An offset and size whose sum wraps around.
    const std::string wrapping = Write({{"wrapping", ~0ull - 2, 4}}, "wrapping.palvo3d");
    // The offset is 2^64 - 3, and adding 4 gives 1 in 64 bits, which would pass a plain "end <= 8"
    // test.
    EXPECT_EQ(DumpArchive(wrapping, (root / "out").string()), 1);
    EXPECT_FALSE(std::filesystem::exists(root / "out" / "wrapping"));
    EXPECT_FALSE(IsArchiveFile((root / "out" / "inside").string()));
}
