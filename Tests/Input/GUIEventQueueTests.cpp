/*
 * Checks the queue of GUI events through the process's single manager, which exists only between
 * the start-up and clean-up callbacks that the fixture runs around each test. Events go in with
 * QueueEvent, can be searched by display or removed by index, and leave oldest first through
 * GetNextEvent.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Input/GUIEventManager.h"

namespace
{
GUIEventData Event(int32_t type, int32_t display, int32_t button = 0)
{
    GUIEventData e(display);
    e.type = type;
    e.button = button;
    return e;
}

class GUIEventQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetGUIEventManagerInstance(), nullptr) << "absent before the start-up callbacks";
        RunInitCallbacks();
        queue = GetGUIEventManagerInstance();
        ASSERT_NE(queue, nullptr);
    }
    void TearDown() override
    {
        RunCleanupCallbacks();
        EXPECT_EQ(GetGUIEventManagerInstance(), nullptr);
    }
    GUIEventManager* queue = nullptr;
};
}

TEST_F(GUIEventQueueTest, EmptyAndIgnoredEventsAreDropped)
{
    // Types 11 and 16 are dropped on entry, so the count stays 0.
    queue->QueueEvent(Event(11, 0));
    queue->QueueEvent(Event(16, 0));
    EXPECT_EQ(queue->GetEventCount(), 0);
    // The output is filled beforehand, so type 4 and button 9 afterwards show that a failed read
    // writes neither.
    GUIEventData out = Event(4, 7, 9);
    EXPECT_FALSE(queue->GetNextEvent(out));
    EXPECT_EQ(out.type, 4);
    EXPECT_EQ(out.button, 9);
}

TEST_F(GUIEventQueueTest, EventsComeOutInArrivalOrderPerDisplay)
{
    GUIEventData first = Event(0, 0, 1);
    first.SetCommandName("Copy");
    queue->QueueEvent(first);
    first.SetCommandName("Changed");  // the queue keeps its own copy
    queue->QueueEvent(Event(1, 1, 2));
    queue->QueueEvent(Event(3, 0, 3));
    ASSERT_EQ(queue->GetEventCount(), 3);

    // The button numbers 1, 2 and 3 serve as labels: display 0 holds events 1 and 3, and the
    // search answers the later.
    const GUIEventData* latest = queue->FindLastEventOfDisplay(0);
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->button, 3);
    EXPECT_EQ(queue->FindLastEventOfDisplay(1)->button, 2);
    EXPECT_EQ(queue->FindLastEventOfDisplay(2), nullptr);

    // Removing the middle one keeps the others in order.
    queue->RemoveEvent(1);
    ASSERT_EQ(queue->GetEventCount(), 2);
    EXPECT_EQ(queue->GetEvent(0).button, 1);
    EXPECT_EQ(queue->GetEvent(1).button, 3);
    EXPECT_EQ(queue->FindLastEventOfDisplay(1), nullptr);

    GUIEventData out;
    ASSERT_TRUE(queue->GetNextEvent(out));
    EXPECT_EQ(out.button, 1);
    EXPECT_STREQ(out.GetCommandName(), "Copy");
    EXPECT_EQ(queue->GetEventCount(), 1);

    queue->QueueEvent(Event(2, 3));
    queue->Clear();
    EXPECT_EQ(queue->GetEventCount(), 0);
    EXPECT_FALSE(queue->GetNextEvent(out));
}
