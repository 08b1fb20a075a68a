/*
 * A fixture that hooks the global log callbacks for the length of each test and gathers the
 * messages in one list.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"

// Collects the log lines a test provokes; nothing reaches standard output.
class TextureLogTest : public ::testing::Test
{
protected:
    static std::vector<std::string>& Lines()
    {
        // Static because the callbacks are plain function pointers with no object to reach. It
        // therefore outlives each test, and SetUp has to clear it.
        static std::vector<std::string> lines;
        return lines;
    }
    static void Record(const char* message, const char*, int, bool) { Lines().push_back(message); }
    static int Swallow(int, const char*, va_list) { return 0; }

    void SetUp() override
    {
        Lines().clear();
        SetConsoleLogCallback(&Swallow);
        GetGlobalCallbacks().logCallbacks.Register(&Record);
    }
    void TearDown() override
    {
        GetGlobalCallbacks().logCallbacks.Unregister(&Record);
        SetConsoleLogCallback(nullptr);
    }
};
