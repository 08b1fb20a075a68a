#include <algorithm>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Common/WaitFor.h"

namespace
{
// The queue with no workers (a one-processor device), one worker (a two-core machine) and three.
class JobQueueTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        CreateJobQueue(GetParam());
    }
    void TearDown() override { DestroyJobQueue(); }
};

INSTANTIATE_TEST_SUITE_P(Workers, JobQueueTest, ::testing::Values(0, 1, 3));

struct ForEachRecord
{
    std::vector<std::atomic<int>> hits;
    std::atomic<int> combined{0};
    std::atomic<bool> combinedAfterAll{false};
    explicit ForEachRecord(size_t n) : hits(n) {}
};

void CountHit(void* userData, uint32_t index)
{
    static_cast<ForEachRecord*>(userData)->hits[index].fetch_add(1);
}

void Combine(void* userData)
{
    ForEachRecord* r = static_cast<ForEachRecord*>(userData);
    bool all = true;
    for (std::atomic<int>& h : r->hits)
        all = all && h.load() == 1;
    r->combinedAfterAll = all;
    r->combined.fetch_add(1);
}

void Increment(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}

// Appends its step to a shared log; the log shows the order jobs ran in.
struct StepLog
{
    std::atomic<int> next{0};
    int order[16] = {};
};

struct Step
{
    StepLog* log;
    int id;
};

void RecordStep(void* userData)
{
    Step* s = static_cast<Step*>(userData);
    s->log->order[s->log->next.fetch_add(1)] = s->id;
}

void Block(void* userData)
{
    std::atomic<bool>* release = static_cast<std::atomic<bool>*>(userData);
    while (!release->load())
        std::this_thread::yield();
}

void RecordThread(void* userData)
{
    *static_cast<pthread_t*>(userData) = pthread_self();
}

int CountThreadsNamed(const std::string& name)
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = readdir(tasks))
    {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string text;
        if (std::getline(comm, text) && text == name)
            ++count;
    }
    closedir(tasks);
    return count;
}
}

TEST_P(JobQueueTest, StartsNamedWorkers)
{
    EXPECT_NE(GetJobQueue(), nullptr);
    EXPECT_EQ(GetJobQueueThreadCount(), GetParam());
    // Workers name themselves as they start.
    int named = 0;
    EXPECT_TRUE(palvo_test::WaitFor("every worker to name itself", [&] { return (named = CountThreadsNamed("Worker Thread")) >= GetParam(); }));
    EXPECT_EQ(named, GetParam());
}

TEST_P(JobQueueTest, ForEachRunsEveryIndexOnceThenCombines)
{
    for (uint32_t flags : {0u, 1u, 2u})
    {
        ForEachRecord record(1000);
        JobFence fence;
        ScheduleJobForEach(fence, &CountHit, &record, 1000, &Combine, flags);
        SyncJobFence(fence);
        EXPECT_TRUE(fence.IsEmpty());
        EXPECT_EQ(record.combined.load(), 1) << flags;
        EXPECT_TRUE(record.combinedAfterAll.load()) << flags;
    }
}

// Each group waits for the one before: C depends on B, B on A, all scheduled before any starts.
TEST_P(JobQueueTest, DependencyChainsRunInOrder)
{
    for (uint32_t flags : {0u, 1u})
    {
        StepLog log;
        Step a{&log, 1}, b{&log, 2}, c{&log, 3};
        std::atomic<bool> release{false};
        JobFence gate, fa, fb, fc;
        ScheduleJob(gate, &Block, &release, flags);
        ScheduleJobWithDependency(fa, &RecordStep, &a, gate, flags);
        ScheduleJobWithDependency(fb, &RecordStep, &b, fa, flags);
        ScheduleJobWithDependency(fc, &RecordStep, &c, fb, flags);
        EXPECT_FALSE(IsJobFenceDone(fc));
        release = true;
        SyncJobFence(fc);
        EXPECT_TRUE(IsJobFenceDone(fa));
        EXPECT_TRUE(IsJobFenceDone(fb));
        ASSERT_EQ(log.next.load(), 3);
        EXPECT_EQ(log.order[0], 1);
        EXPECT_EQ(log.order[1], 2);
        EXPECT_EQ(log.order[2], 3);
        SyncJobFence(gate);
    }
}

// A started group that depends on a queued group nobody has started starts that group too.
TEST_P(JobQueueTest, StartingADependentStartsItsQueuedDependency)
{
    StepLog log;
    Step first{&log, 1}, second{&log, 2};
    JobFence queued, dependent;
    JobBatch batch;  // the batch holds the first group back from the workers until it is kicked
    batch.ScheduleJob(queued, &RecordStep, &first);
    ScheduleJobWithDependency(dependent, &RecordStep, &second, queued, kJobStartNow);
    SyncJobFence(dependent);
    ASSERT_EQ(log.next.load(), 2);
    EXPECT_EQ(log.order[0], 1);
    EXPECT_EQ(log.order[1], 2);
    EXPECT_TRUE(IsJobFenceDone(queued));
}

TEST_P(JobQueueTest, SchedulingOnABusyFenceWaitsForItsGroupFirst)
{
    std::atomic<int> count{0};
    JobFence fence;
    ScheduleJobForEach(fence, [](void* c, uint32_t) { static_cast<std::atomic<int>*>(c)->fetch_add(1); }, &count, 64, nullptr);
    ScheduleJob(fence, &Increment, &count);
    EXPECT_GE(count.load(), 64);  // every job of the first group ran before the second was scheduled
    SyncJobFence(fence);
    EXPECT_EQ(count.load(), 65);
}

TEST_P(JobQueueTest, FenceOfAnEarlierUseOfARecycledGroupReadsAsDone)
{
    JobFence fence;
    std::atomic<int> count{0};
    ScheduleJob(fence, &Increment, &count, kJobStartNow);
    const JobFence earlier = fence;
    SyncJobFence(fence);
    // Reuse the group for a job that does not finish until released. A worker may still be putting
    // the group back on the free list when the wait ends, so other groups may come first; they stay
    // blocked meanwhile so that they do not come back ahead of it.
    std::atomic<bool> release{false};
    std::vector<JobFence> others;
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        ScheduleJob(fence, &Block, &release, kJobStartNow);
        if (fence.group == earlier.group)
            break;
        others.push_back(fence);
        fence.Clear();
    }
    ASSERT_EQ(fence.group, earlier.group);
    EXPECT_NE(fence.version, earlier.version);
    EXPECT_TRUE(IsJobFenceDone(earlier));
    EXPECT_FALSE(IsJobFenceDone(fence));
    release = true;
    SyncJobFence(fence);
    for (JobFence& other : others)
        SyncJobFence(other);
}

TEST_P(JobQueueTest, MultipleJobsAndFenceSets)
{
    std::atomic<int> counters[3] = {};
    JobFunctionPair jobs[3] = {{&Increment, &counters[0]}, {&Increment, &counters[1]}, {&Increment, &counters[2]}};
    JobFence fence;
    ScheduleJobMultiple(fence, jobs, 3);
    SyncJobFence(fence);
    for (std::atomic<int>& c : counters)
        EXPECT_EQ(c.load(), 1);

    // A set with room for two gets three groups; the one that does not fit is waited for at once.
    ForEachRecord r1(100), r2(50), r3(10);
    JobFence set, gate;
    std::atomic<bool> release{true};
    ScheduleJob(gate, &Block, &release);
    BeginJobFenceSet(set, 2);
    AddJobForEachToFenceSet(set, &CountHit, &r1, 100, gate, &Combine);
    AddJobForEachToFenceSet(set, &CountHit, &r2, 50, JobFence(), &Combine);
    AddJobForEachToFenceSet(set, &CountHit, &r3, 10, JobFence(), &Combine);
    EndJobFenceSet(set);
    SyncJobFence(set);
    for (ForEachRecord* r : {&r1, &r2, &r3})
    {
        EXPECT_EQ(r->combined.load(), 1);
        EXPECT_TRUE(r->combinedAfterAll.load());
    }
    SyncJobFence(gate);
}

TEST_P(JobQueueTest, BatchesKickAtTheirLimitAndWhenTheyEnd)
{
    StepLog log;
    Step steps[6];
    std::vector<JobFence> fences(6);
    {
        JobBatch batch(0, JobBatch::kKickLimitWorkerCount);
        for (int i = 0; i < 6; ++i)
        {
            steps[i] = Step{&log, i};
            // Each job depends on the previous one, so the log must come out in order.
            batch.ScheduleJob(fences[i], &RecordStep, &steps[i], i > 0 ? fences[i - 1] : JobFence());
        }
    }
    SyncJobFence(fences[5]);
    ASSERT_EQ(log.next.load(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(log.order[i], i);
    for (JobFence& f : fences)
        SyncJobFence(f);
}

// Many threads schedule and wait at once, with dependencies across their own groups and batches.
TEST_P(JobQueueTest, ManyProducersScheduleAtOnce)
{
    constexpr int kThreads = 4, kRounds = 200;
    std::atomic<int> total{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            JobFence previous, current;
            for (int i = 0; i < kRounds; ++i)
            {
                current.Clear();
                if (i % 3 == 0)
                    ScheduleJobWithDependency(current, &Increment, &total, previous, t % 2);
                else if (i % 3 == 1)
                    ScheduleJobForEachWithDependency(current, [](void* c, uint32_t) { static_cast<std::atomic<int>*>(c)->fetch_add(1); },
                                                     &total, 5, previous, nullptr, 0);
                else
                {
                    JobBatch batch;
                    batch.ScheduleJob(current, &Increment, &total, previous);
                }
                SyncJobFence(previous);
                previous = current;
            }
            SyncJobFence(previous);
        });
    for (std::thread& p : producers)
        p.join();
    const int perThread = (kRounds + 2) / 3 * 1 + (kRounds + 1) / 3 * 5 + kRounds / 3 * 1;
    EXPECT_EQ(total.load(), kThreads * perThread);
}

TEST_P(JobQueueTest, MainThreadGroupsRunOnlyFromTheMainThread)
{
    pthread_t ranOn{};
    JobFence fence;
    ScheduleJob(fence, &RecordThread, &ranOn, kJobMainThreadOnly);
    // Workers leave it alone, however long they look.
    for (int i = 0; i < 100; ++i)
        ExecuteJobOrGroup();
    EXPECT_FALSE(IsJobFenceDone(fence));
    EXPECT_TRUE(RunMainThreadJobGroup());
    EXPECT_TRUE(IsJobFenceDone(fence));
    EXPECT_TRUE(pthread_equal(ranOn, pthread_self()));
    EXPECT_FALSE(RunMainThreadJobGroup());

    // Waiting on one from the main thread runs it.
    ScheduleJob(fence, &RecordThread, &ranOn, kJobMainThreadOnly);
    SyncJobFence(fence);
    EXPECT_TRUE(pthread_equal(ranOn, pthread_self()));
}

TEST(JobQueue, WithoutWorkersTheWaitingThreadRunsTheJob)
{
    SetCurrentThreadAsMainThread();
    CreateJobQueue(0);
    pthread_t ranOn{};
    JobFence fence;
    ScheduleJob(fence, &RecordThread, &ranOn);
    EXPECT_FALSE(IsJobFenceDone(fence));
    SyncJobFence(fence);
    EXPECT_TRUE(pthread_equal(ranOn, pthread_self()));
    DestroyJobQueue();
}

// A batch's job waited for by its scheduler leaves its group in the pending queue; the wait then
// starts one pending group, so frame after frame the same few groups come back from the free
// stack instead of new ones piling up behind the queue.
TEST(JobQueue, WithoutWorkersWaitedBatchJobsGiveTheirGroupsBack)
{
    SetCurrentThreadAsMainThread();
    CreateJobQueue(0);
    std::atomic<int> runs{0};
    std::vector<JobGroup*> seen;
    for (int frame = 0; frame < 200; ++frame)
    {
        JobFence fences[3];
        {
            JobBatch batch;
            for (JobFence& fence : fences)
                batch.ScheduleJob(fence, &Increment, &runs);
        }
        for (JobFence& fence : fences)
        {
            if (std::find(seen.begin(), seen.end(), fence.group) == seen.end())
                seen.push_back(fence.group);
            SyncJobFence(fence);
        }
    }
    EXPECT_EQ(runs.load(), 600);
    // Three in flight, the ones still pending from the frame before, and the default group's turn.
    EXPECT_LE(seen.size(), 8u);
    DestroyJobQueue();
}

TEST(JobQueue, WithoutAQueueJobsRunAtOnceAndNothingIsPending)
{
    EXPECT_EQ(GetJobQueue(), nullptr);
    EXPECT_EQ(GetJobQueueThreadCount(), 0);
    EXPECT_FALSE(ExecuteJobOrGroup());
    EXPECT_FALSE(RunMainThreadJobGroup());
    ForEachRecord record(10);
    JobFence fence;
    ScheduleJobForEach(fence, &CountHit, &record, 10, &Combine);
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_EQ(record.combined.load(), 1);
    EXPECT_TRUE(record.combinedAfterAll.load());
    DestroyJobQueue();
}

TEST(JobQueue, ProcessorCountGivesTheWorkers)
{
    CreateJobQueue();
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    EXPECT_EQ(GetJobQueueThreadCount(), std::min(processors - 1, 128));
    SetJobQueuePriority(1);
    std::atomic<int> count{0};
    JobFence fence;
    ScheduleJob(fence, &Increment, &count);
    SyncJobFence(fence);
    EXPECT_EQ(count.load(), 1);
    DestroyJobQueue();
    DestroyJobQueue();
    EXPECT_EQ(GetJobQueue(), nullptr);
}
