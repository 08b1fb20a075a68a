#include "Runtime/Utilities/CopyBuffer.h"

namespace
{
// Kept for the whole process: the buffer outlives every engine start.
std::string& Buffer()
{
    static auto* buffer = new std::string();
    return *buffer;
}
}  // namespace

std::string GetCopyBuffer()
{
    return Buffer();
}

void SetCopyBuffer(const std::string& text)
{
    Buffer() = text;
}
