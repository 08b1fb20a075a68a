/*
 * Exercises FileCacherRead and ReadWholeFile on real files in a temporary folder. The fixture
 * brings up the file system and the read manager, and the tests then lock blocks, read directly or
 * load whole files and compare the bytes with what was written. To observe a read that is still
 * running, one test mounts a file system that holds back reads at a chosen position. Each cacher
 * must be gone before the file system it reads through is unmounted or destroyed.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <numeric>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
// A local file system for one folder whose reads at one position wait until the test lets
// them through: a slow disk under the read manager's thread.
class GatedFileSystem : public LocalFileSystemPosix
{
public:
    explicit GatedFileSystem(std::string folder) : m_Folder(std::move(folder)) {}
    // A starts-with test: rfind from index 0 can match only at the beginning, so just the paths
    // under the test's folder come here.
    bool IsPathHandled(const char* path) override { return std::string(path).rfind(m_Folder, 0) == 0; }
    const char* GetName() const override { return "Gated"; }
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t* bytesRead) override
    {
        {
            // The lock covers only the gate and is dropped before the real read. Waiting releases
            // it as well, which lets Open get in.
            std::unique_lock<std::mutex> hold(m_Lock);
            if (position == m_GatedPosition)
                m_Changed.wait(hold, [&] { return m_Open; });
        }
        return LocalFileSystemPosix::ReadAt(entry, position, count, buffer, bytesRead);
    }
    // Arms the gate for reads that start exactly at this position. It has to happen before the
    // read is issued, as one that has already passed the check is not stopped.
    void Close(uint64_t position)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_GatedPosition = position;
        m_Open = false;
    }
    void Open()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // Set under the lock, so a reader about to wait cannot miss the change.
        m_Open = true;
        m_Changed.notify_all();
    }

private:
    std::string m_Folder;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    uint64_t m_GatedPosition = ~uint64_t(0);
    bool m_Open = true;
};

class FileCacherReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        RunInitCallbacks();
        CreateFileSystem();
        const char* base = std::getenv("PALVO_TEST_TMP");
        // The process ID keeps test processes that run at the same time out of each other's
        // folders.
        m_Folder = std::string(base != nullptr ? base : "/tmp") + "/filecacher-" + std::to_string(::getpid());
        CreateDirectoryRecursive(m_Folder);
        InitializeAsyncReadManager();
    }
    void TearDown() override
    {
        // The read manager goes first, while the files and the file system it uses still exist.
        CleanupAsyncReadManager();
        DeleteFileOrDirectory(m_Folder);
        DestroyFileSystem();
        RunCleanupCallbacks();
    }
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = m_Folder + "/" + name;
        // The stream's destructor flushes and closes the file on return, so callers can open the
        // path at once.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static Bytes Sequence(size_t n)
    {
        Bytes b(n);
        // Counting starts at 1 and wraps after 255, so short sequences contain no zero and cannot
        // be confused with zero filling.
        std::iota(b.begin(), b.end(), uint8_t(1));
        return b;
    }
    static Bytes Locked(FileCacherRead& cacher, int32_t block)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        // The bytes are copied out, but the block stays locked; unlocking is left to the caller.
        cacher.LockCacheBlock(block, &begin, &end);
        return Bytes(begin, end);
    }

    std::string m_Folder;
    CapturedLog m_Log;
};

// Open descriptors of this process that name the path.
int OpenHandlesOf(const std::string& path)
{
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    // If the folder cannot be opened the entry is null, the loop does not run and the count is 0.
    while (dirent* entry = fds != nullptr ? readdir(fds) : nullptr)
    {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink adds no terminating zero, so the string is built from the returned length.
        const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
        if (n > 0 && std::string(target, size_t(n)) == path)
            ++count;
    }
    if (fds != nullptr)
        closedir(fds);
    return count;
}
}

TEST_F(FileCacherReadTest, TheNextBlockIsServedFromTheOtherSlotWhileAReadAheadIsInFlight)
{
    const Bytes data = Sequence(64);
    const std::string path = Write("blocks.bin", data);
    GatedFileSystem gated(m_Folder);
    // Mounted before the cacher exists, so that its reads go through the gate. The inner scope
    // destroys the cacher before the unmount below.
    GetFileSystem().Mount(&gated);
    {
        FileCacherRead cacher(path, 16);
        gated.Close(32);   // block 2 stays in flight until the gate opens

        EXPECT_EQ(Locked(cacher, 0), Bytes(data.begin(), data.begin() + 16));
        // Either slot may receive block 0, so the test finds out which and derives the other as 1
        // - first.
        const int first = cacher.GetSlotBlock(0) == 0 ? 0 : 1;
        EXPECT_EQ(cacher.GetSlotBlock(first), 0);
        EXPECT_EQ(cacher.GetSlotBlock(1 - first), 1) << "block 1 read ahead into the other slot";
        cacher.UnlockCacheBlock(0);

        EXPECT_EQ(Locked(cacher, 1), Bytes(data.begin() + 16, data.begin() + 32));
        // The three reads are blocks 0, 1 and 2. Block 2 goes into the slot of block 0, which was
        // unlocked above, while block 1 is in use.
        EXPECT_EQ(cacher.GetIssuedBlockReads(), 3u) << "block 1 was not read again; block 2 is read ahead";
        EXPECT_EQ(cacher.GetSlotBlock(first), 2);
        EXPECT_TRUE(cacher.IsSlotReading(first)) << "block 1 served while block 2's read is in flight";
        cacher.UnlockCacheBlock(1);

        // Locking block 2 needs its bytes, so the gate must open first or the test would hang.
        gated.Open();
        EXPECT_EQ(Locked(cacher, 2), Bytes(data.begin() + 32, data.begin() + 48));
        cacher.UnlockCacheBlock(2);

        // A reader walking the whole file sees every byte once.
        CacheStreamReader reader;
        reader.InitRead(cacher, 0, data.size());
        Bytes all(data.size());
        reader.Read(all.data(), all.size());
        EXPECT_EQ(all, data);
    }
    GetFileSystem().Unmount(&gated);
    EXPECT_TRUE(SerializeErrors().empty());
}

TEST_F(FileCacherReadTest, AShortFileGivesItsErrorWithAndWithoutTheReadManager)
{
    const Bytes data = Sequence(10);
    const std::string path = Write("short.bin", data);
    // The pass with the manager has to come first, because the second one shuts it down and
    // nothing in the loop starts it again.
    for (bool manager : {true, false})
    {
        SCOPED_TRACE(manager ? "read manager" : "calling thread");
        if (!manager)
            CleanupAsyncReadManager();
        SerializeErrors().clear();
        FileCacherRead cacher(path, 16);
        EXPECT_EQ(cacher.GetFileLength(), 10u);
        // The last block ends at the end of the file; a block past it is empty.
        EXPECT_EQ(Locked(cacher, 0), data);
        cacher.UnlockCacheBlock(0);
        EXPECT_TRUE(Locked(cacher, 1).empty());

        Bytes out(16, 0xEE);
        // Only 10 - 4 = 6 bytes are left for a request of 16. The buffer receives 5 to 10 followed
        // by ten zeros, and the 0xEE filling proves that the zeros were written.
        cacher.DirectRead(out.data(), 4, 16);
        ASSERT_EQ(SerializeErrors().size(), 1u);
        EXPECT_EQ(SerializeErrors()[0], "m_FileSize - position < size");
        Bytes expected(data.begin() + 4, data.end());
        expected.resize(16, 0);
        EXPECT_EQ(out, expected);
    }
}

TEST_F(FileCacherReadTest, TheReaderClosesTheReadManagersHandleOfItsFile)
{
    const std::string path = Write("handle.bin", Sequence(40));
    {
        FileCacherRead cacher(path, 16);
        Locked(cacher, 0);
        cacher.UnlockCacheBlock(0);
        EXPECT_EQ(OpenHandlesOf(path), 1) << "the read manager keeps the file open between reads";
    }
    // Destroying the cacher is what closes the handle; unlocking the block did not.
    EXPECT_EQ(OpenHandlesOf(path), 0);
}

TEST_F(FileCacherReadTest, PathsAreMadeAbsolute)
{
    Write("relative.bin", Sequence(4));
    SetCurrentDirectory(m_Folder);
    FileCacherRead cacher("relative.bin", 16);
    EXPECT_EQ(cacher.GetPathName(), m_Folder + "/relative.bin");
    EXPECT_EQ(Locked(cacher, 0), Sequence(4));
    cacher.UnlockCacheBlock(0);
    // Later tests must not resolve relative paths against a folder that TearDown deletes.
    ResetCurrentDirectory();
}

TEST_F(FileCacherReadTest, WholeFilesAreReadIntoOneBlock)
{
    const Bytes data = Sequence(300);
    const std::string path = Write("whole.bin", data);
    struct Case
    {
        std::string path;
        Bytes expected;
        bool read;
    };
    // An empty file and a missing one both give size 0. Only the pointer tells them apart: it is
    // set for the empty file and null for the missing one.
    const Case cases[] = {
        {path, data, true},
        {Write("empty.bin", {}), {}, true},
        {m_Folder + "/missing.bin", {}, false},
    };
    for (const Case& c : cases)
    {
        WholeFileBuffer buffer = ReadWholeFile(c.path);
        EXPECT_EQ(buffer.data != nullptr, c.read) << c.path;
        EXPECT_EQ(buffer.size, c.expected.size()) << c.path;
        if (buffer.data != nullptr)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(buffer.data);
            EXPECT_EQ(Bytes(bytes, bytes + buffer.size), c.expected);
        }
        // Also called when the read failed, so releasing a buffer without data has to work.
        ReleaseWholeFile(buffer);
        EXPECT_EQ(buffer.data, nullptr);
    }
}
