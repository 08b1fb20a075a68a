#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Threads/MainThreadCallQueue.h"

namespace
{
struct Record
{
    std::vector<int> calls;
    int destroyed = 0;
};

class RecordingCall : public MainThreadCall
{
public:
    RecordingCall(Record* record, int value) : m_Record(record), m_Value(value) {}
    ~RecordingCall() override { ++m_Record->destroyed; }
    void Call() override { m_Record->calls.push_back(m_Value); }

private:
    Record* m_Record;
    int m_Value;
};

MainThreadCall* NewCall(Record* record, int value)
{
    return PALVO_NEW(RecordingCall, kMemMessageLoop, record, value);
}
}

// More calls than spare nodes, queued from several threads: each thread's calls run in its order,
// every call object is destroyed after its call, and the queue is empty afterwards.
TEST(MainThreadCallQueue, RunsCallsFromManyThreadsInOrder)
{
    MainThreadCallQueue queue;
    constexpr int kThreads = 4, kCalls = 50;
    std::vector<Record> records(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i)
                queue.Enqueue(NewCall(&records[t], i));
        });
    for (std::thread& t : threads)
        t.join();
    RunMainThreadCalls(queue);
    EXPECT_TRUE(queue.IsEmpty());
    for (const Record& r : records)
    {
        ASSERT_EQ(r.calls.size(), static_cast<size_t>(kCalls));
        for (int i = 0; i < kCalls; ++i)
            EXPECT_EQ(r.calls[i], i);
        EXPECT_EQ(r.destroyed, kCalls);
    }
    // Nodes are reused for the next frame's calls.
    Record again;
    queue.Enqueue(NewCall(&again, 7));
    RunMainThreadCalls(queue);
    EXPECT_EQ(again.calls, std::vector<int>{7});
}

TEST(MainThreadCallQueue, CallsLeftAtShutdownAreDestroyedWithoutRunning)
{
    Record record;
    {
        MainThreadCallQueue queue;
        queue.Enqueue(NewCall(&record, 1));
        queue.Enqueue(NewCall(&record, 2));
    }
    EXPECT_TRUE(record.calls.empty());
    EXPECT_EQ(record.destroyed, 2);
}
