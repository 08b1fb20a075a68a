/*
 * Exercises the bundle cache on a real directory tree: entry names, the two kinds of information
 * file, indexing, eviction, cleaning of working folders and the final move into place. Tests lay
 * out files first and then open the cache, because indexing and clean-up happen when it starts.
 * The index is built on another thread, so tests that look at it wait for it first. Entries
 * protected by a file lock must survive both eviction and the start-up clean-up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/BundleCache.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Misc/BundleCacheTestSupport.h"

namespace
{
class BundleCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, since preparing the folder below already creates and deletes directories.
        CreateFileSystem();
        SetLogPreprocessCallback(&ThreadSafeLog::Record);
        SetConsoleLogCallback(&ThreadSafeLog::Quiet);
        ThreadSafeLog::Get().Clear();
        folder.Set("bundle-cache");
    }
    void TearDown() override
    {
        // Done while the file system and the log callbacks still exist: the reset stops the cache
        // manager and deletes the folder.
        folder.Reset();
        SetLogPreprocessCallback(nullptr);
        SetConsoleLogCallback(nullptr);
        DestroyFileSystem();
    }

    // An entry folder whose information file was stamped at the time, with data of the size.
    std::string MakeEntry(const std::string& name, int64_t time, size_t dataSize)
    {
        const std::string entry = JoinPath(folder.shared, name);
        // The layout is a first line of -1, the time of last use, the number of files and their
        // names.
        WriteText(JoinPath(entry, "__info"), "-1\n" + std::to_string(time) + "\n1\n__data\n");
        WriteText(JoinPath(entry, "__data"), std::string(dataSize, 'd'));
        return entry;
    }

    BundleCacheFolder folder;
};

TEST_F(BundleCacheTest, EntryNamesIgnoreTheQueryAndFollowTheVersion)
{
    Hash128 counting;
    for (int i = 0; i < 16; ++i)
        counting.bytes[i] = static_cast<uint8_t>(i);
    struct Case
    {
        const char* url;
        Hash128 version;
        const char* name;
    };
    // The first two rows share a name because everything from the question mark on is left out.
    // The third differs by its version alone. The last is the well-known SHA-1 digest of "abc",
    // which shows that without a version the address alone is hashed.
    const std::vector<Case> cases = {
        {"http://example.com/bundles/props", Hash128(), "7e130be070ae539bf624a8077b3e0b5608a09d0b"},
        {"http://example.com/bundles/props?token=abc&v=1", Hash128(), "7e130be070ae539bf624a8077b3e0b5608a09d0b"},
        {"http://example.com/bundles/props", counting, "58b4b6818cbce8d756ab21f5f90680afb0661d87"},
        {"abc", Hash128(), "a9993e364706816aba3e25717850c26c9cd0d89d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BundleCache::GetEntryName(c.url, c.version), c.name) << c.url;
    EXPECT_EQ(Hash128ToString(counting), "000102030405060708090a0b0c0d0e0f");
}

// Reads information files in good and damaged forms, then checks the writer's exact output.
TEST_F(BundleCacheTest, EntryInformationFiles)
{
    struct Case
    {
        const char* text;   // null: no file
        bool withNames;
        bool result;
        int32_t time;
        std::vector<std::string> names;
    };
    // The time is filled in as soon as its line can be read, even if the rest fails. When names
    // are wanted, some line must follow the count: "0" at the end fails, "0" followed by "x"
    // succeeds with no names. Too few names also fail, but those found are still returned.
    const std::vector<Case> cases = {
        {"-1\n1700000000\n1\n__data\n", true, true, 1700000000, {"__data"}},
        {"-1\n\n\n1700000000\n\n1\n__data\n", true, true, 1700000000, {"__data"}},   // empty lines are dropped
        {"-1\n5\n2\na\nb\nc\n", true, true, 5, {"a", "b"}},
        {"-1\n5\n3\na\nb\n", true, false, 5, {"a", "b"}},
        {"-1\n5\n0\n", true, false, 5, {}},
        {"-1\n5\n0\n", false, true, 5, {}},
        {"-1\n5\n0\nx\n", true, true, 5, {}},
        {"-1\n5\n", false, false, 5, {}},
        {"-1\n", false, false, 0, {}},
        {"1\n5\n1\n__data\n", true, false, 0, {}},   // not an entry file
        {"", true, false, 0, {}},
        {nullptr, true, false, 0, {}},
        // A damaged count: false, and no more names than the file holds.
        {"-1\n5\n2000000000\na\n", true, false, 5, {"a"}},
    };
    const std::string entry = JoinPath(folder.shared, "entry");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(none)");
        // Clears the previous row's file, so that the row without text really finds none.
        DeleteFileOrDirectory(entry);
        if (c.text != nullptr)
            WriteText(JoinPath(entry, "__info"), c.text);
        int32_t time = 0;
        std::vector<std::string> names;
        // Passing null for the names asks for the time alone; the count line must still be there,
        // but no names have to follow it.
        EXPECT_EQ(ReadBundleCacheInfoFile(entry, &time, c.withNames ? &names : nullptr), c.result);
        EXPECT_EQ(time, c.time);
        EXPECT_EQ(names, c.names);
    }

    DeleteFileOrDirectory(entry);
    CreateDirectoryRecursive(entry);
    const uint64_t before = GetCurrentTime();
    const int32_t written = WriteBundleCacheInfoFile(entry, {"__data", "extra"});
    const std::string text = ReadText(JoinPath(entry, "__info"));
    EXPECT_EQ(written, static_cast<int32_t>(text.size()));
    // The stamp starts at index 3, after "-1" and its line break, and runs up to the next break.
    const std::string stamp = text.substr(3, text.find('\n', 3) - 3);
    EXPECT_GE(std::stoull(stamp), before);
    EXPECT_EQ(text, "-1\n" + stamp + "\n2\n__data\nextra\n");
    // The writer does not create folders; if the target folder is missing it reports 0 bytes
    // written.
    EXPECT_EQ(WriteBundleCacheInfoFile(JoinPath(entry, "missing/folder"), {"__data"}), 0);
}

TEST_F(BundleCacheTest, CacheInformationFiles)
{
    struct Case
    {
        const char* text;
        bool result;
        int32_t expiration;
        int32_t oldest;
    };
    // A file with the expiry alone is complete. If a second line exists it must be 1 and be
    // followed by the oldest use, otherwise the read fails although the expiry has already been
    // stored.
    const std::vector<Case> cases = {
        {"1800000000\n1\n1700000000\n", true, 1800000000, 1700000000},
        {"1800000000\n", true, 1800000000, -7},
        {"1800000000\n0\n1700000000\n", false, 1800000000, -7},   // the expiry reads, the rest fails
        {"1800000000\n1\n", false, 1800000000, -7},
        {"", false, -7, -7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        WriteText(JoinPath(folder.shared, "__info"), c.text);
        // -7 appears in none of the files, so it shows which outputs the reader left alone.
        int32_t expiration = -7;
        int32_t oldest = -7;
        EXPECT_EQ(ReadCacheInformationFile(folder.shared, &expiration, &oldest), c.result);
        EXPECT_EQ(expiration, c.expiration);
        EXPECT_EQ(oldest, c.oldest);
    }
    // The expiry is larger than 32 bits can hold and must be written in full.
    WriteCacheInformationFile(folder.shared, 1234567890123ull, 42);
    EXPECT_EQ(ReadText(JoinPath(folder.shared, "__info")), "1234567890123\n1\n42\n");
}

// Prepares a used, an expired and an unreadable entry before the cache first starts, then checks
// the index, the sizes and the rewritten information file.
TEST_F(BundleCacheTest, OpeningIndexesEntriesAndDropsExpiredOnes)
{
    const int64_t now = static_cast<int64_t>(GetCurrentTime());
    const std::string recent = MakeEntry("recent", now - 10, 100);
    // One day over the limit of 150 days.
    const std::string expired = MakeEntry("expired", now - 151 * 24 * 3600, 50);
    const std::string unread = JoinPath(folder.shared, "unread");
    WriteText(JoinPath(unread, "__data"), std::string(7, 'u'));
    // An expiry long past; opening has to replace it.
    WriteText(JoinPath(folder.shared, "__info"), "1\n1\n1\n");

    BundleCache& cache = GetBundleCacheManager().GetCurrentCache();
    // Indexing runs on its own thread; without the wait, the checks below could see a half-built
    // index.
    cache.WaitForIndex();
    EXPECT_EQ(cache.GetName(), "Shared");
    EXPECT_EQ(cache.GetMaximumBytes(), 0x7fffffffffffffffLL);
    EXPECT_EQ(cache.GetFolderPath("", false), folder.shared);
    EXPECT_FALSE(IsDirectoryCreated(expired)) << "unused for longer than 150 days";
    const std::vector<BundleCacheIndexRecord> index = cache.GetIndex();
    ASSERT_EQ(index.size(), 2u);
    // An entry whose information cannot be read comes first and never expires.
    EXPECT_EQ(index[0].folder, unread);
    EXPECT_EQ(index[0].time, 0u);
    EXPECT_EQ(index[0].size, 7u);
    EXPECT_EQ(index[1].folder, recent);
    EXPECT_EQ(index[1].time, static_cast<uint64_t>(now - 10));
    // An entry's size includes its information file: with a ten-digit time that file has 3 + 11 +
    // 2 + 7 = 23 bytes, so this entry counts 123.
    const uint64_t recentSize = 100 + ReadText(JoinPath(recent, "__info")).size();
    EXPECT_EQ(index[1].size, recentSize);
    EXPECT_EQ(cache.GetUsedBytes(), static_cast<int64_t>(7 + recentSize));
    // Opening rewrote the expiry; the scan then recorded the oldest use.
    const std::string info = ReadText(JoinPath(folder.shared, "__info"));
    const uint64_t expiration = std::stoull(info);
    // 12960000 seconds are 150 days. The comparison is "at least" because the clock may have moved
    // on since the start of the test.
    EXPECT_GE(expiration, static_cast<uint64_t>(now + 12960000));
    // The oldest use is 0 because the unreadable entry is indexed with time 0.
    EXPECT_EQ(info, std::to_string(expiration) + "\n1\n0\n");
    EXPECT_EQ(cache.GetExpirationTime(), expiration);
}

// Works with a cache of its own, limited to 1000 bytes, so that the arithmetic stays small.
TEST_F(BundleCacheTest, EvictionTakesTheLeastRecentlyUsedUnlockedEntriesFirst)
{
    CreateDirectoryRecursive(folder.shared);
    BundleCache cache;
    cache.Open(folder.cacheRoot, "Shared", 1000);
    // The start-up scan must be over before the entries are created; they are then added by hand,
    // in a chosen order and with chosen sizes.
    cache.WaitForIndex();
    const int64_t now = static_cast<int64_t>(GetCurrentTime());
    const std::string a = MakeEntry("a", now - 5, 1);
    const std::string b = MakeEntry("b", now - 5, 1);
    const std::string c = MakeEntry("c", now - 5, 1);
    const std::string d = MakeEntry("d", now - 1, 1);
    // The newest entry is added first, so eviction by insertion order would wrongly start with it.
    // The size of 200 is what the index counts, whatever the files really hold.
    for (const std::string& entry : {d, a, b, c})
        cache.AddEntryToIndex(entry, 200);
    EXPECT_EQ(cache.GetUsedBytes(), 800);
    // 800 of 1000 bytes are used, so 200 are free already and nothing has to go.
    EXPECT_TRUE(cache.FreeSpace(200));
    EXPECT_TRUE(IsDirectoryCreated(a)) << "enough room already";

    // b is being written: its lock is held.
    File lock;
    ASSERT_TRUE(lock.Open(JoinPath(b, "__lock"), kWritePermission));
    ASSERT_TRUE(lock.Lock(kFileLockExclusive));
    // Equal times leave in the order they were indexed; a locked entry stays.
    EXPECT_TRUE(cache.FreeSpace(500));
    EXPECT_FALSE(IsDirectoryCreated(a));
    EXPECT_TRUE(IsDirectoryCreated(b));
    EXPECT_FALSE(IsDirectoryCreated(c));
    EXPECT_TRUE(IsDirectoryCreated(d));
    EXPECT_EQ(cache.GetUsedBytes(), 400);
    // This needs usage down to 100. Removing d leaves 200, all of it in the locked entry, so the
    // call fails but keeps what it freed.
    EXPECT_FALSE(cache.FreeSpace(900)) << "d goes, b cannot";
    EXPECT_FALSE(IsDirectoryCreated(d));
    EXPECT_EQ(cache.GetUsedBytes(), 200);
    lock.Close();

    // A touched entry moves to the back of the eviction order.
    const std::string e = MakeEntry("e", now - 3, 1);
    cache.AddEntryToIndex(e, 100);
    // The new time is later than that of e, so b moves behind it although it was indexed earlier.
    cache.TouchEntry(b, static_cast<uint64_t>(now + 100));
    const std::vector<BundleCacheIndexRecord> index = cache.GetIndex();
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0].folder, e);
    EXPECT_EQ(index[1].folder, b);
    EXPECT_EQ(index[1].time, static_cast<uint64_t>(now + 100));
}

// Sets up three leftovers: one with a lock file nobody holds, one without a lock file and one
// whose lock is held. A lock file alone does not protect a folder; the held lock does.
TEST_F(BundleCacheTest, StartingTheCacheDeletesWorkingFoldersNoDownloadHolds)
{
    WriteText(JoinPath(folder.temp, "crashed/__lock"), "");
    WriteText(JoinPath(folder.temp, "crashed/__data"), "half");
    WriteText(JoinPath(folder.temp, "unlocked/__data"), "half");
    WriteText(JoinPath(folder.temp, "writing/__lock"), "");
    File lock;
    ASSERT_TRUE(lock.Open(JoinPath(folder.temp, "writing/__lock"), kReadWritePermission));
    ASSERT_TRUE(lock.Lock(kFileLockExclusive));
    // Called for its effect: the first use starts the manager, which cleans the working folders.
    GetBundleCacheManager();
    EXPECT_EQ(folder.Contents(folder.temp), (std::vector<std::string>{"writing", "writing/__lock"}));
    lock.Close();

    const std::string working = GetCachingTempFolder();
    ASSERT_FALSE(working.empty());
    EXPECT_EQ(GetParentPath(working), folder.temp);
    // The folder gets a generated name of 32 characters directly below the temporary folder, and
    // it already exists on return.
    EXPECT_EQ(GetLastPathComponent(working).size(), 32u);
    EXPECT_TRUE(IsDirectoryCreated(working));
}

// Tries an occupied destination first and a free one second, using the same source folder, so the
// refused move must leave the source intact.
TEST_F(BundleCacheTest, MovingAFolderIntoPlaceRefusesAnExistingDestination)
{
    WriteText(JoinPath(folder.temp, "work/__data"), "data");
    WriteText(JoinPath(folder.shared, "taken/__data"), "other");
    const std::string work = JoinPath(folder.temp, "work");
    const std::string taken = JoinPath(folder.shared, "taken");
    EXPECT_FALSE(MoveCacheFolder(work, taken));
    EXPECT_EQ(ThreadSafeLog::Get().Errors(),
              std::vector<std::string>{"Unable to move cache folder '" + work + "' to '" + taken + "': destination exists"});
    // The existing entry keeps its own data; nothing was merged or replaced.
    EXPECT_EQ(ReadText(JoinPath(taken, "__data")), "other");
    const std::string free = JoinPath(folder.shared, "free");
    EXPECT_TRUE(MoveCacheFolder(work, free));
    EXPECT_EQ(ReadText(JoinPath(free, "__data")), "data");
    // A move, not a copy: the working folder is gone afterwards.
    EXPECT_FALSE(IsDirectoryCreated(work));
}
}
