#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

namespace
{
MemoryFileSystem& Mem()
{
    return *GetFileSystem().MountMemoryFileSystem();
}

typedef std::set<std::string> Names;

Names List(const char* path, uint32_t recursive, uint32_t flags = 0)
{
    FileSystemEntryArray items;
    EXPECT_TRUE(GetFileSystem().Enumerate(path, items, recursive, flags)) << path;
    Names names;
    for (const FileSystemEntry& item : items)
        names.insert(item.Path());
    return names;
}
}

TEST(MemoryFileSystem, KeysIgnoreCaseAndPrefixPosition)
{
    Mem();
    WriteText("mem:/Data/File.txt", "content");
    EXPECT_EQ(ReadText("mem:/data/file.TXT"), "content");
    EXPECT_EQ(ReadText("mem:data/file.txt"), "content");
    EXPECT_EQ(Mem().MakeKey("mem:/A/"), "a");
    EXPECT_EQ(Mem().MakeKey("/x/mem://B/c"), "b/c");
    EXPECT_EQ(List("mem:/", 1), (Names{"mem:/data/file.txt"}));
    CreateDirectory("mem:/DATA");
    FileEntry relative("Data");
    FileSystemEntryArray items;
    uint32_t counter = 0;
    ASSERT_TRUE(Mem().Enumerate(relative, items, 0, counter, 0));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_STREQ(items[0].Path(), "data/file.txt") << "a path without the root name lists keys only";

    WriteText("/folder/x.mem:y", "served from memory");
    EXPECT_EQ(ReadText("/folder/x.mem:y"), "served from memory");
    EXPECT_FALSE(IsDirectoryCreated("/folder"));
    EXPECT_EQ(Mem().ToAbsolutePath("a/b"), "mem:/a/b");
    EXPECT_TRUE(Mem().IsAbsolutePath("mem:/a"));
    EXPECT_FALSE(Mem().IsAbsolutePath("/a/mem:"));
}

TEST(MemoryFileSystem, OpenStatesAndPermissions)
{
    Mem();
    FileEntry missing("mem:/missing");
    missing.SetError(kFileAccessDenied);
    EXPECT_FALSE(Mem().Open(missing, kReadPermission, 0));
    EXPECT_EQ(missing.GetError(), kFileAccessDenied) << "a refused open leaves the error as it was";

    WriteText("mem:/f", "0123456789");
    {
        FileAccessor append;
        ASSERT_TRUE(append.Open("mem:/f", kAppendPermission));
        EXPECT_EQ(append.Tell(), 10u);
        FileAccessor secondWriter;
        EXPECT_FALSE(secondWriter.Open("mem:/f", kReadWritePermission)) << "one writer at a time";
        FileAccessor lateReader;
        EXPECT_FALSE(lateReader.Open("mem:/f", kReadPermission)) << "no readers while writing";
        EXPECT_TRUE(IsFileInUse("mem:/f"));
    }
    EXPECT_FALSE(IsFileInUse("mem:/f"));

    FileAccessor r1, r2;
    ASSERT_TRUE(r1.Open("mem:/f", kReadPermission));
    ASSERT_TRUE(r2.Open("mem:/f", kReadPermission)) << "readers share";
    uint64_t n = 0;
    EXPECT_FALSE(r1.Write(1, "x", &n)) << "read-only";
    EXPECT_FALSE(r1.SetLength(0));
    char buffer[16];
    EXPECT_TRUE(r1.ReadAt(10, 4, buffer, &n));
    EXPECT_EQ(n, 0u) << "reading at the size";
    EXPECT_TRUE(r1.Seek(4, kEnd));
    EXPECT_EQ(r1.Tell(), 6u) << "origin 3 counts back from the end";
    EXPECT_FALSE(r1.Seek(11, kBeginning));
    EXPECT_TRUE(r1.Read(16, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "6789");

    {
        FileAccessor writer;
        ASSERT_TRUE(writer.Open("mem:/f", kWritePermission)) << "a writer may join open readers";
        EXPECT_EQ(writer.Size(), 0u) << "truncated";
    }
    r1.Close();
    FileAccessor r3;
    EXPECT_FALSE(r3.Open("mem:/f", kReadPermission)) << "refused until every open file is closed";
    r2.Close();
    EXPECT_TRUE(r3.Open("mem:/f", kReadPermission));

    EXPECT_TRUE(CreateDirectory("mem:/dir"));
    FileAccessor onFolder;
    EXPECT_FALSE(onFolder.Open("mem:/dir", kWritePermission));
    FileEntry folder("mem:/dir");
    EXPECT_TRUE(folder.IsDirectory());
    EXPECT_FALSE(Mem().Close(folder)) << "not open";
}

TEST(MemoryFileSystem, MultiBlockStorage)
{
    MultiBlocksMemoryFileData* data = PALVO_NEW(MultiBlocksMemoryFileData, kMemFile, kMemFile);
    std::vector<uint8_t> pattern(10000);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(data->Write(0, pattern.size(), pattern.data()), pattern.size());
    data->SetSize(100);
    EXPECT_EQ(data->GetSize(), 100u);
    std::vector<uint8_t> out(300, 0xEE);
    EXPECT_EQ(data->Read(0, out.size(), out.data()), 100u);
    EXPECT_EQ(0, std::memcmp(out.data(), pattern.data(), 100));
    data->SetSize(300);
    EXPECT_EQ(data->Read(0, 300, out.data()), 300u);
    EXPECT_EQ(out[150], 0) << "bytes beyond the old end read as zeros";
    data->Release();

    MultiBlocksMemoryFileData* sparse = PALVO_NEW(MultiBlocksMemoryFileData, kMemFile, kMemFile);
    EXPECT_EQ(sparse->Write(20000, 3, "end"), 3u);
    EXPECT_EQ(sparse->GetSize(), 20003u);
    std::vector<uint8_t> all(20003, 0xEE);
    EXPECT_EQ(sparse->Read(0, all.size(), all.data()), all.size());
    EXPECT_TRUE(std::all_of(all.begin(), all.begin() + 20000, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(std::string(all.end() - 3, all.end()), "end");
    void* whole = nullptr;
    ASSERT_TRUE(sparse->LockData(&whole));
    EXPECT_EQ(0, std::memcmp(whole, all.data(), all.size()));
    sparse->UnlockData(whole);
    sparse->Release();
}

TEST(MemoryFileSystem, SingleBlockOverCallerBuffer)
{
    char buffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    SingleBlockMemoryFileData* wrapped = PALVO_NEW(SingleBlockMemoryFileData, kMemFile, kMemFile, buffer, 8, false);
    EXPECT_EQ(wrapped->Write(6, 4, "WXYZ"), 2u) << "cut at the end of a buffer it does not own";
    EXPECT_EQ(std::string(buffer, 8), "abcdefWX");
    EXPECT_EQ(wrapped->Write(8, 1, "!"), 0u);
    wrapped->SetSize(12);   // moves the content to memory of its own
    EXPECT_EQ(wrapped->Write(10, 2, "yz"), 2u);
    char out[12];
    EXPECT_EQ(wrapped->Read(0, 12, out), 12u);
    EXPECT_EQ(std::string(out, 12), std::string("abcdefWX\0\0yz", 12));
    EXPECT_EQ(std::string(buffer, 8), "abcdefWX") << "the caller's buffer was left alone";
    wrapped->Release();

    SingleBlockMemoryFileData* owned = PALVO_NEW(SingleBlockMemoryFileData, kMemFile, kMemFile, nullptr, 4, false);
    EXPECT_EQ(owned->GetSize(), 0u);
    EXPECT_EQ(owned->Write(5, 3, "xyz"), 3u) << "owned storage grows";
    EXPECT_EQ(owned->GetSize(), 8u);
    EXPECT_EQ(owned->Read(0, 8, out), 8u);
    EXPECT_EQ(std::string(out, 8), std::string("\0\0\0\0\0xyz", 8));
    owned->Release();

    // An entry over a caller's buffer reads like any file; closing frees the file and adapter.
    char* heap = static_cast<char*>(PALVO_MALLOC(kMemFile, 5));
    std::memcpy(heap, "bytes", 5);
    FileEntry entry = CreateMemoryFileEntry(kMemFile, kReadPermission, heap, 5, true);
    EXPECT_EQ(entry.GetFileSystemHandler(), nullptr);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kReadPermission));
    EXPECT_EQ(accessor.Size(), 5u);
    EXPECT_TRUE(accessor.Seek(1, kBeginning));
    uint64_t n = 0;
    EXPECT_TRUE(accessor.Read(10, out, &n));
    EXPECT_EQ(std::string(out, n), "ytes");
    EXPECT_TRUE(accessor.Close());
    EXPECT_TRUE(accessor.Close()) << "a second close is harmless";
}

TEST(MemoryFileSystem, DeleteMoveCopyAndListing)
{
    Mem();
    CreateDirectory("mem:/a");
    WriteText("mem:/a/x", "x");
    WriteText("mem:/a/sub/y", "y");
    WriteText("mem:/ab", "ab");
    EXPECT_EQ(List("mem:/", 0), (Names{"mem:/a", "mem:/ab"})) << "top level only, never the root";
    EXPECT_EQ(List("mem:/", 1), (Names{"mem:/a", "mem:/a/x", "mem:/a/sub/y", "mem:/ab"}));
    EXPECT_EQ(List("mem:/", 1, kSkipFiles), (Names{"mem:/a"}));
    EXPECT_EQ(List("mem:/", 1, kSkipDirectories), (Names{"mem:/a/x", "mem:/a/sub/y", "mem:/ab"}));
    FileSystemEntryArray items;
    EXPECT_FALSE(GetFileSystem().Enumerate("mem:/none", items, 0, 0));

    std::string parent;
    EXPECT_TRUE(Mem().GetParentDirectory("mem:/a/x", parent));
    EXPECT_EQ(parent, "mem:/a");
    EXPECT_FALSE(Mem().GetParentDirectory("mem:/a/sub/y", parent)) << "no record for mem:/a/sub";

    EXPECT_FALSE(GetFileSystem().Delete("mem:/a", false)) << "has children";
    EXPECT_TRUE(FileExists("mem:/a/x"));
    EXPECT_TRUE(GetFileSystem().Delete("mem:/a", true));
    EXPECT_FALSE(FileExists("mem:/a/x"));
    EXPECT_FALSE(FileExists("mem:/a/sub/y"));
    EXPECT_TRUE(FileExists("mem:/ab")) << "a key that merely begins alike stays";
    EXPECT_FALSE(GetFileSystem().Delete("mem:/", true)) << "the root stays";

    WriteText("mem:/src", "source");
    WriteText("mem:/dst", "destination");
    EXPECT_FALSE(CopyFileOrDirectory("mem:/src", "mem:/dst")) << "no copies inside memory";
    FileEntry src("mem:/src"), dst("mem:/dst"), self("mem:/SRC");
    EXPECT_FALSE(Mem().MoveFile(src, self));
    EXPECT_TRUE(Mem().MoveFile(src, dst));
    EXPECT_EQ(ReadText("mem:/dst"), "source");
    EXPECT_FALSE(FileExists("mem:/src"));
    FileEntry fresh("mem:/fresh");
    EXPECT_TRUE(Mem().MoveFile(dst, fresh));
    EXPECT_EQ(ReadText("mem:/fresh"), "source");
    EXPECT_FALSE(fresh.IsDirectory());

    // An open file keeps its data after its record is deleted.
    FileAccessor open;
    ASSERT_TRUE(open.Open("mem:/fresh", kReadPermission));
    EXPECT_TRUE(GetFileSystem().Delete("mem:/fresh", false));
    char buffer[8];
    uint64_t n = 0;
    EXPECT_TRUE(open.Read(8, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "source");
}

TEST(MemoryFileSystem, RingBufferProducerAndConsumer)
{
    constexpr uint64_t kBlock = 1024;
    constexpr uint64_t kTotal = 40 * kBlock;
    RingBufferMemoryFileData* ring = PALVO_NEW(RingBufferMemoryFileData, kMemFile, kMemFile, kBlock);
    ring->SetBlocking(true);
    std::vector<uint8_t> source(kTotal);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 31 + i / 977);

    std::atomic<uint64_t> produced{0};
    std::thread producer([&] {
        for (uint64_t at = 0; at < kTotal; at += 300)
        {
            const uint64_t n = std::min<uint64_t>(300, kTotal - at);
            produced += ring->Write(at, n, source.data() + at);
        }
    });

    // A consumer that has read nothing holds the producer at about eight blocks.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(produced.load(), kTotal);
    EXPECT_LE(ring->GetSize(), 9 * kBlock);

    std::vector<uint8_t> received;
    std::vector<uint8_t> chunk(700);
    while (received.size() < kTotal)
    {
        const uint64_t n = ring->Read(received.size(), chunk.size(), chunk.data());
        received.insert(received.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        ring->Discard(received.size());
        if (n == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(produced.load(), kTotal);
    EXPECT_EQ(received, source);
    EXPECT_EQ(ring->Read(0, 10, chunk.data()), 0u) << "discarded data is gone";
    ring->Release();
}

TEST(MemoryFileSystem, RingBufferProducerIsReleased)
{
    constexpr uint64_t kBlock = 256;
    std::vector<uint8_t> data(20 * kBlock, 7);
    for (int how = 0; how < 2; ++how)
    {
        RingBufferMemoryFileData* ring = PALVO_NEW(RingBufferMemoryFileData, kMemFile, kMemFile, kBlock);
        ring->SetBlocking(true);
        std::atomic<bool> done{false};
        std::atomic<uint64_t> written{0};
        std::thread producer([&] {
            written = ring->Write(0, data.size(), data.data());
            done = true;
        });
        while (ring->GetSize() < 8 * kBlock)
            std::this_thread::yield();
        if (how == 0)
        {
            ring->SetBlocking(false);   // the producer runs on to the end
            producer.join();
            EXPECT_EQ(written.load(), data.size());
            ring->Release();
        }
        else
        {
            ring->Release();   // destroying the buffer lets the producer out
            producer.join();
            EXPECT_TRUE(done.load());
            EXPECT_LT(written.load(), data.size());
        }
    }
}
