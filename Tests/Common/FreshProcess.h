#pragma once

// What a process sees first (a counter that never goes back, a rule kept once per process) can be
// checked only in a process where nothing ran before. PALVO_EXPECT_IN_FRESH_PROCESS runs its
// statement in a child that starts the test program again and runs only the current test up to
// this point; the statement's own checks decide the child's exit code, and their messages are
// shown when it fails. Put it first in the test: the child runs what comes before it again.

#include <gtest/gtest.h>

#include <cstdlib>

#define PALVO_EXPECT_IN_FRESH_PROCESS(...)                                                                     \
    do                                                                                                         \
    {                                                                                                          \
        auto palvo_fresh_process_body = [&] { __VA_ARGS__; };                                                 \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                                        \
        EXPECT_EXIT(                                                                                           \
            {                                                                                                  \
                palvo_fresh_process_body();                                                                    \
                std::exit(::testing::Test::HasFailure() ? 1 : 0);                                              \
            },                                                                                                 \
            ::testing::ExitedWithCode(0), "");                                                                 \
    } while (0)
