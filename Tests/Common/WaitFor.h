#pragma once

// Waiting in tests for something another thread does. The machine may be loaded by anything
// else, so a test waits for the condition itself; the limit only stops a test that would hang,
// and is far beyond what any load makes a working wait take.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace palvo_test
{
    constexpr std::chrono::seconds kHangGuard{60};
    constexpr int32_t kHangGuardMs = 60000;  // the same, for calls that take milliseconds

    // Checks the predicate every millisecond until it holds. Fails, naming what it waited for,
    // once the limit has passed.
    template <typename Predicate>
    ::testing::AssertionResult WaitFor(const char* what, Predicate predicate, std::chrono::milliseconds limit = kHangGuard)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;)
        {
            if (predicate())
                return ::testing::AssertionSuccess();
            if (std::chrono::steady_clock::now() >= deadline)
                return ::testing::AssertionFailure() << "still waiting after " << limit.count() << " ms for " << what;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}
