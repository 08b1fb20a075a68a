#include "Runtime/Physics/PhysicsAdapters.h"

#include <atomic>
#include <cstdint>
#include <thread>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
NovodexAllocator s_PhysicsAllocator;
ErrorStream s_PhysicsErrorStream;
PhysxJobDispatcher s_PhysicsJobDispatcher;
CompletionTask s_PhysicsStepTask;
CompletionTask s_ClothStepTask;

// A submitted task also waits in a slot until a thread takes it from there. A task submitted by a
// thread that is waiting for its step is kept for that thread: it would only sit idle while a
// worker woke up and pulled the step's data into its own caches, so it runs the task itself and
// the task's job finds nothing to do. Other tasks go to whichever comes first, their job or a
// waiting thread. A job may find a later task in its slot and run that one: every task still
// runs exactly once.
constexpr int kPhysicsTaskSlotCount = 8;
constexpr uintptr_t kKeptForWaiter = 1;
std::atomic<uintptr_t> s_PhysicsTaskSlots[kPhysicsTaskSlotCount];
thread_local bool s_ThreadWaitsForStep = false;

void RunPhysicsTask(uintptr_t held)
{
    physx::PxBaseTask* task = reinterpret_cast<physx::PxBaseTask*>(held & ~kKeptForWaiter);
    task->run();
    task->release();
}

void RunPhysicsTaskJob(void* userData)
{
    RunPhysicsTask(reinterpret_cast<uintptr_t>(userData));
}

void RunSlottedPhysicsTaskJob(void* userData)
{
    std::atomic<uintptr_t>& slot = *static_cast<std::atomic<uintptr_t>*>(userData);
    uintptr_t held = slot.load(std::memory_order_acquire);
    while (held != 0 && (held & kKeptForWaiter) == 0)
    {
        if (slot.compare_exchange_weak(held, 0, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            RunPhysicsTask(held);
            return;
        }
    }
}

std::atomic<uintptr_t>* ParkPhysicsTask(physx::PxBaseTask& task)
{
    const uintptr_t held = reinterpret_cast<uintptr_t>(&task) | (s_ThreadWaitsForStep ? kKeptForWaiter : 0);
    for (std::atomic<uintptr_t>& slot : s_PhysicsTaskSlots)
    {
        uintptr_t empty = 0;
        if (slot.load(std::memory_order_relaxed) == 0 &&
            slot.compare_exchange_strong(empty, held, std::memory_order_acq_rel, std::memory_order_relaxed))
            return &slot;
    }
    return nullptr;
}

// Runs one parked task here, kept for a waiter or not; false when there is none.
bool RunParkedPhysicsTask()
{
    for (std::atomic<uintptr_t>& slot : s_PhysicsTaskSlots)
    {
        if (slot.load(std::memory_order_relaxed) == 0)
            continue;
        if (const uintptr_t held = slot.exchange(0, std::memory_order_acq_rel))
        {
            RunPhysicsTask(held);
            return true;
        }
    }
    return false;
}
}  // namespace

void* NovodexAllocator::allocate(size_t size, const char*, const char*, int)
{
    return AllocateLabelled(size, 16, kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
}

void NovodexAllocator::deallocate(void* ptr)
{
    FreeLabelled(ptr, kMemPhysics);
}

void ErrorStream::reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    switch (code)
    {
        case physx::PxErrorCode::eDEBUG_WARNING:
        case physx::PxErrorCode::ePERF_WARNING:
            return;
        case physx::PxErrorCode::eDEBUG_INFO:
            LogDebugMessage(message, 0, "", 0, kLogLog, 0, 0);
            return;
        default:
            LogDebugMessage(message, 0, file != nullptr ? file : "", line, kLogError, 0, 0);
            return;
    }
}

void PhysxJobDispatcher::submitTask(physx::PxBaseTask& task)
{
    // Nothing waits on the job's own fence: the task's continuation tells when the work is done.
    JobFence fence;
    if (std::atomic<uintptr_t>* slot = ParkPhysicsTask(task))
        ScheduleJob(fence, &RunSlottedPhysicsTaskJob, slot);
    else
        ScheduleJob(fence, &RunPhysicsTaskJob, &task);
    fence.Clear();
}

physx::PxU32 PhysxJobDispatcher::getWorkerCount() const
{
    return static_cast<physx::PxU32>(GetJobQueueThreadCount());
}

NovodexAllocator& GetPhysicsAllocator()
{
    return s_PhysicsAllocator;
}

ErrorStream& GetPhysicsErrorStream()
{
    return s_PhysicsErrorStream;
}

PhysxJobDispatcher& GetPhysicsJobDispatcher()
{
    return s_PhysicsJobDispatcher;
}

CompletionTask& GetPhysicsStepTask()
{
    return s_PhysicsStepTask;
}

CompletionTask& GetClothStepTask()
{
    return s_ClothStepTask;
}

void SimulateAndFetch(physx::PxScene& scene, float elapsed, CompletionTask& task)
{
    const bool wasWaiting = s_ThreadWaitsForStep;
    s_ThreadWaitsForStep = true;
    task.Prepare(scene);
    scene.simulate(elapsed, &task, nullptr, 0, true);
    // Dropping the caller's reference lets the task run once the step has dropped its own.
    task.removeReference();
    // The wait does useful work: the step's own tasks first, then other jobs.
    while (!task.IsDone())
    {
        if (!RunParkedPhysicsTask() && !ExecutePendingJob())
            std::this_thread::yield();
    }
    // Nothing kept for this thread may stay behind: its job would leave it where it is.
    while (RunParkedPhysicsTask())
    {
    }
    s_ThreadWaitsForStep = wasWaiting;
    scene.fetchResults(true);
}
