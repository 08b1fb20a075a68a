#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

class Thread;

// The background worker group ("Background Workers": one "BackgroundWorker" thread per
// processor) and the list of callbacks its jobs leave for the main thread, which the player loop
// runs once per frame.
class BackgroundJobQueue
{
public:
    typedef void (*JobFunction)(void* userData);

    BackgroundJobQueue();
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    bool Start();
    void Stop();
    bool IsStarted() const { return m_Started; }
    size_t GetWorkerCount() const { return m_Workers.size(); }
    static const char* GetGroupName() { return "Background Workers"; }

    // Runs the job on a worker; false when the group is stopped.
    bool ScheduleJob(JobFunction job, void* userData);
    // From any thread: the callback runs on the main thread at the next ExecuteMainThreadJobs.
    void ScheduleMainThreadJob(JobFunction job, void* userData);
    void ExecuteMainThreadJobs();

private:
    static void* WorkerEntry(void* queue);
    void WorkerLoop();

    typedef std::pair<JobFunction, void*> Job;
    std::vector<Thread*> m_Workers;
    std::mutex m_WorkMutex;
    std::condition_variable m_WorkAvailable;
    std::deque<Job> m_Work;
    bool m_Quit = false;

    std::vector<Job> m_MainThreadJobs;
    std::mutex m_MainThreadMutex;
    bool m_Started = false;
};

// Created on first use, destroyed at shutdown.
BackgroundJobQueue& GetBackgroundJobQueue();
BackgroundJobQueue* GetBackgroundJobQueuePtr();
