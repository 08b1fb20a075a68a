/*
 * Checks how the preload manager orders, performs, integrates and stops operations, using a fake
 * operation whose behaviour is set by switches. An operation is queued, performed on the loading
 * thread, then integrated and finished by the thread that updates the manager. A journal shared by
 * the operations of a test records these steps. The tests create operations with a reference of
 * their own and release it at the end, so they can still inspect an operation after the manager
 * has let go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Preload/PreloadManager.h"

namespace
{
// Records the order operations were performed and finished in.
struct Journal
{
    // Guards the two lists, since Perform appends on the loading thread while the test may be
    // reading.
    std::mutex lock;
    std::vector<int> performed;
    std::vector<int> finished;
    int released = 0;
    int callbacks = 0;
    int cleanups = 0;
};

// Does no real work: it notes its ID when performed and finished, and the public fields choose how
// it answers the manager. Integration reports completion at the first call.
class TestOperation : public PreloadManagerOperation
{
public:
    TestOperation(Journal& journal, int id) : m_Journal(journal), m_ID(id) {}
    ~TestOperation() override { ++m_Journal.released; }

    void Perform() override
    {
        // Holds the loading thread inside this operation until the test clears the flag.
        while (blockPerform.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> guard(m_Journal.lock);
        m_Journal.performed.push_back(m_ID);
    }
    bool IntegrateMainThread(int budget) override
    {
        // Kept so that a test can see which budget in milliseconds the manager passed on.
        lastBudget = budget;
        if (integrateSleepMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(integrateSleepMs));
        return true;
    }
    void IntegrationFinished() override
    {
        std::lock_guard<std::mutex> guard(m_Journal.lock);
        m_Journal.finished.push_back(m_ID);
    }
    bool MustCompleteNextFrame() override { return mustComplete; }
    bool CanFinishWithoutWaiting() override { return canFinishWithoutWaiting; }
    bool GetAllowSceneActivation() override { return allowActivation; }

    // Atomic because another thread clears it while Perform is polling.
    std::atomic<bool> blockPerform{false};
    bool allowActivation = true;
    bool mustComplete = false;
    bool canFinishWithoutWaiting = true;
    int integrateSleepMs = 0;
    int lastBudget = 0;

private:
    // The journal must outlive the operation, whose destructor still counts itself there.
    Journal& m_Journal;
    int m_ID;
};

// Waits for the loading thread (started by an earlier step) to perform the operation.
void WaitUntilPerformed(PreloadManagerOperation* operation)
{
    // Waits for exactly kPerformed, so it must not be used once the operation may have moved on to
    // being finished. The callers either withhold activation or run no update in the meantime.
    while (operation->GetState() != PreloadManagerOperation::kPerformed)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Callback(Object*, void*) {}
}

TEST(PreloadManager, BudgetByThreadPriority)
{
    // Pairs of priority and budget in milliseconds. Values without a budget of their own, such as
    // 3, 5 and -1, get the same 4 as the default priority 1.
    const int expected[][2] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}, {-1, 4}};
    for (const auto& row : expected)
        EXPECT_EQ(row[1], PreloadManager::GetBudgetForPriority(row[0])) << "priority " << row[0];
    PreloadManager manager;
    EXPECT_EQ(1, manager.GetThreadPriority());
    EXPECT_FALSE(manager.IsThreadRunning());
}

TEST(PreloadManager, HighestPriorityStartsFirstAndEqualOnesKeepQueueOrder)
{
    Journal journal;
    {
        PreloadManager manager;
        // Queue everything before the thread exists, so the choice sees all three.
        TestOperation* low = new TestOperation(journal, 0);
        TestOperation* first = new TestOperation(journal, 1);
        TestOperation* second = new TestOperation(journal, 2);
        first->SetPriority(5);
        second->SetPriority(5);
        manager.AddToQueue(low);
        manager.AddToQueue(first);
        manager.AddToQueue(second);
        // One reference belongs to the test and one to the queue. The count falls back to 1 when
        // the manager is done with the operation.
        EXPECT_EQ(2, first->GetRetainCount());
        EXPECT_TRUE(manager.IsLoadingOrQueued());
        manager.WaitForAllAsyncOperationsToComplete();
        EXPECT_FALSE(manager.IsLoadingOrQueued());
        EXPECT_EQ(1, manager.GetThreadPriority());
        EXPECT_TRUE(first->IsDone());
        EXPECT_EQ(1, first->GetRetainCount());
        // Operations 1 and 2 share priority 5 and keep the order in which they were queued.
        // Operation 0 was queued first but has the lowest priority, so it comes last.
        EXPECT_EQ((std::vector<int>{1, 2, 0}), journal.performed);
        EXPECT_EQ((std::vector<int>{1, 2, 0}), journal.finished);
        low->Release();
        first->Release();
        second->Release();
    }
    EXPECT_EQ(3, journal.released);
}

TEST(PreloadManager, ActivationNotAllowedHoldsBackLaterOperationsUnlessForced)
{
    Journal journal;
    PreloadManager manager;
    TestOperation* held = new TestOperation(journal, 1);
    TestOperation* later = new TestOperation(journal, 2);
    held->allowActivation = false;
    manager.AddToQueue(held);
    manager.AddToQueue(later);
    // The first step starts the loading thread. It returns false as it has integrated nothing.
    EXPECT_FALSE(manager.UpdatePreloadingSingleStep(0, 0));
    EXPECT_TRUE(manager.IsThreadRunning());
    WaitUntilPerformed(held);
    // The second operation is performed although the first is held: only integration has to keep
    // the order, not the work on the loading thread.
    WaitUntilPerformed(later);
    for (int frame = 0; frame < 5; ++frame)
        manager.UpdatePreloading();
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(later->IsDone());
    EXPECT_TRUE(journal.finished.empty());
    EXPECT_EQ(held, manager.GetProcessingOperation());

    // Waiting for everything forces the activation.
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(later->IsDone());
    EXPECT_EQ((std::vector<int>{1, 2}), journal.finished);
    held->Release();
    later->Release();
}

TEST(PreloadManager, FrameStopsStartingStepsOnceBudgetIsSpent)
{
    Journal journal;
    PreloadManager manager;
    std::vector<TestOperation*> operations;
    for (int i = 0; i < 6; ++i)
    {
        operations.push_back(new TestOperation(journal, i));
        operations.back()->integrateSleepMs = 3;
        // Withholding activation keeps the operations from finishing until all six are performed,
        // so the frame under test begins with a full backlog.
        operations.back()->allowActivation = false;
        manager.AddToQueue(operations.back());
    }
    manager.UpdatePreloadingSingleStep(0, 0);
    for (TestOperation* operation : operations)
    {
        WaitUntilPerformed(operation);
        operation->allowActivation = true;
    }
    // 4 ms at priority 1: the first step takes 3 ms, the second pushes past the budget.
    manager.UpdatePreloading();
    EXPECT_EQ(4, operations[0]->lastBudget);
    // Two steps of 3 ms make 6, which is over the budget of 4, so no third one starts. On a slow
    // machine the first sleep alone may use up the budget, hence the lower limit of 1.
    EXPECT_LE(journal.finished.size(), 2u);
    EXPECT_GE(journal.finished.size(), 1u);
    EXPECT_LT(journal.finished.size(), operations.size());
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(operations.size(), journal.finished.size());
    for (TestOperation* operation : operations)
        operation->Release();
}

// The request comes from the second operation, yet the first must be finished too, because
// operations complete in order. A single update therefore overrides the withheld activation.
TEST(PreloadManager, MustCompleteNextFrameMakesUpdateFinishEverything)
{
    Journal journal;
    PreloadManager manager;
    TestOperation* a = new TestOperation(journal, 1);
    TestOperation* b = new TestOperation(journal, 2);
    b->mustComplete = true;
    a->allowActivation = false;  // would hold the queue in a normal frame
    manager.AddToQueue(a);
    manager.AddToQueue(b);
    manager.UpdatePreloading();
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(b->IsDone());
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    a->Release();
    b->Release();
}

TEST(PreloadManager, OperationThatCannotFinishWithoutWaitingBlocksTheLoadingThread)
{
    Journal journal;
    PreloadManager manager;
    TestOperation* gate = new TestOperation(journal, 1);
    TestOperation* next = new TestOperation(journal, 2);
    // With this answer the loading thread must wait for the operation to be integrated before it
    // takes the next one. With true, as in the test of held activation, it would go on.
    gate->canFinishWithoutWaiting = false;
    gate->allowActivation = false;
    manager.AddToQueue(gate);
    manager.AddToQueue(next);
    manager.UpdatePreloadingSingleStep(0, 0);
    WaitUntilPerformed(gate);
    // Gives the loading thread time to take the second operation if it were going to, so that the
    // check below means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard<std::mutex> guard(journal.lock);
        EXPECT_EQ((std::vector<int>{1}), journal.performed);
    }
    // Allowed again, so that the first operation can be integrated and the loading thread goes on
    // to the second.
    gate->allowActivation = true;
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ((std::vector<int>{1, 2}), journal.performed);
    gate->Release();
    next->Release();
}

TEST(PreloadManager, StopReleasesPendingOperationsWithoutTheirCallbacks)
{
    Journal journal;
    int cleanups = 0;
    TestOperation* running = new TestOperation(journal, 1);
    TestOperation* pending = new TestOperation(journal, 2);
    {
        PreloadManager manager;
        running->blockPerform = true;
        // The third argument goes to the cleanup function, which counts its calls. Dropping the
        // operation must run the cleanup once, without the callback itself.
        pending->SetCompletionCallback(&Callback, nullptr, &cleanups, [](void* data) { ++*static_cast<int*>(data); });
        manager.AddToQueue(running);
        manager.AddToQueue(pending);
        // Start the thread and let it take the first operation.
        manager.UpdatePreloadingSingleStep(0, 0);
        // Stop must find the first operation already taken. If it were still queued, it would be
        // dropped without being performed.
        while (manager.GetProcessingOperation() == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The running operation ends only once Stop has been asked for, so the thread takes
        // nothing after it.
        std::thread release([&manager, running] {
            // A separate thread is needed because Stop, called below, waits for the operation in
            // progress, and that one cannot end until its flag is cleared.
            while (!manager.IsStopping())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            running->blockPerform = false;
        });
        manager.Stop();
        release.join();
        EXPECT_FALSE(manager.IsLoadingOrQueued());
        EXPECT_TRUE(running->IsDone());
    }
    // The operation in progress was completed, while the pending one was dropped without being
    // performed.
    EXPECT_EQ((std::vector<int>{1}), journal.performed);
    EXPECT_FALSE(pending->HasCompletionCallback());
    EXPECT_EQ(1, cleanups);
    // The manager has given up its references to both, so the releases below are the last and
    // destroy the operations.
    EXPECT_EQ(1, running->GetRetainCount());
    EXPECT_EQ(1, pending->GetRetainCount());
    running->Release();
    pending->Release();
    EXPECT_EQ(2, journal.released);
}

TEST(PreloadManager, GlobalManagerIsCreatedOnFirstUseAndDestroyed)
{
    // Asking for the pointer does not create the manager, whereas GetPreloadManager does. The test
    // thus needs a process in which no manager is left from before.
    EXPECT_EQ(nullptr, GetPreloadManagerPtr());
    PreloadManager& manager = GetPreloadManager();
    EXPECT_EQ(&manager, GetPreloadManagerPtr());
    DestroyPreloadManager();
    EXPECT_EQ(nullptr, GetPreloadManagerPtr());
}
