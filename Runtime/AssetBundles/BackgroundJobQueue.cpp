/*
 * Runs jobs on a group of worker threads and collects callbacks for the main thread. ScheduleJob
 * puts work in a queue that the sleeping workers empty in order of arrival; ScheduleMainThreadJob
 * fills a separate list, under its own mutex, that ExecuteMainThreadJobs drains. The constructor
 * starts the group and the destructor stops it after the queued work has run.
 */
#include "Runtime/AssetBundles/BackgroundJobQueue.h"

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Threads/Thread.h"

namespace
{
StaticObject<BackgroundJobQueue> s_BackgroundJobQueue("", "", kMemJobScheduler, 16, kStaticObjectCreateOnDemand, 0);
}

BackgroundJobQueue::BackgroundJobQueue()
{
    Start();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    Stop();
}

bool BackgroundJobQueue::Start()
{
    if (m_Started)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_WorkMutex);
        // Cleared so that a group that was stopped can start again; new workers would otherwise
        // leave as soon as the queue is empty.
        m_Quit = false;
    }
    // At least one worker is made even if the processor count comes back as zero or less.
    const int count = PalvoGetProcessorCount() > 0 ? PalvoGetProcessorCount() : 1;
    for (int i = 0; i < count; ++i)
    {
        Thread* thread = PALVO_NEW(Thread, kMemJobScheduler);
        thread->SetName("BackgroundWorker");
        thread->Launch(&WorkerEntry, this, 0, -1);
        thread->SetPriority(0);
        m_Workers.push_back(thread);
    }
    m_Started = true;
    return true;
}

void BackgroundJobQueue::Stop()
{
    if (!m_Started)
        return;
    {
        std::lock_guard<std::mutex> lock(m_WorkMutex);
        // Set under the mutex the workers wait with, so that none can test the condition, miss the
        // change and then sleep through the notification.
        m_Quit = true;
    }
    m_WorkAvailable.notify_all();
    for (Thread* thread : m_Workers)
    {
        // The thread must have ended before its object is deleted. This blocks until the worker
        // has finished its current job and the queue is empty.
        thread->WaitForExit(true);
        PALVO_DELETE(thread, kMemJobScheduler);
    }
    m_Workers.clear();
    m_Started = false;
}

bool BackgroundJobQueue::ScheduleJob(JobFunction job, void* userData)
{
    if (!m_Started)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_WorkMutex);
        m_Work.push_back(Job(job, userData));
    }
    m_WorkAvailable.notify_one();
    return true;
}

void* BackgroundJobQueue::WorkerEntry(void* queue)
{
    static_cast<BackgroundJobQueue*>(queue)->WorkerLoop();
    return nullptr;
}

void BackgroundJobQueue::WorkerLoop()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_WorkMutex);
            m_WorkAvailable.wait(lock, [this] { return m_Quit || !m_Work.empty(); });
            // Work queued before the stop still runs: its owners wait for it.
            if (m_Work.empty())
                return;
            job = m_Work.front();
            m_Work.pop_front();
        }
        // Runs without the lock, so other workers can take jobs meanwhile and a job may schedule
        // more work.
        job.first(job.second);
    }
}

// Unlike ScheduleJob, this accepts callbacks while the group is stopped; they wait in the list.
void BackgroundJobQueue::ScheduleMainThreadJob(JobFunction job, void* userData)
{
    std::lock_guard<std::mutex> lock(m_MainThreadMutex);
    m_MainThreadJobs.push_back(Job(job, userData));
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    if (!m_Started)
        return;
    std::vector<Job> jobs;
    {
        std::lock_guard<std::mutex> lock(m_MainThreadMutex);
        if (m_MainThreadJobs.empty())
            return;
        // The swap empties the shared list under the lock and runs the callbacks outside it. A
        // callback scheduled by one of them waits for the next call.
        jobs.swap(m_MainThreadJobs);
    }
    for (const Job& job : jobs)
        job.first(job.second);
}

BackgroundJobQueue& GetBackgroundJobQueue()
{
    return *s_BackgroundJobQueue.Get();
}

// Does not create the queue: null until GetBackgroundJobQueue has been called.
BackgroundJobQueue* GetBackgroundJobQueuePtr()
{
    return s_BackgroundJobQueue.Peek();
}
