/*
 * Registers callbacks in the process-wide init and cleanup table, runs the start-up and shutdown
 * walks, and checks the order and number of calls through a shared log. The later tests do the
 * same for `StaticObject` holders, counting live instances instead of logging. As the table
 * outlasts a test, the fixture notes its rows beforehand and removes what was added afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/InitCleanup.h"

namespace
{
// Written by the callbacks in the order they run. It is not reset between tests, so a test clears
// it before the part it wants to observe.
std::vector<std::string> g_Calls;

void RecordA(void*) { g_Calls.push_back("A"); }
void RecordB(void*) { g_Calls.push_back("B"); }
void RecordC(void*) { g_Calls.push_back("C"); }
void RecordLate(void*) { g_Calls.push_back("late"); }
// Adds a row while the table is being walked. Order -1000 would put it first in a sorted table, so
// its place in the log shows that the running walk does not go back for it.
void AddLate(void*)
{
    g_Calls.push_back("adder");
    AddInitCleanupEntry(&RecordLate, nullptr, -1000, nullptr);
}
// `userData` must be a null-terminated string here; it tells apart rows that share this one
// callback.
void CleanupTagged(void* tag) { g_Calls.push_back(std::string("~") + static_cast<const char*>(tag)); }

// The table is the process's: each test takes the rows it added out again (its holders live on its
// stack), so the next test walks only the engine's rows and its own.
class InitCleanup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < GetInitCleanupEntryCount(); ++i)
            m_Before.push_back(GetInitCleanupEntry(i));
    }

    void TearDown() override
    {
        // Each current row uses up one equal row of `kept`. A second row with the same callbacks
        // and data as an old one therefore finds no partner and counts as added. Removal waits
        // until the loop is done, since taking rows out would disturb the indices being walked.
        std::vector<InitCleanupEntry> kept = m_Before, added;
        for (int i = 0; i < GetInitCleanupEntryCount(); ++i)
        {
            const InitCleanupEntry& e = GetInitCleanupEntry(i);
            auto same = std::find_if(kept.begin(), kept.end(), [&](const InitCleanupEntry& k) {
                return k.init == e.init && k.cleanup == e.cleanup && k.userData == e.userData;
            });
            if (same != kept.end())
                kept.erase(same);
            else
                added.push_back(e);
        }
        for (const InitCleanupEntry& e : added)
            RemoveInitCleanupEntry(e.init, e.cleanup, e.userData);
    }

private:
    std::vector<InitCleanupEntry> m_Before;
};

// Gives the first position of an entry, or -1. Tests rule out -1 before comparing positions,
// because a missing entry would otherwise seem to come earliest.
int IndexOf(const std::string& s)
{
    for (size_t i = 0; i < g_Calls.size(); ++i)
        if (g_Calls[i] == s)
            return static_cast<int>(i);
    return -1;
}
}

TEST_F(InitCleanup, RunsRowsByOrderAndAppendedRowsAtTheEndOfTheSameWalk)
{
    g_Calls.clear();
    AddInitCleanupEntry(&RecordA, nullptr, 5, nullptr);
    AddInitCleanupEntry(&AddLate, nullptr, 3, nullptr);
    AddInitCleanupEntry(&RecordB, nullptr, 5, nullptr);
    AddInitCleanupEntry(&RecordC, nullptr, -1, nullptr);
    RunInitCallbacks();

    ASSERT_EQ(g_Calls.size(), 5u);
    EXPECT_EQ(g_Calls[0], "C");
    EXPECT_EQ(g_Calls[1], "adder");
    // The two rows of order 5 follow in either order; the row added during the walk runs last,
    // even though its order is the smallest.
    EXPECT_TRUE((g_Calls[2] == "A" && g_Calls[3] == "B") || (g_Calls[2] == "B" && g_Calls[3] == "A"));
    EXPECT_EQ(g_Calls[4], "late");

    g_Calls.clear();
    AddInitCleanupEntry(&RecordA, nullptr, 100, nullptr);
    RunInitCallbacks();
    EXPECT_EQ(g_Calls, std::vector<std::string>{"A"}) << "a second walk runs only the new row";
}

TEST_F(InitCleanup, CleanupRunsEveryRowInReverseWhetherOrNotStartupRan)
{
    // Static because the rows keep these pointers until `TearDown` removes them, after the test
    // body has returned.
    static char a[] = "a", b[] = "b", c[] = "c";
    g_Calls.clear();
    AddInitCleanupEntry(nullptr, &CleanupTagged, 0, a);
    AddInitCleanupEntry(&RecordA, &CleanupTagged, 0, b);
    RunInitCallbacks();
    AddInitCleanupEntry(&RecordB, &CleanupTagged, 0, c);  // start-up never runs for this one
    // Drops what start-up logged, so that only the shutdown calls remain.
    g_Calls.clear();
    RunCleanupCallbacks();

    const int ia = IndexOf("~a"), ib = IndexOf("~b"), ic = IndexOf("~c");
    ASSERT_GE(ia, 0);
    ASSERT_GE(ib, 0);
    ASSERT_GE(ic, 0);
    // The three rows share order 0, so the last one registered is cleaned up first: c, b, a.
    EXPECT_LT(ic, ib);
    EXPECT_LT(ib, ia);
}

// Start, stop, start: a row whose shutdown undid its start-up runs again; a row without a shutdown
// callback does not.
TEST_F(InitCleanup, ASecondStartRunsTheRowsTheCleanupUndid)
{
    static char d[] = "d";
    AddInitCleanupEntry(&RecordA, &CleanupTagged, 0, d);
    // Nothing undoes this row's start-up, so it still counts as started after the cleanup and "B"
    // must not appear in the second run.
    AddInitCleanupEntry(&RecordB, nullptr, 0, nullptr);
    RunInitCallbacks();
    RunCleanupCallbacks();
    g_Calls.clear();
    RunInitCallbacks();
    EXPECT_EQ(g_Calls, std::vector<std::string>{"A"});
}

namespace
{
// Counts its living instances. The counter is atomic because the objects may be created on several
// threads at once.
struct Counted
{
    static std::atomic<int> alive;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
std::atomic<int> Counted::alive{0};
}

TEST_F(InitCleanup, StaticObjectHolderModesAndNames)
{
    // One holder for each creation mode, so the live count grows step by step: 1 after
    // registration, 2 after start-up, 3 after the first on-demand `Get`.
    StaticObject<Counted> atRegistration("a-very-long-name-that-is-truncated-here", "", kMemUtility, 16, kStaticObjectCreateAtRegistration);
    StaticObject<Counted> atStartup("startup", "area", kMemUtility, 16, kStaticObjectCreateAtStartup);
    StaticObject<Counted> onDemand("demand", "", kMemUtility, 16, kStaticObjectCreateOnDemand);

    // The name is cut to 31 characters.
    EXPECT_EQ(std::string(atRegistration.Holder().GetName()), "a-very-long-name-that-is-trunca");
    EXPECT_NE(atRegistration.Peek(), nullptr);
    EXPECT_EQ(atStartup.Peek(), nullptr);
    EXPECT_EQ(atStartup.Get(), nullptr) << "the start-up callback creates it, not the getter";
    EXPECT_EQ(onDemand.Peek(), nullptr);
    EXPECT_EQ(Counted::alive, 1);

    RunInitCallbacks();
    EXPECT_NE(atStartup.Peek(), nullptr);
    EXPECT_NE(onDemand.Get(), nullptr);
    EXPECT_EQ(Counted::alive, 3);

    RunCleanupCallbacks();
    // Cleanup destroys the objects whichever way they were created, and the holders go back to
    // empty.
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(atRegistration.Peek(), nullptr);
    EXPECT_EQ(onDemand.Peek(), nullptr);
}

TEST_F(InitCleanup, ThreadsAskingForAnOnDemandObjectAtOnceShareOne)
{
    // The clean-up of each round empties it for the next.
    StaticObject<Counted> onDemand("demand", "", kMemUtility, 16, kStaticObjectCreateOnDemand);
    // Repeated because a race in the creation may not show in a single round.
    for (int round = 0; round < 50; ++round)
    {
        std::atomic<int> ready{0};
        // Holds the threads back until the eighth has reported ready, so that their `Get` calls
        // fall as close together as possible.
        std::atomic<bool> go{false};
        std::vector<void*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (!go.load())
                    std::this_thread::yield();
                // Each thread writes its own slot of a vector that is already full size, so no
                // lock is needed; the joins below come before the reading.
                seen[static_cast<size_t>(i)] = onDemand.Get();
            });
        while (ready.load() != 8)
            std::this_thread::yield();
        go = true;
        for (std::thread& t : threads)
            t.join();
        for (void* p : seen)
            EXPECT_EQ(p, onDemand.Peek());
        // Also rules out that the pointers above matched merely because they were all null.
        EXPECT_EQ(Counted::alive, 1) << "round " << round;
        RunCleanupCallbacks();
        // Stops the test at once on failure, as the next round relies on starting from an empty
        // holder.
        ASSERT_EQ(Counted::alive, 0);
    }
}
