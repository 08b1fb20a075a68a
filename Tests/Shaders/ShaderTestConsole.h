#pragma once

// Console text kept for the shader tests (variant failures, keyword limits are printed, not logged).

#include <cstdarg>
#include <cstdio>
#include <string>

inline std::string& ShaderTestConsole()
{
    static std::string text;
    return text;
}

inline int KeepShaderTestConsole(int, const char* format, va_list args)
{
    char line[2048];
    std::vsnprintf(line, sizeof(line), format, args);
    ShaderTestConsole() += line;
    return 0;
}
