#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Files/AsyncReadManager.h"
#include "Tests/Threads/ThreadsTestSupport.h"

namespace
{
uint8_t PatternByte(int file, uint64_t offset)
{
    return static_cast<uint8_t>(file * 31 + offset * 7 + (offset >> 8));
}

bool HasThreadNamed(const std::string& name)
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return false;
    bool found = false;
    while (dirent* entry = readdir(tasks))
    {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string text;
        if (std::getline(comm, text) && text == name)
            found = true;
    }
    closedir(tasks);
    return found;
}

class AsyncReadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("PALVO_TEST_TMP");
        m_Folder = std::string(base != nullptr ? base : "/tmp") + "/asyncread-" + std::to_string(getpid());
        mkdir(std::string(base != nullptr ? base : "/tmp").c_str(), 0755);
        mkdir(m_Folder.c_str(), 0755);
        InitializeAsyncReadManager();
    }
    void TearDown() override
    {
        CleanupAsyncReadManager();
        for (const std::string& path : m_Files)
            unlink(path.c_str());
        rmdir(m_Folder.c_str());
    }

    std::string WritePatternFile(int index, uint64_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (uint64_t i = 0; i < size; ++i)
            bytes[i] = PatternByte(index, i);
        return WriteFile("file" + std::to_string(index), bytes);
    }
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_Folder + "/" + name;
        unlink(path.c_str());  // a new file, so that an open handle keeps the old one
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        m_Files.push_back(path);
        return path;
    }
    std::string Missing() const { return m_Folder + "/missing.bin"; }

    // Reads the first byte of path and waits for it.
    int ReadFirstByte(const std::string& path)
    {
        uint8_t byte = 0;
        AsyncReadCommand command;
        command.path = path;
        command.buffer = &byte;
        command.size = 1;
        AsyncReadRequest(&command);
        AsyncReadWaitDone(&command);
        return command.GetStatus() == kAsyncReadCompleted ? byte : -1;
    }

    std::string m_Folder;
    std::vector<std::string> m_Files;
};
}

// Many reads of many files queued at once, among them a missing file and a read past the end:
// each command reports its own result and the others are unharmed.
TEST_F(AsyncReadManagerTest, ReadsManyFilesInTheBackgroundWithPerCommandResults)
{
    ConsoleCapture capture;
    constexpr int kFiles = 12, kChunks = 4;
    constexpr uint64_t kSize = 64 * 1024, kChunk = kSize / kChunks;
    std::vector<std::string> paths;
    for (int f = 0; f < kFiles; ++f)
        paths.push_back(WritePatternFile(f, kSize));

    std::vector<AsyncReadCommand> commands(kFiles * kChunks + 2);
    std::vector<std::vector<uint8_t>> buffers(commands.size(), std::vector<uint8_t>(kChunk, 0xEE));
    // Chunk-major order, so consecutive reads go to different files and the cache turns over.
    for (int c = 0; c < kChunks; ++c)
        for (int f = 0; f < kFiles; ++f)
        {
            AsyncReadCommand& command = commands[c * kFiles + f];
            command.path = paths[f];
            command.offset = c * kChunk;
            command.size = kChunk;
            command.buffer = buffers[c * kFiles + f].data();
        }
    AsyncReadCommand& missing = commands[kFiles * kChunks];
    missing.path = Missing();
    missing.buffer = buffers[kFiles * kChunks].data();
    missing.size = 16;
    AsyncReadCommand& pastEnd = commands[kFiles * kChunks + 1];
    pastEnd.path = paths[0];
    pastEnd.offset = kSize - 100;
    pastEnd.size = kChunk;
    pastEnd.buffer = buffers[kFiles * kChunks + 1].data();

    EXPECT_EQ(commands[0].GetStatus(), kAsyncReadIdle);
    // The missing file and the past-end read go in the middle of the queue.
    for (size_t i = 0; i < commands.size(); ++i)
    {
        const size_t order = (i + commands.size() / 2) % commands.size();
        AsyncReadRequest(&commands[order]);
    }
    // Poll half of them, wait for the rest.
    for (size_t i = 0; i < commands.size(); ++i)
    {
        if (i % 2 == 0)
            while (commands[i].GetStatus() == kAsyncReadInProgress)
                std::this_thread::yield();
        else
            AsyncReadWaitDone(&commands[i]);
    }

    for (int c = 0; c < kChunks; ++c)
        for (int f = 0; f < kFiles; ++f)
        {
            const size_t i = c * kFiles + f;
            ASSERT_EQ(commands[i].GetStatus(), kAsyncReadCompleted) << i;
            for (uint64_t b = 0; b < kChunk; b += 997)
                ASSERT_EQ(buffers[i][b], PatternByte(f, c * kChunk + b)) << i << " " << b;
        }
    EXPECT_EQ(missing.GetStatus(), kAsyncReadFailed);
    EXPECT_TRUE(ConsoleCapture::Contains("Could not open file " + Missing() + " for read"));
    EXPECT_EQ(pastEnd.GetStatus(), kAsyncReadFailed);
    // The bytes before the end were read; the rest of the buffer is untouched.
    const std::vector<uint8_t>& tail = buffers[kFiles * kChunks + 1];
    for (uint64_t b = 0; b < 100; ++b)
        ASSERT_EQ(tail[b], PatternByte(0, kSize - 100 + b)) << b;
    EXPECT_EQ(tail[100], 0xEE);
    // The thread named itself before it took its first command; the system keeps 15 characters.
    EXPECT_TRUE(HasThreadNamed("AsyncReadManage"));
}

TEST_F(AsyncReadManagerTest, CommandEdgeCases)
{
    ConsoleCapture capture;
    const std::string file = WritePatternFile(1, 64);
    uint8_t buffer[8] = {};
    struct Case
    {
        const char* what;
        std::string path;
        int32_t command;
        uint64_t size;
        int32_t status;
    } cases[] = {
        {"zero bytes of a file that opens", file, kAsyncReadBytes, 0, kAsyncReadCompleted},
        {"zero bytes of a file that does not open", Missing(), kAsyncReadBytes, 0, kAsyncReadFailed},
        {"an empty path", "", kAsyncReadBytes, 4, kAsyncReadFailed},
        {"closing a file that no slot holds", Missing(), kAsyncReadCloseFile, 0, kAsyncReadCompleted},
        {"closing every file", "", kAsyncReadCloseAll, 0, kAsyncReadCompleted},
        {"an unknown command", file, 7, 4, kAsyncReadFailed},
        {"a whole read", file, kAsyncReadBytes, 8, kAsyncReadCompleted},
    };
    for (const Case& c : cases)
    {
        AsyncReadCommand command;
        command.path = c.path;
        command.command = c.command;
        command.size = c.size;
        command.buffer = buffer;
        AsyncReadRequest(&command);
        AsyncReadWaitDone(&command);
        EXPECT_EQ(command.GetStatus(), c.status) << c.what;
        // Waiting again on a finished command returns at once.
        AsyncReadWaitDone(&command);
    }
    EXPECT_TRUE(ConsoleCapture::Contains("Could not open file " + Missing() + " for read"));
    EXPECT_TRUE(ConsoleCapture::Contains("Could not open file  for read"));
    EXPECT_EQ(buffer[7], PatternByte(1, 7));

    AsyncReadCommand idle;
    AsyncReadWaitDone(&idle);
    EXPECT_EQ(idle.GetStatus(), kAsyncReadIdle);
}

// Files stay open between reads: a file replaced on disk keeps being read through the cached
// handle until five other files push it out, or until it is closed explicitly.
TEST_F(AsyncReadManagerTest, KeepsFiveFilesOpenAndClosesTheLeastRecentlyUsed)
{
    const std::string a = WriteFile("a", {1});
    std::vector<std::string> others;
    for (int i = 0; i < 5; ++i)
        others.push_back(WriteFile("other" + std::to_string(i), {static_cast<uint8_t>(50 + i)}));

    EXPECT_EQ(ReadFirstByte(a), 1);
    WriteFile("a", {2});
    EXPECT_EQ(ReadFirstByte(a), 1);  // still the cached handle
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadFirstByte(others[i]), 50 + i);
    EXPECT_EQ(ReadFirstByte(a), 1);  // five files: a is still open and now the most recent
    EXPECT_EQ(ReadFirstByte(others[4]), 54);  // a sixth file closes others[0], the least recently used
    EXPECT_EQ(ReadFirstByte(others[0]), 50);  // reopened in place of others[1]
    EXPECT_EQ(ReadFirstByte(a), 1);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(ReadFirstByte(others[i]), 50 + i);
    EXPECT_EQ(ReadFirstByte(others[0]), 50);  // a is the oldest now and goes
    EXPECT_EQ(ReadFirstByte(a), 2);

    WriteFile("a", {3});
    EXPECT_EQ(ReadFirstByte(a), 2);
    AsyncReadCloseFile(a);
    EXPECT_EQ(ReadFirstByte(a), 3);
}

TEST_F(AsyncReadManagerTest, SeveralClientThreadsWaitOnTheirOwnCommands)
{
    const std::string file = WritePatternFile(3, 4096);
    std::vector<std::thread> clients;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        clients.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
            {
                uint8_t byte = 0;
                AsyncReadCommand command;
                command.path = file;
                command.offset = static_cast<uint64_t>((t * 100 + i) % 4096);
                command.size = 1;
                command.buffer = &byte;
                AsyncReadRequest(&command);
                AsyncReadWaitDone(&command);
                if (command.GetStatus() != kAsyncReadCompleted || byte != PatternByte(3, command.offset))
                    ++failures[t];
            }
        });
    for (std::thread& c : clients)
        c.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(AsyncReadManager, WithoutAManagerCommandsFailAtOnce)
{
    EXPECT_FALSE(IsAsyncReadManagerRunning());
    AsyncReadCommand command;
    command.path = "/nonexistent";
    AsyncReadRequest(&command);
    AsyncReadWaitDone(&command);
    EXPECT_EQ(command.GetStatus(), kAsyncReadFailed);
    AsyncReadCloseFile("/nonexistent");
    CleanupAsyncReadManager();
}
