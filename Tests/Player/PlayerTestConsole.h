#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// The player tests' console: every line it was given, in order.
namespace player_tests
{
inline std::vector<std::string> g_Console;

inline int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[2048];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_Console.push_back(buffer);
    return 0;
}
}
