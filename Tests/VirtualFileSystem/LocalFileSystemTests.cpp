#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Folders/PlatformFolders.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

namespace
{
LocalFileSystemHandler& Local()
{
    return GetFileSystem().GetLocalFileSystem();
}

// Another open file description holding a flock, as another process would.
struct OtherHolder
{
    int fd;
    OtherHolder(const std::string& path, int operation) : fd(::open(path.c_str(), O_RDWR)) { ::flock(fd, operation); }
    ~OtherHolder() { ::close(fd); }
};
}

TEST(LocalFileSystem, OpenPermissions)
{
    TestFolder dir;
    WriteText(dir / "ten", "0123456789");
    struct Case
    {
        const char* name;
        FilePermission permission;
        bool opens;
        FileError error;
        uint64_t position;   // right after the open
        uint64_t sizeAfter;  // of the file once closed
    };
    const Case cases[] = {
        {"ten", kReadPermission, true, kFileOK, 0, 10},
        {"missing-read", kReadPermission, false, kFileNotFound, 0, 0},
        {"missing-rw", kReadWritePermission, true, kFileOK, 0, 0},   // created
        {"ten", kWritePermission, true, kFileOK, 0, 0},              // truncated
    };
    for (const Case& c : cases)
    {
        FileEntry e((dir / c.name).c_str());
        EXPECT_EQ(Local().Open(e, c.permission, 0), c.opens) << c.name;
        EXPECT_EQ(e.GetError(), c.error) << c.name;
        EXPECT_EQ(Local().Tell(e), c.position) << c.name;
        EXPECT_TRUE(Local().Close(e));
        EXPECT_EQ(e.GetHandle(), nullptr);
        EXPECT_EQ(GetFileLength(dir / c.name), static_cast<int64_t>(c.sizeAfter)) << c.name;
    }

    WriteText(dir / "ten", "0123456789");
    FileEntry append((dir / "ten").c_str());
    ASSERT_TRUE(Local().Open(append, kAppendPermission, 0));
    EXPECT_EQ(Local().Tell(append), 10u) << "append starts at the old length";
    Local().Close(append);

    FileEntry folder(dir.Path().c_str());
    EXPECT_FALSE(Local().Open(folder, kWritePermission, 0));
    EXPECT_EQ(folder.GetError(), kFileIOError) << "a folder cannot be written";
    EXPECT_TRUE(Local().Close(folder)) << "closing an entry that is not open is harmless";
}

// A FIFO (no writer: a blocking open would wait for ever) or a device in a data file's place is
// refused at once for reading, with the path in the message; writing and folders are as before.
TEST(LocalFileSystem, ReadingOpensRegularFilesOnly)
{
    TestFolder dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
    static std::string s_Console;
    s_Console.clear();
    SetConsoleLogCallback([](int, const char* format, va_list args) {
        char line[1024];
        std::vsnprintf(line, sizeof(line), format, args);
        s_Console += line;
        return 0;
    });
    for (const char* name : {"fifo", "zero"})
    {
        FileEntry e((dir / name).c_str());
        EXPECT_FALSE(Local().Open(e, kReadPermission, 0)) << name;
        EXPECT_EQ(e.GetError(), kFileNotRegular) << name;
        EXPECT_EQ(e.GetHandle(), nullptr) << name;
        EXPECT_NE(s_Console.find("'" + (dir / name) + "' is not a regular file"), std::string::npos) << s_Console;
    }
    SetConsoleLogCallback(nullptr);
    WriteText(dir / "plain", "abc");
    FileEntry plain((dir / "plain").c_str());
    ASSERT_TRUE(Local().Open(plain, kReadPermission, 0));
    char bytes[3] = {};
    uint64_t read = 0;
    EXPECT_TRUE(Local().Read(plain, 3, bytes, &read)) << "the descriptor reads blocking again";
    EXPECT_EQ(read, 3u);
    Local().Close(plain);
}

TEST(LocalFileSystem, ReadSeekAndLength)
{
    TestFolder dir;
    WriteText(dir / "ten", "0123456789");
    FileAccessor a;
    ASSERT_TRUE(a.Open((dir / "ten").c_str(), kReadWritePermission));
    EXPECT_EQ(a.Size(), 10u);

    char buffer[16];
    uint64_t n = 99;
    EXPECT_TRUE(a.Seek(-4, kEnd));
    EXPECT_EQ(a.Tell(), 6u);
    EXPECT_TRUE(a.Read(sizeof(buffer), buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "6789");
    EXPECT_FALSE(a.Read(sizeof(buffer), buffer, &n)) << "end of file";
    EXPECT_EQ(a.GetEntry().GetError(), kFileOK) << "end of file is no error";
    EXPECT_TRUE(a.ReadAt(10, 4, buffer, &n));
    EXPECT_EQ(n, 0u);

    EXPECT_TRUE(a.Seek(2, kBeginning));
    EXPECT_TRUE(a.Seek(1, kCurrent));
    EXPECT_EQ(a.Tell(), 3u);
    EXPECT_TRUE(a.WriteAt(8, 4, "WXYZ", &n));
    EXPECT_EQ(a.Size(), 12u);
    EXPECT_TRUE(a.SetLength(3));
    EXPECT_EQ(a.Size(), 3u);
    EXPECT_TRUE(a.Close());
    EXPECT_EQ(ReadText(dir / "ten"), "012");

    FileEntry e((dir / "ten").c_str());
    EXPECT_NE(Local().GetLastModified(e).low, 0u);
    FileEntry missing((dir / "missing").c_str());
    EXPECT_EQ(Local().GetLastModified(missing).low, 0u);
    EXPECT_EQ(Local().Size(missing), 0u);
    EXPECT_FALSE(Local().ReadAt(missing, 0, 1, buffer, &n)) << "not open";
}

// A positional read leaves the position after the bytes it read, whatever the stream did before;
// a read-only file and a writable one behave alike.
TEST(LocalFileSystem, PositionalReadsMoveThePosition)
{
    TestFolder dir;
    WriteText(dir / "ten", "0123456789");
    struct Step
    {
        char op;   // 'a' ReadAt(at, count), 'r' Read(count), 's' Seek(at)
        uint64_t at;
        uint64_t count;
        const char* expected;
        uint64_t tell;
    };
    const Step steps[] = {
        {'r', 0, 2, "01", 2},  {'a', 6, 3, "678", 9}, {'r', 0, 2, "9", 10}, {'a', 1, 2, "12", 3},
        {'a', 8, 5, "89", 10}, {'s', 4, 0, "", 4},    {'a', 0, 1, "0", 1},  {'r', 0, 3, "123", 4},
        {'a', 12, 2, "", 12},
    };
    for (FilePermission permission : {kReadPermission, kReadWritePermission})
    {
        FileAccessor a;
        ASSERT_TRUE(a.Open((dir / "ten").c_str(), permission));
        for (const Step& step : steps)
        {
            char buffer[8] = {};
            uint64_t n = 99;
            if (step.op == 'a')
                EXPECT_TRUE(a.ReadAt(step.at, step.count, buffer, &n));
            else if (step.op == 'r')
                a.Read(step.count, buffer, &n);
            else
            {
                EXPECT_TRUE(a.Seek(static_cast<int64_t>(step.at), kBeginning));
                n = 0;
            }
            EXPECT_EQ(std::string(buffer, n), step.expected) << permission << " " << step.op << step.at;
            EXPECT_EQ(a.Tell(), step.tell) << permission << " " << step.op << step.at;
        }
        EXPECT_TRUE(a.Close());
    }
}

TEST(LocalFileSystem, PathHelpers)
{
    ::setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(Local().ToAbsolutePath("~/x"), "/home/tester/x");
    EXPECT_EQ(Local().ToAbsolutePath("/abs"), "/abs");
    GetFileSystem().SetCurrentDirectory("/d");
    EXPECT_EQ(Local().ToAbsolutePath("x"), "/d/x");
    EXPECT_EQ(ResolveAbsolutePath("x"), "/d/x");
    ResetCurrentDirectory();

    struct Case
    {
        const char* path;
        bool known;
        const char* parent;
    };
    const Case cases[] = {
        {"/a/b/", true, "/a"},
        {"/a", true, ""},
        {"a\\b", true, "a"},
        {"name", false, "unchanged"},
    };
    for (const Case& c : cases)
    {
        std::string parent = "unchanged";
        EXPECT_EQ(Local().GetParentDirectory(c.path, parent), c.known) << c.path;
        EXPECT_EQ(parent, c.parent) << c.path;
    }
    EXPECT_STREQ(Local().GetLastPathComponent("plain"), "plain");
    EXPECT_STREQ(Local().GetLastPathComponent("a\\b"), "b");
    EXPECT_STREQ(Local().GetLastPathComponent("/a/b"), "b");
}

TEST(LocalFileSystem, CreateAndDelete)
{
    TestFolder dir;
    WriteText(dir / "f", "data");
    FileEntry f((dir / "f").c_str());
    EXPECT_TRUE(Local().CreateFile(f));
    EXPECT_EQ(GetFileLength(dir / "f"), 0) << "an existing file is emptied";

    FileEntry sub((dir / "sub").c_str());
    EXPECT_TRUE(Local().CreateDirectory(sub));
    EXPECT_FALSE(Local().CreateDirectory(sub)) << "already there";
    FileEntry orphan((dir / "x/y").c_str());
    EXPECT_FALSE(Local().CreateDirectory(orphan));
    EXPECT_EQ(orphan.GetError(), kFileNotFound);

    WriteText(dir / "sub/inner", "1");
    EXPECT_FALSE(Local().Delete(sub, false)) << "not empty";
    EXPECT_TRUE(IsDirectoryCreated(dir / "sub"));

    // A link to a folder is removed as a link; the folder it names stays.
    ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "link").c_str()), 0);
    FileEntry link((dir / "link").c_str());
    EXPECT_TRUE(Local().IsSymLink(link));
    EXPECT_TRUE(Local().IsDirectory(link));
    FileEntry target;
    EXPECT_TRUE(Local().ResolveSymLink(link, target));
    EXPECT_EQ(std::string(target.Path()), dir / "sub");
    EXPECT_TRUE(Local().ResolveSymLink(f, target));
    EXPECT_EQ(std::string(target.Path()), dir / "f");
    EXPECT_TRUE(Local().Delete(link, true));
    EXPECT_FALSE(link.Exists());
    EXPECT_TRUE(FileExists(dir / "sub/inner"));

    EXPECT_TRUE(Local().Delete(sub, true));
    EXPECT_FALSE(sub.Exists());
    FileEntry missing((dir / "missing").c_str());
    EXPECT_FALSE(Local().Delete(missing, false));
    EXPECT_EQ(missing.GetError(), kFileNotFound);

    EXPECT_TRUE(Local().IsAccessible(f, kReadPermission));
    EXPECT_FALSE(Local().IsAccessible(f, kWritePermission));
    EXPECT_FALSE(Local().IsAccessible(missing, kReadPermission));
}

TEST(LocalFileSystem, LocksAndInUse)
{
    TestFolder dir;
    WriteText(dir / "f", "abc");
    FileEntry entry((dir / "f").c_str());
    EXPECT_FALSE(IsFileInUse(dir / "f"));
    {
        OtherHolder other(dir / "f", LOCK_EX);
        EXPECT_TRUE(IsFileInUse(dir / "f"));
        EXPECT_TRUE(IsFileInUse(dir.Path())) << "a folder is in use when a file inside it is";
        EXPECT_FALSE(entry.Lock(kFileLockExclusive));
        EXPECT_EQ(entry.GetHandle(), nullptr) << "a refused lock leaves the entry closed";
        EXPECT_FALSE(entry.Lock(kFileLockShared));
    }
    {
        OtherHolder other(dir / "f", LOCK_SH);
        EXPECT_TRUE(entry.Lock(kFileLockShared)) << "shared locks go together";
        EXPECT_TRUE(entry.Lock(kFileLockUnlock));
        EXPECT_EQ(entry.GetHandle(), nullptr);
    }
    EXPECT_FALSE(entry.Lock(kFileLockUnlock)) << "nothing to release";

    // The locked file is read and written through the accessor the lock hands over.
    FileAccessor accessor;
    ASSERT_TRUE(entry.Lock(kFileLockExclusive, &accessor));
    EXPECT_TRUE(IsFileInUse(dir / "f"));
    char buffer[3];
    uint64_t n = 0;
    EXPECT_TRUE(accessor.ReadAt(0, 3, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "abc");
    EXPECT_TRUE(accessor.WriteAt(3, 1, "d", &n));
    EXPECT_TRUE(entry.Lock(kFileLockUnlock));
    EXPECT_FALSE(IsFileInUse(dir / "f"));
    EXPECT_EQ(ReadText(dir / "f"), "abcd");

    ASSERT_TRUE(entry.Lock(kFileLockExclusive));
    File file;
    EXPECT_TRUE(file.Open(dir / "f", kReadPermission)) << "advisory: opening still works";
    EXPECT_FALSE(file.Lock(kFileLockExclusive));
    entry.Lock(kFileLockUnlock);
}

TEST(LocalFileSystem, EnumerateWithFilters)
{
    TestFolder dir;
    CreateDirectory(dir / "plain");
    CreateDirectory(dir / ".hidden");
    WriteText(dir / "file", "1");
    WriteText(dir / ".dotfile", "1");
    WriteText(dir / "plain/inner", "1");
    WriteText(dir / ".hidden/secret", "1");

    auto list = [&](uint32_t recursive, uint32_t flags) {
        FileSystemEntryArray items;
        EXPECT_TRUE(GetFileSystem().Enumerate(dir.Path().c_str(), items, recursive, flags));
        std::set<std::string> names;
        for (const FileSystemEntry& item : items)
            names.insert(item.Path() + dir.Path().size() + 1);
        return names;
    };
    typedef std::set<std::string> Names;
    EXPECT_EQ(list(0, 0), (Names{"plain", ".hidden", "file", ".dotfile"}));
    EXPECT_EQ(list(1, 0), (Names{"plain", ".hidden", "file", ".dotfile", "plain/inner", ".hidden/secret"}));
    EXPECT_EQ(list(1, kSkipDotNames), (Names{"plain", "file", "plain/inner"}));
    EXPECT_EQ(list(1, kSkipDirectories), (Names{".hidden", "file", ".dotfile", ".hidden/secret"})) << "skipped folders are not entered";
    EXPECT_EQ(list(0, kSkipHiddenFiles | kSkipHiddenDirectories), (Names{"plain", "file"}));
    EXPECT_EQ(list(0, kSkipFiles), (Names{"plain", ".hidden", ".dotfile"}));

    FileSystemEntryArray items;
    GetFileSystem().Enumerate(dir.Path().c_str(), items, 0, kSkipFiles | kSkipHiddenFiles | kSkipHiddenDirectories);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].isDirectory);
    EXPECT_FALSE(items[0].isHidden);
    EXPECT_NE(items[0].lastModified.low, 0u);

    EXPECT_FALSE(GetFileSystem().Enumerate((dir / "missing").c_str(), items, 0, 0));
}

TEST(LocalFileSystem, MoveAcrossDevicesFallsBackToCopy)
{
    TestFolder dir;
    struct stat here, shm;
    if (::stat(dir.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    const std::string other = "/dev/shm/palvo-vfs-move-" + std::to_string(::getpid());
    WriteText(dir / "f", "moved");
    FileEntry from((dir / "f").c_str());
    FileEntry to(other.c_str());
    EXPECT_FALSE(Local().MoveFile(from, to));
    EXPECT_EQ(from.GetError(), kFileCrossDevice);
    ASSERT_TRUE(MoveFileOrDirectory(dir / "f", other));
    EXPECT_EQ(ReadText(other), "moved");
    EXPECT_FALSE(FileExists(dir / "f"));
    DeleteFileOrDirectory(other);
}

TEST(LocalFileSystem, ApplicationAndUserFolders)
{
    TestFolder dir;
    SetPlayerDataFolder("/apps/game/Data");
    EXPECT_EQ(GetFileSystem().GetApplicationContentsPath(), "/apps/game");
    EXPECT_EQ(Local().GetDataPath(), "/apps/game/Data");
    EXPECT_EQ(Local().GetManagedPath(), "/apps/game/Data/Managed");
    ClearPlayerDataFolder();
    EXPECT_NE(Local().GetApplicationPath(), "/apps/game");

    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    EXPECT_EQ(Local().GetCachesPath(), dir / "cache/palvo3d");
    EXPECT_TRUE(IsDirectoryCreated(dir / "cache/palvo3d"));

    static std::vector<std::string> lines;
    SetConsoleLogCallback([](int, const char* format, va_list args) {
        char buffer[2048];
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        lines.push_back(buffer);
        return 0;
    });
    ::setenv("HOME", dir.Path().c_str(), 1);
    EXPECT_EQ(Local().GetUserConfigPath(), dir / ".config/palvo3d");
    EXPECT_FALSE(IsDirectoryCreated(dir / ".config/palvo3d")) << "only the last level is made";
    CreateDirectory(dir / ".config");
    lines.clear();
    EXPECT_EQ(Local().GetUserAppDataPath(), dir / ".config/palvo3d");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Creating user config folder: " + (dir / ".config/palvo3d") + "\n");
    struct stat st;
    ASSERT_EQ(::stat((dir / ".config/palvo3d").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    lines.clear();
    Local().GetUserConfigPath();
    EXPECT_TRUE(lines.empty()) << "an existing folder is not announced";
    SetConsoleLogCallback(nullptr);

    ::setenv("HOME", "", 1);
    EXPECT_EQ(Local().GetUserConfigPath(), "");
}

TEST(LocalFileSystem, BackupExclusionFlags)
{
    TestFolder dir;
    WriteText(dir / "f", "x");
    if (!PalvoSetSkipBackupAttribute(dir / "f", false) && !PalvoSetSkipBackupAttribute(dir / "f", true))
        GTEST_SKIP() << "this file system keeps no user attributes";
    struct Case
    {
        uint32_t mask;
        uint32_t bits;
        bool excluded;   // afterwards, starting from excluded
    };
    const Case cases[] = {
        {kFileFlagDontBackup, 0, false},
        {kFileFlagExcludeFromBackup, kFileFlagExcludeFromBackup, true},
        {kFileFlagTemporary, 0, true},   // bit 1 changes nothing
        {kFileFlagDontBackup | kFileFlagExcludeFromBackup, kFileFlagDontBackup, true},
    };
    for (const Case& c : cases)
    {
        PalvoSetSkipBackupAttribute(dir / "f", true);
        EXPECT_TRUE(SetFileFlags(dir / "f", c.mask, c.bits));
        EXPECT_EQ(PalvoGetSkipBackupAttribute(dir / "f"), c.excluded) << c.mask << "/" << c.bits;
    }
}
