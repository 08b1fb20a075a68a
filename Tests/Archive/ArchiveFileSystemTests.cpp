/*
 * Checks how archive nodes appear as files: path lookup, reading and seeking, enumeration, and
 * which reader answers when several are mounted. The earlier tests each build their own
 * ArchiveFileSystem and bind entries to it through EntryFor, so they don't go through the global
 * file system. The last two tests do use GetFileSystem(), once with a packed data folder mounted
 * as the player archive and once with bundles under "archive:/". What they mount there is shared
 * state, so the order of mounting, checking and unmounting matters.
 */
#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Archive/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Tests/Archive/ArchiveTestSupport.h"
#include "Tools/palvo-content/Commands.h"

namespace
{
// An entry for the path whose operations go to the given handler.
FileEntry EntryFor(ArchiveFileSystem& fs, const char* path)
{
    FileEntry entry(path);
    // Binds the entry to the local file system under test. An entry built from a path alone finds
    // its handler through GetFileSystem(), as the AssetBundleFileSystem test shows.
    fs.AttachEntry(entry);
    return entry;
}

// Turns an enumeration into comparable names, with a '/' added to directories. Nothing is sorted,
// so the expected lists also fix the order in which Enumerate returns entries. result is optional
// and tells a failed enumeration from one that merely found nothing.
std::vector<std::string> Listed(ArchiveFileSystem& fs, const char* path, bool recursive, uint32_t flags, bool* result = nullptr)
{
    FileEntry entry = EntryFor(fs, path);
    FileSystemEntryArray out;
    uint32_t counter = 0;
    const bool ok = fs.Enumerate(entry, out, recursive, counter, flags);
    if (result != nullptr)
        *result = ok;
    std::vector<std::string> names;
    for (const FileSystemEntry& e : out)
        names.push_back(std::string(e.Path()) + (e.isDirectory ? "/" : ""));
    return names;
}
}

TEST(ArchiveFileSystem, MountsAnArchiveOnceAndFindsItsNodes)
{
    ArchiveFileSystem fs("/data/");
    EXPECT_EQ(fs.GetRoot(), "/data");
    EXPECT_FALSE(fs.HasReaders());
    ASSERT_TRUE(fs.MountArchive(FixturePath("stored.palvo3d").c_str()));
    EXPECT_FALSE(fs.MountArchive(FixturePath("stored.palvo3d").c_str())) << "same path twice";
    EXPECT_FALSE(fs.MountArchive(FixturePath("missing.palvo3d").c_str()));
    EXPECT_TRUE(fs.HasReaders());

    for (const char* path : {"/data/span.bin", "/span.bin", "span.bin"})
    {
        FileEntry entry = EntryFor(fs, path);
        EXPECT_TRUE(fs.Exists(entry)) << path;
        EXPECT_EQ(fs.Size(entry), 230u) << path;
    }
    FileEntry missing = EntryFor(fs, "/data/nothing");
    EXPECT_FALSE(fs.Exists(missing));
    // A missing path reports size 0 instead of an error value, so a caller needs Exists to tell
    // whether there is a node at all.
    EXPECT_EQ(fs.Size(missing), 0u);
    FileEntry dir = EntryFor(fs, "/data/dir");
    EXPECT_TRUE(fs.IsDirectory(dir));
    std::string parent;
    EXPECT_TRUE(fs.GetParentDirectory("/data/dir/c.txt", parent));
    EXPECT_EQ(parent, "/data/dir");
    EXPECT_TRUE(fs.IsPathHandled("C:/x/data/a.bin")) << "the root anywhere in the path";
    EXPECT_FALSE(fs.IsAbsolutePath("a.bin"));
    EXPECT_EQ(fs.ToAbsolutePath("a.bin"), "/data/a.bin");
    EXPECT_STREQ(fs.GetName(), "Archive");
    FileEntry other = EntryFor(fs, "/data/b");
    EXPECT_FALSE(fs.MoveFile(dir, other));
    // The error is recorded on the source entry, the first argument of MoveFile.
    EXPECT_EQ(dir.GetError(), kFileNotSupported);
}

TEST(ArchiveFileSystem, RootAndPathsInAnySpelling)
{
    for (const char* root : {"/w/build/sample/Data", "/w/build/asan/../sample/Data", "/w//build/./sample/Data/"})
    {
        ArchiveFileSystem fs(root);
        EXPECT_EQ(fs.GetRoot(), "/w/build/sample/Data") << root;
        ASSERT_TRUE(fs.MountArchive(FixturePath("stored.palvo3d").c_str()));
        for (const char* path : {"/w/build/sample/Data/span.bin", "/w/build/x/../sample/Data/span.bin", "/w/build//sample/Data//span.bin",
                                 "/w/build/sample/./Data/dir/../span.bin"})
        {
            FileEntry entry = EntryFor(fs, path);
            EXPECT_TRUE(fs.Exists(entry)) << root << " " << path;
            EXPECT_TRUE(fs.IsAbsolutePath(path)) << root << " " << path;
        }
        // A plain text prefix test would accept this path, since "/w/build/sample/DataX" starts
        // with the root. The match has to end at a path separator.
        FileEntry beside = EntryFor(fs, "/w/build/sample/DataX/span.bin");
        EXPECT_FALSE(fs.Exists(beside)) << "a folder that only begins like the root";
    }
}

TEST(ArchiveFileSystem, NodeFilesReadSeekAndRefuseWrites)
{
    ArchiveFileSystem fs("/data");
    ASSERT_TRUE(fs.MountArchive(FixturePath("stored.palvo3d").c_str()));

    FileEntry writing = EntryFor(fs, "/data/span.bin");
    EXPECT_FALSE(fs.Open(writing, kWritePermission, 0));
    EXPECT_EQ(writing.GetHandle(), nullptr);

    FileEntry entry = EntryFor(fs, "/data/span.bin");
    ASSERT_TRUE(fs.Open(entry, kReadPermission, 0));
    EXPECT_EQ(fs.Size(entry), 230u);
    Bytes got(300);
    uint64_t count = 0;
    // Asking for more than the node holds is not a failure: the read succeeds with 230 of the 300
    // bytes, so callers must look at count and not just at the result.
    EXPECT_TRUE(fs.Read(entry, 300, got.data(), &count));
    EXPECT_EQ(count, 230u);
    got.resize(count);
    EXPECT_EQ(got, PatternBytes(50, 230));
    EXPECT_EQ(fs.Tell(entry), 230u);
    EXPECT_TRUE(fs.ReadAt(entry, 230, 10, got.data(), &count)) << "at the node size, inside the data";
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(fs.ReadAt(entry, 231, 10, got.data(), &count));

    struct SeekCase
    {
        int64_t offset;
        FileOrigin origin;
        bool ok;
        uint64_t position;
    };
    // The rows depend on each other, starting from position 230 after the read. Offsets from kEnd
    // count backwards, so 1 gives 230 - 1 = 229, and -29 from there gives 200. A target equal to
    // the size is refused from either end, and a refused seek leaves the position where it was.
    const SeekCase seeks[] = {
        {0, kEnd, false, 230}, {1, kEnd, true, 229}, {-29, kCurrent, true, 200}, {230, kBeginning, false, 200}, {0, kBeginning, true, 0},
    };
    for (const SeekCase& s : seeks)
    {
        EXPECT_EQ(fs.Seek(entry, s.offset, s.origin), s.ok) << s.offset << " " << s.origin;
        EXPECT_EQ(fs.Tell(entry), s.position);
    }
    EXPECT_FALSE(fs.Write(entry, 1, "x", &count));
    EXPECT_TRUE(fs.Close(entry));
    EXPECT_FALSE(fs.Close(entry)) << "nothing open";

    // A node that ends where the data space ends: reading at its size runs off the data.
    FileEntry last = EntryFor(fs, "/data/dir/c.txt");
    ASSERT_TRUE(fs.Open(last, kReadPermission, 0));
    EXPECT_FALSE(fs.ReadAt(last, 20, 1, got.data(), &count));
    EXPECT_TRUE(fs.Close(last));
}

TEST(ArchiveFileSystem, Enumerates)
{
    ArchiveFileSystem fs("/data");
    // The prefix is put in front of each node path as plain text, so "a.bin" becomes the key
    // "pre/a.bin". No key "pre" is created for it, which the checks below rely on.
    ASSERT_TRUE(fs.MountArchive(FixturePath("stored.palvo3d").c_str(), "pre/"));
    typedef std::vector<std::string> Names;
    EXPECT_EQ(Listed(fs, "", false, 0), Names{}) << "every key has the prefix's '/'";
    EXPECT_EQ(Listed(fs, "", true, 0), (Names{"pre/a.bin", "pre/dir/", "pre/dir/c.txt", "pre/span.bin"}));
    EXPECT_EQ(Listed(fs, "/data/pre/dir", false, 0), (Names{"/data/pre/dir/c.txt"})) << "absolute in, absolute out";
    EXPECT_EQ(Listed(fs, "pre/dir/", false, 0), (Names{"pre/dir/c.txt"}));
    bool ok = true;
    EXPECT_EQ(Listed(fs, "pre", true, 0, &ok), Names{});
    EXPECT_FALSE(ok) << "not a key, though keys lie below it";

    ArchiveFileSystem flat("/data");
    ASSERT_TRUE(flat.MountArchive(FixturePath("stored.palvo3d").c_str()));
    EXPECT_EQ(Listed(flat, "", false, 0), (Names{"a.bin", "dir/", "span.bin"}));
    // Skipping directories only drops them from the result; the walk still goes into "dir" and
    // finds "dir/c.txt".
    EXPECT_EQ(Listed(flat, "", true, kSkipDirectories), (Names{"a.bin", "dir/c.txt", "span.bin"}));
    EXPECT_EQ(Listed(flat, "", true, kSkipFiles), (Names{"dir/"}));
    // No name here begins with a dot, and a dot inside a name such as "a.bin" doesn't make the
    // flag skip it.
    EXPECT_EQ(Listed(flat, "", true, kSkipDotNames), (Names{"a.bin", "dir/", "dir/c.txt", "span.bin"}));
}

TEST(ArchiveFileSystem, LaterReaderWinsAndRemovalDropsTheKey)
{
    ReaderHolder first, second;
    ASSERT_EQ(first.Open(FixturePath("stored.palvo3d")), 0);
    ASSERT_EQ(second.Open(FixturePath("stored-end.palvo3d")), 0);
    {
        // The inner scope ends the file system while both holders still own their readers, so the
        // count checked afterwards is the holder's own.
        ArchiveFileSystem fs("/data");
        EXPECT_TRUE(fs.AddReader(first.reader));
        EXPECT_TRUE(fs.AddReader(second.reader));
        FileEntry entry = EntryFor(fs, "a.bin");
        ASSERT_TRUE(fs.Open(entry, kReadPermission, 0));
        // One reference belongs to the holder and one to the open file, so adding the reader took
        // none. Whoever adds a reader must keep it alive until it is removed.
        EXPECT_EQ(second->GetRefCount(), 2) << "the open node file holds the later reader";
        EXPECT_TRUE(fs.Close(entry));
        EXPECT_TRUE(fs.RemoveReader(first.reader));
        EXPECT_FALSE(fs.Exists(entry)) << "removing either reader removes the shared key";
        EXPECT_TRUE(fs.HasReaders());
        EXPECT_TRUE(fs.RemoveReader(second.reader));
        EXPECT_FALSE(fs.HasReaders());
    }
    EXPECT_EQ(first->GetRefCount(), 1) << "added readers stay the adder's";
}

TEST(ArchiveFileSystem, PackedDataFolderMountsAsThePlayerDataArchive)
{
    TestFolder folder;
    const std::string source = folder / "source";
    CreateDirectoryRecursive(source + "/Resources");
    const Bytes level = PatternBytes(0, 300000);
    WriteFileBytes(source + "/globalgamemanagers", PatternBytes(7, 1000));
    WriteFileBytes(source + "/level0", level);
    WriteFileBytes(source + "/Resources/palvo_builtin_extra", PatternBytes(3, 10));
    // The packed files lie in "source", while "Data" gets nothing but the archive. Whatever is
    // found under "Data" before the write at the end must therefore come from the archive.
    const std::string data = folder / "Data";
    CreateDirectoryRecursive(data);
    EXPECT_EQ(RunPackCommand({source, "--out", data + "/data.palvo3d"}), 0);
    EXPECT_FALSE(FileExists(data + "/data.palvo3d.tmp"));
    EXPECT_EQ(RunPackCommand({source}), 2) << "no output named";

    FileSystem& fs = GetFileSystem();
    MountPlayerDataArchive(fs, data, data + "/data.palvo3d");
    ASSERT_TRUE(fs.IsPlayerDataArchiveMounted());
    EXPECT_STREQ(fs.GetRootHandler()->GetName(), "Chain");

    File file;
    ASSERT_TRUE(file.Open(data + "/level0", kReadPermission));
    EXPECT_EQ(file.GetFileLength(), level.size());
    Bytes got(level.size());
    EXPECT_EQ(file.Read(got.data(), got.size()), level.size());
    EXPECT_EQ(got, level);
    file.Close();
    EXPECT_TRUE(FileExists(data + "/Resources/palvo_builtin_extra"));
    EXPECT_EQ(GetFileLength(data + "/globalgamemanagers"), 1000);
    EXPECT_FALSE(FileExists(data + "/level1"));

    // Writing goes to the local folder.
    EXPECT_TRUE(WriteBytesToFile("new", 3, data + "/level0"));
    // The packed level0 has 300000 bytes and the new one 3, so the size alone shows which of the
    // two was read.
    EXPECT_EQ(ReadFileBytes(data + "/level0").size(), 3u);
}

TEST(AssetBundleFileSystem, MountedOnlyWhileBundlesAre)
{
    FileSystem& fs = GetFileSystem();
    AssetBundleFileSystem* bundles = GetAssetBundleFileSystem();
    EXPECT_EQ(GetAssetBundleFileSystem(), bundles);
    EXPECT_STREQ(bundles->GetName(), "ArchiveRedirect");
    // Holds only while no bundle is mounted: without a handler for "archive:/" the path falls back
    // to the root handler.
    EXPECT_EQ(FileEntry("archive:/a.bin").GetFileSystemHandler(), fs.GetRootHandler()) << "not mounted yet";

    ReaderHolder first, second;
    ASSERT_EQ(first.Open(FixturePath("stored.palvo3d")), 0);
    ASSERT_EQ(second.Open(FixturePath("lz4-kind3.palvo3d")), 0);
    EXPECT_TRUE(bundles->MountArchive(first.reader));
    EXPECT_TRUE(bundles->MountArchive(second.reader));
    EXPECT_EQ(fs.GetMountedHandlers().size(), 1u) << "mounted once";

    FileEntry entry("archive:/span.bin");
    // Entries resolve to the inner ArchiveFileSystem, not to the bundle file system that owns the
    // mount.
    EXPECT_EQ(entry.GetFileSystemHandler(), bundles->GetArchiveFileSystem());
    EXPECT_TRUE(entry.Exists());
    EXPECT_FALSE(FileEntry("archive:/nowhere").Exists());
    File file;
    ASSERT_TRUE(file.Open(std::string("archive:/k3"), kReadPermission));
    Bytes got(100);
    EXPECT_EQ(file.Read(got.data(), got.size()), 100u);
    EXPECT_EQ(got, PatternBytes(0, 100));
    file.Close();
    EXPECT_FALSE(bundles->Lock(entry, kFileLockShared));
    EXPECT_EQ(bundles->ToAbsolutePath("x"), "archive:/x");

    // Each bundle is unmounted separately, and the handler stays registered until the last one
    // goes. That is why the first check still finds it mounted and the second doesn't.
    bundles->UnmountArchive(first.reader);
    EXPECT_TRUE(bundles->IsMounted());
    bundles->UnmountArchive(second.reader);
    EXPECT_FALSE(bundles->IsMounted());
    EXPECT_TRUE(fs.GetMountedHandlers().empty());
    EXPECT_TRUE(bundles->MountArchive(first.reader)) << "mounts again";
    EXPECT_TRUE(bundles->IsMounted());
    // Leaves the shared file system without bundles, which the "not mounted yet" check at the top
    // needs if the test runs again in the same process.
    bundles->UnmountArchive(first.reader);
}
