/*
 * Runs groups of jobs on worker threads and on threads that wait for a result. Scheduling links
 * job records into a group, fills a fence and puts the group on the pending or main-thread queue,
 * or its jobs straight on the ready stack. One thread claims the group by raising its tag and
 * places its jobs behind the group it depends on; the last job raises the tag again, which
 * satisfies fences and releases waiting jobs. Finished records return to free stacks shared by the
 * whole file.
 */
#include "Runtime/Jobs/JobQueue.h"

#include <atomic>
#include <new>
#include <sched.h>

#include "Platform/System/PlatformSystem.h"
#include "Platform/Threads/PlatformSemaphore.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicContainers.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr uint32_t kQueueHold = 0x80000000u;   // remaining: the holder is referenced by a queue
constexpr uint32_t kCountMask = 0x7FFFFFFFu;
constexpr uint32_t kForEachIndex = 0x80000000u;
constexpr int kMaxWorkers = 128;
constexpr int32_t kMinWakeCounter = -0x7FFFFFFF;

enum QuitState : int32_t
{
    kRunning = 0,
    kStopNow = 1,
    kStopWhenIdle = 2,
};
}

// A job record: the link first, so that it moves through the lock-free stacks.
struct JobInfo : AtomicStackNode
{
    void* function;
    void* userData;
    uint32_t index;  // bit 31 marks a for-each job whose index is the low 31 bits
    JobGroup* group;
};

// The tag in head is even before the start, odd while the group runs and even again when it is
// done. With tag 4 at scheduling the fence gets version 6; the claiming thread moves the tag to 5
// and the last job moves it to 6. A reused group carries on from 6, so older fences still read as
// done.
struct alignas(16) JobGroup
{
    // Before the start: the group's own jobs. While running: jobs of other groups waiting for it.
    TaggedPair head;
    // Bit 31 is the hold of a queue that still references the holder; the low 31 bits count
    // unfinished jobs. The group can be recycled when both are zero. Three queued jobs start as
    // 0x80000003.
    std::atomic<uint32_t> remaining;
    JobInfo* lastJob;
    JobFunc combine;
    void* combineUserData;
    AtomicNode* holder;
    JobGroup* dependency;
    uint32_t dependencyVersion;
    // Read by waiters that may hold a fence of an earlier use of the group.
    std::atomic<int32_t> mode;
};

class JobQueue
{
public:
    JobQueue(int workerCount, int processor, const char* queueName, const char* threadName);
    ~JobQueue();

    AtomicStack* ready;
    AtomicQueue* pending;
    AtomicQueue* mainThread;
    JobGroup* defaultGroup;
    uint32_t defaultVersion;
    int workerCount;
    Thread* workers;
    // Positive values are wake-ups not used yet, negative ones are workers asleep or about to
    // sleep. From 0, a worker going to sleep makes it -1; the next wake-up sees -1, restores 0 and
    // signals the semaphore.
    std::atomic<int32_t> wakeCounter{0};
    int32_t wakeCap;
    PlatformSemaphore wakeSemaphore;
    std::atomic<int32_t> quit{kRunning};
    std::atomic<int32_t> busy{0};
    const char* queueName;
    const char* threadName;
};

namespace
{
std::atomic<JobQueue*> s_Queue{nullptr};
AtomicStack* s_FreeGroups = nullptr;  // holders, each carrying its group in payload word 0
AtomicStack* s_FreeJobs = nullptr;

JobQueue& Queue()
{
    return *s_Queue.load(std::memory_order_acquire);
}

void* AllocateJobMemory(size_t size)
{
    return AllocateLabelled(size, 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
}

void Yield()
{
    sched_yield();
}

uint32_t TagVersion(uint64_t tag)
{
    return static_cast<uint32_t>(tag);
}

bool IsGroupDone(const JobGroup* group, uint32_t version)
{
    // Later tags count as done too, because the record may have been reused since. For version 6,
    // tags 4 and 5 mean unfinished, while 6, 7 and 8 mean done.
    const uint32_t tag = TagVersion(TaggedPairTag(group->head));
    return tag != version - 2 && tag != version - 1;
}

bool IsRealDependency(const JobGroup* group)
{
    // The default group has no jobs and is never started, so its tag stays at version - 2. Waiting
    // for it would not end, so it is filtered out here.
    return group != nullptr && group != Queue().defaultGroup;
}

// ---- wake-ups

void WakeWorkers(uint32_t count)
{
    JobQueue& queue = Queue();
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t old = queue.wakeCounter.load(std::memory_order_relaxed);
        do
        {
            if (old >= queue.wakeCap)
                return;
        } while (!queue.wakeCounter.compare_exchange_weak(old, old + 1, std::memory_order_acq_rel));
        // Below zero a worker sleeps on the semaphore and needs the signal. From 0 up the counter
        // alone carries the wake-up, and the next WaitForWakeUp returns without blocking.
        if (old < 0)
            queue.wakeSemaphore.Signal();
    }
}

void WaitForWakeUp(JobQueue& queue)
{
    // Uses up one wake-up, or registers a sleeper when there is none. A wake-up sent between the
    // worker's last look at the queues and this call is not lost: it left the counter at 1, so the
    // worker goes round again instead of blocking.
    int32_t old = queue.wakeCounter.load(std::memory_order_relaxed);
    do
    {
        if (old <= kMinWakeCounter)
            break;
    } while (!queue.wakeCounter.compare_exchange_weak(old, old - 1, std::memory_order_acq_rel));
    if (old <= 0)
        queue.wakeSemaphore.WaitForSignal();
}

uint32_t WakeCountFor(uint32_t jobs)
{
    const uint32_t workers = static_cast<uint32_t>(Queue().workerCount);
    return jobs < workers ? jobs : workers;
}

// ---- records

JobGroup* AllocateGroup()
{
    AtomicNode* holder = reinterpret_cast<AtomicNode*>(s_FreeGroups->Pop());
    JobGroup* group;
    if (holder != nullptr)
    {
        group = static_cast<JobGroup*>(holder->data[0]);
        holder->data[1] = nullptr;
        holder->data[2] = nullptr;
    }
    else
    {
        holder = static_cast<AtomicNode*>(AllocateJobMemory(sizeof(AtomicNode)));
        group = new (AllocateJobMemory(sizeof(JobGroup))) JobGroup();
        TaggedPairClear(group->head);
        holder->data[0] = group;
        holder->data[1] = nullptr;
        holder->data[2] = nullptr;
    }
    SetAtomicNodeLink(holder, static_cast<AtomicNode*>(nullptr));
    group->holder = holder;
    return group;
}

void RecycleGroup(JobGroup* group)
{
    AtomicNode* holder = group->holder;
    // AllocateGroup finds the group through payload word 0, so the word is written again for
    // whichever node is the holder now; the dequeuing functions replace the holder with the node
    // they received.
    holder->data[0] = group;
    s_FreeGroups->Push(reinterpret_cast<AtomicStackNode*>(holder));
}

JobInfo* AllocateJob()
{
    if (AtomicStackNode* node = s_FreeJobs->Pop())
        return static_cast<JobInfo*>(node);
    return new (AllocateJobMemory(sizeof(JobInfo))) JobInfo();
}

// A group whose own list holds count fresh jobs (fill sets their functions), not started.
template<class Fill>
JobGroup* CreateGroup(uint32_t count, JobGroup* dependency, uint32_t dependencyVersion, Fill fill)
{
    JobGroup* group = AllocateGroup();
    group->dependency = dependency;
    group->dependencyVersion = dependencyVersion;
    group->combine = nullptr;
    group->combineUserData = nullptr;
    group->mode.store(0, std::memory_order_relaxed);
    group->lastJob = nullptr;
    group->remaining.store(count, std::memory_order_relaxed);
    if (count == 0)
        return group;
    JobInfo* first = nullptr;
    JobInfo* previous = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        JobInfo* job = AllocateJob();
        fill(job, i);
        job->group = group;
        SetAtomicNodeLink(static_cast<AtomicStackNode*>(job), static_cast<AtomicStackNode*>(nullptr));
        if (previous != nullptr)
            SetAtomicNodeLink(static_cast<AtomicStackNode*>(previous), static_cast<AtomicStackNode*>(job));
        else
            first = job;
        previous = job;
    }
    group->lastJob = previous;
    // Publishes the list under the tag left by the group's previous use. Falling back to a lower
    // tag would make an old fence see its group as unfinished again.
    TaggedPairStore(group->head, first, TaggedPairTag(group->head));
    return group;
}

JobInfo* NextJob(const JobInfo* job)
{
    return static_cast<JobInfo*>(AtomicNodeLink(static_cast<const AtomicStackNode*>(job)));
}

void PushReady(JobInfo* first, JobInfo* last, uint32_t count)
{
    Queue().ready->PushAll(first, last);
    WakeWorkers(WakeCountFor(count));
}

// Takes a group's own jobs and marks it running, when seen shows it not started.
JobInfo* TakeGroupJobs(JobGroup* group, const TaggedPair& seen)
{
    if (seen.pointer == nullptr || (seen.tag & 1) != 0)
        return nullptr;
    // Several threads may try this at once, such as a worker that dequeued the group and a thread
    // syncing its fence. The swap from (list, 4) to (null, 5) succeeds for one of them, and that
    // one must run or place the jobs.
    if (!TaggedPairCompareAndSwap(group->head, seen, TaggedPair{nullptr, seen.tag + 1}))
        return nullptr;
    return static_cast<JobInfo*>(seen.pointer);
}

// Puts jobs in front of a running group's waiting list, while it still runs with runningTag.
bool AddToWaitingList(JobGroup* group, JobInfo* first, JobInfo* last, uint32_t runningTag)
{
    for (;;)
    {
        // Read again in each round, because other threads may add jobs meanwhile. A changed tag
        // means the group has completed and its waiting list was already handed out, so the caller
        // must place the jobs elsewhere.
        const TaggedPair seen = TaggedPairLoad(group->head);
        if (TagVersion(seen.tag) != runningTag)
            return false;
        SetAtomicNodeLink(static_cast<AtomicStackNode*>(last), static_cast<AtomicStackNode*>(seen.pointer));
        if (TaggedPairCompareAndSwap(group->head, seen, TaggedPair{first, seen.tag}))
            return true;
    }
}

// Places a started group's jobs behind its dependency: on the dependency's waiting list while it
// runs, or on the ready stack once it is done. A dependency not started yet is started here, and its
// own jobs are placed behind its dependency in turn.
void ChainJobs(JobInfo* first, JobInfo* last, uint32_t count, JobGroup* dependency, uint32_t version)
{
    while (IsRealDependency(dependency))
    {
        // Take C waiting for B and B waiting for A, none of them started. C's jobs go on B's
        // waiting list, the loop goes on with B's jobs, which go on A's list, and A's own jobs,
        // with no dependency left, reach the ready stack.
        TaggedPair seen = TaggedPairLoad(dependency->head);
        if (TagVersion(seen.tag) == version - 2)
        {
            // Main-thread groups are started by the main thread only; the jobs go to the ready
            // stack, and whoever runs one first waits for the dependency.
            if (dependency->mode.load(std::memory_order_relaxed) == kJobMainThreadOnly)
                break;
            if (JobInfo* own = TakeGroupJobs(dependency, seen))
            {
                // These fields are read while none of the dependency's own jobs has been released.
                // Its count is still above zero, so the record cannot be completed and reused
                // under this thread.
                JobInfo* ownLast = dependency->lastJob;
                const uint32_t ownCount = dependency->remaining.load(std::memory_order_acquire) & kCountMask;
                JobGroup* next = dependency->dependency;
                const uint32_t nextVersion = dependency->dependencyVersion;
                if (!AddToWaitingList(dependency, first, last, version - 1))
                    PushReady(first, last, count);
                first = own;
                last = ownLast;
                count = ownCount;
                dependency = next;
                version = nextVersion;
                continue;
            }
            seen = TaggedPairLoad(dependency->head);
        }
        // If the dependency completes between the load and the add, the add returns false and the
        // jobs go to the ready stack, since nothing holds them back any more.
        if (TagVersion(seen.tag) == version - 1 && AddToWaitingList(dependency, first, last, version - 1))
            return;
        break;
    }
    PushReady(first, last, count);
}

void WaitForGroup(JobGroup* group, uint32_t version, bool runMainThreadGroups);
bool ExpandPendingGroup(JobQueue& queue);

// Runs one job. decrement is 1, or kQueueHold + 1 when the job also ends a queue's hold on its group.
void ExecuteJob(JobInfo* job, uint32_t decrement)
{
    JobGroup* group = job->group;
    // Chaining does not cover main-thread groups or jobs behind a main-thread dependency; those
    // arrive here without having waited. The wait runs other work meanwhile, so other jobs can run
    // nested inside this call.
    if (IsRealDependency(group->dependency) && !IsGroupDone(group->dependency, group->dependencyVersion))
        WaitForGroup(group->dependency, group->dependencyVersion, CurrentThreadIsMainThread());

    // The group is running, so its tag is odd and stays put until this job is counted off. A tag
    // of 5 gives 6, the version in the group's fence.
    const uint64_t completionTag = TaggedPairTag(group->head) + 1;
    if ((job->index & kForEachIndex) != 0)
        reinterpret_cast<JobForEachFunc>(job->function)(job->userData, job->index & kCountMask);
    else
        reinterpret_cast<JobFunc>(job->function)(job->userData);

    const uint32_t remaining = group->remaining.fetch_sub(decrement, std::memory_order_acq_rel) - decrement;
    if ((remaining & kCountMask) == 0)
    {
        // combine runs before the tag moves on, so a thread waiting for the fence sees the group
        // as done only after combine has returned.
        if (group->combine != nullptr)
            group->combine(group->combineUserData);
        // From here on the group may be recycled by whoever ends the queue's hold on it.
        JobInfo* waiting = static_cast<JobInfo*>(TaggedPairExchange(group->head, completionTag));
        // Zero here includes the hold bit, so no queue refers to the holder any more. If the bit
        // is still set, ReleaseQueueHold recycles the group instead.
        if (remaining == 0)
            RecycleGroup(group);
        if (waiting != nullptr)
        {
            uint32_t count = 1;
            JobInfo* last = waiting;
            while (JobInfo* next = NextJob(last))
            {
                last = next;
                ++count;
            }
            PushReady(waiting, last, count);
        }
    }
    // From this push on another thread may reuse the record, so a caller walking a list must read
    // the link before it calls ExecuteJob.
    s_FreeJobs->Push(job);
}

// Drops a queue's hold on the group; the last one out recycles it once its completion has finished.
void ReleaseQueueHold(JobGroup* group)
{
    const uint32_t remaining = group->remaining.fetch_and(kCountMask, std::memory_order_acq_rel) & kCountMask;
    if (remaining != 0)
        return;
    // The count is zero, but the last job may still be running combine or about to exchange the
    // tag. Recycling at an odd tag would hand out a group that is still completing.
    while ((TaggedPairTag(group->head) & 1) != 0)
        Yield();
    RecycleGroup(group);
}

// Starts a group taken from a queue: its first job runs here, the rest go to the ready stack.
void StartDequeuedGroup(JobGroup* group, JobQueue& queue, bool releaseBusy)
{
    JobInfo* jobs = TakeGroupJobs(group, TaggedPairLoad(group->head));
    if (jobs == nullptr)
    {
        if (releaseBusy)
            queue.busy.fetch_sub(1, std::memory_order_acq_rel);
        ReleaseQueueHold(group);
        return;
    }
    const uint32_t count = group->remaining.load(std::memory_order_acquire) & kCountMask;
    if (IsRealDependency(group->dependency))
    {
        // Once chained, the jobs can run and finish on other threads. The hold is therefore
        // dropped afterwards; until then it keeps the group from being recycled.
        ChainJobs(jobs, group->lastJob, count, group->dependency, group->dependencyVersion);
        if (releaseBusy)
            queue.busy.fetch_sub(1, std::memory_order_acq_rel);
        ReleaseQueueHold(group);
        return;
    }
    // The rest is published before the first job runs, so other threads can work on it in
    // parallel. busy drops before that job too, otherwise idle workers would keep spinning for as
    // long as it takes.
    if (JobInfo* rest = NextJob(jobs))
        PushReady(rest, group->lastJob, count - 1);
    if (releaseBusy)
        queue.busy.fetch_sub(1, std::memory_order_acq_rel);
    ExecuteJob(jobs, kQueueHold + 1);
}

bool ExpandPendingGroup(JobQueue& queue)
{
    // Raised before the dequeue, so that busy is not zero while a group has left the queue and its
    // jobs are not published yet. A worker would take that moment for idle and go to sleep.
    queue.busy.fetch_add(1, std::memory_order_acq_rel);
    AtomicNode* holder = queue.pending->Dequeue();
    if (holder == nullptr)
    {
        queue.busy.fetch_sub(1, std::memory_order_acq_rel);
        return false;
    }
    JobGroup* group = static_cast<JobGroup*>(holder->data[0]);
    group->holder = holder;
    StartDequeuedGroup(group, queue, true);
    return true;
}

// After a wait on a queue without workers: one pending group is started, its jobs left on the
// ready stack for later waits. A group its waiter already ran only gives back the queue's hold,
// so its holder returns to the free stack instead of piling up in the pending queue.
void StartOnePendingGroup(JobQueue& queue)
{
    AtomicNode* holder = queue.pending->Dequeue();
    if (holder == nullptr)
        return;
    JobGroup* group = static_cast<JobGroup*>(holder->data[0]);
    group->holder = holder;
    if (JobInfo* jobs = TakeGroupJobs(group, TaggedPairLoad(group->head)))
    {
        const uint32_t count = group->remaining.load(std::memory_order_acquire) & kCountMask;
        if (IsRealDependency(group->dependency))
            ChainJobs(jobs, group->lastJob, count, group->dependency, group->dependencyVersion);
        else
            PushReady(jobs, group->lastJob, count);
    }
    ReleaseQueueHold(group);
}

bool RunReadyJob(JobQueue& queue)
{
    AtomicStackNode* node = queue.ready->Pop();
    if (node == nullptr)
        return false;
    ExecuteJob(static_cast<JobInfo*>(node), 1);
    return true;
}

void WaitForGroup(JobGroup* group, uint32_t version, bool runMainThreadGroups)
{
    JobQueue& queue = Queue();
    const TaggedPair seen = TaggedPairLoad(group->head);
    if (TagVersion(seen.tag) == version - 2 && group->mode.load(std::memory_order_relaxed) != kJobMainThreadOnly)
    {
        // The waiter starts the group itself instead of leaving it to a worker. If the group sits
        // on the pending queue it stays there, already claimed; whoever dequeues it later finds no
        // jobs and drops the hold. That is why the first job runs here with a decrement of 1.
        if (JobInfo* jobs = TakeGroupJobs(group, seen))
        {
            const uint32_t count = group->remaining.load(std::memory_order_acquire) & kCountMask;
            if (IsRealDependency(group->dependency))
                ChainJobs(jobs, group->lastJob, count, group->dependency, group->dependencyVersion);
            else
            {
                if (JobInfo* rest = NextJob(jobs))
                    PushReady(rest, group->lastJob, count - 1);
                ExecuteJob(jobs, 1);
            }
        }
    }
    const bool onMainThread = CurrentThreadIsMainThread();
    while (!IsGroupDone(group, version))
    {
        const bool mainThreadOnly = group->mode.load(std::memory_order_relaxed) == kJobMainThreadOnly;
        // Main-thread groups run here if the caller allows it or the awaited group is one itself.
        // The group taken is the next on that queue, which need not be the awaited one, so the
        // loop checks again.
        if (onMainThread && (runMainThreadGroups || mainThreadOnly) && RunMainThreadJobGroup())
            continue;
        if (RunReadyJob(queue))
            continue;
        // Without workers nobody else expands pending groups.
        if (queue.workerCount == 0 && ExpandPendingGroup(queue))
            continue;
        Yield();
    }
    if (queue.workerCount == 0)
        StartOnePendingGroup(queue);
}

void* WorkerLoop(void* userData)
{
    JobQueue& queue = *static_cast<JobQueue*>(userData);
    while (queue.quit.load(std::memory_order_acquire) != kStopNow)
    {
        if (RunReadyJob(queue) || ExpandPendingGroup(queue))
            continue;
        // Another thread has a group in hand whose jobs are not out yet; sleeping or leaving now
        // could miss them.
        if (queue.busy.load(std::memory_order_acquire) != 0)
        {
            Yield();
            continue;
        }
        if (queue.quit.load(std::memory_order_acquire) == kStopWhenIdle)
            break;
        WaitForWakeUp(queue);
    }
    return nullptr;
}

// Runs the jobs right here when there is no queue, so that callers outside the engine's lifetime
// still get their work done.
bool RunWithoutQueue(JobFence& fence, uint32_t count, void (*run)(const void* context, uint32_t index), const void* context)
{
    if (s_Queue.load(std::memory_order_acquire) != nullptr)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        run(context, i);
    fence.Clear();
    return true;
}

bool IsFenceSet(const JobFence& fence)
{
    // Bit 0 of the group pointer marks a fence set. Groups and sets are both allocated on 16-byte
    // boundaries, so an unmarked pointer has this bit clear.
    return (reinterpret_cast<uintptr_t>(fence.group) & 1) != 0;
}

struct JobFenceSet
{
    uint32_t capacity;
    uint32_t count;
    uint32_t started;
    uint32_t padding;
    JobFence fences[1];
};

JobFenceSet* FenceSetOf(const JobFence& fence)
{
    return reinterpret_cast<JobFenceSet*>(reinterpret_cast<uintptr_t>(fence.group) & ~static_cast<uintptr_t>(1));
}

void WaitForFenceSet(JobFenceSet* set)
{
    for (uint32_t i = 0; i < set->count; ++i)
        SyncJobFence(set->fences[i]);
}

void FinishFenceSetJob(void* userData)
{
    JobFenceSet* set = static_cast<JobFenceSet*>(userData);
    WaitForFenceSet(set);
    FreeLabelled(set, kMemTempJobAlloc);
}

struct Dependency
{
    JobGroup* group;
    uint32_t version;
};

Dependency ResolveDependency(const JobFence* fence, uint32_t flags)
{
    if (fence != nullptr && !fence->IsEmpty())
    {
        if (!IsFenceSet(*fence))
            return Dependency{fence->group, fence->version};
        // A set has no single group to wait behind: its groups are waited for now.
        JobFenceSet* set = FenceSetOf(*fence);
        for (uint32_t i = 0; i < set->count; ++i)
        {
            // SyncJobFence clears the fence it is given, so a copy is waited for and the caller's
            // set keeps its entries. Syncing those later finds the groups done.
            JobFence copy = set->fences[i];
            SyncJobFence(copy);
        }
    }
    if ((flags & kJobNoDefaultDependency) != 0)
        return Dependency{nullptr, 0};
    return Dependency{Queue().defaultGroup, Queue().defaultVersion};
}

// Hands a created group to the queue by its mode and stores its fence.
void ScheduleGroup(JobFence& fence, JobGroup* group, uint32_t count, uint32_t flags)
{
    JobQueue& queue = Queue();
    if (count == 0)
    {
        // Without a job nothing would ever complete the group, so it goes straight back and the
        // caller gets an empty fence. A combine function is not called in this case.
        RecycleGroup(group);
        fence.Clear();
        return;
    }
    const uint64_t tag = TaggedPairTag(group->head);
    // Filled while the group is not yet on a queue. After the enqueue another thread may already
    // have run it and changed its tag.
    fence.group = group;
    fence.version = TagVersion(tag + 2);
    const int32_t mode = static_cast<int32_t>(flags & ~static_cast<uint32_t>(kJobNoDefaultDependency));
    group->mode.store(mode, std::memory_order_relaxed);
    if (mode == kJobStartNow)
    {
        JobInfo* first = static_cast<JobInfo*>(TaggedPairPointer(group->head));
        // The same step as in TakeGroupJobs, but as a plain store, because the group is on no
        // queue where another thread could claim it. It gets no queue hold either, so its last job
        // recycles it.
        TaggedPairStore(group->head, nullptr, tag + 1);
        if (IsRealDependency(group->dependency))
            ChainJobs(first, group->lastJob, count, group->dependency, group->dependencyVersion);
        else
            PushReady(first, group->lastJob, count);
        return;
    }
    // The hold must be set before the enqueue. From then on the group can be started and finished
    // elsewhere, and without the hold it would be recycled while the queue still references its
    // holder.
    group->remaining.fetch_or(kQueueHold, std::memory_order_acq_rel);
    if (mode == kJobMainThreadOnly)
    {
        queue.mainThread->Enqueue(group->holder);
        return;
    }
    queue.pending->Enqueue(group->holder);
    WakeWorkers(WakeCountFor(count));
}

void FreeGroupsAndJobs()
{
    while (AtomicStackNode* node = s_FreeGroups->Pop())
    {
        AtomicNode* holder = reinterpret_cast<AtomicNode*>(node);
        JobGroup* group = static_cast<JobGroup*>(holder->data[0]);
        group->~JobGroup();
        FreeLabelled(group, kMemThread);
        FreeLabelled(holder, kMemThread);
    }
    while (AtomicStackNode* node = s_FreeJobs->Pop())
    {
        static_cast<JobInfo*>(node)->~JobInfo();
        FreeLabelled(node, kMemThread);
    }
}

// Drops the groups left on a queue at shutdown, with their own jobs.
void DropQueuedGroups(AtomicQueue* groups)
{
    while (AtomicNode* holder = groups->Dequeue())
    {
        JobGroup* group = static_cast<JobGroup*>(holder->data[0]);
        group->holder = holder;
        // The jobs are not run; their records go to the free stack to be released with the rest. A
        // group that was already claimed gives null here and is just recycled.
        JobInfo* jobs = TakeGroupJobs(group, TaggedPairLoad(group->head));
        while (jobs != nullptr)
        {
            JobInfo* next = NextJob(jobs);
            s_FreeJobs->Push(jobs);
            jobs = next;
        }
        RecycleGroup(group);
    }
}
}

JobQueue::JobQueue(int count, int processor, const char* name, const char* thread)
    : workerCount(count), wakeCap(count), queueName(name), threadName(thread)
{
    ready = CreateAtomicStack();
    pending = CreateAtomicQueue();
    mainThread = CreateAtomicQueue();
    wakeSemaphore.Create();
    // The queue publishes itself before the first worker starts, because the functions a worker
    // calls reach it through Queue(). The default group has to exist by then as well, since
    // IsRealDependency compares against it.
    s_Queue.store(this, std::memory_order_release);
    defaultGroup = CreateGroup(0, nullptr, 0, [](JobInfo*, uint32_t) {});
    defaultVersion = TagVersion(TaggedPairTag(defaultGroup->head) + 2);
    workers = nullptr;
    if (workerCount > 0)
    {
        workers = static_cast<Thread*>(AllocateLabelled(sizeof(Thread) * workerCount, alignof(Thread), kMemJobScheduler, kAllocateOptionNone, __FILE__, __LINE__));
        for (int i = 0; i < workerCount; ++i)
        {
            Thread* worker = new (&workers[i]) Thread();
            worker->SetName(threadName);
            worker->Launch(&WorkerLoop, this, 0, processor);
        }
    }
}

JobQueue::~JobQueue()
{
    if (quit.exchange(kStopNow) == kStopNow)
        return;
    // A sleeping worker does not look at quit, so the workers are woken to read it. They leave
    // their loop even when work is left, which the steps below deal with.
    WakeWorkers(static_cast<uint32_t>(workerCount));
    for (int i = 0; i < workerCount; ++i)
    {
        workers[i].WaitForExit(true);
        workers[i].~Thread();
    }
    if (workers != nullptr)
        FreeLabelled(workers, kMemJobScheduler);
    // Groups left for the main thread are still run, unlike the jobs dropped below.
    // RunMainThreadJobGroup finds the queue through s_Queue, so DestroyJobQueue must not clear
    // that pointer before the destructor has returned.
    while (RunMainThreadJobGroup())
    {
    }
    AtomicStackNode* job = ready->PopAll();
    while (job != nullptr)
    {
        AtomicStackNode* next = AtomicNodeLink(job);
        s_FreeJobs->Push(job);
        job = next;
    }
    DropQueuedGroups(pending);
    DropQueuedGroups(mainThread);
    RecycleGroup(defaultGroup);
    FreeGroupsAndJobs();
    DestroyAtomicQueue(pending);
    DestroyAtomicQueue(mainThread);
    DestroyAtomicStack(ready);
    wakeSemaphore.Destroy();
}

void CreateJobQueue(int workerCount)
{
    if (s_Queue.load(std::memory_order_acquire) != nullptr)
        return;
    // The free stacks come first, because the queue's constructor already takes its default group
    // from them.
    s_FreeGroups = CreateAtomicStack();
    s_FreeJobs = CreateAtomicStack();
    // A negative count asks for one worker less than there are processors: 8 processors give 7
    // workers. One processor gives none, and then the jobs are run by the threads that wait for
    // them.
    if (workerCount < 0)
        workerCount = PalvoGetProcessorCount() - 1;
    if (workerCount > kMaxWorkers)
        workerCount = kMaxWorkers;
    if (workerCount < 0)
        workerCount = 0;
    PALVO_NEW(JobQueue, kMemJobScheduler, workerCount, -1, "Palvo Job System", "Worker Thread");
}

void DestroyJobQueue()
{
    JobQueue* queue = s_Queue.load(std::memory_order_acquire);
    if (queue == nullptr)
        return;
    PALVO_DELETE(queue, kMemJobScheduler);
    s_Queue.store(nullptr, std::memory_order_release);
    DestroyAtomicStack(s_FreeGroups);
    DestroyAtomicStack(s_FreeJobs);
    s_FreeGroups = nullptr;
    s_FreeJobs = nullptr;
}

JobQueue* GetJobQueue()
{
    return s_Queue.load(std::memory_order_acquire);
}

int GetJobQueueThreadCount()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr ? queue->workerCount : 0;
}

void SetJobQueuePriority(int priority)
{
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
        return;
    for (int i = 0; i < queue->workerCount; ++i)
        queue->workers[i].SetPriority(priority);
}

namespace
{
void ScheduleJobInternal(JobFence& fence, JobFunc function, void* userData, const JobFence* dependency, uint32_t flags)
{
    // The fence is about to be overwritten, so the work it still stands for is finished first. If
    // the caller passes the same fence as the dependency, it is empty after this call and no
    // longer counts as one.
    SyncJobFence(fence);
    struct Context
    {
        JobFunc function;
        void* userData;
    } context{function, userData};
    if (RunWithoutQueue(fence, 1, [](const void* c, uint32_t) {
            const Context* ctx = static_cast<const Context*>(c);
            ctx->function(ctx->userData);
        }, &context))
        return;
    const Dependency dep = ResolveDependency(dependency, flags);
    JobGroup* group = CreateGroup(1, dep.group, dep.version, [&](JobInfo* job, uint32_t) {
        job->function = reinterpret_cast<void*>(function);
        job->userData = userData;
        job->index = 0;
    });
    ScheduleGroup(fence, group, 1, flags);
}

void ScheduleForEachInternal(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, const JobFence* dependency,
                             JobFunc combine, uint32_t flags)
{
    SyncJobFence(fence);
    struct Context
    {
        JobForEachFunc function;
        void* userData;
        JobFunc combine;
        uint32_t count;
    } context{function, userData, combine, count};
    if (RunWithoutQueue(fence, count, [](const void* c, uint32_t i) {
            const Context* ctx = static_cast<const Context*>(c);
            ctx->function(ctx->userData, i);
            // combine follows the last index, as it follows the last job of a group. With a count
            // of 0 the loop does not run and combine is not called, which matches the path with a
            // queue.
            if (i + 1 == ctx->count && ctx->combine != nullptr)
                ctx->combine(ctx->userData);
        }, &context))
        return;
    const Dependency dep = ResolveDependency(dependency, flags);
    JobGroup* group = CreateGroup(count, dep.group, dep.version, [&](JobInfo* job, uint32_t i) {
        job->function = reinterpret_cast<void*>(function);
        job->userData = userData;
        // Index 5 is stored as 0x80000005 and masked back to 5 in ExecuteJob. The count must stay
        // below 2^31, or it would run into the bits used as marks.
        job->index = kForEachIndex | i;
    });
    group->combine = combine;
    group->combineUserData = userData;
    ScheduleGroup(fence, group, count, flags);
}

void ScheduleMultipleInternal(JobFence& fence, const JobFunctionPair* jobs, uint32_t count, const JobFence* dependency, uint32_t flags)
{
    SyncJobFence(fence);
    if (RunWithoutQueue(fence, count, [](const void* c, uint32_t i) {
            const JobFunctionPair& pair = static_cast<const JobFunctionPair*>(c)[i];
            pair.function(pair.userData);
        }, jobs))
        return;
    const Dependency dep = ResolveDependency(dependency, flags);
    JobGroup* group = CreateGroup(count, dep.group, dep.version, [&](JobInfo* job, uint32_t i) {
        // Function and argument are copied into the job records, so the caller's array need not
        // outlive the call.
        job->function = reinterpret_cast<void*>(jobs[i].function);
        job->userData = jobs[i].userData;
        job->index = 0;
    });
    ScheduleGroup(fence, group, count, flags);
}
}

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, uint32_t flags)
{
    ScheduleJobInternal(fence, function, userData, nullptr, flags);
}

void ScheduleJobWithDependency(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency, uint32_t flags)
{
    ScheduleJobInternal(fence, function, userData, &dependency, flags);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobFunc combine, uint32_t flags)
{
    ScheduleForEachInternal(fence, function, userData, count, nullptr, combine, flags);
}

void ScheduleJobForEachWithDependency(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                                      const JobFence& dependency, JobFunc combine, uint32_t flags)
{
    ScheduleForEachInternal(fence, function, userData, count, &dependency, combine, flags);
}

void ScheduleJobMultiple(JobFence& fence, const JobFunctionPair* jobs, uint32_t count, uint32_t flags)
{
    ScheduleMultipleInternal(fence, jobs, count, nullptr, flags);
}

void ScheduleJobMultipleWithDependency(JobFence& fence, const JobFunctionPair* jobs, uint32_t count, const JobFence& dependency,
                                       uint32_t flags)
{
    ScheduleMultipleInternal(fence, jobs, count, &dependency, flags);
}

void SyncJobFence(JobFence& fence)
{
    if (fence.IsEmpty())
        return;
    if (IsFenceSet(fence))
    {
        JobFenceSet* set = FenceSetOf(fence);
        WaitForFenceSet(set);
        FreeLabelled(set, kMemTempJobAlloc);
    }
    else if (GetJobQueue() != nullptr)
        WaitForGroup(fence.group, fence.version, false);
    fence.Clear();
}

bool IsJobFenceDone(const JobFence& fence)
{
    if (fence.IsEmpty())
        return true;
    if (IsFenceSet(fence))
    {
        const JobFenceSet* set = FenceSetOf(fence);
        for (uint32_t i = 0; i < set->count; ++i)
            if (!IsJobFenceDone(set->fences[i]))
                return false;
        return true;
    }
    // This looks without helping: a group that has not started is not started here, so on a queue
    // without workers polling alone makes no progress.
    return IsGroupDone(fence.group, fence.version);
}

void BeginJobFenceSet(JobFence& fence, uint32_t capacity)
{
    SyncJobFence(fence);
    // Sixteen bytes per fence and 32 more, so the one-element array at the end can be indexed up
    // to capacity - 1. A capacity of 4 takes 96 bytes.
    const size_t size = 16 * static_cast<size_t>(capacity) + 32;
    JobFenceSet* set = static_cast<JobFenceSet*>(AllocateLabelled(size, 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    set->capacity = capacity;
    set->count = 0;
    set->started = 0;
    for (uint32_t i = 0; i < capacity; ++i)
        new (&set->fences[i]) JobFence();
    fence.group = reinterpret_cast<JobGroup*>(reinterpret_cast<uintptr_t>(set) | 1);
    fence.version = 0;
}

void AddJobForEachToFenceSet(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, const JobFence& dependency,
                             JobFunc combine, uint32_t flags)
{
    if (!IsFenceSet(fence))
    {
        // No set begun: the group gets the fence itself.
        ScheduleJobForEachWithDependency(fence, function, userData, count, dependency, combine, flags);
        return;
    }
    JobFenceSet* set = FenceSetOf(fence);
    if (set->count == set->capacity)
    {
        // A full set has no room for the fence: the group is waited for at once.
        JobFence own;
        ScheduleJobForEachWithDependency(own, function, userData, count, dependency, combine, flags);
        SyncJobFence(own);
        return;
    }
    ScheduleJobForEachWithDependency(set->fences[set->count], function, userData, count, dependency, combine, flags);
    ++set->count;
}

void EndJobFenceSet(JobFence& fence, uint32_t flags)
{
    if (!IsFenceSet(fence))
        return;
    JobFenceSet* set = FenceSetOf(fence);
    set->started = 1;
    // Cleared without a wait, because ScheduleJob syncs the fence it is given and would otherwise
    // wait for the set right here and free it. From now on the scheduled job owns the set and
    // frees it.
    fence.Clear();
    ScheduleJob(fence, &FinishFenceSetJob, set, flags);
}

bool ExecuteJobOrGroup()
{
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
        return false;
    return RunReadyJob(*queue) || ExpandPendingGroup(*queue);
}

bool RunMainThreadJobGroup()
{
    JobQueue* queue = GetJobQueue();
    if (queue == nullptr)
        return false;
    AtomicNode* holder = queue->mainThread->Dequeue();
    if (holder == nullptr)
        return false;
    JobGroup* group = static_cast<JobGroup*>(holder->data[0]);
    group->holder = holder;
    JobInfo* job = TakeGroupJobs(group, TaggedPairLoad(group->head));
    if (job == nullptr)
    {
        ReleaseQueueHold(group);
        return true;
    }
    // Every job of the group runs here; the first one also ends the queue's hold.
    uint32_t decrement = kQueueHold + 1;
    while (job != nullptr)
    {
        // The link is read first, because ExecuteJob gives the record back. With three jobs,
        // remaining goes from 0x80000003 to 2, 1 and 0; the group may be recycled at the last step
        // and is not touched after it.
        JobInfo* next = NextJob(job);
        ExecuteJob(job, decrement);
        decrement = 1;
        job = next;
    }
    return true;
}

JobBatch::JobBatch(uint32_t flags, int32_t kickLimit)
{
    m_KickLimit = kickLimit;
    // With 4 workers the batch kicks itself after 4 jobs; without workers or without a queue the
    // limit is 1. Other limits of zero or less turn this off, and the jobs stay in the batch until
    // Kick or the destructor.
    if (kickLimit == kKickLimitWorkerCount)
    {
        const int workers = GetJobQueueThreadCount();
        m_KickLimit = workers > 0 ? workers : 1;
    }
    if ((flags & kJobNoDefaultDependency) == 0 && GetJobQueue() != nullptr)
    {
        m_DefaultDependency = Queue().defaultGroup;
        m_DefaultVersion = Queue().defaultVersion;
    }
}

JobBatch::~JobBatch()
{
    Kick();
}

void JobBatch::ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency)
{
    SyncJobFence(fence);
    if (GetJobQueue() == nullptr)
    {
        function(userData);
        return;
    }
    Dependency dep{m_DefaultDependency, m_DefaultVersion};
    if (!dependency.IsEmpty())
        dep = ResolveDependency(&dependency, 0);
    JobGroup* group = CreateGroup(1, dep.group, dep.version, [&](JobInfo* job, uint32_t) {
        job->function = reinterpret_cast<void*>(function);
        job->userData = userData;
        job->index = 0;
    });
    // Set although the group is not queued yet. A thread holding the fence may start and finish
    // the group before the kick; without the hold it would be recycled while the batch's chain
    // still runs through its holder.
    group->remaining.fetch_or(kQueueHold, std::memory_order_acq_rel);
    if (m_Last != nullptr)
        SetAtomicNodeLink(m_Last->holder, group->holder);
    Add(group, fence);
}

void JobBatch::Add(JobGroup* group, JobFence& fence)
{
    fence.group = group;
    fence.version = TagVersion(TaggedPairTag(group->head) + 2);
    if (m_First == nullptr)
        m_First = group;
    m_Last = group;
    m_JobCount += 1;
    if (m_KickLimit > 0 && m_JobCount >= m_KickLimit)
        Kick();
}

void JobBatch::Kick()
{
    // m_First also stays null when the jobs ran at once for lack of a queue, so Queue() is not
    // reached without one.
    if (m_First == nullptr)
        return;
    Queue().pending->EnqueueAll(m_First->holder, m_Last->holder);
    WakeWorkers(WakeCountFor(static_cast<uint32_t>(m_JobCount)));
    m_First = nullptr;
    m_Last = nullptr;
    m_JobCount = 0;
}
