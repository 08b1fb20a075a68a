#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/Physics3D/PhysicsKit.h"

// How the engine answers the physics kit: memory under the label "Physics", its error reports in
// the engine log, its tasks as engine jobs, and the completion tasks that tell the main thread a
// step has finished. One of each exists for the whole process (two completion tasks).

class NovodexAllocator : public physx::PxAllocatorCallback
{
public:
    // 16-byte aligned under "Physics"; the kit's type name, file and line are not used.
    void* allocate(size_t size, const char* typeName, const char* filename, int line) override;
    void deallocate(void* ptr) override;
};

class ErrorStream : public physx::PxErrorCallback
{
public:
    // Debug and performance warnings are dropped, debug information is a plain log line, and
    // everything else an error carrying the kit's file and line.
    void reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

class PhysxJobDispatcher : public physx::PxCpuDispatcher
{
public:
    // One engine job runs the task and then releases it, unless a thread waiting for its step
    // (SimulateAndFetch) has taken the task first.
    void submitTask(physx::PxBaseTask& task) override;
    physx::PxU32 getWorkerCount() const override;
};

class CompletionTask : public physx::PxLightCpuTask
{
public:
    ~CompletionTask() override { mTm = nullptr; }
    // The last task of the step runs it on whatever thread finishes that task. The done flag is
    // set on release, the thread's last touch of the task: once it is set the owner may prepare
    // or destroy the task.
    void run() override {}
    void release() override
    {
        physx::PxLightCpuTask::release();
        m_Done.store(1, std::memory_order_release);
    }
    const char* getName() const override { return "Completion Task"; }

    // Before a simulate call: no continuation, one reference, not done, the scene it belongs to.
    void Prepare(physx::PxScene& scene)
    {
        setContinuation(*scene.getTaskManager(), nullptr);
        m_Done.store(0, std::memory_order_relaxed);
        m_Scene = &scene;
    }
    // Read by the main thread while it waits; a set flag also publishes the step's results.
    bool IsDone() const { return m_Done.load(std::memory_order_acquire) != 0; }
    physx::PxScene* GetScene() const { return m_Scene; }

private:
    std::atomic<uint8_t> m_Done{0};
    physx::PxScene* m_Scene = nullptr;
};

NovodexAllocator& GetPhysicsAllocator();
ErrorStream& GetPhysicsErrorStream();
PhysxJobDispatcher& GetPhysicsJobDispatcher();
CompletionTask& GetPhysicsStepTask();
CompletionTask& GetClothStepTask();

// Simulates the scene by one step of `elapsed` seconds through the task and, on the calling
// thread, runs the step's tasks and pending engine jobs until the task has run; then fetches the
// results. Tasks submitted on this thread meanwhile run here, not on a worker.
void SimulateAndFetch(physx::PxScene& scene, float elapsed, CompletionTask& task);
