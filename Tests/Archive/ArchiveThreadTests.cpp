// The reader's threaded paths; built into their own program, which the ThreadSanitizer tree
// builds from the archive module and what it calls.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Compression/Compression.h"
#include "Tests/Archive/ArchiveTestSupport.h"
#include "Tests/Common/WaitFor.h"

TEST(ArchiveReader, TwoThreadsShareOneDecodedBlock)
{
    ReaderHolder reader;
    ASSERT_EQ(reader.Open(FixturePath("lz4.palvo3d")), 0);
    const Bytes expected = PatternBytes(0, 65536);
    std::atomic<int> ready{0};
    Bytes results[2];
    auto work = [&](int i) {
        ready.fetch_add(1);
        while (ready.load() < 2)
        {
        }
        for (int n = 0; n < 20; ++n)
        {
            Bytes got(65536);
            uint64_t count = 0;
            reader->Read(0, got.size(), got.data(), &count);
            results[i] = got;
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(results[0], expected);
    EXPECT_EQ(results[1], expected);
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u) << "decoded once, shared";
}

// A streamed node list completes during a read on one thread while another walks the list: the
// walker sees the empty list or the whole one, and what it holds stays valid.
TEST(ArchiveReader, NodesStayWhileAReadCompletesTheStreamedDirectory)
{
    for (int round = 0; round < 10; ++round)
    {
        ReaderHolder reader;
        ASSERT_EQ(reader.Open(FixturePath("legacy-web-v3.palvoweb")), 0);
        ASSERT_FALSE(reader->IsDirectoryComplete());
        std::atomic<bool> started{false}, done{false};
        std::atomic<size_t> most{0};
        std::atomic<bool> whole{true};
        std::thread walker([&] {
            started = true;
            while (!done.load())
            {
                const ArchiveNodeList& nodes = reader->GetNodes();
                for (const ArchiveNode& node : nodes)
                    if (node.path != "CAB-data" && node.path != "tex.resG")
                        whole = false;
                if (!nodes.empty() && nodes.size() != 2)
                    whole = false;
                if (nodes.size() > most.load())
                    most = nodes.size();
            }
        });
        while (!started.load())
        {
        }
        // Small reads from the start: the list (its first 38 bytes) completes part-way.
        for (uint64_t offset = 0; offset < 200; offset += 7)
            reader.Read(offset, 7);
        const ArchiveNodeList& held = reader->GetNodes();
        // The walker goes on until it has walked the whole list at least once.
        EXPECT_TRUE(palvo_test::WaitFor("the walker to see the whole list", [&] { return most.load() >= 2; }));
        done = true;
        walker.join();
        EXPECT_TRUE(reader->IsDirectoryComplete());
        EXPECT_TRUE(whole.load()) << "round " << round;
        EXPECT_EQ(most.load(), 2u);
        ASSERT_EQ(held.size(), 2u);
        EXPECT_EQ(held[1].path, "tex.resG");
    }
}

// Eight threads each read their own node of one archive, in reads of odd sizes that cross block
// ends, and compare every byte. Four nodes lie in small LZ4 blocks (shared entries, found by block
// index), four in larger blocks that neighbouring nodes share. The archive is big enough (over
// 8 MiB) for its decoded blocks to come from the reader's large-page slabs.
TEST(ArchiveReader, EightThreadsReadDifferentNodesByteForByte)
{
    constexpr int kThreads = 8;
    constexpr uint64_t kNodeSize = 1100001;
    TestFolder folder;
    const std::string path = folder / "eight.palvo3d";
    const Bytes data = PatternBytes(0, kNodeSize * kThreads);
    {
        ArchiveStorageWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str(), true, false));
        ASSERT_TRUE(writer.BeginBlock(false, kCompressionLz4, 1, 16 * 1024));
        ASSERT_TRUE(writer.AddData(data.data(), kNodeSize * 4));
        ASSERT_TRUE(writer.BeginBlock(false, kCompressionLz4, 1, 64 * 1024));
        ASSERT_TRUE(writer.AddData(data.data() + kNodeSize * 4, kNodeSize * 4));
        for (int i = 0; i < kThreads; ++i)
            ASSERT_TRUE(writer.AddNode(("node" + std::to_string(i)).c_str(), 0, kNodeSize * i, kNodeSize));
        ASSERT_TRUE(writer.Finish(nullptr));
    }
    // Plain reads, sequential readers with a cursor (which hold the block they are reading), and
    // both at once (neighbours share the blocks between their nodes); each on a fresh reader.
    enum Mode
    {
        kPlain,
        kCursors,
        kMixed
    };
    for (Mode mode : {kPlain, kCursors, kMixed})
    {
        ReaderHolder reader;
        ASSERT_EQ(reader.Open(path), 0);
        ASSERT_TRUE(reader->IsDirectoryComplete());
        ASSERT_EQ(reader->GetNodes().size(), static_cast<size_t>(kThreads));
        std::atomic<int> ready{0};
        Bytes results[kThreads];
        bool failed[kThreads] = {};
        auto work = [&](int t) {
            ready.fetch_add(1);
            while (ready.load() < kThreads)
            {
            }
            const ArchiveNode& node = reader->GetNodes()[static_cast<size_t>(t)];
            const bool cursor = mode == kCursors || (mode == kMixed && t % 2 == 0);
            Bytes& out = results[t];
            out.assign(node.size, 0);
            const uint64_t step = 5000 + 777 * static_cast<uint64_t>(t);
            for (int round = 0; round < 3; ++round)
            {
                ArchiveStorageReader::Cursor place;
                for (uint64_t at = 0; at < node.size; at += step)
                {
                    const uint64_t want = std::min(step, node.size - at);
                    uint64_t got = 0;
                    if (!reader->Read(node.offset + at, want, out.data() + at, &got, cursor ? &place : nullptr) || got != want)
                        failed[t] = true;
                }
                reader->EndCursor(place);
            }
        };
        std::thread threads[kThreads];
        for (int t = 0; t < kThreads; ++t)
            threads[t] = std::thread(work, t);
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
        {
            EXPECT_FALSE(failed[t]) << "mode " << mode << " thread " << t;
            const Bytes expected(data.begin() + static_cast<std::ptrdiff_t>(kNodeSize * t), data.begin() + static_cast<std::ptrdiff_t>(kNodeSize * (t + 1)));
            EXPECT_TRUE(results[t] == expected) << "mode " << mode << " thread " << t;
        }
    }
}
