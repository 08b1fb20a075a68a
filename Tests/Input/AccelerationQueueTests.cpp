// The per-frame acceleration queue, filled as the motion queue's thread delivers samples while the
// main thread moves the frame on.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Platform/Motion/PlatformMotion.h"
#include "Runtime/Input/SensorInput.h"
#include "Tests/Common/FreshProcess.h"

// The queue and its sample time are the process's: the first two tests see them as a fresh process
// does, empty and with no sample time.
using AccelerationQueue = ::testing::Test;

TEST_F(AccelerationQueue, FirstSampleHasNoDeltaAndAFrameKeepsOneHundredTwenty)
{
    PALVO_EXPECT_IN_FRESH_PROCESS({
        PalvoSetAcceleration(0.1f, 0.2f, 0.3f, 10.0);
        PalvoSetAcceleration(0.1f, 0.2f, 0.4f, 10.25);
        std::vector<AccelerationEvent> events = GetAccelerationEvents();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].deltaTime, 0.0f);
        EXPECT_EQ(events[1].deltaTime, 0.25f);
        for (int i = 0; i < 10000; ++i)
            PalvoSetAcceleration(1, 2, static_cast<float>(i), 11.0 + i);
        events = GetAccelerationEvents();
        ASSERT_EQ(events.size(), 120u);
        EXPECT_EQ(events[119].z, 117.0f);  // the first 120 of the frame stay
        float x, y, z;
        GetLastAcceleration(x, y, z);
        EXPECT_EQ(z, 9999.0f);  // the latest is still the last acceleration
    });
}

TEST_F(AccelerationQueue, AFrameWithoutSamplesLeavesThePreviousOnes)
{
    PALVO_EXPECT_IN_FRESH_PROCESS({
        PalvoSetAcceleration(1, 0, 0, 5.0);
        SetInputFrameCounter(3);
        ASSERT_EQ(GetAccelerationEvents().size(), 1u);
        SetInputFrameCounter(4);
        PalvoSetAcceleration(2, 0, 0, 6.0);
        std::vector<AccelerationEvent> events = GetAccelerationEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].x, 2.0f);
        EXPECT_EQ(events[0].deltaTime, 1.0f);
    });
}

// The motion manager's handler runs on its queue's thread while the main thread turns frames and
// reads the queue: the acceleration lock is crossed for real.
TEST_F(AccelerationQueue, SamplesFromTheMotionQueueWhileFramesTurn)
{
    PlatformOperationQueue queue;
    PlatformMotionManager manager;
    ASSERT_TRUE(manager.IsAccelerometerAvailable());
    std::atomic<int> handled{0};
    manager.StartAccelerometerUpdates(&queue, [&](const PlatformAccelerometerData& d) {
        PalvoSetAcceleration(static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z), d.timestamp);
        ++handled;
    });
    ASSERT_TRUE(manager.IsAccelerometerActive());
    const int kSamples = 2000;
    for (int i = 0; i < kSamples; ++i)
    {
        PlatformDeliverAcceleration(PlatformAccelerometerData{0.5, 0, 0, 1.0 + i / 60.0});
        if (i % 10 == 0)
        {
            SetInputFrameCounter(GetInputFrameCounter() + 1);
            EXPECT_LE(GetAccelerationEvents().size(), 120u);
        }
    }
    PlatformWaitForMotionQueues();
    EXPECT_EQ(handled.load(), kSamples);
    float x, y, z;
    GetLastAcceleration(x, y, z);
    EXPECT_EQ(x, 0.5f);
    manager.StopAccelerometerUpdates();
    PlatformDeliverAcceleration(PlatformAccelerometerData{9, 9, 9, 99});
    PlatformWaitForMotionQueues();
    EXPECT_EQ(handled.load(), kSamples);
}

TEST(AccelerationDevice, WithoutAnAccelerometerNothingIsAvailable)
{
    PlatformMotionManager manager;
    PlatformSetAccelerometerAvailable(false);
    EXPECT_FALSE(manager.IsAccelerometerAvailable());
    PlatformSetAccelerometerAvailable(true);
    EXPECT_TRUE(manager.IsAccelerometerAvailable());
}
