// A step handed to the job system's workers: the completion task runs once per step, on a worker,
// and the results are there for the main thread when its done flag is seen. A thread waiting for
// its step runs the step's tasks itself, and their jobs, late, run nothing again. Runs under
// ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Core/MainThread.h"

using namespace physx;

namespace
{
class CountingCompletionTask : public CompletionTask
{
public:
    void run() override
    {
        runs.fetch_add(1, std::memory_order_relaxed);
        onMainThread.store(CurrentThreadIsMainThread(), std::memory_order_relaxed);
        CompletionTask::run();
    }
    std::atomic<int> runs{0};
    std::atomic<bool> onMainThread{false};
};

PxFilterFlags PassEveryPair(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData, PxPairFlags& flags)
{
    flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

class PhysicsThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        CreateJobQueue(WorkerCount());
        m_Foundation = PxCreateFoundation(PX_PHYSICS_VERSION, GetPhysicsAllocator(), GetPhysicsErrorStream());
        ASSERT_NE(m_Foundation, nullptr);
        m_Physics = PxCreatePhysics(PX_PHYSICS_VERSION, *m_Foundation, PxTolerancesScale());
        ASSERT_NE(m_Physics, nullptr);
        PxSceneDesc desc(m_Physics->getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &PassEveryPair;
        desc.cpuDispatcher = &GetPhysicsJobDispatcher();
        m_Scene = m_Physics->createScene(desc);
        PxMaterial* material = m_Physics->createMaterial(0.6f, 0.6f, 0.0f);
        PxRigidStatic* ground = m_Physics->createRigidStatic(PxTransform(PxVec3(0.0f, -1.0f, 0.0f)));
        ground->createShape(PxBoxGeometry(PxVec3(5.0f, 1.0f, 5.0f)), *material);
        m_Scene->addActor(*ground);
        m_Sphere = m_Physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 2.0f, 0.0f)));
        m_Sphere->createShape(PxSphereGeometry(0.5f), *material);
        m_Scene->addActor(*m_Sphere);
    }

    virtual int WorkerCount() const { return 2; }

    void TearDown() override
    {
        if (m_Physics != nullptr)
            m_Physics->release();
        if (m_Foundation != nullptr)
            m_Foundation->release();
        DestroyJobQueue();
    }

    PxFoundation* m_Foundation = nullptr;
    PxPhysics* m_Physics = nullptr;
    PxScene* m_Scene = nullptr;
    PxRigidDynamic* m_Sphere = nullptr;
};

// Without workers every job stays queued until the test runs it.
class PhysicsWithoutWorkersTest : public PhysicsThreadTest
{
protected:
    int WorkerCount() const override { return 0; }
};

// 20 steps of 0.02 s of free fall from y = 2: 2 - 9.81 * 0.02^2 * (1 + ... + 20).
constexpr float kHeightAfter20Steps = 2.0f - 9.81f * 0.0004f * 210.0f;
}  // namespace

TEST_F(PhysicsThreadTest, AStepFinishedOnAWorkerSetsTheDoneFlagOnce)
{
    CountingCompletionTask task;
    for (int step = 1; step <= 20; ++step)
    {
        task.Prepare(*m_Scene);
        ASSERT_TRUE(m_Scene->simulate(0.02f, &task));
        task.removeReference();
        // The main thread runs no job here, so a worker runs the step and the task.
        while (!task.IsDone())
            std::this_thread::yield();
        ASSERT_TRUE(m_Scene->fetchResults(true));
        EXPECT_EQ(task.runs.load(), step);
        EXPECT_FALSE(task.onMainThread.load());
        EXPECT_EQ(task.getReference(), 0);
    }
    // The results written on the workers are the main thread's to read: 20 steps of free fall.
    EXPECT_NEAR(m_Sphere->getGlobalPose().p.y, kHeightAfter20Steps, 1e-4f);
}

TEST_F(PhysicsThreadTest, TheMainThreadHelpsWhileItWaits)
{
    CountingCompletionTask task;
    for (int step = 1; step <= 100; ++step)
    {
        SimulateAndFetch(*m_Scene, 0.02f, task);
        // The step's tasks were submitted on this thread while it waited: no worker took them.
        ASSERT_EQ(task.runs.load(), step);
        ASSERT_TRUE(task.onMainThread.load());
    }
    // Two seconds later the sphere rests on the ground.
    EXPECT_NEAR(m_Sphere->getGlobalPose().p.y, 0.5f, 0.01f);
}

TEST_F(PhysicsWithoutWorkersTest, LateJobsOfTasksTheWaiterRanRunNothing)
{
    CountingCompletionTask task;
    for (int step = 1; step <= 20; ++step)
    {
        SimulateAndFetch(*m_Scene, 0.02f, task);
        ASSERT_EQ(task.runs.load(), step);
        ASSERT_TRUE(task.onMainThread.load());
        // The step and the completion each still scheduled one job; run late, they find nothing.
        int lateJobs = 0;
        while (ExecutePendingJob())
            ++lateJobs;
        EXPECT_EQ(lateJobs, 2);
        EXPECT_EQ(task.runs.load(), step);
    }
    // A step run twice would have moved the sphere further.
    EXPECT_NEAR(m_Sphere->getGlobalPose().p.y, kHeightAfter20Steps, 1e-4f);
}

// Rays cast from several threads at once between steps (as the flares' visibility jobs cast
// them) each find the ground under them: every query walks the broad phase on a stack of its own.
TEST_F(PhysicsThreadTest, RaysFromSeveralThreadsAtOnceEachFindTheGround)
{
    constexpr int kThreads = 4;
    constexpr int kRaysEach = 200;
    std::atomic<int> hits{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRaysEach; ++i)
            {
                // Down onto the ground's top at y 0, away from the sphere above its centre.
                const float x = -4.0f + 0.04f * static_cast<float>(i);
                const float z = -4.0f + static_cast<float>(t);
                PxRaycastBuffer buffer;
                if (m_Scene->raycast(PxVec3(x, 5.0f, z), PxVec3(0.0f, -1.0f, 0.0f), 100.0f, buffer) && buffer.hasBlock)
                {
                    hits.fetch_add(1, std::memory_order_relaxed);
                    if (std::fabs(buffer.block.distance - 5.0f) > 1e-4f)
                        wrong.fetch_add(1, std::memory_order_relaxed);
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(hits.load(), kThreads * kRaysEach);
    EXPECT_EQ(wrong.load(), 0);
}
