#include "Runtime/Physics/PhysicsAdapters.h"

#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
NovodexAllocator s_PhysicsAllocator;
ErrorStream s_PhysicsErrorStream;
PhysxJobDispatcher s_PhysicsJobDispatcher;
CompletionTask s_PhysicsStepTask;
CompletionTask s_ClothStepTask;

void RunPhysicsTaskJob(void* userData)
{
    physx::PxBaseTask* task = static_cast<physx::PxBaseTask*>(userData);
    task->run();
    task->release();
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
    task.Prepare(scene);
    scene.simulate(elapsed, &task, nullptr, 0, true);
    // Dropping the caller's reference lets the task run once the step has dropped its own.
    task.removeReference();
    // The wait does useful work: the step itself may be among the pending jobs.
    while (!task.IsDone())
    {
        if (!ExecutePendingJob())
            std::this_thread::yield();
    }
    scene.fetchResults(true);
}
