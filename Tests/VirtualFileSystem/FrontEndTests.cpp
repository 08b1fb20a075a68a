/*
 * Drives the file system front end as a caller would, with real files in a test folder and a
 * memory file system behind paths that contain "mem:". A path is wrapped in an entry, the entry is
 * matched to a handler, and the operation runs there; copies and moves may span two handlers.
 * Mounts and the current directory belong to the whole process, so a test has to mount the memory
 * file system before it uses such a path. That mount disappears with its last file, which is why
 * some tests mount it again halfway through.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Tests/Common/AfterEachTest.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

namespace
{
// The front end is the process's: each test of the program starts from a fresh one (no memory
// files or mounts of the test before).
[[maybe_unused]] const bool kFreshFileSystem = palvo_test::AfterEachTest([] { DestroyFileSystem(); });

// Points at the list of the capture that is alive. The console callback is a plain function
// without captures, so this is its way to the list.
std::vector<std::string>* s_Console;

// Collects console lines while alive.
struct ConsoleCapture
{
    std::vector<std::string> lines;
    ConsoleCapture()
    {
        s_Console = &lines;
        SetConsoleLogCallback([](int, const char* format, va_list args) {
            // Lines longer than 2047 characters are cut here, so expected texts have to stay below
            // that.
            char buffer[2048];
            std::vsnprintf(buffer, sizeof(buffer), format, args);
            s_Console->push_back(buffer);
            return 0;
        });
    }
    // Removes the callback before the list is destroyed, so no later line is written through the
    // old pointer.
    ~ConsoleCapture() { SetConsoleLogCallback(nullptr); }
};
}

TEST(FrontEnd, EntryPathsAreNormalisedAndCut)
{
    FileEntry slashes("C:\\data\\level0");
    EXPECT_STREQ(slashes.Path(), "C:/data/level0");
    EXPECT_STREQ(slashes.GetLastPathComponent(), "level0");

    // Longer than an entry can hold. The path is cut without an error, leaving room for the
    // terminating zero.
    const std::string longPath(1500, 'a');
    FileEntry cut(longPath.c_str());
    EXPECT_EQ(std::strlen(cut.Path()), FileEntry::kMaxPath - 1);

    FileEntry copy = slashes;
    EXPECT_STREQ(copy.Path(), "C:/data/level0");
    EXPECT_EQ(copy.GetFileSystemHandler(), slashes.GetFileSystemHandler());
}

TEST(FrontEnd, HandlersAreChosenByPrefixNewestFirst)
{
    FileSystem& fs = GetFileSystem();
    FileSystemHandler* local = fs.GetRootHandler();
    EXPECT_STREQ(local->GetName(), "Local");
    // With nothing mounted the root handler takes every path, even one that begins with "mem:".
    EXPECT_EQ(FileEntry("mem:/a").GetFileSystemHandler(), local) << "not mounted yet";

    MemoryFileSystem* memory = fs.MountMemoryFileSystem();
    EXPECT_EQ(fs.MountMemoryFileSystem(), memory);
    // The root handler is not part of this list, so the memory file system alone makes the count
    // 1.
    EXPECT_EQ(fs.GetMountedHandlers().size(), 1u) << "mounted once";

    struct Case
    {
        const char* path;
        FileSystemHandler* handler;
    };
    const Case cases[] = {
        {"mem:/Data/File.txt", memory},
        {"/folder/x.mem:y", memory},   // the root name anywhere in the path
        {"/folder/file", local},
        {"relative/file", local},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileEntry(c.path).GetFileSystemHandler(), c.handler) << c.path;

    // A second handler that claims the same paths serves them while it is mounted.
    MemoryFileSystem second("mem:");
    fs.Mount(&second);
    // The second mount adds another record of the same handler, and the single Unmount below must
    // remove both. A record left behind would point at a local object after the test ends.
    fs.Mount(&second);
    EXPECT_EQ(FileEntry("mem:/a").GetFileSystemHandler(), &second);
    fs.Unmount(&second);
    EXPECT_EQ(fs.GetMountedHandlers().size(), 1u) << "both mounts removed";
    EXPECT_EQ(FileEntry("mem:/a").GetFileSystemHandler(), memory);

    EXPECT_TRUE(IsAbsoluteFilePath("mem:/x"));
    // A path of the memory file system is already absolute, so no current directory is put in
    // front of it.
    EXPECT_EQ(ResolveAbsolutePath("mem:/x"), "mem:/x");
    EXPECT_TRUE(IsAbsoluteFilePath("/x"));
    EXPECT_FALSE(IsAbsoluteFilePath("x"));
}

TEST(FrontEnd, ChainTriesNewestMemberFirst)
{
    TestFolder dir;
    WriteText(dir / "both", "local");
    WriteText(dir / "only-local", "only local");

    FileSystem& fs = GetFileSystem();
    LocalFileSystemHandler& local = fs.GetLocalFileSystem();
    // This overlay is never mounted; it is reached directly here and later through the chain.
    MemoryFileSystem overlay("mem:");
    {
        // The overlay holds the same path under its own key.
        FileEntry e((dir / "both").c_str());
        // Opened on the overlay itself, so the local file at the same path keeps its own content.
        ASSERT_TRUE(overlay.Open(e, kWritePermission, 0));
        uint64_t written = 0;
        overlay.Write(e, 7, "overlay", &written);
        overlay.Close(e);
    }
    HandlerChain chain;
    // Order matters: the member added last is asked first, so the overlay hides local files of the
    // same name.
    chain.AddHandler(&local);
    chain.AddHandler(&overlay);
    EXPECT_STREQ(chain.GetName(), "Chain");

    FileEntry both((dir / "both").c_str());
    // Every entry in this test is attached to the chain before the chain is asked about it.
    chain.AttachEntry(both);
    // The sizes tell the members apart: "overlay" has 7 bytes and "local" has 5.
    EXPECT_EQ(chain.Size(both), 7u) << "the newest member that has the path answers";
    ASSERT_TRUE(chain.Open(both, kReadPermission, 0));
    EXPECT_EQ(both.GetAccessorHandler(), &overlay) << "reads go straight to the member that opened it";
    char buffer[16] = {};
    uint64_t n = 0;
    ASSERT_TRUE(both.GetAccessorHandler()->Read(both, sizeof(buffer), buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "overlay");
    both.GetAccessorHandler()->Close(both);

    FileEntry localOnly((dir / "only-local").c_str());
    chain.AttachEntry(localOnly);
    // The overlay does not have this path, so the search goes on to the local member, whose text
    // is 10 bytes long.
    EXPECT_EQ(chain.Size(localOnly), 10u);
    ASSERT_TRUE(chain.Open(localOnly, kReadPermission, 0));
    EXPECT_EQ(localOnly.GetAccessorHandler(), &local);
    localOnly.GetAccessorHandler()->Close(localOnly);

    FileEntry missing((dir / "missing").c_str());
    chain.AttachEntry(missing);
    EXPECT_FALSE(chain.Exists(missing));
    // A missing file has size 0, just like an empty one, so Exists is needed to tell them apart.
    EXPECT_EQ(chain.Size(missing), 0u);

    FileSystemEntryArray items;
    uint32_t counter = 0;
    FileEntry folder(dir.Path().c_str());
    chain.AttachEntry(folder);
    EXPECT_FALSE(chain.Enumerate(folder, items, 0, counter, 0)) << "a chain lists into the array and answers false";
    // Both members hold "both", yet the count is two and not three.
    EXPECT_EQ(items.size(), 2u);
}

TEST(FrontEnd, PlayerDataArchiveMountFailuresKeepTheRoot)
{
    TestFolder dir;
    FileSystem& fs = GetFileSystem();
    FileSystemHandler* root = fs.GetRootHandler();
    {
        // Each capture has its own scope, so its list starts empty and holds only the lines of
        // that step.
        ConsoleCapture console;
        MountPlayerDataArchive(fs, dir.Path(), dir / "data.palvo3d");
        EXPECT_TRUE(console.lines.empty()) << "a missing archive is silent";
    }
    WriteText(dir / "data.palvo3d", "not an archive");
    {
        ConsoleCapture console;
        fs.MountPlayerDataArchive(dir.Path(), dir / "data.palvo3d");
        // The archive reader's own error comes first, then why the archive is not used.
        ASSERT_EQ(console.lines.size(), 3u);
        EXPECT_NE(console.lines[0].find("Unable to read header from archive file: " + (dir / "data.palvo3d")), std::string::npos);
        EXPECT_EQ(console.lines[1], "The player data archive '" + (dir / "data.palvo3d") + "' cannot be used: it is no archive this player reads (14 bytes).\n");
        EXPECT_EQ(console.lines[2], "Failed to install Player data archive: " + (dir / "data.palvo3d") + "!\n") << "a line of its own";
    }
    // A failed mount must leave the same root handler in place, or ordinary file access would
    // break afterwards.
    EXPECT_EQ(fs.GetRootHandler(), root);
    EXPECT_FALSE(fs.IsPlayerDataArchiveMounted());
}

TEST(FrontEnd, FreeFunctionsOnLocalFiles)
{
    TestFolder dir;
    WriteText(dir / "a.txt", "hello");
    EXPECT_TRUE(FileExists(dir / "a.txt"));
    EXPECT_FALSE(FileExists(dir.Path())) << "a folder is no file";
    EXPECT_TRUE(IsDirectoryCreated(dir.Path()));
    EXPECT_EQ(GetFileLength(dir / "a.txt"), 5);
    EXPECT_EQ(ReadText(dir / "a.txt"), "hello");

    char buffer[3] = {};
    // Reads 3 bytes from offset 2, so "hello" gives "llo".
    EXPECT_TRUE(ReadFromFile(dir / "a.txt", buffer, 2, 3));
    EXPECT_EQ(std::string(buffer, 3), "llo");

    WriteText(dir / "empty", "");
    // Starts with old content to show that reading an empty file succeeds and clears the string.
    std::string text = "old";
    EXPECT_TRUE(ReadStringFromFile(&text, dir / "empty"));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(ReadStringFromFile(&text, dir / "missing"));

    EXPECT_TRUE(CreateDirectory(dir / "sub"));
    EXPECT_TRUE(CreateDirectory(dir / "sub")) << "an existing folder";
    EXPECT_FALSE(CreateDirectory(dir / "a.txt")) << "a file is in the way";
    {
        ConsoleCapture console;
        // Makes a single level only, so a missing parent is an error, unlike with
        // CreateDirectoryRecursive.
        EXPECT_FALSE(CreateDirectory(dir / "no/such/parent"));
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_EQ(console.lines[0], "CreateDirectory '" + (dir / "no/such/parent") + "' failed: \n");
    }

    std::set<std::string> paths;
    EXPECT_TRUE(GetFolderContentsAtPath(dir.Path(), paths));
    // The results are full paths, not bare names, and folders are listed along with files.
    EXPECT_EQ(paths, (std::set<std::string>{dir / "a.txt", dir / "empty", dir / "sub"}));
    EXPECT_TRUE(GetFolderContentsAtPath(dir / "missing", paths)) << "an unlistable path still answers true";

    // Relative paths resolve against the current directory.
    GetFileSystem().SetCurrentDirectory(dir.Path());
    EXPECT_TRUE(FileExists("a.txt"));
    // The call returns the directory it replaces. Resetting it also keeps later relative paths
    // from resolving against this test's folder.
    EXPECT_EQ(GetFileSystem().SetCurrentDirectory(""), dir.Path());

    EXPECT_TRUE(DeleteFileOrDirectory(dir / "sub"));
    EXPECT_FALSE(IsDirectoryCreated(dir / "sub"));
}

TEST(FrontEnd, FileHandleKeepsItsPosition)
{
    TestFolder dir;
    File file;
    // Opening for reading and writing creates the missing file, while opening for reading alone
    // fails, as the end of the test shows.
    ASSERT_TRUE(file.Open(dir / "f", kReadWritePermission));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("abcdef", 6));
    EXPECT_EQ(file.GetPosition(), 6u);
    EXPECT_EQ(file.GetFileLength(), 6u);
    char buffer[8] = {};
    // This form takes an offset first. Reading 3 bytes from offset 2 also moves the position, to
    // 5.
    EXPECT_EQ(file.Read(2, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "cde");
    // Eight bytes are asked for and one is left, so the result is a short count and not an error.
    EXPECT_EQ(file.Read(buffer, 8), 1u) << "sequential read goes on from position 5";
    EXPECT_EQ(buffer[0], 'f');
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());

    File missing;
    EXPECT_FALSE(missing.Open(dir / "none", kReadPermission));
    EXPECT_FALSE(missing.IsOpen());
}

TEST(FrontEnd, CopyTreesAndFiles)
{
    TestFolder dir;
    // Parents come first, because each call makes one level.
    CreateDirectory(dir / "src");
    CreateDirectory(dir / "src/deep");
    CreateDirectory(dir / "src/empty");
    WriteText(dir / "src/one", "1");
    WriteText(dir / "src/deep/two", "22");
    WriteText(dir / "src/zero", "");

    ASSERT_TRUE(CopyFileOrDirectory(dir / "src", dir / "dst"));
    EXPECT_EQ(ReadText(dir / "dst/one"), "1");
    EXPECT_EQ(ReadText(dir / "dst/deep/two"), "22");
    // Empty folders and files of zero length have no bytes to copy, so they are checked separately
    // to show that they are still created.
    EXPECT_TRUE(IsDirectoryCreated(dir / "dst/empty"));
    EXPECT_TRUE(FileExists(dir / "dst/zero"));
    EXPECT_EQ(GetFileLength(dir / "dst/zero"), 0);

    // Replacing removes what the destination held before.
    WriteText(dir / "dst2", "a file in the way");
    // The destination is a plain file and the source a folder, so the file has to go before the
    // folder can take its name.
    ASSERT_TRUE(CopyFileOrDirectory(dir / "src/deep", dir / "dst2", kCopyReplaceExisting));
    EXPECT_EQ(ReadText(dir / "dst2/two"), "22");

    // Between handlers the bytes are streamed.
    GetFileSystem().MountMemoryFileSystem();
    // The mount above must come first; without it "mem:/two" would be handed to the root handler
    // as a local path.
    ASSERT_TRUE(CopyFileOrDirectory(dir / "src/deep/two", "mem:/two"));
    EXPECT_EQ(ReadText("mem:/two"), "22");
    ASSERT_TRUE(CopyFileOrDirectory("mem:/two", dir / "back"));
    EXPECT_EQ(ReadText(dir / "back"), "22");
    EXPECT_FALSE(CopyFileOrDirectory(dir / "missing", dir / "nothing"));
}

TEST(FrontEnd, MoveFallsBackToCopyAndDelete)
{
    TestFolder dir;
    GetFileSystem().MountMemoryFileSystem();
    WriteText(dir / "a", "A");
    // Both paths belong to the local handler, so no data has to pass between handlers.
    ASSERT_TRUE(MoveFileOrDirectory(dir / "a", dir / "b"));
    EXPECT_FALSE(FileExists(dir / "a"));
    EXPECT_EQ(ReadText(dir / "b"), "A");

    // Memory to local: a rename is impossible, so the data are copied and the source deleted.
    WriteText("mem:/m", "memory");
    ASSERT_TRUE(MoveFileOrDirectory("mem:/m", dir / "from-memory"));
    EXPECT_EQ(ReadText(dir / "from-memory"), "memory");
    EXPECT_FALSE(FileExists("mem:/m"));

    // With a backup requested, the old destination is set aside and dropped after success. (The
    // memory file system unmounted itself when its last file went.)
    GetFileSystem().MountMemoryFileSystem();
    WriteText("mem:/n", "new");
    // The destination still holds "A" from the first move. Afterwards it must hold the new text,
    // and no .bak file may remain.
    ASSERT_TRUE(MoveFileOrDirectory("mem:/n", dir / "b", kMoveKeepBackup));
    EXPECT_EQ(ReadText(dir / "b"), "new");
    EXPECT_FALSE(FileExists(dir / "b.bak"));

    // A directory moved across handlers.
    GetFileSystem().MountMemoryFileSystem();
    CreateDirectory(dir / "tree");
    WriteText(dir / "tree/x", "x");
    // The move can count as done only when the tree can be read at its new place and the source
    // folder is gone. No tree.tmp may be left over either.
    ASSERT_TRUE(MoveFileOrDirectory(dir / "tree", "mem:/tree"));
    EXPECT_EQ(ReadText("mem:/tree/x"), "x");
    EXPECT_FALSE(IsDirectoryCreated(dir / "tree"));
    EXPECT_FALSE(IsDirectoryCreated(dir / "tree.tmp"));

    EXPECT_FALSE(MoveFileOrDirectory(dir / "missing", dir / "c"));
}

TEST(FrontEnd, DeletingTheLastMemoryFileUnmountsTheMemoryFileSystem)
{
    FileSystem& fs = GetFileSystem();
    fs.MountMemoryFileSystem();
    WriteText("mem:/only", "x");
    EXPECT_EQ(fs.GetMountedHandlers().size(), 1u);
    // Removing the only file also removes the mount, so code that wants to use "mem:" paths
    // afterwards has to mount the memory file system again.
    EXPECT_TRUE(fs.Delete("mem:/only", false));
    EXPECT_TRUE(fs.GetMountedHandlers().empty());
}
