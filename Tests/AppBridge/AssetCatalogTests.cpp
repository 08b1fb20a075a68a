/*
 * Checks read-only access to data assets through paths that start with "res:". Each test builds a
 * small bundle in its own folder, mounts the catalog file system over it, and works through the
 * ordinary file classes, so path routing is tested along with the handler. The system version is
 * set by hand because look-ups depend on it, and console output is captured to show whether a
 * look-up was refused.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Application/DataAsset.h"
#include "Platform/Application/SystemVersion.h"
#include "Platform/Folders/PlatformFolders.h"
#include "Runtime/AppBridge/AssetCatalogFileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

namespace
{
std::vector<std::string> g_Console;

// Expands the format at once, since the argument list is only valid during the call. Text over 511
// characters is cut off.
int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_Console.push_back(buffer);
    return 0;
}

// The bundle is the test's folder; "<bundle>/AssetCatalog" holds the data assets, and a file
// beside the catalog stands for what a path mapping would wrongly reach.
class AssetCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file system has to exist before the catalog can be mounted into it.
        CreateFileSystem();
        PalvoSetBundlePath(folder.Path());
        ASSERT_TRUE(CreateDirectoryRecursive(folder / "AssetCatalog/a"));
        WriteText(folder / "AssetCatalog/hello.txt", "hello");
        WriteText(folder / "AssetCatalog/a/b", "0123456789abcdef");
        WriteText(folder / "AssetCatalog/empty", "");
        WriteText(folder / "secret", "outside");
        ASSERT_TRUE(PlatformSetSystemVersion("9.3"));
        PalvoMountAssetCatalogFileSystem();
        // Lines from an earlier test would spoil the checks for an empty console.
        g_Console.clear();
        SetConsoleLogCallback(&CaptureConsole);
    }
    void TearDown() override
    {
        // The capture ends first, so nothing logged while shutting down is recorded. The catalog
        // is unmounted while the file system still exists.
        SetConsoleLogCallback(nullptr);
        PalvoUnmountAssetCatalogFileSystem();
        DestroyFileSystem();
        PalvoSetBundlePath("");
    }
    TestFolder folder;
};

std::string ReadAll(const char* path)
{
    FileAccessor file;
    if (!file.Open(path, kReadPermission))
        return "<none>";
    std::string text(64, '\0');
    // Starts at a value no asset here has as its length, so a read that fails to store its count
    // is noticed. The 64-byte request is larger than any of the assets, so a short read still has
    // to return true.
    uint64_t n = 99;
    EXPECT_TRUE(file.Read(text.size(), text.data(), &n));
    text.resize(n);
    return text;
}

TEST_F(AssetCatalogTest, NamesAreCatalogKeys)
{
    const struct
    {
        const char* path;
        const char* text;  // "<none>": nothing opens
    } kCases[] = {
        {"res:hello.txt", "hello"},
        {"res://hello.txt", "hello"},
        {"res://a/b", "0123456789abcdef"},
        {"res:a/b", "0123456789abcdef"},
        {"res:empty", ""},
        {"res:", "<none>"},
        {"res:///", "<none>"},
        {"res:missing", "<none>"},
        {"res:a", "<none>"},  // a folder is no asset
        {"res:../secret", "<none>"},
        {"res:a/../../secret", "<none>"},
        {"res:a/..", "<none>"},
        {"res:/etc/passwd", "<none>"},  // the catalog's "etc/passwd", absent
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ReadAll(c.path), c.text);
        FileEntry entry(c.path);
        // The prefix alone decides who handles the path; even names that find nothing must not
        // fall through to the local files.
        EXPECT_STREQ(entry.GetFileSystemHandler()->GetName(), "AssetCatalog");
        const bool exists = std::string(c.text) != "<none>";
        EXPECT_EQ(entry.Exists(), exists);
        // A length of 0 fits both an empty asset and a missing one; only Exists() tells them
        // apart.
        EXPECT_EQ(entry.GetFileLength(), exists ? std::string(c.text).size() : 0u);
    }
    AssetCatalogFileSystemHandler& handler = *PalvoGetAssetCatalogFileSystem();
    EXPECT_EQ(handler.AssetName("res://a/b"), "a/b");
    EXPECT_EQ(handler.AssetName("res/x"), "x");  // after the common prefix "res"
    // The explicit length keeps the null character inside the string; without it the name would
    // end after "a".
    EXPECT_FALSE(PlatformIsCatalogName(std::string("a\0b", 3)));
    EXPECT_TRUE(g_Console.empty());
    // Other paths stay the local file system's.
    EXPECT_STRNE(FileEntry((folder / "secret").c_str()).GetFileSystemHandler()->GetName(), "AssetCatalog");
}

TEST_F(AssetCatalogTest, ReadAndSeekAtTheEdges)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open("res:a/b", kReadPermission));
    EXPECT_EQ(file.Size(), 16u);
    char buffer[32] = {};
    uint64_t n = 99;
    // Reading at or past the end succeeds with a count of 0.
    EXPECT_TRUE(file.ReadAt(16, 4, buffer, &n));
    EXPECT_EQ(n, 0u);
    n = 99;
    EXPECT_TRUE(file.ReadAt(17, 4, buffer, &n));
    EXPECT_EQ(n, 0u);
    // Only 2 of the 8 requested bytes remain after offset 14. The read also moves the file
    // position, to 16.
    EXPECT_TRUE(file.ReadAt(14, 8, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "ef");
    EXPECT_EQ(file.Tell(), 16u);

    EXPECT_TRUE(file.Seek(0, kEnd));
    EXPECT_EQ(file.Tell(), 16u);
    n = 99;
    EXPECT_TRUE(file.Read(4, buffer, &n));  // at the end: true, nothing
    EXPECT_EQ(n, 0u);
    // From the end the offset counts backwards: 16 - 10 = 6. A positive offset therefore stays
    // inside the file.
    EXPECT_TRUE(file.Seek(10, kEnd));
    EXPECT_EQ(file.Tell(), 6u);
    EXPECT_TRUE(file.Read(3, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "678");
    // The read of three bytes ended at 9, and 9 - 2 = 7.
    EXPECT_TRUE(file.Seek(-2, kCurrent));
    EXPECT_EQ(file.Tell(), 7u);
    EXPECT_TRUE(file.Seek(16, kBeginning));
    EXPECT_EQ(file.Tell(), 16u);
    // 16 is the last valid position. A refused seek leaves the position where it was.
    EXPECT_FALSE(file.Seek(17, kBeginning));
    EXPECT_EQ(file.Tell(), 16u);
    EXPECT_FALSE(file.Seek(17, kEnd));
    EXPECT_FALSE(file.Seek(-1, kBeginning));
    EXPECT_EQ(file.Tell(), 16u);
    EXPECT_TRUE(file.Seek(5, static_cast<FileOrigin>(7)));  // unknown origin: back to 0
    EXPECT_EQ(file.Tell(), 0u);

    EXPECT_FALSE(file.Write(1, "x", &n));
    EXPECT_FALSE(file.SetLength(0));
    EXPECT_TRUE(file.Close());
}

TEST_F(AssetCatalogTest, ModifyingFailsAndWriteModesFailBeforeTheLookUp)
{
    // On this version a look-up writes to the console, so an empty console proves that the mode
    // was refused earlier.
    ASSERT_TRUE(PlatformSetSystemVersion("8.4"));
    for (FilePermission mode : {kWritePermission, kReadWritePermission, kAppendPermission})
    {
        FileAccessor file;
        EXPECT_FALSE(file.Open("res:hello.txt", mode));
    }
    EXPECT_TRUE(g_Console.empty());  // no look-up was made
    ASSERT_TRUE(PlatformSetSystemVersion("9.3"));
    FileEntry entry("res:hello.txt");
    EXPECT_FALSE(entry.CreateDirectory());
    EXPECT_FALSE(entry.IsDirectory());
    EXPECT_FALSE(entry.SetFileFlags(1, 1));
    EXPECT_FALSE(GetFileSystem().Delete(entry, false));
    FileEntry other("res:copy");
    EXPECT_FALSE(entry.GetFileSystemHandler()->CopyFile(entry, other));
    EXPECT_EQ(entry.GetError(), kFileNotSupported);
    EXPECT_EQ(ReadText(folder / "AssetCatalog/hello.txt"), "hello");
}

TEST_F(AssetCatalogTest, BeforeSystemNineEveryLookUpSaysSoAndFindsNothing)
{
    ASSERT_TRUE(PlatformSetSystemVersion("8.4"));
    EXPECT_EQ(ReadAll("res:a"), "<none>");
    EXPECT_EQ(ReadAll("res:hello.txt"), "<none>");
    FileEntry entry("res:hello.txt");
    EXPECT_FALSE(entry.Exists());
    // One line per look-up: two from the reads and one from Exists(). Creating the entry logs
    // nothing, and the path is shown without its prefix.
    EXPECT_EQ(g_Console, (std::vector<std::string>{"Asset catalog file system is since iOS9 (path: \"a\")\n",
                                                   "Asset catalog file system is since iOS9 (path: \"hello.txt\")\n",
                                                   "Asset catalog file system is since iOS9 (path: \"hello.txt\")\n"}));
}

TEST_F(AssetCatalogTest, UnmountedPathsAreLocalAgain)
{
    PalvoUnmountAssetCatalogFileSystem();
    EXPECT_EQ(PalvoGetAssetCatalogFileSystem(), nullptr);
    EXPECT_STRNE(FileEntry("res:hello.txt").GetFileSystemHandler()->GetName(), "AssetCatalog");
    PalvoUnmountAssetCatalogFileSystem();  // twice is harmless
}
}
