/*
 * Feeds archives to the stream loading operation and checks where the data ends up: in a memory
 * folder when there is no cache name or no room, otherwise in a cache entry. A test normally makes
 * an operation with NewOperation, pushes bytes through Stream and looks at the folders and
 * results. Where the bundle itself matters, Integrate then hands the operation to the preload
 * manager, which creates it. Cached data is written to a working folder under temp and moved into
 * its entry when the stream finishes. The cache, the log and the list of operations are shared
 * within a test.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "Runtime/Archive/AssetBundleFileSystem.h"
#include "Runtime/Compression/Compression.h"
#include "Tests/AssetBundles/AssetBundleStreamTestSupport.h"

namespace
{
// Nothing is requested from this address. The bytes come from Stream, and the text serves to
// identify the bundle in error messages.
const char* const kURL = "http://127.0.0.1/bundles/items";

class StreamTest : public AssetBundleStreamTest
{
protected:
    // The defaults give a bundle in memory, with no CRC check and with conversion on a separate
    // thread. Passing 0 for thread converts inside the feeding call, so a test can look at the
    // files between feeds.
    AssetBundleLoadFromStreamAsyncOperation* NewOperation(const std::string& cacheName = std::string(), uint32_t crc = 0, int thread = 1)
    {
        AssetBundleLoadFromStreamAsyncOperation* operation = new AssetBundleLoadFromStreamAsyncOperation(kURL);
        operation->SetCacheName(cacheName);
        operation->SetCRC(crc);
        operation->SetUseConversionThread(thread);
        operations.push_back(operation);
        return operation;
    }
    void TearDown() override
    {
        // The operations go before the base class removes the cache folder, because a finished one
        // may still hold its data file open.
        for (AssetBundleLoadFromStreamAsyncOperation* operation : operations)
        {
            operation->Release();
            operation->Release();
        }
        AssetBundleStreamTest::TearDown();
    }
    // The path an entry of this name has in the shared cache, whether or not it exists.
    std::string Entry(const std::string& name) { return JoinPath(folder.shared, name); }
    std::vector<std::string> TempContents() { return folder.Contents(folder.temp); }

    // One serialized file under one node name. The memory folder is named after that node.
    std::vector<Node> ItemsNodes() { return {{"CAB-items", ItemsFile()}}; }

    std::vector<AssetBundleLoadFromStreamAsyncOperation*> operations;
};

TEST_F(StreamTest, ABundleWithoutACacheNameLivesInMemoryAndLeavesNothingOnDisk)
{
    for (int thread : {0, 1})
    {
        SCOPED_TRACE(thread);
        AssetBundleLoadFromStreamAsyncOperation* operation = NewOperation("", 0, thread);
        ASSERT_TRUE(Stream(*operation, ArchiveBytes(ItemsNodes())));
        const std::string working = operation->GetFolderPath();
        // The prefix mem:/CAB-items has 14 characters, 5 for mem:/ and 9 for the node name. The 32
        // characters behind it are random, so just the length of the whole is checked.
        EXPECT_EQ(working.compare(0, 14, "mem:/CAB-items"), 0) << working;
        EXPECT_EQ(working.size(), 14u + 32u) << "named after the first node, with a random suffix";
        EXPECT_TRUE(FileExists(JoinPath(working, "__data")));
        // Without a cache name not even the root folder of the cache may come into being.
        EXPECT_FALSE(IsDirectoryCreated(folder.cacheRoot));
        AssetBundle* bundle = Integrate(*operation);
        ASSERT_NE(bundle, nullptr) << ThreadSafeLog::Get().Errors().size();
        // The short name item finds assets/data/item.asset, and the value 42 shows that the
        // object's data came through the stream.
        StoredAsset* item = dynamic_cast<StoredAsset*>(bundle->LoadAsset("item", AssetTypeFilter{}));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_Value, 42);
        UnloadResourceFile(*bundle, true);
        EXPECT_FALSE(IsDirectoryCreated(working)) << "the memory folder goes with the bundle";
    }
}

TEST_F(StreamTest, ACachedBundleMovesIntoItsEntryWhenComplete)
{
    const std::vector<uint8_t> archive = ArchiveBytes(ItemsNodes());
    // Converted on the feeding thread, so the working folder can be looked at between feeds.
    AssetBundleLoadFromStreamAsyncOperation* operation = NewOperation("0123456789abcdef0123456789abcdef01234567", 0, 0);
    // The bytes are all fed but the stream is not finished, so the data still lies in its working
    // folder.
    ASSERT_TRUE(Stream(*operation, archive, 1000, false));
    const std::string working = operation->GetFolderPath();
    EXPECT_EQ(GetParentPath(working), folder.temp);
    EXPECT_TRUE(FileExists(JoinPath(working, "__lock")));
    EXPECT_TRUE(IsFileInUse(working)) << "the lock is held while the folder is written";
    // Finishing moves the folder into its entry. From here on GetFolderPath names the entry, and
    // the lock file is gone.
    ASSERT_TRUE(operation->FinishStream());

    const std::string entry = Entry("0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(operation->GetFolderPath(), entry);
    EXPECT_EQ(folder.Contents(entry), (std::vector<std::string>{"__data", "__info"}));
    EXPECT_TRUE(TempContents().empty());
    // Blocks that suit the cache are copied unchanged.
    EXPECT_EQ(ReadText(JoinPath(entry, "__data")), std::string(archive.begin(), archive.end()));
    const std::string info = ReadText(JoinPath(entry, "__info"));
    EXPECT_EQ(info.substr(0, 3), "-1\n");
    // The ten characters at the end are fixed. What lies between them and the first line varies
    // from run to run, so it is not compared.
    EXPECT_EQ(info.substr(info.size() - 10), "\n1\n__data\n");
    BundleCache& cache = GetBundleCacheManager().GetCurrentCache();
    // The index is filled by a thread of its own, so reading it without waiting could miss the
    // entry.
    cache.WaitForIndex();
    const std::vector<BundleCacheIndexRecord> index = cache.GetIndex();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].folder, entry);
    // An entry's size counts both of its files, the data and the info file.
    EXPECT_EQ(index[0].size, archive.size() + info.size());

    AssetBundle* bundle = Integrate(*operation);
    ASSERT_NE(bundle, nullptr);
    EXPECT_NE(bundle->LoadAsset("item", AssetTypeFilter{}), nullptr);
    UnloadResourceFile(*bundle, true);
    EXPECT_TRUE(FileExists(JoinPath(entry, "__data"))) << "the cache keeps its entry";

    // The entry loads again without a stream.
    AssetBundleLoadFromStreamAsyncOperation* cached =
        AssetBundleLoadFromStreamAsyncOperation::OpenFromCache(kURL, "0123456789abcdef0123456789abcdef01234567", 0);
    ASSERT_NE(cached, nullptr);
    // The list is what gets the operation released in TearDown. OpenFromCache bypasses
    // NewOperation, so it is added by hand.
    operations.push_back(cached);
    ASSERT_NE(Integrate(*cached), nullptr);
    EXPECT_EQ(AssetBundleLoadFromStreamAsyncOperation::OpenFromCache(kURL, "no-such-entry", 0), nullptr);
}

TEST_F(StreamTest, CrcChecks)
{
    const std::vector<Node> nodes = ItemsNodes();
    // The CRC covers the nodes' data and not the archive's bytes, so one value holds for the LZ4
    // and the uncompressed archive alike.
    const uint32_t good = DataCRC(nodes);
    struct Case
    {
        const char* name;
        uint32_t crc;
        bool recompress;   // the cache writes uncompressed blocks from an LZ4 stream
        bool loads;
    };
    // A CRC of 0 turns the check off. Flipping the lowest bit of the good value gives one that is
    // sure to differ. Both values are tried with blocks that are copied and with blocks that are
    // encoded again, since the check has to hold on both paths.
    const std::vector<Case> cases = {
        {"no check", 0, false, true},
        {"copied, matching", good, false, true},
        {"copied, wrong", good ^ 1, false, false},
        {"re-encoded, matching", good, true, true},
        {"re-encoded, wrong", good ^ 1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The errors are compared as a whole list below, so messages from an earlier case must not
        // remain.
        ThreadSafeLog::Get().Clear();
        // With compression off the cache wants uncompressed blocks, which makes it re-encode the
        // LZ4 stream. With it on, the uncompressed stream is copied as it is.
        GetBundleCacheManager().SetCompression(!c.recompress);
        const std::vector<uint8_t> archive = ArchiveBytes(nodes, c.recompress ? kCompressionLz4 : kCompressionNone);
        const std::string name = std::string(40, c.recompress ? 'b' : 'a');
        AssetBundleLoadFromStreamAsyncOperation* operation = NewOperation(name, c.crc);
        EXPECT_EQ(Stream(*operation, archive), c.loads);
        if (c.loads)
        {
            EXPECT_TRUE(FileExists(JoinPath(Entry(name), "__data")));
            AssetBundle* bundle = Integrate(*operation);
            ASSERT_NE(bundle, nullptr);
            // The bundle is unloaded first, since its reader keeps the entry's data file in use.
            UnloadResourceFile(*bundle, true);
            // The matching and the wrong case share a name. An entry left here would make the
            // later check for a missing entry fail.
            DeleteFileOrDirectory(Entry(name));
            continue;
        }
        char expected[512];
        std::snprintf(expected, sizeof(expected), "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", c.crc,
                      good, kURL);
        // The mismatch has to survive the calls that Stream still makes after the failure, which
        // return false without replacing the result.
        EXPECT_EQ(operation->GetResult(), kAssetBundleLoadInvalidCRC) << "the first result stays";
        EXPECT_STREQ(operation->GetErrorMessage(), expected);
        EXPECT_EQ(ThreadSafeLog::Get().Errors(), std::vector<std::string>{expected});
        EXPECT_FALSE(IsDirectoryCreated(Entry(name))) << "a bad bundle never becomes an entry";
        EXPECT_TRUE(TempContents().empty());
    }
}

TEST_F(StreamTest, FailuresLeaveNoWorkingFolderAndLaterCallsChangeNothing)
{
    const std::vector<uint8_t> archive = ArchiveBytes(ItemsNodes());
    // No serialized file: refused while downloading, before the data is stored.
    {
        AssetBundleLoadFromStreamAsyncOperation* operation = NewOperation(std::string(40, 'c'));
        // The archive itself is valid, but its one node has flags 0 and is no serialized file.
        // That is why the result is NotValid and not a decompression failure.
        EXPECT_FALSE(Stream(*operation, ArchiveBytes({{"readme.txt", {'h', 'i'}, 0}})));
        EXPECT_EQ(operation->GetResult(), kAssetBundleLoadNotValid);
        EXPECT_STREQ(operation->GetErrorMessage(), (std::string("The '") + kURL + "' file is not a valid AssetBundle.").c_str());
        EXPECT_TRUE(operation->GetFolderPath().empty());
    }
    // A stream that stops early: nothing to open, nothing cached.
    {
        AssetBundleLoadFromStreamAsyncOperation* operation = NewOperation(std::string(40, 'd'));
        // Half of a good archive is fed and the stream is then finished, so the missing data has
        // to be noticed at the end at the latest.
        EXPECT_FALSE(Stream(*operation, std::vector<uint8_t>(archive.begin(), archive.begin() + archive.size() / 2)));
        EXPECT_EQ(operation->GetResult(), kAssetBundleLoadDecompressFailed);
        EXPECT_STREQ(operation->GetErrorMessage(), (std::string("Failed to decompress data for the AssetBundle '") + kURL + "'.").c_str());
        EXPECT_FALSE(IsDirectoryCreated(Entry(std::string(40, 'd'))));
    }
    // Bytes that are no archive at all.
    {
        AssetBundleLoadFromStreamAsyncOperation* operation = NewOperation(std::string(40, 'e'));
        EXPECT_FALSE(Stream(*operation, std::vector<uint8_t>(5000, 'x')));
        // Unreadable bytes give the same result as a stream cut short.
        EXPECT_EQ(operation->GetResult(), kAssetBundleLoadDecompressFailed);
    }
    // This covers the three failures above at once, as they share the temp folder.
    EXPECT_TRUE(TempContents().empty());
    // After the end of a stream, feeding and finishing again change nothing.
    AssetBundleLoadFromStreamAsyncOperation* operation = NewOperation(std::string(40, 'f'));
    ASSERT_TRUE(Stream(*operation, archive));
    // The refused calls return false but leave the success result and the stored data alone.
    EXPECT_FALSE(operation->FeedStream(archive.data(), archive.size()));
    EXPECT_FALSE(operation->FinishStream());
    EXPECT_EQ(operation->GetResult(), kAssetBundleLoadSuccess);
    EXPECT_EQ(ReadText(JoinPath(Entry(std::string(40, 'f')), "__data")), std::string(archive.begin(), archive.end()));
}

TEST_F(StreamTest, TheCacheEntryIsReplacedOrRefused)
{
    const std::vector<uint8_t> archive = ArchiveBytes(ItemsNodes());
    const std::string name(40, '1');
    // A download under an existing name replaces the entry.
    WriteText(JoinPath(Entry(name), "__data"), "old bytes");
    // The old entry gets both files, so that it is a complete entry and not just a stray folder.
    WriteText(JoinPath(Entry(name), "__info"), "-1\n5\n1\n__data\n");
    AssetBundleLoadFromStreamAsyncOperation* replacing = NewOperation(name);
    ASSERT_TRUE(Stream(*replacing, archive));
    EXPECT_EQ(ReadText(JoinPath(Entry(name), "__data")), std::string(archive.begin(), archive.end()));

    // A folder that appears under the name while the bundle is written makes the move fail.
    const std::string other(40, '2');
    // Conversion on this thread means that nothing else is writing when the other folder is put in
    // place between the last feed and the finish.
    AssetBundleLoadFromStreamAsyncOperation* raced = NewOperation(other, 0, 0);
    ASSERT_TRUE(Stream(*raced, archive, 1000, false));
    const std::string working = raced->GetFolderPath();
    WriteText(JoinPath(Entry(other), "__data"), "someone else's");
    EXPECT_FALSE(raced->FinishStream());
    EXPECT_EQ(raced->GetResult(), kAssetBundleLoadCacheFailed);
    // The message names the working folder, which has a random part, so its path is saved before
    // the finish.
    const std::string expected = "Couldn't move cache data '" + working + "' into place '" + Entry(other) + "' when caching AssetBundle '" + kURL + "'.";
    EXPECT_STREQ(raced->GetErrorMessage(), expected.c_str());
    const std::vector<std::string> errors = ThreadSafeLog::Get().Errors();
    // One error comes from the move and the next from the operation that asked for it. The log was
    // not cleared, so the count also shows that the replacing download above logged none.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Unable to move cache folder '" + working + "' to '" + Entry(other) + "': destination exists");
    EXPECT_EQ(errors[1], expected);
    // The loser removes its own working folder and leaves the other's data as it was.
    EXPECT_FALSE(IsDirectoryCreated(working));
    EXPECT_EQ(ReadText(JoinPath(Entry(other), "__data")), "someone else's");
}

TEST_F(StreamTest, AFullCacheEvictsFirstAndElseLoadsFromMemory)
{
    const std::vector<uint8_t> archive = ArchiveBytes(ItemsNodes());
    BundleCacheManager& manager = GetBundleCacheManager();
    // The limit is 300 bytes above the archive's size. One entry fits with its small info file,
    // but not next to the old entry of 400 bytes.
    manager.OpenCache("Shared", static_cast<int64_t>(archive.size()) + 300);
    const std::string oldData(400, 'o');
    BundleCache& cache = manager.GetCurrentCache();
    cache.WaitForIndex();
    // An old entry that must make room.
    WriteText(JoinPath(Entry("old"), "__info"), "-1\n" + std::to_string(GetCurrentTime() - 60) + "\n1\n__data\n");
    WriteText(JoinPath(Entry("old"), "__data"), oldData);
    // The files were written behind the cache's back, so the index has to be told of the entry
    // before it can be counted and evicted. The time in its info file lies 60 seconds back.
    cache.AddEntryToIndex(Entry("old"), 400);
    AssetBundleLoadFromStreamAsyncOperation* first = NewOperation(std::string(40, '3'));
    ASSERT_TRUE(Stream(*first, archive));
    EXPECT_FALSE(IsDirectoryCreated(Entry("old"))) << "least recently used, so evicted";
    EXPECT_TRUE(FileExists(JoinPath(Entry(std::string(40, '3')), "__data")));

    // No room even after eviction, since the first entry is in use (its reader holds the file
    // locked): memory, and not cached.
    EXPECT_TRUE(IsFileInUse(Entry(std::string(40, '3'))));
    AssetBundleLoadFromStreamAsyncOperation* second = NewOperation(std::string(40, '4'));
    ASSERT_TRUE(Stream(*second, archive));
    EXPECT_EQ(ThreadSafeLog::Get().Warnings(), std::vector<std::string>{"Not enough space in cache to write file."});
    // The fallback clears the cache name, which marks the operation as one that no longer writes
    // an entry.
    EXPECT_TRUE(second->GetCacheName().empty());
    EXPECT_EQ(second->GetFolderPath().compare(0, 5, "mem:/"), 0);
    EXPECT_FALSE(IsDirectoryCreated(Entry(std::string(40, '4'))));
    // A bundle that could not be cached still loads, this time from memory.
    EXPECT_NE(Integrate(*second), nullptr);
}

TEST_F(StreamTest, NodePathsFromTheDataNeverNameAFolderOutsideTheirOwn)
{
    GetBundleCacheManager().GetCurrentCache().WaitForIndex();
    std::vector<Node> nodes = ItemsNodes();
    // The name holds dots, slashes and a space, which must not be taken as a path when the working
    // folder is named after the node.
    nodes[0].name = "../../../escape/CAB x";
    AssetBundleLoadFromStreamAsyncOperation* memory = NewOperation();
    ASSERT_TRUE(Stream(*memory, ArchiveBytes(nodes)));
    const std::string working = memory->GetFolderPath();
    // Dots, slashes and the space each become an underscore. The leading ../../../ has nine
    // characters and gives nine of them; with mem:/ and escape_CAB_x that makes 26 characters.
    EXPECT_EQ(working.compare(0, 26, "mem:/_________escape_CAB_x"), 0) << working;
    // The search starts at 5, behind the slash of mem:/, so a hit would mean that the folder is
    // nested.
    EXPECT_EQ(working.find('/', 5), std::string::npos);
    AssetBundleLoadFromStreamAsyncOperation* cached = NewOperation(std::string(40, '5'));
    ASSERT_TRUE(Stream(*cached, ArchiveBytes(nodes)));
    // Listing the whole library folder shows that nothing was written beside the entry and its two
    // files, and that Temp is empty again.
    EXPECT_EQ(folder.Contents(folder.library),
              (std::vector<std::string>{"PalvoCache", "PalvoCache/Shared", "PalvoCache/Shared/" + std::string(40, '5'),
                                        "PalvoCache/Shared/" + std::string(40, '5') + "/__data", "PalvoCache/Shared/" + std::string(40, '5') + "/__info",
                                        "PalvoCache/Temp"}));
}
}
