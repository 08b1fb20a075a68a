// The reader's threaded paths; built into their own program, which the ThreadSanitizer tree
// builds from the archive module and what it calls.
#include <atomic>
#include <chrono>
#include <thread>

#include "Tests/Archive/ArchiveTestSupport.h"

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
                    if (node.path != "CAB-data" && node.path != "tex.resS")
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
        for (int i = 0; i < 10000 && most.load() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = true;
        walker.join();
        EXPECT_TRUE(reader->IsDirectoryComplete());
        EXPECT_TRUE(whole.load()) << "round " << round;
        EXPECT_EQ(most.load(), 2u);
        ASSERT_EQ(held.size(), 2u);
        EXPECT_EQ(held[1].path, "tex.resS");
    }
}
