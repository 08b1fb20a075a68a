/*
 * Formats console messages into a process-wide list that Contains searches by substring. The
 * callback, list and lock are shared by all instances, so captures must not overlap.
 */
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"

// Collects console text from any thread while it is installed.
class ConsoleCapture
{
public:
    ConsoleCapture() { SetConsoleLogCallback(&Capture); }
    ~ConsoleCapture()
    {
        // The callback is removed before the list is cleared, so later messages do not refill it.
        SetConsoleLogCallback(nullptr);
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
    }

    static bool Contains(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static std::mutex& Mutex()
    {
        // A function-local static is built once, on first use, even when several threads log at
        // once.
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static int Capture(int, const char* format, va_list args)
    {
        char text[2048];
        // Longer messages are cut to 2047 characters plus the terminator.
        std::vsnprintf(text, sizeof(text), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back(text);
        return 0;
    }
};
