/*
 * Tests the completion callback and the reference count of asynchronous operations. A callback
 * pair is registered on an operation, then completion, cancelling or the loss of the target
 * decides whether both functions run or just the clean-up. The functions append to a shared event
 * list and the destructor adds to a shared counter, which the fixture resets before each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Misc/AsyncOperation.h"
#include "Tests/GameCode/GameCodeTestSupport.h"

namespace
{
// Atomic because the last Release, and with it the destructor, may happen on one of the worker
// threads.
std::atomic<int> g_Deleted{0};
std::vector<std::string> g_Events;

class TestOperation : public AsyncOperation
{
public:
    ~TestOperation() override { ++g_Deleted; }
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
};

void Completed(Object* object, void*) { g_Events.push_back(std::string("completed ") + object->GetName()); }
void CleanedUp(void*) { g_Events.push_back("cleanup"); }

class AsyncOperationTest : public GameCodeTest
{
protected:
    void SetUp() override
    {
        // Runs before the reset, as the base fixture prepares what MakeGameObject relies on.
        GameCodeTest::SetUp();
        g_Events.clear();
        g_Deleted = 0;
    }
};
}

TEST_F(AsyncOperationTest, CompletionRunsExactlyOnceAndCancelOnlyCleansUp)
{
    Palvo::GameObject* target = MakeGameObject("target");
    struct Case
    {
        bool withTarget;
        bool cancel;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {true, false, {"completed target", "cleanup"}},
        {false, false, {"cleanup"}},
        {true, true, {"cleanup"}},
    };
    for (const Case& c : cases)
    {
        g_Events.clear();
        TestOperation* op = new TestOperation;
        op->SetCompletionCallback(&Completed, c.withTarget ? target : nullptr, nullptr, &CleanedUp);
        // The second round must add nothing to the events: completing or cancelling uses up the
        // callbacks.
        for (int i = 0; i < 2; ++i)
        {
            if (c.cancel)
                op->CancelCompletionCallback();
            op->InvokeCompletionCallback();
        }
        EXPECT_EQ(g_Events, c.events);
        op->Release();
    }

    // A target destroyed before completion: only the clean-up runs.
    g_Events.clear();
    TestOperation* op = new TestOperation;
    op->SetCompletionCallback(&Completed, target, nullptr, &CleanedUp);
    // The operation still has its callback registered here; completing it must notice that the
    // target is gone and not call Completed with it.
    DestroyObjectImmediate(target);
    op->InvokeCompletionCallback();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"cleanup"}));
    op->Release();
}

TEST_F(AsyncOperationTest, BaseAnswersAndDeletionByTheLastHolderOnAnyThread)
{
    TestOperation* op = new TestOperation;
    EXPECT_EQ(op->GetPriority(), 0);
    op->SetPriority(5);
    op->SetAllowSceneActivation(false);
    // The base class ignores both setters, so the values stay at 0 and true.
    EXPECT_EQ(op->GetPriority(), 0);
    EXPECT_TRUE(op->GetAllowSceneActivation());

    constexpr int kHolders = 8;
    for (int i = 0; i < kHolders; ++i)
        op->Retain();
    std::vector<std::thread> threads;
    for (int i = 0; i < kHolders; ++i)
        threads.emplace_back([op] { op->Release(); });
    // The creator's own reference. With eight Retain calls there are nine references and nine
    // releases, and any thread may make the last one.
    op->Release();
    for (std::thread& t : threads)
        t.join();
    // Read after the joins, when all releases have finished; 0 would mean a leak and 2 a double
    // deletion.
    EXPECT_EQ(g_Deleted.load(), 1);
}
