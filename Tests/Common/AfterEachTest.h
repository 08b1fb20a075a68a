#pragma once

// Process-wide state that a program's tests share (the file-system front end, a registry) is put
// back after every test, so that each test starts as it would in a process of its own, whatever
// ran before it. Use at file scope:
//   [[maybe_unused]] const bool kFresh = palvo_test::AfterEachTest([] { DestroyFileSystem(); });
// The reset runs after the test's fixture is gone, in the order the resets were registered.

#include <gtest/gtest.h>

namespace palvo_test
{
    inline bool AfterEachTest(void (*reset)())
    {
        class Reset : public ::testing::EmptyTestEventListener
        {
        public:
            explicit Reset(void (*reset)()) : m_Reset(reset) {}
            void OnTestEnd(const ::testing::TestInfo&) override { m_Reset(); }

        private:
            void (*m_Reset)();
        };
        ::testing::UnitTest::GetInstance()->listeners().Append(new Reset(reset));
        return true;
    }
}
