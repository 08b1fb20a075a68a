#pragma once

// The job system: functions with their user data run on worker threads ("Worker Thread", queue
// "Palvo Job System"). Jobs come in groups; a group may depend on another group and is done when
// all its jobs have run. The scheduling side keeps a JobFence to wait on it; a thread that waits
// runs jobs itself until the group is done.

#include <cstdint>

struct JobGroup;
class JobQueue;

typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, uint32_t index);

// Scheduling flags: bit 1 drops the queue's default dependency, the other bits are the mode.
enum JobScheduleFlags : uint32_t
{
    kJobQueued = 0,            // expanded by a worker from the pending queue
    kJobStartNow = 1,          // jobs go to the ready stack at once
    kJobNoDefaultDependency = 2,
    kJobMainThreadOnly = 4,    // run by the player loop on the main thread
};

struct JobFence
{
    JobGroup* group = nullptr;  // or a fence set, marked by its lowest bit
    uint32_t version = 0;

    bool IsEmpty() const { return group == nullptr; }
    void Clear()
    {
        group = nullptr;
        version = 0;
    }
};

struct JobFunctionPair
{
    JobFunc function;
    void* userData;
};

// Worker count from the processor count (minus one, at most 128); a count of 0 or more overrides it.
void CreateJobQueue(int workerCount = -1);
void DestroyJobQueue();
JobQueue* GetJobQueue();
int GetJobQueueThreadCount();
void SetJobQueuePriority(int priority);

// Every scheduling call first waits for and clears the group the fence still holds.
void ScheduleJob(JobFence& fence, JobFunc function, void* userData, uint32_t flags = 0);
void ScheduleJobWithDependency(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency, uint32_t flags = 0);
void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobFunc combine, uint32_t flags = 0);
void ScheduleJobForEachWithDependency(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                                      const JobFence& dependency, JobFunc combine, uint32_t flags = 0);
void ScheduleJobMultiple(JobFence& fence, const JobFunctionPair* jobs, uint32_t count, uint32_t flags = 0);
void ScheduleJobMultipleWithDependency(JobFence& fence, const JobFunctionPair* jobs, uint32_t count, const JobFence& dependency,
                                       uint32_t flags = 0);

void SyncJobFence(JobFence& fence);
bool IsJobFenceDone(const JobFence& fence);

// Fence sets: several for-each groups behind one fence.
void BeginJobFenceSet(JobFence& fence, uint32_t capacity);
void AddJobForEachToFenceSet(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, const JobFence& dependency,
                             JobFunc combine, uint32_t flags = 0);
void EndJobFenceSet(JobFence& fence, uint32_t flags = 0);

// Runs one ready job or expands one pending group; false when there was nothing (or no queue).
bool ExecuteJobOrGroup();
inline bool ExecutePendingJob() { return ExecuteJobOrGroup(); }
// Runs one main-thread group; answers whether there was one. Called by the player loop.
bool RunMainThreadJobGroup();

// Collects one-job groups and puts them on the pending queue together.
class JobBatch
{
public:
    static constexpr int32_t kKickLimitNone = -1;
    static constexpr int32_t kKickLimitWorkerCount = -2;

    explicit JobBatch(uint32_t flags = 0, int32_t kickLimit = kKickLimitNone);
    ~JobBatch();  // kicks what remains
    JobBatch(const JobBatch&) = delete;
    JobBatch& operator=(const JobBatch&) = delete;

    void ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency = JobFence());
    void Kick();

private:
    void Add(JobGroup* group, JobFence& fence);

    JobGroup* m_First = nullptr;
    JobGroup* m_Last = nullptr;
    JobGroup* m_DefaultDependency = nullptr;
    uint32_t m_DefaultVersion = 0;
    int32_t m_KickLimit = kKickLimitNone;
    int32_t m_JobCount = 0;
};
