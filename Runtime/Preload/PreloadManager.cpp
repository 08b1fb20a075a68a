/*
 * Moves queued operations through two lists: AddToQueue fills m_Pending, the loading thread takes
 * one into m_Processing and performs it, and a main-thread step integrates the front of
 * m_Processing and releases it. m_QueueLock guards both lists, while an operation's atomic state
 * tells the main thread when the loading half is over. One semaphore wakes the loading thread for
 * new work; the other holds it back until an operation that asks for waiting has been integrated.
 * The thread is launched by the first ordinary step that finds pending work, and the destructor
 * ends it through Stop.
 */
#include "Runtime/Preload/PreloadManager.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Preload/PreloadHooks.h"

namespace
{
PreloadManager* s_PreloadManager;

constexpr size_t kLoadingThreadStackSize = 0x20000;
constexpr int32_t kLoadingThreadProcessor = 1;
constexpr int32_t kInitialThreadPriority = kBelowNormalPriority;

double NowMilliseconds()
{
    return PalvoGetTimeSinceStartup() * 1000.0;
}
}

PreloadManager::PreloadManager()
{
    m_Thread.SetName("PalvoPreload");
    m_Thread.SetPriority(kInitialThreadPriority);
    m_WorkSemaphore.Create();
    m_IntegrationSemaphore.Create();
}

PreloadManager::~PreloadManager()
{
    Stop();
}

int PreloadManager::GetBudgetForPriority(int32_t priority)
{
    // Indexed by thread priority: priority 2 gives 10 milliseconds and priority 4 gives 50. A
    // value outside 0 to 4 gets 4 instead of reading past the table.
    static const int kBudgets[] = {2, 4, 10, 4, 50};
    if (priority < 0 || priority > 4)
        return 4;
    return kBudgets[priority];
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueLock);
    // This reference belongs to the manager. It is given up when a step finishes the operation, or
    // in Stop if the operation was still pending.
    operation->Retain();
    m_Pending.push_back(operation);
    // One signal per queued operation, so the loading thread's loop makes one pass for each.
    m_WorkSemaphore.Signal();
}

void* PreloadManager::LoadingThreadEntry(void* userData)
{
    PreloadManager* manager = static_cast<PreloadManager*>(userData);
    for (;;)
    {
        manager->m_WorkSemaphore.WaitForSignal();
        // Stop also signals the work semaphore, so a wake-up may mean quit and not new work.
        // Operations still pending are then left for Stop to release.
        if (manager->m_Thread.IsQuitSignaled())
            break;
        manager->ProcessSingleOperation();
        GetMemoryManager().TempAllocatorFrameMaintenance();
    }
    return nullptr;
}

void PreloadManager::ProcessSingleOperation()
{
    PreloadManagerOperation* operation = nullptr;
    {
        Mutex::AutoLock lock(m_QueueLock);
        if (m_Pending.empty())
            return;
        // The highest priority wins; among equals the one queued first.
        auto best = m_Pending.begin();
        for (auto it = m_Pending.begin() + 1; it != m_Pending.end(); ++it)
        {
            if ((*it)->GetPriority() > (*best)->GetPriority())
                best = it;
        }
        operation = *best;
        m_Pending.erase(best);
        // Both list changes happen under one lock, so IsLoadingOrQueued cannot see the operation
        // in neither list.
        m_Processing.push_back(operation);
    }
    operation->Perform();
    // Asked before the state changes: once the state is kPerformed the main thread may finish and
    // release the operation, and this pointer must not be used again.
    const bool canFinishWithoutWaiting = operation->CanFinishWithoutWaiting();
    operation->SetState(PreloadManagerOperation::kPerformed);
    {
        // The state is set before this mutex is taken, so a waiter either sees it when it tests
        // its condition or is already waiting and gets the notification.
        std::lock_guard<std::mutex> lock(m_PerformedMutex);
        m_Performed.notify_all();
    }
    // The main thread signals once it has finished this operation's integration.
    if (!canFinishWithoutWaiting)
        m_IntegrationSemaphore.WaitForSignal();
}

void PreloadManager::StartLoadingThreadIfWorkIsPending()
{
    if (m_Thread.IsRunning())
        return;
    bool hasPending;
    {
        Mutex::AutoLock lock(m_QueueLock);
        hasPending = !m_Pending.empty();
    }
    if (hasPending)
    {
        m_Thread.WaitForExit(false);  // joins a thread that has ended, if any
        m_Thread.Launch(&PreloadManager::LoadingThreadEntry, this, kLoadingThreadStackSize, kLoadingThreadProcessor);
    }
}

void PreloadManager::WaitForFirstOperationPerformed()
{
    // Bounded, so that an operation whose loading half waits on something the main thread does
    // cannot hold the main thread here: the round then goes on as a plain poll.
    const auto ready = [this] {
        // Here m_QueueLock is taken while m_PerformedMutex is held. The loading thread holds only
        // one of them at a time, which rules out a deadlock between the two.
        Mutex::AutoLock lock(m_QueueLock);
        if (!m_Processing.empty())
            return m_Processing.front()->GetState() != PreloadManagerOperation::kQueued;
        return m_Pending.empty() || m_Thread.IsQuitSignaled();
    };
    std::unique_lock<std::mutex> lock(m_PerformedMutex);
    m_Performed.wait_for(lock, std::chrono::milliseconds(100), ready);
}

bool PreloadManager::UpdatePreloadingSingleStep(int flags, int budgetMilliseconds)
{
    if ((flags & kStepFinishWithoutThread) == 0)
        StartLoadingThreadIfWorkIsPending();
    // Textures a load operation waits for are uploaded here too, so a load the main thread waits
    // on finishes; so is the procedural-material work.
    const PreloadHooks& hooks = GetPreloadHooks();
    if (hooks.timeSlicedUploadUpdate != nullptr)
        hooks.timeSlicedUploadUpdate();
    if (hooks.substancesBusy != nullptr && hooks.substancesBusy())
        hooks.updateSubstances((flags & 1) != 0);

    PreloadManagerOperation* operation = GetProcessingOperation();
    if (operation == nullptr)
        return false;
    // Read before integrating. If Perform ends during the call below, the operation is not
    // finished on this step, so it gets at least one integration call that began after its loading
    // half was over.
    const int32_t state = operation->GetState();
    if (!operation->IntegrateMainThread(budgetMilliseconds))
        return false;
    if (state != PreloadManagerOperation::kPerformed)
        return false;
    // An operation that may not activate its scene yet stays at the front and holds up those
    // behind it, until it allows activation or a flag overrides it.
    if ((flags & (kStepFinishWithoutThread | kStepForceActivation)) == 0 && !operation->GetAllowSceneActivation())
        return false;

    {
        Mutex::AutoLock lock(m_QueueLock);
        // Taken off the list before the calls below, so a nested step made from one of them cannot
        // pick the same operation again.
        m_Processing.erase(m_Processing.begin());
    }
    operation->IntegrationFinished();
    // Pairs with the wait at the end of ProcessSingleOperation, and comes after
    // IntegrationFinished so that the next Perform cannot overlap it.
    if (!operation->CanFinishWithoutWaiting())
        m_IntegrationSemaphore.Signal();
    operation->SetState(PreloadManagerOperation::kDone);
    operation->InvokeCompletionCallback();
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueLock);
        for (PreloadManagerOperation* operation : m_Pending)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_Processing)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    const int budget = GetBudgetForPriority(m_Thread.GetPriority());
    const double start = NowMilliseconds();
    int remaining = budget;
    while (UpdatePreloadingSingleStep(0, remaining))
    {
        // Elapsed time is cut to whole milliseconds: with a budget of 10 and 3.7 spent, 7 remain.
        // The budget is checked between operations, so one long step can overrun it.
        remaining = budget - static_cast<int>(NowMilliseconds() - start);
        if (remaining < 1)
            break;
    }
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const int32_t priority = m_Thread.GetPriority();
    // Raised while the main thread is blocked on the loading thread, and put back after the loop.
    m_Thread.SetPriority(kHighPriority);
    while (IsLoadingOrQueued())
    {
        // The loading thread's half of the first operation is waited for, not polled: the round's
        // step then finishes it, and no round passes with nothing to finish.
        StartLoadingThreadIfWorkIsPending();
        WaitForFirstOperationPerformed();
        // Activation is forced because an operation that disallows it would otherwise keep this
        // loop running for ever.
        UpdatePreloadingSingleStep(kStepForceActivation, kUnlimitedBudget);
        Thread::Sleep(0.01);
        Thread::Sleep(0.001);
    }
    m_Thread.SetPriority(priority);
}

bool PreloadManager::IsLoadingOrQueued()
{
    Mutex::AutoLock lock(m_QueueLock);
    return !m_Pending.empty() || !m_Processing.empty();
}

PreloadManagerOperation* PreloadManager::GetProcessingOperation()
{
    Mutex::AutoLock lock(m_QueueLock);
    return m_Processing.empty() ? nullptr : m_Processing.front();
}

void PreloadManager::Stop()
{
    m_Thread.SignalQuit();
    m_WorkSemaphore.Signal();
    for (;;)
    {
        bool processing;
        {
            Mutex::AutoLock lock(m_QueueLock);
            processing = !m_Processing.empty();
        }
        if (!m_Thread.IsRunning() && !processing)
            break;
        // Steps go on while the thread winds down, since it may be blocked on the integration
        // semaphore and only a finished operation releases it.
        UpdatePreloadingSingleStep(kStepFinishWithoutThread, kUnlimitedBudget);
        Thread::Sleep(0.01);
    }
    m_Thread.WaitForExit(false);
    // Drops the wake-ups left over from operations that will not run, so a thread launched later
    // does not start on stale signals.
    m_WorkSemaphore.Reset();

    Mutex::AutoLock lock(m_QueueLock);
    for (PreloadManagerOperation* operation : m_Pending)
    {
        // Operations that never started are dropped without reaching kDone, and their completion
        // callbacks are cancelled first.
        operation->CancelCompletionCallback();
        operation->Release();
    }
    std::vector<PreloadManagerOperation*>().swap(m_Pending);
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return s_PreloadManager;
}

void DestroyPreloadManager()
{
    PreloadManager* manager = s_PreloadManager;
    // Cleared before the delete, so code run while the destructor's Stop finishes operations gets
    // null from GetPreloadManagerPtr and not a half-destroyed manager.
    s_PreloadManager = nullptr;
    delete manager;
}

PreloadHooks& GetPreloadHooks()
{
    static PreloadHooks s_Hooks;
    return s_Hooks;
}
