/*
 * Opens shared libraries by name and checks that loading and binding happen once, with the outcome
 * remembered. The callback passed to Open does the binding, and s_Binds counts its runs; each test
 * sets it to 0 first because the tests share it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/Library/PlatformLibrary.h"

namespace
{
decltype(&std::strlen) s_Length;
int s_Binds;

bool BindLength(const PlatformLibrary& library, std::string& error)
{
    ++s_Binds;
    return library.Bind(s_Length, "strlen", error);
}

bool BindMissing(const PlatformLibrary& library, std::string& error)
{
    ++s_Binds;
    void (*missing)() = nullptr;
    return library.Bind(missing, "palvo_no_such_function", error);
}
}

TEST(PlatformLibrary, OpensOnceAndBindsExportedFunctions)
{
    s_Binds = 0;
    PlatformLibrary library("libc.so.6");
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::string error;
        ASSERT_TRUE(library.Open(error, &BindLength)) << error;
    }
    EXPECT_EQ(s_Binds, 1);
    EXPECT_EQ(s_Length("palvo"), 5u);

    std::string error;
    // Starts non-null to show that a failed Bind clears the pointer.
    decltype(&std::strlen) missing = &std::strlen;
    EXPECT_FALSE(library.Bind(missing, "palvo_no_such_function", error));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(error, "libc.so.6 has no palvo_no_such_function");
}

TEST(PlatformLibrary, AFailedOpenOrBindAnswersTheSameReasonEveryTime)
{
    s_Binds = 0;
    PlatformLibrary absent("libpalvo-no-such-library.so.1");
    PlatformLibrary incomplete("libc.so.6");
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::string error;
        EXPECT_FALSE(absent.Open(error, &BindMissing));
        const std::string prefix = "cannot load libpalvo-no-such-library.so.1: ";
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
        EXPECT_GT(error.size(), prefix.size()) << "the loader's reason follows";
        void (*function)() = nullptr;
        std::string bindError;
        EXPECT_FALSE(absent.Bind(function, "anything", bindError));
        // Binding on a library that did not load repeats the load error, not one about the
        // function.
        EXPECT_EQ(bindError, error);

        error.clear();
        EXPECT_FALSE(incomplete.Open(error, &BindMissing));
        EXPECT_EQ(error, "libc.so.6 has no palvo_no_such_function");
    }
    // absent never reaches the callback; incomplete reaches it on the first attempt and repeats
    // the same reason on the second.
    EXPECT_EQ(s_Binds, 1) << "only the opened library is bound, once";
}
