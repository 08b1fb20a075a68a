#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

// An operation the preload manager runs: Perform on the loading thread, then IntegrateMainThread
// (until it answers true) and IntegrationFinished on the main thread.
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State : int32_t
    {
        kQueued = 0,
        kPerformed = 1,
        kDone = 2,
    };

    bool IsDone() override { return m_State.load(std::memory_order_acquire) == kDone; }
    float GetProgress() override { return m_Progress.load(std::memory_order_relaxed); }
    int GetPriority() override { return m_Priority; }
    void SetPriority(int priority) override { m_Priority = priority; }

    virtual void Perform() = 0;
    virtual bool IntegrateMainThread(int budgetMilliseconds)
    {
        (void)budgetMilliseconds;
        return true;
    }
    virtual void IntegrationFinished() {}
    virtual bool MustCompleteNextFrame() { return false; }
    virtual bool CanFinishWithoutWaiting() { return true; }

    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    void SetState(int32_t state) { m_State.store(state, std::memory_order_seq_cst); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }

protected:
    std::atomic<float> m_Progress{0.0f};

private:
    std::atomic<int32_t> m_State{kQueued};
    int32_t m_Priority = 0;
};

// Runs queued operations one at a time on the "PalvoPreload" thread and finishes them on the main
// thread, in the order they were started, within a per-frame time budget.
class PreloadManager
{
public:
    enum StepFlags
    {
        kStepFinishWithoutThread = 1,  // ignore scene activation and never start the thread
        kStepForceActivation = 2,
    };
    static constexpr int kUnlimitedBudget = 0x7fffffff;

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    void AddToQueue(PreloadManagerOperation* operation);
    void UpdatePreloading();
    bool UpdatePreloadingSingleStep(int flags, int budgetMilliseconds);
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();
    PreloadManagerOperation* GetProcessingOperation();
    void Stop();

    // The names the rest of the engine calls these by.
    void UpdateMainThread() { UpdatePreloading(); }
    void WaitForAllOperations() { WaitForAllAsyncOperationsToComplete(); }
    // Blocks until the loading thread has nothing left to do and every operation is finished.
    void WaitForPendingWork() { WaitForAllAsyncOperationsToComplete(); }

    int32_t GetThreadPriority() const { return m_Thread.GetPriority(); }
    void SetThreadPriority(int32_t priority) { m_Thread.SetPriority(priority); }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    // Stop has been called since the loading thread last started: it takes no new operation.
    bool IsStopping() const { return m_Thread.IsQuitSignaled(); }

    // Milliseconds of integration a frame may spend at a thread priority.
    static int GetBudgetForPriority(int32_t priority);

private:
    static void* LoadingThreadEntry(void* manager);
    void ProcessSingleOperation();
    void StartLoadingThreadIfWorkIsPending();
    void WaitForFirstOperationPerformed();

    Thread m_Thread;
    PlatformSemaphore m_WorkSemaphore;
    PlatformSemaphore m_IntegrationSemaphore;
    Mutex m_QueueLock;
    std::vector<PreloadManagerOperation*> m_Pending;
    std::vector<PreloadManagerOperation*> m_Processing;
    // Told each time the loading thread has performed an operation.
    std::mutex m_PerformedMutex;
    std::condition_variable m_Performed;
};

PreloadManager& GetPreloadManager();
// Null until the manager is first used.
PreloadManager* GetPreloadManagerPtr();
void DestroyPreloadManager();
